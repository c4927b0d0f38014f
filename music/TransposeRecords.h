#pragma once

#include "music/EntryState.h"

#include <QList>
#include <QString>

namespace tunola {

class Document;

struct TransposeOutcome {
    QList<int> changed; // records rewritten (their draw lists emptied)
    QList<int> refused; // note records left as they were: a note would leave the range
};

// Rewrites the note text of the given records (`PitchUp`/`PitchDown` without the undo step): each
// note record is transposed by `semitones` on its own, with `valueChange` as in ZhuanDiao; other
// records and the bar-count records are passed over. Records are visited in the given order.
TransposeOutcome transposeRecords(
    Document& doc, const QList<int>& records, int semitones, int valueChange, EntryState& entry);

// Every note record of the document, page by page, top to bottom.
QList<int> allNoteRecords(Document& doc);

} // namespace tunola
