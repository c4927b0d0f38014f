/*
 * Checks that compressed .mxl scores depend on a loadable module found in a given folder while
 * plain MusicXML files do not. Each case points MxlModule and readMusicXmlFile at a folder that
 * lacks the module, holds a non-library file, holds an unrelated library, or holds a stale build,
 * and expects both to report the same error text. A final read of the compressed sample uses the
 * module built beside the binaries.
 */
#include "music/MxlModule.h"

#include "music/MusicXmlImport.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace tunola;

namespace {

// A minimal one-part score with a single whole note, enough to yield one voice without the module.
const QByteArray kPlain = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="4.0"><part-list><score-part id="P1"><part-name>Voice</part-name></score-part></part-list>
 <part id="P1"><measure number="1"><attributes><divisions>1</divisions></attributes>
  <note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration><type>whole</type></note>
 </measure></part></score-partwise>)";

const QString kCompressed = tunola::test::sourcePath(u"/tests/music/data/reunion.mxl");

} // namespace

// A program folder whose module is missing, broken, something else or from another build reads no
// compressed score and says which of these it is; plain scores never need the module.
TEST(MxlModule, WithoutAWorkingModuleOnlyCompressedScoresCannotBeRead)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("song.musicxml"));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kPlain);
    }
    // Makes a subfolder and creates the module's file name in it with the given maker, so the
    // cases differ only in what sits at that path.
    const auto folderWith = [&](const char* name, const std::function<bool(const QString&)>& make) {
        const QString folder = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(make(folder + QStringLiteral("/libtunola-mxl.so"))) << name;
        return folder;
    };
    const struct {
        QString folder;
        const char* says;
    } cases[] = {
        { dir.filePath(QStringLiteral("nowhere")), "libtunola-mxl" },
        { folderWith("junk",
              [](const QString& path) {
                  QFile junk(path);
                  return junk.open(QIODevice::WriteOnly) && junk.write("not a library") > 0;
              }),
            "libtunola-mxl" },
        { folderWith("other",
              [](const QString& path) {
                  return QFile::copy(tunola::test::binPath(u"/libtunola-sound.so"), path);
              }),
            "is not the program's MusicXML module" },
        { tunola::test::buildPath(u"/tests/stale-mxl"), "belongs to another version of the program" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        MxlModule module(c.folder);
        // Loading fails in every case, before any score is involved.
        EXPECT_FALSE(module.load());
        QString error;
        EXPECT_FALSE(readMusicXmlFile(kCompressed, c.folder, error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("compressed MusicXML (.mxl) cannot be read: ")))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
        // The importer must pass on the module's own error text unchanged.
        EXPECT_EQ(error, module.error());

        error.clear();
        // The same folder still reads the plain file, so only the compressed path depends on the
        // module.
        const auto score = readMusicXmlFile(plain, c.folder, error);
        ASSERT_TRUE(score) << error.toStdString();
        EXPECT_EQ(score->voices.size(), 1u);
    }

    // The module the build puts beside the program reads the same file.
    QString error;
    const auto score = readMusicXmlFile(kCompressed, tunola::test::binPath(), error);
    ASSERT_TRUE(score) << error.toStdString();
    EXPECT_FALSE(score->voices.empty());
}
