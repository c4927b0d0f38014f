#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QToolButton;

namespace tunola {

// The note palette: buttons 53..80 for the note value, the entry octave, sharps or flats, the
// dash, the dot, rests and degrees, the silent notes, the bar line and the pitch and value of the
// note before the caret. It only reports presses; the window turns them into commands.
class NoteEntryPanel : public QWidget {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString& key)>;
    explicit NoteEntryPanel(Translate tr, QWidget* parent = nullptr);

    // Captions from the language again (the octave buttons show the octave texts).
    void retranslate();
    // Marks the buttons of the current value, octave and preference.
    void showState(int value, int octave, bool flats);
    QToolButton* button(int number) const;
    // The button numbers as the palette shows them, row by row.
    static QList<int> buttonsInOrder();

Q_SIGNALS:
    void pressed(int button, bool shift);
    // Another mouse button than the left one: the shortcut key of the button is wanted.
    void shortcutWanted(int button, QPoint globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Translate m_tr;
    QToolButton* m_buttons[28] = {};
};

} // namespace tunola
