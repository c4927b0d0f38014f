/*
 * Checks how a page point is matched to records and what a click then does. hitScore and hitTest
 * work on bare Records built by box. readcurrecord and readrecord run against an EditDocument
 * fixture whose EditContext carries the selection, current layer, panel text and editor state from
 * one call to the next, so the order of calls inside a test matters. linkTarget is checked on its
 * own for which link addresses it lets through.
 */
#include "edit/RecordPick.h"
#include "edit_fixture.h"
#include "render/PageRender.h"

#include <gtest/gtest.h>

using namespace tunola;
using tunola::test::EditDocument;

namespace {

// Sets only the fields the hit tests read. The third and fourth box values are the far corner, not
// a size, so box(1, 1000, 1000, 3000, 1400) spans 1000..3000 by 1000..1400.
Record box(int bh, float x, float y, float w, float h, int angle = 0)
{
    Record r;
    r.bh = bh;
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    r.angle = angle;
    return r;
}

} // namespace

TEST(HitTest, EdgesCentresAndTurnedBoxes)
{
    // A wide box 1000..3000 x 1000..1400, centre (2000, 1200).
    const Record wide = box(1, 1000, 1000, 3000, 1400);
    // The same box turned by a right angle stands upright: 1800..2200 x 200..2200.
    const Record upright = box(2, 1000, 1000, 3000, 1400, 90);
    // Each case names a record, a page point and whether hitScore should report a hit.
    struct Case {
        const Record* r;
        double x, y;
        bool hit;
    } cases[] = {
        { &wide, 1000, 1000, true }, // corner: edges are inside
        { &wide, 3000, 1400, true },
        { &wide, 999.5, 1200, false },
        { &wide, 2000, 1400.5, false },
        { &upright, 2000, 300, true }, // inside the turned outline, outside the stored box
        { &upright, 1100, 1200, false }, // inside the stored box, outside the turned outline
        { &upright, 2150, 2100, true },
    };
    // hitScore gives an empty optional on a miss; the streamed text names the record and point
    // when a case fails.
    for (const Case& c : cases)
        EXPECT_EQ(hitScore(*c.r, c.x, c.y).has_value(), c.hit) << c.r->bh << " at " << c.x << "," << c.y;
    EXPECT_EQ(*hitScore(wide, 2000, 1200), 0);
    // The score is the squared distance to the centre: 3 squared plus 4 squared gives 25.
    EXPECT_EQ(*hitScore(wide, 2003, 1204), 25);
}

TEST(HitTest, NearestCentreWinsAndTiesKeepTheEarlier)
{
    // Two overlapping boxes; the click is nearer the second one's centre.
    const std::vector<Record> overlapping = { box(1, 0, 0, 2000, 1000), box(2, 1000, 0, 3000, 1000) };
    // Both boxes hold the point; the centres lie at x 1000 and 2000, so at 1900 the distances are
    // 900 and 100 and the second box wins.
    EXPECT_EQ(hitTest(overlapping, 1900, 500), 2);
    EXPECT_EQ(hitTest(overlapping, 1100, 500), 1);
    // At 1500 both centres are 500 away, a tie.
    EXPECT_EQ(hitTest(overlapping, 1500, 500), 1) << "equal distance: the earlier candidate stays";
    // A point inside no box gives 0.
    EXPECT_EQ(hitTest(overlapping, 5000, 500), 0);
}

TEST(ReadCurRecord, ClickOnARecordSelectsItAndFillsThePanel)
{
    EditDocument e;
    const int lyric = e.add(LayerWord, 1500, 3000, 6000, 3300, QStringLiteral("la la"));
    const int note = e.add(LayerNote, 1500, 2000, 9000, 2600, QStringLiteral("1 2 3 4"));
    EditContext& ctx = e.ctx();
    ctx.CurLayer = LayerNote;

    // A plain click only looks at the current layer.
    readcurrecord(e.doc(), ctx, 2000, 3100, ClickShift::None, 1e9);
    EXPECT_TRUE(ctx.selection.isEmpty());
    EXPECT_TRUE(ctx.editor.visible) << "a miss with the text tool opens the editor";
    // Hidden so the later check that a hit leaves the editor closed proves something.
    ctx.editor.hide();

    // Ctrl looks at every layer, and the layer follows the record picked.
    const EditResult r = readcurrecord(e.doc(), ctx, 2000, 3100, ClickShift::Ctrl, 1e9);
    EXPECT_EQ(r.record, lyric);
    EXPECT_EQ(ctx.selection.records(), QList<int>({ lyric }));
    EXPECT_EQ(ctx.CurLayer, LayerWord);
    EXPECT_EQ(ctx.CurRecord, lyric);
    // Panel boxes are pixels of 15 twips: x 1500 gives 100, width 6000 - 1500 = 4500 gives 300,
    // height 3300 - 3000 = 300 gives 20.
    EXPECT_EQ(ctx.panel.x, QStringLiteral("100"));
    EXPECT_EQ(ctx.panel.w, QStringLiteral("300"));
    EXPECT_EQ(ctx.panel.h, QStringLiteral("20"));
    EXPECT_FALSE(ctx.panel.barEquSplitEnabled);
    EXPECT_FALSE(ctx.editor.visible);

    // Shift adds; a second Shift click on the same record takes it out again.
    ctx.CurLayer = LayerNote;
    readcurrecord(e.doc(), ctx, 2000, 2100, ClickShift::Shift, 1e9);
    EXPECT_EQ(ctx.selection.records(), QList<int>({ lyric, note }));
    EXPECT_TRUE(ctx.panel.barEquSplitEnabled) << "the panel shows the last one picked: a notation line";
    readcurrecord(e.doc(), ctx, 2000, 2100, ClickShift::Shift, 1e9);
    EXPECT_EQ(ctx.selection.records(), QList<int>({ lyric }));
}

TEST(ReadCurRecord, EmptyPlaceOpensTheEditorAcrossTheFrameForLines)
{
    EditDocument e;
    EditContext& ctx = e.ctx();
    // At zoom 0.5 every view value is half the page value.
    ctx.ZoomX = ctx.ZoomY = 0.5;
    const QRectF frame = pageFrame(e.doc().settings(), e.doc().picw(), e.doc().pich(), 0);
    for (int layer : { int(LayerNote), int(LayerWord), int(LayerTitle), int(LayerMore) }) {
        ctx.CurLayer = layer;
        // The document is empty, so the point hits nothing.
        readcurrecord(e.doc(), ctx, 4000, 5000, ClickShift::None, 1e9);
        ASSERT_TRUE(ctx.editor.visible) << layer;
        EXPECT_EQ(ctx.CurRecord, -1);
        // Editor positions are view coordinates: 5000 twips at zoom 0.5 give 2500.
        EXPECT_DOUBLE_EQ(ctx.editor.top, 2500);
        if (layer == LayerNote || layer == LayerWord) {
            // Line layers open the editor across the whole page frame, scaled by the zoom; the
            // other text layers open it at the click, 4000 * 0.5 = 2000.
            EXPECT_DOUBLE_EQ(ctx.editor.left, frame.left() * 0.5) << layer;
            EXPECT_DOUBLE_EQ(ctx.editor.width, frame.width() * 0.5) << layer;
        } else {
            EXPECT_DOUBLE_EQ(ctx.editor.left, 2000) << layer;
            EXPECT_GE(ctx.editor.width, 900) << layer;
        }
    }
    // The last layer opened in the loop was LayerMore, so its layer font is the editor's.
    EXPECT_EQ(ctx.editor.fontName, ctx.layerFont[LayerMore]);

    // The group layer and the other tools open nothing.
    ctx.editor.hide();
    ctx.CurLayer = LayerGroup;
    readcurrecord(e.doc(), ctx, 4000, 5000, ClickShift::None, 1e9);
    EXPECT_FALSE(ctx.editor.visible);
    ctx.CurLayer = LayerTitle;
    ctx.tool = PointerTool::Select;
    readcurrecord(e.doc(), ctx, 4000, 5000, ClickShift::None, 1e9);
    EXPECT_FALSE(ctx.editor.visible);
}

TEST(ReadCurRecord, BarCountsAreNeverPicked)
{
    EditDocument e;
    // This notation record is marked BC and covers the whole page, yet a click inside it still
    // selects nothing.
    e.add(LayerNote, 0, 0, 20000, 20000, QStringLiteral("4,-1,0,"), 0, QStringLiteral("BC"));
    e.ctx().CurLayer = LayerNote;
    readcurrecord(e.doc(), e.ctx(), 100, 100, ClickShift::None, 1e9);
    EXPECT_TRUE(e.ctx().selection.isEmpty());
}

TEST(ReadRecord, PanelChecksFollowTheRecord)
{
    EditDocument e;
    const int line = e.add(LayerNote, 0, 0, 3000, 600, QStringLiteral("1 2"));
    clsDB& db = e.doc().tempdata();
    ASSERT_TRUE(db.select(Selection::byBh(line)));
    // The first two exp items drive the notation checks: 1 ticks barEquSplit, 0 clears
    // allowBarCount.
    db.setField(QStringLiteral("exp"), QStringLiteral("1,0,"));
    db.Update();
    const int picture
        = e.add(LayerMore, 0, 1000, 3000, 2000, QStringLiteral(">img a.png"), 0, QStringLiteral("DQN"));
    const int plain = e.add(LayerTitle, 0, 3000, 3000, 3400, QStringLiteral("x"));
    ASSERT_TRUE(db.select(Selection::byBh(plain)));
    db.setField(QStringLiteral("exp"), QString());
    db.Update();

    EditContext& ctx = e.ctx();
    ASSERT_TRUE(readrecord(e.doc(), ctx, line));
    EXPECT_TRUE(ctx.panel.barEquSplit);
    EXPECT_FALSE(ctx.panel.allowBarCount);
    EXPECT_EQ(ctx.PendingExp, QStringLiteral("1,0,"));
    ASSERT_TRUE(readrecord(e.doc(), ctx, picture));
    EXPECT_TRUE(ctx.panel.alignWithNoteEnabled);
    EXPECT_FALSE(ctx.panel.alignWithNote);
    ASSERT_TRUE(readrecord(e.doc(), ctx, plain));
    EXPECT_EQ(ctx.PendingExp, QStringLiteral("0,")) << "a missing exp reads as 0,";
    // An unknown bh makes readrecord return false.
    EXPECT_FALSE(readrecord(e.doc(), ctx, 9999));
}

TEST(LinkTarget, OnlyWebAddressesOpen)
{
    // linkTarget reads only bak; the address follows a LINK prefix.
    const auto link = [](const char* bak) {
        Record r;
        r.bak = QString::fromLatin1(bak);
        return linkTarget(r).toString();
    };
    EXPECT_EQ(link("LINKhttp://example.org/a"), QStringLiteral("http://example.org/a"));
    // The scheme matches in any case and comes back lower-cased.
    EXPECT_EQ(link("LINKHTTPS://example.org/"), QStringLiteral("https://example.org/"));
    EXPECT_EQ(link("LINKfile:///etc/passwd"), QString());
    EXPECT_EQ(link("LINKjavascript:alert(1)"), QString());
    // A web scheme with no host is refused as well.
    EXPECT_EQ(link("LINKhttp://"), QString());
    // A bak without the LINK prefix gives no link.
    EXPECT_EQ(link("DQY"), QString());
}
