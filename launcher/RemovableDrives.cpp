/*
 * Reads a mount table in the /proc/self/mounts format and keeps the mount points whose device is
 * removable according to a kernel block-device folder. parseMounts splits the text, and
 * isRemovableDevice maps a partition to its disk with diskOf, then reads that disk's removable
 * flag or looks at its bus path. removableMountPoints combines the two, and its parameters let
 * other roots stand in for /proc and /sys.
 */
#include "launcher/RemovableDrives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tunola {

namespace {

    // The mount table writes space, tab, newline and backslash as octal escapes.
    QString unescapeMountField(const QString& field)
    {
        QString out;
        out.reserve(field.size());
        for (qsizetype i = 0; i < field.size(); ++i) {
            // An escape is a backslash and three octal digits, such as "\040" for a space; a
            // backslash with fewer than three characters after it, or followed by non-octal
            // characters, is copied unchanged.
            if (field[i] == u'\\' && i + 3 < field.size()) {
                const QString digits = field.mid(i + 1, 3);
                bool ok = false;
                const int code = digits.toInt(&ok, 8);
                if (ok) {
                    out += QChar(code);
                    i += 3;
                    continue;
                }
            }
            out += field[i];
        }
        return out;
    }

    // "sdb1" -> "sdb", "nvme0n1p2" -> "nvme0n1", "mmcblk0p1" -> "mmcblk0"; a whole disk stays itself.
    QString diskOf(const QString& name, const QString& sysBlock)
    {
        // A name with its own folder under sysBlock is a whole disk. Otherwise trailing digits are
        // cut, and a final "p" is cut only when the name without it is a disk: "nvme0n1p2" becomes
        // "nvme0n1p", then "nvme0n1".
        if (QFileInfo::exists(sysBlock + u'/' + name))
            return name;
        QString disk = name;
        while (!disk.isEmpty() && disk.back().isDigit())
            disk.chop(1);
        if (disk.endsWith(u'p') && QFileInfo::exists(sysBlock + u'/' + disk.left(disk.size() - 1)))
            disk.chop(1);
        return disk;
    }

} // namespace

QList<MountEntry> parseMounts(const QString& mountsText)
{
    QList<MountEntry> entries;
    for (const QString& line : mountsText.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        // Lines with fewer than four fields are dropped; only the device, the mount point and the
        // options field are kept.
        if (f.size() < 4)
            continue;
        entries.append({ unescapeMountField(f[0]), unescapeMountField(f[1]), f[3].split(u',') });
    }
    return entries;
}

bool isRemovableDevice(const QString& device, const QString& sysBlock)
{
    if (!device.startsWith(QStringLiteral("/dev/")))
        return false;
    const QString name = device.mid(5);
    // Names with a slash or equal to ".." are rejected so the folder built below stays directly
    // under sysBlock.
    if (name.isEmpty() || name.contains(u'/') || name == QStringLiteral("..")
        || name.startsWith(QStringLiteral("fd")))
        return false;
    const QString disk = diskOf(name, sysBlock);
    const QString folder = sysBlock + u'/' + disk;
    QFile removable(folder + QStringLiteral("/removable"));
    // The flag must read exactly "1" once trimmed; an unreadable flag falls through to the bus
    // test.
    if (removable.open(QIODevice::ReadOnly) && removable.readAll().trimmed() == "1")
        return true;
    // USB hard drives and many card readers report themselves fixed; their place on the bus tells.
    const QString target = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath follows the disk folder's link to the device's place on the bus, and is
    // empty when the folder does not exist, so an unknown disk counts as fixed.
    return target.contains(QStringLiteral("/usb"));
}

QStringList removableMountPoints(const QString& mountsText, const QString& sysBlock)
{
    QStringList points;
    for (const MountEntry& m : parseMounts(mountsText)) {
        // A mount point that appears twice is listed once, at the first entry whose device is
        // removable.
        if (!points.contains(m.mountPoint) && isRemovableDevice(m.device, sysBlock))
            points << m.mountPoint;
    }
    return points;
}

QStringList removableMountPoints()
{
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    // Without a readable mount table no drive is reported.
    if (!mounts.open(QIODevice::ReadOnly))
        return {};
    return removableMountPoints(QString::fromLocal8Bit(mounts.readAll()), QStringLiteral("/sys/block"));
}

} // namespace tunola
