/*
 * Checks EnhMeta, the EMF writer. OpenMeta opens a file, the primitives draw into it while the
 * DrawContext targets the metafile, and CloseMeta or the destructor finishes it. Every test reads
 * the records back through emfRecords and passes the file to the external reader when that reader
 * is installed. The checks cover the header frame, slurs as single curve strokes, text as filled
 * outlines, pictures as DIBs laid on white and turned under a world transform, silence while the
 * writer is not open, and recording lists that do not depend on the target.
 */
#include "EmfTestSupport.h"
#include "output/EnhMeta.h"
#include "output/PageExport.h"
#include "render/Primitives.h"
#include "tests/render/DrawTestSupport.h"
#include "tests/render/SamplePage.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

using namespace tunola;
using tunola::test::countType;
using tunola::test::emfRecords;
using tunola::test::emfToSvg;

namespace {

// These are record type numbers from the EMF format: header, PolyBezier, end of file, FillPath,
// PolyBezierTo and StretchDIBits. Inside the tests, 84 is ExtTextOutW and 35 is SetWorldTransform.
constexpr uint32_t kHeader = 1, kPolyBezier = 2, kEof = 14, kFillPath = 62, kPolyBezierTo = 5, kDib = 81;
// Millimetres first, then pixels. That makes 25 hundredths of a millimetre per pixel in each
// direction.
const ReferenceDevice kScreen { 320, 240, 1280, 960 };

struct MetaFixture : ::testing::Test {
    QTemporaryDir dir;
    // The pictures are files the test makes: all may be read.
    const PictureAccess pictures = PictureAccess::everything();
    DrawContext dc;
    EnhMeta meta { kScreen };
    // Builds a file path inside the temporary folder, which is removed together with the fixture.
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Draws with the metafile as target between OpenMeta and CloseMeta.
    void draw(const QString& file, int w, int h, const std::function<void(DrawContext&)>& body)
    {
        // A failing ASSERT only returns from this helper, so when the open fails the body is never
        // run, and the test goes on without it.
        ASSERT_TRUE(meta.OpenMeta(file, 0, 0, w, h));
        dc.setPictureAccess(&pictures);
        dc.setMetafile(&meta);
        dc.setTarget(DrawTarget::Metafile);
        body(dc);
        // The target goes back to Screen before CloseMeta, so dc no longer draws into the writer
        // once the writer is closed.
        dc.setTarget(DrawTarget::Screen);
        ASSERT_TRUE(meta.CloseMeta());
    }
};

} // namespace

TEST_F(MetaFixture, FrameIsThePageInHundredthsOfAMillimetre)
{
    // A 12000 x 16000 twip page at 15 twips per pixel is 800 x 1067 pixels, whatever the zoom.
    dc.zoomX = dc.zoomY = 1.5;
    ASSERT_TRUE(SaveEMF(path("page.emf"), dc, meta, { 12000, 16000 }, [](DrawContext&) {}));
    // SaveEMF leaves the zoom at 1, so the file is always written at 100 %, whatever zoom came in.
    EXPECT_EQ(dc.zoomX, 1);
    EXPECT_EQ(meta.metawidth(), 20000); // 800 px on a 320 mm / 1280 px screen
    EXPECT_EQ(meta.metaheight(), 26675); // 1067 px on a 240 mm / 960 px screen
    const auto records = emfRecords(path("page.emf"));
    ASSERT_FALSE(records.empty());
    // The body omits type and size, so every header field sits 8 bytes before its place in the
    // record. The bounds take the first 16 bytes, and the frame rectangle follows them.
    const QByteArray& h = records.front().body;
    EXPECT_EQ(records.front().type, kHeader);
    EXPECT_EQ(tunola::test::i32At(h, 16 + 8), 20000); // frame right
    EXPECT_EQ(tunola::test::i32At(h, 16 + 12), 26675); // frame bottom
    EXPECT_EQ(tunola::test::u32At(h, 32), 0x464D4520u); // " EMF"
    // The header's record count must equal the number of records emfRecords actually found,
    // including the header itself.
    EXPECT_EQ(tunola::test::u32At(h, 44), records.size()); // record count
    EXPECT_EQ(records.back().type, kEof);
    EXPECT_EQ(meta.MetaFile(), path("page.emf"));
    EXPECT_TRUE(meta.closed());

    const QByteArray svg = emfToSvg(path("page.emf"), path("page.svg"));
    // When the reader is not installed, emfToSvg returns "no-reader", and the assertion still
    // holds.
    ASSERT_FALSE(svg.isEmpty()) << "the reader refused the file";
}

TEST_F(MetaFixture, SlursAreThinStrokesAndTextIsOutlines)
{
    dc.thinCurves = false; // even with thick slurs on screen
    draw(path("slur.emf"), 400, 200,
        [](DrawContext& dc) { DrawBezier(dc, 300, 1500, 1500, 600, 2700, 1500, 0); });
    auto records = emfRecords(path("slur.emf"));
    // Even with thick slurs switched on, the slur is one PolyBezier with no filled path.
    EXPECT_EQ(countType(records, kPolyBezier), 1);
    EXPECT_EQ(countType(records, kFillPath), 0);

    draw(path("text.emf"), 400, 200, [](DrawContext& dc) {
        DrawAntiAliasText(dc, QStringLiteral("Ab"), 300, 300, 1, 1, QStringLiteral("DejaVu Sans"), 20, 0);
    });
    records = emfRecords(path("text.emf"));
    // All glyphs go into one filled path built from many curve segments.
    EXPECT_EQ(countType(records, kFillPath), 1);
    EXPECT_GT(countType(records, kPolyBezierTo), 4) << "glyph outlines are curves";
    EXPECT_EQ(countType(records, 84), 0) << "no text records: the file carries no fonts";
}

TEST_F(MetaFixture, EveryPrimitiveIsReadBack)
{
    QImage dot(3, 2, QImage::Format_RGB32);
    dot.fill(Qt::blue);
    const QString picture = path("dot.png");
    ASSERT_TRUE(dot.save(picture));
    dc.settings.showsBarCount = true;
    const auto sample = tunola::test::samplePage();
    draw(path("all.emf"), 500, 320, [&](DrawContext& dc) {
        tunola::test::drawSample(dc, sample);
        DrawPicture(dc, picture, 6000, 300, 900, 600);
        DrawRectangle(dc, 150, 3900, 1500, 4500, 0x00ff00, true);
    });
    const auto records = emfRecords(path("all.emf"));
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(countType(records, kDib), 1);
    const QByteArray svg = emfToSvg(path("all.emf"), path("all.svg"));
    ASSERT_FALSE(svg.isEmpty()) << "the reader refused the file";
    // The SVG content can only be checked when the external reader really ran.
    if (svg != "no-reader") {
        EXPECT_GT(svg.count("<path"), 20);
        EXPECT_TRUE(svg.contains("<image")) << "the picture survives";
    }
}

TEST_F(MetaFixture, NothingIsWrittenWithoutAnOpenMetafile)
{
    // The folder does not exist, so the open fails and the writer stays closed.
    EXPECT_FALSE(meta.OpenMeta(path("missing-folder/x.emf"), 0, 0, 10, 10));
    EXPECT_FALSE(meta.isOpen());
    // Drawing on a writer that is not open is ignored, also for the ellipse and the rectangle.
    meta.emf_FillEllipse(dc, 1, 1, 4, 4, 0);
    meta.emf_FillRectangle(dc, 0, 0, 100, 100, 0);
    meta.emf_DrawLine(dc, 0, 0, 100, 100, 0);
    // CloseMeta on a writer that was never opened reports failure and creates no file.
    EXPECT_FALSE(meta.CloseMeta());
    EXPECT_FALSE(QFile::exists(path("missing-folder/x.emf")));
}

TEST_F(MetaFixture, AWriterDestroyedWhileOpenFinishesItsFile)
{
    {
        EnhMeta local(kScreen);
        ASSERT_TRUE(local.OpenMeta(path("early.emf"), 0, 0, 50, 50));
        dc.setMetafile(&local);
        dc.setTarget(DrawTarget::Metafile);
        DrawLine(dc, 0, 150, 600, 150, 0);
        dc.setTarget(DrawTarget::Screen);
        // The context lets go of the writer before it is destroyed at the closing brace.
        dc.setMetafile(nullptr);
    }
    const auto records = emfRecords(path("early.emf"));
    // At least three records must be present: the header, the line, and the end-of-file record
    // that the destructor adds.
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records.back().type, kEof);
    EXPECT_FALSE(emfToSvg(path("early.emf"), path("early.svg")).isEmpty());
}

TEST_F(MetaFixture, RecordingDoesNotDependOnTheTarget)
{
    // The page renderer records while exporting: the lists must be those of the screen.
    dc.settings.arc2Flat = false;
    const auto sample = tunola::test::samplePage();
    auto recordAll = [&](DrawContext& c) {
        QString all;
        for (const auto& r : sample) {
            c.recordAngle = r.angle;
            c.centreX = r.centreX;
            c.centreY = r.centreY;
            c.startRecording();
            r.draw(c);
            // Each record's list is recorded with its own angle and centre, exactly as the page
            // renderer sets them.
            all += c.stopRecording();
        }
        return all;
    };
    QString toMeta;
    draw(path("rec.emf"), 500, 320, [&](DrawContext& c) { toMeta = recordAll(c); });
    tunola::test::Page screen(500, 320);
    screen.dc.settings.arc2Flat = false;
    // The lists recorded while drawing into the metafile must match, character for character, the
    // lists recorded on the screen page.
    EXPECT_EQ(toMeta, recordAll(screen.dc));
    EXPECT_FALSE(emfToSvg(path("rec.emf"), path("rec.svg")).isEmpty());
}

TEST_F(MetaFixture, PicturesTurnWithTheirRecord)
{
    QImage dot(8, 4, QImage::Format_RGB32);
    dot.fill(Qt::red);
    const QString picture = path("dot.png");
    ASSERT_TRUE(dot.save(picture));
    dc.recordAngle = 30;
    dc.centreX = 100;
    dc.centreY = 100;
    draw(path("turned.emf"), 200, 200,
        [&](DrawContext& dc) { DrawPicture(dc, picture, 900, 1200, 1200, 600); });
    const auto records = emfRecords(path("turned.emf"));
    EXPECT_EQ(countType(records, kDib), 1);
    // A record angle of 30 puts the picture under a world transform, written as one
    // SetWorldTransform record.
    EXPECT_EQ(countType(records, 35), 1) << "drawn under a world transform";
    const QByteArray svg = emfToSvg(path("turned.emf"), path("turned.svg"));
    ASSERT_FALSE(svg.isEmpty()) << "the reader refused the file";
}

// Readers draw a DIB's pixels as they are: the transparent background of a picture is written as
// the white of the page, half-covered edges blend into it, and its ink keeps its colour.
TEST_F(MetaFixture, TransparentPicturesAreLaidOnWhite)
{
    QImage icon(4, 2, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    icon.setPixel(1, 0, qRgba(200, 0, 0, 255));
    // A pixel half covered with black shows the blend: over white, 255 × (1 − 128/255) is about
    // 127.
    icon.setPixel(2, 1, qRgba(0, 0, 0, 128));
    const QString picture = path("icon.png");
    ASSERT_TRUE(icon.save(picture));
    draw(path("icon.emf"), 200, 200, [&](DrawContext& dc) { DrawPicture(dc, picture, 300, 300, 1500, 900); });
    const auto records = emfRecords(path("icon.emf"));
    const auto dib
        = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.type == kDib; });
    ASSERT_NE(dib, records.end());
    const QByteArray& body = dib->body;
    // In StretchDIBits the pixel offset and the pixel size follow the bounds, the destination, the
    // source and the header fields. Offsets count from the record start, which is why 8 is
    // subtracted for the body.
    const uint32_t bitsAt = tunola::test::u32At(body, 48) - 8, bitsSize = tunola::test::u32At(body, 52);
    // 4 pixels × 2 rows × 4 bytes is 32 bytes, so the pixels are 32-bit and unpadded.
    ASSERT_EQ(bitsSize, 4u * 2 * 4);
    // Bottom-up BGRA rows: the top row of the picture comes last.
    const auto pixel = [&](int x, int y) {
        // With two rows, picture row y is stored as row 1 − y. For example, pixel (1,0) starts at
        // ((1·4)+1)·4 = 20 bytes.
        const qsizetype at = bitsAt + ((1 - y) * 4 + x) * 4;
        return QByteArray(body.constData() + at, 4).toHex(' ');
    };
    EXPECT_EQ(pixel(0, 0), "ff ff ff ff");
    EXPECT_EQ(pixel(3, 1), "ff ff ff ff");
    // The bytes are in BGRA order, so the red 200 shows up third as c8, and alpha is always ff.
    EXPECT_EQ(pixel(1, 0), "00 00 c8 ff");
    const QByteArray half = pixel(2, 1);
    // Rounding in the blend can give 127 or 126.
    EXPECT_TRUE(half == "7f 7f 7f ff" || half == "7e 7e 7e ff") << half.toStdString();
}
