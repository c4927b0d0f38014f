#pragma once

#include <QFont>
#include <QString>

namespace tunola {

// Text in the notation fonts is placed by the top of its text box and drawn
// with an em of round(size) x 1.3 pixels (fonts/README). These helpers are
// the one definition of that convention for the code that draws or measures
// such text.

// Em size in pixels for a font size in points.
double notationEmPixels(double fontSize);

// A font whose em is exactly notationEmPixels(fontSize) pixels of a 96 dpi
// page (whatever the screen reports); style bit 1
// is bold, bit 2 italic. Hinting is off so that outlines and metrics scale
// linearly with the size.
QFont notationQFont(const QString& family, double fontSize, int style = 0);

// Distance in pixels from the top of the text box down to the baseline:
// the font's design ascent at its em size.
double textBoxTopToBaseline(const QFont& font);

// Height of a text box in pixels: ascent + descent, no leading.
double textBoxHeight(const QFont& font);

} // namespace tunola
