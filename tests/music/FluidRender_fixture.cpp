#include "tests/music/FluidRender_fixture.h"

#include "music/FluidSequencer.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

namespace tunola {

int RenderedAudio::peak(int64_t fromMs, int64_t toMs) const
{
    const int64_t rate = FluidSequencer::kRenderRate;
    const qsizetype frames = samples.size() / 4;
    const qsizetype from = std::clamp<qsizetype>(fromMs * rate / 1000, 0, frames);
    const qsizetype to = std::clamp<qsizetype>(toMs * rate / 1000, 0, frames);
    const auto* s = reinterpret_cast<const int16_t*>(samples.constData());
    int best = 0;
    for (qsizetype i = 2 * from; i < 2 * to; ++i)
        best = std::max(best, std::abs(int(s[i])));
    return best;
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
        FluidSequencer seq({ .renderFile = rawPath });
        const SequencerResult opened = seq.open(midiPath);
        if (!opened.ok) {
            out.error = opened.error;
            return out;
        }
        out.lengthMs = seq.lengthMs();
        if (!seq.play())
            return out;
        constexpr int64_t step = 10;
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

} // namespace tunola
