/*
 * Selects records by a dragged band or by layer, writes dragged boxes back, and groups or ungroups
 * the selection. `findRecords` queries the shared cursor, and `selectFound` toggles each hit into
 * `ctx.selection` and then brings in group members through `AddGroupSel`. `selected` sets
 * `CurRecord` from the last addition. After a selection or a write, a single selected record is
 * shown through `readrecord`, then `UpdatePropertyChecks` sets which panel checks the selected
 * kinds enable. Each editing command checks the lock and takes one undo snapshot before it writes.
 */
#include "edit/SelectionCommands.h"

#include "edit/LineCarry.h"
#include "edit/RecordCommands.h"
#include "edit/RecordPick.h"
#include "edit/RecordProperties.h"
#include "store/Document.h"

#include <algorithm>

namespace tunola {

namespace {
    bool centreInside(const Record& r, const QRectF& rect)
    {
        // `w` and `h` are the right and bottom edges, and a centre on an edge counts as inside.
        // Example: x 100, w 300, y 50, h 150 give the centre (200, 100).
        const double cx = r.x + (r.w - r.x) / 2.0, cy = r.y + (r.h - r.y) / 2.0;
        return cx >= rect.left() && cx <= rect.right() && cy >= rect.top() && cy <= rect.bottom();
    }

    bool layerTicked(const LayerChoice* choice, int t)
    {
        // With no choice every layer passes; a layer number outside the choice's array never does.
        return !choice || (t >= 0 && t < int(choice->layers.size()) && choice->layers[size_t(t)]);
    }

    // The records a selection by rectangle or by layer finds, in `y` order, bar counts left out.
    std::vector<Record> findRecords(
        Document& doc, const QRectF* rect, const LayerChoice* choice, bool allPages)
    {
        std::vector<Record> out;
        clsDB& db = doc.tempdata();
        // With `allPages` the query returns every record on every page in `y` order, and a band is
        // then applied only by `centreInside`. Otherwise the query is limited to the current page.
        const Selection which = allPages ? Selection::allRecords(Selection::Order::ByY)
            : rect                       ? Selection::centreInRect(doc.CurPage, *rect)
                                         : Selection::pageNotBarCount(doc.CurPage);
        if (!db.select(which))
            return out;
        for (; !db.isEOF(); db.MoveNext()) {
            if (!layerTicked(choice, db.fieldInt(QStringLiteral("t")))
                || db.fieldText(QStringLiteral("bak")) == QLatin1String("BC"))
                continue;
            Record r = db.current();
            if (rect && !centreInside(r, *rect))
                continue;
            r.draw.clear();
            out.push_back(std::move(r));
        }
        return out;
    }

    QList<int> idsOf(const QString& list)
    {
        QList<int> out;
        for (const QString& item : list.split(u'|', Qt::SkipEmptyParts)) {
            bool ok = false;
            const int id = item.toInt(&ok);
            // Items that do not parse and 0 are dropped, so "12||x|0|7|" gives [12, 7].
            if (ok && id != 0)
                out << id;
        }
        return out;
    }

    // Selects what was found; groups then bring their members that were not found themselves.
    void selectFound(Document& doc, EditContext& ctx, const std::vector<Record>& found)
    {
        QList<int> foundIds;
        std::vector<const Record*> groups;
        for (const Record& r : found) {
            // `toggle` would take out a record that is already selected; both callers clear the
            // selection first.
            ctx.selection.toggle(SelectionEntry::fromRecord(r));
            if (r.onlyid != 0)
                foundIds << r.onlyid;
            if (r.t == LayerGroup)
                groups.push_back(&r);
        }
        for (const Record* g : groups) {
            // Members already found are passed to `AddGroupSel` as `skip`, so a group does not
            // bring them in again.
            AddGroupSel(doc, ctx, *g, foundIds);
            // A member of two groups found at once comes in once.
            for (int id : idsOf(g->datap))
                foundIds << id;
        }
    }

    SelectOutcome selected(EditContext& ctx)
    {
        SelectOutcome out;
        out.result.redraw = Redraw::Editor;
        // -1, not 0, marks an empty selection in `CurRecord`.
        ctx.CurRecord = ctx.selection.last() ? ctx.selection.last() : -1;
        return out;
    }
} // namespace

bool LayerChoice::anyLayer() const
{
    return std::any_of(layers.begin(), layers.end(), [](bool on) { return on; });
}

LayerChoice LayerChoice::currentLayer(int layer)
{
    LayerChoice c;
    // A layer outside the array leaves every box unticked, so `anyLayer` is false.
    if (layer >= 0 && layer < int(c.layers.size()))
        c.layers[size_t(layer)] = true;
    return c;
}

LayerChoice LayerChoice::allLayers()
{
    LayerChoice c;
    c.layers.fill(true);
    return c;
}

void AddGroupSel(Document& doc, EditContext& ctx, const Record& group, const QList<int>& skip)
{
    clsDB& db = doc.tempdata();
    for (int id : idsOf(group.datap)) {
        // The group's own id and any id in `skip` are passed over, and an id with no record is
        // ignored.
        if (id == group.onlyid || skip.contains(id))
            continue;
        if (db.select(Selection::byOnlyId(id)) && !db.isEOF())
            ctx.selection.add(SelectionEntry::fromRecord(db.current()));
    }
}

SelectOutcome getselect(
    Document& doc, EditContext& ctx, const QRectF& rect, BandModifier mod, const LayerChoice* choice)
{
    // The selection is cleared before any branch. A Ctrl band, or a Shift band whose choice code
    // is 10, ends with nothing selected and asks the caller for a copy area. A Shift band with no
    // layer ticked ends the same way but makes no request.
    ctx.selection.clear();
    SelectOutcome out;
    out.result.redraw = Redraw::Editor;
    if (mod == BandModifier::Ctrl) {
        out.copyArea = true;
        return out;
    }
    if (mod == BandModifier::Shift) {
        if (!choice || !choice->anyLayer())
            return out;
        if (choice->code() == 10) {
            out.copyArea = true;
            return out;
        }
    }
    // Only a Shift band filters by layer and can reach every page; a plain band finds records on
    // every layer of the current page.
    const LayerChoice* filter = mod == BandModifier::Shift ? choice : nullptr;
    const bool allPages = filter && filter->allPages;
    const QRectF band = rect.normalized();
    selectFound(doc, ctx, findRecords(doc, &band, filter, allPages));
    SelectOutcome done = selected(ctx);
    if (const int only = ctx.selection.single())
        readrecord(doc, ctx, only);
    UpdatePropertyChecks(ctx);
    return done;
}

SelectOutcome selectAll(Document& doc, EditContext& ctx, const LayerChoice& choice)
{
    // With no layer ticked the selection stays as it was and a default outcome is returned.
    if (!choice.anyLayer())
        return {};
    ctx.selection.clear();
    selectFound(doc, ctx, findRecords(doc, nullptr, &choice, choice.allPages));
    SelectOutcome out = selected(ctx);
    if (const int only = ctx.selection.single())
        readrecord(doc, ctx, only);
    UpdatePropertyChecks(ctx);
    out.copySelection = choice.code() == 10;
    return out;
}

EditResult ApplySelection(Document& doc, EditContext& ctx, bool alone)
{
    if (doc.settings().locked)
        return EditResult::refused(
            { EditMessage::Kind::Information, QStringLiteral("Msg_Tips"), QStringLiteral("Err_UnableEdit") });
    EditResult result;
    if (ctx.selection.isEmpty())
        return result;
    undoSave(doc, ctx);
    clsDB::Transaction tx(doc.tempdata());
    // Copied first: writing a grouped record refits its group, which the page then reports.
    const std::vector<SelectionEntry> entries = ctx.selection.entries();
    LineCarry carry;
    // Notation records on the note layer are captured as lines to carry only when `alone` is
    // false, with the whole selection passed as well.
    if (!alone) {
        QList<int> lines;
        for (const SelectionEntry& e : entries)
            if (!e.isFree() && e.note && e.layer == LayerNote)
                lines << e.bh;
        carry.capture(doc, lines, ctx.selection.records());
    }
    for (const SelectionEntry& e : entries) {
        if (e.isFree())
            continue;
        // A drag can leave x1 to the right of x2, and min and max turn the box back into edges.
        // Example: x1 500 and x2 200 are written as left 200 and right 500.
        for (int bh : MoveRecByID(doc, e.bh, std::min(e.x1, e.x2), std::min(e.y1, e.y2), std::max(e.x1, e.x2),
                 std::max(e.y1, e.y2), e.angle))
            if (!result.emptied.contains(bh))
                result.emptied << bh;
    }
    for (int bh : carry.apply(doc))
        if (!result.emptied.contains(bh))
            result.emptied << bh;
    // All the writes and the carry commit together; the snapshot was taken before the transaction
    // opened.
    tx.commit();
    result.changed = true;
    result.redraw = Redraw::Page;
    if (const int only = ctx.selection.single())
        readrecord(doc, ctx, only);
    UpdatePropertyChecks(ctx);
    return result;
}

EditResult groupSelection(Document& doc, EditContext& ctx)
{
    if (doc.settings().locked)
        return EditResult::refused(
            { EditMessage::Kind::Information, QStringLiteral("Msg_Tips"), QStringLiteral("Err_UnableEdit") });
    const QList<int> chosen = ctx.selection.records();
    if (chosen.size() < 2)
        return {};
    undoSave(doc, ctx);
    const int group = doc.MakeGroup(chosen);
    EditResult result;
    result.redraw = Redraw::Page;
    // When `MakeGroup` returns 0, the snapshot has already been taken and the page is still
    // redrawn, but nothing is marked changed.
    if (group == 0)
        return result;
    result.changed = true;
    result.record = group;
    // Flattened groups are gone; the new one stands for them.
    clsDB& db = doc.tempdata();
    // Selected records that no longer exist after grouping leave the selection, and the new group
    // record is then added.
    for (int bh : chosen)
        if (!(db.select(Selection::byBh(bh)) && !db.isEOF()))
            ctx.selection.remove(bh);
    if (db.select(Selection::byBh(group)) && !db.isEOF())
        ctx.selection.add(SelectionEntry::fromRecord(db.current()));
    UpdatePropertyChecks(ctx);
    return result;
}

EditResult ungroupSelection(Document& doc, EditContext& ctx)
{
    if (doc.settings().locked)
        return EditResult::refused(
            { EditMessage::Kind::Information, QStringLiteral("Msg_Tips"), QStringLiteral("Err_UnableEdit") });
    QList<int> groups;
    for (const SelectionEntry& e : ctx.selection.entries())
        if (!e.isFree() && e.layer == LayerGroup)
            groups << e.bh;
    if (groups.isEmpty())
        return {};
    undoSave(doc, ctx);
    EditResult result;
    result.redraw = Redraw::Page;
    // `changed` is set only when `DelGroup` reports at least one removal, but the groups leave the
    // selection either way.
    if (doc.DelGroup(groups) > 0)
        result.changed = true;
    for (int bh : groups)
        ctx.selection.remove(bh);
    UpdatePropertyChecks(ctx);
    return result;
}

void UpdatePropertyChecks(EditContext& ctx)
{
    PropertyPanel& p = ctx.panel;
    std::vector<const SelectionEntry*> entries;
    for (const SelectionEntry& e : ctx.selection.entries())
        if (!e.isFree())
            entries.push_back(&e);
    const auto every = [&](auto test) { return std::all_of(entries.begin(), entries.end(), test); };
    const auto some = [&](auto test) { return std::any_of(entries.begin(), entries.end(), test); };
    if (entries.empty()) {
        p.alignWithNoteEnabled = p.barEquSplitEnabled = p.allowBarCountEnabled = false;
        p.soundingLyricsEnabled = false;
        return;
    }
    // Later checks overwrite earlier ones. Example: two lyric lines with `note` false take the
    // else branch, which disables bar splitting because they are on the word layer. The all-lyric
    // check then sets the caption to "Cap_LyricCenAll" and enables it again.
    if (every([](const SelectionEntry* e) { return e->note; })) {
        p.thirdCaption = QStringLiteral("Cap_BarEquSpilt");
        p.barEquSplitEnabled = p.allowBarCountEnabled = true;
    } else {
        p.allowBarCountEnabled = false;
        if (!some([](const SelectionEntry* e) { return e->layer == LayerNote || e->layer == LayerWord; })) {
            p.thirdCaption = QStringLiteral("Cap_ScatArrangement");
            p.barEquSplitEnabled = true;
        } else {
            p.barEquSplitEnabled = false;
        }
    }
    if (every([](const SelectionEntry* e) { return e->layer == LayerWord; })) {
        p.thirdCaption = QStringLiteral("Cap_LyricCenAll");
        p.barEquSplitEnabled = true;
        p.soundingLyricsEnabled = true;
    } else {
        p.soundingLyricsEnabled = false;
    }
    p.alignWithNoteEnabled
        = every([](const SelectionEntry* e) { return e->head.startsWith(QLatin1String(">img")); });
    // With several records selected the position boxes are emptied, so `chgRecPro` finds every box
    // empty and keeps each record's own position and angle.
    if (entries.size() > 1)
        p.x = p.y = p.w = p.h = p.angle = QString();
}

} // namespace tunola
