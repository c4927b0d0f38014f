/*
 * Sits between the drawing primitives and a target canvas: each call first appends one draw-list
 * line to the record buffer and then hands the same call to the target, so the list and the
 * drawing stay in the same order. A line holds an operation code followed by its arguments and,
 * where drawing depends on it, state taken from the context. The canvas keeps only pointers to the
 * buffer and the target and owns neither, so both must outlive it. Rectangles are the one call
 * passed on without a line.
 */
#include "render/RecordingCanvas.h"

#include "render/DrawContext.h"
#include "render/DrawList.h"

namespace tunola {

// Both are kept as pointers to objects the caller still owns; nothing here checks that they stay
// alive.
RecordingCanvas::RecordingCanvas(RecordBuffer& buffer, Canvas& target)
    : buffer_(&buffer)
    , target_(&target)
{
}

void RecordingCanvas::drawLine(DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour)
{
    // The band's width comes from the context rather than the arguments, so it is written as the
    // last field to let the line stand alone.
    buffer_->append(
        DrawListLine(u"DL").real(x1).real(y1).real(x2).real(y2).integer(colour).real(dc.penWidth).finish());
    target_->drawLine(dc, x1, y1, x2, y2, colour);
}

void RecordingCanvas::flatNoteLinkLine(
    DrawContext& dc, double x1, double y, double x2, int style, Colour colour)
{
    buffer_->append(DrawListLine(u"FNLL").real(x1).real(y).real(x2).integer(style).integer(colour).finish());
    target_->flatNoteLinkLine(dc, x1, y, x2, style, colour);
}

// DB and DB2 both use this, so both lines carry the same fields in the same order: three points,
// then the colour.
static QString bezierLine(
    QStringView op, double x1, double y1, double x2, double y2, double x3, double y3, Colour colour)
{
    return DrawListLine(op).real(x1).real(y1).real(x2).real(y2).real(x3).real(y3).integer(colour).finish();
}

void RecordingCanvas::drawBezier(
    DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3, Colour colour)
{
    buffer_->append(bezierLine(u"DB", x1, y1, x2, y2, x3, y3, colour));
    // With thin curves the crescent becomes a stroke drawn by the DB2 primitive, which records its
    // own line too; the target draws the stroke once for the DB call.
    if (dc.thinCurves)
        buffer_->append(bezierLine(u"DB2", x1, y1, x2, y2, x3, y3, colour));
    target_->drawBezier(dc, x1, y1, x2, y2, x3, y3, colour);
}

void RecordingCanvas::drawBezier2(
    DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3, Colour colour)
{
    buffer_->append(bezierLine(u"DB2", x1, y1, x2, y2, x3, y3, colour));
    target_->drawBezier2(dc, x1, y1, x2, y2, x3, y3, colour);
}

void RecordingCanvas::drawText(DrawContext& dc, const QString& text, double x, double y, double scaleX,
    double scaleY, const QString& fontName, double fontSize, Colour colour)
{
    // Font style, the rotation flag and the rotation point come from the context.
    // DrawAntiAliasText clears the flag only after this returns, so the line sees the rotation
    // asked for this text.
    buffer_->append(DrawListLine(u"DT")
                        .text(text)
                        .real(x)
                        .real(y)
                        .real(scaleX)
                        .real(scaleY)
                        .text(fontName)
                        .real(fontSize)
                        .integer(dc.fontStyle)
                        .integer(colour)
                        .integer(dc.textRotation ? 1 : 0)
                        .real(dc.rotationX)
                        .real(dc.rotationY)
                        .finish());
    target_->drawText(dc, text, x, y, scaleX, scaleY, fontName, fontSize, colour);
}

void RecordingCanvas::fillEllipse(
    DrawContext& dc, double x, double y, double width, double height, Colour colour)
{
    buffer_->append(DrawListLine(u"FE").real(x).real(y).real(width).real(height).integer(colour).finish());
    target_->fillEllipse(dc, x, y, width, height, colour);
}

void RecordingCanvas::fillRectangle(
    DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour)
{
    buffer_->append(DrawListLine(u"FR").real(x1).real(y1).real(x2).real(y2).integer(colour).finish());
    target_->fillRectangle(dc, x1, y1, x2, y2, colour);
}

void RecordingCanvas::drawBarNumber(DrawContext& dc, double x, double y, int barIndex, int border,
    const QString& fontName, double fontSize, Colour colour)
{
    // The line is written even for a hidden bar number, because DrawBarNumber skips the visibility
    // check. Whether it shows is left to the target.
    buffer_->append(DrawListLine(u"DBN")
                        .real(x)
                        .real(y)
                        .integer(barIndex)
                        .integer(border)
                        .text(fontName)
                        .real(fontSize)
                        .integer(colour)
                        .finish());
    target_->drawBarNumber(dc, x, y, barIndex, border, fontName, fontSize, colour);
}

void RecordingCanvas::drawPicture(DrawContext& dc, const QString& path, int x, int y, int width, int height)
{
    // The trailing "4" is the picture's draw mode, constant in every list ever written.
    buffer_->append(DrawListLine(u"DI")
                        .text(path)
                        .integer(x)
                        .integer(y)
                        .integer(width)
                        .integer(height)
                        .text(u"4")
                        .finish());
    target_->drawPicture(dc, path, x, y, width, height);
}

// Only forwarded: no line is written, so a rectangle never appears when a recorded list is played
// back.
void RecordingCanvas::drawRectangle(
    DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour, bool filled)
{
    target_->drawRectangle(dc, x1, y1, x2, y2, colour, filled);
}

} // namespace tunola
