#include "render/PainterCanvas.h"

#include "render/DrawContext.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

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

void PainterCanvas::drawText(DrawContext& dc, const QString& text, double x, double y, double scaleX,
    double scaleY, const QString& fontName, double fontSize, Colour colour)
{
    if (!textAsText_) {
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
    p.save();
    // The transform that places the outline places the text the same way: the outline's origin is
    // the top-left of the text box, the text's baseline lies one ascent below it.
    p.setWorldTransform(t.place * dc.worldTransform() * base_);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setFont(fontForDevice(t.font, p));
    p.setPen(toQColor(colour));
    p.drawText(QPointF(0, t.ascent), text);
    p.restore();
}

} // namespace tunola
