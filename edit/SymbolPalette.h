#pragma once

#include <QChar>
#include <QString>

// The symbol palette's fixed buttons: the character each one writes into the inline editor, the
// mark a right click takes out of the selection, and the tuplet ratio mark of "ChgBeat".
namespace tunola {

// Buttons that run a command of the window (the font symbol window, a section line, the Insert menu's
// marks, note entry, the tuplet window) rather than writing a character.
bool paletteCommand(int button);

// The Insert menu command (its caption key) a button stands for, or an empty string.
QString paletteInsertKey(int button);

// The character of buttons 0..38; a null character for the others.
QChar paletteChar(int button);

// What the button puts in place of the editor's selected text, with "Note" chosen and the editor
// shown; a null string when the button has no text of its own (its command is the window's).
// `noteValue` is the current note value (1, 2, 4, 8 …) of note entry.
QString paletteInsertion(int button, const QString& selected, int noteValue);

// The character a right click on the button removes from the selection, or a null character.
QChar paletteRemovalChar(int button);
// The selected text without every occurrence of the button's removal character.
QString paletteRemoval(int button, const QString& selected);

// "ChgBeat": the ratio mark for a typed tuplet number ("i" and the number in box digits), or a null
// string when the text is not a number.
QString tupletRatioMark(const QString& typed);

} // namespace tunola
