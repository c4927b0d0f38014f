#include "JianPuLine_fixture.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace tunola;
using namespace tunola::testing;

TEST(JianPuLine, Smoke)
{
    Drawn d = renderToDrawList(noteRecord("1 2 3 4 /z5z6z1z2 x3x4x5x6z7;x1 \""));
    EXPECT_TRUE(d.result.ok);
    QString out = qEnvironmentVariable("TUNOLA_LINE_PNG");
    if (!out.isEmpty()) {
        Record r = noteRecord("1 2 3 4 /z5z6z1z2 x3x4x5x6z7;x1 \"");
        renderToImage({ r }, 800, 200, 1).save(out + "/smoke100.png");
        renderToImage({ r }, 800, 200, 3).save(out + "/smoke300.png");
    }
}
