#pragma once

#include "edit/EditContext.h"
#include "output/PictureFlavours.h"
#include "render/PageRender.h"

#include <QRect>
#include <QString>
#include <vector>

class QMimeData;

// What a copy puts on the system clipboard: the records as buffer text under our own type, so
// that another Tunola can paste them, and the selection as pictures other programs paste.
namespace tunola {

class Document;
class DrawContext;

inline constexpr const char* kRecordsMime = "application/x-tunola-records";

// The selected records with their cached draw lists, in selection order.
std::vector<Record> selectedRecords(Document& doc, const EditContext& ctx);

// The frame of the selection's picture in page pixels at 100 %: across the page frame, from the
// top to the bottom of the records' turned boxes, within the page.
QRect selectionFrame(Document& doc, const std::vector<Record>& records, const EditContext& ctx);

// Where the selection's picture is cut from the page (pixels at 100 %): around everything its
// records draw, overhanging ink included; the frame above when they draw nothing.
QRect selectionPictureRect(Document& doc, const std::vector<Record>& records, const EditContext& ctx,
    DrawContext& dc, const LayerSelection& shown);

// `CopyToClipboard`'s pictures: the selected records replayed from their draw lists at 100 %.
PictureFlavours selectionPictures(Document& doc, const EditContext& ctx, DrawContext& dc,
    const LayerSelection& shown, const QString& workFolder);

// The selected records' own text, as a text editor would paste it: note lines as their codes,
// lyrics and titles as written, one record per line; drawn marks have none.
QString selectionText(Document& doc, const EditContext& ctx);

// Clipboard data holding the buffer text (when not empty), the plain text (when not empty) and the
// pictures. The caller hands it to the clipboard, which owns it.
QMimeData* clipboardData(
    const QString& bufferText, const PictureFlavours& pictures, const QString& plainText = QString());

// The buffer text another Tunola put on the clipboard, empty when there is none.
QString recordsOnClipboard(const QMimeData* data);

} // namespace tunola
