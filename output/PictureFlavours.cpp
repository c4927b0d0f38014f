/*
 * Makes pictures of an area, in page pixels, as SVG, as PNG at twice screen resolution and as EMF,
 * and attaches them to a QMimeData. Each form runs the same PageDrawer with the context's screen
 * or metafile target pointed at a temporary canvas, then restored. drawnBounds finds the box of
 * inked pixels in an area, and replayRecords turns stored records into a drawer. The PNG can be
 * deferred: a LazyPictureData draws it the first time a program asks for it.
 */
#include "output/PictureFlavours.h"

#include "output/ClipboardPicture.h"
#include "output/EnhMeta.h"
#include "render/DrawContext.h"
#include "render/PainterCanvas.h"
#include "render/Replay.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>
#include <algorithm>
#include <memory>

namespace tunola {

namespace {
    // How much finer than the screen the PNG is drawn: 192 dots per inch for a 96 dpi screen.
    constexpr int kPngScale = 2;

    // Draws on a painter with the context's screen target pointed at it, giving everything back.
    void drawOn(QPainter& painter, DrawContext& dc, const PageDrawer& draw)
    {
        Canvas* screen = dc.screen();
        const DrawTarget target = dc.target();
        {
            PainterCanvas canvas(painter);
            dc.setScreen(&canvas);
            dc.setTarget(DrawTarget::Screen);
            draw(dc);
        }
        dc.setScreen(screen);
        dc.setTarget(target);
    }

    // The painter is shifted by the frame's top-left so that corner lands on the SVG origin. Size
    // and viewBox both equal the frame, one SVG unit per page pixel; empty bytes when the painter
    // cannot begin.
    QByteArray svgOf(DrawContext& dc, const QRect& frame, const PageDrawer& draw)
    {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QSvgGenerator svg;
        svg.setOutputDevice(&out);
        svg.setSize(frame.size());
        svg.setViewBox(QRect(QPoint(0, 0), frame.size()));
        svg.setResolution(96);
        svg.setTitle(QStringLiteral("Tunola"));
        QPainter painter;
        if (!painter.begin(&svg))
            return {};
        painter.translate(-frame.left(), -frame.top());
        drawOn(painter, dc, draw);
        painter.end();
        return out.data();
    }

    QByteArray pngOf(DrawContext& dc, const QRect& frame, const PageDrawer& draw)
    {
        // A 300 by 100 frame gives a 600 by 200 image tagged with 7559 dots per metre. A null
        // image, as when allocation fails, gives empty bytes.
        QImage image(frame.size() * kPngScale, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return {};
        // Opaque black on white: programs that drop the alpha channel would show transparent ink
        // on a black box.
        image.fill(Qt::white);
        // 96 dpi times the scale, so that the picture keeps its size on paper.
        image.setDotsPerMeterX(qRound(96.0 * kPngScale / 0.0254));
        image.setDotsPerMeterY(qRound(96.0 * kPngScale / 0.0254));
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            // Scaling before translating keeps the shift in page pixels: frame.left lands at x 0
            // and frame.left + 10 at x 20.
            painter.scale(kPngScale, kPngScale);
            painter.translate(-frame.left(), -frame.top());
            drawOn(painter, dc, draw);
        }
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        image.save(&out, "PNG");
        return out.data();
    }

    QByteArray emfOf(DrawContext& dc, const QRect& frame, const PageDrawer& draw, const QString& workFolder)
    {
        const QString file = clipboardMetafilePath(workFolder);
        QByteArray bytes;
        {
            // The EnhMeta lives in this block so it is destroyed, finishing any metafile still
            // open, before the temporaries are deleted. The bytes are read back only when closing
            // succeeded; otherwise they stay empty.
            EnhMeta meta;
            if (meta.OpenMeta(file, frame.left(), frame.top(), frame.right(), frame.bottom())) {
                Canvas* previous = dc.metafile();
                const DrawTarget target = dc.target();
                dc.setMetafile(&meta);
                dc.setTarget(DrawTarget::Metafile);
                draw(dc);
                dc.setTarget(target);
                dc.setMetafile(previous);
                if (meta.CloseMeta()) {
                    QFile f(file);
                    if (f.open(QIODevice::ReadOnly))
                        bytes = f.readAll();
                }
            }
        }
        deleteOutputTemporaries(workFolder);
        return bytes;
    }
} // namespace

// Draws onto a transparent probe the size of the area and takes the box of pixels with any alpha,
// moved back into page coordinates. For example, an area at (100, 50) with ink in probe columns 3
// to 7 and rows 0 to 2 gives a 5 by 3 rectangle at (103, 50). The result is empty for an empty
// area, a failed allocation or no ink.
QRect drawnBounds(DrawContext& dc, const QRect& areaPx, const PageDrawer& draw)
{
    if (areaPx.isEmpty())
        return {};
    QImage probe(areaPx.size(), QImage::Format_ARGB32_Premultiplied);
    if (probe.isNull())
        return {};
    probe.fill(Qt::transparent);
    {
        QPainter painter(&probe);
        painter.translate(-areaPx.left(), -areaPx.top());
        drawOn(painter, dc, draw);
    }
    int left = probe.width(), right = -1, top = probe.height(), bottom = -1;
    for (int y = 0; y < probe.height(); ++y) {
        // ARGB32 premultiplied rows hold one QRgb per pixel, so each row can be read as an array.
        const auto* line = reinterpret_cast<const QRgb*>(probe.constScanLine(y));
        for (int x = 0; x < probe.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom)).translated(areaPx.topLeft());
}

PictureFlavours drawPictureFlavours(
    DrawContext& dc, const QRect& framePx, const PageDrawer& draw, const QString& workFolder, PngWhen png)
{
    PictureFlavours out;
    if (framePx.width() <= 0 || framePx.height() <= 0)
        return out;
    out.svg = svgOf(dc, framePx, draw);
    // Now draws the PNG here; otherwise the PNG becomes a closure over its own context, the frame
    // and a copy of the drawer.
    if (png == PngWhen::Now) {
        out.png = pngOf(dc, framePx, draw);
    } else {
        // The clipboard may keep the data after this context and its owner are gone.
        auto own = std::make_shared<DrawContext>();
        // Only the settings and the interface font are copied; the rest of the new context keeps
        // its defaults.
        own->settings = dc.settings;
        own->interfaceFont = dc.interfaceFont;
        out.pngLater = [own, framePx, draw] { return pngOf(*own, framePx, draw); };
    }
    out.emf = emfOf(dc, framePx, draw, workFolder);
    return out;
}

PageDrawer replayRecords(const std::vector<Record>& records, const std::array<bool, 5>& shownLayers)
{
    return [records, shownLayers](DrawContext& dc) {
        const double zoomX = dc.zoomX, zoomY = dc.zoomY;
        dc.zoomX = dc.zoomY = 1; // pictures of records are at 100 %, whatever the view shows
        for (const Record& r : records) {
            // Skips records whose layer index is outside the five layers, whose layer is hidden,
            // or that have nothing to draw.
            if (r.t < 0 || r.t >= int(shownLayers.size()) || !shownLayers[size_t(r.t)] || r.draw.isEmpty())
                continue;
            dc.recordAngle = r.angle;
            // Here w and h act as right and bottom edges: the centre is the left edge in pixels
            // plus half the pixel width w − x.
            dc.centreX = dc.pxX(r.x) + dc.pxX(r.w - r.x) / 2;
            dc.centreY = dc.pxY(r.y) + dc.pxY(r.h - r.y) / 2;
            dc.visibility = 1;
            DrawStrItems(dc, r.draw);
        }
        dc.recordAngle = 0;
        dc.zoomX = zoomX;
        dc.zoomY = zoomY;
    };
}

namespace {
    class LazyPictureData : public QMimeData {
    public:
        std::function<QByteArray()> pngLater;

        QStringList formats() const override
        {
            QStringList all = QMimeData::formats();
            if (pngLater && !all.contains(QLatin1String(kPngMime)))
                all << QString::fromLatin1(kPngMime);
            return all;
        }
        bool hasFormat(const QString& mime) const override
        {
            return (pngLater && mime == QLatin1String(kPngMime)) || QMimeData::hasFormat(mime);
        }

    protected:
        QVariant retrieveData(const QString& mime, QMetaType type) const override
        {
            if (pngLater && mime == QLatin1String(kPngMime)) {
                // Drawn once, for the first program that asks; kept for the next.
                auto* self = const_cast<LazyPictureData*>(this);
                // The closure is moved out and cleared before it runs, so it runs at most once and
                // later calls find the stored bytes through QMimeData. The const_cast is needed
                // because retrieveData is const.
                const auto draw = std::move(self->pngLater);
                self->pngLater = nullptr;
                self->setData(mime, draw());
            }
            return QMimeData::retrieveData(mime, type);
        }
    };
} // namespace

QMimeData* pictureMimeData() { return new LazyPictureData; }

void addPictureFlavours(QMimeData& data, const PictureFlavours& pictures)
{
    if (!pictures.svg.isEmpty())
        data.setData(QString::fromLatin1(kSvgMime), pictures.svg);
    // Ready bytes win. Otherwise a LazyPictureData takes the closure, and any other QMimeData gets
    // the PNG drawn at once.
    if (!pictures.png.isEmpty())
        data.setData(QString::fromLatin1(kPngMime), pictures.png);
    else if (auto* lazy = dynamic_cast<LazyPictureData*>(&data); lazy && pictures.pngLater)
        lazy->pngLater = pictures.pngLater;
    else if (pictures.pngLater)
        data.setData(QString::fromLatin1(kPngMime), pictures.pngLater());
    if (!pictures.emf.isEmpty()) {
        // The same bytes go under three names; the last is Qt's name for the Windows Enhanced
        // Metafile clipboard format.
        data.setData(QStringLiteral("image/emf"), pictures.emf);
        data.setData(QStringLiteral("image/x-emf"), pictures.emf);
        data.setData(
            QStringLiteral("application/x-qt-windows-mime;value=\"Enhanced Metafile\""), pictures.emf);
    }
}

} // namespace tunola
