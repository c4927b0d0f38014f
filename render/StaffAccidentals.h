#pragma once

#include "render/CellTokens.h"

#include <QString>
#include <vector>

// Accidentals on the staff, set as engravers set them: the accidentals of one note stand in a row
// right to left, the last written next to the head; the accidentals of a chord stand in columns,
// the highest next to the heads, then the lowest, the second highest and so on, each as close to
// the heads as it can stand without touching one already set. Shared by the staff renderer, which
// draws them, and the line layout, which keeps room for them.
namespace tunola {

class GlyphWidths;

// Clear space, in staff spaces, between two accidentals and between an accidental and the note
// before it: what the staff font leaves between an accidental and its own head.
inline constexpr double kAccidentalGap = 0.2;

// The accidentals of one note head.
struct NoteAccidentals {
    double centreY = 0; // the head's centre (any common origin), twips
    QString glyphs; // staff-font glyphs as written, left to right
};

struct AccidentalPlacement {
    // For every note, the x at which each of its glyphs is drawn (in the order of `glyphs`).
    std::vector<std::vector<double>> x;
    // Where the leftmost ink of all of them begins; `nearestX` when there is no accidental.
    double inkLeft = 0;
};

// Sets the accidentals of the notes of one chord (or of one note). `nearestX` is where an
// accidental standing right next to the heads is drawn: the staff font leaves the gap to the head
// itself. `size` is the staff font's size, `staffSpace` the staff space in twips.
AccidentalPlacement placeAccidentals(
    GlyphWidths& gw, int size, double staffSpace, const std::vector<NoteAccidentals>& notes, double nearestX);

// The accidentals of the notes of a chord group's text ("q"…"w" without the brackets), as the
// staff walk reads them: octave marks and accidentals before each digit, grace groups skipped.
struct ChordNote {
    int step = 0;
    QString glyphs;
};
std::vector<ChordNote> chordNotes(const QString& chordText);

// The staff-font glyph of the accidental character "<", ">" or "|" of the note text.
QChar staffAccidentalGlyph(QChar c);

// The room, twips, that a staff note or chord at font size `size` needs left of its x for the
// accidentals of `notes` (and, for a chord with a second and its stems down, the head moved left
// of the stem), with the gap to whatever stands before it. 0 when nothing stands left of the head.
double staffNoteRoom(GlyphWidths& gw, int size, double twipsPerPixelX, double twipsPerPixelY,
    const std::vector<ChordNote>& notes);

// The same room for the cell whose tokens are `toks` and whose note or chord token is `ni`: the
// accidentals written before the note go with it (before a chord, with its first note).
double staffPrefixRoom(GlyphWidths& gw, int size, double twipsPerPixelX, double twipsPerPixelY,
    const std::vector<Token>& toks, int ni);

// The room a grace group written before a staff note takes, twips, for a voice in `font` at size
// `size`: the group is drawn from a little left of where it starts (its first small head, that
// head's accidentals and ledger lines) and moves the cursor on by `advance`.
struct GraceRoom {
    double left = 0; // from where the group starts to its leftmost ink, with the gap before it
    double advance = 0; // how far the group moves the cursor
    double total() const { return left + advance; }
};
GraceRoom staffGraceRoom(GlyphWidths& gw, const QString& font, int size, double twipsPerPixelX,
    double twipsPerPixelY, const QString& graceText);

// The size grace notes are drawn at in a voice of size `size`.
int graceSize(int size);

} // namespace tunola
