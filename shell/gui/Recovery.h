#pragma once

#include <QList>
#include <QString>

// Crash recovery. Working copies of open documents live in the work folder; beside them a small
// manifest says, for each, which file it came from and whether it holds changes never saved. A clean
// end removes the manifest; a manifest found at start therefore means the last run ended without
// closing, and its modified working copies are what the user would otherwise lose.
namespace tunola {

struct RecoveryEntry {
    QString workingCopy; // absolute path in the work folder
    QString original; // the document's file, empty for one never saved
    bool modified = false;
};

class RecoveryManifest {
public:
    explicit RecoveryManifest(QString workFolder);

    QString path() const;

    // Writes the entries (atomically); an empty list removes the manifest.
    bool write(const QList<RecoveryEntry>& entries) const;
    // The entries of a manifest left by an earlier run; empty when there is none.
    QList<RecoveryEntry> read() const;
    // Removes the manifest (clean end).
    void remove() const;

    // Entries worth offering: modified, and their working copy still exists.
    QList<RecoveryEntry> recoverable() const;

    // Moves the working copies of `entries` out of the way of this run's working copies (the
    // names restart at 0 every run) into "recovered/" under the work folder; returns the entries
    // with their new working-copy paths. The manifest is removed afterwards.
    QList<RecoveryEntry> stash(const QList<RecoveryEntry>& entries) const;

private:
    QString m_workFolder;
};

} // namespace tunola
