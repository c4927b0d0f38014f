/*
 * Checks the selection tools. Entries in a RecordSelection are working copies of record boxes in
 * page twips: clicks through readcurrecord fill them, DragEntries, RotateEntries and ArrowNudge
 * change them, HitEntry and HitHandle find a view point on them, and ApplySelection writes them
 * back as one undo step. getselect and selectAll fill the selection from a band and a LayerChoice,
 * and UpdatePropertyChecks sets panel checks from the kinds selected. GotoChooser and MousePointer
 * are small state holders tested on their own.
 */
#include "edit/GotoChooser.h"
#include "edit/MousePointer.h"
#include "edit/RecordPick.h"
#include "edit/SelectionCommands.h"
#include "edit/SelectionGestures.h"
#include "edit_fixture.h"
#include "store/Document.h"

#include <gtest/gtest.h>

using namespace tunola;
using tunola::test::EditDocument;

namespace {

// Builds an entry from two corners, an angle and a layer, which is 1 unless given.
SelectionEntry entry(int bh, double x1, double y1, double x2, double y2, int angle = 0, int layer = 1)
{
    SelectionEntry e;
    e.bh = bh;
    e.x1 = x1;
    e.y1 = y1;
    e.x2 = x2;
    e.y2 = y2;
    e.angle = angle;
    e.layer = layer;
    return e;
}

// Sorts a copy so lists compare without regard to order.
QList<int> sorted(QList<int> l)
{
    std::sort(l.begin(), l.end());
    return l;
}

} // namespace

TEST(SelectionClicks, ShiftClicksToggleAndALoneSurvivorStaysAlone)
{
    EditDocument d;
    d.ctx().tool = PointerTool::Select;
    const int a = d.add(1, 1000, 1000, 3000, 1400);
    const int b = d.add(1, 1000, 2000, 3000, 2400);
    // A plain click on a makes it the selection; the Shift click on b adds b.
    readcurrecord(d.doc(), d.ctx(), 2000, 1200, ClickShift::None, 0);
    readcurrecord(d.doc(), d.ctx(), 2000, 2200, ClickShift::Shift, 0);
    EXPECT_EQ(d.ctx().selection.records(), (QList<int> { a, b }));
    // A Shift click on a record already selected takes it out.
    readcurrecord(d.doc(), d.ctx(), 2000, 2200, ClickShift::Shift, 0);
    EXPECT_EQ(d.ctx().selection.records(), QList<int> { a });
    EXPECT_EQ(d.ctx().selection.entries().size(), 1u) << "the one left is rebuilt alone, no free slot";
    // Taking out the last record leaves the selection empty.
    readcurrecord(d.doc(), d.ctx(), 2000, 1200, ClickShift::Shift, 0);
    EXPECT_TRUE(d.ctx().selection.isEmpty());
}

TEST(SelectionDrag, HandlesMoveTheirEdgesAndStopAtTheOppositeOnes)
{
    // Each case drags one handle of the box 1000..3000 x 1000..1400. From the cases, handle 0
    // moves the top-left corner, 1 the top edge, 3 the right edge, 4 the bottom-right corner and 6
    // the left and bottom edges; an edge pushed past its opposite stops on it, as handle 1 moved
    // down 700 stops at 1400.
    struct Case {
        int handle;
        double dx, dy;
        double x1, y1, x2, y2;
    } cases[] = {
        { 0, 5000, 0, 3000, 1000, 3000, 1400 }, // dragged past the right edge: stops on it
        { 0, -100, -50, 900, 950, 3000, 1400 },
        { 4, -5000, -5000, 1000, 1000, 1000, 1000 },
        { 3, 200, 999, 1000, 1000, 3200, 1400 }, // a side handle ignores the other direction
        { 1, 999, 700, 1000, 1400, 3000, 1400 },
        { 6, 100, 100, 1100, 1000, 3000, 1500 },
    };
    for (const Case& c : cases) {
        // A fresh selection per case, so drags do not add up.
        RecordSelection sel;
        sel.add(entry(1, 1000, 1000, 3000, 1400));
        DragEntries(sel, edgesOfHandle(c.handle), c.dx, c.dy, false);
        const SelectionEntry& e = sel.entries().front();
        EXPECT_EQ(QRectF(QPointF(e.x1, e.y1), QPointF(e.x2, e.y2)),
            QRectF(QPointF(c.x1, c.y1), QPointF(c.x2, c.y2)))
            << "handle " << c.handle;
    }
    // Moving the whole selection is free and keeps the sizes.
    RecordSelection sel;
    sel.add(entry(1, 1000, 1000, 3000, 1400));
    sel.add(entry(2, 0, 0, 10, 10));
    // Every entry moves by the same amount and keeps its size: the second entry's bottom goes from
    // 10 to 510.
    DragEntries(sel, kAllEdges, 0, 500, true);
    EXPECT_EQ(sel.entries()[0].y1, 1500);
    EXPECT_EQ(sel.entries()[0].x1, 1000) << "a vertical-only drag leaves x alone";
    EXPECT_EQ(sel.entries()[1].y2, 510);
}

TEST(SelectionHitTest, TurnedEntriesAndHandles)
{
    RecordSelection sel;
    // 1000..3000 x 1000..1400 turned upright: drawn over 1800..2200 x 200..2200.
    sel.add(entry(1, 1000, 1000, 3000, 1400, 90));
    // HitEntry gives the entry index or -1; this point is inside the turned outline only.
    EXPECT_EQ(HitEntry(sel, QPointF(2000, 300), 0, 1), 0);
    EXPECT_EQ(HitEntry(sel, QPointF(1100, 1200), 0, 1), -1);
    // At zoom 2 the view point (4000, 600) is page point (2000, 300).
    EXPECT_EQ(HitEntry(sel, QPointF(4000, 600), 0, 2), 0) << "view points are page twips times the zoom";
    EXPECT_EQ(HitEntry(sel, QPointF(2000, 300), 1, 1), -1) << "another page";

    const HandleSizes sizes { 90, 150 };
    RecordSelection upright;
    upright.add(entry(1, 1000, 1000, 3000, 1400));
    // Handle 0 lies outside the top-left corner; handle 4 outside the bottom-right.
    EXPECT_EQ(HitHandle(upright, QPointF(955, 955), 0, 1, sizes), 0);
    EXPECT_EQ(HitHandle(upright, QPointF(3045, 1445), 0, 1, sizes), 4);
    // The rotation handle is hit 375 twips right of the right edge, at the box's mid height of
    // 1200.
    EXPECT_EQ(HitHandle(upright, QPointF(3000 + 300 + 75, 1200), 0, 1, sizes), HandleRotate);
    // Turned by 90 degrees, handle 4 comes to the bottom-left of the drawn outline.
    EXPECT_EQ(HitHandle(sel, QPointF(2000 - 245, 2245), 0, 1, sizes), 4);

    // Two records: no size handles, the rotation handle stays and turns both by the same amount.
    upright.add(entry(2, 0, 0, 1000, 1000, 30));
    // With two entries the point beyond the corner no longer hits any handle.
    EXPECT_EQ(HitHandle(upright, QPointF(955, 955), 0, 1, sizes), HandleNone);
    EXPECT_EQ(HitHandle(upright, QPointF(3375, 1200), 0, 1, sizes), HandleRotate);
    // Each turn sets the first entry's angle from the pointer's place around its centre (2000,
    // 1200) and turns the other entries by the same change, so the second stays 30 degrees ahead:
    // 45 and 75, then 180 and 210.
    RotateEntries(upright, QPointF(2000, 5000)); // straight below the first centre: nothing
    EXPECT_EQ(upright.entries()[0].angle, 0);
    RotateEntries(upright, QPointF(3000, 2200)); // 45 degrees below the right
    EXPECT_EQ(upright.entries()[0].angle, 45);
    EXPECT_EQ(upright.entries()[1].angle, 75);
    RotateEntries(upright, QPointF(1000, 1200)); // left of the centre
    EXPECT_EQ(upright.entries()[0].angle, 180);
    EXPECT_EQ(upright.entries()[1].angle, 210);
}

TEST(SelectionArrows, OneWriteBackPerPressNotPerRepeat)
{
    EditDocument d;
    const int a = d.add(1, 1000, 1000, 3000, 1400);
    d.ctx().selection.add(SelectionEntry::fromRecord(d.record(a)));
    ArrowNudge nudge;
    const int before = d.ctx().undo.position();
    // A held key: presses and automatic releases, then the real release.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(nudge.press(d.ctx().selection, Qt::Key_Right));
        if (i < 2)
            EXPECT_FALSE(nudge.release(Qt::Key_Right, true));
    }
    ASSERT_TRUE(nudge.release(Qt::Key_Right, false));
    ApplySelection(d.doc(), d.ctx());
    // Three presses moved the box 30 twips right, both edges alike.
    EXPECT_EQ(d.record(a).x, 1030);
    EXPECT_EQ(d.record(a).w, 3030);
    EXPECT_EQ(d.ctx().undo.position(), before + 1) << "one undo step for the whole press";
    EXPECT_FALSE(nudge.release(Qt::Key_Right, false)) << "nothing left to write";
    // A key that is not an arrow is refused.
    EXPECT_FALSE(nudge.press(d.ctx().selection, Qt::Key_A));
}

TEST(SelectionBand, AGroupBringsEachMemberOnce)
{
    EditDocument d;
    const int a = d.add(3, 1000, 1000, 1400, 1400);
    const int b = d.add(3, 5000, 5000, 5400, 5400);
    const int g = d.doc().MakeGroup({ a, b });
    ASSERT_GT(g, 0);
    const Record group = d.record(g); // 1000..5400: centre 3200, 3200
    // The band covers the group's centre and member a, not member b.
    const SelectOutcome out = getselect(
        d.doc(), d.ctx(), QRectF(QPointF(900, 900), QPointF(3300, 3300)), BandModifier::None, nullptr);
    EXPECT_FALSE(out.copyArea);
    // The group brings both members, and a, reached by the band and by the group, appears once.
    EXPECT_EQ(sorted(d.ctx().selection.records()), sorted({ a, b, g }));
    EXPECT_EQ(d.ctx().selection.count(), 3);
    EXPECT_EQ(group.t, LayerGroup);
    // A band holding only member b selects b alone.
    getselect(d.doc(), d.ctx(), QRectF(4900, 4900, 600, 600), BandModifier::None, nullptr);
    EXPECT_EQ(d.ctx().selection.records(), QList<int> { b });
}

TEST(SelectionBand, LayerChoiceFiltersCopiesOrSpansPages)
{
    EditDocument d;
    const int note = d.add(1, 1000, 1000, 3000, 1400);
    const int mark = d.add(3, 1000, 2000, 3000, 2400);
    int other = 0;
    {
        // A third notation record is moved to page 1 through the p field.
        Record r = d.record(d.add(1, 1000, 1000, 3000, 1400));
        other = r.bh;
        clsDB& db = d.doc().tempdata();
        db.select(Selection::byBh(other));
        db.setField(QStringLiteral("p"), 1);
        db.Update();
    }
    const QRectF band(0, 0, 5000, 5000);
    LayerChoice notes = LayerChoice::currentLayer(LayerNote);
    // Only note remains: mark is on layer 3 and other is on page 1.
    getselect(d.doc(), d.ctx(), band, BandModifier::Shift, &notes);
    EXPECT_EQ(d.ctx().selection.records(), QList<int> { note });

    notes.allPages = true; // code 1
    // All pages adds the record on page 1.
    getselect(d.doc(), d.ctx(), band, BandModifier::Shift, &notes);
    EXPECT_EQ(sorted(d.ctx().selection.records()), sorted({ note, other }));

    notes.toClipboard = true; // code 11: all pages, no picture
    // Copying across all pages selects the records and asks for no area picture.
    SelectOutcome out = getselect(d.doc(), d.ctx(), band, BandModifier::Shift, &notes);
    EXPECT_FALSE(out.copyArea);
    EXPECT_EQ(d.ctx().selection.count(), 2);

    notes.allPages = false; // code 10: the area picture, nothing selected
    out = getselect(d.doc(), d.ctx(), band, BandModifier::Shift, &notes);
    EXPECT_TRUE(out.copyArea);
    EXPECT_TRUE(d.ctx().selection.isEmpty());

    // No choice with Shift selects and copies nothing; with Ctrl the area copy is still asked for.
    out = getselect(d.doc(), d.ctx(), band, BandModifier::Shift, nullptr); // cancelled
    EXPECT_FALSE(out.copyArea);
    EXPECT_TRUE(d.ctx().selection.isEmpty());
    out = getselect(d.doc(), d.ctx(), band, BandModifier::Ctrl, nullptr);
    EXPECT_TRUE(out.copyArea);

    // Select all: every layer of the page; a cancelled choice keeps what was selected.
    selectAll(d.doc(), d.ctx(), LayerChoice::allLayers());
    EXPECT_EQ(sorted(d.ctx().selection.records()), sorted({ note, mark }));
    // An empty LayerChoice keeps the two already selected.
    selectAll(d.doc(), d.ctx(), LayerChoice {});
    EXPECT_EQ(d.ctx().selection.count(), 2);
}

TEST(SelectionApply, WritesBoxesAndAnglesInOneUndoStep)
{
    EditDocument d;
    const int a = d.add(0, 1000, 1000, 3000, 1400, QStringLiteral("Title"));
    const int b = d.add(3, 1000, 2000, 3000, 2400);
    d.ctx().selection.add(SelectionEntry::fromRecord(d.record(a)));
    d.ctx().selection.add(SelectionEntry::fromRecord(d.record(b)));
    // Both entries move 100 right and 200 down; a's centre becomes (2100, 1400).
    DragEntries(d.ctx().selection, kAllEdges, 100, 200, true);
    // The pointer is 800 right and 800 below that centre, giving 45 degrees to both.
    RotateEntries(d.ctx().selection, QPointF(2100 + 800, 1400 + 800)); // below right of a's new centre
    const EditResult r = ApplySelection(d.doc(), d.ctx());
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(r.redraw, Redraw::Page);
    // Written back: a.y is 1000 + 200 and b.x is 1000 + 100.
    EXPECT_EQ(d.record(a).y, 1200);
    EXPECT_EQ(d.record(b).x, 1100);
    EXPECT_EQ(d.record(a).angle, 45);
    EXPECT_EQ(d.record(b).angle, 45);
    EXPECT_TRUE(d.ctx().undo.canUndo());
}

TEST(SelectionChecks, FollowTheKindsSelected)
{
    // Builds a selection from (layer, note flag, head text) triples, numbering bh from 1.
    const auto kinds = [](std::initializer_list<std::tuple<int, bool, const char*>> list) {
        RecordSelection sel;
        int bh = 1;
        for (const auto& [layer, note, head] : list) {
            SelectionEntry e = entry(bh++, 0, 0, 10, 10, 0, layer);
            e.note = note;
            e.head = QString::fromLatin1(head);
            sel.add(e);
        }
        return sel;
    };
    // From the cases: two pictures enable align; only notation lines enable the fourth check; a
    // single lyric takes the LyricCenAll caption; a notation line mixed with another kind, or
    // nothing at all, turns every check off.
    struct Case {
        RecordSelection sel;
        bool align, third, fourth;
        const char* caption;
    } cases[] = {
        { kinds({ { 3, false, ">img" }, { 0, false, "Tit" } }), false, true, false, "Cap_ScatArrangement" },
        { kinds({ { 3, false, ">img" }, { 3, false, ">img" } }), true, true, false, "Cap_ScatArrangement" },
        { kinds({ { 1, true, "1 2" }, { 1, true, "3 4" } }), false, true, true, "Cap_BarEquSpilt" },
        { kinds({ { 2, false, "la" } }), false, true, false, "Cap_LyricCenAll" },
        { kinds({ { 1, true, "1" }, { 0, false, "T" } }), false, false, false, "Cap_BarEquSpilt" },
        { kinds({}), false, false, false, "Cap_BarEquSpilt" },
    };
    for (Case& c : cases) {
        // A fresh context per case, so no panel state carries over.
        EditContext ctx(QString(), 0);
        ctx.selection = c.sel;
        // x gets a value so the case can see it cleared when more than one record is selected.
        ctx.panel.x = QStringLiteral("12");
        UpdatePropertyChecks(ctx);
        EXPECT_EQ(ctx.panel.alignWithNoteEnabled, c.align) << c.caption;
        EXPECT_EQ(ctx.panel.barEquSplitEnabled, c.third) << c.caption;
        EXPECT_EQ(ctx.panel.allowBarCountEnabled, c.fourth) << c.caption;
        EXPECT_EQ(ctx.panel.thirdCaption, QString::fromLatin1(c.caption));
        EXPECT_EQ(ctx.panel.x.isEmpty(), c.sel.count() > 1) << "several records: no position";
    }
}

TEST(GotoChooser, StopsAtTheEndsAndStepsBothListsTogether)
{
    GotoChooser c;
    c.start(GotoChooser::Mode::Page);
    for (int i = 0; i < 5; ++i)
        c.step(+1, 3, 5);
    EXPECT_EQ(c.pageIndex(), 2) << "the last page";
    EXPECT_EQ(c.layerIndex(), 4);
    c.step(-1, 3, 5);
    EXPECT_EQ(c.pageIndex(), 1) << "one step back shows the page before the last";
    EXPECT_EQ(c.layerIndex(), 3);
    EXPECT_TRUE(c.shown());
    // In page mode the name comes from the page list at index 1.
    EXPECT_EQ(c.chosenName({ "P1", "P2", "P3" }, { "a", "b", "c", "d", "e" }), QStringLiteral("P2"));
    c.end();
    // After end and a new start in layer mode the chooser is not shown yet, and the layer index 3
    // kept from before picks "d".
    c.start(GotoChooser::Mode::Layer);
    EXPECT_FALSE(c.shown());
    EXPECT_EQ(c.chosenName({ "P1", "P2", "P3" }, { "a", "b", "c", "d", "e" }), QStringLiteral("d"))
        << "the indices outlive a use";
}

TEST(MousePointer, TemporaryPointersAndIconsGoBack)
{
    MousePointer m;
    m.set(QStringLiteral("edit"));
    EXPECT_EQ(m.kind(), int(Qt::IBeamCursor));
    // A Qt cursor number followed by ,tmp sets a temporary pointer; "back" returns to the one in
    // force before it.
    m.set(QStringLiteral("%1,tmp").arg(int(Qt::SizeHorCursor)));
    EXPECT_EQ(m.kind(), int(Qt::SizeHorCursor));
    m.set(QStringLiteral("back"));
    EXPECT_EQ(m.kind(), int(Qt::IBeamCursor));
    // A name ending in .ico gives kCustom and keeps the icon name.
    m.set(QStringLiteral("move.ico"));
    EXPECT_EQ(m.kind(), MousePointer::kCustom);
    EXPECT_EQ(m.icon(), QStringLiteral("move.ico"));
    m.set(QStringLiteral("rotate.ico,tmp"));
    EXPECT_EQ(m.icon(), QStringLiteral("rotate.ico"));
    m.set(QStringLiteral("back"));
    EXPECT_EQ(m.kind(), MousePointer::kCustom);
    EXPECT_EQ(m.icon(), QStringLiteral("move.ico")) << "the icon in force before the temporary one";
    // "default" gives the arrow and leaves no request pending.
    m.set(QStringLiteral("default"));
    EXPECT_EQ(m.kind(), int(Qt::ArrowCursor));
    EXPECT_TRUE(m.request().isEmpty());
}
