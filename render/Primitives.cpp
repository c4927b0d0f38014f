#include "render/Primitives.h"

#include "render/DrawContext.h"
#include "render/ShapeCanvas.h"
#include "render/TextFont.h"
#include "store/Numbers.h"

#include <QFontMetricsF>
#include <cmath>

namespace tunola {

void DrawLine(DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour)
{
    if (dc.visible())
        dc.surface().drawLine(dc, x1, y1, x2, y2, colour);
}

void FlatNoteLinkLine(DrawContext& dc, double x1, double y, double x2, int style, Colour colour)
{
    if (dc.visible())
        dc.surface().flatNoteLinkLine(dc, x1, y, x2, style, colour);
}

void DrawBezier(
    DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3, Colour colour)
{
    if (dc.visible())
        dc.surface().drawBezier(dc, x1, y1, x2, y2, x3, y3, colour);
}

void DrawBezier2(
    DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3, Colour colour)
{
    if (dc.visible())
        dc.surface().drawBezier2(dc, x1, y1, x2, y2, x3, y3, colour);
}

void DrawAntiAliasText(DrawContext& dc, const QString& text, double x, double y, double scaleX, double scaleY,
    const QString& fontName, double fontSize, Colour colour)
{
    if (dc.visible() && !text.isEmpty())
        dc.surface().drawText(dc, text, x, y, scaleX, scaleY, fontName, fontSize, colour);
    // A rotation is asked for one text only, so it never carries over to the next one, even when
    // this one was hidden.
    dc.textRotation = false;
}

void FillEllipse(DrawContext& dc, double x, double y, double width, double height, Colour colour)
{
    if (dc.visible())
        dc.surface().fillEllipse(dc, x, y, width, height, colour);
}

void FillRectangle(DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour)
{
    if (dc.visible())
        dc.surface().fillRectangle(dc, x1, y1, x2, y2, colour);
}

void DrawBarNumber(DrawContext& dc, double x, double y, int barIndex, int border, const QString& fontName,
    double fontSize, Colour colour)
{
    // Always reaches the surface: the line is recorded while hidden so that a cached list can show
    // the number once "ShowsBarCount" is ticked; the target decides whether to draw.
    dc.surface().drawBarNumber(dc, x, y, barIndex, border, fontName, fontSize, colour);
}

void DrawPicture(DrawContext& dc, const QString& path, double x, double y, double width, double height)
{
    if (dc.visible())
        dc.surface().drawPicture(
            dc, path, roundHalfEven(x), roundHalfEven(y), roundHalfEven(width), roundHalfEven(height));
}

void DrawRectangle(DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour, bool filled)
{
    dc.targetCanvas().drawRectangle(dc, x1, y1, x2, y2, colour, filled);
}

QSizeF measureTextPixels(const DrawContext& dc, const QString& text, const QString& fontName, double fontSize)
{
    // The same font as text drawing, from the context's cache: layout measures the same syllables
    // and digits many times.
    TextCache& cache = dc.textCache();
    const double em = textEmPixels(fontSize);
    // The padding probe: the width of a one-character empty string. Qt measures advances without
    // side padding, so the probe reads 0 and the width is the advance; the rule is kept whole so
    // that a measure with padding would be corrected the same way. Trailing spaces count.
    const double p = cache.advance(fontName, em, dc.fontStyle, QString());
    const double m = cache.advance(fontName, em, dc.fontStyle, text);
    const double h = cache.font(fontName, em, dc.fontStyle).height; // the notation fonts have no line gap
    double width = m - roundHalfEven(0.4 * p);
    if (roundHalfEven(0.25 * m) >= width)
        width = 0;
    return { width, h };
}

QString MeasureTextPixels(
    const DrawContext& dc, const QString& text, const QString& fontName, double fontSize)
{
    const QSizeF s = measureTextPixels(dc, text, fontName, fontSize);
    return formatReal(static_cast<float>(s.width())) + QStringLiteral("\r\n")
        + formatReal(static_cast<float>(s.height()));
}

int MeasureTextWidth(const DrawContext& dc, const QString& fontName, double fontSize, const QString& text)
{
    return roundHalfEven(measureTextPixels(dc, text, fontName, fontSize).width() * dc.twipsPerPixelX);
}

double surfaceTextWidth(const DrawContext& dc, const QString& text)
{
    const SurfaceFont& f = dc.surfaceFont;
    return dc.textCache().advance(f.name, f.size * 96.0 / 72.0, (f.bold ? 1 : 0) | (f.italic ? 2 : 0), text)
        * dc.twipsPerPixelX;
}

double surfaceTextHeight(const DrawContext& dc, const QString& text)
{
    Q_UNUSED(text);
    const SurfaceFont& f = dc.surfaceFont;
    return dc.textCache().font(f.name, f.size * 96.0 / 72.0, (f.bold ? 1 : 0) | (f.italic ? 2 : 0)).height
        * dc.twipsPerPixelY;
}

} // namespace tunola
