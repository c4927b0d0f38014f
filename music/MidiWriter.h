#pragma once

#include "music/MidiEvents.h"

#include <QByteArray>
#include <QString>

namespace tunola {

// Outcome of writing a MIDI file; `errorKey` is a language key for the message window.
struct MidiWriteResult {
    bool ok = false;
    QString errorKey;
    QString detail; // the system's reason, for logs and the command line
    // Written, but not all of the score: what the window shows, and the same for the command line.
    QString warningKey;
    QString warning;
};

// Microseconds per quarter note for a tempo, as the 3-byte tempo event holds it.
int midiTempoMicroseconds(int tempo);

// The Standard MIDI File (format 1, 16 tracks, 480 ticks per quarter) for a converted song.
QByteArray buildMidiFile(const MidiSong& song);

// Writes buildMidiFile() to `path` through a temporary file that replaces the target only when
// complete, so a failed export never leaves a truncated file behind.
MidiWriteResult WriteMidiFile(const QString& path, const MidiSong& song);

} // namespace tunola
