#pragma once

#include "music/EntryState.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

class QKeyEvent;

namespace tunola {

class ShortcutKeys;

// The keyboard styles of note entry, in the order of the style box.
enum class KeyStyle { NumberKeys, Keyboard, FreeInput };

// Key codes of note entry: the virtual-key codes the shortcut file is indexed by. Digits and
// letters are their ASCII capitals.
namespace vk {
    constexpr int PageUp = 0x21;
    constexpr int Space = 0x20;
    constexpr int Numpad0 = 0x60; // ..0x69 Numpad9
    constexpr int Multiply = 0x6A;
    constexpr int Subtract = 0x6D;
    constexpr int Divide = 0x6F;
    constexpr int F1 = 0x70; // ..F4 0x73
    constexpr int Semicolon = 0xBA;
    constexpr int Equals = 0xBB;
    constexpr int Comma = 0xBC;
    constexpr int Minus = 0xBD;
    constexpr int Period = 0xBE;
    constexpr int Slash = 0xBF;
    constexpr int BracketLeft = 0xDB;
    constexpr int Backslash = 0xDC;
    constexpr int BracketRight = 0xDD;
    constexpr int Quote = 0xDE;
} // namespace vk

struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The virtual key of a key event, whatever the Shift key made of the character (on a US layout);
// -1 for keys note entry has no use for.
int virtualKeyOf(const QKeyEvent& event);
KeyModifiers modifiersOf(const QKeyEvent& event);

// A command on the note just before the caret: pitch by semitones, value doubled or halved.
struct CaretNoteCommand {
    int semitones = 0;
    int valueChange = 0;
    bool any() const { return semitones != 0 || valueChange != 0; }
};

// What a key or a palette button asks of the inline editor.
struct NoteEntryAction {
    bool consumed = false; // the editor must not handle the key itself
    QStringList pieces; // texts that replace the selection, in order (MyKeyPress)
    QString afterSelection; // text put after the selection (the hidden note)
    int paletteButton = -1; // a shortcut key presses this palette button
    CaretNoteCommand caretNote; // NoteUp, NoteDown, TimeUp, TimeDown and the steps
    bool stateChanged = false; // value, octave or sharps/flats changed: show them again
};

// The note text of one code (`Keys`): 36..95 a MIDI note in the entry state's value and
// accidental preference, 96 a rest, 97 "o", 98 "l", 99 the hidden note "Σ". Any other code gives
// nothing.
QString Keys(int code, const EntryState& state);
// `Keys` as an action (the hidden note goes after the selection).
NoteEntryAction keysAction(int code, const EntryState& state);

// The code a key writes in "NumberKeys" (`keyboard1`) or "Keyboard" (`keyboard3`), or -1; Q..T
// in "NumberKeys" choose the entry octave instead (the action says so).
NoteEntryAction keyboard1(int key, KeyModifiers mods, EntryState& state, const ShortcutKeys& shortcuts);
NoteEntryAction keyboard3(int key, KeyModifiers mods, const EntryState& state);

// A key pressed in the inline editor in note mode: first the layout of `style`, then the keys every
// layout shares (space, dot, dash, bar line, the values on F1..F4, chord brackets).
NoteEntryAction noteKeyDown(
    int key, KeyModifiers mods, KeyStyle style, EntryState& state, const ShortcutKeys& shortcuts);

// A button of the note palette (53..80); `editorOpen` tells whether the inline editor is shown
// (buttons that write text do nothing without it).
NoteEntryAction pressNoteButton(int button, bool shift, bool editorOpen, EntryState& state);

// The status texts of the entry state: the note name of the value ("4", "8", "16", "32") and the
// language keys of the octave and of the accidental preference.
QString valueName(int value);
QString octaveKey(int octave);
QString accidentalKey(AccidentalPreference p);

} // namespace tunola

Q_DECLARE_METATYPE(tunola::NoteEntryAction)
