/*
 * Drives MusicXML import and export through the main window and the load dialog. A two-part score
 * is written as text to a temporary folder and imported through the File menu. The test then
 * checks the new document's note lines and header, exports it, and reads the result back with
 * readMusicXmlFile to compare voices, bars and lyrics. MusicXmlCommands, found by object name,
 * exposes two hooks the tests set: told receives the body of each message meant for the user, and
 * dialogOpened hands over the dialog so a test can drive it without a timer. The last test builds
 * the dialog alone and walks a table of files and module folders, expecting either a listed score
 * or one explanatory message.
 */
#include "GuiTestSupport_fixture.h"

#include "music/MusicXmlImport.h"
#include "shell/gui/FrmMusicXmlLoad.h"
#include "shell/gui/MainWindow.h"
#include "shell/gui/MusicXmlCommands.h"
#include "store/ClsDB.h"
#include "store/Document.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace tunola;
using namespace tunola::testing;

namespace {

// Two parts, the first with lyrics and a fermata (which jianpu here leaves out).
const char* const kTwoParts = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="4.0">
 <work><work-title>Hill Song</work-title></work>
 <part-list><score-part id="A"><part-name>Melody</part-name></score-part>
  <score-part id="B"><part-name>Bass</part-name></score-part></part-list>
 <part id="A"><measure number="1"><attributes><divisions>1</divisions><key><fifths>2</fifths></key>
  <time><beats>2</beats><beat-type>4</beat-type></time></attributes>
  <note><pitch><step>D</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type><lyric><text>Sing</text></lyric></note>
  <note><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type>
   <notations><fermata/></notations><lyric><text>on</text></lyric></note></measure></part>
 <part id="B"><measure number="1"><attributes><divisions>1</divisions></attributes>
  <note><pitch><step>D</step><octave>3</octave></pitch><duration>2</duration><type>half</type></note></measure></part>
</score-partwise>)";

// The fixture calls ensureApplication before any widget is built. Its options route dialogs
// through ScriptedUi and skip the start window, so startup goes straight to a document.
class MusicXmlGui : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    MainWindowOptions options()
    {
        MainWindowOptions o;
        o.ui = &ui;
        o.showStartWindow = false;
        return o;
    }

    UserFolders folders;
    ScriptedUi ui;
};

} // namespace

TEST_F(MusicXmlGui, FileMenuImportsTheTickedVoicesAndExportsTheScore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hill.musicxml"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kTwoParts);
    }
    Language lang = englishLanguage();
    MainWindow w(folders.paths, lang, options());
    w.startup(QString());
    w.show();
    // The window's commands object is looked up by its object name; without it the hooks below
    // cannot be set, so the test stops.
    auto* commands = w.findChild<MusicXmlCommands*>(QStringLiteral("MusicXmlCommands"));
    ASSERT_TRUE(commands);
    QStringList told;
    // Messages from the commands are collected here instead of being shown, so the test can read
    // what the import left out.
    commands->told = [&](const QString&, const QString& body) { told << body; };

    ui.openPaths.push_back(path);
    bool seen = false;
    // The import action blocks in the modal dialog, so this zero-delay timer runs inside the
    // dialog's loop; seen proves that it did.
    QTimer::singleShot(0, &w, [&] {
        auto* dialog = qobject_cast<FrmMusicXmlLoad*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        seen = true;
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdopen")), Qt::LeftButton);
        QListWidget* list = dialog->voiceList();
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("Voice 1: Melody (2 notes; 1 verses)"));
        // Both voices come ticked, so clicking cmdok imports both of them.
        EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdok")), Qt::LeftButton);
    });
    w.action(QStringLiteral("ImportMusicXML..."))->trigger();
    ASSERT_TRUE(seen);

    // The import opens a second document beside the start document rather than replacing it.
    ASSERT_EQ(w.documents().count(), 2);
    EXPECT_EQ(w.documents().DocModified, 1);
    Document& doc = w.documents().current();
    clsDB& db = doc.tempdata();
    ASSERT_TRUE(db.select(Selection::noteLinesOnPage(0)));
    ASSERT_FALSE(db.isEOF());
    EXPECT_EQ(db.current().datap, QStringLiteral("1 2/\r\n*1 :/"));
    ASSERT_TRUE(db.select(Selection::header()));
    // The key given as fifths 2 in the source comes through as the header's diao field.
    EXPECT_EQ(db.fieldInt(QStringLiteral("diao")), 3); // D
    ASSERT_EQ(told.size(), 1);
    // Exactly one message is told: the fermata in bar 1 is dropped, and the report names the first
    // bar where such a mark was left out.
    EXPECT_TRUE(told[0].contains(QStringLiteral("articulations, ornaments and fermatas (first in bar 1)")))
        << told[0].toStdString();

    // And back out: the written file reads as the same two voices.
    const QString out = dir.filePath(QStringLiteral("again.musicxml"));
    // ScriptedUi answers the export's save dialog with out.
    ui.savePaths.push_back({ out, 1 });
    w.action(QStringLiteral("ExportMusicXML..."))->trigger();
    QString error;
    // The read-back is given the program folder as its module location; on failure, error holds
    // the reason, which the ASSERT prints.
    const auto again = readMusicXmlFile(out, programFolder(), error);
    ASSERT_TRUE(again) << error.toStdString();
    EXPECT_EQ(again->title, QStringLiteral("Hill Song"));
    ASSERT_EQ(again->voices.size(), 2u);
    EXPECT_EQ(again->voices[0].bars[0].text, QStringLiteral("1 2/"));
    // The lyrics survive the round trip as one verse holding both syllables, though the fermata
    // does not.
    EXPECT_EQ(again->voices[0].bars[0].verses, std::vector<QStringList>({ { "Sing", "on" } }));
    EXPECT_EQ(again->voices[1].bars[0].text, QStringLiteral("*1 :/"));
}

// A compressed score goes through the MusicXML module of the program folder the main window knows.
TEST_F(MusicXmlGui, FileMenuImportsACompressedScore)
{
    Language lang = englishLanguage();
    MainWindow w(folders.paths, lang, options());
    w.startup(QString());
    w.show();
    auto* commands = w.findChild<MusicXmlCommands*>(QStringLiteral("MusicXmlCommands"));
    ASSERT_TRUE(commands);
    QStringList told;
    commands->told = [&](const QString&, const QString& body) { told << body; };
    bool listed = false;
    // This hook runs once the dialog is open, so no timer is needed. It opens the compressed file
    // directly and applies only when the voices were listed.
    commands->dialogOpened = [&](FrmMusicXmlLoad& dialog) {
        listed = dialog.openFile(tunola::test::sourcePath(u"/tests/music/data/reunion.mxl"));
        if (listed)
            dialog.apply();
    };
    w.action(QStringLiteral("ImportMusicXML..."))->trigger();
    // On failure, the collected messages say why the file was not listed.
    ASSERT_TRUE(listed) << told.join(u'\n').toStdString();
    ASSERT_EQ(w.documents().count(), 2);
    clsDB& db = w.documents().current().tempdata();
    ASSERT_TRUE(db.select(Selection::noteLinesOnPage(0)));
    EXPECT_FALSE(db.isEOF());
}

TEST_F(MusicXmlGui, AFileThatCannotBeReadSaysWhy)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.mxl"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PK\x03\x04 not really a zip");
    f.close();
    const QString plain = dir.filePath(QStringLiteral("hill.musicxml"));
    QFile p(plain);
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.write(kTwoParts);
    p.close();
    // An empty folder stands for a module folder that has nothing in it.
    const QString noModule = dir.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(noModule));
    const QString reunion = tunola::test::sourcePath(u"/tests/music/data/reunion.mxl");

    // Each case pairs a file with a module folder and the phrase its single message must contain.
    const struct {
        QString path;
        QString moduleFolder;
        const char* says; // null: the file is read
    } cases[] = {
        { bad, programFolder(), "the file is not a readable zip archive" },
        // Without the module no compressed file is read, and the message says so rather than
        // blaming the file; a plain one needs no module.
        { reunion, noModule, "compressed MusicXML (.mxl) cannot be read: " },
        { plain, noModule, nullptr },
    };
    Language lang = englishLanguage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        bool loaded = false;
        QStringList told;
        // A fresh dialog is built for each case, with callbacks that record a load and collect
        // messages, so no state carries from one case to the next.
        FrmMusicXmlLoad dialog(
            lang, ui, [&](const MusicXmlScore&, const MusicXmlLayout&) { loaded = true; },
            [&](const QString&, const QString& body) { told << body; });
        // This is the folder the dialog searches for its MusicXML module. The compressed cases
        // depend on it; the plain file does not.
        dialog.setModuleFolder(c.moduleFolder);
        if (!c.says) {
            EXPECT_TRUE(dialog.openFile(c.path)) << told.join(u'\n').toStdString();
            EXPECT_EQ(dialog.voiceList()->count(), 2);
            continue;
        }
        // A refused file gives one message with a fixed lead-in, leaves the voice list empty, and
        // makes apply fail without calling the load callback.
        EXPECT_FALSE(dialog.openFile(c.path));
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].startsWith(QStringLiteral("This MusicXML file cannot be read:<br>")))
            << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QLatin1String(c.says))) << told[0].toStdString();
        EXPECT_EQ(dialog.voiceList()->count(), 0);
        EXPECT_FALSE(dialog.apply());
        EXPECT_FALSE(loaded);
    }
}
