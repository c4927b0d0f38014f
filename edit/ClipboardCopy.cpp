#include "edit/ClipboardCopy.h"

#include "output/ClipboardPicture.h"
#include "render/DrawContext.h"
#include "store/Document.h"

#include <QMimeData>

namespace tunola {

std::vector<Record> selectedRecords(Document& doc, const EditContext& ctx)
{
    std::vector<Record> out;
    clsDB& db = doc.tempdata();
    for (int bh : ctx.selection.records())
        if (db.select(Selection::byBh(bh)) && !db.isEOF())
            out.push_back(db.current());
    return out;
}

QRect selectionFrame(Document& doc, const std::vector<Record>& records, const EditContext& ctx)
{
    const QRectF frame = pageFrame(doc.settings(), doc.picw(), doc.pich(), doc.CurPage);
    return selectionPictureFrame(
        records, frame.left(), frame.right(), doc.pich(), ctx.twipsPerPixelX, ctx.twipsPerPixelY);
}

PictureFlavours selectionPictures(Document& doc, const EditContext& ctx, DrawContext& dc,
    const LayerSelection& shown, const QString& workFolder)
{
    const std::vector<Record> records = selectedRecords(doc, ctx);
    if (records.empty())
        return {};
    dc.settings = doc.settings();
    // The drawer owns copies of the records: the PNG can wait until a program asks for it.
    return drawPictureFlavours(dc, selectionPictureRect(doc, records, ctx, dc, shown),
        replayRecords(records, shown), workFolder, PngWhen::Later);
}

QRect selectionPictureRect(Document& doc, const std::vector<Record>& records, const EditContext& ctx,
    DrawContext& dc, const LayerSelection& shown)
{
    // The picture holds what is drawn, not only the boxes: lyrics and voice titles reach past the
    // page frame and past their records' boxes. A margin of a few pixels keeps antialiased edges.
    const QRect page(0, 0, int(doc.picw() / ctx.twipsPerPixelX) + 1, int(doc.pich() / ctx.twipsPerPixelY) + 1);
    const QRect drawn = drawnBounds(dc, page, replayRecords(records, shown));
    if (drawn.isEmpty())
        return selectionFrame(doc, records, ctx);
    return drawn.adjusted(-3, -3, 3, 3) & page;
}

QString selectionText(Document& doc, const EditContext& ctx)
{
    QStringList texts;
    for (const Record& r : selectedRecords(doc, ctx))
        if (!r.datap.isEmpty() && !r.datap.startsWith(u'>') && r.bak != QLatin1String("BC"))
            texts << r.datap;
    return texts.join(QStringLiteral("\r\n"));
}

QMimeData* clipboardData(const QString& bufferText, const PictureFlavours& pictures, const QString& plainText)
{
    QMimeData* data = pictureMimeData();
    if (!bufferText.isEmpty())
        data->setData(QString::fromLatin1(kRecordsMime), bufferText.toUtf8());
    if (!plainText.isEmpty())
        data->setText(plainText);
    addPictureFlavours(*data, pictures);
    return data;
}

QString recordsOnClipboard(const QMimeData* data)
{
    if (!data || !data->hasFormat(QString::fromLatin1(kRecordsMime)))
        return {};
    return QString::fromUtf8(data->data(QString::fromLatin1(kRecordsMime)));
}

} // namespace tunola
