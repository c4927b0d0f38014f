/*
 * Tests the command-line print path at two levels: choosePrinter and pagesToPrint are called
 * directly with tables of inputs, then the built program is run as a child process with no
 * reachable print server and with its data and config homes inside a temporary folder. Each case
 * compares the result and checks that the error text contains an expected phrase, and an empty
 * phrase is contained in any text. The process cases also check the exit code, that a refusal is
 * exactly one line on standard error, and that nothing is written to standard output, to the
 * output file or to the working folder.
 */
#include "GuiTestSupport_fixture.h"

#include "shell/cli/PrintCommand.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using namespace tunola;
using namespace tunola::testing;

namespace {

TEST(CliPrint, ChoosesThePrinter)
{
    // An empty wanted name takes the default printer; with no default, a single installed printer
    // is taken, but two are refused; an unknown name lists the installed ones; an empty list is
    // refused before the wanted name is looked at.
    const QStringList two { QStringLiteral("Office"), QStringLiteral("Choir") };
    const struct {
        QStringList installed;
        const char* defaultPrinter;
        const char* wanted;
        const char* chosen; // empty: refused
        const char* says;
    } cases[] = {
        { two, "Choir", "", "Choir", "" },
        { two, "Choir", "Office", "Office", "" },
        { two, "", "", "", "no default printer" },
        { { QStringLiteral("Office") }, "", "", "Office", "" },
        { two, "Choir", "Attic", "", "no printer named Attic (installed: Office, Choir)" },
        { {}, "", "", "", "no printer is installed" },
        { {}, "", "Office", "", "no printer is installed" },
    };
    for (const auto& c : cases) {
        QString error;
        const QString chosen = cli::choosePrinter(
            c.installed, QString::fromLatin1(c.defaultPrinter), QString::fromLatin1(c.wanted), error);
        EXPECT_EQ(chosen, QString::fromLatin1(c.chosen)) << c.wanted;
        // For rows that succeed, "says" is empty and matches whatever the error holds.
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.says))) << error.toStdString();
    }
}

TEST(CliPrint, ReadsThePageRange)
{
    // Pages are written one-based and inclusive, and the result is zero-based: "2-3" on a
    // five-page document gives 1 and 2, "5" gives 4, and empty text gives all five.
    const struct {
        const char* text;
        QList<int> pages; // empty: refused
        const char* says;
    } cases[] = {
        { "", { 0, 1, 2, 3, 4 }, "" },
        { "2-3", { 1, 2 }, "" },
        { "5", { 4 }, "" },
        { "3-2", {}, "runs backwards" },
        { "0-2", {}, "outside the document, which has 5 page(s)" },
        { "4-8", {}, "outside the document" },
        { "last", {}, "--pages needs a page or a range" },
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(cli::pagesToPrint(QString::fromLatin1(c.text), 5, error), c.pages) << c.text;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.says))) << error.toStdString();
    }
}

// The code stays -1 when the child did not exit normally (a crash or the timeout), so such a run
// never matches an expected code.
struct Outcome {
    int code = -1;
    QString out, err;
};

// The program without a print service: every refusal is one line and exit 1, and the private work
// folder is left empty.
TEST(CliPrint, RefusesWithOneLineWhenNothingCanBePrinted)
{
    QTemporaryDir dir;
    // The print-server variable points at a socket file that does not exist, so no printer can be
    // listed; data and config homes inside the temporary folder keep the real user folders out of
    // the run.
    const auto tunola = [&dir](const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), dir.filePath(QStringLiteral("no-cups.sock")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        p.setProcessEnvironment(env);
        p.start(tunola::test::binPath(u"/tunola"), args);
        // Waits at most 60 seconds; a program still running then is not a normal exit and its code
        // is reported as -1.
        p.waitForFinished(60000);
        return Outcome { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()) };
    };
    const QString score = exampleScore("pages-evening-hymn.txt");
    // Code 1 marks a refusal of a valid command, such as no printer, a bad page range or an
    // unreadable file, while code 2 marks options used together wrongly: --fit without --print, or
    // --print with -o.
    const struct {
        QStringList args;
        int code;
        const char* says;
    } cases[] = {
        { { QStringLiteral("--print"), score }, 1, "tunola: no printer is installed\n" },
        { { QStringLiteral("--print"), score, QStringLiteral("--printer"), QStringLiteral("Office") }, 1,
            "tunola: no printer is installed\n" },
        { { QStringLiteral("--print"), score, QStringLiteral("--pages"), QStringLiteral("2-1") }, 1,
            "tunola: the range 2-1 runs backwards\n" },
        { { QStringLiteral("--print"), score, QStringLiteral("--pages"), QStringLiteral("x") }, 1,
            "tunola: --pages needs a page or a range such as 2-3, not \"x\"\n" },
        { { QStringLiteral("--print"), dir.filePath(QStringLiteral("missing.txt")) }, 1, "cannot read" },
        { { QStringLiteral("--fit"), QStringLiteral("-o"), dir.filePath(QStringLiteral("x.pdf")), score }, 2,
            "go with --print" },
        { { QStringLiteral("--print"), score, QStringLiteral("-o"), dir.filePath(QStringLiteral("x.pdf")) },
            2, "--print goes alone" },
    };
    for (const auto& c : cases) {
        const Outcome o = tunola(c.args);
        EXPECT_EQ(o.code, c.code) << c.says;
        EXPECT_TRUE(o.err.contains(QString::fromLatin1(c.says))) << o.err.toStdString();
        // A refusal must be a single line, so the exact count of line breaks is checked, not just
        // the phrase.
        if (c.code == 1)
            EXPECT_EQ(o.err.count(u'\n'), 1) << o.err.toStdString();
        EXPECT_TRUE(o.out.isEmpty());
    }
    // No PDF was written for the refused -o, and the private working folder under the data home
    // holds no entry.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.pdf"))));
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("data/tunola/doc")))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                    .isEmpty());
}

} // namespace
