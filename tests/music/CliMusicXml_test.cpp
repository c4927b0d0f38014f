#include "music/MusicXmlImport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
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
    p.start(QStringLiteral(TUNOLA_BIN_DIR "/tunola"), args);
    p.waitForFinished(60000);
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
        QString::fromUtf8(p.readAllStandardError()) };
}

const QByteArray kSong = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="4.0"><part-list><score-part id="P1"><part-name>Voice</part-name></score-part></part-list>
 <part id="P1"><measure number="1"><attributes><divisions>1</divisions></attributes>
  <direction><direction-type><dynamics><p/></dynamics></direction-type></direction>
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
        EXPECT_TRUE(o.err.contains(QStringLiteral("not shown in jianpu: dynamics and hairpins (from bar 1)")))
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
    const QString hymn = QStringLiteral(TUNOLA_SOURCE_DIR "/examples/pages-evening-hymn.txt");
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
        { "other.xml", QByteArray("<?xml version=\"1.0\"?><html/>"), "neither a document nor a score text" },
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
