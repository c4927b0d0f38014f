/*
 * Turns a record's `exp` and `bak` into the spacing form and back, and writes the form to the
 * store. The gap values are item 5 of `exp`, joined by '|', one per line break in `datap`; the
 * brace style is item 2, and the brace type is a two-letter code at the start of `bak`.
 * applySpacing takes an undo snapshot, selects the record again after EditNeedChg, writes both
 * fields and clears `draw`.
 */
#include "edit/SpacingSettings.h"

#include "edit/CacheInvalidation.h"
#include "edit/RecordCommands.h"
#include "store/DocSettings.h"
#include "store/Document.h"
#include "store/Numbers.h"

#include <algorithm>

namespace tunola {

namespace {
    const char* const kBraceCodes[] = { "JJ", "JK", "JL", "JM", "JN", "JO" };

    int braceCodeIndex(const QString& bak)
    {
        // Starts at 1: a bak with the first code, or with none, reads as 0 either way.
        for (int i = 1; i < 6; ++i)
            if (bak.startsWith(QLatin1String(kBraceCodes[i])))
                return i;
        return 0;
    }
    bool hasBraceCode(const QString& bak)
    {
        // Matches all six codes, so any old code is stripped before the new one is put in front.
        return bak.size() >= 2 && bak[0] == u'J' && bak[1] >= u'J' && bak[1] <= u'O';
    }

    bool isBraceRecord(const Record& r) { return r.datap == QLatin1String(">zpkh"); }
} // namespace

QString joinExpItems(const QStringList& items)
{
    // At least nine items are written, later ones up to the last non-empty. Example: 12 items with
    // only item 10 filled give 11 items, each followed by a comma.
    int last = 8;
    for (int i = 9; i < items.size(); ++i)
        if (!items[i].isEmpty())
            last = i;
    QString out;
    for (int i = 0; i <= last; ++i)
        out += items.value(i) + u',';
    return out;
}

SpacingForm spacingForm(const Record& r)
{
    SpacingForm f;
    const QStringList items = splitItems(r.exp, u',', 9);
    const QStringList values = splitItems(items[5], u'|', 45);
    const int gaps = int(r.datap.count(QLatin1String("\r\n")));
    // One value per line break in datap; a missing or empty value shows as 0.
    for (int k = 0; k < gaps; ++k)
        f.values << (values.value(k).isEmpty() ? QStringLiteral("0") : values.value(k));
    // Stored one higher; clamped to 0 or 1, so 5 reads as 1 and 0 as 0.
    f.braceStyle = items[2].isEmpty() ? 0 : std::clamp(items[2].toInt() - 1, 0, 1);
    f.showStyle = r.note || isBraceRecord(r);
    f.showType = r.note;
    f.braceType = braceCodeIndex(r.bak);
    return f;
}

std::optional<int> spacingValue(const QString& text)
{
    const std::optional<int32_t> v = parseWhole(text);
    // Both parses must agree, so text whose number is not whole is refused, as is anything outside
    // -1000..1000.
    if (!v || *v < -1000 || *v > 1000 || !parseNumber(text) || *parseNumber(text) != double(*v))
        return std::nullopt;
    return *v;
}

QString stepSpacing(const QString& text, int delta)
{
    const std::optional<int> v = spacingValue(text);
    // Unreadable text counts as 0 before the step: "abc" with +1 gives "1"; the result stays
    // within -1000..1000.
    return QString::number(std::clamp(v.value_or(0) + delta, -1000, 1000));
}

QString spacingExp(const QString& exp, const SpacingForm& form)
{
    // An empty exp is seeded so there are items to overwrite.
    QStringList items = splitItems(exp.isEmpty() ? QStringLiteral("0,") : exp, u',', 9);
    QStringList old = splitItems(items[5], u'|', 0);
    // A trailing '|' leaves an empty last piece, dropped so it is not kept as an extra value.
    if (!old.isEmpty() && old.back().isEmpty())
        old.removeLast();
    QString five;
    const int count = std::max(int(form.values.size()), int(old.size()));
    // Form values replace old ones position by position; old values past the form's count are
    // kept.
    for (int k = 0; k < count; ++k)
        five += (k < form.values.size() ? form.values[k] : old.value(k)) + u'|';
    items[5] = five;
    // Item 2 is written only when the form shows the style; otherwise it stays as stored.
    if (form.showStyle)
        items[2] = QString::number(form.braceStyle + 1);
    return joinExpItems(items);
}

QString spacingBak(const Record& r, const SpacingForm& form)
{
    // Only notation lines carry the brace code; any other tag ("DQN", "YM", ...) means something else.
    if (!r.note || !form.showType)
        return r.bak;
    const QString rest = hasBraceCode(r.bak) ? r.bak.mid(2) : r.bak;
    // The index is clamped to the six codes and the result cut to 256 characters.
    return (QLatin1String(kBraceCodes[std::clamp(form.braceType, 0, 5)]) + rest).left(256);
}

EditResult applySpacing(Document& doc, EditContext& ctx, int bh, const SpacingForm& form)
{
    // A locked document is refused before any snapshot is taken.
    if (doc.settings().locked)
        return EditResult::refused(
            { EditMessage::Kind::Information, QStringLiteral("Msg_Tips"), QStringLiteral("Err_UnableEdit") });
    clsDB& db = doc.tempdata();
    if (!db.select(Selection::byBh(bh)) || db.isEOF())
        return {};
    const Record r = db.current();
    undoSave(doc, ctx);
    EditResult result;
    result.emptied = EditNeedChg(doc, r.t, r.y, r.bh);
    // Selected again before writing, since undoSave and EditNeedChg run between the read and the
    // write.
    if (!db.select(Selection::byBh(bh)) || db.isEOF())
        return {};
    db.setField(QStringLiteral("exp"), spacingExp(r.exp, form));
    db.setField(QStringLiteral("bak"), spacingBak(r, form));
    // Emptied because the draw list holds places laid out with the old spacing.
    db.setField(QStringLiteral("draw"), QString());
    if (!db.Update())
        return EditResult::refused({ EditMessage::Kind::Information, QStringLiteral("Msg_Tips"),
            QStringLiteral("Err_RecordCreatFail") });
    result.record = bh;
    result.changed = true;
    result.redraw = Redraw::Page;
    return result;
}

} // namespace tunola
