/*
 * Tests of MIDI timing and of the sequencers that play a written file. readMidiTiming works out
 * lengths and tick positions across tempo changes. FluidSequencer is driven either by explicit
 * render calls into a raw file or by an audio driver on its own clock. FakeSequencer is held to
 * the same open, play, seek and end behavior. Each test writes its song with buildMidiFile into a
 * temporary folder and opens it by path, and a failed open leaves play refused.
 */
#include "music/FakeSequencer.h"
#include "music/FluidSequencer.h"
#include "music/MidiTiming.h"
#include "music/MidiWriter.h"
#include "tests/music/FluidRender_fixture.h"
#include "tests/music/MidiBytes_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace tunola;

namespace {

MidiSong scale(int tempo = 120)
{
    MidiSong song;
    song.tempo = tempo;
    // Four quarters of 80 slots each: 2000 ms at tempo 120 and 4000 ms at 60.
    song.voices[0] = { { 60, 80 }, { 62, 80 }, { 64, 80 }, { 65, 80 } };
    return song;
}

QString writeTemp(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("song.mid"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

TEST(MidiTiming, LengthFollowsEveryTempoChange)
{
    EXPECT_EQ(readMidiTiming(buildMidiFile(scale()))->lengthMs(), 2000);
    EXPECT_EQ(readMidiTiming(buildMidiFile(scale(60)))->lengthMs(), 4000);

    // One track: a quarter at 120, then a tempo change to 60 and another quarter.
    const QByteArray file = hexBytes("4D546864 00000006 0000 0001 01E0"
                                     "4D54726B 0000001D"
                                     "00 903C7F 8360 803C00"
                                     "00 FF5103 0F4240"
                                     "00 903C7F 8360 803C00"
                                     "00 FF2F00");
    // The header gives format 0, one track and 480 ticks per quarter. The first quarter plays at
    // the default 120 (500 ms) and the second, after the change to 60, takes 1000 ms.
    const std::optional<MidiTiming> t = readMidiTiming(file);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->totalTicks, 960);
    EXPECT_EQ(t->lengthMs(), 1500);
    // The first 500 ms cover 480 ticks. The remaining 250 ms at 60 per minute are a quarter of 480
    // ticks, so 120 more.
    EXPECT_EQ(t->msToTicks(750), 480 + 120);
    EXPECT_EQ(t->msToTicks(250), 240);

    // An empty file, a bare header tag, and a track that claims 255 bytes with only one byte after
    // it must all be rejected.
    for (const char* bad : { "", "4D546864", "4D546864 00000006 0001 0001 01E0 4D54726B 000000FF 00" })
        EXPECT_FALSE(readMidiTiming(hexBytes(bad))) << bad;
}

TEST(FluidSequencer, RendersAScoreAudiblyAndForItsLength)
{
    const RenderedAudio audio = renderWithFluidSynth(buildMidiFile(scale()));
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    EXPECT_EQ(audio.lengthMs, 2000);
    EXPECT_LE(audio.maxPositionMs, 2000); // the player's own tick runs past the end
    EXPECT_GE(audio.renderedMs, 1950); // counted in steps of 10 ms
    EXPECT_LE(audio.renderedMs, 2100);
    // Each 500 ms quarter is checked from 50 ms in to 50 ms before its end, away from the note
    // edges.
    for (int q = 0; q < 4; ++q)
        EXPECT_GT(audio.peak(q * 500 + 50, q * 500 + 450), 1000) << "quarter " << q;
    // Nothing sounds once the notes have died away after the end.
    EXPECT_LT(audio.peak(audio.renderedMs + 400, audio.renderedMs + 500), 200);
}

TEST(FluidSequencer, SeekPauseAndStop)
{
    QTemporaryDir dir;
    const QString midi = writeTemp(dir, buildMidiFile(scale(60))); // four seconds
    const auto seqMade = makeFluidSequencer({ .renderFile = dir.filePath(QStringLiteral("out.raw")) });
    ASSERT_TRUE(seqMade);
    FluidSequencer& seq = *seqMade;
    ASSERT_TRUE(seq.open(midi).ok);
    EXPECT_EQ(seq.mode(), SequencerMode::Stopped);
    EXPECT_EQ(seq.lengthMs(), 4000);

    ASSERT_TRUE(seq.play());
    seq.render(300);
    // Positions are checked to within 20 ms.
    EXPECT_NEAR(double(seq.positionMs()), 300, 20);

    ASSERT_TRUE(seq.seek(2500));
    EXPECT_EQ(seq.positionMs(), 2500); // reported at once, applied at the next block
    seq.render(200);
    EXPECT_NEAR(double(seq.positionMs()), 2700, 20);

    ASSERT_TRUE(seq.pause());
    const int64_t paused = seq.positionMs();
    // Rendering while paused must not advance the position.
    seq.render(300);
    EXPECT_EQ(seq.mode(), SequencerMode::Paused);
    EXPECT_EQ(seq.positionMs(), paused);

    ASSERT_TRUE(seq.seek(99999)); // clamped to the end
    EXPECT_EQ(seq.positionMs(), 4000);
    ASSERT_TRUE(seq.seek(1000));
    ASSERT_TRUE(seq.play());
    seq.render(100);
    // Play after a seek made while paused starts from the seek target: 1000 + 100 ms.
    EXPECT_NEAR(double(seq.positionMs()), 1100, 20);

    ASSERT_TRUE(seq.stop());
    EXPECT_EQ(seq.mode(), SequencerMode::Stopped);
    // Stop resets the position to 0 as well as the mode.
    EXPECT_EQ(seq.positionMs(), 0);

    // Seeking while stopped chooses where the next play starts.
    ASSERT_TRUE(seq.seek(3900));
    ASSERT_TRUE(seq.play());
    // From 3900 ms, 400 ms of rendering runs past the 4000 ms end.
    seq.render(400);
    EXPECT_EQ(seq.mode(), SequencerMode::Stopped); // played to the end
}

TEST(FluidSequencer, PlaysInRealTimeThroughAnAudioDriver)
{
    // FluidSynth's "file" driver stands in for a sound card: it pulls audio on its own thread at
    // the speed of the clock, as a real device does.
    QTemporaryDir dir;
    MidiSong song;
    song.tempo = 240;
    // Two notes of 40 slots are half a quarter each. At 240 a quarter lasts 250 ms, which is the
    // whole song.
    song.voices[0] = { { 60, 40 }, { 64, 40 } }; // a quarter second
    const QString midi = writeTemp(dir, buildMidiFile(song));
    const QString raw = dir.filePath(QStringLiteral("live.raw"));
    const auto seqMade = makeFluidSequencer({ .audioDrivers = { QStringLiteral("file") },
        .settings = { QStringLiteral("audio.file.name=") + raw, QStringLiteral("audio.file.type=raw") } });
    ASSERT_TRUE(seqMade);
    FluidSequencer& seq = *seqMade;
    const SequencerResult opened = seq.open(midi);
    ASSERT_TRUE(opened.ok) << opened.error.toStdString();
    EXPECT_EQ(seq.lengthMs(), 250);
    ASSERT_TRUE(seq.play());
    QElapsedTimer clock;
    clock.start();
    int64_t last = 0;
    // The loop polls every 10 ms, with a 10 s cap in case play never ends. The position must never
    // go back or past 250.
    while (seq.mode() == SequencerMode::Playing && clock.elapsed() < 10000) {
        const int64_t now = seq.positionMs();
        EXPECT_GE(now, last);
        EXPECT_LE(now, 250);
        last = now;
        QThread::msleep(10);
    }
    EXPECT_EQ(seq.mode(), SequencerMode::Stopped);
    // At least 200 ms of wall time shows the driver paces playback by the clock rather than
    // rendering all at once.
    EXPECT_GE(clock.elapsed(), 200);
    EXPECT_GT(last, 0);
    seq.close();
    EXPECT_GT(QFileInfo(raw).size(), 0);
}

TEST(FluidSequencer, ReportsWhatCannotOpen)
{
    QTemporaryDir dir;
    const QString midi = writeTemp(dir, buildMidiFile(scale()));

    const auto noDeviceMade = makeFluidSequencer({ .audioDrivers = { QStringLiteral("no-such-driver") } });
    // Making a sequencer with an unknown driver still succeeds. The failure shows at open, which
    // leaves the sequencer Closed, so play is refused.
    ASSERT_TRUE(noDeviceMade);
    FluidSequencer& noDevice = *noDeviceMade;
    SequencerResult r = noDevice.open(midi);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("no audio output"));
    EXPECT_EQ(noDevice.mode(), SequencerMode::Closed);
    EXPECT_FALSE(noDevice.play());

    const auto noFontMade = makeFluidSequencer({ .soundFont = dir.filePath(QStringLiteral("missing.sf2")),
        .renderFile = dir.filePath(QStringLiteral("x.raw")) });
    ASSERT_TRUE(noFontMade);
    FluidSequencer& noFont = *noFontMade;
    r = noFont.open(midi);
    EXPECT_FALSE(r.ok);
    // A missing SoundFont is reported at open, with the word in the error text.
    EXPECT_TRUE(r.error.contains(QStringLiteral("SoundFont")));

    const auto notMidiMade = makeFluidSequencer({ .renderFile = dir.filePath(QStringLiteral("y.raw")) });
    ASSERT_TRUE(notMidiMade);
    FluidSequencer& notMidi = *notMidiMade;
    // A path with no file behind it fails to open too.
    EXPECT_FALSE(notMidi.open(dir.filePath(QStringLiteral("nothing.mid"))).ok);
}

TEST(FakeSequencer, FollowsTheSameContract)
{
    QTemporaryDir dir;
    const QString midi = writeTemp(dir, buildMidiFile(scale()));
    FakeSequencer seq;
    ASSERT_TRUE(seq.open(midi).ok);
    EXPECT_EQ(seq.lengthMs(), 2000);
    EXPECT_TRUE(seq.play());
    // advance takes the place of render, moving the position by the given milliseconds.
    seq.advance(500);
    EXPECT_EQ(seq.positionMs(), 500);
    // Seeking past the end clamps to the 2000 ms length, and one more millisecond stops play.
    EXPECT_TRUE(seq.seek(5000));
    EXPECT_EQ(seq.positionMs(), 2000);
    seq.advance(1);
    EXPECT_EQ(seq.mode(), SequencerMode::Stopped);
    seq.failNextOpen(QStringLiteral("no audio output"));
    EXPECT_EQ(seq.open(midi).error, QStringLiteral("no audio output"));
    // Calls are logged, and the first entry names the opened path.
    EXPECT_EQ(seq.calls.first(), QStringLiteral("open ") + midi);
}
