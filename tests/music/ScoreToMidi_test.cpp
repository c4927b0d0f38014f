#include "music/MidiWriter.h"
#include "music/ScoreToMidi.h"
#include "render/TimeWalk.h"
#include "tests/music/FluidRender_fixture.h"
#include "tests/music/MidiBytes_fixture.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace tunola;

namespace {

Record noteRecord(const QString& text, int page = 0, float y = 1000)
{
    Record r;
    r.t = LayerNote;
    r.note = true;
    r.p = int16_t(page);
    r.x = 1000;
    r.y = y;
    r.w = 9000;
    r.h = y + 600;
    r.datap = text;
    return r;
}

// Converts records as play-selection does and returns the song.
MidiSong convert(
    const std::vector<Record>& records, PlayKey key = {}, const std::vector<TractRow>& tract = {})
{
    ScoreToMidi conv;
    conv.setPlayKey(key);
    EXPECT_TRUE(conv.playSelection(records, tract).ok);
    expectFluidSynthPlays(conv.song());
    return conv.song();
}

MidiVoice voice0(const QString& text, PlayKey key = {})
{
    return convert({ noteRecord(text) }, key).voices[0];
}

// Every file the tests make must be one a real player accepts and sounds.
void expectAudible(const QByteArray& file)
{
    const RenderedAudio audio = renderWithFluidSynth(file);
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    EXPECT_GT(audio.peak(0, audio.renderedMs + 500), 1000);
}

} // namespace

TEST(ScoreToMidi, FourQuartersInCMakeTheSmallestFile)
{
    const MidiSong song = convert({ noteRecord(QStringLiteral("1234")) });
    EXPECT_EQ(song.voices[0], (MidiVoice { { 60, 80 }, { 62, 80 }, { 64, 80 }, { 65, 80 } }));
    const QByteArray file = buildMidiFile(song);
    ASSERT_EQ(file.size(), 402);
    EXPECT_EQ(trackChunk(file, 0),
        hexBytes("4D54726B 00000032 00FF510307A120 00C000"
                 "00903C7F 8360803C00 00903E7F 8360803E00 0090407F 836080400000 90417F 8360804100"
                 "00FF2F00"));
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(trackChunk(file, i), emptyTrack(i, 120, 0));
    expectAudible(file);
}

TEST(ScoreToMidi, PitchesFollowKeyOctaveAndAccidentals)
{
    struct Case {
        const char16_t* text;
        int diao;
        MidiVoice items;
    } cases[] = {
        { u"1234", 3, { { 62, 80 }, { 64, 80 }, { 66, 80 }, { 67, 80 } } }, // D major
        { u"1234", 16, { { 71, 80 }, { 73, 80 }, { 75, 80 }, { 76, 80 } } }, // B major
        { u"1234", 17, { { 60, 80 }, { 62, 80 }, { 64, 80 }, { 65, 80 } } }, // no such key: C
        // A sharp holds for the same written pitch until the bar line.
        { u"<44/4", 0, { { 66, 80 }, { 66, 80 }, { 65, 80 } } },
        { u"<4*4", 0, { { 66, 80 }, { 53, 80 } } }, // not for the same degree an octave lower
        { u">7|7", 0, { { 70, 80 }, { 71, 80 } } },
        { u"*5", 0, { { 55, 80 } } },
        { u"85", 0, { { 79, 80 } } },
        { u"(1", 0, { { 36, 80 } } },
        { u"v5z5", 0, { { 55, 40 }, { 67, 40 } } }, // "v": an eighth one octave down
        // Out of the playable range: no sound, the note before goes on.
        { u"19<7", 0, { { 60, 160 } } },
        { u"1(>1", 0, { { 60, 160 } } },
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(voice0(text, loadPlayKey(c.diao, 120, QStringLiteral("j"))), c.items) << text.toStdString();
    }
    // D major, byte for byte: the note-ons carry 3E 40 42 43.
    const QByteArray file
        = buildMidiFile(convert({ noteRecord(QStringLiteral("1234")) }, loadPlayKey(3, 120, {})));
    EXPECT_EQ(trackChunk(file, 0).mid(18),
        hexBytes("00903E7F 8360803E00 0090407F 8360804000 0090427F 8360804200 0090437F 8360804300 00FF2F00"));
}

TEST(ScoreToMidi, AccidentalsAreHeldPerVoiceAcrossRecordsUntilTheBarLine)
{
    // The sharp of voice 0 does not touch voice 1; it carries into the next record of the page.
    const MidiSong song
        = convert({ noteRecord(QStringLiteral("<4\r\n4")), noteRecord(QStringLiteral("4/4\r\n4"), 0, 2000) });
    EXPECT_EQ(song.voices[0], (MidiVoice { { 66, 80 }, { 0, 1 }, { 66, 80 }, { 65, 80 } }));
    EXPECT_EQ(song.voices[1], (MidiVoice { { 65, 80 }, { 0, 1 }, { 65, 80 }, { 0, 80 } }));
}

TEST(ScoreToMidi, TiesHoldEqualPitchesOnly)
{
    EXPECT_EQ(voice0(QStringLiteral("Z5V5")), (MidiVoice { { 67, 160 } }));
    EXPECT_EQ(voice0(QStringLiteral("Q5R5")), (MidiVoice { { 67, 160 } }));
    EXPECT_EQ(voice0(QStringLiteral("Z5V6")), (MidiVoice { { 67, 80 }, { 69, 80 } }));
    EXPECT_EQ(voice0(QStringLiteral("Z55V51")), (MidiVoice { { 67, 240 }, { 60, 80 } }));
    // The tie is over after its end: the next equal note is struck again.
    EXPECT_EQ(voice0(QStringLiteral("Z5V55")), (MidiVoice { { 67, 160 }, { 67, 80 } }));

    const QByteArray tied = buildMidiFile(convert({ noteRecord(QStringLiteral("Z5V5")) }));
    EXPECT_EQ(trackChunk(tied, 0).mid(18), hexBytes("0090437F 8740804300 00FF2F00"));
    expectAudible(tied);
}

// A tie over the end of a line holds the note into the next line, through the slot between them;
// without the tie, or when the next line has no such voice, the note ends with its line.
TEST(ScoreToMidi, TiesCarryAcrossLineEnds)
{
    const auto voices = [](const char* a, const char* b) {
        return convert({ noteRecord(QString::fromUtf8(a)), noteRecord(QString::fromUtf8(b), 0, 2000) }).voices;
    };
    EXPECT_EQ(voices("1Z5", "V53")[0], (MidiVoice { { 60, 80 }, { 67, 161 }, { 64, 80 } }));
    EXPECT_EQ(voices("Q1", "R1")[0], (MidiVoice { { 60, 161 } }));
    EXPECT_EQ(voices("15", "53")[0], (MidiVoice { { 60, 80 }, { 67, 80 }, { 0, 1 }, { 67, 80 }, { 64, 80 } }));
    // A tie across a bar line inside the line, then across the line's end.
    EXPECT_EQ(voices("Z5/5Z5", "V5")[0], (MidiVoice { { 67, 160 }, { 67, 161 } }));
    // A different pitch after the tie is struck; the held note ends there.
    EXPECT_EQ(voices("1Z5", "V6")[0], (MidiVoice { { 60, 80 }, { 67, 81 }, { 69, 80 } }));
    // Voice 1 has no line in the second record: its tied note ends where that record starts.
    const auto lost = voices("1\r\nZ5", "V5");
    EXPECT_EQ(lost[1], (MidiVoice { { 67, 81 } }));
    EXPECT_EQ(lost[0], (MidiVoice { { 60, 80 }, { 0, 1 }, { 67, 80 } }));
}

// A tie joins pitches: a chord tied to a chord that shares only some of its notes carries those
// on and strikes the rest; every written note sounds.
TEST(ScoreToMidi, TiesIntoChordsCarryOnSharedPitchesAndStrikeTheOthers)
{
    struct Case {
        const char* text;
        MidiVoice items;
    } cases[] = {
        { "Z3 q135w Vq3<45w 1",
            { { 64, 80 }, { 60, 0 }, { 64, 0, true }, { 67, 80 }, { 64, 0, true }, { 66, 0 },
                { 67, 80, true }, { 60, 80 } } },
        { "Zq135wVq135w", { { 60, 0 }, { 64, 0 }, { 67, 160 } } }, // the same chord is held whole
        { "Z5Vq35w", { { 67, 80 }, { 64, 0 }, { 67, 80, true } } },
        { "Zq35wV5", { { 64, 0 }, { 67, 80 }, { 67, 80, true } } },
        { "Zq13wVq57w", { { 60, 0 }, { 64, 80 }, { 67, 0 }, { 71, 80 } } }, // nothing shared
    };
    for (const Case& c : cases)
        EXPECT_EQ(voice0(QString::fromUtf8(c.text)), c.items) << c.text;

    // E and G are struck once and released once; C ends under them and F sharp starts under them.
    const QByteArray file = buildMidiFile(convert({ noteRecord(QStringLiteral("Z3 q135w Vq3<45w 1")) }));
    EXPECT_EQ(trackChunk(file, 0).mid(18),
        hexBytes("0090407F 8360903C7F 0090437F 8360803C00 0090427F 8360804000 00804200 00804300"
                 "00903C7F 8360803C00 00FF2F00"));
    expectAudible(file);
}

TEST(ScoreToMidi, DurationsFromTheTimeWalk)
{
    struct Case {
        const char* text;
        MidiVoice items;
    } cases[] = {
        // Triplet eighths take 80 slots together: the last is raised to the next beat.
        { "Tz1z2Vz3", { { 60, 26 }, { 62, 26 }, { 64, 28 } } },
        { "Tz5z5Vz5", { { 67, 26 }, { 67, 26 }, { 67, 28 } } }, // a tuplet is no tie
        { "1;z2", { { 60, 120 }, { 62, 40 } } },
        { "1:2", { { 60, 160 }, { 62, 80 } } }, // a dash holds the note on
        { "x1x2c3c4", { { 60, 20 }, { 62, 20 }, { 64, 10 }, { 65, 10 } } },
        { "0051", { { 0, 80 }, { 0, 80 }, { 67, 80 }, { 60, 80 } } }, // each rest is an item
        { "1!3@2#4$3", { { 60, 80 }, { 62, 80 }, { 64, 80 } } }, // small notes are not played
        { "1o2", { { 60, 80 }, { 0, 80 }, { 62, 80 } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(voice0(QString::fromUtf8(c.text)), c.items) << c.text;

    const QByteArray file = buildMidiFile(convert({ noteRecord(QStringLiteral("Tz1z2Vz3")) }));
    EXPECT_EQ(trackChunk(file, 0).mid(18),
        hexBytes("00903C7F 811C803C00 00903E7F 811C803E00 0090407F 8128804000 00FF2F00"));
}

TEST(ScoreToMidi, WholeBarSilences)
{
    // A whole-bar rest is silent for its whole bar, from where it starts.
    EXPECT_EQ(voice0(QStringLiteral("1ν1")), (MidiVoice { { 60, 80 }, { 0, 320 }, { 60, 80 } }));
    // A bar repeat sounds as silence of the previous bar's length.
    EXPECT_EQ(
        voice0(QStringLiteral("12/┌/3")), (MidiVoice { { 60, 80 }, { 62, 80 }, { 0, 160 }, { 64, 80 } }));
}

TEST(ScoreToMidi, ChordMembersStandBeforeTheirMainNote)
{
    const MidiSong song = convert({ noteRecord(QStringLiteral("q135w1")) });
    EXPECT_EQ(song.voices[0], (MidiVoice { { 60, 0 }, { 64, 0 }, { 67, 80 }, { 60, 80 } }));
    const QByteArray file = buildMidiFile(song);
    EXPECT_EQ(trackChunk(file, 0).mid(18),
        hexBytes("00903C7F 0090407F 0090437F 8360803C00 00804000 00804300"
                 "00903C7F 8360803C00 00FF2F00"));
    expectAudible(file);

    // A chord as the last item: every member gets its note-off before the end of track.
    const QByteArray last = buildMidiFile(convert({ noteRecord(QStringLiteral("1q8135w")) }));
    EXPECT_TRUE(trackChunk(last, 0).endsWith(hexBytes("8360804800 00804000 00804300 00FF2F00")));
}

TEST(ScoreToMidi, LeadingRestsAreTheFirstDelta)
{
    const QByteArray file = buildMidiFile(convert({ noteRecord(QStringLiteral("005")) }));
    EXPECT_EQ(trackChunk(file, 0).mid(18), hexBytes("8740 90437F 8360804300 00FF2F00"));
    expectAudible(file);
}

TEST(ScoreToMidi, RecordsFollowEachOtherWithOneSlotBetween)
{
    const MidiSong song
        = convert({ noteRecord(QStringLiteral("12")), noteRecord(QStringLiteral("3"), 0, 2000) });
    EXPECT_EQ(song.voices[0], (MidiVoice { { 60, 80 }, { 62, 80 }, { 0, 1 }, { 64, 80 } }));
    const QByteArray file = buildMidiFile(song);
    EXPECT_EQ(trackChunk(file, 0).mid(18),
        hexBytes("00903C7F 8360803C00 00903E7F 8360803E00 06 90407F 8360804000 00FF2F00"));
    expectAudible(file);
}

TEST(ScoreToMidi, ShortVoiceFallsSilentAtItsLineEnd)
{
    // Both lines start together; the second voice's last note ends with its line, and its next
    // note (in the next record) starts after the rest that covers the gap.
    const MidiSong song = convert(
        { noteRecord(QStringLiteral("1234\r\n56")), noteRecord(QStringLiteral("1\r\n7"), 0, 2000) });
    EXPECT_EQ(
        song.voices[0], (MidiVoice { { 60, 80 }, { 62, 80 }, { 64, 80 }, { 65, 80 }, { 0, 1 }, { 60, 80 } }));
    EXPECT_EQ(song.voices[1], (MidiVoice { { 67, 80 }, { 69, 80 }, { 0, 160 }, { 0, 1 }, { 71, 80 } }));
    const QByteArray file = buildMidiFile(song);
    EXPECT_EQ(trackChunk(file, 1).mid(18),
        hexBytes("0091437F 8360814300 0091457F 8360814500 8746 91477F 8360814700 00FF2F00"));
    expectAudible(file);
}

TEST(ScoreToMidi, TempoAndProgramsComeFromTheDocument)
{
    struct Case {
        int speed;
        const char* glyph;
        int tempo;
        const char* bytes;
    } cases[] = {
        { 120, "j", 120, "07A120" }, { 120, "i", 60, "0F4240" }, { 30, "k ", 60, "0F4240" },
        { 25, "l ", 100, "0927C0" },
        { 5, "i", 2, "FFFFFF" }, // 2.5 rounds to 2: 30 s per quarter is more than the field holds
        { 1, "i", 120, "07A120" }, // 0.5 rounds to 0: no tempo
        { 0, "j", 120, "07A120" }, { -40, "j", 120, "07A120" },
        { 90, "x", 90, "0A2C2B" }, // an unknown glyph counts quarters
    };
    for (const Case& c : cases) {
        const PlayKey key = loadPlayKey(0, c.speed, QString::fromLatin1(c.glyph));
        EXPECT_EQ(key.tempo, c.tempo) << c.speed << c.glyph;
        const QByteArray file = buildMidiFile(convert({ noteRecord(QStringLiteral("1")) }, key));
        EXPECT_EQ(trackChunk(file, 0).mid(12, 3), hexBytes(c.bytes)) << c.speed << c.glyph;
        EXPECT_EQ(trackChunk(file, 9).mid(12, 3), hexBytes(c.bytes)) << c.speed << c.glyph;
    }
    EXPECT_EQ(
        speedGlyphOf(QStringLiteral("Title\r\nSub\r\nStyle\r\nk \r\nAllegro\r\n")), QStringLiteral("k "));
    EXPECT_EQ(speedGlyphOf(QStringLiteral("Title")), QString());

    const QByteArray file = buildMidiFile(convert({ noteRecord(QStringLiteral("1\r\n\r\n\r\n1")) }, {},
        { { 3, QStringLiteral("40 小提琴"), 40 }, { 20, QStringLiteral("x"), 5 } }));
    EXPECT_EQ(trackChunk(file, 3).mid(15, 3), hexBytes("00C328"));
    EXPECT_EQ(trackChunk(file, 0).mid(15, 3), hexBytes("00C000"));
    expectAudible(file);
}

TEST(ScoreToMidi, VoicesUpToTwentyAreConverted)
{
    QStringList lines;
    for (int v = 0; v < 23; ++v)
        lines << QStringLiteral("1");
    const MidiSong song = convert({ noteRecord(lines.join(QStringLiteral("\r\n"))) });
    for (int v = 0; v < kMidiVoices; ++v)
        EXPECT_EQ(song.voices[v], (MidiVoice { { 60, 80 } })) << v;
    const QByteArray file = buildMidiFile(song);
    EXPECT_EQ(trackChunk(file, 15).mid(18), hexBytes("009F3C7F 83608F3C00 00FF2F00"));
    EXPECT_EQ(trackChunk(file, 16), QByteArray());
}

TEST(ScoreToMidi, PlayAllWalksPagesAndStopsAtAnEmptyOne)
{
    std::vector<std::vector<Record>> pages(4);
    pages[0] = { noteRecord(QStringLiteral("<4")), noteRecord(QStringLiteral("4"), 0, 3000) };
    pages[0].push_back(noteRecord(QStringLiteral("7")));
    pages[0].back().t = LayerWord; // not a notation line: left out of play-all
    pages[0].push_back(noteRecord(QStringLiteral("7")));
    pages[0].back().bak = QStringLiteral("BC");
    pages[1] = { noteRecord(QStringLiteral("4"), 1) }; // a new page clears the accidentals
    pages[3] = { noteRecord(QStringLiteral("5"), 3) }; // after the empty page: never reached

    ScoreToMidi conv;
    QList<int> saved;
    ScorePages source { int(pages.size()), [&](int p) { return pages[size_t(p)]; },
        [&](int p) {
            saved << p;
            // A second run cannot start while this one goes on.
            EXPECT_FALSE(conv.MIDIPlayOrWrite({}, {}).ok);
        } };
    const ConvertResult r = conv.MIDIPlayOrWrite(source, {});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.records, 3);
    EXPECT_EQ(saved, (QList<int> { 0, 1 }));
    EXPECT_EQ(conv.song().voices[0], (MidiVoice { { 66, 80 }, { 0, 1 }, { 66, 80 }, { 0, 1 }, { 65, 80 } }));
    EXPECT_FALSE(conv.running());

    // A record the walk cannot read gives nothing and the run goes on.
    pages = { { noteRecord(QStringLiteral("1TV")), noteRecord(QStringLiteral("1"), 0, 3000) } };
    const ConvertResult bad = conv.MIDIPlayOrWrite(
        { -1, [&](int p) { return p < int(pages.size()) ? pages[size_t(p)] : std::vector<Record> {}; } }, {});
    EXPECT_EQ(bad.recordErrors, 1);
    EXPECT_EQ(conv.song().voices[0], (MidiVoice { { 60, 80 } }));
}

TEST(ScoreToMidi, CursorRecordsOnePerSlot)
{
    ScoreToMidi conv;
    QBuffer pos;
    pos.open(QIODevice::WriteOnly);
    Record r = noteRecord(QStringLiteral("12"), 2, 1500);
    r.h = 2100;
    conv.setSlotPositions([](const Record& rec, const CellGrid& grid) {
        std::vector<double> x;
        for (int s = 0; s <= grid.lastSlot(); ++s)
            x.push_back(rec.x + 10.5 * s);
        return x;
    });
    ASSERT_TRUE(conv.playSelection({ r }, {}, &pos).ok);
    const QByteArray bytes = pos.data();
    ASSERT_EQ(bytes.size(), 161 * kCursorRecordSize);
    // Slot 0: x 1000, top 1500, bottom 2100, page 2, a cell starts here.
    EXPECT_EQ(bytes.left(14), hexBytes("E8030000 DC050000 3408 0200 0100"));
    const CursorRecord at1 = readCursorRecord(bytes.constData() + 14);
    EXPECT_EQ(at1.x, 1010); // 1010.5 to even
    EXPECT_EQ(at1.hasCell, 0);
    EXPECT_EQ(readCursorRecord(bytes.constData() + 80 * 14).hasCell, 1);
    EXPECT_EQ(readCursorRecord(bytes.constData() + 160 * 14).hasCell, 0);

    // Without the layout's positions the record's width is shared by its slots.
    QBuffer even;
    even.open(QIODevice::WriteOnly);
    ScoreToMidi plain;
    ASSERT_TRUE(plain.playSelection({ r }, {}, &even).ok);
    EXPECT_EQ(readCursorRecord(even.data().constData() + 80 * 14).x, 5000);
    EXPECT_EQ(readCursorRecord(even.data().constData() + 160 * 14).x, 9000);
}

TEST(ScoreToMidi, VeryLongLinesPlayUpToTheGridAndSaySo)
{
    struct Case {
        int bars;
        int notes; // notes converted
        int cut; // lines reported as cut short
    };
    // 1,563 bars of 4/4 is a hymnal written as one line; past the grid's end the rest is left out.
    const int limitNotes = kMaxSlots / kSlotsPerQuarter;
    const Case cases[] = { { 1563, 1563 * 4, 0 }, { 4000, limitNotes, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bars);
        ScoreToMidi conv;
        const std::vector<std::vector<Record>> pages { { noteRecord(
            QStringLiteral("1234/").repeated(c.bars)) } };
        const ConvertResult r = conv.MIDIPlayOrWrite({ 1, [&](int p) { return pages[size_t(p)]; } }, {});
        EXPECT_EQ(r.recordErrors, 0);
        EXPECT_EQ(r.linesCut, c.cut);
        int notes = 0;
        for (const MidiItem& item : conv.song().voices[0])
            notes += item.note > 0 ? 1 : 0;
        EXPECT_NEAR(notes, c.notes, 1);
    }
}

namespace {

// A free text "♩=<tempo>" whose left edge is at x, its box from y to y + 300.
Record tempoSign(const QString& tempo, float x, float y)
{
    Record r;
    r.t = LayerTitle;
    r.x = x;
    r.w = x + 700;
    r.y = y;
    r.h = y + 300;
    r.datap = QString(QChar(0x2669)) + u'=' + tempo;
    return r;
}

// Two lines of four quarters, the sign over the second (its box just above the line).
std::vector<Record> signOverSecondLine(const QString& tempo)
{
    const QString four = QStringLiteral("1234");
    return { noteRecord(four, 0, 1000), tempoSign(tempo, 1000, 2600), noteRecord(four, 0, 3000) };
}

ScorePages onePage(const std::vector<Record>& records)
{
    return { 1, [records](int) { return records; } };
}

// The slot where the group holding `note` starts in the first voice of a line.
int slotOf(const QString& line, QChar note)
{
    const CellGrid grid = walkNoteText(line);
    for (const Cell& c : grid.voices[0].cells) {
        if (c.text.contains(note))
            return c.groupSlot;
    }
    return -1;
}

} // namespace

TEST(ScoreToMidi, ATempoSignChangesTheTempoAtTheNoteUnderIt)
{
    ScoreToMidi conv;
    conv.setPlayKey({ 0, 120 });

    // Over the second line: from that line's first slot on.
    ASSERT_TRUE(conv.MIDIPlayOrWrite(onePage(signOverSecondLine(QStringLiteral("60"))), {}).ok);
    EXPECT_EQ(conv.song().tempo, 120);
    EXPECT_EQ(conv.song().tempoChanges, (std::vector<TempoChange> { { 321, 60 } }));
    EXPECT_EQ(conv.runSlots(), 642);

    // Over a bar in the middle of a line: at the first note of that bar. Without the layout the
    // line's width is shared evenly by its slots; a sign stands over its note, a little past the
    // slot's start, or a little before it.
    const Record bars = noteRecord(QStringLiteral("1234/5678/1"), 0, 1000);
    const CellGrid grid = walkNoteText(bars.datap);
    const std::vector<double> x = evenSlotPositions(bars, grid);
    const int five = slotOf(bars.datap, u'5');
    ASSERT_EQ(five, 320);
    struct Case {
        double x;
        int64_t slot;
    } cases[] = {
        { x[size_t(five)] + 40, five },
        { x[size_t(five)] - 50, five },
        { x[size_t(five)] - 200, slotOf(bars.datap, u'4') },
        { x[size_t(slotOf(bars.datap, u'8'))] + 100, slotOf(bars.datap, u'8') },
        { 200, 0 }, // left of the line: its start
        { bars.x + 10, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        ASSERT_TRUE(
            conv.MIDIPlayOrWrite(onePage({ tempoSign(QStringLiteral("60"), float(c.x), 500), bars }), {}).ok);
        EXPECT_EQ(conv.song().tempoChanges, (std::vector<TempoChange> { { c.slot, 60 } }));
    }
}

TEST(ScoreToMidi, TempoSignsThatChangeNothingAreDropped)
{
    const Record first = noteRecord(QStringLiteral("1234"), 0, 1000);
    const Record second = noteRecord(QStringLiteral("1234"), 0, 3000);
    const auto changes = [&](std::vector<Record> signs) {
        ScoreToMidi conv;
        conv.setPlayKey({ 0, 90 });
        signs.push_back(first);
        signs.push_back(second);
        EXPECT_TRUE(conv.MIDIPlayOrWrite(onePage(signs), {}).ok);
        return conv.song().tempoChanges;
    };
    using Changes = std::vector<TempoChange>;
    // The tempo already in force is no change.
    EXPECT_EQ(changes({ tempoSign(QStringLiteral("90"), 1000, 2600) }), Changes {});
    EXPECT_EQ(
        changes({ tempoSign(QStringLiteral("60"), 1000, 500), tempoSign(QStringLiteral("60"), 1000, 2600) }),
        (Changes { { 0, 60 } }));
    // Two at one place: the one met last stands.
    EXPECT_EQ(
        changes({ tempoSign(QStringLiteral("60"), 1000, 2500), tempoSign(QStringLiteral("72"), 1000, 2600) }),
        (Changes { { 321, 72 } }));
    // Not signs: out of range, other words, another layer; and one far from every line.
    Record more = tempoSign(QStringLiteral("60"), 1000, 2600);
    more.t = LayerMore;
    EXPECT_EQ(changes({ tempoSign(QStringLiteral("500"), 1000, 2600),
                  tempoSign(QStringLiteral("60 rit."), 1000, 2600), more,
                  tempoSign(QStringLiteral("60"), 1000, 6000) }),
        Changes {});

    // The next run starts at the header's tempo again.
    ScoreToMidi conv;
    conv.setPlayKey({ 0, 90 });
    ASSERT_TRUE(conv.MIDIPlayOrWrite(onePage(signOverSecondLine(QStringLiteral("60"))), {}).ok);
    ASSERT_EQ(conv.song().tempoChanges.size(), 1u);
    ASSERT_TRUE(conv.MIDIPlayOrWrite(onePage({ first, second }), {}).ok);
    EXPECT_EQ(conv.song().tempo, 90);
    EXPECT_EQ(conv.song().tempoChanges, Changes {});

    // Play selection: a selected sign changes the tempo where the next selected line starts.
    ASSERT_TRUE(conv.playSelection({ first, tempoSign(QStringLiteral("60"), 0, 0), second }, {}).ok);
    EXPECT_EQ(conv.song().tempoChanges, (Changes { { 321, 60 } }));
    ASSERT_TRUE(conv.playSelection({ first, second }, {}).ok);
    EXPECT_EQ(conv.song().tempoChanges, Changes {});
}

TEST(ScoreToMidi, FourQuartersAt120ThenFourAt60LastSixSeconds)
{
    ScoreToMidi conv;
    conv.setPlayKey({ 0, 120 });
    ASSERT_TRUE(conv.MIDIPlayOrWrite(onePage(signOverSecondLine(QStringLiteral("60"))), {}).ok);
    const RenderedAudio audio = renderWithFluidSynth(buildMidiFile(conv.song()));
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    // 2 s, the slot between the lines (6.25 ms), 4 s; the last note ends the file. The player
    // finishes a little before the file's length once the tempo has changed (86 ms here) while
    // every note starts on time.
    EXPECT_EQ(audio.lengthMs, 6006);
    EXPECT_GE(audio.renderedMs, 5850);
    EXPECT_LE(audio.renderedMs, 6100);
    // The quarters strike every 500 ms, then every second from the change on; half-way between
    // the slow ones nothing new is struck.
    for (int at : { 0, 500, 1000, 1500, 2006, 3006, 4006, 5006 })
        EXPECT_GT(audio.peak(at, at + 60), 2500) << at << " ms";
    for (int at : { 2506, 3506, 4506 })
        EXPECT_LT(audio.peak(at, at + 60), 2000) << at << " ms";
}
