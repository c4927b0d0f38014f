#pragma once

#include "render/TextFont.h"

#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QString>

namespace tunola {

// Text in the notation fonts is placed by the top of its text box and drawn
// with an em of round(size) x 1.3 pixels (fonts/README). These helpers are
// the one definition of that convention for the code that draws or measures
// such text.

// Em size in pixels for a font size in points.
double notationEmPixels(double fontSize);

// A font whose em is kTextOversample x notationEmPixels(fontSize) pixels of a
// 96 dpi page; style bit 1 is bold, bit 2 italic. It is the font the
// renderers draw with (render/TextFont.h): text is shaped at that size, a
// whole number of pixels for every whole size, and scaled back down.
QFont notationQFont(const QString& family, double fontSize, int style = 0);

// Distance from the top of the text box down to the baseline (the font's
// design ascent at its em), in the font's own pixels.
double textBoxTopToBaseline(const QFont& font);

// Height of a text box: ascent + descent, no leading, in the font's pixels.
double textBoxHeight(const QFont& font);

// The outline of `text` with its box top-left at `topLeft`, at the exact em
// (pixels). No origin shift is applied here; the caller adds its own.
QPainterPath notationTextPath(
    const QString& family, double fontSize, int style, const QString& text, QPointF topLeft);

// Advance width and box height of `text` at the exact em, in pixels.
double notationTextAdvance(const QString& family, double fontSize, int style, const QString& text);
double notationBoxHeight(const QString& family, double fontSize, int style = 0);
double notationBoxTopToBaseline(const QString& family, double fontSize, int style = 0);

} // namespace tunola
