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

    // Texts as text in their font rather than as outlines: for PDF, which embeds the fonts and so
    // stores a glyph once instead of its outline at every use. The glyphs and their places are
    // those of the outlines; only the file differs. Off by default (the screen, images, SVG).
    void setTextAsText(bool on) { textAsText_ = on; }
    // On raster surfaces texts are copied from pictures of their filled outlines kept in the
    // context (same pixels, a fraction of the work). Off: every text is filled afresh.
    void setKeepTextPictures(bool on) { keepTextPictures_ = on; }

    void drawText(DrawContext& dc, const QString& text, double x, double y, double scaleX, double scaleY,
        const QString& fontName, double fontSize, Colour colour) override;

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
    bool textAsText_ = false;
    bool keepTextPictures_ = true;
};

} // namespace tunola
