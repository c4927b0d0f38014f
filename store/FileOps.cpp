#include "store/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <fcntl.h>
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

} // namespace

QString uniqueSiblingPath(const QString& target)
{
    const QFileInfo fi(target);
    // Hidden, unique, and ending in the target's own extension, for writers that pick their format
    // from the file name.
    const QString suffix = fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix();
    QTemporaryFile probe(
        fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX") + suffix);
    probe.setAutoRemove(false);
    if (!probe.open())
        return {};
    const QString name = probe.fileName();
    probe.close();
    // Callers want a name that does not exist (the database engine refuses to write a compacted
    // copy over a file); the probe only reserved a unique name.
    QFile::remove(name);
    return name;
}

bool replaceFile(const QString& path, const QString& target)
{
    if (!syncPath(path, false))
        return false;
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(QFileInfo(target).absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0)
        return false;
    syncPath(QFileInfo(target).absolutePath(), true);
    return true;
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

} // namespace tunola
