#pragma once

#include "render/Canvas.h"
#include "render/JianPuLine.h"
#include "render/LyricSyllables.h"
#include "store/Record.h"

#include <QString>
#include <functional>

// Drawing a verse whose syllables stand on the sounding notes: each syllable centred under its
// note, hyphens centred in the gaps of a word, extender lines under held syllables, and the verse
// number to the left of the first syllable.
namespace tunola {

class DrawContext;

struct VerseStyle {
    QString font;
    double size = 11;
    Colour colour = 0;
    bool whole = true; // centre the whole syllable; otherwise its first character, as older lines do
    bool vertical = false; // a line written vertically
};

// Where a syllable of the verse stands: its left edge (the opening marks included) and the width
// drawn. `drawn` is false for melismas, hidden syllables and syllables without a note.
struct PlacedSyllable {
    double x = 0;
    double width = 0;
    double prefixWidth = 0;
    bool drawn = false;
};

std::vector<PlacedSyllable> placeVerse(
    DrawContext& dc, const LyricVerse& verse, const std::vector<int>& notes, const VoicePlacement& voice,
    const VerseStyle& style);

// How far left of its note's centre the first syllable of a verse reaches, for the verse numbers of
// all verses to end at one place.
double verseLead(DrawContext& dc, const LyricVerse& verse, const VerseStyle& style);

// Draws one verse at `y`. `numberRight`: where verse numbers end (they are right-aligned there).
// `beforeFirst` is called with the x of the first drawn syllable before it is drawn (the line title
// goes there). Returns the left edge of what it drew (the verse number's, when there is one), or
// the voice's first note when nothing was drawn.
double drawVerse(DrawContext& dc, const LyricVerse& verse, const VoicePlacement& voice, double y,
    const VerseStyle& style, double numberRight, const std::function<void(double)>& beforeFirst);

// The right edge of the verse numbers under `voice`: left of the first sounding note by `lead` (the
// widest reach of a first syllable, see verseLead) and a space.
double verseNumberRight(DrawContext& dc, const VoicePlacement& voice, double lead, const VerseStyle& style);

} // namespace tunola
