#pragma once

#include "edit/EditContext.h"
#include "music/EntryState.h"

namespace tunola {

class Document;

// `PitchUp` / `PitchDown`: every selected note record rewritten `semitones` higher (or lower), in
// selection order, after one undo snapshot. Records a note of which would leave the range keep
// their text, and the message "Err_NoteOutOfRange" says so; the others are changed. "PitchUp12"
// and "PitchDown12" are these by twelve.
EditResult PitchUp(Document& doc, EditContext& ctx, int semitones, EntryState& entry);
EditResult PitchDown(Document& doc, EditContext& ctx, int semitones, EntryState& entry);

// Every note record of the document, on every page, rewritten `semitones` higher (lower when
// negative) after one undo snapshot; records that would leave the range keep their text and
// "Err_NoteOutOfRange" says so. The drawings of every changed line and of the lyrics under it go,
// so that each page is laid out again when it is next shown.
EditResult transposeDocument(Document& doc, EditContext& ctx, int semitones, EntryState& entry);

// How a change of key treats the music.
enum class KeyChangeMode {
    KeepDigits, // the digits stay and the music sounds in the new key (what singers do)
    KeepSound, // the music sounds as before: its digits are rewritten for the new key
};

// "To key": the whole score, or the stretch from the first to the last selected notation line, put
// into the key `newKey` (an index of the 17 key names), after one undo snapshot. The key shown on
// the page follows: for the whole score (or a stretch that starts the score) the header's key and
// the key of the title block; otherwise a key-change sign over the stretch's first line, and one
// back to the old key over the line after it. Key-change signs inside the stretch move with it.
// With KeepSound every line of the stretch is rewritten; when a note would leave the range of
// written notes nothing changes and "Err_NoteOutOfRange" says so. "Err_SelectFirst" for a
// selection without notation lines.
EditResult transposeToKey(Document& doc, EditContext& ctx, int newKey, KeyChangeMode mode, bool wholeScore,
    EntryState& entry);

// The semitones of a key (index of the 17 key names) above C.
int keySemitones(int key);

} // namespace tunola
