// Laying out note records (walk, widths, spacing and drawing through the recording canvas, as the
// page renderer does for a record without a draw list).
//  - BM_TimeWalkDense: the walk alone over a dense line (4 voices, 16 bars).
//  - BM_LayoutDenseLine: txttopic on that line.
//  - BM_LayoutPage12Lines: a page of 12 melody lines of 4 bars, each with two verses of lyrics and
//    "WordAutoWidth" on; time per page (divide by 12 for the time per record).

#include "render/DrawContext.h"
#include "render/JianPuLine.h"
#include "render/TimeWalk.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tunola;

namespace {

void ensureApp()
{
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = { name, nullptr };
        // Never destroyed: it must outlive every benchmark, and Qt crashes when it is destroyed
        // during static destruction.
        auto a = std::make_unique<QGuiApplication>(argc, argv);
        QDir fonts(tunola::test::binPath(u"/Fonts"));
        for (const QString& f : fonts.entryList({ QStringLiteral("*.ttf") }))
            QFontDatabase::addApplicationFont(fonts.filePath(f));
        return a.release();
    }();
    (void)app;
}

Record noteRecord(const QString& text, double y)
{
    Record r;
    r.t = LayerNote;
    r.note = true;
    r.x = 1200;
    r.y = y;
    r.w = 10700;
    r.h = y + 700;
    r.fn = QStringLiteral("LFMFont");
    r.fs = 16;
    r.datap = text;
    return r;
}

QString denseText()
{
    const QStringList bars = {
        QStringLiteral("z1z2x3x4x5x6 z7z81 x82x81x7x6 Tz5z4Vz3 /"),
        QStringLiteral("q135w z6z5 Zx4x3x2x1V 2; z3 /"),
        QStringLiteral("*5 z*6z*7 1 Q2 : R/"),
        QStringLiteral("v5v6b7b1 <4 >7 z81z82 x83x82x81x7 /"),
    };
    QStringList voices;
    for (int v = 0; v < 4; ++v) {
        QString line;
        for (int b = 0; b < 16; ++b)
            line += bars[(b + v) % bars.size()];
        voices << line;
    }
    return voices.join(QStringLiteral("\r\n"));
}

void BM_TimeWalkDense(benchmark::State& state)
{
    const QString text = denseText();
    for (auto _ : state)
        benchmark::DoNotOptimize(walkNoteText(text));
}
BENCHMARK(BM_TimeWalkDense)->Unit(benchmark::kMicrosecond);

void BM_LayoutDenseLine(benchmark::State& state)
{
    ensureApp();
    Record r = noteRecord(denseText(), 1440);
    DrawContext dc;
    for (auto _ : state) {
        dc.startRecording();
        LineResult res = txttopic(dc, r, {});
        benchmark::DoNotOptimize(res);
        benchmark::DoNotOptimize(dc.stopRecording());
    }
}
BENCHMARK(BM_LayoutDenseLine)->Unit(benchmark::kMillisecond);

void BM_LayoutPage12Lines(benchmark::State& state)
{
    ensureApp();
    const QStringList melodies = {
        QStringLiteral("1 1 5 5 /6 6 5 : /4 4 3 3 /2 2 1 : /"),
        QStringLiteral("3 z3z5 /Zz6Vz81 Zz81Vz6 /5 Zz5Vz6 /5 : /"),
        QStringLiteral("5 z3z5 81 : /6 z81z6 5 : /z5z6z5z3 z2z3 5 /1 : : 0 /"),
    };
    const QString verses
        = QStringLiteral("Twin- kle twin- kle lit- tle star / how I won- der what you are /\r\n"
                         "When the blaz- ing sun is gone / when he noth- ing shines up- on /");
    std::vector<Record> page;
    for (int i = 0; i < 12; ++i) {
        double y = 1400 + i * 1250;
        page.push_back(noteRecord(melodies[i % melodies.size()], y));
        Record words;
        words.t = LayerWord;
        words.x = 1200;
        words.y = y + 700;
        words.w = 10700;
        words.h = y + 1200;
        words.fn = QStringLiteral("DejaVu Sans");
        words.fs = 11;
        words.datap = verses;
        page.push_back(words);
    }
    DrawContext dc;
    dc.settings.wordAutoWidth = true;
    for (auto _ : state) {
        for (size_t i = 0; i < page.size(); i += 2) {
            LineEnv env;
            env.following = { &page[i + 1] };
            dc.startRecording();
            LineResult res = txttopic(dc, page[i], env);
            benchmark::DoNotOptimize(res);
            benchmark::DoNotOptimize(dc.stopRecording());
        }
    }
    state.counters["records"] = 12;
}
BENCHMARK(BM_LayoutPage12Lines)->Unit(benchmark::kMillisecond);

} // namespace
