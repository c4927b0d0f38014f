/*
 * Tests Document over a temporary store: reading its header and identity counter, SaveOpt, where
 * addSomething2 places text, grouping and ungrouping, bar-count records and the running totals
 * before each page, saving, and refusing files it cannot read. recordOf moves the document onto a
 * record and returns the tempdata cursor's copy, failing the test when moveto does not report 1.
 * Many checks reload with loaddata or reopen with a second Document to prove values reached the
 * file.
 */
#include "store/Document.h"
#include "store/EmptyDocument.h"
#include "store/Numbers.h"
#include "store_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tunola;
using tunola::test::addBox;
using tunola::test::TempDocument;

namespace {

Record recordOf(Document& d, int bh)
{
    // moveto positions the tempdata cursor, which is why the record is read from there.
    EXPECT_EQ(d.moveto(bh), 1);
    return d.tempdata().current();
}

} // namespace

TEST(Document, NewDocumentReadsItsHeader)
{
    TempDocument td;
    EXPECT_EQ(td->picw(), kEmptyPageWidth);
    EXPECT_EQ(td->pich(), kEmptyPageHeight);
    EXPECT_EQ(td->title(), QStringLiteral("Title"));
    EXPECT_EQ(td->nextOnlyId(), 1);
    // With the counter at 1, allocateOnlyId hands out 2; SaveOnlyID writes it, so after loaddata
    // nextOnlyId reads 2.
    EXPECT_EQ(td->allocateOnlyId(), 2) << "the first identity after a counter of 1 is 2";
    EXPECT_TRUE(td->SaveOnlyID());
    ASSERT_TRUE(td->loaddata());
    EXPECT_EQ(td->nextOnlyId(), 2);
    // Frame from the A4 page: 10 % / 90 % of 11907 twips.
    EXPECT_EQ(td->settings().frameLeft, 1191);
    EXPECT_EQ(td->settings().frameRight, 10716);
    EXPECT_EQ(td->settings().leftMarginMm, 21);
}

TEST(Document, SaveOptWritesSettingsAndEmptiesDrawCaches)
{
    TempDocument td;
    const int bh = addBox(td.doc(), 1, 0, 0, 0, 10, 10);
    td->tempdata().select(Selection::byBh(bh));
    // A draw cache value that SaveOpt must empty.
    td->tempdata().setField(QStringLiteral("draw"), QStringLiteral("cached"));
    td->tempdata().Update();

    td->settings().wsAutoAlign = true;
    td->settings().bnFontSize = 10;
    td->settings().leftMarginMm = 20;
    td->settings().arc2Flat = false;
    ASSERT_TRUE(td->SaveOpt());
    EXPECT_TRUE(recordOf(td.doc(), bh).draw.isEmpty());

    ASSERT_TRUE(td->loaddata());
    EXPECT_TRUE(td->settings().wsAutoAlign);
    EXPECT_EQ(td->settings().bnFontSize, 10);
    EXPECT_FALSE(td->settings().arc2Flat);
    // The frame is reset from the page on every load, whatever SaveOpt wrote.
    EXPECT_EQ(td->settings().leftMarginMm, 21);
    td->tempdata().select(Selection::header());
    const QStringList ver = td->tempdata().fieldText(QStringLiteral("ver")).split(u';');
    EXPECT_EQ(ver.value(0), QStringLiteral("6.2"));
    EXPECT_EQ(ver.value(2), QStringLiteral("1134")) << "20 mm x 56.7";
}

TEST(Document, AddSomething2PlacesByEdges)
{
    TempDocument td;
    Document& d = td.doc();
    // Empty text returns 0 and adds no record.
    EXPECT_EQ(
        d.addSomething2(QString(), QStringLiteral("Sans"), 11, false, false, 10, 10, 0, 0, 0, 0, {}, {}), 0)
        << "empty text inserts nothing";

    const QSizeF extent
        = Document::measureText(QStringLiteral("Song"), QStringLiteral("Sans"), 20, false, false);
    ASSERT_GT(extent.width(), 0);
    ASSERT_GT(extent.height(), 0);

    struct Case {
        float x, y, w, h;
        float wantX, wantY, wantWidth, wantHeight;
    };
    const float ew = static_cast<float>(extent.width()), eh = static_cast<float>(extent.height());
    // A width or height of 0 grows to the measured text extent; x = -1 centres, giving (page width
    // − 9000) / 2; any other negative x is a right edge, so -3000 with width 1000 gives x = 2000;
    // y works the same way, -5000 with height 1000 giving 4000.
    const Case cases[] = {
        { 500, 700, 0, 0, 500, 700, ew, eh }, // raised to the text's extent
        { 500, 700, 9000, 2000, 500, 700, 9000, 2000 }, // larger boxes are kept
        { -1, 700, 9000, 0, (kEmptyPageWidth - 9000) / 2, 700, 9000, eh }, // centred
        { -3000, 700, 1000, 0, 2000, 700, 1000, eh }, // right edge at 3000
        { 500, -1, 0, 1000, 500, (kEmptyPageHeight - 1000) / 2, ew, 1000 },
        { 500, -5000, 0, 1000, 500, 4000, ew, 1000 }, // bottom edge at 5000
    };
    for (const Case& c : cases) {
        const int bh = d.addSomething2(QStringLiteral("Song"), QStringLiteral("Sans"), 20, false, false, c.x,
            c.y, c.w, c.h, 0, 0, QStringLiteral("YM"), QStringLiteral("0,"), 0x0000FF);
        ASSERT_GT(bh, 0);
        const Record r = recordOf(d, bh);
        SCOPED_TRACE(testing::Message() << "x=" << c.x << " y=" << c.y);
        EXPECT_FLOAT_EQ(r.x, c.wantX);
        EXPECT_FLOAT_EQ(r.y, c.wantY);
        EXPECT_NEAR(r.width(), c.wantWidth, 0.01);
        EXPECT_NEAR(r.height(), c.wantHeight, 0.01);
        EXPECT_FALSE(r.note);
        EXPECT_EQ(r.fc, 0x0000FF);
        EXPECT_EQ(r.bak, QStringLiteral("YM"));
    }
}

TEST(Document, MakeGroupFlattensAndDelGroupReleases)
{
    TempDocument td;
    Document& d = td.doc();
    const int a = addBox(d, 1, 0, 1000, 1000, 3000, 1500);
    const int b = addBox(d, 3, 0, 500, 2000, 1500, 2500);
    // a and b get identities 2 and 3 from the counter, the group -4 and the list "|-4|2|3|"; its
    // rectangle spans left 500 and bottom 2500 from b, top 1000 and right 3000 from a.
    const int g1 = d.MakeGroup({ a, b });
    ASSERT_GT(g1, 0);
    const Record group1 = recordOf(d, g1);
    const int ida = recordOf(d, a).onlyid, idb = recordOf(d, b).onlyid;
    EXPECT_EQ(ida, 2);
    EXPECT_EQ(idb, 3);
    EXPECT_EQ(group1.onlyid, -4);
    EXPECT_EQ(group1.datap, QStringLiteral("|-4|2|3|"));
    EXPECT_EQ(group1.t, LayerGroup);
    EXPECT_EQ(QRectF(QPointF(group1.x, group1.y), QPointF(group1.w, group1.h)),
        QRectF(QPointF(500, 1000), QPointF(3000, 2500)));
    EXPECT_EQ(d.groupListOf(idb), group1.datap);

    // A group plus two plain records, one of them a lyric line (it does not widen the group).
    const int c = addBox(d, 1, 0, 4000, 100, 5000, 300);
    const int lyric = addBox(d, 2, 0, 0, 3000, 11000, 3300);
    // Grouping g1 again nests its whole list inside the new one; c and lyric take identities 5 and
    // 6, the group -7, and g1's record is removed.
    const int g2 = d.MakeGroup({ g1, c, lyric });
    ASSERT_GT(g2, 0);
    EXPECT_EQ(d.moveto(g1), 0) << "the old group record is gone";
    const Record group2 = recordOf(d, g2);
    EXPECT_EQ(group2.datap, QStringLiteral("|-7||-4|2|3||5|6|"));
    EXPECT_EQ(group2.onlyid, -7);
    // Horizontally the group keeps 500 to 5000 although lyric spans 0 to 11000; lyric still sets
    // the bottom, 3300.
    EXPECT_EQ(QRectF(QPointF(group2.x, group2.y), QPointF(group2.w, group2.h)),
        QRectF(QPointF(500, 100), QPointF(5000, 3300)));
    EXPECT_EQ(recordOf(d, a).onlyid, 2) << "old members keep their identities";

    d.SaveOnlyID();
    ASSERT_TRUE(d.loaddata());
    // The counter, now at 7, is written by SaveOnlyID and read again by loaddata.
    EXPECT_EQ(d.nextOnlyId(), 7) << "identities survive a reload";

    // Only g2 is a group record, so 1 is returned; every member, nested ones included, gets onlyid
    // 0.
    EXPECT_EQ(d.DelGroup({ g2, a }), 1) << "only group records are ungrouped";
    EXPECT_EQ(d.moveto(g2), 0);
    for (int bh : { a, b, c, lyric })
        EXPECT_EQ(recordOf(d, bh).onlyid, 0);
    // An empty list or an unknown record makes no group and returns 0.
    EXPECT_EQ(d.MakeGroup({}), 0);
    EXPECT_EQ(d.MakeGroup({ 9999 }), 0);
}

TEST(Document, BarCountRecords)
{
    TempDocument td;
    Document& d = td.doc();
    d.settings().bnFontName = QStringLiteral("Serif");
    d.settings().bnFontSize = 9;
    ASSERT_TRUE(d.UpdatePageBar(0, 8, false));
    ASSERT_TRUE(d.UpdatePageBar(1, 5, true));
    ASSERT_TRUE(d.UpdatePageBar(2, 3, false));
    d.settings().bnFontSize = 12;
    // A count of -1 keeps page 1's count of 5 while the style is rewritten with size 12.
    ASSERT_TRUE(d.UpdatePageBar(1, -1, false)); // keeps the count, rewrites style

    d.tempdata().select(Selection::noteBarCountOnPage(1));
    ASSERT_EQ(d.tempdata().RecordCount(), 1);
    // The stored text starts with the count; readBarCount on "7" shows items missing after it read
    // as -1 and false.
    EXPECT_EQ(d.tempdata().fieldText(QStringLiteral("datap")), QStringLiteral("5,-1,0,"));
    EXPECT_EQ(d.tempdata().fieldText(QStringLiteral("bak")), QStringLiteral("BC"));

    const PageBars bars = d.GetCurBars(2);
    // barsBefore for page 2 sums pages 0 and 1, 8 + 5 = 13, with the font used when page 2's
    // record was written.
    EXPECT_EQ(bars.barsBefore, 13);
    EXPECT_EQ(bars.fontName, QStringLiteral("Serif"));
    EXPECT_EQ(bars.fontSize, 9);
    EXPECT_EQ(d.GetCurBars(1).fontSize, 12);
    EXPECT_EQ(d.GetCurBars(0).barsBefore, 0);

    const BarCountInfo info = Document::readBarCount(QStringLiteral("7"));
    EXPECT_EQ(info.count, 7);
    EXPECT_EQ(info.second, -1);
    EXPECT_FALSE(info.border);
}

TEST(Document, BarsBeforeAPageFollowEveryChangeOfTheCounts)
{
    // The running counts are kept between calls; each way a count can change must show.
    TempDocument td;
    Document& d = td.doc();
    // Four pages of 5 bars give page 3 a total of 15; each step below starts from the state the
    // previous one left.
    for (int p = 0; p < 4; ++p)
        ASSERT_TRUE(d.UpdatePageBar(p, 5, false));
    EXPECT_EQ(d.GetCurBars(3).barsBefore, 15);

    const auto setCount = [](clsDB& db, int page, const QString& datap) {
        ASSERT_TRUE(db.select(Selection::barCountOnPage(page)));
        ASSERT_FALSE(db.isEOF());
        db.setField(QStringLiteral("datap"), datap);
        ASSERT_TRUE(db.Update());
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        int page;
        int want;
    };
    // Worked totals: page 1 to 7 gives 5+7+5 = 17 and page 4 adds 5 for 22; page 0 to 2 gives
    // 2+7+5 = 14; page 2 to 0 through memdata gives 9; the rollback must restore 9; deleting page
    // 1 leaves 2+0 = 2; page 300 sees 2+0+5+4 = 11.
    const Step steps[] = {
        { "rewritten by UpdatePageBar", [&] { d.UpdatePageBar(1, 7, false); }, 3, 17 },
        { "pages after the changed one", [] {}, 4, 22 },
        { "written straight through the cursor",
            [&] { setCount(d.tempdata(), 0, QStringLiteral("2,-1,0,")); }, 3, 14 },
        { "written through the second cursor", [&] { setCount(d.memdata(), 2, QStringLiteral("0,-1,0,")); },
            3, 9 },
        { "rolled back",
            [&] {
                d.tempdata().beginTransaction();
                d.UpdatePageBar(0, 100, false);
                d.tempdata().rollback();
            },
            3, 9 },
        { "deleted", [&] { d.cleardata(Selection::barCountOnPage(1)); }, 3, 2 },
        { "added on a page far on", [&] { d.UpdatePageBar(300, 4, false); }, 301, 11 },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        EXPECT_EQ(d.GetCurBars(s.page).barsBefore, s.want);
    }
}

TEST(Document, SaveIsAtomicAndReopens)
{
    TempDocument td;
    Document& d = td.doc();
    const int bh = addBox(d, 0, 0, 100, 200, 300, 400, QStringLiteral("first"));
    const QString target = td.path(QStringLiteral("song.lfx"));
    // After a successful save the cursor is put back on the record it was on.
    ASSERT_TRUE(d.save(target).ok);
    EXPECT_EQ(d.tempdata().currentRowId(), bh) << "the cursor is back on its record";

    // A failing save (the target's folder is gone) leaves no file and reports failure.
    const StoreResult bad = d.save(td.path(QStringLiteral("no/such/folder/x.lfx")));
    EXPECT_FALSE(bad.ok);

    // A save that fails half-way must not touch the old file: make the folder read-only so no
    // temporary file can be created beside the target.
    d.tempdata().select(Selection::byBh(bh));
    d.tempdata().setField(QStringLiteral("datap"), QStringLiteral("second"));
    d.tempdata().Update();
    // A read-only folder blocks the temporary file beside the target, so the save must fail
    // without touching song.lfx; a process with effective uid 0 can still write, so the checks are
    // skipped there.
    QFile::setPermissions(td.folder(), QFile::ReadOwner | QFile::ExeOwner);
    const StoreResult denied = d.save(target);
    QFile::setPermissions(td.folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (::geteuid() != 0) { // root writes anyway
        EXPECT_FALSE(denied.ok);
    }

    Document other(td.folder(), 1, td.emptyDocument());
    // A second Document reopens the target: it holds bh with the first text, 1.tmp is present in
    // the folder, and no hidden ".song.lfx.*" temporary is left.
    ASSERT_TRUE(other.openFile(target).ok);
    ASSERT_EQ(other.moveto(bh), 1);
    if (::geteuid() != 0)
        EXPECT_EQ(other.tempdata().current().datap, QStringLiteral("first"));
    EXPECT_TRUE(QFileInfo::exists(td.path(QStringLiteral("1.tmp"))));
    const QStringList leftovers
        = QDir(td.folder()).entryList({ QStringLiteral(".song.lfx.*") }, QDir::Hidden | QDir::Files);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(u' ').toStdString();
}

TEST(Document, SaveFailureAfterWritingKeepsOldFile)
{
    // The compacted copy cannot be written while a transaction is open: the save fails after the
    // header update, and the old file must be byte-for-byte what it was.
    TempDocument td;
    Document& d = td.doc();
    addBox(d, 0, 0, 100, 200, 300, 400, QStringLiteral("old"));
    const QString target = td.path(QStringLiteral("keep.lfx"));
    ASSERT_TRUE(d.save(target).ok);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    addBox(d, 0, 0, 100, 200, 300, 400, QStringLiteral("new"));
    // With a transaction open the compacted copy cannot be made, so save fails after its header
    // update; the bytes compare shows the old file untouched.
    ASSERT_TRUE(d.tempdata().beginTransaction());
    EXPECT_FALSE(d.save(target).ok);
    d.tempdata().rollback();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST(Document, OpenRefusesWhatItCannotRead)
{
    TempDocument td;
    // Builds a one-record saved file whose header ver text is replaced by the given one.
    const auto makeWithVersion = [&](const QString& name, const QString& ver) {
        Document src(td.folder(), 10, td.emptyDocument());
        EXPECT_TRUE(src.createNew().ok);
        addBox(src, 0, 0, 0, 0, 10, 10);
        src.tempdata().select(Selection::header());
        src.tempdata().setField(QStringLiteral("ver"), ver);
        src.tempdata().Update();
        EXPECT_TRUE(src.save(td.path(name)).ok);
        return td.path(name);
    };
    struct Case {
        QString ver;
        bool opens;
    };
    // "6.2;" and "4.0;" open; "6.3;True;", non-numeric and empty ver texts are refused.
    const Case cases[] = {
        { QStringLiteral("6.2;"), true },
        { QStringLiteral("4.0;"), true },
        { QStringLiteral("6.3;True;"), false },
        { QStringLiteral("abc;"), false },
        { QString(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ver.toStdString());
        Document d(td.folder(), 2, td.emptyDocument());
        const StoreResult r = d.openFile(makeWithVersion(QStringLiteral("v.lfx"), c.ver));
        EXPECT_EQ(r.ok, c.opens) << r.message.toStdString();
        // Refused documents stay open, empty.
        d.tempdata().select(Selection::allRecords());
        EXPECT_EQ(d.tempdata().RecordCount(), c.opens ? 1 : 0);
        EXPECT_EQ(d.picw(), kEmptyPageWidth);
    }

    QFile junk(td.path(QStringLiteral("junk.lfx")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Text that begins like an SQLite header but holds nothing else, followed by an absent path;
    // both opens fail.
    junk.write("SQLite format 3");
    junk.close();
    Document d(td.folder(), 3, td.emptyDocument());
    EXPECT_FALSE(d.openFile(junk.fileName()).ok);
    EXPECT_FALSE(d.openFile(td.path(QStringLiteral("absent.lfx"))).ok);

    // The conversion hook replaces the default check.
    d.setConverter([](const QString&, const QString&) { return StoreResult::failure(QStringLiteral("no")); });
    EXPECT_FALSE(d.openFile(makeWithVersion(QStringLiteral("w.lfx"), QStringLiteral("6.2;"))).ok);
}
