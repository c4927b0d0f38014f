/*
 * Drives the main window with the same clicks, keys and menu actions a user would make, then
 * checks the page records that the layout commands leave in the current document. Each test gets a
 * fresh window from SetUp and types notation and lyric lines with write. It then triggers an
 * action whose dialog is filled in through the LayoutCommands windowOpened hook before being
 * accepted. Results are read back with records, and each change is undone with Ctrl+Z to check
 * that the earlier records come back.
 */
#include "GuiTestSupport_fixture.h"

#include "edit/widgets/AutoAlignDialog.h"
#include "edit/widgets/InsertDialogs.h"
#include "edit/widgets/LFTextBox.h"
#include "edit/widgets/LineSettingDialog.h"
#include "edit/widgets/PictureLibraryDialog.h"
#include "edit/widgets/PropertyPanelWidget.h"
#include "shell/core/FontFile.h"
#include "shell/gui/EditingController.h"
#include "shell/gui/LayoutCommands.h"
#include "shell/gui/MainWindow.h"
#include "shell/gui/PageView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>

using namespace tunola;
using namespace tunola::testing;

namespace {

QList<Record> records(Document& doc, const Selection& which)
{
    // Rows come back in the order the cursor walks them; a failed select gives an empty list
    // rather than an error.
    QList<Record> out;
    clsDB& db = doc.tempdata();
    if (db.select(which))
        for (; !db.isEOF(); db.MoveNext())
            if (db.fieldText(QStringLiteral("bak")) != QLatin1String("BC"))
                out << db.current();
    return out;
}

class LayoutGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        ensureProgramFonts();
        MainWindowOptions o;
        o.ui = &ui;
        o.showStartWindow = false;
        // With no start window and a scripted UI, no dialog waits for a person, and startup is
        // given no file to open.
        w = std::make_unique<MainWindow>(folders.paths, lang, o);
        w->startup(QString());
        w->show();
        w->activateWindow();
        // Key clicks reach the editor only once the window is active; a failed wait is reported,
        // but the test still runs on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        layout = w->findChild<LayoutCommands*>(QStringLiteral("LayoutCommands"));
        // An ASSERT in SetUp stops the test before its body, so no test body runs with a null
        // layout.
        ASSERT_TRUE(layout);
    }

    void clickPage(double x, double y)
    {
        // Page coordinates become surface pixels by multiplying by zoom over 15; with a zoom of
        // 1.5, k is 0.1 and page point (3000, 2000) is clicked at pixel (300, 200).
        const double k = w->pageView()->zoom() / 15;
        QTest::mouseClick(
            w->pageView()->surface(), Qt::LeftButton, Qt::NoModifier, QPoint(int(x * k), int(y * k)));
    }

    // Types a line where the user clicks, in the layer and mode a new user would choose.
    void write(double x, double y, int layer, const QString& text)
    {
        w->layerList()->setCurrentRow(layer);
        // Only the note layer is typed in Note mode; every other layer, the lyric layer included,
        // is typed in Word mode.
        w->editing()->setMode(layer == LayerNote ? TextMode::Note : TextMode::Word);
        clickPage(x, y);
        LFTextBox* box = w->editing()->textBox();
        ASSERT_TRUE(box->isVisible());
        // Each newline becomes a Return key inside the box, so "a\nb" types a, Return, then b.
        const QStringList lines = text.split(u'\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClicks(box, lines[i]);
        }
        // Ctrl+Return commits the text and must close the box; a box still visible means nothing
        // was stored.
        QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
        ASSERT_FALSE(box->isVisible());
    }

    void undo() { QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier); }

    UserFolders folders;
    ScriptedUi ui;
    Language lang = englishLanguage();
    std::unique_ptr<MainWindow> w;
    LayoutCommands* layout = nullptr;
};

} // namespace

TEST_F(LayoutGuiTest, ScatteredLinesBecomeATidyColumnAndUndoScattersThemAgain)
{
    // The four lines alternate note and lyric layers at scattered points, and the checks below
    // read the records as note, lyric, note, lyric.
    write(3000, 2000, LayerNote, QStringLiteral("1 2 3 4 / 5 5 6 : /"));
    write(900, 3400, LayerWord, QStringLiteral("la la la la sol sol la"));
    write(5000, 6000, LayerNote, QStringLiteral("3 3 2 2 / 1 - - - /"));
    write(2000, 9000, LayerWord, QStringLiteral("mi mi re re do"));
    Document& doc = w->documents().current();
    const QList<Record> before = records(doc, Selection::noteAndWordLayers());
    ASSERT_EQ(before.size(), 4);

    // The hook fills the dialog before accepting it; the distances typed as 1 and 6 show up below
    // as gaps of 100 and 600 page units.
    layout->windowOpened = [](QDialog& d) {
        auto& a = dynamic_cast<AutoAlignDialog&>(d);
        a.distanceField(NoteToLyric)->setText(QStringLiteral("1"));
        a.distanceField(LyricToNote)->setText(QStringLiteral("6"));
        a.accept();
    };
    w->action(QStringLiteral("AutoAlign..."))->trigger();
    const QList<Record> after = records(doc, Selection::noteAndWordLayers());
    ASSERT_EQ(after.size(), 4);
    // Notation lines must start at the left edge and end within 100 units short of the right edge.
    const auto [left, right] = frameEdges(doc);
    // The notation lines start at the frame; the lyrics then stand under their notes.
    EXPECT_EQ(after[0].x, float(left));
    EXPECT_EQ(after[2].x, float(left));
    EXPECT_LE(after[0].w, float(right));
    EXPECT_GT(after[0].w, float(right) - 100);
    // The first line keeps its vertical place; only the lines after it move.
    EXPECT_EQ(after[0].y, before[0].y);
    // w and h are compared as the right and bottom edges, so each line starts 100 or 600 below the
    // rounded bottom of the one above; a first bottom of 2480 puts the lyric at 2580.
    EXPECT_EQ(after[1].y, std::nearbyint(after[0].h) + 100);
    EXPECT_EQ(after[2].y, std::nearbyint(after[1].h) + 600);
    EXPECT_EQ(after[3].y, std::nearbyint(after[2].h) + 100);
    // The dialog's distance is kept in autoAlignSettings, multiplied by 100.
    EXPECT_EQ(layout->autoAlignSettings().distance[LyricToNote], 600) << "kept for the next time";

    undo();
    const QList<Record> undone = records(w->documents().current(), Selection::noteAndWordLayers());
    ASSERT_EQ(undone.size(), 4);
    // Only the third record is compared, one of the lines the alignment moved to the frame's edge.
    EXPECT_EQ(undone[2].x, before[2].x);
    EXPECT_EQ(undone[2].y, before[2].y);
}

TEST_F(LayoutGuiTest, HairpinAndPageNumbersAtTheirPlacesThenUndone)
{
    write(3000, 2000, LayerNote, QStringLiteral("1 2 3 4 /"));
    // A press on an empty place, then the menu item: the hairpin starts there and is selected.
    clickPage(4000, 5000);
    w->action(QStringLiteral("CrescendoLine"))->trigger();
    Document& doc = w->documents().current();
    QList<Record> marks = records(doc, Selection::layer(LayerMore));
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks[0].datap, QStringLiteral(">jianqiang"));
    // The hairpin must start within 15 page units of the point pressed.
    EXPECT_NEAR(marks[0].x, 4000, 15);
    EXPECT_NEAR(marks[0].y, 5000, 15);
    EXPECT_EQ(w->editing()->context()->selection.single(), marks[0].bh);
    // The panel shows x divided by 15 and rounded, so an x of 4005 shows 267.
    EXPECT_EQ(w->editing()->panel()->xBox()->text(), QString::number(qRound(marks[0].x / 15)))
        << "the panel shows it, ready to be placed exactly";
    undo();
    EXPECT_TRUE(records(w->documents().current(), Selection::layer(LayerMore)).isEmpty());

    layout->windowOpened = [](QDialog& d) {
        auto& p = dynamic_cast<PageNumberDialog&>(d);
        // The dialog is accepted as it opens, which also checks its default text.
        EXPECT_EQ(p.text()->text(), QStringLiteral("- %page% -"));
        p.accept();
    };
    w->action(QStringLiteral("InsertPageNumber..."))->trigger();
    const QList<Record> numbers = records(w->documents().current(), Selection::pageNumbers());
    ASSERT_EQ(numbers.size(), 1);
    // A y beyond 90 percent of doc.pich() puts the number at the foot of the page.
    EXPECT_GT(numbers[0].y, doc.pich() * 0.9) << "at the foot of the page";
    undo();
    EXPECT_TRUE(records(w->documents().current(), Selection::pageNumbers()).isEmpty());
}

TEST_F(LayoutGuiTest, SecondVoiceToStaffAndAPictureFromTheLibrary)
{
    // The two typed lines give the line settings dialog its two voices.
    write(1500, 2000, LayerNote, QStringLiteral("1 2 3 4 /\n3 4 5 6 /"));
    Document& doc = w->documents().current();
    const Record line = records(doc, Selection::layer(LayerNote)).value(0);
    // Pressing the middle of the record's box selects that one record.
    clickPage((line.x + line.w) / 2, (line.y + line.h) / 2);
    ASSERT_EQ(w->editing()->context()->selection.single(), line.bh);

    layout->windowOpened = [](QDialog& d) {
        auto& l = dynamic_cast<LineSettingDialog&>(d);
        ASSERT_EQ(l.voices()->topLevelItemCount(), 2);
        l.voices()->setCurrentItem(l.voices()->topLevelItem(1));
        // The second voice is switched to the display whose item data is WuXianPu, after which its
        // fifth column must read Staff.
        l.display()->setCurrentIndex(l.display()->findData(QStringLiteral("WuXianPu")));
        EXPECT_EQ(l.voices()->topLevelItem(1)->text(4), QStringLiteral("Staff"));
        l.accept();
    };
    w->action(QStringLiteral("LineSettings"))->trigger();
    const Record staff = records(doc, Selection::layer(LayerNote)).value(0);
    // The choice is stored in the ninth comma-separated field of exp.
    EXPECT_TRUE(staff.exp.split(u',').value(8).startsWith(QLatin1String("|WuXianPu|")))
        << staff.exp.toStdString();
    EXPECT_FALSE(staff.draw.isEmpty());
    EXPECT_NE(staff.draw, line.draw) << "drawn again with a staff";

    // The picture library is opened after a press on an empty place, away from the note line.
    clickPage(3000, 8000);
    layout->windowOpened = [](QDialog& d) {
        auto& g = dynamic_cast<PictureLibraryDialog&>(d);
        ASSERT_GT(g.pictures()->count(), 0);
        g.pictures()->setCurrentRow(0);
        // addChosen adds the first row before accept closes the dialog, and exactly one picture
        // record is expected.
        g.addChosen();
        g.accept();
    };
    w->action(QStringLiteral("SysImgLib..."))->trigger();
    const QList<Record> pictures = records(w->documents().current(), Selection::layer(LayerMore));
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_TRUE(pictures[0].datap.startsWith(QLatin1String(">img3")));
    EXPECT_FALSE(pictures[0].draw.isEmpty()) << "drawn on the page";
    undo();
    EXPECT_TRUE(records(w->documents().current(), Selection::layer(LayerMore)).isEmpty());
}
