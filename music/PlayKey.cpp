#include "music/PlayKey.h"

#include "store/Numbers.h"

#include <QStringList>
#include <cmath>

namespace tunola {

namespace {

    // Semitones of the 17 key names; enharmonic pairs share a value.
    constexpr int kKeyOffsets[17] = { 0, 1, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 8, 9, 10, 10, 11 };

} // namespace

PlayKey loadPlayKey(int diao, int speed, const QString& speedGlyph)
{
    PlayKey key;
    // A key index from a damaged header plays in C rather than reading past the table.
    key.keyOffset = (diao >= 0 && diao < 17) ? kKeyOffsets[diao] : 0;
    int power = 0;
    if (speedGlyph == QLatin1String("i"))
        power = -1;
    else if (speedGlyph == QLatin1String("k "))
        power = 1;
    else if (speedGlyph == QLatin1String("l "))
        power = 2;
    const int tempo = roundHalfEven(double(speed) * std::pow(2.0, power));
    // No tempo, or a negative one from a damaged header, plays at the usual 120.
    key.tempo = tempo > 0 ? tempo : 120;
    return key;
}

QString speedGlyphOf(const QString& headerName)
{
    const QStringList lines = (headerName + QStringLiteral("\r\n\r\n\r\n\r\n")).split(QStringLiteral("\r\n"));
    return lines.value(3);
}

} // namespace tunola
