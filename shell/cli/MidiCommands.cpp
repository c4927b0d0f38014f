/*
 * Turns the score into MIDI, either for a file or to play it aloud. The two export functions wrap
 * writers from the music layer and turn their results into a StoreResult. playDocument writes a
 * playback MIDI file into the work folder, opens it in a sequencer made by the sound module, and
 * polls it until it stops, rewriting one progress line as it goes.
 */
#include "shell/cli/MidiCommands.h"

#include "music/DocumentMidi.h"
#include "music/MusicXmlWriter.h"
#include "music/PlayBarMath.h"
#include "music/SoundModule.h"
#include "store/Document.h"

#include <QCoreApplication>
#include <QThread>

namespace tunola::cli {

StoreResult exportMidi(Document& doc, const ExportOptions&, const QString& path)
{
    ScoreToMidi conversion;
    const MidiWriteResult written = exportMidiFile(doc, conversion, path);
    if (!written.ok)
        return StoreResult::failure(written.detail.isEmpty() ? written.errorKey : written.detail);
    // Written, but short of the score: the caller says so.
    return { true, written.warning, {} };
}

StoreResult exportMusicXml(Document& doc, const ExportOptions&, const QString& path)
{
    const MusicXmlResult written = exportMusicXmlFile(doc, path);
    // The MusicXML writer's own error text becomes the failure message unchanged.
    return written.ok ? StoreResult::success() : StoreResult::failure(written.error);
}

int playDocument(Document& doc, const QString& workFolder, QTextStream& out, QTextStream& err)
{
    const auto fail = [&](const QString& why) {
        err << "tunola: " << why << "\n";
        err.flush();
        return 1;
    };
    ScoreToMidi conversion;
    const PlaybackFiles files = preparePlayAll(doc, conversion, workFolder);
    if (!files.ok)
        return fail(QStringLiteral("cannot prepare the score for playing"));

    FluidSequencerOptions options;
    // The SoundFont path comes only from this environment variable; the sound module is built from
    // the program folder.
    options.soundFont = qEnvironmentVariable("TUNOLA_SOUNDFONT");
    const std::unique_ptr<Sequencer> player
        = SoundModule(QCoreApplication::applicationDirPath()).createSequencer(options);
    Sequencer& sequencer = *player;
    const SequencerResult opened = sequencer.open(files.midiPath);
    if (!opened.ok)
        return fail(opened.error);
    if (!sequencer.play())
        return fail(QStringLiteral("the synthesizer does not start"));

    // The same 200 ms rhythm as the play bar's status updates.
    const int64_t length = sequencer.lengthMs();
    // Blocks this thread until the sequencer leaves Playing. Each line starts with a carriage
    // return, so every update overwrites the one before instead of scrolling.
    while (sequencer.mode() == SequencerMode::Playing) {
        out << "\r" << playTimeText(sequencer.positionMs(), length);
        out.flush();
        QThread::msleep(200);
    }
    // The closing line shows the full length over the full length and ends with a newline, so any
    // later output starts on a fresh line.
    out << "\r" << playTimeText(length, length) << "\n";
    out.flush();
    return 0;
}

} // namespace tunola::cli
