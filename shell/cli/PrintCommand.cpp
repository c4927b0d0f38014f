/*
 * Sends the chosen pages of a document to a system printer. printDocument turns the page range
 * into indexes with pagesToPrint, checks the page size, picks a printer with choosePrinter,
 * registers the fonts, and then prints with the requested fit and centring while spooling in the
 * given temporary folder. Pictures outside the trusted folders are drawn or left out as the
 * request says, and the ones left out are named on err even when the job fails. Every failure
 * returns 1 with one line on err.
 */
#include "shell/cli/PrintCommand.h"

#include "output/PlainPage.h"
#include "render/DrawContext.h"
#include "render/PictureAccess.h"
#include "shell/cli/Cli.h"
#include "shell/core/FontFile.h"
#include "store/Document.h"

#include <QCoreApplication>
#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>

namespace tunola::cli {

// The choice goes in order: a name that was asked for must be installed; if none was asked for,
// the system default is used when it is installed; otherwise the only printer is used when there
// is exactly one. With two printers and no default, the error lists both.
QString choosePrinter(
    const QStringList& installed, const QString& defaultPrinter, const QString& wanted, QString& error)
{
    if (installed.isEmpty()) {
        error = QStringLiteral("no printer is installed");
        return {};
    }
    if (!wanted.isEmpty()) {
        // The match is case-sensitive, so "office" does not select "Office".
        if (installed.contains(wanted))
            return wanted;
        error = QStringLiteral("no printer named %1 (installed: %2)")
                    .arg(wanted, installed.join(QStringLiteral(", ")));
        return {};
    }
    if (!defaultPrinter.isEmpty() && installed.contains(defaultPrinter))
        return defaultPrinter;
    if (installed.size() == 1)
        return installed.first();
    error = QStringLiteral("no default printer: name one with --printer (installed: %1)")
                .arg(installed.join(QStringLiteral(", ")));
    return {};
}

QList<int> pagesToPrint(const QString& rangeText, int pageCount, QString& error)
{
    // The range starts as every page, so empty text prints 1 to pageCount.
    PageRange range { 1, pageCount };
    if (!rangeText.isEmpty() && parsePageRange(rangeText, range) != RangeProblem::None) {
        error = QStringLiteral("--pages needs a page or a range such as 2-3, not \"%1\"").arg(rangeText);
        return {};
    }
    // Even a range that parsed is checked against the page count; any problem other than a
    // backwards range is reported as lying outside the document.
    switch (checkPageRange(range, pageCount)) {
    case RangeProblem::None:
        break;
    case RangeProblem::Reversed:
        error = QStringLiteral("the range %1-%2 runs backwards").arg(range.from).arg(range.to);
        return {};
    default:
        error = QStringLiteral("the range %1-%2 is outside the document, which has %3 page(s)")
                    .arg(range.from)
                    .arg(range.to)
                    .arg(pageCount);
        return {};
    }
    QList<int> pages;
    // Pages turn into 0-based indexes: "2-3" gives 1 and 2.
    for (int p = range.from; p <= range.to; ++p)
        pages << p - 1;
    return pages;
}

int printDocument(Document& doc, const PrintRequest& request, const QString& title, const QString& tempFolder,
    QTextStream& err)
{
    const auto fail = [&err](const QString& why) {
        err << "tunola: " << why << "\n";
        err.flush();
        return 1;
    };
    QString error;
    const QList<int> pages = pagesToPrint(request.pages, doc.pageCount(), error);
    // An empty list ends the job with whatever reason pagesToPrint set.
    if (pages.isEmpty())
        return fail(error);
    if (!(doc.picw() > 0 && doc.pich() > 0))
        return fail(QStringLiteral("the document has no page size"));
    const QString name = choosePrinter(
        QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName(), request.printer, error);
    if (name.isEmpty())
        return fail(error);

    // Registered on every call here, with no once-only guard.
    registerProgramFonts(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Fonts")));
    // HighResolution makes the printer draw at its device resolution.
    QPrinter printer(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
    if (!printer.isValid())
        return fail(QStringLiteral("the printer %1 cannot be used").arg(name));
    printer.setDocName(title);
    PlainPageOptions options;
    // The command line's document is a scratch copy: nothing laid out needs to be kept in it.
    options.keepDrawLists = false;
    options.programFolder = QCoreApplication::applicationDirPath();
    options.documentFolder = request.documentFolder;
    const PictureAccess pictures(options.programFolder, request.documentFolder,
        request.allowLocalPictures ? OutsidePictures::Draw : OutsidePictures::LeaveOut);
    DrawContext dc;
    dc.setPictureAccess(&pictures);
    PrintPlacement placement;
    placement.suitPaper = request.fit;
    placement.midAlign = request.center;
    PrintJobResult job;
    {
        SpoolFolderScope spool(tempFolder);
        // The closure returns whether the page drew, so a page that fails to draw is counted by
        // printPages as a failed page. The spool scope ends at the closing brace, right after
        // printing returns.
        job = printPages(printer, dc, PageSize { doc.picw(), doc.pich() }, pages, placement,
            [&doc, &options](DrawContext& c, int page) { return drawPagePlain(c, doc, page, options).ok; });
    }
    // Reported before the result is checked, so a failed job still names the pictures it left out.
    if (!request.allowLocalPictures)
        reportLeftOutPictures(pictures, err);
    if (job.ok)
        return 0;
    // A failed page lists what was already sent, counted from 1: a failure on index 2 after 0 and
    // 1 reads "page 3 could not be printed; pages sent to NAME: 1, 2".
    if (job.failedPage >= 0) {
        QStringList sent;
        for (int p : job.sent)
            sent << QString::number(p + 1);
        return fail(
            QStringLiteral("page %1 could not be printed; pages sent to %2: %3")
                .arg(job.failedPage + 1)
                .arg(name, sent.isEmpty() ? QStringLiteral("none") : sent.join(QStringLiteral(", "))));
    }
    // Without a failed page, the job's own error names the cause.
    return fail(QStringLiteral("printing on %1 failed: %2").arg(name, job.error));
}

} // namespace tunola::cli
