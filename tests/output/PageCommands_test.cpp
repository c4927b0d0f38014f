// Page pictures from the command line: the tunola executable of the program folder on an example
// score of two A4 pages.

#include "EmfTestSupport.h"
#include "support/TestPaths.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kScore = tunola::test::sourcePath(u"/examples/pages-evening-hymn.txt");

int runTunola(const QStringList& args)
{
    QProcess p;
    p.start(tunola::test::binPath(u"/tunola"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

} // namespace

TEST(PageCommands, PicturesOfOnePage)
{
    QTemporaryDir dir;
    for (const char* ext : { "png", "jpg", "bmp", "gif" }) {
        const QString out = dir.filePath(QStringLiteral("page.") + QLatin1String(ext));
        ASSERT_EQ(runTunola({ QStringLiteral("-o"), out, kScore }), 0) << ext;
        QImageReader reader(out);
        EXPECT_EQ(reader.size(), QSize(794, 1123)) << ext << ": A4 at 96 dpi";
    }
    // The second page at half size.
    const QString half = dir.filePath(QStringLiteral("half.png"));
    ASSERT_EQ(runTunola({ QStringLiteral("-o"), half, QStringLiteral("--page"), QStringLiteral("2"),
                  QStringLiteral("--zoom"), QStringLiteral("0.5"), kScore }),
        0);
    EXPECT_EQ(QImageReader(half).size(), QSize(397, 561));
    EXPECT_NE(runTunola({ QStringLiteral("-o"), dir.filePath(QStringLiteral("none.png")),
                  QStringLiteral("--page"), QStringLiteral("3"), kScore }),
        0);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.png"))));
}

TEST(PageCommands, VectorPicturesAndPdf)
{
    QTemporaryDir dir;
    const QString emf = dir.filePath(QStringLiteral("page.emf"));
    ASSERT_EQ(
        runTunola({ QStringLiteral("-o"), emf, QStringLiteral("--zoom"), QStringLiteral("2"), kScore }), 0);
    const QByteArray svgOfEmf = tunola::test::emfToSvg(emf, dir.filePath(QStringLiteral("emf.svg")));
    ASSERT_FALSE(svgOfEmf.isEmpty()) << "the reader refused the file";
    if (svgOfEmf != "no-reader")
        EXPECT_TRUE(svgOfEmf.contains("width=\"794.0000\" height=\"1123.0000\"")) << "metafiles are at 100 %";

    const QString svg = dir.filePath(QStringLiteral("page.svg"));
    ASSERT_EQ(runTunola({ QStringLiteral("-o"), svg, kScore }), 0);
    QFile f(svg);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("<path"));
    EXPECT_FALSE(text.contains("<text"));

    const QString pdf = dir.filePath(QStringLiteral("score.pdf"));
    ASSERT_EQ(runTunola({ QStringLiteral("-o"), pdf, kScore }), 0);
    QFile p(pdf);
    ASSERT_TRUE(p.open(QIODevice::ReadOnly));
    const QByteArray bytes = p.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Count 2")) << "every page of the score";
}

// Library pictures (kind 3) come from the program folder's "wmf" even when the score is drawn by
// the command line: the hymn closes with the library's divider below its last line.
TEST(PageCommands, LibraryPicturesAreDrawn)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("page2.png"));
    ASSERT_EQ(
        runTunola({ QStringLiteral("-o"), out, QStringLiteral("--page"), QStringLiteral("2"), kScore }), 0);
    const QImage page(out);
    ASSERT_FALSE(page.isNull());
    // The divider's box is 4450..7450 x 14300..14675 twips: 297..497 x 953..978 pixels.
    int ink = 0;
    for (int y = 953; y < 978; ++y)
        for (int x = 297; x < 497; ++x)
            ink += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(ink, 200);
}
