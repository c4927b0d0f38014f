/*
 * Defines the notation-font helpers on top of the oversampled routines in render/TextFont.h. Each
 * notation helper builds its font with notationQFont from family, size and style, then asks for an
 * outline, advance, box height or ascent. textBoxTopToBaseline and textBoxHeight instead measure
 * the given QFont directly with QFontMetricsF.
 */
#include "shell/core/FontBox.h"

#include <QFontMetricsF>
#include <QTransform>

namespace tunola {

double notationEmPixels(double fontSize) { return textEmPixels(fontSize); }

QFont notationQFont(const QString& family, double fontSize, int style)
{
    return oversampledFont(family, notationEmPixels(fontSize), style);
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
    // The outline is only translated by topLeft, with no scaling, so the caller's own origin shift
    // can be added afterwards.
    return QTransform::fromTranslate(topLeft.x(), topLeft.y())
        .map(oversampledOutline(notationQFont(family, fontSize, style), text));
}

double notationTextAdvance(const QString& family, double fontSize, int style, const QString& text)
{
    return oversampledAdvance(notationQFont(family, fontSize, style), text);
}

double notationBoxHeight(const QString& family, double fontSize, int style)
{
    return oversampledBoxHeight(notationQFont(family, fontSize, style));
}

double notationBoxTopToBaseline(const QString& family, double fontSize, int style)
{
    return oversampledAscent(notationQFont(family, fontSize, style));
}

} // namespace tunola
