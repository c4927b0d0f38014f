#include "render/PainterCanvas.h"

#include "render/DrawContext.h"
#include "render/TextCache.h"
#include "store/Numbers.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <cmath>

namespace tunola {

// The painter sizes a font again for its device's resolution; the text fonts are made for 96 dpi
// pixels, and the base transform already takes those to the device.
static QFont fontForDevice(const QFont& font, const QPainter& p)
{
    const int dpi = p.device() ? p.device()->logicalDpiY() : 96;
    if (dpi <= 0 || dpi == 96)
        return font;
    QFont f(font);
    f.setPointSizeF(font.pointSizeF() * 96.0 / dpi);
    return f;
}

PainterCanvas::PainterCanvas(QPainter& painter)
    : painter_(&painter)
    , base_(painter.worldTransform())
{
}

void PainterCanvas::fillPath(const QPainterPath& path, const QTransform& world, Colour colour, bool antialias)
{
    QPainter& p = *painter_;
    p.save();
    p.setWorldTransform(world * base_);
    p.setRenderHint(QPainter::Antialiasing, antialias);
    p.fillPath(path, toQColor(colour));
    p.restore();
}

void PainterCanvas::strokePath(
    const QPainterPath& path, const QTransform& world, Colour colour, double penWidth, bool antialias)
{
    QPainter& p = *painter_;
    p.save();
    p.setWorldTransform(world * base_);
    p.setRenderHint(QPainter::Antialiasing, antialias);
    QPen pen(toQColor(colour), penWidth);
    pen.setCapStyle(Qt::FlatCap);
    p.strokePath(path, pen);
    p.restore();
}

void PainterCanvas::drawImage(const QImage& image, const QRectF& box, const QTransform& world)
{
    QPainter& p = *painter_;
    p.save();
    p.setWorldTransform(world * base_);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(box, image);
    p.restore();
}

void PainterCanvas::drawPlainText(
    const QString& text, const QFont& font, const QPointF& topLeft, const QTransform& world, Colour colour)
{
    QPainter& p = *painter_;
    p.save();
    p.setWorldTransform(world * base_);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(fontForDevice(font, p));
    p.setPen(toQColor(colour));
    p.drawText(QPointF(topLeft.x(), topLeft.y() + QFontMetricsF(font).ascent()), text);
    p.restore();
}

// Whether a text may be drawn as a cached picture: a raster surface without a device pixel ratio
// (its world transform is its device transform), plain source-over drawing at full opacity.
static bool stampable(const QPainter& p)
{
    return p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster && p.device()
        && p.device()->devicePixelRatio() == 1 && p.compositionMode() == QPainter::CompositionMode_SourceOver
        && p.opacity() == 1.0;
}

void PainterCanvas::drawText(DrawContext& dc, const QString& text, double x, double y, double scaleX,
    double scaleY, const QString& fontName, double fontSize, Colour colour)
{
    if (!textAsText_) {
        QPainter& p = *painter_;
        if (keepTextPictures_ && stampable(p)) {
            // A page redraw fills the same outlines at the same places again; the filled outline
            // is kept as a picture and copied, which gives the same pixels.
            const shapes::TextShape t
                = shapes::textUnplaced(dc, text, x, y, scaleX, scaleY, fontName, fontSize);
            if (t.outlined) {
                const QTransform device = t.place * dc.worldTransform() * base_;
                const TextCache::Stamp* s = dc.textCache().stamp(fontName, roundHalfEven(fontSize) * 1.3,
                    dc.fontStyle, text, device, toQColor(colour).rgba());
                if (s) {
                    p.save();
                    p.resetTransform();
                    p.drawImage(QPoint(int(std::floor(device.dx())) + s->offset.x(),
                                    int(std::floor(device.dy())) + s->offset.y()),
                        s->image);
                    p.restore();
                } else if (!t.path.isEmpty()) {
                    fillPath(t.path, t.place * dc.worldTransform(), colour, true);
                }
                return;
            }
        }
        ShapeCanvas::drawText(dc, text, x, y, scaleX, scaleY, fontName, fontSize, colour);
        return;
    }
    // No outline is made: the text is drawn from the font, whose glyphs are the outlines. A font
    // that gives no outlines is drawn the same way, as the fallback would.
    const shapes::TextShape t
        = shapes::textUnplaced(dc, text, x, y, scaleX, scaleY, fontName, fontSize, false);
    if (text.trimmed().isEmpty())
        return; // blanks only: nothing to see
    QPainter& p = *painter_;
    // No save and restore around each text: restoring makes the PDF writer set its whole graphics
    // state again. The canvas's other drawers set what they use themselves and place everything
    // from the base transform, so only the transform is given back.
    const QTransform saved = p.worldTransform();
    // The transform that places the outline places the glyphs the same way: the outline's origin
    // is the top-left of the text box, the glyph runs' baseline lies one ascent below it. The
    // runs are laid out once per text, in the font at its 96 dpi pixel size, which the glyphs keep
    // whatever the device's resolution.
    p.setWorldTransform(t.place * dc.worldTransform() * base_);
    if (!p.testRenderHint(QPainter::TextAntialiasing))
        p.setRenderHint(QPainter::TextAntialiasing, true);
    const QColor c = toQColor(colour);
    if (p.pen().style() != Qt::SolidLine || p.pen().color() != c || p.pen().widthF() != 1)
        p.setPen(QPen(c, 1));
    for (const QGlyphRun& run :
        dc.textCache().glyphRuns(fontName, roundHalfEven(fontSize) * 1.3, dc.fontStyle, text))
        p.drawGlyphRun(QPointF(0, 0), run);
    p.setWorldTransform(saved);
}

} // namespace tunola
