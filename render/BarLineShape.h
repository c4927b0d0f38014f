#pragma once

#include "render/Canvas.h"

#include <QChar>

namespace tunola {

class DrawContext;

// Draws the bar line `c` (a bar-line character of the note text) whose place ends at `right` (twips),
// from `top` to `bottom` (twips): thin lines, thick strokes and repeat dots as engraved bar lines
// are built. The invisible bar line and characters that are not bar lines draw nothing.
void barline(DrawContext& dc, QChar c, double right, double top, double bottom, Colour colour);

} // namespace tunola
