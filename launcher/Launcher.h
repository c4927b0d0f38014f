#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// TUNLDR: finds the copy of the editor on a removable drive ("TUNOLA/tunola" at a drive's top) and
// starts it.
namespace tunola {

// The drives to look at: the mount points in TUNLDR_MOUNTS (separated by ":") when it is set,
// otherwise the machine's removable drives.
QStringList launcherMountPoints(const QString& mountsOverride, bool overrideSet);

struct EditorSearch {
    QString program; // the editor to start; empty when no drive holds one
    QStringList noexecVolumes; // drives holding the editor on a volume that forbids running programs
    QStringList notExecutable; // "TUNOLA/tunola" files found without permission to run
};

// Whether the filesystem holding `path` is mounted noexec.
bool isOnNoexecVolume(const QString& path);

// Looks at each mount point in order; the first "TUNOLA/tunola" that is a regular file the user may
// run, on a volume that allows running programs, is the one.
EditorSearch findEditor(
    const QStringList& mountPoints, const std::function<bool(const QString&)>& noexec = isOnNoexecVolume);

// What TUNLDR says when it starts nothing (one line per reason, for the message box and stderr).
QString launcherMessage(const EditorSearch& search);

} // namespace tunola
