#pragma once

#include "render/ShapeCanvas.h"

class QPainter;

namespace tunola {

// Draws on anything a QPainter paints: the page view, a QImage, QPdfWriter, QSvgGenerator or a
// QPrinter. The painter's transform when the canvas is made is kept as the base (for instance a
// scale from 96 dpi pixels to a printer's resolution); every primitive is placed on top of it.
class PainterCanvas final : public ShapeCanvas {
public:
    explicit PainterCanvas(QPainter& painter);

    QPainter& painter() const { return *painter_; }

protected:
    void fillPath(const QPainterPath& path, const QTransform& world, Colour colour, bool antialias) override;
    void strokePath(const QPainterPath& path, const QTransform& world, Colour colour, double penWidth,
        bool antialias) override;
    void drawImage(const QImage& image, const QRectF& box, const QTransform& world) override;
    void drawPlainText(const QString& text, const QFont& font, const QPointF& topLeft,
        const QTransform& world, Colour colour) override;

private:
    QPainter* painter_;
    QTransform base_;
};

} // namespace tunola
