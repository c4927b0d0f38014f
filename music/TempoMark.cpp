#include "music/TempoMark.h"

#include "render/Marks.h"

#include <QRegularExpression>

namespace tunola {

std::optional<int> tempoMarkValue(const QString& text)
{
    static const QRegularExpression metronome(QStringLiteral("^\u2669\\s*=\\s*(\\d{2,3})$"));
    const QRegularExpressionMatch m = metronome.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int tempo = m.captured(1).toInt();
    if (tempo < kLowestTempoMark || tempo > kHighestTempoMark)
        return std::nullopt;
    return tempo;
}

std::optional<int> tempoMarkOf(const Record& record)
{
    if (record.t != LayerTitle || record.note)
        return std::nullopt;
    return tempoMarkValue(record.datap);
}

double tempoSignX(const std::vector<Record>& records, const Record& sign)
{
    // Side by side: the import leaves the room the widest key sign needs, so a narrower one ends
    // a little before the tempo starts (about 120 twips for "1=D"); still far less than a bar.
    constexpr double kBefore = 60;
    constexpr double kAfter = 300;
    for (const Record& key : records) {
        if (key.t != LayerTitle || key.note || !keyChangeIndex(key.datap))
            continue;
        const bool sameHeight = key.y < sign.h && sign.y < key.h;
        if (sameHeight && sign.x >= key.w - kBefore && sign.x <= key.w + kAfter)
            return key.x;
    }
    return sign.x;
}

size_t noteLineOf(const std::vector<Record>& records, const Record& mark)
{
    // Farther than this from every note line, a mark stands on its own.
    constexpr double kLineGap = 1500;
    const double centre = (mark.y + mark.h) / 2;
    size_t best = records.size();
    double bestDistance = kLineGap;
    for (size_t j = 0; j < records.size(); ++j) {
        const Record& n = records[j];
        if (n.t != LayerNote || !n.note || n.bak == QLatin1String("BC"))
            continue;
        const double distance = centre < n.y ? n.y - centre : centre > n.h ? centre - n.h : 0;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = j;
        }
    }
    return best;
}

} // namespace tunola
