/*
 * Runs the built tunola on documents written here and checks transposition and MIDI import.
 * writeScore starts from an empty data file, sets the header and saves one note record per text;
 * runTunola gives the exit code and standard error; noteTexts reopens an output document and lists
 * its note texts. Results are compared byte for byte with buildMidiFile or as reopened texts.
 */
#include "music/MidiWriter.h"
#include "store/ClsDB.h"
#include "store/Document.h"
#include "store/EmptyDocument.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

// A saved document in D with one note record per text.
QString writeScore(const QTemporaryDir& dir, const QStringList& texts)
{
    const QString empty = dir.filePath(QStringLiteral("data.dat"));
    // Any failed step returns an empty path, which each test stops on with ASSERT_FALSE.
    if (!writeEmptyDocument(empty).ok)
        return {};
    Document doc(dir.path(), 0, empty);
    if (!doc.createNew().ok)
        return {};
    clsDB& db = doc.tempdata();
    db.select(Selection::header());
    db.setField(QStringLiteral("diao"), 3);
    db.setField(QStringLiteral("speed"), 120);
    db.setField(QStringLiteral("name"), QStringLiteral("Song\r\n\r\n\r\nj\r\n\r\n"));
    db.Update();
    // Each record starts 1000 below the one before, from y 1000, keeping the texts in the order
    // given.
    float y = 1000;
    for (const QString& text : texts) {
        Record r;
        r.t = LayerNote;
        r.note = true;
        r.x = 1000;
        r.y = y;
        r.w = 9000;
        r.h = y + 500;
        r.datap = text;
        db.select(Selection::insertCursor());
        db.addRecord(r);
        y += 1000;
    }
    const QString path = dir.filePath(QStringLiteral("song.lfx"));
    return doc.save(path).ok ? path : QString();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList noteTexts(const QTemporaryDir& dir, const QString& path)
{
    Document doc(dir.path(), 7, dir.filePath(QStringLiteral("data.dat")));
    QStringList out;
    // An unreadable file gives an empty list rather than a failure, so the test's comparison
    // reports it.
    if (!doc.openFile(path).ok)
        return out;
    clsDB& db = doc.tempdata();
    for (db.select(Selection::layer(LayerNote)); !db.isEOF(); db.MoveNext())
        if (db.current().bak != QStringLiteral("BC"))
            out << db.current().datap;
    return out;
}

} // namespace

TEST(CliMidiImport, TransposedScoreExportsEveryPitchMoved)
{
    QTemporaryDir dir;
    const QString in = writeScore(dir, { QStringLiteral("1234"), QStringLiteral("5\r\n*1") });
    ASSERT_FALSE(in.isEmpty());
    const QString out = dir.filePath(QStringLiteral("up.mid"));
    const Outcome r
        = runTunola({ QStringLiteral("--transpose"), QStringLiteral("3"), QStringLiteral("-o"), out, in });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    MidiSong expected; // the score in D moved up by three semitones
    // Unmoved, 1234 is 62 64 66 67; plus three gives 65 67 69 70. The 1-long rest is the slot
    // between the two records, and the second voice waits 4 × 80 + 1 = 321 before its low note, 50
    // + 3 = 53.
    expected.voices[0] = { { 65, 80 }, { 67, 80 }, { 69, 80 }, { 70, 80 }, { 0, 1 }, { 72, 80 } };
    expected.voices[1] = { { 0, 321 }, { 53, 80 } };
    EXPECT_EQ(readAll(out), buildMidiFile(expected));
}

TEST(CliMidiImport, RecordsLeavingTheRangeStayAndAreNamed)
{
    QTemporaryDir dir;
    // Down one semitone, the first text would leave the range, so it is kept unchanged with a
    // warning on standard error, while the second is rewritten.
    const QString in = writeScore(dir, { QStringLiteral("(1 5"), QStringLiteral("5 6") });
    ASSERT_FALSE(in.isEmpty());
    const QString out = dir.filePath(QStringLiteral("down.lfx"));
    const Outcome r
        = runTunola({ QStringLiteral("-o"), out, QStringLiteral("--transpose"), QStringLiteral("-1"), in });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("left as it was"))) << r.err.toStdString();
    EXPECT_EQ(noteTexts(dir, out), (QStringList { QStringLiteral("(1 5"), QStringLiteral("<4 <5") }));
    // A transpose amount that is not a number exits with code 2, unlike the file errors below,
    // which give 1.
    EXPECT_EQ(
        runTunola({ QStringLiteral("-o"), out, QStringLiteral("--transpose"), QStringLiteral("x"), in }).code,
        2);
}

TEST(CliMidiImport, ImportsChosenTracksOfAMidiFile)
{
    QTemporaryDir dir;
    const QString in = writeScore(dir, { QStringLiteral("1 2 3/4 5 6/"), QStringLiteral("5 6 7/") });
    ASSERT_FALSE(in.isEmpty());
    const QString mid = dir.filePath(QStringLiteral("song.mid"));
    // The score is first exported to MIDI, then read back with a 3/4 time and tracks 1 and 2.
    ASSERT_EQ(runTunola({ QStringLiteral("-o"), mid, in }).code, 0);

    // Back from MIDI in 3/4: the key of D is in the pitches now, so "1" comes back as "2".
    const QString out = dir.filePath(QStringLiteral("back.lfx"));
    Outcome r = runTunola({ QStringLiteral("-o"), out, QStringLiteral("--time"), QStringLiteral("3/4"),
        QStringLiteral("--tracks"), QStringLiteral("1,2"), mid });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList texts = noteTexts(dir, out);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.front().startsWith(QStringLiteral("2 3 <4/5 6 7/")));
    EXPECT_EQ(texts.front().count(QStringLiteral("\r\n")), 1); // two voices

    // Tracks are numbered 1 to 16, so 17 fails with code 1 and names the range.
    r = runTunola({ QStringLiteral("-o"), out, QStringLiteral("--tracks"), QStringLiteral("17"), mid });
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("tracks 1 to 16"))) << r.err.toStdString();
    const QString bad = dir.filePath(QStringLiteral("bad.mid"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only a 14-byte header chunk with no track chunk, which the import must refuse with code 1.
    f.write(QByteArray("MThd\0\0\0\6\0\1\0\1\xE7\x28", 14));
    f.close();
    r = runTunola({ QStringLiteral("-o"), out, bad });
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("cannot be read"))) << r.err.toStdString();
}
