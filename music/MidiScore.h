#pragma once

#include "music/MidiImport.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace tunola {

class Document;

// How imported tracks are laid out on pages.
struct MidiScoreLayout {
    bool fixedBars = false; // every line holds `barsPerLine` bars; otherwise lines are filled by width
    int barsPerLine = 4;
    QString fontName = QStringLiteral("LFMFont"); // the notation font of the new records
    int32_t colour = 0; // 0x00BBGGRR, the inline editor's text colour
    QString lyricFont = QStringLiteral("DejaVu Sans"); // the lyric lines made of the file's lyrics
    double lyricSize = 11;
};

// Lays the chosen tracks of an import out as note records (`LoadMidiStr`): one voice per chosen
// track, bar by bar into lines, lines down the pages. `doc` is a freshly created document whose
// settings are loaded; its note records are added, and under a voice with lyrics a lyric line
// that puts its syllables on the sounding notes. Returns the number of records added.
int LoadMidiStr(Document& doc, const std::vector<MidiTrackText>& tracks, const MidiScoreLayout& layout);

// The text of one line of a voice with every chord group counted as one character, as the line
// width is judged.
QString chordsAsOneCharacter(const QString& line);

} // namespace tunola
