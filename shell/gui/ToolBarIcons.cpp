/*
 * Paints every tool bar icon in code from lines, arcs and paths on a 20 by 20 unit grid, so no
 * image files are needed. toolBarIcon draws the chosen kind three times, at one, two and three
 * device pixels per unit, and collects the pixmaps in one QIcon, which picks the best match for
 * the screen's pixel ratio. All icons share three colours: an ink for outlines, a pale fill for
 * insides and an accent for the mark that sets one icon apart. Repeated pieces, a page, an arrow
 * arc and a magnifying glass, are helpers drawing on the painter draw() passes them.
 */
#include "shell/gui/ToolBarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <tuple>

namespace tunola {

namespace {

    // kInk draws outlines and strokes, kFill the pale insides, kAccent the distinguishing mark.
    const QColor kInk(0x33, 0x44, 0x55);
    const QColor kFill(0xe8, 0xf1, 0xfb);
    const QColor kAccent(0x1f, 0x5f, 0xbf);

    // Round caps and joins keep short strokes and corners soft at this size; widths are in grid
    // units, so the default 1.6 becomes 3.2 pixels at ratio 2.
    QPen pen(const QColor& c, double w = 1.6)
    {
        return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    }

    void page(QPainter& p)
    {
        QPainterPath path;
        // A sheet whose top right corner is cut off: the outline runs from (12, 2.5) diagonally to
        // (15.5, 6).
        path.moveTo(4.5, 2.5);
        path.lineTo(12, 2.5);
        path.lineTo(15.5, 6);
        path.lineTo(15.5, 17.5);
        path.lineTo(4.5, 17.5);
        path.closeSubpath();
        p.setPen(pen(kInk));
        p.setBrush(kFill);
        // The page leaves its pen and brush on the painter, so each caller sets its own before
        // drawing on top.
        p.drawPath(path);
    }

    void arrowArc(QPainter& p, bool back)
    {
        p.setPen(pen(kAccent, 2));
        p.setBrush(Qt::NoBrush);
        // The rectangle's centre is (10, 10.5), so both ends of the half arc sit at y 10.5, where
        // the head's strokes meet.
        const QRectF r(4, 5, 12, 11);
        // An arc over the top, its head at the start side.
        p.drawArc(r, back ? 0 : 180 * 16, back ? 180 * 16 : -180 * 16);
        const double x = back ? 4 : 16;
        // Two strokes rising 2.5 units to either side of (x, 10.5) make a V pointing down onto the
        // arc's end at x 4 for undo and x 16 for redo.
        p.drawLine(QPointF(x, 10.5), QPointF(x - 2.5, 7.5));
        p.drawLine(QPointF(x, 10.5), QPointF(x + 2.5, 7.5));
    }

    // A magnifying glass; `sign` '+', '-' or none inside.
    void glass(QPainter& p, char sign)
    {
        p.setPen(pen(kInk, 1.8));
        p.setBrush(kFill);
        // The lens has centre (8.5, 8.5) and radius 5.5, so its rim on the diagonal is near 12.4
        // and the handle from 12.6 starts just outside it.
        p.drawEllipse(QPointF(8.5, 8.5), 5.5, 5.5);
        p.setPen(pen(kInk, 2.6));
        p.drawLine(QPointF(12.6, 12.6), QPointF(17, 17));
        p.setPen(pen(kAccent, 1.8));
        // Minus is the bar alone and plus adds the upright; any other value, such as 0, leaves the
        // lens empty.
        if (sign == '+' || sign == '-')
            p.drawLine(QPointF(6, 8.5), QPointF(11, 8.5));
        if (sign == '+')
            p.drawLine(QPointF(8.5, 6), QPointF(8.5, 11));
    }

    void draw(QPainter& p, ToolIcon kind)
    {
        // Each case sets its own pen and brush, since whatever an earlier line set stays on the
        // painter.
        p.setRenderHint(QPainter::Antialiasing);
        switch (kind) {
        case ToolIcon::New:
            page(p);
            p.setPen(pen(kAccent, 1.8));
            p.drawLine(QPointF(10, 8.5), QPointF(10, 14.5));
            p.drawLine(QPointF(7, 11.5), QPointF(13, 11.5));
            break;
        case ToolIcon::Open: {
            p.setPen(pen(kInk));
            p.setBrush(kFill);
            // The folder's back with a tab line, then a white front flap drawn over it, slanting
            // open from the lower left.
            p.drawRect(QRectF(2.5, 5, 15, 11.5));
            p.drawLine(QPointF(2.5, 7.5), QPointF(8, 7.5));
            QPainterPath flap;
            flap.moveTo(2.5, 16.5);
            flap.lineTo(5.5, 9.5);
            flap.lineTo(18.5, 9.5);
            flap.lineTo(17.5, 16.5);
            flap.closeSubpath();
            p.setBrush(Qt::white);
            p.drawPath(flap);
            break;
        }
        case ToolIcon::Save:
            p.setPen(pen(kInk));
            p.setBrush(kFill);
            p.drawRoundedRect(QRectF(3, 3, 14, 14), 1.5, 1.5);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(6, 3, 8, 5));
            p.setBrush(kAccent);
            // The accent block at the bottom is drawn with no pen, so it has no outline.
            p.setPen(Qt::NoPen);
            p.drawRect(QRectF(6, 11, 8, 6));
            break;
        case ToolIcon::Print:
            p.setPen(pen(kInk));
            p.setBrush(Qt::white);
            // A white sheet going in at the top, the printer body, and a sheet coming out marked
            // with an accent line.
            p.drawRect(QRectF(6, 2.5, 8, 5));
            p.setBrush(kFill);
            p.drawRoundedRect(QRectF(2.5, 7.5, 15, 7), 1.5, 1.5);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(6, 12, 8, 5.5));
            p.setPen(pen(kAccent, 1.4));
            p.drawLine(QPointF(7.5, 14.5), QPointF(12.5, 14.5));
            break;
        case ToolIcon::Properties:
            page(p);
            p.setPen(pen(kAccent, 1.4));
            for (double y : { 7.5, 10.5, 13.5 })
                p.drawLine(QPointF(7, y), QPointF(13, y));
            break;
        case ToolIcon::Refresh: {
            p.setPen(pen(kAccent, 2));
            p.setBrush(Qt::NoBrush);
            // The arc starts at 60 degrees and sweeps 280, ending at 340, which leaves an 80
            // degree gap at the upper right; with centre (10, 10) and radius 6 the 60 degree end
            // is near (13, 4.8), where the head's strokes meet at (13.2, 5.8).
            p.drawArc(QRectF(4, 4, 12, 12), 60 * 16, 280 * 16);
            p.drawLine(QPointF(13, 2.5), QPointF(13.2, 5.8));
            p.drawLine(QPointF(13.2, 5.8), QPointF(10, 6.3));
            break;
        }
        case ToolIcon::Preview:
            page(p);
            p.setPen(pen(kInk, 1.6));
            p.setBrush(Qt::white);
            // A white lens on the page with its handle toward the lower right.
            p.drawEllipse(QPointF(9.5, 10.5), 3.2, 3.2);
            p.setPen(pen(kAccent, 2.2));
            p.drawLine(QPointF(12, 13), QPointF(16, 17));
            break;
        case ToolIcon::Tone: {
            // A sharp beside a flat: sharps or flats for the notes moved.
            p.setPen(pen(kInk, 1.4));
            // The sharp: two upright strokes crossed by two bars rising to the right.
            p.drawLine(QPointF(4.5, 4), QPointF(4.5, 15));
            p.drawLine(QPointF(7.5, 3), QPointF(7.5, 14));
            p.setPen(pen(kInk, 2));
            p.drawLine(QPointF(2.5, 8), QPointF(9.5, 6.5));
            p.drawLine(QPointF(2.5, 12), QPointF(9.5, 10.5));
            p.setPen(pen(kAccent, 1.6));
            p.setBrush(Qt::NoBrush);
            // The flat in accent: a stem and a bowl curving from its foot back to y 11.5.
            p.drawLine(QPointF(12.5, 3), QPointF(12.5, 17));
            QPainterPath bowl;
            bowl.moveTo(12.5, 17);
            bowl.cubicTo(17.5, 14, 18, 10, 12.5, 11.5);
            p.drawPath(bowl);
            break;
        }
        case ToolIcon::Undo:
            arrowArc(p, true);
            break;
        case ToolIcon::Redo:
            arrowArc(p, false);
            break;
        case ToolIcon::Delete:
            p.setPen(pen(kInk));
            p.setBrush(kFill);
            // A bin body, a lid line and a short handle above it, with two accent stripes on the
            // body.
            p.drawRect(QRectF(5, 6, 10, 11.5));
            p.drawLine(QPointF(3.5, 4.5), QPointF(16.5, 4.5));
            p.drawLine(QPointF(8, 2.5), QPointF(12, 2.5));
            p.setPen(pen(kAccent, 1.4));
            p.drawLine(QPointF(8.5, 8.5), QPointF(8.5, 15));
            p.drawLine(QPointF(11.5, 8.5), QPointF(11.5, 15));
            break;
        case ToolIcon::FinishEdit:
            p.setPen(pen(kInk));
            p.setBrush(kFill);
            p.drawRoundedRect(QRectF(2.5, 5, 15, 10), 1.5, 1.5);
            p.setPen(pen(kAccent, 2.2));
            // A tick in accent over a rounded frame.
            p.drawLine(QPointF(6, 10), QPointF(9, 13));
            p.drawLine(QPointF(9, 13), QPointF(15, 6.5));
            break;
        case ToolIcon::Play: {
            QPainterPath tri;
            tri.moveTo(6, 3.5);
            tri.lineTo(16, 10);
            tri.lineTo(6, 16.5);
            tri.closeSubpath();
            p.setPen(pen(kInk));
            // A right-pointing triangle filled with the accent.
            p.setBrush(kAccent);
            p.drawPath(tri);
            break;
        }
        case ToolIcon::ToolBox: {
            p.setPen(pen(kInk));
            p.setBrush(kFill);
            p.drawRoundedRect(QRectF(2.5, 4, 15, 12), 1.5, 1.5);
            p.setPen(pen(kAccent, 1.8));
            p.setBrush(Qt::NoBrush);
            QPainterPath slur;
            slur.moveTo(5, 12);
            // One curve rising over a box, drawn with no fill.
            slur.cubicTo(7.5, 6.5, 12.5, 6.5, 15, 12);
            p.drawPath(slur);
            break;
        }
        case ToolIcon::AutoAlign:
            p.setPen(pen(kInk, 1.4));
            p.setBrush(kFill);
            // Bars at y 3, 8 and 13, each 3 high and starting at x 5, against a guide line at x 3.
            for (int i = 0; i < 3; ++i)
                p.drawRect(QRectF(5, 3 + i * 5, 12, 3));
            p.setPen(pen(kAccent, 2));
            p.drawLine(QPointF(3, 2.5), QPointF(3, 17.5));
            break;
        case ToolIcon::Picture: {
            p.setPen(pen(kInk));
            p.setBrush(kFill);
            p.drawRect(QRectF(2.5, 4, 15, 12));
            QPainterPath hill;
            hill.moveTo(3.5, 15);
            hill.lineTo(8, 9.5);
            hill.lineTo(11, 12.5);
            hill.lineTo(13, 10.5);
            hill.lineTo(16.5, 15);
            hill.closeSubpath();
            // Without a pen both the hill and the sun circle are plain accent shapes.
            p.setPen(Qt::NoPen);
            p.setBrush(kAccent);
            p.drawPath(hill);
            p.drawEllipse(QPointF(13, 7), 1.4, 1.4);
            break;
        }
        case ToolIcon::Copy:
            p.setPen(pen(kInk));
            p.setBrush(Qt::white);
            // The back sheet white, the front sheet filled and offset down and to the right, with
            // two accent lines on it.
            p.drawRect(QRectF(3, 3, 9, 11));
            p.setBrush(kFill);
            p.drawRect(QRectF(8, 6.5, 9, 11));
            p.setPen(pen(kAccent, 1.4));
            p.drawLine(QPointF(10.5, 10.5), QPointF(14.5, 10.5));
            p.drawLine(QPointF(10.5, 13.5), QPointF(14.5, 13.5));
            break;
        case ToolIcon::Palette:
            p.setPen(pen(kInk));
            p.setBrush(kFill);
            // A square quartered by accent lines, with a small mark in each quarter.
            p.drawRoundedRect(QRectF(2.5, 2.5, 15, 15), 2, 2);
            p.setPen(pen(kAccent, 1.4));
            p.drawLine(QPointF(10, 2.5), QPointF(10, 17.5));
            p.drawLine(QPointF(2.5, 10), QPointF(17.5, 10));
            p.setPen(pen(kInk, 1.6));
            p.drawLine(QPointF(5, 7), QPointF(8, 5));
            p.drawEllipse(QPointF(13.5, 6.2), 1.6, 1.6);
            p.drawLine(QPointF(5, 14), QPointF(8, 14));
            p.drawLine(QPointF(12, 12.5), QPointF(15, 15.5));
            break;
        case ToolIcon::Paste:
            p.setPen(pen(kInk));
            p.setBrush(kFill);
            // A board with an accent clip at the top and a white sheet on it.
            p.drawRoundedRect(QRectF(3.5, 4, 13, 14), 1.5, 1.5);
            p.setBrush(kAccent);
            p.drawRoundedRect(QRectF(7, 2.5, 6, 3), 1, 1);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(7, 8, 7, 8));
            break;
        case ToolIcon::ScoreList:
            // A globe: the scores are on the web.
            p.setPen(pen(kInk));
            p.setBrush(kFill);
            p.drawEllipse(QPointF(10, 10), 7.5, 7.5);
            p.setPen(pen(kAccent, 1.3));
            p.setBrush(Qt::NoBrush);
            // A meridian as an ellipse 3.2 wide and the full 7.5 high, crossed by the equator and
            // two parallels.
            p.drawEllipse(QPointF(10, 10), 3.2, 7.5);
            p.drawLine(QPointF(2.5, 10), QPointF(17.5, 10));
            p.drawLine(QPointF(4, 6), QPointF(16, 6));
            p.drawLine(QPointF(4, 14), QPointF(16, 14));
            break;
        case ToolIcon::Upload:
            // A tray with an arrow rising out of it.
            p.setPen(pen(kInk));
            p.setBrush(kFill);
            p.drawRoundedRect(QRectF(2.5, 12, 15, 5.5), 1.5, 1.5);
            p.setPen(pen(kAccent, 2));
            // The stem rises from inside the tray to y 3, where two strokes form the head.
            p.drawLine(QPointF(10, 14.5), QPointF(10, 3));
            p.drawLine(QPointF(10, 3), QPointF(6, 7));
            p.drawLine(QPointF(10, 3), QPointF(14, 7));
            break;
        case ToolIcon::PointerSelect: {
            QPainterPath arrow;
            // An arrow pointer with a tail, filled pale.
            arrow.moveTo(5, 2.5);
            arrow.lineTo(5, 15.5);
            arrow.lineTo(8.3, 12.4);
            arrow.lineTo(10.8, 17.5);
            arrow.lineTo(13, 16.4);
            arrow.lineTo(10.5, 11.5);
            arrow.lineTo(15, 11.2);
            arrow.closeSubpath();
            p.setPen(pen(kInk, 1.4));
            p.setBrush(kFill);
            p.drawPath(arrow);
            break;
        }
        case ToolIcon::PointerText:
            p.setPen(pen(kInk, 1.6));
            // An I-beam with an accent caret to its right.
            p.drawLine(QPointF(10, 3.5), QPointF(10, 16.5));
            p.drawLine(QPointF(7, 3), QPointF(13, 3));
            p.drawLine(QPointF(7, 17), QPointF(13, 17));
            p.setPen(pen(kAccent, 1.6));
            p.drawLine(QPointF(13.5, 10), QPointF(17.5, 10));
            break;
        case ToolIcon::PointerPan: {
            // Four arrows from the middle: the page moves every way.
            p.setPen(pen(kInk, 1.6));
            p.drawLine(QPointF(10, 2.5), QPointF(10, 17.5));
            p.drawLine(QPointF(2.5, 10), QPointF(17.5, 10));
            p.setPen(pen(kAccent, 1.6));
            // Each tuple is one head's tip and the two ends of its barbs, placed at the four ends
            // of the cross.
            for (const auto& [tip, a, b] :
                { std::tuple { QPointF(10, 2.5), QPointF(7.5, 5), QPointF(12.5, 5) },
                    std::tuple { QPointF(10, 17.5), QPointF(7.5, 15), QPointF(12.5, 15) },
                    std::tuple { QPointF(2.5, 10), QPointF(5, 7.5), QPointF(5, 12.5) },
                    std::tuple { QPointF(17.5, 10), QPointF(15, 7.5), QPointF(15, 12.5) } }) {
                p.drawLine(tip, a);
                p.drawLine(tip, b);
            }
            break;
        }
        case ToolIcon::PointerZoom:
            // 0 asks for a lens with no sign.
            glass(p, 0);
            break;
        case ToolIcon::ZoomIn:
            glass(p, '+');
            break;
        case ToolIcon::ZoomOut:
            glass(p, '-');
            break;
        case ToolIcon::ZoomFit:
            page(p);
            p.setPen(pen(kAccent, 1.6));
            // A double-headed arrow across the page.
            p.drawLine(QPointF(7, 10), QPointF(13, 10));
            p.drawLine(QPointF(7, 10), QPointF(9, 8));
            p.drawLine(QPointF(7, 10), QPointF(9, 12));
            p.drawLine(QPointF(13, 10), QPointF(11, 8));
            p.drawLine(QPointF(13, 10), QPointF(11, 12));
            break;
        case ToolIcon::ZoomActual: {
            page(p);
            p.setPen(pen(kAccent, 1.6));
            // Two upright strokes, each with a small flag at the top, and two dots between them.
            p.drawLine(QPointF(7.5, 8), QPointF(8.5, 7));
            p.drawLine(QPointF(8.5, 7), QPointF(8.5, 14));
            p.drawLine(QPointF(12.5, 7), QPointF(12.5, 14));
            p.drawLine(QPointF(11.5, 8), QPointF(12.5, 7));
            p.drawPoint(QPointF(10.5, 9));
            p.drawPoint(QPointF(10.5, 12));
            break;
        }
        case ToolIcon::Close:
            p.setPen(pen(kInk, 2));
            // Two crossing diagonals.
            p.drawLine(QPointF(5, 5), QPointF(15, 15));
            p.drawLine(QPointF(15, 5), QPointF(5, 15));
            break;
        }
    }

} // namespace

QIcon toolBarIcon(ToolIcon kind)
{
    QIcon icon;
    // One pixmap per device pixel ratio from 1 to 3.
    for (int ratio : { 1, 2, 3 }) {
        // For ratio 2 this is a 40 by 40 pixmap; with its device pixel ratio set, the painter
        // still works in 20 units, so the point (10, 10) lands on pixel (20, 20).
        QPixmap pm(20 * ratio, 20 * ratio);
        pm.setDevicePixelRatio(ratio);
        // A new pixmap's content is undefined, so it is cleared first to leave everything outside
        // the drawing transparent.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        draw(p, kind);
        // Painting is ended before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace tunola
