#include "GuiTestSupport_fixture.h"

#include "render/Zoom.h"
#include "shell/gui/FrmProperties.h"
#include "shell/gui/LanguageForm.h"
#include "shell/gui/MainWindow.h"
#include "shell/gui/PageView.h"
#include "shell/gui/QtDocumentUi.h"
#include "shell/gui/TabStrip.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

using namespace tunola;
using namespace tunola::testing;

namespace {

// Share of pixels that are not white: a drawn page has notes on it.
double inkShare(const QImage& image)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    qint64 ink = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            if (qGray(img.pixel(x, y)) < 160)
                ++ink;
    return double(ink) / (double(img.width() / 2) * (img.height() / 2) + 1);
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    MainWindowOptions options()
    {
        MainWindowOptions o;
        o.ui = &ui;
        o.showStartWindow = false;
        return o;
    }

    UserFolders folders;
    ScriptedUi ui;
};

// Untitled documents are known by the interface's word for "untitled": after a change of language
// they keep being untitled (named by the file they came from), and a new one takes the new word.
TEST_F(MainWindowTest, UntitledDocumentsStayUntitledAcrossALanguageChange)
{
    Language lang = englishLanguage();
    ui.follows = &lang;
    MainWindow w(folders.paths, lang, options());
    const QString score = exampleScore("twinkle.txt");
    w.startup(score);
    DocumentSet& docs = w.documents();
    ASSERT_EQ(docs.lstOpenFile().value(0), QStringLiteral("Untitled"));

    QAction* chinese = nullptr;
    for (QAction* a : w.findChildren<QAction*>())
        if (a->text() == QStringLiteral("简体中文"))
            chinese = a;
    ASSERT_NE(chinese, nullptr) << "no Chinese in the Language menu";
    chinese->trigger();
    ASSERT_NE(docs.untitled(), QStringLiteral("Untitled"));
    EXPECT_EQ(docs.lstOpenFile().value(0), docs.untitled());
    EXPECT_EQ(docs.curFileName(), docs.untitled());
    EXPECT_EQ(w.tabStrip()->tab(0)->text(), QStringLiteral("..") + score.right(10));
    EXPECT_TRUE(w.windowTitle().startsWith(score)) << w.windowTitle().toStdString();
    // Qt's own dialogs follow, where Qt's translations are installed.
    if (QFileInfo::exists(
            QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm")))
        EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

TEST_F(MainWindowTest, OpenSwitchPagesZoomPropertiesSaveAndReopen)
{
    Language lang = englishLanguage();
    MainWindow w(folders.paths, lang, options());
    const QString score = exampleScore("pages-evening-hymn.txt");
    w.startup(score);

    // The score text opened as a new document named after its file, with the page drawn.
    DocumentSet& docs = w.documents();
    ASSERT_EQ(docs.count(), 1);
    EXPECT_TRUE(w.windowTitle().startsWith(score)) << w.windowTitle().toStdString();
    EXPECT_TRUE(w.windowTitle().endsWith(w.baseCaption()));
    EXPECT_GT(inkShare(w.pageView()->picture()), 0.002);
    EXPECT_EQ(w.tabStrip()->tab(0)->text(), QStringLiteral("..") + score.right(10));
    EXPECT_EQ(w.tabStrip()->tab(0)->toolTip(), score);
    ASSERT_GE(w.pageList()->count(), 2);
    EXPECT_EQ(w.pageList()->item(0)->text(), QStringLiteral("Page 1"));

    // Page switch through the page list.
    w.pageList()->setCurrentRow(1);
    EXPECT_EQ(docs.current().CurPage, 1);
    EXPECT_EQ(w.pageView()->page(), 1);
    EXPECT_GT(inkShare(w.pageView()->picture()), 0.002);

    // Hiding the notation layer redraws without the note lines.
    const double before = inkShare(w.pageView()->picture());
    w.layerList()->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_LT(inkShare(w.pageView()->picture()), before);
    w.layerList()->item(1)->setCheckState(Qt::Checked);
    // Replayed from the kept draw lists: the same page, up to anti-aliasing.
    EXPECT_NEAR(inkShare(w.pageView()->picture()), before, before * 0.02);

    // Zoom in to the limit: a quarter at a time while the page is at most 55000 twips.
    const double side = std::max(docs.current().picw(), docs.current().pich());
    double expected = 1;
    while (expected * side <= kZoomedPageMax)
        expected += kZoomStep;
    for (int i = 0; i < 40 && !ui.messages.contains(QStringLiteral("Msg_PageZoomIn")); ++i)
        w.zoomIn();
    EXPECT_TRUE(ui.messages.contains(QStringLiteral("Msg_PageZoomIn")));
    EXPECT_DOUBLE_EQ(w.pageView()->zoom(), expected);
    EXPECT_NEAR(w.pageView()->picture().width() / w.pageView()->picture().devicePixelRatio(),
        docs.current().picw() / 15 * expected, 1.0);
    w.pageView()->setZoom(1);

    // Properties: a new title, confirmed with OK, marks the document modified.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<FrmProperties*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChildren<QLineEdit*>().first()->setText(QStringLiteral("Evening Test"));
        dialog->accept();
    });
    w.fileProperties();
    EXPECT_EQ(docs.GetDocName(), QStringLiteral("Evening Test"));
    EXPECT_GT(docs.DocModified, 0);

    // Save: an untitled document goes through Save As; the name gets its extension.
    const QString saved = folders.root.filePath(QStringLiteral("evening"));
    ui.savePaths.push_back({ saved, 1 });
    w.fileSave();
    ASSERT_TRUE(QFileInfo::exists(saved + QStringLiteral(".lfx")));
    EXPECT_EQ(docs.DocModified, 0);
    EXPECT_TRUE(w.windowTitle().startsWith(saved + QStringLiteral(".lfx")));
    EXPECT_EQ(w.recentFiles().value(0), saved + QStringLiteral(".lfx"));

    // Reopen in a second tab: the title and the pages came through the file.
    const int pages = docs.pageListCount();
    ASSERT_TRUE(w.openPath(saved + QStringLiteral(".lfx")));
    EXPECT_EQ(docs.count(), 2);
    EXPECT_EQ(docs.CurDocIndex(), 1);
    EXPECT_EQ(docs.GetDocName(), QStringLiteral("Evening Test"));
    EXPECT_EQ(docs.pageListCount(), pages);
    EXPECT_TRUE(w.tabStrip()->tab(1)->property("current").toBool());
    EXPECT_FALSE(w.tabStrip()->tab(0)->property("current").toBool());

    // A tab click goes back to the first document.
    w.tabStrip()->tab(0)->click();
    EXPECT_EQ(docs.CurDocIndex(), 0);
}

TEST_F(MainWindowTest, ZoomOutStopsAtTheSmallestPageAndAutoFitsTheWidth)
{
    Language lang = englishLanguage();
    MainWindow w(folders.paths, lang, options());
    w.startup(exampleScore("twinkle.txt"));
    for (int i = 0; i < 10 && !ui.messages.contains(QStringLiteral("Msg_PageZoomOut")); ++i)
        w.zoomOut();
    EXPECT_TRUE(ui.messages.contains(QStringLiteral("Msg_PageZoomOut")));
    const double smallest = w.pageView()->zoom();
    EXPECT_LT(
        smallest * std::min(w.documents().current().picw(), w.documents().current().pich()), kZoomedPageMin);
    w.resize(1000, 700);
    w.zoomAuto();
    EXPECT_EQ(std::fmod(w.pageView()->zoom(), kZoomStep), 0.0);
    EXPECT_GE(w.pageView()->zoom(), kZoomStep);
}

TEST_F(MainWindowTest, TabGroupsOfFiveWithPreviousAndNext)
{
    Language lang = englishLanguage();
    MainWindow w(folders.paths, lang, options());
    w.startup(QString());
    // New opens the properties window: it is cancelled each time.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    closer.start(10);
    // Each document gets something on its page: an empty untitled one would give way to the next.
    const auto write = [&w] {
        Record r;
        r.t = LayerTitle;
        r.x = 1000;
        r.y = 1000;
        r.w = 3000;
        r.h = 1300;
        r.datap = QStringLiteral("a");
        w.documents().current().tempdata().select(Selection::insertCursor());
        w.documents().current().tempdata().addRecord(r);
    };
    write();
    for (int i = 0; i < 6; ++i) {
        w.fileNew();
        write();
    }
    closer.stop();
    // Seven documents: the strip shows the second group (documents 5 and 6).
    EXPECT_EQ(w.documents().count(), 7);
    EXPECT_EQ(w.documents().TabGroup(), 1);
    EXPECT_TRUE(w.tabStrip()->tab(1)->isVisibleTo(w.tabStrip()));
    EXPECT_FALSE(w.tabStrip()->tab(2)->isVisibleTo(w.tabStrip()));
    EXPECT_FALSE(w.tabStrip()->nextButton()->isEnabled());
    w.tabStrip()->previousButton()->click();
    EXPECT_EQ(w.documents().TabGroup(), 0);
    EXPECT_TRUE(w.tabStrip()->tab(4)->isVisibleTo(w.tabStrip()));
}

TEST_F(MainWindowTest, NewReplacesAnUntouchedUntitledDocument)
{
    Language lang = englishLanguage();
    MainWindow w(folders.paths, lang, options());
    w.startup(QString());
    ASSERT_EQ(w.documents().count(), 1);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    closer.start(10);
    w.fileNew();
    EXPECT_EQ(w.documents().count(), 1) << "the untouched start document gives way";
    EXPECT_TRUE(ui.questions.isEmpty());
    // Once something is on the page, New opens a second tab.
    Record r;
    r.t = LayerTitle;
    r.x = 1000;
    r.y = 1000;
    r.w = 3000;
    r.h = 1300;
    r.datap = QStringLiteral("kept");
    w.documents().current().tempdata().select(Selection::insertCursor());
    w.documents().current().tempdata().addRecord(r);
    w.fileNew();
    closer.stop();
    EXPECT_EQ(w.documents().count(), 2);
    EXPECT_EQ(w.documents().CurDocIndex(), 1);
}

TEST_F(MainWindowTest, MissingFileAndWebLinksStartWithAnUntitledDocument)
{
    Language lang = englishLanguage();
    MainWindow w(folders.paths, lang, options());
    w.startup(folders.root.filePath(QStringLiteral("missing.lfx")));
    EXPECT_TRUE(ui.messages.contains(QStringLiteral("Err_FileNotExist")));
    EXPECT_EQ(w.documents().count(), 1);
    EXPECT_EQ(w.documents().lstOpenFile().value(0), w.documents().untitled());
}

// Files that are no score are refused through Open: nothing stays open under their names, so Save
// has nothing to write over them.
TEST_F(MainWindowTest, OpenRefusesFilesThatAreNoScoreAndSaveLeavesThemAlone)
{
    Language lang = englishLanguage();
    MainWindow w(folders.paths, lang, options());
    w.startup(exampleScore("twinkle.txt"));
    const QString shownTitle = w.documents().GetDocName();
    const QString caption = w.windowTitle();
    struct Case {
        const char* name;
        QByteArray contents;
    };
    const Case cases[] = {
        { "newer.lfx", "any text at all" },
        { "future.txt", "NAME(Song)=JIEPAI(31)=DIAO(0)=SPEED(120)=VER(7.0;)=X(1000)=Y(2000)=DATAP(Song)=" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folders.root.filePath(QString::fromLatin1(c.name));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.contents);
        }
        ui.messages.clear();
        ui.openPaths.push_back(file);
        w.fileOpen();
        EXPECT_EQ(ui.messages, QStringList { QStringLiteral("Err_FileVerTooNew") });
        EXPECT_EQ(w.documents().count(), 1);
        EXPECT_EQ(w.documents().GetDocName(), shownTitle);
        EXPECT_EQ(w.windowTitle(), caption);
        EXPECT_FALSE(w.recentFiles().contains(file));

        w.documents().markModified();
        w.action(QStringLiteral("Save(&S)..."))->trigger();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.contents);
    }
}

// The page list's delete button asks before it throws a page of music away; a page holding
// nothing goes without a question.
TEST_F(MainWindowTest, DeletingAPageWithMusicAsksFirst)
{
    Language lang = englishLanguage();
    MainWindow w(folders.paths, lang, options());
    w.startup(exampleScore("pages-evening-hymn.txt"));
    DocumentSet& docs = w.documents();
    ASSERT_EQ(docs.pageListCount(), 2);
    QToolButton* del = nullptr;
    for (QToolButton* b : w.findChildren<QToolButton*>())
        if (b->property(tipKeyProperty).toString() == QStringLiteral("Tip_DelPage"))
            del = b;
    ASSERT_NE(del, nullptr);
    const auto recordsOnPage = [&docs](int page) {
        clsDB& db = docs.current().tempdata();
        return db.select(Selection::page(page)) ? db.RecordCount() : -1;
    };
    w.pageList()->setCurrentRow(1);
    const int onSecond = recordsOnPage(1);
    ASSERT_GT(onSecond, 10);

    ui.answers = { Answer::No };
    del->click();
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_TRUE(ui.questions[0].contains(QStringLiteral("Page 2"))) << ui.questions[0].toStdString();
    EXPECT_EQ(docs.pageListCount(), 2);
    EXPECT_EQ(recordsOnPage(1), onSecond);
    EXPECT_EQ(docs.DocModified, 0);

    w.addPage(true);
    ASSERT_EQ(docs.pageListCount(), 3);
    ASSERT_EQ(docs.current().CurPage, 2);
    del->click();
    EXPECT_EQ(ui.questions.size(), 1) << "an empty page goes without a question";
    EXPECT_EQ(docs.pageListCount(), 2);

    w.pageList()->setCurrentRow(1);
    ui.answers = { Answer::Yes };
    del->click();
    EXPECT_EQ(ui.questions.size(), 2);
    EXPECT_EQ(docs.pageListCount(), 1);
    EXPECT_EQ(recordsOnPage(1), 0);
}

// Score Properties opened and confirmed without a change on the hymn: the window shows its 3/4
// and its subtitle, and OK leaves one title block, not the old one with a new one stamped over it.
TEST_F(MainWindowTest, PropertiesRoundTripKeepsOneTitleBlockAndTheTimeSignature)
{
    Language lang = englishLanguage();
    MainWindow w(folders.paths, lang, options());
    w.startup(exampleScore("pages-evening-hymn.txt"));
    Document& doc = w.documents().current();
    const auto firstPageTexts = [&doc] {
        QStringList texts;
        clsDB& db = doc.tempdata();
        if (db.select(Selection::layerOnPage(0, 0)))
            for (; !db.isEOF(); db.MoveNext())
                texts << db.fieldText(QStringLiteral("datap"));
        return texts;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QStringList shown;
        QTimer::singleShot(0, [&shown] {
            auto* dialog = qobject_cast<FrmProperties*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            const auto combos = dialog->findChildren<QComboBox*>();
            const auto lines = dialog->findChildren<QLineEdit*>();
            shown << lines[0]->text() << lines[1]->text()
                  << combos[0]->currentText() + u'/' + combos[1]->currentText() << combos[2]->currentText();
            dialog->accept();
        });
        w.fileProperties();
        EXPECT_EQ(shown,
            QStringList({ QStringLiteral("Evening Hymn"), QStringLiteral("for voice and piano"),
                QStringLiteral("3/4"), QStringLiteral("F") }));
        const QStringList texts = firstPageTexts();
        EXPECT_EQ(texts.count(QStringLiteral("Evening Hymn")), 1) << texts.join(u'|').toStdString();
        EXPECT_EQ(texts.count(QStringLiteral("for voice and piano")), 1);
        EXPECT_EQ(texts.filter(QStringLiteral("1=")).size(), 1);
        // OK without changes keeps the block as it was written.
        EXPECT_TRUE(texts.contains(QStringLiteral("1=F  3/4"))) << texts.join(u'|').toStdString();
    }
}

TEST(QtDocumentUiFilters, PairsBecomeQtFilters)
{
    EXPECT_EQ(QtDocumentUi::qtFilters(QStringLiteral("TUNOLA(*.lfx)|*.lfx|EMF(*.emf)|*.emf")),
        QStringList({ QStringLiteral("TUNOLA (*.lfx)"), QStringLiteral("EMF (*.emf)") }));
    EXPECT_EQ(QtDocumentUi::qtFilters(QStringLiteral("Supported files (*.lfx,*.lfm)|*.lfx;*.lfm")),
        QStringList({ QStringLiteral("Supported files (*.lfx *.lfm)") }));
}

} // namespace
