#include "music/MidiTiming.h"
#include "music/MusicXmlContainer.h"
#include "music/MusicXmlImport.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <set>
#include <zip.h>

using namespace tunola;

namespace {

struct Outcome {
    int code;
    QString err;
};

Outcome runTunola(const QStringList& args)
{
    QProcess p;
    p.start(tunola::test::binPath(u"/tunola"), args);
    p.waitForFinished(60000);
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
        QString::fromUtf8(p.readAllStandardError()) };
}

const QByteArray kSong = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="4.0"><part-list><score-part id="P1"><part-name>Voice</part-name></score-part></part-list>
 <part id="P1"><measure number="1"><attributes><divisions>1</divisions></attributes>
  <direction><direction-type><words>dolce</words></direction-type></direction>
  <note><pitch><step>C</step><octave>4</octave></pitch><duration>2</duration><type>half</type></note>
  <note><pitch><step>G</step><octave>4</octave></pitch><duration>2</duration><type>half</type></note>
 </measure></part></score-partwise>)";

bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The song as a compressed file, written with the zip library itself.
bool writeMxl(const QString& path)
{
    int error = 0;
    zip_t* z = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    static const QByteArray container
        = "<container><rootfiles><rootfile full-path=\"song.musicxml\"/></rootfiles></container>";
    zip_file_add(
        z, "META-INF/container.xml", zip_source_buffer(z, container.constData(), container.size(), 0), 0);
    zip_file_add(z, "song.musicxml", zip_source_buffer(z, kSong.constData(), kSong.size(), 0), 0);
    return zip_close(z) == 0;
}

} // namespace

TEST(CliMusicXml, ReadsPlainAndCompressedScoresAndSaysWhatItLeftOut)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("song.musicxml"));
    const QString packed = dir.filePath(QStringLiteral("song.mxl"));
    ASSERT_TRUE(write(plain, kSong));
    ASSERT_TRUE(writeMxl(packed));
    for (const QString& in : { plain, packed }) {
        const QString out = dir.filePath(QStringLiteral("song.txt"));
        const Outcome o = runTunola({ QStringLiteral("-o"), out, in });
        EXPECT_EQ(o.code, 0) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(
            QStringLiteral("not shown in jianpu: words and rehearsal marks above the staff (from bar 1)")))
            << o.err.toStdString();
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("DATAP(1 : 5 :/)"))) << in.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("NAME(song"))) << "the file's name is the title";
    }
    // Pages come out as every other input's do.
    EXPECT_EQ(runTunola({ QStringLiteral("-o"), dir.filePath(QStringLiteral("song.pdf")), packed }).code, 0);
}

TEST(CliMusicXml, OurExportReadsBackToTheSameMidi)
{
    QTemporaryDir dir;
    const QString xml = dir.filePath(QStringLiteral("hymn.musicxml"));
    const QString first = dir.filePath(QStringLiteral("first.mid"));
    const QString again = dir.filePath(QStringLiteral("again.mid"));
    const QString hymn = tunola::test::sourcePath(u"/examples/pages-evening-hymn.txt");
    ASSERT_EQ(runTunola({ QStringLiteral("-o"), xml, hymn }).code, 0);
    ASSERT_EQ(runTunola({ QStringLiteral("-o"), first, hymn }).code, 0);
    const Outcome o = runTunola({ QStringLiteral("-o"), again, xml });
    ASSERT_EQ(o.code, 0) << o.err.toStdString();
    QFile a(first), b(again);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

TEST(CliMusicXml, BadFilesFailWithOneLineAndWriteNothing)
{
    QTemporaryDir dir;
    struct Bad {
        const char* name;
        QByteArray bytes;
        const char* says;
    };
    const std::vector<Bad> cases = {
        { "cut.musicxml", kSong.left(200), "the MusicXML file cannot be read: the XML is damaged" },
        { "broken.mxl", QByteArray("PK\x03\x04 and nothing more"), "not a readable zip archive" },
        { "other.xml", QByteArray("<?xml version=\"1.0\"?><html/>"), "is neither a document, a score text, a MIDI file nor MusicXML" },
    };
    for (const Bad& b : cases) {
        const QString in = dir.filePath(QString::fromLatin1(b.name));
        ASSERT_TRUE(write(in, b.bytes));
        const QString out = dir.filePath(QStringLiteral("out.lfx"));
        const Outcome o = runTunola({ QStringLiteral("-o"), out, in });
        EXPECT_EQ(o.code, 1) << b.name;
        EXPECT_TRUE(o.err.contains(QLatin1String(b.says))) << b.name << ": " << o.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << b.name;
    }
}

// A program folder without its MusicXML module reads every plain score and says plainly why it
// cannot read a compressed one.
TEST(CliMusicXml, WithoutTheMusicXmlModuleOnlyCompressedScoresCannotBeRead)
{
    QTemporaryDir dir;
    for (const char* name : { "tunola", "data.dat" })
        ASSERT_TRUE(QFile::copy(
            tunola::test::binPath(u"/") + QLatin1String(name), dir.filePath(QLatin1String(name))));
    const QString plain = dir.filePath(QStringLiteral("song.musicxml"));
    const QString packed = dir.filePath(QStringLiteral("song.mxl"));
    ASSERT_TRUE(write(plain, kSong));
    ASSERT_TRUE(writeMxl(packed));
    for (const QString& in : { plain, packed }) {
        const bool read = in == plain;
        const QString out = dir.filePath(QStringLiteral("song.txt"));
        QFile::remove(out);
        QProcess p;
        p.start(dir.filePath(QStringLiteral("tunola")), { QStringLiteral("-o"), out, in });
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), read ? 0 : 1) << in.toStdString() << ": " << err.toStdString();
        EXPECT_EQ(QFile::exists(out), read) << in.toStdString();
        if (!read) {
            EXPECT_TRUE(err.startsWith(QStringLiteral("tunola: compressed MusicXML (.mxl) cannot be read: ")))
                << err.toStdString();
        }
    }
}

namespace {

// Every note-on of a Standard MIDI File as (position in 48ths of a quarter, key), in time order.
std::vector<std::pair<long long, int>> noteOns(const QByteArray& file)
{
    std::vector<std::pair<long long, int>> out;
    if (file.size() < 14 || !file.startsWith("MThd"))
        return out;
    const auto be = [&](qsizetype at, int n) {
        long long v = 0;
        for (int i = 0; i < n && at + i < file.size(); ++i)
            v = (v << 8) | quint8(file[at + i]);
        return v;
    };
    const long long division = be(12, 2);
    qsizetype pos = 8 + be(4, 4);
    while (pos + 8 <= file.size() && division > 0) {
        const qsizetype end = std::min<qsizetype>(file.size(), pos + 8 + be(pos + 4, 4));
        const bool track = file.mid(pos, 4) == "MTrk";
        qsizetype at = pos + 8;
        long long tick = 0;
        quint8 running = 0;
        while (track && at < end) {
            long long delta = 0;
            quint8 b = 0;
            do {
                b = quint8(file[at++]);
                delta = (delta << 7) | (b & 0x7F);
            } while ((b & 0x80) && at < end);
            tick += delta;
            quint8 status = quint8(file[at]);
            if (status & 0x80)
                ++at;
            else
                status = running;
            if (status == 0xFF || status == 0xF0 || status == 0xF7) {
                if (status == 0xFF)
                    ++at;
                long long length = 0;
                do {
                    b = quint8(file[at++]);
                    length = (length << 7) | (b & 0x7F);
                } while ((b & 0x80) && at < end);
                at += length;
                continue;
            }
            running = status;
            const int kind = status & 0xF0;
            const int bytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
            if (kind == 0x90 && at + 1 < end && file[at + 1] != 0)
                out.push_back({ std::llround(tick * 48.0 / division), int(quint8(file[at])) });
            at += bytes;
        }
        pos = end;
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The same keys struck in the same order and rhythm. Our own playing leaves a gap of two slots
// (a 40th of a quarter) where one note line ends and the next begins, so times are compared from
// note to note, within a 48th of a quarter each.
// `octaveMoves` notes may sound whole octaves away: those beyond the two octave dots of jianpu.
void expectSameNotes(const std::vector<std::pair<long long, int>>& got,
    const std::vector<std::pair<long long, int>>& expected, int octaveMoves = 0)
{
    if (got.size() != expected.size()) {
        // Name the first note where the two part ways: that is where to look.
        size_t i = 0;
        while (i < got.size() && i < expected.size() && got[i].second % 12 == expected[i].second % 12)
            ++i;
        FAIL() << got.size() << " notes struck, " << expected.size() << " written; the first difference is note "
               << i << " (key " << (i < got.size() ? got[i].second : -1) << " struck, key "
               << (i < expected.size() ? expected[i].second : -1) << " written at "
               << (i < expected.size() ? expected[i].first : -1) << " 48ths)";
    }
    for (size_t i = 0; i < got.size(); ++i) {
        const int apart = got[i].second - expected[i].second;
        if (apart != 0 && apart % 12 == 0 && octaveMoves > 0) {
            --octaveMoves;
            continue;
        }
        ASSERT_EQ(got[i].second, expected[i].second) << "note " << i << " at " << expected[i].first;
        if (i > 0) {
            const long long step = got[i].first - got[i - 1].first;
            const long long written = expected[i].first - expected[i - 1].first;
            ASSERT_LE(std::abs(step - written), 2) << "note " << i << " at " << expected[i].first;
        }
    }
}

} // namespace

TEST(CliMusicXml, AStaffProgramPlaysOurExportAsWeDo)
{
    QString staffProgram;
    for (const char* name : { "mscore3", "musescore3", "mscore" }) {
        staffProgram = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!staffProgram.isEmpty())
            break;
    }
    if (staffProgram.isEmpty())
        GTEST_SKIP() << "MuseScore 3 (mscore3, Debian package musescore3) is not installed: whether a staff "
                        "program reads our MusicXML as we play it is not checked here";
    QTemporaryDir dir;
    const QString hymn = tunola::test::sourcePath(u"/examples/pages-evening-hymn.txt");
    const QString xml = dir.filePath(QStringLiteral("hymn.musicxml"));
    const QString ours = dir.filePath(QStringLiteral("ours.mid"));
    const QString theirs = dir.filePath(QStringLiteral("theirs.mid"));
    ASSERT_EQ(runTunola({ QStringLiteral("-o"), xml, hymn }).code, 0);
    ASSERT_EQ(runTunola({ QStringLiteral("-o"), ours, hymn }).code, 0);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(staffProgram, { QStringLiteral("-o"), theirs, xml });
    ASSERT_TRUE(p.waitForFinished(120000));
    QFile a(ours), b(theirs);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly)) << "the staff program wrote no MIDI file";
    const auto expected = noteOns(a.readAll());
    ASSERT_FALSE(expected.empty());
    expectSameNotes(noteOns(b.readAll()), expected);
}

namespace {

// The notes a MusicXML file strikes, as (position in 48ths of a quarter, key), in time order: grace
// notes and the second note of a tie strike nothing.
std::vector<std::pair<long long, int>> writtenNotes(
    const QByteArray& xml, std::vector<std::pair<long long, int>>* tiedOn = nullptr)
{
    std::vector<std::pair<long long, int>> out;
    QXmlStreamReader r(xml);
    double divisions = 1, cursor = 0, measureStart = 0, lastOnset = 0, furthest = 0;
    QString step;
    int alter = 0, octave = 4;
    long long duration = 0;
    bool chord = false, grace = false, rest = false, tieStop = false, tieStart = false, pitched = false;
    // Keys a tie has started on in a voice and not yet ended there. Jianpu ties join the notes of
    // one line: a tie coming in from another voice, or a stop without its start, strikes its note.
    std::set<std::pair<int, int>> tiedKeys;
    int voice = 1;
    while (!r.atEnd()) {
        r.readNext();
        const QStringView n = r.name();
        if (r.isStartElement()) {
            if (n == QLatin1String("part"))
                cursor = measureStart = furthest = 0, tiedKeys.clear();
            else if (n == QLatin1String("measure"))
                measureStart = cursor = std::max(furthest, cursor);
            else if (n == QLatin1String("divisions"))
                divisions = r.readElementText().toDouble();
            else if (n == QLatin1String("note"))
                chord = grace = rest = tieStop = tieStart = pitched = false, alter = 0, duration = 0, voice = 1;
            else if (n == QLatin1String("chord"))
                chord = true;
            else if (n == QLatin1String("grace"))
                grace = true;
            else if (n == QLatin1String("rest"))
                rest = true;
            else if (n == QLatin1String("tie")
                && r.attributes().value(QLatin1String("type")) == QLatin1String("stop"))
                tieStop = true;
            else if (n == QLatin1String("tie")
                && r.attributes().value(QLatin1String("type")) == QLatin1String("start"))
                tieStart = true;
            else if (n == QLatin1String("voice"))
                voice = r.readElementText().toInt();
            else if (n == QLatin1String("step"))
                step = r.readElementText(), pitched = true;
            else if (n == QLatin1String("alter"))
                alter = r.readElementText().toInt();
            else if (n == QLatin1String("octave"))
                octave = r.readElementText().toInt();
            else if (n == QLatin1String("duration"))
                duration = r.readElementText().toLongLong();
        } else if (r.isEndElement()) {
            if (n == QLatin1String("note")) {
                const double onset = chord ? lastOnset : cursor;
                if (!chord) {
                    lastOnset = cursor;
                    if (!grace)
                        cursor += duration / divisions;
                }
                const std::pair<long long, int> struck { std::llround(onset * 48),
                    12 * (octave + 1) + QStringLiteral("C D EF G A B").indexOf(step) + alter };
                const bool continues = tieStop && tiedKeys.count({ voice, struck.second }) > 0;
                if (pitched && !rest && !grace) {
                    if (!continues)
                        out.push_back(struck);
                    else if (tiedOn)
                        tiedOn->push_back(struck);
                    if (tieStart)
                        tiedKeys.insert({ voice, struck.second });
                    else if (tieStop)
                        tiedKeys.erase({ voice, struck.second });
                }
            } else if (n == QLatin1String("backup")) {
                cursor -= duration / divisions;
            } else if (n == QLatin1String("forward")) {
                cursor += duration / divisions;
            }
            furthest = std::max(furthest, cursor);
        }
        if (r.isStartElement() && (n == QLatin1String("backup") || n == QLatin1String("forward")))
            duration = 0;
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(CliMusicXml, AFileOfAnotherNotationProgramPlaysThePitchesItWrites)
{
    // A lead sheet as a staff program writes it: chords, triplets, a key change, changes of time,
    // dynamics and hairpins (see tests/music/data/README.md).
    const QString in = tunola::test::sourcePath(u"/tests/music/data/reunion.mxl");
    QString error;
    const std::optional<QByteArray> xml = readMusicXmlBytes(in, tunola::test::binPath(), error);
    ASSERT_TRUE(xml) << error.toStdString();
    std::vector<std::pair<long long, int>> tiedOn;
    const auto expected = writtenNotes(*xml, &tiedOn);
    ASSERT_GT(expected.size(), 200u);
    QTemporaryDir dir;
    const QString mid = dir.filePath(QStringLiteral("reunion.mid"));
    const Outcome o = runTunola({ QStringLiteral("-o"), mid, in });
    ASSERT_EQ(o.code, 0) << o.err.toStdString();
    QFile f(mid);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Four notes of the last bars lie above the two dots of the key's top octave: they are moved
    // down, and the import says so.
    EXPECT_TRUE(o.err.contains(QLatin1String("notes beyond two octave dots"))) << o.err.toStdString();
    // The low D of the last bar is tied from another voice: struck again here, and said so.
    EXPECT_TRUE(o.err.contains(QLatin1String("ties that come from another voice"))) << o.err.toStdString();
    // A tie that runs over the end of a note line holds its note into the next line: the
    // continuation strikes nothing.
    const QByteArray bytes = f.readAll();
    const auto played = noteOns(bytes);
    ASSERT_FALSE(tiedOn.empty()) << "the file has tied notes";
    expectSameNotes(played, expected, 4);

    // Its ten tempos (the first of each bar that gives one, rounded) play at the bars that carry
    // them. Every bar of this score starts on a whole quarter, so each change lies whole quarters
    // in, plus the slot (6 ticks) between each two note lines before it, and there are fewer than
    // 24 lines. The new tempo of bar 12 stands beside the new key at the start of a line: it
    // still starts with the line, not at the note it is pushed over.
    const std::optional<MidiTiming> timing = readMidiTiming(bytes);
    ASSERT_TRUE(timing);
    std::vector<int> tempos;
    for (const MidiTiming::TempoChange& t : timing->tempos) {
        tempos.push_back(int(std::lround(60e6 / double(t.usPerQuarter))));
        EXPECT_EQ(t.tick % 6, 0) << t.tick;
        EXPECT_LT(t.tick % 480, 6 * 24) << t.tick;
    }
    EXPECT_EQ(tempos, (std::vector<int> { 120, 114, 128, 108, 135, 114, 120, 124, 92, 74 }));
}
