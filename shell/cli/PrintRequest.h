#pragma once

#include <QString>
#include <QTextStream>
#include <functional>

namespace tunola {
class Document;
}

namespace tunola::cli {

// What "--print IN [--printer NAME] [--pages A-B] [--fit] [--center]" asks for.
struct PrintRequest {
    QString printer; // empty: the system's default printer
    QString pages; // "A-B" or "A", 1-based; empty: every page
    bool fit = false; // "SuitPaper": the page stretched over the sheet
    bool center = false; // "MidAlignPager": the page centred on the sheet
    bool allowLocalPictures = false; // pictures from anywhere on this computer are printed
    QString documentFolder; // the folder of IN: its pictures are printed without asking
};

// Sends a loaded document to a printer and returns the exit code (see printDocument). Printing pulls
// in the printing and widget libraries, so only the editor program carries it; the command-line
// program hands "--print" over to the editor program.
using PrintFn = std::function<int(Document& doc, const PrintRequest& request, const QString& title,
    const QString& tempFolder, QTextStream& err)>;

} // namespace tunola::cli
