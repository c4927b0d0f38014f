// Printing the 800-bar, 17-page song (bench/Song800.h) to a PDF printer, and opening the print window.
//  - BM_PrintAllPagesCached: every page sent to a PDF printer, each replayed from its draw lists
//    (pages the user has looked at).
//  - BM_PrintAllPagesCold: the same with no draw list yet: every page laid out for the printer.
//  - BM_OpenPrintWindow: the print window made and its preview of the first page drawn (cached).
//  - BM_OpenPrintWindowCold: the same with the first page laid out for the preview.

#include "bench/Song800.h"
#include "output/PlainPage.h"
#include "output/Printing.h"
#include "render/BarNumbers.h"
#include "render/DrawContext.h"
#include "shell/core/Language.h"
#include "shell/gui/FrmPrint.h"
#include "store/Document.h"
#include "store/EmptyDocument.h"
#include "store/ScoreText.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tunola;

namespace {

// Made once in main: registers the fonts found beside the binary, writes an empty document file
// into a temporary folder, and keeps the song text that load imports into each new Document.
struct Env {
    Env()
    {
        QDir fonts(tunola::test::binPath(u"/Fonts"));
        for (const QString& f : fonts.entryList({ QStringLiteral("*.ttf") }, QDir::Files))
            QFontDatabase::addApplicationFont(fonts.filePath(f));
        writeEmptyDocument(dir.filePath(QStringLiteral("data.dat")));
        text = bench::song800();
    }
    // Each benchmark passes its own counter values (1, from 100 up, from 1000 up) to the Document
    // constructor. Bars are counted after the import, so pageCount is known when the document is
    // returned.
    std::unique_ptr<Document> load(int counter)
    {
        auto doc = std::make_unique<Document>(dir.path(), counter, dir.filePath(QStringLiteral("data.dat")));
        doc->createNew();
        TXTToDB(*doc, text, false);
        CountBar(*doc);
        return doc;
    }
    // Each call gives a new A4 PDF printer at high resolution; all of them write to the same
    // printed.pdf.
    std::unique_ptr<QPrinter> printer()
    {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
        p->setPageSize(QPageSize(QPageSize::A4));
        return p;
    }
    QTemporaryDir dir;
    QString text;
};

// Set by main only while the Env it owns is alive; env() dereferences it without a check.
Env* g_env = nullptr;
Env& env() { return *g_env; }

// The lambda holds doc by reference, so the drawer must not outlive the document. It reports
// whether drawPagePlain succeeded.
PrintPageDrawer drawer(Document& doc)
{
    return [&doc](DrawContext& dc, int page) { return drawPagePlain(dc, doc, page).ok; };
}

// Page indices 0 to pageCount − 1: 17 pages give 0..16.
QList<int> allPages(Document& doc)
{
    QList<int> pages;
    for (int p = 0; p < doc.pageCount(); ++p)
        pages << p;
    return pages;
}

void BM_PrintAllPagesCached(benchmark::State& state)
{
    std::unique_ptr<Document> doc = env().load(1);
    const QList<int> pages = allPages(*doc);
    DrawContext dc;
    {
        // An untimed print first lays out every page, so the timed prints replay the pages as the
        // header describes; the scope ends this printer before timing starts.
        auto warm = env().printer();
        printPages(*warm, dc, { doc->picw(), doc->pich() }, pages, {}, drawer(*doc));
    }
    for (auto _ : state) {
        auto printer = env().printer();
        if (!printPages(*printer, dc, { doc->picw(), doc->pich() }, pages, {}, drawer(*doc)).ok)
            state.SkipWithError("not printed");
    }
    state.counters["pages"] = pages.size();
}
BENCHMARK(BM_PrintAllPagesCached)->Unit(benchmark::kMillisecond);

void BM_PrintAllPagesCold(benchmark::State& state)
{
    // Counters from 100 up give each iteration a new document. The document, page list, printer
    // and context are made with timing paused, so only printPages is timed.
    int counter = 100;
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Document> doc = env().load(counter++);
        const QList<int> list = allPages(*doc);
        pages = list.size();
        auto printer = env().printer();
        DrawContext dc;
        state.ResumeTiming();
        if (!printPages(*printer, dc, { doc->picw(), doc->pich() }, list, {}, drawer(*doc)).ok)
            state.SkipWithError("not printed");
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrintAllPagesCold)->Unit(benchmark::kMillisecond);

// When cold, the document is reloaded before each iteration with timing paused, so the window's
// preview must lay out the first page. Otherwise one document serves every iteration.
void openWindow(benchmark::State& state, bool cold)
{
    Language lang;
    int counter = 1000;
    std::unique_ptr<Document> doc = env().load(counter++);
    auto printer = env().printer();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            doc = env().load(counter++);
            state.ResumeTiming();
        }
        PrintSource source;
        source.pageCount = doc->pageCount();
        source.page = { doc->picw(), doc->pich() };
        source.drawPage = drawer(*doc);
        // Making the window draws its preview; previewedPage is read so that the work is kept.
        FrmPrint window(*printer, source, lang, QString());
        benchmark::DoNotOptimize(window.previewedPage());
    }
}

void BM_OpenPrintWindow(benchmark::State& state) { openWindow(state, false); }
BENCHMARK(BM_OpenPrintWindow)->Unit(benchmark::kMillisecond);

void BM_OpenPrintWindowCold(benchmark::State& state) { openWindow(state, true); }
BENCHMARK(BM_OpenPrintWindowCold)->Unit(benchmark::kMillisecond);

} // namespace

// The offscreen platform is set before the application is made, so no display is needed. The Env
// is created after the application, and since locals end in reverse order, it is destroyed first.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto e = std::make_unique<Env>();
    g_env = e.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_env = nullptr;
    return 0;
}
