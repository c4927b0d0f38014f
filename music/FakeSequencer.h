#pragma once

#include "music/Sequencer.h"

#include <QStringList>

namespace tunola {

// A sequencer with a hand-driven clock, for tests of the play bar and the command line: it
// reads the file's length, then moves only through advance().
class FakeSequencer final : public Sequencer {
public:
    SequencerResult open(const QString& midiPath) override;
    void close() override;
    bool play() override;
    bool pause() override;
    bool stop() override;
    bool seek(int64_t ms) override;
    SequencerMode mode() override { return state; }
    int64_t positionMs() override { return position; }
    int64_t lengthMs() const override { return length; }

    void advance(int64_t ms); // while playing; reaching the end stops
    void failNextOpen(QString error) { openError = std::move(error); }

    QStringList calls; // "open <path>", "play", "pause", "stop", "seek <ms>", "close"

private:
    SequencerMode state = SequencerMode::Closed;
    int64_t position = 0;
    int64_t length = 0;
    QString openError;
};

} // namespace tunola
