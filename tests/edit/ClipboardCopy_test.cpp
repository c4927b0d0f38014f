/*
 * Tests building clipboard contents for a selection: the records' text written by CopySelData,
 * next to SVG, PNG and EMF pictures, plus an optional plain-text flavour. The pictures are made
 * from the records' draw lists, so tests first draw page 0 through printdata with the plain note
 * renderer. The last test checks that a PNG read from the clipboard later equals one drawn
 * straight away, even after the copying context and the record are gone.
 */
#include "edit/ClipboardCopy.h"
#include "edit/CopyBuffer.h"
#include "edit_fixture.h"
#include "render/DrawContext.h"
#include "render/PainterCanvas.h"
#include "store/Document.h"

#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QSvgRenderer>
#include <gtest/gtest.h>

using namespace tunola;
using tunola::test::EditDocument;

namespace {

// Draws page 0 once so that its records hold their draw lists, as on the screen.
void drawPage(EditDocument& d, DrawContext& dc)
{
    // A small image is enough here; what the tests use afterwards are the draw lists printdata
    // leaves on the records.
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    dc.setScreen(&canvas);
    dc.settings = d.doc().settings();
    PageView view;
    view.noteRenderer = drawNoteTextPlainly;
    printdata(d.doc(), dc, view);
    // The canvas is local to this function, so the context is detached from it before it goes out
    // of scope.
    dc.setScreen(nullptr);
}

} // namespace

TEST(ClipboardCopy, RecordsAndTheirPicturesSideBySide)
{
    EditDocument d;
    const int a = d.add(0, 2000, 3000, 6000, 3600, QStringLiteral("Evening Hymn"));
    const int b = d.add(0, 2000, 5000, 6000, 5600, QStringLiteral("words )= and more"), 30);
    DrawContext dc;
    drawPage(d, dc);
    ASSERT_FALSE(d.draw(a).isEmpty());
    d.ctx().selection.add(SelectionEntry::fromRecord(d.record(a)));
    d.ctx().selection.add(SelectionEntry::fromRecord(d.record(b)));

    CopyBuffer buffer;
    CopySelData(d.doc(), d.ctx(), buffer);
    // The folder is where the EMF step puts its temporary file, which the test later checks is
    // gone.
    const PictureFlavours pictures = selectionPictures(d.doc(), d.ctx(), dc, kDefaultLayers, d.folder());
    std::unique_ptr<QMimeData> data(clipboardData(buffer.text, pictures));

    EXPECT_EQ(recordsOnClipboard(data.get()), buffer.text);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("image/svg+xml")));
    EXPECT_TRUE(data->hasFormat(QStringLiteral("image/png")));
    EXPECT_TRUE(data->hasFormat(QStringLiteral("image/x-emf")));

    // The picture is cut around what the records draw.
    const QRect frame = selectionPictureRect(d.doc(), selectedRecords(d.doc(), d.ctx()), d.ctx(), dc, kDefaultLayers);
    const QRect boxes = selectionFrame(d.doc(), selectedRecords(d.doc(), d.ctx()), d.ctx());
    // selectionFrame covers the records' whole boxes, 2000 to 6000 across, while the picture
    // rectangle covers only what they draw.
    EXPECT_LT(frame.width(), boxes.width()) << "not the whole width of the page frame";
    EXPECT_FALSE(frame.isEmpty());
    QSvgRenderer svg(data->data(QStringLiteral("image/svg+xml")));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox(), QRect(QPoint(0, 0), frame.size()));
    EXPECT_TRUE(data->data(QStringLiteral("image/svg+xml")).contains("<path")) << "text as outlines";

    QImage png = QImage::fromData(data->data(QStringLiteral("image/png")), "PNG");
    ASSERT_FALSE(png.isNull());
    // The PNG is twice the frame's size in each direction.
    EXPECT_EQ(png.size(), frame.size() * 2) << "drawn finer than the screen";
    // Opaque: black ink on white, for programs that drop the alpha channel.
    int inked = 0, seeThrough = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) {
            // A dark pixel counts as ink; any alpha below 255 would mean a see-through pixel,
            // which the test forbids.
            inked += qGray(png.pixel(x, y)) < 128 ? 1 : 0;
            seeThrough += qAlpha(png.pixel(x, y)) < 255 ? 1 : 0;
        }
    EXPECT_GT(inked, 50);
    EXPECT_EQ(seeThrough, 0);
    EXPECT_EQ(QColor(png.pixel(0, 0)), QColor(Qt::white));

    // A plain-text flavour carries the records' own text.
    std::unique_ptr<QMimeData> withText(clipboardData(buffer.text, pictures, selectionText(d.doc(), d.ctx())));
    // The records' texts are joined with CRLF in selection order.
    EXPECT_EQ(withText->text(), QStringLiteral("Evening Hymn\r\nwords )= and more"));

    const QByteArray emf = data->data(QStringLiteral("image/x-emf"));
    ASSERT_GE(emf.size(), 44);
    // Offset 40 of an enhanced metafile header holds its signature field.
    EXPECT_EQ(emf.mid(40, 4), QByteArray(" EMF")) << "an enhanced metafile header";
    EXPECT_FALSE(QFile::exists(d.folder() + QStringLiteral("/E2R4TYUU5BN78CH.TMP")))
        << "temporary file removed";
}

TEST(ClipboardCopy, NothingSelectedGivesNoPicture)
{
    EditDocument d;
    DrawContext dc;
    EXPECT_TRUE(selectionPictures(d.doc(), d.ctx(), dc, kDefaultLayers, d.folder()).isEmpty());
    // recordsOnClipboard accepts a null pointer and returns an empty text.
    EXPECT_TRUE(recordsOnClipboard(nullptr).isEmpty());
}

TEST(ClipboardCopy, ThePngDrawnWhenAskedIsTheOneACopyWouldHaveMadeAtOnce)
{
    EditDocument d;
    const int a = d.add(0, 2000, 3000, 6000, 3600, QStringLiteral("Evening Hymn"));
    DrawContext dc;
    drawPage(d, dc);
    d.ctx().selection.add(SelectionEntry::fromRecord(d.record(a)));
    const std::vector<Record> records = selectedRecords(d.doc(), d.ctx());
    dc.settings = d.doc().settings();
    const QRect frame = selectionPictureRect(d.doc(), records, d.ctx(), dc, kDefaultLayers);
    // The reference PNG is drawn at once from the same rectangle and the same records.
    const QByteArray atOnce
        = drawPictureFlavours(dc, frame, replayRecords(records, kDefaultLayers), d.folder(), PngWhen::Now)
              .png;
    ASSERT_FALSE(atOnce.isEmpty());

    std::unique_ptr<QMimeData> data;
    {
        // The clipboard outlives the context that copied and what the store held then.
        DrawContext copying;
        copying.settings = d.doc().settings();
        data.reset(clipboardData(
            QStringLiteral("x"), selectionPictures(d.doc(), d.ctx(), copying, kDefaultLayers, d.folder())));
    }
    d.ctx().selection.clear();
    ASSERT_TRUE(d.doc().tempdata().select(Selection::byBh(a)));
    // Deleting the record after the copy shows that the later PNG does not depend on what the
    // store holds at that time.
    ASSERT_TRUE(d.doc().tempdata().deleteSelected());
    EXPECT_TRUE(data->formats().contains(QStringLiteral("image/png")));
    EXPECT_EQ(data->data(QStringLiteral("image/png")), atOnce);
    EXPECT_EQ(data->data(QStringLiteral("image/png")), atOnce) << "asked twice: the same picture";
}
