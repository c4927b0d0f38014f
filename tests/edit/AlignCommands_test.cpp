/*
 * Tests the layout commands on a document built by the edit fixture: stacking lines by layer with
 * AutoAlign, aligning, sizing and spacing a selection, equal-bar justification and layout toggles.
 * A record's box is stored as its edges, with x and y the left and top and w and h the right and
 * bottom, as the expected values show. Each record also holds a draw list that a command empties
 * when it changes the record. The tests set draw lists first and then check which ones a command
 * cleared. Most tests run a command, check the result, then call undoCommand to see the earlier
 * state return; direct clsDB writes through select, setField and Update set up states without
 * going through a command.
 */
#include "edit/AlignCommands.h"
#include "edit/UndoCommands.h"
#include "edit_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tunola;
using tunola::test::EditDocument;

namespace {

// Replaces the context's selection with the given records in the order listed; the order matters
// because WidthSame and HeightSame take the first selected record as their reference.
void select(EditDocument& e, const QList<int>& records)
{
    e.ctx().selection.clear();
    for (int bh : records)
        e.ctx().selection.add(SelectionEntry::fromRecord(e.record(bh)));
}

// The four distances go in the order the expectations below name them: a lyric under notation, a
// lyric under a lyric, notation under a lyric, notation under notation. With the default width of
// 9000, every stacked line ends 9000 twips right of the frame's left edge.
AutoAlignSettings distances(double sw, double ww, double ws, double ss, double width = 9000)
{
    AutoAlignSettings s;
    s.width = width;
    s.distance = { sw, ww, ws, ss };
    return s;
}

// Runs a statement on the working copy through a second connection, as another program could.
void execOn(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    // SQLite's message is printed only when the statement fails; on success err stays null, and
    // sqlite3_free accepts null.
    ASSERT_EQ(rc, SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

} // namespace

TEST(AutoAlign, StacksLinesWithTheDistanceOfTheirLayers)
{
    EditDocument e;
    const auto [left, right] = frameEdges(e.doc());
    // Scattered lines: a notation line, two verses, a notation line, a notation line, in `y` order.
    const int n1 = e.add(LayerNote, 3000, 1000, 5000, 1600);
    const int w1 = e.add(LayerWord, 200, 2500, 900, 2800);
    const int w2 = e.add(LayerWord, 5000, 3100, 5900, 3400);
    const int n2 = e.add(LayerNote, 100, 4000, 4000, 4600);
    const int n3 = e.add(LayerNote, 700, 6000, 8000, 6700);
    const int title = e.add(LayerTitle, 4000, 200, 6000, 600);
    e.setDraw(n1);
    e.setDraw(title);

    // Each line keeps its height and sits below the previous bottom by the gap for its pair of
    // layers. For example, w1 is 300 high and follows n1's bottom 1600 by 300, so it runs from
    // 1900 to 2200. n2 is 600 high and follows w2's bottom 2700 by 500, so it runs from 3200 to
    // 3800.
    const EditResult r = AutoAlign(e.doc(), e.ctx(), distances(300, 200, 500, 800));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.changed);
    const struct {
        int bh;
        float y, h;
    } expected[] = {
        { n1, 1000, 1600 }, // the column starts at the first line's top
        { w1, 1900, 2200 }, // lyric under notation: 300
        { w2, 2400, 2700 }, // lyric under lyric: 200
        { n2, 3200, 3800 }, // notation under lyric: 500
        { n3, 4600, 5300 }, // notation under notation: 800
    };
    for (const auto& x : expected) {
        const Record rec = e.record(x.bh);
        EXPECT_EQ(rec.y, x.y) << x.bh;
        EXPECT_EQ(rec.h, x.h) << x.bh;
        // Every stacked line is put at the frame's left edge, given the set width, and placed on
        // page 0.
        EXPECT_EQ(rec.x, float(left)) << x.bh;
        EXPECT_EQ(rec.w, float(left + 9000)) << x.bh;
        EXPECT_EQ(rec.p, 0) << x.bh;
        EXPECT_TRUE(rec.draw.isEmpty()) << x.bh;
    }
    // Other layers keep their place and their drawing.
    EXPECT_EQ(e.record(title).y, 200);
    EXPECT_FALSE(e.record(title).draw.isEmpty());
    (void)right;

    // Again after the page was drawn, with only the second verse out of place: it is laid out
    // together with the notation line whose notes it sits under; the other line keeps its drawing.
    for (int bh : { n1, w1, w2, n2, n3 })
        e.setDraw(bh);
    {
        // Moves w2 right in the store directly, outside any command, so it is the only line out of
        // place for the second run.
        clsDB& db = e.doc().tempdata();
        db.select(Selection::byBh(w2));
        db.setField(QStringLiteral("x"), 3000);
        db.Update();
    }
    EXPECT_TRUE(AutoAlign(e.doc(), e.ctx(), distances(300, 200, 500, 800)).ok);
    EXPECT_TRUE(e.record(w2).draw.isEmpty());
    EXPECT_TRUE(e.record(n1).draw.isEmpty());
    EXPECT_FALSE(e.record(n2).draw.isEmpty());
    EXPECT_FALSE(e.record(w1).draw.isEmpty());
    // This undo takes back only the second run; the next one takes back the first.
    ASSERT_TRUE(undoCommand(e.doc(), e.ctx()).ok);

    // Undo brings the scattered lines back.
    ASSERT_TRUE(undoCommand(e.doc(), e.ctx()).ok);
    // Undoing the first run restores each box as it was before that run, so the direct x change
    // made in between is gone too.
    EXPECT_EQ(e.record(w2).x, 5000);
    EXPECT_EQ(e.record(w2).y, 3100);
}

TEST(AutoAlign, BreaksToTheNextPageAtATwentiethOfThePageHeight)
{
    EditDocument e;
    // pich is the page height in twips; it must be well above the offsets used below so that all
    // four lines start on page 0.
    const float pich = e.doc().pich();
    ASSERT_GT(pich, 10000);
    // The second line would end 62 twips below the page: it opens the next page, and the line after
    // it follows there; a line of the next page moves up behind them.
    const int a = e.add(LayerNote, 0, 1000, 100, pich - 1700);
    // Worked example: a ends at pich - 1700, the notation gap of 1000 puts b at pich - 700, and
    // b's height of 762 would end it at pich + 62.
    const int b = e.add(LayerNote, 0, pich - 1000, 100, pich - 1000 + 762);
    const int c = e.add(LayerWord, 0, pich - 200, 100, pich);
    // d is moved to page 1 before the run, so in page order it comes after c.
    const int d = e.add(LayerNote, 0, 5000, 100, 5500);
    {
        clsDB& db = e.doc().tempdata();
        ASSERT_TRUE(db.select(Selection::byBh(d)) && !db.isEOF());
        db.setField(QStringLiteral("p"), 1);
        ASSERT_TRUE(db.Update());
    }
    ASSERT_TRUE(AutoAlign(e.doc(), e.ctx(), distances(0, 0, 0, 1000)).ok);
    EXPECT_EQ(e.record(a).p, 0);
    const Record rb = e.record(b);
    EXPECT_EQ(rb.p, 1);
    // On the new page, b starts a twentieth of the page height down, rounded to a whole number,
    // and keeps its height of 762. c and d then follow with zero gaps.
    EXPECT_EQ(rb.y, std::nearbyint(pich / 20));
    EXPECT_EQ(rb.h, rb.y + 762);
    EXPECT_EQ(e.record(c).p, 1);
    EXPECT_EQ(e.record(c).y, rb.h);
    EXPECT_EQ(e.record(d).p, 1);
    EXPECT_EQ(e.record(d).y, e.record(c).h);
}

TEST(AutoAlign, CurrentPageAloneStacksPastItsBottomAndLeavesOtherPages)
{
    EditDocument e;
    const float pich = e.doc().pich();
    const int a = e.add(LayerNote, 0, 1000, 100, pich - 1700);
    const int b = e.add(LayerNote, 0, pich - 1000, 100, pich - 400);
    AutoAlignSettings s = distances(0, 0, 0, 1000);
    s.onlyCurPage = true;
    // With onlyCurPage set, b follows a on page 0 at a's bottom (pich - 1700) plus 1000, which is
    // pich - 700. No line changes page.
    ASSERT_TRUE(AutoAlign(e.doc(), e.ctx(), s).ok);
    EXPECT_EQ(e.record(a).p, 0);
    EXPECT_EQ(e.record(b).p, 0);
    EXPECT_EQ(e.record(b).y, pich - 700);
}

TEST(AutoAlign, AGroupBlocksItAndALockedDocumentRefuses)
{
    EditDocument e;
    const int n = e.add(LayerNote, 3000, 1000, 5000, 1600);
    const int w = e.add(LayerWord, 3000, 2500, 5000, 2800);
    // One record on the group layer is enough for autoAlignBlocked to report true. AutoAlign then
    // succeeds without changing anything, as the unmoved lines show.
    e.add(LayerGroup, 0, 0, 100, 100, QStringLiteral("|-g|1|"));
    EXPECT_TRUE(autoAlignBlocked(e.doc()));
    const EditResult blocked = AutoAlign(e.doc(), e.ctx(), distances(300, 0, 0, 0));
    EXPECT_TRUE(blocked.ok);
    EXPECT_FALSE(blocked.changed);
    EXPECT_EQ(e.record(n).x, 3000);
    EXPECT_EQ(e.record(w).y, 2500);

    EditDocument locked;
    locked.add(LayerNote, 3000, 1000, 5000, 1600);
    // With the locked flag set in the document's settings, the command fails with Err_UnableEdit
    // instead of succeeding without a change.
    locked.doc().settings().locked = true;
    const EditResult refused = AutoAlign(locked.doc(), locked.ctx(), distances(300, 0, 0, 0));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message.text, QStringLiteral("Err_UnableEdit"));
}

TEST(AutoAlign, AFailedStepLeavesEveryLineWhereItWas)
{
    EditDocument e;
    const float pich = e.doc().pich();
    QList<int> lines;
    // Thirty lines alternating notation and lyric, each 600 high and 1500 apart, so stacking them
    // runs past the first page.
    for (int i = 0; i < 30; ++i)
        lines << e.add(i % 2 ? LayerWord : LayerNote, 500, 1000 + i * 1500, 3000, 1600 + i * 1500);
    for (int bh : lines)
        e.setDraw(bh);
    // The store refuses the change of a line on the way, after earlier lines (some of them moved to
    // the next page) were written.
    const QByteArray trigger = QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON mem WHEN new.bh = %1 "
                                              "BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                                   .arg(lines[25])
                                   .toUtf8();
    // The trigger is added through a separate connection on the working copy file, so the
    // document's own connection meets it only when it updates that line's row in mem.
    execOn(e.doc().workingCopy(), trigger.constData());
    // The refused write comes after earlier lines were already written. The expectation is that
    // all of those writes, page changes included, are taken back, and that every line keeps its
    // box, page 0 and its draw list.
    const EditResult r = AutoAlign(e.doc(), e.ctx(), distances(300, 200, 500, 800));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.changed);
    for (int i = 0; i < lines.size(); ++i) {
        const Record rec = e.record(lines[i]);
        EXPECT_EQ(rec.x, 500) << i;
        EXPECT_EQ(rec.y, 1000 + i * 1500) << i;
        EXPECT_EQ(rec.p, 0) << i; // none left on a page of its own, or a negative one
        EXPECT_FALSE(rec.draw.isEmpty()) << i;
    }
    // The last line would end at 1600 + 29 x 1500 = 45100.
    EXPECT_GT(1600 + 29 * 1500, pich); // the layout would have needed a second page
}

TEST(AutoAlignForm, EveryFieldIsReadBeforeAnyIsTaken)
{
    AutoAlignForm f;
    f.width = QStringLiteral("95.4");
    f.distance = { QStringLiteral("3"), QStringLiteral("2.5"), QStringLiteral(" 5 "), QStringLiteral("-8") };
    int bad = -1;
    // Each field is read as a decimal number with spaces trimmed, rounded to a whole number with
    // halves going to the even neighbour, and scaled by 100. So 95.4 gives 95 and then 9500, 2.5
    // gives 2 and then 200, and -8 gives -800.
    const std::optional<AutoAlignSettings> s = readAutoAlignForm(f, &bad);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width, 9500);
    EXPECT_EQ(s->distance[0], 300);
    EXPECT_EQ(s->distance[1], 200); // halves to the even neighbour
    EXPECT_EQ(s->distance[2], 500);
    EXPECT_EQ(s->distance[3], -800);

    const struct {
        const char* width;
        const char* third;
        int bad;
    } cases[] = {
        { "abc", "5", 0 },
        { "95", "x", 3 },
        { "328", "5", 0 }, // 32 800 twips does not fit
        { "95", "-328", 3 },
        { "95", "", 3 },
    };
    // Each case spoils one field. which receives 0 for the width and the distance's index plus one
    // for a distance, here 3. In the first case only the width is bad, and it is reported. 32 800
    // and -32 800 are both rejected, and so is an empty field.
    for (const auto& c : cases) {
        AutoAlignForm g = f;
        g.width = QString::fromLatin1(c.width);
        g.distance[2] = QString::fromLatin1(c.third);
        int which = -1;
        EXPECT_FALSE(readAutoAlignForm(g, &which)) << c.width << " " << c.third;
        EXPECT_EQ(which, c.bad) << c.width << " " << c.third;
    }
    // A form built back from read settings reads again without error.
    EXPECT_TRUE(readAutoAlignForm(autoAlignForm(*s)));
}

TEST(AlignSelection, BoxesFollowTheirReference)
{
    EditDocument e;
    const int a = e.add(LayerTitle, 1000, 1000, 3000, 1200);
    const int b = e.add(LayerTitle, 2000, 3000, 2500, 3500);
    const int c = e.add(LayerTitle, 1500, 2000, 4500, 2100);
    const struct {
        AlignKind kind;
        float ax, ay, aw, ah, bx, by, bw, bh, cx, cy, cw, ch;
    } cases[] = {
        { AlignKind::Left, 1000, 1000, 3000, 1200, 1000, 3000, 1500, 3500, 1000, 2000, 4000, 2100 },
        { AlignKind::Right, 2500, 1000, 4500, 1200, 4000, 3000, 4500, 3500, 1500, 2000, 4500, 2100 },
        { AlignKind::Top, 1000, 1000, 3000, 1200, 2000, 1000, 2500, 1500, 1500, 1000, 4500, 1100 },
        { AlignKind::Bottom, 1000, 3300, 3000, 3500, 2000, 3000, 2500, 3500, 1500, 3400, 4500, 3500 },
        { AlignKind::WidthSame, 1000, 1000, 3000, 1200, 2000, 3000, 4000, 3500, 1500, 2000, 3500, 2100 },
        { AlignKind::HeightSame, 1000, 1000, 3000, 1200, 2000, 3000, 2500, 3200, 1500, 2000, 4500, 2200 },
        // Each record centred on its own between 1191 and 10716, half twips kept.
        { AlignKind::Center, 4953.5, 1000, 6953.5, 1200, 5703.5, 3000, 6203.5, 3500, 4453.5, 2000, 7453.5,
            2100 },
    };
    // Edge kinds move each box to the extreme edge of the selection and keep its size: Left to the
    // smallest x (1000), Right to the largest w (4500), Top to 1000, Bottom to 3500. WidthSame and
    // HeightSame give b and c the size of a, the first selected, and keep their left or top edge;
    // a is 2000 wide, so b becomes 2000 to 4000. For Center, the midpoint of 1191 and 10716 is
    // 5953.5, so a, which is 2000 wide, gets x = 4953.5.
    for (const auto& x : cases) {
        select(e, { a, b, c });
        // b's draw list is refilled before each command so that it shows whether b was changed. In
        // the Bottom case b already ends at 3500, stays put and keeps its draw list.
        e.setDraw(b);
        const EditResult r = alignSelection(e.doc(), e.ctx(), x.kind, 1191, 10716);
        ASSERT_TRUE(r.ok);
        const Record ra = e.record(a), rb = e.record(b), rc = e.record(c);
        const int k = int(x.kind);
        EXPECT_EQ(ra.x, x.ax) << k;
        EXPECT_EQ(ra.y, x.ay) << k;
        EXPECT_EQ(ra.w, x.aw) << k;
        EXPECT_EQ(ra.h, x.ah) << k;
        EXPECT_EQ(rb.x, x.bx) << k;
        EXPECT_EQ(rb.y, x.by) << k;
        EXPECT_EQ(rb.w, x.bw) << k;
        EXPECT_EQ(rb.h, x.bh) << k;
        EXPECT_EQ(rc.x, x.cx) << k;
        EXPECT_EQ(rc.y, x.cy) << k;
        EXPECT_EQ(rc.w, x.cw) << k;
        EXPECT_EQ(rc.h, x.ch) << k;
        // Only a record that moved is laid out again.
        const bool moved = rb.x != 2000 || rb.y != 3000 || rb.w != 2500 || rb.h != 3500;
        EXPECT_EQ(rb.draw.isEmpty(), moved) << k;
        // The selection outline follows the record.
        EXPECT_EQ(e.ctx().selection.find(b)->x1, rb.x) << k;
        // Back to the start for the next command.
        ASSERT_TRUE(undoCommand(e.doc(), e.ctx()).ok);
        EXPECT_EQ(e.record(b).x, 2000) << k;
    }
    // With an empty selection the command returns Err_SelectFirst, whatever the kind and bounds.
    e.ctx().selection.clear();
    EXPECT_EQ(alignSelection(e.doc(), e.ctx(), AlignKind::Left, 0, 0).message.text,
        QStringLiteral("Err_SelectFirst"));
}

TEST(DistanceSame, EqualGapsOverTheSpanInSelectionOrder)
{
    EditDocument e;
    const int a = e.add(LayerTitle, 100, 1000, 900, 1300); // 300 high
    const int b = e.add(LayerTitle, 200, 1400, 900, 1900); // 500 high
    const int c = e.add(LayerTitle, 300, 2800, 900, 3000); // 200 high
    select(e, { a, b, c });
    // The outer boxes stay and the free space is shared out. The span from 1000 to 3000 is 2000
    // and the heights total 1000, so each of the two gaps gets 500, which puts b at 1300 + 500 =
    // 1800.
    ASSERT_TRUE(DistanceSame(e.doc(), e.ctx()).ok);
    EXPECT_EQ(e.record(a).y, 1000);
    EXPECT_EQ(e.record(a).h, 1300);
    EXPECT_EQ(e.record(b).y, 1800);
    EXPECT_EQ(e.record(b).h, 2300);
    EXPECT_EQ(e.record(c).y, 2800);
    EXPECT_EQ(e.record(c).h, 3000);
    EXPECT_EQ(e.record(b).x, 200); // left and right edges stay

    // A single record has no gap to share, so it is refused.
    select(e, { a });
    EXPECT_EQ(DistanceSame(e.doc(), e.ctx()).message.text, QStringLiteral("Err_SelectFirst"));
}

TEST(SelBarEquallySplit, NotationLinesOnlyWithAnUndoStep)
{
    // expWithEqualBars sets the first comma-separated field to 1 or 0 by the flag, keeps the later
    // fields, and adds empty fields until the list has at least nine commas. So "0,1," becomes
    // "1,1," followed by seven more commas.
    EXPECT_EQ(expWithEqualBars(QStringLiteral("0,1,"), true), QStringLiteral("1,1,,,,,,,,"));
    EXPECT_EQ(expWithEqualBars(QString(), true), QStringLiteral("1,,,,,,,,,"));
    EXPECT_EQ(
        expWithEqualBars(QStringLiteral("1,0,,,,,,,,,keep,"), false), QStringLiteral("0,0,,,,,,,,,keep,"));

    EditDocument e;
    const int line = e.add(LayerNote, 0, 1000, 5000, 1600, QStringLiteral("1 2 3 4 /"));
    const int text = e.add(LayerTitle, 0, 3000, 5000, 3600, QStringLiteral("Title"));
    {
        clsDB& db = e.doc().tempdata();
        db.select(Selection::byBh(line));
        db.setField(QStringLiteral("exp"), QStringLiteral("0,1,"));
        db.Update();
    }
    select(e, { line, text });
    // Only the notation line in the selection changes. The title's exp stays "0,", and one undo
    // step restores the line's "0,1,".
    ASSERT_TRUE(SelBarEquallySplit(e.doc(), e.ctx(), true).ok);
    EXPECT_EQ(e.record(line).exp, QStringLiteral("1,1,,,,,,,,"));
    EXPECT_EQ(e.record(text).exp, QStringLiteral("0,")); // justification of a text is not bars
    ASSERT_TRUE(undoCommand(e.doc(), e.ctx()).ok);
    EXPECT_EQ(e.record(line).exp, QStringLiteral("0,1,"));
}

TEST(LayoutOptions, ToggleSavesTheSettingAndEmptiesTheDrawings)
{
    EditDocument e;
    const int line = e.add(LayerNote, 0, 1000, 5000, 1600);
    e.setDraw(line);
    // The option is read before and after the toggle, so the test holds whichever value the
    // fixture starts with.
    const bool before = layoutOption(e.doc(), LayoutOption::WordAutoWidth);
    ASSERT_TRUE(toggleLayoutOption(e.doc(), e.ctx(), LayoutOption::WordAutoWidth).ok);
    EXPECT_NE(layoutOption(e.doc(), LayoutOption::WordAutoWidth), before);
    EXPECT_TRUE(e.record(line).draw.isEmpty());
    // Reloading from the store shows that the toggled value was written there, not only kept in
    // memory.
    e.doc().loaddata();
    EXPECT_NE(layoutOption(e.doc(), LayoutOption::WordAutoWidth), before); // stored in the header
}
