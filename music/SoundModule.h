#pragma once

#include "music/FluidSequencer.h"
#include "music/MidiInput.h"
#include "music/Sequencer.h"

#include <QLibrary>
#include <QString>
#include <memory>

namespace tunola {

// FluidSynth and RtMidi bring some sixty libraries of their own (audio servers, codecs, GLib), which
// the dynamic loader would map and relocate on every start, even for an export that never plays a
// note. They live in the module "tunola-sound" beside the program instead, loaded on first use.
//
// The module exports plain C functions; each takes the interface version first and returns null when
// it does not match, so a stale module from another build is treated as a missing one. Device code
// added to the module gets a factory of the same form here.
class SoundModule {
public:
    static constexpr int kInterfaceVersion = 2;

    // `folder` holds the module: the program folder.
    explicit SoundModule(const QString& folder);

    // Loads the module if that has not happened in this process yet. False when it is missing or
    // broken (a library it needs is not installed); error() then says why.
    bool load();
    QString error() const { return m_error; }

    // A sequencer on the sound device. Never null: without the module it is one whose open() reports
    // "no audio output", the same state as a computer without a sound device.
    std::unique_ptr<Sequencer> createSequencer(const FluidSequencerOptions& options = {});
    // The synthesizer itself, for writing audio to a file; null without the module.
    std::unique_ptr<FluidSequencer> createFluidSequencer(const FluidSequencerOptions& options);

    // The MIDI keyboard input. Never null: without the module it lists no ports and its error() says
    // why, the same state as a computer without a MIDI service.
    std::unique_ptr<MidiInput> createMidiInput();

    // The exported function `name` of the loaded module, or null.
    QFunctionPointer resolve(const char* name);

private:
    QLibrary m_library;
    QString m_error;
    bool m_loaded = false;
};

} // namespace tunola
