/*
 * Maps an output file's extension to the function that writes that format, and holds the two
 * writers that need no drawing: the saved document and its score text. exporters() builds one
 * static table on its first call and returns that same table afterwards, so the pointers
 * exporterFor hands out stay valid for the rest of the process. The four raster rows carry a
 * writer bound to their own type and have the picture flag set.
 */
#include "shell/cli/Exporters.h"

#include "shell/cli/MidiCommands.h"
#include "shell/cli/PageExporters.h"
#include "store/Document.h"
#include "store/ScoreText.h"

#include <QFile>
#include <QFileInfo>

namespace tunola::cli {

const std::vector<Exporter>& exporters()
{
    // exporterFor returns the first row whose extension matches, so each extension should appear
    // once in this table.
    static const std::vector<Exporter> table = {
        { QStringLiteral("lfx"), QStringLiteral("document"), exportDocument },
        { QStringLiteral("txt"), QStringLiteral("score text"), exportScoreText },
        { QStringLiteral("mid"), QStringLiteral("Standard MIDI File (whole score)"), exportMidi },
        { QStringLiteral("musicxml"), QStringLiteral("MusicXML 4.0 for staff programs (whole score)"),
            exportMusicXml },
        { QStringLiteral("png"), QStringLiteral("PNG picture of one page"),
            pagePictureExporter(QStringLiteral(".png")), true },
        { QStringLiteral("jpg"), QStringLiteral("JPEG picture of one page"),
            pagePictureExporter(QStringLiteral(".jpg")), true },
        { QStringLiteral("bmp"), QStringLiteral("BMP picture of one page"),
            pagePictureExporter(QStringLiteral(".bmp")), true },
        { QStringLiteral("gif"), QStringLiteral("GIF picture of one page"),
            pagePictureExporter(QStringLiteral(".gif")), true },
        { QStringLiteral("svg"), QStringLiteral("SVG picture of one page"), exportPageSvg },
        { QStringLiteral("emf"), QStringLiteral("enhanced metafile of one page (100 %)"), exportPageEmf },
        { QStringLiteral("pdf"), QStringLiteral("PDF of every page"), exportPdf },
    };
    return table;
}

const Exporter* exporterFor(const QString& fileName)
{
    // suffix() is the text after the last dot, lowered here, so "score.Final.PNG" finds the "png"
    // row; a name with no dot finds none.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    for (const Exporter& e : exporters()) {
        if (e.extension == ext)
            return &e;
    }
    return nullptr;
}

// Saves the whole document to the path through Document::save; the options are not used.
StoreResult exportDocument(Document& doc, const ExportOptions&, const QString& path)
{
    return doc.save(path);
}

StoreResult exportScoreText(Document& doc, const ExportOptions&, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return StoreResult::failure(QStringLiteral("cannot write ") + path);
    const QByteArray bytes = DBtoTXT(doc).toUtf8();
    // A short write and a failed flush both end in the same "cannot write" failure, so a partly
    // written file is never reported as done.
    if (f.write(bytes) != bytes.size() || !f.flush())
        return StoreResult::failure(QStringLiteral("cannot write ") + path);
    return StoreResult::success();
}

} // namespace tunola::cli
