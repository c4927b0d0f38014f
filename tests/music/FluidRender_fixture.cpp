/*
 * Test helpers that play MIDI through the real FluidSynth sequencer, loaded by SoundModule from
 * the build's program folder, and render it into a raw audio file in a temporary folder.
 * renderWithFluidSynth runs open and play, then renders in fixed steps until the sequencer leaves
 * Playing, and returns the samples with the positions it saw. peak measures loudness within a time
 * window. expectFluidSynthPlays estimates a song's length and, for short songs with a sounding
 * note, checks that the render is not silent.
 */
#include "tests/music/FluidRender_fixture.h"

#include "music/MidiWriter.h"
#include "music/SoundModule.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tunola {

int RenderedAudio::peak(int64_t fromMs, int64_t toMs) const
{
    const int64_t rate = FluidSequencer::kRenderRate;
    const qsizetype frames = samples.size() / 4;
    // Milliseconds become frames at the render rate and are clamped to the data. At 44100, 500 ms
    // is frame 22050, and a bound past the end shrinks to the frame count.
    const qsizetype from = std::clamp<qsizetype>(fromMs * rate / 1000, 0, frames);
    const qsizetype to = std::clamp<qsizetype>(toMs * rate / 1000, 0, frames);
    const auto* s = reinterpret_cast<const int16_t*>(samples.constData());
    int best = 0;
    // Samples are interleaved left and right, so frame f covers indices 2f and 2f + 1. An empty
    // range leaves the result at 0.
    for (qsizetype i = 2 * from; i < 2 * to; ++i)
        best = std::max(best, std::abs(int(s[i])));
    return best;
}

std::unique_ptr<FluidSequencer> makeFluidSequencer(const FluidSequencerOptions& options)
{
    SoundModule module(tunola::test::binPath());
    std::unique_ptr<FluidSequencer> made = module.createFluidSequencer(options);
    // EXPECT rather than ASSERT, so the test goes on and the caller gets null to check.
    EXPECT_TRUE(made) << module.error().toStdString();
    return made;
}

RenderedAudio renderWithFluidSynth(const QByteArray& midiFile)
{
    RenderedAudio out;
    QTemporaryDir dir;
    const QString midiPath = dir.filePath(QStringLiteral("in.mid"));
    const QString rawPath = dir.filePath(QStringLiteral("out.raw"));
    QFile f(midiPath);
    if (!f.open(QIODevice::WriteOnly) || f.write(midiFile) != midiFile.size())
        return out;
    f.close();
    {
        const std::unique_ptr<FluidSequencer> made = makeFluidSequencer({ .renderFile = rawPath });
        if (!made)
            return out;
        FluidSequencer& seq = *made;
        const SequencerResult opened = seq.open(midiPath);
        if (!opened.ok) {
            out.error = opened.error;
            return out;
        }
        out.lengthMs = seq.lengthMs();
        if (!seq.play())
            return out;
        constexpr int64_t step = 10;
        // Ten seconds past the length stops a sequencer that never leaves Playing: a 2000 ms file
        // renders at most 12000 ms in the loop.
        const int64_t limit = out.lengthMs + 10000;
        while (seq.mode() == SequencerMode::Playing && out.renderedMs < limit) {
            seq.render(step);
            out.renderedMs += step;
            out.maxPositionMs = std::max(out.maxPositionMs, seq.positionMs());
        }
        // Let the last notes die away so the tail is in the file too.
        seq.render(500);
    }
    QFile raw(rawPath);
    if (!raw.open(QIODevice::ReadOnly))
        return out;
    out.samples = raw.readAll();
    out.ok = true;
    return out;
}

void expectFluidSynthPlays(const MidiSong& song)
{
    int64_t longest = 0;
    bool anyNote = false;
    for (int v = 0; v < kMidiTracks; ++v) {
        int64_t slots = 0;
        for (const MidiItem& item : song.voices[v]) {
            slots += item.slots;
            anyNote = anyNote || (item.note > 0 && item.slots > 0);
        }
        longest = std::max(longest, slots);
    }
    // At its slowest tempo, so that a slow stretch is not rendered for minutes.
    int slowest = song.tempo;
    for (const TempoChange& c : song.tempoChanges)
        slowest = std::min(slowest, c.tempo);
    // Slots count at 80 per quarter: 320 slots at tempo 60 are 4 quarters of one million
    // microseconds, which is 4 seconds.
    const double seconds = double(longest) / 80 * midiTempoMicroseconds(slowest) / 1e6;
    if (!anyNote || seconds > 60)
        return;
    const RenderedAudio audio = renderWithFluidSynth(buildMidiFile(song));
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    // The window runs 500 ms past the loop's count to take in the decay rendered after it.
    EXPECT_GT(audio.peak(0, audio.renderedMs + 500), 1000) << "FluidSynth rendered silence";
}

} // namespace tunola
