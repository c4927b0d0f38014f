/*
 * Builds the HTML library page from a template and a list of catalogue rows, and reads back the
 * links in that page. The template's "%Text:key%" fields are translated first. An optional empty
 * section is then kept only for an empty catalogue, and the loop section is repeated once per row
 * with that row's fields, while the rest of the page gets the count and the query.
 * parseLibraryLink turns a clicked href into a kind and an argument.
 */
#include "shell/core/LibraryPage.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

namespace tunola {

namespace {

    const QString kLoopStart = QStringLiteral("<!loop>");
    const QString kLoopEnd = QStringLiteral("</loop!>");
    const QString kEmptyStart = QStringLiteral("<!empty>");
    const QString kEmptyEnd = QStringLiteral("</empty!>");

    QString esc(const QString& s) { return s.toHtmlEscaped(); }

    // The text between two markers and the template without it; the whole template when the
    // markers are missing.
    struct Section {
        QString before, inner, after;
        bool found = false;
    };
    Section section(const QString& text, const QString& start, const QString& end)
    {
        const qsizetype a = text.indexOf(start);
        // The end marker is searched only after the start, so an end marker placed before the
        // start does not count.
        const qsizetype b = a < 0 ? -1 : text.indexOf(end, a + start.size());
        if (a < 0 || b < 0)
            return { text, {}, {}, false };
        return { text.left(a), text.mid(a + start.size(), b - a - start.size()), text.mid(b + end.size()),
            true };
    }

    // One pass over the part, so that a title reading "%Year%" is shown as written.
    QString substitute(const QString& part, const QHash<QString, QString>& values)
    {
        // Field names are letters only; an unknown name is left as written, and matching goes on
        // after it.
        static const QRegularExpression field(QStringLiteral("%([A-Za-z]+)%"));
        QString out;
        qsizetype last = 0;
        for (auto it = field.globalMatch(part); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const auto v = values.constFind(m.captured(1));
            if (v == values.constEnd())
                continue;
            out += part.mid(last, m.capturedStart() - last) + *v;
            last = m.capturedEnd();
        }
        return out + part.mid(last);
    }

    QString fillRow(const QString& part, const CatalogueRow& row, int index)
    {
        // The first title line is the title, the second the subtitle and the third the style.
        // Padding gives a one-line title an empty subtitle and style; lines beyond the third are
        // ignored.
        QStringList lines = row.title.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        while (lines.size() < 3)
            lines << QString();
        // Year, Month and Day are the first three "/" parts of the file name, and value() gives
        // empty for parts that are missing: "2021/05/x" gives "2021", "05" and "x".
        const QStringList folders = row.filename.split(u'/');
        const QString name
            = QString::fromLatin1(QUrl::toPercentEncoding(row.filename, QByteArrayLiteral("/")));
        return substitute(part,
            {
                { QStringLiteral("FileName"), esc(name) },
                { QStringLiteral("Title"), esc(lines[0].trimmed()) },
                { QStringLiteral("SubTitle"), esc(lines[1].trimmed()) },
                { QStringLiteral("Style"), esc(lines[2].trimmed()) },
                { QStringLiteral("Year"), esc(folders.value(0)) },
                { QStringLiteral("Month"), esc(folders.value(1)) },
                { QStringLiteral("Day"), esc(folders.value(2)) },
                { QStringLiteral("UpdateTime"), esc(catalogueTimeText(row.updatetime)) },
                { QStringLiteral("Class"), QString::number(index % 2 + 1) },
            });
    }

} // namespace

LibraryLink parseLibraryLink(const QString& href)
{
    // Decoding comes first, so encoded markers still match; only one leading "?" or "#" is
    // dropped.
    QString h = QUrl::fromPercentEncoding(href.toUtf8());
    if (h.startsWith(u'?') || h.startsWith(u'#'))
        h.remove(0, 1);
    static const struct {
        const char* marker;
        LibraryLink::Kind kind;
    } markers[] = {
        { "qw=", LibraryLink::Query },
        { "order=", LibraryLink::Order },
        { "file=", LibraryLink::File },
        { "save=", LibraryLink::Save },
        { "del=", LibraryLink::Delete },
    };
    // The first matching prefix wins, compared case-sensitively: "file=2021/x" gives File with
    // "2021/x".
    for (const auto& m : markers) {
        const QString marker = QString::fromLatin1(m.marker);
        if (h.startsWith(marker))
            return { m.kind, h.mid(marker.size()) };
    }
    if (h == QStringLiteral("open"))
        return { LibraryLink::Open, {} };
    // Anything else gives a default-constructed link.
    return {};
}

QString buildLibraryPage(const QString& templateText, const QList<CatalogueRow>& rows, const QString& query,
    const std::function<QString(const QString& key)>& text)
{
    // Language texts first: a title that happens to read "%Text:...%" must stay a title.
    QString page = templateText;
    static const QRegularExpression textKey(QStringLiteral("%Text:([A-Za-z0-9_]+)%"));
    QString translated;
    qsizetype last = 0;
    for (auto it = textKey.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        translated += page.mid(last, m.capturedStart() - last);
        // Without a text function the key itself is shown; the text is escaped because language
        // texts are plain text.
        translated += esc(text ? text(m.captured(1)) : m.captured(1));
        last = m.capturedEnd();
    }
    translated += page.mid(last);
    page = translated;

    const Section empty = section(page, kEmptyStart, kEmptyEnd);
    if (empty.found)
        page = empty.before + (rows.isEmpty() ? empty.inner : QString()) + empty.after;

    const Section loop = section(page, kLoopStart, kLoopEnd);
    QString head = loop.before;
    QString tail = loop.after;
    // Count and Query are filled only outside the loop; row values are filled separately, so
    // inserted titles are never scanned for page fields.
    const QHash<QString, QString> pageValues = { { QStringLiteral("Count"), QString::number(rows.size()) },
        { QStringLiteral("Query"), esc(query) } };
    head = substitute(head, pageValues);
    tail = substitute(tail, pageValues);
    // Without loop markers, head holds the whole page.
    if (!loop.found)
        return head;
    QString body;
    for (int i = 0; i < rows.size(); ++i)
        body += fillRow(loop.inner, rows[i], i);
    return head + body + tail;
}

QString defaultLibraryTemplate()
{
    // The template has no empty section, so an empty catalogue shows only the link and an empty
    // table.
    return QStringLiteral("<html><body><p><a href=\"open\">%Text:LibOpenOther%</a></p><table width=\"100%\">"
                          "<!loop><tr><td><a href=\"file=%FileName%\">%Title%</a></td><td>%UpdateTime%</td>"
                          "</tr></loop!></table></body></html>");
}

} // namespace tunola
