/*
 * Commands that insert one record on the current page (marks, tuplet slurs, dynamics, key signs,
 * pictures), and one that rewrites the page-number records of every page. Each single insert
 * builds a record with recordAt or pictureRecord and passes it to addAndSelect. That function
 * moves the record clear of an identical one, takes the undo snapshot, stores the record, empties
 * the affected draw lists and makes it the only selection. Every command is refused before
 * anything changes when the document's settings are locked.
 */
#include "edit/InsertCommands.h"

#include "edit/CacheInvalidation.h"
#include "edit/RecordCommands.h"
#include "edit/RecordPick.h"
#include "render/Marks.h"
#include "store/Document.h"

#include <algorithm>
#include <cmath>

namespace tunola {

namespace {
    EditMessage info(const char* text)
    {
        // Every refusal here is an information box with the tips caption and the given language
        // key.
        return { EditMessage::Kind::Information, QStringLiteral("Msg_Tips"), QString::fromLatin1(text) };
    }

    // Whether the page already holds the same thing exactly there.
    bool identicalAt(const std::vector<Record>& page, const Record& r)
    {
        return std::any_of(page.begin(), page.end(), [&](const Record& o) {
            // Only content, layer and geometry are compared, within one twip each; font, size and
            // colour are not, so the same text in another font still counts as the same.
            return o.datap == r.datap && o.t == r.t && std::abs(o.x - r.x) < 1 && std::abs(o.y - r.y) < 1
                && std::abs(o.width() - r.width()) < 1 && std::abs(o.height() - r.height()) < 1;
        });
    }

    // A second insert without a new click would land exactly on the first and hide behind it: it
    // steps down and right until it stands free.
    void standFree(Document& doc, Record& r)
    {
        constexpr double kStep = 150;
        std::vector<Record> page;
        clsDB& db = doc.tempdata();
        // The page is read before the new record is stored. When the select fails, the list stays
        // empty and the record keeps its place.
        if (db.select(Selection::page(r.p)))
            for (; !db.isEOF(); db.MoveNext())
                page.push_back(db.current());
        // Each step moves both corners by 150, so the size is kept (w and h hold the right and
        // bottom edges). A copy at x 1000 moves to 1150 and stops there if that place is free. The
        // limit of 200 steps caps the move at 30000 twips on a crowded page.
        for (int i = 0; i < 200 && identicalAt(page, r); ++i) {
            r.x += kStep;
            r.w += kStep;
            r.y += kStep;
            r.h += kStep;
        }
    }

    // Stores a new record, selects it alone and shows it in the property panel.
    EditResult addAndSelect(Document& doc, EditContext& ctx, Record r)
    {
        // standFree only reads the store, so the snapshot taken after it still holds the page as
        // it was before the add.
        standFree(doc, r);
        undoSave(doc, ctx);
        clsDB& db = doc.tempdata();
        // A failed cursor select and an addRecord result of 0 both count as failure, and the undo
        // snapshot has already been taken by then.
        const int bh = db.select(Selection::insertCursor()) ? db.addRecord(r) : 0;
        if (bh == 0)
            return EditResult::refused(info("Err_RecordCreatFail"));
        // The new record's number is copied into r so the selection entry refers to the stored
        // record.
        r.bh = bh;
        EditResult result;
        result.emptied = EditNeedChg(doc, r.t == LayerWord ? 2 : 3, r.y, bh);
        result.record = bh;
        result.changed = true;
        result.redraw = Redraw::Page;
        ctx.selection.clear();
        ctx.selection.add(SelectionEntry::fromRecord(r));
        readrecord(doc, ctx, bh); // the panel shows it, ready to be placed exactly
        return result;
    }

    Record recordAt(
        const Document& doc, const EditContext& ctx, const InsertPlace& place, QSizeF size, int layer)
    {
        Record r;
        r.t = int16_t(layer);
        r.p = int16_t(doc.CurPage);
        r.x = float(place.at.x());
        r.y = float(place.at.y());
        // w and h are the right and bottom edges, not sizes: place (100, 200) with size 300×150
        // gives w 400 and h 350.
        r.w = float(place.at.x() + size.width());
        r.h = float(place.at.y() + size.height());
        r.fn = place.font;
        // Size 10 and exp "0," are defaults that the callers overwrite where a kind needs
        // something else.
        r.fs = 10;
        r.fc = ctx.editor.foreColor;
        r.exp = QStringLiteral("0,");
        return r;
    }

    const MarkKind* findMark(const QString& text)
    {
        // Only kinds with a non-empty insert size can be inserted, and the first kind whose text
        // matches is used.
        for (const MarkKind& k : markKinds())
            if (k.text == text && !k.insertSize.isEmpty())
                return &k;
        return nullptr;
    }
} // namespace

EditResult insertMark(Document& doc, EditContext& ctx, const QString& markText, const InsertPlace& place)
{
    if (doc.settings().locked)
        return EditResult::refused(info("Err_UnableEdit"));
    const MarkKind* kind = findMark(markText);
    if (!kind)
        return EditResult::refused(info("Err_InputInvalid"));
    Record r = recordAt(doc, ctx, place, kind->insertSize, LayerMore);
    r.datap = markText;
    if (markText == QLatin1String(">zpkh"))
        r.fs = 16;
    return addAndSelect(doc, ctx, r);
}

EditResult insertTupletSlur(
    Document& doc, EditContext& ctx, int number, double fontSize, const InsertPlace& place)
{
    if (doc.settings().locked)
        return EditResult::refused(info("Err_UnableEdit"));
    // The ranges are checked before any undo snapshot: numbers from 1 to 99, font sizes from 6 to
    // 72.
    if (number < 1 || number > 99 || fontSize < 6 || fontSize > 72)
        return EditResult::refused(info("Err_InputInvalid"));
    const QString text = QStringLiteral(">lianyinxian1");
    Record r = recordAt(doc, ctx, place, findMark(text)->insertSize, LayerMore);
    r.datap = text;
    r.fs = fontSize;
    // The number is kept in bak after "DLY": 3 gives "DLY3".
    r.bak = QStringLiteral("DLY") + QString::number(number);
    return addAndSelect(doc, ctx, r);
}

EditResult insertDynamic(Document& doc, EditContext& ctx, const QString& name, const InsertPlace& place)
{
    if (doc.settings().locked)
        return EditResult::refused(info("Err_UnableEdit"));
    const std::optional<QChar> letter = dynamicLetter(name);
    if (!letter)
        return EditResult::refused(info("Err_InputInvalid"));
    const QString font = QStringLiteral("LFSS2");
    // The box is measured from the single letter in the dynamics font at kDynamicsFontSize, so it
    // fits the glyph.
    const QSizeF size = Document::measureText(QString(*letter), font, kDynamicsFontSize, false, false);
    Record r = recordAt(doc, ctx, place, size, LayerMore);
    r.fn = font;
    r.fs = kDynamicsFontSize;
    r.datap = QString(*letter);
    return addAndSelect(doc, ctx, r);
}

EditResult insertKeySign(Document& doc, EditContext& ctx, const QString& text, const InsertPlace& place)
{
    if (doc.settings().locked)
        return EditResult::refused(info("Err_UnableEdit"));
    if (text.isEmpty())
        return EditResult::refused(info("Err_InputInvalid"));
    const QString font = QStringLiteral("LFss_A");
    const double size = 11;
    // Key signs go on the title layer in "LFss_A" at size 11, with a box measured from the text.
    Record r = recordAt(doc, ctx, place, Document::measureText(text, font, size, false, false), LayerTitle);
    r.fn = font;
    r.fs = size;
    r.datap = text;
    return addAndSelect(doc, ctx, r);
}

EditResult insertPicture(Document& doc, EditContext& ctx, const QString& loadPath, const QString& kind,
    const QString& storedName, int sidePixels, const QString& fontName, const InsertPlace& place)
{
    if (doc.settings().locked)
        return EditResult::refused(info("Err_UnableEdit"));
    std::optional<Record> r = pictureRecord(loadPath, kind, storedName, place.at.x(), place.at.y(),
        sidePixels, fontName, ctx.editor.fontSize, ctx.editor.foreColor, doc.CurPage, ctx.twipsPerPixelX);
    // This refusal asks for a page redraw, unlike the others. No undo snapshot has been taken,
    // because addAndSelect is not reached.
    if (!r) {
        EditResult refused = EditResult::refused(info("Err_PicLoadFail"));
        refused.redraw = Redraw::Page;
        return refused;
    }
    return addAndSelect(doc, ctx, *r);
}

// ---- page numbers ----

QPointF pageNumberAnchorPoint(const Document& doc, int vertical, int horizontal, double twipsPerPixel)
{
    // Left, centre and right lie at 10, 50 and 90 % of the page width; top, middle and bottom at
    // 5, 50 and 95 % of its height. A page 12240 twips wide at 15 twips per pixel is 816 px, so
    // the centre is 408 px. The result is rounded, in pixels.
    static const double across[] = { 0.10, 0.50, 0.90 };
    static const double down[] = { 0.05, 0.50, 0.95 };
    const double x = doc.picw() / twipsPerPixel * across[std::clamp(horizontal, 0, 2)];
    const double y = doc.pich() / twipsPerPixel * down[std::clamp(vertical, 0, 2)];
    return { std::nearbyint(x), std::nearbyint(y) };
}

PageNumberSettings defaultPageNumbers(const Document& doc, const QString& font, const QString& text)
{
    PageNumberSettings s;
    s.font = font;
    s.startPage = doc.settings().firstPageNumber;
    s.text = text;
    // Odd and even pages both start at the bottom centre.
    for (PageNumberPlace* place : { &s.odd, &s.even }) {
        place->vertical = 2;
        place->horizontal = 1;
        const QPointF at = pageNumberAnchorPoint(doc, place->vertical, place->horizontal);
        place->x = at.x();
        place->y = at.y();
    }
    return s;
}

EditResult insertPageNumbers(Document& doc, EditContext& ctx, const PageNumberSettings& s)
{
    if (doc.settings().locked)
        return EditResult::refused(info("Err_UnableEdit"));
    // The text must hold the "%page%" placeholder, and the size must be from 4 to 200.
    if (!s.text.contains(QLatin1String("%page%")) || s.font.isEmpty() || s.size < 4 || s.size > 200)
        return EditResult::refused(info("Err_InputInvalid"));
    const int pages = doc.pageCount();
    undoSave(doc, ctx);
    clsDB& db = doc.tempdata();
    EditResult result;
    {
        // Clearing the old page numbers and adding the new ones run in one transaction. A return
        // before commit leaves it uncommitted, after the undo snapshot has been taken.
        clsDB::Transaction tx(db);
        if (!doc.cleardata(Selection::pageNumbers()))
            return EditResult::refused(info("Err_RecordCreatFail"));
        for (int i = 0; i < pages; ++i) {
            const int number = i + s.startPage;
            // A negative start leaves the first pages without a number: start -1 skips pages 0 and
            // 1.
            if (number <= 0)
                continue;
            QString shown = s.text;
            // The substituted text only sizes the box; the record itself stores s.text with the
            // placeholder.
            shown.replace(QLatin1String("%page%"), QString::number(number));
            const QSizeF size = Document::measureText(shown, s.font, s.size, false, false);
            // Odd and even follow the shown number, not the page index: with start 2, page 0 uses
            // the even place.
            const PageNumberPlace& place = number % 2 != 0 ? s.odd : s.even;
            // Pixels become twips, plus 1. Place y 1000 px at 15 gives 15001, and bottom alignment
            // with a height of 240 gives 14761.
            double x = place.x * ctx.twipsPerPixelX + 1;
            double y = place.y * ctx.twipsPerPixelY + 1;
            if (place.vertical == 1)
                y -= size.height() / 2;
            else if (place.vertical == 2)
                y -= size.height();
            if (place.horizontal == 1)
                x -= size.width() / 2;
            else if (place.horizontal == 2)
                x -= size.width();
            // A place at or beyond the page's edge would read as "measured from the other edge".
            x = std::max(x, 1.0);
            y = std::max(y, 1.0);
            // Each record is tagged "YM" and placed on page index i.
            if (doc.addSomething2(s.text, s.font, s.size, false, false, float(x), float(y), 0, 0, LayerTitle,
                    i, QStringLiteral("YM"), QString())
                == 0)
                return EditResult::refused(info("Err_RecordCreatFail"));
        }
        if (!tx.commit())
            return EditResult::refused(info("Err_RecordCreatFail"));
    }
    // The start page is stored only once the commit has succeeded.
    doc.settings().firstPageNumber = s.startPage;
    doc.SaveOpt();
    ctx.selection.clear();
    ctx.NewRecordTag.clear();
    result.changed = true;
    result.redraw = Redraw::Page;
    return result;
}

} // namespace tunola
