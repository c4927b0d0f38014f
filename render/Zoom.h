#pragma once

#include <QPointF>
#include <QString>

// The page zoom: steps of a quarter, bounded by the size of the zoomed page so that the view
// neither outgrows what the window system can paint nor shrinks to nothing.
namespace tunola {

inline constexpr double kZoomStep = 0.25;
inline constexpr double kZoomedPageMax = 55000; // twips: zooming in stops beyond this
inline constexpr double kZoomedPageMin = 5000; // twips: zooming out stops below this

struct ZoomChange {
    double zoom = 1; // the new zoom (unchanged when refused)
    bool changed = false;
    // When refused: the message for the message window, as language keys.
    QString messageKey;
    QString titleKey;
};

// `ZoomIn`: a quarter more while the page at the current zoom is at most 55000 twips wide and high;
// else "Msg_PageZoomIn".
ZoomChange ZoomIn(double zoom, double picw, double pich);
// `ZoomOut`: a quarter less while the page at the current zoom is at least 5000 twips wide and
// high; else "Msg_PageZoomOut".
ZoomChange ZoomOut(double zoom, double picw, double pich);
// `ZoomAuto`: the zoom that fits the page width into `availableWidth` (twips), to the nearest
// quarter (halves to even); never below one quarter.
double ZoomAuto(double availableWidth, double picw);

// Where the page holder must move so that the clicked point (surface pixels at the old zoom) stays
// under the pointer after the zoom changed from `oldZoom` to `newZoom`.
QPointF keepPointUnderPointer(QPointF holderPos, QPointF clicked, double oldZoom, double newZoom);

} // namespace tunola
