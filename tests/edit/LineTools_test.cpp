/*
 * Checks the LineTools text transforms on notation strings. lines and clines add and remove slur
 * and ending marks around the notes of a selected text, and lines3 and clines3 handle the nesting
 * tuplet level. BHYY and BHxian group small notes and chords. setCFF and placeSectionLabel edit
 * the label list inside a comma-separated settings string, and timeSignatureGlyphs maps a time
 * signature to glyphs. Each expectation pairs an input text with the exact text it must become.
 */
#include "edit/LineTools.h"

#include <QList>
#include <gtest/gtest.h>

using namespace tunola;

namespace {
// A named input and expected output, so SCOPED_TRACE reports which case failed.
struct Case {
    const char* name;
    QString in;
    QString out;
};
} // namespace

TEST(LineTools, SlursWrapTheSelectedNotes)
{
    // Passed to lines as its mark set, where literal sets such as "ZXCC" go further down.
    const QString zxcv = QString::fromUtf16(kFirstSlur);
    const QList<Case> cases = {
        { "three notes", QStringLiteral("123"), QStringLiteral("Z1X2V3") },
        { "durations and octaves stay before their note", QStringLiteral("z1z28 3"),
            QStringLiteral("zZ1zX28C V3") },
        { "a single note gets only the last mark", QStringLiteral("5"), QStringLiteral("V5") },
        { "an old slur is replaced, not nested", QStringLiteral("Z1X2V3 4"), QStringLiteral("Z1X2X3C V4") },
        { "a closing V before the first note stays", QStringLiteral("V1 2"), QStringLiteral("VZ1C V2") },
        { "an opening Z before the first note goes", QStringLiteral("Z1 2"), QStringLiteral("Z1C V2") },
        { "a sharp is attached: the slur starts at the note", QStringLiteral("<12"),
            QStringLiteral("<Z1V2") },
        { "a dot before the last note takes the third mark", QStringLiteral("12;3"),
            QStringLiteral("Z1X2C;V3") },
        { "nothing selected", QString(), QString() },
        { "no notes: the text stays", QStringLiteral("zx"), QStringLiteral("zx") },
        { "Chinese text around is copied", QStringLiteral("歌1 2"), QStringLiteral("歌Z1C V2") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lines(c.in, zxcv), c.out);
        // Applying lines to its own output must give that output again: an existing slur is
        // replaced, never wrapped twice.
        EXPECT_EQ(lines(lines(c.in, zxcv), zxcv), c.out) << "applying twice gives the same text";
    }
    // Open-ended halves and the second connection.
    EXPECT_EQ(lines(QStringLiteral("123"), QStringLiteral("ZXCC")), QStringLiteral("Z1X2C3"));
    EXPECT_EQ(lines(QStringLiteral("123"), QStringLiteral("XXCV")), QStringLiteral("X1X2V3"));
    EXPECT_EQ(lines(QStringLiteral("R12"), QString::fromUtf16(kSecondSlur)), QStringLiteral("RQ1R2"));
    // clines removes only the given set's marks: Z, X and V go, the Q and R around 4 and 5 stay.
    EXPECT_EQ(clines(QStringLiteral("Z1X2V3Q4R5"), zxcv), QStringLiteral("123Q4R5"));
}

TEST(LineTools, EndingBracketsCarryTheirLabelGlyph)
{
    // The third argument is a label glyph written right after the opening mark: "123" with "`"
    // gives "r`1t2y3".
    EXPECT_EQ(
        lines(QStringLiteral("123"), endingMarksComplete(), QStringLiteral("`")), QStringLiteral("r`1t2y3"));
    EXPECT_EQ(lines(QStringLiteral("r`1t2y3"), endingMarksComplete(), QStringLiteral("~")),
        QStringLiteral("r~1t2y3"))
        << "a second ending over the first replaces its marks and glyph";
    EXPECT_EQ(
        lines(QStringLiteral("123"), endingMarksLeft(), QStringLiteral("U")), QStringLiteral("rU1t2t3"));
    // With "ttuy", the y already before the first note stays and the new marks follow: "yt1y2".
    EXPECT_EQ(lines(QStringLiteral("y12"), QStringLiteral("ttuy")), QStringLiteral("yt1y2"))
        << "the right half keeps the end of the bracket before it";
    // clines strips both the ending marks and the label glyph.
    EXPECT_EQ(clines(QStringLiteral("r`1t2y3"), endingMarksComplete()), QStringLiteral("123"));
}

TEST(LineTools, TupletsNestAboveSlursAndSmallNotes)
{
    const QList<Case> cases = {
        { "plain notes: first level", QStringLiteral("123"), QStringLiteral("T1X2V3") },
        { "over a slur: second level", QStringLiteral("Z1X2V3"), QStringLiteral("Zθ1XW2VR3") },
        { "over an ornament: second level", QStringLiteral("d12"), QStringLiteral("dθ1R2") },
        { "a single note gets the opening mark", QStringLiteral("5"), QStringLiteral("T5") },
        { "over a tuplet: nested", QStringLiteral("T1X2V3"), QStringLiteral("Tθ1XW2VR3") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // lines3 picks the level from what is already there: plain notes get T, X, V; over a slur,
        // an ornament or a tuplet the second-level marks follow the existing ones, so "Z1X2V3"
        // becomes "Zθ1XW2VR3".
        EXPECT_EQ(lines3(c.in), c.out);
    }
    // clines3 removes both levels, the lone "T" before 4 included.
    EXPECT_EQ(clines3(QStringLiteral("Zθ1XW2VR3T4")), QStringLiteral("1234"));
}

TEST(LineTools, SmallNoteGroupsAndChords)
{
    // With true, BHYY wraps the notes in the first two characters of the mark string; with false
    // it deletes that pair again.
    EXPECT_EQ(BHYY(QStringLiteral("z5z6"), true, QStringLiteral("!@#$")), QStringLiteral("!z5z6@"));
    // A group written with the other pair is swapped for the new pair rather than nested.
    EXPECT_EQ(BHYY(QStringLiteral("#5 6$"), true, QStringLiteral("!@#$")), QStringLiteral("!5 6@"))
        << "before-groups replace after-groups";
    EXPECT_EQ(BHYY(QStringLiteral("5 6zx"), true, QStringLiteral("#$!@")), QStringLiteral("#5 6$zx"))
        << "the group closes after its last note, not after trailing marks";
    EXPECT_EQ(BHYY(QStringLiteral("!56@"), false, QStringLiteral("!@")), QStringLiteral("56"));
    EXPECT_EQ(BHYY(QStringLiteral("zx"), true, QStringLiteral("!@#$")), QStringLiteral("zx")) << "no notes";
    // BHxian puts q before the first note and w after the last; false removes every q…w pair in
    // the text.
    EXPECT_EQ(BHxian(QStringLiteral("135"), true), QStringLiteral("q135w"));
    EXPECT_EQ(BHxian(QStringLiteral("q135w 2 q46w"), false), QStringLiteral("135 2 46"));
}

TEST(LineTools, RemovingAnEndingLabelMovesTheLaterOnesDown)
{
    // Two brackets labelled "1." and "2."; the first goes, "2." becomes the first label.
    const QString exp = QStringLiteral("0,1,1,A;B;;,16|16,,");
    // Removing the bracket at caret 1 drops "A"; "B" moves to the front and the list is padded to
    // 21 entries, 20 semicolons, while the other comma items stay, "16|16" among them.
    const QString after = setCFF(exp, 1);
    const QStringList items = after.split(u',');
    ASSERT_EQ(items.size(), 7) << "the other items are kept";
    EXPECT_EQ(items[4], QStringLiteral("16|16"));
    EXPECT_TRUE(items[3].startsWith(QStringLiteral("B;;"))) << items[3].toStdString();
    EXPECT_EQ(items[3].count(u';'), 20);
    // Carets 0 and 40 find no bracket, so the first two labels stay "A;B".
    EXPECT_EQ(setCFF(exp, 0).split(u',')[3].section(u';', 0, 1), QStringLiteral("A;B"))
        << "no bracket at the caret: nothing removed";
    EXPECT_EQ(setCFF(exp, 40).split(u',')[3].section(u';', 0, 1), QStringLiteral("A;B"));
}

TEST(LineTools, ANewEndingLabelKeepsTheLaterLabelsWithTheirBrackets)
{
    const QString exp = QStringLiteral("0,1,1,A;B,16");
    const QStringList labels
        = placeSectionLabel(exp, 1, QStringLiteral("x;y"), true).split(u',')[3].split(u';');
    ASSERT_EQ(labels.size(), 21);
    EXPECT_EQ(labels[0], QStringLiteral("A"));
    EXPECT_EQ(labels[1], QStringLiteral("x<&fh>y"));
    EXPECT_EQ(labels[2], QStringLiteral("B"));
    // With false the label at index 1 is overwritten instead, and the fifth comma item "16" is
    // untouched.
    EXPECT_EQ(placeSectionLabel(exp, 1, QStringLiteral("C"), false).split(u',')[3].section(u';', 0, 2),
        QStringLiteral("A;C;"))
        << "a bracket written again over itself keeps its place";
    EXPECT_EQ(placeSectionLabel(exp, 1, QStringLiteral("C"), false).split(u',')[4], QStringLiteral("16"));
}

TEST(LineTools, TimeSignatureGlyphs)
{
    EXPECT_EQ(timeSignatureGlyphs(3, 8), QStringLiteral("ΙΔ"));
    EXPECT_EQ(timeSignatureGlyphs(12, 16), QStringLiteral("ΩΕ"));
    EXPECT_EQ(timeSignatureGlyphs(1, 2), QStringLiteral("ΖΑ"));
    // 13/4 and 4/3 both yield an empty string rather than partial glyphs.
    EXPECT_TRUE(timeSignatureGlyphs(13, 4).isEmpty());
    EXPECT_TRUE(timeSignatureGlyphs(4, 3).isEmpty());
}
