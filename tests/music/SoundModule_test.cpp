/*
 * Checks that the sound module loads from the program folder and exports what playing needs, and
 * that a missing folder or a file that is no shared library only makes loading fail. In that case
 * a sequencer is still made, but opening a valid MIDI file fails with a "no audio output" error,
 * the mode stays Closed, play is refused and the length is zero.
 */
#include "music/MidiWriter.h"
#include "music/SoundModule.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tunola;

TEST(SoundModule, LoadsFromTheProgramFolder)
{
    SoundModule module(tunola::test::binPath());
    ASSERT_TRUE(module.load()) << module.error().toStdString();
    EXPECT_TRUE(module.createFluidSequencer({}));
    // resolve gives a false value for a name the module does not export.
    EXPECT_FALSE(module.resolve("noSuchFunction"));
}

// Without a usable module playing is refused the way a computer without a sound device refuses it,
// and nothing else goes wrong.
TEST(SoundModule, MissingOrBrokenModuleMeansNoAudioOutput)
{
    QTemporaryDir dir;
    const QString midi = dir.filePath(QStringLiteral("song.mid"));
    // A real one-note file, so that any failure to open comes from the module and not from the
    // MIDI data.
    MidiSong song;
    song.voices[0] = { { 60, 80 } };
    QFile f(midi);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(buildMidiFile(song));
    f.close();

    const QString missing = dir.filePath(QStringLiteral("missing"));
    const QString broken = dir.filePath(QStringLiteral("broken"));
    ASSERT_TRUE(QDir().mkpath(broken));
    // A file with the module's name that cannot be loaded as a library.
    QFile junk(broken + QStringLiteral("/libtunola-sound.so"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a shared library");
    junk.close();

    for (const QString& folder : { missing, broken }) {
        SCOPED_TRACE(folder.toStdString());
        SoundModule module(folder);
        EXPECT_FALSE(module.load());
        EXPECT_FALSE(module.createFluidSequencer({}));
        // createSequencer returns an object even after a failed load; only its calls refuse.
        const std::unique_ptr<Sequencer> seq = module.createSequencer();
        ASSERT_TRUE(seq);
        const SequencerResult r = seq->open(midi);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("no audio output"))) << r.error.toStdString();
        EXPECT_EQ(seq->mode(), SequencerMode::Closed);
        EXPECT_FALSE(seq->play());
        EXPECT_EQ(seq->lengthMs(), 0);
    }
}
