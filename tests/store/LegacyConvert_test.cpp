// Rebuilding documents of older format versions: each fixture is an old document written with SQL
// in the shape that version had (older ones lack columns and tables).
#include "store_fixture.h"

#include "store/DocSettings.h"
#include "store/EmptyDocument.h"
#include "store/LegacyConvert.h"
#include "store/Numbers.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tunola::test {
namespace {

    // Runs SQL on a new database file.
    void writeDatabase(const QString& path, const QString& sql)
    {
        // sqlite3_open would reuse a file left by an earlier call, and the CREATE TABLE statements
        // would then fail on tables that already exist, so the path is cleared first.
        QFile::remove(path);
        sqlite3* db = nullptr;
        // ASSERT_EQ in a void helper returns from this helper only; the calling test carries on
        // and fails later on the missing file.
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        char* err = nullptr;
        // Fixtures are thrown away: no statement needs to wait for the disk.
        sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        // sqlite3_exec runs the semicolon-separated statements in order and stops at the first
        // that fails, leaving its message in err.
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
        // EXPECT rather than ASSERT, so err is freed and the handle closed even when the SQL
        // fails; err stays null on success, hence the empty fallback.
        EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }

    // SHA-256 of the whole file, used to show that a file is unchanged or equal to another; a file
    // that cannot be opened gives an empty array, so two such files compare equal.
    QByteArray digest(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    // Height of the digit 1 in font fn at size fs, with both flags false. The 4.0 test builds its
    // expected spacing item from it, so the expectation follows whatever measureText returns here.
    double digitHeight(const QString& fn, double fs)
    {
        return Document::measureText(QStringLiteral("1"), fn, fs, false, false).height();
    }

    // Header and records of the oldest form: no identity counter, no flags, no angle, no templates.
    const char* const kVersion40 = R"sql(
CREATE TABLE header (name TEXT, jiepai INTEGER, diao INTEGER, speed INTEGER, copyright TEXT,
  picw REAL, pich REAL, sign TEXT, ver TEXT);
CREATE TABLE mem (bh INTEGER PRIMARY KEY AUTOINCREMENT, t INTEGER, p INTEGER, x REAL, y REAL,
  w REAL, h REAL, fn TEXT, fs REAL, fc INTEGER, fb INTEGER, fi INTEGER, bak TEXT, exp TEXT, datap TEXT);
CREATE TABLE tract (t INTEGER, n TEXT, q INTEGER, v REAL);
INSERT INTO header VALUES ('Old Song'||char(13,10)||'sub'||char(13,10), 21, 5, 96, 'Words',
  11907, 16840, '0612abc', '4.0;True;');
INSERT INTO mem VALUES (NULL, 1, 0, 100, 200, 9000, 700, 'LFMFont', 16, 255, 0, 0, 'JJ12',
  '1,0,0,0,0,3|4|,', '1K2dd');
INSERT INTO mem VALUES (NULL, 2, 0, 100, 900, 9000, 1200, 'Arial', 11, 0, 0, 0, NULL, NULL, 'la la');
INSERT INTO mem VALUES (NULL, 3, 1, 50, 1500, 70, 1600, 'musicsignfsd', 12, 0, 1, 1, '', '0,', 'd');
INSERT INTO mem VALUES (NULL, 4, 0, 0, 0, 10, 10, '', 0, 0, 0, 0, '', '0,', '|-5|3|');
INSERT INTO tract VALUES (0, 'Piano', 0, 100);
INSERT INTO tract VALUES (1, 'Flute', 73, 90);
)sql";

    // Adds the note column to the 4.0 records and has no tract table. Its type 1 record has tag
    // JJ12 while item 5 already holds 3|4|. Each stored note value is the opposite of what the
    // conversion must produce, so copying the column would fail the test.
    const char* const kVersion45 = R"sql(
CREATE TABLE header (name TEXT, jiepai INTEGER, diao INTEGER, speed INTEGER, copyright TEXT,
  picw REAL, pich REAL, sign TEXT, ver TEXT);
CREATE TABLE mem (bh INTEGER PRIMARY KEY AUTOINCREMENT, t INTEGER, p INTEGER, x REAL, y REAL,
  w REAL, h REAL, fn TEXT, fs REAL, fc INTEGER, fb INTEGER, fi INTEGER, bak TEXT, exp TEXT,
  note INTEGER, datap TEXT);
INSERT INTO header VALUES ('T', 31, 0, 120, 'C', 11907, 16840, '1|0|', '4.5;');
INSERT INTO mem VALUES (NULL, 3, 0, 0, 0, 10, 10, 'musicsignfsd', 12, 0, 0, 0, '', '0,', 1, 'd');
INSERT INTO mem VALUES (NULL, 1, 0, 0, 0, 10, 10, 'musicsignfsd', 16, 0, 0, 0, 'JJ12', '0,0,0,0,0,3|4|,', 0, '5');
)sql";

    // Adds the header's nextonlyid and each record's angle and onlyid, plus a template table with
    // two rows, on pages 0 and 2.
    const char* const kVersion55 = R"sql(
CREATE TABLE header (name TEXT, jiepai INTEGER, diao INTEGER, speed INTEGER, copyright TEXT,
  picw REAL, pich REAL, sign TEXT, ver TEXT, nextonlyid INTEGER);
CREATE TABLE mem (bh INTEGER PRIMARY KEY AUTOINCREMENT, t INTEGER, p INTEGER, x REAL, y REAL,
  w REAL, h REAL, fn TEXT, fs REAL, fc INTEGER, fb INTEGER, fi INTEGER, bak TEXT, exp TEXT,
  note INTEGER, angle INTEGER, onlyid INTEGER, datap TEXT);
CREATE TABLE template (page INTEGER, templatename TEXT, templatedata TEXT);
INSERT INTO header VALUES ('T', 31, 0, 120, 'C', 11907, 16840, '1|0|', '5.5;False;1;2;3;4;True;900;0.5;', 40);
INSERT INTO mem VALUES (NULL, 1, 0, 0, 0, 10, 10, 'LFMFont', 16, 0, 0, 0, 'JJ', '0,', 1, 0, 7, '1K2dd');
INSERT INTO mem VALUES (NULL, 3, 0, 0, 0, 10, 10, 'LFMFont', 12, 0, 0, 0, '', '0,', 0, 30, 7, 'Kd');
INSERT INTO mem VALUES (NULL, 4, 0, 0, 0, 10, 10, '', 0, 0, 0, 0, '', '0,', 0, 0, -8, '|-8|7|');
INSERT INTO template VALUES (0, 'first', 'X(1)=');
INSERT INTO template VALUES (2, 'last', 'DATAP(2)=');
)sql";

    // Adds the draw column and brings back the tract table, this time with no rows; its ver string
    // is the one the refusal tests replace.
    const char* const kVersion62 = R"sql(
CREATE TABLE header (name TEXT, jiepai INTEGER, diao INTEGER, speed INTEGER, copyright TEXT,
  picw REAL, pich REAL, sign TEXT, ver TEXT, nextonlyid INTEGER);
CREATE TABLE mem (bh INTEGER PRIMARY KEY AUTOINCREMENT, t INTEGER, p INTEGER, x REAL, y REAL,
  w REAL, h REAL, fn TEXT, fs REAL, fc INTEGER, fb INTEGER, fi INTEGER, bak TEXT, exp TEXT,
  note INTEGER, angle INTEGER, onlyid INTEGER, datap TEXT, draw TEXT);
CREATE TABLE template (page INTEGER, templatename TEXT, templatedata TEXT);
CREATE TABLE tract (t INTEGER, n TEXT, q INTEGER, v REAL);
INSERT INTO header VALUES ('New', 31, 3, 100, 'C', 11907, 16840, '1|0|', '6.2;True;1190;842;10716;15998;True;900;0.5;', 12);
INSERT INTO mem VALUES (NULL, 1, 0, 0, 0, 10, 10, 'LFMFont', 16, 0, 0, 0, 'JJ', '1,1,2,,,5|,', 1, 15, 11, '1K2dd', 'L1');
INSERT INTO mem VALUES (NULL, 4, 0, 0, 0, 10, 10, '', 0, 0, 0, 0, '', '0,', 0, 0, -12, '|-12|11|', '');
INSERT INTO template VALUES (0, 'tpl', 'DATAP(T)=');
)sql";

    // Each test gets its own temporary directory holding a freshly written empty document, which
    // ChangDB and Document take as the document to fall back on.
    class LegacyConvertTest : public ::testing::Test {
    protected:
        // A failed ASSERT in SetUp stops the test before its body runs, so each body can rely on
        // empty() existing.
        void SetUp() override { ASSERT_TRUE(writeEmptyDocument(empty()).ok); }
        QString empty() const { return m_dir.filePath(QStringLiteral("data.dat")); }
        QString path(const QString& n) const { return m_dir.filePath(n); }

        // Writes the old document, converts a working copy of it and opens the result.
        void convert(const char* sql)
        {
            // The user's file and the working copy share the temporary directory, which is also
            // where the leftover intermediate files are looked for.
            const QString user = path(QStringLiteral("user.lfm"));
            writeDatabase(user, QString::fromUtf8(sql));
            // Hashed before conversion, to show afterwards that only the working copy was changed.
            const QByteArray before = digest(user);
            const QString work = path(QStringLiteral("0.tmp"));
            // QFile::copy does not overwrite; convert runs once per test in a fresh directory, so
            // 0.tmp does not exist yet.
            ASSERT_TRUE(QFile::copy(user, work));
            // The working copy is rewritten in place; the empty document supplies what the old
            // file lacks, such as the template row the 4.0 test finds.
            const StoreResult r = ChangDB(work, empty());
            ASSERT_TRUE(r.ok) << r.message.toStdString();
            EXPECT_EQ(digest(user), before) << "the user's file was written";
            EXPECT_FALSE(QFile::exists(path(QStringLiteral("changSrcdb.tmp"))));
            EXPECT_FALSE(QFile::exists(path(QStringLiteral("changTardb.tmp"))));
            // The cursor now reads the converted working copy with the header row current, so
            // tests read header fields straight after convert.
            db.setDatabaseName(work);
            ASSERT_TRUE(db.select(Selection::header()));
            ASSERT_FALSE(db.isEOF());
        }

        // The records of the converted document in drawing order.
        std::vector<Record> records()
        {
            // A failed select gives an empty vector, which the size assertions then report.
            std::vector<Record> out;
            if (db.select(Selection::allRecords(Selection::Order::ByY)))
                for (; !db.isEOF(); db.MoveNext())
                    out.push_back(db.current());
            return out;
        }

        // QTemporaryDir deletes itself and everything in it when the fixture is destroyed, so no
        // file carries over between tests.
        QTemporaryDir m_dir;
        // A cursor: select moves it onto a result set, which the helpers walk with isEOF and
        // MoveNext.
        clsDB db;
    };

    TEST_F(LegacyConvertTest, Version40RebuildsSignSpacingSignsAndDropsGroups)
    {
        convert(kVersion40);
        // Old one-character settings become items; the second character 6 gives line base 6 - 4.
        EXPECT_EQ(db.fieldText(QStringLiteral("sign")), QStringLiteral("0|6|1|2|a|b|c|"));
        // Only the version number becomes 6.2; the rest of the old ver string, here the single
        // True, is kept.
        EXPECT_EQ(db.fieldText(QStringLiteral("ver")), QStringLiteral("6.2;True;"));
        // 4.0 has no nextonlyid column, so the counter starts at 1.
        EXPECT_EQ(db.fieldInt(QStringLiteral("nextonlyid")), 1);
        // The name keeps its CR LF breaks; Document::title later shows only its first line.
        EXPECT_EQ(db.fieldText(QStringLiteral("name")), QStringLiteral("Old Song\r\nsub\r\n"));
        EXPECT_EQ(db.fieldInt(QStringLiteral("jiepai")), 21);
        EXPECT_EQ(db.fieldInt(QStringLiteral("diao")), 5);
        EXPECT_EQ(db.fieldInt(QStringLiteral("speed")), 96);

        const auto recs = records();
        // Four rows go in; the type 4 row is the one missing.
        ASSERT_EQ(recs.size(), 3u) << "the group record is dropped";
        const Record& line = recs[0];
        // Type 1 with font LFMFont becomes notation text.
        EXPECT_TRUE(line.note);
        // Below 4.1 item 5 is rebuilt from the tag even though it held a list: digits 1 and 2 with
        // base 2 give heights x 3/9 and x 4/9 of "1", in pixels.
        const double h = digitHeight(QStringLiteral("LFMFont"), 16);
        const QString item5
            = QStringLiteral("%1|%2|").arg(roundHalfEven(h * 3 / 9 / 15)).arg(roundHalfEven(h * 4 / 9 / 15));
        // exp is padded to ten comma-separated items: the five kept ones, the rebuilt item 5, then
        // four empty ones.
        EXPECT_EQ(line.exp, QStringLiteral("1,0,0,0,0,") + item5 + QStringLiteral(",,,,"));
        // Runs of letters, K and dd here, are wrapped in the two marker characters; the digits 1
        // and 2 stay outside.
        EXPECT_EQ(line.datap, QStringLiteral("1\u00C0K\u00C12\u00C0dd\u00C1"));
        EXPECT_EQ(line.angle, 0);
        EXPECT_EQ(line.fc, 255);

        const Record& lyric = recs[1];
        // A NULL tag becomes JJ, and a NULL exp becomes item 0 followed by nine empty items.
        EXPECT_EQ(lyric.bak, QStringLiteral("JJ"));
        EXPECT_EQ(lyric.exp, QStringLiteral("0,,,,,,,,,"));
        // Its font is Arial, so it is not notation text.
        EXPECT_FALSE(lyric.note);

        const Record& mark = recs[2];
        // The old name musicsignfsd is replaced by LFMFont.
        EXPECT_EQ(mark.fn, QStringLiteral("LFMFont"));
        EXPECT_FALSE(mark.note) << "the flag follows the font name before it was renamed";
        EXPECT_TRUE(mark.fb && mark.fi);
        EXPECT_EQ(mark.p, 1);
        EXPECT_EQ(mark.datap, QStringLiteral("d")) << "only notation text is rewritten";

        // Both track rows come over in order: Piano, then Flute with q 73 and v 90.
        ASSERT_TRUE(db.select(Selection::tracks()));
        ASSERT_EQ(db.RecordCount(), 2);
        EXPECT_EQ(db.fieldText(QStringLiteral("n")), QStringLiteral("Piano"));
        db.MoveNext();
        EXPECT_EQ(db.fieldInt(QStringLiteral("q")), 73);
        EXPECT_EQ(db.fieldDouble(QStringLiteral("v")), 90);

        ASSERT_TRUE(db.select(Selection::templates()));
        // 4.0 has no template table, so the one row here is the empty document's.
        EXPECT_EQ(db.RecordCount(), 1) << "the empty document's template stays";
    }

    TEST_F(LegacyConvertTest, Version45KeepsSpacingListsAndJudgesFlagBySourceFont)
    {
        convert(kVersion45);
        const auto recs = records();
        ASSERT_EQ(recs.size(), 2u);
        EXPECT_EQ(recs[0].fn, QStringLiteral("LFMFont"));
        // This type 3 record stored note 1 yet comes out false, and the type 1 record stored 0 yet
        // comes out true, so the stored column does not decide the flag.
        EXPECT_FALSE(recs[0].note);
        EXPECT_TRUE(recs[1].note) << "every notation line is notation text";
        // At 4.5 item 5 keeps the list it held, 3|4|, instead of being rebuilt from the tag; it is
        // only padded to ten items.
        EXPECT_EQ(recs[1].exp, QStringLiteral("0,0,0,0,0,3|4|,,,,"));
        // A text of digits only has no run to wrap.
        EXPECT_EQ(recs[1].datap, QStringLiteral("5"));
    }

    TEST_F(LegacyConvertTest, Version55WrapsSignRunsAndTakesTheLastTemplate)
    {
        convert(kVersion55);
        // Only the version number changes; the eight settings after it are kept in order.
        EXPECT_EQ(db.fieldText(QStringLiteral("ver")), QStringLiteral("6.2;False;1;2;3;4;True;900;0.5;"));
        // Below 6.2 the counter restarts at 1 and record ids become 0, although 5.5 stored 40 and
        // 7; the type 4 row is dropped as in 4.0.
        EXPECT_EQ(db.fieldInt(QStringLiteral("nextonlyid")), 1);
        const auto recs = records();
        ASSERT_EQ(recs.size(), 2u);
        // Wrapping applies to 5.5 notation text as well.
        EXPECT_EQ(recs[0].datap, QStringLiteral("1\u00C0K\u00C12\u00C0dd\u00C1"));
        EXPECT_EQ(recs[0].onlyid, 0);
        EXPECT_FALSE(recs[1].note);
        EXPECT_EQ(recs[1].datap, QStringLiteral("Kd")) << "plain text keeps its letters";
        // The angle column, new in 5.5, is carried over.
        EXPECT_EQ(recs[1].angle, 30);
        ASSERT_TRUE(db.select(Selection::templates()));
        // Of the two template rows only the later one, on page 2, remains.
        ASSERT_EQ(db.RecordCount(), 1);
        EXPECT_EQ(db.fieldInt(QStringLiteral("page")), 2);
        EXPECT_EQ(db.fieldText(QStringLiteral("templatename")), QStringLiteral("last"));
        EXPECT_EQ(db.fieldText(QStringLiteral("templatedata")), QStringLiteral("DATAP(2)="));
    }

    TEST_F(LegacyConvertTest, Version62PassesWithNormalisedParameters)
    {
        convert(kVersion62);
        // At 6.2 the ver string is kept whole.
        EXPECT_EQ(db.fieldText(QStringLiteral("ver")),
            QStringLiteral("6.2;True;1190;842;10716;15998;True;900;0.5;"));
        // At 6.2 identities are kept: the counter stays 12 and the record id 11, and the type 4
        // row, kept at this version, keeps -12.
        EXPECT_EQ(db.fieldInt(QStringLiteral("nextonlyid")), 12);
        const auto recs = records();
        ASSERT_EQ(recs.size(), 2u);
        // 6.2 text is not rewrapped.
        EXPECT_EQ(recs[0].datap, QStringLiteral("1K2dd"));
        // Padding applies at 6.2 too: the seven items of 1,1,2,,,5|, become ten.
        EXPECT_EQ(recs[0].exp, QStringLiteral("1,1,2,,,5|,,,,"));
        EXPECT_EQ(recs[0].onlyid, 11);
        EXPECT_EQ(recs[0].angle, 15);
        EXPECT_TRUE(recs[0].draw.isEmpty()) << "draw caches are rebuilt";
        EXPECT_EQ(recs[1].t, LayerGroup);
        EXPECT_EQ(recs[1].onlyid, -12);
        ASSERT_TRUE(db.select(Selection::tracks()));
        // The 6.2 fixture creates its tract table without rows, so none come over.
        EXPECT_EQ(db.RecordCount(), 0);
    }

    TEST_F(LegacyConvertTest, RefusedVersionsLeaveTheEmptyDocument)
    {
        // A version newer than 6.2, one that is not a number, and an empty version field are each
        // refused.
        for (const char* ver : { "6.3;", "abc;", "" }) {
            SCOPED_TRACE(ver);
            const QString user = path(QStringLiteral("new.lfx"));
            // The same path is reused every round; writeDatabase removes it before writing.
            writeDatabase(user,
                QString::fromUtf8(kVersion62)
                    .replace(QStringLiteral("'6.2;True;1190;842;10716;15998;True;900;0.5;'"),
                        QStringLiteral("'%1'").arg(QString::fromLatin1(ver))));
            const QString work = path(QStringLiteral("1.tmp"));
            // QFile::copy would not overwrite the copy left by the previous round.
            QFile::remove(work);
            ASSERT_TRUE(QFile::copy(user, work));
            EXPECT_FALSE(ChangDB(work, empty()).ok);
            // On refusal the working copy is left byte for byte equal to the empty document.
            EXPECT_EQ(digest(work), digest(empty()));
        }
        // A header but no records table.
        const QString headerOnly = path(QStringLiteral("3.tmp"));
        // A readable 6.0 header alone is not enough: without a mem table the file is refused.
        writeDatabase(headerOnly,
            QStringLiteral(
                "CREATE TABLE header (name TEXT, ver TEXT); INSERT INTO header VALUES ('x', '6.0;');"));
        EXPECT_FALSE(ChangDB(headerOnly, empty()).ok);
        EXPECT_EQ(digest(headerOnly), digest(empty()));
        // Not a database at all.
        const QString junk = path(QStringLiteral("2.tmp"));
        {
            // The inner scope closes the file, so its text is on disk before ChangDB reads it.
            QFile f(junk);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("plain text, not a score");
        }
        EXPECT_FALSE(ChangDB(junk, empty()).ok);
        EXPECT_EQ(digest(junk), digest(empty()));
    }

    TEST_F(LegacyConvertTest, DocumentOpenRunsTheConversionAndOpensEmptyOnRefusal)
    {
        Document doc(m_dir.path(), 5, empty());
        // openFile runs the converter set here; the lambda passes the working copy and the empty
        // document on to ChangDB.
        doc.setConverter([](const QString& wc, const QString& e) { return ChangDB(wc, e); });
        const QString old = path(QStringLiteral("old.lfm"));
        writeDatabase(old, QString::fromUtf8(kVersion40));
        ASSERT_TRUE(doc.openFile(old).ok);
        // title() gives only the first line of the stored name.
        EXPECT_EQ(doc.title(), QStringLiteral("Old Song"));
        // The converted mark record sits on page 1, so there are two pages.
        EXPECT_EQ(doc.pageCount(), 2);

        const QString tooNew = path(QStringLiteral("new.lfx"));
        writeDatabase(tooNew,
            QString::fromUtf8(kVersion62).replace(QStringLiteral("'6.2;True"), QStringLiteral("'6.3;True")));
        // After the refusal the document holds the empty document: no records and a single page.
        EXPECT_FALSE(doc.openFile(tooNew).ok);
        ASSERT_TRUE(doc.tempdata().select(Selection::allRecords()));
        EXPECT_EQ(doc.tempdata().RecordCount(), 0) << "the document opens empty";
        EXPECT_EQ(doc.pageCount(), 1);
    }

    // A version 6.2 document with enough records to fill several pages of the database file.
    QString manyRecords()
    {
        // 300 rows on top of the fixture's two: i / 20 spreads them over pages 0 to 14 and y grows
        // by 300.5 a row, so the table spans many 4096-byte pages.
        QString sql = QString::fromUtf8(kVersion62);
        for (int i = 0; i < 300; ++i)
            sql += QStringLiteral(
                "INSERT INTO mem VALUES (NULL, 1, %1, 100.5, %2, 9000.25, %3, 'LFMFont', 16, 0, "
                "0, 0, 'JJ', '0,', 1, 0, 0, '1 2 3 4 | 5 6 7 1 |', NULL);")
                       .arg(i / 20)
                       .arg(i * 300.5)
                       .arg(i * 300.5 + 500);
        return sql;
    }

    TEST_F(LegacyConvertTest, DamagedFilesAreRefusedAndLeftAsTheyWere)
    {
        // Both damages read back without an error: one loses a record, the other zeroes the end of
        // the last record.
        const auto dropCell = [](QByteArray& bytes) {
            // Offsets follow the SQLite file format: a b-tree page starts with its type byte, 0x0D
            // for a table leaf, and holds a big-endian cell count in bytes 3 and 4. Page 1 is
            // skipped since its b-tree header comes after the 100-byte file header.
            const int pageSize = 4096;
            // The first full leaf page of a table after the schema page: one cell fewer.
            for (int off = pageSize; off + pageSize <= bytes.size(); off += pageSize) {
                const int cells = (uchar(bytes[off + 3]) << 8) | uchar(bytes[off + 4]);
                // More than 10 cells picks a leaf filled by the inserted rows; lowering the count
                // hides its last cell, so reads see one record fewer without any error.
                if (uchar(bytes[off]) == 0x0D && cells > 10) {
                    bytes[off + 4] = char(uchar(bytes[off + 4]) - 1);
                    return;
                }
            }
            FAIL() << "no leaf page";
        };
        // Dropping the final byte leaves a file whose size is no longer a whole number of pages.
        const auto cutLastByte = [](QByteArray& bytes) { bytes.chop(1); };
        // std::function lets the two lambdas, each of its own type, share one array.
        const std::function<void(QByteArray&)> damages[] = { dropCell, cutLastByte };

        const QString user = path(QStringLiteral("damaged.lfx"));
        for (const auto& damage : damages) {
            // A fresh undamaged file each round, so the two damages never combine.
            writeDatabase(user, manyRecords());
            {
                QFile f(user);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                QByteArray bytes = f.readAll();
                // dropCell steps through the bytes in 4096-byte pages, which matches the file only
                // when its size is an exact multiple of that.
                ASSERT_EQ(bytes.size() % 4096, 0) << "fixture assumes 4096-byte pages";
                damage(bytes);
                // Truncating first matters for cutLastByte: writing the shorter array over the old
                // contents would leave the final byte in place.
                f.resize(0);
                f.seek(0);
                f.write(bytes);
            }
            // Hashed after the damage, so the check below shows that openFile neither changed nor
            // repaired the user's file.
            const QByteArray before = digest(user);
            Document doc(m_dir.path(), 7, empty());
            const StoreResult r = doc.openFile(user);
            EXPECT_FALSE(r.ok);
            // Both damages report the same key, and the message must mention the damage.
            EXPECT_EQ(r.key, QStringLiteral("Err_FileDamaged"));
            EXPECT_TRUE(r.message.contains(QStringLiteral("damaged"))) << r.message.toStdString();
            ASSERT_TRUE(doc.tempdata().select(Selection::allRecords()));
            EXPECT_EQ(doc.tempdata().RecordCount(), 0) << "nothing of the damaged file is shown";
            EXPECT_EQ(digest(user), before);
        }

        // The same document undamaged opens with every record.
        writeDatabase(user, manyRecords());
        Document doc(m_dir.path(), 7, empty());
        ASSERT_TRUE(doc.openFile(user).ok);
        ASSERT_TRUE(doc.tempdata().select(Selection::allRecords()));
        EXPECT_EQ(doc.tempdata().RecordCount(), 302);
    }

    TEST_F(LegacyConvertTest, MissingColumnsAndUnboundedNumbersAreRefusedNamingTheField)
    {
        struct Case {
            QString from, to; // applied to the version 6.2 fixture
            const char* named;
        };
        // The start of the first mem row, shared by the cases that swap its x, y or p through text
        // replacement.
        const QString firstRecord = QStringLiteral("INSERT INTO mem VALUES (NULL, 1, 0, 0, 0, 10,");
        // One column renamed away, then values the conversion must refuse: SQLite reads 9e999 and
        // -9e999 as infinities, 1e308 and 1e300 are finite but huge, 100000 is a page number, and
        // 5000000000 does not fit a 32-bit int.
        const Case cases[] = {
            { QStringLiteral("onlyid INTEGER, datap TEXT, draw TEXT"),
                QStringLiteral("onlyid INTEGER, body TEXT, draw TEXT"), "datap" },
            { firstRecord, QStringLiteral("INSERT INTO mem VALUES (NULL, 1, 0, 1e308, 0, 10,"), "x" },
            { firstRecord, QStringLiteral("INSERT INTO mem VALUES (NULL, 1, 0, 0, 9e999, 10,"), "y" },
            { firstRecord, QStringLiteral("INSERT INTO mem VALUES (NULL, 1, 100000, 0, 0, 10,"), "p" },
            { QStringLiteral("'LFMFont', 16, 0"), QStringLiteral("'LFMFont', 1e300, 0"), "fs" },
            { QStringLiteral("'C', 11907, 16840"), QStringLiteral("'C', 11907, -9e999"), "pich" },
            { QStringLiteral("'6.2;True;1190;842;10716;15998;True;900;0.5;', 12"),
                QStringLiteral("'6.2;True;1190;842;10716;15998;True;900;0.5;', 5000000000"), "nextonlyid" },
        };
        const QString user = path(QStringLiteral("odd.lfx"));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.named);
            QString sql = QString::fromUtf8(kVersion62);
            // Makes sure each replacement has something to replace, so every case really changes
            // the fixture.
            ASSERT_TRUE(sql.contains(c.from));
            writeDatabase(user, sql.replace(c.from, c.to));
            Document doc(m_dir.path(), 8, empty());
            const StoreResult r = doc.openFile(user);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.key, QStringLiteral("Err_FileDamaged"));
            EXPECT_TRUE(r.message.contains(QLatin1String(c.named))) << r.message.toStdString();
        }
        // The largest page the score text takes is still a page.
        QString sql = QString::fromUtf8(kVersion62);
        // Page 32767 is accepted and gives 32768 pages, the highest page plus one.
        writeDatabase(user,
            sql.replace(firstRecord, QStringLiteral("INSERT INTO mem VALUES (NULL, 1, 32767, 0, 0, 10,")));
        Document doc(m_dir.path(), 8, empty());
        ASSERT_TRUE(doc.openFile(user).ok);
        EXPECT_EQ(doc.pageCount(), 32768);
    }

    TEST_F(LegacyConvertTest, HostileDocumentsAreRefusedBeforeTheyAreRead)
    {
        // Storing 'left' in the REAL column x keeps it as text, since SQLite converts only text
        // that looks like a number.
        const QString firstRecord = QStringLiteral("INSERT INTO mem VALUES (NULL, 1, 0, 0, 0, 10,");
        // A query that never ends: every read of the table would run it.
        const QString endless = QStringLiteral(
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT t.* FROM %1 t, r;");
        // Each case rewrites the 6.2 fixture and names a phrase the refusal message must contain.
        // The view cases go in before the template rows, so the header and mem rows already exist
        // and move into h0 or m0 when the table is renamed. hex of kMaxRecordText zero bytes gives
        // twice that many characters, and substr keeps kMaxRecordText + 1 of them, one over the
        // limit, which the message gives as 200001.
        const struct {
            const char* name;
            QString from, to; // applied to the version 6.2 fixture
            const char* reason;
        } cases[] = {
            { "records as an endless view", QStringLiteral("INSERT INTO template"),
                QStringLiteral("ALTER TABLE mem RENAME TO m0; CREATE VIEW mem AS ") + endless.arg(u"m0")
                    + QStringLiteral("INSERT INTO template"),
                "table mem is not a plain table" },
            { "header as a view", QStringLiteral("INSERT INTO template"),
                QStringLiteral("ALTER TABLE header RENAME TO h0; CREATE VIEW header AS SELECT * FROM h0;")
                    + QStringLiteral("INSERT INTO template"),
                "table header is not a plain table" },
            { "text in a number column", firstRecord,
                QStringLiteral("INSERT INTO mem VALUES (NULL, 1, 0, 'left', 0, 10,"),
                "x holds \"left\", which is not a number" },
            { "a text no page could show", QStringLiteral("'1K2dd'"),
                QStringLiteral("substr(hex(zeroblob(%1)), 1, %2)").arg(kMaxRecordText).arg(kMaxRecordText + 1),
                "a text of 200001 characters" },
        };
        const QString user = path(QStringLiteral("hostile.lfx"));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            QString sql = QString::fromUtf8(kVersion62);
            ASSERT_TRUE(sql.contains(c.from));
            writeDatabase(user, sql.replace(c.from, c.to));
            Document doc(m_dir.path(), 9, empty());
            const StoreResult r = doc.openFile(user);
            EXPECT_FALSE(r.ok);
            // Only the message is checked here, not the key.
            EXPECT_TRUE(r.message.contains(QLatin1String(c.reason))) << r.message.toStdString();
            // Refused documents open empty, as a new one.
            ASSERT_TRUE(doc.tempdata().select(Selection::allRecords()));
            EXPECT_EQ(doc.tempdata().RecordCount(), 0);
        }
    }

    TEST_F(LegacyConvertTest, ChangesStillInTheWriteAheadLogAreRead)
    {
        // A document another program left in write-ahead mode, closed without folding its log
        // back: every record is only in "-wal" beside the file.
        const QString user = path(QStringLiteral("logged.lfx"));
        // Written by hand instead of with writeDatabase, so the journal mode and the behaviour on
        // close can be set.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(user.toUtf8().constData(), &db), SQLITE_OK);
        // In WAL mode each commit goes to the -wal file beside the database.
        sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        int off = 0;
        // With the checkpoint on close turned off, sqlite3_close leaves every row in the log; off
        // receives the resulting state, which is not checked.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, &off);
        ASSERT_EQ(sqlite3_exec(db, kVersion62, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        // Shows the rows are in the log before the document is opened.
        ASSERT_GT(QFileInfo(user + QStringLiteral("-wal")).size(), 0);
        const QByteArray log = digest(user + QStringLiteral("-wal"));

        Document doc(m_dir.path(), 10, empty());
        const StoreResult r = doc.openFile(user);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        ASSERT_TRUE(doc.tempdata().select(Selection::allRecords()));
        // The fixture's two rows, read through the log.
        EXPECT_EQ(doc.tempdata().RecordCount(), 2);
        // The user's file and its log are only read.
        EXPECT_EQ(digest(user + QStringLiteral("-wal")), log);
        EXPECT_FALSE(QFile::exists(doc.workingCopy() + QStringLiteral("-wal")));
    }

    TEST(LegacyPieces, SignRunsAndOldSettings)
    {
        struct Case {
            const char16_t* in;
            const char16_t* out;
        };
        // Markers already present are removed and set again, so wrapping already wrapped text
        // gives the same text; spaces and digits stay outside a run, and digits alone are left as
        // they are.
        const Case cases[] = {
            { u"1K2dd", u"1\u00C0K\u00C12\u00C0dd\u00C1" },
            { u"\u00C0K\u00C1", u"\u00C0K\u00C1" }, // old markers are dropped and set again
            { u"3 \u2555G", u"3 \u00C0\u2555G\u00C1" },
            { u"123", u"123" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(wrapSignRuns(QString::fromUtf16(c.in)), QString::fromUtf16(c.out));

        // Starts at -1, so the checks below show each call wrote the base.
        int base = -1;
        // Each character becomes one item followed by |, and a digit in second place, here 3,
        // becomes the base.
        EXPECT_EQ(expandOldSign(QStringLiteral("13"), &base), QStringLiteral("1|3|"));
        EXPECT_EQ(base, 3);
        // A second character that is not a digit sets the base to 0.
        expandOldSign(QStringLiteral("1x"), &base);
        EXPECT_EQ(base, 0);
        // Fifty characters give 41 separators, so the output stops at 41 items.
        EXPECT_EQ(expandOldSign(QString(50, u'0'), &base).count(u'|'), 41);

        // A digit above 4 counts downwards from 4: 6 gives -2; other characters keep the value.
        EXPECT_EQ(voiceSpacingFromTag(QStringLiteral("JJ6x"), true, 0, 450, 15), QStringLiteral("-7|-7|"));
        EXPECT_EQ(voiceSpacingFromTag(QStringLiteral("JJ4"), false, 0, 300, 15), QStringLiteral("20|"));
    }

} // namespace
} // namespace tunola::test
