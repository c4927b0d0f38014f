#include "music/MidiWriter.h"
#include "tests/music/FluidRender_fixture.h"
#include "tests/music/MidiBytes_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tunola;

namespace {

MidiSong songWith(MidiVoice voice0, int tempo = 120)
{
    MidiSong song;
    song.tempo = tempo;
    song.voices[0] = std::move(voice0);
    expectFluidSynthPlays(song);
    return song;
}

} // namespace

TEST(MidiWriter, FourQuarterNotesMakeTheSmallestFullFile)
{
    const QByteArray file = buildMidiFile(songWith({ { 60, 80 }, { 62, 80 }, { 64, 80 }, { 65, 80 } }));
    ASSERT_EQ(file.size(), 402);
    EXPECT_EQ(file.left(14), hexBytes("4D546864 00000006 0001 0010 01E0"));
    EXPECT_EQ(trackChunk(file, 0),
        hexBytes("4D54726B 00000032"
                 "00 FF5103 07A120  00 C000"
                 "00 903C7F 8360 803C00"
                 "00 903E7F 8360 803E00"
                 "00 90407F 8360 804000"
                 "00 90417F 8360 804100"
                 "00 FF2F00"));
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(trackChunk(file, i), emptyTrack(i, 120, 0)) << "track " << i;
}

TEST(MidiWriter, TempoBytesAreRoundedAndClamped)
{
    struct Case {
        int tempo;
        const char* bytes;
    } cases[] = {
        { 120, "07A120" },
        { 60, "0F4240" },
        { 7, "82CA25" }, // 8571428.57 us rounds up
        { 0, "07A120" }, // no tempo plays at 120
        { 1, "FFFFFF" }, // 60 s per quarter does not fit three bytes: slowest the file can say
        { 200000000, "000001" },
    };
    for (const Case& c : cases) {
        const QByteArray track = trackChunk(buildMidiFile(songWith({}, c.tempo)), 5);
        EXPECT_EQ(track.mid(12, 3), hexBytes(c.bytes)) << "tempo " << c.tempo;
    }
    EXPECT_EQ(midiTempoMicroseconds(48), 1250000);
}

TEST(MidiWriter, ProgramChangeComesFromTheTrackTable)
{
    MidiSong song;
    song.programs[3] = 40;
    song.programs[15] = 300; // clamped to the last program rather than corrupting the byte
    const QByteArray file = buildMidiFile(song);
    EXPECT_EQ(trackChunk(file, 3), emptyTrack(3, 120, 40));
    EXPECT_EQ(trackChunk(file, 15), emptyTrack(15, 120, 127));
    EXPECT_EQ(trackChunk(file, 0), emptyTrack(0, 120, 0));
}

TEST(MidiWriter, LeadingRestIsTheFirstDelta)
{
    const QByteArray track = trackChunk(buildMidiFile(songWith({ { 0, 160 }, { 67, 40 }, { 0, 1 } })), 0);
    EXPECT_EQ(track.mid(18),
        hexBytes("8740 90437F"
                 "81 70 804300" // 240 ticks
                 "06 FF2F00")); // the trailing rest still moves the end of track
}

TEST(MidiWriter, ChordMembersSoundAroundTheirMainNote)
{
    // Members in front, main note last; the offs come members first, then the main note, then the
    // next note's on at the same instant.
    const QByteArray track
        = trackChunk(buildMidiFile(songWith({ { 60, 0 }, { 64, 0 }, { 67, 80 }, { 72, 40 } })), 0);
    EXPECT_EQ(track.mid(18),
        hexBytes("00 903C7F 00 90407F 00 90437F"
                 "8360 803C00 00 804000 00 804300"
                 "00 90487F 81 70 804800"
                 "00 FF2F00"));
}

// A chord every pitch of which the next note carries on writes nothing where that note starts:
// the time of the chord must still reach the note's end (it was dropped, and every later note
// came early). A chord written with the same pitch twice, tied on, is such a chord; the pitch
// sounds once.
TEST(MidiWriter, AChordCarriedWholeKeepsItsTime)
{
    const QByteArray track
        = trackChunk(buildMidiFile(songWith({ { 69, 0 }, { 69, 80 }, { 69, 80, true }, { 71, 80 } })), 0);
    // A struck once at 0 and released at 160 slots (960 ticks, "8740"), then B for 80.
    EXPECT_EQ(track.mid(18),
        hexBytes("00 90457F 8740 804500"
                 "00 90477F 8360 804700"
                 "00 FF2F00"));
}

TEST(MidiWriter, ChannelFollowsTrack)
{
    MidiSong song;
    song.voices[9] = { { 50, 10 } };
    song.voices[16] = { { 50, 10 } }; // beyond the sixteen channels: never written
    const QByteArray file = buildMidiFile(song);
    EXPECT_EQ(trackChunk(file, 9).mid(18), hexBytes("00 99327F 3C 893200 00 FF2F00"));
    EXPECT_EQ(file.size(), 14 + 16 * 22 + 8);
}

TEST(MidiWriter, LongDeltasUseSeveralBytes)
{
    // 2,000,000 slots is 12,000,000 ticks: four groups of seven bits.
    const QByteArray track = trackChunk(buildMidiFile(songWith({ { 0, 2000000 }, { 60, 1 } })), 0);
    EXPECT_EQ(track.mid(18, 4), hexBytes("85DCB600"));
}

TEST(MidiWriter, WritesWholeFileOrNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("song.mid"));
    const MidiSong song = songWith({ { 60, 80 } });
    MidiWriteResult r = WriteMidiFile(path, song);
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), buildMidiFile(song));
    f.close();

    // A target that cannot be replaced: the message key comes back and nothing is left behind.
    const QString blocked = dir.filePath(QStringLiteral("blocked.mid"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("blocked.mid")));
    r = WriteMidiFile(blocked, song);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorKey, QStringLiteral("Err_MIDFileIsOpened"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("song.mid") });

    r = WriteMidiFile(dir.filePath(QStringLiteral("missing/x.mid")), song);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorKey, QStringLiteral("Err_MIDFileIsOpened"));
}

TEST(MidiWriter, TempoChangesGoIntoTrackZeroAtTheirTimes)
{
    struct Case {
        const char* what;
        MidiVoice voice;
        std::vector<TempoChange> changes;
        const char* events; // track 0 after its tempo and program change
    } cases[] = {
        { "between two notes: the off, then the tempo, then the on", { { 60, 80 }, { 62, 80 } },
            { { 80, 60 } },
            "00 903C7F 8360 803C00"
            "00 FF5103 0F4240"
            "00 903E7F 8360 803E00 00 FF2F00" },
        { "in the middle of a note", { { 60, 80 } }, { { 40, 60 } },
            "00 903C7F 8170 FF5103 0F4240 8170 803C00 00 FF2F00" },
        { "in a rest", { { 60, 80 }, { 0, 80 }, { 62, 80 } }, { { 120, 60 } },
            "00 903C7F 8360 803C00"
            "8170 FF5103 0F4240"
            "8170 903E7F 8360 803E00 00 FF2F00" },
        { "after the last note, and two in a row", { { 60, 80 } }, { { 80, 60 }, { 200, 90 } },
            "00 903C7F 8360 803C00"
            "00 FF5103 0F4240"
            "8550 FF5103 0A2C2B 00 FF2F00" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MidiSong song;
        song.voices[0] = c.voice;
        song.tempoChanges = c.changes;
        expectFluidSynthPlays(song);
        const QByteArray file = buildMidiFile(song);
        const QByteArray track = trackChunk(file, 0);
        EXPECT_EQ(track.mid(8, 10), hexBytes("00 FF5103 07A120 00 C000"));
        EXPECT_EQ(track.mid(18), hexBytes(c.events));
        // The other tracks open at the header's tempo as ever.
        for (int i = 1; i < 16; ++i)
            EXPECT_EQ(trackChunk(file, i), emptyTrack(i, 120, 0)) << "track " << i;
    }

    // A change at the very start is the tempo every track opens with.
    MidiSong song;
    song.voices[0] = { { 60, 80 } };
    song.tempoChanges = { { 0, 60 } };
    const QByteArray file = buildMidiFile(song);
    EXPECT_EQ(
        trackChunk(file, 0).mid(8), hexBytes("00 FF5103 0F4240 00 C000 00 903C7F 8360 803C00 00 FF2F00"));
    EXPECT_EQ(trackChunk(file, 7), emptyTrack(7, 60, 0));
}
