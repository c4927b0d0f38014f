/*
 * Exercises the clsDB cursor against temporary documents from the store fixture: choosing rows
 * with a Selection, walking them with MoveNext, editing through setField and Update, deleting,
 * adding, refreshing, switching files and nesting transactions. Each test builds a TempDocument,
 * adds rows with addBox or direct cursor writes, then checks which row ids a selection yields and
 * in what order. The helper bhs drains the cursor from wherever it stands, so tests call select
 * again before each read. Several tests open a second clsDB on the same file to show what one
 * cursor sees of another's writes.
 */
#include "store/ClsDB.h"
#include "store_fixture.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tunola;
using tunola::test::addBox;
using tunola::test::TempDocument;

namespace {

// Collects the row id of each row from the current position to end-of-data; it leaves the cursor
// at end-of-data, so a caller must select again before reading further.
QList<int> bhs(clsDB& db)
{
    QList<int> out;
    for (; !db.isEOF(); db.MoveNext())
        out << static_cast<int>(db.currentRowId());
    return out;
}

} // namespace

TEST(ClsDB, CursorWalksAddsAndDeletes)
{
    TempDocument td;
    clsDB& db = td->tempdata();
    // On a fresh document the insertCursor selection is empty, so the cursor starts at end-of-data
    // and a field read there gives an invalid value rather than failing.
    ASSERT_TRUE(db.select(Selection::insertCursor()));
    EXPECT_TRUE(db.isEOF());
    EXPECT_EQ(db.RecordCount(), 0);
    EXPECT_FALSE(db.field(QStringLiteral("datap")).isValid()) << "reading at end-of-data gives null";

    // page(0) later lists b first because its fifth argument, 100, is below the 300 shared by a
    // and c; that tie is broken by record number, giving b, a, c.
    const int a = addBox(td.doc(), 1, 0, 0, 300, 10, 400);
    const int b = addBox(td.doc(), 1, 0, 0, 100, 10, 200);
    const int c = addBox(td.doc(), 1, 0, 0, 300, 10, 400); // same y as a: record-number order
    ASSERT_TRUE(a && b && c);

    ASSERT_TRUE(db.select(Selection::page(0)));
    EXPECT_EQ(db.RecordCount(), 3);
    EXPECT_EQ(bhs(db), (QList<int> { b, a, c }));

    // Delete while walking: the cursor goes on to the row after the deleted one.
    ASSERT_TRUE(db.select(Selection::page(0)));
    // After select the cursor is on b, so one MoveNext puts it on a; after Delete the next
    // MoveNext reaches c, and one more runs off the end and returns false.
    ASSERT_TRUE(db.MoveNext()); // on a
    ASSERT_TRUE(db.Delete());
    EXPECT_EQ(db.RecordCount(), 2);
    ASSERT_TRUE(db.MoveNext());
    EXPECT_EQ(db.currentRowId(), c);
    EXPECT_FALSE(db.MoveNext());
    EXPECT_TRUE(db.isEOF());

    // MoveLast works from end-of-data and lands on c, the last of the two rows left.
    ASSERT_TRUE(db.MoveLast());
    EXPECT_EQ(db.currentRowId(), c);

    // Field changes need Update; moving drops them.
    ASSERT_TRUE(db.select(Selection::byBh(b)));
    // setField changes only the cursor's pending copy: fieldText sees it at once, but the MoveNext
    // below drops it, so reselecting b reads back "r", the value addBox stored.
    EXPECT_TRUE(db.setField(QStringLiteral("datap"), QStringLiteral("changed")));
    EXPECT_EQ(db.fieldText(QStringLiteral("datap")), QStringLiteral("changed"));
    db.MoveNext();
    ASSERT_TRUE(db.select(Selection::byBh(b)));
    EXPECT_EQ(db.fieldText(QStringLiteral("datap")), QStringLiteral("r"));
    EXPECT_TRUE(db.setField(QStringLiteral("DATAP"), QStringLiteral("kept"))) << "names are case-insensitive";
    // Only Update writes the pending change, which is why current() after a fresh select reads
    // "kept".
    EXPECT_TRUE(db.Update());
    ASSERT_TRUE(db.select(Selection::byBh(b)));
    EXPECT_EQ(db.current().datap, QStringLiteral("kept"));
    // An unknown column name is refused with false rather than added.
    EXPECT_FALSE(db.setField(QStringLiteral("nosuchfield"), 1));
}

TEST(ClsDB, RecordsReadByColumnNameWhateverTheTableLayout)
{
    // Older files may order the record columns differently, spell them in other cases or lack
    // some; a record is read by name from each file's own layout, also after switching files.
    TempDocument td;
    // A hand-made file whose mem table has its columns reordered, some in upper case, several
    // missing, and a real 2.6 stored in t.
    const QString odd = td.path(QStringLiteral("odd.dat"));
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(odd.toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                  "CREATE TABLE mem (DATAP TEXT, p INTEGER, bh INTEGER PRIMARY KEY, Y REAL, t INTEGER,"
                  " fb INTEGER, exp TEXT);"
                  "INSERT INTO mem VALUES ('odd', 3, 7, 12.5, 2.6, 1, 'e');",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    // The raw handle is closed before clsDB opens the same file.
    sqlite3_close(raw);

    clsDB db;
    db.setDatabaseName(odd);
    // allRecords on this file yields its single inserted row, which becomes current.
    ASSERT_TRUE(db.select(Selection::allRecords()));
    Record r = db.current();
    EXPECT_EQ(r.bh, 7);
    EXPECT_EQ(r.datap, QStringLiteral("odd"));
    EXPECT_EQ(r.p, 3);
    // 2.6 read into a whole-number field comes back as 3.
    EXPECT_EQ(r.t, 3) << "a real in a whole-number field is rounded";
    EXPECT_FLOAT_EQ(r.y, 12.5f);
    EXPECT_TRUE(r.fb);
    EXPECT_EQ(r.exp, QStringLiteral("e"));
    const Record defaults;
    EXPECT_EQ(r.x, defaults.x) << "a missing column keeps the default";
    EXPECT_EQ(r.fn, defaults.fn);
    EXPECT_EQ(r.draw, defaults.draw);

    // AddNew on the odd file starts a pending row; current() already shows setField's change
    // before Update writes it.
    ASSERT_TRUE(db.AddNew());
    EXPECT_TRUE(db.setField(QStringLiteral("datap"), QStringLiteral("pending")));
    EXPECT_EQ(db.current().datap, QStringLiteral("pending")) << "a change not yet written is read back";
    ASSERT_TRUE(db.Update());

    const int bh = addBox(td.doc(), 1, 4, 10, 20, 30, 40, QStringLiteral("usual"));
    // Pointing the same object at the fixture's usual file must rebuild the column mapping from
    // that file's layout, shown by p, x and datap reading correctly.
    db.setDatabaseName(td->tempdata().databaseName());
    ASSERT_TRUE(db.select(Selection::byBh(bh)));
    r = db.current();
    EXPECT_EQ(r.bh, bh);
    EXPECT_EQ(r.p, 4);
    EXPECT_FLOAT_EQ(r.x, 10.f);
    EXPECT_EQ(r.datap, QStringLiteral("usual"));
}

TEST(ClsDB, MembershipIsFixedWhileOpen)
{
    TempDocument td;
    addBox(td.doc(), 1, 0, 0, 100, 10, 200);
    clsDB& db = td->tempdata();
    // The page(0) selection fixes its row set when select runs.
    ASSERT_TRUE(db.select(Selection::page(0)));
    ASSERT_EQ(db.RecordCount(), 1);

    // Another cursor on the same file adds a row: this selection does not see it.
    clsDB other;
    // A second cursor on the working copy, the same file the document's tempdata cursor uses.
    other.setDatabaseName(td->workingCopy());
    ASSERT_TRUE(other.select(Selection::insertCursor()));
    Record r;
    r.datap = QStringLiteral("later");
    ASSERT_TRUE(other.addRecord(r));
    // The row written by the other cursor does not appear in db's count until a Refresh.
    EXPECT_EQ(db.RecordCount(), 1);
    // Rows added through the cursor itself join it and become current.
    ASSERT_TRUE(db.AddNew());
    ASSERT_TRUE(db.setField(QStringLiteral("p"), 0));
    ASSERT_TRUE(db.Update());
    EXPECT_EQ(db.RecordCount(), 2);
    EXPECT_FALSE(db.isEOF());
    EXPECT_EQ(db.fieldInt(QStringLiteral("p")), 0);
    // Refresh reruns the selection and now also picks up the other cursor's row: 1 original + 1
    // from other + 1 own = 3.
    ASSERT_TRUE(db.Refresh());
    EXPECT_EQ(db.RecordCount(), 3);
}

TEST(ClsDB, RefreshFailsCleanlyAndStaysUsable)
{
    TempDocument td;
    clsDB db;
    // Selecting on a missing file fails, and the check below shows the file is not created as a
    // side effect.
    db.setDatabaseName(td.path(QStringLiteral("missing.lfx")));
    EXPECT_FALSE(db.select(Selection::header()));
    EXPECT_FALSE(QFile::exists(td.path(QStringLiteral("missing.lfx")))) << "a missing file is never created";

    QFile junk(td.path(QStringLiteral("junk.lfx")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' are not a database, so select fails and lastError carries a message.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    db.setDatabaseName(junk.fileName());
    EXPECT_FALSE(db.select(Selection::header()));
    EXPECT_FALSE(db.lastError().isEmpty());

    // Usable afterwards: a good file opens on the same object.
    db.setDatabaseName(td->workingCopy());
    ASSERT_TRUE(db.select(Selection::header()));
    EXPECT_EQ(db.RecordCount(), 1);
    EXPECT_EQ(db.fieldInt(QStringLiteral("jiepai")), 31);

    // Empty name + Refresh closes.
    db.setDatabaseName(QString());
    // With an empty name Refresh returns false and leaves the cursor closed.
    EXPECT_FALSE(db.Refresh());
    EXPECT_FALSE(db.isOpen());
}

TEST(ClsDB, SelectionsMatchTheirRows)
{
    TempDocument td;
    Document& d = td.doc();
    const int title = addBox(d, 0, 0, 100, 100, 500, 200);
    const int note = addBox(d, 1, 0, 100, 1000, 5000, 1300);
    const int word = addBox(d, 2, 0, 0, 1400, 11000, 1600);
    const int group = addBox(d, 4, 1, 0, 0, 10, 10, QStringLiteral("|-7|3|12|"));
    const int page1 = addBox(d, 1, 1, 100, 500, 200, 600);
    clsDB& db = d.tempdata();
    ASSERT_TRUE(db.select(Selection::byBh(title)));
    // The bak text written here is what titleRecords matches, so only title is selected by it.
    db.setField(QStringLiteral("bak"), QStringLiteral("JJ0,BT,title"));
    db.Update();
    ASSERT_TRUE(db.select(Selection::byBh(note)));
    // note gets the note flag and onlyid 12, which noteLinesOnPage and byOnlyId match below.
    db.setField(QStringLiteral("note"), 1);
    db.setField(QStringLiteral("onlyid"), 12);
    db.Update();
    // UpdatePageBar leaves the cursor on the bar-count row it wrote, so currentRowId captures page
    // 0's bar-count row as bc0.
    ASSERT_TRUE(d.UpdatePageBar(0, 4, false));
    const int bc0 = static_cast<int>(db.currentRowId());
    ASSERT_TRUE(d.UpdatePageBar(1, 2, false));

    const auto rows = [&](const Selection& s) {
        EXPECT_TRUE(db.select(s));
        return bhs(db);
    };
    EXPECT_EQ(rows(Selection::titleRecords()), QList<int> { title });
    EXPECT_EQ(rows(Selection::byOnlyId(12)), QList<int> { note });
    EXPECT_EQ(rows(Selection::groupContaining(12)), QList<int> { group });
    // groupContaining matches a whole "|n|" piece of the group's list, so 12 is found in
    // "|-7|3|12|" but 2 is not, although "12" contains the digit.
    EXPECT_EQ(rows(Selection::groupContaining(2)), QList<int> {}) << "\"|2|\" is not inside \"|12|\"";
    // The two rows added with 1 as first and second addBox argument are page1 and page 1's bar
    // count.
    EXPECT_EQ(rows(Selection::layerOnPage(1, 1)).size(), 2); // page1 line and page 1's bar count
    // pageNotBarCount leaves out bc0; the rest come in the order 100, 1000, 1400 of their fourth
    // addBox argument.
    EXPECT_EQ(rows(Selection::pageNotBarCount(0)), (QList<int> { title, note, word }));
    EXPECT_EQ(rows(Selection::barCountOnPage(0)).size(), 1);
    EXPECT_EQ(rows(Selection::barCountBelowPage(1)).size(), 1);
    EXPECT_EQ(rows(Selection::noteLinesOnPage(0)), QList<int> { note });
    EXPECT_EQ(rows(Selection::groups()), QList<int> { group });
    EXPECT_EQ(rows(Selection::noteAndWordLayers()).mid(2, 1), QList<int> { page1 }) << "by y across pages";
    // With a bound of 1000.5, note's 1000 qualifies and sorts before bc0 in descending order; with
    // a bound of exactly 1000 the test is strict and note drops out.
    EXPECT_EQ(rows(Selection::layerOnPageYLess(1, 0, 1000.5)), (QList<int> { note, bc0 }))
        << "by y descending";
    EXPECT_EQ(rows(Selection::layerOnPageYLess(1, 0, 1000)), QList<int> { bc0 });
    // title's 100 equals the bound and is excluded; between 100 and 1400 both ends are excluded,
    // leaving only note at 1000.
    EXPECT_EQ(rows(Selection::pageYGreater(0, 100)), (QList<int> { note, word }));
    EXPECT_EQ(rows(Selection::pageYBetween(0, 100, 1400)), QList<int> { note });
    // The three rows added with second argument 1: group, page1 and page 1's bar count.
    EXPECT_EQ(rows(Selection::pagesFrom(1)).size(), 3);
    // Centre of `note` is (2550, 1150): bounds are inclusive.
    EXPECT_EQ(rows(Selection::centreInRect(0, QRectF(QPointF(2550, 1150), QPointF(3000, 3000)))),
        QList<int> { note });
    // Moving the left edge to 2551 puts note's centre, 2550 = (100 + 5000) / 2, outside.
    EXPECT_EQ(rows(Selection::centreInRect(0, QRectF(QPointF(2551, 0), QPointF(3000, 3000)))), QList<int> {});
    // Descending page order puts a page-1 row first, so field p reads 1, and the document reports
    // pages 0 and 1.
    ASSERT_TRUE(db.select(Selection::allRecords(Selection::Order::ByPageDescending)));
    EXPECT_EQ(db.fieldInt(QStringLiteral("p")), 1);
    EXPECT_EQ(d.pageCount(), 2);
}

TEST(ClsDB, OtherTablesAndWholeSelectionChanges)
{
    TempDocument td;
    clsDB& db = td->tempdata();
    ASSERT_TRUE(db.select(Selection::tracks()));
    // Tracks are added out of order so the sorted read below shows tracks() orders by field t.
    for (int t : { 2, 0, 1 }) {
        ASSERT_TRUE(db.AddNew());
        db.setField(QStringLiteral("t"), t);
        db.setField(QStringLiteral("n"), QStringLiteral("Piano %1").arg(t));
        db.setField(QStringLiteral("q"), t);
        ASSERT_TRUE(db.Update());
    }
    ASSERT_TRUE(db.select(Selection::tracks()));
    QList<int> order;
    for (; !db.isEOF(); db.MoveNext())
        order << db.fieldInt(QStringLiteral("t"));
    EXPECT_EQ(order, (QList<int> { 0, 1, 2 }));
    ASSERT_TRUE(db.select(Selection::trackByT(1)));
    EXPECT_EQ(db.fieldText(QStringLiteral("n")), QStringLiteral("Piano 1"));

    // The playlist field name is used exactly as the table spells it; templates() afterwards holds
    // one row.
    ASSERT_TRUE(db.select(Selection::playlist()));
    ASSERT_TRUE(db.AddNew());
    EXPECT_TRUE(db.setField(QStringLiteral("音块"), QStringLiteral("A")));
    ASSERT_TRUE(db.Update());
    ASSERT_TRUE(db.select(Selection::templates()));
    EXPECT_EQ(db.RecordCount(), 1);

    for (int i = 0; i < 3; ++i)
        addBox(td.doc(), 1, 0, 0, 100.f * i, 10, 100.f * i + 50);
    ASSERT_TRUE(db.select(Selection::page(0)));
    // Fills the draw field of every page-0 row so ClearNotePart(-1) has something to empty.
    for (; !db.isEOF(); db.MoveNext()) {
        db.setField(QStringLiteral("draw"), QStringLiteral("cached"));
        db.Update();
    }
    EXPECT_TRUE(td->ClearNotePart(-1));
    ASSERT_TRUE(db.select(Selection::page(0)));
    for (; !db.isEOF(); db.MoveNext())
        EXPECT_TRUE(db.fieldText(QStringLiteral("draw")).isEmpty());
    // cleardata(1, 0) removes all three rows, leaving page 0 empty.
    EXPECT_TRUE(td->cleardata(1, 0));
    ASSERT_TRUE(db.select(Selection::page(0)));
    EXPECT_EQ(db.RecordCount(), 0);
}

TEST(ClsDB, TransactionsNestAndRollBack)
{
    TempDocument td;
    clsDB& db = td->tempdata();
    // Reselects each time because a selection's row set is fixed when select runs.
    const auto count = [&] {
        db.select(Selection::allRecords());
        return db.RecordCount();
    };
    {
        // Transaction objects nest on one cursor: the inner commit only counts down, and the outer
        // one leaving scope uncommitted rolls back the box added inside, so the count returns to
        // 0.
        clsDB::Transaction outer(db);
        ASSERT_TRUE(outer.active());
        {
            clsDB::Transaction inner(db);
            addBox(td.doc(), 0, 0, 0, 0, 1, 1);
            EXPECT_TRUE(inner.commit()) << "an inner commit only counts down";
        }
        EXPECT_EQ(count(), 1);
        // outer goes out of scope without commit: everything is rolled back
    }
    EXPECT_EQ(count(), 0);

    ASSERT_TRUE(db.beginTransaction());
    addBox(td.doc(), 0, 0, 0, 0, 1, 1);
    // vacuumInto refuses while a transaction is open, and commit after the last one closes returns
    // false.
    EXPECT_FALSE(db.vacuumInto(td.path(QStringLiteral("copy.lfx")))) << "no compacted copy mid-transaction";
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(db.commit()) << "nothing left to commit";

    const QString copy = td.path(QStringLiteral("copy.lfx"));
    ASSERT_TRUE(db.vacuumInto(copy));
    // A second vacuumInto to the same path fails because the file exists; the copy opens on a
    // fresh cursor with the one committed row.
    EXPECT_FALSE(db.vacuumInto(copy)) << "never over an existing file";
    clsDB other;
    other.setDatabaseName(copy);
    ASSERT_TRUE(other.select(Selection::allRecords()));
    EXPECT_EQ(other.RecordCount(), 1);
}
