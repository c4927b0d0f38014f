/*
 * Tests the symbol palette and the sign library. paletteInsertion gives the text a button writes
 * for a selection and a note value, or null for buttons that are commands. paletteRemoval strips a
 * button's mark from selected text, and tupletRatioMark builds a mark from digits. parseSignLine
 * reads lines of the form "codes,kind,name". listSignGroups lists the group files in a folder, and
 * chooseSignGroup picks the first readable group from a start index and records the files it
 * skipped.
 */
#include "edit/SignLibrary.h"
#include "edit/SymbolPalette.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tunola;

TEST(SymbolPalette, ButtonsWriteTheirCharacters)
{
    const struct {
        int button;
        int value;
        const char* selected;
        const char* written;
    } cases[] = {
        { 3, 8, "", "/ " }, // a bar line and the space after it
        { 0, 8, "", "\" " },
        { 37, 4, "5", "5z↑" }, // the silent note after the selection, with the eighth's underline
        { 36, 2, "", "x←" },
        { 38, 8, "1", "1→" },
        { 18, 4, "", "B<" }, // a sharp carries the underline code of the value
        { 19, 8, "", ">" },
        { 8, 8, "3", "d" },
        { 81, 8, "", "Π" },
        { 89, 8, "", "a" },
        { 29, 8, "", "p" },
    };
    // Buttons 37 and 38 keep the selected text and write after it, while button 8 replaces the
    // selected "3" entirely.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(
            paletteInsertion(c.button, QString::fromUtf8(c.selected), c.value), QString::fromUtf8(c.written));
    }
    EXPECT_TRUE(paletteInsertion(39, QString(), 8).isNull()) << "the dynamics are commands, not characters";
    EXPECT_TRUE(paletteInsertion(88, QString(), 8).isNull());
    EXPECT_TRUE(paletteInsertion(30, QString(), 8).isNull()) << "the quaver line is an Insert command";
}

TEST(SymbolPalette, ARightClickRemovesTheButtonsMarkFromTheSelection)
{
    EXPECT_EQ(paletteRemoval(18, QStringLiteral("<1 2 <3 >4")), QStringLiteral("1 2 3 >4"));
    EXPECT_EQ(paletteRemoval(37, QStringLiteral("5z↑ 6")), QStringLiteral("5z 6"));
    EXPECT_EQ(paletteRemoval(85, QStringLiteral("\\1\\2")), QStringLiteral("12"));
    // Button 3 has no removal entry, so the text comes back unchanged.
    EXPECT_EQ(paletteRemoval(3, QStringLiteral("1/2")), QStringLiteral("1/2")) << "not in the removal table";
}

TEST(SymbolPalette, TupletRatioMark)
{
    // Only digits make a mark. "5a" and empty text give a null string.
    EXPECT_EQ(tupletRatioMark(QStringLiteral("6")), QStringLiteral("i║"));
    EXPECT_EQ(tupletRatioMark(QStringLiteral("12")), QStringLiteral("i┤┬"));
    EXPECT_TRUE(tupletRatioMark(QStringLiteral("5a")).isNull());
    EXPECT_TRUE(tupletRatioMark(QString()).isNull());
}

TEST(SignLibrary, LinesGroupsAndAnUnreadableFirstGroup)
{
    // The code field holds hexadecimal codes joined by '+': "41+42" gives "AB" and "6F22" gives
    // "漢". The second field is the kind, and line keeps the whole source line.
    const Sign above = parseSignLine(QStringLiteral("41+42,1,Accent above"));
    EXPECT_EQ(above.chars, QStringLiteral("AB"));
    EXPECT_EQ(above.kind, 1);
    EXPECT_EQ(above.line, QStringLiteral("41+42,1,Accent above"));
    EXPECT_EQ(signBrackets(1).open, QString(QChar(192)));
    EXPECT_EQ(signBrackets(3).close, QStringLiteral("$"));
    EXPECT_TRUE(parseSignLine(QStringLiteral("zz,0")).chars.isEmpty()) << "codes that are not hexadecimal";
    EXPECT_EQ(parseSignLine(QStringLiteral("6F22,0")).chars, QStringLiteral("漢"));

    QTemporaryDir dir;
    // The first group cannot be read (its file is a link to nothing); the second can.
    ASSERT_TRUE(
        QFile::link(dir.filePath(QStringLiteral("gone.txt")), dir.filePath(QStringLiteral("1_Bad.ini"))));
    // The second group holds two signs with an empty line between them. The third file has no '_'
    // in its name, so its key falls back to "unknow".
    QFile good(dir.filePath(QStringLiteral("2_Cap_Dynamics.ini")));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write("41,0,first\n\n42+43,2,second\n");
    good.close();
    QFile plain(dir.filePath(QStringLiteral("3.ini")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    const QList<SignGroup> groups = listSignGroups(dir.path());
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].key, QStringLiteral("Bad"));
    EXPECT_EQ(groups[1].key, QStringLiteral("Cap_Dynamics")) << "the key is everything after the first _";
    EXPECT_EQ(groups[2].key, QStringLiteral("unknow"));

    // Reading starts at index 0. That group cannot be read, so it goes into skipped, and index 1
    // is chosen instead.
    const ChosenGroup chosen = chooseSignGroup(groups, 0);
    EXPECT_EQ(chosen.index, 1);
    EXPECT_EQ(chosen.skipped, QStringList { QStringLiteral("1_Bad.ini") });
    ASSERT_EQ(chosen.read.signs.size(), 2) << "empty lines make no buttons";
    EXPECT_EQ(chosen.read.signs[1].chars, QStringLiteral("BC"));
    EXPECT_EQ(chosen.read.signs[1].kind, 2);

    QFile::remove(good.fileName());
    QFile::remove(plain.fileName());
    // Only the unreadable group is left, so the search skips it once and returns index -1.
    const ChosenGroup none = chooseSignGroup(listSignGroups(dir.path()), 0);
    EXPECT_EQ(none.index, -1) << "no readable group ends the search instead of trying again";
    EXPECT_EQ(none.skipped.size(), 1);
}
