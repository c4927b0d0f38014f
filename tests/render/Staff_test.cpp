// Staff voices: glyph choice and placement, ledger lines, stems, beams, chords with seconds, grace
// notes, whole-bar rests, slurs and tuplets, asserted on the draw list the line renderer records.

#include "JianPuLine_fixture.h"

#include "render/DrawContext.h"
#include "render/FontMetricTables.h"
#include "render/LineLayout.h"
#include "render/PainterCanvas.h"
#include "render/Primitives.h"
#include "render/Replay.h"
#include "render/StaffRender.h"
#include "render/TimeWalk.h"
#include "store/Numbers.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace tunola;
using namespace tunola::testing;

namespace {

// The treble staff whatever the notes: these cases are about what the staff draws, not the clef.
const QString kStaffExp = QStringLiteral("0,,,,,,,,WuXianPu,treble");
constexpr double kTop = 1440; // voice top of a one-voice record from noteRecord()
const double kSp = metricA(16) * 15 * 0.24; // staff space at size 16
const double kHw = metricC(16) * 15 * 0.83; // head width at size 16
constexpr double kDx = 8; // staff glyph offset at size 16
constexpr double kHalfPen = 7.5; // a staff line shows half its 1-pixel pen above its y

// From the top of a staff glyph's text box down to its baseline, where the staff font puts the
// head's centre, at size 16.
double staffAscent()
{
    ensureNotationFonts();
    DrawContext dc;
    GlyphWidths gw(dc);
    return gw.ascent("LFWX", 16);
}

// The reference y of the note whose glyph is drawn at `glyphY`: its head's centre lies 3.5 staff
// spaces below it, on the line as it shows.
double noteRefY(double glyphY) { return glyphY + staffAscent() + kHalfPen - 3.5 * kSp; }

struct Glyph {
    QString text;
    double x = 0, y = 0;
};

struct Line {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, pen = 0;
};

Drawn staff(const QString& text) { return renderToDrawList(noteRecord(text, kStaffExp)); }

std::vector<Glyph> staffGlyphs(const Drawn& d, const QString& only = {})
{
    std::vector<Glyph> out;
    for (const QString& l : d.lines("DT")) {
        const QStringList f = l.split("<p>");
        if (f.value(6) != QLatin1String("LFWX"))
            continue;
        // The clef that opens every staff is not a note.
        if (only.isEmpty() && QStringLiteral("GgFK").contains(f.value(1)) && f.value(1).size() == 1)
            continue;
        if (!only.isEmpty() && f.value(1) != only)
            continue;
        out.push_back({ f.value(1), f.value(2).toDouble(), f.value(3).toDouble() });
    }
    return out;
}

QStringList staffTexts(const Drawn& d)
{
    QStringList out;
    for (const Glyph& g : staffGlyphs(d))
        out << g.text;
    return out;
}

std::vector<Line> lines(const Drawn& d, double pen = -1)
{
    std::vector<Line> out;
    for (const QString& l : d.lines("DL")) {
        Line x { field(l, 1), field(l, 2), field(l, 3), field(l, 4), field(l, 6) };
        if (pen < 0 || x.pen == pen)
            out.push_back(x);
    }
    return out;
}

// Horizontal lines shorter than the staff: ledger lines.
std::vector<Line> ledgers(const Drawn& d)
{
    std::vector<Line> out;
    for (const Line& l : lines(d, 1)) {
        if (l.y1 == l.y2 && std::abs(l.x2 - l.x1) < 1000)
            out.push_back(l);
    }
    return out;
}

std::vector<Line> stems(const Drawn& d)
{
    std::vector<Line> out;
    for (const Line& l : lines(d, 1)) {
        if (l.x1 == l.x2)
            out.push_back(l);
    }
    return out;
}

} // namespace

TEST(Staff, FiveLinesAcrossTheRecordAtStaffSpaces)
{
    Drawn d = staff("1");
    std::vector<Line> all = lines(d);
    ASSERT_GE(all.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const int n = 7 - i;
        EXPECT_NEAR(all[i].y1, kTop + n * kSp, 0.01) << n;
        EXPECT_EQ(all[i].y1, all[i].y2);
        EXPECT_EQ(all[i].x1, 1440);
        EXPECT_EQ(all[i].x2, 1440 + 9000);
        EXPECT_EQ(all[i].pen, 1);
    }
}

TEST(Staff, GlyphByDurationAndStemDirectionByPosition)
{
    struct Case {
        const char* text;
        const char* glyph;
    } cases[] = {
        { "1", "B" }, // middle C: stem up
        { "6", "B" }, // below the middle line: up
        { "7", "R" }, // on the middle line: down
        { "83", "R" },
        { "z1 ", "C" },
        { "z7 ", "S" },
        { "x2 ", "D" },
        { "c86 ", "U" },
        { "1 :", "A" },
        { "7 :", "Q" },
        { "1 : :", "A" },
        { "1 : : :", "@" },
        { "7 : : :", "@" },
    };
    for (const Case& c : cases) {
        Drawn d = staff(c.text);
        QStringList t = staffTexts(d);
        ASSERT_FALSE(t.isEmpty()) << c.text;
        EXPECT_EQ(t.front(), c.glyph) << c.text;
    }
}

TEST(Staff, NoteGlyphPutsItsHeadOnItsStep)
{
    // E above middle C is on the bottom line: the font's baseline, the head's centre, goes on the
    // line as it shows, half the pen above the line's y.
    Drawn d = staff("3");
    std::vector<Glyph> g = staffGlyphs(d, "B");
    ASSERT_EQ(g.size(), 1u);
    EXPECT_NEAR(g[0].y + staffAscent(), kTop + 7 * kSp - kHalfPen, 1);
    // The top line F: same glyph family, eight steps higher.
    Drawn f = staff("84");
    std::vector<Glyph> h = staffGlyphs(f, "R");
    ASSERT_EQ(h.size(), 1u);
    EXPECT_NEAR(h[0].y + staffAscent(), kTop + 3 * kSp - kHalfPen, 1);
}

TEST(Staff, DottedHalfNoteDotFollowsStepParity)
{
    // Stem up, a note on a line (step 3) puts its dot higher than a note in a space (step 4).
    Drawn line = staff("3 : :");
    Drawn space = staff("4 : :");
    ASSERT_EQ(line.lines("FE").size(), 1u);
    ASSERT_EQ(space.lines("FE").size(), 1u);
    const double headLine = kTop + 7 * kSp, headSpace = kTop + 6.5 * kSp;
    const double dotLine = field(line.lines("FE")[0], 2) * 15, dotSpace = field(space.lines("FE")[0], 2) * 15;
    EXPECT_LT(dotLine - headLine, dotSpace - headSpace - 0.3 * kSp);
    // Stem down: the dot is the staff font's ":" glyph.
    EXPECT_TRUE(staffTexts(staff("81 : :")).contains(":"));
}

TEST(Staff, LedgerLinesAboveAndBelow)
{
    struct Case {
        const char* text;
        std::vector<double> spaces; // y of each ledger line in staff spaces below the voice top
    } cases[] = {
        { "1", { 8 } }, // middle C
        { "2", {} },
        { "*7", { 8 } }, // B below middle C hangs from the first ledger line
        { "*6", { 9, 8 } },
        { "*5", { 9, 8 } },
        { "85", {} }, // G on top of the staff
        { "86", { 2 } }, // A above the staff
        { "87", { 2 } },
        { "91", { 2, 1 } },
        { "92", { 2, 1 } },
    };
    for (const Case& c : cases) {
        std::vector<Line> l = ledgers(staff(c.text));
        ASSERT_EQ(l.size(), c.spaces.size()) << c.text;
        for (size_t i = 0; i < l.size(); ++i)
            EXPECT_NEAR(l[i].y1, kTop + c.spaces[i] * kSp, 1) << c.text; // on the staff's grid
    }
    // A ledger line reaches a little past the head on both sides.
    Drawn d = staff("1");
    std::vector<Glyph> g = staffGlyphs(d, "B");
    std::vector<Line> l = ledgers(d);
    ASSERT_EQ(g.size(), 1u);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_LT(l[0].x1, g[0].x);
    EXPECT_GT(l[0].x2, g[0].x + kHw);
}

TEST(Staff, WholeBarRestDrawnAsWholeRest)
{
    // Alone in its bar and followed by the bar line: a whole rest whatever its written length.
    EXPECT_EQ(staffTexts(staff("0 /1 2 3 4 /")).value(0), "`");
    // Not the first note of its bar: a quarter rest.
    EXPECT_EQ(staffTexts(staff("1 0 /1 2 3 4 /")).value(1), "b");
    // Followed by more of the bar: a quarter rest.
    EXPECT_EQ(staffTexts(staff("0 1 2 3 /")).value(0), "b");
    // Written with a beam character: an eighth rest.
    EXPECT_EQ(staffTexts(staff("z0 /1 2 3 4 /")).value(0), "c");
    // Four beats written out: a whole rest as well, a half step lower than the quarter rest.
    Drawn d = staff("0 : : : /");
    std::vector<Glyph> w = staffGlyphs(d, "`");
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NEAR(noteRefY(w[0].y), kTop + 1.5 * kSp + 0.5 * kSp, 1);
    // It fills the bar, so it stands in the middle of it rather than at its start.
    std::vector<Line> bars;
    for (const Line& l : stems(d))
        bars.push_back(l);
    ASSERT_FALSE(bars.empty());
    // The first bar of the line begins after the clef.
    ensureNotationFonts();
    DrawContext dc;
    GlyphWidths gw(dc);
    const double start = 1440 + staffLead(gw, 16, 15, Clef::Treble, StaffKey {}).width;
    EXPECT_GT(w[0].x, start + (bars.back().x1 - start) / 2 - 2 * kHw);
    EXPECT_LT(w[0].x, start + (bars.back().x1 - start) / 2);
}

TEST(Staff, BeamedGroupStemsUpAndBeams)
{
    Drawn d = staff("z1z2x3x4 ");
    // No flagged glyphs: four filled heads, four stems, one main beam and the sixteenth beam.
    EXPECT_EQ(staffGlyphs(d, "s").size(), 4u);
    EXPECT_TRUE(staffGlyphs(d, "C").empty());
    std::vector<Line> beams = lines(d, 3);
    ASSERT_EQ(beams.size(), 2u); // main beam, then the sixteenths' beam between notes 3 and 4
    std::vector<Line> st = stems(d);
    ASSERT_EQ(st.size(), 4u);
    // Up stems stand at the right of the heads and end at the beam.
    std::vector<Glyph> heads = staffGlyphs(d, "s");
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(st[i].x1, heads[i].x - kDx + kHw + 7.5, 1) << i;
        EXPECT_LT(st[i].y1, st[i].y2);
    }
    EXPECT_NEAR(beams[1].x1, st[2].x1, 1);
    EXPECT_NEAR(beams[1].x2, st[3].x1, 1);
}

TEST(Staff, BeamSlopeIsClamped)
{
    // Middle C to the octave above over a short distance: the natural slope is far above 0.2.
    Drawn d = renderToDrawList(noteRecord("z1z81 ", kStaffExp, 1440 + 1500));
    std::vector<Glyph> heads = staffGlyphs(d, "s");
    ASSERT_EQ(heads.size(), 2u);
    const double natural = (heads[1].y - heads[0].y) / (heads[1].x - heads[0].x);
    ASSERT_LT(natural, -0.2);
    std::vector<Line> beams = lines(d, 3);
    ASSERT_EQ(beams.size(), 1u);
    EXPECT_NEAR((beams[0].y2 - beams[0].y1) / (beams[0].x2 - beams[0].x1), -0.2, 1e-3);

    // A gentle step keeps its own slope.
    Drawn g = renderToDrawList(noteRecord("z1z2 ", kStaffExp, 1440 + 1500));
    std::vector<Glyph> h = staffGlyphs(g, "s");
    std::vector<Line> b = lines(g, 3);
    ASSERT_EQ(h.size(), 2u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR((b[0].y2 - b[0].y1) / (b[0].x2 - b[0].x1), (h[1].y - h[0].y) / (h[1].x - h[0].x), 1e-3);
}

TEST(Staff, LowGroupStemsReachTheMiddleLine)
{
    Drawn d = staff("z*5z*6 ");
    std::vector<Line> st = stems(d);
    ASSERT_EQ(st.size(), 2u);
    // The lower note's stem ends on the middle line, the higher one's beyond it.
    EXPECT_NEAR(std::min(st[0].y1, st[0].y2), kTop + 5 * kSp, 1);
    EXPECT_LT(std::min(st[1].y1, st[1].y2), kTop + 5 * kSp);
}

TEST(Staff, HighGroupStemsDownWithBeamBelow)
{
    Drawn d = staff("z82z83 ");
    std::vector<Line> st = stems(d);
    std::vector<Glyph> heads = staffGlyphs(d, "s");
    ASSERT_EQ(st.size(), 2u);
    ASSERT_EQ(heads.size(), 2u);
    // Down stems stand at the left of the heads and run from the head downwards.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(st[i].x1, heads[i].x - kDx + 7.5, 1);
        EXPECT_NEAR(st[i].y1, noteRefY(heads[i].y) + 3.3 * kSp, 1);
        EXPECT_GT(st[i].y2, st[i].y1 + 2.5 * kSp);
    }
    std::vector<Line> beams = lines(d, 3);
    ASSERT_EQ(beams.size(), 1u);
    EXPECT_GT(beams[0].y1, st[0].y1);
}

TEST(Staff, SecondsInChordsGoToTheOtherSideOfTheStem)
{
    // Stems up: the upper note of the second moves right by a head width.
    {
        Drawn d = staff("q12w");
        std::vector<Glyph> h = staffGlyphs(d, "s");
        ASSERT_EQ(h.size(), 2u);
        EXPECT_GT(h[0].y, h[1].y); // written from the lowest note up
        EXPECT_NEAR(h[1].x - h[0].x, kHw, 1);
        ASSERT_EQ(stems(d).size(), 2u);
        EXPECT_TRUE(lines(d, 3).empty()); // a chord has no beam
    }
    // Stems down: the lower note moves left.
    {
        Drawn d = staff("q8182w");
        std::vector<Glyph> h = staffGlyphs(d, "s");
        ASSERT_EQ(h.size(), 2u);
        EXPECT_NEAR(h[1].x - h[0].x, kHw, 1);
        std::vector<Line> st = stems(d);
        ASSERT_FALSE(st.empty());
        EXPECT_NEAR(st[0].x1, h[1].x - kDx + 7.5, 1); // the stem stays with the unmoved head
    }
    // A third needs no shift.
    {
        std::vector<Glyph> h = staffGlyphs(staff("q13w"));
        ASSERT_EQ(h.size(), 2u);
        EXPECT_EQ(h[0].x, h[1].x);
    }
    // A chord of eighths draws the flag of its last note once.
    {
        Drawn d = staff("qz135w");
        EXPECT_EQ(staffTexts(d).count("H"), 1);
        EXPECT_EQ(staffGlyphs(d, "s").size(), 3u);
    }
}

TEST(Staff, AccidentalsStandLeftOfTheHead)
{
    Drawn d = staff("<4 >7 |3");
    QStringList t = staffTexts(d);
    EXPECT_TRUE(t.contains("!"));
    EXPECT_TRUE(t.contains("\""));
    EXPECT_TRUE(t.contains("#"));
    std::vector<Glyph> sharp = staffGlyphs(d, "!");
    std::vector<Glyph> note = staffGlyphs(d, "B");
    ASSERT_EQ(sharp.size(), 1u);
    ASSERT_FALSE(note.empty());
    EXPECT_NEAR(note[0].x - sharp[0].x, kHw, 1);
    EXPECT_EQ(note[0].y, sharp[0].y);
}

TEST(Staff, GraceNotesBeforeAndAfter)
{
    // Before the note: small heads left of it, tied with a curve.
    Drawn before = staff("!z1z2@3");
    std::vector<Glyph> main = staffGlyphs(before, "B");
    std::vector<Glyph> small = staffGlyphs(before, "s");
    ASSERT_EQ(main.size(), 1u);
    ASSERT_EQ(small.size(), 2u);
    EXPECT_LT(small[1].x, main[0].x);
    EXPECT_EQ(before.lines("DB").size(), 1u);
    // After it: right of the note; the note keeps its place in the cell.
    Drawn after = staff("3#z1$");
    std::vector<Glyph> m2 = staffGlyphs(after, "B");
    std::vector<Glyph> one = staffGlyphs(after, "C");
    ASSERT_EQ(m2.size(), 1u);
    ASSERT_EQ(one.size(), 1u); // one grace note: a flagged glyph
    EXPECT_GT(one[0].x, m2[0].x);
}

TEST(Staff, GraceWidthAndFailures)
{
    ensureNotationFonts();
    DrawContext dc; // no target: measures only
    Record rec = noteRecord("1", kStaffExp);
    GlyphWidths gw(dc);
    LineLayout layout;
    ASSERT_TRUE(buildLineLayout(dc, gw, rec, {}, layout));
    WuXianPuRenderer r;
    r.beginRecord(dc, rec, layout, nullptr);
    r.beginVoice(dc, 0, kTop);

    const int small = int(std::lround(16 * 0.6));
    const double smallHw = MeasureTextWidth(dc, "LFWX", small, "1");
    const double digit1 = MeasureTextWidth(dc, "LFMFont", small, "1");
    const double digit2 = MeasureTextWidth(dc, "LFMFont", small, "2");
    const double expected = -1.5 * smallHw + 1.5 * (digit1 + digit2) + 0.5 * kHw;
    EXPECT_NEAR(r.WXYY("z1z2", 5000, kTop, 1), expected, 1);
    EXPECT_NEAR(r.WXYY("x1c2", 5000, kTop, 2), expected, 1);
    // A grace group with a note that has no duration letter cannot be drawn.
    EXPECT_EQ(r.WXYY("z1 2", 5000, kTop, 1), 0);
    // The voice's metrics are back after the grace notes.
    EXPECT_NEAR(r.headWidth(), kHw, 0.01);
    EXPECT_NEAR(r.stemOffset(), 3.3 * kSp, 0.01);
}

TEST(Staff, SlurBelowUpStemsAndTupletNumber)
{
    Drawn slur = staff("Z1 2 V3");
    ASSERT_EQ(slur.lines("DB").size(), 1u);
    // Stems up, so the slur bows below the heads.
    const QString db = slur.lines("DB")[0];
    EXPECT_GT(field(db, 2), kTop + 7 * kSp);

    Drawn tuplet = staff("Tz1z2Vz3 ");
    bool number = false;
    for (const QString& l : tuplet.lines("DT"))
        number |= l.split("<p>").value(1) == "3" && l.split("<p>").value(6) == "Times New Roman";
    EXPECT_TRUE(number);
    EXPECT_TRUE(tuplet.lines("DB").isEmpty());
}

TEST(Staff, PendingGroupIsDrawnAtTheVoiceEnd)
{
    // No space or bar line after the beamed group: the end of the voice draws it.
    Drawn d = staff("z1z2z3z4");
    EXPECT_EQ(staffGlyphs(d, "s").size(), 4u);
    EXPECT_EQ(lines(d, 3).size(), 1u);
}

TEST(Staff, HiddenNotesAreNotDrawn)
{
    Drawn d = staff("\\1 P2");
    EXPECT_EQ(staffGlyphs(d, "B").size(), 1u);
}

TEST(Staff, BarLinesSpanTheStaff)
{
    Drawn d = staff("1 2 3 4 /5 6 7 81 \"");
    bool found = false;
    for (const Line& l : stems(d)) {
        if (std::abs(l.y1 - (kTop + 3 * kSp)) < 0.5 && std::abs(l.y2 - (kTop + 7 * kSp)) < 0.5)
            found = true;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(d.lines("FR").size(), 1u); // the thick stroke of the final bar line
}

TEST(Staff, NumberedVoiceNextToAStaffVoiceIsUnchanged)
{
    Drawn mixed = renderToDrawList(noteRecord("1 2\r\n3 4", "0,,,,,,,,WuXianPu|"));
    int lfmf = 0;
    for (const QString& l : mixed.lines("DT"))
        lfmf += l.split("<p>").value(6) == "LFMFont";
    EXPECT_EQ(lfmf, 2); // the numbered voice's two digits
    EXPECT_EQ(staffGlyphs(mixed, "B").size(), 2u);
}

TEST(Staff, ExampleScoreDrawsOnTheStaff)
{
    auto score = readScoreFile(tunola::test::sourcePath(u"/examples/staff-voice.txt"));
    ASSERT_TRUE(score.has_value());
    int staffRecords = 0;
    for (const Record& r : score->records) {
        if (!r.note)
            continue;
        Drawn d = renderToDrawList(r);
        EXPECT_TRUE(d.result.ok);
        if (!staffGlyphs(d).empty())
            ++staffRecords;
    }
    EXPECT_EQ(staffRecords, 2);
}

TEST(Staff, SecondConnectionSlursOnlyItsOwnNotes)
{
    Drawn d = staff("1 2 Q3 4 R5");
    ASSERT_EQ(d.lines("DB").size(), 1u);
    std::vector<Glyph> heads = staffGlyphs(d, "B");
    ASSERT_EQ(heads.size(), 5u);
    const double start = field(d.lines("DB")[0], 1);
    EXPECT_GT(start, heads[1].x + kHw);
    EXPECT_NEAR(start, heads[2].x - kDx + kHw / 2, 1);
}

TEST(Staff, SlurLeftOpenEndsTheLineAsAnOpeningPart)
{
    // Long slurs are drawn flat by default; either form starts at the slur's first note and runs
    // to the bar line.
    Drawn d = staff("1 Z2 3 /4");
    std::vector<Glyph> heads = staffGlyphs(d, "B");
    ASSERT_EQ(heads.size(), 4u);
    QStringList arcs = d.lines("DB"), flat = d.lines("FNLL");
    ASSERT_EQ(arcs.size() + flat.size(), 1);
    const QString l = arcs.isEmpty() ? flat[0] : arcs[0];
    EXPECT_NEAR(field(l, 1), heads[1].x - kDx + kHw / 2, 40);
    EXPECT_LT(field(l, arcs.isEmpty() ? 3 : 5), heads[3].x);
    EXPECT_GT(field(l, arcs.isEmpty() ? 3 : 5), heads[2].x + kHw);
}

TEST(Staff, StaffVoiceReportsItsNotesForLyrics)
{
    Drawn d = staff("1 z2z3 q135w :");
    ASSERT_EQ(d.result.voices.size(), 1u);
    const std::vector<NotePosition>& notes = d.result.voices[0].notes;
    ASSERT_EQ(notes.size(), 5u); // 1, 2, 3, the chord and the extension dash
    std::vector<Glyph> b = staffGlyphs(d, "B");
    ASSERT_FALSE(b.empty());
    EXPECT_NEAR(notes[0].x, b[0].x - kDx, 1);
    for (size_t i = 1; i < notes.size(); ++i)
        EXPECT_GT(notes[i].x, notes[i - 1].x);
}

TEST(Staff, AnyNoteTextDrawsWithoutFailing)
{
    // Every character the notation uses, in random order and groupings: the staff walk must take
    // unbalanced groups, stray marks and odd octaves in its stride.
    const QString alphabet
        = QStringLiteral("1234567000:ol zxcvbnm,.89*(;/{[]?\"<>|qwq!@#$ZVTQRXWYtry\\Pe`~DFsAS") + QChar(0x3b8)
        + QChar(0x3bd) + QChar(0x250c) + QChar(0x3a3) + QChar(0xa1) + QChar(0xc0) + QChar(0xc1);
    uint32_t seed = 12345;
    auto next = [&]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int round = 0; round < 300; ++round) {
        QString text;
        const int length = 1 + int(next() % 40);
        for (int i = 0; i < length; ++i)
            text += alphabet[int(next() % alphabet.size())];
        Drawn d = renderToDrawList(noteRecord(text + "\r\n" + text, "0,,,,,,,,WuXianPu|WuXianPu"));
        // A walk error (a tuplet without a count) may stop the record; nothing else may.
        if (!d.result.ok) {
            EXPECT_EQ(d.result.error, walkNoteText(text + "\r\n" + text).error) << text.toStdString();
        }
    }
}

namespace {

// Vertical lines whose x lies near `x` (bar lines and the stretches that join them).
std::vector<Line> verticalsNear(const Drawn& d, double x, double tolerance = 60)
{
    std::vector<Line> out;
    for (const Line& l : lines(d)) {
        if (l.x1 == l.x2 && l.y1 != l.y2 && std::abs(l.x1 - x) <= tolerance)
            out.push_back(l);
    }
    return out;
}

// The x of the first bar line drawn across a staff at `top` (a thin line spanning the five lines).
double staffBarX(const Drawn& d, double top)
{
    for (const Line& l : lines(d, 1)) {
        if (l.x1 == l.x2 && std::abs(l.y1 - (top + 3 * kSp)) < 0.5 && std::abs(l.y2 - (top + 7 * kSp)) < 0.5)
            return l.x1;
    }
    return -1;
}

} // namespace

TEST(Staff, BarNumbersAboveTheStaffOncePerBarOfTheRecord)
{
    // Alone: every bar after a note is numbered, not the closing bar line of the line.
    Drawn alone = staff("1 2 /3 4 /5 6 \"");
    QStringList numbers = alone.lines("DBN");
    ASSERT_EQ(numbers.size(), 2);
    EXPECT_EQ(field(numbers[0], 3), 1);
    EXPECT_EQ(field(numbers[1], 3), 2);
    EXPECT_EQ(field(numbers[0], 2), 1440); // at the record's top, over the staff
    const double bar = staffBarX(alone, kTop);
    ASSERT_GT(bar, 0);
    EXPECT_NEAR(field(numbers[0], 1), bar, 2 * 15); // centred on its bar line

    // Under a numbered voice that reached two bars, the staff numbers only its third.
    Drawn below = renderToDrawList(noteRecord("1 2 /3 4 /\r\n1 2 /3 4 /5 6 /7", "0,,,,,,,,|WuXianPu"));
    QStringList shared = below.lines("DBN");
    ASSERT_EQ(shared.size(), 2);
    EXPECT_EQ(field(shared[0], 3), 1);
    EXPECT_EQ(field(shared[1], 3), 3);

    // A record kept out of bar counting numbers nothing.
    EXPECT_TRUE(renderToDrawList(noteRecord("1 2 /3 4 /5", "0,0,,,,,,,WuXianPu")).lines("DBN").isEmpty());
}

TEST(Staff, EndingBracketsOverTheStaff)
{
    // "r" opens a bracket with the first label, "y" closes it before the bar line; "t" opens one
    // that the end of the voice leaves open at the right edge.
    Drawn d = renderToDrawList(noteRecord("r1 2 3 y/4 5 t6 7", "0,,,1.,,,,,WuXianPu"));
    bool label = false;
    for (const QString& l : d.lines("DT"))
        label |= l.split("<p>").value(1) == "1.";
    EXPECT_TRUE(label);
    std::vector<Line> spans;
    for (const Line& l : lines(d)) {
        if (l.y1 == l.y2 && l.y1 < kTop + 3 * kSp && l.x2 - l.x1 > 1000)
            spans.push_back(l);
    }
    ASSERT_EQ(spans.size(), 2u); // both brackets run above the top staff line
    const double bar = staffBarX(d, kTop);
    EXPECT_NEAR(spans[0].x2, bar, 200); // the first closes at the bar line
    EXPECT_NEAR(spans[1].x2, 1440 + 9000, 1); // the open one runs to the record's right edge
    // Hooks hang from both ends of the closed bracket, not over the staff lines.
    EXPECT_EQ(verticalsNear(d, spans[0].x1, 1).size(), 1u);
}

TEST(Staff, EndingBracketsRiseOverHighNotesTheySpan)
{
    auto bracketLine = [](const Drawn& d) {
        for (const Line& l : lines(d)) {
            if (l.y1 == l.y2 && l.x2 - l.x1 > 500 && l.y1 < kTop + 3 * kSp)
                return l.y1;
        }
        return -1.0;
    };
    // Over notes in the staff the bracket hangs from the voice top, as in a numbered voice.
    Drawn low = renderToDrawList(noteRecord("r1 2 y/86 87", "0,,,1.,,,,,WuXianPu"));
    const double textHeight = low.result.voices[0].bandEnd - low.result.voices[0].top;
    EXPECT_NEAR(bracketLine(low), kTop + textHeight / 10, 1);
    // Over notes above the staff it rises until its hooks and label clear their heads; the two
    // endings of a voice stand at one height.
    Drawn high = renderToDrawList(noteRecord("r86 87 y/r1 2 y/", "0,,,1.;2.,,,,,WuXianPu"));
    std::vector<Glyph> heads = staffGlyphs(high, "R");
    ASSERT_EQ(heads.size(), 2u);
    const double headTop = heads[1].y + 3 * kSp;
    std::vector<double> levels;
    for (const Line& l : lines(high)) {
        if (l.y1 == l.y2 && l.x2 - l.x1 > 500 && l.y1 < kTop)
            levels.push_back(l.y1);
    }
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0], levels[1]);
    EXPECT_LT(levels[0] - textHeight / 10 + 0.28 * textHeight, headTop);
}

TEST(Staff, SlurContinuedFromThePreviousLineDrawsItsClosingPart)
{
    ensureNotationFonts();
    DrawContext probe;
    const double one = MeasureTextWidth(probe, "LFMFont", 16, "1");
    struct Case {
        const char* text;
        double startFromFirstHead; // -1: from the line start
    } cases[] = {
        { "X1 2 V3", std::floor(0.5 * one) }, // from the note its "X" stands before
        { "1 X2 V3", std::floor(0.5 * one) }, { "1 2 V3", -1 }, // no continuation mark: from the line start
        { "X1 X2 V3", std::floor(0.5 * one) }, // the first mark counts
        { "W1 2 R3", std::floor(0.5 * one) }, // the second connection alike
    };
    for (const Case& c : cases) {
        Drawn d = staff(c.text);
        std::vector<Glyph> heads = staffGlyphs(d, "B");
        ASSERT_EQ(heads.size(), 3u) << c.text;
        ASSERT_EQ(d.lines("DB").size(), 1u) << c.text;
        const QString db = d.lines("DB")[0];
        const int marked = std::max(QString(c.text).indexOf('X'), QString(c.text).indexOf('W')) / 2;
        const double expected
            = c.startFromFirstHead < 0 ? 1440 : heads[marked].x - kDx + c.startFromFirstHead;
        EXPECT_NEAR(field(db, 1), expected, 1) << c.text;
        // It ends on the closing note, as a whole slur would.
        EXPECT_NEAR(field(db, 5), heads[2].x - kDx + kHw / 2, 1) << c.text;
    }
    // Opened on the line, the same notes draw a whole slur from the first head.
    Drawn whole = staff("Z1 2 V3");
    ASSERT_EQ(whole.lines("DB").size(), 1u);
    EXPECT_NEAR(field(whole.lines("DB")[0], 1), staffGlyphs(whole, "B")[0].x - kDx + kHw / 2, 1);
}

TEST(Staff, SlurLeftOpenByOneVoiceIsNotClosedByTheNext)
{
    // Each voice draws its own part: an opening part at the end of the first, a closing part from
    // the line start in the second, never one arc from a note of one voice to the other.
    Drawn d = renderToDrawList(noteRecord("Z1 2 3\r\n4 5 V6", "0,,,,,,,,WuXianPu|WuXianPu"));
    ASSERT_EQ(d.result.voices.size(), 2u);
    const double top2 = d.result.voices[1].top;
    QStringList arcs = d.lines("DB");
    ASSERT_EQ(arcs.size(), 2);
    // The opening part runs to the record's right edge (no bar line), the closing part starts at the
    // line start (room for the voice bracket) within the second staff.
    EXPECT_EQ(field(arcs[0], 5), 1440 + 9000);
    EXPECT_LT(field(arcs[0], 2), top2);
    EXPECT_EQ(field(arcs[1], 1), 1440 + 130);
    EXPECT_GT(field(arcs[1], 2), top2);
}

TEST(Staff, JoinedBarLinesRunIntoAndOutOfTheStaff)
{
    DocSettings joined;
    joined.barLineOne = -1;
    struct Case {
        const char* exp;
        bool staffFirst;
    } cases[] = {
        { "0,,,,,,,,|WuXianPu", false },
        { "0,,,,,,,,WuXianPu|", true },
    };
    for (const Case& c : cases) {
        Drawn d = renderToDrawList(noteRecord("1 2 /3 4 \"\r\n1 2 /3 4 \"", c.exp), {}, joined);
        ASSERT_EQ(d.result.voices.size(), 2u);
        const double staffTop = d.result.voices[c.staffFirst ? 0 : 1].top;
        const double bar = staffBarX(d, staffTop);
        ASSERT_GT(bar, 0) << c.exp;
        // A stretch of the bar line fills the gap between the staff and the numbered voice: from the
        // staff's bottom line down into the voice below, or from the voice above to the top line.
        const double top2 = d.result.voices[1].top;
        auto bridges = [&](const Drawn& drawn) {
            for (const Line& l : verticalsNear(drawn, bar, 1)) {
                const double lo = std::min(l.y1, l.y2), hi = std::max(l.y1, l.y2);
                if (c.staffFirst && std::abs(lo - (staffTop + 7 * kSp)) < 1 && hi > top2)
                    return true;
                if (!c.staffFirst && std::abs(hi - (staffTop + 3 * kSp)) < 1 && lo < staffTop)
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(bridges(d)) << c.exp;
        // Without the setting nothing crosses the gap.
        EXPECT_FALSE(bridges(renderToDrawList(noteRecord("1 2 /3 4 \"\r\n1 2 /3 4 \"", c.exp)))) << c.exp;
    }
}

TEST(Staff, BarLinesStandAtTheNumberedVoicesX)
{
    // Grace notes and accidentals after the bar take other room on the staff and in the numbered
    // voice; the bar line is placed for both at once.
    const char* texts[] = { "1 2 /3 4", "1 2 /!z4@5 6", "1 2 /<3 4" };
    for (const char* staffText : texts) {
        // A narrow line, so that the bar line stands in the gap rather than at its slot's edge.
        Drawn d = renderToDrawList(
            noteRecord(QString("1 2 /3 4\r\n") + staffText, "0,,,,,,,,|WuXianPu", 1440 + 3000));
        const double staffBar = staffBarX(d, d.result.voices[1].top);
        ASSERT_GT(staffBar, 0) << staffText;
        // The numbered "/" is a thin line 2 pixels left of its place's right end, as the staff's.
        bool found = false;
        for (const Line& l : lines(d, 1)) {
            if (l.x1 == l.x2 && l.y2 < d.result.voices[1].top)
                found |= std::abs(l.x1 - staffBar) < 0.5;
        }
        EXPECT_TRUE(found) << staffText;
    }
}

namespace {

// Draw list lines replayed alone onto a white picture at `zoom`, as the page view draws a record.
QImage replayed(const Record& rec, const QStringList& drawLines, double zoom)
{
    ensureNotationFonts();
    QImage image(int(std::ceil((rec.w / 15.0 + 20) * zoom)), int(std::ceil((rec.h / 15.0 + 150) * zoom)),
        QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    DrawContext dc;
    dc.zoomX = dc.zoomY = zoom;
    dc.setScreen(&canvas);
    dc.centreX = dc.pxX(rec.x) + dc.pxX(rec.w - rec.x) / 2;
    dc.centreY = dc.pxY(rec.y) + dc.pxY(rec.h - rec.y) / 2;
    DrawStrItems(dc, drawLines.join("\r\n") + "\r\n");
    painter.end();
    return image;
}

double darkness(const QImage& image, int x, int y) { return 255 - qGray(image.pixel(x, y)); }

// Ink-weighted centre row of everything in the picture, in page pixels.
double inkCentreY(const QImage& image, double zoom)
{
    double sum = 0, weight = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double d = darkness(image, x, y);
            sum += d * (y + 0.5);
            weight += d;
        }
    return weight > 0 ? sum / weight / zoom : -1;
}

// Centre rows of the horizontal lines crossing column `x` (page pixels), top to bottom, in page
// pixels: each run of inked rows weighted by its ink.
std::vector<double> lineCentresY(const QImage& image, double xPage, double zoom)
{
    std::vector<double> out;
    const int x = int(xPage * zoom);
    double sum = 0, weight = 0;
    for (int y = 0; y <= image.height(); ++y) {
        const double d = y < image.height() ? darkness(image, x, y) : 0;
        if (d > 0) {
            sum += d * (y + 0.5);
            weight += d;
        } else if (weight > 0) {
            out.push_back(sum / weight / zoom);
            sum = weight = 0;
        }
    }
    return out;
}

} // namespace

TEST(Staff, HeadsAndAccidentalsSitOnTheVisibleLinesAtEveryZoom)
{
    // Whole notes (no stem) and beamed heads on lines and in spaces, grace heads, sharps and
    // naturals (drawn point-symmetric about their line or space): their ink centres lie on the
    // centre of the line as it shows, or halfway between the two lines around their space, at the
    // zooms of the page view and at sizes whose metric tables depart from the font's em.
    struct Case {
        const char* text;
        const char* glyph;
        double spaces; // the head's place in staff spaces below the voice top
    } cases[] = {
        { "3 : : :", "@", 7 }, // bottom line
        { "4 : : :", "@", 6.5 }, // space above it
        { "7 : : :", "@", 5 }, // middle line
        { "84 : : :", "@", 3 }, // top line
        { "1 : : :", "@", 8 }, // middle C on its ledger line
        { "z6z82 ", "s", 5.5 }, // beamed heads: stems down
        { "z2z4 ", "s", 7.5 }, // under the staff, no ledger line
        { "z85z83 ", "s", 2.5 }, // over it
        { "<3 : : :", "!", 7 }, // a sharp on a line
        { "<4 : : :", "!", 6.5 }, // in a space
        { "|7 : : :", "#", 5 }, // a natural on the middle line
        { "|85 : : :", "#", 2.5 }, // over the staff
        { "1 !z4z6@1 : :", "s", 6.5 }, // a grace head
    };
    for (const int size : { 16, 12, 24 })
        for (double zoom : { 1.0, 1.5, 2.0, 3.0 }) {
            const double sp = metricA(size) * 15 * 0.24, hw = metricC(size) * 15 * 0.83;
            for (const Case& c : cases) {
                Record rec = noteRecord(c.text, kStaffExp);
                rec.fs = size;
                const Drawn d = renderToDrawList(rec);
                QStringList rules, glyph;
                for (const QString& l : d.lines("DL")) {
                    if (field(l, 2) == field(l, 4))
                        rules << l;
                }
                for (const QString& l : d.lines("DT")) {
                    if (l.split("<p>").value(1) == c.glyph) {
                        glyph << l;
                        break;
                    }
                }
                ASSERT_EQ(glyph.size(), 1) << c.text;
                const double glyphX = field(glyph[0], 2) / 15;
                // Staff and ledger lines as they show at a column through the head.
                const double headMiddle
                    = glyphX + (QString(c.glyph) == "!" || QString(c.glyph) == "#" ? 1.5 : 0.5) * hw / 15;
                const std::vector<double> ruled = lineCentresY(replayed(rec, rules, zoom), headMiddle, zoom);
                ASSERT_GE(ruled.size(), 5u) << c.text << " size " << size;
                // The measured centre of the line drawn at `spaces`, -1 where none is drawn.
                auto shown = [&](double spaces) {
                    const double nominal = (kTop + spaces * sp) / 15;
                    for (double r : ruled) {
                        if (std::abs(r - nominal) < 0.25 * sp / 15)
                            return r;
                    }
                    return -1.0;
                };
                double expected = shown(c.spaces);
                if (std::fmod(c.spaces, 1) != 0) {
                    // Between the two lines around the space; over or under the staff, half a space
                    // from the one line it has.
                    const double above = shown(c.spaces - 0.5), below = shown(c.spaces + 0.5);
                    expected = above >= 0 && below >= 0 ? (above + below) / 2
                        : above >= 0                    ? above + 0.5 * sp / 15
                                                        : below - 0.5 * sp / 15;
                }
                ASSERT_GT(expected, 0) << c.text;
                const double centre = inkCentreY(replayed(rec, glyph, zoom), zoom);
                EXPECT_NEAR(centre * zoom, expected * zoom, 0.5)
                    << c.text << " size " << size << " zoom " << zoom;
            }
        }
}

namespace {

// The ink boxes of the staff-font glyphs drawn, twips, split into accidentals and the rest (heads,
// notes with their stems and flags).
struct Inks {
    std::vector<QRectF> accidentals, notes;
};

// Calls `use(glyph, size, ink box)` for every staff-font glyph drawn, ink in twips.
template <typename Use> void forEachStaffInk(const Drawn& d, Use use)
{
    ensureNotationFonts();
    DrawContext dc;
    GlyphWidths gw(dc);
    for (const QString& l : d.lines("DT")) {
        const QStringList f = l.split("<p>");
        if (f.value(6) != QLatin1String("LFWX"))
            continue;
        const double size = f.value(7).toDouble();
        const QRectF ink
            = gw.ink("LFWX", size, f.value(1)).translated(f.value(2).toDouble(), f.value(3).toDouble());
        if (!ink.isEmpty())
            use(f.value(1), size, ink);
    }
}

Inks staffInks(const Drawn& d)
{
    Inks out;
    forEachStaffInk(d, [&](const QString& glyph, double, const QRectF& ink) {
        const bool accidental = glyph == "!" || glyph == "\"" || glyph == "#";
        (accidental ? out.accidentals : out.notes).push_back(ink);
    });
    return out;
}

// The least width the notes of `text` ask for on a staff: every slot at its least.
double narrowestRight(const QString& text)
{
    ensureNotationFonts();
    DrawContext dc;
    GlyphWidths gw(dc);
    LineLayout layout;
    EXPECT_TRUE(buildLineLayout(dc, gw, noteRecord(text, kStaffExp), {}, layout));
    double right = layout.x0;
    for (int k = 0; k <= layout.lastSlot; ++k)
        right += layout.glyphWidth[k] + layout.spreadWidth[k];
    return right;
}

} // namespace

TEST(Staff, AccidentalsNeverTouchEachOtherOrANote)
{
    // Several accidentals on one note stand in a row right to left; the accidentals of a chord
    // stand in columns; a crowded line keeps room for them after the note before.
    struct Case {
        const char* text;
        int accidentals;
        double right = 1440 + 9000;
    } cases[] = {
        { "|<5", 2 }, // natural then sharp: the sharp next to the head
        { ">|6", 2 }, { "|<84 : : :", 2 }, // beside a whole note
        { "z1z|<3 ", 2 }, // in a beamed group
        { "q<1<3<5w", 3 }, // thirds: three columns
        { "q>3>5>7w", 3 }, { "q|4<6w", 2 },
        { "q<4<5w", 2 }, // a second, stems up: the upper head right of the stem
        { "q<81<82w", 2 }, // a second, stems down: the lower head left of it
        { "q|<1>5w", 3 }, { "1 <2 |3 >4 /q<1<3<5w 5 |<6 q>3>5>7w /", 11, 0 }, // 0: as narrow as it spaces
        { "z1z<2z|3z>4 x5x<6x|7x>81 ", 6, 0 },
        { "qz<1<3<5wqz|2|4w q>81>83w q<7<81<82w /", 10, 0 }, // beamed chords, a chord with a second
    };
    for (const Case& c : cases) {
        const double right = c.right == 0 ? narrowestRight(c.text) : c.right;
        const Inks ink = staffInks(renderToDrawList(noteRecord(c.text, kStaffExp, right)));
        ASSERT_EQ(int(ink.accidentals.size()), c.accidentals) << c.text;
        for (size_t i = 0; i < ink.accidentals.size(); ++i) {
            for (size_t j = i + 1; j < ink.accidentals.size(); ++j)
                EXPECT_FALSE(ink.accidentals[i].intersects(ink.accidentals[j]))
                    << c.text << " " << i << "/" << j;
            for (const QRectF& n : ink.notes)
                EXPECT_FALSE(ink.accidentals[i].intersects(n)) << c.text << " " << i;
        }
    }
}

TEST(Staff, AccidentalsOfAChordStartNextToTheHeadsFromTheTop)
{
    // C E G with sharps: G's next to the heads, then C's, then E's furthest left.
    const Drawn d = staff("q<1<3<5w");
    std::vector<Glyph> sharps = staffGlyphs(d, "!");
    ASSERT_EQ(sharps.size(), 3u);
    std::sort(sharps.begin(), sharps.end(), [](const Glyph& a, const Glyph& b) { return a.y < b.y; });
    const Glyph &g = sharps[0], &e = sharps[1], &cc = sharps[2];
    EXPECT_GT(g.x, cc.x);
    EXPECT_GT(cc.x, e.x);
    // The sharp next to the heads stands where a lone note's stands from its head.
    const std::vector<Glyph> heads = staffGlyphs(d, "s");
    const Drawn single = staff("<5");
    const std::vector<Glyph> lone = staffGlyphs(single, "!"), loneHead = staffGlyphs(single, "B");
    ASSERT_EQ(heads.size(), 3u);
    ASSERT_EQ(lone.size(), 1u);
    ASSERT_EQ(loneHead.size(), 1u);
    EXPECT_NEAR(heads[0].x - g.x, loneHead[0].x - lone[0].x, 1);
    // Notes a seventh apart share the column.
    const std::vector<Glyph> wide = staffGlyphs(staff("q<1<7w"), "!");
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(wide[0].x, wide[1].x);
}

TEST(Staff, StaffVoicesKeepTheirOwnRoomForAccidentals)
{
    // The layout keeps room for what a staff voice draws left of a head; a numbered voice keeps
    // the room of its own, smaller accidental.
    ensureNotationFonts();
    DrawContext dc;
    GlyphWidths gw(dc);
    auto prefixRoom = [&](const QString& exp) {
        LineLayout layout;
        EXPECT_TRUE(buildLineLayout(dc, gw, noteRecord("<1", exp), {}, layout));
        // The note's own room, after the clef that opens a staff.
        return layout.glyphWidth.at(0) - layout.staffLead;
    };
    const double numbered = prefixRoom({});
    EXPECT_EQ(numbered, roundHalfEven(gw.width("LFMFont", 16, "<")));
    const double staffRoom = prefixRoom(kStaffExp);
    const QRectF sharp = gw.ink("LFWX", 16, "!");
    // From the sharp's ink to the head, and the gap before it.
    EXPECT_NEAR(staffRoom, kHw - kDx - sharp.left() + 0.2 * kSp, 1);
    EXPECT_GT(staffRoom, numbered);
}

namespace {

// The ink boxes of the staff-font glyphs drawn, twips: the grace notes' (drawn smaller than the
// voice's size) and the rest.
struct SizedInks {
    std::vector<QRectF> grace, full;
};

SizedInks staffInksBySize(const Drawn& d, int voiceSize = 16)
{
    SizedInks out;
    forEachStaffInk(d, [&](const QString&, double size, const QRectF& ink) {
        (size < voiceSize ? out.grace : out.full).push_back(ink);
    });
    return out;
}

} // namespace

TEST(Staff, GraceGroupsKeepRoomLeftOfTheirNote)
{
    // Grace notes are drawn from left of where they start; the layout keeps that room before the
    // note, with the note's own accidentals, so that a group neither leaves the staff at the line
    // start nor runs into the note or bar line before it in a crowded bar.
    const char* atLineStart[] = {
        "!z1z2@3", // a beamed pair
        "!x5@3", // one flagged grace note
        "!<z1@3", // with its accidental
        "!z81z2@<3", // a ledger line below, and the main note's accidental
        "!z<4@ 5",
    };
    for (const char* text : atLineStart) {
        const Drawn d = staff(text);
        const SizedInks ink = staffInksBySize(d);
        ASSERT_FALSE(ink.grace.empty()) << text;
        for (const QRectF& r : ink.grace)
            EXPECT_GE(r.left(), 1440) << text;
        for (const Line& l : lines(d))
            EXPECT_GE(std::min(l.x1, l.x2), 1440) << text; // ledger lines, stems, beams
        for (const QString& b : d.lines("DB"))
            EXPECT_GE(field(b, 1), 1440) << text; // the tie to the main note
    }

    const char* crowded[] = {
        "1 2 /!z1z2@3 4 /",
        "3 !<z1@<5 6 /!z81z2@3 /",
        "z1z2 !c5c6c7@4 /!x3@q1<3w /",
        "q1<3w !z<7z81@2 |!z1@|3 /",
        "z7!<z4z2@5 /", // right after a note of a beamed group
        "x1x2x3x4 !<x4@5 /",
    };
    for (const char* text : crowded) {
        const Drawn d = renderToDrawList(noteRecord(text, kStaffExp, narrowestRight(text)));
        const SizedInks ink = staffInksBySize(d);
        ASSERT_FALSE(ink.grace.empty()) << text;
        std::vector<double> bars;
        for (const Line& l : lines(d, 1)) {
            if (l.x1 == l.x2 && std::abs(l.y1 - (kTop + 3 * kSp)) < 0.5
                && std::abs(l.y2 - (kTop + 7 * kSp)) < 0.5)
                bars.push_back(l.x1);
        }
        ASSERT_FALSE(bars.empty()) << text;
        for (const QRectF& g : ink.grace) {
            for (const QRectF& n : ink.full)
                EXPECT_FALSE(g.intersects(n)) << text << " grace at " << g.left() << " note at " << n.left();
            for (double b : bars)
                EXPECT_FALSE(g.left() <= b && b <= g.right()) << text << " bar at " << b;
        }
    }
}

TEST(Staff, NumberedVoicesKeepTheirRoomForGraceNotes)
{
    // Only a staff voice keeps the room of its grace notes' own drawing.
    ensureNotationFonts();
    DrawContext dc;
    GlyphWidths gw(dc);
    auto prefixRoom = [&](const QString& text, const QString& exp) {
        LineLayout layout;
        EXPECT_TRUE(buildLineLayout(dc, gw, noteRecord(text, exp), {}, layout));
        return layout.glyphWidth.at(0) - layout.staffLead;
    };
    const int small = roundHalfEven(16 * 2.0 / 3.0);
    const double u = metricC(16) * 15;
    const double grace
        = gw.width("LFMFont", small, "1") + gw.width("LFMFont", small, "2") + kSmallBeforeGap * u;
    const double numbered = roundHalfEven(grace);
    EXPECT_EQ(prefixRoom("!z1z2@3", {}), numbered);
    EXPECT_EQ(prefixRoom("!z1z2@<3", {}), roundHalfEven(grace + gw.width("LFMFont", 16, "<")));
    EXPECT_GT(prefixRoom("!z1z2@3", kStaffExp), numbered);
    // On the staff the grace group's room and the accidental's add up.
    EXPECT_GT(prefixRoom("!z1z2@<3", kStaffExp),
        prefixRoom("!z1z2@3", kStaffExp) + prefixRoom("<3", kStaffExp) - 2);
}
