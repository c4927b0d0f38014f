/*
 * Drives the built tunola on one small score: exporting it to MIDI and to MusicXML with the same
 * arguments and only the output's extension changed, playing it with --play, and running a copied
 * program folder that holds just the binary and data.dat. writeScore saves two note records at
 * tempo 90 from an empty data file, and runTunola captures the exit code, standard output for play
 * progress, and standard error.
 */
#include "music/MidiWriter.h"
#include "music/ScoreToMidi.h"
#include "store/ClsDB.h"
#include "store/Document.h"
#include "store/EmptyDocument.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace tunola;

namespace {

// A saved document with two note lines in D major at tempo 90.
QString writeScore(const QTemporaryDir& dir)
{
    const QString empty = dir.filePath(QStringLiteral("data.dat"));
    if (!writeEmptyDocument(empty).ok)
        return {};
    Document doc(dir.path(), 0, empty);
    if (!doc.createNew().ok)
        return {};
    clsDB& db = doc.tempdata();
    db.select(Selection::header());
    db.setField(QStringLiteral("diao"), 3);
    db.setField(QStringLiteral("speed"), 90);
    db.setField(QStringLiteral("name"), QStringLiteral("Song\r\n\r\n\r\nj\r\n\r\n"));
    db.Update();
    // Pairs each text with its y: 1234 at 1000, then the two-line record 5 over *1 at 2000 below
    // it.
    for (const auto& [text, y] :
        { std::pair { QStringLiteral("1234"), 1000.f }, { QStringLiteral("5\r\n*1"), 2000.f } }) {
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
    }
    const QString path = dir.filePath(QStringLiteral("song.lfx"));
    return doc.save(path).ok ? path : QString();
}

struct Outcome {
    int code;
    QString out;
    QString err;
};

Outcome runTunola(const QStringList& args)
{
    QProcess p;
    p.start(tunola::test::binPath(u"/tunola"), args);
    p.waitForFinished(60000);
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
        QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()) };
}

} // namespace

TEST(CliMidi, ExportsTheWholeScore)
{
    QTemporaryDir dir;
    const QString in = writeScore(dir);
    ASSERT_FALSE(in.isEmpty());
    const QString out = dir.filePath(QStringLiteral("song.mid"));
    const Outcome r = runTunola({ QStringLiteral("-o"), out, in });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    MidiSong expected;
    // Matches the header's speed of 90.
    expected.tempo = 90;
    // 1234 in D gives 62 64 66 67, each 80 long; the 1-long rest is the slot between the records,
    // then 5 is 69. The second voice waits 4 × 80 + 1 = 321 before *1, an octave below at 50.
    expected.voices[0] = { { 62, 80 }, { 64, 80 }, { 66, 80 }, { 67, 80 }, { 0, 1 }, { 69, 80 } };
    expected.voices[1] = { { 0, 321 }, { 50, 80 } };
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), buildMidiFile(expected));
}

TEST(CliMidi, PlaysOrSaysThereIsNoAudioOutput)
{
    QTemporaryDir dir;
    const QString in = writeScore(dir);
    ASSERT_FALSE(in.isEmpty());
    const Outcome r = runTunola({ QStringLiteral("--play"), in });
    // Both outcomes pass, so the test holds with or without sound; only the failing one must exit
    // 1 with the named message, and a missing input gives 1 either way.
    if (r.code == 0) {
        EXPECT_TRUE(r.out.contains(QStringLiteral("00:04/00:04"))) << r.out.toStdString();
    } else {
        // This machine has no sound device: one clear line, and no success code.
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("tunola: no audio output"))) << r.err.toStdString();
    }
    EXPECT_EQ(runTunola({ QStringLiteral("--play"), dir.filePath(QStringLiteral("missing.lfx")) }).code, 1);
}

TEST(CliMidi, ExportsMusicXmlForStaffPrograms)
{
    QTemporaryDir dir;
    const QString in = writeScore(dir);
    ASSERT_FALSE(in.isEmpty());
    const QString out = dir.filePath(QStringLiteral("song.musicxml"));
    const Outcome r = runTunola({ QStringLiteral("-o"), out, in });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    // Only step and octave are read, so F sharp shows as F4, and the key appears as its fifths
    // count 2.
    QStringList found; // work title, then per part its key, the tempo (first part) and the notes
    QString step;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("part"))
            found << QStringLiteral("part:");
        else if (name == QLatin1String("rest"))
            found << QStringLiteral("rest");
        else if (name == QLatin1String("step"))
            step = xml.readElementText();
        else if (name == QLatin1String("octave"))
            found << step + xml.readElementText();
        else if (name == QLatin1String("work-title") || name == QLatin1String("fifths")
            || name == QLatin1String("per-minute"))
            found << xml.readElementText();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // The tempo 90 appears only in the first part; the second part starts with a rest, then D3.
    EXPECT_EQ(found,
        (QStringList {
            "Song", "part:", "2", "90", "D4", "E4", "F4", "G4", "A4", "part:", "2", "rest", "D3" }));
}

// A program folder without its sound module still starts and says plainly why it cannot play.
TEST(CliMidi, WithoutTheSoundModuleThereIsNoAudioOutput)
{
    QTemporaryDir dir;
    const QString in = writeScore(dir);
    ASSERT_FALSE(in.isEmpty());
    const QString folder = dir.filePath(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Only the binary and data.dat are copied, so the sound module is absent from this folder.
    for (const char* name : { "tunola", "data.dat" })
        ASSERT_TRUE(QFile::copy(
            tunola::test::binPath(u"/") + QLatin1String(name), folder + u'/' + QLatin1String(name)));

    QProcess p;
    p.start(folder + QStringLiteral("/tunola"), { QStringLiteral("--play"), in });
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // Playing must fail with exit 1, naming both the missing audio output and the sound module.
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("tunola: no audio output"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("sound module"))) << err.toStdString();

    // Exporting needs nothing from it.
    p.start(folder + QStringLiteral("/tunola"),
        { QStringLiteral("-o"), dir.filePath(QStringLiteral("x.mid")), in });
    // The same QProcess is reused; export to .mid needs no sound module and exits 0.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}
