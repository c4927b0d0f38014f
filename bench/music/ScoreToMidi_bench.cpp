// Converting and writing a long score: 800 bars of 4/4 in two voices, four bars per line, with
// eighths, dotted notes, a tie, a triplet, a chord and accidentals in every line.
#include "music/MidiWriter.h"
#include "music/ScoreToMidi.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tunola;

namespace {

// Builds one note record per four-bar line, so 800 bars give 200 records. Each record holds the
// melody voice and the bass voice, split by CRLF.
std::vector<Record> longScore(int bars)
{
    const QString melody = QStringLiteral("z1z2 z3z4 5 Z5/V5; z6 Tz5z4Vz3 2/q135w <4 4 3/z2z1 v7 1 0/");
    const QString bass = QStringLiteral("*1 *5 *1 *5/*4 *1 *5 *5/*1 *3 *4 *5/*1 *5 *1 0/");
    std::vector<Record> records;
    for (int line = 0; line < bars / 4; ++line) {
        Record r;
        r.t = LayerNote;
        r.note = true;
        r.p = int16_t(line / 10);
        r.x = 1000;
        r.y = float(1000 + (line % 10) * 1500);
        r.w = 11000;
        r.h = r.y + 1200;
        r.datap = melody + QStringLiteral("\r\n") + bass;
        records.push_back(r);
    }
    return records;
}

void BM_Convert800BarsAndBuildFile(benchmark::State& state)
{
    // The score is built before the timed loop, so only conversion and file building are measured.
    const std::vector<Record> score = longScore(800);
    ScoreToMidi conv;
    ConvertResult converted;
    QByteArray file;
    for (auto _ : state) {
        converted = conv.playSelection(score, {});
        file = buildMidiFile(conv.song());
        benchmark::DoNotOptimize(file.data());
    }
    // converted is overwritten on every iteration, so only the last conversion's errors are
    // checked.
    if (converted.recordErrors)
        state.SkipWithError("a record of the score did not convert");
    // Reads voices 0 and 1 of the song from the last conversion.
    state.counters["notes"] = double(conv.song().voices[0].size() + conv.song().voices[1].size());
    state.counters["bytes"] = double(file.size());
}
BENCHMARK(BM_Convert800BarsAndBuildFile)->Unit(benchmark::kMillisecond);

void BM_Convert800BarsAndWriteFile(benchmark::State& state)
{
    const std::vector<Record> score = longScore(800);
    // QTemporaryDir removes the folder, and score.mid with it, when the benchmark returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("score.mid"));
    ScoreToMidi conv;
    for (auto _ : state) {
        conv.playSelection(score, {});
        // Every iteration writes the whole file to the same path again, so file output is part of
        // the time.
        benchmark::DoNotOptimize(WriteMidiFile(path, conv.song()).ok);
    }
}
BENCHMARK(BM_Convert800BarsAndWriteFile)->Unit(benchmark::kMillisecond);

void BM_Convert800BarsWithCursor(benchmark::State& state)
{
    const std::vector<Record> score = longScore(800);
    ScoreToMidi conv;
    QByteArray pos;
    for (auto _ : state) {
        // Truncate empties pos on every iteration, so each conversion writes into an empty array
        // rather than appending to the last one.
        QBuffer buffer(&pos);
        buffer.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // The third argument, the buffer, is the only difference from the first benchmark's
        // conversion call.
        conv.playSelection(score, {}, &buffer);
        benchmark::DoNotOptimize(pos.data());
    }
}
BENCHMARK(BM_Convert800BarsWithCursor)->Unit(benchmark::kMillisecond);

} // namespace
