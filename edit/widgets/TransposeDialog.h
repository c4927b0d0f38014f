#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QDialogButtonBox;
class QRadioButton;
class QSpinBox;

namespace tunola {

// Asks how far to transpose and what: by a number of semitones, or to a key (keeping the digits or
// keeping the sound), for the selected lines or the whole score. Only asks; the window runs the
// command.
class TransposeDialog : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString& key)>;
    // Without a selection only the whole score can be chosen. `key` is the score's key (an index of
    // the 17 key names), where the key list starts.
    TransposeDialog(Translate tr, bool hasSelection, int semitones, int key = 0, QWidget* parent = nullptr);

    int semitones() const;
    bool wholeScore() const;
    bool toKey() const;
    int key() const;
    bool keepSound() const;

    QSpinBox* amountBox() const { return m_amount; }
    QRadioButton* bySemitonesButton() const { return m_bySemitones; }
    QRadioButton* toKeyButton() const { return m_toKey; }
    QComboBox* keyBox() const { return m_key; }
    QRadioButton* keepDigitsButton() const { return m_keepDigits; }
    QRadioButton* keepSoundButton() const { return m_keepSound; }
    QRadioButton* selectedButton() const { return m_selected; }
    QRadioButton* wholeButton() const { return m_whole; }
    QDialogButtonBox* buttons() const { return m_buttons; }

private:
    void refresh();

    QRadioButton* m_bySemitones;
    QSpinBox* m_amount;
    QRadioButton* m_toKey;
    QComboBox* m_key;
    QRadioButton* m_keepDigits;
    QRadioButton* m_keepSound;
    QRadioButton* m_selected;
    QRadioButton* m_whole;
    QDialogButtonBox* m_buttons;
    int m_startKey = 0;
};

} // namespace tunola
