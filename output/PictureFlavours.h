#pragma once

#include "output/PageExport.h"
#include "store/Record.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <array>
#include <vector>

class QMimeData;

// One drawing as the pictures other programs paste: SVG (vector, text as outlines, so it needs no
// fonts), PNG (at twice the screen's resolution, so that it stays sharp in a document) and our EMF.
namespace tunola {

class DrawContext;

struct PictureFlavours {
    QByteArray svg;
    QByteArray png;
    QByteArray emf;
    bool isEmpty() const { return svg.isEmpty() && png.isEmpty() && emf.isEmpty(); }
};

// Draws `draw` three times, once per flavour, within `framePx` (pixels of the drawing's
// coordinates, right() and bottom() the far edges). The EMF goes through a temporary file in
// `workFolder`, removed afterwards with the other temporary pictures.
PictureFlavours drawPictureFlavours(
    DrawContext& dc, const QRect& framePx, const PageDrawer& draw, const QString& workFolder);

// Replays the records' cached draw lists at 100 % (nothing is laid out; records of layers not
// shown, and records without a draw list, add nothing).
PageDrawer replayRecords(const std::vector<Record>& records, const std::array<bool, 5>& shownLayers);

// The MIME types the pictures are offered under.
inline constexpr const char* kSvgMime = "image/svg+xml";
inline constexpr const char* kPngMime = "image/png";

// Adds the pictures to clipboard data: SVG, PNG (also as an image, so that programs that ask for
// one get it) and the EMF under its usual names.
void addPictureFlavours(QMimeData& data, const PictureFlavours& pictures);

} // namespace tunola
