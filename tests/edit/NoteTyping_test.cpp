/*
 * Drives note entry through a real LFTextBox. The fixture routes every key event through
 * typeNoteKey via the box's key hook: keys it consumes write note text, and the rest reach the
 * box's own handling. The tests then exercise rewriteCaretNote, transposeSelectedText, caretSign,
 * deleteCaretSign, writeNoteText and the input-method switch, all of which work on the box's
 * units, selection and text. The hook reads the fixture's style, entry and shortcuts at each key,
 * so a test sets them before pressing. Every test is skipped when the notation fonts cannot be
 * loaded.
 */
#include "edit_fixture.h"

#include "edit/ShortcutKeys.h"
#include "edit/widgets/LFTextBox.h"
#include "edit/widgets/NoteTyping.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace tunola;

namespace {

// A text box with note entry hooked in, as the window does it.
class NoteTyping : public ::testing::Test {
protected:
    // The font check comes first. When it fails, GTEST_SKIP leaves SetUp before the box exists,
    // and the test body does not run.
    void SetUp() override
    {
        if (!test::loadProgramFonts())
            GTEST_SKIP() << "the notation fonts are not built (fontforge missing)";
        box = std::make_unique<LFTextBox>();
        box->resize(500, 80);
        // The lambda captures this rather than copies. A change to style, entry or shortcuts
        // between presses therefore affects the next key. The returned consumed flag decides
        // whether the box still handles the key itself.
        box->setKeyHook(
            [this](QKeyEvent* e) { return typeNoteKey(*box, *e, style, entry, shortcuts).consumed; });
        // Shown and focused so that QTest key clicks reach the box.
        box->show();
        box->setFocus();
    }

    // Keys as a string: "F2" and the like name function keys, "^x" is Ctrl+x, "+x" Shift+x.
    void press(const QStringList& keys)
    {
        // A leading '^' or '+' sets Ctrl or Shift only when more characters follow, so "+" alone
        // is a plain key. "F" plus one digit gives Key_F1 + digit - 1 ("F3" gives Key_F3), so only
        // F1 to F9 can be named. "Space" names the space bar. Anything else sends its first
        // character.
        for (const QString& k : keys) {
            Qt::KeyboardModifiers mods;
            QString key = k;
            if (key.size() > 1 && key[0] == u'^') {
                mods |= Qt::ControlModifier;
                key = key.mid(1);
            } else if (key.size() > 1 && key[0] == u'+') {
                mods |= Qt::ShiftModifier;
                key = key.mid(1);
            }
            if (key.size() == 2 && key[0] == u'F')
                QTest::keyClick(box.get(), Qt::Key(Qt::Key_F1 + key[1].digitValue() - 1), mods);
            else if (key == u"Space")
                QTest::keyClick(box.get(), Qt::Key_Space, mods);
            else
                QTest::keyClick(box.get(), key[0].toLatin1(), mods);
        }
    }

    std::unique_ptr<LFTextBox> box;
    // The three members below are read by the key hook on every key, and state keys update entry
    // as they are pressed.
    KeyStyle style = KeyStyle::NumberKeys;
    EntryState entry;
    ShortcutKeys shortcuts;
};

} // namespace

TEST_F(NoteTyping, KeysWriteNotesAtTheCaret)
{
    struct Case {
        const char* name;
        KeyStyle style;
        bool flats;
        QStringList keys;
        QString text;
    };
    const QList<Case> cases = {
        { "a bar of quarters with its bar line", KeyStyle::NumberKeys, false, { "1", "Space", "2", "/" },
            QStringLiteral("1 2/ ") },
        { "eighths in the low octave", KeyStyle::NumberKeys, false, { "F2", "W", "5", "6" },
            QStringLiteral("v5v6") },
        { "sixteenths high, then back to quarters", KeyStyle::NumberKeys, false,
            { "F3", "R", "1", "F1", "E", "3" }, QStringLiteral("8x13") },
        { "two low dots", KeyStyle::NumberKeys, false, { "Q", "5" }, QStringLiteral("(5") },
        { "Ctrl makes the sharp", KeyStyle::NumberKeys, false, { "^4" }, QStringLiteral("<4") },
        { "Ctrl makes the flat", KeyStyle::NumberKeys, true, { "F2", "^3" }, QStringLiteral("B>z3") },
        { "a sharp in the high octave", KeyStyle::NumberKeys, false, { "R", "^1" }, QStringLiteral("<81") },
        { "rest, dash, dot and the dotted underline", KeyStyle::NumberKeys, false,
            { "5", ";", "0", "F2", "6", "'" }, QStringLiteral("5:0z6B;") },
        { "chord brackets", KeyStyle::NumberKeys, false, { "[", "1", "3", "5", "]" },
            QStringLiteral("q135w") },
        { "the piano on the letters", KeyStyle::Keyboard, false, { "Q", "2", "Z", "I" },
            QStringLiteral("1<1*181") },
        { "the piano writes flats too", KeyStyle::Keyboard, true, { "5" }, QStringLiteral(">5") },
    };
    // Each case starts from empty text, a default EntryState with its own accidental preference,
    // and its own style. This way, octave and value keys pressed in one case do not carry into the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->setText(QString());
        entry = EntryState {};
        entry.preference = c.flats ? AccidentalPreference::Flats : AccidentalPreference::Sharps;
        style = c.style;
        press(c.keys);
        EXPECT_EQ(box->text(), c.text);
    }
}

// "123" leaves the caret at the end. Left moves it before '3', and Backspace removes '2', giving
// "13". The note '5' then goes between '1' and '3'.
TEST_F(NoteTyping, KeysWithoutANoteMeaningReachTheBoxItself)
{
    press({ "1", "2", "3" });
    QTest::keyClick(box.get(), Qt::Key_Left);
    QTest::keyClick(box.get(), Qt::Key_Backspace);
    press({ "5" });
    EXPECT_EQ(box->text(), QStringLiteral("153")) << "the note lands where the box's own keys left the caret";
    // Shift+Left selects the '5', which the typed '7' replaces.
    QTest::keyClick(box.get(), Qt::Key_Left, Qt::ShiftModifier);
    press({ "7" });
    EXPECT_EQ(box->text(), QStringLiteral("173")) << "a note replaces the selection";
}

TEST_F(NoteTyping, ShortcutsAndCaretCommandsRewriteTheNoteBeforeTheCaret)
{
    // Trace: "5" then A gives "z5". A then D shortens and lengthens again, so the text returns to
    // "z5". D then S lengthens it to "5" and raises it to "85", with no selection left.
    shortcuts.resetAll(); // A shorter, D longer, S up, X down
    press({ "5", "A" });
    EXPECT_EQ(box->text(), QStringLiteral("z5"));
    press({ "A", "D" });
    EXPECT_EQ(box->text(), QStringLiteral("z5"));
    press({ "D", "S" });
    EXPECT_EQ(box->text(), QStringLiteral("85")) << "S raises the note an octave";
    EXPECT_EQ(box->selLength(), 0);

    box->setText(QStringLiteral("1 7"));
    // Selection positions count the box's units. Position 3 is the end of "1 7", so the 7 is the
    // note rewritten.
    box->setSelection(3, 0);
    EXPECT_TRUE(rewriteCaretNote(*box, { 1, 0 }, entry));
    EXPECT_EQ(box->text(), QStringLiteral("1 81"));
    // The accidental stands before its note as a unit of its own: it is rewritten with the note.
    box->setText(QStringLiteral("1 <4 B>z6"));
    // Position 4 stands just after "4". The "<" before it is a unit of its own, yet it is replaced
    // together with the note.
    box->setSelection(4, 0);
    EXPECT_TRUE(rewriteCaretNote(*box, { 1, 0 }, entry));
    EXPECT_EQ(box->text(), QStringLiteral("1 5 B>z6"));
    // The last unit index puts the caret after "B>z6", so the whole sign, prefixes included, is
    // rewritten.
    box->setSelection(int(box->units().items().size()) - 1, 0);
    EXPECT_TRUE(rewriteCaretNote(*box, { 0, 1 }, entry));
    EXPECT_EQ(box->text(), QStringLiteral("1 5 <5")) << "written in the preferred sharps";

    // Out of range, or nothing before the caret: the text and the caret stay.
    box->setText(QStringLiteral("(1\r\n5"));
    // Position 1 follows the note "(1". The shift of -1 is refused there, and neither the text nor
    // the caret moves.
    box->setSelection(1, 0);
    EXPECT_FALSE(rewriteCaretNote(*box, { -1, 0 }, entry));
    EXPECT_EQ(box->text(), QStringLiteral("(1\r\n5"));
    EXPECT_EQ(box->selStart(), 1);
    // At position 2, the only unit before the caret on its line is the line break, so there is no
    // note to rewrite.
    box->setSelection(2, 0); // after the line break
    EXPECT_FALSE(rewriteCaretNote(*box, { 12, 0 }, entry));
    EXPECT_EQ(box->text(), QStringLiteral("(1\r\n5"));
}

// Transposing rewrites the selected notes and reselects the new text even when its length changes.
// "1 2 3 4" (7 characters) becomes "2 3 <4 5" (8 characters), and the following "/ 5" is
// untouched.
TEST_F(NoteTyping, SelectedTextIsTransposedAndStaysSelected)
{
    box->setText(QStringLiteral("1 2 3 4/ 5"));
    box->setSelection(0, 7); // "1 2 3 4"
    EXPECT_EQ(transposeSelectedText(*box, 2, entry), TextTransposition::Done);
    EXPECT_EQ(box->text(), QStringLiteral("2 3 <4 5/ 5"));
    EXPECT_EQ(box->selText(), QStringLiteral("2 3 <4 5"));
    // A second press moves what is selected again.
    EXPECT_EQ(transposeSelectedText(*box, -2, entry), TextTransposition::Done);
    EXPECT_EQ(box->text(), QStringLiteral("1 2 3 4/ 5"));

    // A selection starting between an accidental and its note takes the accidental along.
    box->setText(QStringLiteral("1 <4 5"));
    box->setSelection(3, 3); // "4 5"
    EXPECT_EQ(transposeSelectedText(*box, 1, entry), TextTransposition::Done);
    EXPECT_EQ(box->text(), QStringLiteral("1 5 <5"));

    box->setText(QStringLiteral("(1 5"));
    box->setSelection(0, 3);
    // OutOfRange refuses the whole selection rather than moving only the notes that could move, so
    // the text is unchanged.
    EXPECT_EQ(transposeSelectedText(*box, -1, entry), TextTransposition::OutOfRange);
    EXPECT_EQ(box->text(), QStringLiteral("(1 5"));
    box->setSelection(1, 0);
    // An empty selection returns NothingSelected instead of transposing the note before the caret.
    EXPECT_EQ(transposeSelectedText(*box, 1, entry), TextTransposition::NothingSelected);
}

TEST_F(NoteTyping, TheSignBeforeTheCaretIsShownAndDeleted)
{
    // caretSign returns the whole sign before the caret, accidental included, and deleteCaretSign
    // removes exactly that text.
    box->setText(QStringLiteral("z1z2\r\n5 <4"));
    box->setSelection(int(box->units().items().size()) - 1, 0);
    EXPECT_EQ(caretSign(*box), QStringLiteral("<4"));
    EXPECT_TRUE(deleteCaretSign(*box));
    EXPECT_EQ(box->text(), QStringLiteral("z1z2\r\n5 "));
    // After the first deletion, position 2 still follows "z2": "z1" and "z2" are one unit each.
    box->setSelection(2, 0);
    EXPECT_EQ(caretSign(*box), QStringLiteral("z2"));
    EXPECT_TRUE(deleteCaretSign(*box));
    EXPECT_EQ(box->text(), QStringLiteral("z1\r\n5 "));
    // In "z1\r\n5 ", position 2 now follows the line break, so there is no sign and nothing is
    // deleted. Position 0 likewise returns an empty sign.
    box->setSelection(2, 0); // just after the line break
    EXPECT_EQ(caretSign(*box), QString());
    EXPECT_FALSE(deleteCaretSign(*box));
    box->setSelection(0, 0);
    EXPECT_EQ(caretSign(*box), QString());
}

TEST_F(NoteTyping, TheHiddenNoteGoesAfterTheSelection)
{
    box->setText(QStringLiteral("1 2"));
    // Selects "1". keysAction for code 99 carries Σ as text that goes after the selection, so the
    // "1" stays and Σ follows it.
    box->setSelection(0, 1);
    writeNoteText(*box, keysAction(99, entry));
    EXPECT_EQ(box->text(), QStringLiteral("1Σ 2"));
}

TEST_F(NoteTyping, TheInputMethodIsOffForNoteKeys)
{
    // A new box starts with input methods enabled. kImeOff clears the attribute, and mode 0 sets
    // it again.
    EXPECT_TRUE(box->testAttribute(Qt::WA_InputMethodEnabled));
    box->setImeMode(LFTextBox::kImeOff);
    EXPECT_FALSE(box->testAttribute(Qt::WA_InputMethodEnabled));
    box->setImeMode(0);
    EXPECT_TRUE(box->testAttribute(Qt::WA_InputMethodEnabled));
}
