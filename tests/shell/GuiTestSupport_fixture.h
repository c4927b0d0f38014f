#pragma once

#include "shell/core/AppPaths.h"
#include "shell/core/Language.h"
#include "store/DocumentUi.h"

#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <memory>

class QApplication;

namespace tunola {
class MainWindow;
struct MainWindowOptions;
} // namespace tunola

// What the main window tests share: one QApplication, the English interface texts, a private set
// of user folders and scripted answers to every question the window asks.
namespace tunola::testing {

// Creates the application on first use (offscreen).
void ensureApplication();

// The program's own fonts from the build, registered once per test program as the program does at
// start (the notation font the editor types into).
void ensureProgramFonts();

// A main window as a user meets it: started empty, shown and active. The options say the rest
// (tests normally give their scripted answers and no start window).
std::unique_ptr<MainWindow> openMainWindow(
    const AppPaths& paths, Language& lang, const MainWindowOptions& options);

// The program folder of the build (data.dat, Fonts, lang).
QString programFolder();
QString exampleScore(const char* name);
Language englishLanguage();

// Remembers every message and question; answers from queues (Yes when empty).
class ScriptedUi : public DocumentUi {
public:
    QString GetLangText(const QString& key) const override
    {
        return (follows ? *follows : lang).GetLangText(key);
    }
    void showMessage(const QString& captionKey, const QString& textKey) override { messages << textKey; }
    void showFailure(const QString& captionKey, const QString& textKey, const QString& reason) override
    {
        messages << textKey;
        reasons << reason;
    }
    Answer ask(const QString& caption, const QString& text, bool withCancel) override;
    std::optional<QString> chooseOpenFile(const QString&, const QString&) override;
    SaveDialogResult chooseSaveFile(const SaveDialogRequest& request) override;

    Language lang = englishLanguage();
    // The window's language, for tests that change it as a user does (the window's own interface
    // follows the language it was given).
    const Language* follows = nullptr;
    QStringList messages; // text keys of the message window
    QStringList reasons; // what the failures shown said beside their text
    QStringList questions; // texts of questions
    std::deque<Answer> answers;
    std::deque<QString> openPaths;
    QStringList openFilters; // the filter of every open dialog asked for
    std::deque<SaveDialogResult> savePaths;
    QStringList saveFilters; // the filter of every save dialog asked for
};

// A user root of its own per test: config, data and work folders.
struct UserFolders {
    QTemporaryDir root;
    AppPaths paths;
    UserFolders();
};

} // namespace tunola::testing
