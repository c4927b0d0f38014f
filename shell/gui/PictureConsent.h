#pragma once

#include "shell/gui/PageView.h"

#include <QObject>
#include <QStringList>

// Pictures a document names from outside the program's picture folders and the document's own
// folder are the user's choice: the page view shows them as placeholders and the window asks once
// per open document whether to show them; exports leave them out until the user agreed.
namespace tunola {

class Document;
class DocumentSet;
class DocumentUi;

class PictureConsent : public QObject {
    Q_OBJECT
public:
    PictureConsent(DocumentSet& documents, DocumentUi& ui, QString programFolder, QObject* parent = nullptr);

    // What a drawing of `doc` may read (PageViewer::picturesFor).
    PagePictures picturesFor(Document& doc, bool forExport) const;

    // The page view met outside pictures in `doc`: asks unless this document's answer is known or
    // the question is already open. True when the user agreed now (the page must be drawn again).
    bool ask(Document& doc, const QStringList& pictures);

    // The folder of the file `doc` was opened from or saved to; empty for a document never saved.
    QString documentFolder(const Document& doc) const;

private:
    DocumentSet& m_documents;
    DocumentUi& m_ui;
    QString m_programFolder;
    bool m_asking = false;
};

} // namespace tunola
