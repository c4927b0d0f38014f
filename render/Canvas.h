#pragma once

#include <QColor>
#include <QString>
#include <cstdint>

namespace tunola {

class DrawContext;

// A colour as stored: 0x00BBGGRR, red in the low byte. Always drawn opaque.
using Colour = int32_t;

inline QColor toQColor(Colour c) { return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff, 255); }

// Where the drawing primitives send their output. The renderers never see a concrete target: they
// call the primitives (render/Primitives.h), which hand each call to the canvas of the drawing
// context. Targets are the QPainter canvas (screen, images, PDF, SVG, printer), the EMF writer and
// the recording canvas that writes the draw list and forwards to one of the others.
//
// Arguments are those of the primitive: page twips unless noted, colours 0x00BBGGRR. The state that
// shapes the drawing (pen width, record angle and centre, zoom, font style, text rotation, thin
// curves, bar-number settings) is read from the context. Visibility is decided by the primitives
// before a canvas is called, except for drawBarNumber, which records even while hidden and so
// decides itself whether anything shows.
class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void drawLine(DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour) = 0;
    virtual void flatNoteLinkLine(DrawContext& dc, double x1, double y, double x2, int style, Colour colour)
        = 0;
    virtual void drawBezier(
        DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3, Colour colour)
        = 0;
    virtual void drawBezier2(
        DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3, Colour colour)
        = 0;
    virtual void drawText(DrawContext& dc, const QString& text, double x, double y, double scaleX,
        double scaleY, const QString& fontName, double fontSize, Colour colour)
        = 0;
    // Position and size in page pixels.
    virtual void fillEllipse(DrawContext& dc, double x, double y, double width, double height, Colour colour)
        = 0;
    virtual void fillRectangle(DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour)
        = 0;
    virtual void drawBarNumber(DrawContext& dc, double x, double y, int barIndex, int border,
        const QString& fontName, double fontSize, Colour colour)
        = 0;
    virtual void drawPicture(DrawContext& dc, const QString& path, int x, int y, int width, int height) = 0;
    // Never recorded: selection handles and the text box frame.
    virtual void drawRectangle(
        DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour, bool filled)
        = 0;
};

// Draws nothing: the target of a context that only measures or only records.
class NullCanvas final : public Canvas {
public:
    void drawLine(DrawContext&, double, double, double, double, Colour) override { }
    void flatNoteLinkLine(DrawContext&, double, double, double, int, Colour) override { }
    void drawBezier(DrawContext&, double, double, double, double, double, double, Colour) override { }
    void drawBezier2(DrawContext&, double, double, double, double, double, double, Colour) override { }
    void drawText(
        DrawContext&, const QString&, double, double, double, double, const QString&, double, Colour) override
    {
    }
    void fillEllipse(DrawContext&, double, double, double, double, Colour) override { }
    void fillRectangle(DrawContext&, double, double, double, double, Colour) override { }
    void drawBarNumber(DrawContext&, double, double, int, int, const QString&, double, Colour) override { }
    void drawPicture(DrawContext&, const QString&, int, int, int, int) override { }
    void drawRectangle(DrawContext&, double, double, double, double, Colour, bool) override { }
};

} // namespace tunola
