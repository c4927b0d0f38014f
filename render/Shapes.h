#pragma once

#include <QString>

// Composite shapes shared by the renderers, built only from the primitives so that they are
// recorded and exported like everything else. Positions and sizes in twips.
namespace tunola {

class DrawContext;

// A slur or tie: kind 1 whole, 2 opening part, 3 closing part. Drawn flat when it carries a text,
// when flat is -1, or when "Arc2Flat" is on and it is longer than "Arc2FlatTxt" on the screen.
void DrawSlurArc(DrawContext& dc, double x, double y, double width, double height, const QString& text,
    int kind, int flat);
// A flat, bracket-like slur with an optional tuplet number; "FLLType" chooses a drawn band or the
// bracket glyphs of "LFss_A".
void DrawFlatSlur(
    DrawContext& dc, double x, double y, double width, double height, const QString& text, int kind);
// A section bracket (endings and the like), kind 1..4; `param` holds up to nine fields separated by
// "<|>": label, italic, variant, label offset x/y, line offset x/y (pixels), font, size.
void DrawSectionLine(
    DrawContext& dc, double x1, double y, double x2, double height, int kind, const QString& param);

} // namespace tunola
