// Draw-list costs: replaying a page's lists, and what recording adds to drawing.

#include "render/DrawContext.h"
#include "render/PainterCanvas.h"
#include "render/Replay.h"
#include "tests/render/SamplePage.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tunola;

namespace {

void ensureApp()
{
    static std::unique_ptr<QGuiApplication> app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = { name, nullptr };
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
}

// An A4 page at 96 dpi with about as much drawing as a full page of notation: 9 blocks of text
// lines, slurs, flat slurs, bars and a bar number each.
constexpr int kBlocks = 9;

std::vector<std::pair<tunola::test::SampleRecord, QString>> recordPage()
{
    DrawContext dc;
    dc.settings.showsBarCount = true;
    std::vector<std::pair<tunola::test::SampleRecord, QString>> out;
    for (const auto& r : tunola::test::samplePage(kBlocks)) {
        dc.recordAngle = r.angle;
        dc.centreX = r.centreX;
        dc.centreY = r.centreY;
        dc.startRecording();
        r.draw(dc);
        out.emplace_back(r, dc.stopRecording());
    }
    return out;
}

void BM_ReplayPage(benchmark::State& state)
{
    ensureApp();
    const auto page = recordPage();
    qsizetype chars = 0;
    for (const auto& p : page)
        chars += p.second.size();
    QImage image(794, 1123, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        DrawContext dc;
        dc.settings.showsBarCount = true;
        dc.setScreen(&canvas);
        for (const auto& [r, list] : page) {
            dc.recordAngle = r.angle;
            dc.centreX = r.centreX;
            dc.centreY = r.centreY;
            DrawStrItems(dc, list);
        }
    }
    state.counters["list_chars"] = double(chars);
}
BENCHMARK(BM_ReplayPage)->Unit(benchmark::kMillisecond);

// The same page drawn directly, drawn while recording, and only recorded (no target): the gap
// between the first two is what the recording canvas costs.
void drawPage(benchmark::State& state, bool record, bool target)
{
    ensureApp();
    const auto sample = tunola::test::samplePage(kBlocks);
    QImage image(794, 1123, QImage::Format_ARGB32_Premultiplied);
    DrawContext dc;
    dc.settings.showsBarCount = true;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        dc.setScreen(target ? &canvas : nullptr);
        for (const auto& r : sample) {
            dc.recordAngle = r.angle;
            dc.centreX = r.centreX;
            dc.centreY = r.centreY;
            if (record)
                dc.startRecording();
            r.draw(dc);
            if (record)
                benchmark::DoNotOptimize(dc.stopRecording());
        }
    }
}
void BM_DrawPagePlain(benchmark::State& state) { drawPage(state, false, true); }
void BM_DrawPageRecording(benchmark::State& state) { drawPage(state, true, true); }
void BM_RecordPageOnly(benchmark::State& state) { drawPage(state, true, false); }
BENCHMARK(BM_DrawPagePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPageRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordPageOnly)->Unit(benchmark::kMillisecond);

} // namespace
