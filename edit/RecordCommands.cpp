/*
 * Implements the commands that write the inline editor back to the working store, delete records
 * and load a record into the editor. The commands that change a line follow one order: take an
 * undo snapshot, capture a LineCarry, empty the draw lists of the record's old place through
 * EditNeedChg, write, empty those of the new place, then apply the carry and report the emptied
 * bhs, the record and Redraw::Page. addrecord takes no snapshot of its own; cmdaddrecord,
 * changrecord and the palette take it before calling. The store's single cursor is selected again
 * by bh right before each write rather than trusted across other calls.
 */
#include "edit/RecordCommands.h"

#include "edit/CacheInvalidation.h"
#include "edit/EditorText.h"
#include "edit/LineCarry.h"
#include "edit/RecordPick.h"
#include "edit/SelectionCommands.h"
#include "render/LyricSyllables.h"
#include "store/Document.h"

#include <cmath>

namespace tunola {

namespace {
    EditMessage window(const char* caption, const char* text)
    {
        return { EditMessage::Kind::Window, QString::fromLatin1(caption), QString::fromLatin1(text) };
    }
    EditMessage info(const char* text)
    {
        return { EditMessage::Kind::Information, QStringLiteral("Msg_Tips"), QString::fromLatin1(text) };
    }

    bool isLink(const Record& r) { return r.bak.startsWith(QLatin1String("LINK")); }

    // The role a record's change plays for its neighbours' drawings.
    int roleOf(const Record& r)
    {
        // Roles for EditNeedChg: notation 1, lyrics 2, marks 3, any other layer 0.
        return r.t == LayerNote ? 1 : r.t == LayerWord ? 2 : r.t == LayerMore ? 3 : 0;
    }
    // The role of a record leaving its place (deleted or moved).
    int leavingRole(const Record& r) { return r.t == LayerWord ? 2 : 3; }

    // Merges without duplicates in first-seen order: emptied {4, 7} plus {7, 9} gives {4, 7, 9}.
    void note(EditResult& r, const QList<int>& emptied)
    {
        for (int bh : emptied)
            if (!r.emptied.contains(bh))
                r.emptied << bh;
    }

    // The editor's content as a record at the editor's place (all but bh, draw, angle, onlyid).
    Record recordFromEditor(const Document& doc, const EditContext& ctx, const QString& content)
    {
        const InlineEditor& e = ctx.editor;
        Record r;
        r.t = static_cast<int16_t>(ctx.CurLayer);
        // Screen units divided by zoom give page twips; x 600 from left 300 at ZoomX 0.5. w and h
        // hold the right and bottom edges, not sizes.
        r.x = float(e.left / ctx.ZoomX);
        r.y = float(e.top / ctx.ZoomY);
        r.w = float((e.left + e.width) / ctx.ZoomX);
        // One line's height: the page measures the real extent when it lays the record out.
        r.h = float(e.top / ctx.ZoomY
            + Document::measureText(QStringLiteral("1"), e.fontName, e.fontSize, false, false).height());
        r.fn = e.fontName;
        // Sizes are stored whole; under the default rounding mode 10.5 becomes 10 and 11.5 becomes
        // 12.
        r.fs = std::nearbyint(e.fontSize);
        r.fc = e.foreColor;
        r.datap = content;
        r.p = static_cast<int16_t>(doc.CurPage);
        r.fb = e.bold;
        r.fi = e.italic;
        r.note = ctx.noteChosen();
        return r;
    }

    // Deletes one record, emptying the drawings that depended on it first.
    bool deleteOne(Document& doc, const Record& r, EditResult& result)
    {
        // A failed delete still leaves the neighbours' draw lists emptied, and returns false with
        // changed untouched.
        note(result, EditNeedChg(doc, leavingRole(r), r.y, r.bh));
        clsDB& db = doc.tempdata();
        if (!db.select(Selection::byBh(r.bh)) || db.isEOF() || !db.Delete())
            return false;
        // The deleted record has no drawing left to redo, so its own bh is taken out of the
        // emptied list.
        result.emptied.removeAll(r.bh);
        result.changed = true;
        return true;
    }

    EditResult lockedRefusal() { return EditResult::refused(info("Err_UnableEdit")); }
} // namespace

void undoSave(Document& doc, EditContext& ctx) { ctx.undo.save(doc); }

EditResult addrecord(Document& doc, EditContext& ctx, const QString& exp)
{
    EditResult result;
    const QString content = editorContent(ctx.editor.text);
    // No content returns a default result with no record and no change.
    if (content.isEmpty())
        return result;
    Record r = recordFromEditor(doc, ctx, content);
    // A new record is tagged with the context's NewRecordTag; an overwrite in changrecord keeps
    // the old tag instead.
    r.bak = ctx.NewRecordTag;
    r.exp = exp;
    // A lyric line made from now on centres its syllables and puts them on the sounding notes;
    // lines made before keep what their `exp` says.
    if (r.t == LayerWord && !r.note && exp.isEmpty())
        r.exp = newLyricExp();
    clsDB& db = doc.tempdata();
    // A bh of 0 covers both a failed select of the insert cursor and a failed add.
    const int bh = db.select(Selection::insertCursor()) ? db.addRecord(r) : 0;
    if (bh == 0)
        return EditResult::refused(info("Err_RecordCreatFail"));
    note(result, EditNeedChg(doc, roleOf(r), r.y, bh));
    result.record = bh;
    result.changed = true;
    result.redraw = Redraw::Page;
    return result;
}

EditResult changrecord(Document& doc, EditContext& ctx)
{
    const QString content = editorContent(ctx.editor.text);
    // No content gives ok false with no message and no snapshot; commitEditor reads exactly this
    // shape as a request to delete the record.
    if (content.isEmpty()) {
        EditResult none;
        none.ok = false;
        return none;
    }
    // The snapshot comes before the fallback below, so an insert made from here has one too.
    undoSave(doc, ctx);
    clsDB& db = doc.tempdata();
    if (ctx.CurRecord <= 0 || !db.select(Selection::byBh(ctx.CurRecord)) || db.isEOF())
        return addrecord(doc, ctx, ctx.PendingExp);
    const Record old = db.current();
    EditResult result;
    // New notes move the marks that stood over the old ones.
    LineCarry carry;
    carry.capture(doc, { old.bh }, { old.bh });
    // The old place is emptied with the old y before the write and the new place with the new y
    // after, so a line moved to another height empties both neighbourhoods.
    note(result, EditNeedChg(doc, leavingRole(old), old.y, old.bh));
    Record r = recordFromEditor(doc, ctx, content);
    // What the editor does not show stays as it was.
    r.bak = old.bak;
    r.angle = old.angle;
    r.onlyid = old.onlyid;
    r.exp = ctx.PendingExp;
    // The cursor is selected again before setRecord since the calls above used the same store.
    if (!db.select(Selection::byBh(old.bh)) || db.isEOF() || !db.setRecord(r) || !db.Update())
        return EditResult::refused(info("Err_RecordCreatFail"));
    note(result, EditNeedChg(doc, roleOf(r), r.y, old.bh));
    note(result, carry.apply(doc));
    result.record = old.bh;
    result.changed = true;
    result.redraw = Redraw::Page;
    return result;
}

EditResult commitEditor(Document& doc, EditContext& ctx)
{
    EditResult result;
    if (!ctx.editor.visible)
        return result;
    if (doc.settings().locked)
        return lockedRefusal();
    result = changrecord(doc, ctx);
    if (!result.ok && !result.message.isEmpty())
        return result; // the store refused: the typed text stays in the editor
    if (!result.ok) {
        // Blank text: the record being edited goes, and only that one.
        result = {};
        clsDB& db = doc.tempdata();
        // No snapshot is taken when there is nothing to delete: an editor opened on empty space
        // and left blank just closes.
        if (ctx.CurRecord > 0 && db.select(Selection::byBh(ctx.CurRecord)) && !db.isEOF()) {
            const Record r = db.current();
            undoSave(doc, ctx);
            deleteOne(doc, r, result);
            ctx.selection.remove(r.bh);
            ctx.CurRecord = -1;
        }
        result.redraw = Redraw::Page;
    }
    // The editor closes on a successful commit and on the delete path alike; only a store refusal,
    // returned above, leaves it open.
    ctx.editor.hide();
    // The line just written is the selection: the panel shows it, and what the panel applies goes
    // to it.
    if (result.ok && result.record > 0) {
        clsDB& db = doc.tempdata();
        if (db.select(Selection::byBh(result.record)) && !db.isEOF()) {
            const Record r = db.current();
            ctx.selection.clear();
            ctx.selection.add(SelectionEntry::fromRecord(r));
            readrecord(doc, ctx, r.bh);
            UpdatePropertyChecks(ctx);
        }
    }
    return result;
}

EditResult cmdaddrecord(Document& doc, EditContext& ctx)
{
    if (doc.settings().locked)
        return lockedRefusal();
    // Blank content returns before the snapshot, so an empty add leaves no undo step.
    if (editorContent(ctx.editor.text).isEmpty())
        return {};
    undoSave(doc, ctx);
    return addrecord(doc, ctx, QString());
}

EditResult delrecord(Document& doc, EditContext& ctx)
{
    EditResult result;
    const QList<int> chosen = ctx.selection.records();
    if (chosen.isEmpty())
        return result;
    // One snapshot covers the whole walk over the selection.
    undoSave(doc, ctx);
    clsDB& db = doc.tempdata();
    for (int bh : chosen) {
        // Selected bhs no longer in the store are skipped without a message.
        if (!db.select(Selection::byBh(bh)) || db.isEOF())
            continue;
        const Record r = db.current();
        if (isLink(r)) {
            // ok turns false, but changed and the emptied bhs from deletions before the link stay
            // in the result.
            result.message = window("Err_OprNotAllowed", "Err_CannotDel");
            result.ok = false;
            break;
        }
        deleteOne(doc, r, result);
    }
    ctx.selection.clear();
    ctx.CurRecord = -1;
    result.redraw = Redraw::Page;
    return result;
}

EditResult cmddelrecord(Document& doc, EditContext& ctx)
{
    if (doc.settings().locked)
        return lockedRefusal();
    EditResult result = delrecord(doc, ctx);
    ctx.editor.hide();
    return result;
}

EditResult cmddelall(Document& doc, EditContext& ctx)
{
    if (doc.settings().locked)
        return lockedRefusal();
    EditResult result;
    undoSave(doc, ctx);
    clsDB& db = doc.tempdata();
    // The layer is copied out first because deleteOne selects and deletes through the same cursor,
    // which would break a walk over the live selection.
    std::vector<Record> layer;
    if (db.select(Selection::layerOnPage(ctx.CurLayer, doc.CurPage)))
        for (; !db.isEOF(); db.MoveNext())
            layer.push_back(db.current());
    bool keptLink = false;
    for (const Record& r : layer) {
        // BC records are skipped silently; link records are kept and reported below.
        if (r.bak == QLatin1String("BC"))
            continue;
        if (isLink(r)) {
            keptLink = true;
            continue;
        }
        deleteOne(doc, r, result);
    }
    // The other records are deleted all the same; ok false only reports that links were kept.
    if (keptLink) {
        result.ok = false;
        result.message = window("Err_OprNotAllowed", "Err_CannotDel");
    }
    ctx.editor.hide();
    ctx.selection.clear();
    ctx.CurRecord = -1;
    result.redraw = Redraw::Page;
    return result;
}

// Only a visible editor with non-empty raw text asks for an answer; text in a hidden editor does
// not.
bool editorHasPendingEdit(const EditContext& ctx) { return ctx.editor.visible && !ctx.editor.text.isEmpty(); }

EditResult DoTxttemp(Document& doc, EditContext& ctx, PendingEditAnswer answer)
{
    if (!editorHasPendingEdit(ctx))
        return {};
    switch (answer) {
    case PendingEditAnswer::Yes:
        return commitEditor(doc, ctx);
    case PendingEditAnswer::No: {
        // No drops the typed text without writing and redraws only the editor, leaving the store
        // and undo history alone.
        ctx.editor.hide();
        EditResult r;
        r.redraw = Redraw::Editor;
        return r;
    }
    case PendingEditAnswer::Cancel:
        break;
    }
    // Cancel gives ok false with no message, which callers take as a reason not to run their own
    // command.
    EditResult refused;
    refused.ok = false;
    return refused;
}

EditResult EditRecord(Document& doc, EditContext& ctx, double viewHeight)
{
    EditResult result;
    const int bh = ctx.selection.single();
    // A 0 from single() means no single record; nothing happens, even in a locked document.
    if (bh == 0)
        return result;
    if (doc.settings().locked)
        return lockedRefusal();
    clsDB& db = doc.tempdata();
    if (!db.select(Selection::byBh(bh)) || db.isEOF())
        return result;
    const Record r = db.current();
    ctx.CurRecord = bh;
    // CurRecord is set before this check, so a refused link still becomes the current record.
    if (isLink(r))
        return EditResult::refused(window("Err_OprNotAllowed", "Err_RecordLocked"));
    // These records return ok with the editor hidden; CurRecord stays set to them.
    if (r.t == LayerGroup || r.bak == QLatin1String("BC") || (!r.note && r.datap.startsWith(u'>')))
        return result;
    ctx.CurLayer = r.t;
    // The record's own kind: committing it again must not turn notation into text or back unless
    // the user switches the choice on purpose.
    ctx.mode = r.note ? TextMode::Note : TextMode::Word;
    InlineEditor& e = ctx.editor;
    e.left = r.x * ctx.ZoomX;
    e.top = r.y * ctx.ZoomY;
    // Sizes come from the right and bottom edges minus left and top; h minus y of 400 at ZoomY 1
    // gives an editor 700 high.
    e.width = (r.w - r.x) * ctx.ZoomX;
    e.height = (r.h - r.y) * ctx.ZoomY + 300;
    e.fontName = r.fn;
    // A stored size of 0 or less takes the layer's default, the index clamped to 0..4: a t of 7
    // reads layerFontSize[4].
    e.fontSize = r.fs > 0 ? r.fs : ctx.layerFontSize[std::clamp(int(r.t), 0, 4)];
    e.foreColor = r.fc;
    e.bold = r.fb;
    e.italic = r.fi;
    e.text = r.datap;
    e.selStart = 0;
    // PendingExp carries the record's exp to changrecord, which writes it back unchanged on
    // commit.
    ctx.PendingExp = r.exp;
    // GetTxtSize runs after every editor field is set and before the editor is shown.
    GetTxtSize(ctx, viewHeight);
    e.visible = true;
    result.record = bh;
    result.redraw = Redraw::Editor;
    return result;
}

EditResult EditOK(Document& doc, EditContext& ctx)
{
    if (doc.settings().locked)
        return lockedRefusal();
    EditResult result;
    if (ctx.editor.visible) {
        result = commitEditor(doc, ctx);
        if (!result.ok && !result.message.isEmpty())
            return result;
    } else {
        // With no editor open the snapshot for the move is taken here; otherwise commitEditor took
        // one.
        undoSave(doc, ctx);
    }
    const int bh = ctx.selection.single();
    // The selection entry holds the box the mouse left, in page twips.
    const SelectionEntry* entry = bh ? ctx.selection.find(bh) : nullptr;
    clsDB& db = doc.tempdata();
    if (entry && db.select(Selection::byBh(bh)) && !db.isEOF()) {
        const Record old = db.current();
        LineCarry carry;
        carry.capture(doc, { bh }, { bh });
        note(result, EditNeedChg(doc, leavingRole(old), old.y, bh));
        // Selected again because capture and EditNeedChg used the same cursor.
        if (db.select(Selection::byBh(bh)) && !db.isEOF()) {
            // x1, y1, x2, y2 go to x, y, w, h: the box's corners, since w and h hold the right and
            // bottom edges.
            db.setField(QStringLiteral("x"), entry->x1);
            db.setField(QStringLiteral("y"), entry->y1);
            db.setField(QStringLiteral("w"), entry->x2);
            db.setField(QStringLiteral("h"), entry->y2);
            // Update's result is not checked; changed is reported either way.
            db.Update();
        }
        // The old record's role is used at the new top y1, since the store was written field by
        // field and not reread.
        note(result, EditNeedChg(doc, roleOf(old), entry->y1, bh));
        note(result, carry.apply(doc));
        result.changed = true;
        result.record = bh;
    }
    result.redraw = Redraw::Page;
    return result;
}

} // namespace tunola
