#include "music/GetDiao.h"
#include "render/TimeWalk.h"

#include <gtest/gtest.h>

using namespace tunola;

namespace {

struct Read {
    DiaoResult result;
    TieState tie;
};

Read read(const QString& cell, AccidentalTable& table, int key = 0, TieState tie = TieState::None)
{
    DiaoResult r = GetDiao(cell, table, key, tie);
    return { r, tie };
}

} // namespace

TEST(GetDiao, ReadsOneCell)
{
    struct Case {
        const char16_t* cell;
        int note;
        std::vector<int> members;
    } cases[] = {
        { u"1", 60, {} }, { u"7", 71, {} },
        { u"z8c5", 79, {} }, // duration codes do not change pitch, octave codes do
        { u"z*1", 48, {} }, { u"x(6", 45, {} }, { u"0", 0, {} }, { u":", -1, {} },
        { u"/", -2, {} }, // a bar line alone
        { u"o", 0, {} }, { u"l", 0, {} }, { u"←", 0, {} }, { u"DF", -2, {} },
        { u"!3@5", 67, {} }, // small notes before are skipped
        { u"5#1$", 67, {} }, // and after
        { u"T3Yz5", 67, {} }, // the tuplet count is not a note
        { u"θ12Y1", 60, {} }, { u"qY000000000000000000000135w", 67, { 60, 64 } },
        { u"qY999999999999999999999135w", 67, { 60, 64 } }, // layout digits never read as octaves
        { u"q*5<4w", 66, { 55 } }, { u"q130w", 0, {} }, // a chord ending in a rest is a rest
    };
    for (const Case& c : cases) {
        AccidentalTable table {};
        const QString text = QString::fromUtf16(c.cell);
        const Read r = read(text, table);
        EXPECT_EQ(r.result.note, c.note) << text.toStdString();
        EXPECT_EQ(r.result.chordMembers, c.members) << text.toStdString();
    }
}

TEST(GetDiao, AccidentalsLiveInTheTableUntilABarLine)
{
    AccidentalTable table {};
    EXPECT_EQ(read(QStringLiteral("<4"), table).result.note, 66);
    EXPECT_EQ(read(QStringLiteral("4"), table).result.note, 66);
    EXPECT_EQ(read(QStringLiteral("84"), table).result.note, 77); // another written pitch
    EXPECT_EQ(read(QStringLiteral("|4"), table).result.note, 65);
    EXPECT_EQ(read(QStringLiteral(">4"), table).result.note, 64);
    EXPECT_EQ(read(QStringLiteral("{4"), table).result.note, 65); // double bar clears first
    read(QStringLiteral(">7"), table);
    for (const char16_t* bar : { u"\"", u"?", u"{", u"/", u"€", u"[", u"]", u"μ", u"¡", u"¢", u"£", u"¤" }) {
        table[71] = -1;
        EXPECT_EQ(read(QString::fromUtf16(bar), table).result.note, -2);
        EXPECT_EQ(table[71], 0) << QString::fromUtf16(bar).toStdString();
    }
    // A key moves every note, accidentals on top.
    table.fill(0);
    EXPECT_EQ(read(QStringLiteral("<1"), table, 2).result.note, 63);
}

TEST(GetDiao, TieMarksSetTheVoiceState)
{
    AccidentalTable table {};
    EXPECT_EQ(read(QStringLiteral("Z5"), table).tie, TieState::Started);
    EXPECT_EQ(read(QStringLiteral("Q5"), table).tie, TieState::Started);
    EXPECT_EQ(read(QStringLiteral("V5"), table, 0, TieState::Running).tie, TieState::Ending);
    EXPECT_EQ(read(QStringLiteral("R5"), table, 0, TieState::Running).tie, TieState::Ending);
    EXPECT_EQ(read(QStringLiteral("5"), table, 0, TieState::Running).tie, TieState::Running);
    // A tuplet's closing mark without a tie open leaves the voice untied.
    EXPECT_EQ(read(QStringLiteral("Vz5"), table).tie, TieState::None);
}

TEST(GetDiao, CellsFromTheWalkReadAsWritten)
{
    const CellGrid grid = walkNoteText(QStringLiteral("q135w/<4Z5V5"));
    AccidentalTable table {};
    TieState tie = TieState::None;
    std::vector<int> notes;
    for (const Cell& c : grid.voices[0].cells)
        notes.push_back(GetDiao(c.text, table, 0, tie).note);
    EXPECT_EQ(notes, (std::vector<int> { 67, 66, 67, 67 }));
}
