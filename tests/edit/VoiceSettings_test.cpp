/*
 * Tests the spacing and line-settings helpers, which read and write the comma- and bar-separated
 * fields kept in a record's exp text and the code at the front of its bak tag. The pure helpers
 * run on records built by notation(); applySpacing and applyLineSettings then run on a fixture
 * document and are checked together with undo. LineSettingsModel is read from one record, edited
 * through setters that take a list of voice rows, and turned back into exp text, which the tests
 * parse again to check that it round-trips.
 */
#include "edit/LineSettings.h"
#include "edit/SpacingSettings.h"
#include "edit/UndoCommands.h"
#include "edit_fixture.h"

#include <gtest/gtest.h>

using namespace tunola;
using tunola::test::EditDocument;

namespace {

// Builds a bare notation record with no document, enough for the helpers that read only the
// record's fields.
Record notation(const QString& text, const QString& exp, const QString& bak = {})
{
    Record r;
    r.t = LayerNote;
    r.note = true;
    r.datap = text;
    r.exp = exp;
    r.bak = bak;
    return r;
}

// Three lines joined by CRLF, read as three voices by the line-settings model.
const QString kThree = QStringLiteral("1 2 3 /\r\n3 4 5 /\r\n5 6 7 /");

} // namespace

// Whole numbers such as -20 and 1000 are accepted, 1200 is refused, and so are text that is empty,
// a lone sign, a decimal or not a number.
TEST(Spacing, TypedValuesAndButtons)
{
    const struct {
        const char* typed;
        std::optional<int> value;
    } cases[] = {
        { "-20", -20 },
        { "1000", 1000 },
        { "1200", std::nullopt },
        { "-", std::nullopt },
        { "", std::nullopt },
        { "2.5", std::nullopt },
        { "x", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(spacingValue(QString::fromLatin1(c.typed)), c.value) << c.typed;
    EXPECT_EQ(stepSpacing(QStringLiteral("4"), 1), QStringLiteral("5"));
    // Text that is not a number counts as 0, so a step of -1 from "abc" gives "-1".
    EXPECT_EQ(stepSpacing(QStringLiteral("abc"), -1), QStringLiteral("-1"));
}

TEST(Spacing, FormReadAndWritten)
{
    // The gap list "5|" gives two values for three voices, with the missing one read as "0"; both
    // brace options are shown because the record is a notation line.
    const Record line = notation(kThree, QStringLiteral("0,1,2,,,5|,"), QStringLiteral("JLrest"));
    SpacingForm f = spacingForm(line);
    EXPECT_EQ(f.values, QStringList({ QStringLiteral("5"), QStringLiteral("0") }));
    EXPECT_EQ(f.braceStyle, 1);
    EXPECT_EQ(f.braceType, 2);
    EXPECT_TRUE(f.showStyle && f.showType);

    f.values = { QStringLiteral("-20"), QStringLiteral("7") };
    f.braceStyle = 0;
    f.braceType = 3;
    // The edited gaps are written joined by bars, and four empty fields follow the closing bar.
    EXPECT_EQ(spacingExp(line.exp, f), QStringLiteral("0,1,1,,,-20|7|,,,,"));
    // Only the leading code of the tag changes with the brace choices; the "rest" after it is
    // kept.
    EXPECT_EQ(spacingBak(line, f), QStringLiteral("JMrest"));
    // The space below the last voice, beyond the listed gaps, stays.
    EXPECT_EQ(spacingExp(QStringLiteral("0,,,,,1|2|30|,"), f), QStringLiteral("0,,1,,,-20|7|30|,,,,"));

    // Other records never get a brace code into their tag.
    Record picture;
    picture.t = LayerMore;
    picture.datap = QStringLiteral(">img3a.png");
    picture.bak = QStringLiteral("DQN");
    const SpacingForm p = spacingForm(picture);
    EXPECT_FALSE(p.showStyle || p.showType);
    EXPECT_EQ(spacingBak(picture, f), QStringLiteral("DQN"));
    // A notation line with an unrelated tag keeps it whole behind the code.
    EXPECT_EQ(spacingBak(notation(kThree, {}, QStringLiteral("XY")), f), QStringLiteral("JMXY"));

    EditDocument e;
    const int bh = e.add(LayerMore, 0, 0, 100, 100, QStringLiteral(">img3a.png"), 0, QStringLiteral("DQN"));
    ASSERT_TRUE(applySpacing(e.doc(), e.ctx(), bh, spacingForm(e.record(bh))).ok);
    // Applying a form to a picture record leaves its tag exactly as it was.
    EXPECT_EQ(e.record(bh).bak, QStringLiteral("DQN"));
}

TEST(LineSettings, VoicesReadEditedAndWritten)
{
    const Record line = notation(
        kThree, QStringLiteral("1,0,,,12||,,Sop\\Serif\\12\\TTShow\\1\\0|Alto|,0|0|0|,|WuXianPu|,,x,"));
    LineSettingsModel m = LineSettingsModel::fromRecord(line);
    ASSERT_EQ(m.voices.size(), 3u);
    EXPECT_EQ(m.voices[0].fontSize, QStringLiteral("12"));
    EXPECT_EQ(m.voices[1].displayKind(), QStringLiteral("WuXianPu"));
    // A voice with no display kind given reads as JianPu.
    EXPECT_EQ(m.voices[2].displayKind(), QStringLiteral("JianPu"));

    // Rows 1 and 3: bar lines apart; the third voice's size back to the record's own.
    m.setBarApart({ 0, 2 }, true);
    m.setFontSize({ 2 }, QString());
    m.setDisplay({ 0 }, QStringLiteral("ShuJianPu"));
    EXPECT_EQ(m.exp(),
        QStringLiteral("1,0,,,12|||,,Sop\\Serif\\12\\TTShow\\1\\0|Alto||,1|0|1|,ShuJianPu|WuXianPu||,"));
    // A clef chosen for a staff voice adds the list of clefs after the display kinds.
    LineSettingsModel clefs = m;
    clefs.setClef({ 1 }, QStringLiteral("bass"));
    EXPECT_TRUE(clefs.exp().endsWith(QStringLiteral(",ShuJianPu|WuXianPu||,|bass||,")));
    EXPECT_EQ(LineSettingsModel::fromRecord(notation(kThree, clefs.exp())).voices[1].clef, QStringLiteral("bass"));

    // A title of only a text reads with the defaults and stays as stored until a field changes.
    const auto tr = [](const QString& k) { return QStringLiteral("<") + k + u'>'; };
    EXPECT_EQ(
        titleSummary(m.voices[1].title, QStringLiteral("UI"), tr), QStringLiteral("Alto\\UI\\10\\<TTHide>"));
    EXPECT_EQ(titleSummary(m.voices[0].title, QStringLiteral("UI"), tr),
        QStringLiteral("Sop\\Serif\\12\\<TTShow>\\<Bold>"));
    m.setTitleField(
        { 1 }, QStringLiteral("UI"), [](LineTitle& t) { t.text = QStringLiteral("Alto, Tenor|1\\2"); });
    // The comma, bar and backslash typed into the title become their full-width forms, and the
    // missing fields are filled with the defaults shown in the summary.
    EXPECT_EQ(m.voices[1].title, QStringLiteral("Alto， Tenor｜1＼2\\UI\\10\\TTHide\\0\\0"));
    // The title text can no longer break the lists it lives in.
    EXPECT_EQ(LineSettingsModel::fromRecord(notation(kThree, m.exp())).voices[1].title, m.voices[1].title);
    // An empty first line adds no voice.
    EXPECT_EQ(voiceCount(QStringLiteral("\r\n1 2")), 1);
}

TEST(LineSettings, OkWritesTheSameExpToEverySelectedNotationLine)
{
    EditDocument e;
    const int a = e.add(LayerNote, 0, 1000, 5000, 1600, kThree);
    const int b = e.add(LayerNote, 0, 3000, 5000, 3600, QStringLiteral("1 2 /"));
    const int lyric = e.add(LayerWord, 0, 1700, 5000, 1900, QStringLiteral("la la"));
    e.setDraw(a);
    for (int bh : { a, lyric, b })
        e.ctx().selection.add(SelectionEntry::fromRecord(e.record(bh)));
    LineSettingsModel m = LineSettingsModel::fromRecord(e.record(a));
    m.setDisplay({ 1 }, QStringLiteral("WuXianPu"));
    ASSERT_TRUE(applyLineSettings(e.doc(), e.ctx(), m.exp()).ok);
    EXPECT_EQ(e.record(a).exp, m.exp());
    EXPECT_EQ(e.record(b).exp, m.exp());
    EXPECT_EQ(e.record(lyric).exp, QStringLiteral("0,"));
    EXPECT_TRUE(e.record(a).draw.isEmpty());
    // One undo brings back the old exp on every line the command changed.
    ASSERT_TRUE(undoCommand(e.doc(), e.ctx()).ok);
    EXPECT_EQ(e.record(b).exp, QStringLiteral("0,"));
}
