/*
 * Declares three Qt dialogs, each of which builds its own controls and reads the user's choices
 * back from them through a const getter. PageNumberDialog starts from given PageNumberSettings and
 * has one panel of controls for each of two page sides. KeySignDialog has two digit panels whose
 * controls are each turned into a KeySignDigit. TupletDialog returns a number and a font size.
 * Some widgets are exposed through accessors so callers can reach them directly.
 */
#pragma once

#include "edit/InsertCommands.h"
#include "render/Marks.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;
class QSpinBox;

// The small windows of the Insert menu: page numbers ("InsertPageNum"), key changes
// ("InsertNewKey") and tuplet slurs ("InsertMET").
namespace tunola {

using InsertTranslate = std::function<QString(const QString& key)>;

class PageNumberDialog : public QDialog {
    Q_OBJECT
public:
    // `anchorPoint(vertical, horizontal)` gives the pixel point an anchor choice fills in.
    PageNumberDialog(const PageNumberSettings& start, std::function<QPointF(int, int)> anchorPoint,
        InsertTranslate tr, QWidget* parent = nullptr);
    PageNumberSettings settings() const;

    QLineEdit* text() const { return m_text; }
    QSpinBox* startPage() const { return m_start; }

private:
    // The controls of one page side; m_odd and m_even each hold one.
    struct Side {
        QComboBox* vertical = nullptr;
        QComboBox* horizontal = nullptr;
        QSpinBox* x = nullptr;
        QSpinBox* y = nullptr;
    };
    // Builds a titled panel for one side from `place` and stores the created controls in `out`.
    QWidget* side(const QString& title, const PageNumberPlace& place, Side& out);

    InsertTranslate m_tr;
    // Kept so that an anchor choice made later can be turned into a pixel point.
    std::function<QPointF(int, int)> m_anchorPoint;
    QFontComboBox* m_font;
    QDoubleSpinBox* m_size;
    QSpinBox* m_start;
    QLineEdit* m_text;
    Side m_odd, m_even;
};

class KeySignDialog : public QDialog {
    Q_OBJECT
public:
    KeySignDialog(InsertTranslate tr, QWidget* parent = nullptr);
    // The key sign text of the choices.
    QString text() const;

    QComboBox* keys() const { return m_keys; }
    QCheckBox* keyChange() const { return m_change; }

private:
    // The controls of one digit choice; m_front and m_back each hold one.
    struct Digit {
        QComboBox* digit = nullptr;
        QCheckBox *up = nullptr, *down = nullptr, *higher = nullptr, *lower = nullptr;
    };
    QWidget* digitBox(const QString& title, Digit& out);
    // Static, so it reads only the controls of the Digit passed in.
    static KeySignDigit read(const Digit& d);

    InsertTranslate m_tr;
    QComboBox* m_keys;
    QCheckBox* m_change;
    Digit m_front, m_back;
};

class TupletDialog : public QDialog {
    Q_OBJECT
public:
    TupletDialog(InsertTranslate tr, QWidget* parent = nullptr);
    int number() const;
    double fontSize() const;

    QSpinBox* numberBox() const { return m_number; }

private:
    QSpinBox* m_number;
    QSpinBox* m_size;
};

} // namespace tunola
