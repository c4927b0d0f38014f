#include "music/NoteWriter.h"
#include "music/Transpose.h"

#include <gtest/gtest.h>

using namespace tunola;

namespace {

constexpr auto Sharps = AccidentalPreference::Sharps;
constexpr auto Flats = AccidentalPreference::Flats;

QString rewrite(const QString& text, int semitones, int change = 0, AccidentalPreference p = Sharps)
{
    return ZhuanDiao(text, semitones, change, p).value_or(QStringLiteral("<out of range>"));
}

} // namespace

TEST(NoteToText, WritesOctaveValueAndAccidental)
{
    struct Case {
        int note, value;
        AccidentalPreference pref;
        const char16_t* text;
    } cases[] = {
        { 60, 8, Sharps, u"1" }, { 71, 8, Sharps, u"7" }, { 72, 8, Sharps, u"81" }, { 84, 4, Sharps, u"9z1" },
        { 95, 1, Sharps, u"9c7" }, { 36, 8, Sharps, u"(1" }, { 43, 4, Sharps, u"m5" },
        { 47, 2, Sharps, u",7" }, { 40, 1, Sharps, u".3" }, { 55, 8, Sharps, u"*5" },
        { 55, 4, Sharps, u"v5" }, { 50, 2, Sharps, u"b2" }, { 48, 1, Sharps, u"n1" },
        { 61, 8, Sharps, u"<1" }, { 61, 8, Flats, u">2" },
        // The underline code goes before an accidental so that the underlines join.
        { 61, 4, Flats, u"B>z2" }, { 78, 2, Sharps, u"N<8x4" }, { 46, 1, Flats, u"M>.7" },
        { -1, 8, Sharps, u"0" }, { -1, 4, Sharps, u"z0" }, { 35, 8, Sharps, u"o" }, { 96, 2, Sharps, u"xo" },
        { 64, 3, Sharps, u"3" }, // a value without a code of its own
    };
    for (const Case& c : cases) {
        NoteWriter w(c.pref);
        EXPECT_EQ(w.NoteToText(c.note, c.value), QString::fromUtf16(c.text)) << c.note << " " << c.value;
    }
}

TEST(NoteToText, RemembersAccidentalsUntilTheMemoryIsCleared)
{
    NoteWriter w;
    EXPECT_EQ(w.NoteToText(66, 8), QStringLiteral("<4"));
    EXPECT_EQ(w.NoteToText(66, 8), QStringLiteral("4")); // still in force
    EXPECT_EQ(w.NoteToText(65, 8), QStringLiteral("|4"));
    EXPECT_EQ(w.NoteToText(65, 8), QStringLiteral("4"));
    EXPECT_EQ(w.NoteToText(66, 4, QStringLiteral("T")), QStringLiteral("TB<z4"));
    w.clearMemory(); // a bar line
    EXPECT_EQ(w.NoteToText(66, 8), QStringLiteral("<4"));
}

TEST(ZhuanDiao, RewritesNotes)
{
    struct Case {
        const char16_t* in;
        int semitones, change;
        AccidentalPreference pref;
        const char16_t* out;
    } cases[] = {
        { u"7", 1, 0, Sharps, u"81" }, { u"4", 1, 0, Sharps, u"<4" }, { u"4", 1, 0, Flats, u">5" },
        { u"<4 4 |4/", 0, 0, Sharps, u"<4 4 |4/" }, // F sharp twice, then F natural
        { u"<4/4", 0, 0, Sharps, u"<4/4" }, // the bar line ends the sharp
        { u"z1 x2 c3", 2, 0, Sharps, u"z2 x3 M<c4" },
        { u"z5", 0, 1, Sharps, u"5" }, // an eighth becomes a quarter
        { u"5", 0, -1, Sharps, u"z5" }, { u"c5", 0, -1, Sharps, u"c5" }, { u"5", 0, 1, Sharps, u"5" },
        { u"v5 *6 b7 n1 m2 (3 ,4 .5", 12, 0, Sharps, u"z5 6 x7 c1 v2 *3 b4 n5" },
        { u"85 96", -12, 0, Sharps, u"5 86" }, { u"1 2 3", -1, 0, Sharps, u"*7 <1 <2" },
        { u"1 2 3", -1, 0, Flats, u"*7 >2 >3" },
        // Rests and silent notes keep their place and take the value change.
        { u"z0 o l Σ ←", 5, 1, Sharps, u"0 o l Σ ←" },
        // Marks travel with their note; bar lines, dots, dashes, chords and grace notes stay.
        { u"Zz1 V1; : q135w !z2@3/", 2, 0, Sharps, u"Zz2 V2; : q2<46w !z3@4/" },
        { u"<Z4", 0, 0, Sharps, u"Z<4" },
        { u"5y/1", 2, 0, Sharps, u"6y/2" }, // a section end stays before its bar line
        // The low octaves of older texts are read as what they mean and written the usual way.
        { u"%5 &5 +5 ^5 )5 =5", 0, 0, Sharps, u"*5 *5 *5 (5 (5 (5" },
        // Each line is a voice: a sharp in one does not hold in the next.
        { u"<4\r\n4", 0, 0, Sharps, u"<4\r\n4" },
        // An underline code before an accidental is written again only if the accidental is.
        { u"B<z4 B<z4", 1, 0, Sharps, u"z5 z5" }, { u"z4", 1, 0, Sharps, u"B<z4" },
        { u"Àz3Á5", 2, 0, Sharps, u"Àz3Á6" }, // signs above a note are not notes
    };
    for (const Case& c : cases) {
        const QString in = QString::fromUtf16(c.in);
        EXPECT_EQ(rewrite(in, c.semitones, c.change, c.pref), QString::fromUtf16(c.out))
            << in.toStdString() << " by " << c.semitones;
    }
}

TEST(ZhuanDiao, RefusesNotesLeavingTheRange)
{
    EXPECT_FALSE(ZhuanDiao(QStringLiteral("5 (1 3"), -1, 0, Sharps));
    EXPECT_FALSE(ZhuanDiao(QStringLiteral("9z7"), 1, 0, Sharps));
    EXPECT_TRUE(ZhuanDiao(QStringLiteral("9z7"), 0, 0, Sharps));
    EXPECT_EQ(*ZhuanDiao(QString(), 3, 0, Sharps), QString());
}

TEST(ZhuanDiao, MovesTheEntryState)
{
    EntryState entry;
    ASSERT_TRUE(ZhuanDiao(QStringLiteral("1 2 x3"), 12, 0, Sharps, &entry));
    EXPECT_EQ(entry.octave, 71); // an octave up, from the middle
    EXPECT_EQ(entry.value, 2); // the last value written
    entry = {};
    ASSERT_TRUE(ZhuanDiao(QStringLiteral("v5"), 2, 0, Sharps, &entry));
    EXPECT_EQ(entry.octave, 47); // the octave mark read
    entry = {};
    entry.octave = 83;
    ASSERT_TRUE(ZhuanDiao(QStringLiteral("1"), 12, 0, Sharps, &entry));
    EXPECT_EQ(entry.octave, 83); // already at the top
    entry = {};
    EXPECT_FALSE(ZhuanDiao(QStringLiteral("9z7 1"), 12, 0, Sharps, &entry));
    EXPECT_EQ(entry.octave, 59); // a refused rewrite changes nothing
}
