// Printing through a real print service: a CUPS daemon of the test's own with the virtual PDF
// printer. Skipped, with the reason, where the service cannot run.

#include "GuiTestSupport_fixture.h"
#include "PrivateCups_fixture.h"

#include "shell/gui/FrmPrint.h"
#include "shell/gui/MainWindow.h"
#include "shell/gui/PrintCommands.h"
#include "store/ClsDB.h"
#include "store/Document.h"
#include "support/TestPaths.h"
#include "tests/output/PdfTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace tunola;
using namespace tunola::testing;

namespace {

// The exit code of one run of the command-line program, and everything it wrote to standard error.
// The code stays -1 when the process did not end normally.
struct Outcome {
    int code = -1;
    QString err;
};

// One private daemon serves the whole suite. Each test is skipped, with the daemon's own reason,
// when the daemon could not be set up or when the poppler tools that read PDFs back are missing.
class PrintCups : public ::testing::Test {
protected:
    // Built once, before the first test. The constructor records why setup failed instead of
    // throwing, so SetUp can skip.
    static void SetUpTestSuite() { cups = new PrivateCups; }
    static void TearDownTestSuite()
    {
        delete cups;
        cups = nullptr;
    }
    void SetUp() override
    {
        if (!cups->unavailable().isEmpty())
            GTEST_SKIP() << cups->unavailable().toStdString();
        if (!test::havePoppler())
            GTEST_SKIP() << "pdfinfo and pdftoppm (poppler-utils) are not installed";
    }
    // The printed PDFs land in the printer's output folder, outside dir, so each one recorded in
    // made is deleted here. dir removes itself.
    void TearDown() override
    {
        for (const QString& f : made)
            QFile::remove(f);
    }

    // A copy of an example under a name of its own: the job's title, and so the printed file's name.
    QString copyOf(const char* example, QString& title)
    {
        // Eight zero-padded hex digits of a random 32-bit number, for example tunolaprint0003f2a9.
        // A PDF found in the shared output folder under that name can then belong only to this
        // test's job.
        title
            = QStringLiteral("tunolaprint%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        const QString path = dir.filePath(title + QStringLiteral(".txt"));
        QFile::copy(exampleScore(example), path);
        return path;
    }

    // Runs the built program with args, waits up to two minutes, and returns its exit code (-1
    // unless it exited normally) together with its standard error.
    Outcome tunola(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The command line's work folder goes into the test's own folders.
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        p.setProcessEnvironment(env);
        p.start(tunola::test::binPath(u"/tunola"), args);
        p.waitForFinished(120000);
        return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError()) };
    }

    static PrivateCups* cups;
    QTemporaryDir dir;
    QStringList made;
};

PrivateCups* PrintCups::cups = nullptr;

// Share of inked pixels of `a` with no ink near them in `b`, both ways.
double mismatch(const QImage& a, const QImage& b)
{
    // True if any pixel in the 3x3 square around (x, y), clipped to the image, is darker than 192.
    // This looser threshold lets a line shifted by one pixel still count as matched.
    const auto inkNear = [](const QImage& img, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px >= 0 && py >= 0 && px < img.width() && py < img.height()
                    && img.constScanLine(py)[px] < 192)
                    return true;
            }
        return false;
    };
    // Only the overlapping area is compared, and pixels darker than 96 count as ink. Each byte is
    // read as one pixel, so both images must be 8-bit grey.
    const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
    int ink = 0, misplaced = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool ia = a.constScanLine(y)[x] < 96, ib = b.constScanLine(y)[x] < 96;
            ink += ia;
            misplaced += (ia && !inkNear(b, x, y)) || (ib && !inkNear(a, x, y));
        }
    // Misplaced pixels from both images are divided by the ink of a alone. An a with no ink at all
    // gives 1.0, a full mismatch, so a blank rendering never passes.
    return ink ? double(misplaced) / ink : 1.0;
}

TEST_F(PrintCups, CommandLinePrintsEveryPageAsThePageExportShowsThem)
{
    QString title;
    const QString score = copyOf("pages-evening-hymn.txt", title);
    const QString exported = dir.filePath(QStringLiteral("export.pdf"));
    // The page export is the reference: the printed job must match its page count and its page
    // images.
    ASSERT_EQ(tunola({ QStringLiteral("-o"), exported, score }).code, 0);
    const int pages = test::pdfPageCount(exported);
    ASSERT_GE(pages, 2);

    const Outcome printed = tunola({ QStringLiteral("--print"), score, QStringLiteral("--printer"),
        QString::fromLatin1(PrivateCups::printerName) });
    ASSERT_EQ(printed.code, 0) << printed.err.toStdString();
    // A successful print must also leave standard error empty.
    EXPECT_TRUE(printed.err.isEmpty()) << printed.err.toStdString();
    // Waits up to 90 seconds for a PDF whose name starts with the random title, and for the queue
    // to empty.
    const QString job = cups->waitForOutput(title, 90);
    ASSERT_FALSE(job.isEmpty()) << "no PDF from the printer in " << PrivateCups::outputFolder().toStdString()
                                << "\n"
                                << cups->log().toStdString();
    made << job;
    ASSERT_EQ(test::pdfPageCount(job), pages);
    // The score's pages are A4 like the printer's paper: each sheet is its page at true size.
    for (int page = 1; page <= pages; ++page) {
        const QImage want
            = test::pdfPageImage(exported, page, 50, dir.filePath(QStringLiteral("want%1").arg(page)));
        const QImage got = test::pdfPageImage(job, page, 50, dir.filePath(QStringLiteral("got%1").arg(page)));
        ASSERT_FALSE(want.isNull() || got.isNull());
        // At 50 dpi, fewer than 2% of inked pixels may lack ink within one pixel in the other
        // rendering.
        EXPECT_LT(mismatch(want, got), 0.02) << "page " << page;
    }
    // Nothing is left in the work folder.
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("data/tunola/doc")))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                    .isEmpty());
}

TEST_F(PrintCups, RefusalsSendNothing)
{
    QString title;
    const QString score = copyOf("pages-evening-hymn.txt", title);
    // Taken before the refusals. Every case must fail before a job reaches the daemon, so the
    // count of all jobs, finished ones included, must end unchanged.
    const int jobsBefore = cups->jobCount();
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        { { QStringLiteral("--printer"), QStringLiteral("NoSuchPrinter") },
            "no printer named NoSuchPrinter" },
        { { QStringLiteral("--pages"), QStringLiteral("2-9") }, "outside the document" },
        { { QStringLiteral("--pages"), QStringLiteral("2-1") }, "runs backwards" },
    };
    for (const auto& c : cases) {
        const Outcome o = tunola(QStringList { QStringLiteral("--print"), score } + c.args);
        EXPECT_EQ(o.code, 1) << c.says;
        EXPECT_TRUE(o.err.contains(QLatin1String(c.says))) << o.err.toStdString();
        // The refusal ends in a newline, so exactly one newline means a single line.
        EXPECT_EQ(o.err.count(u'\n'), 1) << "one line: " << o.err.toStdString();
    }
    EXPECT_EQ(cups->jobCount(), jobsBefore);
}

// File > Print... in the window: the print window on the system's printer, pages 2 to 2 ticked and
// sent.
TEST_F(PrintCups, PrintWindowSendsTheTickedPagesToTheSystemPrinter)
{
    ensureApplication();
    // The private daemon's printer must be visible to Qt, which reaches it through the CUPS_SERVER
    // setting made by the fixture.
    ASSERT_TRUE(
        QPrinterInfo::availablePrinterNames().contains(QString::fromLatin1(PrivateCups::printerName)));
    UserFolders folders;
    ScriptedUi ui;
    MainWindowOptions o;
    o.ui = &ui;
    o.showStartWindow = false;
    Language lang = englishLanguage();
    MainWindow w(folders.paths, lang, o);
    QString title;
    w.startup(copyOf("pages-evening-hymn.txt", title));
    // A title of its own names the job, and so the file cups-pdf writes.
    clsDB& db = w.documents().current().tempdata();
    ASSERT_TRUE(db.select(Selection::header()) && !db.isEOF());
    // The title is followed by line breaks in the header. The GetDocName check below shows that
    // they are not part of the document's name, which names the job.
    db.setField(QStringLiteral("name"), title + QStringLiteral("\r\n\r\n\r\n\r\n\r\n"));
    ASSERT_TRUE(db.Update());
    auto* commands = w.findChild<PrintCommands*>();
    ASSERT_NE(commands, nullptr);
    bool opened = false;
    // Runs while trigger() below executes. It ticks page 2 only and prints from inside the
    // callback, so the job has been sent by the time trigger() returns.
    commands->windowOpened = [&](FrmPrint& window) {
        opened = true;
        EXPECT_TRUE(window.printerLabel()->text().contains(QString::fromLatin1(PrivateCups::printerName)));
        window.fromEdit()->setText(QStringLiteral("2"));
        window.toEdit()->setText(QStringLiteral("2"));
        ASSERT_TRUE(window.applyRange());
        window.printTickedPages();
        EXPECT_TRUE(window.lastJob().ok);
    };
    w.action(QStringLiteral("Print..."))->trigger();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(ui.messages.isEmpty());
    ASSERT_EQ(w.documents().GetDocName(), title);
    const QString job = cups->waitForOutput(title, 90);
    ASSERT_FALSE(job.isEmpty()) << cups->log().toStdString();
    made << job;
    // Only page 2 was ticked, so the job holds a single page.
    EXPECT_EQ(test::pdfPageCount(job), 1);
}

} // namespace
