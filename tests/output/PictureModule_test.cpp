/*
 * Checks that PictureModule, built over a folder, hands out an SVG paint device and writes GIFs
 * only when a loadable module sits in that folder, and that error() tells a module that cannot be
 * loaded apart from a file that cannot be written. Each test makes a module, calls newSvgDevice or
 * writeGif, and reads error() right after that call.
 */
#include "output/PictureModule.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tunola;

// The SVG device and the GIF encoder come from the module beside the program; without it (or with
// something else under its name) nothing is written and the reason names the module.
TEST(PictureModule, MissingOrBrokenModuleWritesNothingAndSaysWhy)
{
    QTemporaryDir dir;
    const QString junkFolder = dir.filePath(QStringLiteral("junk"));
    ASSERT_TRUE(QDir().mkpath(junkFolder));
    {
        // The junk file has the module's file name but holds plain text, so loading it must fail
        // just as the empty folder does.
        QFile junk(junkFolder + QStringLiteral("/libtunola-pictures.so"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a library");
    }
    QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    // One folder that does not exist and one holding the junk file must give the same outcome;
    // SCOPED_TRACE names the folder of any failed check.
    for (const QString& folder : { dir.filePath(QStringLiteral("nowhere")), junkFolder }) {
        SCOPED_TRACE(folder.toStdString());
        PictureModule pictures(folder);
        SvgSettings settings;
        settings.fileName = dir.filePath(QStringLiteral("page.svg"));
        EXPECT_EQ(pictures.newSvgDevice(settings), nullptr);
        EXPECT_TRUE(pictures.error().startsWith(QStringLiteral("the picture module cannot be loaded")))
            << pictures.error().toStdString();
        const QString gif = dir.filePath(QStringLiteral("page.gif"));
        EXPECT_FALSE(pictures.writeGif(picture, gif));
        EXPECT_FALSE(pictures.error().isEmpty());
        // A failed module must leave no GIF and no SVG file on disk, not even an empty one.
        EXPECT_FALSE(QFile::exists(gif));
        EXPECT_FALSE(QFile::exists(settings.fileName));
    }
}

TEST(PictureModule, TheModuleBesideTheProgramWritesBothFormats)
{
    QTemporaryDir dir;
    // binPath() is the folder of the test program, where the built module is expected to be.
    PictureModule pictures(tunola::test::binPath());
    SvgSettings settings;
    settings.fileName = dir.filePath(QStringLiteral("page.svg"));
    settings.size = QSize(200, 100);
    settings.viewBox = QRect(0, 0, 200, 100);
    {
        // The device and its painter are destroyed at the end of this block, before the file is
        // read back, and the checks below rely on the SVG being complete by then.
        const std::unique_ptr<QPaintDevice> svg = pictures.newSvgDevice(settings);
        ASSERT_NE(svg, nullptr) << pictures.error().toStdString();
        QPainter painter(svg.get());
        painter.fillRect(QRect(10, 10, 50, 20), Qt::black);
    }
    QFile f(settings.fileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("<svg")) << text.left(200).toStdString();
    // The viewBox given in the settings must appear word for word in the file's text.
    EXPECT_TRUE(text.contains("viewBox=\"0 0 200 100\""));

    // A file that cannot be made is a failure of the writing, not of the module.
    QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    // The folder "missing" does not exist, so writing fails. A false result with an empty error()
    // means the module loaded and only the file could not be made.
    EXPECT_FALSE(pictures.writeGif(picture, dir.filePath(QStringLiteral("missing/page.gif"))));
    EXPECT_TRUE(pictures.error().isEmpty()) << pictures.error().toStdString();
    EXPECT_TRUE(pictures.writeGif(picture, dir.filePath(QStringLiteral("page.gif"))));
}
