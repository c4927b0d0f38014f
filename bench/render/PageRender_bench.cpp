// Page drawing: an 800-bar song with one syllable under every note, 48 bars a page (17 pages).
//  - BM_ExportPdf800Bars: the whole export: score text read into a document, bars counted, every
//    page laid out and written to a PDF.
//  - BM_PageRedrawCached: one page drawn again from its draw lists.
//  - BM_PageColdLayout: the same page with its draw lists emptied first.
//  - BM_PageRedrawCachedNoPaint: the cached redraw with nothing painted (the store's share).
//  - BM_CliPdf800Bars, BM_CliStart: the same export by the command-line program, and its start alone.
//  - BM_ExportPdfLines/N: the same export for N lines (200: 17 pages, 3600: 300 pages); the time per
//    page must stay flat as the page count grows.
//  - BM_Open300Pages: opening the saved 300-page document as the window does: conversion (with its
//    check of the file) and the bar counts of every page.

#include "bench/Song800.h"
#include "output/PageExport.h"
#include "render/BarNumbers.h"
#include "render/DrawContext.h"
#include "render/PageRender.h"
#include "render/PainterCanvas.h"
#include "store/Document.h"
#include "store/EmptyDocument.h"
#include "store/ScoreText.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tunola;

namespace {

struct Env {
    Env()
    {
        QDir fonts(tunola::test::binPath(u"/Fonts"));
        for (const QString& f : fonts.entryList({ QStringLiteral("*.ttf") }, QDir::Files))
            QFontDatabase::addApplicationFont(fonts.filePath(f));
        writeEmptyDocument(dir.filePath(QStringLiteral("data.dat")));
        text = bench::song(200);
    }
    std::unique_ptr<Document> load(int counter) { return load(counter, text); }
    std::unique_ptr<Document> load(int counter, const QString& score)
    {
        auto doc = std::make_unique<Document>(dir.path(), counter, dir.filePath(QStringLiteral("data.dat")));
        doc->createNew();
        TXTToDB(*doc, score, false);
        CountBar(*doc);
        return doc;
    }
    QTemporaryDir dir;
    QString text;
};

// Owned by main, so that it ends before the application and Qt's own globals do.
Env* g_env = nullptr;

Env& env() { return *g_env; }

void BM_ExportPdf800Bars(benchmark::State& state)
{
    Env& e = env();
    int counter = 100;
    int pages = 0;
    for (auto _ : state) {
        std::unique_ptr<Document> doc = e.load(counter++);
        DrawContext dc;
        dc.settings = doc->settings();
        pages = doc->pageCount();
        const bool ok = savePdf(e.dir.filePath(QStringLiteral("song.pdf")), dc,
            PageSize { doc->picw(), doc->pich() }, pages, [&](DrawContext& c, int page) {
                PageView view;
                view.page = page;
                printdata(*doc, c, view);
            });
        if (!ok)
            state.SkipWithError("PDF not written");
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ExportPdf800Bars)->Unit(benchmark::kMillisecond);

void BM_ExportPdfLines(benchmark::State& state)
{
    Env& e = env();
    const QString score = bench::song(int(state.range(0)));
    int counter = 1000;
    int pages = 0;
    for (auto _ : state) {
        std::unique_ptr<Document> doc = e.load(counter++, score);
        DrawContext dc;
        dc.settings = doc->settings();
        pages = doc->pageCount();
        const bool ok = savePdf(e.dir.filePath(QStringLiteral("lines.pdf")), dc,
            PageSize { doc->picw(), doc->pich() }, pages, [&](DrawContext& c, int page) {
                PageView view;
                view.page = page;
                printdata(*doc, c, view);
            });
        if (!ok)
            state.SkipWithError("PDF not written");
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ExportPdfLines)->Arg(200)->Arg(3600)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Open300Pages(benchmark::State& state)
{
    Env& e = env();
    const QString saved = e.dir.filePath(QStringLiteral("pages300.lfx"));
    {
        std::unique_ptr<Document> doc = e.load(2000, bench::song(3600));
        if (!doc->save(saved)) {
            state.SkipWithError("cannot save the document");
            return;
        }
    }
    int counter = 2001;
    int pages = 0;
    for (auto _ : state) {
        Document doc(e.dir.path(), counter++, e.dir.filePath(QStringLiteral("data.dat")));
        if (!doc.openFile(saved)) {
            state.SkipWithError("cannot open the document");
            break;
        }
        CountBar(doc);
        pages = doc.pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_Open300Pages)->Unit(benchmark::kMillisecond);

struct Screen {
    Screen(const Document& doc)
        : image(int(doc.picw() / 15) + 1, int(doc.pich() / 15) + 1, QImage::Format_ARGB32_Premultiplied)
        , painter(&image)
        , canvas(painter)
    {
        dc.setScreen(&canvas);
        dc.settings = doc.settings();
        view.page = 3;
        view.direct = &painter;
    }
    QImage image;
    QPainter painter;
    PainterCanvas canvas;
    DrawContext dc;
    PageView view;
};

void BM_PageRedrawCached(benchmark::State& state)
{
    std::unique_ptr<Document> doc = env().load(1);
    Screen s(*doc);
    printdata(*doc, s.dc, s.view);
    for (auto _ : state) {
        const PageResult r = printdata(*doc, s.dc, s.view);
        if (r.laidOut != 0)
            state.SkipWithError("page was laid out again");
    }
}
BENCHMARK(BM_PageRedrawCached)->Unit(benchmark::kMillisecond);

void BM_PageColdLayout(benchmark::State& state)
{
    std::unique_ptr<Document> doc = env().load(2);
    Screen s(*doc);
    for (auto _ : state) {
        doc->ClearNotePart(s.view.page);
        const PageResult r = printdata(*doc, s.dc, s.view);
        if (r.laidOut == 0)
            state.SkipWithError("nothing was laid out");
    }
}
BENCHMARK(BM_PageColdLayout)->Unit(benchmark::kMillisecond);

} // namespace

namespace {
// The store's share of a cached redraw: the same walk with nothing painted.
void BM_PageRedrawCachedNoPaint(benchmark::State& state)
{
    std::unique_ptr<Document> doc = env().load(3);
    DrawContext dc;
    dc.settings = doc->settings();
    PageView view;
    view.page = 3;
    printdata(*doc, dc, view);
    for (auto _ : state)
        printdata(*doc, dc, view);
}
BENCHMARK(BM_PageRedrawCachedNoPaint)->Unit(benchmark::kMillisecond);
}

// The whole command-line process: `tunola -o song.pdf song.txt`, and `tunola --version` for the
// cost of starting the process alone. The export's own work is the difference.
void runCli(benchmark::State& state, const QStringList& args)
{
    const QString program = tunola::test::binPath(u"/tunola");
    if (!QFileInfo::exists(program)) {
        state.SkipWithError("the tunola program is not built");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            state.SkipWithError("the command failed");
            break;
        }
    }
}

void BM_CliStart(benchmark::State& state) { runCli(state, { QStringLiteral("--version") }); }
BENCHMARK(BM_CliStart)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliPdf800Bars(benchmark::State& state)
{
    const QString in = env().dir.filePath(QStringLiteral("song800.txt"));
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(env().text.toUtf8()) < 0) {
        state.SkipWithError("cannot write the score text");
        return;
    }
    f.close();
    runCli(state, { QStringLiteral("-o"), env().dir.filePath(QStringLiteral("cli.pdf")), in });
}
BENCHMARK(BM_CliPdf800Bars)->Unit(benchmark::kMillisecond)->UseRealTime();

// The application must outlive everything drawn and end before static destruction.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    auto e = std::make_unique<Env>();
    g_env = e.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_env = nullptr;
    return 0;
}
