#include "shell/cli/Cli.h"
#include "shell/core/AppPaths.h"
#include "shell/core/FontFile.h"
#include "shell/core/Language.h"
#include "shell/gui/LanguageForm.h"
#include "shell/gui/MainWindow.h"
#include "shell/gui/SingleInstance.h"
#include "store/FileOps.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// The editor: one window per user; a later start hands its command line to the running one.
int runEditor(int argc, char* argv[], const QStringList& rest)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tunola"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TUNOLA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("tunola"));

    // The running instance may have another working folder: relative paths are made whole here.
    QString commandLine = rest.join(u' ').trimmed();
    if (!commandLine.isEmpty() && !commandLine.startsWith(QStringLiteral("FSLFM://"), Qt::CaseInsensitive)
        && QFileInfo::exists(commandLine))
        commandLine = QFileInfo(commandLine).absoluteFilePath();

    tunola::SingleInstance instance;
    if (instance.handOver(commandLine))
        return 0;
    // What an earlier run that was killed while saving left behind.
    tunola::removeStaleTemporaries();

    const QString programFolder = QCoreApplication::applicationDirPath();
    const tunola::AppPaths paths
        = tunola::resolveAppPaths(programFolder, tunola::isPortableProgram(programFolder));
    paths.ensureFolders();

    // The chosen language lives with the user's settings; the program folder's is the default.
    tunola::Language lang;
    const QString userLanguage = paths.configFolder + QStringLiteral("/language.ini");
    QFile chosen(userLanguage);
    if (chosen.open(QIODevice::ReadOnly)) {
        lang.loadFromText(tunola::decodeLanguageFile(chosen.readAll()));
        tunola::fillFromInstalledLanguage(lang, programFolder);
    } else if (lang.LoadLanguage(programFolder)) {
        // The program folder's copy is as old as the last choice made there.
        tunola::fillFromInstalledLanguage(lang, programFolder);
    } else if (tunola::ChooseLanguage(nullptr, lang, programFolder)) {
        lang.LoadLanguage(programFolder);
    }
    tunola::registerProgramFonts(QDir(programFolder).filePath(QStringLiteral("Fonts")));

    tunola::MainWindow window(paths, lang);
    instance.listen();
    QObject::connect(&instance, &tunola::SingleInstance::commandLineReceived, &window,
        &tunola::MainWindow::receiveCommandLine);
    window.startup(commandLine);
    window.show();
    return app.exec();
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

    return runEditor(argc, argv, args.mid(1));
}
