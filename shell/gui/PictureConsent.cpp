/*
 * Decides, per document, whether pictures from outside the allowed folders are drawn. picturesFor
 * turns the document's stored answer into a PictureAccess for drawing or for export. ask puts the
 * question once and stores the answer on the document itself. The document's own folder comes from
 * its entry in the set's open-file list.
 */
#include "shell/gui/PictureConsent.h"

#include "store/DocumentSet.h"
#include "store/DocumentUi.h"

#include <QDir>
#include <QFileInfo>

namespace tunola {

namespace {

    // The question names at most this many files; a score with more says how many others there are.
    constexpr qsizetype kNamedPictures = 8;

} // namespace

PictureConsent::PictureConsent(DocumentSet& documents, DocumentUi& ui, QString programFolder, QObject* parent)
    : QObject(parent)
    , m_documents(documents)
    , m_ui(ui)
    , m_programFolder(std::move(programFolder))
{
}

QString PictureConsent::documentFolder(const Document& doc) const
{
    // Matches the document by address, not by name, and takes the file entry at the same index; a
    // document not in the set also gets an empty folder.
    for (int i = 0; i < m_documents.count(); ++i) {
        if (&m_documents.document(i) != &doc)
            continue;
        const QString file = m_documents.lstOpenFile().value(i);
        // An untitled document's entry is the word for "untitled", not a file.
        if (file.isEmpty() || file == m_documents.untitled() || !QDir::isAbsolutePath(file))
            return {};
        return QFileInfo(file).absolutePath();
    }
    return {};
}

PagePictures PictureConsent::picturesFor(Document& doc, bool forExport) const
{
    OutsidePictures outside = OutsidePictures::Draw;
    // No answer yet counts as no: drawing shows placeholders and export leaves the pictures out.
    if (!doc.localPicturesShown.value_or(false))
        outside = forExport ? OutsidePictures::LeaveOut : OutsidePictures::Placeholder;
    const QString folder = documentFolder(doc);
    return { PictureAccess(m_programFolder, folder, outside), folder };
}

bool PictureConsent::ask(Document& doc, const QStringList& pictures)
{
    // m_asking makes any call that arrives while the dialog is still open return false, so only
    // one question is ever open.
    if (pictures.isEmpty() || doc.localPicturesShown.has_value() || m_asking)
        return false;
    QStringList named = pictures.mid(0, kNamedPictures);
    for (QString& p : named)
        p = QDir::toNativeSeparators(p).toHtmlEscaped();
    QString list = named.join(QStringLiteral("<br>"));
    // With 11 pictures, 8 are listed and the extra line gives 3 for the rest.
    if (pictures.size() > kNamedPictures)
        list += QStringLiteral("<br>")
            + m_ui.GetLangText(QStringLiteral("Msg_LocalPicturesMore"))
                  .replace(QStringLiteral("[V]"), QString::number(pictures.size() - kNamedPictures));
    const QString text
        = m_ui.GetLangText(QStringLiteral("Msg_LocalPictures")).replace(QStringLiteral("[V]"), list);
    m_asking = true;
    const Answer answer = m_ui.ask(m_ui.GetLangText(QStringLiteral("Msg_Tips")), text, false);
    m_asking = false;
    // Any answer but Yes is stored as false, so the document is not asked again.
    doc.localPicturesShown = answer == Answer::Yes;
    return answer == Answer::Yes;
}

} // namespace tunola
