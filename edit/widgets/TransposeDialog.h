#pragma once

#include <QDialog>
#include <functional>

class QDialogButtonBox;
class QRadioButton;
class QSpinBox;

namespace tunola {

// Asks how far to transpose and what: the selected lines or the whole score. Only asks; the
// window runs the command.
class TransposeDialog : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString& key)>;
    // Without a selection only the whole score can be chosen.
    TransposeDialog(Translate tr, bool hasSelection, int semitones, QWidget* parent = nullptr);

    int semitones() const;
    bool wholeScore() const;

    QSpinBox* amountBox() const { return m_amount; }
    QRadioButton* selectedButton() const { return m_selected; }
    QRadioButton* wholeButton() const { return m_whole; }
    QDialogButtonBox* buttons() const { return m_buttons; }

private:
    QSpinBox* m_amount;
    QRadioButton* m_selected;
    QRadioButton* m_whole;
    QDialogButtonBox* m_buttons;
};

} // namespace tunola
