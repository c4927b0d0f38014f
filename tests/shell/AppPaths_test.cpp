/*
 * Checks how resolveAppPaths places the settings, recent-file list, key file, library and working
 * folder, for an ordinary per-user install and for a portable one that runs from a program folder,
 * and that ensureFolders makes the private folders unreadable to group and others. It also checks
 * isOnRemovableDrive against a mount table and a per-device folder of removable flags, and
 * isPortableProgram against a marker file beside the program.
 */
#include "shell/core/AppPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace tunola;

namespace {

// Makes the parent folders first so a file can be written at any depth; an ASSERT failure here
// returns only from this helper, not from the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(AppPaths, UserFoldersArePrivateAndAPortableDriveCarriesSettingsAndLibraryButNotWorkingCopies)
{
    QTemporaryDir dir;
    // The third argument is the base under which the config and data folders are resolved, as the
    // expected paths show; the program folder "bin" only holds the empty-document template.
    const AppPaths user = resolveAppPaths(dir.filePath(QStringLiteral("bin")), false, dir.path());
    ASSERT_TRUE(user.ensureFolders());
    EXPECT_EQ(user.recentFiles(), dir.path() + QStringLiteral("/config/tunola/0003.ini"));
    EXPECT_EQ(user.keysFile(), dir.path() + QStringLiteral("/config/tunola/keys.cfg"));
    EXPECT_EQ(user.workFolder, dir.path() + QStringLiteral("/data/tunola/doc"));
    EXPECT_EQ(user.emptyDocument(), dir.filePath(QStringLiteral("bin/data.dat")));
    EXPECT_EQ(user.libraryFolder, dir.path() + QStringLiteral("/data/tunola/LFD"));
    // The mask keeps the group-read, other-read and other-execute bits, so zero means only the
    // owner can list or read the folder.
    for (const QString& folder : { user.configFolder, user.workFolder })
        EXPECT_EQ(
            QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0)
            << folder.toStdString();

    // Same program folder with the portable flag set: settings and library move beside the
    // program, while the working folder stays under the local base.
    const AppPaths portable = resolveAppPaths(dir.filePath(QStringLiteral("bin")), true, dir.path());
    ASSERT_TRUE(portable.ensureFolders());
    EXPECT_EQ(portable.configFolder, dir.filePath(QStringLiteral("bin")));
    EXPECT_EQ(portable.recentFiles(), dir.filePath(QStringLiteral("bin/0003.ini")));
    EXPECT_EQ(portable.libraryFolder, dir.filePath(QStringLiteral("bin/LFD")));
    // Working copies stay on this computer, in the folder the drive maker backs the drive up to.
    EXPECT_EQ(portable.workFolder, driveBackupFolder(dir.path()) + QStringLiteral("/doc"));
    EXPECT_EQ(driveBackupFolder(dir.path()), dir.path() + QStringLiteral("/data/tunola/TUNOLA"));
    // The working folder on this computer must stay private even in portable mode.
    EXPECT_EQ(QFileInfo(portable.workFolder).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST(AppPaths, PortableByMarkerFileOrRemovableDrive)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("prog"));
    const QString sysBlock = dir.filePath(QStringLiteral("sys"));
    QDir().mkpath(program);
    // Each device folder holds a "removable" flag: sdb and mmcblk0 read 1, sda and nvme0n1 read 0.
    writeFile(sysBlock + QStringLiteral("/sdb/removable"), "1\n");
    writeFile(sysBlock + QStringLiteral("/sda/removable"), "0\n");
    writeFile(sysBlock + QStringLiteral("/nvme0n1/removable"), "0\n");
    writeFile(sysBlock + QStringLiteral("/mmcblk0/removable"), "1\n");
    // Mount lines name partitions such as sdb1 while the flags sit under the whole device sdb, and
    // "\040" is the mount-table escape for a space, so "My Card" only matches once it is decoded.
    const QString mounts = QStringLiteral("/dev/sda1 / ext4 rw 0 0\n"
                                          "proc /proc proc rw 0 0\n"
                                          "/dev/sdb1 /media/u/STICK vfat rw 0 0\n"
                                          "/dev/nvme0n1p2 /home ext4 rw 0 0\n"
                                          "/dev/mmcblk0p1 /media/u/My\\040Card vfat rw 0 0\n");
    struct Case {
        const char* path;
        bool removable;
    } cases[] = {
        { "/usr/lib/tunola", false },
        { "/media/u/STICK/TUNOLA", true },
        { "/media/u/STICK", true },
        { "/media/u/STICKER/x", false }, // a longer name is another mount point
        { "/home/u/tunola", false },
        { "/media/u/My Card/tunola", true },
    };
    // A path belongs to the mount point that covers it by whole path components, so
    // "/media/u/STICKER/x" does not fall under "/media/u/STICK"; "/" on the fixed sda covers
    // "/usr/lib/tunola".
    for (const Case& c : cases)
        EXPECT_EQ(isOnRemovableDrive(QString::fromUtf8(c.path), mounts, sysBlock), c.removable) << c.path;

    // The program folder is on no removable mount in this block folder, so only the empty
    // "portable" file written next makes it portable.
    EXPECT_FALSE(isPortableProgram(program, sysBlock));
    writeFile(program + QStringLiteral("/portable"), "");
    EXPECT_TRUE(isPortableProgram(program, sysBlock));
}

} // namespace
