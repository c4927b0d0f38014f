#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kProgram = QStringLiteral(TUNOLA_BIN_DIR "/tunola");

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
// so the editor's, the network's and the sound's libraries stay out of it.
TEST(ProgramStart, TheCommandLineProgramLinksNoEditorSoundOrNetworkLibrary)
{
    if (QStandardPaths::findExecutable(QStringLiteral("readelf")).isEmpty())
        GTEST_SKIP() << "readelf (binutils) is not installed";
    const QStringList needed = neededLibraries(kProgram);
    ASSERT_TRUE(needed.contains(QStringLiteral("libQt6Gui.so.6"))) << needed.join(u' ').toStdString();
    for (const char* banned :
        { "libQt6Widgets", "libQt6Network", "libQt6PrintSupport", "libfluidsynth", "librtmidi" }) {
        for (const QString& lib : needed)
            EXPECT_FALSE(lib.startsWith(QLatin1String(banned))) << lib.toStdString();
    }
    // The editor is the program that links them.
    EXPECT_TRUE(neededLibraries(QStringLiteral(TUNOLA_BIN_DIR "/tunola-editor"))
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
