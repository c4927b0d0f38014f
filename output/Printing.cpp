#include "output/Printing.h"

#include "render/DrawContext.h"
#include "render/PainterCanvas.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <algorithm>

namespace tunola {

namespace {

    constexpr double kTwipsPerMillimetre = 1440 / 25.4;

    // The preview's sheet: long enough to read the notes, small enough to sit beside the lists.
    constexpr double kLandscapeSheetWidth = 2500;
    constexpr double kPortraitSheetHeight = 3255;

} // namespace

QRectF pageOnPaper(PageSize page, QSizeF paper, PrintPlacement placement)
{
    QSizeF size;
    if (placement.suitPaper)
        size = paper;
    else
        size = QSizeF(std::min(page.width, paper.width()), std::min(page.height, paper.height()));
    QPointF at(0, 0);
    if (placement.midAlign)
        at = QPointF((paper.width() - size.width()) / 2, (paper.height() - size.height()) / 2);
    return QRectF(at, size);
}

QSizeF previewSheetSize(QSizeF paper)
{
    if (!(paper.width() > 0 && paper.height() > 0))
        return QSizeF(kLandscapeSheetWidth * 210 / 297, kPortraitSheetHeight);
    if (paper.width() > paper.height())
        return QSizeF(kLandscapeSheetWidth, kLandscapeSheetWidth * paper.height() / paper.width());
    return QSizeF(kPortraitSheetHeight * paper.width() / paper.height(), kPortraitSheetHeight);
}

QRectF previewPageRect(QSizeF sheet, PageSize page, QSizeF paper, PrintPlacement placement)
{
    if (!(paper.width() > 0 && paper.height() > 0))
        return {};
    const QRectF onPaper = pageOnPaper(page, paper, placement);
    const double sx = sheet.width() / paper.width();
    const double sy = sheet.height() / paper.height();
    return QRectF(onPaper.left() * sx, onPaper.top() * sy, onPaper.width() * sx, onPaper.height() * sy);
}

RangeProblem checkPageRange(PageRange range, int pageCount)
{
    if (range.from < 1 || range.to < 1 || range.from > pageCount || range.to > pageCount)
        return RangeProblem::OutsideDocument;
    if (range.from > range.to)
        return RangeProblem::Reversed;
    return RangeProblem::None;
}

RangeProblem parsePageRange(const QString& text, PageRange& range)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,9})\\s*(?:-\\s*(\\d{1,9})\\s*)?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return RangeProblem::NotANumber;
    range.from = m.captured(1).toInt();
    range.to = m.captured(2).isEmpty() ? range.from : m.captured(2).toInt();
    return RangeProblem::None;
}

QSizeF paperTwips(const QPrinter& printer)
{
    // The whole sheet: the page is placed from the paper's corner, as it is on the screen. Taken in
    // millimetres, which the paper sizes are defined in (points would be rounded to whole ones).
    const QRectF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter);
    return QSizeF(paper.width() * kTwipsPerMillimetre, paper.height() * kTwipsPerMillimetre);
}

PrintJobResult printPages(QPrinter& printer, DrawContext& dc, PageSize page, const QList<int>& pages,
    PrintPlacement placement, const PrintPageDrawer& drawPage)
{
    PrintJobResult result;
    if (pages.isEmpty()) {
        result.error = QStringLiteral("no page to print");
        return result;
    }
    if (!(page.width > 0 && page.height > 0)) {
        result.error = QStringLiteral("the document has no page size");
        return result;
    }
    // Coordinates from the sheet's corner, not from the printable area: the page's own margins
    // already keep the notes off the edge.
    printer.setFullPage(true);
    const QSizeF paper = paperTwips(printer);
    const QRectF target = pageOnPaper(page, paper, placement);
    QPainter painter;
    if (!painter.begin(&printer)) {
        result.error = QStringLiteral("the printer cannot start a job");
        return result;
    }
    result.started = true;

    // Device units per twip; the page is drawn in pixels of 15 twips and scaled onto its place.
    const double kx = printer.logicalDpiX() / 1440.0;
    const double ky = printer.logicalDpiY() / 1440.0;
    const double zoomX = dc.zoomX, zoomY = dc.zoomY;
    const bool thin = dc.thinCurves;
    Canvas* screen = dc.screen();
    const DrawTarget drawTarget = dc.target();
    dc.zoomX = dc.zoomY = 1;
    // The printed page is the exported page: slurs and ties as filled crescents.
    dc.thinCurves = false;
    dc.setTarget(DrawTarget::Screen);

    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0 && !printer.newPage()) {
            result.failedPage = pages[i];
            break;
        }
        painter.resetTransform();
        painter.setClipping(false);
        painter.translate(target.left() * kx, target.top() * ky);
        painter.scale(target.width() / page.width * kx * dc.twipsPerPixelX,
            target.height() / page.height * ky * dc.twipsPerPixelY);
        // Records reaching past the page's edge stay off the rest of the sheet, as on the screen.
        painter.setClipRect(QRectF(0, 0, page.width / dc.twipsPerPixelX, page.height / dc.twipsPerPixelY));
        bool drawn = false;
        {
            PainterCanvas canvas(painter);
            // Texts as text with their fonts embedded: the printer gets glyphs, not outlines.
            canvas.setTextAsText(true);
            dc.setScreen(&canvas);
            drawn = drawPage(dc, pages[i]);
            dc.setScreen(screen);
        }
        if (!drawn) {
            result.failedPage = pages[i];
            break;
        }
        result.sent << pages[i];
    }

    dc.setScreen(screen);
    dc.setTarget(drawTarget);
    dc.thinCurves = thin;
    dc.zoomX = zoomX;
    dc.zoomY = zoomY;
    dc.recordAngle = 0;
    // Ending the job right after the last page leaves no blank sheet behind it.
    const bool ended = painter.end();
    if (result.failedPage >= 0)
        result.error = QStringLiteral("page %1 could not be printed").arg(result.failedPage + 1);
    else if (!ended || printer.printerState() == QPrinter::Error)
        result.error = QStringLiteral("the printer did not take the job");
    result.ok = result.failedPage < 0 && ended && printer.printerState() != QPrinter::Error;
    return result;
}

SpoolFolderScope::SpoolFolderScope(const QString& folder)
{
    if (folder.isEmpty())
        return;
    active_ = true;
    hadValue_ = qEnvironmentVariableIsSet("TMPDIR");
    previous_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(folder));
}

SpoolFolderScope::~SpoolFolderScope()
{
    if (!active_)
        return;
    if (hadValue_)
        qputenv("TMPDIR", previous_);
    else
        qunsetenv("TMPDIR");
}

} // namespace tunola
