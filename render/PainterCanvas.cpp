#include "render/PainterCanvas.h"

#include <QFontMetricsF>
#include <QPainter>

namespace tunola {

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
    p.setFont(font);
    p.setPen(toQColor(colour));
    p.drawText(QPointF(topLeft.x(), topLeft.y() + QFontMetricsF(font).ascent()), text);
    p.restore();
}

} // namespace tunola
