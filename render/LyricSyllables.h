#pragma once

#include <QString>
#include <vector>

// Lyric lines that put their syllables on the notes that start a sound, as hymnals print them.
//
// A lyric record says so with item 9 of its `exp` ("1"). Lines without it keep the older reading,
// one syllable for every note-like character, so documents written before look as they did.
// Under the new reading:
// - a syllable goes to the next note that begins a sound: extension dashes, rests, silent and
//   invisible events, held notes of a tie and repeat signs take none;
// - "/" (or "／") takes a sounding note and draws nothing: a melisma;
// - a hyphen between letters splits a word into syllables ("twin-kle", also "twin - kle");
// - "_" after a syllable holds it over the notes up to the next syllable, drawn as an extender;
// - a first token "1.", "2." ... is the verse number and takes no note.
namespace tunola {

struct VoiceCells;

// The `exp` item of a lyric record that marks the new reading.
inline constexpr int kSoundingLyricsItem = 9;

bool soundingLyrics(const QString& exp);
// The `exp` of a lyric line made from now on: whole syllables centred (item 0) on the sounding
// notes.
QString newLyricExp();
// `exp` with the marker set or cleared; the other items are kept as they were.
QString expWithSoundingLyrics(const QString& exp, bool on);

// What a note position of a voice does to the sound, for the lyrics under it.
enum class NoteRole : char {
    Starts, // a note or chord that is struck
    Continues, // an extension dash or the held note of a tie: the sound goes on
    Silent, // a rest, a silent or invisible event, a repeat sign: no sound of its own
};

// The role of every note position of a voice (its Note, Chord, BarRepeat and WholeBarRest cells,
// in order): the positions the line renderer reports and the lyric widths are counted in. Ties
// are read the way playback reads them: inside a connection a repeated pitch is held.
std::vector<NoteRole> noteRoles(const VoiceCells& voice);

// An older lyric text (a syllable for every note position) for the new reading under notes of
// `roles`: the "/" placeholders that stood under dashes, rests and held notes go; everything else
// stays as it was typed.
QString soundingLyricText(const QString& text, const std::vector<NoteRole>& roles);

struct LyricSyllable {
    enum class Kind : char { Text, Melisma, Hide, Show };
    Kind kind = Kind::Text;
    QString text; // what is drawn (without hyphen or underscore)
    QString prefix; // opening marks in front
    bool hyphenAfter = false; // joined to the next syllable of the word
    bool extender = false; // held over the following notes
};

struct LyricVerse {
    QString number; // "1." ..., empty when the verse has none
    std::vector<LyricSyllable> syllables;
};

// Cuts one verse (one line of a lyric record) under the new reading. `vertical`: a line written
// vertically, whose Chinese characters take no closing marks.
LyricVerse parseVerse(const QString& line, bool vertical = false);

// The note position each syllable of `verse` stands under (-1: none, for "<H>"/"<S>" and for
// syllables beyond the last sounding note), given the roles of the voice's positions.
std::vector<int> syllableNotes(const LyricVerse& verse, const std::vector<NoteRole>& roles);

// The last position the syllable `k` of `verse` is held over (its extender's end): the dashes, held
// tie notes and melisma notes after its note, up to the next syllable that draws, stopping at a
// rest. The syllable's own note when it is held over nothing; -1 when it has no note.
int heldUntil(const LyricVerse& verse, const std::vector<int>& notes, size_t k,
    const std::vector<NoteRole>& roles);

} // namespace tunola
