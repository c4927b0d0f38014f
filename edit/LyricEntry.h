#pragma once

#include "edit/EditContext.h"
#include "render/LyricSyllables.h"

#include <QString>
#include <vector>

// Writing lyrics under a notation line: where a new verse goes, "Lyrics Under Line" (Ctrl+L), and
// the counts the status line shows while a verse is typed.
namespace tunola {

class Document;

// The notation line a lyric line at `y` on page `page` belongs under: the lowest one whose top lies
// above `y`. 0 when there is none.
int noteLineAbove(Document& doc, int page, double y);

// Where a new verse under notation line `noteBh` starts (store twips): right under its last lyric
// line, as the verses of one lyric line follow each other, or at the lyric distance below the line
// when it has none yet.
double newVerseTop(Document& doc, int noteBh);

// "Lyrics Under Line": opens the editor for a new lyric line (Lyrics layer) under the selected
// notation line, or under the notation line of the selected lyric line. "Err_SelectFirst" when
// neither is selected, "Err_UnableEdit" in a locked document. `viewHeight` as for readcurrecord.
EditResult LyricsUnderLine(Document& doc, EditContext& ctx, double viewHeight);

// The editor opened for new text at a click on `y` in the Lyrics layer goes to the new verse's place
// of the notation line above it, when there is one.
void snapNewLyricLine(Document& doc, EditContext& ctx, double y);

// The note roles of the voice of the notation line above a lyric line at `y` on page `page` (the
// voice whose band holds `y`); empty when there is no notation line above.
std::vector<NoteRole> notesAbove(Document& doc, int page, double y);

// While the editor holds a lyric line: the syllables of the verse the caret is in and the sounding
// notes of the notation line above. `valid` is false when the editor holds no lyric line or there
// is no notation line above it.
struct LyricCounts {
    bool valid = false;
    int syllables = 0;
    int notes = 0;
};
LyricCounts lyricCounts(Document& doc, const EditContext& ctx);

} // namespace tunola
