#pragma once

#include "edit/HouseLabel.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// The ending-bracket label window ("HouseSettings"): label, italic, the label's style, the label's
// and the bracket's offsets, font and size. The coda style fixes label and font.
namespace tunola {

class HouseSettingsDialog : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString& key)>;
    HouseSettingsDialog(
        const HouseFields& start, const QStringList& fonts, Translate tr, QWidget* parent = nullptr);

    HouseFields fields() const;
    // The parameter text of what is typed; nothing while a number is invalid.
    std::optional<QString> text() const { return houseText(fields()); }

    // Opens the window captioned with `captionKey`, filled from `stored`; the new parameter text on
    // OK, nothing on Cancel. OK with an invalid number says so and keeps the window open.
    static std::optional<QString> ask(const QString& stored, const QString& interfaceFont,
        const QStringList& fonts, const QString& captionKey, const Translate& tr, QWidget* parent);

    QLineEdit* labelEdit() const { return m_label; }
    QLineEdit* sizeEdit() const { return m_size; }
    QRadioButton* styleButton(int style) const { return m_styles[style]; }

    // Called instead of a message box when OK finds an invalid number (tests).
    std::function<void()> invalidShown;

    // OK: closes only when every number is valid.
    void accept() override;

private:
    void styleChanged();

    Translate m_tr;
    QLineEdit* m_label;
    QCheckBox* m_italic;
    QRadioButton* m_styles[4];
    QLineEdit *m_textX, *m_textY, *m_lineX, *m_lineY;
    QComboBox* m_font;
    QLineEdit* m_size;
    QString m_freeLabel, m_freeFont; // what the coda style replaced, back when it is left
};

} // namespace tunola
