/*
 * Implements the shared GUI test helpers: a process-wide QApplication created on demand, a
 * one-time font registration, a main window opened and activated, and paths under the source and
 * build trees. It also provides a DocumentUi whose questions and file choices are answered from
 * queues the test fills beforehand. Each call to ask, chooseOpenFile and chooseSaveFile records
 * what it was shown before it takes the next queued answer.
 */
#include "GuiTestSupport_fixture.h"

#include "shell/core/FontFile.h"
#include "shell/gui/MainWindow.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace tunola::testing {

void ensureApplication()
{
    // Keeps one application per process; later calls return at once.
    if (QApplication::instance())
        return;
    // argc and argv are static because QApplication keeps references to them for its whole life.
    static int argc = 1;
    static char name[] = "tunola_gui_test";
    static char* argv[] = { name, nullptr };
    // Lives for the whole test program: the widgets of every test need it.
    new QApplication(argc, argv);
}

void ensureProgramFonts()
{
    // The static initialiser runs the lambda only once, so the fonts are registered on the first
    // call alone.
    static const bool registered = [] {
        registerProgramFonts(programFolder() + QStringLiteral("/Fonts"));
        return true;
    }();
    Q_UNUSED(registered);
}

std::unique_ptr<MainWindow> openMainWindow(
    const AppPaths& paths, Language& lang, const MainWindowOptions& options)
{
    auto w = std::make_unique<MainWindow>(paths, lang, options);
    w->startup(QString());
    w->show();
    w->activateWindow();
    // If the window does not become active, the test fails, but the window is still returned.
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    return w;
}

QString programFolder() { return tunola::test::binPath(); }

QString exampleScore(const char* name)
{
    return tunola::test::sourcePath(u"/examples/") + QString::fromUtf8(name);
}

Language englishLanguage()
{
    Language lang;
    QFile f(tunola::test::sourcePath(u"/lang/English/language.ini"));
    if (f.open(QIODevice::ReadOnly))
        lang.loadFromText(decodeLanguageFile(f.readAll()));
    return lang;
}

Answer ScriptedUi::ask(const QString&, const QString& text, bool)
{
    questions << text;
    if (answers.empty())
        return Answer::Yes;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<QString> ScriptedUi::chooseOpenFile(const QString&, const QString& filter)
{
    openFilters << filter;
    // An empty queue gives no path. In chooseSaveFile below, an empty queue gives a default
    // SaveDialogResult instead.
    if (openPaths.empty())
        return std::nullopt;
    QString p = openPaths.front();
    openPaths.pop_front();
    return p;
}

SaveDialogResult ScriptedUi::chooseSaveFile(const SaveDialogRequest& request)
{
    saveFilters << request.filter;
    if (savePaths.empty())
        return {};
    SaveDialogResult r = savePaths.front();
    savePaths.pop_front();
    return r;
}

UserFolders::UserFolders()
{
    // The paths combine the build's program folder with this instance's temporary root, and
    // ensureFolders creates them. Each test therefore writes config, data and work files only
    // under its own root.
    paths = resolveAppPaths(programFolder(), false, root.path());
    paths.ensureFolders();
}

} // namespace tunola::testing
