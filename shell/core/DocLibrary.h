#pragma once

#include "store/LibraryCatalogue.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

// The document library `LFD`: a folder of saved documents under year/month/day folders, named after
// the time of the save, and its catalogue. On a portable drive it is where Save puts documents, so
// that they travel with the program; on a desktop it is an archive the user saves into by choice.
// Everything that names a file inside it from outside (the library page's links) goes through
// resolve(), which refuses any path that would leave the folder.
namespace tunola {

// What a link's file argument came to.
enum class LibraryPathStatus {
    Inside, // a regular file inside the library
    Missing, // a well-formed name inside the library, no such file
    Refused, // absolute, "..", a link out, the catalogue itself, or not a file
};

struct LibraryPath {
    LibraryPathStatus status = LibraryPathStatus::Refused;
    QString absolute; // canonical path when Inside
    QString relative; // the name as the catalogue keys it ("/"-separated) unless Refused
};

// What registering a saved document shows and does beyond the catalogue row.
struct LibraryRegistration {
    // Shown before the walk ("Msg_Saving") and for each font met ("Msg_SavingFont"); optional.
    std::function<void(const QString& font)> savingFont;
    // Copies a font the document uses into the program's font folder; optional (only a portable
    // program carries fonts).
    std::function<void(const QString& font)> copyFont;
    QDateTime now = QDateTime::currentDateTime();
};

class DocLibrary {
public:
    explicit DocLibrary(QString folder);

    const QString& folder() const { return m_folder; }
    QString cataloguePath() const { return m_folder + QStringLiteral("/LFD.mdb"); }
    // The catalogue, opened (and created) on first use; check isOpen().
    LibraryCatalogue& catalogue();

    // Makes today's year, month and day folders and gives the path of a save at `now`
    // ("<year>/<month>/<day>/<hour><minute><second>.lfm", numbers without leading zeros, "-2", "-3"
    // and so on added when that name is taken); empty when the folders could not be made.
    QString newSavePath(const QDateTime& now) const;

    // The catalogue's name for a file inside the library; empty for one outside.
    QString relativeName(const QString& path) const;

    // A file named by a link: only a relative name without ".." that stays inside the library once
    // every symbolic link is followed.
    LibraryPath resolve(const QString& name) const;

    // Registers a file just saved into the library (`udiskSave`): title, keywords and times in the
    // catalogue, fonts through `how`. False when the file is outside the library, unreadable or the
    // catalogue cannot be written.
    bool udiskSave(const QString& path, const LibraryRegistration& how = {});

    // Registers every document in the folder that the catalogue lacks (a save whose registration
    // failed, a catalogue lost or replaced), dated by the file. Returns how many were added.
    int registerMissing();

    // Deletes a library file and its catalogue row. False for a name resolve() refuses.
    bool removeFile(const QString& name);

private:
    QString canonicalFolder() const;

    QString m_folder;
    LibraryCatalogue m_catalogue;
};

// A document's catalogue texts, read from its file.
struct LibraryEntryTexts {
    QString title; // first 250 characters of the header `name`
    QString keyword; // layer-0 and layer-2 texts without spaces and "/", the date, "|", the name
    QStringList fonts; // every font name of the records, once, in the order met
};
// Reads `path` (a document database); nullopt when it is not one.
std::optional<LibraryEntryTexts> libraryEntryTexts(
    const QString& path, const QString& relative, const QDate& date);

// Portable mode: copies the file of an installed font `name` into the program's `fontsFolder` and
// adds it to that folder's info.ini, unless the list already names it. `systemFonts` is the list of
// the system's font files (loaded on first need). False when nothing could be copied.
class fontfile;
bool carryFont(
    const QString& fontsFolder, const QString& name, const std::function<const fontfile&()>& systemFonts);

} // namespace tunola
