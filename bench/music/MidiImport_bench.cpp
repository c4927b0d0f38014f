// Importing a MIDI file of four tracks and 500 bars into pages, and transposing a long score.
#include "music/MidiImport.h"
#include "music/MidiScore.h"
#include "music/MidiWriter.h"
#include "music/ScoreToMidi.h"
#include "music/Transpose.h"
#include "store/Document.h"
#include "store/EmptyDocument.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tunola;

namespace {

// 500 bars of 4/4 in four voices, made by the program's own conversion and writer.
QByteArray fourTracks()
{
    // One bar per voice; each voice repeats its bar four times a line, so 125 lines give 500 bars.
    const QString bar[4] = { QStringLiteral("z1z2 z3z4 5 Tz5z4Vz3/"), QStringLiteral("*1 *5 3;z4 2/"),
        QStringLiteral("q135w <4 4 3/"), QStringLiteral("z2z1 v7 1 0/") };
    std::vector<Record> records;
    for (int line = 0; line < 125; ++line) {
        Record r;
        r.t = LayerNote;
        r.note = true;
        r.x = 1000;
        r.w = 11000;
        r.h = 1200;
        QStringList voices;
        for (const QString& b : bar)
            voices << b + b + b + b;
        // The four voices, joined by CRLF, share one notation record, as the parts of one line.
        r.datap = voices.join(QStringLiteral("\r\n"));
        records.push_back(r);
    }
    // The conversion and the MIDI writing run once, before the timed loop; the loop only reads
    // these bytes.
    ScoreToMidi conv;
    conv.playSelection(records, {});
    return buildMidiFile(conv.song());
}

void BM_ImportFourTracks500Bars(benchmark::State& state)
{
    const QByteArray file = fourTracks();
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("data.dat"));
    writeEmptyDocument(empty);
    int records = 0;
    for (auto _ : state) {
        // A new empty document is made for each iteration with the timer paused, so every import
        // starts from an empty store.
        state.PauseTiming();
        Document doc(dir.path(), 0, empty);
        doc.createNew();
        doc.loaddata();
        state.ResumeTiming();
        auto tracks = ReadMidiFile(file, MidiImportSettings {});
        // All four tracks are chosen, so every voice the file was built from is imported.
        for (int i = 0; i < 4; ++i)
            (*tracks)[i].chosen = true;
        records = LoadMidiStr(doc, *tracks, MidiScoreLayout {});
    }
    state.counters["records"] = records;
}
BENCHMARK(BM_ImportFourTracks500Bars)->Unit(benchmark::kMillisecond);

void BM_ZhuanDiao800Bars(benchmark::State& state)
{
    const QString line = QStringLiteral("z1z2 z3z4 5 Z5/V5; z6 Tz5z4Vz3 2/q135w <4 4 3/z2z1 v7 1 0/\r\n"
                                        "*1 *5 *1 *5/*4 *1 *5 *5/*1 *3 *4 *5/*1 *5 *1 0/");
    // 200 copies of a two-voice line of four bars give 800 bars per voice.
    std::vector<QString> score(200, line);
    size_t size = 0;
    for (auto _ : state) {
        size = 0;
        for (const QString& text : score)
            size += ZhuanDiao(text, 3, 0, AccidentalPreference::Sharps)->size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["chars"] = double(size);
}
BENCHMARK(BM_ZhuanDiao800Bars)->Unit(benchmark::kMillisecond);

} // namespace
