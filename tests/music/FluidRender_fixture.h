#pragma once

#include "music/FluidSequencer.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

namespace tunola {

// What FluidSynth made of a MIDI file played from start to end into a raw audio file.
struct RenderedAudio {
    bool ok = false;
    QString error;
    int64_t lengthMs = 0; // the sequencer's length of the file
    int64_t renderedMs = 0; // audio written until the sequencer reported the end
    int64_t maxPositionMs = 0; // highest position the sequencer reported while playing
    QByteArray samples; // 16-bit stereo frames at 44100 Hz

    // Peak absolute sample value within [fromMs, toMs).
    int peak(int64_t fromMs, int64_t toMs) const;
};

// The synthesizer, made by the sound module the build put in the program folder: the same way the
// program reaches it. Null (with the reason in a test failure) when the module does not load.
std::unique_ptr<FluidSequencer> makeFluidSequencer(const FluidSequencerOptions& options);

RenderedAudio renderWithFluidSynth(const QByteArray& midiFile);

struct MidiSong;
// Every file the tests make must be one a real player reads and sounds: renders the song's file
// when it holds at least one note and lasts under a minute, and checks that it is not silent.
void expectFluidSynthPlays(const MidiSong& song);

} // namespace tunola
