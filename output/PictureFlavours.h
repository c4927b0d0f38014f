#pragma once

#include "output/PageExport.h"
#include "store/Record.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <array>
#include <functional>
#include <vector>

class QMimeData;

// One drawing as the pictures other programs paste: SVG (vector, text as outlines, so it needs no
// fonts), PNG (at twice the screen's resolution, so that it stays sharp in a document) and our EMF.
namespace tunola {

class DrawContext;

struct PictureFlavours {
    QByteArray svg;
    QByteArray png;
    // Draws the PNG when a program first asks for it (instead of `png`): a fine picture of a full
    // page costs more than everything else a copy does, and most pastes never want it.
    std::function<QByteArray()> pngLater;
    QByteArray emf;
    bool isEmpty() const { return svg.isEmpty() && png.isEmpty() && !pngLater && emf.isEmpty(); }
    // The PNG, drawn now if it was left for later.
    QByteArray pngBytes() const { return !png.isEmpty() || !pngLater ? png : pngLater(); }
};

// When the PNG is drawn: at once, or only when asked for. Later needs a `draw` that owns what it
// draws (it runs after the caller has returned, with a drawing context of its own).
enum class PngWhen { Now, Later };

// Draws `draw` three times, once per flavour, within `framePx` (pixels of the drawing's
// coordinates, right() and bottom() the far edges). The EMF goes through a temporary file in
// `workFolder`, removed afterwards with the other temporary pictures.
PictureFlavours drawPictureFlavours(DrawContext& dc, const QRect& framePx, const PageDrawer& draw,
    const QString& workFolder, PngWhen png = PngWhen::Now);

// The smallest rectangle (pixels, within `areaPx`) holding everything `draw` puts down: ink that
// overhangs the records' boxes (lyric syllables, voice titles, slur ends) included. Empty when
// nothing is drawn.
QRect drawnBounds(DrawContext& dc, const QRect& areaPx, const PageDrawer& draw);

// Replays the records' cached draw lists at 100 % (nothing is laid out; records of layers not
// shown, and records without a draw list, add nothing).
PageDrawer replayRecords(const std::vector<Record>& records, const std::array<bool, 5>& shownLayers);

// The MIME types the pictures are offered under.
inline constexpr const char* kSvgMime = "image/svg+xml";
inline constexpr const char* kPngMime = "image/png";

// Adds the pictures to clipboard data: SVG, PNG and the EMF under its usual names. A PNG left for
// later is offered but only drawn when asked for; that needs the data made by pictureMimeData().
void addPictureFlavours(QMimeData& data, const PictureFlavours& pictures);

// Clipboard data that can hold a PNG drawn when a program first asks for it.
QMimeData* pictureMimeData();

} // namespace tunola
