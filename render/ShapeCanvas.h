#pragma once

#include "render/Canvas.h"

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QTransform>

namespace tunola {

// The shape drawers of the primitives, shared by every target that really draws (screen and
// metafile), so that shapes, anti-aliasing choices, pens and fills are the same everywhere. Paths
// are in pixels relative to the record centre; the context's world transform places them.
namespace shapes {

    // The DrawLine band above (vertical: right of) the line, pen width thick.
    QPainterPath lineBand(const DrawContext& dc, double x1, double y1, double x2, double y2);
    // Horizontal and vertical lines stay crisp; oblique lines and rotated records are smoothed.
    bool lineAntialiased(const DrawContext& dc, double x1, double y1, double x2, double y2);
    // The flat slur band of FlatNoteLinkLine; empty for an unknown style.
    QPainterPath flatNoteLink(const DrawContext& dc, double x1, double y, double x2, int style);
    // The filled crescent of DrawBezier.
    QPainterPath crescent(
        const DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3);
    // The stroked curve of DrawBezier2, points on whole pixels.
    QPainterPath thinCurve(
        const DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3);
    bool rectangleAntialiased(const DrawContext& dc, double x1, double y1, double x2, double y2);

    // The font of drawn text: em = size x 1.3 pixels (size taken to a whole number first), style
    // bits +1 bold, +2 italic, made at kTextOversample times that em (render/TextFont.h).
    QFont textFont(const QString& family, double fontSize, int style);

    // A text as outlines, origin at the top of its text box, shifted left by 0.38 of a digit, then
    // scaled about the origin and turned by the context's text rotation. `origin` receives the
    // relative origin (pixels) for the fallback when the font gives no outlines.
    struct TextShape {
        QPainterPath path;
        QFont font; // at kTextOversample times the em
        QPointF origin; // top-left of the text box, relative pixels
        QTransform local; // scale and rotation, for the fallback
        QTransform place; // what still has to be applied to `path` (identity from text())
        double ascent = 0; // pixels at the em
        bool outlined = false;
    };
    TextShape text(const DrawContext& dc, const QString& text, double x, double y, double scaleX,
        double scaleY, const QString& fontName, double fontSize);
    // The same with `path` left at the text box's top-left (0, 0) and `place` the transform that
    // puts it where text() would: the cached outline is shared instead of copied. Without
    // `withOutline` only the font and the placement are filled in.
    TextShape textUnplaced(const DrawContext& dc, const QString& text, double x, double y, double scaleX,
        double scaleY, const QString& fontName, double fontSize, bool withOutline = true);

    // What a bar number shows, decided from the settings and the record's first bar; empty when
    // nothing shows.
    QString barNumberText(const DrawContext& dc, int barIndex);

} // namespace shapes

// A target that draws the primitives' shapes: subclasses only fill and stroke paths and place
// images. The QPainter canvas and the EMF writer are the two.
class ShapeCanvas : public Canvas {
public:
    void drawLine(DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour) override;
    void flatNoteLinkLine(DrawContext& dc, double x1, double y, double x2, int style, Colour colour) override;
    void drawBezier(DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3,
        Colour colour) override;
    void drawBezier2(DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3,
        Colour colour) override;
    void drawText(DrawContext& dc, const QString& text, double x, double y, double scaleX, double scaleY,
        const QString& fontName, double fontSize, Colour colour) override;
    void fillEllipse(
        DrawContext& dc, double x, double y, double width, double height, Colour colour) override;
    void fillRectangle(DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour) override;
    void drawBarNumber(DrawContext& dc, double x, double y, int barIndex, int border, const QString& fontName,
        double fontSize, Colour colour) override;
    void drawPicture(DrawContext& dc, const QString& path, int x, int y, int width, int height) override;
    void drawRectangle(
        DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour, bool filled) override;

protected:
    // Winding fill.
    virtual void fillPath(const QPainterPath& path, const QTransform& world, Colour colour, bool antialias)
        = 0;
    virtual void strokePath(
        const QPainterPath& path, const QTransform& world, Colour colour, double penWidth, bool antialias)
        = 0;
    virtual void drawImage(const QImage& image, const QRectF& box, const QTransform& world) = 0;
    // The fallback for a font that gives no outlines: text drawn directly, `topLeft` the top of its box.
    virtual void drawPlainText(const QString& text, const QFont& font, const QPointF& topLeft,
        const QTransform& world, Colour colour)
        = 0;
};

} // namespace tunola
