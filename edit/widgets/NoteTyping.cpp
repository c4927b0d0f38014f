/*
 * Applies note-entry actions and caret commands to an LFTextBox through its selection: each edit
 * selects a span of units and replaces it with setSelText. A note before the caret or at the start
 * of a selection is handled together with the accidental units just before it, which
 * withAccidentals finds. Pitch and value changes go through ZhuanDiao, and a nullopt result leaves
 * the text as it was. typeNoteKey is the keyboard path: it maps the key, lets noteKeyDown decide,
 * and carryOut writes the outcome.
 */
#include "edit/widgets/NoteTyping.h"

#include "edit/ShortcutKeys.h"
#include "edit/widgets/LFTextBox.h"
#include "music/Transpose.h"

#include <QKeyEvent>

namespace tunola {

namespace {

    // The unit before the caret, or 0 when the caret stands at the start or after a line break.
    int unitBeforeCaret(const LFTextBox& box)
    {
        const TextUnits& u = box.units();
        const int caret = u.caret();
        // Item i is the unit between positions i - 1 and i, as the selections below show, so the
        // caret position is also the index of the unit before it; position 0, a position at or
        // past the item count, and a line-break item all give 0.
        if (caret <= 0 || caret >= int(u.items().size()) || u.items()[caret].lineBreak)
            return 0;
        return caret;
    }

    // An accidental takes room of its own, so it is a unit of its own before its note: a note is
    // rewritten together with the accidentals (and the codes riding on them) standing before it.
    int withAccidentals(const LFTextBox& box, int first)
    {
        const std::vector<TextItem>& items = box.units().items();
        // The walk stops at item 1, the first unit. With items 3 and 4 ending in '>' and the note
        // at 5, it returns 3.
        while (first > 1) {
            const TextItem& before = items[first - 1];
            if (before.lineBreak || before.text.isEmpty()
                || !QStringLiteral("<>|").contains(before.text.back()))
                break;
            --first;
        }
        return first;
    }

} // namespace

void writeNoteText(LFTextBox& box, const NoteEntryAction& action)
{
    const QString text = action.pieces.join(QString());
    // Empty pieces leave the selection untouched; every setSelText raises changed().
    if (!text.isEmpty())
        box.setSelText(text);
    if (!action.afterSelection.isEmpty())
        box.setSelText(box.selText() + action.afterSelection);
}

bool rewriteCaretNote(LFTextBox& box, CaretNoteCommand command, EntryState& entry)
{
    const int unit = unitBeforeCaret(box);
    if (unit == 0 || !command.any())
        return false;
    // The selection is kept so it can be restored when ZhuanDiao refuses.
    const int start = box.selStart();
    const int length = box.selLength();
    const int first = withAccidentals(box, unit);
    // Selects items first to unit, that is, positions first - 1 to unit.
    box.setSelection(first - 1, unit - first + 1);
    const std::optional<QString> moved
        = ZhuanDiao(box.selText(), command.semitones, command.valueChange, entry.preference, &entry);
    if (!moved) {
        box.setSelection(start, length);
        return false;
    }
    // The text is written only when the result differs, so an unchanged note raises no changed();
    // the caret still ends after the note.
    if (*moved != box.selText())
        box.setSelText(*moved);
    else
        box.setSelection(unit, 0);
    return true;
}

TextTransposition transposeSelectedText(LFTextBox& box, int semitones, EntryState& entry)
{
    if (box.selLength() == 0)
        return TextTransposition::NothingSelected;
    // The selection may run backwards. The lower end + 1 is the item index of the first selected
    // unit, which is widened over accidentals and turned back into a position: with start 5 and
    // length -3 covering 2 to 5, and item 2 ending in '>', first becomes 1 and the selection
    // becomes (1, 4).
    const int first
        = withAccidentals(box, std::min(box.selStart(), box.selStart() + box.selLength()) + 1) - 1;
    const int last = std::max(box.selStart(), box.selStart() + box.selLength());
    box.setSelection(first, last - first);
    const std::optional<QString> moved = ZhuanDiao(box.selText(), semitones, 0, entry.preference, &entry);
    // The widened selection stays and the text is unchanged.
    if (!moved)
        return TextTransposition::OutOfRange;
    box.setSelText(*moved);
    // What was written stays selected, so that a second press moves it further.
    box.setSelection(first, box.units().caret() - first);
    return TextTransposition::Done;
}

QString caretSign(const LFTextBox& box)
{
    const int unit = unitBeforeCaret(box);
    if (unit == 0)
        return {};
    QString sign;
    // Concatenates the accidentals and the note, from first to unit.
    for (int i = withAccidentals(box, unit); i <= unit; ++i)
        sign += box.units().items()[i].text;
    return sign;
}

bool deleteCaretSign(LFTextBox& box)
{
    const int unit = unitBeforeCaret(box);
    if (unit == 0)
        return false;
    const int first = withAccidentals(box, unit);
    box.setSelection(first - 1, unit - first + 1);
    box.setSelText(QString());
    return true;
}

NoteEntryAction carryOut(LFTextBox& box, NoteEntryAction action, EntryState& entry)
{
    // A palette button named in the action is pressed now and its result merged in. Its text goes
    // after the action's own, and its caret command replaces the action's only when it has one.
    // The button is reset to -1 so that the returned action does not press it again.
    if (action.paletteButton >= 0) {
        const NoteEntryAction pressed = pressNoteButton(action.paletteButton, false, true, entry);
        action.pieces += pressed.pieces;
        action.afterSelection += pressed.afterSelection;
        if (pressed.caretNote.any())
            action.caretNote = pressed.caretNote;
        action.stateChanged = action.stateChanged || pressed.stateChanged;
        action.paletteButton = -1;
    }
    writeNoteText(box, action);
    // The rewrite runs after the text is written, so it acts on the note before the new caret; its
    // result is not reported.
    if (action.caretNote.any())
        rewriteCaretNote(box, action.caretNote, entry);
    return action;
}

NoteEntryAction typeNoteKey(
    LFTextBox& box, const QKeyEvent& event, KeyStyle style, EntryState& entry, const ShortcutKeys& shortcuts)
{
    const int key = virtualKeyOf(event);
    // A key without a virtual key code yields an empty action.
    if (key < 0)
        return {};
    NoteEntryAction action = noteKeyDown(key, modifiersOf(event), style, entry, shortcuts);
    // An action that is not consumed is returned as is, and the box is not touched.
    if (!action.consumed)
        return action;
    return carryOut(box, std::move(action), entry);
}

} // namespace tunola
