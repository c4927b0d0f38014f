/*
 * Reads the interface language file into five key tables, looks texts up in them, and picks
 * interface fonts and language folders. File bytes pass through decodeLanguageFile and the text
 * through readListItems. loadFromText then appends each "key=text" item to the table chosen by its
 * key's prefix, and GetLangText and hasKey search that same table for "#key=". fillMissing and
 * fillFromInstalledLanguage top up a chosen language copy from an installed one, and
 * chooseLanguageFolder swaps an installed language's file in as the active language.ini.
 */
#include "shell/core/Language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringDecoder>

namespace tunola {

namespace {

    bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
    bool isLineEnd(QChar c) { return c == u'\r' || c == u'\n'; }

    // Moves past one delimiter: a comma, or a line end (CR LF counts as one).
    qsizetype skipDelimiter(QStringView text, qsizetype pos)
    {
        if (pos >= text.size())
            return pos;
        if (text[pos] == u',')
            return pos + 1;
        // Trace: in "a\r\nb" at the CR, pos moves by 2 onto "b"; a lone CR or LF moves it by 1.
        if (text[pos] == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n')
            return pos + 2;
        // This is reached at a comma, a line end or the end of the text; any other character at
        // pos is also stepped over by one.
        return pos + 1;
    }

    // The enum's order Err, Msg, Tip, Cfg, Other maps to slots 0 to 4 of the five tables.
    int tableIndex(LangTable table) { return static_cast<int>(table); }

} // namespace

LangTable langTableOf(QStringView key)
{
    // left(4) on a shorter key gives the whole key, which matches no prefix and goes to Other; the
    // comparison is case-sensitive, so "msg_x" also goes to Other.
    const QStringView prefix = key.left(4);
    if (prefix == u"Err_")
        return LangTable::Err;
    if (prefix == u"Msg_")
        return LangTable::Msg;
    if (prefix == u"Tip_")
        return LangTable::Tip;
    if (prefix == u"Cfg_")
        return LangTable::Cfg;
    return LangTable::Other;
}

QStringList readListItems(QStringView text)
{
    QStringList items;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        while (pos < n && isBlank(text[pos]))
            ++pos;
        if (pos >= n)
            break;
        if (text[pos] == u'"') {
            // A quoted item ends at its closing quote. A quote left open ends at the line end, so that
            // one stray quote cannot swallow the rest of the file.
            const qsizetype start = ++pos;
            while (pos < n && text[pos] != u'"' && !isLineEnd(text[pos]))
                ++pos;
            items.append(text.mid(start, pos - start).toString());
            if (pos < n && text[pos] == u'"')
                ++pos;
            // Text after the closing quote is discarded: "\"a,b\" x,c" gives "a,b" and "c".
            while (pos < n && text[pos] != u',' && !isLineEnd(text[pos]))
                ++pos;
            pos = skipDelimiter(text, pos);
            continue;
        }
        const qsizetype start = pos;
        while (pos < n && text[pos] != u',' && !isLineEnd(text[pos]))
            ++pos;
        qsizetype end = pos;
        // Trailing blanks of a plain item are trimmed: " a b ,c" gives "a b" and "c". After "a,"
        // the following LF opens an empty item, so "a,\nb" gives "a", "" and "b".
        while (end > start && isBlank(text[end - 1]))
            --end;
        items.append(text.mid(start, end - start).toString());
        pos = skipDelimiter(text, pos);
    }
    return items;
}

QString decodeLanguageFile(const QByteArray& bytes)
{
    // A file saved as "Unicode" by a Windows editor starts with a UTF-16 byte order mark.
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    // Only an encoding other than UTF-8 is decoded here; UTF-8 text, whether marked or not, goes
    // through the strict UTF-8 path below.
    if (marked && *marked != QStringConverter::Utf8) {
        QStringDecoder decoder(*marked);
        QString text = decoder.decode(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    // The whole file is decoded in one call, and hasError then reports any invalid sequence, which
    // passes the bytes on to the next decoder.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    QStringDecoder gb("GB18030");
    // isValid is false when the Qt build cannot decode GB18030, and the step is then skipped.
    if (gb.isValid()) {
        text = gb.decode(bytes);
        if (!gb.hasError())
            return text;
    }
    // Latin-1 maps every byte to a character, so this last step always gives text.
    return QString::fromLatin1(bytes);
}

bool Language::LoadLanguage(const QString& programFolder)
{
    clear();
    QFile file(languageFilePath(programFolder));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    loadFromText(decodeLanguageFile(file.readAll()));
    return true;
}

void Language::loadFromText(QStringView text)
{
    clear();
    // Empty items, such as those from blank lines or ",,", are skipped. Trace: "Msg_A=Hi" goes to
    // the Msg table as "#Msg_A=Hi#". A repeated key is appended again, but lookups use the first
    // occurrence.
    for (const QString& item : readListItems(text)) {
        if (item.isEmpty())
            continue;
        QString& table = m_tables[tableIndex(langTableOf(item))];
        table += item;
        table += u'#';
    }
}

void Language::clear()
{
    for (QString& table : m_tables)
        table = QStringLiteral("#");
}

void Language::fillMissing(const Language& other)
{
    for (size_t i = 0; i < m_tables.size(); ++i) {
        const QString& theirs = other.m_tables[i];
        QString& ours = m_tables[i];
        qsizetype pos = 1;
        // Walks "#item#item#" from position 1; the loop stops when indexOf gives -1 at the end, or
        // at an empty "##" item, where end equals pos.
        for (qsizetype end = theirs.indexOf(u'#', pos); end > pos; end = theirs.indexOf(u'#', pos)) {
            const QStringView item = QStringView(theirs).mid(pos, end - pos);
            const qsizetype equals = item.indexOf(u'=');
            // equals > 0 skips items without "=" or with an empty key. Trace: theirs
            // "#Msg_A=Hi#Msg_B=Yo#" and ours "#Msg_A=Hallo#" give "#Msg_A=Hallo#Msg_B=Yo#".
            if (equals > 0 && !ours.contains(u'#' + item.left(equals).toString() + u'=')) {
                ours += item;
                ours += u'#';
            }
            pos = end + 1;
        }
    }
}

bool Language::isEmpty() const
{
    for (const QString& table : m_tables) {
        // A table that is only "#" or empty holds no items, so a cleared and a default-constructed
        // Language both count as empty.
        if (table.size() > 1)
            return false;
    }
    return true;
}

QString Language::GetLangText(QAnyStringView keyView) const
{
    const QString key = keyView.toString();
    if (key.isEmpty())
        return QString();
    const QString& table = m_tables[tableIndex(langTableOf(key))];
    // A table is empty only before any clear or load, as in a default-constructed Language.
    if (table.isEmpty())
        return key;
    // The "=" in the search makes "Msg_A" miss the item "Msg_AB=...", and the leading "#" makes it miss
    // "XMsg_A=...".
    const qsizetype at = table.indexOf(u'#' + key + u'=');
    if (at < 0)
        return key;
    // Trace: table "#Msg_A=Hi#" with key "Msg_A" gives at 0, equals 6 and end 9, so mid(7, 2) is
    // "Hi".
    const qsizetype equals = table.indexOf(u'=', at + 1);
    const qsizetype end = table.indexOf(u'#', equals + 1);
    if (equals < 0 || end < 0)
        return key;
    return table.mid(equals + 1, end - equals - 1);
}

bool Language::hasKey(QAnyStringView keyView) const
{
    const QString key = keyView.toString();
    // Uses the same "#key=" search as GetLangText, so a key present with an empty text still
    // counts.
    return !key.isEmpty() && m_tables[tableIndex(langTableOf(key))].contains(u'#' + key + u'=');
}

bool Language::isChineseBig5() const { return GetLangText(u"SysLang") == u"Chinese(Big5)"; }

QString languageFilePath(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("language.ini"));
}

QString chooseLanguageFont(const QString& text, const QString& installedFonts, const QString& fallback)
{
    // A name holding "|" could match across entries: "Arial|SimSun" would be found in
    // "|Arial|SimSun|" although it is no single family.
    if (text.isEmpty() || text.contains(u'|'))
        return fallback;
    // The language's own spelling is returned, even when the installed entry differs in letter
    // case.
    if (installedFonts.contains(u'|' + text + u'|', Qt::CaseInsensitive))
        return text;
    return fallback;
}

QString installedFontList(const QStringList& families)
{
    QString list = QStringLiteral("|");
    for (const QString& family : families) {
        list += family;
        list += u'|';
    }
    return list;
}

InterfaceFonts chooseInterfaceFonts(
    const Language& lang, const QString& installedFonts, const QString& fallback)
{
    return { chooseLanguageFont(lang.GetLangText(u"SysFont"), installedFonts, fallback),
        chooseLanguageFont(lang.GetLangText(u"TitleFont"), installedFonts, fallback),
        chooseLanguageFont(lang.GetLangText(u"StyleFont"), installedFonts, fallback) };
}

QString languageChangeFallbackFont() { return QStringLiteral("Times New Roman"); }

QString startupFallbackFont(const QString& installedFonts)
{
    // Without a display the platform may not know a message font; the general font then serves.
    const QString message = QGuiApplication::instance()
        ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()
        : QString();
    return chooseLanguageFont(message, installedFonts, languageChangeFallbackFont());
}

QList<InstalledLanguage> installedLanguages(const QString& programFolder)
{
    QList<InstalledLanguage> result;
    const QDir langDir(QDir(programFolder).filePath(QStringLiteral("lang")));
    // Only subfolders are listed, with dot entries dropped and names sorted; subfolders without a
    // language.ini are skipped.
    const QStringList names = langDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QDir dir(langDir.filePath(name));
        const QString file = dir.filePath(QStringLiteral("language.ini"));
        if (!QFileInfo(file).isFile())
            continue;
        const QString picture = dir.filePath(QStringLiteral("name.gif"));
        result.append({ name, file, QFileInfo(picture).isFile() ? picture : QString() });
    }
    return result;
}

bool chooseLanguageFolder(const QString& programFolder, const QString& name)
{
    if (name.isEmpty())
        return false;
    // The name comes from a link in a page: accept it only as the exact name of a listed folder, and
    // take the source path from the listing rather than from the name.
    for (const InstalledLanguage& language : installedLanguages(programFolder)) {
        if (language.name != name)
            continue;
        const QString target = languageFilePath(programFolder);
        const QString temporary = target + QStringLiteral(".new");
        // QFile::copy does not overwrite an existing file, so a leftover ".new" would make the
        // copy fail; for the same reason the target is removed before the rename.
        QFile::remove(temporary);
        if (!QFile::copy(language.file, temporary))
            return false;
        // Copy first, then replace, so that a failed copy leaves the active language as it was.
        QFile::setPermissions(
            temporary, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        QFile::remove(target);
        if (!QFile::rename(temporary, target)) {
            QFile::remove(temporary);
            return false;
        }
        return true;
    }
    return false;
}

void fillFromInstalledLanguage(Language& chosen, const QString& programFolder)
{
    // A chosen copy without "SysLang" gives the key itself, so it matches an installed file that
    // also lacks the key.
    const QString name = chosen.GetLangText(u"SysLang");
    Language installed;
    // Each installed file is loaded in turn. A match ends the loop with its text kept; otherwise
    // the tables are cleared, so an unmatched search leaves installed empty.
    for (const InstalledLanguage& l : installedLanguages(programFolder)) {
        QFile f(l.file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        installed.loadFromText(decodeLanguageFile(f.readAll()));
        if (installed.GetLangText(u"SysLang") == name)
            break;
        installed.clear();
    }
    // This also runs when no languages are installed; if the default file cannot be read either,
    // the tables stay "#" and fillMissing adds nothing.
    if (installed.isEmpty())
        installed.LoadLanguage(programFolder);
    chosen.fillMissing(installed);
}

} // namespace tunola
