/*
 * Paints the selection over the page picture with a QPainter in surface pixels. enterFrame scales
 * view twips down by twipsPerPixel and turns about each entry's centre, so viewBox and handleRect
 * give the same places HitHandle tests. drawMovingRecords points the shared DrawContext at a
 * PainterCanvas on the screen target, replays each record's stored draw list shifted to its
 * entry's centre, then puts back the context's screen, target and angle.
 */
#include "edit/SelectionOverlay.h"

#include "render/DrawContext.h"
#include "render/PainterCanvas.h"
#include "render/Replay.h"

#include <QPainter>

namespace tunola {

namespace {
    // 0x00BBGGRR colours of the overlay.
    QColor fromBgr(uint32_t bgr) { return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff); }
    const QColor kOutline = fromBgr(0x808000);
    const QColor kRotation = fromBgr(0x85E137);

    // Puts the painter into the entry's turned frame, in view twips.
    void enterFrame(QPainter& p, const SelectionEntry& e, const OverlayView& view)
    {
        // Scaling comes first, so the later translate and rotate work in view twips.
        const double k = 1.0 / view.twipsPerPixel;
        p.scale(k, k);
        const QPointF c = viewBox(e, view.zoom).center();
        p.translate(c);
        p.rotate(e.angle);
        p.translate(-c);
    }
} // namespace

void DrawSelectionOverlay(QPainter& p, const RecordSelection& sel, const OverlayView& view)
{
    // The rotation handle belongs to the first occupied entry, as in HitHandle; with none there is
    // nothing to draw.
    const SelectionEntry* first = nullptr;
    for (const SelectionEntry& e : sel.entries())
        if (!e.isFree()) {
            first = &e;
            break;
        }
    if (!first)
        return;
    // Handles only for a single record, matching the size-handle hit test.
    const bool single = sel.count() == 1;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const SelectionEntry& e : sel.entries()) {
        if (e.isFree() || e.page != view.page)
            continue;
        // Saved per entry so one entry's turned frame does not carry into the next.
        p.save();
        enterFrame(p, e, view);
        // A hairline: one screen pixel whatever the frame's scale.
        QPen pen(kOutline, 0);
        pen.setCosmetic(true);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(viewBox(e, view.zoom));
        if (single) {
            p.setPen(Qt::NoPen);
            p.setBrush(kOutline);
            for (int h = 0; h < 8; ++h)
                p.drawRect(handleRect(e, h, view.zoom, view.handles));
        }
        p.restore();
    }
    // Drawn after the outlines so the circle lies over them.
    if (first->page == view.page) {
        p.save();
        enterFrame(p, *first, view);
        p.setPen(Qt::NoPen);
        p.setBrush(kRotation);
        p.drawEllipse(handleRect(*first, HandleRotate, view.zoom, view.handles));
        p.restore();
    }
    p.restore();
}

void drawRubberBand(QPainter& p, const QRectF& band)
{
    p.save();
    // Antialiasing is off for the band alone; the save and restore give the caller back its own
    // hints.
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Qt::black, 1, Qt::DotLine);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(band.normalized());
    p.restore();
}

void drawMovingRecords(QPainter& p, DrawContext& dc, const std::vector<Record>& records,
    const RecordSelection& sel, const OverlayView& view, const QHash<int, int>& ridesWith)
{
    // The caller's screen and target are kept to be put back at the end.
    Canvas* screen = dc.screen();
    const DrawTarget target = dc.target();
    dc.setTarget(DrawTarget::Screen);
    dc.zoomX = dc.zoomY = view.zoom;
    dc.twipsPerPixelX = dc.twipsPerPixelY = view.twipsPerPixel;
    // Linear searches: each record scans the entries and, for riders, the records.
    const auto entryOf = [&](int bh) -> const SelectionEntry* {
        for (const SelectionEntry& candidate : sel.entries())
            if (candidate.bh == bh)
                return &candidate;
        return nullptr;
    };
    const auto recordOf = [&](int bh) -> const Record* {
        for (const Record& r : records)
            if (r.bh == bh)
                return &r;
        return nullptr;
    };
    for (const Record& r : records) {
        const SelectionEntry* e = entryOf(r.bh);
        const Record* lead = nullptr;
        // A record with no entry of its own follows the entry of the record it rides with; if that
        // record is absent or unselected, it is skipped.
        if (!e && ridesWith.contains(r.bh)) {
            lead = recordOf(ridesWith.value(r.bh));
            e = lead ? entryOf(lead->bh) : nullptr;
        }
        if (!e || e->page != view.page || r.draw.isEmpty())
            continue;
        // A draw list holds the places the record had when it was laid out; the centre only turns
        // it. The painter carries it from its old centre to the entry's.
        const QPointF oldCentre((r.x + r.w) / 2, (r.y + r.h) / 2);
        QPointF newCentre((e->x1 + e->x2) / 2, (e->y1 + e->y2) / 2);
        if (lead) // a rider keeps its distance to its line
            newCentre = oldCentre + newCentre - QPointF((lead->x + lead->w) / 2, (lead->y + lead->h) / 2);
        // The move in page twips becomes surface pixels: divided by twipsPerPixel, times the zoom.
        // Example: 150 twips at 15 twips per pixel and zoom 2 is 20 pixels.
        const QPointF shift = (newCentre - oldCentre) / view.twipsPerPixel * view.zoom;
        p.save();
        p.translate(shift);
        {
            PainterCanvas canvas(p); // takes the painter's move as its base
            dc.setScreen(&canvas);
            // A rider keeps its own angle; a selected record takes its entry's, so a rotation drag
            // shows at once.
            dc.recordAngle = lead ? r.angle : e->angle;
            // The centre stays at the old place in pixels; the painter's translation supplies the
            // move.
            dc.centreX = oldCentre.x() / view.twipsPerPixel;
            dc.centreY = oldCentre.y() / view.twipsPerPixel;
            dc.visibility = 1;
            DrawStrItems(dc, r.draw);
        }
        p.restore();
    }
    // Reset so later drawing through the context is not turned.
    dc.recordAngle = 0;
    dc.setScreen(screen);
    dc.setTarget(target);
}

} // namespace tunola
