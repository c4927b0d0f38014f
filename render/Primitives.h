#pragma once

#include "render/Canvas.h"

#include <QSizeF>
#include <QString>

// The drawing primitives every renderer draws through. Each one checks visibility, then hands the
// call to the context's surface: the recording canvas while recording (which writes the draw-list
// line and forwards), else the target. Positions in page twips unless noted; colours 0x00BBGGRR.
namespace tunola {

class DrawContext;

// A band of the current pen width above (or, vertical, right of) the line. Records "DL".
void DrawLine(DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour);
// A flat slur band with hooks down to y; style 0 closed, 1 gap for a number, 2 opening, 3 closing.
void FlatNoteLinkLine(DrawContext& dc, double x1, double y, double x2, int style, Colour colour);
// A filled crescent through start, control, end; with thin curves a stroke instead (records "DB",
// then "DB2").
void DrawBezier(
    DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3, Colour colour);
// A stroked curve of the pen width. Records "DB2".
void DrawBezier2(
    DrawContext& dc, double x1, double y1, double x2, double y2, double x3, double y3, Colour colour);
// Text as outlines, its origin at the top-left of the text box. Uses and records the context's font
// style and text rotation; clears the rotation afterwards. An empty text does nothing.
void DrawAntiAliasText(DrawContext& dc, const QString& text, double x, double y, double scaleX, double scaleY,
    const QString& fontName, double fontSize, Colour colour);
// Position and size in pixels.
void FillEllipse(DrawContext& dc, double x, double y, double width, double height, Colour colour);
void FillRectangle(DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour);
// Records even while hidden; what shows is decided from the bar-number settings at draw time.
void DrawBarNumber(DrawContext& dc, double x, double y, int barIndex, int border, const QString& fontName,
    double fontSize, Colour colour);
// Position and size are recorded (and drawn) as whole twips.
void DrawPicture(DrawContext& dc, const QString& path, double x, double y, double width, double height);
// Outline of the pen width, filled when asked; never recorded, never hidden.
void DrawRectangle(DrawContext& dc, double x1, double y1, double x2, double y2, Colour colour, bool filled);

// Width and height in pixels of a text in the notation font build (em = size x 1.3 px, the context's
// font style), trailing spaces counted and the font's side padding taken off.
QSizeF measureTextPixels(
    const DrawContext& dc, const QString& text, const QString& fontName, double fontSize);
// The same as text: width, CR LF, height.
QString MeasureTextPixels(
    const DrawContext& dc, const QString& text, const QString& fontName, double fontSize);
// The width in whole twips.
int MeasureTextWidth(const DrawContext& dc, const QString& fontName, double fontSize, const QString& text);

// Text measured on the surface in its current font (DrawContext::surfaceFont), in twips, the way
// the composite shapes size their glyphs.
double surfaceTextWidth(const DrawContext& dc, const QString& text);
double surfaceTextHeight(const DrawContext& dc, const QString& text);

} // namespace tunola
