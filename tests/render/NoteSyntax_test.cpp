/*
 * Tests the note-syntax helpers: which characters count as notes and bar lines, how much room each
 * bar line takes, how JSXGDYFenJie splits a combined duration mark into codes, the set-membership
 * helpers, the parsing of a record's exp string, and the removal of internal characters. Each
 * check compares a helper's answer with values written out in the test. One test walks every
 * 16-bit code unit to prove that the character tests and the character lists never disagree.
 */
#include "render/NoteSyntax.h"

#include <gtest/gtest.h>

using namespace tunola::syntax;

TEST(NoteSyntax, NoteCharacters)
{
    // Every character of this string must be accepted. The second loop lists characters that must
    // be rejected, among them 8 and 9, which JSXGDYFenJie treats as marks.
    const QString notes = QStringLiteral("12345670:ol←↑→┌Σν");
    for (QChar c : notes)
        EXPECT_TRUE(isNoteChar(c)) << QString(c).toStdString();
    for (QChar c : QStringLiteral("89zxq/w#T;"))
        EXPECT_FALSE(isNoteChar(c)) << QString(c).toStdString();
}

// The tests of note and bar-line characters are written out apart from the strings that list them:
// every character of the plane must get the same answer from both.
TEST(NoteSyntax, CharacterTestsAgreeWithTheirLists)
{
    // Walks all 65536 code units. ASSERT stops at the first disagreement, and the streamed number
    // tells which unit it was.
    for (int u = 0; u <= 0xFFFF; ++u) {
        const QChar c(static_cast<char16_t>(u));
        ASSERT_EQ(isNoteChar(c), noteChars().contains(c)) << u;
        ASSERT_EQ(isBarLine(c), barLineChars().contains(c)) << u;
    }
}

TEST(NoteSyntax, BarLinesAndTheirRoom)
{
    // The four code points 0xA1 to 0xA4 are added as QChar values beside the literal bar-line
    // characters.
    QString bars = QStringLiteral("\"?{/€[]μ") + QChar(0xA1) + QChar(0xA2) + QChar(0xA3) + QChar(0xA4);
    for (QChar c : bars)
        EXPECT_TRUE(isBarLine(c)) << int(c.unicode());
    EXPECT_FALSE(isBarLine(u'|')); // natural sign, not a bar line
    struct Case {
        QChar c;
        int px;
    } cases[] = { { u'/', 4 }, { u'μ', 4 }, { u'{', 4 }, { u'"', 6 }, { u'[', 10 }, { u']', 10 },
        { u'?', 14 }, { QChar(0xA1), 10 }, { QChar(0xA4), 10 }, { u'€', 0 }, { u'1', 0 } };
    // '€' is a bar line yet takes 0 px, and '1' is not a bar line and also gets 0, so a width of 0
    // alone does not tell the two apart.
    for (const Case& c : cases)
        EXPECT_EQ(barLineWidthPx(c.c), c.px) << int(c.c.unicode());
}

TEST(NoteSyntax, CombinedDurationMarksSplitIntoCodes)
{
    struct Case {
        QChar c;
        QString codes; // appended with append flag -1
        // The octave that JSXGDYFenJie returns: 'v', 'b' and 'n' give 1, 'm', ',' and '.' give 2,
        // '8' gives -1 and '9' gives -2.
        int octave;
        double value;
    } cases[] = {
        { u'z', "z", 0, 4 },
        { u'x', "x", 0, 2 },
        { u'c', "c", 0, 1 },
        { u'v', "z*", 1, 4 },
        { u'b', "x*", 1, 2 },
        { u'n', "c*", 1, 1 },
        { u'm', "z(", 2, 4 },
        { u',', "x(", 2, 2 },
        { u'.', "c(", 2, 1 },
        { u'8', "8", -1, 8 },
        { u'9', "9", -2, 8 },
        { u'*', "*", 1, 8 },
        { u'(', "(", 2, 8 },
    };
    // For example 'v' must append "z*", return octave 1 and set value to 4.
    for (const Case& c : cases) {
        QString group;
        // 99 is a value that no case expects, so every checked value must have come from the call.
        double value = 99;
        EXPECT_EQ(JSXGDYFenJie(c.c, group, value, -1), c.octave) << int(c.c.unicode());
        EXPECT_EQ(group, c.codes) << int(c.c.unicode());
        EXPECT_EQ(value, c.value) << int(c.c.unicode());
    }
    // Without the append flag only the octave code is written.
    QString group;
    double value = 8;
    // With flag 0, 'v' writes only its octave code "*", where flag -1 gives "z*".
    JSXGDYFenJie(u'v', group, value, 0);
    EXPECT_EQ(group, "*");
    // Other characters change nothing.
    group = "abc";
    value = 6;
    // A plain note returns octave 0 and leaves the group text and the value as they were.
    EXPECT_EQ(JSXGDYFenJie(u'1', group, value, -1), 0);
    EXPECT_EQ(group, "abc");
    EXPECT_EQ(value, 6);
}

TEST(NoteSyntax, SetMembership)
{
    EXPECT_TRUE(isyinfu(u'3', noteChars()));
    EXPECT_FALSE(isyinfu(u'9', noteChars()));
    // isyinfu2 gives a 1-based position and 0 when the character is absent. '1' is first, and 'ν'
    // is last, so its position equals the list size.
    EXPECT_EQ(isyinfu2(u'1', noteChars()), 1);
    EXPECT_EQ(isyinfu2(u'ν', noteChars()), int(noteChars().size()));
    EXPECT_EQ(isyinfu2(u'Q', noteChars()), 0);
    EXPECT_TRUE(isyinfu(u'"', notationChars()));
    EXPECT_TRUE(isyinfu(u'╔', notationChars()));
    // The box characters map to digits, from '├' as 0 up to '╔' as 9.
    EXPECT_EQ(boxDigitValue(u'├'), 0);
    EXPECT_EQ(boxDigitValue(u'╔'), 9);
}

TEST(NoteSyntax, ExpDefaultsAndSubFields)
{
    // An empty exp yields the defaults. Per-index accessors fall back to the given default font
    // size and an empty kind, whatever the index.
    NoteExp empty = parseNoteExp(QString());
    EXPECT_FALSE(empty.equalBars);
    EXPECT_TRUE(empty.counted);
    EXPECT_EQ(empty.bracketKind, 1);
    EXPECT_TRUE(empty.sectionLabels.isEmpty());
    EXPECT_EQ(empty.fontSize(0, 16), 16);
    EXPECT_EQ(empty.fontSize(3, 16), 16);
    EXPECT_EQ(empty.kind(0), "");

    // A 0 in the second comma field makes the record uncounted.
    EXPECT_FALSE(parseNoteExp("0,0").counted);

    // There are nine comma fields. ';' splits the section labels, so "1.<|>0" stays whole. '|'
    // splits the per-voice sub-fields, so "14|18" gives sizes 14 and 18, "|1" leaves voice 0
    // attached and detaches voice 1, and the last field sets voices 1 and 2.
    NoteExp e = parseNoteExp("1,1,2,1.<|>0;2.,14|18,5|0,T\\Arial,|1,|WuXianPu|ShuJianPu");
    EXPECT_TRUE(e.equalBars);
    EXPECT_EQ(e.bracketKind, 2);
    EXPECT_EQ(e.sectionLabels, QStringList({ "1.<|>0", "2." }));
    EXPECT_EQ(e.fontSize(0, 16), 14);
    EXPECT_EQ(e.fontSize(1, 16), 18);
    EXPECT_EQ(e.extraSpacePx(0), 5);
    EXPECT_EQ(e.title(0), "T\\Arial");
    EXPECT_FALSE(e.barLineDetached(0));
    EXPECT_TRUE(e.barLineDetached(1));
    EXPECT_FALSE(e.isStaff(0));
    EXPECT_TRUE(e.isStaff(1));
    EXPECT_TRUE(e.isRotated(2));
}

TEST(NoteSyntax, BarsCountedReadsTheSameFieldAsTheFullParse)
{
    // Edge forms such as spaces, a leading comma, "00", empty fields and a trailing comma must all
    // give barsCounted the same answer as the full parse.
    for (const char* exp : { "", "0", "0,", "0,0", "1,0,2", "0,1", "0,00", "0, 0", ",0", ",", "0,,0", "0,0,",
             "x,0|1", "1,1,2,1.<|>0;2.,14|18" }) {
        EXPECT_EQ(barsCounted(QString::fromUtf8(exp)), parseNoteExp(QString::fromUtf8(exp)).counted) << exp;
    }
}

TEST(NoteSyntax, InternalCharactersCannotComeFromOutside)
{
    // kLineEnd and kCountedBar are internal characters. stripInternal removes both and leaves
    // "12".
    QString t = QStringLiteral("1") + QChar(kLineEnd) + "2" + QChar(kCountedBar);
    EXPECT_EQ(stripInternal(t), "12");
    // splitVoices cuts the text at CRLF, giving one voice per line.
    EXPECT_EQ(splitVoices("1 2\r\n3 4"), QStringList({ "1 2", "3 4" }));
}
