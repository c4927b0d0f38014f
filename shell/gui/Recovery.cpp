/*
 * Reads and writes the crash-recovery manifest in the work folder: a header line, then one
 * tab-separated line per document. write replaces the file atomically through QSaveFile, or
 * deletes it for an empty list. read rejects a file with the wrong header and skips malformed
 * lines and entries whose working copy lies outside the work folder. recoverable narrows read() to
 * modified entries whose copy still exists. stash moves those copies into recovered/ under
 * timestamped names and then deletes the manifest, so this run's working copies cannot overwrite
 * them.
 */
#include "shell/gui/Recovery.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace tunola {

namespace {
    // One line per document: modified flag, working copy, original, separated by tabs (a tab
    // cannot stand in a path chosen through the file dialogs, and the fields are escaped anyway).
    QString escape(QString s)
    {
        // The backslash is escaped first; otherwise the backslashes added for tabs and newlines
        // would be doubled again.
        s.replace(u'\\', QStringLiteral("\\\\"))
            .replace(u'\t', QStringLiteral("\\t"))
            .replace(u'\n', QStringLiteral("\\n"));
        return s;
    }
    QString unescape(const QString& s)
    {
        QString out;
        // A backslash followed by t becomes a tab, and by n a newline. Any other escaped
        // character, such as a backslash followed by x, gives that character alone. A lone
        // backslash at the end is kept as it is.
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i] == u'\\' && i + 1 < s.size()) {
                const QChar c = s[++i];
                out += c == u't' ? QChar(u'\t') : c == u'n' ? QChar(u'\n') : c;
            } else {
                out += s[i];
            }
        }
        return out;
    }
    constexpr char kHeader[] = "tunola-recovery 1";
} // namespace

RecoveryManifest::RecoveryManifest(QString workFolder)
    : m_workFolder(std::move(workFolder))
{
}

QString RecoveryManifest::path() const { return m_workFolder + QStringLiteral("/recovery.manifest"); }

bool RecoveryManifest::write(const QList<RecoveryEntry>& entries) const
{
    // An empty list leaves nothing to recover, so the file is removed rather than written empty,
    // and that counts as success.
    if (entries.isEmpty()) {
        remove();
        return true;
    }
    QSaveFile f(path());
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&f);
    out << kHeader << '\n';
    for (const RecoveryEntry& e : entries)
        out << (e.modified ? '1' : '0') << '\t' << escape(e.workingCopy) << '\t' << escape(e.original)
            << '\n';
    out.flush();
    // It succeeds only when commit replaces the old manifest; on failure the previous file stays
    // whole.
    return f.commit();
}

QList<RecoveryEntry> RecoveryManifest::read() const
{
    QFile f(path());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty piece after the final newline as well as any blank lines.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // A missing or different header is treated as no manifest at all.
    if (lines.isEmpty() || lines.first() != QLatin1String(kHeader))
        return {};
    QList<RecoveryEntry> out;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(u'\t');
        // Tabs inside paths were escaped on writing, so a well-formed line always splits into
        // exactly three fields.
        if (fields.size() != 3)
            continue;
        RecoveryEntry e;
        e.modified = fields[0] == QStringLiteral("1");
        e.workingCopy = unescape(fields[1]);
        e.original = unescape(fields[2]);
        // Only working copies of this folder are ever offered: a damaged manifest must not make
        // the program open (and later overwrite) some other file.
        if (QFileInfo(e.workingCopy).absolutePath() != QFileInfo(m_workFolder).absoluteFilePath())
            continue;
        out << e;
    }
    return out;
}

void RecoveryManifest::remove() const { QFile::remove(path()); }

QList<RecoveryEntry> RecoveryManifest::recoverable() const
{
    QList<RecoveryEntry> out;
    for (const RecoveryEntry& e : read())
        if (e.modified && QFileInfo(e.workingCopy).isFile())
            out << e;
    return out;
}

QList<RecoveryEntry> RecoveryManifest::stash(const QList<RecoveryEntry>& entries) const
{
    const QString folder = m_workFolder + QStringLiteral("/recovered");
    QDir().mkpath(folder);
    // Two entries stashed together become "<stamp>-0.lfx" and "<stamp>-1.lfx". The stamp keeps the
    // names from different stashes apart.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QList<RecoveryEntry> out;
    int n = 0;
    for (RecoveryEntry e : entries) {
        const QString target = QStringLiteral("%1/%2-%3.lfx").arg(folder, stamp).arg(n++);
        // A file already at the target is removed first, because neither rename nor copy replaces
        // an existing file.
        QFile::remove(target);
        // Copying is tried when renaming fails. An entry that can be neither moved nor copied is
        // left out of the result, and its number is still used up.
        if (!QFile::rename(e.workingCopy, target) && !QFile::copy(e.workingCopy, target))
            continue;
        e.workingCopy = target;
        out << e;
    }
    // The manifest is removed even when some copies could not be moved.
    remove();
    return out;
}

} // namespace tunola
