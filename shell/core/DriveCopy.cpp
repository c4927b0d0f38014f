/*
 * Copies a folder tree file by file for the portable-drive maker. copyDriveFolder resolves both
 * folders through links and refuses overlapping ones. It lists the source with driveCopyList,
 * skips anything under a "doc" folder, and skips program files when asked. Before each file it
 * polls stopRequested; copying and progress report each step. On any failure or interrupt it
 * stops, and files already copied stay in place.
 */
#include "shell/core/DriveCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tunola {

namespace {

    void listInto(const QDir& folder, const QString& prefix, QStringList& out)
    {
        // NoSymLinks leaves out links to both files and folders, and Hidden keeps dot files.
        const QDir::Filters common = QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot;
        for (const QString& name : folder.entryList(QDir::Files | common, QDir::Name))
            out << prefix + name;
        for (const QString& name : folder.entryList(QDir::Dirs | common, QDir::Name))
            listInto(QDir(folder.filePath(name)), prefix + name + u'/', out);
    }

    // Whether `file` (relative to the source) lies in a folder named "doc" at any depth.
    bool inDocFolder(const QString& file)
    {
        const QStringList parts = file.split(u'/');
        // The last part is the file name, so a file called "doc" is still copied; "Doc/x" and
        // "a/doc/x" are skipped.
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            if (parts[i].compare(QStringLiteral("doc"), Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

    bool inside(const QString& path, const QString& folder)
    {
        // The added '/' keeps "/a/bc" from counting as inside "/a/b".
        return path == folder || path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
    }

    // The folder as it will be once created: its nearest existing parent resolved, the rest appended.
    QString resolvedFolder(const QString& path)
    {
        QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        QString rest;
        // The destination may not exist yet: "/mnt/l/new/sub", with only /mnt/l present, becomes
        // the canonical form of /mnt/l plus "/new/sub", so the overlap test sees through links.
        while (!QFileInfo::exists(existing) && existing != QStringLiteral("/")) {
            rest = u'/' + QFileInfo(existing).fileName() + rest;
            existing = QFileInfo(existing).absolutePath();
        }
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
    }

} // namespace

QString driveCopyResultKey(DriveCopyResult result)
{
    switch (result) {
    case DriveCopyResult::Completed:
        return QStringLiteral("OPRCompleted");
    case DriveCopyResult::Interrupt:
        return QStringLiteral("Interrupt");
    case DriveCopyResult::Failure:
        break;
    }
    // Failure and any value outside the cases both give the failure key.
    return QStringLiteral("OPRFailure");
}

QStringList driveCopyList(const QString& source)
{
    QStringList files;
    listInto(QDir(source), QString(), files);
    return files;
}

bool isProgramFile(const QString& path)
{
    if (path.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(4);
    // Only the first four bytes are read, so a shorter file cannot match the ELF signature.
    return head
        == QByteArray("\x7f"
                      "ELF",
            4)
        || head.startsWith("#!");
}

int driveCopyPercent(qsizetype index, qsizetype count)
{
    if (count <= 1)
        return 100;
    // For 5 files, index 2 gives 2*100/4 = 50 and the last index, 4, gives 100.
    return int(index * 100 / (count - 1));
}

DriveCopyResult copyDriveFolder(
    const QString& source, const QString& destination, const DriveCopyOptions& options)
{
    const QString from = resolvedFolder(source);
    const QString to = resolvedFolder(destination);
    if (!QFileInfo(from).isDir() || inside(to, from) || inside(from, to))
        return DriveCopyResult::Failure;

    const QStringList files = driveCopyList(from);
    const qsizetype count = files.size();
    for (qsizetype i = 0; i < count; ++i) {
        // Stopping is checked before the file, so no file is left half-handled.
        if (options.stopRequested && options.stopRequested())
            return DriveCopyResult::Interrupt;
        const QString file = files[i];
        const QString src = from + u'/' + file;
        // A file removed since the list was made is passed over.
        const bool wanted = !inDocFolder(file) && QFileInfo::exists(src)
            && !(options.skipExecutables && isProgramFile(src));
        if (wanted) {
            if (options.copying)
                options.copying(file);
            const QString dst = to + u'/' + file;
            if (!QDir().mkpath(QFileInfo(dst).absolutePath()))
                return DriveCopyResult::Failure;
            // An existing file is removed first because QFile::copy does not overwrite. A folder
            // standing where the file should go ends the copy.
            if (QFileInfo(dst).isDir() || (QFileInfo::exists(dst) && !QFile::remove(dst)))
                return DriveCopyResult::Failure;
            if (!QFile::copy(src, dst))
                return DriveCopyResult::Failure;
        }
        // Progress runs for skipped files too, so the bar still reaches the end.
        if (options.progress)
            options.progress(i, count);
    }
    return DriveCopyResult::Completed;
}

} // namespace tunola
