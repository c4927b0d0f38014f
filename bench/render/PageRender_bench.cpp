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

#include "output/PageExport.h"
#include "render/BarNumbers.h"
#include "render/DrawContext.h"
#include "render/PageRender.h"
#include "render/PainterCanvas.h"
#include "store/Document.h"
#include "store/EmptyDocument.h"
#include "store/ScoreText.h"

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

QString piece(const char* tag, const QString& value)
{
    return QString::fromLatin1(tag) + u'(' + value + QStringLiteral(")=");
}

QString record(double x, double y, double w, double h, int t, int p, const QString& fn, int fs,
    const QString& datap, bool note)
{
    return piece("X", QString::number(x)) + piece("Y", QString::number(y)) + piece("W", QString::number(w))
        + piece("H", QString::number(h)) + piece("T", QString::number(t)) + piece("P", QString::number(p))
        + piece("FN", fn) + piece("FS", QString::number(fs)) + piece("FC", QStringLiteral("0"))
        + piece("FB", QStringLiteral("0")) + piece("FI", QStringLiteral("0")) + piece("BAK", QString())
        + piece("EXP", QStringLiteral("0,"))
        + piece("NOTE", note ? QStringLiteral("True") : QStringLiteral("False"))
        + piece("ANGLE", QStringLiteral("0")) + piece("ONLYID", QStringLiteral("0")) + piece("DATAP", datap);
}

// `lines` lines of four 4/4 bars, twelve lines a page, a lyric line under each.
QString song(int lines)
{
    QString sign;
    for (int i = 0; i < 42; ++i)
        sign += (i == 0 || i == 4 || i == 33 ? QStringLiteral("1") : QString()) + u'|';
    QString text = piece("NAME", QStringLiteral("Eight hundred bars")) + piece("JIEPAI", QStringLiteral("44"))
        + piece("DIAO", QStringLiteral("0")) + piece("SPEED", QStringLiteral("100"))
        + piece("COPYRIGHT", QString()) + piece("PICW", QStringLiteral("11907"))
        + piece("PICH", QStringLiteral("16839.9")) + piece("SIGN", sign)
        + piece("VER", QStringLiteral("6.2;")) + piece("NEXTONLYID", QStringLiteral("1"));
    const QString bars[] = { QStringLiteral("1 2 3 4"), QStringLiteral("5 z6z5 3 2"),
        QStringLiteral("1 *6 z*5z*6 1"), QStringLiteral("2 3 5 6") };
    const QString words = QStringLiteral("春风吹过山岗花开满坡燕子归来柳枝轻摆");
    for (int line = 0; line < lines; ++line) {
        const int page = line / 12;
        const double y = 900 + (line % 12) * 1280;
        QString notes, lyric;
        for (int b = 0; b < 4; ++b)
            notes += bars[(line + b) % 4] + QStringLiteral(" /");
        for (int n = 0, count = 0; n < notes.size(); ++n) {
            if (notes[n].isDigit())
                lyric += words[count++ % words.size()];
        }
        text += record(1300, y, 10600, y + 600, 1, page, QStringLiteral("LFMFont"), 16, notes, true);
        text += record(
            1300, y + 780, 10600, y + 1100, 2, page, QStringLiteral("DejaVu Sans"), 11, lyric, false);
    }
    return text;
}

struct Env {
    Env()
    {
        QDir fonts(QStringLiteral(TUNOLA_BIN_DIR "/Fonts"));
        for (const QString& f : fonts.entryList({ QStringLiteral("*.ttf") }, QDir::Files))
            QFontDatabase::addApplicationFont(fonts.filePath(f));
        writeEmptyDocument(dir.filePath(QStringLiteral("data.dat")));
        text = song(200);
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
    const QString score = song(int(state.range(0)));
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
        std::unique_ptr<Document> doc = e.load(2000, song(3600));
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
    const QString program = QStringLiteral(TUNOLA_BIN_DIR "/tunola");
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
