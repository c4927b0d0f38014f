#pragma once

#include "music/MidiTiming.h"
#include "music/Sequencer.h"

#include <QStringList>

#include <fluidsynth/types.h>

namespace tunola {

// The General MIDI SoundFont Debian installs with timgm6mb-soundfont.
QString defaultSoundFontPath();

struct FluidSequencerOptions {
    QString soundFont; // SF2 or SF3; empty = defaultSoundFontPath()
    QStringList audioDrivers { QStringLiteral("pipewire"), QStringLiteral("pulseaudio"),
        QStringLiteral("alsa") };
    // When set, nothing goes to a sound device: the audio is written to this file (raw 16-bit
    // stereo little-endian at 44100 Hz) and time only moves through render().
    QString renderFile;
    double gain = 0.5;
    // Further synthesizer settings as "name=value" (for example "synth.reverb.active=0"), applied
    // before the synthesizer starts; numbers are set as numbers.
    QStringList settings;
};

// Plays MIDI files with the FluidSynth software synthesizer. It is built into the sound module and
// made there (SoundModule), so the program itself never links FluidSynth: callers reach it only
// through its virtual functions.
class FluidSequencer : public Sequencer {
public:
    explicit FluidSequencer(FluidSequencerOptions options = {});
    ~FluidSequencer() override;
    FluidSequencer(const FluidSequencer&) = delete;
    FluidSequencer& operator=(const FluidSequencer&) = delete;

    SequencerResult open(const QString& midiPath) override;
    void close() override;
    bool play() override;
    bool pause() override;
    bool stop() override;
    bool seek(int64_t ms) override;
    SequencerMode mode() override;
    int64_t positionMs() override;
    int64_t lengthMs() const override;

    // File rendering only: synthesizes `ms` milliseconds of audio, advancing the player. Virtual
    // because it is called from outside the module.
    virtual bool render(int64_t ms);
    static constexpr int kRenderRate = 44100;

private:
    bool startPlayer();
    void dropPlayer();
    bool finished();

    FluidSequencerOptions opt;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    fluid_file_renderer_t* renderer = nullptr;
    QString path;
    MidiTiming timing;
    SequencerMode state = SequencerMode::Closed;
    int64_t startTick = 0; // where the next play starts, or the pending seek
    bool seekPending = false;
    int64_t seekFromTick = 0;
};

} // namespace tunola
