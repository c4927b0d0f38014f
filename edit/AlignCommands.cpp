/*
 * Edit commands that move and resize records: automatic layout of notation and lyric lines down
 * the pages, alignment and equal spacing of the selected records, and switches for three layout
 * options and for equal bar split per record. Every command that changes records or settings
 * refuses when the document is locked, and saves an undo step before its first write. The commands
 * that move boxes capture the attached marks with LineCarry, write inside a clsDB transaction,
 * apply the carry, then commit. Each record they rewrite has its draw field emptied and its bh
 * listed in the result, and the result asks for a page redraw.
 */
#include "edit/AlignCommands.h"

#include "edit/CacheInvalidation.h"
#include "edit/LineCarry.h"
#include "edit/RecordCommands.h"
#include "edit/RecordPick.h"
#include "render/BarNumbers.h"
#include "render/PageRender.h"
#include "store/Document.h"
#include "store/Numbers.h"

#include <algorithm>
#include <cmath>

namespace tunola {

namespace {
    EditMessage info(const char* text)
    {
        return { EditMessage::Kind::Information, QStringLiteral("Msg_Tips"), QString::fromLatin1(text) };
    }

    // Adds each bh only once, so a record invalidated at both its old and its new place is listed
    // a single time.
    void note(EditResult& r, const QList<int>& emptied)
    {
        for (int bh : emptied)
            if (!r.emptied.contains(bh))
                r.emptied << bh;
    }

    // std::nearbyint uses the current rounding mode, which by default rounds halves to even: 2.5
    // gives 2 and 3.5 gives 4.
    double whole(double v) { return std::nearbyint(v); }

    // The distance between a line of layer `previous` and the next one of layer `current`.
    double distanceFor(const AutoAlignSettings& s, int previous, int current)
    {
        // The previous layer picks the row and the current one the column: note then word uses
        // NoteToLyric, and any previous layer other than notes uses the lyric entries.
        if (previous == LayerNote)
            return current == LayerWord ? s.distance[NoteToLyric] : s.distance[NoteToNote];
        return current == LayerWord ? s.distance[LyricToLyric] : s.distance[LyricToNote];
    }

    // Writes a new box (and page) into one record and empties its draw list; false when the store
    // refused.
    bool storeBox(clsDB& db, int bh, double x, double y, double w, double h, std::optional<int> page)
    {
        // Returns false when no record has this bh or when Update fails.
        if (!db.select(Selection::byBh(bh)) || db.isEOF())
            return false;
        db.setField(QStringLiteral("x"), x);
        db.setField(QStringLiteral("y"), y);
        db.setField(QStringLiteral("w"), w);
        db.setField(QStringLiteral("h"), h);
        if (page)
            db.setField(QStringLiteral("p"), *page);
        // An empty draw field drops the stored draw list, so the record is laid out again at its
        // new place.
        db.setField(QStringLiteral("draw"), QString());
        return db.Update();
    }

    // The selected records as stored, in selection order (records that are gone are skipped).
    std::vector<Record> selectedRecords(Document& doc, const EditContext& ctx)
    {
        // A bh that is no longer found is skipped, so the result can be shorter than the
        // selection.
        std::vector<Record> out;
        clsDB& db = doc.tempdata();
        for (int bh : ctx.selection.records())
            if (db.select(Selection::byBh(bh)) && !db.isEOF())
                out.push_back(db.current());
        return out;
    }

    // Moves one selected record to a new box: the drawings at its old and new places go, a grouped
    // record refits its group, the selection outline follows.
    bool moveSelected(Document& doc, EditContext& ctx, const Record& old, double x, double y, double w,
        double h, EditResult& result)
    {
        // Drawings near the old y are invalidated before the box is written and those near the new
        // y after it, so both places are redrawn.
        note(result, EditNeedChg(doc, old.t, old.y, old.bh));
        if (!storeBox(doc.tempdata(), old.bh, x, y, w, h, std::nullopt))
            return false;
        note(result, EditNeedChg(doc, old.t, y, old.bh));
        // The group is refitted only when exactly one group record contains this onlyid.
        if (old.onlyid > 0) {
            clsDB& db = doc.tempdata();
            if (db.select(Selection::groupContaining(old.onlyid)) && db.RecordCount() == 1)
                doc.chgGroupRecPos(db.fieldText(QStringLiteral("datap")));
        }
        // The outline keeps edges, not sizes: x2 and y2 take the right and bottom edges held in w
        // and h.
        if (SelectionEntry* e = ctx.selection.find(old.bh)) {
            e->x1 = x;
            e->y1 = y;
            e->x2 = w;
            e->y2 = h;
        }
        result.changed = true;
        return true;
    }
} // namespace

// ---- automatic layout ----

AutoAlignForm autoAlignForm(const AutoAlignSettings& s)
{
    AutoAlignForm f;
    // Settings are in twips and the form shows hundreds: a width of 10700 shows as 107.
    f.width = formatNumber(whole(s.width / 100));
    for (size_t i = 0; i < s.distance.size(); ++i)
        f.distance[i] = formatNumber(whole(s.distance[i] / 100));
    f.onlyCurPage = s.onlyCurPage;
    return f;
}

// Reverse of autoAlignForm: each number is rounded and multiplied by 100, and must fit
// −32768..32767, so 327.4 gives 32700 while 327.6 gives 32800 and is refused. badField is set to 0
// for the width and to i + 1 for distance i.
std::optional<AutoAlignSettings> readAutoAlignForm(const AutoAlignForm& form, int* badField)
{
    // Every field is read before any is taken: a bad field leaves all of them as they were.
    const auto read = [](const QString& text) -> std::optional<double> {
        const std::optional<double> v = parseNumber(text);
        if (!v)
            return std::nullopt;
        const double twips = whole(*v) * 100;
        if (twips < -32768 || twips > 32767)
            return std::nullopt;
        return twips;
    };
    AutoAlignSettings s;
    s.onlyCurPage = form.onlyCurPage;
    const std::optional<double> width = read(form.width);
    if (!width) {
        if (badField)
            *badField = 0;
        return std::nullopt;
    }
    s.width = *width;
    for (size_t i = 0; i < form.distance.size(); ++i) {
        const std::optional<double> d = read(form.distance[i]);
        if (!d) {
            if (badField)
                *badField = int(i) + 1;
            return std::nullopt;
        }
        s.distance[i] = *d;
    }
    return s;
}

// Any group record in the store blocks automatic layout; AutoAlign then returns an unchanged
// result.
bool autoAlignBlocked(Document& doc)
{
    clsDB& db = doc.tempdata();
    return db.select(Selection::groups()) && !db.isEOF();
}

std::pair<double, double> frameEdges(Document& doc)
{
    const QRectF frame = pageFrame(doc.settings(), doc.picw(), doc.pich(), doc.CurPage);
    return { frame.left(), frame.right() };
}

EditResult AutoAlign(Document& doc, EditContext& ctx, const AutoAlignSettings& s)
{
    if (doc.settings().locked)
        return EditResult::refused(info("Err_UnableEdit"));
    EditResult result;
    result.redraw = Redraw::Page;
    if (autoAlignBlocked(doc))
        return result;

    // In all-pages mode lastPage equals the page count, so the filter takes every page from 0 on;
    // otherwise only the current page.
    const int pages = doc.pageCount();
    const bool all = !s.onlyCurPage;
    const int firstPage = all ? 0 : doc.CurPage;
    const int lastPage = all ? pages : doc.CurPage;

    // The lines in document order, read before anything moves: a line moved to a later page is
    // therefore never met twice, and nothing needs a provisional page.
    std::vector<Record> lines;
    clsDB& db = doc.tempdata();
    if (!db.select(Selection::noteAndWordLayers()))
        return EditResult::refused(info("Err_RecordCreatFail"));
    for (; !db.isEOF(); db.MoveNext()) {
        const int p = db.fieldInt(QStringLiteral("p"));
        // Records whose bak field is "BC" are left where they are.
        if (p < firstPage || p > lastPage || db.fieldText(QStringLiteral("bak")) == QLatin1String("BC"))
            continue;
        lines.push_back(db.current());
    }
    // A stable sort groups the lines by page and keeps the store's order inside each page.
    std::stable_sort(lines.begin(), lines.end(), [](const Record& a, const Record& b) { return a.p < b.p; });
    if (lines.empty())
        return result;

    const auto [left, right] = frameEdges(doc);
    (void)right;
    const double pich = doc.pich();
    undoSave(doc, ctx);
    ctx.selection.clear();

    // The marks of every line go where their line goes; the lyric lines are placed below.
    LineCarry carry;
    {
        QList<int> placed;
        for (const Record& r : lines)
            placed << r.bh;
        // The marks are captured before any box moves, so apply can carry them along afterwards.
        carry.capture(doc, placed, placed, false);
    }
    clsDB::Transaction tx(db);
    if (!tx.active())
        return EditResult::refused(info("Err_RecordCreatFail"));
    std::optional<double> Y;
    int previousLayer = -1;
    int page = firstPage;
    bool pagesMoved = false;
    std::vector<bool> moved(lines.size(), false);
    for (size_t i = 0; i < lines.size(); ++i) {
        const Record& r = lines[i];
        // The first line keeps its own rounded top, and each next top is the previous bottom plus
        // the layer-pair distance: a note line ending at 1700 followed by a lyric line, with
        // NoteToLyric 200, starts at 1900.
        if (!Y)
            Y = whole(r.y);
        else
            Y = whole(*Y + distanceFor(s, previousLayer, r.t));
        const double height = r.h - r.y;
        double y = *Y;
        double h = y + height;
        // Only in all-pages mode does a line that would end below pich start the next page at
        // pich/20, keeping its height: with pich 16840 it restarts at y 842, and the following
        // lines go on from its bottom.
        if (all && h > pich) {
            y = whole(pich / 20);
            h = y + height;
            ++page;
        }
        const double x = left, w = left + s.width;
        // Record fields are float, so the new box is compared in float; an unchanged line is
        // neither written nor listed.
        const bool same
            = r.x == float(x) && r.y == float(y) && r.w == float(w) && r.h == float(h) && r.p == page;
        if (!same) {
            if (!storeBox(db, r.bh, x, y, w, h, page))
                return EditResult::refused(info("Err_RecordCreatFail")); // rolled back: nothing moved
            result.emptied << r.bh;
            moved[i] = true;
            pagesMoved = pagesMoved || r.p != page;
        }
        previousLayer = r.t;
        Y = whole(h);
    }
    // A lyric line is placed under the notes of the notation line above it, which hands its notes
    // over only while it is laid out: a line and its lyrics are laid out together.
    const auto relayout = [&](size_t j) {
        if (moved[j])
            return true;
        moved[j] = true;
        result.emptied << lines[j].bh;
        return db.select(Selection::byBh(lines[j].bh)) && !db.isEOF()
            && db.setField(QStringLiteral("draw"), QString()) && db.Update();
    };
    // First pass: each moved notation line takes along the run of lyric lines that directly
    // follows it.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!moved[i] || lines[i].t != LayerNote)
            continue;
        for (size_t j = i + 1; j < lines.size() && lines[j].t == LayerWord; ++j)
            if (!relayout(j))
                return EditResult::refused(info("Err_RecordCreatFail"));
    }
    // Second pass, from the end: a moved lyric line relays out the line just before its run of
    // lyrics. With N, W, W where only the last W moved, N is emptied.
    for (size_t i = lines.size(); i-- > 0;) {
        if (!moved[i] || lines[i].t != LayerWord)
            continue;
        size_t j = i;
        while (j > 0 && lines[j - 1].t == LayerWord)
            --j;
        if (j > 0 && !relayout(j - 1))
            return EditResult::refused(info("Err_RecordCreatFail"));
    }
    note(result, carry.apply(doc));
    if (!tx.commit())
        return EditResult::refused(info("Err_RecordCreatFail"));
    // Lines that changed pages take their bars with them.
    if (pagesMoved)
        CountBar(doc);
    // Reports a change only when some record was written or emptied.
    result.changed = !result.emptied.isEmpty();
    return result;
}

// ---- the selection ----

EditResult alignSelection(Document& doc, EditContext& ctx, AlignKind kind, double left, double right)
{
    if (doc.settings().locked)
        return EditResult::refused(info("Err_UnableEdit"));
    const std::vector<Record> chosen = selectedRecords(doc, ctx);
    if (chosen.empty())
        return EditResult::refused(info("Err_SelectFirst"));
    undoSave(doc, ctx);

    // Left and Top take the smallest x and y, Right and Bottom the largest right and bottom edges,
    // and WidthSame and HeightSame take the first chosen record's size. Center uses the left and
    // right arguments instead.
    double reference = 0;
    switch (kind) {
    case AlignKind::Left:
        reference
            = std::min_element(chosen.begin(), chosen.end(), [](auto& a, auto& b) { return a.x < b.x; })->x;
        break;
    case AlignKind::Right:
        reference
            = std::max_element(chosen.begin(), chosen.end(), [](auto& a, auto& b) { return a.w < b.w; })->w;
        break;
    case AlignKind::Top:
        reference
            = std::min_element(chosen.begin(), chosen.end(), [](auto& a, auto& b) { return a.y < b.y; })->y;
        break;
    case AlignKind::Bottom:
        reference
            = std::max_element(chosen.begin(), chosen.end(), [](auto& a, auto& b) { return a.h < b.h; })->h;
        break;
    case AlignKind::WidthSame:
        reference = chosen.front().width();
        break;
    case AlignKind::HeightSame:
        reference = chosen.front().height();
        break;
    case AlignKind::Center:
        break;
    }

    EditResult result;
    result.redraw = Redraw::Page;
    LineCarry carry;
    carry.capture(doc, ctx.selection.records(), ctx.selection.records());
    clsDB::Transaction tx(doc.tempdata());
    for (size_t i = 0; i < chosen.size(); ++i) {
        const Record& r = chosen[i];
        const double width = double(r.w) - r.x, height = double(r.h) - r.y;
        double x = r.x, y = r.y, w = r.w, h = r.h;
        switch (kind) {
        case AlignKind::Left:
            x = reference;
            w = reference + width;
            break;
        case AlignKind::Center:
            // Centred between the edges with the width kept: left 1000, right 11000 and width 4000
            // give x 4000 and right edge 8000.
            x = left + ((right - left) - width) / 2;
            w = x + width;
            break;
        case AlignKind::Right:
            // Shifts the box so that its right edge meets the reference: x 2000, right 6000 and
            // reference 9000 give x 5000 and right 9000.
            x = r.x + (reference - r.w);
            w = reference;
            break;
        case AlignKind::Top:
            y = reference;
            h = reference + height;
            break;
        case AlignKind::Bottom:
            y = r.y + (reference - r.h);
            h = reference;
            break;
        case AlignKind::WidthSame:
            // The first record is the reference and stays as it is.
            if (i > 0)
                w = r.x + reference;
            break;
        case AlignKind::HeightSame:
            if (i > 0)
                h = r.y + reference;
            break;
        }
        // A box that would not change is skipped: nothing is written and nothing is invalidated.
        if (float(x) == r.x && float(y) == r.y && float(w) == r.w && float(h) == r.h)
            continue;
        if (!moveSelected(doc, ctx, r, x, y, w, h, result))
            return EditResult::refused(info("Err_RecordCreatFail"));
    }
    note(result, carry.apply(doc));
    if (!tx.commit())
        return EditResult::refused(info("Err_RecordCreatFail"));
    // The panel is refreshed only when the current record is part of the selection.
    if (ctx.CurRecord > 0 && ctx.selection.contains(ctx.CurRecord))
        readrecord(doc, ctx, ctx.CurRecord); // the panel shows the new box
    return result;
}

EditResult DistanceSame(Document& doc, EditContext& ctx)
{
    if (doc.settings().locked)
        return EditResult::refused(info("Err_UnableEdit"));
    std::vector<const SelectionEntry*> entries;
    for (const SelectionEntry& e : ctx.selection.entries())
        if (!e.isFree())
            entries.push_back(&e);
    // Free selection entries are ignored, and at least two others are needed.
    if (entries.size() < 2)
        return EditResult::refused(info("Err_SelectFirst"));
    undoSave(doc, ctx);

    double top = entries.front()->y1, bottom = entries.front()->y2, sum = 0;
    for (const SelectionEntry* e : entries) {
        top = std::min(top, e->y1);
        bottom = std::max(bottom, e->y2);
        sum += e->y2 - e->y1;
    }
    // The free space is split evenly among the gaps: boxes 0–100, 300–400 and 1000–1200 span 1200
    // and fill 400, so gap = 800/2 = 400, and they end up at 0–100, 500–600 and 1000–1200.
    const double gap = (bottom - top - sum) / double(entries.size() - 1);

    EditResult result;
    result.redraw = Redraw::Page;
    clsDB& db = doc.tempdata();
    LineCarry carry;
    carry.capture(doc, ctx.selection.records(), ctx.selection.records());
    clsDB::Transaction tx(db);
    // Stacking starts at the first entry's top and follows selection order, so that order decides
    // the order down the page.
    double at = entries.front()->y1;
    for (const SelectionEntry* e : entries) {
        const double height = e->y2 - e->y1;
        const double y = at, h = at + height;
        at = h + gap;
        // A record that is gone keeps its slot, because at has already moved past it.
        if (!db.select(Selection::byBh(e->bh)) || db.isEOF())
            continue;
        const Record r = db.current();
        if (!moveSelected(doc, ctx, r, r.x, y, r.w, h, result))
            return EditResult::refused(info("Err_RecordCreatFail"));
    }
    note(result, carry.apply(doc));
    if (!tx.commit())
        return EditResult::refused(info("Err_RecordCreatFail"));
    if (ctx.CurRecord > 0 && ctx.selection.contains(ctx.CurRecord))
        readrecord(doc, ctx, ctx.CurRecord);
    return result;
}

// ---- options and record parameters ----

bool layoutOption(const Document& doc, LayoutOption option)
{
    const DocSettings& s = doc.settings();
    switch (option) {
    case LayoutOption::WSAutoAlign:
        return s.wsAutoAlign;
    case LayoutOption::WordAutoWidth:
        return s.wordAutoWidth;
    case LayoutOption::AllBarEquallySplit:
        return s.allBarEquallySplit;
    }
    // An option value outside the three cases reads as off.
    return false;
}

EditResult toggleLayoutOption(Document& doc, EditContext& ctx, LayoutOption option)
{
    if (doc.settings().locked)
        return EditResult::refused(info("Err_UnableEdit"));
    // The flag is flipped in memory, then saved with SaveOpt; if saving fails, the result is
    // refused.
    undoSave(doc, ctx);
    DocSettings& s = doc.settings();
    switch (option) {
    case LayoutOption::WSAutoAlign:
        s.wsAutoAlign = !s.wsAutoAlign;
        break;
    case LayoutOption::WordAutoWidth:
        s.wordAutoWidth = !s.wordAutoWidth;
        break;
    case LayoutOption::AllBarEquallySplit:
        s.allBarEquallySplit = !s.allBarEquallySplit;
        break;
    }
    EditResult result;
    if (!doc.SaveOpt())
        return EditResult::refused(info("Err_RecordCreatFail"));
    result.changed = true;
    result.redraw = Redraw::Page;
    return result;
}

// Sets item 0 of the exp list to 1 or 0. Items 0 to 8 are written, plus later items up to the last
// one that is not empty, each followed by a comma. With on and "0,1,0,,,,,,,", the result is
// "1,1,0,,,,,,,".
QString expWithEqualBars(const QString& exp, bool on)
{
    QStringList items = splitItems(exp.isEmpty() ? QStringLiteral("0,") : exp, u',', 10);
    items[0] = on ? QStringLiteral("1") : QStringLiteral("0");
    int last = 8;
    for (int i = 9; i < items.size(); ++i)
        if (!items[i].isEmpty())
            last = i;
    QString out;
    for (int i = 0; i <= last; ++i)
        out += items[i] + u',';
    return out;
}

EditResult SelBarEquallySplit(Document& doc, EditContext& ctx, bool on)
{
    if (doc.settings().locked)
        return EditResult::refused(info("Err_UnableEdit"));
    const std::vector<Record> chosen = selectedRecords(doc, ctx);
    if (chosen.empty())
        return EditResult::refused(info("Err_SelectFirst"));
    undoSave(doc, ctx);
    EditResult result;
    clsDB& db = doc.tempdata();
    {
        clsDB::Transaction tx(db);
        for (const Record& r : chosen) {
            // Only notation records with note set are changed; other selected records are passed
            // over without an error.
            if (r.t != LayerNote || !r.note)
                continue;
            if (!db.select(Selection::byBh(r.bh)) || db.isEOF())
                continue;
            db.setField(QStringLiteral("exp"), expWithEqualBars(r.exp, on));
            db.setField(QStringLiteral("draw"), QString());
            if (!db.Update())
                return EditResult::refused(info("Err_RecordCreatFail"));
            result.emptied << r.bh;
        }
        if (!tx.commit())
            return EditResult::refused(info("Err_RecordCreatFail"));
    }
    doc.SaveOpt();
    result.changed = true;
    result.redraw = Redraw::Page;
    return result;
}

} // namespace tunola
