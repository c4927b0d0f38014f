#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace tunola {

// Accidentals in force for one voice, per written pitch index (0..250): +1, -1 or 0.
using AccidentalTable = std::array<int8_t, 251>;

// Tie marks seen by a voice: "Z"/"Q" start a tie, "V"/"R" end it; notes of one pitch between them
// sound as one.
enum class TieState { None, Started, Running, Ending };

// What a cell sounds like.
struct DiaoResult {
    // A MIDI note number, 0 for a rest, -1 when the note sounding goes on (":"), -2 when the cell
    // holds no note, rest or continuation at all.
    int note = -2;
    std::vector<int> chordMembers; // notes of the cell before its main note
    // Written scale degree 1..7 of each note read, in order: the chord members, then the main note.
    // Staff export spells pitches from them.
    std::vector<int> degrees;
};

// Reads one cell of the time walk: octave marks, accidentals (kept in `accidentals` until the next
// bar line), note digits in the key `keyOffset`, rests and tie marks.
DiaoResult GetDiao(const QString& cell, AccidentalTable& accidentals, int keyOffset, TieState& tie);

} // namespace tunola
