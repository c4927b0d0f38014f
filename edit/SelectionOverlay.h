#pragma once

#include "edit/SelectionGestures.h"
#include "store/Record.h"

#include <QHash>
#include <QRectF>
#include <vector>

class QPainter;

// What is drawn over the page picture for the selection: the turned outlines, the size handles of
// a single record, the rotation handle, the rubber band, and, while the selection is dragged, the
// moving records themselves replayed from their draw lists (nothing is laid out per mouse move).
// The painter works in surface pixels; the zoom maps page twips / twips-per-pixel onto them.
namespace tunola {

class DrawContext;

struct OverlayView {
    int page = 0;
    double zoom = 1;
    double twipsPerPixel = 15;
    HandleSizes handles; // view twips
};

// `DrawSelectionOverlay`: outlines of the entries on the page in 0x808000, and with one entry its
// eight handles; the rotation handle of the first entry in 0x85E137.
void DrawSelectionOverlay(QPainter& p, const RecordSelection& sel, const OverlayView& view);

// The rubber band between two surface points: a dotted rectangle.
void drawRubberBand(QPainter& p, const QRectF& band);

// Replays the records where their entries now stand (box centre and angle), at the view's zoom. A
// record that is not selected but rides with a selected one (`ridesWith`: its number to the
// selected record's, a notation line's lyrics and marks) moves by that one's move.
void drawMovingRecords(QPainter& p, DrawContext& dc, const std::vector<Record>& records,
    const RecordSelection& sel, const OverlayView& view, const QHash<int, int>& ridesWith = {});

} // namespace tunola
