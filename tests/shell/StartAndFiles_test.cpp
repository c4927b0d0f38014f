/*
 * Drives a real MainWindow through start-up and the file commands: where keyboard focus lands, the
 * start window with its examples and recent scores, the View menu's panel toggles, toolbar
 * tooltips and the About box, and Save As to PDF followed by a clean end. Dialogs are modal, so
 * whenModal polls with a timer for the active modal widget and inspects or closes it while it is
 * shown. File choices come from the ScriptedUi queues passed in through options(). gtest builds
 * the fixture anew for each test, and the recent-files list written into its folders is read back
 * by a second window in the same test.
 */
#include "GuiTestSupport_fixture.h"

#include "shell/gui/AboutBox.h"
#include "shell/gui/FrmProperties.h"
#include "shell/gui/FrmRecentDoc.h"
#include "shell/gui/MainWindow.h"
#include "shell/gui/PageView.h"
#include "store/RecentFiles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace tunola;
using namespace tunola::testing;

namespace {

class StartAndFilesTest : public ::testing::Test {
protected:
    // The application object has to exist before any widget is built.
    void SetUp() override { ensureApplication(); }

    // Routes prompts and file choices through the scripted ui. The start window stays off unless a
    // test asks for it.
    MainWindowOptions options(bool startWindow = false)
    {
        MainWindowOptions o;
        o.ui = &ui;
        o.showStartWindow = startWindow;
        return o;
    }

    // Runs `inspect` on the next modal window of type W as soon as it shows.
    template <typename W> void whenModal(std::function<void(W&)> inspect)
    {
        // The timer has no parent and frees itself with deleteLater once it finds the window.
        // Polling every 10 ms lets the check run in whatever event loop is active while the window
        // is shown. The timer is stopped before inspect runs, so a handler that closes the window
        // cannot fire twice. If no such window ever appears, the timer keeps polling.
        auto* poll = new QTimer;
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, [poll, inspect] {
            if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
                poll->stop();
                poll->deleteLater();
                inspect(*w);
            }
        });
        poll->start();
    }

    // The page's keyboard target is the PageView's surface widget, not the PageView itself.
    QWidget* pageFocus(MainWindow& w) { return w.pageView()->surface(); }

    UserFolders folders;
    ScriptedUi ui;
    Language lang = englishLanguage();
};

// Looks only one level deep, in the menus of the menu bar, and returns nullptr when none of them
// holds the action.
QMenu* menuWithAction(MainWindow& w, QAction* a)
{
    for (QAction* m : w.menuBar()->actions())
        if (m->menu() && m->menu()->actions().contains(a))
            return m->menu();
    return nullptr;
}

TEST_F(StartAndFilesTest, TheKeyboardIsOnThePageAtStartAndAfterADialog)
{
    MainWindow w(folders.paths, lang, options());
    w.startup(exampleScore("twinkle.txt"));
    w.show();
    QApplication::processEvents();
    // If the check fails, the message names the class and object name of whatever widget has focus
    // instead.
    EXPECT_EQ(w.focusWidget(), pageFocus(w))
        << w.focusWidget()->metaObject()->className() << " " << w.focusWidget()->objectName().toStdString();

    // A space typed at start reaches the page, not a tool button: no new document appears.
    QTest::keyClick(w.focusWidget(), Qt::Key_Space);
    EXPECT_EQ(w.documents().count(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The properties window takes the keyboard; once it closes the page has it again.
    whenModal<FrmProperties>([](FrmProperties& d) { d.reject(); });
    w.fileProperties();
    EXPECT_EQ(w.focusWidget(), pageFocus(w));
}

TEST_F(StartAndFilesTest, StartWindowOffersNewOpenExamplesAndPersistedRecentScores)
{
    // First start: no recent scores, but New, Open and the examples with a picture of the first.
    {
        // options(true) shows the start window, and startup with an empty path opens nothing but
        // the untitled document.
        MainWindow w(folders.paths, lang, options(true));
        w.startup(QString());
        QStringList examples;
        QString previewed;
        bool pictureDrawn = false;
        whenModal<FrmRecentDoc>([&](FrmRecentDoc& d) {
            EXPECT_TRUE(d.newButton()->isEnabled());
            EXPECT_TRUE(d.openButton()->isEnabled());
            EXPECT_EQ(d.recentList()->count(), 0);
            for (int i = 0; i < d.exampleList()->count(); ++i)
                examples << d.exampleList()->item(i)->text();
            // The first example is chosen; its picture follows once the window shows.
            QTimer::singleShot(50, &d, [&] {
                previewed = d.previewedPath();
                const QPixmap pm = d.previewPicture()->pixmap();
                pictureDrawn = !pm.isNull() && pm.width() > 100;
                // Enter opens what is chosen.
                QTest::keyClick(d.exampleList(), Qt::Key_Return);
            });
        });
        w.show();
        // Waits up to 200 × 20 ms = 4 s, until a path has been previewed and no modal window is
        // left.
        for (int i = 0; i < 200 && (previewed.isEmpty() || QApplication::activeModalWidget()); ++i)
            QTest::qWait(20);
        EXPECT_TRUE(examples.contains(QStringLiteral("Twinkle, Twinkle, Little Star")))
            << examples.join(u'|').toStdString();
        EXPECT_TRUE(examples.contains(QStringLiteral("Evening Hymn")));
        EXPECT_TRUE(pictureDrawn);
        ASSERT_FALSE(previewed.isEmpty());
        // The chosen example replaced the untouched untitled document of the start.
        EXPECT_EQ(w.documents().count(), 1);
        // The document's name is the title taken from the previewed score's text.
        EXPECT_EQ(w.documents().GetDocName(), scoreTextTitle(previewed));
        EXPECT_EQ(w.focusWidget(), pageFocus(w));

        // A score opened and closed again in this run is still a recent score next time.
        ui.openPaths.push_back(exampleScore("jasmine.txt"));
        w.fileOpen();
        ASSERT_FALSE(ui.openFilters.isEmpty());
        EXPECT_TRUE(ui.openFilters.last().contains(QStringLiteral("*.txt")));
        EXPECT_EQ(w.documents().count(), 2);
        w.fileClose();
        EXPECT_EQ(w.documents().count(), 1);
    }
    // No clean end (the window was not closed): the list was written when it changed.
    const QStringList written = readRecentFiles(folders.paths.recentFiles());
    EXPECT_EQ(written.value(0), exampleScore("jasmine.txt"));

    MainWindow again(folders.paths, lang, options(true));
    again.startup(QString());
    QStringList recent;
    whenModal<FrmRecentDoc>([&](FrmRecentDoc& d) {
        for (int i = 0; i < d.recentList()->count(); ++i)
            recent << d.recentList()->item(i)->toolTip();
        d.reject();
    });
    again.show();
    // Up to 100 × 20 ms = 2 s for the start window to be read.
    for (int i = 0; i < 100 && recent.isEmpty(); ++i)
        QTest::qWait(20);
    EXPECT_EQ(recent.value(0), QDir::toNativeSeparators(exampleScore("jasmine.txt")));
    EXPECT_EQ(again.documents().count(), 1);
}

TEST_F(StartAndFilesTest, ClosedPanelsComeBackFromTheViewMenu)
{
    MainWindow w(folders.paths, lang, options());
    w.startup(QString());
    w.show();
    const QList<QDockWidget*> docks = w.findChildren<QDockWidget*>();
    ASSERT_FALSE(docks.isEmpty());
    // Every dock must have its toggle action in the View menu. Closing the dock hides it, and
    // triggering the toggle must show it again.
    for (QDockWidget* dock : docks) {
        QAction* toggle = dock->toggleViewAction();
        QMenu* menu = menuWithAction(w, toggle);
        ASSERT_NE(menu, nullptr) << dock->objectName().toStdString();
        EXPECT_EQ(menu->title(), QStringLiteral("&View"));
        EXPECT_FALSE(toggle->text().isEmpty());
        dock->close();
        EXPECT_FALSE(dock->isVisible());
        toggle->trigger();
        EXPECT_TRUE(dock->isVisible()) << dock->objectName().toStdString();
    }
}

TEST_F(StartAndFilesTest, ToolbarButtonsExplainThemselvesAndAboutNamesVersionAndLicences)
{
    MainWindow w(folders.paths, lang, options());
    w.startup(QString());
    // The toolbar is found by its object name.
    auto* bar = w.findChild<QToolBar*>(QStringLiteral("mainToolBar"));
    ASSERT_NE(bar, nullptr);
    for (QAction* a : bar->actions()) {
        if (a->isSeparator())
            continue;
        EXPECT_FALSE(a->toolTip().isEmpty());
        // Not merely the menu caption with its accelerator marks.
        EXPECT_FALSE(a->toolTip().contains(u'&')) << a->toolTip().toStdString();
    }
    // Actions are looked up by their key strings, not by displayed text.
    EXPECT_TRUE(w.action(QStringLiteral("New(&N)..."))->toolTip().startsWith(QStringLiteral("New score")));

    QAction* about = w.action(QStringLiteral("AboutTunola"));
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isEnabled());
    ASSERT_NE(menuWithAction(w, about), nullptr);
    QString shown;
    whenModal<AboutBox>([&](AboutBox& box) {
        shown = box.plainText();
        box.accept();
    });
    // The About box is modal; the handler reads its text and accepts it before trigger returns.
    about->trigger();
    EXPECT_TRUE(shown.contains(QStringLiteral("Tunola")));
    // TUNOLA_VERSION is a string literal macro, so it slots straight into QStringLiteral.
    EXPECT_TRUE(shown.contains(QStringLiteral(TUNOLA_VERSION)));
    for (const char* credit : { "SIL Open Font License", "Qt", "GNU LGPL", "SQLite", "FluidSynth" })
        EXPECT_TRUE(shown.contains(QString::fromLatin1(credit))) << credit;
}

TEST_F(StartAndFilesTest, SaveAsWritesPdfWithTheTitleAndCleanEndRemovesWorkingCopies)
{
    {
        MainWindow w(folders.paths, lang, options());
        w.startup(exampleScore("pages-evening-hymn.txt"));
        const QString pdf = folders.root.filePath(QStringLiteral("Evening.PDF"));
        // The upper-case .PDF name is given with filter index 1; the checks below still expect a
        // PDF to be written.
        ui.savePaths.push_back({ pdf, 1 }); // typed under the document filter
        w.fileSaveAs();
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        // PDF text strings in UTF-16BE start with the FE FF byte order mark. The loop appends each
        // character's high byte and then its low byte, so 'E' (0x45) becomes 00 45.
        QByteArray title = QByteArray("\xFE\xFF");
        for (QChar c : QStringLiteral("Evening Hymn"))
            title += char(c.unicode() >> 8), title += char(c.unicode() & 0xff);
        EXPECT_TRUE(bytes.contains(title));
        // A picture of the document is not the document: it stays unsaved under its old name.
        EXPECT_NE(w.documents().curFileName(), pdf);

        // While the document is open, its working copy sits in the work folder as a .tmp file.
        EXPECT_FALSE(
            QDir(folders.paths.workFolder).entryList({ QStringLiteral("*.tmp") }, QDir::Files).isEmpty());
        w.show();
        // The document is marked unmodified so that close() ends the run without a save question.
        w.documents().DocModified = 0;
        w.close();
    }
    // After the clean end, the work folder holds no files at all.
    EXPECT_EQ(QDir(folders.paths.workFolder).entryList(QDir::Files), QStringList());
}

} // namespace
