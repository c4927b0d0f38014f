#pragma once

#include "edit/EditContext.h"

#include <QList>
#include <QPair>
#include <QString>

// Applying the property panel, field changes from the font controls, and new rectangles.
namespace tunola {

class Document;

// `chgRecPro(bh)`: applies the property panel to one record (a group moves its members by the
// same amounts). No undo snapshot of its own: "Change" takes one for the whole selection.
QList<int> chgRecPro(Document& doc, EditContext& ctx, int bh);

// "Change" (`cmdPosChg`): snapshot, then the panel applied to every selected record.
EditResult cmdPosChg(Document& doc, EditContext& ctx);

// One field change of `RecItemChg`: a field name and its new value as the controls send them;
// "NOT" (any case) inverts a yes/no field.
using FieldChange = QPair<QString, QString>;

// Parses "name=value|name=value|" as the controls write it.
QList<FieldChange> parseFieldChanges(const QString& text);

// The fields the controls may change. A name outside this list is ignored: field names are never
// taken from anywhere but here, and values are always bound, never written into a statement.
bool isChangeableField(const QString& name);

// `RecItemChg(bh, changes)`: applies field changes to one record. "fn" only reaches records of the
// kind the editor's "Word"/"Note" choice names. Returns the records whose draw lists were emptied.
QList<int> RecItemChg(Document& doc, EditContext& ctx, int bh, const QList<FieldChange>& changes);

// Font name, size, colour, bold or italic changed while records are selected: one snapshot, then
// `RecItemChg` on each selected record.
EditResult changeSelection(Document& doc, EditContext& ctx, const QList<FieldChange>& changes);

// `MoveRecByID`: a new rectangle (store twips, edges) and angle for one record; a grouped record
// refits its group. No undo snapshot: the gesture that calls it takes one.
QList<int> MoveRecByID(Document& doc, int bh, double x1, double y1, double x2, double y2, int angle);

} // namespace tunola
