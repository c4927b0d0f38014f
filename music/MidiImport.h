#pragma once

#include "music/EntryState.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tunola {

// How a MIDI file is turned into note text (the settings of the import dialog).
struct MidiImportSettings {
    int beats = 4; // time signature numerator, 1..12
    int beatNote = 4; // denominator: 2, 4, 8 or 16
    int transpose = 0; // semitones added to every key
    bool useTies = false; // notes cut at a bar or group boundary are tied
    bool ignoreChords = false; // simultaneous notes are not gathered into chord groups
    bool ignoreRests = false; // each note lasts until the next one starts
    AccidentalPreference preference = AccidentalPreference::Sharps;

    // Bar length in beat units (8 per quarter).
    int barLength() const;
    // Notes are grouped (and cut) per beat: a dotted quarter in compound time, a quarter otherwise.
    int groupLength() const { return beatNote == 8 ? 12 : 8; }
};

// One track of the file as note text: one voice line.
struct MidiTrackText {
    QString name; // the track-name event; empty when the track has none
    QString text;
    int notes = 0; // note-ons read
    int channel = -1; // the channel a format 0 file's voice came from
    bool chosen = false;
    // The lyric events of the file (meta type 5) that belong to this voice, one entry per note
    // position of `text` in order (the syllable sung from it; empty for none). Empty when the
    // voice has no lyrics.
    std::vector<QString> lyrics;
};

// At most this many tracks are read from one file.
constexpr int kMaxMidiTracks = 21;

// Reads a Standard MIDI File into note text, one entry per track (`ReadMidiFile`). Format 1 files
// give their tracks in order; a format 0 file is split by channel, one track per channel used.
// Damaged files, SMPTE or zero division and files of more than 21 tracks give nothing. Unknown
// chunks, system-exclusive and meta events are skipped by their lengths; a last track cut short
// gives what it holds.
// `report`, when given, receives the one reason a file is refused for (its header, its division,
// SMPTE timing, its track count, a damaged chunk) and warnings about what was read short (a file
// that ends inside a track or before its last one).
struct MidiReadReport {
    QString refusal;
    QStringList warnings;
};
// Standard MIDI Files are small: a file beyond this is not read.
inline constexpr qint64 kMaxMidiFileBytes = qint64(16) << 20;
std::optional<std::vector<MidiTrackText>> ReadMidiFile(
    const QByteArray& file, const MidiImportSettings& settings, MidiReadReport* report = nullptr);
std::optional<std::vector<MidiTrackText>> ReadMidiFile(
    const QString& path, const MidiImportSettings& settings, MidiReadReport* report = nullptr);

// The track the dialog chooses first: the last whose name says "melody", else the first that
// holds notes, else the first. -1 for no tracks.
int preferredMidiTrack(const std::vector<MidiTrackText>& tracks);

} // namespace tunola
