/*
 * Reads a MusicXML file's bytes within the size limits, passing a zip container to the MxlModule
 * for unpacking and returning plain XML text as read. Any failure gives nullopt with the reason in
 * `error`.
 */
#include "music/MusicXmlContainer.h"

#include "music/MxlModule.h"

#include <QFile>

namespace tunola {

bool looksLikeZip(const QByteArray& bytes) { return bytes.startsWith(QByteArrayLiteral("PK\x03\x04")); }

std::optional<QByteArray> readMxlContainer(const QByteArray& zip, const QString& moduleFolder, QString& error)
{
    // Too large a file is refused before the module is loaded for it.
    if (zip.size() > kMaxMusicXmlFile) {
        // The shift turns the byte limit into megabytes: 32 × 1024 × 1024 >> 20 gives 32.
        error = QStringLiteral("the file is larger than %1 MB").arg(kMaxMusicXmlFile >> 20);
        return std::nullopt;
    }
    return MxlModule(moduleFolder).unpack(zip, error);
}

std::optional<QByteArray> readMusicXmlBytes(const QString& path, const QString& moduleFolder, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1").arg(path);
        return std::nullopt;
    }
    if (f.size() > kMaxMusicXmlFile) {
        error = QStringLiteral("the file is larger than %1 MB").arg(kMaxMusicXmlFile >> 20);
        return std::nullopt;
    }
    // Reading one byte past the limit lets the next check catch a file that grew after the size
    // test.
    const QByteArray bytes = f.read(kMaxMusicXmlFile + 1);
    if (bytes.size() > kMaxMusicXmlFile) {
        error = QStringLiteral("the file is larger than %1 MB").arg(kMaxMusicXmlFile >> 20);
        return std::nullopt;
    }
    if (looksLikeZip(bytes))
        return readMxlContainer(bytes, moduleFolder, error);
    return bytes;
}

} // namespace tunola
