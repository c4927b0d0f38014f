/*
 * Builds start-window previews without touching the open documents. makeScorePreview loads the
 * file into a Document inside a QTemporaryDir under the work folder and renders page 0 scaled to
 * the requested width; the scratch folder is deleted when the function returns. scoreTextTitle
 * reads only the first 4096 bytes and percent-decodes the text between "NAME(" and ")=".
 */
#include "shell/gui/ScorePreview.h"

#include "output/PageExport.h"
#include "output/PlainPage.h"
#include "render/DrawContext.h"
#include "shell/cli/Cli.h"
#include "store/Document.h"
#include "store/PercentCodec.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace tunola {

ScorePreview makeScorePreview(const QString& path, const ScorePreviewOptions& options)
{
    QTemporaryDir scratch(options.workFolder + QStringLiteral("/preview-XXXXXX"));
    // Without a scratch folder no preview is made, and both fields stay empty.
    if (!scratch.isValid())
        return {};
    ScorePreview out;
    {
        // doc is declared after scratch, so it is destroyed before the scratch folder it works in
        // is removed.
        Document doc(scratch.path(), 0, options.emptyDocument);
        QString error;
        // A file that fails to load, or whose page has no width or height, gives an empty preview.
        if (!cli::loadInput(doc, path, error) || !(doc.picw() > 0 && doc.pich() > 0))
            return {};
        out.title = doc.title();
        DrawContext dc;
        dc.interfaceFont = options.interfaceFont;
        dc.settings = doc.settings();
        // The zoom scales the page's width in pixels to options.width.
        dc.zoomX = dc.zoomY = options.width / (doc.picw() / dc.twipsPerPixelX);
        PlainPageOptions plain;
        plain.keepDrawLists = false;
        plain.programFolder = options.programFolder;
        out.page = renderPageImage(dc, PageSize { doc.picw(), doc.pich() },
            [&doc, &plain](DrawContext& c) { drawPagePlain(c, doc, 0, plain); });
    }
    return out;
}

QString scoreTextTitle(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString head = QString::fromUtf8(f.read(4096));
    const qsizetype start = head.indexOf(QStringLiteral("NAME("));
    if (start < 0)
        return {};
    const qsizetype end = head.indexOf(QStringLiteral(")="), start);
    if (end < 0)
        return {};
    // start + 5 skips "NAME(", and the piece ends at the first ")=" after it.
    const QString name = percentDecode(head.mid(start + 5, end - start - 5));
    // Only the first line of a multi-line title is kept.
    return name.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0).trimmed();
}

} // namespace tunola
