#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The copies of the portable-drive maker: the program onto a drive, and a drive's copy backed up to
// this computer and restored. Working copies and undo snapshots (anything in a folder named "doc")
// never travel; backup and restore carry documents and settings, not programs.
namespace tunola {

enum class DriveCopyResult {
    Completed, // "OPRCompleted"
    Failure, // "OPRFailure"
    Interrupt, // "Interrupt"
};

QString driveCopyResultKey(DriveCopyResult result);

struct DriveCopyOptions {
    bool skipExecutables = false;
    // Asked before each file; true ends the copy with Interrupt.
    std::function<bool()> stopRequested;
    // Before each file that is copied (its path relative to the source).
    std::function<void(const QString& file)> copying;
    // After each listed file, copied or passed over: its index from 0 and the length of the list.
    std::function<void(qsizetype index, qsizetype count)> progress;
};

// The files under `source`, relative to it: first the files of a folder, then each of its subfolders
// the same way, depth first, by name. Hidden files are included; symbolic links are not followed
// (neither files nor folders), so a copy never leaves the source.
QStringList driveCopyList(const QString& source);

// A program: an ELF file, a script ("#!") or a Windows program (".exe"). The permission bits say
// nothing on a FAT drive, where every file shows as executable.
bool isProgramFile(const QString& path);

// Copies every listed file of `source` to the same place under `destination`, creating folders and
// replacing files there. Refused (Failure, nothing written) when either folder lies inside the other.
DriveCopyResult copyDriveFolder(
    const QString& source, const QString& destination, const DriveCopyOptions& options);

// The bar's share after file `index` of `count`, in whole percent: index / (count - 1); a list of one
// file is complete.
int driveCopyPercent(qsizetype index, qsizetype count);

} // namespace tunola
