#include "music/FakeSequencer.h"

#include "music/MidiTiming.h"

#include <QFile>
#include <algorithm>

namespace tunola {

SequencerResult FakeSequencer::open(const QString& midiPath)
{
    calls << QStringLiteral("open ") + midiPath;
    state = SequencerMode::Closed;
    // std::exchange empties the queued error, so failNextOpen affects only the next open.
    if (!openError.isEmpty())
        return { false, std::exchange(openError, QString()) };
    QFile file(midiPath);
    if (!file.open(QIODevice::ReadOnly))
        return { false, QStringLiteral("cannot open %1").arg(midiPath) };
    const std::optional<MidiTiming> timing = readMidiTiming(file.readAll());
    if (!timing)
        return { false, QStringLiteral("not a MIDI file: %1").arg(midiPath) };
    length = timing->lengthMs();
    position = 0;
    state = SequencerMode::Stopped;
    return { true, {} };
}

void FakeSequencer::close()
{
    calls << QStringLiteral("close");
    state = SequencerMode::Closed;
    position = length = 0;
}

bool FakeSequencer::play()
{
    calls << QStringLiteral("play");
    if (state == SequencerMode::Closed)
        return false;
    state = SequencerMode::Playing;
    return true;
}

bool FakeSequencer::pause()
{
    calls << QStringLiteral("pause");
    if (state != SequencerMode::Playing)
        return false;
    state = SequencerMode::Paused;
    return true;
}

bool FakeSequencer::stop()
{
    calls << QStringLiteral("stop");
    if (state == SequencerMode::Closed)
        return false;
    state = SequencerMode::Stopped;
    position = 0;
    return true;
}

bool FakeSequencer::seek(int64_t ms)
{
    calls << QStringLiteral("seek %1").arg(ms);
    if (state == SequencerMode::Closed)
        return false;
    // Clamped to the file: with a length of 3000, seek(-5) gives 0 and seek(9000) gives 3000.
    position = std::clamp<int64_t>(ms, 0, length);
    return true;
}

void FakeSequencer::advance(int64_t ms)
{
    if (state != SequencerMode::Playing)
        return;
    position += ms;
    // Reaching or passing the end rewinds and stops, as a finished playback does.
    if (position >= length) {
        position = 0;
        state = SequencerMode::Stopped;
    }
}

} // namespace tunola
