#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

namespace tunola {

// The time axis of a Standard MIDI File: ticks per quarter, the tempo changes of all tracks and the
// tick of the last event. Players report ticks; the play bar speaks milliseconds.
struct MidiTiming {
    struct TempoChange {
        int64_t tick = 0;
        int64_t usPerQuarter = 500000;
    };

    int division = 480; // ticks per quarter note
    double smpteTicksPerSecond = 0; // > 0 when the division is a frame rate instead
    std::vector<TempoChange> tempos; // ascending ticks, the first at tick 0
    int64_t totalTicks = 0;

    double ticksToMs(int64_t tick) const;
    int64_t msToTicks(double ms) const;
    int64_t lengthMs() const;
};

// Reads the header and walks every track's events; nullopt for a file that is not a MIDI file or
// whose chunks run past the end.
std::optional<MidiTiming> readMidiTiming(const QByteArray& file);

} // namespace tunola
