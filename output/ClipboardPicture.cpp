/*
 * Builds the pictures of a clipboard copy. selectionPictureFrame measures the selected records in
 * pixels, and writeSelectionMetafile or writeAreaMetafile draws into an EnhMeta through the
 * DrawContext. putMetafileOnClipboard then hands the written file to the system clipboard. The
 * draw context is switched to the metafile only while drawing, and it gets back its earlier
 * metafile and the screen target afterwards.
 */
#include "output/ClipboardPicture.h"

#include "output/EnhMeta.h"
#include "render/DrawContext.h"
#include "render/Replay.h"
#include "store/Numbers.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTransform>

namespace tunola {

QString clipboardMetafilePath(const QString& workFolder)
{
    return QDir(workFolder).filePath(QStringLiteral("E2R4TYUU5BN78CH.TMP"));
}

QString printPageImagePath(const QString& workFolder)
{
    return QDir(workFolder).filePath(QStringLiteral("E2R4TYUU5BN78CG.tmp"));
}

void deleteOutputTemporaries(const QString& workFolder)
{
    // A file that is not there is no error.
    QFile::remove(printPageImagePath(workFolder));
    QFile::remove(clipboardMetafilePath(workFolder));
}

QRect selectionPictureFrame(const std::vector<Record>& records, double frameLeft, double frameRight,
    double pageHeight, double twipsPerPixelX, double twipsPerPixelY)
{
    QRectF box;
    for (const Record& r : records) {
        // Each record's frame turned by its angle about its centre, as the selection shows it.
        const QRectF rect(QPointF(r.x, r.y), QPointF(r.w, r.h));
        const QPointF c = rect.center();
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(r.angle);
        t.translate(-c.x(), -c.y());
        // A null box adds nothing to the union, so the first record sets it.
        box |= t.map(QPolygonF(rect.normalized())).boundingRect();
    }
    if (box.isNull())
        return {};
    const double top = std::max(0.0, box.top());
    const double bottom = std::min(pageHeight, box.bottom());
    // At 15 twips per pixel, a frameLeft of 1500 and a top of 3000 give the pixel corner (100,
    // 200).
    return QRect(QPoint(roundHalfEven(frameLeft / twipsPerPixelX), roundHalfEven(top / twipsPerPixelY)),
        QPoint(roundHalfEven(frameRight / twipsPerPixelX), roundHalfEven(bottom / twipsPerPixelY)));
}

bool writeSelectionMetafile(const QString& fileName, DrawContext& dc, EnhMeta& meta,
    const std::vector<Record>& records, const QRect& framePx, const std::array<bool, 5>& shownLayers)
{
    if (!meta.OpenMeta(fileName, framePx.left(), framePx.top(), framePx.right(), framePx.bottom()))
        return false;
    const double zoomX = dc.zoomX, zoomY = dc.zoomY;
    Canvas* previous = dc.metafile();
    dc.zoomX = dc.zoomY = 1; // the record copy is always at 100 %, whatever the view shows
    dc.setMetafile(&meta);
    dc.setTarget(DrawTarget::Metafile);
    for (const Record& r : records) {
        // Layer numbers outside the five flags count as hidden.
        if (r.t < 0 || r.t >= int(shownLayers.size()) || !shownLayers[r.t])
            continue;
        dc.recordAngle = r.angle;
        // The centre of the record's frame in pixels, set together with its angle before its draw
        // list is replayed.
        dc.centreX = dc.pxX(r.x) + dc.pxX(r.w - r.x) / 2;
        dc.centreY = dc.pxY(r.y) + dc.pxY(r.h - r.y) / 2;
        dc.visibility = 1;
        DrawStrItems(dc, r.draw);
    }
    dc.recordAngle = 0;
    dc.setTarget(DrawTarget::Screen);
    dc.setMetafile(previous);
    dc.zoomX = zoomX;
    dc.zoomY = zoomY;
    return meta.CloseMeta();
}

bool writeAreaMetafile(
    const QString& fileName, DrawContext& dc, EnhMeta& meta, const QRectF& area, const PageDrawer& drawPage)
{
    // Twips become pixels without rounding; the edges are rounded only for the metafile header, so
    // 1500..3000 twips at 15 become 100..200.
    const QRectF px(area.left() / dc.twipsPerPixelX, area.top() / dc.twipsPerPixelY,
        area.width() / dc.twipsPerPixelX, area.height() / dc.twipsPerPixelY);
    if (!meta.OpenMeta(fileName, roundHalfEven(px.left()), roundHalfEven(px.top()), roundHalfEven(px.right()),
            roundHalfEven(px.bottom())))
        return false;
    Canvas* previous = dc.metafile();
    dc.setMetafile(&meta);
    dc.setTarget(DrawTarget::Metafile);
    drawPage(dc); // at the view's zoom; what lies outside the frame is outside the picture
    dc.setTarget(DrawTarget::Screen);
    dc.setMetafile(previous);
    return meta.CloseMeta();
}

bool putMetafileOnClipboard(const QString& fileName)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    // Emptied before the file is read, so a missing or empty file leaves no old picture behind.
    clipboard->clear();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray emf = f.readAll();
    if (emf.isEmpty())
        return false;
    auto* data = new QMimeData; // owned by the clipboard
    // The same bytes go under three type names, for readers that ask for different ones.
    data->setData(QStringLiteral("image/emf"), emf);
    data->setData(QStringLiteral("image/x-emf"), emf);
    data->setData(QStringLiteral("application/x-qt-windows-mime;value=\"Enhanced Metafile\""), emf);
    clipboard->setMimeData(data);
    return true;
}

} // namespace tunola
