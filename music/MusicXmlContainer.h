#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace tunola {

// Limits on what a MusicXML file may make us hold in memory. A real score is a few megabytes at
// most; anything far beyond is refused rather than read.
inline constexpr qint64 kMaxMusicXmlFile = 32LL * 1024 * 1024; // a file on disk, plain or zipped
inline constexpr qint64 kMaxMusicXmlText = 64LL * 1024 * 1024; // the XML text after unzipping
inline constexpr int kMaxMxlEntries = 4096;

// True when the bytes are a zip container (a compressed ".mxl" file).
bool looksLikeZip(const QByteArray& bytes);

// The score text of a compressed MusicXML file: the root file that "META-INF/container.xml" names,
// or, without one, the only ".musicxml"/".xml" member outside META-INF. Nothing is written to disk.
// Refuses (nullopt, `error` says why) archives that are damaged or encrypted, hold too many
// entries, name a member with an absolute path or one that climbs out of the archive, or whose
// score unpacks to more than kMaxMusicXmlText (checked while unpacking, whatever the archive says).
std::optional<QByteArray> readMxlContainer(const QByteArray& zip, QString& error);

// The XML text of a MusicXML file, plain or compressed, read from disk with the size limits above.
std::optional<QByteArray> readMusicXmlBytes(const QString& path, QString& error);

} // namespace tunola
