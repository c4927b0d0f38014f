#pragma once

#include <QString>

// Small file helpers for writing documents and exports without ever leaving a half-written file
// under the final name.
namespace tunola {

// Temporaries are named after this program and the process that made them
// (".<name>.tunola-<pid>-XXXXXX<.ext>" beside a target, "tunola-<pid>-XXXXXX" folders in the temp
// folder), and the ones beside targets are noted in a register in the user's cache folder until they
// are renamed into place. What a killed process left behind is then found and removed by the next
// start (removeStaleTemporaries), and nothing else ever is.

// The user's register of temporaries in flight.
QString defaultTemporaryRegister();

// A path in the same folder as `target` that does not exist yet (same file system, so a rename is
// atomic): "." + the target's name + ".tunola-<pid>-" + a unique part + the target's extension,
// noted in `registerFolder` (when it can be written). Empty when the folder is not writable.
QString uniqueSiblingPath(const QString& target, const QString& registerFolder = defaultTemporaryRegister());

// Flushes `path` to disk, then renames it over `target` (replacing it atomically), then syncs the
// folder, and drops `path` from the register. False leaves `target` untouched; the caller removes
// `path`.
bool replaceFile(
    const QString& path, const QString& target, const QString& registerFolder = defaultTemporaryRegister());

// The template for a scratch folder in the temp folder: "<temp>/tunola-<pid>-XXXXXX".
QString scratchFolderTemplate();

// Removes what processes of this user that no longer run left behind: registered temporaries
// beside their targets and scratch folders in `tempFolder` (default: the system's). Only names of
// the forms above, owned by this user, of a process that is gone, are touched. Returns how many.
int removeStaleTemporaries(
    const QString& registerFolder = defaultTemporaryRegister(), const QString& tempFolder = QString());

// Copies `source` over `target` (replacing it), without waiting for the disk: for working copies
// and scratch files. False when the source cannot be read or the target not written.
bool copyOver(const QString& source, const QString& target);
// The same for a database file: changes still in its write-ahead log ("-wal" beside it) are copied
// along, so that the copy reads with them; a log beside the target that the source lacks is removed.
bool copyDatabaseOver(const QString& source, const QString& target);

} // namespace tunola
