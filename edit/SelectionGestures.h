#pragma once

#include "edit/RecordSelection.h"

#include <QPointF>
#include <QRectF>
#include <array>

// The geometry of the selection overlay and of the mouse and arrow gestures over it. Points named
// "view" are in page-view twips (page twips times the zoom); entries keep page twips at zoom 1.
namespace tunola {

// Size handles 0..7 run clockwise from the top-left corner; 8 is the rotation handle.
inline constexpr int HandleNone = -1;
inline constexpr int HandleRotate = 8;

// The sizes of the handles in view twips: squares of `square` and a rotation circle of `circle`.
struct HandleSizes {
    double square = 90;
    double circle = 150;
};

// The handle's place in the entry's own (unturned) frame, in view twips. Handle 8 is the circle's
// bounding square.
QRectF handleRect(const SelectionEntry& e, int handle, double zoom, const HandleSizes& sizes);

// The entry's box in view twips, unturned.
QRectF viewBox(const SelectionEntry& e, double zoom);

// Whether the view point lies in the entry's box turned by its angle about its centre.
bool entryContains(const SelectionEntry& e, QPointF view, double zoom);

// `HitEntry`: index of the first entry on `page` whose turned box holds the view point; -1 when none.
int HitEntry(const RecordSelection& sel, QPointF view, int page, double zoom);

// `HitHandle`: the handle under the view point. Size handles exist only while exactly one record
// is selected; the rotation handle, drawn beside the first entry, for any selection.
int HitHandle(const RecordSelection& sel, QPointF view, int page, double zoom, const HandleSizes& sizes);

// Which edges a handle moves: left, right, top, bottom.
struct Edges {
    bool left = false, right = false, top = false, bottom = false;
};
Edges edgesOfHandle(int handle);
inline constexpr Edges kAllEdges { true, true, true, true };

// `DragEntries`: moves the chosen edges of every entry by (dx, dy) page twips. Unless `free`, an edge
// stops at the opposite edge instead of passing it.
void DragEntries(RecordSelection& sel, Edges edges, double dx, double dy, bool free);

// `RotateEntries`: turns the selection towards the page point: the first entry's new angle is the
// direction from its centre to the point (plus 180 left of the centre); the others keep their angle
// relative to it. Nothing changes when the point lies straight above or below the centre.
void RotateEntries(RecordSelection& sel, QPointF page);

// The smallest upright rectangle holding an entry's box turned by its angle (page twips): the
// selection picture area of a single record.
QRectF turnedBounds(const SelectionEntry& e);

// The pointer a handle shows while hovered: 0 none, else the Qt::CursorShape number.
int handlePointerShape(int handle);

// The arrow keys move the selection 10 twips per press; the selection is written back once the
// key goes up. A held key repeats presses and, on some systems, releases: only the real release
// (not an automatic one) ends the move, so a held key makes one undo step.
class ArrowNudge {
public:
    static constexpr double kStep = 10;
    // An arrow key went down (or repeated): moves the selection. False for other keys or no selection.
    bool press(RecordSelection& sel, int qtKey);
    // A key went up: true when the move is over and the selection must be written back.
    bool release(int qtKey, bool autoRepeat);
    bool active() const { return m_active; }

private:
    bool m_active = false;
};

} // namespace tunola
