// The selection on a busy page:
//  - BM_RubberBandShown: a rubber band over a page of 200 records, the records found selected and
//    the page picture shown with the selection outlines over it.
//  - BM_DragFrame: one mouse move while 50 selected records are dragged: the entries moved, the
//    page without them copied, the 50 replayed from their draw lists at their new places, the
//    outlines drawn.
//  - BM_CopyFullPage: Ctrl+C of every record of a full page of the 800-bar song: the buffer text and
//    the SVG and EMF pictures, the PNG offered (drawn only when a program asks for it).
//  - BM_CopyFullPagePngAsked: the same copy, then its PNG asked for, as a paste of it into a
//    program that takes only pictures does.

#include "bench/Song800.h"
#include "edit/ClipboardCopy.h"
#include "edit/CopyBuffer.h"
#include "edit/EditContext.h"
#include "edit/SelectionCommands.h"
#include "edit/SelectionGestures.h"
#include "edit/SelectionOverlay.h"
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

void addFonts()
{
    QDir fonts(tunola::test::binPath(u"/Fonts"));
    for (const QString& f : fonts.entryList({ QStringLiteral("*.ttf") }, QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(f));
}

// A document whose page `page` has been drawn once (draw lists filled), with its page picture.
struct Page {
    Page(const QString& scoreText, int page)
    {
        addFonts();
        writeEmptyDocument(dir.filePath(QStringLiteral("data.dat")));
        doc = std::make_unique<Document>(dir.path(), 1, dir.filePath(QStringLiteral("data.dat")));
        doc->createNew();
        TXTToDB(*doc, scoreText, false);
        CountBar(*doc);
        doc->loaddata();
        doc->CurPage = page;
        picture = QImage(
            int(doc->picw() / 15) + 1, int(doc->pich() / 15) + 1, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            PainterCanvas canvas(painter);
            dc.setScreen(&canvas);
            dc.settings = doc->settings();
            PageView view;
            view.page = page;
            printdata(*doc, dc, view);
            dc.setScreen(nullptr);
        }
        ctx = std::make_unique<EditContext>(dir.path(), 1);
    }
    QTemporaryDir dir;
    std::unique_ptr<Document> doc;
    std::unique_ptr<EditContext> ctx;
    DrawContext dc;
    QImage picture;
};

// 200 short texts in a 10 x 20 grid over the page.
QString twoHundredTexts()
{
    QString text = bench::piece("NAME", QStringLiteral("Busy"))
        + bench::piece("PICW", QStringLiteral("11906")) + bench::piece("PICH", QStringLiteral("16838"));
    for (int i = 0; i < 200; ++i) {
        const double x = 800 + (i % 10) * 1000, y = 1000 + (i / 10) * 700;
        text += bench::record(x, y, x + 900, y + 400, 0, 0, QStringLiteral("DejaVu Sans"), 11,
            QStringLiteral("word %1").arg(i), false);
    }
    return text;
}

void showSelection(QImage& screen, const QImage& page, const EditContext& ctx, int pageIndex)
{
    QPainter p(&screen);
    p.drawImage(0, 0, page);
    OverlayView view;
    view.page = pageIndex;
    DrawSelectionOverlay(p, ctx.selection, view);
}

void BM_RubberBandShown(benchmark::State& state)
{
    Page page(twoHundredTexts(), 0);
    QImage screen(page.picture.size(), page.picture.format());
    const QRectF band(0, 0, page.doc->picw(), page.doc->pich());
    int selected = 0;
    for (auto _ : state) {
        getselect(*page.doc, *page.ctx, band, BandModifier::None, nullptr);
        showSelection(screen, page.picture, *page.ctx, 0);
        selected = page.ctx->selection.count();
    }
    state.counters["selected"] = selected;
}
BENCHMARK(BM_RubberBandShown)->Unit(benchmark::kMillisecond);

void BM_DragFrame(benchmark::State& state)
{
    Page page(twoHundredTexts(), 0);
    QImage screen(page.picture.size(), page.picture.format());
    // The first five rows: 50 records.
    getselect(*page.doc, *page.ctx, QRectF(0, 0, page.doc->picw(), 1000 + 5 * 700 - 300), BandModifier::None,
        nullptr);
    const std::vector<Record> moving = selectedRecords(*page.doc, *page.ctx);
    OverlayView view;
    int step = 0;
    for (auto _ : state) {
        DragEntries(page.ctx->selection, kAllEdges, (++step % 2) ? 15 : -15, 15, true);
        QPainter p(&screen);
        p.drawImage(0, 0, page.picture);
        drawMovingRecords(p, page.dc, moving, page.ctx->selection, view);
        DrawSelectionOverlay(p, page.ctx->selection, view);
    }
    state.counters["moving"] = double(moving.size());
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMillisecond);

void BM_CopyFullPage(benchmark::State& state)
{
    Page page(bench::song800(), 3);
    selectAll(*page.doc, *page.ctx, LayerChoice::allLayers());
    CopyBuffer buffer;
    qsizetype bytes = 0;
    for (auto _ : state) {
        CopySelData(*page.doc, *page.ctx, buffer);
        const PictureFlavours pictures
            = selectionPictures(*page.doc, *page.ctx, page.dc, kDefaultLayers, page.dir.path());
        bytes = pictures.svg.size() + pictures.png.size() + pictures.emf.size() + buffer.text.size();
    }
    state.counters["records"] = page.ctx->selection.count();
    state.counters["KB"] = double(bytes) / 1024;
}
BENCHMARK(BM_CopyFullPage)->Unit(benchmark::kMillisecond);

void BM_CopyFullPagePngAsked(benchmark::State& state)
{
    Page page(bench::song800(), 3);
    selectAll(*page.doc, *page.ctx, LayerChoice::allLayers());
    CopyBuffer buffer;
    qsizetype bytes = 0;
    for (auto _ : state) {
        CopySelData(*page.doc, *page.ctx, buffer);
        const PictureFlavours pictures
            = selectionPictures(*page.doc, *page.ctx, page.dc, kDefaultLayers, page.dir.path());
        bytes = pictures.pngBytes().size();
    }
    state.counters["pngKB"] = double(bytes) / 1024;
}
BENCHMARK(BM_CopyFullPagePngAsked)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
