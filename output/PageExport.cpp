/*
 * Exports a page as EMF, raster picture, SVG or multi-page PDF by pointing the draw context at a
 * different canvas and running the caller's page drawer. Pixel sizes are the page in twips divided
 * by the context's twips per pixel, times the zoom. Raster, SVG and PDF swap a PainterCanvas in as
 * the screen target through ScreenSwap, which restores the old screen and target when it leaves
 * scope. SaveEMF installs the EnhMeta as the metafile target instead.
 */
#include "output/PageExport.h"

#include "output/EnhMeta.h"
#include "output/PictureModule.h"
#include "render/DrawContext.h"
#include "render/PainterCanvas.h"
#include "store/Numbers.h"

#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

namespace tunola {

namespace {

    // Puts a painter canvas in as the screen target for one drawing and restores the context after.
    class ScreenSwap {
    public:
        // Keeps the previous screen canvas and target so the destructor can put them back on every
        // exit from the scope, including an exception from drawPage.
        ScreenSwap(DrawContext& dc, Canvas* canvas)
            : dc_(dc)
            , screen_(dc.screen())
            , target_(dc.target())
        {
            dc.setScreen(canvas);
            dc.setTarget(DrawTarget::Screen);
        }
        ~ScreenSwap()
        {
            dc_.setScreen(screen_);
            dc_.setTarget(target_);
        }

    private:
        DrawContext& dc_;
        Canvas* screen_;
        DrawTarget target_;
    };

    // Whole pixels, never below 1 by 1, so an image or metafile frame is never empty. For example,
    // an 11906-twip page width at 15 twips per pixel and zoom 1 is 793.7, which gives 794.
    QSize pagePixels(const DrawContext& dc, PageSize page, double zoom)
    {
        return QSize(std::max(1, roundHalfEven(page.width / dc.twipsPerPixelX * zoom)),
            std::max(1, roundHalfEven(page.height / dc.twipsPerPixelY * zoom)));
    }

} // namespace

QSizeF pagePictureSize(const DrawContext& dc, PageSize page, double zoom)
{
    return QSizeF(page.width / dc.twipsPerPixelX * zoom, page.height / dc.twipsPerPixelY * zoom);
}

bool pagePictureFits(const DrawContext& dc, PageSize page, double zoom)
{
    // Adding 0.5 and the floor of 1.0 follow the rounding and minimum of pagePixels, so the area
    // tested is never smaller than the one renderPageImage allocates.
    const QSizeF px = pagePictureSize(dc, page, zoom);
    // Written so that a NaN or infinite size does not fit either.
    return std::isfinite(px.width()) && std::isfinite(px.height())
        && std::max(1.0, px.width() + 0.5) * std::max(1.0, px.height() + 0.5) <= kMaxPicturePixels;
}

double largestPictureZoom(const DrawContext& dc, PageSize page)
{
    const QSizeF one = pagePictureSize(dc, page, 1);
    // Zero, negative or NaN sizes fail here and give 0 without a search.
    if (!(one.width() > 0 && one.height() > 0))
        return 0;
    // Starts at the zoom whose unrounded area equals the limit, cut to two decimals, then steps
    // down by 0.01 while rounding still pushes the picture over. A page of 794 by 1123 pixels at
    // zoom 1 has 891,662 pixels, so the start is floor(1059.0)/100 = 10.59. The search stops at
    // about 0.01 whether or not that zoom fits.
    double zoom = std::floor(std::sqrt(kMaxPicturePixels / (one.width() * one.height())) * 100) / 100;
    while (zoom > 0.01 && !pagePictureFits(dc, page, zoom))
        zoom -= 0.01;
    return zoom;
}

bool SaveEMF(
    const QString& fileName, DrawContext& dc, EnhMeta& meta, PageSize page, const PageDrawer& drawPage)
{
    dc.zoomX = 1;
    dc.zoomY = 1;
    const QSize px = pagePixels(dc, page, 1);
    if (!meta.OpenMeta(fileName, 0, 0, px.width(), px.height()))
        return false;
    // The previous metafile canvas is put back after drawing, but the target is left at Screen
    // whatever it was before.
    Canvas* previous = dc.metafile();
    dc.setMetafile(&meta);
    dc.setTarget(DrawTarget::Metafile);
    drawPage(dc);
    dc.setTarget(DrawTarget::Screen);
    dc.setMetafile(previous);
    return meta.CloseMeta();
}

QImage renderPageImage(DrawContext& dc, PageSize page, const PageDrawer& drawPage, QColor background)
{
    if (!pagePictureFits(dc, page, dc.zoomX))
        return {};
    QImage image(pagePixels(dc, page, dc.zoomX), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    const bool thin = dc.thinCurves;
    dc.thinCurves = false; // pictures show slurs as filled crescents
    {
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        // Declared after the painter and canvas, so the swap is undone first and the painter ends
        // before the image is returned.
        ScreenSwap swap(dc, &canvas);
        drawPage(dc);
    }
    dc.thinCurves = thin;
    return image;
}

bool SaveImageFile(const QImage& picture, const QString& fileName, const QString& extension,
    PictureModule& pictures, int quality)
{
    if (picture.isNull())
        return false;
    if (extension == QLatin1String(".gif"))
        return pictures.writeGif(picture, fileName);
    QByteArray format;
    if (extension == QLatin1String(".bmp"))
        format = "bmp";
    else if (extension == QLatin1String(".jpg"))
        format = "jpeg";
    else if (extension == QLatin1String(".png"))
        format = "png";
    else
        return false;
    QImageWriter writer(fileName, format);
    if (format == "jpeg")
        writer.setQuality(quality);
    // BMP and JPEG carry no transparency: flatten onto white first.
    QImage out = picture;
    if (format != "png" && picture.hasAlphaChannel()) {
        out = QImage(picture.size(), QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter p(&out);
        p.drawImage(0, 0, picture);
    }
    return writer.write(out);
}

bool savePageSvg(const QString& fileName, DrawContext& dc, PageSize page, const PageDrawer& drawPage,
    PictureModule& pictures)
{
    const QSize px = pagePixels(dc, page, dc.zoomX);
    SvgSettings settings;
    settings.fileName = fileName;
    settings.size = px;
    settings.viewBox = QRect(QPoint(0, 0), px);
    const std::unique_ptr<QPaintDevice> svg = pictures.newSvgDevice(settings);
    if (!svg)
        return false;
    QPainter painter;
    if (!painter.begin(svg.get()))
        return false;
    {
        PainterCanvas canvas(painter);
        ScreenSwap swap(dc, &canvas);
        drawPage(dc);
    }
    return painter.end();
}

bool savePdf(const QString& fileName, DrawContext& dc, PageSize page, int pageCount,
    const std::function<void(DrawContext& dc, int page)>& drawPage, const QString& title)
{
    QPdfWriter pdf(fileName);
    if (!title.isEmpty())
        pdf.setTitle(title);
    // twips to points: 20 twips a point.
    pdf.setPageSize(QPageSize(QSizeF(page.width / 20, page.height / 20), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(1200);
    pdf.setCreator(QStringLiteral("Tunola"));
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    dc.zoomX = 1;
    dc.zoomY = 1;
    // One page pixel is twipsPerPixel / 1440 inch; the writer draws at its own resolution.
    const double scale = pdf.resolution() * dc.twipsPerPixelX / 1440.0;
    // At least one page is drawn even when pageCount is 0 or less. With 15 twips per pixel, each
    // page pixel becomes 1200 × 15 / 1440 = 12.5 writer dots.
    for (int i = 0; i < std::max(pageCount, 1); ++i) {
        if (i > 0 && !pdf.newPage())
            return false;
        painter.resetTransform();
        painter.scale(scale, scale);
        PainterCanvas canvas(painter);
        // Real text with the fonts embedded: a glyph is stored once, not its outline at every use.
        canvas.setTextAsText(true);
        ScreenSwap swap(dc, &canvas);
        drawPage(dc, i);
    }
    return painter.end();
}

} // namespace tunola
