/*
 * Keeps font lists of "name=file" lines, makes the program's own font files available to the
 * application, and checks the fonts used by a document's records. A fontfile is filled either from
 * a list file through setText, or from the system's font folders by loadSysFonts. Its lookups
 * favour the last matching line. installProgramFonts pairs a system list with the program's
 * info.ini and calls installFont for each name in programFontNames. CheckFonts uses the same list
 * and installFont as its default installer, then rewrites the records whose fonts are still
 * missing.
 */
#include "shell/core/FontFile.h"

#include "shell/core/FontBox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QRawFont>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>
#include <memory>
#include <numeric>

namespace tunola {

QStringList programFontNames()
{
    // Seven names, one more than the default list has: "LFWX" has no line there, so fileForFont
    // gives empty for it and installFont can only report whether that family is already installed.
    return { QStringLiteral("LFMFont"), QStringLiteral("LFNF_Arial"), QStringLiteral("LFSS2"),
        QStringLiteral("LFSS3"), QStringLiteral("LFss_A"), QStringLiteral("LFss"), QStringLiteral("LFWX") };
}

QString defaultFontListText()
{
    // The CR LF endings match what text() writes, and setText strips the CR again when it reads
    // them.
    return QStringLiteral("LFMFont=LFMFont.ttf\r\n"
                          "LFNF_Arial=LFNF_Arial.ttf\r\n"
                          "LFss=LFss.ttf\r\n"
                          "LFSS2=LFSS_2.ttf\r\n"
                          "LFSS3=LFSS_3.ttf\r\n"
                          "LFss_A=LFss_A.ttf\r\n");
}

void fontfile::setText(const QString& text)
{
    lines_.clear();
    const QStringList rows = text.split(QLatin1Char('\n'));
    for (QString row : rows) {
        // Splitting on LF alone leaves the CR of a CR LF line behind; chopping it keeps the CR out
        // of the file name.
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        // Blank and whitespace-only rows are dropped, so they disappear when the list is saved
        // again.
        if (row.trimmed().isEmpty())
            continue;
        // A line without "=" names a font without a file; it still counts
        // for lookups (and finds nothing to install).
        const int eq = row.indexOf(QLatin1Char('='));
        // Only the first "=" splits, so "a=b=c" gives name "a" and file "b=c"; neither part is
        // trimmed.
        if (eq < 0)
            lines_.append({ row, QString() });
        else
            lines_.append({ row.left(eq), row.mid(eq + 1) });
    }
}

QString fontfile::text() const
{
    QString out;
    // Every line is written with "=", so a line that was read without one comes back as "name="
    // with an empty file.
    for (const FontLine& l : lines_)
        out += l.name + QLatin1Char('=') + l.file + QStringLiteral("\r\n");
    return out;
}

bool fontfile::loadPathFonts(const QString& listFile)
{
    // mkpath creates the list's folder before the save file is opened in it; QSaveFile replaces
    // the target only on commit, so a failed write leaves no half-written list.
    if (!QFileInfo::exists(listFile)) {
        QDir().mkpath(QFileInfo(listFile).absolutePath());
        QSaveFile out(listFile);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        out.write(defaultFontListText().toUtf8());
        if (!out.commit())
            return false;
    }
    QFile in(listFile);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // The bytes are read as UTF-8, the encoding the default list is written in.
    setText(QString::fromUtf8(in.readAll()));
    return true;
}

bool fontfile::savePathFonts(const QString& listFile) const
{
    QSaveFile out(listFile);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(text().toUtf8());
    return out.commit();
}

QString fontfile::getPathByName(const QString& name) const
{
    QString found;
    for (const FontLine& l : lines_) {
        // There is no early return: found is overwritten on each match, so the last matching line
        // wins.
        if (l.name.startsWith(name, Qt::CaseInsensitive))
            found = l.file;
    }
    return found;
}

QString fontfile::fileForFont(const QString& name) const
{
    // Scanning backwards returns the last exact match, which agrees with getPathByName's last-wins
    // rule; the prefix search runs only when no line has exactly this name.
    for (auto it = lines_.crbegin(); it != lines_.crend(); ++it) {
        if (it->name.compare(name, Qt::CaseInsensitive) == 0)
            return it->file;
    }
    return getPathByName(name);
}

void fontfile::loadSysFonts(const QString& installedNames, const QStringList& folders)
{
    lines_.clear();
    QStringList roots = folders;
    // With no folders given, Qt's font locations plus two usual Unix font folders are searched.
    if (roots.isEmpty()) {
        roots = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
        roots << QStringLiteral("/usr/share/fonts") << QStringLiteral("/usr/local/share/fonts");
    }
    const QString wanted = installedNames.toLower();
    QSet<QString> seenFiles;
    for (const QString& root : roots) {
        QDirIterator it(root, { QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.ttc") },
            QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // canonicalFilePath resolves links, so a file reached through a symlink or through two
            // roots is opened only once; it is empty when the file does not exist, and such a path
            // is skipped.
            const QString path = QFileInfo(it.next()).canonicalFilePath();
            if (path.isEmpty() || seenFiles.contains(path))
                continue;
            seenFiles.insert(path);
            // A file that cannot be read as a font is simply not listed.
            const QRawFont raw(path, 12);
            if (!raw.isValid())
                continue;
            const QString family = raw.familyName();
            if (family.isEmpty())
                continue;
            // Wrapping the lower-cased family in "|" makes it match only a whole entry: against
            // "|arial|arial black|", family "Arial" matches, while "Aria" would not. Each file is
            // listed under the one family QRawFont reports.
            if (wanted.contains(QLatin1Char('|') + family.toLower() + QLatin1Char('|')))
                lines_.append({ family, path });
        }
    }
}

bool fontfile::installFont(const QString& folder, const QString& name, const QString& installedFile) const
{
    if (name.isEmpty())
        return false;
    // fileForFont gives a name relative to the program's folder; a name with no file leaves
    // programCopy empty, so nothing is added below.
    const QString file = fileForFont(name);
    const QString programCopy = file.isEmpty() ? QString() : QDir(folder).filePath(file);
    const QFileInfo copyInfo(programCopy);
    // An empty installedFile means there is no system copy to compare with. Trace: a system file
    // with the same modification time as ours passes ">=", so false is returned and the system
    // copy stays in use.
    if (!installedFile.isEmpty()) {
        const QFileInfo sysInfo(installedFile);
        // The system's copy wins unless ours is newer.
        if (sysInfo.exists() && (!copyInfo.exists() || sysInfo.lastModified() >= copyInfo.lastModified()))
            return false;
    }
    // addApplicationFont's id is ignored. Success is judged by whether the family is listed
    // afterwards, so a font that is already installed gives true even when nothing was added.
    if (!programCopy.isEmpty() && copyInfo.isFile())
        QFontDatabase::addApplicationFont(programCopy);
    return isFontInstalled(name);
}

QStringList registerProgramFonts(const QString& fontsDir)
{
    QStringList added;
    const QDir dir(fontsDir);
    // Sorting by name keeps the registration order the same from run to run; unlike loadSysFonts,
    // ".ttc" files are not picked up here.
    const QStringList files
        = dir.entryList({ QStringLiteral("*.ttf"), QStringLiteral("*.otf") }, QDir::Files, QDir::Name);
    for (const QString& f : files) {
        const int id = QFontDatabase::addApplicationFont(dir.filePath(f));
        // A negative id means the file could not be loaded and adds nothing; one file can add
        // several families.
        if (id >= 0)
            added += QFontDatabase::applicationFontFamilies(id);
    }
    return added;
}

QStringList installProgramFonts(const QString& programFontsDir, const QStringList& systemFolders)
{
    fontfile sys;
    // The system list keeps only files whose family is already installed, so sys.fileForFont(name)
    // is the system's current file, or empty when the searched folders hold none.
    sys.loadSysFonts(installedFontNamesText(), systemFolders);
    fontfile program;
    // Without a readable or creatable info.ini no font is tried, and an empty list is returned.
    if (!program.loadPathFonts(QDir(programFontsDir).filePath(QStringLiteral("info.ini"))))
        return {};
    QStringList installed;
    for (const QString& name : programFontNames()) {
        if (program.installFont(programFontsDir, name, sys.fileForFont(name)))
            installed << name;
    }
    return installed;
}

QString installedFontNamesText()
{
    // The leading "|" encloses every name, the first one included: families "A" and "B" give
    // "|A|B|".
    QString out = QStringLiteral("|");
    for (const QString& f : QFontDatabase::families())
        out += f + QLatin1Char('|');
    return out;
}

bool isFontInstalled(const QString& family)
{
    if (family.isEmpty())
        return false;
    const QStringList fams = QFontDatabase::families();
    return std::any_of(fams.begin(), fams.end(),
        [&](const QString& f) { return f.compare(family, Qt::CaseInsensitive) == 0; });
}

bool canDrawFont(const QString& family)
{
    // The same test the font lists rely on: a space at size 20 in the text
    // primitive's font must lay out. A font Qt cannot open falls back to
    // another family, which counts as a failure here.
    const QFont font = notationQFont(family, 20);
    // QFontInfo reports the family that was actually resolved, so a substitute family fails this
    // comparison.
    if (QFontInfo(font).family().compare(family, Qt::CaseInsensitive) != 0)
        return false;
    const QFontMetricsF fm(font);
    return fm.height() > 0 && fm.horizontalAdvance(QLatin1Char(' ')) >= 0;
}

UsableFonts usableFonts()
{
    UsableFonts out;
    for (const QString& f : QFontDatabase::families()) {
        if (!canDrawFont(f))
            continue;
        out.all << f;
        // The prefix is compared without case, so "lfnf_x" is offered to the notation text box
        // too.
        if (f.startsWith(QStringLiteral("LFNF"), Qt::CaseInsensitive))
            out.notationText << f;
    }
    return out;
}

QString FontCheckResult::missingText() const
{
    QString out;
    for (const QString& m : missing)
        out += m + QLatin1Char(',');
    return out;
}

QString fontReplaceMessage(const QString& templateText, const FontCheckResult& result)
{
    QString text = templateText;
    text.replace(QStringLiteral("OLD"), result.missingText());
    text.replace(QStringLiteral("NEW"), QString());
    return text;
}

FontCheckResult CheckFonts(
    QList<Record>& records, const FontCheckOptions& options, const std::function<bool(const Record&)>& save)
{
    FontCheckResult result;
    // status(true) is called before the scan and status(false) right after it, so the replacing
    // loop runs with the status hidden.
    if (options.status)
        options.status(true);

    std::function<bool(const QString&)> installed = options.isInstalled;
    if (!installed) {
        QSet<QString> names;
        for (const QString& f : QFontDatabase::families())
            names.insert(f.toLower());
        // The default takes a snapshot of the families, lower-cased once; families added by the
        // installer during the check are not in it, but install's own result covers them.
        installed = [names](const QString& f) { return names.contains(f.toLower()); };
    }
    std::function<bool(const QString&)> install = options.install;
    if (!install) {
        // The program's list is created with its default lines when absent,
        // before anything is installed from it.
        auto list = std::make_shared<fontfile>();
        const QString dir = options.programFontsDir;
        const bool haveList
            = !dir.isEmpty() && list->loadPathFonts(QDir(dir).filePath(QStringLiteral("info.ini")));
        install = [list, dir, haveList](
                      const QString& f) { return haveList && list->installFont(dir, f, QString()); };
    }

    // Indexes are sorted instead of records, so records keep their places and result.replaced
    // holds their original indexes. Trace: y values {30,10,30} give order {1,0,2}, since
    // stable_sort keeps equal tops in their original order.
    QList<int> order(records.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return records[a].y < records[b].y; });

    QSet<QString> seen;
    QSet<QString> missing;
    for (int i : order) {
        const QString& fn = records[i].fn;
        // Names are compared lower-cased, so "Arial" and "arial" are checked once, and
        // result.missing shows the spelling of the first record in top-edge order.
        const QString key = fn.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        if (installed(fn))
            continue;
        // A font the installer made available is used as it is, whatever
        // the mode: replacing it would change the document for nothing.
        if (install(fn))
            continue;
        missing.insert(key);
        result.missing << fn;
    }

    if (options.status)
        options.status(false);

    if (missing.isEmpty())
        return result;
    for (int i : order) {
        Record& r = records[i];
        if (!missing.contains(r.fn.toLower()))
            continue;
        // Note records always get "LFMFont"; all others get options.interfaceFont.
        r.fn = r.note ? QStringLiteral("LFMFont") : options.interfaceFont;
        r.draw.clear();
        result.replaced << i;
        // With no save given, every matching record is replaced. When a save fails, that record
        // has already been changed and listed in replaced, and the later records are left as they
        // were.
        if (save && !save(r))
            break;
    }
    return result;
}

} // namespace tunola
