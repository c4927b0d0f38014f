#pragma once

#include "render/ShapeCanvas.h"

#include <QList>
#include <QPointF>
#include <QRawFont>
#include <optional>
#include <vector>

class QPainter;

namespace tunola {

// Draws on anything a QPainter paints: the page view, a QImage, QPdfWriter, QSvgGenerator or a
// QPrinter. The painter's transform when the canvas is made is kept as the base (for instance a
// scale from 96 dpi pixels to a printer's resolution); every primitive is placed on top of it.
class PainterCanvas final : public ShapeCanvas {
public:
    explicit PainterCanvas(QPainter& painter);
    ~PainterCanvas() override;
    PainterCanvas(const PainterCanvas&) = delete;
    PainterCanvas& operator=(const PainterCanvas&) = delete;

    // Draws the texts still held back (see below); done at the latest when the canvas goes.
    void flush();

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
    // The map from coordinates placed by `wanted` into the painter's current ones, when drawing may
    // keep the painter's transform; none when the transform must be set.
    std::optional<QTransform> into(const QTransform& wanted) const;
    void setAntialias(bool on);
    // Fills in the painter's transform of the moment, for document writers.
    void fillKeepingState(const QPainterPath& path, const QColor& colour);
    // Before anything of another colour, or a change of transform: what is held back comes first,
    // so that what overlaps stays in drawing order.
    void flushUnless(QRgb colour);

    // Texts as text are held back and drawn a font at a time: a document writer starts a text
    // object for every run it is given, and a page holds thousands of one-glyph texts. They are
    // all placed in the painter's transform of the moment and have one colour, so reordering them
    // among themselves and against shapes of that colour changes nothing that can be seen.
    struct HeldGlyphs {
        QRawFont font;
        QList<quint32> indexes;
        QList<QPointF> positions;
    };
    std::vector<HeldGlyphs> held_;
    QRgb heldColour_ = 0;
    QPainter* painter_;
    QTransform base_;
    // Document writers (PDF, SVG, printers) write their whole graphics state out again whenever
    // the transform changes; on them geometry is mapped into the transform the painter has.
    bool keepTransform_ = false;
    bool textAsText_ = false;
    bool keepTextPictures_ = true;
};

} // namespace tunola
