/*
 * Checks the insert commands against one edit document from the test fixture. Each command gets
 * the document, its edit context and an InsertPlace, and returns an EditResult whose record number
 * the test reads back. The tests also check the selection left in the context and what undoCommand
 * restores. Marks, tuplet slurs, dynamics, key signs, pictures and page numbers are covered, along
 * with the inputs each must refuse by an error key without adding records.
 */
#include "edit/InsertCommands.h"
#include "edit/UndoCommands.h"
#include "edit_fixture.h"
#include "render/Marks.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace tunola;
using tunola::test::EditDocument;

namespace {

// Every insert here is placed through this helper, so all share one font name and differ only in
// the point.
InsertPlace at(double x, double y) { return { QPointF(x, y), QStringLiteral("DejaVu Sans") }; }

// Reads back every record the document's temp database selects as a page number; when the select
// finds nothing the list comes back empty.
QList<Record> pageNumbers(Document& doc)
{
    QList<Record> out;
    clsDB& db = doc.tempdata();
    if (db.select(Selection::pageNumbers()))
        for (; !db.isEOF(); db.MoveNext())
            out << db.current();
    // Sorted by page so index 0 is the lowest numbered page, whatever order the database returns;
    // the checks below rely on that.
    std::sort(out.begin(), out.end(), [](const Record& a, const Record& b) { return a.p < b.p; });
    return out;
}

} // namespace

TEST(InsertMark, LandsAtThePressSelectedAndUndoes)
{
    EditDocument e;
    e.doc().CurPage = 0;
    const struct {
        const char* text;
        float w, h, fs;
    } cases[] = {
        { ">jianqiang", 1500, 105, 10 },
        { ">jianruo2", 1500, 255, 10 },
        { ">pdlyx1", 1500, 105, 10 },
        { ">zpkh", 300, 1500, 16 },
        { ">BLX2", 200, 1500, 10 },
    };
    // Each case is inserted, checked and undone before the next, so every case lands exactly on
    // (2000, 3000) rather than beside an earlier copy.
    for (const auto& c : cases) {
        const EditResult r = insertMark(e.doc(), e.ctx(), QString::fromLatin1(c.text), at(2000, 3000));
        ASSERT_TRUE(r.ok) << c.text;
        const Record m = e.record(r.record);
        EXPECT_EQ(m.datap, QString::fromLatin1(c.text));
        EXPECT_EQ(m.t, LayerMore);
        EXPECT_EQ(m.x, 2000);
        EXPECT_EQ(m.y, 3000);
        // Size is checked as the far corner's offset from the origin; for ">zpkh" that is 300 wide
        // and 1500 high.
        EXPECT_EQ(m.w - m.x, c.w) << c.text;
        EXPECT_EQ(m.h - m.y, c.h) << c.text;
        EXPECT_EQ(m.fs, c.fs) << c.text;
        EXPECT_EQ(e.ctx().selection.records(), QList<int> { r.record });
        ASSERT_TRUE(undoCommand(e.doc(), e.ctx()).ok);
        EXPECT_FALSE(e.exists(r.record)) << c.text;
    }
    // The name ">nothing" is refused: insertMark's ok is false for it.
    EXPECT_FALSE(insertMark(e.doc(), e.ctx(), QStringLiteral(">nothing"), at(0, 0)).ok);
}

TEST(InsertMark, ASecondInsertWithoutANewClickStandsBesideTheFirst)
{
    EditDocument e;
    // Three crescendos and a dynamic, all asked for at the same place.
    const int a = insertMark(e.doc(), e.ctx(), QStringLiteral(">jianqiang"), at(2000, 3000)).record;
    const int b = insertMark(e.doc(), e.ctx(), QStringLiteral(">jianqiang"), at(2000, 3000)).record;
    const int c = insertMark(e.doc(), e.ctx(), QStringLiteral(">jianqiang"), at(2000, 3000)).record;
    const int d = insertMark(e.doc(), e.ctx(), QStringLiteral(">jianruo"), at(2000, 3000)).record;
    // A record number of zero counts as a failed insert, so all four must be nonzero.
    ASSERT_TRUE(a && b && c && d);
    const Record ra = e.record(a), rb = e.record(b), rc = e.record(c), rd = e.record(d);
    EXPECT_EQ(QPointF(ra.x, ra.y), QPointF(2000, 3000));
    EXPECT_NE(QPointF(rb.x, rb.y), QPointF(ra.x, ra.y));
    EXPECT_NE(QPointF(rc.x, rc.y), QPointF(ra.x, ra.y));
    EXPECT_NE(QPointF(rc.x, rc.y), QPointF(rb.x, rb.y));
    EXPECT_EQ(rb.width(), ra.width()); // moved, not changed
    // The one offset is the one selected, ready to be dragged into place.
    EXPECT_EQ(e.ctx().selection.records(), QList<int> { d });
    // A different mark may share the place: it is not hidden by an identical one.
    EXPECT_EQ(QPointF(rd.x, rd.y), QPointF(2000, 3000));
    const int f1 = insertDynamic(e.doc(), e.ctx(), QStringLiteral("f"), at(500, 500)).record;
    const int f2 = insertDynamic(e.doc(), e.ctx(), QStringLiteral("f"), at(500, 500)).record;
    // Dynamics follow the same rule: the second "f" at (500, 500) is shifted along x.
    EXPECT_NE(e.record(f1).x, e.record(f2).x);
}

TEST(InsertMark, TupletSlurDynamicsAndKeySign)
{
    EditDocument e;
    // Count 3 and size 20: the count ends up in bak as "DLY3" and the size in fs.
    const EditResult slur = insertTupletSlur(e.doc(), e.ctx(), 3, 20, at(100, 200));
    ASSERT_TRUE(slur.ok);
    EXPECT_EQ(e.record(slur.record).bak, QStringLiteral("DLY3"));
    EXPECT_EQ(e.record(slur.record).fs, 20);
    EXPECT_EQ(e.record(slur.record).datap, QStringLiteral(">lianyinxian1"));
    // A count of 0 is refused with the Err_InputInvalid key.
    EXPECT_EQ(
        insertTupletSlur(e.doc(), e.ctx(), 0, 20, at(0, 0)).message.text, QStringLiteral("Err_InputInvalid"));

    const EditResult mf = insertDynamic(e.doc(), e.ctx(), QStringLiteral("mf"), at(100, 900));
    ASSERT_TRUE(mf.ok);
    EXPECT_EQ(e.record(mf.record).datap, QStringLiteral("e"));
    EXPECT_EQ(e.record(mf.record).fn, QStringLiteral("LFSS2"));
    EXPECT_EQ(e.record(mf.record).fs, 14);

    // keySignText(11) yields "1=-G", and the key sign goes into the title layer, not LayerMore
    // like the marks.
    const EditResult key = insertKeySign(e.doc(), e.ctx(), keySignText(11), at(300, 400));
    ASSERT_TRUE(key.ok);
    EXPECT_EQ(e.record(key.record).datap, QStringLiteral("1=-G"));
    EXPECT_EQ(e.record(key.record).t, LayerTitle);
    EXPECT_EQ(e.record(key.record).fn, QStringLiteral("LFss_A"));
}

TEST(InsertPicture, ProportionsFromTheFileAndNothingForABadOne)
{
    EditDocument e;
    const QString file = e.folder() + QStringLiteral("/wide.png");
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(file));
    const EditResult r = insertPicture(e.doc(), e.ctx(), file, QStringLiteral("img3"),
        QStringLiteral("wide.png"), 32, QStringLiteral("Sans"), at(600, 700));
    ASSERT_TRUE(r.ok);
    const Record p = e.record(r.record);
    EXPECT_EQ(p.datap, QStringLiteral(">img3wide.png"));
    EXPECT_EQ(p.bak, QStringLiteral("DQY"));
    // Width 32 is asked for and the 40 by 20 file's 2:1 proportion gives height 16; both are
    // stored times 15: 480 by 240.
    EXPECT_EQ(p.w - p.x, 32 * 15);
    EXPECT_EQ(p.h - p.y, 16 * 15);

    // Counting LayerMore records before and after shows a failed load leaves no record behind.
    const int before = e.countLayer(LayerMore);
    const EditResult bad = insertPicture(e.doc(), e.ctx(), e.folder() + QStringLiteral("/missing.png"),
        QStringLiteral("img1"), QStringLiteral("x"), 32, QStringLiteral("Sans"), at(0, 0));
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.message.text, QStringLiteral("Err_PicLoadFail"));
    EXPECT_EQ(e.countLayer(LayerMore), before);
}

TEST(InsertPageNumbers, EveryNumberedPageOnceWithOddAndEvenPlaces)
{
    EditDocument e;
    // Three pages in use.
    e.add(LayerNote, 0, 1000, 100, 1500);
    // Only the second note record is put on page 2; with the first on page 0, pageCount() reports
    // 3.
    const int last = e.add(LayerNote, 0, 1000, 100, 1500);
    {
        clsDB& db = e.doc().tempdata();
        db.select(Selection::byBh(last));
        db.setField(QStringLiteral("p"), 2);
        db.Update();
    }
    ASSERT_EQ(e.doc().pageCount(), 3);
    PageNumberSettings s
        = defaultPageNumbers(e.doc(), QStringLiteral("DejaVu Sans"), QStringLiteral("- %page% -"));
    s.startPage = 0; // the first page carries no number
    s.odd = { 0, 0, 100, 50 }; // top left corner at (100, 50) px
    s.even = { 2, 2, 500, 900 }; // bottom right corner at (500, 900) px
    ASSERT_TRUE(insertPageNumbers(e.doc(), e.ctx(), s).ok);
    QList<Record> numbers = pageNumbers(e.doc());
    ASSERT_EQ(numbers.size(), 2);
    // The odd place is a top-left corner at (100, 50) px, so the number sits at 100 × 15 + 1 =
    // 1501 and 50 × 15 + 1 = 751.
    EXPECT_EQ(numbers[0].p, 1); // number 1: odd
    EXPECT_EQ(numbers[0].x, 1501);
    EXPECT_EQ(numbers[0].y, 751);
    EXPECT_EQ(numbers[0].datap, QStringLiteral("- %page% -"));
    EXPECT_EQ(numbers[0].t, LayerTitle);
    EXPECT_EQ(numbers[1].p, 2); // number 2: even, the number as shown ends at the point
    const QSizeF two
        = Document::measureText(QStringLiteral("- 2 -"), QStringLiteral("DejaVu Sans"), 11, false, false);
    // The even place is bottom-right at (500, 900) px: adding the measured size of "- 2 -" at size
    // 11 reaches 500 × 15 + 1 = 7501 and 900 × 15 + 1 = 13501.
    EXPECT_NEAR(numbers[1].x + two.width(), 7501, 0.01);
    EXPECT_NEAR(numbers[1].y + two.height(), 13501, 0.01);
    EXPECT_EQ(e.doc().settings().firstPageNumber, 0);

    // Again from 1: the old numbers are replaced, not doubled.
    s.startPage = 1;
    ASSERT_TRUE(insertPageNumbers(e.doc(), e.ctx(), s).ok);
    EXPECT_EQ(pageNumbers(e.doc()).size(), 3);
    // Undo takes the whole replacement back in one step, returning to the first run's two numbers.
    ASSERT_TRUE(undoCommand(e.doc(), e.ctx()).ok);
    EXPECT_EQ(pageNumbers(e.doc()).size(), 2);

    s.text = QStringLiteral("page");
    // "page" lacks the %page% token and is refused.
    EXPECT_EQ(insertPageNumbers(e.doc(), e.ctx(), s).message.text, QStringLiteral("Err_InputInvalid"));
}
