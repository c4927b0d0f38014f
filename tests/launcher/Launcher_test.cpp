/*
 * Checks the launcher two ways: end to end, by running the built TUNLDR with TUNLDR_MOUNTS set to
 * a colon-joined list of fake mount folders and seeing which fake editor leaves its marker file,
 * and in-process, through findEditor, launcherMessage and the mount-table helpers. makeDrive
 * builds each drive through writeFile, runLauncher returns the exit code and standard error, and
 * waitForFile polls for a marker, since the started script may write it after the launcher has
 * exited.
 */
#include "launcher/Launcher.h"
#include "launcher/RemovableDrives.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace tunola;

namespace {

// Creates missing parent folders first, so nested paths such as mount/TUNOLA/tunola work;
// permissions are set only when given. ASSERT_TRUE here returns from this helper only, not from
// the calling test.
void writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions perms = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    f.close();
    if (perms)
        f.setPermissions(perms);
}

// Owner read, write and execute; a drive made with executable false gets the same bits without
// ExeOwner, which the launcher must report as not executable.
const QFile::Permissions kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// A stand-in editor on a fake drive: when started it leaves a file named after the drive beside the
// test's folder, so the test sees which copy ran.
QString makeDrive(const QTemporaryDir& root, const QString& name, bool executable = true)
{
    const QString mount = root.filePath(name);
    const QString marker = root.filePath(name + QStringLiteral(".started"));
    // The script writes its working folder and argument count, so drive first, started in
    // first/TUNOLA with no arguments, leaves that folder's path followed by " 0".
    writeFile(mount + QStringLiteral("/TUNOLA/tunola"),
        "#!/bin/sh\necho \"$PWD $#\" > '" + QFile::encodeName(marker) + "'\n",
        executable ? kExecutable : QFile::ReadOwner | QFile::WriteOwner);
    return mount;
}

// code is the exit code of a normal exit and -1 after a crash; err is the whole standard error.
struct LauncherRun {
    int code;
    QString err;
};

LauncherRun runLauncher(const QString& mounts)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // TUNLDR_MOUNTS hands the launcher its mount folders; the offscreen platform lets the Qt
    // program start without a display.
    env.insert(QStringLiteral("TUNLDR_MOUNTS"), mounts);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(tunola::test::binPath(u"/TUNLDR"), {});
    p.waitForFinished(30000);
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
        QString::fromLocal8Bit(p.readAllStandardError()) };
}

bool waitForFile(const QString& path)
{
    QElapsedTimer t;
    t.start();
    // Polls every 20 ms for up to five seconds, then checks once more so a file that appears at
    // the deadline still counts.
    while (!QFileInfo::exists(path) && t.elapsed() < 5000)
        QThread::msleep(20);
    return QFileInfo::exists(path);
}

} // namespace

TEST(Launcher, StartsTheFirstDriveThatHoldsTheEditor)
{
    QTemporaryDir root;
    const QString empty = root.filePath(QStringLiteral("empty"));
    // empty has the TUNOLA folder but no program and locked has a program without execute
    // permission; both come before first, so the launcher must pass over them, start first and
    // never second.
    QDir().mkpath(empty + QStringLiteral("/TUNOLA")); // the folder without the program
    const QString locked = makeDrive(root, QStringLiteral("locked"), false);
    const QString first = makeDrive(root, QStringLiteral("first"));
    const QString second = makeDrive(root, QStringLiteral("second"));

    const LauncherRun r = runLauncher(QStringList { empty, locked, first, second }.join(u':'));
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    ASSERT_TRUE(waitForFile(root.filePath(QStringLiteral("first.started"))));
    QFile marker(root.filePath(QStringLiteral("first.started")));
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    // Started in its own folder, with no arguments.
    EXPECT_EQ(marker.readAll().trimmed(),
        QFile::encodeName(QFileInfo(first + QStringLiteral("/TUNOLA")).canonicalFilePath()) + " 0");
    // Gives a wrongly started copy 200 ms to write its marker before the absence checks.
    QThread::msleep(200);
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("second.started"))));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("locked.started"))));
}

TEST(Launcher, SaysSoWhenNoDriveHoldsTheEditor)
{
    QTemporaryDir root;
    const QString without = root.filePath(QStringLiteral("plain"));
    QDir().mkpath(without);
    const QString locked = makeDrive(root, QStringLiteral("locked"), false);
    // Three lists: no folders, one folder without TUNOLA, and that folder followed by the locked
    // drive. Each exits 0 with a TUNLDR: message; only the list holding the locked drive names the
    // permission problem.
    for (const QString& mounts : { QString(), without, without + u':' + locked }) {
        SCOPED_TRACE(mounts.toStdString());
        const LauncherRun r = runLauncher(mounts);
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("TUNLDR: "))) << r.err.toStdString();
        if (mounts.contains(locked))
            EXPECT_TRUE(r.err.contains(QStringLiteral("is not executable"))) << r.err.toStdString();
        else
            EXPECT_TRUE(r.err.contains(QStringLiteral("没有找到装有[TUNOLA]软件的移动设备")))
                << r.err.toStdString();
    }
}

TEST(Launcher, ANoexecVolumeIsNamedAndPassedOver)
{
    QTemporaryDir root;
    const QString blocked = makeDrive(root, QStringLiteral("blocked"));
    const QString good = makeDrive(root, QStringLiteral("good"));
    // Treats every path under the blocked drive as lying on a noexec volume.
    const auto noexec = [&](const QString& path) { return path.startsWith(blocked); };

    EditorSearch s = findEditor({ blocked }, noexec);
    EXPECT_TRUE(s.program.isEmpty());
    EXPECT_EQ(s.noexecVolumes, QStringList { blocked });
    EXPECT_TRUE(launcherMessage(s).contains(QStringLiteral("noexec")));
    EXPECT_TRUE(launcherMessage(s).contains(blocked));

    // With a good drive after the blocked one, the search moves on and returns the good drive's
    // absolute program path.
    s = findEditor({ blocked, good }, noexec);
    EXPECT_EQ(s.program, QFileInfo(good + QStringLiteral("/TUNOLA/tunola")).absoluteFilePath());
}

TEST(RemovableDrives, OnlyRemovableOrUsbDisksInMountOrder)
{
    QTemporaryDir sys;
    const QString block = sys.filePath(QStringLiteral("block"));
    // sda: a fixed disk; sdb: a stick; sdc: a USB hard disk reporting itself fixed; mmcblk0: a card;
    // fd0: a floppy, never looked at.
    const auto disk = [&](const QString& name, const char* removable, const QString& busPath = QString()) {
        // Builds a sysfs-like tree: the real device folder under devices/ holds the removable
        // flag, and block/<name> links to it; sdc lies under a usb path, which is how it counts
        // though its flag is 0.
        const QString real = sys.filePath(
            QStringLiteral("devices/") + (busPath.isEmpty() ? QStringLiteral("pci") : busPath) + u'/' + name);
        writeFile(real + QStringLiteral("/removable"), removable);
        QDir().mkpath(block);
        QFile::link(real, block + u'/' + name);
    };
    disk(QStringLiteral("sda"), "0");
    disk(QStringLiteral("sdb"), "1");
    disk(QStringLiteral("sdc"), "0", QStringLiteral("pci0/usb2/2-1"));
    disk(QStringLiteral("mmcblk0"), "1");
    disk(QStringLiteral("fd0"), "1");
    const QString mounts = QStringLiteral("/dev/sda1 / ext4 rw,relatime 0 0\n"
                                          "proc /proc proc rw 0 0\n"
                                          "/dev/sdc1 /media/u/Big\\040Disk ext4 rw 0 0\n"
                                          "/dev/sdb1 /media/u/STICK vfat rw,nosuid,noexec 0 0\n"
                                          "/dev/fd0 /media/floppy vfat rw 0 0\n"
                                          "/dev/mmcblk0p1 /media/u/CARD exfat rw 0 0\n"
                                          "/dev/sdb1 /mnt/again vfat rw 0 0\n"
                                          "/dev/sdb1 /media/u/STICK vfat rw 0 0\n");
    // sda and proc drop out, fd0 is never taken, noexec does not drop STICK, and the last line
    // repeats the STICK mount point, so it is left out while /mnt/again stays after CARD.
    EXPECT_EQ(removableMountPoints(mounts, block),
        (QStringList { QStringLiteral("/media/u/Big Disk"), QStringLiteral("/media/u/STICK"),
            QStringLiteral("/media/u/CARD"), QStringLiteral("/mnt/again") }));

    const QList<MountEntry> parsed = parseMounts(mounts);
    // parseMounts keeps all eight lines, proc and repeats included, so index 3 is the first STICK
    // line.
    ASSERT_EQ(parsed.size(), 8);
    EXPECT_TRUE(parsed[3].options.contains(QStringLiteral("noexec")));
    // A device name climbing out with .. and a source outside /dev are both refused.
    EXPECT_FALSE(isRemovableDevice(QStringLiteral("/dev/../sdb"), block));
    EXPECT_FALSE(isRemovableDevice(QStringLiteral("tmpfs"), block));
}
