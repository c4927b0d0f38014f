/*
 * Draws each bar-line character as a mix of strokes placed leftwards from the right edge of its
 * place. barline builds a Shape over the context and the band, picks the strokes for the
 * character, and puts back the pen width it set to one pixel. Offsets are given in screen pixels
 * and turned into twips per stroke, so a bar line keeps its pixel look at any twips-per-pixel
 * ratio.
 */
#include "render/BarLineShape.h"

#include "render/DrawContext.h"
#include "render/NoteSyntax.h"
#include "render/Primitives.h"

namespace tunola {

namespace {

    struct Shape {
        DrawContext& dc;
        double right; // twips
        double top, bottom;
        Colour colour;

        double px(double pixels) const { return pixels * dc.twipsPerPixelX; }

        void thin(double offsetPx)
        {
            DrawLine(dc, right + px(offsetPx), top, right + px(offsetPx), bottom, colour);
        }
        void thick(double fromPx, double toPx)
        {
            FillRectangle(dc, right + px(fromPx), top, right + px(toPx), bottom, colour);
        }

        // Repeat dots in the middle of the band: 35 % to 80 % of its height.
        void dots(double offsetPx, int count)
        {
            // The dots are placed in page pixels, since FillEllipse takes pixel positions. With
            // count 3 the step is 6, so the dots are centred at centre-6, centre and centre+6,
            // each 3 pixels across.
            double h = bottom - top;
            double regionTop = top + 0.35 * h;
            double region = 0.45 * h;
            double step = count == 2 ? 8 : count == 3 ? 6 : 5; // pixels between dot centres
            double centre = dc.pxY(regionTop + region / 2);
            double first = centre - step * (count - 1) / 2;
            double x = dc.pxX(right) + offsetPx;
            for (int i = 0; i < count; ++i)
                FillEllipse(dc, x, first + i * step - 1.5, 3, 3, colour);
        }
    };

} // namespace

void barline(DrawContext& dc, QChar c, double right, double top, double bottom, Colour colour)
{
    Shape s { dc, right, top, bottom, colour };
    const double savedPen = dc.penWidth;
    dc.penWidth = 1;
    switch (c.unicode()) {
    case u'/':
        s.thin(-2);
        break;
    case u'{':
        s.thin(-4);
        s.thin(-1);
        break;
    case syntax::kDashedBar: {
        double x = right + s.px(-2);
        // Dashes 60 twips long start every 121 twips, and the last one is cut off at bottom.
        for (double y = top; y < bottom; y += 121)
            DrawLine(dc, x, y, x, std::min(y + 60, bottom), colour);
        break;
    }
    case u'"':
        s.thin(-6);
        s.thick(-3, -1);
        break;
    case u'[':
    case syntax::kRepeatStart3:
    case syntax::kRepeatStart4:
        s.thick(-10, -8);
        s.thin(-6);
        s.dots(-4, c == u'[' ? 2 : c == QChar(syntax::kRepeatStart3) ? 3 : 4);
        break;
    case u']':
    case syntax::kRepeatEnd3:
    case syntax::kRepeatEnd4:
        s.dots(-11, c == u']' ? 2 : c == QChar(syntax::kRepeatEnd3) ? 3 : 4);
        s.thin(-6);
        s.thick(-3, -1);
        break;
    case u'?': {
        // Repeat end and start back to back.
        s.dots(-15, 2);
        s.thin(-10);
        s.thick(-7, -5);
        s.thin(-3);
        s.dots(-1, 2);
        break;
    }
    default:
        break;
    }
    // This puts back the caller's pen width, which the strokes above drew over with one pixel.
    dc.penWidth = savedPen;
}

} // namespace tunola
