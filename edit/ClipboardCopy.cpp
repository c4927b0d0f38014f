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
    return drawPictureFlavours(
        dc, selectionFrame(doc, records, ctx), replayRecords(records, shown), workFolder, PngWhen::Later);
}

QMimeData* clipboardData(const QString& bufferText, const PictureFlavours& pictures)
{
    QMimeData* data = pictureMimeData();
    if (!bufferText.isEmpty())
        data->setData(QString::fromLatin1(kRecordsMime), bufferText.toUtf8());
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
