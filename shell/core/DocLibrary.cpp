/*
 * Keeps the document library: a folder of saved documents plus a catalogue opened lazily by
 * catalogue(). Names that come from outside pass through resolve, which normalises them and checks
 * the canonical result against the canonical library folder. A save is registered by udiskSave:
 * relativeName keys it, libraryEntryTexts reads its title, keywords and fonts from the document
 * database, and the catalogue row is upserted. registerMissing runs udiskSave for each
 * uncatalogued file, and carryFont copies a document's fonts for a portable program.
 */
#include "shell/core/DocLibrary.h"

#include "shell/core/FontFile.h"
#include "store/ClsDB.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tunola {

namespace {

    constexpr int kTitleLength = 250;

    QString dateText(const QDate& d)
    {
        // Numbers carry no leading zeros, so month 3 appears as "3", not "03".
        return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
    }

    bool isCatalogueName(const QString& relative)
    {
        // The catalogue and the journal the engine may leave beside it are no documents.
        return relative.startsWith(QStringLiteral("LFD.mdb"), Qt::CaseInsensitive);
    }

} // namespace

DocLibrary::DocLibrary(QString folder)
    : m_folder(QDir::cleanPath(std::move(folder)))
{
}

LibraryCatalogue& DocLibrary::catalogue()
{
    // If the folder cannot be made or opening fails, the catalogue stays closed and the next call
    // tries again; callers must check isOpen.
    if (!m_catalogue.isOpen() && QDir().mkpath(m_folder))
        m_catalogue.open(cataloguePath());
    return m_catalogue;
}

QString DocLibrary::canonicalFolder() const { return QFileInfo(m_folder).canonicalFilePath(); }

QString DocLibrary::newSavePath(const QDateTime& now) const
{
    const QDate d = now.date();
    const QString day = QStringLiteral("%1/%2/%3/%4").arg(m_folder).arg(d.year()).arg(d.month()).arg(d.day());
    if (!QDir().mkpath(day) || !QFileInfo(day).isDir())
        return {};
    const QTime t = now.time();
    // Fields are unpadded, so 1:15:07 and 11:05:07 both give "1157". The loop below also settles
    // such clashes by adding "-2", "-3" and so on.
    const QString stem = QStringLiteral("%1/%2%3%4").arg(day).arg(t.hour()).arg(t.minute()).arg(t.second());
    // Two saves in one second would otherwise write over each other's file.
    QString path = stem + QStringLiteral(".lfm");
    // A dangling link counts as taken even though exists() is false for it, so a save never writes
    // through a link.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = stem + u'-' + QString::number(n) + QStringLiteral(".lfm");
    return path;
}

QString DocLibrary::relativeName(const QString& path) const
{
    const QString root = canonicalFolder();
    const QString file = QFileInfo(path).canonicalFilePath();
    // The '/' suffix stops a sibling folder whose name merely starts with the library's name from
    // matching.
    if (root.isEmpty() || !file.startsWith(root + u'/'))
        return {};
    return file.mid(root.size() + 1);
}

LibraryPath DocLibrary::resolve(const QString& name) const
{
    LibraryPath out;
    QString n = name;
    // Names written on another system use backslashes; here both separate folders, so "..\" is
    // caught like "../".
    n.replace(u'\\', u'/');
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    // A leading drive letter such as "C:" is refused along with absolute paths and embedded NUL
    // characters.
    if (n.isEmpty() || n.contains(QChar(0)) || n.startsWith(u'/') || drive.match(n).hasMatch())
        return out;
    QStringList parts;
    for (const QString& part : n.split(u'/', Qt::SkipEmptyParts)) {
        // Any ".." at all is refused, even one that would stay inside; "." parts are dropped, so
        // "./a//b" keys as "a/b".
        if (part == QStringLiteral(".."))
            return out;
        if (part != QStringLiteral("."))
            parts << part;
    }
    const QString relative = parts.join(u'/');
    if (relative.isEmpty() || isCatalogueName(relative))
        return out;
    const QString path = m_folder + u'/' + relative;
    const QFileInfo info(path);
    // Missing still returns the relative name, so removeFile can drop a catalogue row whose file
    // is already gone.
    if (!info.exists()) {
        // A dangling link is no missing document: its target lies wherever it points.
        if (info.isSymLink())
            return out;
        out.status = LibraryPathStatus::Missing;
        out.relative = relative;
        return out;
    }
    const QString root = canonicalFolder();
    const QString file = info.canonicalFilePath();
    // The canonical path must stay under the canonical folder, so a link pointing outside is
    // refused. The catalogue check is repeated on the canonical name to catch a link pointing at
    // LFD.mdb.
    if (root.isEmpty() || !file.startsWith(root + u'/') || !QFileInfo(file).isFile()
        || isCatalogueName(file.mid(root.size() + 1)))
        return out;
    out.status = LibraryPathStatus::Inside;
    out.absolute = file;
    out.relative = relative;
    return out;
}

std::optional<LibraryEntryTexts> libraryEntryTexts(
    const QString& path, const QString& relative, const QDate& date)
{
    clsDB db;
    db.setDatabaseName(path);
    // A file with no header record is no document.
    if (!db.select(Selection::header()) || db.isEOF())
        return std::nullopt;
    LibraryEntryTexts out;
    out.title = db.fieldText(QStringLiteral("name")).left(kTitleLength);
    if (!db.select(Selection::allRecords())) {
        db.close();
        return std::nullopt;
    }
    QString words;
    for (; !db.isEOF(); db.MoveNext()) {
        const Record r = db.current();
        // Fonts are deduplicated case-sensitively, so "Arial" and "arial" are both listed.
        if (!r.fn.isEmpty() && !out.fonts.contains(r.fn))
            out.fonts << r.fn;
        if (r.t == 0 || r.t == 2) {
            QString text = r.datap;
            text.remove(u' ');
            text.remove(u'/');
            words += text;
        }
    }
    db.close();
    // The keyword ends with the date and the library name, so a search also finds a document by
    // when it was saved and where it is.
    out.keyword = words + dateText(date) + u'|' + relative;
    return out;
}

bool DocLibrary::udiskSave(const QString& path, const LibraryRegistration& how)
{
    const QString relative = relativeName(path);
    if (relative.isEmpty())
        return false;
    const auto texts = libraryEntryTexts(path, relative, how.now.date());
    if (!texts)
        return false;
    // Both callbacks run for each font before the catalogue is opened, so fonts are carried even
    // when the row cannot then be written.
    for (const QString& font : texts->fonts) {
        if (how.savingFont)
            how.savingFont(font);
        if (how.copyFont)
            how.copyFont(font);
    }
    LibraryCatalogue& cat = catalogue();
    if (!cat.isOpen())
        return false;
    CatalogueRow row;
    row.filename = relative;
    row.title = texts->title;
    row.keyword = texts->keyword;
    row.updatetime = how.now;
    const auto existing = cat.find(relative);
    // Saving again keeps the first creation time and only moves the update time.
    row.createtime = existing && existing->createtime.isValid() ? existing->createtime : how.now;
    return cat.upsert(row);
}

int DocLibrary::registerMissing()
{
    LibraryCatalogue& cat = catalogue();
    if (!cat.isOpen())
        return 0;
    int added = 0;
    // Links are not followed: a document lives in the folder or is not in the library.
    QDirIterator it(m_folder, { QStringLiteral("*.lfm"), QStringLiteral("*.lfx") }, QDir::Files,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        if (file.isSymLink())
            continue;
        const QString relative = relativeName(file.filePath());
        // Files already in the catalogue are passed over, so running this twice adds nothing the
        // second time.
        if (relative.isEmpty() || cat.find(relative))
            continue;
        // Registration gets no font callbacks, and the file's modification time replaces the
        // default current time.
        LibraryRegistration how;
        how.now = file.lastModified();
        if (udiskSave(file.filePath(), how))
            ++added;
    }
    return added;
}

bool DocLibrary::removeFile(const QString& name)
{
    const LibraryPath p = resolve(name);
    if (p.status == LibraryPathStatus::Refused)
        return false;
    if (p.status == LibraryPathStatus::Inside && !QFile::remove(p.absolute))
        return false;
    LibraryCatalogue& cat = catalogue();
    // A closed catalogue does not fail the removal once the file is gone.
    return !cat.isOpen() || cat.remove(p.relative);
}

bool carryFont(
    const QString& fontsFolder, const QString& name, const std::function<const fontfile&()>& systemFonts)
{
    if (name.isEmpty())
        return false;
    const QString listFile = QDir(fontsFolder).filePath(QStringLiteral("info.ini"));
    fontfile program;
    if (!program.loadPathFonts(listFile))
        return false;
    // When the list already names the font and its file is present, nothing is copied.
    for (const FontLine& l : program.lines())
        if (l.name.compare(name, Qt::CaseInsensitive) == 0 && !l.file.isEmpty()
            && QFileInfo::exists(QDir(fontsFolder).filePath(l.file)))
            return true;
    QString source;
    // When several system lines share the name, the last one wins.
    for (const FontLine& l : systemFonts().lines())
        if (l.name.compare(name, Qt::CaseInsensitive) == 0)
            source = l.file;
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return false;
    const QString fileName = QFileInfo(source).fileName();
    const QString target = QDir(fontsFolder).filePath(fileName);
    // A file already in the folder is not copied again, but the font is still added to the list.
    if (!QFileInfo::exists(target) && !QFile::copy(source, target))
        return false;
    // The list line is "name=file" with a CRLF ending.
    program.setText(program.text() + name + u'=' + fileName + QStringLiteral("\r\n"));
    return program.savePathFonts(listFile);
}

} // namespace tunola
