#pragma once

#include "output/Printing.h"
#include "shell/cli/PrintRequest.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace tunola {
class Document;
}

// Printing from the command line: "--print IN [--printer NAME] [--pages A-B] [--fit] [--center]"
// sends the score to a printer of the system without opening a window.
namespace tunola::cli {

// The printer to use among `installed`, or empty with a one-line reason. Without a wanted name the
// default printer is used, or the only one there is.
QString choosePrinter(
    const QStringList& installed, const QString& defaultPrinter, const QString& wanted, QString& error);

// The pages (0-based) a range text names in a document of `pageCount` pages; empty with a one-line
// reason when the text is no range or names pages the document does not have.
QList<int> pagesToPrint(const QString& rangeText, int pageCount, QString& error);

// Prints `doc` and returns the exit code: 0 when every page went to the printer, 1 otherwise, with
// one line on `err`. No printer, an unknown printer or a bad range sends nothing. The printer's
// spool file is made in `tempFolder`.
int printDocument(Document& doc, const PrintRequest& request, const QString& title, const QString& tempFolder,
    QTextStream& err);

} // namespace tunola::cli
