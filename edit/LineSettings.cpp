/*
 * Reads and writes the per-voice settings that notation lines keep in their exp field, and writes
 * an edited exp back to the selection. LineSettingsModel::fromRecord splits exp into its items and
 * five voice lists, one entry per voice of the record's text. The setters then change voices by
 * row, with setTitleField going through LineTitle's read and entry and safeTitleText. exp() joins
 * everything back, and applyLineSettings writes that string, under one undo snapshot and one
 * transaction, to each selected notation record.
 */
#include "edit/LineSettings.h"

#include "edit/RecordCommands.h"
#include "edit/SpacingSettings.h"
#include "store/DocSettings.h"
#include "store/Document.h"

namespace tunola {

LineTitle LineTitle::read(const QString& entry, const QString& interfaceFont)
{
    const QStringList f = splitItems(entry, u'\\', 9);
    LineTitle t;
    // Empty fields keep the struct's defaults (text "..", size "10"); only the font falls back to
    // interfaceFont, and only the exact words "TTShow" and "1" turn the flags on, so any other
    // value reads as off.
    if (!f[0].isEmpty())
        t.text = f[0];
    t.font = f[1].isEmpty() ? interfaceFont : f[1];
    if (!f[2].isEmpty())
        t.size = f[2];
    t.shown = f[3] == QLatin1String("TTShow");
    t.bold = f[4] == QLatin1String("1");
    t.italic = f[5] == QLatin1String("1");
    return t;
}

QString LineTitle::entry() const
{
    // Fields come out in the order read() expects, so reading the result gives the same title
    // back, except that an empty text or size reads back as its default.
    return QStringList { text, font, size, shown ? QStringLiteral("TTShow") : QStringLiteral("TTHide"),
        bold ? QStringLiteral("1") : QStringLiteral("0"), italic ? QStringLiteral("1") : QStringLiteral("0") }
        .join(u'\\');
}

QString safeTitleText(const QString& text)
{
    QString t = text;
    // Example: "a|b,c" becomes "a｜b，c", which no longer splits a title field, a voice list or an
    // exp item.
    t.replace(u'\\', QChar(0xFF3C)).replace(u'|', QChar(0xFF5C)).replace(u',', QChar(0xFF0C));
    return t;
}

// mid(1) skips the first character, so a break standing first is not counted; "12\r\n34" gives two
// voices, "12" gives one.
int voiceCount(const QString& datap) { return 1 + int(datap.mid(1).count(QLatin1String("\r\n"))); }

LineSettingsModel LineSettingsModel::fromRecord(const Record& r)
{
    LineSettingsModel m;
    m.items = splitItems(r.exp, u',', 17);
    const QStringList sizes = splitItems(m.items[4], u'|', 45);
    const QStringList titles = splitItems(m.items[6], u'|', 45);
    const QStringList bars = splitItems(m.items[7], u'|', 45);
    const QStringList shows = splitItems(m.items[8], u'|', 45);
    const QStringList clefs = splitItems(m.items[9], u'|', 45);
    // Entries beyond the voice count are dropped; a list shorter than the voice count gives empty
    // strings through value().
    const int n = voiceCount(r.datap);
    for (int v = 0; v < n; ++v)
        m.voices.push_back({ sizes.value(v), titles.value(v), bars.value(v), shows.value(v), clefs.value(v) });
    return m;
}

QString LineSettingsModel::exp() const
{
    QStringList out;
    // Items 0 to 8 are copied as read, then 4, 6, 7 and 8 are overwritten; two voices with sizes
    // "12" and empty give item 4 "12||".
    for (int i = 0; i <= 8; ++i)
        out << items.value(i);
    QString sizes, titles, bars, shows, clefs;
    bool anyClef = !items.value(9).isEmpty();
    for (const VoiceSettings& v : voices) {
        sizes += v.fontSize + u'|';
        titles += v.title + u'|';
        bars += v.barApart + u'|';
        shows += v.display + u'|';
        clefs += v.clef + u'|';
        anyClef = anyClef || !v.clef.isEmpty();
    }
    out[4] = sizes;
    out[6] = titles;
    out[7] = bars;
    out[8] = shows;
    // The staff clefs come after the other lists and only when one is chosen: a line that never
    // had one keeps the exp it always had.
    if (anyClef)
        out << clefs;
    QString text;
    // Every item, the last one included, is followed by a comma, so the text always ends with ",".
    for (const QString& item : out)
        text += item + u',';
    return text;
}

void LineSettingsModel::setFontSize(const QList<int>& rows, const QString& size)
{
    for (int row : rows)
        if (row >= 0 && row < int(voices.size()))
            voices[size_t(row)].fontSize = size;
}

void LineSettingsModel::setTitleField(
    const QList<int>& rows, const QString& interfaceFont, const std::function<void(LineTitle&)>& change)
{
    for (int row : rows) {
        if (row < 0 || row >= int(voices.size()))
            continue;
        // The whole title is re-read and re-joined, so changing one field also fills a missing
        // font with interfaceFont; the text is made safe after change runs, whatever it set.
        LineTitle t = LineTitle::read(voices[size_t(row)].title, interfaceFont);
        change(t);
        t.text = safeTitleText(t.text);
        voices[size_t(row)].title = t.entry();
    }
}

void LineSettingsModel::setBarApart(const QList<int>& rows, bool apart)
{
    for (int row : rows)
        if (row >= 0 && row < int(voices.size()))
            voices[size_t(row)].barApart = apart ? QStringLiteral("1") : QStringLiteral("0");
}

void LineSettingsModel::setDisplay(const QList<int>& rows, const QString& kind)
{
    // Any other kind, an empty one included, is stored as "JianPu".
    const QString k = kind == QLatin1String("WuXianPu") || kind == QLatin1String("ShuJianPu")
        ? kind
        : QStringLiteral("JianPu");
    for (int row : rows)
        if (row >= 0 && row < int(voices.size()))
            voices[size_t(row)].display = k;
}

void LineSettingsModel::setClef(const QList<int>& rows, const QString& clef)
{
    for (int row : rows)
        if (row >= 0 && row < int(voices.size()))
            voices[size_t(row)].clef = clef;
}

QString titleSummary(
    const QString& entry, const QString& interfaceFont, const std::function<QString(const QString&)>& tr)
{
    // Built from the read title, so missing fields show their defaults; bold and italic are
    // appended only when on.
    const LineTitle t = LineTitle::read(entry, interfaceFont);
    QString s = t.text + u'\\' + t.font + u'\\' + t.size + u'\\'
        + tr(t.shown ? QStringLiteral("TTShow") : QStringLiteral("TTHide"));
    if (t.bold)
        s += u'\\' + tr(QStringLiteral("Bold"));
    if (t.italic)
        s += u'\\' + tr(QStringLiteral("Italic"));
    return s;
}

EditResult applyLineSettings(Document& doc, EditContext& ctx, const QString& exp)
{
    if (doc.settings().locked)
        return EditResult::refused(
            { EditMessage::Kind::Information, QStringLiteral("Msg_Tips"), QStringLiteral("Err_UnableEdit") });
    const QList<int> chosen = ctx.selection.records();
    // An empty selection returns a default result before any snapshot is taken.
    if (chosen.isEmpty())
        return {};
    undoSave(doc, ctx);
    clsDB& db = doc.tempdata();
    {
        // A failed Update or commit refuses the command, after the snapshot has already been
        // saved.
        clsDB::Transaction tx(db);
        for (int bh : chosen) {
            // The lists describe the voices of notation; item 0 of a lyric or a text means
            // something else, so other records keep their own parameters.
            if (!db.select(Selection::byBh(bh)) || db.isEOF() || !db.fieldBool(QStringLiteral("note"))
                || db.fieldInt(QStringLiteral("t")) != LayerNote)
                continue;
            db.setField(QStringLiteral("exp"), exp);
            if (!db.Update())
                return EditResult::refused({ EditMessage::Kind::Information, QStringLiteral("Msg_Tips"),
                    QStringLiteral("Err_RecordCreatFail") });
        }
        if (!tx.commit())
            return EditResult::refused({ EditMessage::Kind::Information, QStringLiteral("Msg_Tips"),
                QStringLiteral("Err_RecordCreatFail") });
    }
    // Called only after a successful commit; the result then asks for the whole page to be drawn
    // again.
    doc.ClearNotePart(-1);
    EditResult result;
    result.changed = true;
    result.redraw = Redraw::Page;
    return result;
}

} // namespace tunola
