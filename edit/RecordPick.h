#pragma once

#include "edit/EditContext.h"
#include "store/Record.h"

#include <QUrl>
#include <optional>
#include <vector>

// Picking records on the page: the hit test, selecting what a click found, opening the editor on
// an empty place, and showing a record in the property panel.
namespace tunola {

class Document;

// Whether the store point (x, y) lies in the record's box turned by its angle about the box
// centre (edges included). The score is the squared distance to the centre, to the nearest whole
// number; smaller is nearer.
std::optional<qint64> hitScore(const Record& r, double x, double y);

// The record hit nearest its centre, 0 when none; on equal scores the earlier candidate wins.
int hitTest(const std::vector<Record>& candidates, double x, double y);

// Modifier of a click on the page.
enum class ClickShift { None = 0, Shift = 1, Ctrl = 2 };

// The record a click at store point (x, y) would pick (the current layer's, any layer's with Ctrl),
// 0 when none; nothing changes.
int pickRecord(Document& doc, const EditContext& ctx, double x, double y, ClickShift shift);

// `readcurrecord`: a click at store point (x, y). A hit selects the record (with its group) and
// shows it in the property panel; a miss clears the selection and, with the text tool, opens the
// editor for new text there. `viewHeight` is the page view's height in page-view twips.
EditResult readcurrecord(
    Document& doc, EditContext& ctx, double x, double y, ClickShift shift, double viewHeight);

// `readrecord`: shows record `bh` in the property panel and makes it `CurRecord`.
bool readrecord(Document& doc, EditContext& ctx, int bh);

// The address a link record ("LINK" + target) opens: http and https only, invalid otherwise.
QUrl linkTarget(const Record& r);

} // namespace tunola
