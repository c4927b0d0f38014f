/*
 * Tests the print window and the Print and Preview menu commands without a real print service. The
 * window works on a PrintSource: a page count, a page size and a drawPage callback that the window
 * calls for each page it previews or prints. The fixture's QPrinter writes those pages to a PDF
 * file that the poppler tools read back. The menu tests point CUPS_SERVER at a socket that does
 * not exist, so no printer is found, and they also check the clean view that the Preview command
 * turns on.
 */
#include "GuiTestSupport_fixture.h"

#include "render/Primitives.h"
#include "shell/gui/CleanView.h"
#include "shell/gui/FrmPrint.h"
#include "shell/gui/MainWindow.h"
#include "shell/gui/PageView.h"
#include "shell/gui/PrintCommands.h"
#include "shell/gui/TabStrip.h"
#include "store/DocumentSet.h"
#include "tests/output/PdfTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPrinter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

using namespace tunola;
using namespace tunola::testing;

namespace {

// A4 rounded to whole twips at 1440 twips per inch. The page the fixture draws is therefore a
// fraction of a twip larger than the paper.
constexpr double kA4Width = 11906, kA4Height = 16838; // twips

// Within a hundredth of a pixel: the printer's A4 is 11905.5 x 16837.8 twips.
bool near(QRectF a, QRectF b)
{
    // Left, top, width and height must each agree within 0.01.
    return std::abs(a.left() - b.left()) < 0.01 && std::abs(a.top() - b.top()) < 0.01
        && std::abs(a.width() - b.width()) < 0.01 && std::abs(a.height() - b.height()) < 0.01;
}

class PrintWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        // The printer writes to a PDF file in the temporary folder, on A4 portrait paper, which
        // the tests' label and sheet checks assume.
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageOrientation(QPageLayout::Portrait);
    }

    // Five pages, each marked with a bar whose left edge tells its index; `failing` fails to draw.
    PrintSource fivePages(PageSize page = { kA4Width, kA4Height }, int failing = -1)
    {
        PrintSource s;
        s.pageCount = 5;
        s.page = page;
        s.title = QStringLiteral("Five pages");
        // Records every index asked for, the failing one included, before drawing. It returns
        // false for failing so that the window sees a failed page. Each bar is 1000 twips wide and
        // starts at 1000 + 2000 × index, so index 2 spans 5000 to 6000.
        s.drawPage = [this, failing](DrawContext& dc, int index) {
            drawn << index;
            if (index == failing)
                return false;
            dc.centreX = dc.centreY = 0;
            FillRectangle(dc, 1000 + index * 2000, 1000, 2000 + index * 2000, 3000, 0);
            return true;
        };
        return s;
    }

    std::unique_ptr<FrmPrint> window(PrintSource source)
    {
        // The window prints to the fixture's printer and uses work as its temporary folder, which
        // the closing test relies on.
        auto w = std::make_unique<FrmPrint>(*printer, std::move(source), lang, work.path());
        // Message boxes are replaced: only the body of each message is kept, in messages.
        w->showMessage = [this](const QString&, const QString& body) { messages << body; };
        return w;
    }

    QList<int> ticked(const FrmPrint& w) const { return w.tickedPages(); }

    Language lang = englishLanguage();
    QTemporaryDir work;
    QString pdf = work.filePath(QStringLiteral("printed.pdf"));
    std::unique_ptr<QPrinter> printer; // after the application
    QList<int> drawn;
    QStringList messages;
};

TEST_F(PrintWindowTest, OpensWithEveryPageTickedThePaperAndTheFirstPagePreviewed)
{
    auto w = window(fivePages());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Print"));
    ASSERT_EQ(w->pageList()->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w->pageList()->item(i)->text(), QStringLiteral("Page %1").arg(i + 1));
        EXPECT_EQ(w->pageList()->item(i)->checkState(), Qt::Checked);
    }
    EXPECT_EQ(w->fromEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(w->toEdit()->text(), QStringLiteral("5"));
    EXPECT_EQ(w->printerLabel()->text(), QStringLiteral("Printer: ") + pdf);
    EXPECT_EQ(w->heightLabel()->text(), QStringLiteral("Paper height: 297 mm"));
    EXPECT_EQ(w->widthLabel()->text(), QStringLiteral("Paper width: 210 mm"));
    EXPECT_EQ(w->orientationLabel()->text(), QStringLiteral("Portrait"));
    EXPECT_EQ(w->previewedPage(), 0);
    // Opening previews page 0 only, and no other page is drawn.
    EXPECT_EQ(drawn, (QList<int> { 0 }));
    // A portrait sheet is 3255 twips high; an A4 page covers it.
    EXPECT_NEAR(w->preview()->sheetRect().height(), 3255 / 15.0, 1e-6);
    EXPECT_TRUE(near(w->preview()->pageRect(), w->preview()->sheetRect()));
    EXPECT_FALSE(w->suitPaperBox()->isChecked());
    EXPECT_FALSE(w->midAlignBox()->isChecked());
}

TEST_F(PrintWindowTest, RangeTicksItsPagesAndBadRangesAreRefused)
{
    auto w = window(fivePages());
    w->fromEdit()->setText(QStringLiteral("2"));
    w->toEdit()->setText(QStringLiteral("3"));
    ASSERT_TRUE(w->applyRange());
    // Pages 2 and 3 as typed are indices 1 and 2.
    EXPECT_EQ(ticked(*w), (QList<int> { 1, 2 }));
    EXPECT_TRUE(messages.isEmpty());

    const struct {
        const char* from;
        const char* to;
    } refused[] = { { "3", "2" }, { "0", "2" }, { "4", "6" }, { "x", "2" }, { "", "3" }, { "-1", "2" } };
    for (const auto& r : refused) {
        messages.clear();
        w->fromEdit()->setText(QString::fromLatin1(r.from));
        w->toEdit()->setText(QString::fromLatin1(r.to));
        EXPECT_FALSE(w->applyRange()) << r.from << "-" << r.to;
        // A refused range leaves the ticks from the last accepted range unchanged and gives
        // exactly one message naming the allowed range.
        EXPECT_EQ(ticked(*w), (QList<int> { 1, 2 })) << r.from << "-" << r.to;
        ASSERT_EQ(messages.size(), 1) << r.from << "-" << r.to;
        EXPECT_TRUE(messages[0].contains(QStringLiteral("from 1 to 5"))) << messages[0].toStdString();
    }
}

TEST_F(PrintWindowTest, ClickedPageIsPreviewedWhereThePlacementPutsIt)
{
    // A 6000 × 4000 twip page, smaller than A4, so each placement option moves it visibly.
    auto w = window(fivePages({ 6000, 4000 }));
    w->pageList()->setCurrentRow(3);
    EXPECT_EQ(w->previewedPage(), 3);
    EXPECT_EQ(drawn.last(), 3);
    const QRectF sheet = w->preview()->sheetRect();
    // Preview pixels per paper twip, so 6000 twips of page take 6000 × k pixels on the sheet.
    const double k = sheet.height() / paperTwips(*printer).height();
    // With no options set, the page sits at the sheet's top-left corner at true scale.
    EXPECT_TRUE(near(w->preview()->pageRect(), QRectF(sheet.topLeft(), QSizeF(6000 * k, 4000 * k))));
    w->midAlignBox()->setChecked(true);
    // Centred, the page's centre is the sheet's centre, so its corner lies 3000 × k and 2000 × k
    // up and left of it.
    EXPECT_TRUE(near(w->preview()->pageRect(),
        QRectF(sheet.center() - QPointF(3000 * k, 2000 * k), QSizeF(6000 * k, 4000 * k))));
    w->suitPaperBox()->setChecked(true);
    // Fitting to the paper stretches the page over the whole sheet, even with centring still on.
    EXPECT_TRUE(near(w->preview()->pageRect(), sheet));
    EXPECT_EQ(drawn.last(), 3) << "the options redraw the previewed page";
}

TEST_F(PrintWindowTest, PrinterSettingsChangeTheStatusAndTheSheet)
{
    auto w = window(fivePages());
    w->printerDialog = [](QPrinter&) { return false; }; // cancelled: nothing changes
    w->choosePrinter();
    EXPECT_EQ(w->orientationLabel()->text(), QStringLiteral("Portrait"));
    // Accepting with landscape swaps the labels, so 210 mm becomes the height, and the sheet is
    // drawn 2500 twips, about 166.7 pixels, wide.
    w->printerDialog = [](QPrinter& p) {
        p.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    w->choosePrinter();
    EXPECT_EQ(w->orientationLabel()->text(), QStringLiteral("Landscape"));
    EXPECT_EQ(w->heightLabel()->text(), QStringLiteral("Paper height: 210 mm"));
    EXPECT_NEAR(w->preview()->sheetRect().width(), 2500 / 15.0, 1e-6);
}

TEST_F(PrintWindowTest, TickedPagesPrintAndTheWindowCloses)
{
    if (!test::havePoppler())
        GTEST_SKIP() << "pdfinfo and pdftoppm (poppler-utils) are not installed";
    auto w = window(fivePages());
    w->fromEdit()->setText(QStringLiteral("2"));
    w->toEdit()->setText(QStringLiteral("3"));
    ASSERT_TRUE(w->applyRange());
    // Cleared after the preview's draw of page 0, so only the pages the job drew remain.
    drawn.clear();
    w->printTickedPages();
    EXPECT_TRUE(w->lastJob().ok);
    EXPECT_EQ(drawn, (QList<int> { 1, 2 }));
    // A job that succeeds closes the window as accepted.
    EXPECT_EQ(w->result(), QDialog::Accepted);
    ASSERT_EQ(test::pdfPageCount(pdf), 2);
    const QImage second = test::pdfPageImage(pdf, 2, 72, work.filePath(QStringLiteral("sheet2")));
    // Index 2's bar starts at 5000 twips. At 72 dpi, or 20 twips per pixel, that is 250 pixels,
    // allowed to be off by 1.5.
    EXPECT_NEAR(test::inkBounds(second).left(), (1000 + 2 * 2000) / 20, 1.5) << "page 3 on the second sheet";
}

TEST_F(PrintWindowTest, PrintThisPagePrintsThePreviewedPageOnly)
{
    if (!test::havePoppler())
        GTEST_SKIP() << "pdfinfo and pdftoppm (poppler-utils) are not installed";
    auto w = window(fivePages());
    // Selecting row 4 previews the last page. Print this page sends that page alone, although all
    // five are still ticked.
    w->pageList()->setCurrentRow(4);
    drawn.clear();
    w->printCurrentPage();
    EXPECT_EQ(w->lastJob().sent, (QList<int> { 4 }));
    EXPECT_EQ(test::pdfPageCount(pdf), 1);
}

TEST_F(PrintWindowTest, NothingTickedStartsNoJob)
{
    auto w = window(fivePages());
    for (int i = 0; i < w->pageList()->count(); ++i)
        w->pageList()->item(i)->setCheckState(Qt::Unchecked);
    drawn.clear();
    w->printTickedPages();
    EXPECT_EQ(messages, QStringList { lang.GetLangText("Msg_PrintNoPage") });
    // Nothing is drawn and no file is created: the check for ticked pages comes before the job
    // starts.
    EXPECT_TRUE(drawn.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_NE(w->result(), QDialog::Accepted) << "the window stays for the user to tick pages";
}

TEST_F(PrintWindowTest, AFailingPageIsNamedWithThePagesSent)
{
    auto w = window(fivePages({ kA4Width, kA4Height }, 2));
    w->printTickedPages();
    EXPECT_FALSE(w->lastJob().ok);
    // drawn ends at index 2: no page after the failing one is ever drawn.
    EXPECT_EQ(drawn.last(), 2) << "the job stops at the failing page";
    ASSERT_EQ(messages.size(), 1);
    // The message gives the failing page and the pages sent by their 1-based numbers.
    EXPECT_EQ(messages[0],
        QStringLiteral(
            "Page 3 could not be printed, so printing stopped there. Pages sent to the printer: 1, 2."));
}

TEST_F(PrintWindowTest, ClosingRemovesTheOutputTemporaries)
{
    // Two leftover files, one with an upper-case extension, so that both cases must be removed.
    for (const char* name : { "E2R4TYUU5BN78CG.tmp", "E2R4TYUU5BN78CH.TMP" }) {
        QFile f(work.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Building a window and destroying it at once is enough to trigger the clean-up.
    window(fivePages()).reset();
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("E2R4TYUU5BN78CG.tmp"))));
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("E2R4TYUU5BN78CH.TMP"))));
}

class PrintMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        // No print service: the window must say so rather than open.
        qputenv("CUPS_SERVER", QFile::encodeName(folders.root.filePath(QStringLiteral("no-cups.sock"))));
        o.ui = &ui;
        o.showStartWindow = false;
    }
    // Unset after each test so that the setting does not outlive it.
    void TearDown() override { qunsetenv("CUPS_SERVER"); }

    UserFolders folders;
    ScriptedUi ui;
    MainWindowOptions o;
    Language lang = englishLanguage();
};

TEST_F(PrintMenuTest, PrintWithoutAPrinterSaysSoAndOpensNoWindow)
{
    MainWindow w(folders.paths, lang, o);
    w.startup(exampleScore("twinkle.txt"));
    bool opened = false;
    // Stays false unless the window opens.
    w.findChild<PrintCommands*>()->windowOpened = [&](FrmPrint&) { opened = true; };
    w.action(QStringLiteral("Print..."))->trigger();
    EXPECT_FALSE(opened);
    EXPECT_EQ(ui.messages, QStringList { QStringLiteral("Err_PrinterErrTips") });
}

TEST_F(PrintMenuTest, CleanViewStepsEverythingAsideAndItsPanelBringsItBack)
{
    MainWindow w(folders.paths, lang, o);
    w.startup(exampleScore("pages-evening-hymn.txt"));
    w.show();
    QApplication::processEvents();
    // The tools the clean view must hide: the status bar, the tab strip, the page list, every
    // toolbar, and each dock that is visible now.
    QList<QWidget*> tools { w.statusBar(), w.tabStrip(), w.pageList() };
    for (QWidget* t : w.findChildren<QToolBar*>())
        tools << t;
    for (QWidget* d : w.findChildren<QDockWidget*>()) {
        if (d->isVisible()) // a tool window behind another's tab is not shown to begin with
            tools << d;
    }
    // At least five: the three named widgets plus at least two toolbars and docks.
    ASSERT_GE(tools.size(), 5);
    for (QWidget* t : tools)
        ASSERT_TRUE(t->isVisible()) << t->objectName().toStdString();
    ASSERT_TRUE(w.pageView()->horizontalRuler()->isVisible());

    w.action(QStringLiteral("Preview..."))->trigger();
    CleanView* clean = w.findChild<PrintCommands*>()->cleanView();
    ASSERT_TRUE(clean->isOn());
    for (QWidget* t : tools)
        EXPECT_FALSE(t->isVisible()) << t->objectName().toStdString();
    EXPECT_FALSE(w.pageView()->horizontalRuler()->isVisible());
    EXPECT_TRUE(w.pageView()->isVisible());
    ASSERT_TRUE(clean->panel()->isVisible());
    // Page numbers in the label are 1-based, so CurPage 0 shows Page 1.
    EXPECT_EQ(clean->pageLabel()->text(), QStringLiteral("Page 1 / %1").arg(w.pageList()->count()));
    w.action(QStringLiteral("Preview..."))->trigger(); // already on: nothing happens
    EXPECT_TRUE(clean->panel()->isVisible());

    // The panel turns pages and can be dragged away from what it covers.
    clean->turnPage(1);
    // turnPage(1) steps one page forward from 0, and the document's current page follows.
    EXPECT_EQ(w.documents().current().CurPage, 1);
    EXPECT_EQ(clean->pageLabel()->text(), QStringLiteral("Page 2 / %1").arg(w.pageList()->count()));
    const QPoint before = clean->panel()->pos();
    const QPoint grab(4, 4);
    // Press at (4, 4) in the panel, move by (-60, 40) with the button held, then release. The
    // panel must move by exactly that offset.
    QMouseEvent press(QEvent::MouseButtonPress, grab, clean->panel()->mapToGlobal(grab), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(clean->panel(), &press);
    const QPoint to = grab + QPoint(-60, 40);
    QMouseEvent move(
        QEvent::MouseMove, to, clean->panel()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(clean->panel(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, clean->panel()->mapToGlobal(to), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(clean->panel(), &release);
    EXPECT_EQ(clean->panel()->pos(), before + QPoint(-60, 40));

    // The close button, found by its object name, ends the clean view.
    clean->panel()->findChild<QToolButton*>(QStringLiteral("CleanViewClose"))->click();
    EXPECT_FALSE(clean->isOn());
    EXPECT_FALSE(clean->panel()->isVisible());
    for (QWidget* t : tools)
        EXPECT_TRUE(t->isVisible()) << t->objectName().toStdString();
    EXPECT_TRUE(w.pageView()->horizontalRuler()->isVisible());
    EXPECT_EQ(w.documents().current().CurPage, 1) << "the view ends on the page it showed";
}

} // namespace
