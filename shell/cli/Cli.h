#pragma once

#include "shell/cli/PrintRequest.h"

#include <QStringList>
#include <QTextStream>

// The command line:  tunola -o OUT [--page N] [--zoom Z] IN  |  --play IN
//                   |  --print IN [--printer NAME] [--pages A-B] [--fit] [--center]  |  --help  |  --version
// IN is a document (a database file) or a score text, recognised by content whatever its extension;
// OUT's extension chooses the format (see Exporters.h). Runs without a display.
namespace tunola {
class Document;
class PictureAccess;
}

namespace tunola::cli {

// True when the arguments ask for command-line work (-o, -h or any "--" option) rather than the editor.
bool wantsCommandLine(const QStringList& args);
// True when the command line will load a document (and so needs fonts and painting: a GUI
// application on the offscreen platform); false for --help and --version alone.
bool needsPainting(const QStringList& args);

// Loads a document file or a score text into `doc` (made in a scratch folder by the caller), as
// the command line does with IN; false with a one-line reason.
bool loadInput(Document& doc, const QString& in, QString& error);

// Names on `err`, one line each, the pictures outside the trusted folders that a drawing left out.
void reportLeftOutPictures(const PictureAccess& pictures, QTextStream& err);

// The usage text.
QString usage();

// Runs the command line. `args` includes the program name first. Returns the exit code: 0 done,
// 1 failed (one line on `err`, no output file left behind, nothing printed), 2 bad arguments.
// `print` carries out "--print"; without it "--print" fails with a reason.
int run(const QStringList& args, QTextStream& out, QTextStream& err, const PrintFn& print = {});

// A whole command-line process: the application object (a GUI one on the offscreen platform when
// a document is loaded), the quiet message handler, then run().
int runProcess(int& argc, char* argv[], const PrintFn& print);

} // namespace tunola::cli
