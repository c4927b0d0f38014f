#pragma once

#include <QByteArray>
#include <QString>
#include <QTextStream>

namespace tunola {
class Document;
}

// The command line's MIDI import and transposition.
namespace tunola::cli {

// Fills `doc` (not yet created) from a MIDI file: `tracks` lists the tracks to take, counted from
// 1 ("1,3"; empty takes the track the import dialog would choose first), `time` the time signature
// ("3/4"; empty is 4/4). Every other setting is the import dialog's starting one. False with a
// one-line reason; what the file lacked (a track cut short) goes to `warnings`.
bool importMidi(Document& doc, const QByteArray& file, const QString& tracks, const QString& time,
    QString& error, QStringList* warnings = nullptr);

// Moves every note record by `semitones`; records that would leave the range are left as they are
// and named on `err`.
void transposeAll(Document& doc, int semitones, QTextStream& err);

} // namespace tunola::cli
