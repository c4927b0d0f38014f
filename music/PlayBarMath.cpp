/*
 * Turns millisecond positions into the play bar's clock text and maps playback time to cursor
 * records. The constructor builds tempo stretches, each with its start slot, start time and ms per
 * slot; recordAt searches them by time and recordsPerUpdate by slot. Without tempo changes the
 * list stays empty and records run in proportion to the whole length.
 */
#include "music/PlayBarMath.h"

#include "store/Numbers.h"

#include <algorithm>
#include <cmath>

namespace tunola {

QString playClock(int64_t ms)
{
    ms = std::max<int64_t>(ms, 0);
    const int64_t minutes = ms / 60000;
    // Seconds are rounded from the whole time and wrapped at 60, e.g. 61400 ms gives 61 % 60 = 1,
    // so "01:01".
    const int64_t seconds = roundHalfEven(double(ms) / 1000.0) % 60;
    return QStringLiteral("%1:%2")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

QString playTimeText(int64_t positionMs, int64_t lengthMs)
{
    return playClock(positionMs) + QLatin1Char('/') + playClock(lengthMs);
}

PlayCursorClock::PlayCursorClock(
    int64_t records, int64_t lengthMs, int tempo, std::vector<TempoChange> changes)
    : count(records)
    , length(lengthMs)
{
    if (changes.empty())
        return;
    std::stable_sort(changes.begin(), changes.end(),
        [](const TempoChange& a, const TempoChange& b) { return a.slot < b.slot; });
    // The first stretch starts at slot 0 and time 0 at the header tempo's pace.
    stretches.push_back({ 0, 0, msPerSlot(tempo) });
    for (const TempoChange& c : changes) {
        Stretch& last = stretches.back();
        const int64_t slot = std::max<int64_t>(c.slot, 0);
        // A change at the slot the last stretch starts on replaces its pace; after the stable
        // sort, the later of equal slots wins.
        if (slot == last.slot) {
            last.msPerSlot = msPerSlot(c.tempo);
            continue;
        }
        // Example: 100 ms a slot from 0 and a change at slot 8 start the new stretch at 800 ms.
        const double startMs = last.startMs + double(slot - last.slot) * last.msPerSlot;
        stretches.push_back({ slot, startMs, msPerSlot(c.tempo) });
    }
}

const PlayCursorClock::Stretch& PlayCursorClock::stretchAtSlot(int64_t slot) const
{
    auto after = std::upper_bound(
        stretches.begin(), stretches.end(), slot, [](int64_t s, const Stretch& st) { return s < st.slot; });
    return after == stretches.begin() ? stretches.front() : *(after - 1);
}

int64_t PlayCursorClock::recordAt(int64_t positionMs, int64_t extrapolated) const
{
    if (count <= 0)
        return 0;
    int64_t base = 0;
    if (!stretches.empty()) {
        const double ms = double(std::max<int64_t>(positionMs, 0));
        auto after = std::upper_bound(stretches.begin(), stretches.end(), ms,
            [](double t, const Stretch& st) { return t < st.startMs; });
        const Stretch& st = after == stretches.begin() ? stretches.front() : *(after - 1);
        // The small allowance keeps a position that lands on a slot's start from counting as
        // the slot before through rounding.
        base = st.slot + int64_t(std::floor((ms - st.startMs) / st.msPerSlot + 1e-9));
    } else if (length > 0) {
        // Example: 400 records over 20000 ms put 5000 ms at record 100.
        base = int64_t(double(positionMs) * double(count) / double(length));
    }
    // Extrapolation may run past the last record before the sequencer reports the end.
    return std::clamp<int64_t>(base + extrapolated, 0, count - 1);
}

int64_t PlayCursorClock::recordsPerUpdate(int intervalMs, int64_t record) const
{
    if (!stretches.empty())
        return roundHalfEven(intervalMs / stretchAtSlot(record).msPerSlot);
    if (length <= 0)
        return 0;
    return roundHalfEven(double(count) / double(length) * intervalMs);
}

double PlayCursorClock::progress(int64_t record) const
{
    return count > 0 ? std::clamp(double(record) / double(count), 0.0, 1.0) : 0.0;
}

} // namespace tunola
