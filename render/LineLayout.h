#pragma once

#include "render/CellTokens.h"
#include "render/NoteSyntax.h"
#include "render/StaffClef.h"
#include "render/TimeWalk.h"
#include "store/Record.h"

#include <QHash>
#include <QRectF>
#include <QString>
#include <algorithm>
#include <deque>
#include <vector>

namespace tunola {

class DrawContext;

// Metrics of one voice, from its font size n: s = A[n] / A[16] scales every pixel setting; the
// digit width u = C[n] and the half height q = 0.45 A[n] are in twips.
struct VoiceMetrics {
    QString font;
    int size = 16;
    double scale = 1; // s
    double u = 0; // digit width, twips
    double q = 0; // half height, twips
    double textHeight = 0; // height of "1" in the voice's font, twips
    double aPx = 0, bPx = 0, cPx = 0; // A, B, C of the size, pixels
    bool staff = false;
    bool rotated = false;
    Clef clef = Clef::Treble; // of a staff voice
    int staffOffset = 0; // staff step of a degree = its digit + this - 7 per octave mark
};

// Text widths in twips, cached per font, size and style: the layout measures the same few glyphs
// thousands of times per page.
class GlyphWidths {
public:
    explicit GlyphWidths(DrawContext& dc)
        : dc_(dc)
    {
    }
    GlyphWidths(const GlyphWidths&) = delete;
    GlyphWidths& operator=(const GlyphWidths&) = delete;
    double width(const QString& font, double size, const QString& text);
    double height(const QString& font, double size, const QString& text);
    // The box of the ink `text` leaves, in twips: x from where the text is drawn, y from the top of
    // its text box. Empty for a text without ink.
    QRectF ink(const QString& font, double size, const QString& text);
    // From the top of the text box down to the baseline, twips.
    double ascent(const QString& font, double size);

private:
    // What is measured in one font, size and style, by text. A line is measured almost all in its
    // voice's font: the table used last is tried first, so that a lookup hashes the text alone.
    struct FontTable {
        QString font;
        double size;
        int style;
        QHash<QString, double> widths;
        QHash<QString, double> heights;
        QHash<QString, QRectF> inks;
    };
    FontTable& table(const QString& font, double size);

    DrawContext& dc_;
    std::deque<FontTable> tables_; // a deque: last_ stays valid as tables are added
    FontTable* last_ = nullptr;
};

// The slot grid of a record with the widths of the first pass and the spacing that follows from
// them. Slot x positions run over 0..lastSlot, the highest line end.
struct LineLayout {
    CellGrid grid;
    syntax::NoteExp exp;
    // The document's key (index of the 17 key names), set before the layout: staff voices write
    // their notes in it and show its signature after the clef.
    int key = 0;
    StaffKey staffKey;
    double staffLead = 0; // room at the line start for the clef and key signature of staff voices
    std::vector<VoiceMetrics> voices;
    double x0 = 0; // line start
    double lineWidth = 0; // L = w - x0
    int lastSlot = 0; // N
    std::vector<double> glyphWidth; // largest prefix width of the groups starting at the slot
    std::vector<double> spreadWidth; // largest share of group widths spread over the slot
    std::vector<double> barWidth; // largest bar line width at the slot
    std::vector<double> preBarWidth; // largest width of the marks before a bar line at the slot
    std::vector<double> digitWidth; // largest digit width of the voices with a group at the slot
    std::vector<double> slotX;
    // Where the ink of the groups before a bar line ends (largest over the voices), -1 where no
    // bar line follows a note: bar lines are centred in the gap between that and the next note.
    std::vector<double> barGapStart;
    // Where the ink of the groups after a bar line starts (smallest over the voices), -1 where no
    // cell opens with a bar line: every voice centres its bar line in the same gap, so bar lines
    // joined across the voices run straight.
    std::vector<double> barGapEnd;
    // The tokens of every cell, by voice and then cell (tokenizeCell of its text), read once for
    // the layout and the drawing both; empty for cells outside slots 0..lastSlot.
    std::vector<std::vector<std::vector<Token>>> tokens;
    std::vector<int> barCount; // counted bar lines per voice
    std::vector<int> noteCount; // note groups per voice

    // Where the note character of a group at `slot` in `voice` is drawn.
    double noteX(int slot, int voice) const
    {
        return slotX[slot] + glyphWidth[slot] + (digitWidth[slot] - voices[voice].u) / 2;
    }

    // Left edge of a bar line `barWidthTw` wide that opens the cell at `slot` (starting at `sx`):
    // in its reserved room, or centred in the gap before the note that follows it (`nextNoteLeft`)
    // when the notes before it leave one. `atLineEnd` keeps the closing bar line at the right edge.
    double barLineLeft(
        int slot, double sx, double barWidthTw, double nextNoteLeft, bool atLineEnd, double digitUnit) const
    {
        double left = sx + preBarWidth[slot] + (barWidth[slot] - barWidthTw) / 2;
        const double gapStart = barGapStart[slot];
        if (slot < int(barGapEnd.size()) && barGapEnd[slot] >= 0)
            nextNoteLeft = std::min(nextNoteLeft, barGapEnd[slot]);
        if (gapStart >= 0 && !atLineEnd) {
            const double centred = (gapStart + nextNoteLeft) / 2 - barWidthTw / 2;
            // Never further than two digits from its own place: in a sparse bar of equally wide
            // bars the gap is large, and the bar line must stay near the bar's edge.
            if (centred > gapStart && centred < left)
                left = std::max(centred, left - 2 * digitUnit);
        }
        return left;
    }
};

// Clear room a bar line keeps on each side, in digit widths: the eye must see the bar line as
// standing between two notes, not as a stroke of the digit next to it.
inline constexpr double kBarLineClearance = 0.25;

// Air between a small-note group and its main note, in digit widths: the group before the note
// ends 0.3 digit short of it, the group after the note starts 0.5 digit past its end. Part of the
// group's room, so that the group never runs into what stands before or after it.
inline constexpr double kSmallBeforeGap = 0.3;
inline constexpr double kSmallAfterGap = 0.5;

// Where the clef and the key signature of a staff voice stand in the room the layout keeps for them
// at the line start, relative to the line start x0 (twips), at staff-font size `size`.
struct StaffLead {
    double clefX = 0; // where the clef glyph is drawn
    std::vector<double> signX; // where each sign of the key signature is drawn
    double width = 0; // the whole room, the gap before the first note included
};
StaffLead staffLead(GlyphWidths& gw, int size, double twipsPerPixelY, Clef clef, const StaffKey& key);

// Widths (twips) of the tokens of a cell in the voice's font, as the layout reserves them.
double tokenWidth(GlyphWidths& gw, const VoiceMetrics& m, const Token& t, double twipsPerPixel);
// The width a mark before a note takes where it is drawn in a numbered voice (0 for marks drawn
// without room of their own: bar lines, duration and octave codes, slur marks).
double drawnPrefixWidth(GlyphWidths& gw, const VoiceMetrics& m, const Token& t, double twipsPerPixel);

// Builds the layout of `record`: walks the text, measures every group and spaces the slots across
// the record's width. `lyricWidths` (may be empty) widens the notes of the first voice. Returns false
// when the walk stopped at an error; the layout then holds what was walked before it.
bool buildLineLayout(DrawContext& dc, GlyphWidths& gw, const Record& record,
    const std::vector<double>& lyricWidths, LineLayout& out);
// The same for a record whose text is walked already: `out.grid` holds walkNoteText(record.datap).
// For callers that need the walk before the layout (the lyric widths are matched to its notes).
bool layOutWalkedLine(DrawContext& dc, GlyphWidths& gw, const Record& record,
    const std::vector<double>& lyricWidths, LineLayout& out);

// Metrics of a voice at font size `size` in `font`.
VoiceMetrics voiceMetrics(DrawContext& dc, GlyphWidths& gw, const QString& font, double size);

} // namespace tunola
