#pragma once

#include "music/MidiEvents.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tunola {

// One row of the document's `tract` table: the instrument of a track.
struct TractRow {
    int t = 0; // track 0..15, also the voice line and the MIDI channel
    QString n; // the instrument list entry as shown ("40 小提琴")
    int q = 0; // General MIDI program 0..127
};

enum class InstrumentLanguage { Chinese, English };

// The 128 General MIDI programs, each "number name"; the position is the program number. The
// traditional-character list is the Chinese one through the interface's character conversion.
const QStringList& instrumentEntries(InstrumentLanguage language);
// The list for an interface language, by its "SysLang" name: "Chinese(GB)" and "Chinese(Big5)"
// read the Chinese names (the Big5 interface converts them to traditional characters), every
// other language the English ones.
InstrumentLanguage instrumentLanguageFor(const QString& sysLang);

// Program per track for playback and export: 0 where no row names the track. Rows for tracks
// outside 0..15 are skipped and programs are clamped to 0..127, so a damaged table cannot write
// a broken program change.
std::array<int, kMidiTracks> programTable(const std::vector<TractRow>& rowsByT);

// What the instrument dialog does to the rows (kept ordered by `t`, as the dialog lists them).
struct TrackEditResult {
    bool ok = false;
    QString errorKey; // for the message window
};

// Add: a row for `track` with the list entry at `program`; "Err_TrackInUse" when the track has one.
TrackEditResult addTrackInstrument(std::vector<TractRow>& rows, int track, int program, const QString& entry);
// Remove the row at `index` of the assignment list; nothing selected (-1) removes nothing.
bool removeTrackInstrument(std::vector<TractRow>& rows, int index);
// Choosing an instrument while a line of the assignment list is selected changes that row.
bool changeTrackInstrument(std::vector<TractRow>& rows, int index, int program, const QString& entry);

// Texts of the track choice: `trackCaption` (the language text of "Msg_TrackCap") with "[V]"
// replaced by 0..15.
QStringList trackChoiceTexts(const QString& trackCaption);
// Lines of the assignment list: `lineText` ("Msg_InsTrackTxt") with "[V1]" the line position,
// "[V2]" the track and "[V3]" the entry.
QStringList assignmentLines(const std::vector<TractRow>& rowsByT, const QString& lineText);

} // namespace tunola
