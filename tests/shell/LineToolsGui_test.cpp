/*
 * Exercises the line tools through the tool box panel, the Edit menu and the main tool bar on a
 * real main window, editing text in the floating editor that a page click opens. Tool buttons and
 * menu actions rewrite the editor's selected text in place. The menuOpened hook stands in for the
 * user picking an entry from a button's pop-up menu, and ScriptedUi collects the messages a
 * refused tool gives. A locked score is tested by setting the lock and refreshing the editing
 * controller before the tool bar is inspected again.
 */
#include "GuiTestSupport_fixture.h"

#include "edit/widgets/LFTextBox.h"
#include "edit/widgets/ToolBoxPanel.h"
#include "shell/core/FontFile.h"
#include "shell/gui/EditingController.h"
#include "shell/gui/LanguageForm.h"
#include "shell/gui/LineToolsController.h"
#include "shell/gui/MainWindow.h"
#include "shell/gui/PageView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace tunola;
using namespace tunola::testing;

namespace {

class LineToolsGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        ensureProgramFonts();
    }

    std::unique_ptr<MainWindow> openWindow()
    {
        MainWindowOptions o;
        o.ui = &ui;
        o.showStartWindow = false;
        return openMainWindow(folders.paths, lang, o);
    }

    LFTextBox* openEditor(MainWindow& w, const QString& typed)
    {
        // Same scaling as in the layout tests: with a zoom of 3, k is 0.2 and page point (4000,
        // 6000) is pressed at pixel (800, 1200).
        const double k = w.pageView()->zoom() / 15;
        QTest::mouseClick(w.pageView()->surface(), Qt::LeftButton, {}, QPoint(int(4000 * k), int(6000 * k)));
        LFTextBox* box = w.editing()->textBox();
        EXPECT_TRUE(box->isVisible());
        // The text is placed with setSelText rather than typed key by key.
        box->setSelText(typed);
        return box;
    }

    // Selects from the first unit up to index size minus one of the box's units.
    static void selectAll(LFTextBox* box) { box->setSelection(0, int(box->units().items().size()) - 1); }

    UserFolders folders;
    ScriptedUi ui;
    Language lang = englishLanguage();
};

} // namespace

TEST_F(LineToolsGui, ToolBoxButtonsWrapTheSelectedNotesAndARightClickRemoves)
{
    auto w = openWindow();
    LineToolsController* tools = w->lineTools();
    ToolBoxPanel* panel = tools->panel();
    int entry = 0;
    QStringList shownMenus;
    // The hook returns which menu entry to pick, 0 here, and records each menu's object name so
    // the test can check which menu appeared.
    tools->menuOpened = [&](QMenu& m) {
        shownMenus << m.objectName();
        return entry;
    };
    LFTextBox* box = openEditor(*w, QStringLiteral("123 4/"));
    // Raising the ToolBox dock puts its buttons in front for the mouse events below.
    w->findChild<QDockWidget*>(QStringLiteral("ToolBox"))->raise();

    // Three notes selected, the slur button: a whole slur from "pop1".
    box->setSelection(0, 3);
    QTest::mousePress(panel->button(0), Qt::LeftButton);
    QTest::mouseRelease(panel->button(0), Qt::LeftButton);
    EXPECT_EQ(box->text(), QStringLiteral("Z1X2V3 4/"));
    EXPECT_EQ(shownMenus, QStringList { QStringLiteral("pop1") });
    EXPECT_TRUE(box->hasFocus()) << "the editor keeps the keyboard";
    EXPECT_EQ(box->selText(), QStringLiteral("Z1X2V3")) << "the notes stay selected for the next tool";

    // A right click on the same button takes the slur away; the tuplet goes on and off the same way.
    QTest::mousePress(panel->button(0), Qt::RightButton);
    QTest::mouseRelease(panel->button(0), Qt::RightButton);
    EXPECT_EQ(box->text(), QStringLiteral("123 4/"));
    // The tuplet is applied on the left press alone; the right-button release then takes it off
    // again.
    QTest::mousePress(panel->button(2), Qt::LeftButton);
    EXPECT_EQ(box->text(), QStringLiteral("T1X2V3 4/"));
    QTest::mouseRelease(panel->button(2), Qt::RightButton);
    EXPECT_EQ(box->text(), QStringLiteral("123 4/"));

    // An ending "1." over the whole line: its label goes with the record when it is stored.
    selectAll(box);
    // With the whole line selected, the ending is written on the press.
    QTest::mousePress(panel->button(3), Qt::LeftButton);
    EXPECT_EQ(box->text(), QStringLiteral("r`1t2t3t t4y/"));
    // Ctrl+Return stores the line; the loop then looks on page 0 for the stored record whose text
    // matches.
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_FALSE(box->isVisible());
    Document& doc = w->documents().current();
    clsDB& db = doc.tempdata();
    ASSERT_TRUE(db.select(Selection::layerOnPage(LayerNote, 0)));
    bool found = false;
    for (; !db.isEOF(); db.MoveNext())
        if (db.fieldText(QStringLiteral("datap")) == QStringLiteral("r`1t2t3t t4y/")) {
            found = true;
            // The ending's label is kept in the fourth comma-separated field of exp.
            EXPECT_TRUE(
                db.fieldText(QStringLiteral("exp")).section(u',', 3, 3).startsWith(QStringLiteral("1.<|>")))
                << db.fieldText(QStringLiteral("exp")).toStdString();
        }
    EXPECT_TRUE(found);
    // An empty message list means no tool above was refused.
    EXPECT_TRUE(ui.messages.isEmpty());

    // With the editor closed the tools say what to do first.
    QTest::mousePress(panel->button(11), Qt::LeftButton);
    EXPECT_EQ(ui.messages.value(0), QStringLiteral("Err_NoInTextBox"));
}

TEST_F(LineToolsGui, EditMenuSlursAndTheTimeSignaturePanel)
{
    auto w = openWindow();
    LFTextBox* box = openEditor(*w, QStringLiteral("1 2"));
    selectAll(box);
    // Each Edit menu action works on the current selection in the open box; the second one
    // rewrites the text the first left behind.
    w->action(QStringLiteral("No.2Legatolines"))->trigger();
    EXPECT_EQ(box->text(), QStringLiteral("Q1E R2"));
    w->action(QStringLiteral("Anylines"))->trigger();
    EXPECT_EQ(box->text(), QStringLiteral("QT1EC RV2")) << "a tuplet under the second slur";

    // An empty selection at the start places the time signature at the front.
    box->setSelection(0, 0);
    ToolBoxPanel* panel = w->lineTools()->panel();
    QTest::mousePress(panel->button(12), Qt::LeftButton);
    EXPECT_FALSE(panel->timeSignaturePanel()->isHidden());
    // 3/8 is set directly on the panel, and the AddTo button writes it into the box.
    panel->setTimeSignature(3, 8);
    QTest::mouseClick(
        panel->timeSignaturePanel()->findChild<QPushButton*>(QStringLiteral("AddTo")), Qt::LeftButton);
    EXPECT_TRUE(box->text().startsWith(QStringLiteral("ΙΔ"))) << box->text().toStdString();
}

TEST_F(LineToolsGui, EveryToolBarButtonRunsOrSaysWhyNotAndALockedScoreRefuses)
{
    auto w = openWindow();
    auto* bar = w->findChild<QToolBar*>(QStringLiteral("mainToolBar"));
    ASSERT_TRUE(bar);
    // check runs before and after the lock; every action needs a tooltip, and a disabled one needs
    // a second line that gives the reason.
    const auto check = [&] {
        for (QAction* a : bar->actions()) {
            if (a->isSeparator())
                continue;
            const QString tip = a->property(tipKeyProperty).toString();
            SCOPED_TRACE(tip.toStdString());
            EXPECT_FALSE(a->toolTip().isEmpty());
            if (!a->isEnabled())
                EXPECT_TRUE(a->toolTip().contains(u'\n'))
                    << "a disabled button says why: " << a->toolTip().toStdString();
        }
    };
    check();
    EXPECT_FALSE(w->action(QStringLiteral("Undo(&Z)"))->isEnabled());
    EXPECT_TRUE(w->action(QStringLiteral("Undo(&Z)"))->toolTip().contains(QStringLiteral("Nothing to undo")));

    // The tool box button brings the line tools to the front.
    QAction* toolBox = nullptr;
    // The tool box action is found by the tip key it carries.
    for (QAction* a : bar->actions())
        if (a->property(tipKeyProperty).toString() == QStringLiteral("Tip_ToolBox"))
            toolBox = a;
    ASSERT_TRUE(toolBox);
    toolBox->trigger();
    EXPECT_TRUE(w->lineTools()->panel()->isVisible());

    // A locked score: the changing commands the bar offers all give the one message.
    w->documents().current().settings().locked = true;
    w->editing()->refresh();
    check();
    EXPECT_TRUE(w->action(QStringLiteral("Undo(&Z)"))->toolTip().contains(QStringLiteral("locked")));
    // Both a menu action and a tool button are refused with the same message; the exact list also
    // shows that nothing else was reported earlier in this test.
    w->action(QStringLiteral("AutoAlign..."))->trigger();
    QTest::mousePress(w->lineTools()->panel()->button(0), Qt::LeftButton);
    EXPECT_EQ(
        ui.messages, (QStringList { QStringLiteral("Err_UnableEdit"), QStringLiteral("Err_UnableEdit") }));
}
