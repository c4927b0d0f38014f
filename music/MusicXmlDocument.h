#pragma once

#include "music/MusicXmlImport.h"
#include "store/Properties.h"

#include <QString>
#include <cstdint>

namespace tunola {

class Document;

// How an imported score is laid out on pages.
struct MusicXmlLayout {
    bool fixedBars = false; // every line holds `barsPerLine` bars; otherwise the source's system
                            // breaks, and the width of the notes, end the lines
    int barsPerLine = 4;
    QString fontName = QStringLiteral("LFMFont"); // notation font of the note records
    int32_t colour = 0; // 0x00BBGGRR
    QString lyricFont = QStringLiteral("DejaVu Sans");
    double lyricSize = 11;
    TitleFonts titleFonts { QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans"),
        QStringLiteral("DejaVu Sans"), 0 };
    // Author lines of the title block, written before a name that carries no label of its own.
    QString wordsLabel = QStringLiteral("Words: ");
    QString musicLabel = QStringLiteral("Music: ");
    QString arrangerLabel = QStringLiteral("Arr.: ");
    QString fallbackTitle; // the title when the file has none (the file's name)
};

// Fills a freshly created, loaded document from an imported score: the header (key, time, tempo,
// title and author lines) and its title block, then the chosen voices line by line as note
// records, each voice's verses as a lyric record under it, down as many pages as needed. Lyric
// syllables are aligned to the notes (the document's "W-SAutoAlign" is switched on). Returns the
// number of note records added.
int LoadMusicXml(Document& doc, const MusicXmlScore& score, const MusicXmlLayout& layout);

// The author lines of the title block for a score, one per name.
QString musicXmlAuthorLines(const MusicXmlScore& score, const MusicXmlLayout& layout);

} // namespace tunola
