#pragma once

#include "music/Instruments.h"
#include "music/MidiWriter.h"
#include "music/PlayKey.h"
#include "music/ScoreToMidi.h"

#include <QString>
#include <vector>

namespace tunola {

class Document;
class clsDB;

// What the conversion reads from an open document, through the document's second cursor
// (`memdata`) so that the editor's cursor stays where it is.

// Key offset and tempo from the header (`diao`, `speed`, the speed-note line of `name`).
PlayKey loadPlayKey(clsDB& db);
// The `tract` rows, ordered by track.
std::vector<TractRow> loadTractRows(clsDB& db);
// The document's pages for MIDIPlayOrWrite: every record of a page, by `y`.
ScorePages documentPages(Document& doc);

// Export: converts the whole score and writes the MIDI file (mnufileMID without its dialogs).
// A failed write carries "Err_MIDFileIsOpened"; while another conversion runs nothing is done and
// the key is empty.
MidiWriteResult exportMidiFile(Document& doc, ScoreToMidi& conversion, const QString& path);

// Files handed to the play bar: the MIDI file "data.tmp" and the cursor records "pos.x", both in
// the work folder.
struct PlaybackFiles {
    bool ok = false;
    QString errorKey;
    QString midiPath;
    QString cursorPath;
    qint64 cursorRecords = 0;
};

// Play all: converts the whole score with cursor records and writes both files. `afterPage`, when
// set, is called after each page (to keep the page's picture).
PlaybackFiles preparePlayAll(Document& doc, ScoreToMidi& conversion, const QString& workFolder,
    std::function<void(int page)> afterPage = {});
// Play selection: the records in selection order.
PlaybackFiles preparePlaySelection(
    Document& doc, ScoreToMidi& conversion, const std::vector<Record>& selected, const QString& workFolder);

} // namespace tunola
