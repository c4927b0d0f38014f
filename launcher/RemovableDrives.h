#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Which mounted filesystems are on removable drives: the rule the launcher and the drive maker share.
namespace tunola {

struct MountEntry {
    QString device; // "/dev/sdb1"
    QString mountPoint; // escapes of the mount table decoded
    QStringList options; // "rw", "nosuid", "noexec", ...
};

// The entries of a mount table in the format of /proc/self/mounts, in its order.
QList<MountEntry> parseMounts(const QString& mountsText);

// Whether the block device (a "/dev/..." path, a partition or a whole disk) is a removable disk or
// sits on the USB bus, as the kernel's block-device folder `sysBlock` (/sys/block) reports it.
// Floppy drives are never counted.
bool isRemovableDevice(const QString& device, const QString& sysBlock);

// The mount points of filesystems on removable drives, in mount-table order, each once.
QStringList removableMountPoints(const QString& mountsText, const QString& sysBlock);

// The same for this machine (/proc/self/mounts and /sys/block).
QStringList removableMountPoints();

} // namespace tunola
