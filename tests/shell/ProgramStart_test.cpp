#include "support/TestPaths.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kProgram = tunola::test::binPath(u"/tunola");

// The libraries a program names itself (its NEEDED entries), as readelf lists them.
QStringList neededLibraries(const QString& program)
{
    QProcess p;
    p.start(QStringLiteral("readelf"), { QStringLiteral("-d"), program });
    p.waitForFinished(30000);
    QStringList needed;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        const qsizetype open = line.indexOf(QStringLiteral("Shared library: ["));
        if (open >= 0)
            needed << line.mid(open + 17).section(u']', 0, 0);
    }
    return needed;
}

} // namespace

// Every export and --version starts the program: what it links is mapped and relocated each time,
// so the editor's, the network's and the sound's libraries stay out of it, and so do those of the
// formats few exports write (SVG, GIF) or read (compressed MusicXML). SQLite is linked into the
// program.
TEST(ProgramStart, TheCommandLineProgramLinksOnlyWhatEveryStartNeeds)
{
    if (QStandardPaths::findExecutable(QStringLiteral("readelf")).isEmpty())
        GTEST_SKIP() << "readelf (binutils) is not installed";
    const QStringList needed = neededLibraries(kProgram);
    ASSERT_TRUE(needed.contains(QStringLiteral("libQt6Gui.so.6"))) << needed.join(u' ').toStdString();
    for (const char* banned : { "libQt6Widgets", "libQt6Network", "libQt6PrintSupport", "libfluidsynth",
             "librtmidi", "libQt6Svg", "libgif", "libzip", "libsqlite3" }) {
        for (const QString& lib : needed)
            EXPECT_FALSE(lib.startsWith(QLatin1String(banned))) << lib.toStdString();
    }
    // The editor is the program that links them.
    EXPECT_TRUE(neededLibraries(tunola::test::binPath(u"/tunola-editor"))
                    .contains(QStringLiteral("libQt6Widgets.so.6")));
}

TEST(ProgramStart, WithoutTheEditorBesideItTheProgramSaysSo)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("tunola"));
    ASSERT_TRUE(QFile::copy(kProgram, copy));
    QProcess p;
    p.start(copy, { QStringLiteral("song.lfx") });
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("tunola: the editor cannot start"));

    // The command line itself needs nothing from it.
    p.start(copy, { QStringLiteral("--version") });
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardOutput().trimmed(), QByteArray(TUNOLA_VERSION));
}

// A program folder without its picture module still writes every other format and says plainly
// why it cannot write SVG or GIF.
TEST(ProgramStart, WithoutThePictureModuleOnlySvgAndGifCannotBeWritten)
{
    QTemporaryDir dir;
    for (const char* name : { "tunola", "data.dat" })
        ASSERT_TRUE(QFile::copy(
            tunola::test::binPath(u"/") + QLatin1String(name), dir.filePath(QLatin1String(name))));
    const QString in = dir.filePath(QStringLiteral("song.txt"));
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("NAME(Song)=JIEPAI(31)=DIAO(0)=SPEED(120)=COPYRIGHT()=PICW(11907)=PICH(16839.9)=SIGN()="
                "VER(6.2;)=NEXTONLYID(1)=X(1000)=Y(2000)=W(3000)=H(2300)=T(0)=P(0)=FN(Arial)=FS(11)=FC(0)="
                "FB(0)=FI(0)=BAK()=EXP(0,)=NOTE(False)=ANGLE(0)=ONLYID(0)=DATAP(1 2 3 4)=");
    }
    const struct {
        const char* out;
        bool written;
    } cases[] = { { "page.svg", false }, { "page.gif", false }, { "page.png", true }, { "song.pdf", true } };
    for (const auto& c : cases) {
        const QString out = dir.filePath(QLatin1String(c.out));
        QProcess p;
        p.start(dir.filePath(QStringLiteral("tunola")), { QStringLiteral("-o"), out, in });
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), c.written ? 0 : 1) << c.out << ": " << err.toStdString();
        EXPECT_EQ(QFile::exists(out), c.written) << c.out;
        if (!c.written)
            EXPECT_TRUE(err.contains(QStringLiteral("the picture module cannot be loaded")))
                << err.toStdString();
    }
}
