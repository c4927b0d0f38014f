/*
 * Runs MusicXML import and export for the main window. Import shows FrmMusicXmlLoad with a
 * callback that, once the dialog hands back a score and layout, takes a new document from
 * `newDocument`, loads the score into it, counts its bars and calls `documentFilled`. Export asks
 * for a path, adds the suffix when it is missing, asks before overwriting, writes the current
 * document and reports a failure. Messages go through `tell`, and the `dialogOpened` and `told`
 * hooks replace the modal windows.
 */
#include "shell/gui/MusicXmlCommands.h"

#include "music/MusicXmlDocument.h"
#include "music/MusicXmlWriter.h"
#include "render/BarNumbers.h"
#include "shell/core/Language.h"
#include "shell/gui/FrmMusicXmlLoad.h"
#include "shell/gui/FrmShowMsg.h"
#include "store/Document.h"
#include "store/DocumentSet.h"
#include "store/DocumentUi.h"

#include <QApplication>
#include <QFileInfo>

namespace tunola {

MusicXmlCommands::MusicXmlCommands(MusicXmlCommandParts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
}

// Messages go to `told` when it is set; otherwise a modal FrmShowMsg opens on the main window.
void MusicXmlCommands::tell(const QString& caption, const QString& body)
{
    if (told) {
        told(caption, body);
        return;
    }
    FrmShowMsg box(*m_parts.lang, m_parts.window);
    box.setMessage(caption, body);
    box.exec();
}

void MusicXmlCommands::importFile()
{
    const Language& lang = *m_parts.lang;
    FrmMusicXmlLoad dialog(
        lang, *m_parts.ui,
        [this](const MusicXmlScore& score, const MusicXmlLayout& chosen) {
            // Only the copy is changed. With interfaceFont "A" and titleFont empty, titleFonts
            // becomes {A, A, A, 0}, and a set titleFont replaces only the first entry.
            MusicXmlLayout layout = chosen;
            if (!m_parts.interfaceFont.isEmpty()) {
                layout.lyricFont = m_parts.interfaceFont;
                layout.titleFonts = { m_parts.titleFont.isEmpty() ? m_parts.interfaceFont : m_parts.titleFont,
                    m_parts.interfaceFont, m_parts.interfaceFont, 0 };
            }
            // The wait cursor covers both the load and the bar count and is restored before
            // `documentFilled` runs.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            Document& doc = m_parts.newDocument();
            LoadMusicXml(doc, score, layout);
            CountBar(doc);
            QApplication::restoreOverrideCursor();
            if (m_parts.documentFilled)
                m_parts.documentFilled();
        },
        [this](const QString& caption, const QString& body) { tell(caption, body); }, m_parts.window);
    dialog.setModuleFolder(m_parts.programFolder);
    // `done` is called after the dialog closes or after the hook returns, whether or not anything
    // was imported.
    if (dialogOpened) {
        dialogOpened(dialog);
    } else {
        dialog.exec();
    }
    if (m_parts.done)
        m_parts.done();
}

void MusicXmlCommands::exportFile()
{
    DocumentSet& set = *m_parts.documents;
    if (!set.hasCurrent())
        return;
    const Language& lang = *m_parts.lang;
    SaveDialogRequest req;
    req.title = lang.GetLangText("ExportMusicXML...");
    req.filter = QStringLiteral("MusicXML (*.musicxml)|*.musicxml");
    req.defaultExtension = QStringLiteral("*.musicxml");
    req.proposedName = DocumentSet::ToBeFileName(set.GetDocName());
    const SaveDialogResult chosen = m_parts.ui->chooseSaveFile(req);
    // A cancelled save dialog returns without calling `done`.
    if (chosen.path.isEmpty())
        return;
    QString path = chosen.path;
    // A path without a suffix gets one: "song" becomes "song.musicxml", while "song.xml" stays as
    // chosen.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".musicxml");
    // The question is asked only when the file exists. Any answer but Yes returns without writing
    // and without calling `done`.
    if (QFileInfo::exists(path)
        && m_parts.ui->ask(lang.GetLangText("Msg_Tips"), lang.GetLangText("Msg_OverwriteFiles") + path, false)
            != Answer::Yes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const MusicXmlResult r = exportMusicXmlFile(set.current(), path);
    QApplication::restoreOverrideCursor();
    // The message joins the Err_MxlSave text and the writer's error with a line break.
    if (!r.ok)
        tell(
            lang.GetLangText("Msg_Tips"), lang.GetLangText("Err_MxlSave") + QStringLiteral("<br>") + r.error);
    if (m_parts.done)
        m_parts.done();
}

} // namespace tunola
