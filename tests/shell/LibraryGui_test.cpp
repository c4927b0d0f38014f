// The library window: what it lists, what its links do, and the portable program's Save and Open
// going through it in the main window.

#include "GuiTestSupport_fixture.h"

#include "shell/core/DocLibrary.h"
#include "shell/gui/LibraryCommands.h"
#include "shell/gui/LibraryWindow.h"
#include "shell/gui/MainWindow.h"
#include "store/ClsDB.h"
#include "store/DocumentSet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

using namespace tunola;
using namespace tunola::testing;

namespace {

// Clicks the link whose text reads `shown` with the mouse, as a user would.
bool clickLink(QTextBrowser* page, const QString& shown)
{
    // find returns a cursor selecting the first match, or a null cursor when the text is not on
    // the page, and the caller then gets false.
    QTextCursor c = page->document()->find(shown);
    if (c.isNull())
        return false;
    // Moving one character into the match puts the cursor inside the link, so the centre of its
    // rectangle lies on the link text and not at its left edge.
    c.setPosition(c.selectionStart() + 1);
    page->setTextCursor(c);
    // Scrolls first so that the point lies inside the viewport even on a long listing.
    page->ensureCursorVisible();
    const QPoint at = page->cursorRect(c).center();
    // Press and release go to the viewport, where QTextBrowser takes its mouse input.
    QTest::mousePress(page->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(page->viewport(), Qt::LeftButton, {}, at);
    return true;
}

QString pageText(const LibraryWindow& w) { return w.page()->toPlainText(); }

class LibraryGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        // Each test starts from the test folders in portable mode, with the library placed in a
        // drive-like folder under the test root.
        paths = folders.paths;
        paths.portable = true;
        paths.libraryFolder = folders.root.filePath(QStringLiteral("drive/TUNOLA/LFD"));
    }

    MainWindowOptions options()
    {
        MainWindowOptions o;
        o.ui = &ui;
        o.showStartWindow = false;
        return o;
    }

    // Runs `inspect` on the library window as soon as it shows.
    void whenLibraryShows(std::function<void(LibraryWindow&)> inspect)
    {
        // fileOpen and the menu actions block while the modal library window runs, so the
        // inspection has to come from a timer polling every 10 ms.
        auto* poll = new QTimer;
        poll->setInterval(10);
        // inspect is copied into the lambda because this function returns long before the window
        // shows.
        QObject::connect(poll, &QTimer::timeout, [poll, inspect] {
            if (auto* w = qobject_cast<LibraryWindow*>(QApplication::activeModalWidget())) {
                // The timer stops and frees itself on the first hit, so inspect runs once per
                // call; if no library window ever shows, it keeps polling.
                poll->stop();
                poll->deleteLater();
                inspect(*w);
            }
        });
        poll->start();
    }

    UserFolders folders;
    AppPaths paths;
    ScriptedUi ui;
    Language lang = englishLanguage();
};

TEST_F(LibraryGuiTest, APortableProgramSavesIntoTheLibraryAndOpensFromIt)
{
    MainWindow w(paths, lang, options());
    w.startup(exampleScore("twinkle.txt"));
    w.show();
    DocumentSet& set = w.documents();

    // A score that has no file of its own yet goes to the library, without a dialog.
    w.fileSave();
    const QString twinkle = set.curFileName();
    // The saved file must lie under the canonical path of the library folder, followed by a slash.
    ASSERT_TRUE(twinkle.startsWith(QFileInfo(paths.libraryFolder).canonicalFilePath() + u'/'))
        << twinkle.toStdString();
    ASSERT_TRUE(w.openPath(exampleScore("jasmine.txt")));
    w.fileSave();
    const QString jasmine = set.curFileName();
    // Saved within the same second, still two files.
    ASSERT_NE(jasmine, twinkle);
    ASSERT_TRUE(QFileInfo::exists(twinkle) && QFileInfo::exists(jasmine));

    // Save As only exports pictures here.
    w.fileSaveAs();
    // The scripted UI records the filters offered; a single list that starts with EMF and names no
    // lfx means Save As offers no score format.
    ASSERT_EQ(ui.saveFilters.size(), 1);
    EXPECT_TRUE(ui.saveFilters[0].startsWith(QStringLiteral("EMF(*.emf)|*.emf|")))
        << ui.saveFilters[0].toStdString();
    EXPECT_FALSE(ui.saveFilters[0].contains(QStringLiteral("lfx")));

    // Opening from the library must add exactly one document to the set.
    const int before = set.count();
    bool listedBoth = false, searched = false, clicked = false;
    // The lambda only sets flags inside the modal window; the EXPECTs after fileOpen read them
    // once the window has closed.
    whenLibraryShows([&](LibraryWindow& lib) {
        const QString all = pageText(lib);
        listedBoth = all.contains(QStringLiteral("Twinkle, Twinkle, Little Star"))
            && all.contains(QStringLiteral("茉莉花 Jasmine Flower"));
        QTest::keyClicks(lib.searchLine(), QStringLiteral("jasmine"));
        QTest::keyClick(lib.searchLine(), Qt::Key_Return);
        const QString found = pageText(lib);
        searched
            = found.contains(QStringLiteral("茉莉花")) && !found.contains(QStringLiteral("Twinkle, Twinkle"));
        // A click that works chooses the score and closes the window; if it is still visible,
        // reject keeps fileOpen from waiting forever.
        clicked = clickLink(lib.page(), QStringLiteral("茉莉花 Jasmine Flower"));
        if (lib.isVisible())
            lib.reject(); // the click did not choose
    });
    w.fileOpen();
    EXPECT_TRUE(listedBoth);
    EXPECT_TRUE(searched);
    EXPECT_TRUE(clicked);
    // The opened score becomes the current one: its library path is its file name, the entry at
    // the current index of the open-file list, and the start of the window title.
    ASSERT_EQ(set.count(), before + 1);
    EXPECT_EQ(set.curFileName(), jasmine);
    EXPECT_EQ(set.lstOpenFile().value(set.CurDocIndex()), jasmine);
    EXPECT_TRUE(w.windowTitle().startsWith(jasmine));
}

TEST_F(LibraryGuiTest, OpeningThroughTheDialogLetsTheNextSaveGoToTheLibrary)
{
    MainWindow w(paths, lang, options());
    w.startup(QString());
    w.show();
    // own.lfx lies outside the library, under the test root, and is queued as the answer of the
    // file dialog that the open link brings up.
    const QString own = folders.root.filePath(QStringLiteral("own.lfx"));
    ASSERT_TRUE(w.documents().savedata(own));
    ui.openPaths.push_back(own);
    // The open link leads to the file dialog, which takes own from ui.openPaths.
    whenLibraryShows([](LibraryWindow& lib) { lib.followLink(QStringLiteral("open")); });
    w.fileOpen();
    ASSERT_EQ(w.documents().lstOpenFile().last(), own);
    // The file stays in the open-file list, yet the document has no file name of its own, so the
    // next Save goes through the library path.
    EXPECT_TRUE(w.documents().curFileName().isEmpty());
    w.documents().markModified();
    w.fileSave();
    // In portable mode that save writes an .lfm file into the library, and it becomes the only
    // catalogue entry.
    EXPECT_TRUE(w.documents().curFileName().endsWith(QStringLiteral(".lfm")));
    EXPECT_EQ(w.library()->library().catalogue().list({}, CatalogueOrder::Newest).size(), 1);
}

TEST_F(LibraryGuiTest, TheMenuSavesToTheLibraryOnADesktopToo)
{
    // The desktop paths are the plain test folders, with portable mode left as they set it.
    AppPaths desk = folders.paths;
    MainWindow w(desk, lang, options());
    w.startup(exampleScore("twinkle.txt"));
    w.show();
    QAction* save = w.action(QStringLiteral("SaveToLibrary"));
    ASSERT_TRUE(save);
    // The menu command saves into the library even outside portable mode.
    save->trigger();
    EXPECT_TRUE(w.documents().curFileName().startsWith(QFileInfo(desk.libraryFolder).canonicalFilePath()));
    // Outside portable mode Save still asks for a name for such a file.
    EXPECT_FALSE(w.documents().PortableMode);
    bool listed = false;
    whenLibraryShows([&](LibraryWindow& lib) {
        listed = pageText(lib).contains(QStringLiteral("Twinkle, Twinkle, Little Star"));
        lib.reject();
    });
    // OpenDBLFFile shows the same library window, which must already list the saved score.
    w.action(QStringLiteral("OpenDBLFFile"))->trigger();
    EXPECT_TRUE(listed);
}

class LibraryWindowTest : public LibraryGuiTest {
protected:
    void SetUp() override
    {
        LibraryGuiTest::SetUp();
        library = std::make_unique<DocLibrary>(paths.libraryFolder);
        // Two library documents, made as Save makes them.
        DocumentSet set(folders.paths.workFolder, paths.emptyDocument(), ui);
        set.PortableMode = true;
        // A fixed time gives predictable save paths; the hooks read at by reference, so each save
        // sees the time after the one-minute step below.
        QDateTime at(QDate(2026, 5, 4), QTime(9, 3, 7));
        set.hooks.librarySavePath = [&] { return library->newSavePath(at); };
        set.hooks.librarySaved = [&](const QString& path) {
            LibraryRegistration how;
            how.now = at;
            library->udiskSave(path, how);
        };
        // Each pass sets the header name, adds the title as page text and saves; files keeps the
        // paths in save order, so files[0] is First Song and files[1] is Second Song.
        for (const QString& title : { QStringLiteral("First Song"), QStringLiteral("Second Song") }) {
            set.newDocument();
            Document& doc = set.current();
            doc.tempdata().select(Selection::header());
            doc.tempdata().setField(QStringLiteral("name"), title);
            doc.tempdata().Update();
            doc.addSomething2(title, QStringLiteral("DejaVu Sans"), 20, false, false, -1, 600, 4000, 1000, 0,
                0, QStringLiteral("JJ0,BT,title"), QStringLiteral("1,1,"));
            set.save();
            files << set.curFileName();
            at = at.addSecs(60);
        }
        set.endSession();
        // A file outside the library, plus a symbolic link to it placed inside the library folder,
        // give the hostile-link test something that must survive.
        secret = folders.root.filePath(QStringLiteral("secret.lfm"));
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
        f.close();
        QFile::link(secret, library->folder() + QStringLiteral("/2026/out.lfm"));
        // The window is built only after all files exist and is shown with events processed, so
        // its page can be read at once.
        window = std::make_unique<LibraryWindow>(*library, paths.libraryTemplate(), lang, ui);
        window->show();
        QApplication::processEvents();
    }

    std::unique_ptr<DocLibrary> library;
    std::unique_ptr<LibraryWindow> window;
    QStringList files;
    QString secret;
};

TEST_F(LibraryWindowTest, ListsTheCatalogueNewestFirstAndInTheOrderAsked)
{
    const QString newest = pageText(*window);
    // Second Song was saved one minute later, so the newest-first order lists it before First
    // Song.
    EXPECT_LT(newest.indexOf(QStringLiteral("Second Song")), newest.indexOf(QStringLiteral("First Song")));
    // order=otitle sorts by title, which puts First Song before Second Song.
    window->followLink(QStringLiteral("order=otitle"));
    const QString byTitle = pageText(*window);
    EXPECT_LT(byTitle.indexOf(QStringLiteral("First Song")), byTitle.indexOf(QStringLiteral("Second Song")));
    // A qw= link filters the list and copies its words into the search line; qw=<all> brings every
    // row back.
    window->followLink(QStringLiteral("qw=second"));
    EXPECT_FALSE(pageText(*window).contains(QStringLiteral("First Song")));
    EXPECT_EQ(window->searchLine()->text(), QStringLiteral("second"));
    window->followLink(QStringLiteral("qw=<all>"));
    EXPECT_TRUE(pageText(*window).contains(QStringLiteral("First Song")));
    // The column links of the shipped page drive the order too.
    EXPECT_TRUE(clickLink(window->page(), lang.GetLangText("LibColSaved")));
    const QString again = pageText(*window);
    EXPECT_LT(again.indexOf(QStringLiteral("Second Song")), again.indexOf(QStringLiteral("First Song")));
}

TEST_F(LibraryWindowTest, HostileLinksTouchNothingOutsideTheLibrary)
{
    // Each name tries to reach outside the library: climbing with .., an absolute path, a link
    // stored inside that points out, and a bare LFD.mdb.
    const QString hostile[] = {
        QStringLiteral("../../secret.lfm"),
        QStringLiteral("2026/../../../secret.lfm"),
        secret,
        QStringLiteral("2026/out.lfm"), // a link inside pointing out
        QStringLiteral("LFD.mdb"),
    };
    // One save answer is queued; a save= link that reached the save dialog would use it up, and
    // the size check below would fail.
    ui.savePaths.push_back({ folders.root.filePath(QStringLiteral("copy")), 1 });
    for (const QString& name : hostile) {
        // Each name is tried with all three link kinds.
        for (const char* marker : { "file=", "save=", "del=" }) {
            // Percent-encoding keeps the slashes, so ../ steps and absolute paths reach the window
            // unchanged.
            const QString href
                = QString::fromLatin1(marker) + QString::fromUtf8(QUrl::toPercentEncoding(name, "/"));
            window->followLink(href);
            // No link may choose a document to open.
            EXPECT_TRUE(window->choice().isEmpty()) << href.toStdString();
        }
    }
    // Afterwards the outside file and the catalogue still exist, no question was asked, and the
    // catalogue still holds both rows.
    EXPECT_TRUE(QFileInfo::exists(secret));
    EXPECT_TRUE(QFileInfo::exists(library->cataloguePath()));
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_EQ(ui.savePaths.size(), 1u); // no save dialog was offered
    EXPECT_FALSE(QFileInfo::exists(folders.root.filePath(QStringLiteral("copy.lfx"))));
    EXPECT_EQ(library->catalogue().list({}, CatalogueOrder::Newest).size(), 2);
}

TEST_F(LibraryWindowTest, SavesACopyElsewhereAndDeletesAfterAsking)
{
    // "save=": a copy under the chosen name with ".lfx" added; an existing file only after Yes.
    const QString target = folders.root.filePath(QStringLiteral("Second Song"));
    ui.savePaths.push_back({ target, 1 });
    // relativeName turns a saved path back into the form the links carry.
    window->followLink(QStringLiteral("save=") + library->relativeName(files[1]));
    QFile copy(target + QStringLiteral(".lfx"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    QFile original(files[1]);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The copy must match the stored file byte for byte.
    EXPECT_EQ(copy.readAll(), original.readAll());
    copy.close();
    // A name already ending in .LFX, in capitals, keeps its ending and gets no second one; because
    // no such file existed, nothing is asked.
    ui.savePaths.push_back({ target + QStringLiteral(".LFX"), 1 });
    window->followLink(QStringLiteral("save=") + library->relativeName(files[0]));
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral(".LFX")));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".LFX.lfx")));
    EXPECT_TRUE(ui.questions.isEmpty());
    // The lowercase .lfx file now exists, so the window asks first; the queued No leaves the
    // earlier copy of Second Song unchanged.
    ui.savePaths.push_back({ target + QStringLiteral(".lfx"), 1 });
    ui.answers.push_back(Answer::No);
    window->followLink(QStringLiteral("save=") + library->relativeName(files[0]));
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_TRUE(ui.questions[0].endsWith(target + QStringLiteral(".lfx")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // original is rewound because its first readAll left it at the end.
    original.seek(0);
    EXPECT_EQ(copy.readAll(), original.readAll()); // No kept the first copy
    copy.close();

    // "del=": No keeps it, Yes removes the file and its row.
    const QString second = library->relativeName(files[1]);
    ui.answers.push_back(Answer::No);
    window->followLink(QStringLiteral("del=") + second);
    EXPECT_TRUE(QFileInfo::exists(files[1]));
    // The question names the document's title.
    EXPECT_TRUE(ui.questions.last().contains(QStringLiteral("Second Song")));
    ui.answers.push_back(Answer::Yes);
    // The listing is newest first, so the first Delete link belongs to Second Song; the queued Yes
    // removes its file, its listed row and its catalogue row.
    EXPECT_TRUE(clickLink(window->page(), lang.GetLangText("LibDelete")));
    EXPECT_FALSE(QFileInfo::exists(files[1]));
    EXPECT_FALSE(pageText(*window).contains(QStringLiteral("Second Song")));
    EXPECT_FALSE(library->catalogue().find(second));

    // A row whose file went away is dropped when it is opened, with a message.
    QFile::remove(files[0]);
    // This relative name must be First Song's row, as the check below expects First Song to leave
    // the page.
    window->followLink(QStringLiteral("file=") + QStringLiteral("2026/5/4/937.lfm"));
    EXPECT_TRUE(window->choice().isEmpty());
    // The missing file gives this message key and no choice.
    EXPECT_EQ(ui.messages.last(), QStringLiteral("Err_FileNotExist"));
    EXPECT_FALSE(pageText(*window).contains(QStringLiteral("First Song")));
}

} // namespace
