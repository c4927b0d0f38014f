#pragma once

#include "output/PageExport.h"
#include "store/Record.h"

#include <QRect>
#include <QString>
#include <array>
#include <vector>

namespace tunola {

class DrawContext;
class EnhMeta;

// The names of the output subsystem's temporary pictures in the work folder: the clipboard
// metafile and the page image of printing. Deleted after every clipboard copy.
QString clipboardMetafilePath(const QString& workFolder);
QString printPageImagePath(const QString& workFolder);
void deleteOutputTemporaries(const QString& workFolder);

// The frame of a picture of selected records, in page pixels at 100 %: across the page frame from
// `frameLeft` to `frameRight` (twips), and from the top to the bottom of the records' turned boxes,
// kept within the page; right() and bottom() are the far edges. Null when there are no records.
QRect selectionPictureFrame(const std::vector<Record>& records, double frameLeft, double frameRight,
    double pageHeight, double twipsPerPixelX = 15, double twipsPerPixelY = 15);

// Writes the selected records into a metafile from their cached draw lists, at 100 %: nothing is
// laid out, a record without a draw list adds nothing, records of layers not shown are left out.
// The record angle is 0 and the target the screen again afterwards.
bool writeSelectionMetafile(const QString& fileName, DrawContext& dc, EnhMeta& meta,
    const std::vector<Record>& records, const QRect& framePx, const std::array<bool, 5>& shownLayers);

// Writes a rectangle of the page, as the page view shows it (zoomed), into a metafile. `area` is in
// the page view's coordinates (page twips x zoom).
bool writeAreaMetafile(
    const QString& fileName, DrawContext& dc, EnhMeta& meta, const QRectF& area, const PageDrawer& drawPage);

// Puts a metafile file on the system clipboard as an enhanced-metafile picture; the clipboard is
// emptied first, and stays empty when the file cannot be read.
bool putMetafileOnClipboard(const QString& fileName);

} // namespace tunola
