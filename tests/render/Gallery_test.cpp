/*
 * Reads every example score file, renders each note record into a recorded draw list and checks it
 * succeeds, draws something and ends below the record's top. A score with no note records fails
 * the test. When TUNOLA_LINE_PNG is set, each whole score is also drawn onto page images.
 */
#include "JianPuLine_fixture.h"
#include "support/TestPaths.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace tunola;
using namespace tunola::testing;

// Every example score renders without an error; with TUNOLA_LINE_PNG set to a folder the pages are
// also written there as pictures at 100 % and 300 % for looking at.
TEST(Gallery, ExampleScoresRender)
{
    QDir examples(tunola::test::sourcePath(u"/examples"));
    const QStringList files = examples.entryList({ QStringLiteral("*.txt") });
    // An empty or missing examples folder fails here instead of passing with nothing checked.
    ASSERT_FALSE(files.isEmpty());
    const QString out = qEnvironmentVariable("TUNOLA_LINE_PNG");
    for (const QString& name : files) {
        std::optional<ScoreFile> score = readScoreFile(examples.filePath(name));
        ASSERT_TRUE(score.has_value()) << name.toStdString();
        DocSettings settings;
        // One settings object per score, read from its SIGN tag, is shared by all of that score's
        // records and both images.
        settings.readSign(score->sign);
        int notes = 0;
        for (const Record& r : score->records) {
            if (!r.note)
                continue;
            ++notes;
            Drawn d = renderToDrawList(r, {}, settings);
            EXPECT_TRUE(d.result.ok) << name.toStdString() << ": " << r.datap.toStdString() << " "
                                     << d.result.error.toStdString();
            EXPECT_FALSE(d.drawList.isEmpty()) << name.toStdString();
            EXPECT_GT(d.result.bottom, r.y);
        }
        EXPECT_GT(notes, 0) << name.toStdString();
        if (!out.isEmpty()) {
            for (double zoom : { 1.0, 3.0 }) {
                QImage page = renderToImage(score->records, 794, 1123, zoom, settings);
                // The suffix follows the zoom: 1.0 gives "-100.png" and 3.0 gives "-300.png".
                page.save(out + u'/' + QFileInfo(name).baseName() + (zoom == 1 ? "-100.png" : "-300.png"));
            }
        }
    }
}
