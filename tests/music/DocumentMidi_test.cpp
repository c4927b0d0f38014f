/*
 * Tests that turn a stored score into MIDI. Each test builds a fresh document in a temporary
 * folder and fills its header, tracks and note or text records through the fixture. It then calls
 * exportMidiFile, preparePlayAll or preparePlaySelection with a ScoreToMidi conversion. Afterwards
 * the conversion's song() is read back: the file on disk is compared byte for byte with
 * buildMidiFile of that song, and single voices or track chunks are checked by value. The header
 * and records are written before the conversion runs, since each entry point reads the document as
 * it then stands.
 */
#include "music/DocumentMidi.h"
#include "store/ClsDB.h"
#include "store/Document.h"
#include "store/EmptyDocument.h"
#include "tests/music/MidiBytes_fixture.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tunola;

namespace {

class ScoreDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The conversions lay the lines out, and text measuring needs the GUI side of Qt.
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = { name, nullptr };
        // The counters are static because QGuiApplication keeps referring to argc and argv for its
        // whole life. The application itself is made once and shared by every test in the process.
        static QGuiApplication app(argc, argv);
        ASSERT_TRUE(dir.isValid());
        const QString empty = dir.filePath(QStringLiteral("data.dat"));
        // Every test starts from an empty data file written into its own temporary folder.
        ASSERT_TRUE(writeEmptyDocument(empty).ok);
        doc = std::make_unique<Document>(dir.path(), 0, empty);
        ASSERT_TRUE(doc->createNew().ok);
    }

    void setHeader(int diao, int speed, const QString& glyph)
    {
        clsDB& db = doc->tempdata();
        ASSERT_TRUE(db.select(Selection::header()));
        db.setField(QStringLiteral("diao"), diao);
        db.setField(QStringLiteral("speed"), speed);
        db.setField(
            QStringLiteral("name"), QStringLiteral("Song\r\n\r\n\r\n") + glyph + QStringLiteral("\r\n\r\n"));
        ASSERT_TRUE(db.Update());
    }

    void addNotes(const QString& text, int page, float y, int layer = LayerNote)
    {
        Record r;
        r.t = int16_t(layer);
        r.p = int16_t(page);
        r.note = true;
        r.x = 1000;
        r.y = y;
        r.w = 9000;
        // w and h hold the right and bottom edges, not sizes: this box spans x 1000 to 9000 and y
        // to y + 500. Note lines play by their y, top first.
        r.h = y + 500;
        r.datap = text;
        // The insert cursor is selected before each addRecord, which returns a positive value on
        // success.
        ASSERT_TRUE(doc->tempdata().select(Selection::insertCursor()));
        ASSERT_GT(doc->tempdata().addRecord(r), 0);
    }

    void addTrack(int t, int q)
    {
        clsDB& db = doc->tempdata();
        ASSERT_TRUE(db.select(Selection::tracks()));
        ASSERT_TRUE(db.AddNew());
        db.setField(QStringLiteral("t"), t);
        // Here the n field gets only the program number as text, while q carries the program
        // itself.
        db.setField(QStringLiteral("n"), QString::number(q));
        db.setField(QStringLiteral("q"), q);
        ASSERT_TRUE(db.Update());
    }

    // A free text of the title layer, its box from y to y + 300.
    void addText(const QString& text, int page, float x, float y)
    {
        Record r;
        r.t = LayerTitle;
        r.p = int16_t(page);
        r.x = x;
        r.y = y;
        r.w = x + 700;
        r.h = y + 300;
        r.datap = text;
        ASSERT_TRUE(doc->tempdata().select(Selection::insertCursor()));
        ASSERT_GT(doc->tempdata().addRecord(r), 0);
    }

    QByteArray readFile(const QString& path)
    {
        QFile f(path);
        // An unreadable file gives an empty array, so the comparisons below fail instead of the
        // test stopping.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    std::unique_ptr<Document> doc;
};

} // namespace

TEST_F(ScoreDocument, ExportReadsHeaderTracksAndPagesInOrder)
{
    setHeader(3, 60, QStringLiteral("j")); // D major, 60 quarters per minute
    addTrack(3, 40);
    addNotes(QStringLiteral("3"), 0, 3000); // lower on the page: plays second
    addNotes(QStringLiteral("12"), 0, 1000);
    addNotes(QStringLiteral("7"), 0, 2000, LayerWord); // lyrics are not played
    addNotes(QStringLiteral("4\r\n\r\n\r\n1"), 1, 1000);

    ScoreToMidi conversion;
    const QString out = dir.filePath(QStringLiteral("song.mid"));
    const MidiWriteResult r = exportMidiFile(*doc, conversion, out);
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    const QByteArray file = readFile(out);
    // The whole file must equal what buildMidiFile makes of the conversion's song, so the checks
    // below only pin down chosen parts of it.
    EXPECT_EQ(file, buildMidiFile(conversion.song()));
    // The lines play top to bottom with a one-slot rest between them, lyrics drop out, and page 1
    // follows page 0, giving 80 + 80 + 1 + 80 + 1 + 80 slots.
    EXPECT_EQ(conversion.song().voices[0],
        (MidiVoice { { 62, 80 }, { 64, 80 }, { 0, 1 }, { 66, 80 }, { 0, 1 }, { 67, 80 } }));
    // Bytes 12 to 14 of track 0 are the tempo meta value 0x0F4240: one million microseconds per
    // quarter, which is 60 per minute.
    EXPECT_EQ(trackChunk(file, 0).mid(12, 3), hexBytes("0F4240"));
    // The program change 0xC3 0x28 sets channel 3 to program 40, as added by addTrack.
    EXPECT_EQ(trackChunk(file, 3).mid(15, 3), hexBytes("00C328"));
    // The delta 8B 2C reads as 11 × 128 + 44 = 1452 ticks, which is 242 slots of 6 ticks. The D
    // therefore starts together with the 67 of voice 0, after 80 + 80 + 1 + 80 + 1 slots.
    EXPECT_EQ(trackChunk(file, 3).mid(18, 4), hexBytes("8B 2C 93 3E")); // 242 slots of rest, then D

    // A target that cannot be written.
    EXPECT_EQ(exportMidiFile(*doc, conversion, dir.filePath(QStringLiteral("no/such.mid"))).errorKey,
        QStringLiteral("Err_MIDFileIsOpened"));
}

TEST_F(ScoreDocument, PlayAllWritesTheMidiFileAndOneCursorRecordPerSlot)
{
    setHeader(0, 120, QStringLiteral("j"));
    addNotes(QStringLiteral("12"), 0, 1000);
    addNotes(QStringLiteral("3"), 1, 1000);
    ScoreToMidi conversion;
    QList<int> pictures;
    const PlaybackFiles files = preparePlayAll(*doc, conversion, dir.path(), [&](int p) { pictures << p; });
    ASSERT_TRUE(files.ok);
    // The callback receives each page number once, in page order.
    EXPECT_EQ(pictures, (QList<int> { 0, 1 }));
    EXPECT_EQ(files.midiPath, dir.filePath(QStringLiteral("data.tmp")));
    EXPECT_EQ(readFile(files.midiPath), buildMidiFile(conversion.song()));
    // The records number one more than the slots: voice 0 is 80 + 80 + 1 + 80 = 241 slots, giving
    // 242 records.
    EXPECT_EQ(files.cursorRecords, 161 + 81);
    const QByteArray pos = readFile(files.cursorPath);
    ASSERT_EQ(pos.size(), (161 + 81) * kCursorRecordSize);
    // Record 161 is the first on page 1, after the 80 + 80 slots of notes and the one-slot rest of
    // page 0.
    EXPECT_EQ(readCursorRecord(pos.constData() + 161 * kCursorRecordSize).page, 1);

    // Play selection: only the chosen records, in the order chosen.
    Record a;
    a.note = true;
    a.t = LayerWord; // the layer does not matter here
    a.datap = QStringLiteral("5");
    Record b = a;
    b.datap = QStringLiteral("6");
    // The records are passed as b before a and play in that order with a one-slot rest between
    // them, giving 69 then 67.
    const PlaybackFiles sel = preparePlaySelection(*doc, conversion, { b, a }, dir.path());
    ASSERT_TRUE(sel.ok);
    EXPECT_EQ(conversion.song().voices[0], (MidiVoice { { 69, 80 }, { 0, 1 }, { 67, 80 } }));
    // 80 + 1 + 80 = 161 slots give 162 records, the same one-more count as play-all.
    EXPECT_EQ(sel.cursorRecords, 162);
    EXPECT_FALSE(preparePlaySelection(*doc, conversion, {}, dir.path()).ok);
}

TEST_F(ScoreDocument, ExportAndPlayAllCarryTheTempoSigns)
{
    setHeader(0, 120, QStringLiteral("j"));
    addNotes(QStringLiteral("12"), 0, 1000);
    // The tempo text sits between the lines at y 1000 and y 3000, so its change lands where the
    // second line begins.
    addText(QString(QChar(0x2669)) + QStringLiteral("=60"), 0, 1000, 2600); // over the second line
    addNotes(QStringLiteral("34"), 0, 3000);
    // Slot 161 is 80 + 80 + 1: the first line and the rest after it.
    const std::vector<TempoChange> expected { { 161, 60 } };

    ScoreToMidi conversion;
    const QString out = dir.filePath(QStringLiteral("song.mid"));
    ASSERT_TRUE(exportMidiFile(*doc, conversion, out).ok);
    EXPECT_EQ(conversion.song().tempoChanges, expected);
    // Track 0: C and D, then at slot 161 (966 ticks) the new tempo before E.
    EXPECT_EQ(trackChunk(readFile(out), 0).mid(27, 20),
        hexBytes("00 903E7F 8360 803E00 06 FF5103 0F4240 00 90407F"));
    // The line layout was lent for the run only.
    EXPECT_FALSE(conversion.hasSlotPositions());

    const PlaybackFiles files = preparePlayAll(*doc, conversion, dir.path());
    ASSERT_TRUE(files.ok);
    // The starting tempo comes from the header, kept apart from the list of changes.
    EXPECT_EQ(files.tempo, 120);
    EXPECT_EQ(files.tempoChanges, expected);
    // Four quarters of 80 slots plus the one rest make 321 slots, giving 322 records.
    EXPECT_EQ(files.cursorRecords, 322);
}
