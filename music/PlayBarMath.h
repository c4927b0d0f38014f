#pragma once

#include <QString>
#include <cstdint>

namespace tunola {

// Arithmetic of the play bar, kept apart from its widgets.

// "mm:ss/mm:ss" for the position and length label: minutes whole, seconds rounded, two digits each.
QString playTimeText(int64_t positionMs, int64_t lengthMs);
QString playClock(int64_t ms);

// Which cursor record of "pos.x" stands for a moment of the music. The records (one per slot)
// run in proportion to time over the whole length; between the sequencer's coarse position
// updates the cursor is moved on by extrapolation.
class PlayCursorClock {
public:
    PlayCursorClock(int64_t records, int64_t lengthMs)
        : count(records)
        , length(lengthMs)
    {
    }

    // Record index for `positionMs` plus `extrapolated` records, within 0..records-1.
    int64_t recordAt(int64_t positionMs, int64_t extrapolated = 0) const;
    // Records that pass in one status update of `intervalMs`.
    int64_t recordsPerUpdate(int intervalMs = 200) const;
    // Fraction 0..1 of the way through the records, for the slider thumb.
    double progress(int64_t record) const;

private:
    int64_t count;
    int64_t length;
};

} // namespace tunola
