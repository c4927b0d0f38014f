#pragma once

#include "output/PageExport.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

class QPrinter;

// Pages on paper: where a page lands on the printer's sheet, which pages a range names, and the
// print job that sends pages to a printer as vector drawing through the page canvas.
namespace tunola {

class DrawContext;

// The placement options of the print window (never stored): "SuitPaper" stretches the page over
// the whole sheet, "MidAlignPager" centres it.
struct PrintPlacement {
    bool suitPaper = false;
    bool midAlign = false;
};

// The rectangle a page of `page` size takes on a sheet of `paper` size, both in twips. The page
// keeps its true size at the top left; an axis longer than the paper is squeezed to it on its own
// (a page too wide but not too high keeps its height). With `suitPaper` the page fills the sheet
// whatever its proportions; with `midAlign` the rectangle is centred.
QRectF pageOnPaper(PageSize page, QSizeF paper, PrintPlacement placement);

// The preview's picture of the sheet, in twips: the paper's proportions, 2500 wide when the paper
// is wider than high, else 3255 high.
QSizeF previewSheetSize(QSizeF paper);

// Where the page sits on that picture of the sheet: the printed rectangle scaled down, so the
// preview shows what the printer gets.
QRectF previewPageRect(QSizeF sheet, PageSize page, QSizeF paper, PrintPlacement placement);

// A page range, 1-based and inclusive.
struct PageRange {
    int from = 1;
    int to = 1;
};

enum class RangeProblem {
    None,
    NotANumber, // a text that is no whole number, or no "A-B"
    OutsideDocument, // a page below 1 or past the last page
    Reversed, // "from" after "to"
};

// Whether from..to names pages of a document of `pageCount` pages.
RangeProblem checkPageRange(PageRange range, int pageCount);

// Reads "A-B" or "A" (blanks allowed around the numbers). NotANumber for anything else.
RangeProblem parsePageRange(const QString& text, PageRange& range);

// A printer's sheet in twips, in the orientation it prints in.
QSizeF paperTwips(const QPrinter& printer);

// Draws one page (0-based) on the context's screen target at 100 %; false when the page could not
// be drawn completely.
using PrintPageDrawer = std::function<bool(DrawContext& dc, int page)>;

struct PrintJobResult {
    bool started = false; // a job was opened on the printer
    bool ok = false; // every page was sent and the job ended cleanly
    QList<int> sent; // pages (0-based) that went to the printer
    int failedPage = -1; // the page (0-based) that stopped the job, -1 when none did
    QString error; // for the command line; the window says it through language keys
};

// Sends `pages` (0-based, in that order) to `printer` as one job, each page on its own sheet
// placed by `placement`, drawn through the page canvas so the printer gets vector shapes and text.
// No pages: no job is started. A page that fails (not drawn, or the printer refused a new sheet)
// stops the job; the pages before it are still sent. No blank sheet follows the last page.
PrintJobResult printPages(QPrinter& printer, DrawContext& dc, PageSize page, const QList<int>& pages,
    PrintPlacement placement, const PrintPageDrawer& drawPage);

// Qt's system print engine spools a job through a temporary file in the system's temporary folder
// and libcups makes its own there too. While a scope lives they go to `folder` instead (the
// private work folder); an empty folder changes nothing.
class SpoolFolderScope {
public:
    explicit SpoolFolderScope(const QString& folder);
    ~SpoolFolderScope();
    SpoolFolderScope(const SpoolFolderScope&) = delete;
    SpoolFolderScope& operator=(const SpoolFolderScope&) = delete;

private:
    bool active_ = false;
    bool hadValue_ = false;
    QByteArray previous_;
};

} // namespace tunola
