/*
 * Turns records into buffer text and back. Each record is a run of tag(value)= pieces ending with
 * DATAP; a copy writes whole records, a voice copy only the chosen voices of each. A paste reads
 * the pieces with values carried from record to record, gives pasted groups and their members
 * fresh identities, moves the records onto the current page, inserts them in one store
 * transaction, refits the groups and gathers the draw lists it emptied. The selection ends up
 * holding the pasted records.
 */
#include "edit/CopyBuffer.h"

#include "edit/CacheInvalidation.h"
#include "edit/LineCarry.h"
#include "edit/RecordCommands.h"
#include "edit/SelectionCommands.h"
#include "store/Document.h"
#include "store/Numbers.h"
#include "store/PercentCodec.h"
#include "store/ScoreText.h"

#include <QHash>
#include <QRectF>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <optional>

namespace tunola {

namespace {
    QString piece(const char* tag, const QString& value)
    {
        return CMDTXT(QString::fromLatin1(tag), escapeRawValue(value));
    }
    // Nine significant digits write a float's value so that it reads back unchanged.
    QString number(double v) { return QString::number(v, 'g', 9); }
    // True is written as -1 and false as 0; reading takes any non-zero whole value as true.
    QString yesNo(bool v) { return v ? QStringLiteral("-1") : QStringLiteral("0"); }

    // The pieces every record starts with, up to FI.
    QString placeAndFont(const Record& r)
    {
        return piece("X", number(r.x)) + piece("Y", number(r.y)) + piece("W", number(r.w))
            + piece("H", number(r.h)) + piece("T", QString::number(r.t)) + piece("P", QString::number(r.p))
            + piece("FN", r.fn) + piece("FS", number(r.fs)) + piece("FC", QString::number(r.fc))
            + piece("FB", yesNo(r.fb)) + piece("FI", yesNo(r.fi));
    }

    // The header tags of the score text: a buffer pasted from one is read past them.
    bool isHeaderTag(const QString& tag)
    {
        static const QSet<QString> tags = { QStringLiteral("NAME"), QStringLiteral("JIEPAI"),
            QStringLiteral("DIAO"), QStringLiteral("SPEED"), QStringLiteral("COPYRIGHT"),
            QStringLiteral("PICW"), QStringLiteral("PICH"), QStringLiteral("SIGN") };
        return tags.contains(tag);
    }

    struct Pasted {
        Record r;
        int sourcePage = 0;
    };

    // Reads the buffer into records; values carry over from one record to the next. nullopt when a
    // number does not read; `complete` holds what was read before it.
    std::optional<std::vector<Pasted>> readBuffer(const QString& text, std::vector<Pasted>& complete)
    {
        // Never cleared: a tag that is not repeated keeps the value of the record before it, and a
        // tag never seen reads as "0" or empty.
        QHash<QString, QString> v;
        qsizetype at = 0;
        while (at < text.size()) {
            const qsizetype open = text.indexOf(u'(', at);
            if (open < 0)
                break;
            const qsizetype close = text.indexOf(QStringLiteral(")="), open + 1);
            if (close < 0)
                break;
            // The tag is what stands between the previous ")=" and "(", the value what lies
            // inside; text with no further "(" or ")=" ends the reading.
            const QString tag = text.mid(at, open - at).trimmed().toUpper();
            const QString value = unescapeRawValue(text.mid(open + 1, close - open - 1));
            at = close + 2;
            // Header tags are read past; every other tag waits in `v` until DATAP closes a record
            // with the values gathered so far.
            if (tag != QLatin1String("DATAP")) {
                if (!isHeaderTag(tag))
                    v.insert(tag, value);
                continue;
            }
            bool ok = true;
            const auto real = [&](const char* t) {
                bool good = true;
                const QString s = v.value(QString::fromLatin1(t), QStringLiteral("0"));
                // A blank value counts as 0; a value that is not a number clears `ok`.
                const double d = s.trimmed().isEmpty() ? 0 : s.toDouble(&good);
                ok = ok && good;
                return d;
            };
            // Whole values round half to even; T is then clamped to 0..4.
            const auto whole = [&](const char* t) { return roundHalfEven(real(t)); };
            Pasted p;
            Record& r = p.r;
            r.x = float(real("X"));
            r.y = float(real("Y"));
            r.w = float(real("W"));
            r.h = float(real("H"));
            r.t = int16_t(std::clamp(whole("T"), 0, 4));
            p.sourcePage = whole("P");
            r.fn = v.value(QStringLiteral("FN"));
            r.fs = whole("FS");
            r.fc = whole("FC");
            r.fb = whole("FB") != 0;
            r.fi = whole("FI") != 0;
            r.bak = v.value(QStringLiteral("BAK"));
            r.exp = v.value(QStringLiteral("EXP"));
            r.note = v.value(QStringLiteral("NOTE")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
            r.angle = whole("ANGLE");
            r.onlyid = whole("ONLYID");
            r.datap = value;
            // The record holding the bad number is dropped; those before it stay in `complete`.
            if (!ok)
                return std::nullopt;
            complete.push_back(p);
        }
        return complete;
    }

    QList<int> idsOf(const QString& list)
    {
        QList<int> out;
        for (const QString& item : list.split(u'|', Qt::SkipEmptyParts)) {
            bool ok = false;
            const int id = item.toInt(&ok);
            // Empty items, non-numbers and 0 are skipped: "|-5|7||x|" gives -5 and 7.
            if (ok && id != 0)
                out << id;
        }
        return out;
    }

    // Fresh identities for the pasted groups and their pasted members; every other record keeps
    // none. All identities are known before any member list is written, so a member that comes
    // before its group is found as well as one after it, and a group lists only pasted members.
    void remapGroups(Document& doc, std::vector<Pasted>& records)
    {
        // Old identities a group names, other than its own.
        QSet<int> members;
        for (const Pasted& p : records)
            if (p.r.t == LayerGroup)
                for (int id : idsOf(p.r.datap))
                    if (id != p.r.onlyid)
                        members.insert(id);
        QHash<int, int> fresh;
        for (Pasted& p : records) {
            const int old = p.r.onlyid;
            // Groups get negative fresh identities and members positive ones; a second record
            // carrying a member's old identity gets 0, like any non-member.
            if (p.r.t == LayerGroup) {
                p.r.onlyid = -doc.allocateOnlyId();
            } else if (old != 0 && members.contains(old) && !fresh.contains(old)) {
                p.r.onlyid = doc.allocateOnlyId();
            } else {
                p.r.onlyid = 0;
                continue;
            }
            if (old != 0)
                fresh.insert(old, p.r.onlyid);
        }
        for (Pasted& p : records) {
            if (p.r.t != LayerGroup)
                continue;
            // With the group first and allocateOnlyId giving 12 then 13, group -5 listing
            // "|-5|7|9|" with only 7 pasted becomes "|-12|13|"; 9 is dropped as not pasted.
            QString list = u'|' + QString::number(p.r.onlyid) + u'|';
            for (int id : idsOf(p.r.datap))
                if (fresh.contains(id) && fresh.value(id) != p.r.onlyid)
                    list += QString::number(fresh.value(id)) + u'|';
            p.r.datap = list;
        }
    }

    int roleOf(const Record& r)
    {
        // The role EditNeedChg takes for the record's layer; 0 empties only the record's own list.
        return r.t == LayerNote ? 1 : r.t == LayerWord ? 2 : r.t == LayerMore ? 3 : 0;
    }
} // namespace

// DATAP goes last because reading builds a record when it meets DATAP; pieces after it would
// belong to the next record.
QString RecToTxt(const Record& r)
{
    return placeAndFont(r) + piece("BAK", r.bak) + piece("EXP", r.exp)
        + piece("NOTE", r.note ? QStringLiteral("True") : QStringLiteral("False"))
        + piece("ANGLE", QString::number(r.angle)) + piece("ONLYID", QString::number(r.onlyid))
        + piece("DATAP", r.datap);
}

EditResult CopySelData(Document& doc, EditContext& ctx, CopyBuffer& buffer)
{
    const QList<int> chosen = ctx.selection.records();
    // An empty selection reports failure and leaves the buffer as it was.
    if (chosen.isEmpty()) {
        EditResult none;
        none.ok = false;
        return none;
    }
    QString text;
    clsDB& db = doc.tempdata();
    // Records no longer in the store are skipped; the buffer is replaced, not appended to.
    for (int bh : chosen)
        if (db.select(Selection::byBh(bh)) && !db.isEOF())
            text += RecToTxt(db.current());
    buffer.text = text;
    return {};
}

QString GetSHengBu(const Record& r, const QString& voices, QString* newBak)
{
    // Only the first 31 lines are looked at, and of them only voices 1 to 20 can be taken.
    const QStringList lines = r.datap.split(QStringLiteral("\r\n")).mid(0, 31);
    QStringList chosen;
    QString taken;
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    for (auto it = digits.globalMatch(voices); it.hasNext();) {
        bool ok = false;
        const int n = it.next().captured().toInt(&ok);
        if (!ok || n < 1 || n > 20 || n > lines.size() || lines.at(n - 1).isEmpty())
            continue;
        chosen << lines.at(n - 1);
        taken += r.bak.mid(n + 1, 1); // the voice's character stands at position n + 2
    }
    // A bak starting with "J" keeps its first two characters followed by the taken voices'
    // characters; any other bak stays whole.
    if (newBak)
        *newBak = r.bak.startsWith(u'J') ? r.bak.left(2) + taken : r.bak;
    return chosen.join(QStringLiteral("\r\n"));
}

EditResult voiceCopy(Document& doc, EditContext& ctx, CopyBuffer& buffer, const QString& voices)
{
    const QList<int> chosen = ctx.selection.records();
    if (chosen.isEmpty()) {
        EditResult none;
        none.ok = false;
        return none;
    }
    QString text;
    clsDB& db = doc.tempdata();
    for (int bh : chosen) {
        if (!db.select(Selection::byBh(bh)) || db.isEOF())
            continue;
        const Record r = db.current();
        QString bak;
        const QString lines = GetSHengBu(r, voices, &bak);
        // A record holding none of the asked voices is left out of the buffer.
        if (lines.isEmpty())
            continue;
        // ANGLE and ONLYID are not written, so a paste takes them from an earlier record of the
        // buffer, or reads them as 0.
        text += placeAndFont(r) + piece("EXP", r.exp)
            + piece("NOTE", r.note ? QStringLiteral("True") : QStringLiteral("False")) + piece("BAK", bak)
            + piece("DATAP", lines);
    }
    buffer.text = text;
    return {};
}

EditResult pasteRecords(Document& doc, EditContext& ctx, const QString& text)
{
    if (doc.settings().locked)
        return EditResult::refused(
            { EditMessage::Kind::Information, QStringLiteral("Msg_Tips"), QStringLiteral("Err_UnableEdit") });
    EditResult result;
    if (text.isEmpty())
        return result;
    std::vector<Pasted> records;
    // A buffer that stops at a bad number still pastes the records read before it and reports
    // Err_PasteTooMuch.
    const bool readAll = readBuffer(text, records).has_value();
    // A buffer that reads fully yet holds no record changes nothing and takes no snapshot.
    if (records.empty() && readAll)
        return result;
    undoSave(doc, ctx);
    ctx.selection.clear();
    // Remapping comes first so that the removal below counts members by their fresh identities.
    remapGroups(doc, records);
    // Groups without a pasted member would stand for nothing.
    std::erase_if(
        records, [](const Pasted& p) { return p.r.t == LayerGroup && idsOf(p.r.datap).size() < 2; });

    clsDB& db = doc.tempdata();
    // A press on the copied records themselves (the click that selected them) is no place to paste
    // to: the copy goes under the originals and the lyrics under them instead of over them.
    std::optional<double> below;
    if (ctx.lastPress) {
        double top = 0, bottom = 0;
        bool any = false, pressedOn = false;
        for (const Pasted& p : records) {
            if (p.sourcePage != doc.CurPage || p.r.t == LayerGroup)
                continue;
            // A box runs from (x, y) to (w, h), so w and h are its right and bottom edges, which
            // is why h moves with y below; group records and records from other pages take no
            // part.
            pressedOn = pressedOn || QRectF(QPointF(p.r.x, p.r.y), QPointF(p.r.w, p.r.h)).contains(*ctx.lastPress);
            const double end = p.r.t == LayerNote ? lineBlockBottom(doc, p.r) : double(p.r.h);
            top = any ? std::min<double>(top, p.r.y) : p.r.y;
            bottom = any ? std::max(bottom, end) : end;
            any = true;
        }
        // Originals spanning 1000 to 2500 give 2500 + 300 - 1000 = 1800, which puts the copy's top
        // 300 twips under their bottom.
        constexpr double kGap = 300;
        if (any && pressedOn)
            below = bottom + kGap - top;
    }
    clsDB::Transaction tx(db);
    std::optional<double> offset;
    bool failed = !readAll;
    for (Pasted& p : records) {
        // Each run of consecutive current-page records shares one offset, taken at its first
        // record: the gap below the originals, the press's y so that this record's top lands
        // there, or 0. Records from other pages keep their y but land on the current page.
        if (p.sourcePage == doc.CurPage) {
            if (!offset)
                offset = below ? *below : ctx.lastPress ? ctx.lastPress->y() - p.r.y : 0.0;
        } else {
            offset.reset();
        }
        const double dy = p.sourcePage == doc.CurPage ? *offset : 0;
        Record& r = p.r;
        r.y = float(r.y + dy);
        r.h = float(r.h + dy);
        r.p = int16_t(doc.CurPage);
        r.draw.clear();
        // A record the store does not take stops the paste; the records already inserted stay,
        // since the transaction is committed after the loop either way.
        const int bh = db.select(Selection::insertCursor()) ? db.addRecord(r) : 0;
        if (bh == 0) {
            failed = true;
            break;
        }
        r.bh = bh;
        result.changed = true;
        ctx.selection.add(SelectionEntry::fromRecord(r));
        // The draw lists emptied by each insert are gathered, each only once.
        for (int e : EditNeedChg(doc, roleOf(r), r.y, bh))
            if (!result.emptied.contains(e))
                result.emptied << e;
    }
    tx.commit();
    // Pasted members refit their groups to where they now stand.
    for (const Pasted& p : records)
        if (p.r.t == LayerGroup && p.r.bh)
            doc.chgGroupRecPos(p.r.datap);
    if (failed) {
        result.ok = false;
        result.message = { EditMessage::Kind::Information, QStringLiteral("Msg_Tips"),
            QStringLiteral("Err_PasteTooMuch") };
    }
    // The last pasted record becomes current, and -1 when nothing was pasted.
    ctx.CurRecord = ctx.selection.last() ? ctx.selection.last() : -1;
    UpdatePropertyChecks(ctx);
    result.redraw = Redraw::Page;
    return result;
}

} // namespace tunola
