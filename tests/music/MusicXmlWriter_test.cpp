/*
 * Checks the MusicXML export by writing one-page scores built from note records into a memory
 * buffer and reading the result back with a small stream parser. exportScore ties the pieces
 * together: it calls writeMusicXml, passes the bytes to parse, which fills an XmlScore with parts,
 * measures and notes, and checks that the writer's part count matches what was read. described
 * then flattens a measure into short strings so a whole bar can be compared at once. One test
 * cross-checks pitches and lengths against the MIDI conversion of the same records, and another
 * lays lines out through txttopic so hand-placed dynamics marks can be matched to notes.
 */
#include "music/MusicXmlWriter.h"

#include "music/ScoreToMidi.h"
#include "render/DrawContext.h"
#include "render/JianPuLine.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace tunola;

namespace {

// Builds a note-layer record with the given notation text; its box starts at y and h is set to y +
// 600, and the optional exp string carries extra settings such as the part names read in
// TitleBlockAndPartNames.
Record noteRecord(const QString& text, float y = 1000, const QString& exp = {})
{
    Record r;
    r.t = LayerNote;
    r.note = true;
    r.x = 1000;
    r.y = y;
    r.w = 9000;
    r.h = y + 600;
    r.datap = text;
    r.exp = exp;
    return r;
}

// The lambda captures the records by value and ignores the page index, so every request returns a
// copy of the same list.
ScorePages onePage(const std::vector<Record>& records)
{
    ScorePages pages;
    pages.count = 1;
    pages.records = [records](int) { return records; };
    return pages;
}

// What a staff program reads back from one note element.
struct XmlNote {
    QString pitch; // "C4", "F#4", "Bb3"; empty for a rest
    int duration = 0;
    QString type;
    int dots = 0;
    bool chord = false;
    bool tieStart = false;
    bool tieStop = false;
    // Value of actual-notes, left at 0 for a note outside any tuplet.
    int tupletActual = 0;
    // Semitone number from step, alter and octave, so C4 gives 60.
    int midi = 0;
};

struct XmlMeasure {
    QString number;
    // True only when the measure element carries implicit="yes".
    bool implicit = false;
    std::vector<XmlNote> notes;
    QStringList barlines; // "left:heavy-light:forward", "right:light-heavy"
};

struct XmlScore {
    QString error;
    std::map<QString, QString> texts; // first text of every element name met outside notes
    QStringList creators; // "composer=..." in order
    QStringList partNames;
    // One list of measures per part element, in document order.
    std::vector<std::vector<XmlMeasure>> parts;
};

// The spaced string puts each letter at its semitone above C: C 0, D 2, E 4, F 5, G 7, A 9, B 11;
// a character not in the string gives -1.
int letterPitch(QChar step) { return QStringLiteral("C D EF G A B").indexOf(step); }

// Reads in one pass with flags rather than a tree: step and alter are held until octave arrives,
// and a note joins its measure only at its end tag. A barline string grows from its location, then
// ":direction" from repeat, while bar-style is inserted before the first colon, so "right",
// "light-heavy" and "backward" give "right:light-heavy:backward" whichever of repeat or bar-style
// comes first.
XmlScore parse(const QByteArray& bytes)
{
    // Single-value elements whose first text outside notes is kept in texts; later elements of the
    // same name are ignored.
    static const QStringList kLeaves { "divisions", "fifths", "beats", "beat-type", "per-minute",
        "work-title", "movement-title", "rights", "sign" };
    XmlScore s;
    QXmlStreamReader xml(bytes);
    XmlNote note;
    QString step;
    int alter = 0;
    bool inNote = false;
    QString barline;
    while (!xml.atEnd()) {
        xml.readNext();
        const QString name = xml.name().toString();
        if (xml.isStartElement()) {
            if (name == QLatin1String("part"))
                s.parts.emplace_back();
            else if (name == QLatin1String("measure")) {
                // Measures attach to the most recent part, so part elements must enclose them for
                // back() to have a target.
                s.parts.back().push_back({ xml.attributes().value(QLatin1String("number")).toString(),
                    xml.attributes().value(QLatin1String("implicit")) == QLatin1String("yes") });
            } else if (name == QLatin1String("note")) {
                // Each note starts blank; alter must be reset as well, since a natural note has no
                // alter element and would otherwise inherit the last one.
                note = {};
                inNote = true;
                alter = 0;
            } else if (name == QLatin1String("barline"))
                barline = xml.attributes().value(QLatin1String("location")).toString();
            else if (name == QLatin1String("repeat"))
                barline += QLatin1Char(':') + xml.attributes().value(QLatin1String("direction")).toString();
            else if (inNote && name == QLatin1String("chord"))
                note.chord = true;
            else if (inNote && name == QLatin1String("dot"))
                ++note.dots;
            else if (inNote && name == QLatin1String("tie")) {
                (xml.attributes().value(QLatin1String("type")) == QLatin1String("start") ? note.tieStart
                                                                                         : note.tieStop)
                    = true;
            } else if (name == QLatin1String("creator")) {
                const QString type = xml.attributes().value(QLatin1String("type")).toString();
                // Recorded as type=text, in document order.
                s.creators << type + QLatin1Char('=') + xml.readElementText();
            } else if (name == QLatin1String("part-name"))
                s.partNames << xml.readElementText();
            else if (name == QLatin1String("bar-style"))
                barline.insert(barline.indexOf(u':') < 0 ? barline.size() : barline.indexOf(u':'),
                    QLatin1Char(':') + xml.readElementText());
            else if (inNote && name == QLatin1String("step"))
                step = xml.readElementText();
            else if (inNote && name == QLatin1String("alter"))
                alter = xml.readElementText().toInt();
            else if (inNote && name == QLatin1String("octave")) {
                const int octave = xml.readElementText().toInt();
                // With step E, alter -1 and octave 3 the pitch text is "Eb3"; alter 2 would give
                // two sharp signs.
                note.pitch = step + (alter > 0 ? QString(alter, u'#') : QString(-alter, u'b'))
                    + QString::number(octave);
                // F#4 gives 12 * (4 + 1) + 5 + 1 = 66, the numbering later compared against
                // MidiItem::note.
                note.midi = 12 * (octave + 1) + letterPitch(step[0]) + alter;
            } else if (inNote && name == QLatin1String("duration"))
                note.duration = xml.readElementText().toInt();
            else if (inNote && name == QLatin1String("type"))
                note.type = xml.readElementText();
            else if (inNote && name == QLatin1String("actual-notes"))
                note.tupletActual = xml.readElementText().toInt();
            else if (!inNote && kLeaves.contains(name) && !s.texts.count(name))
                s.texts[name] = xml.readElementText();
        } else if (xml.isEndElement()) {
            if (name == QLatin1String("note")) {
                // The finished note goes to the last measure of the last part.
                s.parts.back().back().notes.push_back(note);
                inNote = false;
            } else if (name == QLatin1String("barline"))
                s.parts.back().back().barlines << barline;
        }
    }
    // A malformed document ends the loop early; keeping the error lets exportScore fail instead of
    // comparing a partial score.
    if (xml.hasError())
        s.error = xml.errorString();
    return s;
}

// Uses EXPECT rather than ASSERT so it can still return a score; a failed write then shows up in
// the caller's size ASSERTs.
XmlScore exportScore(const std::vector<Record>& records, MusicXmlHeader header = {})
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const MusicXmlResult result = writeMusicXml(buffer, onePage(records), header);
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    XmlScore s = parse(buffer.data());
    EXPECT_TRUE(s.error.isEmpty()) << s.error.toStdString();
    // The writer's reported part count must equal the number of part elements actually written.
    EXPECT_EQ(result.parts, int(s.parts.size()));
    return s;
}

// "D4:80:quarter" per note, "rest" for rests, "+" before chord members, "~" after a tie start.
QStringList described(const XmlMeasure& m)
{
    QStringList out;
    for (const XmlNote& n : m.notes) {
        // Dots follow the type, so a dotted quarter reads "A4:120:quarter.".
        QString d = (n.chord ? QStringLiteral("+") : QString())
            + (n.pitch.isEmpty() ? QStringLiteral("rest") : n.pitch) + QLatin1Char(':')
            + QString::number(n.duration) + QLatin1Char(':') + n.type + QString(n.dots, u'.');
        if (n.tieStart)
            d += u'~';
        out << d;
    }
    return out;
}

} // namespace

// Placed in Qt's namespace so gtest finds this PrintTo for QStringList by argument-dependent
// lookup.
QT_BEGIN_NAMESPACE
// Readable failures: the list's texts rather than their bytes.
void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{' << list.join(QStringLiteral(" | ")).toStdString() << '}';
}
QT_END_NAMESPACE

TEST(MusicXmlWriter, NotesBarsKeyAndTimeOfAShortTune)
{
    MusicXmlHeader header;
    header.diao = 3; // D
    header.jiepai = 21; // 3/4
    header.tempo = 90;
    // With 80 divisions per quarter each 3/4 bar totals 240: 80 * 3, then 160 + 80, then 120 + 40
    // + 80.
    const XmlScore s = exportScore({ noteRecord(QStringLiteral("123/5:0/5;z6*7\"")) }, header);
    ASSERT_EQ(s.parts.size(), 1u);
    ASSERT_EQ(s.parts[0].size(), 3u);
    EXPECT_EQ(s.texts.at(QStringLiteral("divisions")), QStringLiteral("80"));
    // Two sharps, the signature of D major.
    EXPECT_EQ(s.texts.at(QStringLiteral("fifths")), QStringLiteral("2"));
    EXPECT_EQ(s.texts.at(QStringLiteral("beats")), QStringLiteral("3"));
    EXPECT_EQ(s.texts.at(QStringLiteral("beat-type")), QStringLiteral("4"));
    EXPECT_EQ(s.texts.at(QStringLiteral("per-minute")), QStringLiteral("90"));
    EXPECT_EQ(described(s.parts[0][0]), (QStringList { "D4:80:quarter", "E4:80:quarter", "F#4:80:quarter" }));
    EXPECT_EQ(described(s.parts[0][1]), (QStringList { "A4:160:half", "rest:80:quarter" }));
    EXPECT_EQ(
        described(s.parts[0][2]), (QStringList { "A4:120:quarter.", "B4:40:eighth", "C#4:80:quarter" }));
    // Only the last bar gets the closing light-heavy barline.
    EXPECT_EQ(s.parts[0][2].barlines, (QStringList { "right:light-heavy" }));
    EXPECT_EQ(s.parts[0][0].number, QStringLiteral("1"));

    // A time code the header cannot hold is read from the bars; without bars the time cuts them.
    header.jiepai = 24;
    const XmlScore guessed = exportScore({ noteRecord(QStringLiteral("5/12/z3z45/12/1")) }, header);
    EXPECT_EQ(guessed.texts.at(QStringLiteral("beats")), QStringLiteral("2"));
    EXPECT_EQ(guessed.texts.at(QStringLiteral("beat-type")), QStringLiteral("4"));
    EXPECT_TRUE(guessed.parts.at(0).at(0).implicit);
    header.jiepai = 20; // 3/2
    // A 3/2 bar holds six quarters, 480 divisions, so seven quarter notes fill one bar and spill
    // the seventh into a second.
    const XmlScore cut = exportScore({ noteRecord(QStringLiteral("1234567")) }, header);
    ASSERT_EQ(cut.parts.at(0).size(), 2u);
    EXPECT_EQ(cut.parts[0][0].notes.size(), 6u);
    EXPECT_EQ(described(cut.parts[0][1]), (QStringList { "C#5:80:quarter" }));
}

TEST(MusicXmlWriter, PitchesAreSpelledInTheKey)
{
    struct Case {
        int diao;
        const char* text;
        QStringList pitches;
    };
    const Case cases[] = {
        { 0, "1<4>7", { "C4", "F#4", "Bb4" } },
        { 5, "1<4>7", { "Eb4", "A4", "Db5" } }, // bE: a raised 4 is A natural, a lowered 7 D flat
        { 8, "137", { "F#4", "A#4", "E#5" } }, // #F: the 7th is E sharp, not F
        { 4, "15", { "Eb4", "Bb4" } }, // #D is written in its flat neighbour
        { 0, "81916*1(1", { "C5", "C6", "A4", "C3", "C2" } },
        { 0, "<4/4", { "F#4", "F4" } }, // a bar line ends an accidental
    };
    // Gathers pitched notes over all measures so rests and bar splits do not change the compared
    // list.
    for (const Case& c : cases) {
        MusicXmlHeader header;
        header.diao = c.diao;
        const XmlScore s = exportScore({ noteRecord(QString::fromUtf8(c.text)) }, header);
        QStringList pitches;
        for (const auto& m : s.parts.at(0))
            for (const XmlNote& n : m.notes)
                if (!n.pitch.isEmpty())
                    pitches << n.pitch;
        EXPECT_EQ(pitches, c.pitches) << c.text;
    }
}

TEST(MusicXmlWriter, TiesChordsAndLongNotesAcrossBars)
{
    // The first voice sets the bars; the second holds one note over them, which is split and tied.
    const XmlScore s = exportScore({ noteRecord(QStringLiteral("Z5V5q135w/12345/\r\n1:::::::")) });
    ASSERT_EQ(s.parts.size(), 2u);
    ASSERT_EQ(s.parts[0].size(), 2u);
    EXPECT_EQ(described(s.parts[0][0]),
        (QStringList {
            "G4:80:quarter~", "G4:80:quarter", "C4:80:quarter", "+E4:80:quarter", "+G4:80:quarter" }));
    // The repeated G is tied as a start and stop pair, while the chord after it stays untied.
    EXPECT_TRUE(s.parts[0][0].notes[1].tieStop);
    EXPECT_FALSE(s.parts[0][0].notes[2].tieStop);
    ASSERT_EQ(s.parts[1].size(), 2u);
    // The held note spans the two bars of the first voice, 240 + 400 = 640 divisions, written as a
    // dotted half, a whole and a quarter chained by ties.
    EXPECT_EQ(described(s.parts[1][0]), (QStringList { "C4:240:half.~" }));
    EXPECT_EQ(described(s.parts[1][1]), (QStringList { "C4:320:whole~", "C4:80:quarter" }));
    // The whole both stops one tie and starts the next, so its described text ends in "~" and
    // tieStop is also set.
    EXPECT_TRUE(s.parts[1][1].notes[0].tieStop);
    EXPECT_TRUE(s.parts[1][1].notes[1].tieStop);
}

TEST(MusicXmlWriter, RepeatsPickupAndPartsThatStartLate)
{
    // A pickup bar, then a repeated bar; the second voice enters in the second record.
    const XmlScore s = exportScore(
        { noteRecord(QStringLiteral("5[1234]")), noteRecord(QStringLiteral("1234\"\r\n56781\""), 2000) });
    ASSERT_EQ(s.parts.size(), 2u);
    ASSERT_EQ(s.parts[0].size(), 3u);
    // The pickup is marked implicit and numbered 0, ahead of the counted bars.
    EXPECT_TRUE(s.parts[0][0].implicit);
    EXPECT_EQ(s.parts[0][0].number, QStringLiteral("0"));
    // The repeated bar opens with a forward repeat and closes with a backward one, each carrying
    // its bar-style.
    EXPECT_EQ(
        s.parts[0][1].barlines, (QStringList { "left:heavy-light:forward", "right:light-heavy:backward" }));
    // The late part fills the bars it missed with rests of matching length: a quarter for the
    // pickup and a whole for the four-quarter repeated bar.
    EXPECT_EQ(described(s.parts[1][0]), (QStringList { "rest:80:quarter" }));
    EXPECT_EQ(described(s.parts[1][1]), (QStringList { "rest:320:whole" }));
    EXPECT_EQ(described(s.parts[1][2]),
        (QStringList { "G4:80:quarter", "A4:80:quarter", "B4:80:quarter", "C5:80:quarter" }));
}

TEST(MusicXmlWriter, TitleBlockAndPartNames)
{
    MusicXmlHeader header;
    header.title = QStringLiteral("茉莉花");
    header.subtitle = QStringLiteral("江苏民歌");
    header.authors = QStringLiteral("作词：何仿\r\n作曲：民间\r\nArranged 2026");
    const XmlScore s = exportScore(
        { noteRecord(QStringLiteral("1\r\n5"), 1000, QStringLiteral("0,1,1,,,,Soprano|Alto,")) }, header);
    EXPECT_EQ(s.texts.at(QStringLiteral("work-title")), header.title);
    EXPECT_EQ(s.texts.at(QStringLiteral("movement-title")), header.subtitle);
    // Each line of authors goes to its own element: the first two become lyricist and composer
    // creators in that order, the last becomes rights.
    EXPECT_EQ(s.creators, (QStringList { "lyricist=作词：何仿", "composer=作曲：民间" }));
    EXPECT_EQ(s.texts.at(QStringLiteral("rights")), QStringLiteral("Arranged 2026"));
    EXPECT_EQ(s.partNames, (QStringList { "Soprano", "Alto" }));
}

TEST(MusicXmlWriter, NotesMatchTheMidiExportVoiceByVoice)
{
    const std::vector<Record> records = { noteRecord(QStringLiteral("z1z2z3z4 5:/6;z5q35w:/Z1V1 0 2/\r\n"
                                                                    "*5:*6*7/1:*5:/1:::/")),
        noteRecord(QStringLiteral("<4 5 >7 6/Tz1z2z3V 5 0/\r\n2:*7:/3:::\""), 2000),
        noteRecord(QStringLiteral("81:::ν"), 3000) };
    MusicXmlHeader header;
    header.diao = 10; // G
    const XmlScore s = exportScore(records, header);

    // The MIDI side uses key code 10, the same as header.diao, so both exports give each degree
    // the same pitch.
    ScoreToMidi conversion;
    conversion.setPlayKey(loadPlayKey(10, 120, {}));
    ASSERT_TRUE(conversion.MIDIPlayOrWrite(onePage(records), {}).ok);
    const MidiSong& song = conversion.song();
    ASSERT_EQ(s.parts.size(), 2u);
    for (size_t p = 0; p < s.parts.size(); ++p) {
        // Sounding notes with their lengths: tied notes are one sound, a chord sounds as its last note.
        std::vector<std::pair<int, int>> xmlNotes;
        bool tiedOn = false;
        for (const auto& m : s.parts[p])
            for (size_t i = 0; i < m.notes.size(); ++i) {
                const XmlNote& n = m.notes[i];
                // A note followed by a chord member is skipped, so of C, E and G only G is kept.
                if (n.pitch.isEmpty() || (i + 1 < m.notes.size() && m.notes[i + 1].chord))
                    continue;
                // A tie stop that continues a started tie lengthens the previous sound: a dotted
                // half tied to a whole gives 240 + 320 = 560.
                if (tiedOn && n.tieStop)
                    xmlNotes.back().second += n.duration;
                else
                    xmlNotes.push_back({ n.midi, n.duration });
                // tiedOn survives the move to the next measure, since ties cross bar lines.
                tiedOn = n.tieStart;
            }
        std::vector<std::pair<int, int>> midiNotes;
        // Items with no note or no slots are left out; the comparison requires one MIDI slot to
        // equal one division.
        for (const MidiItem& item : song.voices[p])
            if (item.note > 0 && item.slots > 0)
                midiNotes.push_back({ item.note, item.slots });
        EXPECT_EQ(xmlNotes, midiNotes) << "voice " << p;
        // At least eight sounding notes per voice keeps the check from passing on near-empty
        // output.
        EXPECT_GE(xmlNotes.size(), 8u);
    }
}

TEST(MusicXmlWriter, DynamicsAndHairpinsGoToTheNotesTheyStandBy)
{
    // argc must outlive the application object, which keeps a reference to it.
    int argc = 1;
    char name[] = "test";
    char* argv[] = { name, nullptr };
    QGuiApplication app(argc, argv); // the marks are matched to the notes as the line lays them out

    std::vector<Record> records = { noteRecord(QStringLiteral("1 2 3 4/5 6 7 1/")),
        noteRecord(QStringLiteral("2 3 4 5/6 7 1 2/"), 3000) };
    for (Record& r : records) {
        // Both lines get the same font and size so the positions measured here match the layout
        // the writer uses.
        r.fn = QStringLiteral("LFMFont");
        r.fs = 16;
    }
    DrawContext dc;
    // These positions supply the x coordinates at which the marks below are placed.
    const std::vector<NotePosition> first = txttopic(dc, records[0]).voices.at(0).notes;
    const std::vector<NotePosition> second = txttopic(dc, records[1]).voices.at(0).notes;
    ASSERT_EQ(first.size(), 8u);
    ASSERT_EQ(second.size(), 8u);
    // Placed by hand under the first line, as the Insert menu leaves them: "mf" under its third
    // note, a diminuendo over the fifth and sixth, a crescendo from the seventh that goes on into
    // the next line and ends there under the second note.
    const auto mark = [](const QString& text, double x, double w, double y) {
        Record m;
        m.t = LayerMore;
        m.x = float(x);
        m.w = float(w);
        m.y = float(y);
        m.h = float(y + 200);
        m.datap = text;
        m.fn = QStringLiteral("DejaVu Sans");
        return m;
    };
    // The mf mark spans the third note with 40 units to spare on each side, then gets its own
    // font.
    Record mf = mark(QStringLiteral("e"), first[2].x - 40, first[2].x + first[2].width + 40, 1400);
    mf.fn = QStringLiteral("LFSS2");
    records.push_back(mf);
    records.push_back(mark(QStringLiteral(">jianruo"), first[4].x, first[5].x + first[5].width, 1450));
    // This crescendo runs to the first line's right edge; the next mark continues it from the
    // second line's left edge, below that line.
    records.push_back(mark(QStringLiteral(">jianqiang"), first[6].x, records[0].w, 1450));
    records.push_back(mark(QStringLiteral(">jianqiang2"), records[1].x, second[1].x + second[1].width, 3450));

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeMusicXml(out, onePage(records), MusicXmlHeader {}).ok);
    // The part as a sequence of note steps and marks.
    QStringList seen;
    QXmlStreamReader xml(out.data());
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QStringView n = xml.name();
        if (n == QLatin1String("step"))
            seen << xml.readElementText();
        else if (n == QLatin1String("wedge"))
            seen << xml.attributes().value(QLatin1String("type")).toString();
        else if (n == QLatin1String("mf"))
            seen << QStringLiteral("mf");
    }
    // Each mark comes just before the step of the note it starts at, and a wedge stop comes after
    // the last note it covers, so the two crescendo pieces join into one wedge that stops after E,
    // the second note of the second line.
    EXPECT_EQ(
        seen.join(u' '), QStringLiteral("C D mf E F diminuendo G A stop crescendo B C D E stop F G A B C D"));
}
