#pragma once

#include "music/MidiEvents.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace tunola {

// Arithmetic of the play bar, kept apart from its widgets.

// "mm:ss/mm:ss" for the position and length label: minutes whole, seconds rounded, two digits each.
QString playTimeText(int64_t positionMs, int64_t lengthMs);
QString playClock(int64_t ms);

// Which cursor record of "pos.x" stands for a moment of the music. At one tempo the records (one
// per slot) run in proportion to time over the whole length. When the score changes its tempo
// (`tempo` is the header's, `changes` the song's tempo changes), every stretch between two
// changes runs at its own pace, 60000 / tempo / 80 ms a slot. Between the sequencer's coarse
// position updates the cursor is moved on by extrapolation.
class PlayCursorClock {
public:
    PlayCursorClock(int64_t records, int64_t lengthMs, int tempo = 0, std::vector<TempoChange> changes = {});

    // Record index for `positionMs` plus `extrapolated` records, within 0..records-1.
    int64_t recordAt(int64_t positionMs, int64_t extrapolated = 0) const;
    // Records that pass in one status update of `intervalMs` while `record` plays.
    int64_t recordsPerUpdate(int intervalMs = 200, int64_t record = 0) const;
    // Fraction 0..1 of the way through the records, for the slider thumb.
    double progress(int64_t record) const;

private:
    // One stretch of a single tempo: from `slot` (reached at `startMs`) on.
    struct Stretch {
        int64_t slot;
        double startMs;
        double msPerSlot;
    };
    const Stretch& stretchAtSlot(int64_t slot) const;

    int64_t count;
    int64_t length;
    std::vector<Stretch> stretches; // empty: one tempo, records in proportion to the length
};

} // namespace tunola
