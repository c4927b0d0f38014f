/*
 * Recognises MusicXML, plain or in a zip container, and imports it. importMusicXml refuses files
 * that are too large, unpacks zipped bytes through the MXL module, parses the score and narrows it
 * to the asked voices before it creates the document, so every refusal up to that point leaves
 * nothing created. After the layout it counts the bars and turns each dropped feature into a
 * warning line.
 */
#include "shell/cli/MusicXmlCommands.h"

#include "music/MusicXmlDocument.h"
#include "music/MusicXmlImport.h"
#include "music/MxlModule.h"
#include "render/BarNumbers.h"
#include "shell/core/FontFile.h"
#include "store/Document.h"

#include <QCoreApplication>
#include <QDir>

namespace tunola::cli {

// Only the first 4096 bytes are searched for a score root. A zip signature alone is enough here,
// whatever the container holds.
bool looksLikeMusicXml(const QByteArray& head)
{
    if (looksLikeZip(head))
        return true;
    const QByteArray start = head.left(4096);
    return start.contains("<score-partwise") || start.contains("<score-timewise");
}

bool importMusicXml(Document& doc, const QByteArray& bytes, const QString& name, const QString& voices,
    const QString& moduleFolder, QString& error, QStringList* warnings)
{
    if (bytes.size() > kMaxMusicXmlFile) {
        // Shifting by 20 gives the byte limit in mebibytes for the message, rounded down.
        error = QStringLiteral("the MusicXML file is larger than %1 MB").arg(kMaxMusicXmlFile >> 20);
        return false;
    }
    QString why;
    std::optional<QByteArray> xml = bytes;
    // Unpacking and parsing write their reasons into the same `why`, so the message names
    // whichever step failed.
    if (looksLikeZip(bytes)) {
        // A program folder without the module reads no compressed score at all: that is said as it
        // is, not as a fault of this file.
        MxlModule mxl(moduleFolder);
        if (!mxl.load()) {
            error = mxl.error();
            return false;
        }
        xml = mxl.unpack(bytes, why);
    }
    // A failed unpack leaves `xml` empty, which skips parsing; `why` then already holds the unpack
    // reason.
    std::optional<MusicXmlScore> score = xml ? readMusicXml(*xml, why) : std::nullopt;
    if (!score) {
        error = QStringLiteral("the MusicXML file cannot be read: ") + why;
        return false;
    }
    if (score->voices.empty()) {
        error = QStringLiteral("the MusicXML file holds no notes");
        return false;
    }
    // When voices are listed, every voice is cleared first so only the listed ones stay: "2" with
    // three voices keeps index 1 alone. With no list, the parser's own choice stands.
    if (!voices.trimmed().isEmpty()) {
        for (MusicXmlVoice& v : score->voices)
            v.chosen = false;
        for (const QString& part : voices.split(u',')) {
            bool ok = false;
            const int n = part.trimmed().toInt(&ok);
            if (!ok || n < 1 || n > int(score->voices.size())) {
                error = QStringLiteral("--tracks: the file has voices 1 to %1").arg(score->voices.size());
                return false;
            }
            score->voices[size_t(n - 1)].chosen = true;
        }
    }
    const StoreResult created = doc.createNew();
    if (!created || !doc.loaddata()) {
        error = created.ok ? QStringLiteral("cannot open the new document") : created.message;
        return false;
    }
    // Lines are filled by the width of the notes, in the notation font of the program.
    static const bool fontsLoaded = [] {
        // Registered only once per process, through the static initialiser.
        registerProgramFonts(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Fonts")));
        return true;
    }();
    Q_UNUSED(fontsLoaded);
    MusicXmlLayout layout;
    layout.fallbackTitle = name;
    LoadMusicXml(doc, *score, layout);
    CountBar(doc);
    if (warnings) {
        // A firstBar above 0 adds where the loss begins, as in "(from bar 12)"; otherwise only the
        // feature's English name is given.
        for (const MusicXmlDropped& d : score->dropped)
            *warnings << (d.firstBar > 0
                    ? QStringLiteral("not shown in jianpu: %1 (from bar %2)").arg(d.english).arg(d.firstBar)
                    : QStringLiteral("not shown in jianpu: %1").arg(d.english));
    }
    return true;
}

} // namespace tunola::cli
