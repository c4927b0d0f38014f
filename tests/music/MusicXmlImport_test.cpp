/*
 * Tests the MusicXML reader from raw XML through to a loaded document and back out again. Small
 * scores are built from string helpers and read with readMusicXml, and the jianpu text of each bar
 * is compared with expected strings. Then LoadMusicXml puts a score into a Document, and its
 * header fields and page records are checked. The `.mxl` path is exercised through
 * readMxlContainer on archives built in memory with libzip. The round-trip fixture writes
 * documents with writeMusicXml, reads them back, and compares the MIDI notes from ScoreToMidi and
 * the lyrics pulled out with QXmlStreamReader.
 */
#include "music/MusicXmlImport.h"

#include "music/DocumentMidi.h"
#include "music/MusicXmlDocument.h"
#include "music/MusicXmlWriter.h"
#include "music/ScoreToMidi.h"
#include "render/LyricSyllables.h"
#include "render/NoteSyntax.h"
#include "store/ClsDB.h"
#include "store/Document.h"
#include "store/EmptyDocument.h"
#include "support/TestPaths.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <zip.h>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace tunola;

namespace {

// A one-part score around the given measures; `attributes` goes into the first measure.
QByteArray score(const QString& measures,
    const QString& attributes = QStringLiteral("<divisions>2</divisions><key><fifths>0</fifths></key>"
                                               "<time><beats>4</beats><beat-type>4</beat-type></time>"))
{
    // Finds the first measure's opening tag and inserts the attributes right after its closing
    // '>', so this also works when the tag carries attributes such as number="1".
    QString m = measures;
    const qsizetype first = m.indexOf(QLatin1String("<measure"));
    const qsizetype close = m.indexOf(u'>', first);
    m.insert(close + 1, QStringLiteral("<attributes>") + attributes + QStringLiteral("</attributes>"));
    // Wraps the measures in a one-part partwise score whose only part is "P1", named "Voice", and
    // returns it as UTF-8.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
                           "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
                           "<score-partwise version=\"4.0\"><part-list><score-part id=\"P1\"><part-name>Voice"
                           "</part-name></score-part></part-list><part id=\"P1\">")
        + m + QStringLiteral("</part></score-partwise>"))
        .toUtf8();
}

// <note> with a pitch ("C4", "F#4", "Bb3"), a duration in divisions (2 a quarter) and extra elements.
QString n(const QString& pitch, int duration, const QString& type, const QString& extra = {})
{
    // The step is the first character; the octave is the last, so only single-digit octaves can be
    // written.
    const QString step = pitch.left(1);
    // The flat test looks past the step letter, so "Bb3" gives mid(1) = "b3" and alter -1, while
    // "B4" gives "4" and alter 0; "F#4" gives +1.
    const int alter = pitch.contains(u'#') ? 1 : pitch.mid(1).startsWith(u'b') ? -1 : 0;
    const QString octave = pitch.right(1);
    // Chained arg calls fill %1–%3 (step, optional alter element, octave), then %4 (duration),
    // then %5–%6 (type, extra); the alter element is left out when alter is 0.
    return QStringLiteral("<note><pitch><step>%1</step>%2<octave>%3</octave></pitch><duration>%4</duration>"
                          "<type>%5</type>%6</note>")
        .arg(step, alter ? QStringLiteral("<alter>%1</alter>").arg(alter) : QString(), octave)
        .arg(duration)
        .arg(type, extra);
}

QString rest(int duration)
{
    // A rest carries only a duration, no type, so the reader must derive its value from divisions
    // alone.
    return QStringLiteral("<note><rest/><duration>%1</duration></note>").arg(duration);
}

QString measure(const QString& notes)
{
    // Measures built here carry no number attribute.
    return QStringLiteral("<measure>") + notes + QStringLiteral("</measure>");
}

// The text of the first voice, bar by bar, bar lines included.
QString firstVoice(const QByteArray& xml, QString* error = nullptr)
{
    // The error is copied out even on success, so a caller can check it was left empty.
    QString e;
    const auto s = readMusicXml(xml, e);
    if (error)
        *error = e;
    // On failure the reader's message comes back in angle brackets, so a failed case shows the
    // reason in the EXPECT output instead of silently matching.
    if (!s || s->voices.empty())
        return QStringLiteral("<%1>").arg(e);
    QString out;
    // Each bar's text already ends in its own bar line, so plain concatenation gives the whole
    // voice.
    for (const MusicXmlBar& b : s->voices.front().bars)
        out += b.text;
    return out;
}

// One table row: a label printed on failure, the measures, the expected first-voice text, and
// attributes that replace score()'s default key and time when not empty.
struct Case {
    const char* what;
    QString measures;
    QString expected;
    QString attributes = {};
};

// The default attributes use 2 divisions per quarter, so duration 1 is an eighth, 3 a dotted
// quarter, 4 a half and 8 a whole note in 4/4.
TEST(MusicXmlImport, NotesRestsAndValuesBecomeJianpu)
{
    const QString q = QStringLiteral("quarter");
    const QString e = QStringLiteral("eighth");
    // The triplet row uses 6 divisions, so each triplet eighth lasts 2 and the dotted half fills
    // 18; the G major row gives a key with fifths 1 and no time.
    const std::vector<Case> cases = {
        { "quarters", measure(n("C4", 2, q) + n("D4", 2, q) + n("E4", 2, q) + n("F4", 2, q)), "1 2 3 4/" },
        { "eighths in beat pairs",
            measure(n("G4", 1, e) + n("A4", 1, e) + n("B4", 1, e) + n("C5", 1, e) + n("D5", 4, "half")),
            "z5z6 z78z1 82 :/" },
        { "dotted quarter and eighth", measure(n("C4", 3, q, "<dot/>") + n("D4", 1, e) + n("E4", 4, "half")),
            "1; z2 3 :/" },
        { "whole note and a rest bar", measure(n("C4", 8, "whole")) + measure(rest(8)), "1 : : :/0 0 0 0/" },
        { "rests fall in the beats", measure(rest(1) + n("C4", 1, e) + rest(3) + n("C4", 3, q, "<dot/>")),
            "z0z1 0 z01;/" },
        { "octaves by dots", measure(n("C3", 2, q) + n("G3", 2, q) + n("C5", 2, q) + n("C6", 2, q)),
            "*1 *5 81 91/" },
        { "accidentals hold for the bar",
            measure(n("F#4", 2, q) + n("F#4", 2, q) + n("F4", 2, q) + n("Bb4", 2, q))
                + measure(n("F#4", 8, "whole")),
            "<4 4 |4 >7/<4 : : :/" },
        { "in G major: movable do", measure(n("G4", 2, q) + n("F#5", 2, q) + n("D4", 2, q) + n("C5", 2, q)),
            "1 7 *5 4/", QStringLiteral("<divisions>2</divisions><key><fifths>1</fifths></key>") },
        { "chord, lowest first",
            measure(n("E4", 2, q)
                + n("C4", 2, q).replace(QLatin1String("<note>"), QLatin1String("<note><chord/>"))
                + n("G4", 6, "half", "<dot/>")),
            "q13w 5 : :/" },
        { "triplet of eighths",
            measure(QStringLiteral("<note><pitch><step>C</step><octave>4</octave></pitch><duration>2</"
                                   "duration><type>eighth</type>"
                                   "<time-modification><actual-notes>3</actual-notes><normal-notes>2</"
                                   "normal-notes></time-modification></note>")
                        .repeated(3)
                + n("D4", 18, "half", "<dot/>")),
            "Tz1z1Vz1 2 : :/", QStringLiteral("<divisions>6</divisions>") },
        { "tie over the bar line",
            measure(n("C4", 6, "half", "<dot/>") + n("E4", 2, q, "<tie type=\"start\"/>"))
                + measure(n("E4", 2, q, "<tie type=\"stop\"/>") + rest(6)),
            "1 : : Z3/V3 0 0 0/" },
        { "slur and grace note",
            measure(
                QStringLiteral(
                    "<note><grace/><pitch><step>G</step><octave>4</octave></pitch><type>eighth</type></note>")
                + n("C4", 2, q, "<notations><slur type=\"start\" number=\"1\"/></notations>") + n("D4", 2, q)
                + n("E4", 4, "half", "<notations><slur type=\"stop\" number=\"1\"/></notations>")),
            "Z!z5@1 2 V3 :/" },
        { "a slur over repeated notes would read as a tie: left out",
            measure(n("C4", 2, q, "<notations><slur type=\"start\" number=\"1\"/></notations>")
                + n("C4", 2, q)
                + n("D4", 4, "half", "<notations><slur type=\"stop\" number=\"1\"/></notations>")),
            "1 1 2 :/" },
        { "pickup bar keeps its length", measure(n("G4", 2, q)) + measure(n("C5", 8, "whole")),
            "5/81 : : :/" },
        { "repeats and a final bar",
            QStringLiteral("<measure>") + n("C4", 8, "whole")
                + QStringLiteral("<barline location=\"right\"><bar-style>light-heavy</bar-style><repeat "
                                 "direction=\"backward\"/></barline></measure>")
                + QStringLiteral("<measure>") + n("D4", 8, "whole")
                + QStringLiteral(
                    "<barline location=\"right\"><bar-style>light-heavy</bar-style></barline></measure>"),
            "1 : : :]2 : : :\"" },
    };
    for (const Case& c : cases) {
        // Passing the attributes only when set lets the default arguments of score() apply to the
        // other rows.
        const QByteArray xml = c.attributes.isEmpty() ? score(c.measures) : score(c.measures, c.attributes);
        EXPECT_EQ(firstVoice(xml), c.expected) << c.what;
    }
}

// One score covers the title block, tempo, key and time, a part split into two voices with backup,
// and two verses, including syllables without syllabic and a syllable longer than one character.
TEST(MusicXmlImport, PartsVoicesLyricsAndTitleBlock)
{
    // Two parts; the second writes two voices with <backup>; verses with hyphenated words.
    const QByteArray xml = QStringLiteral(R"(<?xml version="1.0"?>
<score-partwise version="3.1">
 <work><work-title>Evening Song</work-title></work>
 <movement-title>for two choirs</movement-title>
 <identification><creator type="composer">Li Ming</creator><creator type="lyricist">Wang Fang</creator></identification>
 <part-list>
  <score-part id="S"><part-name>Soprano</part-name></score-part>
  <score-part id="L"><part-name>Lower</part-name></score-part>
 </part-list>
 <part id="S">
  <measure number="1">
   <attributes><divisions>1</divisions><key><fifths>-1</fifths></key><time><beats>3</beats><beat-type>4</beat-type></time></attributes>
   <direction><direction-type><metronome><beat-unit>quarter</beat-unit><per-minute>88</per-minute></metronome></direction-type></direction>
   <note><pitch><step>F</step><octave>4</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type>
    <lyric number="1"><syllabic>begin</syllabic><text>Morn</text></lyric><lyric number="2"><syllabic>single</syllabic><text>春</text></lyric></note>
   <note><pitch><step>G</step><octave>4</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type>
    <lyric number="1"><syllabic>end</syllabic><text>ing</text></lyric></note>
   <note><pitch><step>B</step><alter>-1</alter><octave>4</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type>
    <lyric number="1"><text>light</text></lyric><lyric number="2"><text>天来</text></lyric></note>
  </measure>
 </part>
 <part id="L">
  <measure number="1">
   <attributes><divisions>1</divisions><staves>2</staves></attributes>
   <note><pitch><step>C</step><octave>4</octave></pitch><duration>3</duration><voice>1</voice><type>half</type><dot/><staff>1</staff></note>
   <backup><duration>3</duration></backup>
   <note><pitch><step>F</step><octave>3</octave></pitch><duration>2</duration><voice>5</voice><type>half</type><staff>2</staff></note>
   <note><rest/><duration>1</duration><voice>5</voice><staff>2</staff></note>
  </measure>
 </part>
</score-partwise>)")
                               .toUtf8();
    QString error;
    const auto s = readMusicXml(xml, error);
    // ASSERT rather than EXPECT, because every later line dereferences the result.
    ASSERT_TRUE(s) << error.toStdString();
    EXPECT_EQ(s->title, QStringLiteral("Evening Song"));
    EXPECT_EQ(s->subtitle, QStringLiteral("for two choirs"));
    EXPECT_EQ(s->composer, QStringLiteral("Li Ming"));
    EXPECT_EQ(s->lyricist, QStringLiteral("Wang Fang"));
    EXPECT_EQ(s->diao, 7); // F
    EXPECT_EQ(s->beats, 3);
    EXPECT_EQ(s->beatType, 4);
    EXPECT_EQ(s->tempo, 88);
    // Three voices: the soprano part gives one, and the second part splits by voice number (1 and
    // 5) into two voices that are named by the part name plus their order.
    ASSERT_EQ(s->voices.size(), 3u);
    EXPECT_EQ(s->voices[0].name, QStringLiteral("Soprano"));
    EXPECT_EQ(s->voices[1].name, QStringLiteral("Lower 1"));
    EXPECT_EQ(s->voices[2].name, QStringLiteral("Lower 2"));
    // With fifths -1, F reads as 1, G as 2 and B-flat as 4.
    EXPECT_EQ(s->voices[0].bars[0].text, QStringLiteral("1 2 4/"));
    EXPECT_EQ(s->voices[1].bars[0].text, QStringLiteral("*5 : :/"));
    EXPECT_EQ(s->voices[2].bars[0].text, QStringLiteral("*1 : 0/"));
    ASSERT_EQ(s->voices[0].verses, 2);
    EXPECT_EQ(s->voices[0].bars[0].verses[0], QStringList({ "Morn-", "ing", "light" }));
    // The second verse has no syllable on the middle note, which shows as "/", and the
    // two-character syllable is wrapped in bars so it stays on one note.
    EXPECT_EQ(s->voices[0].bars[0].verses[1], QStringList({ "春", "/", "|天来|" }));
    EXPECT_EQ(s->voices[1].verses, 0);

    // Into a document: header, title block, one line of three voices, the verses under the soprano.
    QTemporaryDir dir;
    // A fresh empty data file in a temporary folder; the Document is built on it with counter 0
    // and must succeed in createNew and loaddata before anything is loaded into it.
    const QString empty = dir.filePath(QStringLiteral("data.dat"));
    ASSERT_TRUE(writeEmptyDocument(empty).ok);
    Document doc(dir.path(), 0, empty);
    ASSERT_TRUE(doc.createNew().ok);
    ASSERT_TRUE(doc.loaddata());
    // The return value is the number of lines of music placed; this short score fits on one.
    EXPECT_EQ(LoadMusicXml(doc, *s, MusicXmlLayout {}), 1);
    clsDB& db = doc.tempdata();
    ASSERT_TRUE(db.select(Selection::header()));
    // The header "name" field starts with the title and subtitle, each followed by CRLF.
    EXPECT_TRUE(db.fieldText(QStringLiteral("name"))
                    .startsWith(QStringLiteral("Evening Song\r\nfor two choirs\r\n")));
    EXPECT_EQ(db.fieldInt(QStringLiteral("diao")), 7);
    // jiepai and diao are checked as the numbers the loader stores for this time and key; the test
    // relies only on their values.
    EXPECT_EQ(db.fieldInt(QStringLiteral("jiepai")), 21);
    EXPECT_EQ(db.fieldInt(QStringLiteral("speed")), 88);
    // The lyricist line comes before the composer line, joined by CRLF.
    EXPECT_EQ(
        db.fieldText(QStringLiteral("copyright")), QStringLiteral("Words: Wang Fang\r\nMusic: Li Ming"));
    EXPECT_TRUE(doc.settings().wsAutoAlign);
    // Page 0's records are sorted by layer; anything that is neither a note nor a word record is
    // counted as a title-block record.
    const std::vector<Record> records = documentPages(doc).records(0);
    std::vector<Record> notes, words, titles;
    for (const Record& r : records)
        (r.t == LayerNote ? notes : r.t == LayerWord ? words : titles).push_back(r);
    ASSERT_EQ(notes.size(), 1u);
    // All three voices share one note record, one voice per CRLF-separated line, and their names
    // are kept in the record's exp setting separated by '|'.
    EXPECT_EQ(notes[0].datap, QStringLiteral("1 2 4/\r\n*5 : :/\r\n*1 : 0/"));
    EXPECT_TRUE(notes[0].exp.contains(QStringLiteral("Soprano|Lower 1|Lower 2")));
    ASSERT_EQ(words.size(), 1u);
    // Each verse becomes one line, numbered "1. " and "2. ", with syllables separated by spaces.
    EXPECT_EQ(words[0].datap, QStringLiteral("1. Morn- ing light\r\n2. 春 / |天来|"));
    // The verses sit between the soprano and the voice below it.
    EXPECT_GT(words[0].y, notes[0].y);
    EXPECT_LT(words[0].h, notes[0].h);
    EXPECT_FALSE(titles.empty());
    // Every title-block record must end above the top of the music.
    for (const Record& t : titles)
        EXPECT_LT(t.h, notes[0].y) << t.datap.toStdString();
}

// Endings over a repeat, dynamics and hairpins, and a change of key, time and tempo in bar 3.
const QByteArray kChanges = QStringLiteral(R"(<?xml version="1.0"?>
<score-partwise version="4.0">
 <part-list><score-part id="P1"><part-name>Voice</part-name></score-part></part-list>
 <part id="P1">
  <measure number="1">
   <attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time></attributes>
   <direction><direction-type><metronome><beat-unit>quarter</beat-unit><per-minute>80</per-minute></metronome></direction-type><sound tempo="80"/></direction>
   <direction placement="below"><direction-type><dynamics><p/></dynamics></direction-type></direction>
   <note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
   <direction placement="below"><direction-type><wedge type="crescendo" number="1"/></direction-type></direction>
   <note><pitch><step>D</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
   <note><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
   <note><pitch><step>F</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
  </measure>
  <measure number="2">
   <barline location="left"><ending number="1" type="start"/></barline>
   <direction><direction-type><wedge type="stop" number="1"/></direction-type></direction>
   <direction><direction-type><dynamics><f/></dynamics></direction-type></direction>
   <note><pitch><step>G</step><octave>4</octave></pitch><duration>4</duration><type>whole</type></note>
   <barline location="right"><bar-style>light-heavy</bar-style><ending number="1" type="stop"/><repeat direction="backward"/></barline>
  </measure>
  <measure number="3">
   <barline location="left"><ending number="2" type="start">2.</ending></barline>
   <attributes><key><fifths>1</fifths></key><time><beats>3</beats><beat-type>4</beat-type></time></attributes>
   <direction><direction-type><metronome><beat-unit>quarter</beat-unit><per-minute>100</per-minute></metronome></direction-type><sound tempo="100"/></direction>
   <note><pitch><step>G</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
   <note><pitch><step>A</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
   <note><pitch><step>B</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>
   <barline location="right"><ending number="2" type="discontinue"/></barline>
  </measure>
  <measure number="4">
   <direction><direction-type><wedge type="diminuendo"/></direction-type></direction>
   <note><pitch><step>D</step><octave>5</octave></pitch><duration>3</duration><type>half</type><dot/></note>
   <direction><direction-type><wedge type="stop"/></direction-type></direction>
   <barline location="right"><bar-style>light-heavy</bar-style></barline>
  </measure>
 </part>
</score-partwise>)")
                                .toUtf8();

using Mark = MusicXmlMark::Kind;

// Reads the shared kChanges score, which holds endings over a repeat, a dynamic with a crescendo,
// and key, time and tempo changes in bar 3.
TEST(MusicXmlImport, EndingsDynamicsAndChangesOfKeyTimeAndTempo)
{
    QString error;
    const auto s = readMusicXml(kChanges, error);
    ASSERT_TRUE(s) << error.toStdString();
    // The streamed message is evaluated only when the check fails, so front() is called only on a
    // non-empty list.
    EXPECT_TRUE(s->dropped.empty()) << s->dropped.front().english.toStdString();
    EXPECT_EQ(s->diao, 0);
    EXPECT_EQ(s->tempo, 80);
    ASSERT_EQ(s->voices.size(), 1u);
    const auto& bars = s->voices[0].bars;
    // One voice with four bars: the part has no voice elements and no backup.
    ASSERT_EQ(bars.size(), 4u);
    // After the change to G major "1" is G; the new time stands before the bar's notes.
    EXPECT_EQ(bars[2].text, QStringLiteral("ΙΒ1 2 3/"));
    EXPECT_EQ(bars[3].text, QStringLiteral("5 : :\""));
    // -1 marks bars with no key change and 0 marks bars with no tempo change; only bar 3 holds a
    // value, taken from its new key and its metronome of 100.
    EXPECT_EQ(s->keyChange, std::vector<int>({ -1, -1, 10, -1 }));
    EXPECT_EQ(s->tempoChange, std::vector<int>({ 0, 0, 100, 0 }));
    // The first ending starts and stops inside bar 2; its label "1." is produced although the XML
    // ending carries no text, while bar 3's "2." comes from the ending's text.
    EXPECT_TRUE(bars[1].endingStarts && bars[1].endingStops);
    EXPECT_EQ(bars[1].endingLabel, QStringLiteral("1."));
    EXPECT_TRUE(bars[2].endingStarts && bars[2].endingStops);
    EXPECT_EQ(bars[2].endingLabel, QStringLiteral("2."));
    // Reduces each mark of a bar to kind, letter and position, so whole vectors can be compared.
    const auto marks = [&](int bar) {
        std::vector<std::tuple<Mark, QChar, int>> out;
        for (const MusicXmlMark& m : bars[size_t(bar)].marks)
            out.push_back({ m.kind, m.letter, m.position });
        return out;
    };
    using T = std::tuple<Mark, QChar, int>;
    // The p stands at position 0; the wedge written after the first quarter gets position 1.
    EXPECT_EQ(marks(0), std::vector<T>({ { Mark::Dynamic, u'c', 0 }, { Mark::Crescendo, QChar(), 1 } }));
    // The stop and the f both sit before bar 2's only note, so both take position 0, in the order
    // they were written.
    EXPECT_EQ(marks(1), std::vector<T>({ { Mark::HairpinEnd, QChar(), 0 }, { Mark::Dynamic, u'f', 0 } }));
    // The end written after the last note belongs to it.
    EXPECT_EQ(
        marks(3), std::vector<T>({ { Mark::Diminuendo, QChar(), 0 }, { Mark::HairpinEnd, QChar(), 2 } }));

    // Other dynamics are named in the summary.
    const auto other
        = readMusicXml(score(QStringLiteral("<measure><direction><direction-type><dynamics><sfz/>"
                                            "</dynamics></direction-type></direction>")
                           + n("C4", 8, "whole") + QStringLiteral("</measure>")),
            error);
    // sfz has no counterpart in the marks, so the score still loads and records exactly one
    // dropped item under the message key Msg_MxlDynamics.
    ASSERT_TRUE(other);
    ASSERT_EQ(other->dropped.size(), 1u);
    EXPECT_EQ(other->dropped[0].key, QStringLiteral("Msg_MxlDynamics"));
}

// Each input must make readMusicXml return nothing and leave a non-empty error containing the
// given phrase.
TEST(MusicXmlImport, DamagedOrHostileFilesAreRefusedWithAReason)
{
    // A valid one-note measure, damaged in one way per case below.
    const QString ok = measure(n("C4", 2, "quarter"));
    struct Bad {
        const char* what;
        QByteArray xml;
        const char* reason;
    };
    // An empty reason only requires some error text, since any string contains "". The
    // 64-whole-note case uses two notes of 500 divisions at 2 per quarter: 250 quarters each, so
    // 62.5 whole notes each and 125 together.
    const std::vector<Bad> cases = {
        { "empty", QByteArray(), "" },
        { "not XML", QByteArrayLiteral("MThd\0\0\0\6"), "damaged" },
        { "cut short", score(ok).left(300), "" },
        { "another kind of XML", QByteArrayLiteral("<html><body/></html>"), "not a MusicXML score" },
        { "no parts", QByteArrayLiteral("<score-partwise><part-list/></score-partwise>"), "no parts" },
        { "entity expansion",
            QByteArrayLiteral(
                "<?xml version=\"1.0\"?><!DOCTYPE score-partwise [<!ENTITY a \"aaaaaaaaaa\">"
                "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><score-partwise><work><work-title>&b;"
                "</work-title></work></score-partwise>"),
            "entities" },
        { "external entity",
            QByteArrayLiteral(
                "<?xml version=\"1.0\"?><!DOCTYPE score-partwise [<!ENTITY x SYSTEM "
                "\"file:///etc/passwd\">]><score-partwise><work><work-title>&x;</work-title></work>"
                "</score-partwise>"),
            "entities" },
        { "undeclared entity", score(ok).replace("Voice", "&x;"), "" },
        { "zero divisions", score(ok, QStringLiteral("<divisions>0</divisions>")), "divisions" },
        { "absurd divisions", score(ok, QStringLiteral("<divisions>99999999999</divisions>")), "divisions" },
        { "absurd duration", score(measure(n("C4", 2000000000, "quarter"))), "duration" },
        { "negative duration", score(measure(n("C4", -4, "quarter"))), "duration" },
        { "bar longer than 64 whole notes", score(measure(n("C4", 500, "whole").repeated(2))),
            "longer than" },
        { "octave out of range", score(measure(n("C4", 2, "quarter").replace("<octave>4", "<octave>12"))),
            "octave" },
        { "step not a letter", score(measure(n("C4", 2, "quarter").replace("<step>C", "<step>H"))), "step" },
    };
    // The error string is reset for each case, so one case's message cannot satisfy the next.
    for (const Bad& b : cases) {
        QString error;
        EXPECT_FALSE(readMusicXml(b.xml, error)) << b.what;
        EXPECT_FALSE(error.isEmpty()) << b.what;
        EXPECT_TRUE(error.contains(QLatin1String(b.reason))) << b.what << ": " << error.toStdString();
    }
}

// ---------------------------------------------------------------- compressed files

QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>>& members)
{
    // Builds a zip archive wholly in memory, adding members in the given order, and returns its
    // bytes.
    zip_error_t err;
    zip_error_init(&err);
    // zip_source_keep adds a reference so the output buffer source survives zip_close, which
    // releases the archive's own reference.
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_source_keep(out);
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &err);
    // zip_source_buffer does not copy: with freep 0 it points into the QByteArrays, which stay
    // alive in `members` until zip_close writes them out. zip_file_add then takes the source.
    for (const auto& [name, data] : members) {
        zip_source_t* s = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
    }
    // zip_close writes the finished archive into `out`; only after this do its bytes exist.
    zip_close(z);
    QByteArray bytes;
    // The source is reopened for reading, and its size is found by seeking to the end and back
    // before one read of the whole buffer.
    zip_source_open(out);
    zip_source_seek(out, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(out);
    zip_source_seek(out, 0, SEEK_SET);
    bytes.resize(qsizetype(size));
    zip_source_read(out, bytes.data(), zip_uint64_t(size));
    zip_source_close(out);
    // Drops the extra reference taken by zip_source_keep, which frees the buffer.
    zip_source_free(out);
    zip_error_fini(&err);
    return bytes;
}

// The module that unpacks compressed files lies in the program folder of the build.
const QString kModuleFolder = tunola::test::binPath();

// A container whose one rootfile points to score/song.musicxml, a path that the tests below
// rename, drop or shadow.
const QByteArray kContainer = QByteArrayLiteral(
    "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"score/song.musicxml\" "
    "media-type=\"application/vnd.recordare.musicxml+xml\"/></rootfiles></container>");

TEST(MusicXmlImport, CompressedFilesAreReadFromTheirContainer)
{
    const QByteArray xml = score(measure(n("E4", 8, "whole")));
    QString error;
    // The archive also holds an unrelated XML member, so the score must be found through the
    // container, and the bytes must come back unchanged.
    const auto read = readMxlContainer(zipOf({ { "META-INF/container.xml", kContainer },
                                           { "score/song.musicxml", xml }, { "other.xml", "<x/>" } }),
        kModuleFolder, error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(*read, xml);
    // Without a container the one score in the archive is taken.
    EXPECT_EQ(
        readMxlContainer(zipOf({ { "song.xml", xml } }), kModuleFolder, error).value_or(QByteArray()), xml);

    struct Bad {
        const char* what;
        QByteArray zip;
        const char* reason;
    };
    // A member of spaces 1024 bytes over kMaxMusicXmlText compresses to a small archive but
    // exceeds the limit once unpacked.
    QByteArray bomb(kMaxMusicXmlText + 1024, ' ');
    const std::vector<Bad> cases = {
        { "a member climbing out",
            zipOf({ { "META-INF/container.xml", kContainer }, { "score/song.musicxml", xml },
                { "../../evil.xml", xml } }),
            "outside" },
        { "an absolute member", zipOf({ { "/etc/song.xml", xml } }), "outside" },
        { "a root file climbing out",
            zipOf({ { "META-INF/container.xml", QByteArray(kContainer).replace("score/song", "../song") } }),
            "which file" },
        { "root file missing", zipOf({ { "META-INF/container.xml", kContainer } }), "missing" },
        { "two scores, no container", zipOf({ { "a.xml", xml }, { "b.xml", xml } }), "which file" },
        { "unpacks too large", zipOf({ { "song.xml", bomb } }), "unpacks to more than" },
        { "damaged archive", zipOf({ { "song.xml", xml } }).left(40), "zip archive" },
    };
    // The cases already hold the zipped bytes, so the large buffer is released before the loop.
    bomb.clear();
    // Each archive must be refused, with an error naming the given phrase.
    for (const Bad& b : cases) {
        QString e;
        EXPECT_FALSE(readMxlContainer(b.zip, kModuleFolder, e)) << b.what;
        EXPECT_TRUE(e.contains(QLatin1String(b.reason))) << b.what << ": " << e.toStdString();
    }
}

// ---------------------------------------------------------------- round trip

// Every syllable of a MusicXML text: "part verse note begin|end|single|middle text", the note
// counted in its part.
QStringList lyricsOf(const QByteArray& bytes)
{
    // Walks the XML as a flat stream and keeps the current part, note count, verse and syllabic as
    // it goes; each <text> emits one entry.
    QStringList out;
    QXmlStreamReader xml(bytes);
    QString part;
    int note = 0;
    QString verse, syllabic;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // A new part restarts the note count, so positions are per part, as in "P1 1 1 begin Riv".
        if (xml.name() == QLatin1String("part")) {
            part = xml.attributes().value(QStringLiteral("id")).toString();
            note = 0;
        } else if (xml.name() == QLatin1String("note")) {
            // Every <note> start counts, rests and chord notes included, so both exports must
            // agree on them too.
            ++note;
        } else if (xml.name() == QLatin1String("lyric")) {
            verse = xml.attributes().value(QStringLiteral("number")).toString();
        } else if (xml.name() == QLatin1String("syllabic")) {
            syllabic = xml.readElementText();
        } else if (xml.name() == QLatin1String("text")) {
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(part, verse)
                       .arg(note)
                       .arg(syllabic, xml.readElementText());
        }
    }
    return out;
}

// Each test gets a fresh temporary folder with its own empty data file; the GUI application is
// shared by all tests.
class RoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Marks are placed by the notes' layout, and text measuring needs the GUI side of Qt.
        static int argc = 1;
        // argc and argv are static because QGuiApplication keeps a reference to them for its whole
        // life; the static app is built on the first SetUp only.
        static char name[] = "test";
        static char* argv[] = { name, nullptr };
        static QGuiApplication app(argc, argv);
        ASSERT_TRUE(dir.isValid());
        // The empty data file every Document in this test is created from.
        empty = dir.filePath(QStringLiteral("data.dat"));
        ASSERT_TRUE(writeEmptyDocument(empty).ok);
    }

    // The counter lets several documents share the one folder, and each test passes a different
    // counter per document. EXPECT is used because ASSERT cannot return from a function with a
    // value.
    std::unique_ptr<Document> newDocument(int counter)
    {
        auto doc = std::make_unique<Document>(dir.path(), counter, empty);
        EXPECT_TRUE(doc->createNew().ok);
        EXPECT_TRUE(doc->loaddata());
        return doc;
    }

    // Plays the document through ScoreToMidi with the key stored in its data and returns, per
    // voice, each (MIDI note, slots) pair. Items with no note or no length are skipped, and voices
    // with no notes are dropped.
    static std::vector<std::vector<std::pair<int, int>>> sounds(Document& doc)
    {
        ScoreToMidi conversion;
        clsDB& db = doc.memdata();
        conversion.setPlayKey(loadPlayKey(db));
        EXPECT_TRUE(conversion.MIDIPlayOrWrite(documentPages(doc), {}).ok);
        std::vector<std::vector<std::pair<int, int>>> out;
        for (const auto& voice : conversion.song().voices) {
            std::vector<std::pair<int, int>> notes;
            for (const MidiItem& item : voice)
                if (item.note > 0 && item.slots > 0)
                    notes.push_back({ item.note, item.slots });
            if (!notes.empty())
                out.push_back(notes);
        }
        return out;
    }

    QTemporaryDir dir;
    QString empty;
};

// Builds a document by hand, exports it, reads and loads it back, and compares header, sounds,
// syllables, slurs and grace notes.
TEST_F(RoundTrip, ExportThenImportKeepsPitchesLengthsAndTitle)
{
    auto original = newDocument(1);
    {
        clsDB& db = original->tempdata();
        ASSERT_TRUE(db.select(Selection::header()));
        // The title, subtitle and empty lines are joined by CRLF, the form read back below as
        // title and subtitle.
        db.setField(QStringLiteral("name"), QStringLiteral("River Song\r\nfolk tune\r\n\r\n\r\n\r\n"));
        db.setField(QStringLiteral("diao"), 5); // bE
        db.setField(QStringLiteral("jiepai"), 21); // 3/4
        db.setField(QStringLiteral("speed"), 72);
        db.setField(QStringLiteral("copyright"), QStringLiteral("Music: Zhao Lei"));
        ASSERT_TRUE(db.Update());
        // Two lines of two voices each; the first holds a grace note, a triplet and a slur across
        // a bar line, the second a chord and a tie.
        const QStringList lines = { QStringLiteral("z5z6 !z3@81 z7z6/5; z3 2/Tz1z2Vz3 2 <4/5 : :\"\r\n"
                                                   "Z3 : *7/1 *7 V*6/*5 : *7/1 : :\""),
            QStringLiteral("q13w q24w q35w/Z5 : V5/>7 6 z5z|4/3 : :/") };
        // Lines start 2000 apart with h = y + 1400 as the bottom edge, so the two records cannot
        // overlap.
        float y = 3000;
        for (const QString& text : lines) {
            Record r;
            r.t = LayerNote;
            r.note = true;
            r.x = 1000;
            r.y = y;
            r.w = 9000;
            r.h = y + 1400;
            r.fn = QStringLiteral("LFMFont");
            r.fs = 16;
            // Every note record gets the same exp settings string.
            r.exp = QStringLiteral("0,,,,,40|0,");
            r.datap = text;
            ASSERT_TRUE(db.select(Selection::insertCursor()));
            ASSERT_GT(db.addRecord(r), 0);
            y += 2000;
        }
        // Two verses under the first voice of the first line, in the room its extra space leaves.
        Record words;
        words.t = LayerWord;
        words.x = 1000;
        // The words start at 3420 and end at 3820, inside the first line's span of 3000–4400, so
        // they belong under its first voice.
        words.y = 3000 + 420;
        words.w = 9000;
        words.h = words.y + 400;
        words.exp = QStringLiteral("1,");
        // Verse 1 uses "-" for hyphenated words and "/" for a note without a syllable; verse 2
        // splits Chinese text per character and keeps "|山岗|" on one note.
        words.datap = QStringLiteral("Riv- er flows a- long / the val- ley road and / sings to- day\r\n"
                                     "春风吹过 |山岗| / 花开满坡 燕子归来");
        ASSERT_TRUE(db.select(Selection::insertCursor()));
        ASSERT_GT(db.addRecord(words), 0);
    }
    QBuffer exported;
    exported.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeMusicXml(exported, documentPages(*original), loadMusicXmlHeader(*original)).ok);

    QString error;
    const auto read = readMusicXml(exported.data(), error);
    ASSERT_TRUE(read) << error.toStdString();
    ASSERT_EQ(read->voices.size(), 2u);
    EXPECT_EQ(read->voices[0].verses, 2);
    // The four Chinese characters come back as four syllables, and the barred pair stays one
    // syllable.
    EXPECT_EQ(read->voices[0].bars[0].verses[0], QStringList({ "Riv-", "er", "flows", "a-", "long" }));
    EXPECT_EQ(read->voices[0].bars[0].verses[1], QStringList({ "春", "风", "吹", "过", "|山岗|" }));
    EXPECT_EQ(read->title, QStringLiteral("River Song"));
    EXPECT_EQ(read->subtitle, QStringLiteral("folk tune"));
    auto imported = newDocument(2);
    ASSERT_GT(LoadMusicXml(*imported, *read, MusicXmlLayout {}), 0);
    const MusicXmlHeader header = loadMusicXmlHeader(*imported);
    EXPECT_EQ(header.title, QStringLiteral("River Song"));
    EXPECT_EQ(header.subtitle, QStringLiteral("folk tune"));
    EXPECT_EQ(header.authors, QStringLiteral("Music: Zhao Lei"));
    EXPECT_EQ(header.diao, 5);
    EXPECT_EQ(header.jiepai, 21);
    EXPECT_EQ(header.tempo, 72);

    // Both documents are played the same way, so equal pitch and slot lists show the notes
    // survived the round trip.
    const auto before = sounds(*original);
    const auto after = sounds(*imported);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(after, before);

    // Exported again, the syllables are the same, under the same notes.
    QBuffer again;
    again.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeMusicXml(again, documentPages(*imported), loadMusicXmlHeader(*imported)).ok);
    // The second export is compared with the first, not with the source, because both come from
    // this writer.
    const QStringList first = lyricsOf(exported.data());
    EXPECT_EQ(lyricsOf(again.data()), first);
    EXPECT_GE(first.size(), 20);
    EXPECT_TRUE(first.contains(QStringLiteral("P1 1 1 begin Riv")));
    // The slur over the bar line in the second voice, both times.
    const auto slurs = [](const QByteArray& xml) { return xml.count("<slur "); };
    EXPECT_EQ(slurs(exported.data()), 2);
    EXPECT_EQ(slurs(again.data()), 2);
    // And the grace note before the high 1.
    EXPECT_EQ(exported.data().count("<grace/>"), 1);
    EXPECT_EQ(again.data().count("<grace/>"), 1);
    QString texts;
    for (const Record& r : documentPages(*imported).records(0))
        texts += r.t == LayerNote ? r.datap : QString();
    // Two bars of each voice are checked as text in the imported note records.
    EXPECT_TRUE(texts.contains(QStringLiteral("Z3 : *7/1 *7 V*6/"))) << texts.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("z5z6 !z3@81 z7z6/"))) << texts.toStdString();
}

// Loads kChanges into a document and checks its records, its MIDI output and a second export
// against the first read.
TEST_F(RoundTrip, EndingsDynamicsAndAKeyChangeGoIntoTheDocumentAndBackOut)
{
    QString error;
    const auto read = readMusicXml(kChanges, error);
    ASSERT_TRUE(read) << error.toStdString();
    auto doc = newDocument(1);
    // The key change starts a line of its own.
    EXPECT_EQ(LoadMusicXml(*doc, *read, MusicXmlLayout {}), 2);
    std::vector<Record> notes, marks;
    Record keySign, tempo;
    // Record kinds are found by layer or by their text: key signatures start with ";1=", and tempo
    // marks start with U+2669, the quarter-note sign.
    for (const Record& r : documentPages(*doc).records(0)) {
        if (r.t == LayerNote && r.note)
            notes.push_back(r);
        else if (r.t == LayerMore)
            marks.push_back(r);
        else if (r.datap.startsWith(QLatin1String(";1=")))
            keySign = r;
        else if (r.datap.startsWith(QChar(0x2669)))
            tempo = r;
    }
    ASSERT_EQ(notes.size(), 2u);
    // Brackets over the voice, their labels in the record's settings.
    EXPECT_EQ(notes[0].datap, QStringLiteral("1 2 3 4/r5 : : :y]"));
    EXPECT_EQ(notes[1].datap, QStringLiteral("ΙΒr1 2 3y/5 : :\""));
    EXPECT_EQ(syntax::parseNoteExp(notes[0].exp).sectionLabels, QStringList({ "1." }));
    EXPECT_EQ(syntax::parseNoteExp(notes[1].exp).sectionLabels, QStringList({ "2." }));
    // "1=G, the old 5 is the new 1" over the second line, the new tempo beside it.
    EXPECT_EQ(keySign.datap, QStringLiteral(";1=GK?5=@1L"));
    EXPECT_LT(keySign.h, notes[1].y);
    EXPECT_GT(keySign.y, notes[0].h);
    EXPECT_EQ(tempo.datap, QString(QChar(0x2669)) + QStringLiteral("=100"));
    EXPECT_LT(tempo.h, notes[1].y);
    // p and f under their notes, a crescendo between them, a diminuendo in the second line.
    std::vector<QString> texts;
    for (const Record& m : marks)
        texts.push_back(m.datap);
    std::sort(texts.begin(), texts.end());
    // The marks are sorted because their record order is not part of what is checked.
    EXPECT_EQ(texts, std::vector<QString>({ ">jianqiang", ">jianruo", "c", "f" }));
    // Each mark must lie inside the line that holds it, and its x must come before its right edge
    // w.
    for (const Record& m : marks) {
        const Record& line = m.y < notes[1].y ? notes[0] : notes[1];
        EXPECT_GT(m.y, line.y) << m.datap.toStdString();
        EXPECT_LT(m.h, line.h) << m.datap.toStdString();
        EXPECT_LT(m.x, m.w);
    }
    // The record is dereferenced without a check; every text looked up is in the sorted list
    // checked above.
    const auto find = [&](const QString& text) {
        return *std::find_if(marks.begin(), marks.end(), [&](const Record& r) { return r.datap == text; });
    };
    // Left to right: the crescendo sits after the p and ends before the f.
    EXPECT_LT(find(QStringLiteral("c")).w, find(QStringLiteral(">jianqiang")).x);
    EXPECT_LT(find(QStringLiteral(">jianqiang")).w, find(QStringLiteral("f")).x);

    // Played, the notes after the key change sound as written: G, A, B, D.
    const auto played = sounds(*doc);
    ASSERT_EQ(played.size(), 1u);
    // At 80 slots a quarter, the whole G lasts 320 and the dotted-half D 240. G, A and B after the
    // key change sound 67, 69 and 71.
    EXPECT_EQ(played[0],
        (std::vector<std::pair<int, int>>({ { 60, 80 }, { 62, 80 }, { 64, 80 }, { 65, 80 }, { 67, 320 },
            { 67, 80 }, { 69, 80 }, { 71, 80 }, { 74, 240 } })));
    // The next run starts in the header's key again.
    EXPECT_EQ(sounds(*doc), played);
    // The new tempo of bar 3 plays from the start of the second line (eight quarters and the
    // slot between the lines in), laid out as the page draws it.
    ScoreToMidi conversion;
    ASSERT_TRUE(exportMidiFile(*doc, conversion, dir.filePath(QStringLiteral("changes.mid"))).ok);
    EXPECT_EQ(conversion.song().tempo, 80);
    // Eight quarters at 80 slots are 640, and one more for the gap between lines gives 641.
    EXPECT_EQ(conversion.song().tempoChanges, (std::vector<TempoChange> { { 641, 100 } }));

    // Exported: the same endings, dynamics, hairpins and changes, in the same bars.
    QBuffer exported;
    exported.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeMusicXml(exported, documentPages(*doc), loadMusicXmlHeader(*doc)).ok);
    const QByteArray xml = exported.data();
    EXPECT_TRUE(xml.contains("<ending number=\"1\" type=\"start\">1.</ending>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<ending number=\"2\" type=\"stop\"")) << xml.constData();
    EXPECT_TRUE(xml.contains("<fifths>1</fifths>"));
    EXPECT_TRUE(xml.contains("<beats>3</beats>"));
    EXPECT_TRUE(xml.contains("<per-minute>100</per-minute>"));
    EXPECT_EQ(xml.count("<wedge type=\"stop\""), 2);
    // The exported XML is read again and compared bar by bar with the first read.
    const auto again = readMusicXml(xml, error);
    ASSERT_TRUE(again) << error.toStdString();
    ASSERT_EQ(again->voices.size(), 1u);
    ASSERT_EQ(again->voices[0].bars.size(), read->voices[0].bars.size());
    for (size_t b = 0; b < read->voices[0].bars.size(); ++b) {
        const MusicXmlBar& x = read->voices[0].bars[b];
        const MusicXmlBar& y = again->voices[0].bars[b];
        EXPECT_EQ(y.text, x.text) << b;
        EXPECT_EQ(y.endingStarts, x.endingStarts) << b;
        EXPECT_EQ(y.endingLabel, x.endingLabel) << b;
        EXPECT_EQ(y.endingStops, x.endingStops) << b;
        // Marks at one note may come in either order.
        const auto sorted = [](const MusicXmlBar& bar) {
            std::vector<std::tuple<int, Mark, QChar>> out;
            for (const MusicXmlMark& m : bar.marks)
                out.push_back({ m.position, m.kind, m.letter });
            std::sort(out.begin(), out.end(), [](const auto& p, const auto& q) {
                return std::make_tuple(std::get<0>(p), int(std::get<1>(p)), std::get<2>(p).unicode())
                    < std::make_tuple(std::get<0>(q), int(std::get<1>(q)), std::get<2>(q).unicode());
            });
            return out;
        };
        EXPECT_EQ(sorted(y), sorted(x)) << b;
    }
    // Key and tempo changes must come back in the same bars.
    EXPECT_EQ(again->keyChange, read->keyChange);
    EXPECT_EQ(again->tempoChange, read->tempoChange);
}

// Line breaks from the source are kept only when every one of its systems fits on a jianpu line;
// otherwise the lines are laid out by width.
TEST_F(RoundTrip, SourceSystemsAreKeptOnlyWhenEveryOneFits)
{
    // The source puts seven bars in its second system, far more than a line
    // of jianpu holds.
    const QString bar
        = QStringLiteral("<measure>") + n("C4", 2, "quarter").repeated(4) + QStringLiteral("</measure>");
    // Systems hold 2, 7 and 2 bars; the second is too wide for one jianpu line.
    const QString wide = bar + bar + QStringLiteral("<measure><print new-system=\"yes\"/>")
        + n("C4", 2, "quarter").repeated(4) + QStringLiteral("</measure>") + bar.repeated(6)
        + QStringLiteral("<measure><print new-system=\"yes\"/>") + n("C4", 2, "quarter").repeated(4)
        + QStringLiteral("</measure>") + bar;
    // Reads and loads the XML, then counts the bar lines ("/" and '"') in each note record across
    // all pages, giving bars per line.
    const auto lineBars = [&](const QByteArray& xml) {
        QString error;
        const auto read = readMusicXml(xml, error);
        EXPECT_TRUE(read) << error.toStdString();
        // The counter comes from the input's size, so the two calls use different documents.
        auto doc = newDocument(int(xml.size() % 1000) + 3);
        LoadMusicXml(*doc, *read, MusicXmlLayout {});
        std::vector<int> out;
        for (int p = 0; p < doc->pageCount(); ++p) {
            for (const Record& r : documentPages(*doc).records(p)) {
                if (r.t == LayerNote && r.note)
                    out.push_back(int(r.datap.count(u'/') + r.datap.count(u'"')));
            }
        }
        return out;
    };
    const std::vector<int> byWidth = lineBars(score(wide));
    ASSERT_GE(byWidth.size(), 3u);
    // The last line may hold a single bar, but none of the others may.
    for (size_t i = 0; i + 1 < byWidth.size(); ++i)
        EXPECT_GE(byWidth[i], 2) << "line " << i << " holds a single bar";
    // Systems that fit are kept as the source has them.
    const QString narrow = measure(n("C4", 8, "whole")).repeated(2)
        + QStringLiteral("<measure><print new-system=\"yes\"/>") + n("D4", 8, "whole")
        + QStringLiteral("</measure>") + measure(n("E4", 8, "whole")).repeated(3);
    // Two systems of whole notes (2 and 4 bars) both fit, so the source breaks are kept.
    EXPECT_EQ(lineBars(score(narrow)), std::vector<int>({ 2, 4 }));
}

// Every note of a MusicXML text with its syllables: "E4 1:I:single:ext 2:he:single", rests left
// out (a tied note's second half is a note of its own, without syllables).
QStringList sungNotes(const QByteArray& bytes)
{
    // Collects each note's pitch and syllables from the XML stream and emits one entry when a
    // non-rest note ends.
    QStringList out;
    QXmlStreamReader xml(bytes);
    QString note, step, octave, alter, verse, syllabic, text;
    QStringList lyrics;
    bool rest = false, extend = false;
    while (!xml.atEnd()) {
        xml.readNext();
        const QStringView name = xml.name();
        if (xml.isStartElement()) {
            if (name == u"note") {
                // Lyrics, the rest flag and the alter are reset for each note, so a sharp or a
                // syllable cannot carry over into the next note.
                lyrics.clear();
                rest = false;
                alter.clear();
            } else if (name == u"rest") {
                rest = true;
            } else if (name == u"step") {
                step = xml.readElementText();
            } else if (name == u"alter") {
                alter = xml.readElementText();
            } else if (name == u"octave") {
                octave = xml.readElementText();
            } else if (name == u"lyric") {
                verse = xml.attributes().value(QStringLiteral("number")).toString();
                // A lyric without syllabic counts as "single", so exports that leave it out still
                // compare equal.
                syllabic = QStringLiteral("single");
                text.clear();
                extend = false;
            } else if (name == u"syllabic") {
                syllabic = xml.readElementText();
            } else if (name == u"text") {
                text = xml.readElementText();
            } else if (name == u"extend") {
                extend = true;
            }
        } else if (xml.isEndElement()) {
            if (name == u"lyric")
                lyrics << verse + u':' + text + u':' + syllabic + (extend ? QStringLiteral(":ext") : QString());
            else if (name == u"note" && !rest)
                out << (QStringList { step + alter + octave } + lyrics).join(u' ');
        }
    }
    return out;
}

// A four-bar hymn with two verses goes through import, export and import again; the sung notes
// must match the source each time.
TEST_F(RoundTrip, AHymnKeepsItsSyllablesOnTheirNotes)
{
    // Two verses over half notes (a dash in numbered notation), a rest, a tie, a melisma inside a
    // hyphenated word and held syllables.
    const auto lyric = [](int verse, const char* text, const char* syllabic = "single", bool extend = false) {
        // Builds one <lyric>, with <extend/> only when asked.
        return QStringLiteral("<lyric number=\"%1\"><syllabic>%2</syllabic><text>%3</text>%4</lyric>")
            .arg(verse)
            .arg(QLatin1String(syllabic), QString::fromUtf8(text), extend ? QStringLiteral("<extend/>") : QString());
    };
    const QByteArray hymn = score(QStringLiteral("<measure number=\"1\">")
        + n("C4", 2, "quarter", lyric(1, "Twin", "begin") + lyric(2, "When"))
        + n("C4", 2, "quarter", lyric(1, "kle", "end") + lyric(2, "the"))
        + n("G4", 2, "quarter", lyric(1, "twin", "begin") + lyric(2, "blaz", "begin"))
        + n("G4", 2, "quarter", lyric(1, "kle", "end") + lyric(2, "ing", "end"))
        + QStringLiteral("</measure><measure number=\"2\">")
        + n("A4", 2, "quarter", lyric(1, "lit", "begin") + lyric(2, "sun"))
        + n("A4", 2, "quarter", lyric(1, "tle", "end") + lyric(2, "is"))
        + n("G4", 4, "half", lyric(1, "star,", "single", true) + lyric(2, "gone,"))
        + QStringLiteral("</measure><measure number=\"3\">")
        + n("F4", 2, "quarter", lyric(1, "how") + lyric(2, "when"))
        + rest(2)
        + n("E4", 2, "quarter", QStringLiteral("<tie type=\"start\"/><notations><tied type=\"start\"/></notations>")
            + lyric(1, "I", "single", true) + lyric(2, "he"))
        + n("E4", 2, "quarter", QStringLiteral("<tie type=\"stop\"/><notations><tied type=\"stop\"/></notations>"))
        + QStringLiteral("</measure><measure number=\"4\">")
        + n("D4", 1, "eighth", lyric(1, "won", "begin") + lyric(2, "noth", "begin"))
        + n("E4", 1, "eighth")
        + n("D4", 2, "quarter", lyric(1, "der", "end") + lyric(2, "ing", "end"))
        + n("C4", 4, "half", lyric(1, "what") + lyric(2, "shines"))
        + QStringLiteral("</measure>"));

    QString error;
    const auto read = readMusicXml(hymn, error);
    ASSERT_TRUE(read) << error.toStdString();
    auto imported = newDocument(1);
    // The second E of the tie and the unsung eighth in bar 4 carry no lyric elements.
    ASSERT_GT(LoadMusicXml(*imported, *read, MusicXmlLayout {}), 0);

    // The lyric line names no dash, rest or tied note; its verses are numbered.
    QStringList verses;
    for (const Record& r : documentPages(*imported).records(0))
        if (r.t == LayerWord) {
            // Each word record must have soundingLyrics set on its exp settings.
            EXPECT_TRUE(soundingLyrics(r.exp));
            verses << r.datap.split(QStringLiteral("\r\n"));
        }
    // The first line's verses are numbered; extended syllables end in "_"; and the unsung eighth
    // in the second line shows as "/".
    EXPECT_EQ(verses,
        QStringList({ "1. Twin- kle twin- kle lit- tle star,_ how I_", "2. When the blaz- ing sun is gone, when he",
            "won- / der what", "noth- / ing shines" }));

    QBuffer exported;
    exported.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeMusicXml(exported, documentPages(*imported), loadMusicXmlHeader(*imported)).ok);
    // The source's own note list is the reference for both exports.
    const QStringList original = sungNotes(hymn);
    EXPECT_EQ(sungNotes(exported.data()), original);
    // The extender on "star," survives export as ":ext" on the G.
    EXPECT_TRUE(original.contains(QStringLiteral("G4 1:star,:single:ext 2:gone,:single")));

    // And once more through the program: the same notes with the same syllables.
    const auto again = readMusicXml(exported.data(), error);
    ASSERT_TRUE(again) << error.toStdString();
    auto second = newDocument(2);
    ASSERT_GT(LoadMusicXml(*second, *again, MusicXmlLayout {}), 0);
    QBuffer twice;
    twice.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeMusicXml(twice, documentPages(*second), loadMusicXmlHeader(*second)).ok);
    // The second export, made from a document built from the first export, must give the same
    // notes and syllables.
    EXPECT_EQ(sungNotes(twice.data()), original);
}

} // namespace
