#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tunola {

// Voices 0..20 are converted; only the first sixteen fit MIDI channels and reach the file.
constexpr int kMidiVoices = 21;
constexpr int kMidiTracks = 16;

// One finished item of a voice: a note (36..95 from the conversion) or a rest (note 0) lasting
// `slots`. Chord members are items of zero length standing directly before their main note.
// A tied item carries on the same pitch of the chord or note just before it: that one is not
// released and this one is not struck again.
struct MidiItem {
    int note = 0;
    int slots = 0;
    bool tied = false;

    bool operator==(const MidiItem&) const = default;
};

using MidiVoice = std::vector<MidiItem>;

// A tempo that holds from `slot` (counted from the start of the run) on, in quarter notes per minute.
struct TempoChange {
    int64_t slot = 0;
    int tempo = 120;

    bool operator==(const TempoChange&) const = default;
};

// Milliseconds one slot lasts at a tempo: a slot is 1/80 of a quarter note.
inline double msPerSlot(int tempo) { return 60000.0 / (tempo > 0 ? tempo : 120) / 80.0; }

// What the conversion hands to the file writer: the per-voice event lists, the program of
// every track, the tempo in quarter notes per minute from the header and the tempo signs met on
// the way (ascending slots, one per slot, each different from the tempo before it).
struct MidiSong {
    std::array<MidiVoice, kMidiVoices> voices;
    std::array<int, kMidiTracks> programs {};
    int tempo = 120;
    std::vector<TempoChange> tempoChanges;

    void clearEvents()
    {
        for (MidiVoice& v : voices)
            v.clear();
        tempoChanges.clear();
    }
};

} // namespace tunola
