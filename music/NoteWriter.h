#pragma once

#include "music/EntryState.h"

#include <QString>
#include <array>

namespace tunola {

// Writes MIDI notes as note text (`NoteToText`) with octave marks, the value's underlines and
// accidentals. It remembers, per natural note, whether the last note written on it carried an
// accidental, so that a repeated sharp is not written again and a return to the natural gets "|";
// that memory lasts until the next bar line (clearMemory()).
class NoteWriter {
public:
    explicit NoteWriter(AccidentalPreference preference = AccidentalPreference::Sharps)
        : m_preference(preference)
    {
    }

    void setPreference(AccidentalPreference p) { m_preference = p; }
    AccidentalPreference preference() const { return m_preference; }
    void clearMemory() { m_memory.fill(false); }

    // `note` is a MIDI note, or -1 for a rest; `value` is in beat units (8, 4, 2, 1; any other value
    // gets no value character); `marks` (ties, tuplets) go right before the note. A note outside
    // 36..95 is written as the out-of-range sign "o".
    QString NoteToText(int note, int value, const QString& marks = {});

private:
    AccidentalPreference m_preference;
    std::array<bool, 251> m_memory {};
};

// The value character of the middle octave: "" for 8, "z", "x", "c" for 4, 2, 1.
QString valueCode(int value);
// The underline code written before an accidental so that its underlines join the note's: "B",
// "N", "M" for 4, 2, 1, "" otherwise.
QString underlineCode(int value);
// The octave-and-value prefix of a note 36..95 ("(" "m" "," "." two octaves low … "9c").
QString octavePrefix(int note, int value);

} // namespace tunola
