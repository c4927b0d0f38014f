#include "edit/AlignCommands.h"
#include "edit/LineCarry.h"
#include "edit/RecordCommands.h"
#include "edit/RecordPick.h"
#include "edit/RecordProperties.h"
#include "edit/SelectionCommands.h"
#include "edit/UndoCommands.h"
#include "render/DrawContext.h"
#include "render/JianPuLine.h"
#include "edit_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tunola;
using tunola::test::EditDocument;

namespace {

void select(EditDocument& e, const QList<int>& records)
{
    e.ctx().selection.clear();
    for (int bh : records)
        e.ctx().selection.add(SelectionEntry::fromRecord(e.record(bh)));
}

// Moves the selected entry as a drag would, by (dx, dy) twips.
void drag(EditDocument& e, int bh, double dx, double dy)
{
    SelectionEntry* entry = e.ctx().selection.find(bh);
    ASSERT_NE(entry, nullptr);
    entry->x1 += dx;
    entry->x2 += dx;
    entry->y1 += dy;
    entry->y2 += dy;
}

// A page with two systems: a notation line with two verses, a hairpin between its notes and words
// and a slur over it; then a second line with a verse and a dynamic; a title far above.
struct TwoSystems {
    explicit TwoSystems(EditDocument& e)
    {
        title = e.add(LayerTitle, 4000, 200, 7000, 600, QStringLiteral("Song"));
        slur = e.add(LayerMore, 2000, 1700, 3500, 1805, QStringLiteral(">lianyinxian1"));
        line1 = e.add(LayerNote, 1200, 2000, 10000, 2400, QStringLiteral("1 2 3 4 / 5 5 6 - /"));
        hairpin = e.add(LayerMore, 3000, 2450, 4500, 2555, QStringLiteral(">jianqiang"));
        verse1 = e.add(LayerWord, 1200, 2650, 10000, 2950, QStringLiteral("一 闪 一 闪"));
        verse2 = e.add(LayerWord, 1200, 3000, 10000, 3300, QStringLiteral("亮 晶 晶 /"));
        line2 = e.add(LayerNote, 1200, 4200, 10000, 4600, QStringLiteral("5 5 4 4 / 3 3 2 - /"));
        verse3 = e.add(LayerWord, 1200, 4800, 10000, 5100, QStringLiteral("满 天 都 是"));
        dynamic = e.add(LayerMore, 1300, 4650, 1700, 4750, QStringLiteral("f"));
        footnote = e.add(LayerMore, 1200, 14000, 4000, 14300, QStringLiteral(">shux"));
    }
    int title, slur, line1, hairpin, verse1, verse2, line2, verse3, dynamic, footnote;
};

std::vector<NotePosition> notesOf(EditDocument& e, int line)
{
    DrawContext dc;
    dc.settings = e.doc().settings();
    const LineResult r = txttopic(dc, e.record(line));
    return r.voices.empty() ? std::vector<NotePosition> {} : r.voices.front().notes;
}

} // namespace

TEST(LineCarry, AMovedLineTakesItsLyricsAndMarksAlongInOneUndoStep)
{
    EditDocument e;
    const TwoSystems s(e);
    const Record before[] = { e.record(s.slur), e.record(s.hairpin), e.record(s.verse1), e.record(s.verse2) };
    const Record stay[] = { e.record(s.title), e.record(s.line2), e.record(s.verse3), e.record(s.dynamic),
        e.record(s.footnote) };

    select(e, { s.line1 });
    drag(e, s.line1, 150, 600);
    const EditResult r = ApplySelection(e.doc(), e.ctx());
    ASSERT_TRUE(r.ok);
    for (const Record& was : before) {
        const Record now = e.record(was.bh);
        EXPECT_FLOAT_EQ(now.x, was.x + 150) << was.datap.toStdString();
        EXPECT_FLOAT_EQ(now.y, was.y + 600) << was.datap.toStdString();
        EXPECT_FLOAT_EQ(now.h - now.y, was.h - was.y) << was.datap.toStdString();
        EXPECT_TRUE(r.emptied.contains(was.bh));
    }
    for (const Record& was : stay) {
        EXPECT_FLOAT_EQ(e.record(was.bh).y, was.y) << was.datap.toStdString();
        EXPECT_FLOAT_EQ(e.record(was.bh).x, was.x) << was.datap.toStdString();
    }

    // One step back brings the line and everything it carried back.
    ASSERT_TRUE(undoCommand(e.doc(), e.ctx()).ok);
    for (const Record& was : before)
        EXPECT_FLOAT_EQ(e.record(was.bh).y, was.y) << was.datap.toStdString();
    EXPECT_FLOAT_EQ(e.record(s.line1).y, 2000);
}

TEST(LineCarry, AltMovesTheLineAloneAndSelectedRidersAreNotMovedTwice)
{
    EditDocument e;
    const TwoSystems s(e);
    select(e, { s.line1 });
    drag(e, s.line1, 0, 500);
    ASSERT_TRUE(ApplySelection(e.doc(), e.ctx(), true).ok);
    EXPECT_FLOAT_EQ(e.record(s.line1).y, 2500);
    EXPECT_FLOAT_EQ(e.record(s.verse1).y, 2650);
    EXPECT_FLOAT_EQ(e.record(s.hairpin).y, 2450);

    // The line with its first verse in the selection: the verse moves once, by the drag.
    EditDocument f;
    const TwoSystems t(f);
    select(f, { t.line2, t.verse3 });
    drag(f, t.line2, 0, -300);
    drag(f, t.verse3, 0, -300);
    ASSERT_TRUE(ApplySelection(f.doc(), f.ctx()).ok);
    EXPECT_FLOAT_EQ(f.record(t.verse3).y, 4500);
    EXPECT_FLOAT_EQ(f.record(t.dynamic).y, 4350);
    EXPECT_FLOAT_EQ(f.record(t.verse1).y, 2650); // the line above keeps its own
}

TEST(LineCarry, ThePanelAndTheAlignmentCommandsCarryToo)
{
    EditDocument e;
    const TwoSystems s(e);
    select(e, { s.line2 });
    readrecord(e.doc(), e.ctx(), s.line2);
    e.ctx().panel.y = QString::number((4200 + 900) / e.ctx().twipsPerPixelY);
    ASSERT_TRUE(cmdPosChg(e.doc(), e.ctx()).ok);
    EXPECT_FLOAT_EQ(e.record(s.line2).y, 5100);
    EXPECT_FLOAT_EQ(e.record(s.verse3).y, 5700);
    EXPECT_FLOAT_EQ(e.record(s.dynamic).y, 5550);
    EXPECT_FLOAT_EQ(e.record(s.verse1).y, 2650);

    EditDocument f;
    const TwoSystems t(f);
    const auto [left, right] = frameEdges(f.doc());
    select(f, { t.line1, t.line2 });
    ASSERT_TRUE(alignSelection(f.doc(), f.ctx(), AlignKind::Top, left, right).ok);
    // The lower line rose to the upper one's top and took its verse and dynamic along.
    EXPECT_FLOAT_EQ(f.record(t.line2).y, 2000);
    EXPECT_FLOAT_EQ(f.record(t.verse3).y, 2600);
    EXPECT_FLOAT_EQ(f.record(t.dynamic).y, 2450);
}

TEST(LineCarry, AutomaticLayoutTakesTheMarksWithTheirLines)
{
    EditDocument e;
    const TwoSystems s(e);
    AutoAlignSettings a;
    a.width = 9000;
    a.distance = { 200, 100, 600, 800 };
    const Record line2 = e.record(s.line2), dynamic = e.record(s.dynamic), slur = e.record(s.slur);
    ASSERT_TRUE(AutoAlign(e.doc(), e.ctx(), a).ok);
    const Record moved = e.record(s.line2);
    ASSERT_NE(moved.y, line2.y);
    // A mark stands where it stood against its line's notes: the line moved and widened, the
    // dynamic kept its height above the line's top and its place at the first note.
    EXPECT_FLOAT_EQ(e.record(s.dynamic).y - moved.y, dynamic.y - line2.y);
    EXPECT_FLOAT_EQ(e.record(s.slur).y, slur.y); // the first line stays where it was
    EXPECT_FLOAT_EQ(e.record(s.footnote).y, 14000);
}

TEST(LineCarry, MarksOverNotesKeepToTheirNotesWhenTheLineIsWidened)
{
    EditDocument e;
    const TwoSystems s(e);
    const std::vector<NotePosition> was = notesOf(e, s.line1);
    ASSERT_GE(was.size(), 4u);
    const Record hairpin = e.record(s.hairpin);
    const auto centre = [](const NotePosition& n) { return n.x + n.width / 2; };

    // The right edge dragged: the notes spread, the hairpin from note 3 to note 4 spreads with them.
    select(e, { s.line1 });
    e.ctx().selection.find(s.line1)->x2 += 3000;
    ASSERT_TRUE(ApplySelection(e.doc(), e.ctx()).ok);
    const std::vector<NotePosition> is = notesOf(e, s.line1);
    ASSERT_EQ(is.size(), was.size());
    ASSERT_GT(centre(is[3]), centre(was[3]) + 100); // the notes did move
    // Each edge keeps its distance to the note it stood nearest.
    const auto nearest = [&](double x) {
        size_t best = 0;
        for (size_t i = 1; i < was.size(); ++i)
            if (std::abs(centre(was[i]) - x) < std::abs(centre(was[best]) - x))
                best = i;
        return best;
    };
    const size_t a = nearest(hairpin.x), b = nearest(hairpin.w);
    ASSERT_NE(a, b);
    const Record now = e.record(s.hairpin);
    EXPECT_NEAR(now.x - centre(is[a]), hairpin.x - centre(was[a]), 1);
    EXPECT_NEAR(now.w - centre(is[b]), hairpin.w - centre(was[b]), 1);
    EXPECT_FLOAT_EQ(now.y, hairpin.y);
}

TEST(LineCarry, AMarkBelongsToTheNearestLineWithinReach)
{
    EditDocument e;
    const TwoSystems s(e);
    std::vector<Record> page;
    for (int bh : { s.title, s.slur, s.line1, s.hairpin, s.verse1, s.verse2, s.line2, s.verse3, s.dynamic, s.footnote })
        page.push_back(e.record(bh));
    std::sort(page.begin(), page.end(), [](const Record& a, const Record& b) { return a.y < b.y; });
    EXPECT_EQ(lineOfMark(page, e.record(s.slur)), s.line1);
    EXPECT_EQ(lineOfMark(page, e.record(s.hairpin)), s.line1);
    EXPECT_EQ(lineOfMark(page, e.record(s.dynamic)), s.line2);
    EXPECT_EQ(lineOfMark(page, e.record(s.footnote)), 0);
    EXPECT_FALSE(isLineMark(e.record(s.title)));
    EXPECT_FALSE(isLineMark(e.record(s.verse1)));
    EXPECT_TRUE(isLineMark(e.record(s.hairpin)));
}
