#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace tunola {

// The transposition panel: an amount of semitones and the buttons up and down. It only reports
// the request; the window transposes the editor's selected text or the selected records.
class PitchPanel : public QWidget {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString& key)>;
    explicit PitchPanel(Translate tr, QWidget* parent = nullptr);

    void retranslate();
    // The integer part of the amount box, or nothing when it does not start with a number.
    std::optional<int> amount() const;

    QComboBox* amountBox() const { return m_amount; }
    QPushButton* upButton() const { return m_up; }
    QPushButton* downButton() const { return m_down; }

Q_SIGNALS:
    // Semitones up (positive) or down (negative).
    void transpose(int semitones);
    // The amount is not a number: "Err_InputInvalid".
    void invalidAmount();

private:
    void request(int sign);

    Translate m_tr;
    QComboBox* m_amount;
    QPushButton* m_up;
    QPushButton* m_down;
    QLabel* m_label;
};

} // namespace tunola
