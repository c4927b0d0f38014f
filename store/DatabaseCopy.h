#pragma once

#include <QString>

// Page-for-page copies of a document database file, for undo snapshots: the working copy into a
// snapshot, and a snapshot back over the working copy. Part of the store wrapper: like clsDB it
// talks to SQLite itself, through connections of its own that live only for the copy.
namespace tunola {

// Copies the database in `from` into `to`. The target is replaced when it exists (a snapshot slot
// reused) or overwritten in place when `replaceFile` is false (the working copy, whose other
// connections see the new content at their next selection). No connection may be inside a
// transaction on either file. False with `error` set when anything failed; a snapshot is a
// scratch file and is not synced to disk.
bool copyDatabase(const QString& from, const QString& to, bool replaceFile, QString* error = nullptr);

} // namespace tunola
