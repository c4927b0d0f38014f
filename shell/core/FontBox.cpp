#include "shell/core/FontBox.h"

#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cmath>

namespace tunola {

namespace {

    // Fonts are sized in pixels of a 96 dpi page whatever the screen reports,
    // so that layout, draw lists and exports agree on every machine.
    const QImage& reference96()
    {
        static const QImage ref = [] {
            QImage i(1, 1, QImage::Format_ARGB32);
            i.setDotsPerMeterX(3780);
            i.setDotsPerMeterY(3780);
            return i;
        }();
        return ref;
    }

} // namespace

double notationEmPixels(double fontSize)
{
    // Whole sizes, halves to the even neighbour like every whole-number
    // conversion of the program.
    return std::nearbyint(fontSize) * 1.3;
}

QFont notationQFont(const QString& family, double fontSize, int style)
{
    QFont font(family);
    font.setPointSizeF(std::max(notationEmPixels(fontSize), 0.1) * 72.0 / 96.0);
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return QFont(font, &reference96());
}

double textBoxTopToBaseline(const QFont& font) { return QFontMetricsF(font).ascent(); }

double textBoxHeight(const QFont& font)
{
    QFontMetricsF fm(font);
    return fm.ascent() + fm.descent();
}

} // namespace tunola
