/*
 * Chooses which mount points to search, finds the first runnable "TUNOLA/tunola" on them and words
 * the reasons when none was found. findEditor records every candidate it rejects before a hit, and
 * launcherMessage turns those records into lines.
 */
#include "launcher/Launcher.h"

#include "launcher/RemovableDrives.h"

#include <QDir>
#include <QFileInfo>
#include <sys/statvfs.h>

namespace tunola {

QStringList launcherMountPoints(const QString& mountsOverride, bool overrideSet)
{
    if (overrideSet)
        return mountsOverride.split(u':', Qt::SkipEmptyParts);
    return removableMountPoints();
}

bool isOnNoexecVolume(const QString& path)
{
    struct statvfs info { };
    // When statvfs fails, the volume is treated as allowing programs; the permission check below
    // still applies.
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return (info.f_flag & ST_NOEXEC) != 0;
}

EditorSearch findEditor(const QStringList& mountPoints, const std::function<bool(const QString&)>& noexec)
{
    EditorSearch search;
    for (const QString& mount : mountPoints) {
        const QString path = QDir(mount).filePath(QStringLiteral("TUNOLA/tunola"));
        const QFileInfo info(path);
        // Missing paths and directories are skipped without adding a reason.
        if (!info.isFile())
            continue;
        // The noexec test comes first, so a file on such a drive is reported for the drive even if
        // its mode bits allow running.
        if (noexec(path)) {
            search.noexecVolumes << mount;
            continue;
        }
        if (!info.isExecutable()) {
            search.notExecutable << path;
            continue;
        }
        search.program = info.absoluteFilePath();
        return search;
    }
    return search;
}

QString launcherMessage(const EditorSearch& search)
{
    // The launcher carries no language files: it may run where nothing of the editor's is readable.
    QStringList lines;
    for (const QString& mount : search.noexecVolumes) {
        lines << QStringLiteral("%1 上的 [TUNOLA] 软件无法启动：该设备以 noexec 方式挂载，不允许运行程序。"
                                "(TUNOLA on %1 cannot be started: the drive is mounted noexec.)")
                     .arg(mount);
    }
    for (const QString& path : search.notExecutable) {
        lines << QStringLiteral("%1 没有运行权限。(%1 is not executable.)").arg(path);
    }
    // The fallback line is used only when no drive gave a reason.
    if (lines.isEmpty())
        lines << QStringLiteral("没有找到装有[TUNOLA]软件的移动设备");
    return lines.join(u'\n');
}

} // namespace tunola
