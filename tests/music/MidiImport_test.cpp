/*
 * Tests the MIDI reader, the round trip through the writer, and the loading of read tracks into a
 * document. Small standard MIDI files are built by hand in the anonymous namespace: vlq and be
 * encode numbers, chunk and track wrap bodies, and melody turns (key, ticks) pairs into on/off
 * events. firstTrack reads a file and returns its first track's note text or "<refused>".
 * soundingNotes and exported both play one score text through ScoreToMidi: the first lists what
 * sounds, so two texts can be compared by ear, and the second returns the bytes from
 * buildMidiFile.
 */
#include "music/MidiImport.h"
#include "music/MidiScore.h"
#include "music/MidiWriter.h"
#include "music/ScoreToMidi.h"
#include "music/Transpose.h"
#include "render/LyricSyllables.h"
#include "store/ClsDB.h"
#include "store/Document.h"
#include "store/EmptyDocument.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tuple>

using namespace tunola;

// gtest calls a PrintTo overload when it shows a failed value, and this one prints a QString as
// quoted UTF-8 text instead of raw bytes.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// ---- building small files by hand

QByteArray vlq(uint32_t v)
{
    // The number is built from its low seven bits upward, so the last byte has its top bit clear
    // and every earlier byte has it set. For example, 480 gives 83 60, and 0 gives the single byte
    // 00.
    QByteArray out(1, char(v & 0x7F));
    while (v >>= 7)
        out.prepend(char((v & 0x7F) | 0x80));
    return out;
}

QByteArray be(uint32_t v, int bytes)
{
    QByteArray out;
    // Big-endian, highest byte first, so be(480, 2) gives 01 E0.
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

QByteArray chunk(const char* type, const QByteArray& body)
{
    // A chunk is four type characters, a four-byte big-endian body length, then the body.
    return QByteArray(type, 4) + be(body.size(), 4) + body;
}

// One event: its delta time and its bytes.
struct Ev {
    uint32_t delta;
    QByteArray bytes;
};

// Each delta counts from the previous event. Passing endOfTrack false leaves out the closing meta
// event, so a test can build a last track that stops short.
QByteArray track(const std::vector<Ev>& events, bool endOfTrack = true)
{
    QByteArray body;
    for (const Ev& e : events)
        body += vlq(e.delta) + e.bytes;
    if (endOfTrack)
        body += vlq(0) + QByteArray("\xFF\x2F\x00", 3);
    return chunk("MTrk", body);
}

QByteArray bytes3(int a, int b, int c)
{
    QByteArray out;
    out.append(char(a)).append(char(b)).append(char(c));
    return out;
}

// The status nibble is ORed with the channel. Note-ons use velocity 100 and note-offs velocity 0.
QByteArray on(int key, int channel = 0) { return bytes3(0x90 | channel, key, 100); }
QByteArray off(int key, int channel = 0) { return bytes3(0x80 | channel, key, 0); }
// Track name meta event FF 03, with the text length as a variable-length quantity.
QByteArray name(const QByteArray& n) { return QByteArray("\xFF\x03", 2) + vlq(n.size()) + n; }

// A melody of (key or 0 for a rest, length in ticks) at 480 ticks per quarter.
std::vector<Ev> melody(std::initializer_list<std::pair<int, int>> notes, int channel = 0)
{
    std::vector<Ev> out;
    uint32_t wait = 0;
    for (const auto& [key, ticks] : notes) {
        // A rest adds its ticks to the next note-on's delta, so rests in a row add up. Rests after
        // the last note are dropped, because no event carries them.
        if (key == 0) {
            wait += ticks;
            continue;
        }
        out.push_back({ wait, on(key, channel) });
        // The off comes `ticks` after its on, so each note lasts exactly its length, and the next
        // on waits only for rests gathered since.
        out.push_back({ uint32_t(ticks), off(key, channel) });
        wait = 0;
    }
    return out;
}

// When declared is not negative it replaces the track count written in the header, so a header can
// claim a number different from the chunks it carries. division is the ticks per quarter note.
QByteArray midiFile(
    const std::vector<QByteArray>& tracks, int format = 1, int division = 480, int declared = -1)
{
    QByteArray out = chunk(
        "MThd", be(format, 2) + be(declared < 0 ? int(tracks.size()) : declared, 2) + be(division, 2));
    for (const QByteArray& t : tracks)
        out += t;
    return out;
}

QString firstTrack(const QByteArray& file, const MidiImportSettings& s = {})
{
    const auto tracks = ReadMidiFile(file, s);
    // An empty track list also counts as refused, so a test sees the same string in both cases.
    if (!tracks || tracks->empty())
        return QStringLiteral("<refused>");
    return tracks->front().text;
}

// ---- what a score sounds like: (pitch, start, length) in slots of the time walk

using Note = std::tuple<int, int, int>;

// Plays the text as one note record and returns (pitch, start, length) in slots for voice 0, so
// two scores written differently compare equal when they sound the same.
std::vector<Note> soundingNotes(const QString& text)
{
    Record r;
    r.t = LayerNote;
    r.note = true;
    r.x = 1000;
    r.w = 20000;
    r.h = 600;
    r.datap = text;
    ScoreToMidi conv;
    EXPECT_TRUE(conv.playSelection({ r }, {}).ok);
    std::vector<Note> notes;
    int at = 0;
    std::vector<int> members;
    for (const MidiItem& item : conv.song().voices[0]) {
        // Zero-slot items are chord members: they take no time and sound with the next item that
        // has a length.
        if (item.slots == 0) {
            members.push_back(item.note);
            continue;
        }
        // A rest (note 0 or less) moves time on and throws away any members gathered before it.
        if (item.note > 0) {
            for (int m : members)
                notes.emplace_back(m, at, item.slots);
            notes.emplace_back(item.note, at, item.slots);
        }
        members.clear();
        at += item.slots;
    }
    // Sorting by start and then pitch makes chord members compare equal whatever order the writer
    // or the reader put them in.
    std::sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) {
        return std::tie(std::get<1>(a), std::get<0>(a)) < std::tie(std::get<1>(b), std::get<0>(b));
    });
    return notes;
}

// Same single-record setup as soundingNotes, but returns the bytes of the MIDI file.
QByteArray exported(const QString& text)
{
    Record r;
    r.t = LayerNote;
    r.note = true;
    r.x = 1000;
    r.w = 20000;
    r.h = 600;
    r.datap = text;
    ScoreToMidi conv;
    EXPECT_TRUE(conv.playSelection({ r }, {}).ok);
    return buildMidiFile(conv.song());
}

} // namespace

TEST(ReadMidiFile, WritesBarsGroupsAndValues)
{
    MidiImportSettings ties;
    ties.useTies = true;
    MidiImportSettings sixEight;
    sixEight.beats = 6;
    sixEight.beatNote = 8;
    MidiImportSettings down;
    down.transpose = -2; // the file is in D
    MidiImportSettings noChords;
    noChords.ignoreChords = true;
    MidiImportSettings legato;
    legato.ignoreRests = true;
    struct Case {
        const char* what;
        std::vector<Ev> events;
        MidiImportSettings settings;
        const char16_t* text;
    } cases[] = {
        { "eight eighths in 4/4",
            melody({ { 60, 240 }, { 62, 240 }, { 64, 240 }, { 65, 240 }, { 67, 240 }, { 69, 240 },
                { 71, 240 }, { 72, 240 } }),
            {}, u"z1z2 z3z4 z5z6 z78z1/" },
        { "quarter half a beat into a group, tied", melody({ { 0, 240 }, { 60, 480 }, { 62, 240 } }), ties,
            u"z0Zz1 Vz1z2" },
        { "the same without ties", melody({ { 0, 240 }, { 60, 480 }, { 62, 240 } }), {}, u"z0z1 z1z2" },
        { "a half note in 4/4", melody({ { 67, 960 }, { 67, 960 } }), {}, u"5:5:/" },
        { "a half note in 6/8", melody({ { 67, 960 } }), sixEight, u"5z5 z5" },
        { "dotted quarter and eighth", melody({ { 64, 720 }, { 65, 240 }, { 67, 720 }, { 69, 240 } }), {},
            u"3;z4 5;z6/" },
        { "dotted eighth and sixteenth", melody({ { 64, 360 }, { 65, 120 } }), {}, u"z3B;x4" },
        { "three notes of 2.67 units", melody({ { 60, 160 }, { 62, 160 }, { 64, 160 }, { 65, 480 } }), {},
            u"Tz1z2Vz3 4" },
        { "an unfinished triplet closes with rests", melody({ { 60, 160 }, { 62, 160 }, { 64, 640 } }), {},
            u"Tz1z2Vz0 3" },
        { "a chord",
            { { 0, on(60) }, { 0, on(64) }, { 0, on(67) }, { 480, off(60) }, { 0, off(64) }, { 0, off(67) } },
            {}, u"q135w" },
        { "a chord, ignored",
            { { 0, on(60) }, { 0, on(64) }, { 0, on(67) }, { 480, off(60) }, { 0, off(64) }, { 0, off(67) } },
            noChords, u"5" },
        { "a D in the file, read down by two", melody({ { 62, 480 } }), down, u"1" },
        { "sharps are remembered within the bar",
            melody({ { 66, 480 }, { 66, 480 }, { 65, 480 }, { 66, 480 }, { 66, 480 } }), {},
            u"<4 4 |4 <4/<4" },
        { "ignored rests: each note lasts to the next", melody({ { 60, 240 }, { 0, 240 }, { 62, 480 } }),
            legato, u"1 2" },
        { "legato overlap ends the old note",
            { { 0, on(60) }, { 470, on(62) }, { 10, off(60) }, { 470, off(62) } }, {}, u"1 2" },
        { "running status and note-on with velocity 0 as note-off",
            { { 0, on(60) }, { 480, QByteArray("\x3C\x00", 2) }, { 0, QByteArray("\x3E\x40", 2) },
                { 480, QByteArray("\x3E\x00", 2) } },
            {}, u"1 2" },
        { "low and high notes", melody({ { 36, 480 }, { 48, 240 }, { 84, 240 }, { 95, 480 }, { 97, 480 } }),
            {}, u"(1 v19z1 97 o/" },
    };
    // Each case is one track in a format 1 file at 480 ticks per quarter, read with that case's
    // settings. The case name is printed on failure.
    for (const Case& c : cases) {
        const QByteArray file = midiFile({ track(c.events) });
        EXPECT_EQ(firstTrack(file, c.settings), QString::fromUtf16(c.text)) << c.what;
    }
}

TEST(ReadMidiFile, SkipsWhatIsNotNotesAndKeepsACutShortLastTrack)
{
    // A system exclusive event: F0, then its length as a variable-length quantity, then the data
    // up to F7.
    const QByteArray sysex = QByteArray("\xF0", 1) + vlq(5) + QByteArray("\x7E\x7F\x09\x01\xF7", 5);
    const QByteArray port = QByteArray("\xFF\x21\x01\x00", 4); // FF 21: the output port
    const QByteArray text = QByteArray("\xFF\x01", 2) + vlq(200) + QByteArray(200, 'x');
    // The first track holds only events that are not notes: name, sysex, port, text, tempo (FF
    // 51), time signature (FF 58) and an F7 escape. It must come back with its name and empty note
    // text.
    std::vector<Ev> first { { 0, name("Conductor") }, { 0, sysex }, { 0, port }, { 0, text },
        { 0, QByteArray("\xFF\x51\x03\x07\xA1\x20", 6) },
        { 0, QByteArray("\xFF\x58\x04\x04\x02\x18\x08", 7) }, { 0, QByteArray("\xF7\x02\x01\x02", 4) } };
    std::vector<Ev> second = melody({ { 60, 480 }, { 62, 480 }, { 64, 480 } });
    second.insert(second.begin(), { 0, name("Melody") });
    // Controller and program change events between the name and the notes must be skipped without
    // shifting the note times.
    second.insert(second.begin() + 1, { 0, QByteArray("\xB0\x07\x64", 3) }); // a controller
    second.insert(second.begin() + 2, { 0, QByteArray("\xC0\x05", 2) }); // a program
    QByteArray file
        = midiFile({ track(first), track(second), track(melody({ { 67, 480 }, { 69, 480 } }), false) });
    file.chop(3); // the last track stops in the middle of an event

    const auto tracks = ReadMidiFile(file, {});
    ASSERT_TRUE(tracks);
    ASSERT_EQ(tracks->size(), 3u);
    EXPECT_EQ((*tracks)[0].name, QStringLiteral("Conductor"));
    EXPECT_EQ((*tracks)[0].text, QString());
    EXPECT_EQ((*tracks)[1].name, QStringLiteral("Melody"));
    EXPECT_EQ((*tracks)[1].text, QStringLiteral("1 2 3"));
    EXPECT_EQ((*tracks)[2].text, QStringLiteral("5")); // the second note never got its end
    // Track 1 is expected to be preferred over the conductor track with no notes and over the
    // cut-short track 2.
    EXPECT_EQ(preferredMidiTrack(*tracks), 1);
}

TEST(ReadMidiFile, RefusesDamagedFilesNamingTheOneReason)
{
    const QByteArray good = track(melody({ { 60, 480 } }));
    QByteArray badChunkEnd = good;
    badChunkEnd[7] = char(badChunkEnd[7] - 2); // the chunk ends inside the last event
    // 22 copies of one good track, one more than the 21 the reader accepts.
    std::vector<QByteArray> many(22, good);
    struct Case {
        const char* what;
        QByteArray file;
        const char* reason;
    } cases[] = {
        { "empty", {}, "MIDI header chunk" },
        { "not a MIDI file", QByteArray("RIFF....WAVEfmt ", 16), "MIDI header chunk" },
        { "header too short", chunk("MThd", be(1, 2) + be(1, 2)) + good, "header chunk claims 4 bytes" },
        { "format 2", midiFile({ good }, 2), "format 2" },
        { "SMPTE division", midiFile({ good }, 1, 0xE728), "SMPTE frames" },
        { "zero division", midiFile({ good }, 1, 0), "division (ticks per quarter note) is 0" },
        { "22 tracks", midiFile(many), "22 tracks; at most 21" },
        { "no tracks", midiFile({}), "declares no tracks" },
        { "data before any status", midiFile({ track({ { 0, QByteArray("\x3C\x40", 2) } }) }),
            "track 1 (chunk 1) is damaged" },
        { "a data byte with its top bit", midiFile({ track({ { 0, QByteArray("\x90\x3C\x90", 3) } }) }),
            "track 1 (chunk 1) is damaged" },
        { "an event past its chunk", midiFile({ badChunkEnd, good }), "track 1 (chunk 1) is damaged" },
        { "a delta of five bytes",
            midiFile({ chunk("MTrk", QByteArray("\x81\x81\x81\x81\x01\x90\x3C\x40", 8)) }),
            "track 1 (chunk 1) is damaged" },
    };
    for (const Case& c : cases) {
        MidiReadReport report;
        EXPECT_FALSE(ReadMidiFile(c.file, {}, &report)) << c.what;
        // Only a fragment of the refusal text is compared, so the wording around it can change.
        EXPECT_TRUE(report.refusal.contains(QLatin1String(c.reason))) << c.what << ": " << report.refusal.toStdString();
    }
    // A good file must leave both refusal and warnings empty. This shows the failures above are
    // not matching a report that is always filled in.
    MidiReadReport report;
    EXPECT_TRUE(ReadMidiFile(midiFile({ good }), {}, &report));
    EXPECT_TRUE(report.refusal.isEmpty());
    EXPECT_TRUE(report.warnings.isEmpty());
}

TEST(ReadMidiFile, AFileCutShortIsReadWithAWarningNamingWhatWasCut)
{
    const QByteArray first = track(melody({ { 60, 480 }, { 62, 480 }, { 64, 480 }, { 65, 480 }, { 67, 480 },
        { 69, 480 }, { 71, 480 }, { 72, 480 } }));
    const QByteArray whole = midiFile({ first, track(melody({ { 48, 480 } })) });
    const struct {
        const char* what;
        qsizetype keep;
        const char* warning;
    } cases[] = {
        { "cut in the middle of the first track", 14 + first.size() / 2, "ends inside track 1" },
        { "cut inside the second track's chunk header", 14 + first.size() + 4, "ends after 1 of its 2 tracks" },
    };
    for (const auto& c : cases) {
        MidiReadReport report;
        const auto tracks = ReadMidiFile(whole.left(c.keep), {}, &report);
        // A cut-short file is still read, and each case must give exactly one warning.
        ASSERT_TRUE(tracks) << c.what << ": " << report.refusal.toStdString();
        ASSERT_EQ(report.warnings.size(), 1) << c.what;
        EXPECT_TRUE(report.warnings[0].contains(QLatin1String(c.warning)))
            << c.what << ": " << report.warnings[0].toStdString();
    }
}

TEST(ReadMidiFile, SplitsAFormat0FileByChannel)
{
    std::vector<Ev> events { { 0, name("Song") }, { 0, on(60, 0) }, { 0, on(48, 3) }, { 480, off(60, 0) },
        { 0, on(62, 0) }, { 480, off(62, 0) }, { 0, off(48, 3) } };
    // Format 0 keeps every channel in one track. The reader must split it into one track per
    // channel used: here channel 0 first, then channel 3.
    const auto tracks = ReadMidiFile(midiFile({ track(events) }, 0), {});
    ASSERT_TRUE(tracks);
    ASSERT_EQ(tracks->size(), 2u);
    EXPECT_EQ((*tracks)[0].channel, 0);
    EXPECT_EQ((*tracks)[0].text, QStringLiteral("1 2"));
    EXPECT_EQ((*tracks)[1].channel, 3);
    EXPECT_EQ((*tracks)[1].text, QStringLiteral("*1:"));
}

TEST(ReadMidiFile, HugeGapsAreCutNotWrittenForever)
{
    // A rest of about 300 000 quarters at one tick per quarter.
    const QByteArray file = midiFile({ track({ { 0x0FFFFFFF / 1000, on(60) }, { 1, off(60) } }) }, 1, 1);
    const auto tracks = ReadMidiFile(file, {});
    ASSERT_TRUE(tracks);
    // Fewer than 2000 characters shows the gap was shortened, and the text must still end with the
    // note after it.
    EXPECT_LT(tracks->front().text.size(), 2000);
    EXPECT_TRUE(tracks->front().text.endsWith(u'1'));
}

TEST(MidiRoundTrip, ExportedScoresComeBackWithTheSameNotes)
{
    MidiImportSettings ties;
    ties.useTies = true;
    const char16_t* scores[] = {
        u"1 2 z3z4 5/6: 0 z7z0/81; z7 <4 x5x5z5/Tz1z2Vz3 q135w 0 5/",
        u"*5 v6z7 1 z2B;x3/4:::/(1 9z1z7 8z1z7 m6z5/",
        u"z1 3 z5 1:/", // syncopation: notes across groups are tied on the way back
    };
    for (const char16_t* s : scores) {
        const QString score = QString::fromUtf16(s);
        const auto tracks = ReadMidiFile(exported(score), ties);
        ASSERT_TRUE(tracks) << score.toStdString();
        // The writer always makes 16 tracks, one per channel, so the reader returns 16 and the
        // score comes back in track 0.
        ASSERT_EQ(tracks->size(), 16u);
        const QString back = (*tracks)[0].text;
        // Compared by sound rather than by text, because the reader may write the same notes
        // differently, for example tied across groups.
        EXPECT_EQ(soundingNotes(back), soundingNotes(score))
            << score.toStdString() << " -> " << back.toStdString();
    }
}

TEST(MidiRoundTrip, TransposedScoreExportsEveryPitchMoved)
{
    const QString score = QStringLiteral("1 2 <4 z5z6/7 81 q135w 0/");
    for (int n : { 1, 5, -3, 12 }) {
        // Every sound of the moved score must keep its start and length and have its pitch moved
        // by n. Negative n lowers it, and 12 is one octave.
        const auto moved = ZhuanDiao(score, n, 0, AccidentalPreference::Flats);
        ASSERT_TRUE(moved);
        std::vector<Note> expected = soundingNotes(score);
        for (Note& note : expected)
            std::get<0>(note) += n;
        std::sort(expected.begin(), expected.end(), [](const Note& a, const Note& b) {
            return std::tie(std::get<1>(a), std::get<0>(a)) < std::tie(std::get<1>(b), std::get<0>(b));
        });
        EXPECT_EQ(soundingNotes(*moved), expected) << n << " " << moved->toStdString();
    }
}

TEST(LoadMidiStr, LaysChosenTracksOutAsVoicesOnPages)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty document file in a temporary folder, created and loaded, gives the Document a blank
    // store to lay tracks into.
    const QString empty = dir.filePath(QStringLiteral("data.dat"));
    ASSERT_TRUE(writeEmptyDocument(empty).ok);
    Document doc(dir.path(), 0, empty);
    ASSERT_TRUE(doc.createNew().ok);
    ASSERT_TRUE(doc.loaddata());

    QString bars;
    // 200 bars of four notes each for the first chosen voice.
    for (int i = 0; i < 200; ++i)
        bars += QStringLiteral("1 2 3 4/");
    std::vector<MidiTrackText> tracks(3);
    tracks[0].text = bars;
    tracks[0].chosen = true;
    tracks[1].text = QStringLiteral("never chosen/");
    tracks[2].text = QStringLiteral("5:5:/6:::/");
    tracks[2].chosen = true;
    MidiScoreLayout layout;
    layout.fixedBars = true;
    layout.barsPerLine = 4;
    // 50 is the 200 bars of track 0 at four bars per line.
    ASSERT_EQ(LoadMidiStr(doc, tracks, layout), 50);

    clsDB& db = doc.tempdata();
    ASSERT_TRUE(db.select(Selection::layer(LayerNote)));
    const Record first = db.current();
    // The first record joins the chosen voices with CR LF: four bars of track 0, then track 2. The
    // unchosen track 1 does not appear.
    EXPECT_EQ(first.datap, QStringLiteral("1 2 3 4/1 2 3 4/1 2 3 4/1 2 3 4/\r\n5:5:/6:::/"));
    EXPECT_TRUE(first.note);
    EXPECT_EQ(first.y, 2000);
    // The line is 80% of the picture width wide and starts 10% in.
    EXPECT_NEAR(first.w - first.x, 0.8 * doc.picw(), 1);
    EXPECT_NEAR(first.x, 0.1 * doc.picw(), 1);
    EXPECT_GT(doc.pageCount(), 1); // fifty lines do not fit on one page
    for (; !db.isEOF(); db.MoveNext()) {
        // No record may be taller than a page.
        EXPECT_LE(db.current().h, doc.pich());
        // The first record, on page 0 at y 2000, holds four bars of track 0 plus track 2's two
        // bars, so six slashes. Every later record holds only four bars of track 0.
        EXPECT_EQ(db.current().datap.count(u'/'), db.current().p == 0 && db.current().y == 2000 ? 6 : 4);
    }
}

// A song with its words as lyric events: the syllables go to the notes they are sung on, into a
// lyric line under the voice that puts them on the struck notes.
TEST(LoadMidiStr, LyricEventsBecomeALyricLineUnderTheirVoice)
{
    // A lyric meta event FF 05, with the text length as a variable-length quantity.
    const auto lyricEvent = [](const QByteArray& text) { return QByteArray("\xFF\x05", 2) + vlq(text.size()) + text; };
    // C C G G | A A G-(half) | rest F ...: lyrics on the note-ons, one syllable ending in "-".
    std::vector<Ev> events;
    const std::vector<std::pair<int, QByteArray>> song = { { 60, "Twin-" }, { 60, "kle" }, { 67, "twin-" },
        { 67, "kle" }, { 69, "\\lit-" }, { 69, "tle" } };
    // Each syllable is sent at the same instant as its note-on, just before it, and each note
    // lasts a quarter of 480 ticks.
    for (const auto& [key, word] : song) {
        events.push_back({ 0, lyricEvent(word) });
        events.push_back({ 0, on(key) });
        events.push_back({ 480, off(key) });
    }
    events.push_back({ 0, lyricEvent("star,") });
    events.push_back({ 0, on(67) });
    events.push_back({ 960, off(67) });
    events.push_back({ 480, lyricEvent("how") }); // after a quarter rest
    events.push_back({ 0, on(65) });
    events.push_back({ 480, off(65) });
    const QByteArray file = midiFile({ track({ { 0, name("words") } }), track(events) });

    auto tracks = ReadMidiFile(file, MidiImportSettings {});
    ASSERT_TRUE(tracks);
    ASSERT_EQ(tracks->size(), 2u);
    // The first track holds only a name and gets no lyrics.
    EXPECT_TRUE((*tracks)[0].lyrics.empty());
    const MidiTrackText& voice = (*tracks)[1];
    EXPECT_EQ(voice.text, QStringLiteral("1 1 5 5/6 6 5:/0 4"));
    // One entry per note position: nothing under the dash and the rest.
    EXPECT_EQ(voice.lyrics,
        std::vector<QString>({ "Twin-", "kle", "twin-", "kle", "lit-", "tle", "star,", "", "", "how" }));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString empty = dir.filePath(QStringLiteral("data.dat"));
    ASSERT_TRUE(writeEmptyDocument(empty).ok);
    Document doc(dir.path(), 0, empty);
    ASSERT_TRUE(doc.createNew().ok);
    ASSERT_TRUE(doc.loaddata());
    (*tracks)[1].chosen = true;
    ASSERT_EQ(LoadMidiStr(doc, *tracks, MidiScoreLayout {}), 2);
    clsDB& db = doc.tempdata();
    ASSERT_TRUE(db.select(Selection::layer(LayerWord)));
    ASSERT_FALSE(db.isEOF());
    const Record words = db.current();
    // The lyric line holds the syllables in order, separated by spaces, with the empty entries
    // dropped. The leading backslash of "\lit-" is gone, as it already is in voice.lyrics.
    EXPECT_EQ(words.datap, QStringLiteral("Twin- kle twin- kle lit- tle star, how"));
    EXPECT_TRUE(soundingLyrics(words.exp));
    ASSERT_TRUE(db.select(Selection::layer(LayerNote)));
    // A larger y than the note record's puts the words below their voice.
    EXPECT_GT(words.y, db.current().y);
}
