/*
 * Turns input from the palette into new records in the working store. fontSymbolCell and
 * fontSymbolText build the text; fontSymbolIntoDoc loads that text into the inline editor and
 * hands it to addrecord with the text mode forced to word for anything but notation, while
 * insertPlainEnding builds its record field by field and adds it at the insert cursor. Both take
 * an undo snapshot before writing and end by selecting the new record through selectNew, which
 * also fills the property panel through readrecord.
 */
#include "edit/PaletteCommands.h"

#include "edit/CacheInvalidation.h"
#include "edit/RecordCommands.h"
#include "edit/RecordPick.h"
#include "store/Document.h"

namespace tunola {

namespace {
    EditResult lockedRefusal()
    {
        EditMessage m;
        m.kind = EditMessage::Kind::Information;
        m.caption = QStringLiteral("Msg_Tips");
        m.text = QStringLiteral("Err_UnableEdit");
        return EditResult::refused(m);
    }

    // Selects the record a command just made, so that it can be moved and sized at once.
    void selectNew(Document& doc, EditContext& ctx, int bh)
    {
        clsDB& db = doc.tempdata();
        // A bh of 0 or less, or one the store cannot find, leaves the selection untouched.
        if (bh <= 0 || !db.select(Selection::byBh(bh)) || db.isEOF())
            return;
        ctx.selection.clear();
        ctx.selection.add(SelectionEntry::fromRecord(db.current()));
        readrecord(doc, ctx, bh);
    }
} // namespace

// Cell 0 gives code 33 and cell 93 gives code 126; any k outside 0..93, negative included, gives a
// null QChar.
QChar fontSymbolCell(int k) { return k >= 0 && k < kFontSymbolCells ? QChar(char16_t(33 + k)) : QChar(); }

QString fontSymbolText(const QString& typed, bool vertical)
{
    if (!vertical)
        return typed;
    QStringList chars;
    for (int i = 0; i < typed.size(); ++i) {
        // A high surrogate with a unit after it is taken together with that unit, so an emoji
        // becomes one line of its own; a lone high surrogate at the very end is taken alone.
        const int n = typed[i].isHighSurrogate() && i + 1 < typed.size() ? 2 : 1;
        const QString c = typed.mid(i, n);
        i += n - 1;
        // Line breaks already typed are dropped, so they add no empty lines between the CR LF
        // joins.
        if (c != QLatin1String("\r") && c != QLatin1String("\n"))
            chars << c;
    }
    return chars.join(QStringLiteral("\r\n"));
}

EditResult fontSymbolIntoDoc(
    Document& doc, EditContext& ctx, const QString& font, double fontSize, const QString& text, QPointF at)
{
    if (doc.settings().locked)
        return lockedRefusal();
    // Blank text or no font returns a default result before any undo snapshot, so nothing is
    // recorded.
    if (text.trimmed().isEmpty() || font.isEmpty())
        return {};
    // The layer switch stays in the context after the call, so the next record the user makes also
    // lands on the marks layer.
    if (ctx.CurLayer == LayerNote && font != ctx.noteFont)
        ctx.CurLayer = LayerMore;
    InlineEditor& e = ctx.editor;
    // The click point is in page twips and the editor in screen units, so it is scaled by the
    // zoom; an editor that is open keeps its left and top.
    if (!e.visible) {
        e.left = at.x() * ctx.ZoomX;
        e.top = at.y() * ctx.ZoomY;
    }
    const QSizeF size = Document::measureText(text, font, fontSize, false, false);
    // The record is as wide as its characters, not as the editor that happened to be open.
    e.width = size.width() * ctx.ZoomX;
    e.fontName = font;
    e.fontSize = fontSize;
    e.text = text;
    undoSave(doc, ctx);
    // Only characters of the notation font make a notation line.
    const TextMode mode = ctx.mode;
    if (ctx.CurLayer != LayerNote || font != ctx.noteFont)
        ctx.mode = TextMode::Word;
    // addrecord reads the editor fields set above; the saved mode is put back right after, so the
    // user's choice outlives this forced word mode.
    EditResult r = addrecord(doc, ctx, QString());
    ctx.mode = mode;
    // The editor closes and CurRecord is cleared whether or not the add worked; a failed add still
    // returns its message in r.
    e.hide();
    ctx.CurRecord = -1;
    if (r.ok && r.record > 0)
        selectNew(doc, ctx, r.record);
    return r;
}

EditResult insertPlainEnding(Document& doc, EditContext& ctx, const QString& interfaceFont, QPointF at)
{
    if (doc.settings().locked)
        return lockedRefusal();
    undoSave(doc, ctx);
    ctx.CurLayer = LayerMore;
    Record r;
    r.t = LayerMore;
    r.p = int16_t(doc.CurPage);
    r.x = float(at.x());
    r.y = float(at.y());
    // The size the other ending brackets are inserted with: a box of zero size could not be seen
    // or taken hold of.
    r.w = float(at.x() + 1500);
    r.h = float(at.y() + 105);
    r.fn = interfaceFont;
    r.fs = 10;
    r.fc = ctx.editor.foreColor;
    r.datap = QStringLiteral(">yueduanxian4");
    r.exp = QStringLiteral("0,");
    clsDB& db = doc.tempdata();
    // A bh of 0 means either the insert cursor could not be selected or the add failed; both give
    // the same message.
    const int bh = db.select(Selection::insertCursor()) ? db.addRecord(r) : 0;
    if (bh == 0) {
        EditMessage m;
        m.kind = EditMessage::Kind::Information;
        m.caption = QStringLiteral("Msg_Tips");
        m.text = QStringLiteral("Err_RecordCreatFail");
        return EditResult::refused(m);
    }
    EditResult result;
    // Role 3 is the role roleOf in RecordCommands gives a marks-layer record, taken at the new
    // record's y.
    result.emptied = EditNeedChg(doc, 3, r.y, bh);
    result.record = bh;
    result.changed = true;
    result.redraw = Redraw::Page;
    selectNew(doc, ctx, bh);
    return result;
}

QStringList specialCharacters() { return { QStringLiteral("\"") }; }

} // namespace tunola
