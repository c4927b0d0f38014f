#include "GuiTestSupport_fixture.h"

#include "shell/gui/MainWindow.h"
#include "shell/gui/Recovery.h"
#include "store/Document.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace tunola;
using namespace tunola::testing;

namespace {

class RecoveryTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    MainWindowOptions options()
    {
        MainWindowOptions o;
        o.ui = &ui;
        o.showStartWindow = false;
        return o;
    }

    // A run that changes the title of an opened document and then dies without closing.
    void crashAfterChange(const QString& path)
    {
        ScriptedUi first;
        MainWindowOptions o;
        o.ui = &first;
        o.showStartWindow = false;
        Language lang = englishLanguage();
        auto w = std::make_unique<MainWindow>(folders.paths, lang, o);
        w->startup(path);
        clsDB& db = w->documents().current().tempdata();
        ASSERT_TRUE(db.select(Selection::header()));
        db.setField(QStringLiteral("name"), QStringLiteral("Changed Before The Crash"));
        ASSERT_TRUE(db.Update());
        w->documents().markModified();
        w->updateRecoveryManifest();
        // No close event: what a crash leaves is the working copy and the manifest.
        w.reset();
    }

    UserFolders folders;
    ScriptedUi ui;
};

TEST_F(RecoveryTest, NextStartOffersTheUnsavedChangesAndReopensThem)
{
    const QString saved = folders.root.filePath(QStringLiteral("song.lfx"));
    {
        // A saved document to start from.
        Language lang = englishLanguage();
        ScriptedUi setup;
        setup.savePaths.push_back({ saved, 1 });
        MainWindowOptions o;
        o.ui = &setup;
        o.showStartWindow = false;
        MainWindow w(folders.paths, lang, o);
        w.startup(exampleScore("twinkle.txt"));
        w.fileSaveAs();
        ASSERT_TRUE(QFileInfo::exists(saved));
        w.close();
    }
    crashAfterChange(saved);
    ASSERT_TRUE(QFileInfo::exists(RecoveryManifest(folders.paths.workFolder).path()));

    Language lang = englishLanguage();
    ui.answers.push_back(Answer::Yes);
    MainWindow w(folders.paths, lang, options());
    w.startup(QString());
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_TRUE(ui.questions[0].contains(QDir::toNativeSeparators(saved)));
    EXPECT_TRUE(ui.questions[0].contains(QStringLiteral("never saved")));
    ASSERT_EQ(w.recoveredAtStart().size(), 1);
    // The recovered document is current, names the original file and holds the change, unsaved.
    EXPECT_EQ(w.documents().curFileName(), saved);
    EXPECT_EQ(w.documents().GetDocName(), QStringLiteral("Changed Before The Crash"));
    EXPECT_GT(w.documents().DocModified, 0);
    // The original file is untouched until the user saves.
    Document original(folders.root.path(), 99, folders.paths.emptyDocument());
    ASSERT_TRUE(original.openFile(saved).ok);
    ASSERT_TRUE(original.loaddata());
    EXPECT_NE(original.title(), QStringLiteral("Changed Before The Crash"));
}

TEST_F(RecoveryTest, DecliningKeepsTheCopyAsideAndACleanEndOffersNothing)
{
    crashAfterChange(exampleScore("twinkle.txt"));
    Language lang = englishLanguage();
    ui.answers.push_back(Answer::No);
    {
        MainWindow w(folders.paths, lang, options());
        w.startup(QString());
        EXPECT_EQ(ui.questions.size(), 1);
        EXPECT_TRUE(w.recoveredAtStart().isEmpty());
        EXPECT_EQ(w.documents().count(), 1);
        // The copy was moved out of the way of this run's working copies, not lost.
        EXPECT_EQ(
            QDir(folders.paths.workFolder + QStringLiteral("/recovered")).entryList(QDir::Files).size(), 1);
        w.close();
    }
    MainWindow again(folders.paths, lang, options());
    again.startup(QString());
    EXPECT_EQ(ui.questions.size(), 1) << "a clean end leaves nothing to recover";
}

TEST(RecoveryManifestTest, ReadsWhatItWroteAndIgnoresForeignPaths)
{
    QTemporaryDir dir;
    RecoveryManifest m(dir.path());
    QFile copy(dir.filePath(QStringLiteral("0.tmp")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.close();
    const QList<RecoveryEntry> written {
        { dir.filePath(QStringLiteral("0.tmp")), QStringLiteral("/home/u/a\tb.lfx"), true },
        { dir.filePath(QStringLiteral("1.tmp")), QString(), true }, // working copy missing
        { QStringLiteral("/etc/passwd"), QString(), true }, // not a working copy of this folder
    };
    ASSERT_TRUE(m.write(written));
    const QList<RecoveryEntry> read = m.read();
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].original, QStringLiteral("/home/u/a\tb.lfx"));
    const QList<RecoveryEntry> offered = m.recoverable();
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].workingCopy, dir.filePath(QStringLiteral("0.tmp")));
    ASSERT_TRUE(m.write({}));
    EXPECT_FALSE(QFileInfo::exists(m.path()));
}

} // namespace
