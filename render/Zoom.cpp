/*
 * Works out page zoom changes in quarter steps: ZoomIn and ZoomOut refuse with language keys once
 * the zoomed page passes its twip bounds, ZoomAuto fits the width, and keepPointUnderPointer moves
 * the holder.
 */
#include "render/Zoom.h"

#include <cmath>

namespace tunola {

ZoomChange ZoomIn(double zoom, double picw, double pich)
{
    ZoomChange out;
    out.zoom = zoom;
    // The bound is tested at the current zoom, so one step may pass it: zoom 1 with picw 55000
    // becomes 1.25, about 68750 twips.
    if (zoom * picw <= kZoomedPageMax && zoom * pich <= kZoomedPageMax) {
        out.zoom = zoom + kZoomStep;
        out.changed = true;
    } else {
        out.messageKey = QStringLiteral("Msg_PageZoomIn");
        out.titleKey = QStringLiteral("Msg_OprTips");
    }
    return out;
}

ZoomChange ZoomOut(double zoom, double picw, double pich)
{
    ZoomChange out;
    out.zoom = zoom;
    // A zoom of nothing would divide every later position by zero: the quarter is the floor.
    if (zoom * picw >= kZoomedPageMin && zoom * pich >= kZoomedPageMin && zoom - kZoomStep >= kZoomStep) {
        out.zoom = zoom - kZoomStep;
        out.changed = true;
    } else {
        out.messageKey = QStringLiteral("Msg_PageZoomOut");
        out.titleKey = QStringLiteral("Msg_OprTips");
    }
    return out;
}

double ZoomAuto(double availableWidth, double picw)
{
    if (picw <= 0 || availableWidth <= 0)
        return kZoomStep;
    // Example: width 10000, picw 8000 gives 5 quarters, zoom 1.25; 2.5 quarters rounds to 2.
    const double quarters = std::nearbyint(availableWidth / picw / kZoomStep); // ties to even
    return quarters < 1 ? kZoomStep : quarters * kZoomStep;
}

QPointF keepPointUnderPointer(QPointF holderPos, QPointF clicked, double oldZoom, double newZoom)
{
    if (oldZoom <= 0)
        return holderPos;
    const double f = newZoom / oldZoom;
    // The clicked point moves to clicked × f; shifting back by the difference keeps it: clicked x
    // 100, zoom 1 to 2, holder moves 100 left.
    return holderPos - clicked * (f - 1);
}

} // namespace tunola
