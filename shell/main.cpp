#include "shell/cli/Cli.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

namespace {

// The command line reports failures as one line of its own; Qt's diagnostics (missing runtime folder,
// font fallbacks) would only bury it.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(msg));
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
        QTextStream out(stdout);
        QTextStream err(stderr);
        return tunola::cli::run(QCoreApplication::arguments(), out, err);
    }

    // The editor window is not part of this build yet: without -o there is nothing to do.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    out << tunola::cli::usage();
    return 0;
}
