#pragma once

#include "shell/cli/Exporters.h"
#include "store/StoreResult.h"

#include <QString>
#include <QTextStream>

namespace tunola {
class Document;
}

// The music side of the command line: "-o OUT.mid" exports the whole score as a Standard MIDI
// File, "-o OUT.musicxml" as MusicXML for staff programs; "--play" plays it through the software synthesizer
// with a progress line.
namespace tunola::cli {

StoreResult exportMidi(Document& doc, const ExportOptions& options, const QString& path);
StoreResult exportMusicXml(Document& doc, const ExportOptions& options, const QString& path);

// Plays the whole score and returns the exit code: 0 when it played to the end, 1 when it could
// not be played (no audio output, no SoundFont), with one line on `err`. The environment variable
// TUNOLA_SOUNDFONT may name another SF2/SF3 file.
int playDocument(Document& doc, const QString& workFolder, QTextStream& out, QTextStream& err);

} // namespace tunola::cli
