// The recent-files list: reading skips what no longer exists, writing merges the open documents in.
#include "store/RecentFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tunola::test {
namespace {

    // Each test gets its own temporary folder, so the ini file and the entries it names never
    // outlive the test.
    class RecentFilesTest : public ::testing::Test {
    protected:
        // Creates an empty file and returns its full path; the reader drops entries whose file
        // does not exist, so every path meant to survive must be made here.
        QString touch(const QString& name)
        {
            const QString p = m_dir.filePath(name);
            QFile f(p);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            return p;
        }
        void writeIni(const QString& text)
        {
            QFile f(ini());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text.toUtf8());
        }
        // Split only on '\n', so the expected lines below compare as exact paths with no carriage
        // return.
        QStringList iniLines()
        {
            QFile f(ini());
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            QStringList l = QString::fromUtf8(f.readAll()).split(u'\n');
            l.removeLast(); // after the last line end
            return l;
        }
        QString ini() const { return m_dir.filePath(QStringLiteral("0003.ini")); }
        QTemporaryDir m_dir;
    };

    TEST_F(RecentFilesTest, ReadingSkipsEmptyAndMissingEntriesAndKeepsTen)
    {
        // Starts with a blank line, then mixes CRLF and LF endings, a path never created
        // (gone.lfx) and a quoted path holding a comma.
        QString text = QStringLiteral("\r\n") + touch(QStringLiteral("a.lfx")) + QStringLiteral("\r\n")
            + m_dir.filePath(QStringLiteral("gone.lfx")) + QStringLiteral("\r\n\"")
            + touch(QStringLiteral("b, c.lfx")) + QStringLiteral("\"\r\n");
        for (int i = 0; i < 12; ++i)
            text += touch(QStringLiteral("n%1.lfx").arg(i)) + u'\n';
        writeIni(text);
        const QStringList recent = readRecentFiles(ini());
        // The existing entries are a, "b, c" and n0 to n11, fourteen in all; the first ten are
        // kept, so index 9 is n7.
        ASSERT_EQ(recent.size(), 10);
        EXPECT_EQ(recent[0], m_dir.filePath(QStringLiteral("a.lfx")));
        EXPECT_EQ(recent[1], m_dir.filePath(QStringLiteral("b, c.lfx"))) << "a comma is part of the path";
        EXPECT_EQ(recent[9], m_dir.filePath(QStringLiteral("n7.lfx")));
        // A missing ini file reads as an empty list.
        EXPECT_TRUE(readRecentFiles(m_dir.filePath(QStringLiteral("none.ini"))).isEmpty());
    }

    TEST_F(RecentFilesTest, WritingPutsOpenDocumentsFirstAndWritesTwentyOneLines)
    {
        writeIni(QStringLiteral("/old/1.lfx\n/open/b.lfx\n/old/2.lfx\n\n/old/after-gap.lfx\n"));
        // Added in this order; the untitled one stops the walk backwards.
        const QStringList open = { QStringLiteral("/open/z.lfx"), QStringLiteral("Untitled"),
            QStringLiteral("/open/a.lfx"), QStringLiteral("/open/b.lfx") };
        // The open list is walked from its end: b, then a, then Untitled stops the walk, so z is
        // never written. The old b is dropped as a duplicate.
        ASSERT_TRUE(SaveRecentFile(ini(), open, QStringLiteral("Untitled")));
        const QStringList lines = iniLines();
        // Twenty path slots and a final empty line.
        ASSERT_EQ(lines.size(), 21);
        EXPECT_EQ(lines.mid(0, 5),
            (QStringList { QStringLiteral("/open/b.lfx"), QStringLiteral("/open/a.lfx"),
                QStringLiteral("/old/1.lfx"), QStringLiteral("/old/2.lfx"), QString() }));
        EXPECT_TRUE(lines.last().isEmpty());

        // At most twenty paths survive.
        QStringList many;
        for (int i = 0; i < 30; ++i)
            many << QStringLiteral("/m/%1.lfx").arg(i);
        ASSERT_TRUE(SaveRecentFile(ini(), many, QStringLiteral("Untitled")));
        const QStringList full = iniLines();
        ASSERT_EQ(full.size(), 21);
        // Walked backwards from /m/29, index 19 holds 29 - 19 = 10.
        EXPECT_EQ(full[0], QStringLiteral("/m/29.lfx"));
        EXPECT_EQ(full[19], QStringLiteral("/m/10.lfx"));
        EXPECT_TRUE(full[20].isEmpty());
    }

    TEST(RecentCaption, DropsFolderAndExtension)
    {
        EXPECT_EQ(recentCaption(QStringLiteral("/home/u/Songs/Spring.lfx")), QStringLiteral("Spring"));
        // A two-character name with no folder or extension gives an empty caption.
        EXPECT_EQ(recentCaption(QStringLiteral("ab")), QString());
    }

} // namespace
} // namespace tunola::test
