#pragma once

#include <QWidget>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace tunola {

// The tool box: the line tools that wrap the editor's selected notes in slurs, tuplets, ending
// brackets, small-note groups and chords (buttons 0..5, 9..11), the time-signature panel
// "BeatChgWin" (12), the pitch panel (13) and MIDI import (14). It only reports presses and right
// clicks; the window turns them into text changes. Its buttons never take the keyboard focus, so
// the inline editor keeps its selection.
class ToolBoxPanel : public QWidget {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString& key)>;
    explicit ToolBoxPanel(Translate tr, QWidget* parent = nullptr);

    void retranslate();
    QToolButton* button(int number) const;
    // Shows the button of a pop-up kind raised again once its menu is done.
    void release(int number);
    QWidget* timeSignaturePanel() const;
    void setTimeSignature(int numerator, int denominator);

    static constexpr int kButtons[] = { 0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14 };

Q_SIGNALS:
    void pressed(int button, QPoint globalPos); // left button
    void removeWanted(int button); // right button released
    void timeSignatureWanted(int numerator, int denominator); // "AddTo"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showChosen();

    Translate m_tr;
    QToolButton* m_buttons[15] = {};
    QFrame* m_beat = nullptr;
    QComboBox* m_numerator = nullptr;
    QComboBox* m_denominator = nullptr;
    QLabel* m_chosen = nullptr;
    QPushButton* m_addTo = nullptr;
};

} // namespace tunola
