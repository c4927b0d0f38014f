#pragma once

#include "render/TimeWalk.h"
#include "store/Record.h"

#include <QRectF>
#include <QString>
#include <vector>

// Bars whose beats do not add up to the time signature, marked on the screen while a score is
// edited: a thin coloured frame round the bar's notes, never recorded into a draw list, exported or
// printed. The count goes to the mark's tooltip.
namespace tunola {

class DrawContext;
struct LineEnv;

struct BarLength {
    int voice = 0;
    int fromSlot = 0, toSlot = 0; // the bar's notes, from the slot after its opening bar line
    double beats = 0; // what the bar holds, in beats of the time signature
};

// Where the score begins and ends, for the bars that may be short on purpose: a pick-up bar at the
// start and the bar that completes it at the end.
struct ScoreEnds {
    bool firstLine = false; // the record is the score's first note line
    bool lastLine = false; // ... its last
};

// The bars of `grid` whose length is not `beatsPerBar` beats of `beatType` (4 for quarters). Only
// bars closed on both sides inside the record are judged (a line's start counts as a bar's start);
// bars without a note are skipped. A short first bar of the score's first line and a short last
// bar of its last line are pick-ups and stay unmarked.
std::vector<BarLength> wrongLengthBars(const CellGrid& grid, int beatsPerBar, int beatType, ScoreEnds ends);

// A mark as drawn on the page: a frame round the bar's notes, in page twips, with its tooltip counts.
struct BarLengthMark {
    int bh = 0;
    QRectF area; // the frame, twips
    double beats = 0;
    int beatsPerBar = 0;
};

// Lays `record` out (without drawing) and gives the marks of its wrong-length bars; `jiepai` is the
// header's time signature. None when it names no time signature.
std::vector<BarLengthMark> barLengthMarks(
    DrawContext& dc, const Record& record, const LineEnv& env, int jiepai, ScoreEnds ends);

// Draws the marks on the context's target, not recorded; the record angle and centre must be the
// record's.
void drawBarLengthMarks(DrawContext& dc, const std::vector<BarLengthMark>& marks);

// The beats of a mark as a user reads them: "3", "3.5", "2.75".
QString beatsText(double beats);

} // namespace tunola
