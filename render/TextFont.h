#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <cmath>

// The one way text is sized for drawing and measuring, for the renderers and for the font tools.
//
// Text is drawn with an em of round(font size) x 1.3 pixels of a 96 dpi page, which is rarely a
// whole number of pixels. A QFont has whole pixel sizes only (a point size is rounded to whole
// pixels too), so a font made at the em itself would be up to half a pixel too small or too large
// and move a digit's bottom by up to a pixel. The font is therefore made at ten times the em, where
// 13 x size is a whole number for every whole size, and outlines, advances and heights are scaled
// back down.
//
// Header-only so that the font tools can use it without linking the renderers.
namespace tunola {

inline constexpr double kTextOversample = 10.0;

// Em size in pixels for a font size in points: whole sizes, halves to the even neighbour like every
// whole-number conversion of the program.
inline double textEmPixels(double fontSize) { return std::nearbyint(fontSize) * 1.3; }

// Fonts are sized in pixels of a 96 dpi page whatever the screen reports, so that layout, draw
// lists and exports agree on every machine.
inline const QImage& referencePage96()
{
    static const QImage ref = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(3780);
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return ref;
}

// The font for text whose em is `emPixels` pixels, made at kTextOversample times that em; style
// bit 1 is bold, bit 2 italic. Hinting and kerning are off so that outlines and advances scale
// linearly and a text measures the sum of its characters.
inline QFont oversampledFont(const QString& family, double emPixels, int style)
{
    QFont f(family);
    // Sizes beyond any page (only a damaged draw list has them) are capped so that the font engine
    // is never asked for absurd glyph sizes.
    const double px = std::max(1.0, std::round(std::clamp(emPixels, 0.1, 1000.0) * kTextOversample));
    // Given as the point size that is exactly those whole pixels at 96 dpi: a point size survives
    // the painter's resizing for devices of other resolutions, a pixel size does not.
    f.setPointSizeF(px * 72.0 / 96.0);
    f.setBold(style & 1);
    f.setItalic(style & 2);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    f.setKerning(false);
    return QFont(f, &referencePage96());
}

// Scale from the oversampled font's pixels to the text's pixels.
inline QTransform fromOversampled()
{
    return QTransform::fromScale(1 / kTextOversample, 1 / kTextOversample);
}

// Distance from the top of the text box down to the baseline and the box height (ascent + descent,
// the notation fonts have no line gap), in the text's pixels.
inline double oversampledAscent(const QFont& font) { return QFontMetricsF(font).ascent() / kTextOversample; }
inline double oversampledBoxHeight(const QFont& font)
{
    const QFontMetricsF fm(font);
    return (fm.ascent() + fm.descent()) / kTextOversample;
}
inline double oversampledAdvance(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text) / kTextOversample;
}

// The outline of `text` in the text's pixels, the top-left of its text box at (0, 0); winding fill.
// Texts are placed by the top of their box, Qt places them by their baseline.
inline QPainterPath oversampledOutline(const QFont& font, const QString& text)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addText(QPointF(0, QFontMetricsF(font).ascent()), font, text);
    return fromOversampled().map(path);
}

} // namespace tunola
