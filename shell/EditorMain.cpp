// The editor: the executable "tunola-editor" beside the program. `tunola` hands over to it (by exec,
// with the same arguments) when no command-line export is asked for, so that exports and --version
// never map the widget, printing and network libraries.

#include "shell/cli/Cli.h"
#include "shell/cli/PrintCommand.h"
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

namespace {

// One window per user; a later start hands its command line to the running one.
int runEditor(int& argc, char* argv[])
{
    QStringList rest;
    for (int i = 1; i < argc; ++i)
        rest << QString::fromLocal8Bit(argv[i]);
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
    // "--print" comes here from `tunola`; other command-line work is done the same way as there.
    if (tunola::cli::wantsCommandLine(args))
        return tunola::cli::runProcess(argc, argv, &tunola::cli::printDocument);
    return runEditor(argc, argv);
}
