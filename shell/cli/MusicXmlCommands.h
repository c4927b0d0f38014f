#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tunola {
class Document;
}

// The command line's MusicXML import.
namespace tunola::cli {

// True when a file is MusicXML to the command line: a zip container, or XML whose root is a
// MusicXML score, whatever the file is called.
bool looksLikeMusicXml(const QByteArray& head);

// Fills `doc` (not yet created) from a MusicXML file's bytes (plain or compressed): `voices` lists
// the voices to take, counted from 1 ("1,3"; empty takes all). `name` is the file's name, the
// title of a score that has none. A compressed file is unpacked by the MusicXML module in
// `moduleFolder`, the program folder. What the jianpu cannot show goes to `warnings`, one line each.
// False with a one-line reason; then nothing has been created.
bool importMusicXml(Document& doc, const QByteArray& bytes, const QString& name, const QString& voices,
    const QString& moduleFolder, QString& error, QStringList* warnings = nullptr);

} // namespace tunola::cli
