/*
 * Tests the file helpers that guard saves: a save first writes a hidden temporary beside its
 * target, notes it in a register folder, and drops the note once the temporary is moved into
 * place. At the next start, removeStaleTemporaries uses those notes and the process numbers they
 * carry to delete leftovers of runs that have ended, together with their database journals and
 * scratch folders, while anything of a running process, any file a note names that is not such a
 * temporary, and anything not named in this program's pattern stays.
 */
#include "store/FileOps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tunola;

namespace {

// The number of a process that has ended.
qint64 endedProcess()
{
    // The child exits at once and the parent waits for it, so the returned number belongs to a
    // process that has ended.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

void touch(const QString& path, const QByteArray& contents = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contents);
}

} // namespace

TEST(FileOps, SaveTemporariesAreNamedAndNotedUntilInPlace)
{
    QTemporaryDir dir;
    const QString reg = dir.filePath(QStringLiteral("register"));
    const QString target = dir.filePath(QStringLiteral("song.lfx"));
    // The temporary is hidden, named after the target, this program and this process, ends with
    // the target's extension, and leaves one note in the register.
    const QString temp = uniqueSiblingPath(target, reg);
    const QString tag = QStringLiteral(".song.lfx.tunola-%1-").arg(QCoreApplication::applicationPid());
    EXPECT_TRUE(QFileInfo(temp).fileName().startsWith(tag)) << temp.toStdString();
    EXPECT_TRUE(temp.endsWith(QStringLiteral(".lfx")));
    ASSERT_EQ(QDir(reg).entryList(QDir::Files).size(), 1);

    touch(temp);
    // Moving the temporary onto the target removes its note.
    ASSERT_TRUE(replaceFile(temp, target, reg));
    EXPECT_TRUE(QDir(reg).entryList(QDir::Files).isEmpty()) << "the note goes once the file is in place";
    EXPECT_TRUE(QFileInfo::exists(target));
}

TEST(FileOps, NextStartRemovesOnlyLeftoversOfEndedRunsOfThisProgram)
{
    QTemporaryDir dir;
    const QString reg = dir.filePath(QStringLiteral("register"));
    const QString docs = dir.filePath(QStringLiteral("docs"));
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(reg);
    QDir().mkpath(docs);
    QDir().mkpath(temp);
    const qint64 gone = endedProcess();
    const qint64 alive = QCoreApplication::applicationPid();

    // Left by a killed save, and noted.
    const QString killed = docs + QStringLiteral("/.T.lfx.tunola-%1-aB3dE9.lfx").arg(gone);
    touch(killed);
    touch(reg + QStringLiteral("/%1-aB3dE9").arg(gone), QFile::encodeName(killed));
    // The database engine's journal of that save.
    touch(killed + QStringLiteral("-journal"));
    // A save still going on in a running process.
    const QString running = docs + QStringLiteral("/.U.lfx.tunola-%1-zzzzzz.lfx").arg(alive);
    touch(running);
    touch(reg + QStringLiteral("/%1-zzzzzz").arg(alive), QFile::encodeName(running));
    // A note that names some other file: the file stays, the note goes.
    const QString precious = docs + QStringLiteral("/precious.lfx");
    touch(precious);
    // A note from an ended run that names a document rather than a temporary: the note is removed,
    // but the document is not.
    touch(reg + QStringLiteral("/%1-QQQQQQ").arg(gone), QFile::encodeName(precious));
    // Another program's hidden temporary beside the documents.
    const QString foreign = docs + QStringLiteral("/.T.lfx.Ab12Cd.lfx");
    touch(foreign);

    // Scratch folders of the command line, and look-alikes that are not ours to remove.
    const QString scratchGone = temp + QStringLiteral("/tunola-%1-Xy12Zw").arg(gone);
    QDir().mkpath(scratchGone + QStringLiteral("/inner"));
    touch(scratchGone + QStringLiteral("/inner/0.tmp"));
    const QString scratchAlive = temp + QStringLiteral("/tunola-%1-Xy12Zw").arg(alive);
    QDir().mkpath(scratchAlive);
    const QString other = temp + QStringLiteral("/Other-Xy12Zw");
    QDir().mkpath(other);
    const QString linkTarget = dir.filePath(QStringLiteral("kept"));
    QDir().mkpath(linkTarget);
    touch(linkTarget + QStringLiteral("/file"));
    // A symbolic link named like an ended run's scratch folder; the file behind it must stay, so
    // the link's target is not emptied.
    ASSERT_TRUE(QFile::link(linkTarget, temp + QStringLiteral("/tunola-%1-LnK000").arg(gone)));

    // The expected return is three; the checks below show the killed temporary, its journal and
    // the ended run's scratch folder are gone.
    EXPECT_EQ(removeStaleTemporaries(reg, temp), 3);
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_FALSE(QFileInfo::exists(killed + QStringLiteral("-journal")));
    EXPECT_FALSE(QFileInfo::exists(scratchGone));
    for (const QString& kept :
        { running, precious, foreign, scratchAlive, other, linkTarget + QStringLiteral("/file") })
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    // Only the note of the running process is left in the register.
    EXPECT_EQ(QDir(reg).entryList(QDir::Files), QStringList { QStringLiteral("%1-zzzzzz").arg(alive) });
}
