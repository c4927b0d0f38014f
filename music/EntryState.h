#pragma once

namespace tunola {

// Sharps or flats for the black keys: one choice for the whole program, never stored in documents.
enum class AccidentalPreference { Sharps, Flats };

// The note-entry state of the program run: what a typed note is written with. Transposition and
// the note palette change it too, so it lives here, below both.
struct EntryState {
    int value = 8; // beat units: 8 quarter, 4 eighth, 2 sixteenth, 1 thirty-second
    int octave = 59; // 35, 47, 59, 71, 83: the MIDI note just below the octave's "1"
    AccidentalPreference preference = AccidentalPreference::Sharps;

    bool flats() const { return preference == AccidentalPreference::Flats; }
};

// The five entry octaves, lowest first.
constexpr int kEntryOctaves[5] = { 35, 47, 59, 71, 83 };

} // namespace tunola
