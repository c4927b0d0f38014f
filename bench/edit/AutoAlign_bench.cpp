// Automatic layout of the 800-bar song of the page benchmarks (200 four-bar lines with lyrics, 17
// pages), every page drawn once before (draw lists filled):
//  - BM_AutoAlignAllPagesAndRedraw: "AutoAlign..." over all pages (undo snapshot, 400 lines moved in
//    one transaction, bar counts rebuilt where lines changed pages), then the current page drawn.
//    The distances alternate between two sets so that every run moves every line.
//  - BM_AutoAlignCurrentPageAndRedraw: the same for the current page alone.

#include "bench/Song800.h"
#include "edit/AlignCommands.h"
#include "edit/EditContext.h"
#include "render/BarNumbers.h"
#include "render/DrawContext.h"
#include "render/PageRender.h"
#include "render/PainterCanvas.h"
#include "store/Document.h"
#include "store/EmptyDocument.h"
#include "store/ScoreText.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tunola;

namespace {

struct Song {
    explicit Song(int counter)
    {
        QDir fonts(tunola::test::binPath(u"/Fonts"));
        for (const QString& f : fonts.entryList({ QStringLiteral("*.ttf") }, QDir::Files))
            QFontDatabase::addApplicationFont(fonts.filePath(f));
        writeEmptyDocument(dir.filePath(QStringLiteral("data.dat")));
        doc = std::make_unique<Document>(dir.path(), counter, dir.filePath(QStringLiteral("data.dat")));
        doc->createNew();
        TXTToDB(*doc, bench::song800(), false);
        CountBar(*doc);
        doc->loaddata();
        image = QImage(
            int(doc->picw() / 15) + 1, int(doc->pich() / 15) + 1, QImage::Format_ARGB32_Premultiplied);
        painter = std::make_unique<QPainter>(&image);
        canvas = std::make_unique<PainterCanvas>(*painter);
        dc.setScreen(canvas.get());
        dc.settings = doc->settings();
        view.direct = painter.get();
        pages = doc->pageCount();
        for (int p = 0; p < pages; ++p)
            draw(p);
        doc->CurPage = 3;
        ctx = std::make_unique<EditContext>(dir.path(), counter);
        ctx->setSystemFont(QStringLiteral("DejaVu Sans"));
    }
    PageResult draw(int page)
    {
        view.page = page;
        return printdata(*doc, dc, view);
    }
    QTemporaryDir dir;
    std::unique_ptr<Document> doc;
    QImage image;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<PainterCanvas> canvas;
    DrawContext dc;
    PageView view;
    std::unique_ptr<EditContext> ctx;
    int pages = 0;
};

void run(benchmark::State& state, bool onlyCurPage)
{
    Song s(onlyCurPage ? 2 : 1);
    const auto [left, right] = frameEdges(*s.doc);
    AutoAlignSettings settings[2];
    for (int i = 0; i < 2; ++i) {
        settings[i].width = right - left;
        settings[i].distance = { 150.0 + i * 50, 100, 300, 600.0 + i * 100 };
        settings[i].onlyCurPage = onlyCurPage;
    }
    int turn = 0;
    int moved = 0, laidOut = 0;
    for (auto _ : state) {
        const EditResult r = AutoAlign(*s.doc, *s.ctx, settings[++turn % 2]);
        if (!r.ok || !r.changed)
            state.SkipWithError("nothing laid out");
        moved = int(r.emptied.size());
        laidOut = s.draw(s.doc->CurPage).laidOut;
    }
    state.counters["lines moved"] = moved;
    state.counters["laid out"] = laidOut;
    state.counters["pages"] = s.doc->pageCount();
}

void BM_AutoAlignAllPagesAndRedraw(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_AutoAlignAllPagesAndRedraw)->Unit(benchmark::kMillisecond);

void BM_AutoAlignCurrentPageAndRedraw(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_AutoAlignCurrentPageAndRedraw)->Unit(benchmark::kMillisecond);

} // namespace

// The application must outlive everything drawn and end before static destruction.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
