#pragma once

#include "render/TimeWalk.h"

#include <QChar>
#include <QString>
#include <vector>

// Clefs and key signatures of the staff view. The digits of numbered notation are degrees of the
// document's key: on the staff, "1" is the key's tonic in the octave from middle C up (where the
// player sounds it), the key signature carries the key's sharps or flats, and the clef decides
// which line holds which note.
//
// Positions on the staff are counted in steps as the staff renderer counts them: 3 the bottom
// line, 7 the middle line, 11 the top line. A note's diatonic number counts from middle C (1) in
// steps of the scale letters; the clef adds its offset to it.
namespace tunola {

enum class Clef { Treble, Treble8, Bass, Alto, Tenor };

// How the key is written on the staff: the letter of its tonic (0 C … 6 B) and its signature
// (+n sharps, -n flats). Keys whose signature would hold more than seven signs, or double ones,
// are written as the key that sounds the same ("#D" as "bE").
struct StaffKey {
    int tonicLetter = 0;
    int signature = 0;

    // -1, 0 or +1: what the signature does to the letter (0 C … 6 B).
    int alteration(int letter) const;
};

// The key of index `keyIndex` of the 17 key names (out of range reads C).
StaffKey staffKeyOf(int keyIndex);

// The clef a voice's setting names: "treble", "treble8", "bass", "alto", "tenor"; anything else
// (empty included) is chosen from the voice's notes.
bool clefFromName(const QString& name, Clef& out);
QString clefName(Clef clef);

// Staff step of diatonic number `d` under `clef`.
int clefOffset(Clef clef);

// The clef for a voice that names none: treble, unless the bass clef keeps more of its notes
// within two ledger lines. `voice` is the walk of the voice, `key` the document's key.
Clef automaticClef(const VoiceCells& voice, const StaffKey& key);

// Staff steps of the signs of a key signature under `clef`, in the order they are written.
std::vector<int> keySignatureSteps(Clef clef, int signature);

// The staff-font glyph of a clef, and how many staff spaces it is drawn above its treble place.
QChar clefGlyph(Clef clef);
int clefLiftSpaces(Clef clef);

// The accidental to show on the staff for a note of letter `letter` written with the numbered
// accidental glyph `written` (staff font: "!" sharp, "\"" flat, "#" natural) in `key`: a degree
// raised or lowered from the key's own note, or brought back to it.
QChar accidentalInKey(const StaffKey& key, int letter, QChar written);

} // namespace tunola
