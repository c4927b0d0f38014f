#pragma once

#include <QString>

namespace tunola {

// Key and tempo of playback and export, taken from the document header.
struct PlayKey {
    int keyOffset = 0; // semitones above C of the score's key
    int tempo = 120; // quarter notes per minute
};

// `diao` indexes the key list "C;#C;bD;D;#D;bE;E;F;#F;bG;G;#G;bA;A;#A;bB;B;"; `speed` is the number
// written in the score and `speedGlyph` the note it counts (the fourth line of the header's `name`):
// "i", "j", "k " and "l " scale it by 1/2, 1, 2 and 4 to quarter notes per minute; anything else
// counts quarters.
PlayKey loadPlayKey(int diao, int speed, const QString& speedGlyph);

// The fourth line of the header's `name` field (lines end with CR LF).
QString speedGlyphOf(const QString& headerName);

} // namespace tunola
