/*
 * Checks the page exports. renderPageImage draws a page through a drawer into an image sized by
 * the page and the zoom, SaveImageFile writes that image in the type its extension names, and
 * savePageSvg and savePdf write vector files. The sample page from SamplePage supplies the content
 * throughout. The PDF is checked by its structure and, when pdftoppm is installed, by rasterising
 * each page and comparing where the ink lies against the page picture.
 */
#include "output/PageExport.h"
#include "output/PictureModule.h"
#include "render/Primitives.h"
#include "support/TestPaths.h"
#include "tests/render/DrawTestSupport.h"
#include "tests/render/SamplePage.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace tunola;

namespace {

// At 15 twips per pixel, 7500 × 4800 twips gives 500 × 320 pixels.
const PageSize kPage { 7500, 4800 }; // 500 x 320 px

PageDrawer sampleDrawer()
{
    auto sample = tunola::test::samplePage();
    // The lambda holds its own copy of the sample, so the drawer stays usable after this function
    // returns.
    return [sample](DrawContext& dc) { tunola::test::drawSample(dc, sample); };
}

} // namespace

TEST(SaveImageFile, WritesEachPictureTypeByItsExtension)
{
    QTemporaryDir dir;
    PictureModule pictures(tunola::test::binPath());
    DrawContext dc;
    const QImage page = renderPageImage(dc, kPage, sampleDrawer());
    ASSERT_EQ(page.size(), QSize(500, 320));
    const struct {
        const char* ext;
        const char* format;
    } cases[] = { { ".bmp", "bmp" }, { ".jpg", "jpeg" }, { ".png", "png" }, { ".gif", "gif" } };
    for (const auto& c : cases) {
        const QString file = dir.filePath(QStringLiteral("page") + QLatin1String(c.ext));
        // The last argument is passed the same way for every type, so only the extension changes
        // between the cases.
        ASSERT_TRUE(SaveImageFile(page, file, QLatin1String(c.ext), pictures, 80)) << c.ext;
        QImageReader reader(file);
        EXPECT_EQ(reader.format(), QByteArray(c.format)) << c.ext;
        const QImage back = reader.read();
        EXPECT_EQ(back.size(), page.size()) << c.ext;
        // JPEG is lossy and is left out. For the other types, the sample pixel at (21,80) must
        // come back equally dark or light.
        if (QByteArray(c.format) != "jpeg") // lossless types keep black ink black
            EXPECT_EQ(
                QColor(back.pixel(21, 80)).lightness() < 64, QColor(page.pixel(21, 80)).lightness() < 64);
    }
    // The type decides, not the rest of the name.
    const QString odd = dir.filePath(QStringLiteral("picture.png.tmp"));
    // The file name ends in .tmp, but the ".gif" argument alone picks the format.
    ASSERT_TRUE(SaveImageFile(page, odd, QStringLiteral(".gif"), pictures, 80));
    EXPECT_EQ(QImageReader(odd).format(), QByteArray("gif"));
    // Files get the usual permissions, readable by others under a usual umask.
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(odd).constData(), &st), 0);
    // umask can only be read by setting it, so it is set to 0 and then put back at once. With a
    // mask of 022 the file is expected as 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    // Anything else writes nothing.
    EXPECT_FALSE(
        SaveImageFile(page, dir.filePath(QStringLiteral("x.tif")), QStringLiteral(".tif"), pictures, 80));
    // An unsupported type makes the call fail without leaving a file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.tif"))));
}

TEST(RenderPageImage, FollowsTheZoomAndDrawsSlursThick)
{
    DrawContext dc;
    dc.zoomX = dc.zoomY = 1.5;
    dc.thinCurves = true;
    auto slur = [](DrawContext& dc) {
        dc.centreX = dc.centreY = 0;
        DrawBezier(dc, 300, 1500, 1500, 300, 2700, 1500, 0);
    };
    const QImage zoomed = renderPageImage(dc, kPage, slur);
    // A zoom of 1.5 turns the 500 × 320 page into 750 × 480 pixels.
    EXPECT_EQ(zoomed.size(), QSize(750, 480));
    // renderPageImage changes thinCurves while it draws and restores it afterwards, but it does
    // not reset the zoom the way SaveEMF does.
    EXPECT_TRUE(dc.thinCurves) << "the switch is given back";
    EXPECT_EQ(dc.zoomX, 1.5) << "a picture export keeps the zoom";

    // A crescent holds more ink than the thin stroke of the same curve.
    DrawContext thick, thin;
    const QImage a = renderPageImage(thick, kPage, slur);
    // b is drawn directly through a painter with thin curves. It serves as the thin-stroke
    // reference to compare against.
    QImage b(a.size(), QImage::Format_ARGB32_Premultiplied);
    b.fill(Qt::white);
    {
        QPainter p(&b);
        PainterCanvas canvas(p);
        thin.setScreen(&canvas);
        thin.thinCurves = true;
        slur(thin);
    }
    // Rendering through a context that asks for thin curves still gives exactly the thick image.
    EXPECT_EQ(a, renderPageImage(thin, kPage, slur)) << "pictures never use the thin form";
    EXPECT_GT(tunola::test::inkPixels(a), tunola::test::inkPixels(b));
}

TEST(SavePageSvg, HasPathsAndNoFontDependentText)
{
    QTemporaryDir dir;
    PictureModule pictures(tunola::test::binPath());
    DrawContext dc;
    const QString file = dir.filePath(QStringLiteral("page.svg"));
    ASSERT_TRUE(savePageSvg(file, dc, kPage, sampleDrawer(), pictures));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray svg = f.readAll();
    EXPECT_TRUE(svg.contains("<path"));
    EXPECT_FALSE(svg.contains("<text"));
}

TEST(SavePdf, OnePdfPagePerScorePage)
{
    QTemporaryDir dir;
    DrawContext dc;
    const QString file = dir.filePath(QStringLiteral("score.pdf"));
    int drawn = 0;
    auto sample = tunola::test::samplePage();
    ASSERT_TRUE(savePdf(
        file, dc, kPage, 3,
        [&](DrawContext& dc, int page) {
            ++drawn;
            // Pages are numbered from 0 and drawn in order, so the nth call receives n − 1.
            EXPECT_EQ(page, drawn - 1);
            tunola::test::drawSample(dc, sample);
        },
        QStringLiteral("Evening Hymn")));
    EXPECT_EQ(drawn, 3);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // Each pattern ends in a newline, a return or a space, so "/Type /Pages" is not counted.
    // Exactly three page objects must appear.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 3);
    // Texts go in as text with the font embedded (a glyph stored once), not as outlines.
    EXPECT_TRUE(pdf.contains("/FontFile2"));
    // The score's title is the document's title in readers (metadata strings are UTF-16).
    QByteArray title = QByteArray("\xFE\xFF");
    for (QChar c : QStringLiteral("Evening Hymn"))
        title += char(c.unicode() >> 8), title += char(c.unicode() & 0xff);
    EXPECT_TRUE(pdf.contains(title));
}

// What a PDF page shows is the page's picture: texts held back and drawn a font at a time, shapes
// mapped into the writer's transform, all land where the picture has them, on every page.
TEST(SavePdf, PagesShowWhatThePictureShows)
{
    const QString raster = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (raster.isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    QTemporaryDir dir;
    DrawContext dc;
    const QString file = dir.filePath(QStringLiteral("score.pdf"));
    auto sample = tunola::test::samplePage();
    ASSERT_TRUE(
        savePdf(file, dc, kPage, 2, [&](DrawContext& dc, int) { tunola::test::drawSample(dc, sample); }));
    DrawContext pictureDc;
    const QImage picture
        = renderPageImage(pictureDc, kPage, sampleDrawer()).convertToFormat(QImage::Format_Grayscale8);
    for (int page : { 1, 2 }) {
        const QString stem = dir.filePath(QStringLiteral("page%1").arg(page));
        QProcess p;
        p.start(raster,
            { QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-f"), QString::number(page),
                QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"),
                QStringLiteral("-gray"), QStringLiteral("-png"), file, stem });
        // At 96 dpi, 1440 twips per inch becomes 15 twips per pixel, so the rasterised page
        // matches the picture's 500 × 320.
        ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << page;
        const QImage shown = QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_EQ(shown.size(), picture.size()) << page;
        // Edges are smoothed differently: ink counts as misplaced when the other image has none
        // within a pixel of it.
        auto inkNear = [](const QImage& img, int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int px = x + dx, py = y + dy;
                    // Counting a neighbour as ink below 192 is looser than the 96 used for ink
                    // itself. This absorbs the different smoothing of edges.
                    if (px >= 0 && py >= 0 && px < img.width() && py < img.height()
                        && img.constScanLine(py)[px] < 192)
                        return true;
                }
            return false;
        };
        int ink = 0, misplaced = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const bool a = picture.constScanLine(y)[x] < 96, b = shown.constScanLine(y)[x] < 96;
                ink += a;
                // A pixel counts as misplaced when either image has dark ink there and the other
                // has nothing near it.
                misplaced += (a && !inkNear(shown, x, y)) || (b && !inkNear(picture, x, y));
            }
        }
        ASSERT_GT(ink, 500);
        // Fewer than 0.5 % of the ink pixels may be misplaced; with 1000 ink pixels, that means at
        // most 4.
        EXPECT_LT(misplaced, ink / 200) << "page " << page << ": " << misplaced << " of " << ink;
    }
}
