#pragma once

#include "render/Canvas.h"

namespace tunola {

class RecordBuffer;

// Records each primitive call as a draw-list line, then forwards it to the target canvas. The page
// renderer records while it lays a record out; the recorded text becomes the record's draw list.
// Lines are recorded only for calls that reach the canvas, so hidden primitives (visibility 0) are
// neither drawn nor recorded; only the bar number arrives while hidden, and records regardless.
class RecordingCanvas final : public Canvas {
public:
    RecordingCanvas(RecordBuffer& buffer, Canvas& target);

    void setTarget(Canvas& target) { target_ = &target; }
    Canvas& target() const { return *target_; }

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

private:
    RecordBuffer* buffer_;
    Canvas* target_;
};

} // namespace tunola
