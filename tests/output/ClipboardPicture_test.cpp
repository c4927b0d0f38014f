/*
 * Checks the pictures made from a selection and from a rubber-band area. selectionPictureFrame
 * turns record boxes into a pixel frame that spans the page frame, writeSelectionMetafile replays
 * the records of shown layers into an EMF of that frame, putMetafileOnClipboard offers the file as
 * image/emf, and deleteOutputTemporaries removes it again. Each file is read back through the
 * EmfTestSupport helpers and handed to the external reader, which must accept it.
 */
#include "EmfTestSupport.h"
#include "output/ClipboardPicture.h"
#include "output/EnhMeta.h"
#include "render/Primitives.h"
#include "tests/render/DrawTestSupport.h"

#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>

using namespace tunola;

namespace {

// Builds a record of the given layer whose draw list is one CRLF-ended line of fields taken from
// the box's own numbers. This gives each record something to replay.
Record box(float x, float y, float w, float h, int angle = 0, int16_t layer = LayerMore)
{
    Record r;
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    r.angle = angle;
    r.t = layer;
    r.datap = QStringLiteral("x");
    r.draw = QStringLiteral("FR<p>%1<p>%2<p>%3<p>%4<p>0\r\n").arg(x).arg(y).arg(w).arg(h);
    return r;
}

} // namespace

// With 15 twips per pixel, the page frame 1500..10500 becomes 100..700. The first box runs from y
// 1500 to 3000, which gives 100..200. So in these cases x,y and w,h act as opposite corners.
TEST(SelectionPictureFrame, SpansThePageFrameAndTheTurnedBoxes)
{
    // Across the page frame, whatever the selection's width.
    EXPECT_EQ(selectionPictureFrame({ box(3000, 1500, 4500, 3000) }, 1500, 10500, 16000),
        QRect(QPoint(100, 100), QPoint(700, 200)));
    // A box turned by 90 degrees stands on its centre: 3000 x 600 becomes 600 x 3000.
    EXPECT_EQ(selectionPictureFrame({ box(3000, 3000, 6000, 3600, 90) }, 1500, 10500, 16000),
        QRect(QPoint(100, 120), QPoint(700, 320)));
    // Above the page top starts at the top; below the bottom ends at the bottom.
    EXPECT_EQ(
        selectionPictureFrame({ box(3000, -900, 4500, 300), box(3000, 15000, 4500, 18000) }, 0, 9000, 16000),
        QRect(QPoint(0, 0), QPoint(600, 1067)));
    // An empty selection has nothing to span, so the frame is a null rectangle.
    EXPECT_TRUE(selectionPictureFrame({}, 0, 9000, 16000).isNull());
}

TEST(SelectionMetafile, ReplaysCachedListsOfShownLayersAtFullSize)
{
    QTemporaryDir dir;
    DrawContext dc;
    dc.zoomX = dc.zoomY = 2;
    EnhMeta meta({ 320, 240, 1280, 960 });
    const std::vector<Record> records { box(3000, 1500, 4500, 3000),
        box(3000, 3000, 4500, 4500, 0, LayerTitle) };
    // Both boxes together reach from 100 to 300 in y, and the page frame sets x at 100..700. The
    // frame is therefore 600 pixels wide.
    const QRect frame = selectionPictureFrame(records, 1500, 10500, 16000);
    const QString file = clipboardMetafilePath(dir.path());

    // The five flags decide which layers are shown. With the first four set, both records are
    // drawn, and each one yields one record of type 62.
    ASSERT_TRUE(writeSelectionMetafile(file, dc, meta, records, frame, { true, true, true, true, false }));
    EXPECT_EQ(tunola::test::countType(tunola::test::emfRecords(file), 62), 2);
    EXPECT_EQ(dc.zoomX, 2) << "the view keeps its zoom";
    EXPECT_EQ(dc.target(), DrawTarget::Screen);
    // The reference screen has 320 mm over 1280 px, which is 25 hundredths of a millimetre per
    // pixel, so 600 px become 15000.
    EXPECT_EQ(meta.metawidth(), 600 * 25);
    EXPECT_FALSE(tunola::test::emfToSvg(file, dir.filePath(QStringLiteral("sel.svg"))).isEmpty());

    // Everything on hidden layers: an empty picture of the frame's size.
    ASSERT_TRUE(
        writeSelectionMetafile(file, dc, meta, records, frame, { false, false, false, false, false }));
    // Hiding every layer drops the drawing, but the frame still fixes the picture's size.
    EXPECT_EQ(tunola::test::countType(tunola::test::emfRecords(file), 62), 0);
    EXPECT_EQ(meta.metawidth(), 600 * 25);
    EXPECT_FALSE(tunola::test::emfToSvg(file, dir.filePath(QStringLiteral("empty.svg"))).isEmpty());

    ASSERT_TRUE(putMetafileOnClipboard(file));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The clipboard bytes must begin with the little-endian record type 1, the EMF header.
    EXPECT_TRUE(data->data(QStringLiteral("image/emf")).startsWith(QByteArray("\x01\0\0\0", 4)));

    deleteOutputTemporaries(dir.path());
    EXPECT_FALSE(QFile::exists(file));
    // A second call finds nothing to delete and still does not fail.
    deleteOutputTemporaries(dir.path()); // nothing left to delete is no error
}

TEST(AreaMetafile, FrameIsTheRubberBandAtTheViewZoom)
{
    QTemporaryDir dir;
    DrawContext dc;
    dc.zoomX = dc.zoomY = 1.5;
    EnhMeta meta({ 320, 240, 1280, 960 });
    const QString file = dir.filePath(QStringLiteral("area.emf"));
    ASSERT_TRUE(writeAreaMetafile(file, dc, meta, QRectF(1500, 1500, 3000, 1500),
        [](DrawContext& dc) { DrawLine(dc, 0, 2250, 9000, 2250, 0); }));
    // 1500 twips is 100 px, and 100 px at 25 hundredths of a millimetre each is 2500. The same sum
    // gives 200 px and 5000 for the width of 3000 twips.
    EXPECT_EQ(meta.frame().left, 2500);
    EXPECT_EQ(meta.metawidth(), 5000);
    EXPECT_EQ(meta.metaheight(), 2500);
    EXPECT_FALSE(tunola::test::emfToSvg(file, dir.filePath(QStringLiteral("area.svg"))).isEmpty());
}
