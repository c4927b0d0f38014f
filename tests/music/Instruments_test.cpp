/*
 * Tests of the General MIDI instrument names and of the track-to-instrument list behind the
 * instrument dialog. Rows made by addTrackInstrument, changeTrackInstrument and
 * removeTrackInstrument are turned into display lines by assignmentLines. programTable turns them
 * into per-channel program numbers, which buildMidiFile writes as program changes.
 */
#include "music/Instruments.h"
#include "music/MidiWriter.h"
#include "tests/music/MidiBytes_fixture.h"

#include <gtest/gtest.h>

using namespace tunola;

TEST(Instruments, GeneralMidiListsInBothLanguages)
{
    const QStringList& zh = instrumentEntries(InstrumentLanguage::Chinese);
    const QStringList& en = instrumentEntries(InstrumentLanguage::English);
    ASSERT_EQ(zh.size(), 128);
    ASSERT_EQ(en.size(), 128);
    EXPECT_EQ(zh[0], QStringLiteral("0 大钢琴（声学钢琴）"));
    EXPECT_EQ(zh[40], QStringLiteral("40 小提琴"));
    EXPECT_EQ(zh[52], QStringLiteral("52 人声合唱“啊”"));
    EXPECT_EQ(zh[127], QStringLiteral("127 枪声"));
    EXPECT_EQ(en[40], QStringLiteral("40 Violin"));
    EXPECT_EQ(en[127], QStringLiteral("127 Gunshot"));
    EXPECT_EQ(instrumentLanguageFor(QStringLiteral("Chinese(GB)")), InstrumentLanguage::Chinese);
    EXPECT_EQ(instrumentLanguageFor(QStringLiteral("Chinese(Big5)")), InstrumentLanguage::Chinese);
    EXPECT_EQ(instrumentLanguageFor(QStringLiteral("English")), InstrumentLanguage::English);
    // Every entry starts with its own program number and a space.
    for (int i = 0; i < 128; ++i) {
        EXPECT_TRUE(zh[i].startsWith(QString::number(i) + QLatin1Char(' '))) << i;
        EXPECT_TRUE(en[i].startsWith(QString::number(i) + QLatin1Char(' '))) << i;
    }
}

TEST(Instruments, DialogKeepsOneRowPerTrackInTrackOrder)
{
    const QStringList& zh = instrumentEntries(InstrumentLanguage::Chinese);
    std::vector<TractRow> rows;
    EXPECT_TRUE(addTrackInstrument(rows, 3, 0, zh[0]).ok);
    // A second instrument for track 3 is refused and leaves the one row as it was.
    const TrackEditResult again = addTrackInstrument(rows, 3, 5, zh[5]);
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.errorKey, QStringLiteral("Err_TrackInUse"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(addTrackInstrument(rows, 1, 24, zh[24]).ok);
    EXPECT_TRUE(addTrackInstrument(rows, 9, 118, zh[118]).ok);
    EXPECT_FALSE(addTrackInstrument(rows, 16, 0, zh[0]).ok); // the track choice stops at 15
    // Rows come out sorted by track (1, 3, 9) though added as 3, 1, 9. [V1] is the row index, [V2]
    // the track and [V3] the entry text.
    EXPECT_EQ(assignmentLines(rows, QStringLiteral("[V1]: track [V2] = [V3]")),
        (QStringList { QStringLiteral("0: track 1 = 24 尼龙弦吉他"),
            QStringLiteral("1: track 3 = 0 大钢琴（声学钢琴）"),
            QStringLiteral("2: track 9 = 118 合成鼓") }));

    // Selecting track 3's line and choosing the violin changes that row; export then starts
    // track 3 with program change 40.
    EXPECT_TRUE(changeTrackInstrument(rows, 1, 40, zh[40]));
    // Row index 1 is track 3 because the rows stay in track order.
    EXPECT_EQ(rows[1].n, QStringLiteral("40 小提琴"));
    MidiSong song;
    song.programs = programTable(rows);
    EXPECT_EQ(trackChunk(buildMidiFile(song), 3), emptyTrack(3, 120, 40));
    EXPECT_EQ(trackChunk(buildMidiFile(song), 1), emptyTrack(1, 120, 24));

    EXPECT_FALSE(removeTrackInstrument(rows, -1)); // nothing selected
    EXPECT_TRUE(removeTrackInstrument(rows, 0));
    // Removing row 0, track 1, leaves track 3 first.
    EXPECT_EQ(rows.front().t, 3);
    // Index 5 is past the two remaining rows.
    EXPECT_FALSE(changeTrackInstrument(rows, 5, 1, zh[1]));
}

TEST(Instruments, ProgramTableIgnoresRowsItCannotWrite)
{
    EXPECT_EQ(programTable({}), (std::array<int, 16> {}));
    const std::array<int, 16> p
        = programTable({ { -1, {}, 5 }, { 0, {}, 200 }, { 2, {}, -4 }, { 15, {}, 73 }, { 16, {}, 9 } });
    // Out-of-range programs are clamped, 200 to 127 and -4 to 0, while the rows for tracks -1 and
    // 16 are dropped.
    EXPECT_EQ(p[0], 127);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[15], 73);
    // Only p[0] and p[15] are non-zero, so 14 of the 16 entries stay 0.
    EXPECT_EQ(std::count(p.begin(), p.end(), 0), 14);
}

TEST(Instruments, TrackChoiceNamesSixteenTracks)
{
    // The [V] in the pattern is replaced by each track number from 0 to 15.
    const QStringList t = trackChoiceTexts(QStringLiteral("Track [V]"));
    ASSERT_EQ(t.size(), 16);
    EXPECT_EQ(t.first(), QStringLiteral("Track 0"));
    EXPECT_EQ(t.last(), QStringLiteral("Track 15"));
}
