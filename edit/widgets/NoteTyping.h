#pragma once

#include "edit/NoteEntry.h"
#include "music/EntryState.h"

#include <QString>

class QKeyEvent;

namespace tunola {

class LFTextBox;
class ShortcutKeys;

// Note entry carried out in the notation text box: what a key, a MIDI note or a palette button
// asks for is written at the caret, and the notes before the caret or in the selection are
// rewritten in place.

// Writes the texts of an action: its pieces replace the selection (normally just the caret), the
// hidden note goes after what was selected. Nothing happens for an action without text.
void writeNoteText(LFTextBox& box, const NoteEntryAction& action);

// Rewrites the note just before the caret, with its accidental (`NoteUp`, `NoteDown`, their steps, `TimeUp`,
// `TimeDown`). False, with the caret left where it was, at the start of the text or of a line and
// when the note would leave the range.
bool rewriteCaretNote(LFTextBox& box, CaretNoteCommand command, EntryState& entry);

enum class TextTransposition { Done, NothingSelected, OutOfRange };
// The selected text transposed by `semitones`; the new text stays selected. Out of range, the
// text is left as it was.
TextTransposition transposeSelectedText(LFTextBox& box, int semitones, EntryState& entry);

// The note just left of the caret as the box stores it (with its marks and its accidental), or
// nothing at the start of a line.
QString caretSign(const LFTextBox& box);
// Deletes that unit; false when there is none.
bool deleteCaretSign(LFTextBox& box);

// A key pressed in the box in note mode: the layout of `style` and the shared note keys turned into
// text at the caret, palette shortcuts pressed, caret commands done. The answer says whether the
// key was used and whether the entry state changed (the window shows it again).
NoteEntryAction typeNoteKey(
    LFTextBox& box, const QKeyEvent& event, KeyStyle style, EntryState& entry, const ShortcutKeys& shortcuts);

// Carries out an action on the box: its text, then its caret command. Palette buttons named by the
// action are pressed first (with the editor open).
NoteEntryAction carryOut(LFTextBox& box, NoteEntryAction action, EntryState& entry);

} // namespace tunola
