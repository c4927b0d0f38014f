/*
 * Tests the commands that edit records through EditContext. openAt opens the editor on an empty
 * spot, and commitEditor stores the editor text as a new or edited record, or deletes the edited
 * record when the text is blank. EditRecord loads a selected record into the editor, cmddelrecord
 * and cmddelall delete records, and DoTxttemp settles a pending edit by the given answer.
 * EditNeedChg empties the drawings that depend on a record. The commands share the context's
 * layer, mode, selection, editor and undo, and they report through EditResult.
 */
#include "edit/CacheInvalidation.h"
#include "edit/EditorText.h"
#include "edit/RecordCommands.h"
#include "edit/RecordPick.h"
#include "edit_fixture.h"

#include <gtest/gtest.h>

using namespace tunola;
using tunola::test::EditDocument;

namespace {

// Opens the editor for new text at a store point, as a click on an empty place does.
void openAt(EditDocument& e, int layer, double x, double y, const QString& text)
{
    // readcurrecord at a spot with no record opens the editor for new text on the current layer.
    // The text is then set as if typed.
    e.ctx().CurLayer = layer;
    readcurrecord(e.doc(), e.ctx(), x, y, ClickShift::None, 1e9);
    ASSERT_TRUE(e.ctx().editor.visible);
    e.ctx().editor.text = text;
}

} // namespace

TEST(EditorContent, TrailingBlanksGoAndBlankTextIsNoContent)
{
    const struct {
        const char* text;
        const char* content;
    } cases[] = {
        { "a  \r\nb", "a\r\nb" },
        { "  lead\r\n  keep  ", "  lead\r\n  keep" },
        { "1 2 3 4 /", "1 2 3 4 /" },
        { "a\nb", "a\r\nb" }, // a bare line feed is a line break too
        { "   \r\n \r\n", "" },
        { "", "" },
    };
    // Trailing blanks go from every line, leading blanks stay, and a bare LF becomes CRLF. Text
    // made only of blanks and line breaks becomes empty.
    for (const auto& c : cases)
        EXPECT_EQ(editorContent(QString::fromUtf8(c.text)), QString::fromUtf8(c.content)) << c.text;
}

TEST(Commit, NewTextBecomesARecordOfTheLayerAndChoice)
{
    EditDocument e;
    EditContext& ctx = e.ctx();
    ctx.mode = TextMode::Note;
    // The two trailing spaces typed here are dropped before storing, so the stored data ends at
    // "/".
    openAt(e, LayerNote, 3000, 4000, QStringLiteral("1 2 3 4 /  "));
    // NewRecordTag is stored in the new record's bak field.
    ctx.NewRecordTag = QStringLiteral("YM");
    const EditResult r = commitEditor(e.doc(), ctx);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(r.redraw, Redraw::Page);
    EXPECT_FALSE(ctx.editor.visible);
    const Record rec = e.record(r.record);
    EXPECT_EQ(rec.t, LayerNote);
    EXPECT_TRUE(rec.note);
    EXPECT_EQ(rec.datap, QStringLiteral("1 2 3 4 /"));
    // y is the clicked point, and h, the bottom edge, lies below it.
    EXPECT_EQ(rec.y, 4000);
    EXPECT_GT(rec.h, rec.y);
    EXPECT_EQ(rec.bak, QStringLiteral("YM"));
    EXPECT_EQ(rec.fn, ctx.noteFont);
    EXPECT_TRUE(rec.draw.isEmpty());
    EXPECT_TRUE(ctx.undo.canUndo()) << "the commit took a snapshot";

    // Word text in the lyric layer is plain text.
    ctx.NewRecordTag.clear();
    ctx.mode = TextMode::Word;
    openAt(e, LayerWord, 3000, 5000, QStringLiteral("la la"));
    const Record lyric = e.record(commitEditor(e.doc(), ctx).record);
    EXPECT_FALSE(lyric.note);
    EXPECT_EQ(lyric.t, LayerWord);
}

TEST(Commit, EditingARecordChangesItInPlaceAndEmptiesItsDrawing)
{
    EditDocument e;
    const int rec = e.add(LayerTitle, 1000, 1000, 4000, 1400, QStringLiteral("old text"));
    e.setDraw(rec);
    EditContext& ctx = e.ctx();
    ctx.mode = TextMode::Note; // the record's kind wins when it is loaded
    ctx.CurLayer = LayerTitle;
    // Clicking inside the existing title selects it. EditRecord then loads its text into the
    // editor.
    readcurrecord(e.doc(), ctx, 2000, 1200, ClickShift::None, 1e9);
    ASSERT_EQ(ctx.selection.single(), rec);
    ASSERT_TRUE(EditRecord(e.doc(), ctx, 1e9).ok);
    EXPECT_TRUE(ctx.editor.visible);
    EXPECT_EQ(ctx.editor.text, QStringLiteral("old text"));
    EXPECT_EQ(ctx.mode, TextMode::Word);
    ctx.editor.text = QStringLiteral("new text");
    const EditResult r = commitEditor(e.doc(), ctx);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.record, rec);
    EXPECT_EQ(e.record(rec).datap, QStringLiteral("new text"));
    EXPECT_FALSE(e.record(rec).note);
    EXPECT_TRUE(e.draw(rec).isEmpty());
    // The edit changed the record in place, so the title layer still holds one record.
    EXPECT_EQ(e.countLayer(LayerTitle), 1);
}

TEST(Commit, WordTextSwitchedToNoteBecomesNotation)
{
    EditDocument e;
    const int rec = e.add(LayerMore, 1000, 1000, 4000, 1400, QStringLiteral("1 2"));
    EditContext& ctx = e.ctx();
    ctx.selection.add(SelectionEntry::fromRecord(e.record(rec)));
    ASSERT_TRUE(EditRecord(e.doc(), ctx, 1e9).ok);
    // The mode is switched after loading and before the commit, and that choice marks the
    // LayerMore record as notation.
    ctx.mode = TextMode::Note;
    commitEditor(e.doc(), ctx);
    EXPECT_TRUE(e.record(rec).note);
}

TEST(Commit, BlankTextDeletesOnlyTheEditedRecord)
{
    EditDocument e;
    const int a = e.add(LayerTitle, 1000, 1000, 4000, 1400, QStringLiteral("a"));
    const int b = e.add(LayerTitle, 1000, 2000, 4000, 2400, QStringLiteral("b"));
    EditContext& ctx = e.ctx();
    ctx.selection.add(SelectionEntry::fromRecord(e.record(a)));
    ASSERT_TRUE(EditRecord(e.doc(), ctx, 1e9).ok);
    // b is selected while the editor is open, yet the blank commit deletes only a, the record that
    // was loaded.
    ctx.selection.add(SelectionEntry::fromRecord(e.record(b))); // selected meanwhile
    ctx.editor.text = QStringLiteral("  \r\n   ");
    const EditResult r = commitEditor(e.doc(), ctx);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(e.exists(a));
    EXPECT_TRUE(e.exists(b));
    EXPECT_FALSE(ctx.editor.visible);

    // Blank new text stores nothing.
    openAt(e, LayerTitle, 100, 100, QStringLiteral("   "));
    commitEditor(e.doc(), ctx);
    EXPECT_EQ(e.countLayer(LayerTitle), 1);
}

TEST(Commit, AStoreFailureKeepsTheTypedTextAndSaysSo)
{
    EditDocument e;
    const int rec = e.add(LayerTitle, 1000, 1000, 4000, 1400, QStringLiteral("old"));
    EditContext& ctx = e.ctx();
    ctx.selection.add(SelectionEntry::fromRecord(e.record(rec)));
    ASSERT_TRUE(EditRecord(e.doc(), ctx, 1e9).ok);
    ctx.editor.text = QStringLiteral("typed");
    // Another connection holds the write lock for longer than the store waits.
    clsDB& other = e.doc().memdata();
    ASSERT_TRUE(other.select(Selection::byBh(rec)));
    ASSERT_TRUE(other.beginTransaction());
    other.setField(QStringLiteral("datap"), QStringLiteral("locked"));
    ASSERT_TRUE(other.Update());
    const EditResult r = commitEditor(e.doc(), ctx);
    other.rollback();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.text, QStringLiteral("Err_RecordCreatFail"));
    // On failure, the editor stays open with the typed text, and the record keeps its old data.
    EXPECT_TRUE(ctx.editor.visible);
    EXPECT_EQ(ctx.editor.text, QStringLiteral("typed"));
    EXPECT_EQ(e.record(rec).datap, QStringLiteral("old"));
}

TEST(Delete, StopsAtALinkRecordKeepingWhatWentBefore)
{
    EditDocument e;
    const int first = e.add(LayerTitle, 0, 0, 100, 100, QStringLiteral("a"));
    const int link
        = e.add(LayerTitle, 0, 200, 100, 300, QStringLiteral("web"), 0, QStringLiteral("LINKhttp://x.org"));
    const int third = e.add(LayerTitle, 0, 400, 100, 500, QStringLiteral("c"));
    EditContext& ctx = e.ctx();
    // The link record sits between the other two in the selection. Deletion removes the first,
    // stops at the link with a window message, keeps the third, and clears the selection.
    for (int bh : { first, link, third })
        ctx.selection.add(SelectionEntry::fromRecord(e.record(bh)));
    const EditResult r = cmddelrecord(e.doc(), ctx);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.kind, EditMessage::Kind::Window);
    EXPECT_EQ(r.message.caption, QStringLiteral("Err_OprNotAllowed"));
    EXPECT_EQ(r.message.text, QStringLiteral("Err_CannotDel"));
    EXPECT_FALSE(e.exists(first));
    EXPECT_TRUE(e.exists(link));
    EXPECT_TRUE(e.exists(third));
    EXPECT_TRUE(ctx.selection.isEmpty());
}

TEST(Delete, ALockedDocumentRefuses)
{
    EditDocument e;
    const int rec = e.add(LayerTitle, 0, 0, 100, 100);
    e.doc().settings().locked = true;
    e.ctx().selection.add(SelectionEntry::fromRecord(e.record(rec)));
    const EditResult r = cmddelrecord(e.doc(), e.ctx());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.text, QStringLiteral("Err_UnableEdit"));
    EXPECT_TRUE(e.exists(rec));
}

TEST(ClearLayer, TakesASnapshotAndKeepsLinksAndBarCounts)
{
    EditDocument e;
    e.add(LayerNote, 0, 0, 100, 100, QStringLiteral("1"));
    e.add(LayerNote, 0, 200, 100, 300, QStringLiteral("2"));
    const int link
        = e.add(LayerNote, 0, 400, 100, 500, QStringLiteral("3"), 0, QStringLiteral("LINKhttp://x.org"));
    // A zero-size record tagged "BC" with a comma list as data, which cmddelall keeps.
    const int count = e.add(LayerNote, 0, 0, 0, 0, QStringLiteral("2,-1,0,"), 0, QStringLiteral("BC"));
    const int lyric = e.add(LayerWord, 0, 600, 100, 700, QStringLiteral("la"));
    e.ctx().CurLayer = LayerNote;
    const EditResult r = cmddelall(e.doc(), e.ctx());
    EXPECT_EQ(r.message.text, QStringLiteral("Err_CannotDel"));
    // Only the two plain notes are deleted, while the link and the "BC" record both remain.
    // countLayer reads 1 here and 3 after undo, so the "BC" record is not among what it counts.
    // The lyric on the other layer is untouched.
    EXPECT_EQ(e.countLayer(LayerNote), 1);
    EXPECT_TRUE(e.exists(link));
    EXPECT_TRUE(e.exists(count));
    EXPECT_TRUE(e.exists(lyric));
    ASSERT_TRUE(e.ctx().undo.canUndo());
    e.ctx().undo.undo(e.doc());
    EXPECT_EQ(e.countLayer(LayerNote), 3);
}

TEST(PendingEdit, TheAnswerDecides)
{
    EditDocument e;
    EditContext& ctx = e.ctx();
    ctx.mode = TextMode::Word;
    // Without an open editor, nothing is pending, and any answer lets the caller go on.
    EXPECT_FALSE(editorHasPendingEdit(ctx));
    EXPECT_TRUE(DoTxttemp(e.doc(), ctx, PendingEditAnswer::Cancel).ok) << "nothing pending: go on";

    openAt(e, LayerTitle, 100, 100, QStringLiteral("kept"));
    EXPECT_TRUE(editorHasPendingEdit(ctx));
    // Cancel keeps the editor open with its text and returns not ok. Yes then commits the text as
    // a title record.
    EXPECT_FALSE(DoTxttemp(e.doc(), ctx, PendingEditAnswer::Cancel).ok);
    EXPECT_TRUE(ctx.editor.visible);
    EXPECT_TRUE(DoTxttemp(e.doc(), ctx, PendingEditAnswer::Yes).ok);
    EXPECT_EQ(e.countLayer(LayerTitle), 1);

    openAt(e, LayerTitle, 100, 900, QStringLiteral("dropped"));
    // No closes the editor without storing, so the layer still holds only the record from the Yes
    // answer.
    EXPECT_TRUE(DoTxttemp(e.doc(), ctx, PendingEditAnswer::No).ok);
    EXPECT_FALSE(ctx.editor.visible);
    EXPECT_EQ(e.countLayer(LayerTitle), 1);
}

TEST(EditRecord, LinksGroupsAndDrawnObjectsAreNotLoaded)
{
    EditDocument e;
    const int link
        = e.add(LayerTitle, 0, 0, 100, 100, QStringLiteral("web"), 0, QStringLiteral("LINKhttp://x.org"));
    const int drawn = e.add(LayerMore, 0, 0, 100, 100, QStringLiteral(">zpkh"));
    const int group = e.add(LayerGroup, 0, 0, 100, 100, QStringLiteral("|-2|3|"));
    EditContext& ctx = e.ctx();
    // None of these three records opens the editor. Only the link record reports Err_RecordLocked.
    for (int bh : { link, drawn, group }) {
        ctx.selection.clear();
        ctx.selection.add(SelectionEntry::fromRecord(e.record(bh)));
        const EditResult r = EditRecord(e.doc(), ctx, 1e9);
        EXPECT_FALSE(ctx.editor.visible) << bh;
        if (bh == link)
            EXPECT_EQ(r.message.text, QStringLiteral("Err_RecordLocked"));
    }
}

TEST(EditNeedChg, EachRoleEmptiesWhatDependsOnTheRecord)
{
    EditDocument e;
    // A notation line with a picture over it and two lyric lines under it, then the next line.
    const int line = e.add(LayerNote, 1000, 1000, 9000, 2000, QStringLiteral("1 2"));
    const int picture = e.add(LayerMore, 2000, 1500, 2500, 1800, QStringLiteral(">img a"));
    const int mark = e.add(LayerMore, 3000, 1600, 3500, 1900, QStringLiteral(">zpkh"));
    const int lyric1 = e.add(LayerWord, 1000, 2100, 9000, 2400, QStringLiteral("la"));
    const int lyric2 = e.add(LayerWord, 1000, 2500, 9000, 2800, QStringLiteral("li"));
    const int next = e.add(LayerNote, 1000, 3000, 9000, 4000, QStringLiteral("3 4"));
    const int lyric3 = e.add(LayerWord, 1000, 4100, 9000, 4400, QStringLiteral("lo"));
    const QList<int> all = { line, picture, mark, lyric1, lyric2, next, lyric3 };
    // Gives every record a drawing: "LI x" for the mark and "DI x" for the rest. It then runs
    // EditNeedChg with the role, y and record, and returns the records whose drawing was emptied,
    // in the order of all.
    const auto run = [&](int role, double y, int bh) {
        for (int r : all)
            e.setDraw(r, r == mark ? QStringLiteral("LI x") : QStringLiteral("DI x"));
        EditNeedChg(e.doc(), role, y, bh);
        QList<int> emptied;
        for (int r : all)
            if (e.draw(r).isEmpty())
                emptied << r;
        return emptied;
    };
    EXPECT_EQ(run(1, 1000, line), QList<int>({ line, picture })) << "pictures drawn over the line";
    EXPECT_EQ(run(2, 2500, lyric2), QList<int>({ line, lyric2 })) << "the notation line above";
    EXPECT_EQ(run(3, 1000, line), QList<int>({ line, lyric1, lyric2 }))
        << "lyrics under it up to the next line";
    // The same role on the mark at y 1600 empties the mark and the notation line above it, but no
    // lyrics.
    EXPECT_EQ(run(3, 1600, mark), QList<int>({ line, mark })) << "a mark moved: the line above";
    // Role 0 empties only the named record's own drawing.
    EXPECT_EQ(run(0, 0, lyric3), QList<int>({ lyric3 }));
}
