// Editing on the 800-bar song of the page benchmarks (200 four-bar lines with lyrics, 17 pages):
//  - BM_CommitLineAndRedraw: one changed line of a full page committed from the inline editor, then
//    the page drawn again (that line laid out, the rest replayed from their draw lists).
//  - BM_UndoSnapshot: the snapshot every change takes, of the whole store with every page's draw
//    lists filled.
//  - BM_UndoRestoreAndRedraw: an undo from the newest state (its snapshot, the restore), the
//    document read again as after opening, and the page drawn.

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

// The same song as the page benchmarks: 200 lines of four 4/4 bars, twelve lines a page.
QString song800()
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
    for (int line = 0; line < 200; ++line) {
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
        QDir fonts(QStringLiteral(TUNOLA_BIN_DIR "/Fonts"));
        for (const QString& f : fonts.entryList({ QStringLiteral("*.ttf") }, QDir::Files))
            QFontDatabase::addApplicationFont(fonts.filePath(f));
        writeEmptyDocument(dir.filePath(QStringLiteral("data.dat")));
        doc = std::make_unique<Document>(dir.path(), counter, dir.filePath(QStringLiteral("data.dat")));
        doc->createNew();
        TXTToDB(*doc, song800(), false);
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
