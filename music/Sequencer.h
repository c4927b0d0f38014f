#pragma once

#include <QString>
#include <cstdint>

namespace tunola {

enum class SequencerMode {
    Closed, // no file open
    Stopped, // at the start, or played to the end
    Playing,
    Paused,
};

struct SequencerResult {
    bool ok = false;
    QString error; // plain text for logs and the command line; empty when ok
};

// A player of MIDI files with the few commands the play bar needs. Positions are milliseconds
// from the start of the file. Implementations never throw.
class Sequencer {
public:
    virtual ~Sequencer() = default;

    virtual SequencerResult open(const QString& midiPath) = 0;
    virtual void close() = 0;
    virtual bool play() = 0; // from the current position
    virtual bool pause() = 0; // keeps the position
    virtual bool stop() = 0; // back to the start
    virtual bool seek(int64_t ms) = 0; // clamped to the length; keeps playing or paused

    virtual SequencerMode mode() = 0;
    virtual int64_t positionMs() = 0; // never past lengthMs()
    virtual int64_t lengthMs() const = 0;
};

} // namespace tunola
