#include "edit/TransposeCommands.h"

#include "edit/CacheInvalidation.h"
#include "edit/LineCarry.h"
#include "edit/RecordCommands.h"
#include "music/Transpose.h"
#include "music/TransposeRecords.h"
#include "render/Marks.h"
#include "store/Document.h"
#include "store/Properties.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace tunola {

namespace {

    EditResult transposeList(
        Document& doc, EditContext& ctx, const QList<int>& records, int semitones, EntryState& entry)
    {
        EditResult result;
        if (records.isEmpty() || semitones == 0)
            return result;
        if (doc.settings().locked)
            return EditResult::refused(
                { EditMessage::Kind::Information, QStringLiteral("Msg_Tips"), QStringLiteral("Err_UnableEdit") });
        undoSave(doc, ctx);
        // Accidentals come and go: the marks keep to their notes.
        LineCarry carry;
        carry.capture(doc, records, records);
        const TransposeOutcome outcome = transposeRecords(doc, records, semitones, 0, entry);
        result.emptied = carry.apply(doc);
        for (int bh : outcome.changed) {
            if (doc.moveto(bh) != 1)
                continue;
            // The lyrics under a line follow its notes, so their drawings go too.
            for (int emptied : EditNeedChg(doc, 1, doc.tempdata().current().y, bh))
                if (!result.emptied.contains(emptied))
                    result.emptied << emptied;
            if (!result.emptied.contains(bh))
                result.emptied << bh;
        }
        result.changed = !outcome.changed.isEmpty();
        result.redraw = result.changed ? Redraw::Page : Redraw::Nothing;
        if (!outcome.refused.isEmpty()) {
            result.ok = outcome.changed.size() > 0;
            result.message = { EditMessage::Kind::Window, QStringLiteral("Msg_Tips"),
                QStringLiteral("Err_NoteOutOfRange") };
        }
        return result;
    }

} // namespace

EditResult PitchUp(Document& doc, EditContext& ctx, int semitones, EntryState& entry)
{
    return transposeList(doc, ctx, ctx.selection.records(), semitones, entry);
}

EditResult PitchDown(Document& doc, EditContext& ctx, int semitones, EntryState& entry)
{
    return PitchUp(doc, ctx, -semitones, entry);
}

EditResult transposeDocument(Document& doc, EditContext& ctx, int semitones, EntryState& entry)
{
    return transposeList(doc, ctx, allNoteRecords(doc), semitones, entry);
}

} // namespace tunola

namespace tunola {

namespace {
    constexpr int kKeyOffsets[17] = { 0, 1, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 8, 9, 10, 10, 11 };
    // The key named for a number of semitones above C, as song books name them.
    constexpr int kKeyOfSemitones[12] = { 0, 2, 3, 5, 6, 7, 8, 10, 12, 13, 15, 16 };

    EditMessage keyMessage(const char* text)
    {
        return { EditMessage::Kind::Information, QStringLiteral("Msg_Tips"), QString::fromLatin1(text) };
    }

    int wrap12(int v) { return ((v % 12) + 12) % 12; }

    // The sign that changes from key `from` to key `to`: the new tonic as a degree of the old key
    // ("4=1" from C to F), raised or lowered where it is not a degree of the old scale.
    QString keyChangeSign(int from, int to)
    {
        static const int degree[12] = { 1, 1, 2, 3, 3, 4, 4, 5, 6, 6, 7, 7 };
        static const int mark[12] = { 0, 1, 0, -1, 0, 0, 1, 0, -1, 0, -1, 0 };
        const int s = wrap12(keySemitones(to) - keySemitones(from));
        KeySignDigit front;
        front.digit = degree[s];
        front.up = mark[s] > 0;
        front.down = mark[s] < 0;
        return keySignText(to, true, front, KeySignDigit {});
    }

    // A key-change sign moved to another key, its pivot digits kept.
    QString signInKey(const QString& text, int key)
    {
        const qsizetype end = text.indexOf(QLatin1String("K?"), 3);
        if (!text.startsWith(QLatin1String(";1=")) || end < 0)
            return text;
        return u';' + keySignText(key) + text.mid(end);
    }

    // The key text of a title block with another key: glyph form ("1=<F" in the symbol font) or as
    // typed ("1=#F").
    QString keyTextInKey(const QString& text, int key, bool glyphs)
    {
        static const QRegularExpression part(QStringLiteral("1\\s*=\\s*[#b<>\u266f\u266d]?[A-Ga-g]"));
        QString name = keyNames().value(key);
        if (glyphs)
            name.replace(u'#', u'<').replace(u'b', u'>');
        QString out = text;
        const QRegularExpressionMatch m = part.match(out);
        if (m.hasMatch())
            out.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("1=") + name);
        return out;
    }

    // The notation lines and key-change signs of the score in reading order.
    struct ScoreItem {
        Record r;
        std::optional<int> sign; // the key a key-change sign changes to
    };
    std::vector<ScoreItem> scoreItems(Document& doc)
    {
        std::vector<ScoreItem> out;
        clsDB& db = doc.tempdata();
        const int pages = doc.pageCount();
        for (int p = 0; p < pages; ++p) {
            if (!db.select(Selection::page(p)))
                continue;
            std::vector<Record> page;
            for (; !db.isEOF(); db.MoveNext())
                page.push_back(db.current());
            std::stable_sort(page.begin(), page.end(), [](const Record& a, const Record& b) { return a.y < b.y; });
            for (const Record& r : page) {
                if (r.t == LayerNote && r.note && r.bak != QLatin1String("BC"))
                    out.push_back({ r, std::nullopt });
                else if (r.t == LayerTitle && !r.note)
                    if (const std::optional<int> k = keyChangeIndex(r.datap))
                        out.push_back({ r, k });
            }
        }
        return out;
    }

    void emptied(EditResult& result, const QList<int>& more)
    {
        for (int bh : more)
            if (!result.emptied.contains(bh))
                result.emptied << bh;
    }

    bool setText(Document& doc, int bh, const QString& text)
    {
        clsDB& db = doc.tempdata();
        if (!db.select(Selection::byBh(bh)) || db.isEOF())
            return false;
        db.setField(QStringLiteral("datap"), text);
        db.setField(QStringLiteral("draw"), QString());
        return db.Update();
    }

    // A new key-change sign just over a line.
    int addSignOver(Document& doc, const Record& line, const QString& text)
    {
        const QString font = QStringLiteral("LFss_A");
        const QSizeF size = Document::measureText(text, font, 11, false, false);
        return doc.addSomething2(text, font, 11, false, false, line.x, std::max<float>(1, line.y - size.height() - 40),
            0, 0, LayerTitle, line.p, QString(), QStringLiteral("0,"));
    }
} // namespace

int keySemitones(int key) { return key >= 0 && key < 17 ? kKeyOffsets[key] : 0; }

EditResult transposeToKey(
    Document& doc, EditContext& ctx, int newKey, KeyChangeMode mode, bool wholeScore, EntryState& entry)
{
    if (doc.settings().locked)
        return EditResult::refused(keyMessage("Err_UnableEdit"));
    if (newKey < 0 || newKey >= 17)
        return EditResult::refused(keyMessage("Err_InputInvalid"));
    clsDB& db = doc.tempdata();
    if (!db.select(Selection::header()) || db.isEOF())
        return EditResult::refused(keyMessage("Err_RecordCreatFail"));
    const int headerKey = std::clamp(db.fieldInt(QStringLiteral("diao")), 0, 16);

    const std::vector<ScoreItem> items = scoreItems(doc);
    size_t first = 0, last = items.empty() ? 0 : items.size() - 1;
    if (!wholeScore) {
        std::optional<size_t> from, to;
        for (size_t i = 0; i < items.size(); ++i) {
            if (!items[i].sign && ctx.selection.contains(items[i].r.bh)) {
                from = from.value_or(i);
                to = i;
            }
        }
        if (!from)
            return EditResult::refused(keyMessage("Err_SelectFirst"));
        first = *from;
        last = *to;
    }
    // The key in force where the stretch starts, and the sign (if any) that sets it right there.
    int keyBefore = headerKey;
    std::optional<size_t> signAtStart;
    bool lineBefore = false;
    for (size_t i = 0; i < first && i < items.size(); ++i) {
        if (items[i].sign) {
            keyBefore = *items[i].sign;
            signAtStart = i;
        } else {
            lineBefore = true;
            signAtStart.reset();
        }
    }
    const bool startsScore = wholeScore || !lineBefore;
    const int interval = keySemitones(newKey) - keySemitones(keyBefore);
    const auto moved = [&](int key) { return kKeyOfSemitones[wrap12(keySemitones(key) + interval)]; };

    // Rewritten lines are all worked out first: one note out of range and nothing changes.
    std::vector<std::pair<int, QString>> rewritten;
    QList<int> lines;
    int keyAtEnd = keyBefore;
    for (size_t i = first; i <= last && i < items.size(); ++i) {
        if (items[i].sign) {
            keyAtEnd = *items[i].sign;
            continue;
        }
        lines << items[i].r.bh;
        if (mode != KeyChangeMode::KeepSound || interval == 0)
            continue;
        const std::optional<QString> text = ZhuanDiao(items[i].r.datap, -interval, 0, entry.preference, &entry);
        if (!text)
            return EditResult::refused(
                { EditMessage::Kind::Window, QStringLiteral("Msg_Tips"), QStringLiteral("Err_NoteOutOfRange") });
        if (*text != items[i].r.datap)
            rewritten.emplace_back(items[i].r.bh, *text);
    }
    if (newKey == keyBefore)
        return {};

    undoSave(doc, ctx);
    EditResult result;
    result.redraw = Redraw::Page;
    LineCarry carry;
    carry.capture(doc, lines, lines);
    clsDB::Transaction tx(db);
    for (const auto& [bh, text] : rewritten) {
        if (!setText(doc, bh, text))
            return EditResult::refused(keyMessage("Err_RecordCreatFail"));
        emptied(result, EditNeedChg(doc, 1, doc.tempdata().current().y, bh));
    }
    // Key changes inside the stretch keep their distance to its key.
    for (size_t i = first; i <= last && i < items.size(); ++i)
        if (items[i].sign && setText(doc, items[i].r.bh, signInKey(items[i].r.datap, moved(*items[i].sign))))
            emptied(result, { items[i].r.bh });

    // Where the stretch starts: the score's own key, a key-change sign already there, or a new one.
    if (startsScore && !signAtStart) {
        if (!db.select(Selection::header()) || db.isEOF())
            return EditResult::refused(keyMessage("Err_RecordCreatFail"));
        db.setField(QStringLiteral("diao"), newKey);
        db.Update();
        for (const PlainTitleItem& t : plainTitleBlock(doc))
            if (t.item == QLatin1String("dpai") && setText(doc, t.bh, keyTextInKey(t.text, newKey, false)))
                emptied(result, { t.bh });
        std::vector<Record> tagged;
        if (db.select(Selection::titleRecords()))
            for (; !db.isEOF(); db.MoveNext())
                if (db.fieldText(QStringLiteral("bak")).section(u',', 2, 2) == QLatin1String("dpai"))
                    tagged.push_back(db.current());
        for (const Record& r : tagged)
            if (setText(doc, r.bh, keyTextInKey(r.datap, newKey, r.fn.startsWith(QLatin1String("LFss")))))
                emptied(result, { r.bh });
    } else {
        // The key before the sign that starts the stretch (or before the stretch).
        const size_t upTo = signAtStart ? *signAtStart : first;
        int previous = headerKey;
        for (size_t i = 0; i < upTo; ++i)
            if (items[i].sign)
                previous = *items[i].sign;
        const QString sign = keyChangeSign(previous, newKey);
        if (signAtStart) {
            if (setText(doc, items[*signAtStart].r.bh, sign))
                emptied(result, { items[*signAtStart].r.bh });
        } else if (const int bh = addSignOver(doc, items[first].r, sign)) {
            emptied(result, { bh });
        }
    }
    // After the stretch the music goes on in its old key: a sign there changes from the new key.
    const size_t after = last + 1;
    if (!wholeScore && after < items.size()) {
        if (items[after].sign) {
            if (setText(doc, items[after].r.bh, keyChangeSign(moved(keyAtEnd), *items[after].sign)))
                emptied(result, { items[after].r.bh });
        } else if (const int bh = addSignOver(doc, items[after].r, keyChangeSign(moved(keyAtEnd), keyAtEnd))) {
            emptied(result, { bh });
        }
    }
    emptied(result, carry.apply(doc));
    if (!tx.commit())
        return EditResult::refused(keyMessage("Err_RecordCreatFail"));
    result.changed = true;
    return result;
}

} // namespace tunola
