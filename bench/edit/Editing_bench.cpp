// Editing on the 800-bar song of the page benchmarks (200 four-bar lines with lyrics, 17 pages):
//  - BM_CommitLineAndRedraw: one changed line of a full page committed from the inline editor, then
//    the page drawn again (that line laid out, the rest replayed from their draw lists).
//  - BM_UndoSnapshot: the snapshot every change takes, of the whole store with every page's draw
//    lists filled.
//  - BM_UndoRestoreAndRedraw: an undo from the newest state (its snapshot, the restore), the
//    document read again as after opening, and the page drawn.

#include "bench/Song800.h"
#include "edit/EditContext.h"
#include "edit/RecordCommands.h"
#include "edit/UndoCommands.h"
#include "render/BarNumbers.h"
#include "render/DrawContext.h"
#include "render/PageRender.h"
#include "render/PainterCanvas.h"
#include "store/Document.h"
#include "store/EmptyDocument.h"
#include "store/ScoreText.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tunola;

namespace {

struct Screen {
    explicit Screen(const Document& doc)
        : image(int(doc.picw() / 15) + 1, int(doc.pich() / 15) + 1, QImage::Format_ARGB32_Premultiplied)
        , painter(&image)
        , canvas(painter)
    {
        dc.setScreen(&canvas);
        dc.settings = doc.settings();
        view.page = 3;
        view.direct = &painter;
    }
    PageResult draw(Document& doc) { return printdata(doc, dc, view); }
    QImage image;
    QPainter painter;
    PainterCanvas canvas;
    DrawContext dc;
    PageView view;
};

// A document with every page drawn once (draw lists filled) and its editing context.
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
        screen = std::make_unique<Screen>(*doc);
        for (int p = 0; p < doc->pageCount(); ++p) {
            screen->view.page = p;
            screen->draw(*doc);
        }
        screen->view.page = 3;
        doc->CurPage = 3;
        ctx = std::make_unique<EditContext>(dir.path(), counter);
        ctx->setSystemFont(QStringLiteral("DejaVu Sans"));
    }
    // The first notation line of the page shown.
    Record firstLine()
    {
        clsDB& db = doc->tempdata();
        db.select(Selection::noteLinesOnPage(3));
        return db.current();
    }
    QTemporaryDir dir;
    std::unique_ptr<Document> doc;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<EditContext> ctx;
};

void BM_CommitLineAndRedraw(benchmark::State& state)
{
    Song s(1);
    const Record line = s.firstLine();
    const QString texts[] = { line.datap, line.datap + QStringLiteral(" 5 5 6 -") };
    int turn = 0;
    int laidOut = 0;
    for (auto _ : state) {
        EditContext& ctx = *s.ctx;
        ctx.selection.clear();
        ctx.selection.add(SelectionEntry::fromRecord(line));
        EditRecord(*s.doc, ctx, 1e9);
        ctx.editor.text = texts[++turn % 2];
        const EditResult r = commitEditor(*s.doc, ctx);
        if (!r.ok)
            state.SkipWithError("commit failed");
        laidOut = s.screen->draw(*s.doc).laidOut;
    }
    state.counters["laid out"] = laidOut;
}
BENCHMARK(BM_CommitLineAndRedraw)->Unit(benchmark::kMillisecond);

void BM_UndoSnapshot(benchmark::State& state)
{
    Song s(2);
    for (auto _ : state) {
        if (!s.ctx->undo.save(*s.doc))
            state.SkipWithError("snapshot failed");
    }
    state.counters["MB"] = double(QFileInfo(s.doc->workingCopy()).size()) / 1e6;
}
BENCHMARK(BM_UndoSnapshot)->Unit(benchmark::kMillisecond);

void BM_UndoRestoreAndRedraw(benchmark::State& state)
{
    Song s(3);
    const Record line = s.firstLine();
    for (auto _ : state) {
        state.PauseTiming();
        EditContext& ctx = *s.ctx;
        ctx.selection.clear();
        ctx.selection.add(SelectionEntry::fromRecord(line));
        EditRecord(*s.doc, ctx, 1e9);
        ctx.editor.text = line.datap + QStringLiteral(" 1 -");
        commitEditor(*s.doc, ctx);
        s.screen->draw(*s.doc);
        state.ResumeTiming();
        const EditResult r = undoCommand(*s.doc, ctx);
        if (r.redraw != Redraw::Reload)
            state.SkipWithError("nothing undone");
        // What the window does with that answer: the document read again, then the page.
        s.doc->loaddata();
        CountBar(*s.doc);
        s.doc->CurPage = 3;
        s.screen->draw(*s.doc);
    }
}
BENCHMARK(BM_UndoRestoreAndRedraw)->Unit(benchmark::kMillisecond);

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
