#pragma once

#include <QString>

// Small file helpers for writing documents and exports without ever leaving a half-written file
// under the final name.
namespace tunola {

// A path in the same folder as `target` that does not exist yet (same file system, so a rename is
// atomic): "." + the target's name + a unique part + the target's extension. Empty when the folder
// is not writable.
QString uniqueSiblingPath(const QString& target);

// Flushes `path` to disk, then renames it over `target` (replacing it atomically), then syncs the
// folder. False leaves `target` untouched; the caller removes `path`.
bool replaceFile(const QString& path, const QString& target);

// Copies `source` over `target` (replacing it), without waiting for the disk: for working copies
// and scratch files. False when the source cannot be read or the target not written.
bool copyOver(const QString& source, const QString& target);

} // namespace tunola
