#pragma once

#include "store/LibraryCatalogue.h"

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QTextBrowser;
class QUrl;

namespace tunola {

class DocLibrary;
class DocumentUi;
class Language;

// The library window "OpenDBLFFile": the library page in a text browser, a search line above it.
// The page's links are handled here and nowhere else; the browser never follows one. It closes with
// the choice: the path of a library document to open, "open" for the ordinary open dialog, or
// nothing.
class LibraryWindow : public QDialog {
    Q_OBJECT
public:
    LibraryWindow(DocLibrary& library, const QString& templateFile, const Language& lang, DocumentUi& ui,
        QWidget* parent = nullptr);

    QString choice() const { return m_choice; }
    QTextBrowser* page() const { return m_page; }
    QLineEdit* searchLine() const { return m_search; }
    QPushButton* searchButton() const { return m_find; }

    // Acts on a link of the page as written in its href.
    void followLink(const QString& href);
    // Lists the catalogue again with the current words and order.
    void refresh();

private:
    void openDocument(const QString& name);
    void saveCopy(const QString& name);
    void deleteDocument(const QString& name);
    QString text(const char* key) const;

    DocLibrary& m_library;
    const Language& m_lang;
    DocumentUi& m_ui;
    QString m_template;
    QTextBrowser* m_page = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_find = nullptr;
    QStringList m_words;
    CatalogueOrder m_order = CatalogueOrder::Newest;
    QString m_choice;
};

// Shows the library window modally and returns its choice.
QString ShowLibrary(
    QWidget* parent, DocLibrary& library, const QString& templateFile, const Language& lang, DocumentUi& ui);

} // namespace tunola
