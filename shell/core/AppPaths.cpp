/*
 * Works out where the editor keeps its files and creates those folders. resolveAppPaths fills an
 * AppPaths from the program folder, the portable flag and an optional replacement user root, and
 * ensureFolders then creates what it names. isPortableProgram sets the flag: first from a marker
 * file, then by reading the mount table and handing it to isOnRemovableDrive, which finds the
 * device under a path and asks isRemovableDevice about it.
 */
#include "shell/core/AppPaths.h"

#include "launcher/RemovableDrives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tunola {

bool makeFolder(const QString& path, bool privateMode)
{
    // mkpath also succeeds for a folder that already exists, so permissions are set again on each
    // call; only the last level is restricted, while new parents keep the default mode.
    if (!QDir().mkpath(path))
        return false;
    if (privateMode)
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The permission call's result is ignored: success means only that the folder is there at the
    // end.
    return QFileInfo(path).isDir();
}

bool AppPaths::ensureFolders() const
{
    // Failures on the settings folders are not fatal (the lists are a convenience); the work folder
    // is where every open document lives.
    makeFolder(configFolder, !portable);
    // Even a portable program keeps its working copies in this computer's user folder.
    makeFolder(dataFolder, true);
    // The data folder is made private before the work folder inside it ("/doc"), because creating
    // the work folder first would make its parent with the default mode.
    return makeFolder(workFolder, true);
}

bool isOnRemovableDrive(const QString& path, const QString& mounts, const QString& sysBlock)
{
    const QString abs = QFileInfo(path).absoluteFilePath();
    QString bestDevice;
    int bestLength = -1;
    // Every mount containing the path counts, and the longest mount point wins. With /dev/sda1 on
    // / and /dev/sdb1 on /media/x, a path under /media/x gives "sdb1", because mid(5) drops
    // "/dev/". Sources not under /dev/, such as tmpfs, are skipped.
    for (const QString& line : mounts.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u' ');
        if (f.size() < 2 || !f[0].startsWith(QStringLiteral("/dev/")))
            continue;
        QString mountPoint = f[1];
        // The mount table writes a space inside a mount point as \040.
        mountPoint.replace(QStringLiteral("\\040"), QStringLiteral(" "));
        const bool inside
            = abs == mountPoint || mountPoint == QStringLiteral("/") || abs.startsWith(mountPoint + u'/');
        if (inside && mountPoint.size() > bestLength) {
            bestLength = int(mountPoint.size());
            bestDevice = f[0].mid(5);
        }
    }
    // The launcher and the drive maker decide by the same rule.
    return !bestDevice.isEmpty() && isRemovableDevice(QStringLiteral("/dev/") + bestDevice, sysBlock);
}

bool isPortableProgram(const QString& programFolder, const QString& sysBlock)
{
    if (QFileInfo::exists(programFolder + QStringLiteral("/portable")))
        return true;
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    // Without a readable mount table the program counts as installed, not portable.
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    return isOnRemovableDrive(programFolder, QString::fromLocal8Bit(mounts.readAll()), sysBlock);
}

namespace {

    QString userDataFolder(const QString& userRoot)
    {
        if (!userRoot.isEmpty())
            return userRoot + QStringLiteral("/data/tunola");
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // An empty standard location falls back to the usual folder under home.
        return (data.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : data)
            + QStringLiteral("/tunola");
    }

} // namespace

QString driveBackupFolder(const QString& userRoot)
{
    return userDataFolder(userRoot) + QStringLiteral("/TUNOLA");
}

AppPaths resolveAppPaths(const QString& programFolder, bool portable, const QString& userRoot)
{
    AppPaths p;
    p.programFolder = QDir::cleanPath(programFolder);
    p.portable = portable;
    if (portable) {
        p.configFolder = p.programFolder;
        // A portable program's data folder is on this computer, so its work folder is the drive
        // backup's "doc" folder.
        p.dataFolder = driveBackupFolder(userRoot);
        p.libraryFolder = p.programFolder + QStringLiteral("/LFD");
    } else {
        if (!userRoot.isEmpty()) {
            p.configFolder = userRoot + QStringLiteral("/config/tunola");
        } else {
            const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
            p.configFolder = (config.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : config)
                + QStringLiteral("/tunola");
        }
        p.dataFolder = userDataFolder(userRoot);
        p.libraryFolder = p.dataFolder + QStringLiteral("/LFD");
    }
    p.workFolder = p.dataFolder + QStringLiteral("/doc");
    return p;
}

} // namespace tunola
