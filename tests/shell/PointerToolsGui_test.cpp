/*
 * GUI tests of the pointer tools (text, select, band, zoom, pan), the mouse tool window, the font
 * symbol window, the special character list and the ending label window. The fixture opens a main
 * window whose messages and answers go through a ScriptedUi, so a message shows up in ui.messages
 * as its text key and each queued answer is used when a question is asked. Helpers turn page
 * coordinates into surface pixels at the current zoom, drag with hand-made move events, put title
 * records straight into the document's temporary database and read records back by bh. The tests
 * work on the page only through the surface widget, the tool bar's actions and the windows'
 * buttons, then look at the selection, the zoom, the scroll bars and the stored records.
 */
#include "GuiTestSupport_fixture.h"

#include "edit/widgets/FontSymbolWindow.h"
#include "edit/widgets/HouseSettingsDialog.h"
#include "edit/widgets/LFTextBox.h"
#include "edit/widgets/SymbolPalettePanel.h"
#include "shell/core/FontFile.h"
#include "shell/gui/EditingController.h"
#include "shell/gui/LanguageForm.h"
#include "shell/gui/LineToolsController.h"
#include "shell/gui/MainWindow.h"
#include "shell/gui/MouseToolWindow.h"
#include "shell/gui/PageView.h"
#include "shell/gui/PaletteController.h"
#include "shell/gui/SelectionController.h"
#include "store/Document.h"
#include "store/DocumentSet.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace tunola;
using namespace tunola::testing;

namespace {

class PointerToolsGui : public ::testing::Test {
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

    // Finds the main tool bar's action whose tip key property equals `tipKey`, and returns nullptr
    // when there is none.
    static QAction* barButton(MainWindow& w, const char* tipKey)
    {
        auto* bar = w.findChild<QToolBar*>(QStringLiteral("mainToolBar"));
        for (QAction* a : bar->actions())
            if (a->property(tipKeyProperty).toString() == QLatin1String(tipKey))
                return a;
        return nullptr;
    }

    // Page units are divided by 15 and multiplied by the zoom, then rounded to whole pixels. At
    // zoom 1, (4000, 9000) becomes (267, 600).
    static QPoint px(MainWindow& w, double x, double y)
    {
        const double k = w.pageView()->zoom() / 15;
        return QPointF(x * k, y * k).toPoint();
    }

    // Presses at `from`, sends five moves that step evenly towards `to` with the left button held,
    // then releases at `to`.
    static void drag(MainWindow& w, QPoint from, QPoint to)
    {
        QWidget* s = w.pageView()->surface();
        QTest::mousePress(s, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 5; ++i) {
            // The surface moves under the pointer while the page pans: the pointer's place on the
            // screen is what the hand moves.
            const QPointF p = from + QPointF(to - from) * (i / 5.0);
            // Qt::NoButton is the button that changed and LeftButton is the held state, as a move
            // event with a pressed button needs.
            QMouseEvent move(QEvent::MouseMove, p, s->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(s, &move);
        }
        QTest::mouseRelease(s, Qt::LeftButton, {}, to);
    }

    // Adds a title record at x 3000, 7000 wide, with h set to y + 500, and returns what
    // addRecord() gives back. The tests use that value as the record's bh for lookups and
    // selection checks.
    static int addTitle(MainWindow& w, float y, const QString& text)
    {
        Record r;
        r.t = LayerTitle;
        r.x = 3000;
        r.y = y;
        r.w = 7000;
        r.h = y + 500;
        r.fn = QStringLiteral("DejaVu Sans");
        r.fs = 14;
        r.datap = text;
        clsDB& db = w.documents().current().tempdata();
        // The insert cursor is selected first so addRecord() has a place to add the record.
        db.select(Selection::insertCursor());
        return db.addRecord(r);
    }

    // Returns a default Record when no record has this bh.
    static Record record(MainWindow& w, int bh)
    {
        clsDB& db = w.documents().current().tempdata();
        if (!db.select(Selection::byBh(bh)) || db.isEOF())
            return {};
        return db.current();
    }

    UserFolders folders;
    ScriptedUi ui;
    Language lang = englishLanguage();
};

} // namespace

TEST_F(PointerToolsGui, EachToolDoesItsOwnThingOnThePage)
{
    auto w = openWindow();
    SelectionController* tools = w->editing()->selectionTools();
    QWidget* surface = w->pageView()->surface();
    LFTextBox* box = w->editing()->textBox();
    // A new window starts on the text tool, shown by the I-beam pointer.
    ASSERT_EQ(tools->tool(), PointerTool::Text);
    EXPECT_EQ(surface->cursor().shape(), Qt::IBeamCursor);

    // The select tool picks, but a click on an empty place opens no editor.
    barButton(*w, "Tip_SelMove")->trigger();
    EXPECT_EQ(tools->tool(), PointerTool::Select);
    EXPECT_TRUE(barButton(*w, "Tip_SelMove")->isChecked());
    EXPECT_EQ(surface->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(surface, Qt::LeftButton, {}, px(*w, 4000, 9000));
    EXPECT_FALSE(box->isVisible());
    // The text tool opens it there.
    barButton(*w, "Tip_InputEdit")->trigger();
    QTest::mouseClick(surface, Qt::LeftButton, {}, px(*w, 4000, 9000));
    EXPECT_TRUE(box->isVisible());
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_FALSE(box->isVisible());
    EXPECT_FALSE(tools->mouseTools()->isVisible()) << "the Esc that closes the editor is the editor's";

    // The band tool selects what the band holds even when it starts on a record, moves nothing,
    // and hands over to the select tool afterwards.
    const int first = addTitle(*w, 3000, QStringLiteral("One"));
    const int second = addTitle(*w, 4500, QStringLiteral("Two"));
    w->pageView()->redraw();
    barButton(*w, "Tip_FreeSel")->trigger();
    EXPECT_EQ(tools->tool(), PointerTool::FreeSelect);
    EXPECT_EQ(surface->cursor().shape(), Qt::CrossCursor);
    // The band starts inside the first title, which a select-tool press would pick up and move,
    // and ends past the second title, which spans y 4500 to 5000.
    drag(*w, px(*w, 3100, 3100), px(*w, 11000, 5600));
    EditContext& ctx = *w->editing()->context();
    EXPECT_EQ(ctx.selection.count(), 2);
    EXPECT_TRUE(ctx.selection.contains(first) && ctx.selection.contains(second));
    EXPECT_NEAR(record(*w, first).y, 3000, 1) << "the band moved nothing";
    EXPECT_EQ(tools->tool(), PointerTool::Select);
    EXPECT_TRUE(barButton(*w, "Tip_SelMove")->isChecked());

    // The zoom tool zooms in at a click, out with Ctrl; its right click brings the mouse tool window.
    barButton(*w, "Tip_Zoom")->trigger();
    // The zoom tool uses its own bitmap pointer.
    EXPECT_EQ(surface->cursor().shape(), Qt::BitmapCursor);
    const double start = w->pageView()->zoom();
    QTest::mouseClick(surface, Qt::LeftButton, {}, px(*w, 5000, 5000));
    const double larger = w->pageView()->zoom();
    EXPECT_GT(larger, start);
    EXPECT_EQ(ctx.selection.count(), 2);
    QTest::mouseClick(surface, Qt::LeftButton, Qt::ControlModifier, px(*w, 5000, 5000));
    EXPECT_LT(w->pageView()->zoom(), larger);
    MouseToolWindow* window = tools->mouseTools();
    EXPECT_FALSE(window->isVisible());
    QTest::mouseClick(surface, Qt::RightButton, {}, px(*w, 5000, 5000));
    EXPECT_TRUE(window->isVisible());
    // With the zoom tool, a right click shows no record menu, so no message reaches the scripted
    // UI.
    EXPECT_TRUE(ui.messages.isEmpty()) << "no record menu with the zoom pointer";
    EXPECT_EQ(ctx.selection.count(), 2);
    // After button 28 the window is gone and the select tool is back in use.
    QTest::mouseClick(window->button(28), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(tools->tool(), PointerTool::Select);

    // The pan tool moves the page under the pointer.
    w->pageView()->setZoom(2);
    QScrollBar* h = w->pageView()->scrollArea()->horizontalScrollBar();
    QScrollBar* v = w->pageView()->scrollArea()->verticalScrollBar();
    h->setValue(h->maximum() / 2);
    v->setValue(v->maximum() / 2);
    const int h0 = h->value(), v0 = v->value();
    ASSERT_EQ(ctx.selection.count(), 2);
    barButton(*w, "Tip_PaperMove")->trigger();
    EXPECT_EQ(tools->tool(), PointerTool::Pan);
    const QPoint middle = surface->mapFrom(
        w->pageView()->scrollArea()->viewport(), w->pageView()->scrollArea()->viewport()->rect().center());
    // Dragging up and to the left must raise both scroll values: the page follows the pointer.
    drag(*w, middle, middle + QPoint(-40, -30));
    EXPECT_GT(h->value(), h0);
    EXPECT_GT(v->value(), v0);
    EXPECT_EQ(ctx.selection.count(), 2) << "panning leaves the selection";
}

TEST_F(PointerToolsGui, TheMouseToolWindowComesWithEscAndRunsItsButtons)
{
    auto w = openWindow();
    SelectionController* tools = w->editing()->selectionTools();
    MouseToolWindow* window = tools->mouseTools();
    QWidget* surface = w->pageView()->surface();
    surface->setFocus();
    // The pointer is over the surface when Esc is pressed there, which opens the mouse tool
    // window.
    QTest::mouseMove(surface, px(*w, 6000, 6000));
    QTest::keyClick(surface, Qt::Key_Escape);
    ASSERT_TRUE(window->isVisible());
    // Every button from kFirst to kLast must carry a tooltip.
    for (int n = MouseToolWindow::kFirst; n <= MouseToolWindow::kLast; ++n)
        EXPECT_FALSE(window->button(n)->toolTip().isEmpty()) << n;

    // Zoom in about the window, back to actual size at the page's home place.
    const double start = w->pageView()->zoom();
    QTest::mouseClick(window->button(32), Qt::LeftButton);
    EXPECT_GT(w->pageView()->zoom(), start);
    EXPECT_TRUE(window->isVisible()) << "the zoom buttons leave the window open";
    QTest::mouseClick(window->button(35), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(w->pageView()->zoom(), 1);
    EXPECT_EQ(w->pageView()->scrollArea()->horizontalScrollBar()->value(), 0);

    // The pointer tools close it.
    QTest::mouseClick(window->button(30), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(tools->tool(), PointerTool::Pan);
    surface->setFocus();
    QTest::keyClick(surface, Qt::Key_Escape);
    // Esc reopens the window, and button 31 only closes it.
    QTest::mouseClick(window->button(31), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(tools->tool(), PointerTool::Pan) << "close changes no tool";

    // "Finish edit" stores what the editor holds before the band tool takes over.
    QTest::mouseClick(window->button(27), Qt::LeftButton);
    QTest::mouseClick(surface, Qt::LeftButton, {}, px(*w, 4000, 9000));
    LFTextBox* box = w->editing()->textBox();
    ASSERT_TRUE(box->isVisible());
    box->setSelText(QStringLiteral("1 2 3"));
    // The queued Yes answers the question asked when the editor still holds text as the band tool
    // takes over.
    ui.answers.push_back(Answer::Yes);
    surface->setFocus();
    QTest::keyClick(surface, Qt::Key_Escape);
    // Button 29 switches to the band tool; it stores the editor's line first, so the note layer on
    // page 0 is no longer empty.
    QTest::mouseClick(window->button(29), Qt::LeftButton);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(tools->tool(), PointerTool::FreeSelect);
    clsDB& db = w->documents().current().tempdata();
    ASSERT_TRUE(db.select(Selection::layerOnPage(LayerNote, 0)));
    EXPECT_FALSE(db.isEOF()) << "the typed line was stored";
}

TEST_F(PointerToolsGui, FontSymbolWindowPutsCharactersIntoTheScore)
{
    auto w = openWindow();
    w->action(QStringLiteral("FontSplSymbol(&U)"))->trigger();
    FontSymbolWindow* window = w->palette()->fontSymbols();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->chosenFont().isEmpty()) << "opens on a symbol font";

    // An unknown font is refused with the Err_NotTTFFont key, and the font list stays unchanged.
    EXPECT_FALSE(window->chooseFont(QStringLiteral("No Such Font Anywhere")));
    EXPECT_EQ(ui.messages.value(0), QStringLiteral("Err_NotTTFFont"));
    ASSERT_TRUE(window->chooseFont(QStringLiteral("DejaVu Sans")));
    EXPECT_EQ(window->fontList()->currentText(), QStringLiteral("DejaVu Sans"));

    // Cells A, B, C one below the other: a record of three lines on the marks layer.
    for (int k : { 32, 33, 34 })
        window->clickCell(k);
    EXPECT_EQ(window->typed(), QStringLiteral("ABC"));
    // With the vertical option each character goes on its own line, so three cells give two
    // newlines.
    window->verticalButton()->setChecked(true);
    QTest::mouseClick(window->intoDocButton(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible()) << "the window closes once the score has the text";
    EditContext& ctx = *w->editing()->context();
    // The record put into the score is the only one selected, so single() gives its bh.
    const int made = ctx.selection.single();
    ASSERT_GT(made, 0);
    const Record r = record(*w, made);
    EXPECT_EQ(r.t, LayerMore);
    EXPECT_EQ(r.fn, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(r.datap.count(u'\n'), 2) << r.datap.toStdString();

    // Palette button 26: the plain ending bracket; a locked score refuses it.
    SymbolPalettePanel* panel = w->palette()->panel();
    ASSERT_TRUE(panel->button(26) && panel->button(22));
    // A press on the palette button adds the record, with no need for a release. Its bh is above
    // `made` because it is added after the symbol window's record.
    QTest::mousePress(panel->button(26), Qt::LeftButton);
    ASSERT_GT(ctx.selection.single(), made);
    EXPECT_EQ(record(*w, ctx.selection.single()).datap, QStringLiteral(">yueduanxian4"));
    // Once the score is locked, each press gives Err_UnableEdit and adds nothing, so two presses
    // give two messages.
    w->documents().current().settings().locked = true;
    ui.messages.clear();
    QTest::mousePress(panel->button(26), Qt::LeftButton);
    QTest::mousePress(panel->button(22), Qt::LeftButton);
    EXPECT_EQ(
        ui.messages, (QStringList { QStringLiteral("Err_UnableEdit"), QStringLiteral("Err_UnableEdit") }));
}

TEST_F(PointerToolsGui, SpecialCharacterListWritesIntoTheEditorOnly)
{
    auto w = openWindow();
    QListWidget* list = w->palette()->panel()->specialList();
    ASSERT_GT(list->count(), 0);
    // With no editor open, a double click on the list only gives Err_NoInTextBox.
    Q_EMIT list->itemDoubleClicked(list->item(0));
    EXPECT_EQ(ui.messages.value(0), QStringLiteral("Err_NoInTextBox"));

    const double k = w->pageView()->zoom() / 15;
    QTest::mouseClick(w->pageView()->surface(), Qt::LeftButton, {}, QPoint(int(4000 * k), int(6000 * k)));
    LFTextBox* box = w->editing()->textBox();
    ASSERT_TRUE(box->isVisible());
    box->setSelText(QStringLiteral("1 2 "));
    Q_EMIT list->itemDoubleClicked(list->item(0));
    // The item goes in at the editor's caret, after the text already set; the message count stays
    // at 1, so no new message came.
    EXPECT_EQ(box->text(), QStringLiteral("1 2 \""));
    EXPECT_EQ(ui.messages.size(), 1);
}

TEST_F(PointerToolsGui, EndingLabelWindowFieldsAndTheLabelItStores)
{
    auto w = openWindow();
    const double k = w->pageView()->zoom() / 15;
    QTest::mouseClick(w->pageView()->surface(), Qt::LeftButton, {}, QPoint(int(4000 * k), int(6000 * k)));
    LFTextBox* box = w->editing()->textBox();
    box->setSelText(QStringLiteral("1 2"));
    // Selects every unit of the line, so the bracket applies to all of it.
    box->setSelection(0, int(box->units().items().size()) - 1);
    // Cancel in the label window leaves the line as it was.
    const QString before = box->text();
    // Returning no value here acts as Cancel in the label window.
    w->lineTools()->labelAsked = [](const QString&) { return std::optional<QString>(); };
    w->lineTools()->lineEntry(5, 0);
    EXPECT_EQ(box->text(), before);

    QString shown = QStringLiteral("unasked");
    w->lineTools()->labelAsked = [&](const QString& stored) {
        shown = stored;
        return std::optional<QString>(QStringLiteral("3.<|>1<|>0<|>0<|>0<|>0<|>0<|>Serif<|>9"));
    };
    w->lineTools()->lineEntry(5, 0);
    EXPECT_NE(box->text(), before);
    // The label hook gets an empty stored label for a new bracket.
    EXPECT_TRUE(shown.isEmpty()) << "a new bracket starts from the window's defaults";
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    clsDB& db = w->documents().current().tempdata();
    ASSERT_TRUE(db.select(Selection::layerOnPage(LayerNote, 0)));
    QString exp;
    // The stored line is the note record whose datap starts with "rU1". The label is the fourth
    // comma field of its exp, up to the first ';'.
    for (; !db.isEOF(); db.MoveNext())
        if (db.fieldText(QStringLiteral("datap")).startsWith(QStringLiteral("rU1")))
            exp = db.fieldText(QStringLiteral("exp"));
    EXPECT_EQ(exp.section(u',', 3, 3).section(u';', 0, 0),
        QStringLiteral("3.<|>1<|>0<|>0<|>0<|>0<|>0<|>Serif<|>9"));

    // The window itself: an invalid size keeps it open; the coda style fixes the label.
    HouseSettingsDialog dialog(houseFields(QString(), QStringLiteral("DejaVu Sans")),
        { QStringLiteral("DejaVu Sans") }, [this](const QString& key) { return lang.GetLangText(key); });
    int refused = 0;
    // The hook counts refusals in place of showing the invalid-value message.
    dialog.invalidShown = [&] { ++refused; };
    dialog.show();
    dialog.sizeEdit()->setText(QStringLiteral("99"));
    // A size of 99 is refused: accept() leaves the dialog open and counts one refusal.
    dialog.accept();
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(dialog.isVisible());
    dialog.sizeEdit()->setText(QStringLiteral("10"));
    dialog.labelEdit()->setText(QStringLiteral("1.–3."));
    // Style 2 disables the label field and sets the text's first field to "oo".
    dialog.styleButton(2)->setChecked(true);
    EXPECT_FALSE(dialog.labelEdit()->isEnabled());
    EXPECT_EQ(dialog.text()->section(QStringLiteral("<|>"), 0, 0), QStringLiteral("oo"));
    dialog.styleButton(0)->setChecked(true);
    EXPECT_EQ(dialog.labelEdit()->text(), QStringLiteral("1.–3.")) << "the typed label comes back";
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The accepted text starts with the typed label and ends with the chosen font and size 10.
    EXPECT_EQ(*dialog.text(), QStringLiteral("1.–3.<|>0<|>0<|>0<|>0<|>0<|>0<|>DejaVu Sans<|>10"));
}
