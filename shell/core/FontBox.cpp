#include "shell/core/FontBox.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTransform>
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
    const double px = std::max(notationEmPixels(fontSize), 0.1) * kTextOversample;
    font.setPixelSize(std::max(1, int(std::lround(px))));
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    font.setKerning(false);
    return QFont(font, &reference96());
}

double textBoxTopToBaseline(const QFont& font) { return QFontMetricsF(font).ascent(); }

double textBoxHeight(const QFont& font)
{
    QFontMetricsF fm(font);
    return fm.ascent() + fm.descent();
}

QPainterPath notationTextPath(
    const QString& family, double fontSize, int style, const QString& text, QPointF topLeft)
{
    const QFont font = notationQFont(family, fontSize, style);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addText(QPointF(0, textBoxTopToBaseline(font)), font, text);
    const double k = 1.0 / kTextOversample;
    return QTransform(k, 0, 0, k, topLeft.x(), topLeft.y()).map(path);
}

double notationTextAdvance(const QString& family, double fontSize, int style, const QString& text)
{
    return QFontMetricsF(notationQFont(family, fontSize, style)).horizontalAdvance(text) / kTextOversample;
}

double notationBoxHeight(const QString& family, double fontSize, int style)
{
    return textBoxHeight(notationQFont(family, fontSize, style)) / kTextOversample;
}

double notationBoxTopToBaseline(const QString& family, double fontSize, int style)
{
    return textBoxTopToBaseline(notationQFont(family, fontSize, style)) / kTextOversample;
}

} // namespace tunola
