#pragma once

#include "music/ScoreToMidi.h"
#include "store/DocSettings.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

namespace tunola {

class Document;

// What the staff export takes from the document header.
struct MusicXmlHeader {
    QString title;
    QString subtitle;
    QString authors; // the author lines as typed: "作词"/"Words" lines become the lyricist, "作曲"/"Music"
                     // the composer
    int diao = 0; // key index into "C;#C;bD;D;#D;bE;E;F;#F;bG;G;#G;bA;A;#A;bB;B;"
    int jiepai = 31; // time signature: (numerator - 1) x 10 + denominator index
    int tempo = 120; // quarter notes per minute
    DocSettings settings; // how the lines are laid out, to find the notes marks stand by
};

struct MusicXmlResult {
    bool ok = false;
    QString error;
    int parts = 0;
    int measures = 0;
    int notes = 0; // written note elements, rests and chord members included
};

// Writes the score as a MusicXML 4.0 partwise document: one part per voice position of the note
// records (the first line of every record is part 1, the second part 2, ...), read through the same
// time walk and pitch reading as the MIDI export, so a note sounds the same in both. Time is counted
// in the walk's own slots (80 divisions per quarter). Measures follow the bar lines of the first
// part; notes that cross a bar line of another part are split there and tied.
MusicXmlResult writeMusicXml(QIODevice& out, const ScorePages& pages, const MusicXmlHeader& header);

// The header of an open document, and the whole export to a file.
MusicXmlHeader loadMusicXmlHeader(Document& doc);
MusicXmlResult exportMusicXmlFile(Document& doc, const QString& path);

} // namespace tunola
