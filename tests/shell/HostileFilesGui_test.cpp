// What the window does with files that are not what they seem: pictures a score names from the
// user's own disk are shown only once the user agreed, and a save that fails says so.
#include "GuiTestSupport_fixture.h"

#include "shell/gui/MainWindow.h"
#include "shell/gui/PageView.h"
#include "shell/gui/Recovery.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace tunola;
using namespace tunola::testing;

namespace {

const QString kPage = QStringLiteral(
    "NAME(Song)=JIEPAI(31)=DIAO(0)=SPEED(120)=COPYRIGHT()=PICW(11907)=PICH(16839.9)=SIGN()=VER(6.2;)="
    "NEXTONLYID(1)=X(1000)=Y(1000)=W(3000)=H(1300)=T(0)=P(0)=FN(Arial)=FS(11)=FC(0)=FB(0)=FI(0)=BAK()="
    "EXP(0,)=NOTE(False)=ANGLE(0)=ONLYID(0)=DATAP(Song)=");

class HostileFilesGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(dir.isValid());
    }

    MainWindowOptions options()
    {
        MainWindowOptions o;
        o.ui = &ui;
        o.showStartWindow = false;
        return o;
    }

    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // A score text with a picture of the file command, named by its full path.
    QString scoreWithPicture(const char* name, const QString& picture)
    {
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        EXPECT_TRUE(red.save(picture, "PNG"));
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((kPage
            + QStringLiteral("X(1000)=Y(3000)=W(4000)=H(6000)=T(3)=BAK(DQN)=DATAP(>img1%1)=").arg(picture))
                    .toUtf8());
        return f.fileName();
    }

    static int count(const QImage& page, bool (*test)(const QColor&))
    {
        int n = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                n += test(page.pixelColor(x, y)) ? 1 : 0;
        return n;
    }
    static bool red(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
    static bool grey(const QColor& c)
    {
        return c.red() > 100 && c.red() < 200 && qAbs(c.red() - c.green()) < 8
            && qAbs(c.red() - c.blue()) < 8;
    }

    QTemporaryDir dir;
    UserFolders folders;
    ScriptedUi ui;
    Language lang = englishLanguage();
};

TEST_F(HostileFilesGuiTest, PicturesFromTheUsersDiskAreShownOnlyOnceAgreedPerDocument)
{
    const std::unique_ptr<MainWindow> window = openMainWindow(folders.paths, lang, options());
    MainWindow& w = *window;

    // No: the picture stays a grey frame, and the question is not asked again for this score.
    const QString photo = path("photo.png");
    ui.answers = { Answer::No };
    ASSERT_TRUE(w.openPath(scoreWithPicture("refused.txt", photo)));
    QApplication::processEvents();
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_TRUE(ui.questions[0].contains(photo)) << ui.questions[0].toStdString();
    EXPECT_TRUE(ui.questions[0].contains(QStringLiteral("on your computer")))
        << ui.questions[0].toStdString();
    EXPECT_EQ(count(w.pageView()->picture(), red), 0);
    const int frame = count(w.pageView()->picture(), grey);
    EXPECT_GT(frame, 200);
    w.pageView()->redraw();
    QApplication::processEvents();
    EXPECT_EQ(ui.questions.size(), 1);
    // An export of the refused score leaves the picture out.
    const QString exported = path("refused.png");
    ASSERT_TRUE(w.exportPage(w.documents().current(), QStringLiteral("PNG"), exported));
    EXPECT_EQ(count(QImage(exported), red), 0);

    // Yes, for another score: its picture is drawn at once.
    ui.answers = { Answer::Yes };
    ASSERT_TRUE(w.openPath(scoreWithPicture("agreed.txt", path("logo.png"))));
    QApplication::processEvents();
    ASSERT_EQ(ui.questions.size(), 2);
    EXPECT_GT(count(w.pageView()->picture(), red), 10000);
    // Only the smoothed edges of the title's letters are grey now.
    EXPECT_LT(count(w.pageView()->picture(), grey), frame / 3);

    // Each document keeps its own answer when the user switches back.
    ASSERT_TRUE(w.documents().LoadMutilFile2(w.documents().count() - 2));
    QApplication::processEvents();
    EXPECT_EQ(count(w.pageView()->picture(), red), 0);
    EXPECT_EQ(ui.questions.size(), 2);
}

TEST_F(HostileFilesGuiTest, AFailedSaveSaysWhyAndKeepsTheScoreModified)
{
    const std::unique_ptr<MainWindow> window = openMainWindow(folders.paths, lang, options());
    MainWindow& w = *window;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("scores")));
    const QString file = path("scores/song.lfx");
    ui.savePaths.push_back({ file, 1 });
    w.fileSaveAs();
    ASSERT_TRUE(QFile::exists(file));
    ASSERT_TRUE(ui.messages.isEmpty()) << ui.messages.join(u' ').toStdString();

    // The folder goes away (a removed drive, a deleted folder) while the score has changes.
    w.documents().markModified();
    ASSERT_TRUE(QDir(path("scores")).removeRecursively());
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(ui.messages, QStringList { QStringLiteral("Err_SaveFailed") });
    EXPECT_TRUE(ui.reasons.value(0).contains(path("scores"))) << ui.reasons.value(0).toStdString();
    EXPECT_GT(w.documents().DocModified, 0);

    // Save As into a folder that does not exist fails the same way.
    ui.savePaths.push_back({ path("gone/song.lfx"), 1 });
    w.fileSaveAs();
    EXPECT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages.value(1), QStringLiteral("Err_SaveFailed"));
    EXPECT_GT(w.documents().DocModified, 0);
}

TEST_F(HostileFilesGuiTest, ARecoveryListThatCannotBeWrittenIsToldOnce)
{
    const std::unique_ptr<MainWindow> window = openMainWindow(folders.paths, lang, options());
    MainWindow& w = *window;
    // A folder where the list should go: nothing can be written under that name.
    const RecoveryManifest manifest(folders.paths.workFolder);
    QFile::remove(manifest.path());
    ASSERT_TRUE(QDir().mkpath(manifest.path()));
    w.documents().markModified();
    w.updateRecoveryManifest();
    w.updateRecoveryManifest();
    ASSERT_EQ(ui.messages, QStringList { QStringLiteral("Err_RecoveryFailed") });
    EXPECT_TRUE(ui.reasons.value(0).contains(manifest.path())) << ui.reasons.value(0).toStdString();
    ASSERT_TRUE(QDir(manifest.path()).removeRecursively());
}

} // namespace
