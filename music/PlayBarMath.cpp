#include "music/PlayBarMath.h"

#include "store/Numbers.h"

#include <algorithm>

namespace tunola {

QString playClock(int64_t ms)
{
    ms = std::max<int64_t>(ms, 0);
    const int64_t minutes = ms / 60000;
    const int64_t seconds = roundHalfEven(double(ms) / 1000.0) % 60;
    return QStringLiteral("%1:%2")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

QString playTimeText(int64_t positionMs, int64_t lengthMs)
{
    return playClock(positionMs) + QLatin1Char('/') + playClock(lengthMs);
}

int64_t PlayCursorClock::recordAt(int64_t positionMs, int64_t extrapolated) const
{
    if (count <= 0)
        return 0;
    const int64_t base = length > 0 ? int64_t(double(positionMs) * double(count) / double(length)) : 0;
    // Extrapolation may run past the last record before the sequencer reports the end.
    return std::clamp<int64_t>(base + extrapolated, 0, count - 1);
}

int64_t PlayCursorClock::recordsPerUpdate(int intervalMs) const
{
    if (length <= 0)
        return 0;
    return roundHalfEven(double(count) / double(length) * intervalMs);
}

double PlayCursorClock::progress(int64_t record) const
{
    return count > 0 ? std::clamp(double(record) / double(count), 0.0, 1.0) : 0.0;
}

} // namespace tunola
