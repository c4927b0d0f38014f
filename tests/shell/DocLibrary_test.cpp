// The document library without its window: where saves go, what the catalogue records, searching and
// ordering, deleting, the page built from the template, and names from links that must not leave the
// library folder.

#include "GuiTestSupport_fixture.h"

#include "shell/core/DocLibrary.h"
#include "shell/core/LibraryPage.h"
#include "store/ClsDB.h"
#include "store/DocumentSet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace tunola;
using namespace tunola::testing;

namespace {

// Returns the path so that a member initialiser can create the folder and keep its name in one
// step.
QString madeFolder(const QString& path)
{
    QDir().mkpath(path);
    return path;
}

// The default contents "x" is enough where only the existence of the file matters.
void writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Runs a DocumentSet in portable mode whose saves go through the fixture's DocLibrary, with the
// save time fixed by the `now` member instead of the clock.
class DocLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        // Portable mode makes the document set take its save path and its after-save step from the
        // two hooks below.
        set.PortableMode = true;
        // The library builds the path of a new save from `now`, so the same time always gives the
        // same file name.
        set.hooks.librarySavePath = [this] { return library.newSavePath(now); };
        // Each saved path is recorded in `registered` and entered into the catalogue with the same
        // `now`, so tests can compare the catalogue times with the time they set.
        set.hooks.librarySaved = [this](const QString& path) {
            LibraryRegistration how;
            how.now = now;
            registered << path;
            EXPECT_TRUE(library.udiskSave(path, how));
        };
    }

    // A new score with a title block and one lyric line, saved with Save at `at`.
    QString saveNewScore(const QString& title, const QString& lyric, const QDateTime& at)
    {
        // A new document starts unmodified; the header record holds the title that the catalogue
        // later reads back.
        EXPECT_TRUE(set.newDocument());
        clsDB& db = set.current().tempdata();
        EXPECT_TRUE(db.select(Selection::header()));
        db.setField(QStringLiteral("name"), title);
        EXPECT_TRUE(db.Update());
        // The title block shows the title as a text record, as the properties window writes it.
        set.current().addSomething2(title.split(QStringLiteral("\r\n")).value(0), QStringLiteral("SimSun"),
            20, false, false, -1, 600, 4000, 1000, 0, 0, QStringLiteral("JJ0,BT,title"),
            QStringLiteral("1,1,"));
        // A second text record with the lyric; its words end up in the catalogue keyword without
        // spaces or "/".
        set.current().addSomething2(lyric, QStringLiteral("SimSun"), 12, false, false, 100, 3000, 4000, 3300,
            2, 0, QString(), QString());
        // Must be set before save(), because both hooks read `now` during the save.
        now = at;
        EXPECT_TRUE(set.save());
        return set.curFileName();
    }

    // C++ initialises members in declaration order, so the temporary folder must come before the
    // members whose initialisers use it.
    QTemporaryDir dir;
    QString work = madeFolder(dir.filePath(QStringLiteral("work")));
    DocLibrary library { dir.filePath(QStringLiteral("LFD")) };
    ScriptedUi ui;
    // Documents open from the working folder, and "data.dat" beside the program is the template
    // for a new document.
    DocumentSet set { work, programFolder() + QStringLiteral("/data.dat"), ui };
    QDateTime now;
    QStringList registered;
};

TEST_F(DocLibraryTest, PortableSaveStoresEachSaveAsANewLibraryFileAndRegistersIt)
{
    // A save at 9:03:07 is named "937.lfm": hours, minutes and seconds are joined without leading
    // zeros, under year, month and day folders.
    const QDateTime first(QDate(2026, 5, 4), QTime(9, 3, 7));
    const QString path = saveNewScore(
        QStringLiteral("Evening Hymn\r\nfor choir\r\nSlowly"), QStringLiteral("晚 霞/满 天"), first);
    // Year, month, day folders and the time as the name, all without leading zeros.
    EXPECT_EQ(path, QFileInfo(dir.filePath(QStringLiteral("LFD/2026/5/4/937.lfm"))).canonicalFilePath());
    // The save hook ran once with the final path, and the open-file list and modified count agree
    // with it.
    EXPECT_EQ(registered, QStringList { path });
    EXPECT_EQ(set.lstOpenFile().value(set.CurDocIndex()), path);
    EXPECT_EQ(set.DocModified, 0);

    // Catalogue rows are keyed by the path relative to the library folder, with "/" separators.
    const auto row = library.catalogue().find(QStringLiteral("2026/5/4/937.lfm"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->title, QStringLiteral("Evening Hymn\r\nfor choir\r\nSlowly"));
    // Texts without spaces and "/", then the date, then the name.
    EXPECT_TRUE(row->keyword.contains(QStringLiteral("晚霞满天"))) << row->keyword.toStdString();
    EXPECT_TRUE(row->keyword.endsWith(QStringLiteral("2026-5-4|2026/5/4/937.lfm")))
        << row->keyword.toStdString();
    EXPECT_EQ(row->createtime, first);
    EXPECT_EQ(row->updatetime, first);

    // A library file has no ".lfx" name: the next Save is a new entry, the first one stays.
    set.markModified();
    const QDateTime second(QDate(2026, 5, 4), QTime(10, 0, 0));
    now = second;
    ASSERT_TRUE(set.save());
    // A save at 10:00:00 gives "1000.lfm" in the same day folder beside the first file, and the
    // catalogue then holds two rows.
    EXPECT_TRUE(set.curFileName().endsWith(QStringLiteral("2026/5/4/1000.lfm")));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(library.catalogue().list({}, CatalogueOrder::Newest).size(), 2);

    // Registering the same file again is an update: the first save's time is kept.
    LibraryRegistration later;
    later.now = QDateTime(QDate(2026, 6, 1), QTime(8, 0, 0));
    ASSERT_TRUE(library.udiskSave(path, later));
    const auto updated = library.catalogue().find(QStringLiteral("2026/5/4/937.lfm"));
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->createtime, first);
    EXPECT_EQ(updated->updatetime, later.now);
}

// A plain file where the library folder should be means no day folder can be made: save() fails
// before the after-save hook, and the document keeps no file name.
TEST_F(DocLibraryTest, WithoutItsFolderSaveWritesNothing)
{
    // A file where the library folder should be: today's folder cannot be made.
    writeFile(library.folder());
    ASSERT_TRUE(set.newDocument());
    now = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    EXPECT_FALSE(set.save());
    EXPECT_TRUE(registered.isEmpty());
    EXPECT_TRUE(set.curFileName().isEmpty());
}

// Three scores saved at different times, so Newest, Title and FileName give three different
// orders.
TEST_F(DocLibraryTest, SearchNeedsEveryWordAndOrdersAsAsked)
{
    saveNewScore(QStringLiteral("Evening Hymn"), QStringLiteral("Now the day is over"),
        QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0)));
    saveNewScore(QStringLiteral("茉莉花"), QStringLiteral("好一朵美丽的茉莉花"),
        QDateTime(QDate(2026, 1, 9), QTime(8, 0, 0)));
    saveNewScore(QStringLiteral("Abide 100%"), QStringLiteral("fast falls the eventide"),
        QDateTime(QDate(2026, 2, 5), QTime(8, 0, 0)));
    LibraryCatalogue& cat = library.catalogue();

    // Lists the titles matching every word in `words`, in the order asked for; an empty list of
    // words matches every row.
    const auto titles = [&cat](const QStringList& words, CatalogueOrder order) {
        QStringList out;
        for (const CatalogueRow& r : cat.list(words, order))
            out << r.title;
        return out;
    };
    const QString hymn = QStringLiteral("Evening Hymn"), jasmine = QStringLiteral("茉莉花"),
                  abide = QStringLiteral("Abide 100%");
    // A row matches only if every word occurs in its keyword; "%" and "_" are matched as plain
    // characters, and a word with quotes in it is matched as text and finds nothing.
    struct Case {
        QStringList words;
        QStringList expected;
    } cases[] = {
        { {}, { hymn, abide, jasmine } },
        { { QStringLiteral("HYMN") }, { hymn } }, // Latin letters in any case
        { { QStringLiteral("day"), QStringLiteral("over") }, { hymn } },
        { { QStringLiteral("day"), QStringLiteral("eventide") }, {} }, // every word must occur
        { { QStringLiteral("美丽") }, { jasmine } },
        { { QStringLiteral("2026-2-5") }, { abide } },
        { { QStringLiteral("100%") }, { abide } },
        { { QStringLiteral("%") }, { abide } }, // the pattern characters stand for themselves
        { { QStringLiteral("_") }, {} },
        { { QStringLiteral("x' OR '1'='1") }, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(titles(c.words, CatalogueOrder::Newest), c.expected) << c.words.join(u' ').toStdString();

    // Title order sorts the Latin titles first and the title in Chinese characters last; FileName
    // order follows the year/month/day path, where the jasmine score, saved earliest, comes first.
    EXPECT_EQ(titles({}, CatalogueOrder::Title), (QStringList { abide, hymn, jasmine }));
    EXPECT_EQ(titles({}, CatalogueOrder::FileName), (QStringList { jasmine, abide, hymn }));
    EXPECT_EQ(catalogueOrderFromLink(QStringLiteral("otitle")), CatalogueOrder::Title);
    EXPECT_EQ(catalogueOrderFromLink(QStringLiteral("ofile")), CatalogueOrder::FileName);
    // An unknown order word, including one carrying SQL text, falls back to Newest instead of
    // being passed on.
    EXPECT_EQ(catalogueOrderFromLink(QStringLiteral("filename; DROP TABLE lfm")), CatalogueOrder::Newest);
    EXPECT_EQ(cat.list({}, CatalogueOrder::Newest).size(), 3);
}

TEST_F(DocLibraryTest, DeletingRemovesTheFileAndItsRowAndUnregisteredFilesAreFoundAgain)
{
    const QString a = saveNewScore(
        QStringLiteral("A"), QStringLiteral("a"), QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0)));
    const QString b = saveNewScore(
        QStringLiteral("B"), QStringLiteral("b"), QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0)));
    // Removal takes the catalogue name: the 8:00 save is "800.lfm". It deletes the file and the
    // row and leaves the other score alone.
    ASSERT_TRUE(library.removeFile(QStringLiteral("2026/3/1/800.lfm")));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(library.catalogue().find(QStringLiteral("2026/3/1/800.lfm")));
    EXPECT_TRUE(QFileInfo::exists(b));

    // A row whose file went away can still be removed; the row goes.
    QFile::remove(b);
    // With the file already gone, removeFile still drops the row and reports success.
    EXPECT_TRUE(library.removeFile(QStringLiteral("2026/3/1/900.lfm")));
    EXPECT_TRUE(library.catalogue().list({}, CatalogueOrder::Newest).isEmpty());

    // A document that reached the folder without a row (a failed registration, a lost catalogue)
    // is registered once, and a stray file that is no document is not.
    const QString copy = library.folder() + QStringLiteral("/2026/4/1/1200.lfm");
    QDir().mkpath(QFileInfo(copy).absolutePath());
    // savedata writes the current document straight to the path without the save hooks, so no
    // catalogue row is made for it.
    ASSERT_TRUE(set.savedata(copy));
    writeFile(library.folder() + QStringLiteral("/2026/4/1/junk.lfm"), "not a document");
    // registerMissing returns how many files it added: the copy once, and nothing on the second
    // call; junk.lfm is not read as a document and stays unregistered.
    EXPECT_EQ(library.registerMissing(), 1);
    EXPECT_EQ(library.registerMissing(), 0);
    EXPECT_TRUE(library.catalogue().find(QStringLiteral("2026/4/1/1200.lfm")));
}

// resolve checks a library-relative name: "\" counts as "/", "." and doubled slashes collapse, and
// the target must exist as a file whose canonical path lies under the canonical root. Any ".."
// part, an absolute path or drive letter, a link leading out or to nothing, a folder, an empty
// name, "." or a NUL character is refused, and so is the catalogue file under any letter case, its
// journal, or a link to it.
TEST(DocLibrary, NamesFromLinksStayInsideTheLibrary)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("LFD"));
    const QString outside = dir.filePath(QStringLiteral("secret.lfm"));
    writeFile(root + QStringLiteral("/2026/5/4/937.lfm"));
    writeFile(root + QStringLiteral("/LFD.mdb"));
    writeFile(outside);
    QDir().mkpath(dir.filePath(QStringLiteral("elsewhere")));
    writeFile(dir.filePath(QStringLiteral("elsewhere/other.lfm")));
    // Links made inside the library: one to a file outside, one to an outside folder, one to a
    // file that does not exist, one to a document inside, and one to the catalogue.
    QFile::link(outside, root + QStringLiteral("/2026/out.lfm"));
    QFile::link(dir.filePath(QStringLiteral("elsewhere")), root + QStringLiteral("/away"));
    QFile::link(dir.filePath(QStringLiteral("nothing.lfm")), root + QStringLiteral("/dangling.lfm"));
    QFile::link(root + QStringLiteral("/2026/5/4/937.lfm"), root + QStringLiteral("/near.lfm"));
    QFile::link(root + QStringLiteral("/LFD.mdb"), root + QStringLiteral("/cat.lfm"));
    DocLibrary library(root);

    struct Case {
        QString name;
        LibraryPathStatus status;
    } cases[] = {
        { QStringLiteral("2026/5/4/937.lfm"), LibraryPathStatus::Inside },
        { QStringLiteral("./2026//5/4/937.lfm"), LibraryPathStatus::Inside },
        { QStringLiteral("2026\\5\\4\\937.lfm"), LibraryPathStatus::Inside },
        { QStringLiteral("near.lfm"), LibraryPathStatus::Inside }, // a link that stays inside
        { QStringLiteral("2026/5/4/gone.lfm"), LibraryPathStatus::Missing },
        { QStringLiteral("../secret.lfm"), LibraryPathStatus::Refused },
        { QStringLiteral("2026/../../secret.lfm"), LibraryPathStatus::Refused },
        { QStringLiteral("2026/5/4/../../../../secret.lfm"), LibraryPathStatus::Refused },
        { QStringLiteral("..\\secret.lfm"), LibraryPathStatus::Refused },
        { QStringLiteral("2026/../2026/5/4/937.lfm"), LibraryPathStatus::Refused }, // ".." at all
        { outside, LibraryPathStatus::Refused },
        { QStringLiteral("/etc/passwd"), LibraryPathStatus::Refused },
        { QStringLiteral("C:/secret.lfm"), LibraryPathStatus::Refused },
        { QStringLiteral("2026/out.lfm"), LibraryPathStatus::Refused }, // a link to a file outside
        { QStringLiteral("away/other.lfm"), LibraryPathStatus::Refused }, // through a linked folder
        { QStringLiteral("dangling.lfm"), LibraryPathStatus::Refused },
        { QStringLiteral("LFD.mdb"), LibraryPathStatus::Refused }, // the catalogue is no document
        { QStringLiteral("lfd.MDB-journal"), LibraryPathStatus::Refused },
        { QStringLiteral("cat.lfm"), LibraryPathStatus::Refused }, // nor under another name
        { QStringLiteral("2026/5"), LibraryPathStatus::Refused }, // a folder
        { QString(), LibraryPathStatus::Refused },
        { QStringLiteral("."), LibraryPathStatus::Refused },
        { QStringLiteral("a") + QChar(0) + QStringLiteral("b"), LibraryPathStatus::Refused },
    };
    for (const Case& c : cases) {
        const LibraryPath p = library.resolve(c.name);
        EXPECT_EQ(int(p.status), int(c.status)) << c.name.toStdString();
        // The trailing "/" keeps a sibling folder whose name starts with the root's name from
        // passing the prefix check.
        if (p.status == LibraryPathStatus::Inside)
            EXPECT_TRUE(p.absolute.startsWith(QFileInfo(root).canonicalFilePath() + u'/'));
        // Every refused name must also fail removeFile, so resolve's refusal holds for deletion
        // too.
        if (c.status == LibraryPathStatus::Refused)
            EXPECT_FALSE(library.removeFile(c.name)) << c.name.toStdString();
    }
    // The outside file, the file behind the linked folder and the catalogue all survive the
    // removeFile attempts above.
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere/other.lfm"))));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/LFD.mdb")));
}

// parseLibraryLink reads the marker before "=", allowing one leading "?" or "#", and
// percent-decodes the argument as UTF-8. "open" must be the whole link, so "opening" is no link,
// and an address with a scheme is not read as a library link.
TEST(LibraryPage, LinksAreReadByTheirMarker)
{
    struct Case {
        const char* href;
        LibraryLink::Kind kind;
        const char* argument;
    } cases[] = {
        { "qw=hymn%20choir", LibraryLink::Query, "hymn choir" },
        { "qw=%E8%8C%89%E8%8E%89", LibraryLink::Query, "茉莉" },
        { "?qw=<all>", LibraryLink::Query, "<all>" },
        { "order=otitle", LibraryLink::Order, "otitle" },
        { "#file=2026/5/4/937.lfm", LibraryLink::File, "2026/5/4/937.lfm" },
        { "save=2026/5/4/937.lfm", LibraryLink::Save, "2026/5/4/937.lfm" },
        { "del=2026/5/4/937.lfm", LibraryLink::Delete, "2026/5/4/937.lfm" },
        { "open", LibraryLink::Open, "" },
        { "opening", LibraryLink::None, "" },
        { "http://example.com/file=x", LibraryLink::None, "" },
        { "", LibraryLink::None, "" },
    };
    for (const Case& c : cases) {
        const LibraryLink l = parseLibraryLink(QString::fromUtf8(c.href));
        EXPECT_EQ(l.kind, c.kind) << c.href;
        EXPECT_EQ(l.argument, QString::fromUtf8(c.argument)) << c.href;
    }
}

TEST(LibraryPage, RowsFillTheLoopWithEscapedTexts)
{
    // "%Key%" takes a row or page value, "%Text:Key%" goes through the text callback, the
    // "<!empty>" block is kept only when there are no rows, and the "<!loop>" block is repeated
    // once for each row.
    const QString page = QStringLiteral(
        "<h1>%Text:OpenDBLFFile%</h1>%Count% [%Query%]<!empty><p>none</p></empty!><table>"
        "<!loop><tr class=\"c%Class%\"><td><a href=\"file=%FileName%\">%Title%</a>|%SubTitle%|"
        "%Style%|%Year%-%Month%-%Day%|%UpdateTime%</td></tr></loop!></table>");
    CatalogueRow hostile;
    hostile.filename = QStringLiteral("2026/5/4/a b#\"c.lfm");
    // The title's CRLF-separated lines fill Title, SubTitle and Style; the "%Year%" inside the
    // title must come out as it is, not be expanded again.
    hostile.title = QStringLiteral("<b>Hymn</b> & %Year%\r\n<script>x</script>\r\nSlowly");
    hostile.updatetime = QDateTime(QDate(2026, 5, 4), QTime(9, 3, 7));
    CatalogueRow plain;
    plain.filename = QStringLiteral("2026/5/5/1.lfm");
    plain.title = QStringLiteral("Plain");
    // Returns the key itself for any key other than OpenDBLFFile, and text from the callback is
    // escaped like every other value.
    const auto text = [](const QString& key) {
        return key == QStringLiteral("OpenDBLFFile") ? QStringLiteral("Lib<>") : key;
    };

    // The query "<q>" is escaped too; with two rows the empty block is dropped and Count reads 2.
    const QString html = buildLibraryPage(page, { hostile, plain }, QStringLiteral("<q>"), text);
    EXPECT_TRUE(html.startsWith(QStringLiteral("<h1>Lib&lt;&gt;</h1>2 [&lt;q&gt;]<table>")))
        << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>Hymn")));
    // Year, month and day are written without leading zeros, while UpdateTime uses a zero-padded
    // full date and time.
    EXPECT_TRUE(html.contains(
        QStringLiteral("&lt;b&gt;Hymn&lt;/b&gt; &amp; "
                       "%Year%</a>|&lt;script&gt;x&lt;/script&gt;|Slowly|2026-5-4|2026-05-04 09:03:07")))
        << html.toStdString();
    // The file name survives as a link target and reads back as it was.
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"file=2026/5/4/a%20b%23%22c.lfm\"")))
        << html.toStdString();
    EXPECT_EQ(parseLibraryLink(QStringLiteral("file=2026/5/4/a%20b%23%22c.lfm")).argument, hostile.filename);
    // Class numbers the rows from 1, so the two rows get c1 and c2.
    EXPECT_TRUE(html.contains(QStringLiteral("class=\"c1\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("class=\"c2\"")));

    // With no rows the empty block stays, the loop disappears, Count is 0 and an empty query gives
    // "[]".
    EXPECT_EQ(buildLibraryPage(page, {}, QString(), text),
        QStringLiteral("<h1>Lib&lt;&gt;</h1>0 []<p>none</p><table></table>"));
}

} // namespace
