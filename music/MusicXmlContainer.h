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

// The score text of a compressed MusicXML file, unpacked by the MusicXML module in `moduleFolder`
// (the program folder; see MxlModule.h for what it refuses). Nullopt with `error` saying why, which
// is also the case when the module cannot be loaded.
std::optional<QByteArray> readMxlContainer(
    const QByteArray& zip, const QString& moduleFolder, QString& error);

// The XML text of a MusicXML file, plain or compressed, read from disk with the size limits above.
// Only a compressed file needs the module in `moduleFolder`.
std::optional<QByteArray> readMusicXmlBytes(const QString& path, const QString& moduleFolder, QString& error);

} // namespace tunola
