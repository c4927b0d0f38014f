/*
 * Draws document pages for the picture formats and for PDF. Each exporter follows the same order:
 * checkPage refuses a missing page or a missing page size, the program fonts are registered once,
 * a DrawContext receives the caller's picture rules (and the zoom, except for EMF), and a drawer
 * closure lays the page out plainly into it for the format's writer. Raster and SVG failures add
 * the picture module's error to the message. PDF checks the first page and then draws every page.
 */
#include "shell/cli/PageExporters.h"

#include "output/EnhMeta.h"
#include "output/PageExport.h"
#include "output/PictureModule.h"
#include "output/PlainPage.h"
#include "render/DrawContext.h"
#include "shell/core/FontFile.h"
#include "store/Document.h"

#include <QCoreApplication>
#include <QDir>

namespace tunola::cli {

namespace {

    // The notation fonts live in the program folder; a page drawn without them falls back to
    // whatever the system has.
    void loadProgramFonts()
    {
        // The flag is set after the first registration, so later exports in the same process skip
        // it.
        static bool done = false;
        if (!done) {
            registerProgramFonts(
                QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Fonts")));
            done = true;
        }
    }

    PageSize pageSize(const Document& doc) { return { doc.picw(), doc.pich() }; }

    // The page to draw, or a failure naming the range.
    StoreResult checkPage(Document& doc, const ExportOptions& options)
    {
        const int pages = doc.pageCount();
        // options.page counts from 0 but the message counts from 1: index 3 in a three-page
        // document reads "no page 4: the document has 3 page(s)".
        if (options.page < 0 || options.page >= pages)
            return StoreResult::failure(
                QStringLiteral("no page %1: the document has %2 page(s)").arg(options.page + 1).arg(pages));
        // Width and height must both be positive; a zero or negative size is refused before any
        // drawing.
        if (!(doc.picw() > 0 && doc.pich() > 0))
            return StoreResult::failure(QStringLiteral("the document has no page size"));
        return StoreResult::success();
    }

    // The command line's document is a scratch copy thrown away after the export: nothing that is
    // laid out needs to be kept in it. Library pictures come from the program folder.
    PlainPageOptions plainPage(const ExportOptions& options)
    {
        PlainPageOptions o;
        o.keepDrawLists = false;
        o.programFolder = QCoreApplication::applicationDirPath();
        o.documentFolder = options.documentFolder;
        return o;
    }

    void allowPictures(DrawContext& dc, const ExportOptions& options)
    {
        dc.setPictureAccess(options.pictures);
    }

    // A file that could not be written, and why when the picture module was what was missing.
    StoreResult cannotWrite(const QString& path, const PictureModule& pictures)
    {
        QString message = QStringLiteral("cannot write ") + path;
        // The module's error is added only when it has one, after a colon.
        if (!pictures.error().isEmpty())
            message += QStringLiteral(": ") + pictures.error();
        return StoreResult::failure(message);
    }

    PageDrawer pageDrawer(Document& doc, const ExportOptions& options)
    {
        // The closure holds a reference to doc, so it must not outlive the export call. The page
        // index and the plain-page options are copied into it.
        return [&doc, page = options.page, plain = plainPage(options)](
                   DrawContext& dc) { drawPagePlain(dc, doc, page, plain); };
    }

} // namespace

ExportFunction pagePictureExporter(const QString& extension)
{
    // The extension is captured by value, so each row of the static table keeps its own type for
    // the life of the process.
    return [extension](Document& doc, const ExportOptions& options, const QString& path) {
        if (const StoreResult r = checkPage(doc, options); !r)
            return r;
        // Fonts are registered before drawing, so the page uses the program's notation glyphs.
        loadProgramFonts();
        DrawContext dc;
        allowPictures(dc, options);
        // One factor for both axes: a zoom of 2 draws the page twice as large in each direction.
        dc.zoomX = dc.zoomY = options.zoom;
        const QImage image = renderPageImage(dc, pageSize(doc), pageDrawer(doc, options));
        // Made for each save from the program folder; its error text is read only after a failed
        // save.
        PictureModule pictures(QCoreApplication::applicationDirPath());
        if (!SaveImageFile(image, path, extension, pictures, 80))
            return cannotWrite(path, pictures);
        return StoreResult::success();
    };
}

StoreResult exportPageSvg(Document& doc, const ExportOptions& options, const QString& path)
{
    if (const StoreResult r = checkPage(doc, options); !r)
        return r;
    loadProgramFonts();
    DrawContext dc;
    allowPictures(dc, options);
    dc.zoomX = dc.zoomY = options.zoom;
    PictureModule pictures(QCoreApplication::applicationDirPath());
    // Uses the same page drawer as the raster path; only the writer differs.
    if (!savePageSvg(path, dc, pageSize(doc), pageDrawer(doc, options), pictures))
        return cannotWrite(path, pictures);
    return StoreResult::success();
}

StoreResult exportPageEmf(Document& doc, const ExportOptions& options, const QString& path)
{
    if (const StoreResult r = checkPage(doc, options); !r)
        return r;
    loadProgramFonts();
    DrawContext dc;
    allowPictures(dc, options);
    EnhMeta meta;
    // No zoom is set on this context, so the metafile is drawn at the context's starting zoom.
    if (!SaveEMF(path, dc, meta, pageSize(doc), pageDrawer(doc, options)))
        return StoreResult::failure(QStringLiteral("cannot write ") + path);
    return StoreResult::success();
}

StoreResult exportPdf(Document& doc, const ExportOptions& options, const QString& path)
{
    // Only page index 0 is checked, which is enough to refuse a document with no pages or no page
    // size. The zoom fills the second field, and the rest keep their defaults.
    if (const StoreResult r = checkPage(doc, ExportOptions { 0, options.zoom }); !r)
        return r;
    loadProgramFonts();
    DrawContext dc;
    allowPictures(dc, options);
    const PlainPageOptions plain = plainPage(options);
    // savePdf gets the page count and a closure that draws any page index, plus the document
    // title. The plain options live on this stack and are captured by reference, so they last only
    // as long as this call.
    const bool ok = savePdf(
        path, dc, pageSize(doc), doc.pageCount(),
        [&doc, &plain](DrawContext& dc, int page) { drawPagePlain(dc, doc, page, plain); }, doc.title());
    if (!ok)
        return StoreResult::failure(QStringLiteral("cannot write ") + path);
    return StoreResult::success();
}

} // namespace tunola::cli
