#pragma once

#include "store/Record.h"

#include <QString>
#include <optional>
#include <vector>

namespace tunola {

// A tempo change written in a score: a free text "♩=N" on the title layer (N quarter notes per
// minute, 20..400), standing over the note line where the new tempo starts. The MusicXML import
// writes them, and both the MusicXML export and the MIDI conversion read them through here, so
// the two never disagree on what counts as one.
inline constexpr int kLowestTempoMark = 20;
inline constexpr int kHighestTempoMark = 400;

// The tempo a text states, or nullopt when it is not a tempo sign (surrounding spaces allowed).
std::optional<int> tempoMarkValue(const QString& text);
// The same for a record of the page: only a free text of the title layer is a tempo sign.
std::optional<int> tempoMarkOf(const Record& record);

// The x a tempo sign of the page points at: its left edge, or where a key-change sign starts when
// the tempo sign stands right after it on the same height (a new key and a new tempo at the start
// of a line are written side by side, the tempo pushed past the key).
double tempoSignX(const std::vector<Record>& records, const Record& sign);

// The note record of `records` a mark of the page belongs to: the one nearest above or around its
// middle, within a line's gap. records.size() when none is that close.
size_t noteLineOf(const std::vector<Record>& records, const Record& mark);

} // namespace tunola
