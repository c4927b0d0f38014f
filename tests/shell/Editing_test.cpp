/*
 * Drives a full MainWindow through what a user does when editing. A click on the page opens the
 * inline editor, and Ctrl+Return or OK stores a record. Each test then checks selection, panel
 * changes, undo and redo, history, lyrics and save-and-reopen against the records in the
 * document's temporary database. EditingTest starts the application and program fonts, skips the
 * start window and takes dialog answers from a ScriptedUi. Clicks are given in store twips and
 * turned into page-picture pixels through the view's zoom, and layerRecords reads back what page
 * one holds.
 */
#include "GuiTestSupport_fixture.h"

#include "edit/widgets/HistoryDialog.h"
#include "edit/widgets/LFTextBox.h"
#include "edit/widgets/PropertyPanelWidget.h"
#include "render/LyricSyllables.h"
#include "shell/core/FontFile.h"
#include "shell/gui/EditingController.h"
#include "shell/gui/MainWindow.h"
#include "shell/gui/PageView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace tunola;
using namespace tunola::testing;

namespace {

// The records of a layer on the first page, bar counts left out.
QList<Record> layerRecords(Document& doc, int layer)
{
    // Walks the page-one selection of one layer record by record; rows whose "bak" field is "BC"
    // are dropped, and a failed select gives an empty list.
    QList<Record> out;
    clsDB& db = doc.tempdata();
    if (db.select(Selection::layerOnPage(layer, 0)))
        for (; !db.isEOF(); db.MoveNext())
            if (db.fieldText(QStringLiteral("bak")) != QLatin1String("BC"))
                out << db.current();
    return out;
}

// Dark pixels of the page picture inside a rectangle (surface pixels).
int inkIn(const QImage& picture, const QRect& area)
{
    // RGB32 gives pixel() plain colours to grade; the logical rectangle is scaled by the device
    // pixel ratio and clamped to the image, and a pixel counts as ink when its gray is below 128.
    // At ratio 2 a rectangle whose left edge is 10 is scanned from device column 20.
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    const double dpr = picture.devicePixelRatio();
    int ink = 0;
    for (int y = int(area.top() * dpr); y < int(area.bottom() * dpr) && y < img.height(); ++y)
        for (int x = int(area.left() * dpr); x < int(area.right() * dpr) && x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                ++ink;
    return ink;
}

class EditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        // The notation font the editor types into, as the program registers it at start.
        ensureProgramFonts();
    }

    MainWindowOptions options()
    {
        MainWindowOptions o;
        // Dialog answers come from the scripted ui, such as the save paths queued in the save
        // test; without the start window the main window opens straight on an untitled document.
        o.ui = &ui;
        o.showStartWindow = false;
        return o;
    }

    // A main window on a new untitled document, shown and active so that shortcuts reach it.
    std::unique_ptr<MainWindow> openWindow() { return openMainWindow(folders.paths, lang, options()); }

    // Store twips to page-picture pixels.
    QPoint at(MainWindow& w, double x, double y)
    {
        // zoom/15 maps twips to pixels: at zoom 1 the click at 4000, 6000 twips lands on pixel
        // 266, 400. The same 15 makes the panel's 300 pixels become 4500 twips.
        const double k = w.pageView()->zoom() / 15;
        return QPoint(int(x * k), int(y * k));
    }

    void clickPage(MainWindow& w, double x, double y, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(w.pageView()->surface(), Qt::LeftButton, mods, at(w, x, y));
    }

    UserFolders folders;
    ScriptedUi ui;
    Language lang = englishLanguage();
};

TEST_F(EditingTest, WriteALineSelectChangeUndoRedoDelete)
{
    auto w = openWindow();
    Document& doc = w->documents().current();
    EditingController& editing = *w->editing();
    LFTextBox* box = editing.textBox();
    ASSERT_EQ(w->layerList()->currentRow(), LayerNote);
    ASSERT_TRUE(editing.panel()->noteButton()->isChecked());

    // A click on an empty place opens the editor across the frame, with the focus in it.
    clickPage(*w, 4000, 6000);
    ASSERT_TRUE(box->isVisible());
    EXPECT_TRUE(box->hasFocus());
    EXPECT_TRUE(editing.okButton()->isVisible());
    EXPECT_GT(box->width(), w->pageView()->surface()->width() / 2);
    // The band spans the full surface width at the editor's row plus 20 pixels; its ink before
    // typing is the baseline that the drawn and the deleted line are compared against.
    const QRect lineArea(0, box->y(), w->pageView()->surface()->width(), box->height() + 20);
    const int blank = inkIn(w->pageView()->picture(), lineArea);

    QTest::keyClicks(box, QStringLiteral("1 2 3 4 /"));
    // Ctrl+Return commits the editor's text as a record and closes the editor; OK does the same
    // further down.
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(box->isVisible());
    QList<Record> lines = layerRecords(doc, LayerNote);
    ASSERT_EQ(lines.size(), 1);
    const Record line = lines[0];
    EXPECT_EQ(line.datap, QStringLiteral("1 2 3 4 /"));
    EXPECT_TRUE(line.note);
    EXPECT_GT(inkIn(w->pageView()->picture(), lineArea), blank + 50) << "the line is drawn";
    EXPECT_GT(w->documents().DocModified, 0);
    EXPECT_FALSE(layerRecords(doc, LayerNote)[0].draw.isEmpty()) << "drawn once, kept for replay";

    // A click on it selects it and fills the panel.
    const Record drawn = layerRecords(doc, LayerNote)[0];
    // A click at the point worked out from the record's stored x, y, w and h hits the drawn line
    // and selects it by its bh without opening the editor.
    clickPage(*w, (drawn.x + drawn.w) / 2, (drawn.y + drawn.h) / 2);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(editing.context()->selection.single(), line.bh);
    // The panel shows x in pixels: the stored twips divided by 15 and rounded.
    EXPECT_EQ(editing.panel()->xBox()->text(), QString::number(qRound(drawn.x / 15)));
    EXPECT_TRUE(editing.panel()->barCountCheck()->isEnabled());
    EXPECT_TRUE(w->action(QStringLiteral("Edit"))->isEnabled());

    // Edit, change, commit with OK.
    w->action(QStringLiteral("Edit"))->trigger();
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("1 2 3 4 /"));
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, QStringLiteral(" 5 5 6 :"));
    QTest::mouseClick(editing.okButton(), Qt::LeftButton);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(layerRecords(doc, LayerNote).value(0).datap, QStringLiteral("1 2 3 4 / 5 5 6 :"));
    EXPECT_EQ(layerRecords(doc, LayerNote).value(0).bh, line.bh) << "changed in place";

    // Ctrl+Z restores it, Ctrl+R brings the change back; the document stays modified.
    QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(layerRecords(w->documents().current(), LayerNote).value(0).datap, QStringLiteral("1 2 3 4 /"));
    EXPECT_GT(w->documents().DocModified, 0);
    EXPECT_TRUE(w->action(QStringLiteral("Redo(&R)"))->isEnabled());
    QTest::keyClick(w.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(layerRecords(w->documents().current(), LayerNote).value(0).datap,
        QStringLiteral("1 2 3 4 / 5 5 6 :"));
    // Ctrl+Shift+Z must not act as undo here; if it did, Redo would be enabled again.
    QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(w->action(QStringLiteral("Redo(&R)"))->isEnabled()) << "nothing more to redo";

    // Select and Delete.
    clickPage(*w, (drawn.x + drawn.w) / 2, (drawn.y + drawn.h) / 2);
    ASSERT_EQ(editing.context()->selection.count(), 1);
    // Delete on the surface removes the selected record, and the band's ink falls back under the
    // baseline margin.
    QTest::keyClick(w->pageView()->surface(), Qt::Key_Delete);
    EXPECT_TRUE(layerRecords(w->documents().current(), LayerNote).isEmpty());
    EXPECT_LT(inkIn(w->pageView()->picture(), lineArea), blank + 50);
}

TEST_F(EditingTest, TheEditorsOwnUndoComesBeforeTheDocumentsAndEscapeDrops)
{
    auto w = openWindow();
    EditingController& editing = *w->editing();
    LFTextBox* box = editing.textBox();
    clickPage(*w, 4000, 6000);
    QTest::keyClicks(box, QStringLiteral("1 2"));
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    clickPage(*w, 4000, 9000);
    QTest::keyClicks(box, QStringLiteral("3 4"));
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QStringLiteral("3 ")) << "the text from before the last key";
    // With "3 " still in the editor, the second Ctrl+Z closes it and undoes the stored "1 2" line,
    // leaving no notes on the page.
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(box->isVisible()) << "then the document's last change is undone";
    EXPECT_TRUE(layerRecords(w->documents().current(), LayerNote).isEmpty());

    clickPage(*w, 4000, 6000);
    QTest::keyClicks(box, QStringLiteral("5"));
    // Escape closes the editor and stores nothing of the uncommitted "5".
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(layerRecords(w->documents().current(), LayerNote).isEmpty());
}

// A user who turns to the lyrics layer and types does not think of the "Word"/"Note" choice: the
// layer brings its own, so the note keys do not eat the letters of "re" and the line is stored as
// words; back on the notation layer the digits are notes again.
TEST_F(EditingTest, TheLayerChosenBringsItsKindOfText)
{
    auto w = openWindow();
    EditingController& editing = *w->editing();
    LFTextBox* box = editing.textBox();
    ASSERT_TRUE(editing.panel()->noteButton()->isChecked());

    // Choosing the Lyrics layer checks the Word button by itself, with no click on it.
    w->layerList()->setCurrentRow(LayerWord);
    EXPECT_TRUE(editing.panel()->wordButton()->isChecked());
    clickPage(*w, 4000, 7000);
    ASSERT_TRUE(box->isVisible());
    QTest::keyClicks(box, QStringLiteral("do re mi"));
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);

    w->layerList()->setCurrentRow(LayerNote);
    EXPECT_TRUE(editing.panel()->noteButton()->isChecked());
    clickPage(*w, 4000, 5000);
    ASSERT_TRUE(box->isVisible());
    QTest::keyClicks(box, QStringLiteral("123"));
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);

    Document& doc = w->documents().current();
    const QList<Record> lyrics = layerRecords(doc, LayerWord);
    ASSERT_EQ(lyrics.size(), 1);
    EXPECT_EQ(lyrics[0].datap, QStringLiteral("do re mi"));
    EXPECT_FALSE(lyrics[0].note);
    bool notes = false;
    // The note layer is searched rather than indexed, and the match must also carry the note flag.
    for (const Record& r : layerRecords(doc, LayerNote))
        notes = notes || (r.datap == QStringLiteral("123") && r.note);
    EXPECT_TRUE(notes);
}

TEST_F(EditingTest, LyricsAndAChineseTitleWithWordSurviveSaveAndReopen)
{
    auto w = openWindow();
    EditingController& editing = *w->editing();
    LFTextBox* box = editing.textBox();
    editing.panel()->wordButton()->click();

    w->layerList()->setCurrentRow(LayerWord);
    clickPage(*w, 4000, 7000);
    ASSERT_TRUE(box->isVisible());
    QTest::keyClicks(box, QStringLiteral("la li lo"));
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);

    w->layerList()->setCurrentRow(LayerTitle);
    clickPage(*w, 3000, 3000);
    ASSERT_TRUE(box->isVisible());
    // A composing event with preedit "wo de ge" comes first and the commit event then supplies the
    // characters; only the commit string is expected in the stored title.
    QInputMethodEvent composing(QStringLiteral("wo de ge"), {});
    QApplication::sendEvent(box, &composing);
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("我的歌"));
    QApplication::sendEvent(box, &committed);
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);

    Document& doc = w->documents().current();
    const QList<Record> lyrics = layerRecords(doc, LayerWord);
    ASSERT_EQ(lyrics.size(), 1);
    EXPECT_EQ(lyrics[0].datap, QStringLiteral("la li lo"));
    EXPECT_FALSE(lyrics[0].note);
    bool titled = false;
    for (const Record& r : layerRecords(doc, LayerTitle))
        titled = titled || r.datap == QStringLiteral("我的歌");
    EXPECT_TRUE(titled);

    const QString saved = folders.root.filePath(QStringLiteral("first"));
    // The scripted save answer gives a path without extension, and the file is expected at that
    // path plus ".lfx".
    ui.savePaths.push_back({ saved, 1 });
    w->fileSave();
    ASSERT_TRUE(QFileInfo::exists(saved + QStringLiteral(".lfx")));
    // Closing every document before reopening means the records checked next come from the saved
    // file.
    w->fileCloseAll();
    ASSERT_TRUE(w->openPath(saved + QStringLiteral(".lfx")));
    Document& reopened = w->documents().current();
    EXPECT_EQ(layerRecords(reopened, LayerWord).value(0).datap, QStringLiteral("la li lo"));
    titled = false;
    for (const Record& r : layerRecords(reopened, LayerTitle))
        titled = titled || r.datap == QStringLiteral("我的歌");
    EXPECT_TRUE(titled);
}

TEST_F(EditingTest, PanelChangesTheSelectionAndHistoryBringsAStateBack)
{
    auto w = openWindow();
    EditingController& editing = *w->editing();
    LFTextBox* box = editing.textBox();
    editing.panel()->wordButton()->click();
    w->layerList()->setCurrentRow(LayerMore);
    clickPage(*w, 3000, 8000);
    QTest::keyClicks(box, QStringLiteral("mark"));
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    Document& doc = w->documents().current();
    const Record mark = layerRecords(doc, LayerMore).value(0);
    clickPage(*w, (mark.x + mark.w) / 2, (mark.y + mark.h) / 2);
    ASSERT_EQ(editing.context()->selection.single(), mark.bh);

    // X in pixels, then "Change"; bold through its button.
    editing.panel()->xBox()->setText(QStringLiteral("300"));
    editing.panel()->changeButton()->click();
    EXPECT_EQ(layerRecords(doc, LayerMore).value(0).x, 4500);
    // Bold takes effect from its button alone, with no further Change.
    editing.panel()->boldButton()->click();
    EXPECT_TRUE(layerRecords(doc, LayerMore).value(0).fb);

    // History: the newest state is kept first; picking the oldest entry goes back to the empty page.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<HistoryDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->byName()->click();
        // At least four states are expected: the page as opened, the written mark, the move and
        // the bold.
        ASSERT_GE(dialog->list()->count(), 4);
        EXPECT_TRUE(dialog->list()->item(0)->text().contains(u'|'));
        QListWidgetItem* first = dialog->list()->item(0); // t<n>_0.udo: the document as opened
        // itemClicked is emitted directly to pick the entry, and accept() then closes the dialog
        // with that choice.
        dialog->list()->itemClicked(first);
        dialog->accept();
    });
    w->action(QStringLiteral("History ..."))->trigger();
    EXPECT_TRUE(layerRecords(w->documents().current(), LayerMore).isEmpty());
    // Undo after a history pick brings back the state from before the pick, bold mark included.
    w->action(QStringLiteral("Undo(&Z)"))->trigger();
    EXPECT_TRUE(layerRecords(w->documents().current(), LayerMore).value(0).fb) << "the state before the pick";
}

} // namespace

// Lyrics as a user writes them: the note line just written is selected, Ctrl+L opens the editor
// under it in the Lyrics layer, the status bar counts syllables against sounding notes, and the
// committed verse is selected, a new-style line; the next Ctrl+L goes under it.
TEST_F(EditingTest, LyricsUnderALineGoToItsSoundingNotes)
{
    auto w = openWindow();
    Document& doc = w->documents().current();
    EditingController& editing = *w->editing();
    LFTextBox* box = editing.textBox();
    clickPage(*w, 4000, 6000);
    // Worked count: the line holds seven digits, 1 1 5 5 6 6 5, which the status bar later reports
    // as 7 sounding notes; the "/" and ":" marks are not counted.
    QTest::keyClicks(box, QStringLiteral("1 1 5 5 /6 6 5 : /"));
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    const Record line = layerRecords(doc, LayerNote).value(0);
    ASSERT_GT(line.bh, 0);
    EXPECT_EQ(editing.context()->selection.single(), line.bh) << "the line just written is the selection";
    EXPECT_EQ(editing.panel()->xBox()->text(), QString::number(qRound(line.x / 15)));

    // With the new line selected, Ctrl+L switches to the Lyrics layer, checks Word and opens the
    // editor below that line.
    QTest::keyClick(w.get(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(box->isVisible());
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(w->layerList()->currentRow(), LayerWord);
    EXPECT_TRUE(editing.panel()->wordButton()->isChecked());
    const double zoom = w->pageView()->zoom() / 15;
    // The line's height scaled by the zoom, less 2 pixels of rounding slack, is the lowest y the
    // editor may have.
    EXPECT_GT(box->y(), int(line.h * zoom) - 2) << "under the line";
    QTest::keyClicks(box, QStringLiteral("Twin-kle twin-kle lit-tle star"));
    // Hyphens split syllables as they are typed: Twin, kle, twin, kle, lit, tle, star make seven,
    // matching the seven notes above.
    EXPECT_EQ(w->statusBar()->currentMessage(), QStringLiteral("Verse: 7 syllables; line above: 7 sounding notes"));
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(box->isVisible());
    QList<Record> words = layerRecords(doc, LayerWord);
    ASSERT_EQ(words.size(), 1);
    EXPECT_EQ(words[0].datap, QStringLiteral("Twin-kle twin-kle lit-tle star"));
    // The committed verse carries newLyricExp() in exp, and its sounding check is shown and set.
    EXPECT_EQ(words[0].exp, newLyricExp());
    EXPECT_EQ(editing.context()->selection.single(), words[0].bh);
    EXPECT_TRUE(editing.panel()->soundingCheck()->isVisible());
    EXPECT_TRUE(editing.panel()->soundingCheck()->isChecked());
    EXPECT_TRUE(w->statusBar()->currentMessage().isEmpty());

    // The panel's Change goes to the verse just written.
    editing.panel()->boldButton()->click();
    // Change after bold goes to the verse, the current selection, not to the note line.
    editing.panel()->changeButton()->click();
    EXPECT_TRUE(layerRecords(doc, LayerWord).value(0).fb);

    // The next verse goes right under the first.
    QTest::keyClick(w.get(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(box->isVisible());
    words = layerRecords(doc, LayerWord);
    EXPECT_NEAR(box->y(), words[0].h * zoom, 2);
}
