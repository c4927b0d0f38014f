#include "GuiTestSupport_fixture.h"

#include "shell/cli/Cli.h"
#include "music/TempoMark.h"
#include "store/Document.h"
#include "store/Properties.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace tunola;
using namespace tunola::testing;

namespace {

// The example scores are the first thing a new user opens: each must read, print the key it
// plays in, keep every record on its page and put lyrics under their notes.
TEST(ExampleScores, KeyAsPrintedLyricsAlignedAndEverythingOnThePage)
{
    ensureApplication();
    const QDir examples(tunola::test::sourcePath(u"/examples"));
    const QStringList files = examples.entryList({ QStringLiteral("*.txt") }, QDir::Files);
    ASSERT_GE(files.size(), 5);
    int checked = 0;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir work;
        Document doc(work.path(), 0, programFolder() + QStringLiteral("/data.dat"));
        QString error;
        ASSERT_TRUE(cli::loadInput(doc, examples.filePath(name), error)) << error.toStdString();
        EXPECT_FALSE(doc.title().isEmpty());

        clsDB& db = doc.tempdata();
        ASSERT_TRUE(db.select(Selection::header()));
        const QString key = keyNames().value(db.fieldInt(QStringLiteral("diao")));
        bool hasLyrics = false, hasKeyAndTime = false, hasTempo = false;
        ASSERT_TRUE(db.select(Selection::allRecords()));
        for (; !db.isEOF(); db.MoveNext()) {
            const QString text = db.fieldText(QStringLiteral("datap"));
            const int layer = db.fieldInt(QStringLiteral("t"));
            // A printed key ("1=D", "1=bE", "1=#F") is the key the score plays in.
            if (layer == 0 && text.startsWith(QStringLiteral("1="))) {
                // Title blocks write sharps and flats as the symbol font's "<" and ">".
                const QString printed
                    = text.mid(2).section(u' ', 0, 0).replace(u'<', u'#').replace(u'>', u'b');
                EXPECT_EQ(printed, key) << text.toStdString();
            }
            // Every example prints its key with its time signature ("1=F  2/4") and its tempo.
            if (layer == 0 && text.startsWith(QStringLiteral("1=")) && text.contains(u'/'))
                hasKeyAndTime = true;
            if (layer == 0 && tempoMarkValue(text))
                hasTempo = true;
            if (layer == 2 && !text.trimmed().isEmpty())
                hasLyrics = true;
            const double x = db.fieldDouble(QStringLiteral("x")), y = db.fieldDouble(QStringLiteral("y"));
            const double w = db.fieldDouble(QStringLiteral("w")), h = db.fieldDouble(QStringLiteral("h"));
            EXPECT_GE(x, 0) << text.toStdString();
            EXPECT_GE(y, 0) << text.toStdString();
            EXPECT_LE(w, doc.picw()) << text.toStdString();
            EXPECT_LE(h, doc.pich()) << text.toStdString();
        }
        if (hasLyrics)
            EXPECT_TRUE(doc.settings().wsAutoAlign);
        EXPECT_TRUE(hasKeyAndTime);
        EXPECT_TRUE(hasTempo);
        ++checked;
    }
    EXPECT_GE(checked, 5);
}

} // namespace
