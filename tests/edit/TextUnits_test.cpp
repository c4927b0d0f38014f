#include "edit/TextUnits.h"

#include <gtest/gtest.h>

using namespace tunola;

namespace {

// A stand-in for the notation font: the marks that only modify the next note take no room, every
// other character is 10 pixels wide; "J" is a character the font has no glyph for.
const QString kZeroWidth = QStringLiteral("zxcvbnm,.89*(BNMZTQXWVRrtyuqw!@#$\\Pe");
const QChar kOpen(0xC0), kClose(0xC1);

QSizeF fakeMeasure(const QString& text, const QString& family)
{
    if (family == TextUnits::kNumberFont)
        return { 8.0 * text.size(), 12 };
    double w = 0;
    for (QChar c : text)
        w += kZeroWidth.contains(c) ? 0 : 10;
    return { w, 20 };
}

TextUnits box(const QString& text, double viewW = 1000, double viewH = 1000)
{
    TextUnits u(fakeMeasure);
    u.setSupports([](const QString& ch) { return ch != QStringLiteral("J"); });
    u.setViewport(viewW, viewH);
    u.setText(text);
    return u;
}

QStringList unitTexts(const TextUnits& u)
{
    QStringList out;
    for (size_t i = 1; i < u.items().size(); ++i)
        out << u.items()[i].text;
    return out;
}

} // namespace

TEST(TextUnits, ModifiersRideWithTheNoteAfterThem)
{
    TextUnits u = box(QStringLiteral("z1z2"));
    EXPECT_EQ(unitTexts(u), (QStringList { "z1", "z2" }));
    // Three caret places: before, between, after; Right from the start passes "z" and "1" at once.
    EXPECT_EQ(u.items().size(), 3u);
    u.moveRight(false);
    EXPECT_EQ(u.selStart(), 1);
    u.setSelText(QStringLiteral("3"));
    EXPECT_EQ(u.text(), QStringLiteral("z13z2"));
    EXPECT_EQ(u.selStart(), 2);
    // The units stand side by side from the left edge.
    EXPECT_DOUBLE_EQ(u.items()[1].x, 0);
    EXPECT_DOUBLE_EQ(u.items()[2].x, 10);
    EXPECT_DOUBLE_EQ(u.items()[3].x, 20);
}

TEST(TextUnits, ShiftLeftSelectsTheNoteWithItsMarks)
{
    // Units: "1", "Zz8:" (a high eighth-note dash opening a slur), "2", "V3".
    TextUnits u = box(QStringLiteral("1Zz8:2V3"));
    u.setSelection(4, 0);
    u.moveLeft(true);
    EXPECT_EQ(u.selStart(), 4);
    EXPECT_EQ(u.selLength(), -1);
    EXPECT_EQ(u.selText(), QStringLiteral("V3"));
    u.moveLeft(true);
    EXPECT_EQ(u.selText(), QStringLiteral("2V3"));
    u.moveLeft(true);
    EXPECT_EQ(u.selText(), QStringLiteral("Zz8:2V3"));
    // Typing over a selection made to the left replaces it.
    u.setSelText(QStringLiteral("5"));
    EXPECT_EQ(u.text(), QStringLiteral("15"));
    EXPECT_EQ(u.selStart(), 2);
    EXPECT_EQ(u.selLength(), 0);
}

TEST(TextUnits, TypingKeepsOnlyWhatTheFontShows)
{
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        QString typed;
        QString expect;
    };
    const Case cases[] = {
        { "digit", Qt::Key_5, Qt::NoModifier, "5", "125" },
        { "missing glyph", Qt::Key_J, Qt::ShiftModifier, "J", "12" },
        { "zero width", Qt::Key_Z, Qt::NoModifier, "z", "12" },
        { "shift comma", Qt::Key_Less, Qt::ShiftModifier, "<", QStringLiteral("12") + kOpen },
        { "shift period", Qt::Key_Greater, Qt::ShiftModifier, ">", QStringLiteral("12") + kClose },
        { "bracket", Qt::Key_BracketLeft, Qt::NoModifier, "[", "12q" },
        { "shift bracket", Qt::Key_BraceLeft, Qt::ShiftModifier, "{", "12!" },
        { "ctrl bracket", Qt::Key_BracketLeft, Qt::ControlModifier, "", "12#" },
        { "closing bracket", Qt::Key_BracketRight, Qt::NoModifier, "]", "12w" },
        { "ctrl closing", Qt::Key_BracketRight, Qt::ControlModifier, "", "12$" },
        { "enter", Qt::Key_Return, Qt::NoModifier, "\r", "12\r\n" },
        { "escape", Qt::Key_Escape, Qt::NoModifier, "", "12" },
    };
    for (const Case& c : cases) {
        TextUnits u = box(QStringLiteral("12"));
        u.moveEnd(false);
        const KeyOutcome out = u.key(c.key, c.mods, c.typed);
        EXPECT_EQ(u.text(), c.expect) << c.name;
        EXPECT_EQ(out.changed, u.text() != QStringLiteral("12")) << c.name;
    }
    // In a text font the keys are plain characters.
    TextUnits plain = box(QStringLiteral("ab"));
    plain.setFontName(QStringLiteral("DejaVu Sans"));
    plain.moveEnd(false);
    plain.key(Qt::Key_BracketLeft, Qt::NoModifier, QStringLiteral("["));
    EXPECT_EQ(plain.text(), QStringLiteral("ab["));
}

TEST(TextUnits, MarksTypedBeforeANoteStayBeforeIt)
{
    // A chord typed as "[", notes, "]": the invisible group marks must not drift behind the notes.
    TextUnits u = box(QStringLiteral("1"));
    u.moveEnd(false);
    u.key(Qt::Key_BracketLeft, Qt::NoModifier, QStringLiteral("["));
    u.key(Qt::Key_3, Qt::NoModifier, QStringLiteral("3"));
    u.key(Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    u.key(Qt::Key_BracketRight, Qt::NoModifier, QStringLiteral("]"));
    u.key(Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    EXPECT_EQ(u.text(), QStringLiteral("1q35w1"));
    // The same at the end of a line that is followed by another.
    TextUnits v = box(QStringLiteral("1\r\n2"));
    v.setSelection(1, 0);
    v.setSelText(QStringLiteral("z"));
    v.setSelText(QStringLiteral("3"));
    EXPECT_EQ(v.text(), QStringLiteral("1z3\r\n2"));
    // Backspace takes a waiting mark first.
    v.setSelection(2, 0);
    v.setSelText(QStringLiteral("x"));
    EXPECT_EQ(v.text(), QStringLiteral("1z3x\r\n2"));
    EXPECT_TRUE(v.backspace());
    EXPECT_EQ(v.text(), QStringLiteral("1z3\r\n2"));
}

TEST(TextUnits, BackspaceAndDelete)
{
    TextUnits u = box(QStringLiteral("z1z2"));
    EXPECT_FALSE(u.backspace()); // at the very start: nothing
    EXPECT_EQ(u.text(), QStringLiteral("z1z2"));
    EXPECT_TRUE(u.deleteForward());
    EXPECT_EQ(u.text(), QStringLiteral("z2"));
    u.moveEnd(false);
    EXPECT_FALSE(u.deleteForward()); // at the very end: nothing
    EXPECT_TRUE(u.backspace());
    EXPECT_EQ(u.text(), QString());
    // A line break is one unit.
    TextUnits v = box(QStringLiteral("1\r\n2"));
    v.setSelection(2, 0);
    EXPECT_TRUE(v.backspace());
    EXPECT_EQ(v.text(), QStringLiteral("12"));
}

TEST(TextUnits, SignGroupFoldsAwayUnlessTheCaretIsInside)
{
    const QString text = QStringLiteral("1") + kOpen + QStringLiteral("dk") + kClose + QStringLiteral("2");
    TextUnits u = box(text);
    // Units: 1, À, d, k, Á, 2. With the caret at the start the group takes no room.
    ASSERT_EQ(u.items().size(), 7u);
    for (int i = 2; i <= 5; ++i)
        EXPECT_EQ(u.items()[i].width, 0) << i;
    EXPECT_DOUBLE_EQ(u.items()[6].x, 10);
    // Moving into it spreads it out.
    u.setSelection(1, 0);
    u.moveRight(false);
    EXPECT_EQ(u.selStart(), 2);
    EXPECT_EQ(u.items()[3].width, 10);
    EXPECT_DOUBLE_EQ(u.items()[6].x, 50);
    // Past its end it folds again, and a selection to the left takes the group with its note.
    u.setSelection(6, 0);
    EXPECT_EQ(u.items()[3].width, 0);
    u.moveLeft(true);
    EXPECT_EQ(u.selText(), QString(kOpen) + QStringLiteral("dk") + kClose + QStringLiteral("2"));
    EXPECT_EQ(u.items()[3].width, 0);
}

TEST(TextUnits, AddAndCancelSigns)
{
    TextUnits u = box(QStringLiteral("12"));
    u.setSelection(1, 0);
    u.AddSplSign(QStringLiteral("d"), QString(kOpen), QString(kClose));
    EXPECT_EQ(u.text(), QString(kOpen) + QStringLiteral("d") + kClose + QStringLiteral("12"));
    // The caret stays after its note; a second sign joins the same group.
    EXPECT_EQ(u.items()[u.selStart()].text, QStringLiteral("1"));
    u.AddSplSign(QStringLiteral("k"), QString(kOpen), QString(kClose));
    EXPECT_EQ(u.text(), QString(kOpen) + QStringLiteral("dk") + kClose + QStringLiteral("12"));
    // Grace notes before, small notes after.
    TextUnits g = box(QStringLiteral("z12"));
    g.setSelection(1, 0);
    g.AddSplSign(QStringLiteral("3"), QStringLiteral("!"), QStringLiteral("@"));
    EXPECT_EQ(g.text(), QStringLiteral("!3@z12"));
    g.AddSplSign(QStringLiteral("4"), QStringLiteral("!"), QStringLiteral("@"));
    EXPECT_EQ(g.text(), QStringLiteral("!34@z12"));
    g.setSelection(3, 0);
    g.AddSplSign(QStringLiteral("5"), QStringLiteral("#"), QStringLiteral("$"));
    g.AddSplSign(QStringLiteral("6"), QStringLiteral("#"), QStringLiteral("$"));
    EXPECT_EQ(g.text(), QStringLiteral("!34@z1#56$2"));

    // Cancelling removes the sign and the groups it leaves empty.
    u.selectAll();
    u.CancelSplSign(QStringLiteral("dk"));
    EXPECT_EQ(u.text(), QStringLiteral("12"));
    TextUnits h = box(QStringLiteral("#$1") + kOpen + QStringLiteral("d") + kClose + QStringLiteral("2"));
    h.selectAll();
    h.CancelSplSign(QStringLiteral("d"));
    EXPECT_EQ(h.text(), QStringLiteral("12"));
}

TEST(TextUnits, GutterOnlyWithLineBreaks)
{
    TextUnits u = box(QStringLiteral("123"));
    EXPECT_EQ(u.gutterWidth(), 0);
    EXPECT_DOUBLE_EQ(u.items()[1].x, 0);
    u.moveEnd(false);
    u.key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    u.key(Qt::Key_4, Qt::NoModifier, QStringLiteral("4"));
    EXPECT_EQ(u.lineCount(), 2);
    EXPECT_EQ(u.gutterWidth(), 16); // "99" in the number font
    // Every unit starts right of the line numbers, the second line one line lower.
    EXPECT_DOUBLE_EQ(u.items()[1].x, 16);
    const TextItem& four = u.items().back();
    EXPECT_DOUBLE_EQ(four.x, 16);
    EXPECT_DOUBLE_EQ(four.y, 20);
    EXPECT_DOUBLE_EQ(u.lineTop(1), 20);
    EXPECT_TRUE(u.backspace());
    EXPECT_TRUE(u.backspace());
    EXPECT_EQ(u.gutterWidth(), 0);
    EXPECT_DOUBLE_EQ(u.items()[1].x, 0);
}

TEST(TextUnits, CaretMovesOverLines)
{
    TextUnits u = box(QStringLiteral("1234\r\n56\r\n712"));
    // Units: 1 2 3 4 | 5 6 | 7 1 2 (| are the line breaks, units 5 and 8).
    u.setSelection(3, 0);
    u.moveHome(false);
    EXPECT_EQ(u.selStart(), 0);
    u.moveEnd(true);
    EXPECT_EQ(u.selText(), QStringLiteral("1234"));
    u.setSelection(3, 0); // after "3", x = 30 + gutter
    u.moveDown(false);
    EXPECT_EQ(u.selStart(), 7); // end of "56"
    u.moveDown(false);
    EXPECT_EQ(u.selStart(), 10); // after "71"
    u.moveUp(false);
    EXPECT_EQ(u.selStart(), 7);
    u.moveHome(false);
    EXPECT_EQ(u.selStart(), 5);
    u.moveLeft(false);
    EXPECT_EQ(u.selStart(), 4);
    u.selectAll();
    EXPECT_EQ(u.selText(), u.text());
    // With a selection, Left and Right go to its ends.
    u.moveLeft(false);
    EXPECT_EQ(u.selStart(), 0);
    EXPECT_EQ(u.selLength(), 0);
}

TEST(TextUnits, PointerPicksTheNearestCaretPlace)
{
    TextUnits u = box(QStringLiteral("123\r\n45"));
    const double g = u.gutterWidth();
    EXPECT_EQ(u.unitAt(g + 4, 5), 0); // left half of "1"
    EXPECT_EQ(u.unitAt(g + 6, 5), 1); // right half of "1"
    EXPECT_EQ(u.unitAt(g + 200, 5), 3); // beyond the line's end
    EXPECT_EQ(u.unitAt(g + 16, 25), 6); // second line, right half of "4"
    EXPECT_EQ(u.unitAt(0, 25), 4); // at the line's start
    u.pointTo(g + 6, 5, false);
    u.pointTo(g + 200, 25, true);
    EXPECT_EQ(u.selText(), QStringLiteral("23\r\n45"));
}

TEST(TextUnits, ScrollingKeepsTheCaretInView)
{
    TextUnits u = box(QString(20, u'1'), 100, 20);
    u.moveEnd(false);
    // The last unit and room for one more fit inside the box.
    const TextItem& last = u.items().back();
    EXPECT_LE(last.x + 2 * last.width, 100);
    EXPECT_GT(last.x + last.width, 80);
    EXPECT_LT(u.offsetX(), 0);
    u.moveHome(false);
    EXPECT_EQ(u.offsetX(), 0);
    EXPECT_DOUBLE_EQ(u.items()[1].x, 0);
    // Vertically: the caret's line is pulled up into the box.
    TextUnits v = box(QStringLiteral("1\r\n2\r\n3"), 100, 30);
    v.moveDown(false);
    v.moveDown(false);
    const TextItem& three = v.items().back();
    EXPECT_LE(three.y + three.height, 30);
    EXPECT_GE(three.y, 0);
}

TEST(TextUnits, SectionStartsUpToTheCaret)
{
    TextUnits u = box(QStringLiteral("r1/2ty/r3/4"));
    u.setSelection(0, 0);
    EXPECT_EQ(u.GetCurFF(), 0);
    u.setSelection(1, 0);
    EXPECT_EQ(u.GetCurFF(), 1);
    u.moveEnd(false);
    EXPECT_EQ(u.GetCurFF(), 2);
}
