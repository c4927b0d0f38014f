// What a new user does in the first hour, through the main window: moving a line of notes with its
// lyrics and marks, inserting the same mark twice, adding and deleting a page, changing the key.
#include "GuiTestSupport_fixture.h"

#include "edit/TransposeCommands.h"
#include "edit/widgets/TransposeDialog.h"
#include "shell/gui/EditingController.h"
#include "shell/gui/MainWindow.h"
#include "shell/gui/NoteEntryController.h"
#include "shell/gui/PageView.h"
#include "store/DocumentSet.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>

using namespace tunola;
using namespace tunola::testing;

namespace {

// Each test gets an application, the program fonts, its own user folders, scripted answers and the
// English texts. The helpers add records straight into the current document's temporary data and
// drive the page view with real mouse and key events.
class FirstHourGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application must exist before any widget is made. The fonts are registered only on
        // the first call in the program, so calling this in every test costs nothing afterwards.
        ensureApplication();
        ensureProgramFonts();
    }

    // The window gets the scripted answers and no start window, so no dialog waits for a user.
    std::unique_ptr<MainWindow> openWindow()
    {
        MainWindowOptions o;
        o.ui = &ui;
        o.showStartWindow = false;
        return openMainWindow(folders.paths, lang, o);
    }

    // Adds r to the current document at the insert cursor and returns what addRecord gives back,
    // which the tests pass to record() as the record's bh. A font size of zero or less becomes 11,
    // and an empty exp becomes "0,".
    int add(MainWindow& w, Record r)
    {
        Document& doc = w.documents().current();
        r.fs = r.fs > 0 ? r.fs : 11;
        if (r.exp.isEmpty())
            r.exp = QStringLiteral("0,");
        doc.tempdata().select(Selection::insertCursor());
        return doc.tempdata().addRecord(r);
    }

    // Builds a record of layer t with the given page rectangle, font and text. Note-layer records
    // get size 16 and the note flag; all others get size 11.
    Record box(int t, float x, float y, float w, float h, const QString& text, const QString& font)
    {
        Record r;
        r.t = int16_t(t);
        r.x = x;
        r.y = y;
        r.w = w;
        r.h = h;
        r.fn = font;
        r.fs = t == LayerNote ? 16 : 11;
        r.note = t == LayerNote;
        r.datap = text;
        return r;
    }

    // Reads back the record with the given bh. If the selection fails or finds nothing, it returns
    // an empty Record, so a missing record gives default values instead of stopping the test.
    Record record(MainWindow& w, int bh)
    {
        clsDB& db = w.documents().current().tempdata();
        if (!db.select(Selection::byBh(bh)) || db.isEOF())
            return {};
        return db.current();
    }

    // Converts page units to surface pixels at zoom / 15 pixels per unit. For example, at zoom
    // 1.5, k is 0.1 and the page point (2000, 3250) lands at (200, 325).
    QPointF px(MainWindow& w, double x, double y)
    {
        const double k = w.pageView()->zoom() / 15;
        return QPointF(x * k, y * k);
    }

    // Presses at from, sends five moves along the straight line in steps of 1/5 with the left
    // button held, then releases at to. Both ends are rounded to whole pixels first, so the last
    // move ends exactly at the release point.
    void drag(MainWindow& w, QPointF from, QPointF to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        from = from.toPoint();
        to = to.toPoint();
        QWidget* s = w.pageView()->surface();
        QTest::mousePress(s, Qt::LeftButton, mods, from.toPoint());
        for (int i = 1; i <= 5; ++i) {
            const QPointF p = from + (to - from) * (i / 5.0);
            // Built by hand so the move carries Qt::LeftButton as held, which a drag needs.
            QMouseEvent move(QEvent::MouseMove, p, s->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, mods);
            QApplication::sendEvent(s, &move);
        }
        QTest::mouseRelease(s, Qt::LeftButton, mods, to.toPoint());
    }

    // Returns the key stored in the header record's diao field, or -1 when there is no header
    // record.
    int headerKey(MainWindow& w)
    {
        clsDB& db = w.documents().current().tempdata();
        return db.select(Selection::header()) && !db.isEOF() ? db.fieldInt(QStringLiteral("diao")) : -1;
    }

    UserFolders folders;
    ScriptedUi ui;
    Language lang = englishLanguage();
};

} // namespace

TEST_F(FirstHourGuiTest, ALineOfNotesTakesItsVersesAndMarksAlong)
{
    auto w = openWindow();
    EditContext& ctx = *w->editing()->context();
    const QString sans = QStringLiteral("DejaVu Sans");
    const int line = add(*w, box(LayerNote, 1200, 3000, 10000, 3500, QStringLiteral("1 1 5 5 /6 6 5 - /"),
                                 QStringLiteral("LFMFont")));
    const int hairpin = add(*w, box(LayerMore, 3000, 3550, 4500, 3655, QStringLiteral(">jianqiang"), sans));
    const int verse1 = add(*w, box(LayerWord, 1200, 3750, 10000, 4050, QStringLiteral("Twin- kle twin- kle"), sans));
    const int verse2 = add(*w, box(LayerWord, 1200, 4100, 10000, 4400, QStringLiteral("lit- tle star /"), sans));
    w->pageView()->redraw();
    // Kept to compare positions after each move and after the undo.
    const Record lineWas = record(*w, line);

    // A click picks the line, a drag moves it 600 twips down: its verses and crescendo come along.
    const QPointF on = px(*w, 2000, (lineWas.y + lineWas.h) / 2);
    // The click lands at page y (3000 + 3500) / 2 = 3250, halfway between the line's y and h,
    // which selects the line before the drag.
    QTest::mouseClick(w->pageView()->surface(), Qt::LeftButton, {}, on.toPoint());
    ASSERT_EQ(ctx.selection.single(), line);
    drag(*w, on, on + px(*w, 0, 600));
    // The move is measured rather than assumed: the drag runs in whole pixels, so the line moves
    // about 600 units with up to 20 of rounding. The verses and the hairpin must then follow by
    // exactly the same amount.
    const double moved = record(*w, line).y - lineWas.y;
    ASSERT_NEAR(moved, 600, 20);
    EXPECT_NEAR(record(*w, verse1).y, 3750 + moved, 1);
    EXPECT_NEAR(record(*w, verse2).y, 4100 + moved, 1);
    EXPECT_NEAR(record(*w, hairpin).y, 3550 + moved, 1);

    // One undo brings all four back.
    QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(record(*w, line).y, 3000, 1);
    EXPECT_NEAR(record(*w, verse1).y, 3750, 1);
    EXPECT_NEAR(record(*w, hairpin).y, 3550, 1);

    // The arrow keys carry them too.
    QTest::mouseClick(w->pageView()->surface(), Qt::LeftButton, {}, on.toPoint());
    ASSERT_EQ(ctx.selection.single(), line);
    for (int i = 0; i < 3; ++i) {
        QTest::keyPress(w->pageView()->surface(), Qt::Key_Down);
        QTest::keyRelease(w->pageView()->surface(), Qt::Key_Down);
    }
    EXPECT_NEAR(record(*w, line).y, 3030, 1);
    EXPECT_NEAR(record(*w, verse2).y, 4130, 1);
    EXPECT_NEAR(record(*w, hairpin).y, 3580, 1);

    // With Alt held the line goes alone.
    const Record now = record(*w, line);
    // Recomputed from the line's position after the arrow keys, so the press hits the line again.
    const QPointF at = px(*w, 2000, (now.y + now.h) / 2);
    drag(*w, at, at + px(*w, 0, 900), Qt::AltModifier);
    // Only a lower bound, because 900 units of drag lose some to rounding. The verse and the
    // hairpin stay at their arrow-key positions, 3780 and 3580.
    EXPECT_GT(record(*w, line).y, now.y + 800);
    EXPECT_NEAR(record(*w, verse1).y, 3780, 1);
    EXPECT_NEAR(record(*w, hairpin).y, 3580, 1);
}

TEST_F(FirstHourGuiTest, InsertingTwiceAndAPageAddedAndDeleted)
{
    auto w = openWindow();
    EditContext& ctx = *w->editing()->context();
    // The action is found by its name. Each trigger inserts a crescendo and leaves the new one as
    // the single selection.
    QAction* crescendo = w->action(QStringLiteral("CrescendoLine"));
    ASSERT_NE(crescendo, nullptr);
    crescendo->trigger();
    const int first = ctx.selection.single();
    crescendo->trigger();
    const int second = ctx.selection.single();
    // Two positive and different ids show that two records were made, not one record selected
    // again.
    ASSERT_TRUE(first > 0 && second > 0 && first != second);
    const Record a = record(*w, first), b = record(*w, second);
    EXPECT_FALSE(a.x == b.x && a.y == b.y) << "the second crescendo must not hide under the first";

    // A page added from the Insert menu is a page of the score: listed, counted, deletable.
    DocumentSet& set = w->documents();
    // Both the page list and the document's own page count must reach 2, and deleting the page
    // brings the list back to 1.
    w->addPage(true);
    EXPECT_EQ(set.pageListCount(), 2);
    EXPECT_EQ(set.current().pageCount(), 2);
    EXPECT_EQ(set.current().CurPage, 1);
    w->deletePage();
    EXPECT_EQ(set.pageListCount(), 1);
    // No error text may reach the message window during any of these steps.
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(u',').toStdString();
}

TEST_F(FirstHourGuiTest, TransposingToAKeyBothWaysFromTheWindow)
{
    auto w = openWindow();
    ASSERT_TRUE(w->openPath(exampleScore("twinkle.txt")));
    Document& doc = w->documents().current();
    // The first note line on page 0, taken in y order, is remembered so its text can be compared
    // after each transpose.
    ASSERT_TRUE(doc.tempdata().select(Selection::make(Selection::Kind::NoteLinesOnPage, Selection::Order::ByY, 0)));
    const Record firstLine = doc.tempdata().current();
    // The example score starts in key 0, which the dialog lists as 1=C.
    ASSERT_EQ(headerKey(*w), 0);

    // Triggers the Transpose action with a hook that fills in the dialog when it opens: key index
    // 7, the mode chosen by keepSound, the whole score, then accept.
    const auto transpose = [&](bool keepSound) {
        w->noteEntry()->dialogOpened = [&](TransposeDialog& d) {
            EXPECT_EQ(d.keyBox()->currentText(), QStringLiteral("1=C")) << "the list starts at the score's key";
            d.keyBox()->setCurrentIndex(7); // 1=F: choosing a key chooses "To key"
            EXPECT_TRUE(d.toKeyButton()->isChecked());
            (keepSound ? d.keepSoundButton() : d.keepDigitsButton())->setChecked(true);
            EXPECT_TRUE(d.wholeButton()->isChecked());
            d.accept();
        };
        w->action(QStringLiteral("Transpose..."))->trigger();
    };
    // Finds the title-layer text on page 0 that starts with "1=", which holds the key and the
    // metre. The last match wins, and an empty string means none was found.
    const auto keyText = [&] {
        QString found;
        if (doc.tempdata().select(Selection::layerOnPage(LayerTitle, 0)))
            for (; !doc.tempdata().isEOF(); doc.tempdata().MoveNext())
                if (doc.tempdata().fieldText(QStringLiteral("datap")).startsWith(QLatin1String("1=")))
                    found = doc.tempdata().fieldText(QStringLiteral("datap"));
        return found;
    };

    // Keeping the digits changes only the key: the header and the title show F while the first
    // line is unchanged. One undo restores both the header and the title.
    transpose(false);
    EXPECT_EQ(headerKey(*w), 7);
    EXPECT_EQ(keyText(), QStringLiteral("1=F  4/4"));
    EXPECT_EQ(record(*w, firstLine.bh).datap, firstLine.datap) << "the digits stay";
    QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(headerKey(*w), 0);
    EXPECT_EQ(keyText(), QStringLiteral("1=C  4/4"));

    // Keeping the sound rewrites the note digits into the new key as well.
    transpose(true);
    EXPECT_EQ(headerKey(*w), 7);
    EXPECT_EQ(keyText(), QStringLiteral("1=F  4/4"));
    // "1 1 5 5" in C sounds C C G G: in F that is low 5, low 5, 2, 2.
    EXPECT_TRUE(record(*w, firstLine.bh).datap.startsWith(QStringLiteral("*5 *5 2 2")))
        << record(*w, firstLine.bh).datap.toStdString();
}
