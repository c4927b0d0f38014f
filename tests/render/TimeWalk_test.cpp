#include "render/NoteSyntax.h"
#include "render/TimeWalk.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tunola;

namespace {

// Slots of the cells of one voice, in order.
std::vector<int> slotList(const CellGrid& g, int voice = 0)
{
    std::vector<int> out;
    for (const Cell& c : g.voices.at(voice).cells)
        out.push_back(c.slot);
    return out;
}

// The text of the cell without the layout's internal markers.
QString plain(const QString& s) { return syntax::stripInternal(s); }

} // namespace

TEST(TimeWalk, PlainAndShortNotes)
{
    CellGrid g = walkNoteText("1 2 3");
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(slotList(g), (std::vector<int> { 0, 80, 160 }));
    EXPECT_EQ(g.cell(0, 0), "1 ");
    EXPECT_EQ(g.cell(80, 0), "2 ");
    EXPECT_EQ(g.cell(160, 0), "3");
    EXPECT_EQ(g.highestSlot, 320);
    EXPECT_EQ(g.lastSlot(), 240);

    g = walkNoteText("z1z2");
    EXPECT_EQ(slotList(g), (std::vector<int> { 0, 40 }));
    EXPECT_EQ(g.cell(40, 0), "z2");
    EXPECT_EQ(g.voices[0].endSlot, 80);
}

TEST(TimeWalk, CombinedMarksAreSplitIntoCodes)
{
    CellGrid g = walkNoteText("v1x2.38(4");
    EXPECT_EQ(g.cell(0, 0), "z*1");
    EXPECT_EQ(g.cell(40, 0), "x2");
    EXPECT_EQ(g.cell(60, 0), "c(3");
    EXPECT_EQ(g.cell(70, 0), "8(4"); // octave-only marks stay in the prefix, value unchanged
    EXPECT_EQ(g.voices[0].endSlot, 150);
}

TEST(TimeWalk, Dots)
{
    struct Case {
        const char* text;
        int next; // slot of the note after the dotted one
    } cases[] = {
        { "1;2", 120 }, // dotted quarter: 12
        { "1;;2", 140 }, // double-dotted: 14
        { "z1;2", 60 }, // dotted eighth
        { "x1;;2", 30 }, // second dot of a sixteenth rounds to 0 and is dropped
        { "c1;2", 10 }, // half of a thirty-second rounds (half to even) to 0
    };
    for (const Case& c : cases) {
        CellGrid g = walkNoteText(c.text);
        ASSERT_EQ(g.voices[0].cells.size(), 2u) << c.text;
        EXPECT_EQ(g.voices[0].cells[1].slot, c.next) << c.text;
    }
    EXPECT_EQ(walkNoteText("x1;;2").cell(0, 0), "x1;");
}

TEST(TimeWalk, TripletOfEighthsTakesEightySlots)
{
    CellGrid g = walkNoteText("Tz1z2Vz3 4");
    ASSERT_TRUE(g.ok) << g.error.toStdString();
    EXPECT_EQ(slotList(g), (std::vector<int> { 0, 26, 52, 80 }));
    EXPECT_TRUE(g.cell(0, 0).startsWith("T3Y")) << g.cell(0, 0).toStdString();
    EXPECT_DOUBLE_EQ(g.voices[0].cells[0].tupletFactor, 2.0 / 3);

    // Quarter-note triplet fills two beats.
    g = walkNoteText("T1 2 V3 4");
    EXPECT_EQ(slotList(g), (std::vector<int> { 0, 53, 106, 160 }));

    // A duplet of eighths is stretched over three eighths.
    g = walkNoteText("Tz1Vz2 3");
    EXPECT_EQ(slotList(g), (std::vector<int> { 0, 60, 120 }));
}

TEST(TimeWalk, TupletCounts)
{
    struct Case {
        const char* text;
        int n;
    } cases[] = {
        { "Tz1z2Vz3", 3 },
        { "T1 2 V3", 3 },
        { "Tx1x2x3x4Vx5", 5 },
        { "Tz1Vz2", 2 },
        { "Tz1;x2Vz3", 3 }, // 4 + 2 (dot) + 2 + 4 = 12 = 3 x 2^2
        { "1 T", 0 }, // nothing to count
        { "θz1z2Rz3", 3 },
    };
    for (const Case& c : cases) {
        QString t = QString::fromUtf8(c.text);
        int open = int(t.indexOf(QRegularExpression("[Tθ]")));
        EXPECT_EQ(jsuandly(open, t, t[open] == u'θ' ? QChar(u'R') : QChar(u'V')), c.n) << c.text;
    }
}

TEST(TimeWalk, CustomRatio)
{
    // Five sixteenths in the time of four: ratio written with box digits (┼ = 4).
    CellGrid g = walkNoteText("i┼Tx1x2x3x4Vx5 1");
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.voices[0].cells[1].slot, 16);
    EXPECT_EQ(g.voices[0].cells.back().slot, 80);
}

TEST(TimeWalk, TupletOfCountZeroStopsTheWalk)
{
    // A tuplet mark with no notes after it has no count: the record ends there.
    CellGrid g = walkNoteText("1 T");
    EXPECT_FALSE(g.ok);
    EXPECT_EQ(slotList(g), (std::vector<int> { 0 })); // what was walked before stays
}

TEST(TimeWalk, ChordIsOneCell)
{
    CellGrid g = walkNoteText("q135w 2");
    ASSERT_EQ(g.voices[0].cells.size(), 2u);
    const Cell& c = g.voices[0].cells[0];
    EXPECT_EQ(c.kind, CellKind::Chord);
    EXPECT_EQ(c.text, "qY" + QString(21, u'0') + "135w ");
    EXPECT_EQ(g.voices[0].cells[1].slot, 80);

    // The first duration mark inside sets the chord's value and is written before it as codes.
    g = walkNoteText("qv13Yw2");
    EXPECT_EQ(g.cell(0, 0), "z*qY" + QString(21, u'0') + "z*13w");
    EXPECT_EQ(g.voices[0].cells[1].slot, 40);
}

TEST(TimeWalk, VoicesShareTheGrid)
{
    CellGrid g = walkNoteText("1 2 3 4\r\nz1z2z3");
    ASSERT_EQ(g.voices.size(), 2u);
    EXPECT_EQ(slotList(g, 0), (std::vector<int> { 0, 80, 160, 240 }));
    EXPECT_EQ(slotList(g, 1), (std::vector<int> { 0, 40, 80 }));
    EXPECT_EQ(g.voices[1].endSlot, 120);
    EXPECT_EQ(g.highestSlot, 400);
}

TEST(TimeWalk, BarLines)
{
    CellGrid g = walkNoteText("1 2 /3 4 \"");
    ASSERT_TRUE(g.ok);
    QString third = g.cell(160, 0);
    EXPECT_EQ(plain(third), "/3 ");
    EXPECT_TRUE(third.contains(QChar(syntax::kCountedBar)));
    const Cell& end = g.voices[0].cells.back();
    EXPECT_EQ(end.kind, CellKind::LineEnd);
    EXPECT_EQ(end.slot, 320);
    EXPECT_EQ(plain(end.text), "\"");

    // "€" counts a bar and takes no time.
    g = walkNoteText("1€2");
    EXPECT_EQ(slotList(g), (std::vector<int> { 0, 80 }));
    EXPECT_TRUE(g.cell(80, 0).contains(QChar(syntax::kCountedBar)));

    // A bar line directly after another does not count again.
    g = walkNoteText("1//2");
    EXPECT_EQ(g.cell(80, 0).count(QChar(syntax::kCountedBar)), 1);
}

TEST(TimeWalk, HiddenNoteDropsDurationMarks)
{
    CellGrid g = walkNoteText("zΣ1");
    EXPECT_EQ(g.cell(0, 0), "l");
    EXPECT_EQ(g.voices[0].cells[1].slot, 80);
}

TEST(TimeWalk, BarRepeatAndWholeBarRestStandMidDuration)
{
    CellGrid g = walkNoteText("1 2 3 /┌/4");
    // The previous bar held 24 units: "┌" lasts 240 slots and stands at its middle.
    const Cell* prefix = g.findCell(240, 0);
    ASSERT_NE(prefix, nullptr);
    EXPECT_EQ(prefix->kind, CellKind::Prefix);
    const Cell* glyph = g.findCell(360, 0);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->kind, CellKind::BarRepeat);
    EXPECT_EQ(glyph->groupSlot, 240);
    EXPECT_NE(g.findCell(480, 0), nullptr);

    g = walkNoteText("ν1");
    EXPECT_EQ(g.findCell(160, 0)->kind, CellKind::WholeBarRest);
    EXPECT_EQ(g.voices[0].cells.back().slot, 320);
}

TEST(TimeWalk, SmallNotesStayInTheirCell)
{
    CellGrid g = walkNoteText("!z3@2#x1x7$ 1");
    ASSERT_EQ(g.voices[0].cells.size(), 2u);
    EXPECT_EQ(g.cell(0, 0), "!z3@2#x1x7$ ");
    EXPECT_EQ(g.voices[0].cells[1].slot, 80);
}

TEST(TimeWalk, LineEndRoundsATruncatedTuplet)
{
    // Three triplet quarters without the closing mark keep the tuplet open to the line end.
    CellGrid g = walkNoteText("Tz1z2z3");
    EXPECT_TRUE(g.ok);
    EXPECT_EQ(g.voices[0].endSlot, 78);
    EXPECT_EQ(g.highestSlot, 158);
}
