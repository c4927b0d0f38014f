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

} // namespace tunola
