/*
 * Finds the bars of a note record whose notes do not add up to the time signature and marks each
 * with an orange box. wrongLengthBars() measures the bars on the slot grid that walkNoteText()
 * builds. barLengthMarks() decodes the time code and maps slots to x through lineSlotX() and
 * voices to y through voiceTops(). drawBarLengthMarks() draws the boxes with recording switched
 * off and restores the context afterwards.
 */
#include "render/BarLengthMarks.h"

#include "render/CellTokens.h"
#include "render/DrawContext.h"
#include "render/JianPuLine.h"
#include "render/LineLayout.h"
#include "render/Primitives.h"
#include "render/RowNumbers.h"
#include "store/Properties.h"

#include <cmath>

namespace tunola {

namespace {

    // Orange: seen at once on black notes and never taken for ink of the score.
    constexpr Colour kMarkColour = 0x0080FF;

    bool near(double a, double b) { return std::abs(a - b) < 1e-6; }

} // namespace

std::vector<BarLength> wrongLengthBars(const CellGrid& grid, int beatsPerBar, int beatType, ScoreEnds ends)
{
    std::vector<BarLength> out;
    // A time signature without positive beats gives no bars.
    if (beatsPerBar <= 0 || beatType <= 0)
        return out;
    for (int v = 0; v < int(grid.voices.size()); ++v) {
        const std::vector<Cell>& cells = grid.voices[size_t(v)].cells;
        struct Bar {
            int from, to;
            bool notes;
        };
        std::vector<Bar> bars;
        int from = 0;
        bool notes = false;
        for (const Cell& c : cells) {
            const std::vector<Token> toks = tokenizeCell(c.text);
            // A cell counts as a bar line only when a BarLine token comes before its first note or
            // chord.
            bool barLine = false;
            for (const Token& t : toks) {
                if (t.kind == TokenKind::BarLine)
                    barLine = true;
                else if (t.kind == TokenKind::Note || t.kind == TokenKind::Chord)
                    break;
            }
            if (barLine) {
                // A stretch without notes is dropped, and the bar line's slot still starts the
                // next bar. Notes after the last bar line close no bar and are never measured.
                if (notes)
                    bars.push_back({ from, c.slot, true });
                from = c.slot;
                notes = false;
            }
            notes = notes || (c.kind != CellKind::Prefix && c.kind != CellKind::LineEnd && noteTokenIndex(toks) >= 0);
        }
        for (size_t i = 0; i < bars.size(); ++i) {
            // Slot span to beats of the bar's beat type: a span of 2 × kSlotsPerQuarter slots in
            // 8ths gives 2 × 8 / 4 = 4 beats.
            const double beats = double(bars[i].to - bars[i].from) / kSlotsPerQuarter * beatType / 4;
            if (near(beats, beatsPerBar))
                continue;
            const bool shortBar = beats < beatsPerBar;
            // A short first bar on the score's first line and a short last bar on its last line
            // are accepted; a bar that is too long is always reported.
            if (shortBar && ends.firstLine && i == 0)
                continue;
            if (shortBar && ends.lastLine && i + 1 == bars.size())
                continue;
            out.push_back({ v, bars[i].from, bars[i].to, beats });
        }
    }
    return out;
}

std::vector<BarLengthMark> barLengthMarks(
    DrawContext& dc, const Record& record, const LineEnv& env, int jiepai, ScoreEnds ends)
{
    const auto time = readJiepai(jiepai);
    if (!time)
        return {};
    // The decoded counts are zero-based: first + 1 beats per bar, and a beat type of 2 << second,
    // so a second of 0, 1 or 2 gives 2, 4 or 8.
    const int beatsPerBar = time->first + 1;
    const int beatType = 2 << time->second;
    const CellGrid grid = walkNoteText(record.datap);
    const std::vector<BarLength> bars = wrongLengthBars(grid, beatsPerBar, beatType, ends);
    if (bars.empty())
        return {};
    const std::vector<double> slotX = lineSlotX(dc, record, env);
    const std::vector<double> tops = voiceTops(dc, record);
    const syntax::NoteExp exp = syntax::parseNoteExp(record.exp);
    GlyphWidths gw(dc);
    std::vector<BarLengthMark> out;
    for (const BarLength& b : bars) {
        // Bars whose voice or slots lie outside the measured layout get no mark.
        if (b.voice >= int(tops.size()) || b.toSlot >= int(slotX.size()) || b.fromSlot >= int(slotX.size()))
            continue;
        const VoiceMetrics m = voiceMetrics(dc, gw, record.fn, exp.fontSize(b.voice, record.fs));
        // Round the digits of the bar with their underlines and dots, clear of what stands over
        // and under the line (bar numbers, slurs, lyrics).
        const double top = tops[size_t(b.voice)];
        const double tpp = dc.twipsPerPixelY;
        // The box runs from 2 px after the bar's first slot to 2 px before its closing slot, and
        // from 5 px above the voice's aPx offset to 8 px below its bPx offset.
        out.push_back({ record.bh,
            QRectF(QPointF(slotX[size_t(b.fromSlot)] + 2 * dc.twipsPerPixelX, top + (m.aPx - 5) * tpp),
                QPointF(slotX[size_t(b.toSlot)] - 2 * dc.twipsPerPixelX, top + (m.bPx + 8) * tpp)),
            b.beats, beatsPerBar });
    }
    return out;
}

void drawBarLengthMarks(DrawContext& dc, const std::vector<BarLengthMark>& marks)
{
    const bool savedRecording = dc.recording();
    const int savedVisibility = dc.visibility;
    const double savedPen = dc.penWidth;
    // With recording off the boxes are not stored in any draw list; the recording state,
    // visibility and pen width are restored after the loop.
    dc.setRecording(false);
    dc.visibility = 1;
    dc.penWidth = 1;
    for (const BarLengthMark& m : marks) {
        const QRectF& r = m.area;
        DrawLine(dc, r.left(), r.top(), r.right(), r.top(), kMarkColour);
        DrawLine(dc, r.right(), r.top(), r.right(), r.bottom(), kMarkColour);
        DrawLine(dc, r.right(), r.bottom(), r.left(), r.bottom(), kMarkColour);
        DrawLine(dc, r.left(), r.bottom(), r.left(), r.top(), kMarkColour);
    }
    dc.penWidth = savedPen;
    dc.visibility = savedVisibility;
    dc.setRecording(savedRecording);
}

QString beatsText(double beats)
{
    // Rounds to two decimals, and the 'g' format drops trailing zeros: 3.3333 gives "3.33" and 4.5
    // gives "4.5".
    return QString::number(std::round(beats * 100) / 100, 'g', 6);
}

} // namespace tunola
