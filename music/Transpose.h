#pragma once

#include "music/EntryState.h"

#include <QString>
#include <optional>

namespace tunola {

// Rewrites note text (`ZhuanDiao`): every note is read into a pitch, moved by `semitones` and
// written again with octave marks, underlines and accidentals in the chosen preference; with
// `valueChange` +1 every value below a quarter is doubled, with -1 every value above a
// thirty-second halved. The written key plays no part: "1" stays the tonic.
//
// Returns nothing when a note would leave the range 36..95; the caller then keeps the old text.
// `entry`, when given, follows the rewrite as typing would: the octave of the last octave mark,
// the last value written, and a whole octave further for a transposition by 12.
std::optional<QString> ZhuanDiao(const QString& text, int semitones, int valueChange,
    AccidentalPreference preference, EntryState* entry = nullptr);

} // namespace tunola
