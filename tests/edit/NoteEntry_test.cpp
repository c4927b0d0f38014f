/*
 * Tests the key-to-text side of note entry without any widget. Keys turns a code plus an
 * EntryState into note text, and noteKeyDown maps a virtual key and its modifiers to a
 * NoteEntryAction under each KeyStyle. pressNoteButton applies palette buttons, ShortcutKeys binds
 * letters to palette buttons and saves or loads them, and virtualKeyOf converts Qt key events. The
 * two helpers below build an EntryState and flatten an action into one string, so each case
 * compares a single expected text. State keys change the EntryState passed by reference, and later
 * calls in the same test rely on that.
 */
#include "edit/NoteEntry.h"
#include "edit/ShortcutKeys.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace tunola;

namespace {

// Builds the EntryState most cases use. The value 8 and octave 59 are only the defaults here, and
// flats picks AccidentalPreference::Flats instead of Sharps.
EntryState state(int value = 8, int octave = 59, bool flats = false)
{
    EntryState s;
    s.value = value;
    s.octave = octave;
    s.preference = flats ? AccidentalPreference::Flats : AccidentalPreference::Sharps;
    return s;
}

// Runs noteKeyDown and joins its pieces into one string. Any afterSelection text follows a '+', so
// an expected "+Σ" means nothing before the selection and Σ after it. s is a reference, so a state
// key changes the caller's EntryState.
QString typed(int key, KeyModifiers mods, EntryState& s, KeyStyle style = KeyStyle::NumberKeys,
    const ShortcutKeys& keys = ShortcutKeys())
{
    const NoteEntryAction a = noteKeyDown(key, mods, style, s, keys);
    return a.pieces.join(QString()) + (a.afterSelection.isEmpty() ? QString() : u'+' + a.afterSelection);
}

} // namespace

// Every case uses octave 59 and varies only the code, the value and the accidental preference.
// Codes 35 and 100 lie one below and one above the lowest and highest codes that write text here,
// and they expect an empty string.
TEST(Keys, WritesACodeAsNoteText)
{
    struct Case {
        int code, value;
        bool flats;
        const char16_t* text;
    } cases[] = {
        { 60, 8, false, u"1" },
        { 71, 8, false, u"7" },
        { 73, 8, false, u"<81" },
        { 61, 8, true, u">2" },
        { 61, 4, true, u"B>z2" },
        { 55, 4, false, u"v5" },
        { 36, 2, false, u",1" },
        { 46, 1, true, u"M>.7" },
        { 49, 8, false, u"<*1" },
        { 84, 4, false, u"9z1" },
        { 78, 2, false, u"N<8x4" },
        { 96, 8, false, u"0" },
        { 97, 4, false, u"zo" },
        { 98, 2, false, u"xl" },
        { 99, 1, false, u"cΣ" },
        { 35, 8, false, u"" },
        { 100, 8, false, u"" },
    };
    // Streaming the code names the failing case in the message.
    for (const Case& c : cases)
        EXPECT_EQ(Keys(c.code, state(c.value, 59, c.flats)), QString::fromUtf16(c.text)) << c.code;
}

TEST(NoteKeys, NumberKeysLayout)
{
    // KeyModifiers is brace-initialised, with Shift in the first field and Ctrl in the second, as
    // the names given here show.
    const KeyModifiers none, shift { true }, ctrl { false, true };
    struct Case {
        int key;
        KeyModifiers mods;
        EntryState s;
        const char16_t* text;
    } cases[] = {
        { '5', none, state(4, 47), u"v5" },
        { '1', none, state(), u"1" },
        { vk::Numpad0 + 7, none, state(8, 71), u"87" },
        { '4', ctrl, state(), u"<4" }, // Ctrl makes the sharp
        { '4', ctrl, state(8, 59, true), u"3" }, // and with flats the flat, here E
        { '1', ctrl, state(8, 59, true), u"*7" },
        { '0', none, state(4), u"z0" },
        { '8', none, state(), u"o" },
        { '9', none, state(), u"l" },
        { '9', shift, state(), u"+Σ" }, // the hidden note goes after the selection
        { vk::PageUp, none, state(), u"+Σ" },
        { vk::Space, none, state(4), u" " },
        { vk::Space, shift, state(4), u"BL" },
        { vk::Multiply, none, state(2), u"N;" },
        { vk::Quote, none, state(), u";" },
        { vk::Semicolon, none, state(), u":" },
        { vk::Subtract, none, state(), u":" },
        { vk::Minus, none, state(), u":" },
        { vk::Slash, none, state(), u"/ " },
        { vk::BracketLeft, none, state(), u"q" },
        { vk::BracketRight, none, state(), u"w" },
        { vk::Equals, shift, state(), u"α" },
        { 'Z', none, state(), u"" }, // no meaning here: left to the editor
        { 'Q', ctrl, state(), u"" },
    };
    // Not const, because typed takes the state by reference. Each case owns its state, so a change
    // made by one key cannot reach the next case.
    for (Case& c : cases)
        EXPECT_EQ(typed(c.key, c.mods, c.s), QString::fromUtf16(c.text)) << c.key;
}

TEST(NoteKeys, KeyboardLayoutIsAPianoOnTheLetters)
{
    // One default EntryState serves every Keyboard-style call below.
    EntryState s;
    EXPECT_EQ(typed('Q', {}, s, KeyStyle::Keyboard), QStringLiteral("1"));
    EXPECT_EQ(typed('Z', {}, s, KeyStyle::Keyboard), QStringLiteral("*1"));
    EXPECT_EQ(typed('2', {}, s, KeyStyle::Keyboard), QStringLiteral("<1"));
    EXPECT_EQ(typed(vk::Period, {}, s, KeyStyle::Keyboard), QStringLiteral("87"));
    EXPECT_EQ(typed('A', {}, s, KeyStyle::Keyboard), QStringLiteral("0"));
    // "[" writes its note, then the chord start.
    EXPECT_EQ(typed(vk::BracketLeft, {}, s, KeyStyle::Keyboard), QStringLiteral("84q"));
    // The same letter with Shift writes nothing: Keyboard style writes from letters only without
    // Shift.
    EXPECT_EQ(typed('Q', { true }, s, KeyStyle::Keyboard), QString()); // only without Shift
    // FreeInput writes nothing for a digit.
    EXPECT_EQ(typed('5', {}, s, KeyStyle::FreeInput), QString());
}

TEST(NoteKeys, StateKeysChangeValueAndOctave)
{
    // This state is changed step by step: 'W' moves the octave, F3 sets the value, and the digit
    // typed afterwards is written with both changes.
    EntryState s;
    NoteEntryAction a = noteKeyDown('W', {}, KeyStyle::NumberKeys, s, ShortcutKeys());
    // A state key is consumed and changes the state, but it writes no pieces.
    EXPECT_TRUE(a.consumed && a.stateChanged && a.pieces.isEmpty());
    // 47 is the octave that the low-octave case state(4, 47) in NumberKeysLayout uses.
    EXPECT_EQ(s.octave, 47);
    // vk::F1 + 2 is F3, which sets the value to 2.
    a = noteKeyDown(vk::F1 + 2, {}, KeyStyle::NumberKeys, s, ShortcutKeys());
    EXPECT_EQ(s.value, 2);
    EXPECT_EQ(typed('3', {}, s), QStringLiteral("b3"));
    EXPECT_EQ(valueName(s.value), QStringLiteral("16"));
    EXPECT_EQ(octaveKey(s.octave), QStringLiteral("LowPitch"));
}

// resetAll loads the default shortcut bindings, under which 'A' is bound to button 79. The third
// argument of pressNoteButton says whether an editor is open. With it true, buttons report a
// change to the caret note or write pieces. With it false, buttons 54, 61 and 62 change the entry
// state instead.
TEST(NoteKeys, ShortcutsPressPaletteButtons)
{
    ShortcutKeys keys;
    keys.resetAll();
    EntryState s;
    // A shortens the note before the caret.
    NoteEntryAction a = noteKeyDown('A', {}, KeyStyle::NumberKeys, s, keys);
    ASSERT_EQ(a.paletteButton, 79);
    a = pressNoteButton(a.paletteButton, false, true, s);
    EXPECT_EQ(a.caretNote.valueChange, -1);
    // Shift+A has no binding, so no palette button is pressed (-1).
    EXPECT_EQ(noteKeyDown('A', { true }, KeyStyle::NumberKeys, s, keys).paletteButton, -1);
    EXPECT_EQ(pressNoteButton(78, true, true, s).caretNote.semitones, 1);
    EXPECT_EQ(pressNoteButton(77, false, true, s).caretNote.semitones, -12);
    EXPECT_EQ(pressNoteButton(68, false, true, s).pieces, QStringList { QStringLiteral("3") });
    EXPECT_TRUE(pressNoteButton(68, false, false, s).pieces.isEmpty()); // no editor open
    pressNoteButton(54, false, false, s);
    EXPECT_EQ(s.value, 2);
    pressNoteButton(61, false, false, s);
    EXPECT_EQ(s.octave, 83);
    pressNoteButton(62, false, false, s);
    EXPECT_TRUE(s.flats());
}

// The saved file is 802 bytes. The damaged writes below show that each key's entry is a pair of
// bytes at offset 2 * key. An out-of-range button or the none marker read back as -1, and the
// other keys keep their bindings.
TEST(ShortcutKeys, FileIsReadDefensively)
{
    ShortcutKeys keys;
    keys.resetAll();
    ASSERT_TRUE(keys.bind('K', 70));
    // bind refuses digits and buttons outside the note palette, and it returns false.
    EXPECT_FALSE(keys.bind('1', 70)); // digits write notes
    EXPECT_FALSE(keys.bind('K', 12)); // not a note palette button
    const QByteArray file = keys.save();
    ASSERT_EQ(file.size(), 802);

    ShortcutKeys back;
    ASSERT_TRUE(back.load(file));
    EXPECT_EQ(back.button('A'), 79);
    EXPECT_EQ(back.button('K'), 70);
    EXPECT_EQ(back.keysOf(70), QList<int> { 'K' });

    QByteArray damaged = file;
    damaged[2 * 'B'] = char(200); // button 199
    damaged[2 * 'C'] = char(0xFF); // -1: none
    damaged[2 * 'C' + 1] = char(0xFF);
    ASSERT_TRUE(back.load(damaged));
    EXPECT_EQ(back.button('B'), -1);
    EXPECT_EQ(back.button('C'), -1);
    EXPECT_EQ(back.button('A'), 79);
    // A file of the wrong size fails to load and also clears the bindings that were already
    // loaded, which is why 'A' reads -1 afterwards.
    EXPECT_FALSE(back.load(file.left(100))); // wrong size: nothing is trusted
    EXPECT_EQ(back.button('A'), -1);
    // After a reset, removeFirst(79) unbinds the key that holds button 79, here 'A'.
    back.resetAll();
    back.removeFirst(79);
    EXPECT_EQ(back.button('A'), -1);
}

// KeypadModifier picks the numpad codes. Shifted characters map back to the key that carries them:
// '(' to '9' and '+' to Equals. A key with no mapping, such as Left, gives -1.
TEST(NoteKeys, KeyEventsBecomeVirtualKeys)
{
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        int vkey;
    } cases[] = {
        { Qt::Key_5, Qt::NoModifier, '5' },
        { Qt::Key_5, Qt::KeypadModifier, vk::Numpad0 + 5 },
        { Qt::Key_ParenLeft, Qt::ShiftModifier, '9' },
        { Qt::Key_Plus, Qt::ShiftModifier, vk::Equals },
        { Qt::Key_Asterisk, Qt::KeypadModifier, vk::Multiply },
        { Qt::Key_Q, Qt::NoModifier, 'Q' },
        { Qt::Key_F3, Qt::NoModifier, vk::F1 + 2 },
        { Qt::Key_Minus, Qt::NoModifier, vk::Minus },
        { Qt::Key_Minus, Qt::KeypadModifier, vk::Subtract },
        { Qt::Key_Left, Qt::NoModifier, -1 },
    };
    for (const Case& c : cases) {
        // The event carries only a key and modifiers, with no text, so virtualKeyOf must work from
        // those two alone.
        QKeyEvent e(QEvent::KeyPress, c.qtKey, c.mods);
        EXPECT_EQ(virtualKeyOf(e), c.vkey) << c.qtKey;
    }
}
