#pragma once

#include "edit/EditContext.h"

#include <QRectF>
#include <QString>
#include <array>

// Commands over the selection: selecting by rectangle and by layer, writing a dragged selection
// back, and the property panel's checks that follow the kinds of the selected records.
namespace tunola {

class Document;

// What the layer choice window ("SelLayer") answers. The layers are plain flags: the records are
// filtered by them, no condition text is ever built.
struct LayerChoice {
    bool toClipboard = false; // "Sel2Clipboard"
    bool allPages = false; // "SelEffOnAllpages"
    std::array<bool, 5> layers {}; // ticked layers, by `t`

    // 10 x clipboard + all pages: 10 copies the area as a picture and selects nothing; 11 selects on
    // all pages and copies nothing.
    int code() const { return (toClipboard ? 10 : 0) + (allPages ? 1 : 0); }
    bool anyLayer() const;
    // What the window shows when it opens: "SelCurLayer" ticks only the current layer, "SelAllLayer"
    // every one.
    static LayerChoice currentLayer(int layer);
    static LayerChoice allLayers();
};

// What a rectangle or select-all asks of the window besides the selection.
struct SelectOutcome {
    EditResult result;
    bool copyArea = false; // put the rectangle's area on the clipboard as a picture
    bool copySelection = false; // put the new selection on the clipboard as a picture
};

// Modifier of a rubber band.
enum class BandModifier { None, Shift, Ctrl };

// `getselect`: the rubber band `rect` (page twips). Ctrl only asks for the area picture. Shift
// filters by `choice` (nullptr or no layer ticked: cancelled, nothing selected; code 10: the area
// picture). Records whose centre lies in the rectangle (bar counts never) are selected in `y`
// order, on the current page unless the choice says all pages; a group found brings its members,
// each once.
SelectOutcome getselect(
    Document& doc, EditContext& ctx, const QRectF& rect, BandModifier mod, const LayerChoice* choice);

// "SelectAll(&A)": the records of the chosen layers, on the current page or all pages. No layer
// ticked (Cancel) leaves the selection as it was. Code 10 also asks for the selection's picture.
SelectOutcome selectAll(Document& doc, EditContext& ctx, const LayerChoice& choice);

// `AddGroupSel`: adds the members of group record `group` whose identities are not in `skip`.
void AddGroupSel(Document& doc, EditContext& ctx, const Record& group, const QList<int>& skip);

// `ApplySelection`: one undo snapshot, then every entry's box and angle written to its record; a
// single record is shown in the property panel. A notation line carries its lyric lines and marks
// along (edit/LineCarry.h) unless `alone` (Alt held while dragging).
EditResult ApplySelection(Document& doc, EditContext& ctx, bool alone = false);

// "MakeGroup": one snapshot, then the selected records become one group (selected groups are
// flattened into it); the new group record joins the selection.
EditResult groupSelection(Document& doc, EditContext& ctx);
// "DelGroup": one snapshot, then the selected groups are dissolved; their members stay selected.
EditResult ungroupSelection(Document& doc, EditContext& ctx);

// `UpdatePropertyChecks`: the property panel's check boxes (enabled, third caption) and, with more
// than one record selected, its empty position boxes.
void UpdatePropertyChecks(EditContext& ctx);

} // namespace tunola
