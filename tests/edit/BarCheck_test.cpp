/*
 * Checks barFillAt, which measures the beats written in the bar under the caret against the bar
 * length given by the time-signature code, and checks its over, full and known results.
 */
#include "edit/BarCheck.h"

#include <QList>
#include <gtest/gtest.h>

using namespace tunola;

TEST(BarFill, CountsTheBarUnderTheCaretInBeatsOfTheTimeSignature)
{
    struct Case {
        const char* name;
        QString text;
        int pos; // -1: the end of the text
        int jiepai; // (numerator - 1) x 10 + denominator index (0 halves, 1 quarters, 2 eighths)
        double filled;
        double length;
    };
    const QList<Case> cases = {
        { "a full bar of quarters", QStringLiteral("1 2 3 4/ 5 6"), 3, 31, 4, 4 },
        { "the bar after the bar line", QStringLiteral("1 2 3 4/ 5 6"), -1, 31, 2, 4 },
        { "just after a bar line: the new bar", QStringLiteral("1 2 3 4/"), -1, 31, 0, 4 },
        { "eighths, a dot and a dash", QStringLiteral("z1z2 5; z6 1 : /"), 2, 31, 5, 4 },
        { "eighth beats in 6/8", QStringLiteral("z1z2z3 z4z5z6/"), 0, 52, 6, 6 },
        { "a chord is one note", QStringLiteral("q135w 2 3/"), 0, 21, 3, 3 },
        { "the caret's own voice", QStringLiteral("1 2 3 4/\r\n5 6 7/"), 11, 31, 3, 4 },
        { "the written digits of older files", QStringLiteral("1 2 3/"), 0, 34, 3, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A negative pos stands for the end of the text. Worked example: 31 is (4 - 1) x 10 + 1,
        // four quarters, so the length is 4; caret 3 in "1 2 3 4/ 5 6" lies in the first bar of
        // four notes, so filled is 4.
        const BarFill f = barFillAt(c.text, c.pos < 0 ? int(c.text.size()) : c.pos, c.jiepai);
        ASSERT_TRUE(f.known);
        EXPECT_DOUBLE_EQ(f.filled, c.filled);
        EXPECT_DOUBLE_EQ(f.length, c.length);
    }
    EXPECT_TRUE(barFillAt(QStringLiteral("1 2 3 4 5/"), 0, 31).over());
    EXPECT_TRUE(barFillAt(QStringLiteral("1 2 3 4/"), 0, 31).full());
    EXPECT_FALSE(barFillAt(QStringLiteral("1 2"), 0, -1).known) << "no time signature, nothing to compare";
}
