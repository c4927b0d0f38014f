#pragma once

#include "store/LibraryCatalogue.h"

#include <QList>
#include <QString>
#include <functional>

// The library window's page: the template file filled with the catalogue rows, and the links on it.
namespace tunola {

struct LibraryLink {
    enum Kind {
        None, // not one of the library's links
        Query, // "qw=": words, "<all>" for everything
        Order, // "order=": "otitle", "ofile" or newest first
        File, // "file=": open that document
        Open, // "open": the ordinary open dialog
        Save, // "save=": copy that document to a place the user chooses
        Delete, // "del=": delete that document
    };
    Kind kind = None;
    QString argument; // the text after the marker, percent-decoded
};

// Reads a link of the page as written in its href ("file=2026/5/4/93012.lfm"; a leading "?" or "#"
// is allowed).
LibraryLink parseLibraryLink(const QString& href);

// The page: `templateText` with its part between "<!loop>" and "</loop!>" repeated once per row
// (%FileName%, %Title%, %SubTitle%, %Style%, %Year%, %Month%, %Day%, %UpdateTime%, %Class%), the
// part between "<!empty>" and "</empty!>" kept only when there are no rows, "%Count%" the number of
// rows, "%Query%" the words searched for and "%Text:KEY%" the interface text of a language key.
// Every text from the catalogue or the language is HTML-escaped; file names are also
// percent-encoded so that they survive as link targets.
QString buildLibraryPage(const QString& templateText, const QList<CatalogueRow>& rows, const QString& query,
    const std::function<QString(const QString& key)>& text);

// The page shown when the template file is missing.
QString defaultLibraryTemplate();

} // namespace tunola
