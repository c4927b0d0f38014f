#include "PageTestSupport.h"
#include "render/BarNumbers.h"
#include "render/PageRender.h"
#include "store/ScoreText.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QFileInfo>

namespace tunola::test {
namespace {

    struct Drawn {
        QImage image;
        PageResult result;
    };

    Drawn drawPage(Document& doc, int page, bool frame)
    {
        Page surface(int(doc.picw() / 15) + 1, int(doc.pich() / 15) + 1);
        surface.dc.settings = doc.settings();
        PageView view;
        view.page = page;
        view.showFrame = frame;
        view.direct = surface.painter.get();
        Drawn d;
        d.result = printdata(doc, surface.dc, view);
        d.image = surface.finish();
        return d;
    }

    // Every page of every example score draws without an error, and its redraw from the draw-list
    // cache is the same picture as its first layout. With TUNOLA_PAGES_PNG set to a folder the pages
    // are also written there for looking at.
    TEST(PageExamples, EveryPageDrawsAndReplaysTheSame)
    {
        QDir examples(tunola::test::sourcePath(u"/examples"));
        const QStringList files = examples.entryList({ QStringLiteral("*.txt") });
        ASSERT_FALSE(files.isEmpty());
        const QString out = qEnvironmentVariable("TUNOLA_PAGES_PNG");
        for (const QString& name : files) {
            SCOPED_TRACE(name.toStdString());
            QFile f(examples.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            PageDocument d;
            const ImportResult imported = TXTToDB(*d.doc, QString::fromUtf8(f.readAll()), false);
            ASSERT_TRUE(imported.ok) << imported.message.toStdString();
            ASSERT_TRUE(CountBar(*d.doc));
            const int pages = d.doc->pageCount();
            int bars = 0;
            for (int p = 0; p < pages; ++p) {
                const Drawn first = drawPage(*d.doc, p, false);
                EXPECT_TRUE(first.result.ok) << "page " << p << ": " << first.result.error.toStdString();
                EXPECT_GT(first.result.laidOut, 0) << "page " << p;
                EXPECT_EQ(first.result.firstBar, bars + 1) << "page " << p;
                bars += first.result.bars;
                EXPECT_GT(inkPixels(first.image), 1000) << "page " << p;
                const Drawn again = drawPage(*d.doc, p, false);
                EXPECT_EQ(again.result.laidOut, 0) << "page " << p;
                // The draw list keeps seven significant digits, so edges may shade a little differently;
                // a mark that moved or went missing changes pixels far more.
                int worst = 0;
                for (int y = 0; y < first.image.height(); ++y)
                    for (int x = 0; x < first.image.width(); ++x)
                        worst = std::max(
                            worst, std::abs(qGray(first.image.pixel(x, y)) - qGray(again.image.pixel(x, y))));
                EXPECT_LT(worst, 48) << "page " << p << " differs when replayed";
                if (!out.isEmpty())
                    drawPage(*d.doc, p, true)
                        .image.save(
                            QStringLiteral("%1/%2-p%3.png").arg(out, QFileInfo(name).baseName()).arg(p + 1));
            }
        }
    }

    TEST(PageExamples, MultiPageScoresNumberTheirPagesAndBars)
    {
        QFile f(tunola::test::sourcePath(u"/examples/pages-spring-mountain-song.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        PageDocument d;
        ASSERT_TRUE(TXTToDB(*d.doc, QString::fromUtf8(f.readAll()), false).ok);
        ASSERT_TRUE(CountBar(*d.doc));
        ASSERT_GE(d.doc->pageCount(), 3);
        // Twenty lines of four bars, seven of them on the first page.
        EXPECT_EQ(d.doc->GetCurBars(1).barsBefore, 28);
        EXPECT_EQ(d.doc->GetCurBars(d.doc->pageCount()).barsBefore, 80);
        const Drawn second = drawPage(*d.doc, 1, false);
        EXPECT_EQ(second.result.firstBar, 29);
    }

} // namespace
} // namespace tunola::test
