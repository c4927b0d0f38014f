/*
 * Finds the record under a click on the current page and loads a record into the property panel.
 * candidatesOf copies the possible records out of the store, hitScore tests one point against one
 * possibly turned box, and hitTest keeps the candidate whose centre lies nearest. readcurrecord
 * either changes the selection, with the rest of a picked record's group, and fills the panel
 * through readrecord, or, on empty space with the text tool, opens a blank inline editor there.
 * linkTarget turns a LINK tag into a web address only when it is one.
 */
#include "edit/RecordPick.h"

#include "edit/EditorText.h"
#include "edit/LyricEntry.h"
#include "render/LyricSyllables.h"
#include "render/PageRender.h"
#include "store/Document.h"

#include <cmath>

namespace tunola {

namespace {
    // The hit test's own value of pi: boxes turned by a right angle keep exact edges with it only
    // to within a few millionths, which the inclusive bounds absorb.
    constexpr double kPi = 3.14159;

    std::vector<Record> candidatesOf(Document& doc, const EditContext& ctx, ClickShift shift)
    {
        std::vector<Record> out;
        clsDB& db = doc.tempdata();
        // Ctrl picks from every layer of the page; any other click only from the current layer.
        const Selection which = shift == ClickShift::Ctrl
            ? Selection::make(Selection::Kind::PageNotBarCount, Selection::Order::None, doc.CurPage)
            : Selection::make(
                Selection::Kind::LayerOnPage, Selection::Order::None, ctx.CurLayer, doc.CurPage);
        if (!db.select(which))
            return out;
        for (; !db.isEOF(); db.MoveNext()) {
            Record r = db.current();
            if (r.bak == QLatin1String("BC"))
                continue; // bar counts are bookkeeping, never picked
            r.draw.clear();
            out.push_back(std::move(r));
        }
        return out;
    }

    // Adds the other members of the group `member` belongs to.
    void addGroupMembers(Document& doc, EditContext& ctx, const Record& member)
    {
        // An onlyid of 0 or less belongs to no group here.
        if (member.onlyid <= 0)
            return;
        const QString list = doc.groupListOf(member.onlyid);
        clsDB& db = doc.tempdata();
        // Items are bhs split on '|'; non-numbers, ids of 0 or less, the member itself and ids the
        // store lacks are skipped. With member 5, "3|5||9" adds 3 and 9.
        for (const QString& item : list.split(u'|', Qt::SkipEmptyParts)) {
            bool ok = false;
            const int id = item.toInt(&ok);
            if (!ok || id <= 0 || id == member.onlyid)
                continue;
            if (db.select(Selection::byOnlyId(id)) && !db.isEOF())
                ctx.selection.add(SelectionEntry::fromRecord(db.current()));
        }
    }

    QString expItem(const QString& exp, int i)
    {
        // Nine commas are added so short or empty exp strings still split into enough items: "1"
        // gives item 0 "1" and item 1 empty.
        return (exp + QStringLiteral(",,,,,,,,,")).split(u',').value(i);
    }
} // namespace

std::optional<qint64> hitScore(const Record& r, double x, double y)
{
    // The centre uses the right and bottom edges; box x 0..100, y 0..50 has centre (50, 25).
    const double cx = (r.x + r.w) / 2.0;
    const double cy = (r.y + r.h) / 2.0;
    double px = x, py = y;
    if (r.angle != 0) {
        // The page draws a record turned by `angle` about its centre (y grows downwards): turning
        // the point back by the same angle puts it into the record's own box.
        const double a = -r.angle * kPi / 180.0;
        const double dx = x - cx, dy = y - cy;
        px = cx + dx * std::cos(a) - dy * std::sin(a);
        py = cy + dx * std::sin(a) + dy * std::cos(a);
    }
    // Bounds are inclusive, so a point right on an edge counts as a hit.
    if (px < r.x || px > r.w || py < r.y || py > r.h)
        return std::nullopt;
    // The score is the squared distance to the centre, rounded: a click at (60, 25) in the box
    // above scores 100.
    const double d = (px - cx) * (px - cx) + (py - cy) * (py - cy);
    return qint64(std::nearbyint(d));
}

int hitTest(const std::vector<Record>& candidates, double x, double y)
{
    int best = 0;
    qint64 bestScore = 0;
    for (const Record& r : candidates) {
        const std::optional<qint64> s = hitScore(r, x, y);
        // The strict less-than keeps the earlier candidate on a tie; best 0 stands for no hit.
        if (s && (best == 0 || *s < bestScore)) {
            best = r.bh;
            bestScore = *s;
        }
    }
    return best;
}

int pickRecord(Document& doc, const EditContext& ctx, double x, double y, ClickShift shift)
{
    return hitTest(candidatesOf(doc, ctx, shift), x, y);
}

EditResult readcurrecord(
    Document& doc, EditContext& ctx, double x, double y, ClickShift shift, double viewHeight)
{
    EditResult result;
    const std::vector<Record> candidates = candidatesOf(doc, ctx, shift);
    const int hit = hitTest(candidates, x, y);
    if (hit != 0) {
        const Record* r = nullptr;
        for (const Record& c : candidates)
            if (c.bh == hit)
                r = &c;
        // Ctrl and the other shifted clicks toggle the record within the existing selection
        // instead of replacing it.
        if (shift == ClickShift::None)
            ctx.selection.clear();
        ctx.CurLayer = r->t;
        if (shift == ClickShift::None)
            ctx.selection.add(SelectionEntry::fromRecord(*r));
        else
            ctx.selection.toggle(SelectionEntry::fromRecord(*r));
        // Group members are added only when the hit ends up selected; toggling one member off
        // leaves the rest of its group selected.
        if (ctx.selection.contains(hit))
            addGroupMembers(doc, ctx, *r);
        // The panel shows the last entry of the selection, which may be a group member rather than
        // the hit itself.
        if (const int last = ctx.selection.last())
            readrecord(doc, ctx, last);
        ctx.editor.hide();
        result.record = hit;
        result.redraw = Redraw::Editor;
        return result;
    }

    ctx.selection.clear();
    result.redraw = Redraw::Editor;
    // Any tool but the text tool, or the group layer, only clears the selection.
    if (ctx.tool != PointerTool::Text || ctx.CurLayer == LayerGroup)
        return result;
    InlineEditor& e = ctx.editor;
    // The notation font is used only on the notation layer with notes chosen; otherwise the
    // layer's own font.
    e.fontName = ctx.CurLayer == LayerNote && ctx.noteChosen() ? ctx.noteFont : ctx.layerFont[ctx.CurLayer];
    e.fontSize = ctx.layerFontSize[ctx.CurLayer];
    // Notation and lyric lines run across the frame whatever the click's x.
    if (ctx.CurLayer == LayerNote || ctx.CurLayer == LayerWord) {
        const QRectF frame = pageFrame(doc.settings(), doc.picw(), doc.pich(), doc.CurPage);
        e.left = frame.left() * ctx.ZoomX;
        e.width = frame.width() * ctx.ZoomX;
    } else {
        e.left = x * ctx.ZoomX;
    }
    e.top = y * ctx.ZoomY;
    // A lyric line goes where the next verse of the notation line above belongs.
    if (ctx.CurLayer == LayerWord)
        snapNewLyricLine(doc, ctx, y);
    e.text.clear();
    e.selStart = 0;
    ctx.PendingExp.clear();
    GetTxtSize(ctx, viewHeight);
    e.visible = true;
    // CurRecord -1 makes the commit insert a new record rather than overwrite one.
    ctx.CurRecord = -1;
    return result;
}

bool readrecord(Document& doc, EditContext& ctx, int bh)
{
    clsDB& db = doc.tempdata();
    if (!db.select(Selection::byBh(bh)) || db.isEOF())
        return false;
    const Record r = db.current();
    ctx.CurRecord = bh;
    PropertyPanel& p = ctx.panel;
    // Halves round to even under the default rounding mode: 2.5 gives "2".
    const auto whole = [](double v) { return QString::number(qint64(std::nearbyint(v))); };
    // Twips to pixels: x 1500 at 15 twips per pixel shows "100".
    p.x = whole(r.x / ctx.twipsPerPixelX);
    p.y = whole(r.y / ctx.twipsPerPixelY);
    p.w = whole((r.w - r.x) / ctx.twipsPerPixelX);
    p.h = whole((r.h - r.y) / ctx.twipsPerPixelY);
    p.angle = QString::number(r.angle);
    p.fontName = r.fn;
    p.fontSize = r.fs;
    p.color = r.fc;
    p.bold = r.fb;
    p.italic = r.fi;
    // An empty exp reads as "0,", so a fresh notation line shows bar splitting off and bar
    // counting on.
    ctx.PendingExp = r.exp.isEmpty() ? QStringLiteral("0,") : r.exp;
    p.barEquSplitEnabled = p.allowBarCountEnabled = r.note && r.t == LayerNote;
    // barEquSplit needs item 0 to be exactly "1"; allowBarCount holds unless item 1 is exactly
    // "0", so an empty item 1 counts as on.
    p.barEquSplit = expItem(ctx.PendingExp, 0) == QLatin1String("1");
    p.allowBarCount = expItem(ctx.PendingExp, 1) != QLatin1String("0");
    p.soundingLyricsEnabled = r.t == LayerWord;
    // soundingLyrics reads the stored exp, not the "0," default above.
    p.soundingLyrics = soundingLyrics(r.exp);
    p.alignWithNoteEnabled = r.datap.startsWith(QLatin1String(">img"));
    // Aligning is on for every image record except those tagged DQN.
    p.alignWithNote = p.alignWithNoteEnabled && r.bak != QLatin1String("DQN");
    ctx.editor.hide();
    return true;
}

QUrl linkTarget(const Record& r)
{
    if (!r.bak.startsWith(QLatin1String("LINK")))
        return {};
    // The text after the four-letter tag, trimmed, must parse strictly and be http or https with a
    // host; anything else gives an empty QUrl.
    const QUrl url(r.bak.mid(4).trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty())
        return {};
    return url;
}

} // namespace tunola
