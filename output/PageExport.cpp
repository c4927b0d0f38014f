#include "output/PageExport.h"

#include "output/EnhMeta.h"
#include "render/DrawContext.h"
#include "render/PainterCanvas.h"
#include "store/Numbers.h"

#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <cmath>

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

namespace tunola {

namespace {

    // Puts a painter canvas in as the screen target for one drawing and restores the context after.
    class ScreenSwap {
    public:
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
    const QSizeF px = pagePictureSize(dc, page, zoom);
    // Written so that a NaN or infinite size does not fit either.
    return std::isfinite(px.width()) && std::isfinite(px.height())
        && std::max(1.0, px.width() + 0.5) * std::max(1.0, px.height() + 0.5) <= kMaxPicturePixels;
}

double largestPictureZoom(const DrawContext& dc, PageSize page)
{
    const QSizeF one = pagePictureSize(dc, page, 1);
    if (!(one.width() > 0 && one.height() > 0))
        return 0;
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
        ScreenSwap swap(dc, &canvas);
        drawPage(dc);
    }
    dc.thinCurves = thin;
    return image;
}

bool writeGif(const QImage& picture, const QString& fileName)
{
    if (picture.isNull())
        return false;
    const QImage indexed = picture.convertToFormat(QImage::Format_RGB32)
                               .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QList<QRgb> table = indexed.colorTable();
    if (table.isEmpty() || table.size() > 256)
        return false;
    // The file is opened here, not by giflib, so it gets the usual permissions (umask applies).
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    int error = 0;
    GifFileType* gif = EGifOpenFileHandle(fd, &error);
    if (!gif) {
        ::close(fd);
        return false;
    }
    GifColorType colours[256] = {};
    for (int i = 0; i < table.size(); ++i)
        colours[i]
            = { GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])), GifByteType(qBlue(table[i])) };
    ColorMapObject* map = GifMakeMapObject(256, colours);
    bool ok = map && EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK
        && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(indexed.constScanLine(y)), indexed.width()) == GIF_OK;
    if (EGifCloseFile(gif, &error) != GIF_OK) // closes fd as well
        ok = false;
    GifFreeMapObject(map);
    if (!ok)
        QFile::remove(fileName);
    return ok;
}

bool SaveImageFile(const QImage& picture, const QString& fileName, const QString& extension, int quality)
{
    if (picture.isNull())
        return false;
    if (extension == QLatin1String(".gif"))
        return writeGif(picture, fileName);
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

bool savePageSvg(const QString& fileName, DrawContext& dc, PageSize page, const PageDrawer& drawPage)
{
    const QSize px = pagePixels(dc, page, dc.zoomX);
    QSvgGenerator svg;
    svg.setFileName(fileName);
    svg.setSize(px);
    svg.setViewBox(QRect(QPoint(0, 0), px));
    svg.setResolution(96);
    QPainter painter;
    if (!painter.begin(&svg))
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
