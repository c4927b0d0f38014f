/*
 * Checks the MIDI import dialog from both ends. A small Standard MIDI File is built byte by byte
 * in a temporary folder and opened through the File menu's import action, and the ticked tracks
 * land as note lines in a new score. The import action opens the dialog modally and blocks until
 * it closes, so each test queues a zero-delay timer whose lambda drives the dialog from inside its
 * event loop. ScriptedUi stands in for file choosers and message boxes: it takes paths from
 * openPaths and collects message keys in messages.
 */
#include "GuiTestSupport_fixture.h"

#include "shell/gui/FrmMidiLoad.h"
#include "shell/gui/MainWindow.h"
#include "shell/gui/PageView.h"
#include "store/ClsDB.h"
#include "store/Document.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace tunola;
using namespace tunola::testing;

namespace {

// Writes the low `bytes` bytes of v, most significant first, as MIDI lengths and header fields
// need; be(480, 2) gives 0x01 0xE0.
QByteArray be(uint32_t v, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

// A track named `name` playing `keys` as quarter notes (480 ticks per quarter).
QByteArray namedTrack(const QByteArray& name, const QList<int>& keys)
{
    // Track-name meta event at delta zero, with the name's length written in a single byte before
    // the name.
    QByteArray body = QByteArray("\x00\xFF\x03", 3) + char(name.size()) + name;
    for (int k : keys) {
        body += QByteArray("\x00\x90", 2) + char(k) + char(100);
        body += QByteArray("\x83\x60\x80", 3) + char(k) + char(0);
    }
    // End-of-track meta event closes the body, then the chunk header carries the body length in
    // four big-endian bytes.
    body += QByteArray("\x00\xFF\x2F\x00", 4);
    return QByteArray("MTrk") + be(body.size(), 4) + body;
}

QString writeMidi(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("song.mid"));
    QFile f(path);
    // An empty path tells the caller the file could not be written, which the test asserts
    // against.
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // Header chunk: length 6, format 1, three tracks and 480 ticks per quarter, matching the three
    // tracks written next.
    f.write(QByteArray("MThd") + be(6, 4) + be(1, 2) + be(3, 2) + be(480, 2));
    f.write(namedTrack("Bass", { 48, 43, 48, 43, 48, 43 }));
    f.write(namedTrack("Melody", { 60, 62, 64, 65, 67, 69 }));
    f.write(namedTrack("Harmony", { 64, 65, 67, 69, 71, 72 }));
    return path;
}

class MidiImportGui : public ::testing::Test {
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

TEST_F(MidiImportGui, FileMenuImportsTheTickedTracksIntoANewScore)
{
    QTemporaryDir dir;
    const QString midi = writeMidi(dir);
    ASSERT_FALSE(midi.isEmpty());
    Language lang = englishLanguage();
    MainWindow w(folders.paths, lang, options());
    w.startup(QString());
    w.show();
    ASSERT_EQ(w.documents().count(), 1);

    ui.openPaths.push_back(midi);
    bool seen = false;
    // The import action does not return until the modal dialog closes, so this timer runs inside
    // the dialog's loop. An ASSERT failing here only leaves the lambda, which is why seen is
    // checked after the trigger returns.
    QTimer::singleShot(0, &w, [&] {
        auto* dialog = qobject_cast<FrmMidiLoad*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        seen = true;
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdopen")), Qt::LeftButton);
        QListWidget* list = dialog->trackList();
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("Track 2: Melody (11 characters)"));
        EXPECT_EQ(list->currentRow(), 1); // the melody is chosen first
        EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
        EXPECT_EQ(dialog->fileLabel()->toolTip(), midi);
        list->item(2)->setCheckState(Qt::Checked);
        dialog->beatsBox()->setCurrentIndex(dialog->beatsBox()->findText(QStringLiteral("3")));
        // The file is in D: choosing the key sets the amount, "Down" brings D to "1".
        dialog->keyBox()->setCurrentIndex(3);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // signal is raised by hand to run the key handler.
        Q_EMIT dialog->keyBox()->activated(3);
        EXPECT_EQ(dialog->amountBox()->currentText(), QStringLiteral("2"));
        QTest::mouseClick(dialog->downButton(), Qt::LeftButton);
        // On the box itself, not the empty room the form gives it.
        QTest::mouseClick(dialog->tiesBox(), Qt::LeftButton, {}, QPoint(8, dialog->tiesBox()->height() / 2));
        EXPECT_TRUE(dialog->tiesBox()->isChecked());
        // The button named cckxzf is clicked after every setting is made; the second document
        // checked below shows that it ends the dialog with an import.
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cckxzf")), Qt::LeftButton);
    });
    w.action(QStringLiteral("ImportMIDI(&M)..."))->trigger();
    ASSERT_TRUE(seen);

    ASSERT_EQ(w.documents().count(), 2);
    Document& doc = w.documents().current();
    EXPECT_EQ(w.documents().DocModified, 1);
    clsDB& db = doc.tempdata();
    ASSERT_TRUE(db.select(Selection::noteLinesOnPage(0)));
    ASSERT_FALSE(db.isEOF());
    EXPECT_EQ(db.current().datap, QStringLiteral("<*6 1 2/<2 4 5/\r\n2 <2 4/5 6 <6/"));

    // The check boxes are remembered for the next opening; the combo boxes start afresh.
    QTimer::singleShot(0, &w, [&] {
        auto* dialog = qobject_cast<FrmMidiLoad*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->tiesBox()->isChecked());
        EXPECT_EQ(dialog->beatsBox()->currentText(), QStringLiteral("4"));
        EXPECT_EQ(dialog->trackList()->count(), 3); // the last file, listed again
        dialog->reject();
    });
    // Calling importMidi directly opens the same dialog, and rejecting it must leave the document
    // count at two.
    w.importMidi();
    EXPECT_EQ(w.documents().count(), 2);
}

TEST_F(MidiImportGui, AFileThatCannotBeReadSaysSo)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.mid"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("MThd this is not a MIDI file");
    f.close();
    Language lang = englishLanguage();
    MidiLoadMemory memory;
    bool loaded = false;
    // The dialog is built on its own, without a main window; the callback records whether a load
    // ever reaches it, which a bad file must not do.
    FrmMidiLoad dialog(lang, ui, memory, AccidentalPreference::Sharps,
        [&](const std::vector<MidiTrackText>&, const MidiScoreLayout&) { loaded = true; });
    EXPECT_FALSE(dialog.openFile(bad));
    EXPECT_EQ(ui.messages, QStringList { QStringLiteral("Err_MIDILoad") });
    EXPECT_EQ(dialog.trackList()->count(), 0);
    // With no tracks listed, apply reports failure instead of loading anything.
    EXPECT_FALSE(dialog.apply());
    EXPECT_FALSE(loaded);
}
