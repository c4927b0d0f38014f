#pragma once

#include <QString>
#include <QStringList>

// The recent-files list "0003.ini": one path per line, kept in the user's configuration folder.
namespace tunola {

inline constexpr int kRecentFilesKept = 10; // entries offered in the File menu and the start window
inline constexpr int kRecentFilesWritten = 20; // distinct paths written back
inline constexpr int kRecentFilesLines = 21; // lines in the file; unused lines are empty

// Reads the list: empty entries and entries naming no existing file are skipped; the first 10 that
// remain are returned. A missing or unreadable file gives an empty list.
QStringList readRecentFiles(const QString& iniPath);

// `SaveRecentFile`: the open documents from the most recently added backwards (stopping at the first
// untitled one, `untitledText`), then the entries of the existing file (stopping at its first empty
// line), up to 20 distinct paths, written as 21 lines. Returns false when the file could not be
// written; callers ignore that (the list is a convenience).
bool SaveRecentFile(const QString& iniPath, const QStringList& openFiles, const QString& untitledText);

// Caption of a recent entry in the start window: the file name without its folder and without its
// last four characters (the extension).
QString recentCaption(const QString& path);

} // namespace tunola
