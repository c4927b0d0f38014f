// End-to-end runs of the tunola executable from the program folder.
#include "support/TestPaths.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString kMinimalA4 = QStringLiteral(
    "NAME(Song)=JIEPAI(31)=DIAO(0)=SPEED(120)=COPYRIGHT()=PICW(11907)=PICH(16839.9)=SIGN()=VER(6.2;)="
    "NEXTONLYID(1)=X(1000)=Y(2000)=W(3000)=H(2300)=T(0)=P(0)=FN(Arial)=FS(11)=FC(0)=FB(0)=FI(0)=BAK()="
    "EXP(0,)=NOTE(False)=ANGLE(0)=ONLYID(0)=DATAP(Song)=");

struct ProcessRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ProcessRun runTunola(const QStringList& args)
{
    QProcess p;
    p.setProgram(tunola::test::binPath(u"/tunola"));
    p.setArguments(args);
    p.start();
    ProcessRun r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class Cli : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Nothing but the named files exists in the folder (no temporary leftovers).
    void expectOnly(const QStringList& names) const
    {
        QStringList have = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        have.sort();
        QStringList want = names;
        want.sort();
        EXPECT_EQ(have, want) << have.join(u' ').toStdString();
    }
};

} // namespace

TEST_F(Cli, VersionAndHelp)
{
    const ProcessRun v = runTunola({ QStringLiteral("--version") });
    EXPECT_EQ(v.exitCode, 0);
    EXPECT_EQ(v.out, QStringLiteral("3.2.5.9\n"));
    const ProcessRun h = runTunola({ QStringLiteral("--help") });
    EXPECT_EQ(h.exitCode, 0);
    EXPECT_TRUE(h.out.contains(QStringLiteral("-o OUT")));
    EXPECT_TRUE(h.out.contains(QStringLiteral(".lfx")));
}

TEST_F(Cli, TextToDocumentToTextRoundTrip)
{
    // The extension does not decide what the input is: the content does. An editor's byte-order
    // mark is tolerated.
    write(path("score.dat"), "\xEF\xBB\xBF" + kMinimalA4.toUtf8());
    ProcessRun r = runTunola({ QStringLiteral("-o"), path("song.lfx"), path("score.dat") });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(readAll(path("song.lfx")).startsWith(QByteArray("SQLite format 3\0", 16)));

    QFile::rename(path("song.lfx"), path("song.bin"));
    r = runTunola({ QStringLiteral("-o"), path("back.TXT"), QStringLiteral("--page"), QStringLiteral("1"),
        path("song.bin") });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Opened documents pass through the conversion, which writes `exp` as its nine items; apart
    // from that the text comes back unchanged, and a second round trip changes nothing.
    QString expected = kMinimalA4;
    expected.replace(QStringLiteral("EXP(0,)"), QStringLiteral("EXP(0,,,,,,,,,)"));
    EXPECT_EQ(QString::fromUtf8(readAll(path("back.TXT"))), expected);
    r = runTunola({ QStringLiteral("-o"), path("again.lfx"), path("back.TXT") });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = runTunola({ QStringLiteral("-o"), path("again.txt"), path("again.lfx") });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(readAll(path("again.txt"))), expected);
    expectOnly({ QStringLiteral("score.dat"), QStringLiteral("song.bin"), QStringLiteral("back.TXT"),
        QStringLiteral("again.lfx"), QStringLiteral("again.txt") });
}

TEST_F(Cli, FailuresLeaveNoOutput)
{
    write(path("junk.lfx"), "this is not a score");
    write(path("fake.lfx"), QByteArray("SQLite format 3\0", 16) + QByteArray(600, '\x01'));
    write(path("stops.txt"), "X(1)=DATAP(a)=X(nope)=DATAP(b)=");
    write(path("old.txt"), (kMinimalA4 + QStringLiteral("VER(7.0;)=")).toUtf8());
    struct Case {
        QStringList args;
        int code;
    };
    const Case cases[] = {
        { { QStringLiteral("-o"), path("a.txt"), path("junk.lfx") }, 1 },
        { { QStringLiteral("-o"), path("a.txt"), path("fake.lfx") }, 1 },
        { { QStringLiteral("-o"), path("a.lfx"), path("stops.txt") }, 1 },
        { { QStringLiteral("-o"), path("a.lfx"), path("old.txt") }, 1 },
        { { QStringLiteral("-o"), path("a.txt"), path("missing.lfx") }, 1 },
        { { QStringLiteral("-o"), path("a.txt"), QStringLiteral("--page"), QStringLiteral("2"),
              path("old.txt") },
            1 },
        { { QStringLiteral("-o"), path("a.xyz"), path("stops.txt") }, 2 },
        { { QStringLiteral("-o"), path("a.txt") }, 2 },
        { { QStringLiteral("-o"), path("a.txt"), QStringLiteral("--page"), QStringLiteral("0"),
              path("old.txt") },
            2 },
        { { QStringLiteral("--bogus") }, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const ProcessRun r = runTunola(c.args);
        EXPECT_EQ(r.exitCode, c.code);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("tunola: "))) << r.err.toStdString();
    }
    expectOnly({ QStringLiteral("junk.lfx"), QStringLiteral("fake.lfx"), QStringLiteral("stops.txt"),
        QStringLiteral("old.txt") });
}

TEST_F(Cli, FailedExportKeepsTheOldFile)
{
    write(path("in.txt"), kMinimalA4.toUtf8());
    write(path("out.txt"), "previous contents");
    const ProcessRun r = runTunola({ QStringLiteral("-o"), path("out.txt"), path("nothing-here.txt") });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(readAll(path("out.txt")), QByteArray("previous contents"));
}

// A zoom is refused with the reason: a picture larger than the limit before anything is allocated
// (an A4 page at 65 takes gigabytes), a value that is not a positive number at once. Vector
// formats do not depend on it.
TEST_F(Cli, ZoomIsBoundedByThePictureSize)
{
    write(path("in.txt"), kMinimalA4.toUtf8());
    struct Case {
        const char* zoom;
        const char* out;
        int code;
        const char* says;
    };
    const Case cases[] = {
        { "65", "big.png", 1, "limited to 100 million pixels" },
        { "150", "big.jpg", 1, "this page allows --zoom up to 10.59" },
        { "100", "big.bmp", 1, "would make a picture of 79380 x 112266 pixels" },
        { "0", "zero.png", 2, "--zoom needs a number above 0" },
        { "-2", "neg.png", 2, "--zoom needs a number above 0" },
        { "inf", "inf.png", 2, "--zoom needs a number above 0" },
        { "big", "word.png", 2, "--zoom needs a number above 0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        const ProcessRun r = runTunola({ QStringLiteral("-o"), path(c.out), QStringLiteral("--zoom"),
            QString::fromLatin1(c.zoom), path("in.txt") });
        EXPECT_EQ(r.exitCode, c.code);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
    }
    expectOnly({ QStringLiteral("in.txt") });

    ASSERT_EQ(runTunola({ QStringLiteral("-o"), path("far.svg"), QStringLiteral("--zoom"),
                            QStringLiteral("150"), path("in.txt") })
                  .exitCode,
        0);
}

// A page of ten million twips square asks for gigabytes at the natural size: refused before anything
// is allocated, and the message blames the page size, not a --zoom the user never gave.
TEST_F(Cli, HugePageSizeIsNamedAsTheCause)
{
    QString huge = kMinimalA4;
    huge.replace(
        QStringLiteral("PICW(11907)=PICH(16839.9)"), QStringLiteral("PICW(10000000)=PICH(10000000)"));
    write(path("huge.txt"), huge.toUtf8());
    const ProcessRun r = runTunola({ QStringLiteral("-o"), path("huge.png"), path("huge.txt") });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("page size of 10000000 x 10000000 twips")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("limited to 100 million pixels"))) << r.err.toStdString();
    expectOnly({ QStringLiteral("huge.txt") });
}

namespace {

// A picture record of the file command: the picture named by its full path, placed freely.
QString pictureRecord(const QString& file)
{
    return QStringLiteral("X(1000)=Y(3000)=W(4000)=H(6000)=T(3)=P(0)=BAK(DQN)=EXP(0,)=NOTE(False)=DATAP(>img1%1)=")
        .arg(file);
}

void writeRedPicture(const QString& file)
{
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(file, "PNG"));
}

int redPixels(const QString& png)
{
    const QImage page(png);
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            n += c.red() > 200 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
        }
    return n;
}

} // namespace

// A score received from someone else must not carry a file of this computer into what it exports:
// a picture named by a path outside the score's folder and the program's picture folders is left
// out and named, unless the user allows it. A picture beside the score is the score's own.
TEST_F(Cli, LocalPicturesAreLeftOutAndNamedUnlessAllowed)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("score")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("private")));
    writeRedPicture(path("private/photo.png"));
    writeRedPicture(path("score/logo.png"));
    write(path("score/far.txt"), (kMinimalA4 + pictureRecord(path("private/photo.png"))).toUtf8());
    write(path("score/near.txt"), (kMinimalA4 + pictureRecord(path("score/logo.png"))).toUtf8());
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("private/pipe.png")).constData(), 0600), 0);
    write(path("score/pipe.txt"), (kMinimalA4 + pictureRecord(path("private/pipe.png"))).toUtf8());

    ProcessRun r = runTunola({ QStringLiteral("-o"), path("far.png"), path("score/far.txt") });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(redPixels(path("far.png")), 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("picture left out: ") + path("private/photo.png")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("--allow-local-pictures"))) << r.err.toStdString();

    r = runTunola({ QStringLiteral("-o"), path("allowed.png"), QStringLiteral("--allow-local-pictures"),
        path("score/far.txt") });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_GT(redPixels(path("allowed.png")), 10000);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

    r = runTunola({ QStringLiteral("-o"), path("near.png"), path("score/near.txt") });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_GT(redPixels(path("near.png")), 10000);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

    // Every format that draws pages leaves it out; a FIFO, even allowed, is never opened for
    // reading (it would wait for a writer forever).
    for (const char* out : { "far.pdf", "far.svg", "far.emf" }) {
        r = runTunola({ QStringLiteral("-o"), path(out), path("score/far.txt") });
        EXPECT_EQ(r.exitCode, 0) << out;
        EXPECT_TRUE(r.err.contains(QStringLiteral("picture left out"))) << out;
    }
    r = runTunola({ QStringLiteral("-o"), path("pipe.png"), QStringLiteral("--allow-local-pictures"),
        path("score/pipe.txt") });
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();

    EXPECT_TRUE(runTunola({ QStringLiteral("--help") }).out.contains(QStringLiteral("--allow-local-pictures")));
}

// Crafted inputs of every reader: each is refused with one line that names the file and the
// reason, and an earlier output of the same name stays as it was.
TEST_F(Cli, HostileInputsAreRefusedInOneLineNamingTheFile)
{
    const auto sparse = [&](const char* name, const QByteArray& head, qint64 size) {
        write(path(name), head);
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(size)); // no disk used: the rest is a hole
    };
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.txt")).constData(), 0600), 0);
    sparse("padded.mid", QByteArray::fromHex("4d546864000000060000000101e0"), (qint64(16) << 20) + 1);
    sparse("padded.txt", kMinimalA4.toUtf8(), (qint64(128) << 20) + 1);
    sparse("padded.lfx", QByteArray("SQLite format 3\0", 16), (qint64(512) << 20) + 1);
    write(path("long.txt"),
        (kMinimalA4 + QStringLiteral("DATAP(") + QString(200001, u'1') + QStringLiteral(")=")).toUtf8());
    write(path("page.html"), "<html><body>not a score</body></html>");

    const struct {
        const char* in;
        const char* reason;
    } cases[] = {
        { "fifo.txt", "cannot read" },
        { "padded.mid", "too large: this program reads a MIDI file of at most 16 MB" },
        { "padded.txt", "too large: this program reads a score text of at most 128 MB" },
        { "padded.lfx", "too large: this program reads a document of at most 512 MB" },
        { "long.txt", "holds a text of 200001 characters" },
        { "page.html", "is neither a document, a score text, a MIDI file nor MusicXML" },
    };
    write(path("out.pdf"), "previous contents");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const ProcessRun r = runTunola({ QStringLiteral("-o"), path("out.pdf"), path(c.in) });
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(path(c.in))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.reason))) << r.err.toStdString();
        EXPECT_EQ(readAll(path("out.pdf")), QByteArray("previous contents"));
    }
}
