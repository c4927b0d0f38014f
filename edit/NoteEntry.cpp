/*
 * Turns keys and note-palette buttons into NoteEntryActions for the inline note editor. Each path
 * that writes a note ends in Keys, which builds its text from a code and the shared EntryState
 * (value, octave, accidental preference). keyboard1 and keyboard3 choose the code for their
 * layout, and noteKeyDown then merges in the keys all layouts share through append. Some keys and
 * buttons change EntryState in place instead of writing text and report this through stateChanged.
 * virtualKeyOf and modifiersOf turn Qt key events into the virtual-key codes these functions take.
 */
#include "edit/NoteEntry.h"

#include "edit/ShortcutKeys.h"
#include "music/NoteWriter.h"

#include <QKeyEvent>

namespace tunola {

namespace {

    // Semitones of the degrees 1..7 above the octave's base.
    constexpr int kDegreeSteps[7] = { 1, 3, 5, 6, 8, 10, 12 };
    // Indexed by code % 12: the semitones written with an accidental.
    constexpr bool kBlack[12]
        = { false, true, false, true, false, false, true, false, true, false, true, false };
    // The digit each semitone is written with. A black key takes the digit below with a sharp, or,
    // with flats, the next entry's digit.
    constexpr char kDigit[12] = { '1', '1', '2', '2', '3', '4', '4', '5', '5', '6', '6', '7' };

    // The value code of a note in its octave: the two low octaves carry their dots in it.
    QString valueCodeIn(int code, int value)
    {
        // Codes 36..59 take octavePrefix instead of a plain value code plus the "8"/"9" octave
        // marks.
        if (code >= 36 && code < 60)
            return octavePrefix(code, value);
        return valueCode(value);
    }

    NoteEntryAction insertText(const QString& t)
    {
        NoteEntryAction a;
        a.consumed = true;
        a.pieces << t;
        return a;
    }

    // Merges a later action into an earlier one. Texts are appended in order, flags are ORed, and
    // a palette button or caret command is overwritten only when the later action sets one.
    void append(NoteEntryAction& into, const NoteEntryAction& more)
    {
        into.consumed = into.consumed || more.consumed;
        into.pieces += more.pieces;
        into.afterSelection += more.afterSelection;
        if (more.paletteButton >= 0)
            into.paletteButton = more.paletteButton;
        if (more.caretNote.any())
            into.caretNote = more.caretNote;
        into.stateChanged = into.stateChanged || more.stateChanged;
    }

    // The piano on the letter keys, from the low G up.
    int pianoKey(int key)
    {
        // Letter keys map to codes 48..83, with the digit row and punctuation filling the black
        // keys; 'A' gives the rest code 96, and every other key gives -1.
        switch (key) {
        case 'Z':
            return 48;
        case 'S':
            return 49;
        case 'X':
            return 50;
        case 'D':
            return 51;
        case 'C':
            return 52;
        case 'V':
            return 53;
        case 'G':
            return 54;
        case 'B':
            return 55;
        case 'H':
            return 56;
        case 'N':
            return 57;
        case 'J':
            return 58;
        case 'M':
            return 59;
        case 'Q':
            return 60;
        case '2':
            return 61;
        case 'W':
            return 62;
        case '3':
            return 63;
        case 'E':
            return 64;
        case 'R':
            return 65;
        case '5':
            return 66;
        case 'T':
            return 67;
        case '6':
            return 68;
        case 'Y':
            return 69;
        case '7':
            return 70;
        case 'U':
            return 71;
        case 'I':
            return 72;
        case '9':
            return 73;
        case 'O':
            return 74;
        case '0':
            return 75;
        case 'P':
            return 76;
        case vk::BracketLeft:
            return 77;
        case vk::Equals:
            return 78;
        case vk::BracketRight:
            return 79;
        case vk::Backslash:
            return 80;
        case vk::Comma:
            return 81;
        case 'L':
            return 82;
        case vk::Period:
            return 83;
        case 'A':
            return 96;
        default:
            return -1;
        }
    }

} // namespace

QString Keys(int code, const EntryState& state)
{
    // 96..99 are a value code plus one fixed character, with no pitch or accidental.
    if (code >= 96 && code <= 99) {
        static const QChar silent[4] = { u'0', u'o', u'l', u'Σ' };
        return valueCode(state.value) + silent[code - 96];
    }
    // Codes outside 36..95 give empty text, which keysAction leaves unconsumed.
    if (code < 36 || code > 95)
        return {};
    const int degree = code % 12;
    QString out;
    int digitIndex = degree;
    // Example with sharps: code 61 has degree 1 and is black, so it gets the underline code, '<'
    // and digit '1'; with flats it gets '>' and kDigit[2], which is '2'.
    if (kBlack[degree]) {
        out += underlineCode(state.value);
        if (state.flats()) {
            out += u'>';
            digitIndex = degree + 1; // written as the flat of the degree above
        } else {
            out += u'<';
        }
    }
    // Octave marks: "9" from 84, "8" from 72; codes below 72 get none here.
    if (code >= 84)
        out += u'9';
    else if (code >= 72)
        out += u'8';
    out += valueCodeIn(code, state.value);
    out += QChar::fromLatin1(kDigit[digitIndex]);
    return out;
}

NoteEntryAction keysAction(int code, const EntryState& state)
{
    NoteEntryAction a;
    const QString t = Keys(code, state);
    if (t.isEmpty())
        return a;
    a.consumed = true;
    // The hidden note alone goes after the selection instead of replacing it.
    if (code == 99)
        a.afterSelection = t;
    else
        a.pieces << t;
    return a;
}

NoteEntryAction keyboard1(int key, KeyModifiers mods, EntryState& state, const ShortcutKeys& shortcuts)
{
    int code = -1;
    if (key == vk::PageUp) {
        code = 99;
    } else if (key == '0' || key == vk::Numpad0) {
        code = 96;
    } else if ((key >= '1' && key <= '7') || (key >= vk::Numpad0 + 1 && key <= vk::Numpad0 + 7)) {
        const int degree = key >= vk::Numpad0 ? key - vk::Numpad0 : key - '0';
        // The degree is added to the entry octave's base: degree 1 uses step 1, and degree 7 uses
        // step 12.
        code = state.octave + kDegreeSteps[degree - 1];
    } else if (key == '8' || key == vk::Numpad0 + 8) {
        code = 97;
    } else if (key == '9' || key == vk::Numpad0 + 9) {
        // Shift+9 gives the hidden note, 9 alone gives "l".
        code = mods.shift ? 99 : 98;
    } else if (!mods.ctrl && !mods.alt) {
        static const char octaveKeys[5] = { 'Q', 'W', 'E', 'R', 'T' };
        // Q..T without Shift only set the entry octave and write nothing; stateChanged is true
        // only when the octave actually changed.
        for (int i = 0; i < 5; ++i) {
            if (key == octaveKeys[i] && !mods.shift) {
                NoteEntryAction a;
                a.consumed = true;
                a.stateChanged = state.octave != kEntryOctaves[i];
                state.octave = kEntryOctaves[i];
                return a;
            }
        }
        // Without modifiers, a key with a shortcut presses that palette button instead of writing
        // text.
        if (!mods.shift && shortcuts.button(key) >= 0) {
            NoteEntryAction a;
            a.consumed = true;
            a.paletteButton = shortcuts.button(key);
            return a;
        }
    }
    // Ctrl on a note code moves it one semitone before the text is built; for example, code 62
    // with flats becomes 61 and is written as a flat 2. Rest and special codes above 95 are not
    // moved.
    if (code < 0)
        return {};
    // Ctrl alone makes the degree its sharp, or with flats preferred the flat.
    if (mods.ctrl && !mods.shift && !mods.alt && code <= 95)
        code += state.flats() ? -1 : 1;
    return keysAction(code, state);
}

NoteEntryAction keyboard3(int key, KeyModifiers mods, const EntryState& state)
{
    // Any modifier turns the piano layout off for that key, so shared keys such as Shift+Space
    // still work in noteKeyDown.
    if (mods.shift || mods.ctrl || mods.alt)
        return {};
    const int code = pianoKey(key);
    return code < 0 ? NoteEntryAction {} : keysAction(code, state);
}

NoteEntryAction noteKeyDown(
    int key, KeyModifiers mods, KeyStyle style, EntryState& state, const ShortcutKeys& shortcuts)
{
    NoteEntryAction a;
    // Alt belongs to the menus.
    if (style == KeyStyle::FreeInput || mods.alt)
        return a;
    // Ctrl with Q..R belongs to the menus.
    if (mods.ctrl && (key == 'Q' || key == 'W' || key == 'E' || key == 'R'))
        return a;
    // The layout's action comes first; the shared keys below are merged after it by append, so
    // their text follows the layout's pieces.
    if (style == KeyStyle::NumberKeys)
        a = keyboard1(key, mods, state, shortcuts);
    else
        a = keyboard3(key, mods, state);
    const QString underline = underlineCode(state.value);
    switch (key) {
    case vk::Space:
        // Shift+Space writes the underline code with 'L'; plain Space writes a space.
        append(a, insertText(mods.shift ? underline + u'L' : QStringLiteral(" ")));
        break;
    case vk::Multiply:
    case vk::Quote:
        append(a, insertText(underline + u';'));
        break;
    // The main keyboard's minus is where a user looks for the dash first; it writes what the
    // keypad's minus and ";" write rather than a character the note font does not draw.
    case vk::Subtract:
    case vk::Minus:
    case vk::Semicolon:
        append(a, insertText(QStringLiteral(":")));
        break;
    case vk::Divide:
    case vk::Slash:
        append(a, insertText(QStringLiteral("/ ")));
        break;
    case vk::F1:
    case vk::F1 + 1:
    case vk::F1 + 2:
    case vk::F1 + 3: {
        // F1..F4 set the value from 8 down to 1; this is the reverse order of palette buttons
        // 53..56.
        static const int values[4] = { 8, 4, 2, 1 };
        state.value = values[key - vk::F1];
        a.consumed = true;
        a.stateChanged = true;
        break;
    }
    case vk::Equals:
        if (mods.shift)
            append(a, insertText(QStringLiteral("α")));
        break;
    case vk::BracketLeft:
        if (!mods.shift)
            append(a, insertText(QStringLiteral("q")));
        break;
    case vk::BracketRight:
        if (!mods.shift)
            append(a, insertText(QStringLiteral("w")));
        break;
    default:
        break;
    }
    return a;
}

NoteEntryAction pressNoteButton(int button, bool shift, bool editorOpen, EntryState& state)
{
    NoteEntryAction a;
    // Value, octave and accidental buttons change the state even with the editor closed, but do
    // not set consumed.
    if (button >= 53 && button <= 56) {
        static const int values[4] = { 1, 2, 4, 8 };
        state.value = values[button - 53];
        a.stateChanged = true;
        return a;
    }
    if (button >= 57 && button <= 61) {
        state.octave = kEntryOctaves[button - 57];
        a.stateChanged = true;
        return a;
    }
    if (button == 62) {
        state.preference = state.flats() ? AccidentalPreference::Sharps : AccidentalPreference::Flats;
        a.stateChanged = true;
        return a;
    }
    // Every button from here on writes text or changes the caret note, so with the editor closed
    // they all do nothing.
    if (!editorOpen)
        return a;
    if (button == 63)
        return insertText(QStringLiteral(":"));
    if (button == 64)
        return insertText(underlineCode(state.value) + u';');
    if (button == 65)
        return keysAction(96, state);
    if (button >= 66 && button <= 72)
        return keysAction(state.octave + kDegreeSteps[button - 66], state);
    // Buttons 73..75 map to codes 97..99; 75 is the hidden note, which goes after the selection.
    if (button >= 73 && button <= 75)
        return keysAction(97 + button - 73, state);
    if (button == 76)
        return insertText(QStringLiteral("/ "));
    a.consumed = true;
    switch (button) {
    case 77:
        // Shift moves the caret note by one semitone, otherwise by an octave of 12.
        a.caretNote.semitones = shift ? -1 : -12;
        break;
    case 78:
        a.caretNote.semitones = shift ? 1 : 12;
        break;
    case 79:
        a.caretNote.valueChange = -1;
        break;
    case 80:
        a.caretNote.valueChange = 1;
        break;
    default:
        // Unknown buttons leave the action unconsumed.
        a.consumed = false;
        break;
    }
    return a;
}

int virtualKeyOf(const QKeyEvent& event)
{
    const int key = event.key();
    // The keypad is checked first, so its digits and operators get their own codes instead of the
    // main-row codes below.
    if (event.modifiers() & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return vk::Numpad0 + (key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Asterisk:
            return vk::Multiply;
        case Qt::Key_Minus:
            return vk::Subtract;
        case Qt::Key_Slash:
            return vk::Divide;
        case Qt::Key_PageUp:
            return vk::PageUp;
        default:
            break;
        }
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F4)
        return vk::F1 + (key - Qt::Key_F1);
    switch (key) {
    // What Shift makes of the digit and punctuation keys on a US layout.
    case Qt::Key_ParenRight:
        return '0';
    case Qt::Key_Exclam:
        return '1';
    case Qt::Key_At:
        return '2';
    case Qt::Key_NumberSign:
        return '3';
    case Qt::Key_Dollar:
        return '4';
    case Qt::Key_Percent:
        return '5';
    case Qt::Key_AsciiCircum:
        return '6';
    case Qt::Key_Ampersand:
        return '7';
    // Without the keypad modifier, '*' is taken as Shift+8.
    case Qt::Key_Asterisk:
        return '8';
    case Qt::Key_ParenLeft:
        return '9';
    case Qt::Key_PageUp:
        return vk::PageUp;
    case Qt::Key_Space:
        return vk::Space;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return vk::Semicolon;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return vk::Equals;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return vk::Comma;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return vk::Minus;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return vk::Period;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return vk::Slash;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return vk::BracketLeft;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return vk::Backslash;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return vk::BracketRight;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return vk::Quote;
    default:
        return -1;
    }
}

KeyModifiers modifiersOf(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers m = event.modifiers();
    return { bool(m & Qt::ShiftModifier), bool(m & Qt::ControlModifier), bool(m & Qt::AltModifier) };
}

// The value divides 32: value 8 gives "4", and value 1 gives "32". A value of 0 or less is treated
// as 8.
QString valueName(int value) { return QString::number(32 / (value > 0 ? value : 8)); }

QString octaveKey(int octave)
{
    static const char* const keys[5] = { "DLowPitch", "LowPitch", "MidPitch", "HighPitch", "DHighPitch" };
    // Octaves are grouped in steps of 12 from 35 and clamped to the five keys; for example, 59
    // gives (59-35)/12 = 2, "MidPitch".
    const int i = (octave - 35) / 12;
    return QString::fromLatin1(keys[i < 0 ? 0 : i > 4 ? 4 : i]);
}

QString accidentalKey(AccidentalPreference p)
{
    return p == AccidentalPreference::Flats ? QStringLiteral("RdcSemitone") : QStringLiteral("InsSemitone");
}

} // namespace tunola
