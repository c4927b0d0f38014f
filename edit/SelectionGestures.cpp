/*
 * Hit tests, handle places and the drag, rotate and nudge arithmetic for the selection overlay.
 * Entries keep page twips; viewBox scales them by the zoom, and unturned carries a view point back
 * through an entry's angle, so every test can work on the upright box. HitHandle and the overlay
 * drawing both take their places from handleRect, so the hit areas match the drawn squares.
 * DragEntries and RotateEntries change the entries in place, and ArrowNudge only remembers whether
 * a nudge is under way between press and release.
 */
#include "edit/SelectionGestures.h"

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <qnamespace.h>

namespace tunola {

namespace {
    // The value of pi every conversion of the selection uses, so that turned boxes and handles
    // agree with the hit test of a click.
    constexpr double kPi = 3.14159;

    // The view point turned back by the entry's angle about its centre.
    QPointF unturned(const SelectionEntry& e, QPointF view, double zoom, int angle)
    {
        // No turn: the point is returned exactly as given, with no trigonometry.
        if (angle == 0)
            return view;
        const QPointF c = viewBox(e, zoom).center();
        // The negated angle in radians undoes the drawing's turn. Example: angle 90 and a point
        // 100 right of the centre (dx 100, dy 0) gives about dx' 0, dy' -100, so the point lands
        // about 100 above the centre.
        const double a = -angle * kPi / 180.0;
        const double dx = view.x() - c.x(), dy = view.y() - c.y();
        return { c.x() + dx * std::cos(a) - dy * std::sin(a), c.y() + dx * std::sin(a) + dy * std::cos(a) };
    }

    // Free entries are skipped; the first occupied one carries the rotation handle and drives
    // rotation.
    const SelectionEntry* firstEntry(const RecordSelection& sel)
    {
        for (const SelectionEntry& e : sel.entries())
            if (!e.isFree())
                return &e;
        return nullptr;
    }
} // namespace

QRectF viewBox(const SelectionEntry& e, double zoom)
{
    // QRectF is built from two corners, so x2 < x1 gives a negative width; callers that need an
    // ordered box normalise it.
    return QRectF(QPointF(e.x1 * zoom, e.y1 * zoom), QPointF(e.x2 * zoom, e.y2 * zoom));
}

QRectF handleRect(const SelectionEntry& e, int handle, double zoom, const HandleSizes& sizes)
{
    const QRectF b = viewBox(e, zoom);
    const double hw = sizes.square, hh = sizes.square;
    const double cx = b.center().x(), cy = b.center().y();
    QPointF at;
    // Corner squares lie wholly outside the box: left and top ones end at the edge, right and
    // bottom ones start at it, and middle ones are centred on the edge. Example: box 0..100 wide,
    // square 90: handle 0 spans -90..0 and handle 1 spans 5..95.
    switch (handle) {
    case 0:
        at = { b.left() - hw, b.top() - hh };
        break;
    case 1:
        at = { cx - hw / 2, b.top() - hh };
        break;
    case 2:
        at = { b.right(), b.top() - hh };
        break;
    case 3:
        at = { b.right(), cy - hh / 2 };
        break;
    case 4:
        at = { b.right(), b.bottom() };
        break;
    case 5:
        at = { cx - hw / 2, b.bottom() };
        break;
    case 6:
        at = { b.left() - hw, b.bottom() };
        break;
    case 7:
        at = { b.left() - hw, cy - hh / 2 };
        break;
    case HandleRotate:
        // The circle sits two circle widths right of the box, centred on its vertical middle; with
        // circle 150 it starts 300 view twips past the right edge.
        return QRectF(b.right() + 2 * sizes.circle, cy - sizes.circle / 2, sizes.circle, sizes.circle);
    default:
        // Any other number, HandleNone included, gives an empty rectangle that holds no point.
        return {};
    }
    return QRectF(at, QSizeF(hw, hh));
}

bool entryContains(const SelectionEntry& e, QPointF view, double zoom)
{
    // The point is turned back so the test is against the upright box; normalised so reversed
    // corners still hit.
    const QPointF p = unturned(e, view, zoom, e.angle);
    const QRectF b = viewBox(e, zoom).normalized();
    return p.x() >= b.left() && p.x() <= b.right() && p.y() >= b.top() && p.y() <= b.bottom();
}

int HitEntry(const RecordSelection& sel, QPointF view, int page, double zoom)
{
    const auto& entries = sel.entries();
    // Entries are tried in order, so where turned boxes overlap the lowest index wins.
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].isFree() && entries[i].page == page && entryContains(entries[i], view, zoom))
            return int(i);
    return -1;
}

int HitHandle(const RecordSelection& sel, QPointF view, int page, double zoom, const HandleSizes& sizes)
{
    const SelectionEntry* first = firstEntry(sel);
    // Handles exist only on the first entry's page.
    if (!first || first->page != page)
        return HandleNone;
    // Handles are drawn in the record's turned frame; the point is turned back into it.
    const QPointF p = unturned(*first, view, zoom, first->angle);
    // Size handles are tested first, so they win where they overlap the rotation circle.
    if (sel.count() == 1)
        for (int h = 0; h < 8; ++h)
            if (handleRect(*first, h, zoom, sizes).contains(p))
                return h;
    if (handleRect(*first, HandleRotate, zoom, sizes).contains(p))
        return HandleRotate;
    return HandleNone;
}

Edges edgesOfHandle(int handle)
{
    // Fields run left, right, top, bottom: corner handles move two edges, middle handles one, in
    // the clockwise order of handleRect.
    switch (handle) {
    case 0:
        return { true, false, true, false };
    case 1:
        return { false, false, true, false };
    case 2:
        return { false, true, true, false };
    case 3:
        return { false, true, false, false };
    case 4:
        return { false, true, false, true };
    case 5:
        return { false, false, false, true };
    case 6:
        return { true, false, false, true };
    case 7:
        return { true, false, false, false };
    default:
        return {};
    }
}

void DragEntries(RecordSelection& sel, Edges edges, double dx, double dy, bool free)
{
    // Every occupied entry gets the same move, so a multi-selection moves together.
    for (SelectionEntry& e : sel.entries()) {
        if (e.isFree())
            continue;
        if (edges.left)
            e.x1 = free ? e.x1 + dx : std::min(e.x1 + dx, e.x2);
        if (edges.right)
            e.x2 = free ? e.x2 + dx : std::max(e.x2 + dx, e.x1);
        if (edges.top)
            e.y1 = free ? e.y1 + dy : std::min(e.y1 + dy, e.y2);
        if (edges.bottom)
            e.y2 = free ? e.y2 + dy : std::max(e.y2 + dy, e.y1);
    }
}

void RotateEntries(RecordSelection& sel, QPointF page)
{
    const SelectionEntry* first = firstEntry(sel);
    if (!first)
        return;
    // Centre in page twips: the point must be in page twips too, unlike the view points of the hit
    // tests.
    const double cx = (first->x1 + first->x2) / 2, cy = (first->y1 + first->y2) / 2;
    // Straight above or below the centre the slope would divide by zero.
    if (page.x() == cx)
        return;
    // atan covers only -90..90 degrees; adding 180 left of the centre gives the full circle.
    // Example: a point 100 left and 100 below (y down) gives atan(-1) = -45, plus 180 = 135.
    double a = std::atan((page.y() - cy) / (page.x() - cx)) * 180.0 / kPi;
    if (page.x() < cx)
        a += 180;
    // Read before the loop, which rewrites the first entry's angle too; each entry keeps its
    // offset. Example: first 10, other 40, new direction 90: the other becomes 120.
    const int firstAngle = first->angle;
    for (SelectionEntry& e : sel.entries())
        if (!e.isFree())
            e.angle = int(std::lround(a + e.angle - firstAngle));
}

QRectF turnedBounds(const SelectionEntry& e)
{
    // Normalised, turned about its own centre in the same direction as the drawing frame, then the
    // turned corners' bounding box is taken.
    const QRectF box = QRectF(QPointF(e.x1, e.y1), QPointF(e.x2, e.y2)).normalized();
    const QPointF c = box.center();
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotate(e.angle);
    t.translate(-c.x(), -c.y());
    return t.map(QPolygonF(box)).boundingRect();
}

int handlePointerShape(int handle)
{
    // Opposite handles share a shape: 0 and 4 lie on one diagonal, 2 and 6 on the other; the
    // rotation handle and none give 0.
    switch (handle) {
    case 3:
    case 7:
        return Qt::SizeHorCursor;
    case 1:
    case 5:
        return Qt::SizeVerCursor;
    case 0:
    case 4:
        return Qt::SizeFDiagCursor;
    case 2:
    case 6:
        return Qt::SizeBDiagCursor;
    default:
        return 0;
    }
}

bool ArrowNudge::press(RecordSelection& sel, int qtKey)
{
    double dx = 0, dy = 0;
    switch (qtKey) {
    case Qt::Key_Left:
        dx = -kStep;
        break;
    case Qt::Key_Right:
        dx = kStep;
        break;
    case Qt::Key_Up:
        dy = -kStep;
        break;
    case Qt::Key_Down:
        dy = kStep;
        break;
    default:
        return false;
    }
    // Checked after the key test, so other keys return false whatever the selection holds.
    if (sel.isEmpty())
        return false;
    // Every edge moves, so each box keeps its size.
    DragEntries(sel, kAllEdges, dx, dy, true);
    m_active = true;
    return true;
}

bool ArrowNudge::release(int qtKey, bool autoRepeat)
{
    // Automatic releases are ignored, so a held key stays one move.
    if (!m_active || autoRepeat)
        return false;
    // A non-arrow key going up during a nudge leaves it running.
    if (qtKey != Qt::Key_Left && qtKey != Qt::Key_Right && qtKey != Qt::Key_Up && qtKey != Qt::Key_Down)
        return false;
    m_active = false;
    return true;
}

} // namespace tunola
