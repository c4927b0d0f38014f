/*
 * Tests the folder copier behind the drive maker and the FrmMakeUDisk window that uses it. Each
 * test builds a ProgramFolder in a temporary directory: programs, data, a hidden file, "doc"
 * folders and links leading outside. The DriveCopy tests check listing order, what making and
 * backup each carry, which folders are refused, stopping and progress percents. The window test
 * runs make, backup, restore and a failing make in that order, since each step reads what the one
 * before left on the drive or in the backup.
 */
#include "shell/core/DriveCopy.h"
#include "shell/gui/FrmMakeUDisk.h"
#include "tests/shell/GuiTestSupport_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tunola;

namespace {

// Parent folders are made first, so a nested relative path is written in one call; a failed open
// stops only this helper, because an ASSERT in a void function returns from it, and the test
// carries on.
void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QStringList filesUnder(const QString& folder)
{
    // A destination that was never created reads as an empty list, so the comparison fails as a
    // plain list difference.
    return QFileInfo::exists(folder) ? driveCopyList(folder) : QStringList();
}

// A program folder as the drive maker meets it: programs, data, documents, working copies in "doc"
// folders, a hidden file and links pointing out of the folder.
struct ProgramFolder {
    ProgramFolder()
    {
        put(path(QStringLiteral("outside/secret.txt")), "not ours");
        // The literal is split after "\x7f" because "\x7fELF" would read E and F as more hex
        // digits of one escape; the length 4 keeps exactly the four header bytes.
        put(path(QStringLiteral("prog/tunola")),
            QByteArray("\x7f"
                       "ELF",
                4)
                + "rest");
        put(path(QStringLiteral("prog/TUNLDR")),
            QByteArray("\x7f"
                       "ELF",
                4));
        put(path(QStringLiteral("prog/Setup.EXE")), "MZ");
        put(path(QStringLiteral("prog/tool.sh")), "#!/bin/sh\n");
        put(path(QStringLiteral("prog/data.dat")), "db");
        put(path(QStringLiteral("prog/.hidden")), "h");
        put(path(QStringLiteral("prog/Fonts/a.ttf")), "font");
        put(path(QStringLiteral("prog/LFD/song.lfx")), "score");
        // Both "doc" and "LFD/Doc" appear in the listing but in neither copy, so such folders are
        // left out in either case and at any depth; doctor.txt shows that a file whose name only
        // starts with "doc" is still copied.
        put(path(QStringLiteral("prog/doc/work.lfx")), "working copy");
        put(path(QStringLiteral("prog/LFD/Doc/1.udo")), "snapshot");
        put(path(QStringLiteral("prog/doctor.txt")), "a file, not a folder named doc");
        // Neither link appears in the expected listing: a link to a file and one to a folder
        // outside prog are both passed over, not followed.
        QFile::link(path(QStringLiteral("outside/secret.txt")), path(QStringLiteral("prog/link.txt")));
        QFile::link(path(QStringLiteral("outside")), path(QStringLiteral("prog/linkdir")));
    }
    QString path(const QString& rel) const { return root.filePath(rel); }
    QTemporaryDir root;
};

} // namespace

TEST(DriveCopy, ListsFilesBeforeSubfoldersAndNeverFollowsLinks)
{
    ProgramFolder f;
    // Traced order: the seven files directly in prog come first, sorted case-sensitively with
    // capitals before lower case and ".hidden" first, then Fonts, LFD and doc in that order;
    // inside LFD, song.lfx comes before Doc/1.udo because files again come before subfolders.
    EXPECT_EQ(driveCopyList(f.path(QStringLiteral("prog"))),
        (QStringList { QStringLiteral(".hidden"), QStringLiteral("Setup.EXE"), QStringLiteral("TUNLDR"),
            QStringLiteral("data.dat"), QStringLiteral("doctor.txt"), QStringLiteral("tool.sh"),
            QStringLiteral("tunola"), QStringLiteral("Fonts/a.ttf"), QStringLiteral("LFD/song.lfx"),
            QStringLiteral("LFD/Doc/1.udo"), QStringLiteral("doc/work.lfx") }));
}

TEST(DriveCopy, MakingCarriesProgramsBackupCarriesOnlyDataNeitherCarriesDoc)
{
    ProgramFolder f;
    const QStringList data { QStringLiteral(".hidden"), QStringLiteral("data.dat"),
        QStringLiteral("doctor.txt"), QStringLiteral("Fonts/a.ttf"), QStringLiteral("LFD/song.lfx") };
    const QStringList programs { QStringLiteral("Setup.EXE"), QStringLiteral("TUNLDR"),
        QStringLiteral("tool.sh"), QStringLiteral("tunola") };

    for (const bool skip : { false, true }) {
        SCOPED_TRACE(skip);
        const QString to = f.path(skip ? QStringLiteral("backup") : QStringLiteral("drive/TUNOLA"));
        DriveCopyOptions options;
        options.skipExecutables = skip;
        std::vector<int> percents;
        options.progress = [&](qsizetype i, qsizetype n) { percents.push_back(driveCopyPercent(i, n)); };
        EXPECT_EQ(copyDriveFolder(f.path(QStringLiteral("prog")), to, options), DriveCopyResult::Completed);
        QStringList expected = skip ? data : data + programs;
        QStringList got = filesUnder(to);
        expected.sort();
        got.sort();
        EXPECT_EQ(got, expected);
        // Every listed file moves the bar, passed over or not; it ends full.
        ASSERT_EQ(percents.size(), 11u);
        EXPECT_EQ(percents.front(), 0);
        EXPECT_EQ(percents.back(), 100);
    }
    // Programs keep their permissions.
    EXPECT_EQ(QFileInfo(f.path(QStringLiteral("drive/TUNOLA/tunola"))).permissions(),
        QFileInfo(f.path(QStringLiteral("prog/tunola"))).permissions());
    EXPECT_FALSE(isProgramFile(f.path(QStringLiteral("prog/data.dat"))));
}

TEST(DriveCopy, RefusesAFolderInsideTheOtherAndStopsWhenAsked)
{
    ProgramFolder f;
    const QString prog = f.path(QStringLiteral("prog"));
    // The targets are the source itself, a folder inside it and the folder that holds it; each is
    // refused.
    for (const QString& to : { prog, prog + QStringLiteral("/sub/TUNOLA"), f.root.path() }) {
        EXPECT_EQ(copyDriveFolder(prog, to, {}), DriveCopyResult::Failure) << to.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(prog + QStringLiteral("/sub")));
    // Through a link to the source, too.
    QFile::link(prog, f.path(QStringLiteral("alias")));
    EXPECT_EQ(copyDriveFolder(prog, f.path(QStringLiteral("alias/TUNOLA")), {}), DriveCopyResult::Failure);
    EXPECT_EQ(copyDriveFolder(f.path(QStringLiteral("missing")), f.path(QStringLiteral("x")), {}),
        DriveCopyResult::Failure);

    DriveCopyOptions options;
    int asked = 0;
    // The callback answers false twice and true from the third call on; exactly two copied files
    // are expected before Interrupt.
    options.stopRequested = [&] { return ++asked > 2; };
    EXPECT_EQ(copyDriveFolder(prog, f.path(QStringLiteral("stopped")), options), DriveCopyResult::Interrupt);
    EXPECT_EQ(filesUnder(f.path(QStringLiteral("stopped"))).size(), 2);

    // One file fills the bar; an empty folder is done at once.
    EXPECT_EQ(driveCopyPercent(0, 1), 100);
    EXPECT_EQ(driveCopyPercent(1, 3), 50);
    QDir().mkpath(f.path(QStringLiteral("empty")));
    EXPECT_EQ(copyDriveFolder(f.path(QStringLiteral("empty")), f.path(QStringLiteral("e2")), {}),
        DriveCopyResult::Completed);
}

TEST(DriveMaker, MakesBacksUpAndRestoresADrive)
{
    tunola::testing::ensureApplication();
    ProgramFolder f;
    const QString drive = f.path(QStringLiteral("stick"));
    QDir().mkpath(drive);
    // The lister captures drives by reference, so refreshDrives sees the prepended entry, which
    // shifts every index; the chosen drive must stay current by its path.
    QStringList drives { f.path(QStringLiteral("other")), drive };
    const Language lang = tunola::testing::englishLanguage();
    const QString backup = f.path(QStringLiteral("home/TUNOLA"));
    FrmMakeUDisk window(f.path(QStringLiteral("prog")), backup, lang, [&] { return drives; });
    EXPECT_EQ(window.status()->text(), lang.GetLangText("Ready"));
    ASSERT_EQ(window.drives()->count(), 2);
    window.drives()->setCurrentIndex(1);
    // A new drive list keeps the chosen drive shown.
    drives.prepend(f.path(QStringLiteral("new")));
    window.refreshDrives();
    EXPECT_EQ(window.drives()->currentText(), drive);

    // Make is expected to put the launcher at the drive root and the program under TUNOLA, without
    // the doc folder.
    window.operations()->setCurrentIndex(int(DriveOperation::Make));
    EXPECT_EQ(window.start(), DriveCopyResult::Completed);
    EXPECT_EQ(window.status()->text(), lang.GetLangText("OPRCompleted"));
    EXPECT_EQ(window.bar()->value(), 100);
    EXPECT_TRUE(QFileInfo(drive + QStringLiteral("/TUNLDR")).isFile());
    EXPECT_TRUE(QFileInfo(drive + QStringLiteral("/TUNOLA/tunola")).isFile());
    EXPECT_FALSE(QFileInfo::exists(drive + QStringLiteral("/TUNOLA/doc")));

    // A file written on the drive after making must reach the backup, while programs stay out of
    // it.
    put(drive + QStringLiteral("/TUNOLA/LFD/new.lfx"), "written on the road");
    window.operations()->setCurrentIndex(int(DriveOperation::Backup));
    EXPECT_EQ(window.start(), DriveCopyResult::Completed);
    EXPECT_TRUE(QFileInfo(backup + QStringLiteral("/LFD/new.lfx")).isFile());
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral("/tunola")));

    // With the file gone from the drive, only the backup holds it, so its return shows the restore
    // worked.
    QFile::remove(drive + QStringLiteral("/TUNOLA/LFD/new.lfx"));
    window.operations()->setCurrentIndex(int(DriveOperation::Restore));
    EXPECT_EQ(window.start(), DriveCopyResult::Completed);
    EXPECT_TRUE(QFileInfo(drive + QStringLiteral("/TUNOLA/LFD/new.lfx")).isFile());

    // Making a drive from a program folder without its launcher fails plainly.
    QFile::remove(f.path(QStringLiteral("prog/TUNLDR")));
    window.operations()->setCurrentIndex(int(DriveOperation::Make));
    EXPECT_EQ(window.start(), DriveCopyResult::Failure);
    EXPECT_EQ(window.status()->text(), lang.GetLangText("OPRFailure"));
    EXPECT_TRUE(window.startButton()->isEnabled());
}
