/*
 * Drives a shown LFTextBox through real key, mouse, input-method and context-menu events and
 * checks the resulting text, selection, undo state, signals and painted pixels. Each test gets a
 * fresh 400 by 80 box from the fixture, which skips the test when the program's notation fonts
 * cannot be loaded. Painting is checked by drawing drawContent into a QImage and sampling pixels
 * with coloursIn. The last test compares the widget's own partial repaints with such a full
 * drawing.
 */
#include "edit_fixture.h"

#include "edit/widgets/LFTextBox.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace tunola;

namespace {

class LFTextBoxTest : public ::testing::Test {
protected:
    // Shown, activated, focused and waited on until exposed, because key clicks and input-method
    // events need a visible, focused widget.
    void SetUp() override
    {
        if (!test::loadProgramFonts())
            GTEST_SKIP() << "the notation fonts are not built (fontforge missing)";
        box = std::make_unique<LFTextBox>();
        box->resize(400, 80);
        box->show();
        box->activateWindow();
        box->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    }
    // Owned by the fixture and destroyed after each test.
    std::unique_ptr<LFTextBox> box;
};

// The colours of the box's pixels inside a rectangle.
QSet<QRgb> coloursIn(const QImage& image, const QRect& r)
{
    // The rectangle is clamped to the image, so parts outside are skipped rather than read; the
    // alpha byte is masked off so only RGB is compared.
    QSet<QRgb> out;
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
            out.insert(image.pixel(x, y) & 0xFFFFFF);
    return out;
}

} // namespace

TEST_F(LFTextBoxTest, TypingGoesThroughTheFontAndRaisesChanged)
{
    QSignalSpy changed(box.get(), &LFTextBox::changed);
    QSignalSpy keyDown(box.get(), &LFTextBox::keyDown);
    // Four keys "1", "2", "J", "3": keyDown fires for all four, changed only for the three
    // accepted ones, leaving "123" with the caret at 3.
    QTest::keyClicks(box.get(), QStringLiteral("12J3"));
    // "J" is no notation character: dropped, but its key was still reported to the owner.
    EXPECT_EQ(box->text(), QStringLiteral("123"));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(keyDown.count(), 4);
    EXPECT_EQ(box->selStart(), 3);
    QTest::keyClick(box.get(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(box->selText(), QStringLiteral("3"));
    // Shift+Left selected the "3", so Return replaces it with the CR LF break before "5" is typed:
    // "12\r\n5".
    QTest::keyClick(box.get(), Qt::Key_Return);
    QTest::keyClicks(box.get(), QStringLiteral("5"));
    EXPECT_EQ(box->text(), QStringLiteral("12\r\n5"));
    EXPECT_GT(box->units().gutterWidth(), 0);
}

TEST_F(LFTextBoxTest, KeyHookAndFreeEdit)
{
    // The hook sees each key first; returning true for Key_1 skips the box's own handling, so
    // typing "12" gives "z12".
    box->setKeyHook([this](QKeyEvent* e) {
        if (e->key() != Qt::Key_1)
            return false;
        box->setSelText(QStringLiteral("z1"));
        return true;
    });
    QTest::keyClicks(box.get(), QStringLiteral("12"));
    EXPECT_EQ(box->text(), QStringLiteral("z12"));
    // In free-edit mode plain typing and Backspace change nothing, while Shift+Left still moves
    // the selection.
    box->setFreeEdit(true);
    QTest::keyClicks(box.get(), QStringLiteral("3"));
    QTest::keyClick(box.get(), Qt::Key_Backspace);
    EXPECT_EQ(box->text(), QStringLiteral("z12")); // plain keys are the owner's now
    QTest::keyClick(box.get(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(box->selText(), QStringLiteral("2"));
}

TEST_F(LFTextBoxTest, InputMethodTextGoesInWhole)
{
    box->setFontName(QStringLiteral("DejaVu Sans"));
    box->setText(QStringLiteral("ab"));
    // Selection start 1, length 0: the caret after "a".
    box->setSelection(1, 0);
    // A preedit string alone leaves the text unchanged; only the commit string goes in.
    QInputMethodEvent compose(QStringLiteral("ni"), {});
    QCoreApplication::sendEvent(box.get(), &compose);
    EXPECT_EQ(box->text(), QStringLiteral("ab")); // still composing
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("你好"));
    QCoreApplication::sendEvent(box.get(), &commit);
    EXPECT_EQ(box->text(), QStringLiteral("a你好b"));
    // The caret moves past both committed characters: 1 + 2 = 3.
    EXPECT_EQ(box->selStart(), 3);
    EXPECT_TRUE(box->inputMethodQuery(Qt::ImEnabled).toBool());
    const QRect caret = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_GT(caret.left(), 0);
}

TEST_F(LFTextBoxTest, ContextMenuPastesAndUndoTextTakesItBack)
{
    // The translator wraps each key in angle brackets, so the captions below show which keys the
    // box asks for.
    box->setTranslate([](const QString& key) { return QStringLiteral("<%1>").arg(key); });
    box->setText(QStringLiteral("12"));
    box->setSelection(2, 0);
    QApplication::clipboard()->setText(QStringLiteral("z3z4\n5"));
    QSignalSpy changed(box.get(), &LFTextBox::changed);
    QStringList captions;
    // The context menu runs its own loop inside sendEvent, so this single-shot callback fires
    // while the menu is open: it records the captions, triggers Paste and closes the menu so
    // sendEvent can return.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            captions << a->text();
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("<Paste>"))
                a->trigger();
        menu->close();
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10), box->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(box.get(), &menuEvent);
    // Lets the closed menu and the paste settle before checking.
    QTest::qWait(50);
    EXPECT_EQ(captions, (QStringList { "<Copy>", "<Paste>", "<Cut>", "<Clear>" }));
    // A pasted bare LF becomes the note text's CR LF.
    EXPECT_EQ(box->text(), QStringLiteral("12z3z4\r\n5"));
    EXPECT_EQ(changed.count(), 1);

    ASSERT_TRUE(box->canUndoText());
    // undoText takes back the whole paste as one step and restores the caret to 2.
    box->undoText();
    EXPECT_EQ(box->text(), QStringLiteral("12"));
    EXPECT_EQ(box->selStart(), 2);
    // One step: the next undo is the document's.
    EXPECT_FALSE(box->canUndoText());
    // With nothing left inside the box, undoText leaves the text alone.
    box->undoText();
    EXPECT_EQ(box->text(), QStringLiteral("12"));
    QTest::keyClicks(box.get(), QStringLiteral("3"));
    EXPECT_TRUE(box->canUndoText());
    // A new text from the owner has nothing to undo.
    box->setText(QStringLiteral("1"));
    EXPECT_FALSE(box->canUndoText());
}

TEST_F(LFTextBoxTest, CopyCutAndClear)
{
    box->setText(QStringLiteral("z1z2/3"));
    // Two Shift+Right presses select four characters, "z1z2": each press moves over a whole
    // "z1"-style unit.
    QTest::keyClick(box.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(box.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(box.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("z1z2"));
    QTest::keyClick(box.get(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box->text(), QStringLiteral("/3"));
    // clear() empties the text but, unlike setText, leaves an undo step.
    box->clear();
    EXPECT_EQ(box->text(), QString());
    EXPECT_TRUE(box->canUndoText());
}

TEST_F(LFTextBoxTest, ClickPlacesTheCaretAndDragSelects)
{
    box->setText(QStringLiteral("1234"));
    const TextItem& two = box->units().items()[2];
    const int y = int(two.y + two.height / 2);
    // A click in the right quarter of item 2 puts the caret at 2; the press, move and release
    // below select from item 2 to item 4's right edge, giving "234".
    QTest::mouseClick(box.get(), Qt::LeftButton, {}, QPoint(int(two.x + two.width * 0.75), y));
    EXPECT_EQ(box->selStart(), 2);
    const TextItem& four = box->units().items()[4];
    QTest::mousePress(box.get(), Qt::LeftButton, {}, QPoint(int(two.x + 1), y));
    QTest::mouseMove(box.get(), QPoint(int(four.x + four.width - 1), y));
    QTest::mouseRelease(box.get(), Qt::LeftButton, {}, QPoint(int(four.x + four.width - 1), y));
    EXPECT_EQ(box->selText(), QStringLiteral("234"));
}

TEST_F(LFTextBoxTest, DrawsNotesUnderlinesAndSelection)
{
    // Two eighth notes joined by one underline: the underline row is inked without a break from the
    // left edge of the first note to the right edge of the second.
    box->setText(QStringLiteral("z1z2"));
    QImage image(box->size(), QImage::Format_ARGB32);
    {
        QPainter p(&image);
        box->drawContent(p);
    }
    const TextItem& a = box->units().items()[1];
    const TextItem& b = box->units().items()[2];
    // The sampled row is 0.68 of the note's height below its top, less half a pixel; every pixel
    // from just inside the first note to just inside the second's right edge must be darker than
    // grey 128.
    const int row = int(std::floor(a.y + 0.68 * a.height - 0.5));
    for (int x = int(std::ceil(a.x)) + 1; x < int(b.x + b.width) - 1; ++x)
        EXPECT_LT(qGray(image.pixel(x, row)), 128) << x;
    // The digits are inked above the underline, nothing is inked right of the second note.
    EXPECT_GT(coloursIn(image, QRect(int(a.x), int(a.y), int(a.width), int(0.65 * a.height))).size(), 1);
    // Only white remains right of the second note, so drawContent paints its own background.
    EXPECT_EQ(coloursIn(image, QRect(int(b.x + b.width + 2), 0, 50, box->height())), QSet<QRgb> { 0xFFFFFF });

    // A selected note sits on the selection colour and is drawn white.
    box->setSelection(0, 1);
    {
        QPainter p(&image);
        box->drawContent(p);
    }
    const QSet<QRgb> inside
        = coloursIn(image, QRect(int(a.x) + 1, int(a.y) + 1, int(a.width) - 2, int(a.height) - 2));
    EXPECT_TRUE(inside.contains(0x3399FF));
    EXPECT_TRUE(inside.contains(0xFFFFFF));
    EXPECT_FALSE(inside.contains(0x000000));
}

TEST_F(LFTextBoxTest, RepaintAfterEditsMatchesAFreshDrawing)
{
    // The box draws again only the lines an edit changed; what shows must be what a full drawing
    // of the new text gives.
    box->resize(400, 200);
    box->setText(QStringLiteral("1 2 3\r\nz4z5 6\r\n7 Z1 V2"));
    // Each grab() forces a paint, so the edits between them are drawn as partial repaints over
    // earlier ones.
    box->grab();
    QTest::keyClick(box.get(), Qt::Key_Down);
    QTest::keyClick(box.get(), Qt::Key_End);
    // Down and End reach the end of the second line, where "7" is added.
    QTest::keyClicks(box.get(), QStringLiteral("7"));
    box->grab();
    // Shift+Home selects that line; Up and End then leave it for the end of the first line, where
    // Backspace removes the "3".
    QTest::keyClick(box.get(), Qt::Key_Home, Qt::ShiftModifier);
    box->grab();
    QTest::keyClick(box.get(), Qt::Key_Up);
    QTest::keyClick(box.get(), Qt::Key_End);
    QTest::keyClick(box.get(), Qt::Key_Backspace);
    // Without focus no caret is drawn, so the grab can match a drawContent image.
    box->clearFocus(); // no caret
    const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage fresh(box->size(), QImage::Format_RGB32);
    {
        QPainter p(&fresh);
        box->drawContent(p);
    }
    EXPECT_EQ(box->text(), QStringLiteral("1 2 \r\nz4z5 67\r\n7 Z1 V2"));
    ASSERT_EQ(shown.size(), fresh.size());
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            differing += shown.pixel(x, y) != fresh.pixel(x, y);
    // Every pixel must match, so any stale part of a repaint shows up here.
    EXPECT_EQ(differing, 0);
}
