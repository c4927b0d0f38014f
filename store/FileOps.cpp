#include "store/FileOps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tunola {

namespace {

    bool syncPath(const QString& path, bool directory)
    {
        const QByteArray p = QFile::encodeName(path);
        const int fd = ::open(p.constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDWR);
        if (fd < 0)
            return false;
        const bool ok = ::fsync(fd) == 0;
        ::close(fd);
        return ok;
    }

    QString processTag() { return QStringLiteral("tunola-%1-").arg(QCoreApplication::applicationPid()); }

    // "<pid>-<unique>" of a temporary's name, empty for any other name.
    QString registerEntryOf(const QString& path)
    {
        static const QRegularExpression re(
            QStringLiteral("^\\..*\\.tunola-(\\d+)-([A-Za-z0-9]{6})(\\.[^.]*)?$"));
        const QRegularExpressionMatch m = re.match(QFileInfo(path).fileName());
        return m.hasMatch() ? m.captured(1) + u'-' + m.captured(2) : QString();
    }

    bool running(qint64 pid)
    {
        if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
            return false;
        // A process of another user answers EPERM: it runs. A reused number looks alive: then the
        // leftovers simply wait for a later start.
        return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
    }

    // A file or folder of this user, not a link (never followed to something else).
    bool ownedPlainEntry(const QString& path, bool folder)
    {
        struct stat st { };
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return false;
        if (st.st_uid != ::getuid())
            return false;
        return folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
    }

} // namespace

QString defaultTemporaryRegister()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/tunola/temporaries");
}

QString scratchFolderTemplate() { return QDir::tempPath() + u'/' + processTag() + QStringLiteral("XXXXXX"); }

QString uniqueSiblingPath(const QString& target, const QString& registerFolder)
{
    const QFileInfo fi(target);
    // Hidden, unique, and ending in the target's own extension, for writers that pick their format
    // from the file name.
    const QString suffix = fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix();
    QTemporaryFile probe(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + u'.' + processTag()
        + QStringLiteral("XXXXXX") + suffix);
    probe.setAutoRemove(false);
    if (!probe.open())
        return {};
    const QString name = probe.fileName();
    probe.close();
    // Callers want a name that does not exist (the database engine refuses to write a compacted
    // copy over a file); the probe only reserved a unique name.
    QFile::remove(name);
    // Noted before anything is written: a kill at any later moment leaves a findable name. A
    // register that cannot be written costs only the clean-up, never the save.
    const QString entry = registerEntryOf(name);
    if (!registerFolder.isEmpty() && !entry.isEmpty() && QDir().mkpath(registerFolder)) {
        QFile note(registerFolder + u'/' + entry);
        if (note.open(QIODevice::WriteOnly | QIODevice::Truncate))
            note.write(QFile::encodeName(QFileInfo(name).absoluteFilePath()));
    }
    return name;
}

bool replaceFile(const QString& path, const QString& target, const QString& registerFolder)
{
    if (!syncPath(path, false))
        return false;
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(QFileInfo(target).absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0)
        return false;
    syncPath(QFileInfo(target).absolutePath(), true);
    if (const QString entry = registerEntryOf(path); !entry.isEmpty() && !registerFolder.isEmpty())
        QFile::remove(registerFolder + u'/' + entry);
    return true;
}

int removeStaleTemporaries(const QString& registerFolder, const QString& tempFolder)
{
    int removed = 0;
    static const QRegularExpression entryName(QStringLiteral("^(\\d+)-[A-Za-z0-9]{6}$"));
    if (!registerFolder.isEmpty()) {
        const QDir reg(registerFolder);
        for (const QString& name : reg.entryList(QDir::Files | QDir::Hidden)) {
            const QRegularExpressionMatch m = entryName.match(name);
            if (!m.hasMatch() || running(m.captured(1).toLongLong()))
                continue;
            QFile note(reg.filePath(name));
            QString path;
            if (note.open(QIODevice::ReadOnly))
                path = QFile::decodeName(note.read(4096));
            note.close();
            // Only the very temporary the entry names: same process and unique part in its name.
            if (!path.isEmpty() && registerEntryOf(path) == name) {
                if (ownedPlainEntry(path, false) && QFile::remove(path))
                    ++removed;
                // A database written under that name leaves the engine's own files beside it when
                // the writer is killed; they are as much the save's as the file itself.
                for (const char* side : { "-journal", "-wal", "-shm" }) {
                    const QString extra = path + QLatin1String(side);
                    if (ownedPlainEntry(extra, false) && QFile::remove(extra))
                        ++removed;
                }
            }
            QFile::remove(reg.filePath(name));
        }
    }
    static const QRegularExpression folderName(QStringLiteral("^tunola-(\\d+)-[A-Za-z0-9]{6}$"));
    const QDir temp(tempFolder.isEmpty() ? QDir::tempPath() : tempFolder);
    // Every start of the program walks the temp folder, which may hold thousands of entries of other
    // programs: the names are compared as bytes, and only ours become strings. A folder that cannot
    // be read has nothing of ours to remove.
    DIR* dir = ::opendir(QFile::encodeName(temp.path()).constData());
    if (!dir)
        return removed;
    QStringList ours;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, "tunola-", 7) == 0)
            ours << QFile::decodeName(entry->d_name);
    }
    ::closedir(dir);
    for (const QString& name : ours) {
        const QRegularExpressionMatch m = folderName.match(name);
        if (!m.hasMatch() || running(m.captured(1).toLongLong())
            || !ownedPlainEntry(temp.filePath(name), true))
            continue;
        if (QDir(temp.filePath(name)).removeRecursively())
            ++removed;
    }
    return removed;
}

bool copyOver(const QString& source, const QString& target)
{
    if (!QFileInfo(source).isFile())
        return false;
    // Working copies and scratch files only: they are rebuilt from their sources after a crash, so
    // the copy is not flushed to disk (QFile::copy waits for the disk, several times per open).
    std::error_code error;
    const std::filesystem::path from(QFile::encodeName(source).toStdString());
    const std::filesystem::path to(QFile::encodeName(target).toStdString());
    if (!std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error))
        return false;
    // The copy keeps the source's permissions; a read-only program file would give a read-only
    // working copy.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

bool copyDatabaseOver(const QString& source, const QString& target)
{
    if (!copyOver(source, target))
        return false;
    const QString log = source + QStringLiteral("-wal");
    const QString targetLog = target + QStringLiteral("-wal");
    QFile::remove(target + QStringLiteral("-shm"));
    if (!QFileInfo(log).isFile()) {
        QFile::remove(targetLog);
        return true;
    }
    return copyOver(log, targetLog);
}

} // namespace tunola
