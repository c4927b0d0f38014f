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

// The conversions below read tempo signs against the line layout's slot positions. When the
// conversion has none (the command line, an export before anything was played), they lay the
// lines out with the document's settings for the run.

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
    // The tempo map of the MIDI file, for the play bar's cursor: the header's tempo and the
    // changes the score's tempo signs make (in cursor records, one per slot).
    int tempo = 120;
    std::vector<TempoChange> tempoChanges;
};

// Play all: converts the whole score with cursor records and writes both files. `afterPage`, when
// set, is called after each page (to keep the page's picture).
PlaybackFiles preparePlayAll(Document& doc, ScoreToMidi& conversion, const QString& workFolder,
    std::function<void(int page)> afterPage = {});
// Play selection: the records in selection order.
PlaybackFiles preparePlaySelection(
    Document& doc, ScoreToMidi& conversion, const std::vector<Record>& selected, const QString& workFolder);

} // namespace tunola
