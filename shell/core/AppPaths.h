#pragma once

#include <QString>
#include <QStringList>

// Where the editor reads and writes. The program folder (the executable's) holds read-only data:
// the empty document, fonts, languages, the library page. What the user changes lives in the
// per-user configuration and data folders, created private (0700), unless the program runs
// portably: then the settings and the document library stay beside the program, so a drive carries
// them, while the working copies and undo snapshots go to this computer's user folder (a drive is
// slow to write and may be pulled out; nothing there needs to travel).
namespace tunola {

struct AppPaths {
    QString programFolder; // executable, data.dat, Fonts/, lang/
    QString configFolder; // language choice, recent files, shortcut keys
    QString dataFolder; // parent of the work folder
    QString workFolder; // working copies, undo snapshots, playback files
    QString libraryFolder; // the document library `LFD`
    bool portable = false;

    QString emptyDocument() const { return programFolder + QStringLiteral("/data.dat"); }
    QString recentFiles() const { return configFolder + QStringLiteral("/0003.ini"); }
    QString keysFile() const { return configFolder + QStringLiteral("/keys.cfg"); }
    QString libraryTemplate() const { return programFolder + QStringLiteral("/lfd/page/index.html"); }

    // Creates the folders (private ones with mode 0700). False when the work folder is unusable.
    bool ensureFolders() const;
};

// Portable mode: a file named "portable" beside the executable, or the program on a removable
// drive. `sysBlock` is the kernel's block-device folder (tests pass a fake one).
bool isPortableProgram(const QString& programFolder, const QString& sysBlock = QStringLiteral("/sys/block"));

// Whether the block device holding `path` reports itself removable. `mounts` is the mount table
// text (/proc/self/mounts) and `sysBlock` the block-device folder.
bool isOnRemovableDrive(const QString& path, const QString& mounts, const QString& sysBlock);

// The paths for a program folder. `userRoot`, when set, replaces the system's per-user folders
// (tests); otherwise they come from QStandardPaths.
AppPaths resolveAppPaths(const QString& programFolder, bool portable, const QString& userRoot = QString());

// This computer's copy of a portable drive's program folder, where the drive maker backs a drive up
// and whose "doc" folder is the work folder of a portable program. `userRoot` as above.
QString driveBackupFolder(const QString& userRoot = QString());

// Creates a folder and its parents; the last level gets mode 0700 when `privateMode`.
bool makeFolder(const QString& path, bool privateMode);

} // namespace tunola
