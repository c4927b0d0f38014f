#pragma once

#include "music/MusicXmlContainer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tunola {

// A dynamics letter or one end of a hairpin, at a note position of its bar.
struct MusicXmlMark {
    enum class Kind { Dynamic, Crescendo, Diminuendo, HairpinEnd };
    Kind kind = Kind::Dynamic;
    QChar letter; // the dynamics letter ("a" ppp ... "h" fff)
    int position = 0; // note position in the bar, from 0
};

// One bar of one voice as jianpu: the note text (ending with its bar line) and, per verse, one
// lyric token for every note position the text draws ("/" where the note has no syllable).
struct MusicXmlBar {
    QString text;
    std::vector<QStringList> verses;
    // Slurs, ties or tuplets still open where the bar starts (first and second connection): a
    // line that starts here continues them with "X" / "W".
    bool openFirst = false;
    bool openSecond = false;
    int positions = 0; // note positions the text draws
    // An ending bracket starts with this bar (its label, "1." when the file gives no text) or
    // closes at its end. The document shows them over its first voice only.
    bool endingStarts = false;
    QString endingLabel;
    bool endingStops = false;
    std::vector<MusicXmlMark> marks; // dynamics and hairpins, on the first voice of each part
};

// One voice of a part: a line of every note record.
struct MusicXmlVoice {
    QString name; // the part's name, with the voice's number when the part has several
    int part = 0; // index into MusicXmlScore::partNames
    std::vector<MusicXmlBar> bars; // one per measure of the score
    int notes = 0; // notes read (chord members and grace notes included)
    int verses = 0;
    bool chosen = true;
};

// Something of the file that jianpu here cannot show: reported once, with the bar it first
// appears in (from 1; 0 for the whole score).
struct MusicXmlDropped {
    QString key; // language key of the description
    QString english; // the same for the command line
    int firstBar = 0;
};

struct MusicXmlScore {
    QString title, subtitle, composer, lyricist, arranger, rights;
    int diao = 0; // key index into "C;#C;bD;D;#D;bE;E;F;#F;bG;G;#G;bA;A;#A;bB;B;"
    int beats = 4; // the first time signature
    int beatType = 4;
    int tempo = 0; // quarter notes per minute; 0 when the file gives none
    QStringList partNames;
    std::vector<MusicXmlVoice> voices;
    int measures = 0;
    std::vector<bool> newSystem; // per measure: the source starts a system there
    // Per measure: the key index it changes to (-1: none) and the tempo it changes to (0: none).
    // Notes after a key change are written relative to the new key.
    std::vector<int> keyChange;
    std::vector<int> tempoChange;
    std::vector<MusicXmlDropped> dropped;
};

// How far one file may go. Beyond these it is refused as damaged, not read in part.
inline constexpr int kMaxMusicXmlParts = 64;
inline constexpr int kMaxMusicXmlVoices = 21; // the voices one note record can play
inline constexpr int kMaxMusicXmlMeasures = 20000;
inline constexpr int kMaxMusicXmlNotes = 1000000;
inline constexpr int kMaxMusicXmlDivisions = 1000000;
inline constexpr int kMaxMusicXmlVerses = 12;

// Reads MusicXML 3.x/4.0 (partwise or timewise) into jianpu voices, pitches relative to the key in
// force (movable do); a time signature that changes is written into every voice as its glyphs. The XML is
// read with no DTD or entity of any kind: a document that declares entities, or refers to one that is not
// XML's own, is refused. Damaged or absurd input (not well-formed, no parts, durations or divisions out of
// bounds, too large) gives nullopt with a one-line `error`; nothing partial.
std::optional<MusicXmlScore> readMusicXml(const QByteArray& xml, QString& error);

// The same from a file, plain or compressed (.mxl); a compressed one is unpacked by the MusicXML
// module in `moduleFolder`, the program folder (see MxlModule.h).
std::optional<MusicXmlScore> readMusicXmlFile(
    const QString& path, const QString& moduleFolder, QString& error);

} // namespace tunola
