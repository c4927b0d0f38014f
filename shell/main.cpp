#include "shell/cli/Cli.h"
#include "store/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// The command line reports failures as one line of its own; Qt's diagnostics (missing runtime folder,
// font fallbacks) would only bury it.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(msg));
}

// The editor is a program of its own beside this one (see EditorMain.cpp): it takes over this process
// with the same arguments.
int runEditor(char* argv[])
{
    // No application object exists yet to say where the program lies.
    const QString programFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QByteArray editor
        = QFile::encodeName(QDir(programFolder).filePath(QStringLiteral("tunola-editor")));
    ::execv(editor.constData(), argv);
    std::fprintf(
        stderr, "tunola: the editor cannot start: %s: %s\n", editor.constData(), std::strerror(errno));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    if (tunola::cli::wantsCommandLine(args)) {
        if (!qEnvironmentVariableIsSet("TUNOLA_DEBUG"))
            qInstallMessageHandler(quietMessages);
        std::unique_ptr<QCoreApplication> app;
        if (tunola::cli::needsPainting(args)) {
            // Loading and exporting measure and paint text: they need the GUI side of Qt, never a
            // display.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            app = std::make_unique<QGuiApplication>(argc, argv);
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        QCoreApplication::setApplicationName(QStringLiteral("Tunola"));
        QCoreApplication::setApplicationVersion(QStringLiteral(TUNOLA_VERSION));
        tunola::removeStaleTemporaries();
        QTextStream out(stdout);
        QTextStream err(stderr);
        return tunola::cli::run(QCoreApplication::arguments(), out, err);
    }

    return runEditor(argv);
}
