/*
 * Writes panel and control edits into stored records through the document's shared cursor
 * `tempdata()`. Each writer selects the record by `bh`, reads it, asks `EditNeedChg` to empty the
 * draw lists it touches, selects the record again because the cursor is shared, then sets fields
 * and calls `Update`. `cmdPosChg` and `changeSelection` wrap the per-record writers `chgRecPro`
 * and `RecItemChg` with the lock check and one undo snapshot for the whole selection;
 * `MoveRecByID` is called by drag gestures. Each writer collects the records whose draw lists were
 * emptied, without duplicates, for the caller to redraw.
 */
#include "edit/RecordProperties.h"

#include "edit/CacheInvalidation.h"
#include "edit/LineCarry.h"
#include "edit/LyricEntry.h"
#include "edit/RecordCommands.h"
#include "render/LyricSyllables.h"
#include "store/Document.h"

#include <cmath>
#include <optional>

namespace tunola {

namespace {
    // Appends the numbers of `more` that `into` lacks and keeps first-seen order, so a record
    // emptied by several steps is reported once.
    void merge(QList<int>& into, const QList<int>& more)
    {
        for (int bh : more)
            if (!into.contains(bh))
                into << bh;
    }

    // A box of the panel: pixels to twips; empty (or not a number) keeps the stored value.
    std::optional<double> boxValue(const QString& text, double twipsPerPixel)
    {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return v * twipsPerPixel;
    }

    QStringList expItems(const QString& exp)
    {
        // An empty `exp` is read as "0,", whose split is ["0", ""]. Every list is padded to nine
        // items so indexes 0 to 8 can be written directly. Example: "1,0," splits into three, pads
        // to nine and keeps nine. A text of eleven items with the trailing comma splits into
        // twelve; the last non-empty index is 10, so eleven items are kept.
        QStringList items = (exp.isEmpty() ? QStringLiteral("0,") : exp).split(u',');
        while (items.size() < 9)
            items << QString();
        // The text ends with a separator: the empty piece after it is no item. Items past the
        // ninth are kept when they say something (a lyric line's reading of its syllables).
        int last = 8;
        for (int i = 9; i < items.size(); ++i)
            if (!items[i].isEmpty())
                last = i;
        return items.mid(0, last + 1);
    }

    // The type decides how `RecItemChg` converts a value: Text is stored as sent, Number and Whole
    // only when they parse, and YesNo goes through `yesNo`.
    enum class FieldType { Text, Number, Whole, YesNo };
    struct ChangeableField {
        const char* name;
        FieldType type;
    };
    // Everything the font controls, the panel and the palettes send.
    constexpr ChangeableField kChangeable[] = {
        { "fn", FieldType::Text },
        { "fs", FieldType::Number },
        { "fc", FieldType::Whole },
        { "fb", FieldType::YesNo },
        { "fi", FieldType::YesNo },
        { "angle", FieldType::Whole },
        { "note", FieldType::YesNo },
        { "bak", FieldType::Text },
        { "exp", FieldType::Text },
    };

    // Case-insensitive lookup in `kChangeable`. Any other name gives nullopt, and `RecItemChg`
    // then skips it.
    std::optional<FieldType> fieldType(const QString& name)
    {
        for (const ChangeableField& f : kChangeable)
            if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
                return f.type;
        return std::nullopt;
    }

    bool yesNo(const QString& v)
    {
        // Only "true", "1", "-1" and "yes" count as yes, in any case and with spaces trimmed;
        // anything else, including "no" and an empty value, is no.
        const QString s = v.trimmed().toLower();
        return s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("-1")
            || s == QLatin1String("yes");
    }
} // namespace

QList<int> chgRecPro(Document& doc, EditContext& ctx, int bh)
{
    QList<int> emptied;
    clsDB& db = doc.tempdata();
    // A record that is not found returns an empty list, and nothing is written.
    if (!db.select(Selection::byBh(bh)) || db.isEOF())
        return emptied;
    const Record old = db.current();
    const PropertyPanel& p = ctx.panel;
    // An older lyric line switched over: the placeholders it kept under dashes, rests and held
    // notes would now take sounding notes, so they go. The notes above are read before the record
    // is written (the cursor is shared).
    const bool switchedOver
        = p.soundingLyricsEnabled && old.t == LayerWord && p.soundingLyrics && !soundingLyrics(old.exp);
    QString switchedText;
    if (switchedOver) {
        switchedText = soundingLyricText(old.datap, notesAbove(doc, old.p, old.y));
        // After the notes are read the cursor is selected on `bh` again; if the record is gone by
        // then, nothing is written.
        if (!db.select(Selection::byBh(bh)) || db.isEOF())
            return emptied;
    }
    // Stored `w` and `h` are the right and bottom edges, so an empty width or height box falls
    // back to `w - x` or `h - y`. Example: stored x 100 and w 300 with an empty width box give a
    // width of 200. An x of 8 pixels at 15 twips per pixel moves the left edge to 120 and, with
    // the width kept, the right edge to 320.
    const double x = boxValue(p.x, ctx.twipsPerPixelX).value_or(old.x);
    const double y = boxValue(p.y, ctx.twipsPerPixelY).value_or(old.y);
    const double w = boxValue(p.w, ctx.twipsPerPixelX).value_or(old.w - old.x);
    const double h = boxValue(p.h, ctx.twipsPerPixelY).value_or(old.h - old.y);
    bool angleOk = false;
    // An empty angle box keeps the stored angle. A number is rounded to the nearest whole ("12.6"
    // gives 13). Text that does not parse leaves `angleOk` false, and `newAngle` then also falls
    // back to the stored angle.
    const int angle
        = p.angle.trimmed().isEmpty() ? old.angle : int(std::nearbyint(p.angle.trimmed().toDouble(&angleOk)));
    const int newAngle = angleOk || p.angle.trimmed().isEmpty() ? angle : old.angle;

    // Items 0 and 1 are rewritten as "1" or "0" only when the panel enables their checks;
    // otherwise the stored text stays.
    QStringList items = expItems(old.exp);
    if (p.barEquSplitEnabled)
        items[0] = p.barEquSplit ? QStringLiteral("1") : QStringLiteral("0");
    if (p.allowBarCountEnabled)
        items[1] = p.allowBarCount ? QStringLiteral("1") : QStringLiteral("0");
    if (switchedOver)
        db.setField(QStringLiteral("datap"), switchedText);
    // The sounding-lyrics item is written for lyric lines only: "1" when on, empty when off. Empty
    // items past the ninth are then trimmed from the end, so turning it off leaves no extra
    // commas.
    if (p.soundingLyricsEnabled && old.t == LayerWord) {
        while (items.size() <= kSoundingLyricsItem)
            items << QString();
        items[kSoundingLyricsItem] = p.soundingLyrics ? QStringLiteral("1") : QString();
        while (items.size() > 9 && items.back().isEmpty())
            items.removeLast();
    }
    // Every item is followed by a comma, so the rebuilt text ends with a separator, the form
    // `expItems` reads.
    QString exp;
    for (const QString& item : items)
        exp += item + u',';
    db.setField(QStringLiteral("exp"), exp);
    // Only pictures (`datap` starting ">img") take the align-with-note setting, which is stored in
    // `bak` as "DQY" or "DQN".
    if (p.alignWithNoteEnabled && old.datap.startsWith(QLatin1String(">img")))
        db.setField(QStringLiteral("bak"), p.alignWithNote ? QStringLiteral("DQY") : QStringLiteral("DQN"));
    db.Update();

    if (old.t == LayerGroup) {
        // The group and its members move by the same amounts; each one's drawings go first.
        const double dx = x - old.x, dy = y - old.y;
        // Shifts of the right and bottom are measured on the edges. Example: the group's x going
        // from 100 to 120 and its right edge from 300 to 320 gives dx 20 and dw 20, so each member
        // slides by 20 without changing size.
        const double dw = (x + w) - old.w, dh = (y + h) - old.h;
        const int da = newAngle - old.angle;
        // Members are listed in `datap` as '|'-separated `onlyid` values. Ids that do not parse
        // and ids with no record are skipped.
        for (const QString& item : old.datap.split(u'|', Qt::SkipEmptyParts)) {
            bool ok = false;
            const int id = item.toInt(&ok);
            if (!ok || !db.select(Selection::byOnlyId(id)) || db.isEOF())
                continue;
            const Record m = db.current();
            // Each member's draw lists are emptied at its old `y` before it moves, and the cursor
            // is then selected on the member again.
            merge(emptied, EditNeedChg(doc, m.t == LayerWord ? 2 : 3, m.y, m.bh));
            if (!db.select(Selection::byBh(m.bh)) || db.isEOF())
                continue;
            db.setField(QStringLiteral("x"), m.x + dx);
            db.setField(QStringLiteral("y"), m.y + dy);
            db.setField(QStringLiteral("w"), m.w + dw);
            db.setField(QStringLiteral("h"), m.h + dh);
            db.setField(QStringLiteral("angle"), m.angle + da);
            db.Update();
        }
        return emptied;
    }
    // A single record has its draw lists emptied twice: at the old `y` before the write and at the
    // new `y` after it. The second call passes 1 for notes, 2 for lyrics and 3 for anything else;
    // the first call passes 3 for notes too.
    merge(emptied, EditNeedChg(doc, old.t == LayerWord ? 2 : 3, old.y, bh));
    if (db.select(Selection::byBh(bh)) && !db.isEOF()) {
        db.setField(QStringLiteral("x"), x);
        db.setField(QStringLiteral("y"), y);
        db.setField(QStringLiteral("w"), x + w);
        db.setField(QStringLiteral("h"), y + h);
        db.setField(QStringLiteral("angle"), newAngle);
        db.Update();
    }
    merge(emptied, EditNeedChg(doc, old.t == LayerNote ? 1 : old.t == LayerWord ? 2 : 3, y, bh));
    return emptied;
}

EditResult cmdPosChg(Document& doc, EditContext& ctx)
{
    EditResult result;
    const QList<int> chosen = ctx.selection.records();
    // With nothing selected an empty result returns before the lock is checked, so no message
    // appears.
    if (chosen.isEmpty())
        return result;
    if (doc.settings().locked)
        return EditResult::refused(
            { EditMessage::Kind::Information, QStringLiteral("Msg_Tips"), QStringLiteral("Err_UnableEdit") });
    // One undo snapshot covers the whole selection. `carry` captures before any record changes and
    // is applied after all of them, and the records it empties join the result.
    undoSave(doc, ctx);
    ctx.editor.hide();
    LineCarry carry;
    carry.capture(doc, chosen, chosen);
    for (int bh : chosen)
        merge(result.emptied, chgRecPro(doc, ctx, bh));
    merge(result.emptied, carry.apply(doc));
    result.changed = true;
    result.redraw = Redraw::Page;
    return result;
}

QList<FieldChange> parseFieldChanges(const QString& text)
{
    QList<FieldChange> out;
    // Each '|'-separated piece needs an '=' after at least one character of name. The name is
    // trimmed and the value is kept as sent. Example: "fs=12|bad|=x|fb=NOT" yields ("fs", "12")
    // and ("fb", "NOT").
    for (const QString& pair : text.split(u'|', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        if (eq <= 0)
            continue;
        out << FieldChange { pair.left(eq).trimmed(), pair.mid(eq + 1) };
    }
    return out;
}

bool isChangeableField(const QString& name) { return fieldType(name).has_value(); }

QList<int> RecItemChg(Document& doc, EditContext& ctx, int bh, const QList<FieldChange>& changes)
{
    QList<int> emptied;
    if (changes.isEmpty())
        return emptied;
    clsDB& db = doc.tempdata();
    if (!db.select(Selection::byBh(bh)) || db.isEOF())
        return emptied;
    const Record old = db.current();
    // Draw lists are emptied once, at the stored `y`, before the fields change; none of the
    // changeable fields is a position.
    merge(emptied, EditNeedChg(doc, old.t == LayerNote ? 1 : old.t == LayerWord ? 2 : 3, old.y, bh));
    if (!db.select(Selection::byBh(bh)) || db.isEOF())
        return emptied;
    for (const FieldChange& c : changes) {
        const std::optional<FieldType> type = fieldType(c.first);
        if (!type)
            continue;
        // Names are lowercased, so `setField` gets one spelling whatever case the controls sent.
        const QString name = c.first.toLower();
        // A notation font on a text record (or a text font on notation) would draw nonsense.
        if (name == QLatin1String("fn") && old.note != ctx.noteChosen())
            continue;
        // "NOT" inverts the stored value of a yes/no field and is ignored for any other type.
        // Changes apply in list order, so two "fb=NOT" pieces cancel out.
        if (c.second.trimmed().compare(QLatin1String("NOT"), Qt::CaseInsensitive) == 0) {
            if (*type == FieldType::YesNo)
                db.setField(name, !db.fieldBool(name));
            continue;
        }
        switch (*type) {
        case FieldType::Text:
            db.setField(name, c.second);
            break;
        case FieldType::Number: {
            bool ok = false;
            const double v = c.second.trimmed().toDouble(&ok);
            if (ok)
                db.setField(name, v);
            break;
        }
        case FieldType::Whole: {
            bool ok = false;
            const qint64 v = c.second.trimmed().toLongLong(&ok);
            if (ok)
                db.setField(name, v);
            break;
        }
        case FieldType::YesNo:
            db.setField(name, yesNo(c.second));
            break;
        }
    }
    // One `Update` writes all the changes together. It is reached even when every name was
    // unknown.
    db.Update();
    return emptied;
}

EditResult changeSelection(Document& doc, EditContext& ctx, const QList<FieldChange>& changes)
{
    EditResult result;
    const QList<int> chosen = ctx.selection.records();
    // Unlike `cmdPosChg`, this hides no editor and carries no lines: only the listed fields
    // change.
    if (chosen.isEmpty() || changes.isEmpty())
        return result;
    if (doc.settings().locked)
        return EditResult::refused(
            { EditMessage::Kind::Information, QStringLiteral("Msg_Tips"), QStringLiteral("Err_UnableEdit") });
    undoSave(doc, ctx);
    for (int bh : chosen)
        merge(result.emptied, RecItemChg(doc, ctx, bh, changes));
    result.changed = true;
    result.redraw = Redraw::Page;
    return result;
}

QList<int> MoveRecByID(Document& doc, int bh, double x1, double y1, double x2, double y2, int angle)
{
    QList<int> emptied;
    clsDB& db = doc.tempdata();
    if (!db.select(Selection::byBh(bh)) || db.isEOF())
        return emptied;
    const Record old = db.current();
    merge(emptied, EditNeedChg(doc, old.t == LayerWord ? 2 : 3, old.y, bh));
    if (!db.select(Selection::byBh(bh)) || db.isEOF())
        return emptied;
    // The four values are stored as given into x, y, w and h, which hold edges; `ApplySelection`
    // orders them with min and max before it calls here.
    db.setField(QStringLiteral("x"), x1);
    db.setField(QStringLiteral("y"), y1);
    db.setField(QStringLiteral("w"), x2);
    db.setField(QStringLiteral("h"), y2);
    db.setField(QStringLiteral("angle"), angle);
    db.Update();
    merge(emptied, EditNeedChg(doc, old.t, y1, bh));
    // A record with an `onlyid` listed by exactly one group makes that group refit through
    // `chgGroupRecPos`. If no group or several groups list it, no group is refitted.
    if (old.onlyid > 0 && db.select(Selection::groupContaining(old.onlyid)) && db.RecordCount() == 1)
        doc.chgGroupRecPos(db.fieldText(QStringLiteral("datap")));
    return emptied;
}

} // namespace tunola
