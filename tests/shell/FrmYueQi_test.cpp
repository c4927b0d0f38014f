/*
 * Checks the instrument dialog against a loaded score. A second add for the same track is refused
 * with a modal message, while choosing an instrument or removing a row changes the document's
 * track rows at once. The dialog is built on the window's current document, so loadTractRows on
 * its memdata shows what the dialog wrote.
 */
#include "GuiTestSupport_fixture.h"

#include "music/DocumentMidi.h"
#include "shell/gui/FrmYueQi.h"
#include "shell/gui/MainWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QTimer>

using namespace tunola;
using namespace tunola::testing;

namespace {

TEST(FrmYueQi, AddTwiceRefusesThenChangeAndRemoveWriteTheDocument)
{
    ensureApplication();
    UserFolders folders;
    ScriptedUi ui;
    MainWindowOptions o;
    o.ui = &ui;
    o.showStartWindow = false;
    Language lang = englishLanguage();
    MainWindow w(folders.paths, lang, o);
    w.startup(exampleScore("twinkle.txt"));
    Document& doc = w.documents().current();

    FrmYueQi dialog(doc, lang, &w);
    // Track 3 with instrument 24 makes the one assignment that the later steps change and remove.
    dialog.trackChoice()->setCurrentIndex(3);
    dialog.instrumentList()->setCurrentIndex(24);
    dialog.add();
    ASSERT_EQ(dialog.assignments()->count(), 1);

    // The second add for track 3 shows "Err_TrackInUse" in the message window.
    QString shown;
    // The refusal opens a modal dialog that blocks add(). This zero timer runs inside that
    // dialog's event loop, records its title and accepts it, so add() returns.
    QTimer::singleShot(0, [&shown] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = box->windowTitle();
            box->accept();
        }
    });
    dialog.add();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(dialog.assignments()->count(), 1);

    // Choosing an instrument while the row is selected changes it; the document has it at once.
    dialog.assignments()->setCurrentRow(0);
    dialog.instrumentChosen(40);
    std::vector<TractRow> rows = loadTractRows(doc.memdata());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].t, 3);
    EXPECT_EQ(rows[0].q, 40);
    // The row's text begins with the instrument number and a space.
    EXPECT_TRUE(rows[0].n.startsWith(QStringLiteral("40 ")));
    EXPECT_TRUE(dialog.changed());

    dialog.assignments()->setCurrentRow(0);
    dialog.remove();
    EXPECT_TRUE(loadTractRows(doc.memdata()).empty());
    EXPECT_EQ(dialog.assignments()->count(), 0);
}

} // namespace
