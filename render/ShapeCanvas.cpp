/*
 * Turns each drawing primitive into a Qt path in pixels relative to the record centre, then hands
 * it with the context's world transform to a subclass's fill, stroke, image or plain-text hook.
 * The free functions in shapes build geometry only; ShapeCanvas's overrides choose antialiasing,
 * pen width and fill versus stroke. Text fonts and outlines come from the context's text cache,
 * keyed by font name, em and the context's current font style, so that style must be set before a
 * text call. Bar numbers and pictures also consult document settings and the picture access
 * verdict before drawing.
 */
#include "render/ShapeCanvas.h"

#include "render/DrawContext.h"
#include "render/FontMetricTables.h"
#include "render/Primitives.h"
#include "render/TextCache.h"
#include "render/TextFont.h"
#include "store/Numbers.h"

#include <QFileInfo>
#include <QFontMetricsF>

namespace tunola {
namespace shapes {

    QPainterPath lineBand(const DrawContext& dc, double x1, double y1, double x2, double y2)
    {
        const QPointF a = dc.relative(x1, y1);
        const QPointF b = dc.relative(x2, y2);
        const double w = dc.penWidth;
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        // Any non-vertical line, oblique ones included, becomes a band raised by w in y. For
        // example, (0,10)-(50,10) with pen width 2 covers y 8 to 10. normalized() lets a vertical
        // line run either up or down.
        if (x1 != x2) {
            // The band sits above the line: the stroke of a staff or beam grows upwards from the
            // position the layout computed.
            path.moveTo(a);
            path.lineTo(b);
            path.lineTo(b.x(), b.y() - w);
            path.lineTo(a.x(), a.y() - w);
            path.closeSubpath();
        } else {
            // Vertical: the band lies right of the line.
            path.addRect(QRectF(a.x(), a.y(), w, b.y() - a.y()).normalized());
        }
        return path;
    }

    bool lineAntialiased(const DrawContext& dc, double x1, double y1, double x2, double y2)
    {
        // (0,0)-(100,0) in an unrotated record stays crisp, while (0,0)-(100,5) is smoothed. Once
        // recordAngle is nonzero, every line is smoothed.
        return dc.recordAngle != 0 || (x1 != x2 && y1 != y2);
    }

    QPainterPath flatNoteLink(const DrawContext& dc, double x1t, double yt, double x2t, int style)
    {
        // The span s and the lift are in pixels measured from the record centre. y is the band's
        // base, and the band rises from it by the lift plus the pen width.
        const double x1 = dc.pxX(x1t) - dc.centreX;
        const double x2 = dc.pxX(x2t) - dc.centreX;
        const double y = dc.pxY(yt) - dc.centreY;
        const double w = dc.penWidth;
        const double s = x2 - x1;
        QPainterPath p;
        p.setFillRule(Qt::WindingFill);
        switch (style) {
        case 0: {
            // Span 40 gives lift 8 and hooks ending at x1+10 and x2-10. Span 12 gives lift 4 and
            // c=3, so l and r meet at x1+6 and there is no flat part.
            const double a = s < 20 ? 4 : 8;
            const double c = s < 20 ? s / 4 : 5;
            const double l = x1 + 2 * c, r = x2 - 2 * c, t = y - a, t2 = y - w - a;
            // The outer edge runs left to right, then the inner edge runs back, one pen width
            // lower in y, and the path closes into a filled band.
            p.moveTo(x1, y);
            p.cubicTo(x1 + 3, t, l, t, l, t);
            p.lineTo(r, t);
            p.cubicTo(r, t, x2 - 3, t, x2, y);
            p.lineTo(x2, y - w);
            p.cubicTo(x2 - 3, t2, r, t2, r, t2);
            p.lineTo(l, t2);
            p.cubicTo(l, t2, x1 + 3, t2, x1, y - w);
            p.closeSubpath();
            break;
        }
        case 1: {
            // Open in the middle, where the tuplet number goes.
            const double g = s <= 20 ? 4 : (s <= 30 ? 6 : 8);
            const double h = s <= 20 ? 3 : (s <= 30 ? 4 : 5);
            const double k = x1 + 2 * h, l = x2 - 2 * h;
            const bool straight = l - x1 > 20;
            const double top = y - g, top2 = y - w - g;
            p.moveTo(x1, y);
            p.cubicTo(x1 + 3, top, k, top, k, top);
            if (straight) {
                p.lineTo(x1 + 5 * s / 12, top);
                p.lineTo(x1 + 5 * s / 12, top2);
            }
            p.lineTo(k, top2);
            p.cubicTo(k, top2, x1 + 3, top2, x1, y - w);
            p.closeSubpath();
            if (straight) {
                p.moveTo(x1 + 7 * s / 12, top);
                p.lineTo(l, top);
            } else {
                p.moveTo(l, top);
            }
            p.cubicTo(l, top, x2 - 3, top, x2, y);
            p.lineTo(x2, y - w);
            p.cubicTo(x2 - 3, top2, l, top2, l, top2);
            if (straight)
                p.lineTo(x1 + 7 * s / 12, top2);
            p.closeSubpath();
            break;
        }
        case 2:
        case 3: {
            const double i = s < 10 ? 4 : 8;
            const double b = s < 10 ? s / 4 : 5;
            const double top = y - i, top2 = y - w - i;
            // Style 2 has a hook at the left end and runs flat to x2. Style 3 runs flat from x1
            // and hooks at the right end. Spans under 10 px use lift 4 and a hook of s/4.
            if (style == 2) {
                const double l = x1 + 2 * b;
                p.moveTo(x1, y);
                p.cubicTo(x1 + 3, top, l, top, l, top);
                p.lineTo(x2, top);
                p.lineTo(x2, top2);
                p.lineTo(l, top2);
                p.cubicTo(l, top2, x1 + 3, top2, x1, y - w);
            } else {
                const double r = x2 - 2 * b;
                p.moveTo(x1, top);
                p.lineTo(r, top);
                p.cubicTo(r, top, x2 - 3, top, x2, y);
                p.lineTo(x2, y - w);
                p.cubicTo(x2 - 3, top2, r, top2, r, top2);
                p.lineTo(x1, top2);
            }
            p.closeSubpath();
            break;
        }
        default:
            // Leaves the path empty, and flatNoteLinkLine skips the fill for an empty path.
            break;
        }
        return p;
    }

    QPainterPath crescent(
        const DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3)
    {
        const QPointF a = dc.relative(x1, y1), b = dc.relative(x2, y2), c = dc.relative(x3, y3);
        QPainterPath p;
        p.setFillRule(Qt::WindingFill);
        p.moveTo(a);
        // Both edges share the end points a and c, so the filled area tapers to points there. On
        // the outer edge the second control point is c itself.
        p.cubicTo(b, c, c);
        // The inner edge runs through a control point 3 px higher: thick in the middle, pointed
        // at the ends, like an engraved slur.
        p.cubicTo(c, QPointF(b.x(), b.y() - 3), a);
        p.closeSubpath();
        return p;
    }

    QPainterPath thinCurve(
        const DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3)
    {
        // The points are snapped after conversion to relative pixels. The path is open because it
        // is only ever stroked, by drawBezier2.
        auto whole = [](QPointF p) { return QPointF(roundHalfEven(p.x()), roundHalfEven(p.y())); };
        const QPointF a = whole(dc.relative(x1, y1)), b = whole(dc.relative(x2, y2)),
                      c = whole(dc.relative(x3, y3));
        QPainterPath p;
        p.moveTo(a);
        p.cubicTo(b, c, c);
        return p;
    }

    bool rectangleAntialiased(const DrawContext& dc, double x1, double y1, double x2, double y2)
    {
        return dc.recordAngle != 0 || (x1 != x2 && y1 != y2);
    }

    QFont textFont(const QString& family, double fontSize, int style)
    {
        return oversampledFont(family, textEmPixels(fontSize), style);
    }

    TextShape textUnplaced(const DrawContext& dc, const QString& str, double x, double y, double scaleX,
        double scaleY, const QString& fontName, double fontSize, bool withOutline)
    {
        TextShape t;
        const double em = textEmPixels(fontSize);
        // The cached font entry depends on dc.fontStyle, so callers such as drawBarNumber set the
        // style before measuring or drawing.
        const TextCache::FontEntry& font = dc.textCache().font(fontName, em, dc.fontStyle);
        t.font = font.font;
        t.ascent = font.ascent;
        const double ox = dc.pxX(x) - dc.centreX - 0.38 * metricC(roundHalfEven(fontSize));
        const double oy = dc.pxY(y) - dc.centreY;
        t.origin = QPointF(ox, oy);
        // The outline is made once per font and text, its box's top-left at (0, 0), and moved here.
        if (withOutline) {
            const TextCache::Outline& outline = dc.textCache().outline(fontName, em, dc.fontStyle, str);
            t.outlined = outline.outlined;
            t.path = outline.path;
        }
        // This scales about the origin: a point p maps to scale·p + o·(1−scale). With scaleX 2 and
        // ox 10, x=10 stays at 10 and x=15 moves to 20.
        t.local = QTransform(scaleX, 0, 0, scaleY, ox * (1 - scaleX), oy * (1 - scaleY));
        if (dc.textRotation) {
            // The rotation turns by −90 degrees about (rotationX, rotationY) and is applied after
            // the scaling.
            t.local = t.local * QTransform::fromTranslate(-dc.rotationX, -dc.rotationY)
                * QTransform().rotate(-90) * QTransform::fromTranslate(dc.rotationX, dc.rotationY);
        }
        // Qt applies the left factor first, so the outline's box moves from (0,0) to the origin
        // before it is scaled and rotated.
        t.place = QTransform::fromTranslate(ox, oy) * t.local;
        return t;
    }

    TextShape text(const DrawContext& dc, const QString& str, double x, double y, double scaleX,
        double scaleY, const QString& fontName, double fontSize)
    {
        TextShape t = textUnplaced(dc, str, x, y, scaleX, scaleY, fontName, fontSize);
        // The placement is baked into a new path, so callers of text() get final coordinates and
        // an identity place.
        t.path = t.place.map(t.path);
        t.place = QTransform();
        return t;
    }

    QString barNumberText(const DrawContext& dc, int barIndex)
    {
        const DocSettings& s = dc.settings;
        const long long first = dc.firstBar;
        // k counts bars from bnCountFrom. The shown number is k + bnStartFrom, and bars before the
        // count start show nothing.
        const long long k = barIndex + first - s.bnCountFrom;
        if (k < 0)
            return {};
        // With bnStartFrom 1 and bnShowInBars 4, bars numbered 4, 8, 12 show. The bar where k is 0
        // always shows, and the first bar of a line shows too when bnShowInLineStart is set.
        const bool show = (s.bnShowInLineStart != 0 && barIndex == 0)
            || (s.bnShowInBars > 0 && (k + 1) % s.bnShowInBars == 0) || k == 0;
        if (!show)
            return {};
        const QString number = QString::number(barIndex + first + s.bnStartFrom - s.bnCountFrom);
        // Commas wrap both the list and the number, so with bnHideTxt "3,12" the number 12 is
        // hidden but 2 and 1 are not.
        const QString hidden = QLatin1Char(',') + s.bnHideTxt + QLatin1Char(',');
        if (hidden.contains(QLatin1Char(',') + number + QLatin1Char(',')))
            return {};
        QString text = s.barNumText;
        // Only the %BN% placeholder is replaced. Text without it shows as written, with no number.
        return text.replace(QStringLiteral("%BN%"), number);
    }

} // namespace shapes

void ShapeCanvas::drawLine(DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour)
{
    fillPath(shapes::lineBand(dc, x1, y1, x2, y2), dc.worldTransform(), colour,
        shapes::lineAntialiased(dc, x1, y1, x2, y2));
}

void ShapeCanvas::flatNoteLinkLine(DrawContext& dc, double x1, double y, double x2, int style, Colour colour)
{
    const QPainterPath p = shapes::flatNoteLink(dc, x1, y, x2, style);
    // An unknown style yields an empty path, and nothing is filled.
    if (!p.isEmpty())
        fillPath(p, dc.worldTransform(), colour, true);
}

void ShapeCanvas::drawBezier(
    DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3, Colour colour)
{
    // With thin curves on, a DB call draws the same thin stroke as DB2. This matches replay, which
    // drops a DB line when its DB2 twin follows.
    if (dc.thinCurves)
        drawBezier2(dc, x1, y1, x2, y2, x3, y3, colour);
    else
        fillPath(shapes::crescent(dc, x1, y1, x2, y2, x3, y3), dc.worldTransform(), colour, true);
}

void ShapeCanvas::drawBezier2(
    DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3, Colour colour)
{
    strokePath(shapes::thinCurve(dc, x1, y1, x2, y2, x3, y3), dc.worldTransform(), colour, dc.penWidth, true);
}

void ShapeCanvas::drawText(DrawContext& dc, const QString& text, double x, double y, double scaleX,
    double scaleY, const QString& fontName, double fontSize, Colour colour)
{
    // The cached outline is placed by the transform rather than copied into place.
    const shapes::TextShape t = shapes::textUnplaced(dc, text, x, y, scaleX, scaleY, fontName, fontSize);
    // The fallback origin is scaled up by kTextOversample because fromOversampled is applied first
    // in the chain and scales back down before local and world.
    if (t.outlined)
        fillPath(t.path, t.place * dc.worldTransform(), colour, true);
    else // the font is made at kTextOversample times the em: its pixels are scaled down
        drawPlainText(text, t.font, t.origin * kTextOversample,
            fromOversampled() * t.local * dc.worldTransform(), colour);
}

void ShapeCanvas::fillEllipse(DrawContext& dc, double x, double y, double width, double height, Colour colour)
{
    QPainterPath p;
    p.addEllipse(QRectF(x - dc.centreX, y - dc.centreY, width, height));
    // Ellipses are always filled with antialiasing.
    fillPath(p, dc.worldTransform(), colour, true);
}

void ShapeCanvas::fillRectangle(DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour)
{
    QPainterPath p;
    // The corners may come in either order, and normalized() orders them.
    p.addRect(QRectF(dc.relative(x1, y1), dc.relative(x2, y2)).normalized());
    fillPath(p, dc.worldTransform(), colour, shapes::rectangleAntialiased(dc, x1, y1, x2, y2));
}

void ShapeCanvas::drawBarNumber(DrawContext& dc, double x, double y, int barIndex, int border,
    const QString& fontName, double fontSize, Colour colour)
{
    // Hidden bar numbers are checked here because the recording canvas records them even while
    // hidden.
    if (!dc.visible())
        return;
    const QString text = shapes::barNumberText(dc, barIndex);
    if (text.isEmpty())
        return;
    const int style = dc.fontStyle;
    dc.fontStyle = 0;
    const QSizeF size = measureTextPixels(dc, text, fontName, fontSize);
    // The box is the text's pixel size plus 4 px of width. Since the text starts 2 px in, this
    // leaves a 2 px margin on each side.
    const double r = x + (size.width() + 4) * dc.twipsPerPixelX;
    const double b = y + size.height() * dc.twipsPerPixelY;
    // Each border side is a drawLine band, so its thickness follows the current pen width.
    if (border == 1) {
        drawLine(dc, x, y, r, y, colour);
        drawLine(dc, x, y, x, b, colour);
        drawLine(dc, x, b, r, b, colour);
        drawLine(dc, r, y, r, b, colour);
    }
    // Bar numbers are upright whatever style the last text left behind: the style is not part of
    // the recorded call, and a cached number must look the same as a freshly laid out one.
    dc.fontStyle = 0;
    drawText(dc, text, x + 2 * dc.twipsPerPixelX, y, 1, 1, fontName, fontSize, colour);
    // The caller's style is restored, because the text cache and later text calls read
    // dc.fontStyle.
    dc.fontStyle = style;
}

void ShapeCanvas::drawPicture(DrawContext& dc, const QString& path, int x, int y, int width, int height)
{
    const QRectF box(dc.relative(x, y), QSizeF(dc.pxX(width), dc.pxY(height)));
    // The verdict is asked before the file is read, so a picture that is left out or shown as a
    // placeholder is never loaded.
    switch (dc.pictureAccess().verdict(path)) {
    case PictureAccess::Verdict::LeaveOut:
        return;
    case PictureAccess::Verdict::Placeholder: {
        // A picture the user has not agreed to show yet: a grey frame with its diagonals marks
        // where it goes, so that the page does not look finished without it.
        constexpr Colour kPlaceholderColour = 0x909090;
        QPainterPath frame;
        frame.addRect(box.normalized());
        frame.moveTo(box.topLeft());
        frame.lineTo(box.bottomRight());
        frame.moveTo(box.topRight());
        frame.lineTo(box.bottomLeft());
        // The placeholder frame is stroked at a fixed 1 px, whatever the pen width.
        strokePath(frame, dc.worldTransform(), kPlaceholderColour, 1, true);
        return;
    }
    case PictureAccess::Verdict::Draw:
        break;
    }
    const QImage image = loadPictureFile(path);
    if (image.isNull())
        return; // a missing, unreadable or refused picture is left out
    drawImage(image, box, dc.worldTransform());
}

void ShapeCanvas::drawRectangle(
    DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour, bool filled)
{
    QPainterPath p;
    p.addRect(QRectF(dc.relative(x1, y1), dc.relative(x2, y2)).normalized());
    // The fill is never antialiased, and the outline is stroked at pen width in the same colour
    // whether or not the rectangle is filled.
    if (filled)
        fillPath(p, dc.worldTransform(), colour, false);
    strokePath(p, dc.worldTransform(), colour, dc.penWidth, false);
}

} // namespace tunola
