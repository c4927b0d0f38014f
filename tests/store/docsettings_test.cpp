/*
 * Checks the number helpers and DocSettings' text encodings: half-to-even rounding, compact real
 * formatting, strict number parsing, and how settings are written to and read from the
 * '|'-separated sign text and the ';'-separated ver text. Items missing from a short or empty sign
 * read as defaults, only some ver items are read, and the frame is derived from the page size on
 * each read.
 */
#include "store/DocSettings.h"
#include "store/Numbers.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tunola;

TEST(Numbers, RoundHalfEvenAndFormatting)
{
    // Ties go to the even neighbour (2.5 to 2, 3.5 to 4, -2.5 to -2), and 1e12, beyond int range,
    // saturates to INT32_MAX.
    const std::pair<double, int> rounding[] = { { 2.5, 2 }, { 3.5, 4 }, { -2.5, -2 }, { 0.5, 0 }, { 1.5, 2 },
        { 2.4999, 2 }, { -3.5, -4 }, { 1e12, INT32_MAX } };
    for (auto [v, want] : rounding)
        EXPECT_EQ(roundHalfEven(v), want) << v;

    // Reals print without exponent or trailing zeros; 1234567.8f shows as 1234568 and -0.0 prints
    // as "0".
    const std::pair<float, const char*> reals[]
        = { { 16839.9f, "16839.9" }, { 11907, "11907" }, { 0.1f, "0.1" }, { -3000, "-3000" }, { -0.0f, "0" },
              { 1234567.8f, "1234568" }, { 1e8f, "100000000" }, { 0.000123f, "0.000123" }, { 2.5f, "2.5" } };
    for (auto [v, want] : reals)
        EXPECT_EQ(formatReal(v), QString::fromLatin1(want)) << want;

    EXPECT_EQ(parseNumber(QStringLiteral(" 12.5 ")), 12.5);
    EXPECT_EQ(parseNumber(QStringLiteral("-1e3")), -1000);
    // Rejected: empty text, letters, a decimal comma, inf and nan, hex and a doubled sign.
    for (const char* bad : { "", "abc", "1,5", "inf", "nan", "0x10", "--1" })
        EXPECT_FALSE(parseNumber(QString::fromLatin1(bad))) << bad;
    // Whole numbers take a shorter way than fractions; both must read as the general conversion.
    for (const char* text : { "0", "-0", "7", "007", "-42", "1300", " 16839 ", "999999999999999",
             "9999999999999999", "-123456789012345", "12.", ".5", "1e2", "+3" }) {
        bool ok = false;
        const double want = QString::fromLatin1(text).toDouble(&ok);
        ASSERT_TRUE(ok) << text;
        const auto got = parseNumber(QString::fromLatin1(text));
        ASSERT_TRUE(got) << text;
        EXPECT_EQ(*got, want) << text;
        EXPECT_EQ(std::signbit(*got), std::signbit(want)) << text;
    }
    // A lone or trailing sign, an inner space and a non-ASCII digit are all refused.
    for (const char* bad : { "-", "1-", "12 3", "\u0661" })
        EXPECT_FALSE(parseNumber(QString::fromUtf8(bad))) << bad;
    // parseWhole takes "10.5" to 10 and refuses 3000000000, which does not fit an int.
    EXPECT_EQ(parseWhole(QStringLiteral("10.5")), 10);
    EXPECT_FALSE(parseWhole(QStringLiteral("3000000000")));
}

TEST(DocSettings, ShortOrEmptySignReadsDefaults)
{
    const DocSettings defaults;
    // Empty, too-short and partly filled sign texts; only wsAutoAlign follows the text (item 0 is
    // "1" whenever it is non-empty), and the font name comes from the last fromHeader argument.
    for (const QString& sign : { QString(), QStringLiteral("1|"), QStringLiteral("1|2|1") }) {
        SCOPED_TRACE(sign.toStdString());
        const DocSettings s = DocSettings::fromHeader(sign, QString(), 11907, 16840, QStringLiteral("Sys"));
        EXPECT_EQ(s.wsAutoAlign, !sign.isEmpty());
        EXPECT_TRUE(s.autoBraces);
        EXPECT_EQ(s.ctlNoteSpa, 3);
        EXPECT_EQ(s.ctlPointSpa, 1);
        EXPECT_EQ(s.ppRadius, 30);
        EXPECT_EQ(s.legLine2Note2, 10);
        EXPECT_EQ(s.ppType, 1);
        EXPECT_FLOAT_EQ(s.ctlLeftCt, 0.1f);
        EXPECT_EQ(s.barNumText, QStringLiteral("%BN%"));
        EXPECT_EQ(s.bnFontName, QStringLiteral("Sys"));
        EXPECT_EQ(s.bnFontSize, 8);
        EXPECT_EQ(s.barLineTop, 35);
        EXPECT_EQ(s.barLineBottom, 80);
        EXPECT_EQ(s.firstPageNumber, 1);
        EXPECT_TRUE(s.half2Flat);
        EXPECT_FALSE(s.locked);
        EXPECT_TRUE(s.arc2Flat);
        EXPECT_DOUBLE_EQ(s.chordSetting, 0.5);
    }
    // The default settings written by SaveOpt read back as themselves.
    DocSettings written;
    written.bnFontName = QStringLiteral("Serif");
    // The full sign text has 42 separators; reading it back and writing again must reproduce it
    // exactly.
    EXPECT_EQ(written.signText().count(u'|'), 42);
    const DocSettings back = DocSettings::fromHeader(written.signText(), written.verText(), 11907, 16840);
    EXPECT_EQ(back.signText(), written.signText());
}

TEST(DocSettings, ItemEncodings)
{
    DocSettings s;
    s.wsAutoAlign = true;
    s.autoBraces = false;
    s.locked = true;
    s.ctlPointSpa = 2.5f;
    s.ppType = -1;
    s.note8Width = 120.5f;
    s.ctlRightCt = 0.25f;
    s.bnHideTxt = QStringLiteral("3,4");
    s.half2Flat = false;
    s.evenOddPage = 1;
    const QStringList items = s.signText().split(u'|');
    EXPECT_EQ(items[0], QStringLiteral("1"));
    // autoBraces false is written as "1" because the item is stored inverted.
    EXPECT_EQ(items[3], QStringLiteral("1")) << "AutoBraces is stored inverted";
    EXPECT_EQ(items[5], QStringLiteral("1")) << "a settings save keeps the lock";
    EXPECT_EQ(items[7], QStringLiteral("1"));
    EXPECT_EQ(items[10], QStringLiteral("2.5"));
    EXPECT_EQ(items[19], QStringLiteral("-1"));
    EXPECT_EQ(items[21], QStringLiteral("120.5"));
    EXPECT_EQ(items[26], QStringLiteral("0.25"));
    EXPECT_EQ(items[32], QStringLiteral("3,4"));
    EXPECT_EQ(items[40], QStringLiteral("False"));

    DocSettings r;
    r.readSign(s.signText());
    EXPECT_FALSE(r.autoBraces);
    EXPECT_TRUE(r.locked);
    // ctlPointSpa 2.5 is written as "2.5" but read back whole, half to even, giving 2.
    EXPECT_EQ(r.ctlPointSpa, 2) << "written as a real, read back whole (half to even)";
    EXPECT_EQ(r.ppType, -1);
    EXPECT_FLOAT_EQ(r.note8Width, 120.5f);
    EXPECT_FALSE(r.half2Flat);
    EXPECT_EQ(r.evenOddPage, 1);

    // Item 1 counts only when it is a piece of "0123456789"; item 5 locks only with "1".
    const std::pair<const char*, int> spacing[]
        = { { "0|7|", 7 }, { "0|345|", 345 }, { "0|10|", 0 }, { "0|x|", 0 } };
    for (auto [sign, want] : spacing) {
        r.readSign(QString::fromLatin1(sign));
        EXPECT_EQ(r.braceSpacing, want) << sign;
    }
    // Item 5 of "-1" does not lock; only "1" does.
    r.readSign(QStringLiteral("0|0|0|0|0|-1|"));
    EXPECT_FALSE(r.locked);
}

TEST(DocSettings, VerAndFrame)
{
    // Only item 6 of ver is read; the frame comes from the page every time.
    const DocSettings s = DocSettings::fromHeader(
        QString(), QStringLiteral("6.2;False;1;2;3;4;False;9;0.9;"), 11907, 16839.9f);
    // version comes from ver item 0, arc2Flat from its "False" item; showFrame is true although
    // the ver text says False.
    EXPECT_EQ(s.version, QStringLiteral("6.2"));
    EXPECT_FALSE(s.arc2Flat);
    EXPECT_TRUE(s.showFrame);
    // The frame is 10 % and 90 % of the page: 11907 × 0.1 = 1190.7 → 1191 and 16839.9 × 0.05 =
    // 841.995 → 842 on the other axis.
    EXPECT_EQ(s.frameLeft, 1191); // 1190.7
    EXPECT_EQ(s.frameTop, 842); // 841.995
    EXPECT_EQ(s.frameRight, 10716); // 10716.3
    EXPECT_EQ(s.frameBottom, 15998); // 15997.9
    EXPECT_EQ(s.arc2FlatTxt, 900);
    // Margins are frame edges over 56.7 twips per mm: 1191 / 56.7 ≈ 21.005 → 21, and 11907 − 10716
    // = 1191 gives 21 on the right as well.
    EXPECT_EQ(s.leftMarginMm, 21);
    EXPECT_EQ(s.rightMarginMm, 21);
    EXPECT_EQ(s.verText(), QStringLiteral("6.2;True;1191;842;10716;15998;False;900;0.5;"));

    DocSettings m = s;
    m.leftMarginMm = 15;
    m.rightMarginMm = 25;
    // 15 mm × 56.7 = 850.5 rounds half to even to 850; 25 mm × 56.7 = 1417.5, and 11907 − 1417.5 =
    // 10489.5 rounds to 10490.
    m.applyMargins(11907);
    EXPECT_EQ(m.frameLeft, 850); // 850.5 -> 850
    EXPECT_EQ(m.frameRight, 10490); // 11907 - 1417.5 = 10489.5 -> 10490

    // verVersion reads the first item as a number and yields nothing for empty or non-numeric
    // text.
    EXPECT_EQ(verVersion(QStringLiteral("4.0;")), 4.0);
    EXPECT_FALSE(verVersion(QString()));
    EXPECT_FALSE(verVersion(QStringLiteral("x;")));
    EXPECT_EQ(splitItems(QStringLiteral("a,b,"), u',', 3).size(), 6);
}
