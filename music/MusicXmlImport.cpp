/*
 * Turns the bytes of a MusicXML score into a MusicXmlScore of jianpu text in two stages. Reader
 * walks the XML with QXmlStreamReader and refuses entity declarations, entity references and
 * damaged markup. It collects each part's measures as XNote, XDirection and barline data, with
 * every position and length in beat units of 8 to a quarter. build then takes key, time, bar lines
 * and layout from the first part in part-list order, splits each part into voices by their voice
 * ids, and runs one VoiceWriter per voice over every bar to produce text, lyric tokens and marks.
 * Anything that cannot be shown is named once in score.dropped through Reader::drop, and every
 * hard failure is a thrown Failure that readMusicXml turns into an error string.
 */
#include "music/MusicXmlImport.h"

#include "music/NoteWriter.h"
#include "render/NoteSyntax.h"

#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

namespace tunola {

namespace {

    // VoiceWriter compares onsets and position starts against this margin, so a gap or overlap
    // smaller than it is treated as none and onsets within it sort as equal.
    constexpr double kEps = 0.01; // beat units: positions closer than this are the same
    // Semitones above C of each letter, indexed C = 0 to B = 6; readPitch adds the entry to 12 *
    // (octave + 1), so C in octave 4 gives 60 and G in octave 4 gives 67.
    constexpr int kLetterPitch[7] = { 0, 2, 4, 5, 7, 9, 11 };
    // Indexed by a key index taken from kDiaoOfFifths; build stores the entry as keyOffset, and
    // degreeOf adds it to 60 to find the key's "1".
    constexpr int kKeyOffsets[17] = { 0, 1, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 8, 9, 10, 10, 11 };
    // Key signature (-7..7 fifths) -> key index and the letter of its tonic (C = 0 ... B = 6).
    constexpr int kDiaoOfFifths[15] = { 16, 9, 2, 12, 5, 15, 7, 0, 10, 3, 13, 6, 16, 8, 1 };
    // Both tables are indexed by fifths + 7, so -7 fifths reads entry 0 and 7 fifths reads entry
    // 14; readAttributes bounds <fifths> to -7..7, which keeps every index inside the 15 entries.
    constexpr int kTonicLetter[15] = { 0, 4, 1, 5, 2, 6, 3, 0, 4, 1, 5, 2, 6, 3, 0 };

    // ---------------------------------------------------------------- what the XML holds

    struct Lyric {
        QString verse; // the lyric's number (or name)
        QString syllable; // the text
        bool goesOn = false; // the word goes on in the next syllable (begin, middle)
        bool extend = false; // held over the following notes
    };

    // One <note> as read. Grace notes keep units 0, and chord members take the onset of the note
    // they sound with. midi and letter are already moved by any <transpose> in force.
    struct XNote {
        double offset = 0; // beat units (8 a quarter) from the start of the measure
        double units = 0; // sounding length in beat units
        bool chord = false;
        bool rest = false;
        bool grace = false;
        QString voice;
        int staff = 1;
        int midi = 60;
        int letter = 0; // C = 0 ... B = 6, written letter after any transposition
        int typeUnits = 0; // written value in beat units (32 whole ... 1 a 32nd), 0 unknown
        // Set when <type> or <normal-type> names a value below a 32nd; such a value is then read
        // as 1 unit, and readNote names the loss once.
        bool shorterThan32nd = false;
        int dots = 0;
        // readNote makes actual and normal a pair: a missing half becomes 1, and equal values
        // clear both to 0, so a non-zero actual always marks a real tuplet member.
        int actual = 0; // time modification, 0 for none
        int normal = 0;
        int normalTypeUnits = 0;
        bool tieStart = false;
        bool tieStop = false;
        // Slur numbers from the number attribute, 1 when it is absent; a note may start and stop
        // several.
        std::vector<int> slurStarts;
        std::vector<int> slurStops;
        bool tupletStart = false;
        bool tupletStop = false;
        std::vector<Lyric> lyrics;
    };

    // A dynamics mark or hairpin end where the part's cursor stood.
    struct XDirection {
        // Measured from the measure's start: the part's cursor plus any <offset>, never below 0.
        double offset = 0;
        MusicXmlMark::Kind kind = MusicXmlMark::Kind::Dynamic;
        QChar letter;
    };

    // One bar of one part. Notes keep file order, and the other fields carry what build needs for
    // layout and bar lines.
    struct XMeasure {
        std::vector<XNote> notes;
        // build takes the largest extent over all parts as the bar's length, so a backup that
        // leaves the cursor short does not shorten the bar.
        double extent = 0; // furthest the part's cursor went
        bool repeatForward = false;
        bool repeatBackward = false;
        QString rightStyle;
        // Set by <print> with new-system or new-page; build ORs it across parts into
        // score.newSystem.
        bool newSystem = false;
        bool endingStarts = false;
        QString endingLabel;
        bool endingStops = false;
        std::vector<XDirection> directions;
        // Every key given in this measure, the last one winning; build only reads the first
        // part's.
        std::optional<int> fifths; // a key given in this measure
        int beats = 0; // a time signature given in this measure (0: none)
        int beatType = 0;
        // Set only for tempos after the score's first, and only the first such tempo in a measure
        // is kept (see tempoGiven).
        int tempo = 0; // a tempo given in this measure after the first (0: none)
    };

    // A part's collected measures together with the state that reading them needs. In a timewise
    // file, this state persists between the separate <part> chunks of successive measures.
    struct XPart {
        QString id;
        std::vector<XMeasure> measures;
        // Reading state.
        int divisions = 1;
        // Position of the next note in beat units. It is reset to 0 at each measure, moved by
        // notes, backup and forward, and bounded by advance.
        double cursor = 0;
        // Onset of the latest non-chord note; a note marked <chord> is placed here instead of at
        // the cursor.
        double lastNoteOffset = 0;
        // Replaced, not added to, by each <transpose>; octave-change is folded in as 12 semitones
        // or 7 letters per octave.
        int transposeChromatic = 0;
        int transposeDiatonic = 0;
        // -1 before the first measure, so readMeasure's pre-increment makes the first bar index 0;
        // bar() reports it 1-based for messages.
        int measureIndex = -1;
        // The part's first key and time signature become the score header in build; later ones are
        // recorded per measure.
        bool fifthsSeen = false;
        int fifths = 0;
        bool timeSeen = false;
        int beats = 0;
        int beatType = 0;
    };

    // Thrown from any depth of reading or building; readMusicXml catches it and hands why back as
    // the error, so no partial score leaves this file.
    class Failure {
    public:
        explicit Failure(QString why)
            : why(std::move(why))
        {
        }
        QString why;
    };

    // Maps a <type> name to beat units: "quarter" gives 8 and "breve" gives 64. A name holding 64
    // up to 1024, such as "64th", gives 1 and sets shorter. Any other name, such as "long", gives
    // 0, so callers fall back to <duration>. shorter is only ever set, never cleared.
    int typeUnits(const QString& type, bool& shorter)
    {
        static const QHash<QString, int> units = { { QStringLiteral("breve"), 64 },
            { QStringLiteral("whole"), 32 }, { QStringLiteral("half"), 16 }, { QStringLiteral("quarter"), 8 },
            { QStringLiteral("eighth"), 4 }, { QStringLiteral("16th"), 2 }, { QStringLiteral("32nd"), 1 } };
        const auto it = units.find(type.trimmed());
        if (it != units.end())
            return it.value();
        // These substring tests also catch "128th", "256th" and similar spellings that the table
        // does not list.
        if (type.contains(QLatin1String("64")) || type.contains(QLatin1String("128"))
            || type.contains(QLatin1String("256")) || type.contains(QLatin1String("512"))
            || type.contains(QLatin1String("1024"))) {
            shorter = true;
            return 1;
        }
        return 0;
    }

    // ---------------------------------------------------------------- reading

    class Reader {
    public:
        // Parses the given bytes in one pass; read() must be called once, then build uses the
        // public fields.
        explicit Reader(const QByteArray& bytes)
            : xml(bytes)
        {
            // With namespace processing off, element names are compared exactly as written in the
            // file.
            xml.setNamespaceProcessing(false);
            // Nothing is ever declared in a score; should a declaration slip through, it expands to
            // little.
            xml.setEntityExpansionLimit(64);
        }

        // Filled while reading: title, authors and rights here, then key, tempo, voices and bars
        // by build, and dropped features by drop throughout.
        MusicXmlScore score;
        std::vector<XPart> parts;
        // Only the first score-part of each id is kept, and partOrder records ids in that
        // first-seen order.
        QHash<QString, QString> partNames; // score-part id -> name
        QStringList partOrder; // ids as the part list gives them
        // Counts every <note> of every part, graces and chord members included, against
        // kMaxMusicXmlNotes.
        int notes = 0;
        // 0 until a tempo between 10 and 1000 quarters a minute is seen; firstTempoMeasure is the
        // measure index of whichever part gave it.
        int firstTempo = 0;
        int firstTempoMeasure = 0;
        // Texts of <credit> blocks by their credit-type; build uses them only where <work> and
        // <identification> left the field empty.
        QString creditTitle, creditSubtitle, creditComposer, creditLyricist;

        // Reads the whole document: the prolog up to the root element, the root's children
        // dispatched by name, then the rest of the stream, so that trailing garbage still fails.
        // Parts and measures are accepted only in the layout the root names, and anything else is
        // skipped.
        void read()
        {
            // The prolog: a DOCTYPE may name the public DTD, but nothing may be declared in it.
            while (!xml.atEnd()) {
                const QXmlStreamReader::TokenType t = xml.readNext();
                if (t == QXmlStreamReader::DTD) {
                    // A DOCTYPE that names an external DTD passes; one that declares entities or
                    // notations, or whose text holds an entity declaration, is refused before any
                    // element is read.
                    if (!xml.entityDeclarations().isEmpty() || !xml.notationDeclarations().isEmpty()
                        || xml.text().contains(QLatin1String("<!ENTITY")))
                        throw Failure(QStringLiteral("the file declares entities, which are not read"));
                } else if (t == QXmlStreamReader::EntityReference) {
                    throw Failure(QStringLiteral("the file refers to an entity, which is not read"));
                } else if (t == QXmlStreamReader::StartElement) {
                    break;
                }
            }
            checkError();
            // An empty or comment-only file leaves the reader outside any element here.
            if (xml.tokenType() != QXmlStreamReader::StartElement)
                throw Failure(QStringLiteral("the file holds no XML elements"));
            // partwise and timewise decide which children are read as music; a <measure> under
            // score-partwise, for instance, is skipped.
            const bool partwise = xml.name() == QLatin1String("score-partwise");
            const bool timewise = xml.name() == QLatin1String("score-timewise");
            if (!partwise && !timewise)
                throw Failure(QStringLiteral("the file is not a MusicXML score (it starts with <%1>)")
                                  .arg(xml.name().toString().left(40)));
            // Each branch must consume its element up to its end tag, as child() depends on that
            // to find the next sibling.
            while (child()) {
                const QStringView n = xml.name();
                if (n == QLatin1String("work"))
                    readWork();
                else if (n == QLatin1String("movement-title"))
                    score.subtitle = text(500);
                else if (n == QLatin1String("identification"))
                    readIdentification();
                else if (n == QLatin1String("credit"))
                    readCredit();
                else if (n == QLatin1String("part-list"))
                    readPartList();
                else if (n == QLatin1String("part") && partwise)
                    readPartwise();
                else if (n == QLatin1String("measure") && timewise)
                    readTimewiseMeasure();
                else
                    skip();
            }
            // Whatever follows the root element must still be well-formed.
            while (!xml.atEnd()) {
                // Trailing tokens are only checked for entity references, and checkError then
                // reports any markup damage found after the root.
                if (xml.readNext() == QXmlStreamReader::EntityReference)
                    throw Failure(QStringLiteral("the file refers to an entity, which is not read"));
            }
            checkError();
        }

        // Records a feature that the import cannot show, with the bar it was first met in; a key
        // already recorded is ignored, so each loss is named once with its first bar.
        void drop(const char* key, const char* english, int bar)
        {
            const QString k = QString::fromLatin1(key);
            for (const MusicXmlDropped& d : score.dropped) {
                if (d.key == k)
                    return;
            }
            score.dropped.push_back({ k, QString::fromLatin1(english), bar });
        }

    private:
        QXmlStreamReader xml;

        // Turns a parser error into a Failure that names the line, so callers can throw right
        // after reading stops.
        void checkError()
        {
            if (xml.hasError()) {
                throw Failure(QStringLiteral("the XML is damaged at line %1: %2")
                                  .arg(xml.lineNumber())
                                  .arg(xml.errorString()));
            }
        }

        // Moves to the next child element of the current one; false at its end.
        bool child()
        {
            // Advances to the next child's start tag and returns true, or returns false at the
            // current element's end tag. The caller must consume every child it gets, through
            // text, skip or a nested loop, or the child's own end tag would be taken for the
            // parent's. Running out of input throws rather than returning.
            while (!xml.atEnd()) {
                switch (xml.readNext()) {
                case QXmlStreamReader::StartElement:
                    return true;
                case QXmlStreamReader::EndElement:
                    return false;
                case QXmlStreamReader::EntityReference:
                    throw Failure(QStringLiteral("the file refers to an entity, which is not read"));
                case QXmlStreamReader::DTD:
                    throw Failure(QStringLiteral("the XML is damaged: a second DOCTYPE"));
                default:
                    break;
                }
            }
            checkError();
            throw Failure(QStringLiteral("the XML ends too early"));
        }

        // Expects the current token to be a start tag and reads up to its matching end tag,
        // counting nested elements; depth starts at 1 for the element itself.
        void skip()
        {
            int depth = 1;
            while (depth > 0) {
                switch (xml.readNext()) {
                case QXmlStreamReader::StartElement:
                    ++depth;
                    break;
                case QXmlStreamReader::EndElement:
                    --depth;
                    break;
                case QXmlStreamReader::EntityReference:
                    throw Failure(QStringLiteral("the file refers to an entity, which is not read"));
                case QXmlStreamReader::Invalid:
                    checkError();
                    throw Failure(QStringLiteral("the XML ends too early"));
                default:
                    break;
                }
            }
        }

        // The text of the current element (nested elements skipped), at most `limit` characters.
        QString text(int limit = 200)
        {
            // Gathers the characters of the current element, skipping any nested element, and
            // stops at its end tag. The limit applies before trimming, so a long text is cut first
            // and its outer spaces removed after.
            QString out;
            while (true) {
                switch (xml.readNext()) {
                case QXmlStreamReader::Characters:
                    if (out.size() < limit)
                        out += xml.text().left(limit - out.size());
                    break;
                case QXmlStreamReader::StartElement:
                    skip();
                    break;
                case QXmlStreamReader::EndElement:
                    return out.trimmed();
                case QXmlStreamReader::EntityReference:
                    throw Failure(QStringLiteral("the file refers to an entity, which is not read"));
                case QXmlStreamReader::Invalid:
                    checkError();
                    throw Failure(QStringLiteral("the XML ends too early"));
                default:
                    break;
                }
            }
        }

        // Reads an attribute of the current start tag, trimmed; it must be called before text or
        // skip moves past that tag, which is why callers read attributes first.
        QString attr(const char* name) const
        {
            return xml.attributes().value(QLatin1String(name)).toString().trimmed();
        }

        // Reads a bounded whole number that may be written as a decimal. The range is checked on
        // the double before rounding, so "nan", "inf" or "1e30" fail, and "2.5" rounds to 3
        // through llround, which rounds halves away from zero. Every out-of-range value throws and
        // stops the whole import.
        long long whole(const QString& s, long long lo, long long hi, const char* what)
        {
            bool ok = false;
            // Some programs write whole numbers as decimals ("480.0").
            double v = s.toDouble(&ok);
            if (!ok || !std::isfinite(v) || v < double(lo) || v > double(hi))
                throw Failure(QStringLiteral("<%1> holds \"%2\", which is out of bounds (%3 to %4)")
                                  .arg(QLatin1String(what), s.left(20))
                                  .arg(lo)
                                  .arg(hi));
            return std::llround(v);
        }

        // 1-based bar number of the part's current measure, used in messages and drop records.
        int bar(const XPart& p) const { return p.measureIndex + 1; }

        // Only <work-title> is taken; a later one overwrites an earlier one.
        void readWork()
        {
            while (child()) {
                if (xml.name() == QLatin1String("work-title"))
                    score.title = text(500);
                else
                    skip();
            }
        }

        void readIdentification()
        {
            while (child()) {
                if (xml.name() == QLatin1String("creator")) {
                    const QString type = attr("type");
                    const QString t = text(500);
                    // lyricist and poet both fill the lyricist, and arranger fills its own field.
                    // A composer creator always overwrites the composer, while a creator of any
                    // other type, or of none, fills it only while it is still empty.
                    if (type == QLatin1String("lyricist") || type == QLatin1String("poet"))
                        score.lyricist = t;
                    else if (type == QLatin1String("arranger"))
                        score.arranger = t;
                    else if (type == QLatin1String("composer") || score.composer.isEmpty())
                        score.composer = t;
                } else if (xml.name() == QLatin1String("rights")) {
                    score.rights = text(500);
                } else {
                    skip();
                }
            }
        }

        // A credit gives one field through its credit-type, and only its first <credit-words>
        // counts. Credits of an unlisted type are read and discarded, and a later credit of the
        // same type overwrites the earlier one.
        void readCredit()
        {
            QString type;
            QString words;
            while (child()) {
                if (xml.name() == QLatin1String("credit-type"))
                    type = text();
                else if (xml.name() == QLatin1String("credit-words") && words.isEmpty())
                    words = text(500);
                else
                    skip();
            }
            if (type == QLatin1String("title"))
                creditTitle = words;
            else if (type == QLatin1String("subtitle"))
                creditSubtitle = words;
            else if (type == QLatin1String("composer"))
                creditComposer = words;
            else if (type == QLatin1String("lyricist"))
                creditLyricist = words;
        }

        // Collects part ids and names in list order; the names become voice names in build.
        void readPartList()
        {
            while (child()) {
                if (xml.name() == QLatin1String("score-part")) {
                    const QString id = attr("id");
                    QString name;
                    while (child()) {
                        if (xml.name() == QLatin1String("part-name"))
                            name = text(100);
                        else
                            skip();
                    }
                    // Duplicate ids keep their first name and first place in partOrder.
                    if (!partNames.contains(id)) {
                        partOrder << id;
                        partNames.insert(id, name);
                    }
                } else {
                    skip();
                }
            }
        }

        // Finds a part by id or appends a new one, so a timewise file's <part> chunks with one id
        // gather into a single XPart. Unknown or empty ids also get a part of their own, capped at
        // kMaxMusicXmlParts.
        XPart& part(const QString& id)
        {
            for (XPart& p : parts) {
                if (p.id == id)
                    return p;
            }
            if (int(parts.size()) >= kMaxMusicXmlParts)
                throw Failure(QStringLiteral("the score has more than %1 parts").arg(kMaxMusicXmlParts));
            parts.push_back(XPart {});
            parts.back().id = id;
            return parts.back();
        }

        // A partwise <part> holds all of that part's measures, read in file order.
        void readPartwise()
        {
            XPart& p = part(attr("id"));
            const size_t index = size_t(&p - parts.data());
            while (child()) {
                if (xml.name() == QLatin1String("measure"))
                    readMeasure(parts[index]);
                else
                    skip();
            }
        }

        // A timewise <measure> holds one <part> per part. Each chunk goes through readMeasure,
        // which moves that part's own measureIndex, so bar numbers count per part.
        void readTimewiseMeasure()
        {
            while (child()) {
                if (xml.name() == QLatin1String("part")) {
                    XPart& p = part(attr("id"));
                    readMeasure(p);
                } else {
                    skip();
                }
            }
        }

        // Opens a new XMeasure on the part and reads its content, with cursor and chord onset
        // reset to the bar's start.
        void readMeasure(XPart& p)
        {
            // The pre-increment makes measureIndex match the index of the measure about to be
            // appended.
            if (++p.measureIndex >= kMaxMusicXmlMeasures)
                throw Failure(QStringLiteral("the score has more than %1 bars").arg(kMaxMusicXmlMeasures));
            p.measures.emplace_back();
            p.cursor = 0;
            p.lastNoteOffset = 0;
            // Content of partwise <measure> and timewise <part> alike.
            while (child()) {
                const QStringView n = xml.name();
                if (n == QLatin1String("note"))
                    readNote(p);
                else if (n == QLatin1String("backup") || n == QLatin1String("forward"))
                    readMove(p, n == QLatin1String("backup"));
                else if (n == QLatin1String("attributes"))
                    readAttributes(p);
                else if (n == QLatin1String("direction"))
                    readDirection(p);
                else if (n == QLatin1String("sound"))
                    readSound(p);
                else if (n == QLatin1String("barline"))
                    readBarline(p);
                else if (n == QLatin1String("print")) {
                    // Both attributes are read before skip consumes the element.
                    if (attr("new-system") == QLatin1String("yes")
                        || attr("new-page") == QLatin1String("yes"))
                        p.measures.back().newSystem = true;
                    skip();
                } else
                    skip();
            }
        }

        // A <duration> in the part's divisions, converted to beat units. With divisions 480, 480
        // gives 8, a quarter; with divisions 3, a duration of 1 gives 2.667, a triplet eighth.
        double unitsOf(long long duration, const XPart& p) const
        {
            return double(duration) * 8.0 / p.divisions;
        }

        // Longest duration, backup or forward taken seriously: 64 whole notes.
        long long maxDuration(const XPart& p) const { return 256LL * p.divisions; }

        // Moves the cursor, clamps it at the bar's start, refuses bars past 2048 units (64 whole
        // notes of 32 units each) and widens the measure's extent to the furthest point reached.
        void advance(XPart& p, double units)
        {
            p.cursor += units;
            if (p.cursor < 0)
                p.cursor = 0; // a backup past the bar's start
            if (p.cursor > 64 * 32)
                throw Failure(QStringLiteral("bar %1 is longer than 64 whole notes").arg(bar(p)));
            p.measures.back().extent = std::max(p.measures.back().extent, p.cursor);
        }

        void readMove(XPart& p, bool back)
        {
            long long duration = 0;
            while (child()) {
                if (xml.name() == QLatin1String("duration"))
                    duration = whole(text(), 0, maxDuration(p), "duration");
                else
                    skip();
            }
            // A backup moves the cursor back and a forward moves it on; a missing <duration> moves
            // nothing.
            advance(p, back ? -unitsOf(duration, p) : unitsOf(duration, p));
        }

        // Reads the attributes that govern the following notes: divisions for durations, key and
        // time per measure and as the part's first, and transposition for pitches.
        void readAttributes(XPart& p)
        {
            while (child()) {
                const QStringView n = xml.name();
                if (n == QLatin1String("divisions")) {
                    // New divisions apply to every later duration of this part only.
                    p.divisions = int(whole(text(), 1, kMaxMusicXmlDivisions, "divisions"));
                } else if (n == QLatin1String("key")) {
                    bool haveFifths = false;
                    int fifths = 0;
                    while (child()) {
                        if (xml.name() == QLatin1String("fifths")) {
                            // Values outside -7..7 throw, which keeps the fifths + 7 lookups in
                            // range.
                            fifths = int(whole(text(), -7, 7, "fifths"));
                            haveFifths = true;
                        } else {
                            skip();
                        }
                    }
                    if (!haveFifths)
                        continue; // a key of its own making: the notes still carry their sound
                    // Only the part's first key is kept as its own; build reads the header key
                    // from the first part's value.
                    if (!p.fifthsSeen) {
                        p.fifthsSeen = true;
                        p.fifths = fifths;
                    }
                    p.measures.back().fifths = fifths;
                } else if (n == QLatin1String("time")) {
                    int beats = 0;
                    int beatType = 0;
                    while (child()) {
                        if (xml.name() == QLatin1String("beats")) {
                            // "3+2" adds up.
                            const QStringList pieces = text().split(u'+');
                            // Each <beats> element starts again from 0, so a second one replaces
                            // the first; "3+2" gives 5.
                            beats = 0;
                            for (const QString& piece : pieces)
                                beats += int(whole(piece.trimmed(), 1, 99, "beats"));
                        } else if (xml.name() == QLatin1String("beat-type")) {
                            beatType = int(whole(text(), 1, 64, "beat-type"));
                        } else {
                            skip();
                        }
                    }
                    // A time with no usable beats or beat-type, such as a senza-misura one, is
                    // left out entirely.
                    if (beats <= 0 || beatType <= 0)
                        continue;
                    if (!p.timeSeen) {
                        p.timeSeen = true;
                        p.beats = beats;
                        p.beatType = beatType;
                    }
                    p.measures.back().beats = beats;
                    p.measures.back().beatType = beatType;
                } else if (n == QLatin1String("transpose")) {
                    int chromatic = 0;
                    int diatonic = 0;
                    int octave = 0;
                    while (child()) {
                        if (xml.name() == QLatin1String("chromatic"))
                            chromatic = int(whole(text(), -48, 48, "chromatic"));
                        else if (xml.name() == QLatin1String("diatonic"))
                            diatonic = int(whole(text(), -28, 28, "diatonic"));
                        else if (xml.name() == QLatin1String("octave-change"))
                            octave = int(whole(text(), -4, 4, "octave-change"));
                        else
                            skip();
                    }
                    // Jianpu is read at the pitch that sounds.
                    p.transposeChromatic = chromatic + 12 * octave;
                    // Example: chromatic -2 with diatonic -1 turns a written D5 (letter index 36,
                    // midi 74) into letter C and midi 72.
                    p.transposeDiatonic = diatonic + 7 * octave;
                } else {
                    skip();
                }
            }
        }

        // The first tempo is the score's; a later one in another measure changes it there.
        void tempoGiven(XPart& p, double quarters)
        {
            // The negated test also rejects NaN; only 10 to 1000 quarters a minute count.
            if (!(quarters >= 10 && quarters <= 1000))
                return;
            const int t = int(std::lround(quarters));
            // The first tempo anywhere in the score is the header tempo, whichever part gives it.
            if (firstTempo == 0) {
                firstTempo = t;
                firstTempoMeasure = p.measureIndex;
                return;
            }
            // Further tempos in the measure of the first one are ignored. The index is compared
            // across parts, so another part's tempo in that same bar number is ignored too.
            if (p.measureIndex == firstTempoMeasure)
                return;
            // Only the first later tempo in a measure is kept.
            if (!p.measures.empty() && p.measures.back().tempo == 0)
                p.measures.back().tempo = t;
        }

        // A tempo attribute that does not parse as a number is ignored; the element's content is
        // skipped.
        void readSound(XPart& p)
        {
            const QString tempo = attr("tempo");
            if (!tempo.isEmpty()) {
                bool ok = false;
                const double t = tempo.toDouble(&ok);
                if (ok)
                    tempoGiven(p, t);
            }
            skip();
        }

        // Collects the dynamics and hairpin ends of one <direction>, then places all of them at
        // the part's cursor plus the direction's <offset>, wherever the offset element appears in
        // the direction.
        void readDirection(XPart& p)
        {
            std::vector<XDirection> found;
            double offset = 0;
            while (child()) {
                if (xml.name() == QLatin1String("direction-type")) {
                    while (child()) {
                        const QStringView n = xml.name();
                        if (n == QLatin1String("dynamics")) {
                            readDynamics(p, found);
                        } else if (n == QLatin1String("wedge")) {
                            const QString type = attr("type");
                            XDirection d;
                            // Any wedge type other than crescendo or diminuendo, stop included,
                            // marks a hairpin end.
                            d.kind = type == QLatin1String("crescendo") ? MusicXmlMark::Kind::Crescendo
                                : type == QLatin1String("diminuendo")   ? MusicXmlMark::Kind::Diminuendo
                                                                        : MusicXmlMark::Kind::HairpinEnd;
                            // A continue wedge adds nothing, as the hairpin is already open.
                            if (type != QLatin1String("continue"))
                                found.push_back(d);
                            skip();
                        } else if (n == QLatin1String("metronome")) {
                            readMetronome(p);
                        } else {
                            if (n == QLatin1String("words") || n == QLatin1String("rehearsal"))
                                drop("Msg_MxlWords", "words and rehearsal marks above the staff", bar(p));
                            skip();
                        }
                    }
                } else if (xml.name() == QLatin1String("offset")) {
                    // The offset is bounded like a duration in either direction, then converted to
                    // beat units.
                    offset = unitsOf(whole(text(), -maxDuration(p), maxDuration(p), "offset"), p);
                } else if (xml.name() == QLatin1String("sound")) {
                    readSound(p);
                } else {
                    skip();
                }
            }
            for (XDirection& d : found) {
                // A negative sum is clamped to the bar's start.
                d.offset = std::max(0.0, p.cursor + offset);
                p.measures.back().directions.push_back(d);
            }
        }

        // "ppp" to "fff" become the dynamics letters; others are named in the summary.
        void readDynamics(XPart& p, std::vector<XDirection>& found)
        {
            static const QStringList names = { QStringLiteral("ppp"), QStringLiteral("pp"),
                QStringLiteral("p"), QStringLiteral("mp"), QStringLiteral("mf"), QStringLiteral("f"),
                QStringLiteral("ff"), QStringLiteral("fff") };
            while (child()) {
                const qsizetype i = names.indexOf(xml.name().toString());
                // Each known dynamic becomes a letter by its index in the list, ppp as 'a' up to
                // fff as 'h'; any other, such as sf, is named once as dropped.
                if (i >= 0)
                    found.push_back({ 0, MusicXmlMark::Kind::Dynamic, QChar(char16_t(u'a' + i)) });
                else
                    drop("Msg_MxlDynamics", "dynamics other than ppp to fff", bar(p));
                skip();
            }
        }

        // Turns a metronome mark into quarters a minute, using only its first beat unit.
        void readMetronome(XPart& p)
        {
            QString unit;
            int dots = 0;
            double perMinute = 0;
            while (child()) {
                if (xml.name() == QLatin1String("beat-unit") && unit.isEmpty())
                    unit = text();
                else if (xml.name() == QLatin1String("beat-unit-dot"))
                    ++dots, skip();
                else if (xml.name() == QLatin1String("per-minute"))
                    perMinute = text().toDouble();
                else
                    skip();
            }
            bool shorter = false;
            const int u = typeUnits(unit, shorter);
            // An unknown beat unit or a rate that is not positive gives no tempo.
            if (u <= 0 || !(perMinute > 0))
                return;
            // Example: a quarter at 60 gives 60 * 8 / 8 = 60; a dotted half at 40 gives 40 * 16 *
            // 1.5 / 8 = 120. Any number of dots counts as one.
            tempoGiven(p, perMinute * u * (dots ? 1.5 : 1.0) / 8.0);
        }

        // A barline's repeats and endings mark the measure it sits in, whichever side it stands
        // on; only a right-hand bar-style is kept.
        void readBarline(XPart& p)
        {
            const bool left = attr("location") == QLatin1String("left");
            XMeasure& m = p.measures.back();
            while (child()) {
                const QStringView n = xml.name();
                if (n == QLatin1String("bar-style")) {
                    const QString style = text();
                    // A left barline's style is read and dropped, so only the measure's closing
                    // style reaches barLineFor.
                    if (!left)
                        m.rightStyle = style;
                } else if (n == QLatin1String("repeat")) {
                    // A repeat whose direction is not forward, a missing direction included,
                    // counts as backward.
                    if (attr("direction") == QLatin1String("forward"))
                        m.repeatForward = true;
                    else
                        m.repeatBackward = true;
                    skip();
                } else if (n == QLatin1String("ending")) {
                    const QString type = attr("type");
                    const QString number = attr("number");
                    const QString label = text(40);
                    // Example: number "1,2" with no text gives the label "1, 2."; no number and no
                    // text gives "1.".
                    if (type == QLatin1String("start")) {
                        m.endingStarts = true;
                        // A label of the file's own, else its numbers as "1." or "1, 2.".
                        m.endingLabel = !label.isEmpty() ? label
                            : number.isEmpty()
                            ? QStringLiteral("1.")
                            : number.left(20).split(u',').join(QStringLiteral(", ")) + u'.';
                    } else if (type == QLatin1String("stop") || type == QLatin1String("discontinue")) {
                        // A discontinue closes the ending just as a stop does.
                        m.endingStops = true;
                    }
                } else {
                    skip();
                }
            }
        }

        // Sets the note's written letter and its sounding midi number, both moved by the part's
        // transposition; display-step and display-octave are read like step and octave.
        void readPitch(XNote& note, const XPart& p)
        {
            int step = -1;
            double alter = 0;
            int octave = 4;
            while (child()) {
                const QStringView n = xml.name();
                if (n == QLatin1String("step") || n == QLatin1String("display-step")) {
                    const QString s = text().toUpper();
                    // The step must be one letter C to B in either case; anything else throws.
                    step = s.size() == 1 ? QStringLiteral("CDEFGAB").indexOf(s[0]) : -1;
                    if (step < 0)
                        throw Failure(QStringLiteral("bar %1: a note's step \"%2\" is not a letter C to B")
                                          .arg(bar(p))
                                          .arg(s.left(10)));
                } else if (n == QLatin1String("alter")) {
                    bool ok = false;
                    alter = text().toDouble(&ok);
                    // Alterations beyond three semitones either way, or non-numbers, stop the
                    // import.
                    if (!ok || !std::isfinite(alter) || std::abs(alter) > 3)
                        throw Failure(
                            QStringLiteral("bar %1: a note's <alter> is out of bounds").arg(bar(p)));
                } else if (n == QLatin1String("octave") || n == QLatin1String("display-octave")) {
                    // Octave 0 to 9, with 4 when the element is absent.
                    octave = int(whole(text(), 0, 9, "octave"));
                } else {
                    skip();
                }
            }
            if (step < 0)
                throw Failure(QStringLiteral("bar %1: a pitch without a step").arg(bar(p)));
            // A fractional alter is rounded to the nearest semitone in midi, and the loss is named
            // once.
            if (std::abs(alter - std::round(alter)) > 1e-6)
                drop("Msg_MxlMicrotones", "quarter tones (rounded to the nearest semitone)", bar(p));
            // Written letter and sound, moved to the pitch that sounds.
            int letterIndex = octave * 7 + step + p.transposeDiatonic;
            // The clamp keeps the letter index within ten octaves of letters even after a large
            // diatonic shift.
            letterIndex = std::clamp(letterIndex, 0, 7 * 10 - 1);
            note.letter = letterIndex % 7;
            // Example: A in octave 4 with alter -1 and no transposition gives 12 * 5 + 9 - 1 = 68.
            note.midi
                = 12 * (octave + 1) + kLetterPitch[step] + int(std::lround(alter)) + p.transposeChromatic;
        }

        // Reads the ties, slurs and tuplet brackets of a note; the marks jianpu cannot show are
        // named as dropped.
        void readNotations(XNote& note, const XPart& p)
        {
            while (child()) {
                const QStringView n = xml.name();
                if (n == QLatin1String("tied")) {
                    const QString type = attr("type");
                    if (type == QLatin1String("start"))
                        note.tieStart = true;
                    else if (type == QLatin1String("stop"))
                        note.tieStop = true;
                    skip();
                } else if (n == QLatin1String("slur")) {
                    const QString type = attr("type");
                    // An unnumbered slur counts as number 1; a number that is not an integer
                    // becomes 0.
                    const int number = attr("number").isEmpty() ? 1 : attr("number").toInt();
                    if (type == QLatin1String("start"))
                        note.slurStarts.push_back(number);
                    else if (type == QLatin1String("stop"))
                        note.slurStops.push_back(number);
                    skip();
                } else if (n == QLatin1String("tuplet")) {
                    const QString type = attr("type");
                    if (type == QLatin1String("start"))
                        note.tupletStart = true;
                    else if (type == QLatin1String("stop"))
                        note.tupletStop = true;
                    skip();
                } else if (n == QLatin1String("articulations") || n == QLatin1String("ornaments")
                    || n == QLatin1String("fermata") || n == QLatin1String("technical")
                    || n == QLatin1String("arpeggiate")) {
                    drop("Msg_MxlOrnaments", "articulations, ornaments and fermatas", bar(p));
                    skip();
                } else if (n == QLatin1String("dynamics")) {
                    drop("Msg_MxlDynamics", "dynamics and hairpins", bar(p));
                    skip();
                } else {
                    skip();
                }
            }
        }

        // Adds one syllable to the note for the lyric's verse, keyed by number, else name, else
        // "1". Several <text> elements join, with an elision written as the undertie between them.
        void readLyric(XNote& note)
        {
            QString verse = attr("number");
            if (verse.isEmpty())
                verse = attr("name");
            if (verse.isEmpty())
                verse = QStringLiteral("1");
            QString syllabic;
            QString words;
            bool extend = false;
            while (child()) {
                const QStringView n = xml.name();
                if (n == QLatin1String("text"))
                    words += text(100);
                else if (n == QLatin1String("elision"))
                    words += QChar(0x203F), skip(); // the undertie that joins two syllables
                else if (n == QLatin1String("syllabic") && syllabic.isEmpty())
                    syllabic = text();
                else if (n == QLatin1String("extend")) {
                    const QString type = attr("type");
                    // An extend with no type, or of type start, holds the syllable on; stop and
                    // continue do not.
                    extend = type.isEmpty() || type == QLatin1String("start");
                    skip();
                } else
                    skip();
            }
            if (words.isEmpty())
                return; // a melisma line only: the note takes no syllable
            // begin and middle mean the word goes on; single, end or none do not.
            const bool goesOn = syllabic == QLatin1String("begin") || syllabic == QLatin1String("middle");
            note.lyrics.push_back({ verse.left(20), words, goesOn, extend });
        }

        // Reads one <note> and places it in the current measure. Grace notes take no time, chord
        // members take the previous note's onset, and every other note moves the cursor by its
        // length.
        void readNote(XPart& p)
        {
            // The counter runs before the note is read, so the limit counts notes across all
            // parts.
            if (++notes > kMaxMusicXmlNotes)
                throw Failure(QStringLiteral("the score has more than %1 notes").arg(kMaxMusicXmlNotes));
            XNote note;
            long long duration = -1;
            bool pitched = false;
            bool unpitched = false;
            bool measureRest = false;
            while (child()) {
                const QStringView n = xml.name();
                if (n == QLatin1String("grace")) {
                    note.grace = true;
                    skip();
                } else if (n == QLatin1String("chord")) {
                    note.chord = true;
                    skip();
                } else if (n == QLatin1String("pitch")) {
                    readPitch(note, p);
                    pitched = true;
                } else if (n == QLatin1String("unpitched")) {
                    unpitched = true;
                    skip();
                } else if (n == QLatin1String("rest")) {
                    note.rest = true;
                    measureRest = attr("measure") == QLatin1String("yes");
                    skip();
                } else if (n == QLatin1String("duration")) {
                    // The last <duration> wins; -1 means none was given, and the length then comes
                    // from the written type.
                    duration = whole(text(), 0, maxDuration(p), "duration");
                } else if (n == QLatin1String("tie")) {
                    if (attr("type") == QLatin1String("start"))
                        note.tieStart = true;
                    else if (attr("type") == QLatin1String("stop"))
                        note.tieStop = true;
                    skip();
                } else if (n == QLatin1String("voice")) {
                    // Voice ids are kept as text of at most 16 characters; a missing voice becomes
                    // "1".
                    note.voice = text(16);
                } else if (n == QLatin1String("staff")) {
                    note.staff = int(whole(text(), 1, 99, "staff"));
                } else if (n == QLatin1String("type")) {
                    note.typeUnits = typeUnits(text(), note.shorterThan32nd);
                } else if (n == QLatin1String("dot")) {
                    // Dots are capped at three.
                    note.dots = std::min(note.dots + 1, 3);
                    skip();
                } else if (n == QLatin1String("time-modification")) {
                    while (child()) {
                        const QStringView m = xml.name();
                        if (m == QLatin1String("actual-notes"))
                            note.actual = int(whole(text(), 1, 64, "actual-notes"));
                        else if (m == QLatin1String("normal-notes"))
                            note.normal = int(whole(text(), 1, 64, "normal-notes"));
                        else if (m == QLatin1String("normal-type"))
                            note.normalTypeUnits = typeUnits(text(), note.shorterThan32nd);
                        else
                            skip();
                    }
                } else if (n == QLatin1String("notations")) {
                    readNotations(note, p);
                } else if (n == QLatin1String("lyric")) {
                    readLyric(note);
                } else {
                    skip();
                }
            }
            if (note.voice.isEmpty())
                note.voice = QStringLiteral("1");
            // Unpitched notes keep their time as rests; the loss is named once.
            if (unpitched) {
                note.rest = true;
                drop("Msg_MxlUnpitched", "unpitched (percussion) notes, written as rests", bar(p));
            }
            if (!pitched && !note.rest && !unpitched)
                note.rest = true; // neither pitch nor rest: it takes its time in silence
            if (note.shorterThan32nd)
                drop("Msg_MxlShortNotes", "notes shorter than a 32nd", bar(p));
            // A one-sided time modification gets 1 on its other side, so that 3 against nothing
            // reads as 3:1.
            if (note.actual > 0 && note.normal <= 0)
                note.normal = 1;
            if (note.normal > 0 && note.actual <= 0)
                note.actual = 1;
            if (note.actual == note.normal)
                note.actual = note.normal = 0;
            // A grace note sits at the cursor with no length and does not move lastNoteOffset, so
            // a chord note after it still joins the previous main note.
            if (note.grace) {
                note.offset = p.cursor;
                note.units = 0;
                p.measures.back().notes.push_back(std::move(note));
                return;
            }
            double units = 0;
            // A given duration wins over the written type, even when it is 0.
            if (duration >= 0) {
                units = unitsOf(duration, p);
            } else if (note.typeUnits > 0) {
                // Dots add halves: a dotted quarter gives 8 * 1.5 = 12 and a double-dotted one 8 *
                // 1.75 = 14. A triplet eighth then gives 4 * 2 / 3 = 2.667.
                units = note.typeUnits * (2.0 - std::pow(0.5, note.dots));
                if (note.actual > 0)
                    units = units * note.normal / note.actual;
            }
            (void)measureRest;
            note.units = units;
            // A chord member neither moves the cursor nor changes lastNoteOffset, so every member
            // of one chord shares the onset of its first note.
            if (note.chord) {
                note.offset = p.lastNoteOffset;
            } else {
                note.offset = p.cursor;
                p.lastNoteOffset = p.cursor;
                advance(p, units);
            }
            p.measures.back().notes.push_back(std::move(note));
        }
    };

    // ---------------------------------------------------------------- writing jianpu

    // The jianpu spelling of a sounding note: degree 1..7 in the key, its alteration against the
    // major scale, and the octave band (0 the band of the key's "1", -2..2 as dots allow).
    struct Degree {
        int degree = 1;
        int alter = 0;
        int band = 0;
    };

    // Semitones of the seven major-scale degrees above the key's "1".
    constexpr int kMajor[7] = { 0, 2, 4, 5, 7, 9, 11 };

    // Spells a sounding pitch in jianpu. The degree comes from the written letter's distance to
    // the tonic's letter, the band is the octave that brings the pitch nearest to that degree, and
    // the alteration is what remains. Example in C major (keyOffset 0, tonic letter 0): midi 66
    // with letter F gives degree 4, base 65, band 0 and alter +1.
    Degree degreeOf(int midi, int letter, int tonicLetter, int keyOffset)
    {
        Degree d;
        // The + 7 keeps the difference non-negative: letter C against tonic G (4) gives (0 - 4 +
        // 7) % 7 + 1 = 4.
        d.degree = (letter - tonicLetter + 7) % 7 + 1;
        const int base = 60 + keyOffset + kMajor[d.degree - 1];
        int best = 0;
        int bestDistance = 1 << 30;
        // The strict comparison keeps the lower band when two bands are equally near; that happens
        // only at a distance of 6, which then falls to the branch below.
        for (int band = -6; band <= 6; ++band) {
            const int distance = std::abs(midi - (base + 12 * band));
            if (distance < bestDistance) {
                bestDistance = distance;
                best = band;
            }
        }
        d.band = best;
        d.alter = midi - (base + 12 * best);
        // Example: letter F at midi 67 in C major gives degree 4 with alter +2, so it is spelt
        // again as degree 5 with alter 0.
        if (std::abs(d.alter) > 1) {
            // A double sharp or flat: the neighbouring degree, as jianpu has single accidentals only.
            const int rel = ((midi - 60 - keyOffset) % 12 + 12) % 12;
            int deg = 0;
            for (int i = 6; i >= 0; --i) {
                if (kMajor[i] <= rel) {
                    deg = i;
                    break;
                }
            }
            d.degree = deg + 1;
            const int b = 60 + keyOffset + kMajor[deg];
            // floor keeps pitches below the degree's middle octave in a negative band: midi 55
            // against base 67 gives band -1 and alter 0.
            d.band = int(std::floor((midi - b) / 12.0));
            d.alter = midi - (b + 12 * d.band);
        }
        return d;
    }

    // The value characters of a note of `value` beat units (8, 4, 2, 1) in octave band `band`.
    QString valueAndOctave(int value, int band)
    {
        // Band 0 gives 60 and band -1 gives 48.
        const int natural = 60 + 12 * band; // NoteWriter's bands are those of C
        return octavePrefix(natural, value);
    }

    // A written note value in beat units, with dots, and continuations: extra quarter positions
    // that each lengthen it by 8 units.
    struct Token {
        int value = 8; // 8, 4, 2, 1
        int dots = 0;
        int continuations = 0;
    };

    // A length as one written note with dots or continuations, if it is one.
    bool canonical(int units, bool rest, Token& t)
    {
        // Finds the single written form of a length, if it has one. Example: 12 is a dotted
        // quarter {8, 1, 0}, 14 a double-dotted quarter {8, 2, 0}, 24 a quarter with two
        // continuations and 5 nothing. Rests accept only the plain values 1, 2, 4 and 8, so
        // rests() spells longer ones piece by piece.
        switch (units) {
        case 1:
        case 2:
        case 4:
        case 8:
            t = { units, 0, 0 };
            return true;
        case 3:
        case 6:
        case 12:
            t = { units * 2 / 3, 1, 0 };
            return !rest;
        case 7:
        case 14:
            t = { units * 4 / 7, 2, 0 };
            return !rest;
        default:
            // Multiples of a quarter from a half (16) up to 64 become a quarter plus
            // continuations: 40 gives {8, 0, 4}.
            if (!rest && units >= 16 && units % 8 == 0 && units <= 64) {
                t = { 8, 0, units / 8 - 1 };
                return true;
            }
            return false;
        }
    }

    // What every voice needs for one bar, worked out once by build from the first part and all
    // parts' extents.
    struct MeasureLayout {
        // 32 units is one whole note; build always sets the real length.
        double length = 32;
        QChar barLine = u'/';
        int tonicLetter = 0; // the key in force
        int keyOffset = 0;
        // Beat units per beat, used for spacing and for keeping rests within beats: 8 normally, 12
        // in compound eighths time and 16 in halves time.
        int group = 8; // beat units a beat groups
        QString timeGlyphs; // a time signature that changes here
        bool endingStarts = false;
        QString endingLabel;
        bool endingStops = false;
    };

    // Writes one voice bar by bar, in order, into MusicXmlBar text. It keeps ties and slurs open
    // across bars in two slots, tracks accidentals within a bar, and builds each verse's tokens to
    // one per note position. One instance serves exactly one voice for the whole score.
    class VoiceWriter {
    public:
        explicit VoiceWriter(Reader& reader)
            : m_reader(reader)
        {
        }

        // `notes` are this voice's notes of one measure, in order of the file; `directions` the
        // part's dynamics and hairpins when this voice shows them.
        MusicXmlBar measure(const std::vector<const XNote*>& notes, const MeasureLayout& m, int barNumber,
            std::vector<QString>& verseKeys, const std::vector<XDirection>* directions)
        {
            MusicXmlBar out;
            // m_slot lasts between calls, so these report a tie or slur still open from the bar
            // before. A tuplet cannot carry over, as closeTuplet runs at each bar's end.
            out.openFirst = m_slot[0] != Open::None;
            out.openSecond = m_slot[1] != Open::None;
            out.endingStarts = m.endingStarts;
            out.endingLabel = m.endingLabel;
            out.endingStops = m.endingStops;
            m_bar = &out;
            m_barNumber = barNumber;
            m_verseKeys = &verseKeys;
            // Accidentals in force reset at each bar, as do the position, grouping and position
            // list.
            m_memory.clear();
            m_pos = 0;
            m_lastGroup = -1;
            m_positions = 0;
            m_positionStart.clear();
            m_tonicLetter = m.tonicLetter;
            m_keyOffset = m.keyOffset;
            m_group = m.group;
            out.text += m.timeGlyphs;

            // Chord members follow the note they sound with.
            std::vector<std::vector<const XNote*>> events;
            for (const XNote* n : notes) {
                // A chord member joins the latest event unless that event is a grace note; after a
                // grace note, or at the bar's start, it starts an event of its own.
                if (n->chord && !events.empty() && !events.back().front()->grace)
                    events.back().push_back(n);
                else
                    events.push_back({ n });
            }
            // The margin makes onsets within kEps compare equal, so such events keep their file
            // order.
            std::stable_sort(events.begin(), events.end(),
                [](const auto& a, const auto& b) { return a.front()->offset < b.front()->offset - kEps; });
            for (const auto& e : events) {
                const XNote& main = *e.front();
                if (main.grace) {
                    addGrace(e);
                    continue;
                }
                // A gap before an onset is filled with rests, after any open tuplet is closed so
                // that the rests do not join it.
                if (main.offset > m_pos + kEps) {
                    closeTuplet();
                    rests(main.offset - m_pos);
                } else if (main.offset < m_pos - kEps) {
                    // An event starting before the written position, chord members and all, is
                    // left out.
                    m_reader.drop("Msg_MxlOverlap", "notes of one voice that overlap (left out)", barNumber);
                    continue;
                }
                write(e);
            }
            closeTuplet();
            // The bar is filled with rests to the layout's length, so every voice's bar spans the
            // same time.
            if (m_pos < m.length - kEps)
                rests(m.length - m_pos);
            out.positions = m_positions;
            if (directions) {
                for (const XDirection& d : *directions) {
                    // A bar without a note position can hold no marks, so its directions are lost.
                    if (m_positions == 0)
                        break;
                    // The note it stands before; one after the last note belongs to the last.
                    int at = m_positions - 1;
                    for (int i = 0; i < m_positions; ++i) {
                        // Example: positions starting at 0, 8 and 16 put a mark at offset 10 on
                        // position 2, and one at 20 also on position 2, the last.
                        if (m_positionStart[size_t(i)] >= d.offset - kEps) {
                            at = i;
                            break;
                        }
                    }
                    out.marks.push_back({ d.kind, d.letter, at });
                }
            }
            // Grace notes after the last note of a bar have no note to lean on.
            m_grace.clear();
            // The bar line comes last, after every position; then each verse is padded to this
            // bar's position count.
            out.text += m.barLine;
            padVerses();
            m_bar = nullptr;
            return out;
        }

        // Notes written for this voice: each pitched grace note and every member of every event
        // passed to write, rests included. build copies it to the voice.
        int notes = 0;
        // Slurs (their first note and number) that are not written.
        std::set<std::pair<const XNote*, int>> skippedSlurs;

    private:
        // What a connection slot holds; a tuplet shares the slots with ties and slurs.
        enum class Open { None, Tie, Slur, Tuplet };

        Reader& m_reader;
        int m_tonicLetter = 0;
        int m_keyOffset = 0;
        int m_group = 8;
        std::vector<double> m_positionStart; // where each note position of the bar starts
        MusicXmlBar* m_bar = nullptr;
        int m_barNumber = 0;
        std::vector<QString>* m_verseKeys = nullptr;
        std::map<int, int> m_memory; // natural (band x 7 + degree) -> alteration in force
        double m_pos = 0;
        int m_lastGroup = -1;
        int m_positions = 0; // note positions written in this bar
        // Text of grace notes waiting for the next pitched note of the bar; it is dropped at the
        // bar's end.
        QString m_grace;
        // Two channels of ties, slurs and tuplets, kept across bars. Each has its own opening and
        // closing characters, so at most two connections can be open at once.
        Open m_slot[2] = { Open::None, Open::None };
        // The MusicXML slur number held by each slot, matched against later slur stops.
        int m_slurNumber[2] = { 0, 0 };
        // The tuplet being written.
        bool m_tuplet = false;
        int m_tupletSlot = 0;
        qsizetype m_tupletOpenAt = 0; // index of its opening mark
        qsizetype m_lastMemberAt = 0; // where the marks of its latest member start
        int m_tupletMembers = 0;
        int m_tupletSum = 0; // nominal beat units
        // The smallest written value of the members, and the largest nominal length among them.
        int m_tupletSmallest = 0;
        int m_tupletLargest = 0;
        int m_tupletActual = 0;
        int m_tupletNormal = 0;
        // The tuplet's normal-type in beat units, 0 when the file gave none.
        int m_tupletUnit = 0;
        // Set when the first member carried a tuplet start; only then does the tuplet wait for its
        // stop instead of closing once its time is full.
        bool m_tupletExplicit = false;

        // Slot 0 and slot 1 open with different characters, and a tuplet opens with its own
        // character in either slot.
        static QChar opening(int slot, Open kind)
        {
            if (kind == Open::Tuplet)
                return slot == 0 ? u'T' : QChar(0x03B8); // θ
            return slot == 0 ? u'Z' : u'Q';
        }
        // Ties, slurs and tuplets all close with the same character per slot.
        static QChar closing(int slot) { return slot == 0 ? u'V' : u'R'; }

        // The first empty slot, or -1 when both are taken.
        int freeSlot() const
        {
            for (int s = 0; s < 2; ++s) {
                if (m_slot[s] == Open::None)
                    return s;
            }
            return -1;
        }

        void spaceBefore()
        {
            // The margin keeps a tuplet position such as 7.999 in the next beat group. Example
            // with group 8: position 12 is group 1, so a space goes in when the previous token was
            // in group 0.
            const int g = int(std::floor((m_pos + kEps) / m_group));
            // There is never a space before the bar's first token and never two in a row.
            if (m_lastGroup >= 0 && g > m_lastGroup && !m_bar->text.endsWith(u' '))
                m_bar->text += u' ';
            m_lastGroup = g;
        }

        // One note position: a syllable per verse, or "/" for none.
        void position(const std::vector<Lyric>* lyrics)
        {
            // Records one note position: its start in m_positionStart, a "/" for every verse that
            // has no syllable here, and a syllable for each of the note's lyrics.
            ++m_positions;
            m_positionStart.push_back(m_pos);
            // Every verse is first padded up to the positions before this one, so this position's
            // token is the last of each list.
            padVerses(m_positions - 1);
            if (!lyrics)
                return;
            for (const Lyric& l : *lyrics) {
                auto it = std::find(m_verseKeys->begin(), m_verseKeys->end(), l.verse);
                if (it == m_verseKeys->end()) {
                    // A verse first met after kMaxMusicXmlVerses verses is left out and named;
                    // verses already known still get their syllables.
                    if (int(m_verseKeys->size()) >= kMaxMusicXmlVerses) {
                        m_reader.drop("Msg_MxlVerses", "lyric verses beyond twelve", m_barNumber);
                        continue;
                    }
                    m_verseKeys->push_back(l.verse);
                    it = m_verseKeys->end() - 1;
                }
                const size_t v = size_t(it - m_verseKeys->begin());
                if (m_bar->verses.size() <= v)
                    m_bar->verses.resize(v + 1);
                QStringList& tokens = m_bar->verses[v];
                // A verse first seen here may have no list entries yet, so it is padded up to this
                // position.
                while (tokens.size() < m_positions)
                    tokens << QStringLiteral("/");
                // Chinese words take no hyphens: each character is its own syllable anyway.
                const bool hyphen = l.goesOn && l.syllable[0].unicode() <= 0xFF;
                // The syllable is never empty here, since readLyric drops empty ones, so [0] is in
                // range. A second syllable of the same verse on one note replaces the first.
                tokens.last() = syllableToken(l.syllable) + (hyphen ? QStringLiteral("-") : QString())
                    + (l.extend ? QStringLiteral("_") : QString());
            }
        }

        // Pads every verse to n tokens, by default one per position written so far. The verse list
        // grows to the voice's known verses, so a verse first met in a later bar still lines up.
        void padVerses(int upTo = -1)
        {
            const int n = upTo < 0 ? m_positions : upTo;
            if (m_bar->verses.size() < m_verseKeys->size())
                m_bar->verses.resize(m_verseKeys->size());
            for (QStringList& tokens : m_bar->verses) {
                while (tokens.size() < n)
                    tokens << QStringLiteral("/");
            }
        }

        // A syllable as the lyric line reads it: one token, spaces kept as the grave accent that is
        // drawn as a space, "/" (which would mean "no syllable") as its full-width form's cousin,
        // a hyphen or underscore of the text itself (which would split or hold the syllable) as
        // the non-breaking hyphen and the undertie.
        static QString syllableToken(QString s)
        {
            // Each replacement swaps a character with meaning in the lyric line for one without
            // it, so that the syllable stays one token.
            s.replace(u' ', u'`');
            s.replace(u'/', QChar(0x2215));
            s.replace(u'|', QChar(0xFF5C));
            s.replace(u'-', QChar(0x2011));
            s.replace(u'_', QChar(0x203F));
            // Characters above 0xFF are counted: "ab" stays as it is, while a syllable of two such
            // characters, or of one after a Latin-1 character, is wrapped in bars.
            int wide = 0;
            for (QChar c : s)
                wide += c.unicode() > 0xFF;
            // Several Chinese characters on one note stay together.
            if (wide > 1 || (wide == 1 && s.size() > 1 && s[0].unicode() <= 0xFF))
                return u'|' + s + u'|';
            return s;
        }

        // Writes one pitch: an accidental when needed, the value and octave characters, and the
        // degree digit. Notes beyond two octave bands are moved into range and named.
        QString pitchText(int midi, int letter, int value, bool remember)
        {
            Degree d = degreeOf(midi, letter, m_tonicLetter, m_keyOffset);
            if (d.band < -2 || d.band > 2) {
                m_reader.drop(
                    "Msg_MxlOctaves", "notes beyond two octave dots (moved by octaves)", m_barNumber);
                d.band = std::clamp(d.band, -2, 2);
            }
            QString accidental;
            // Accidental memory key per band and degree; with the band clamped to -2..2, every key
            // falls between 8 and 42.
            const int key = (d.band + 3) * 7 + d.degree;
            const auto it = m_memory.find(key);
            const int inForce = it == m_memory.end() ? 0 : it->second;
            // An accidental goes in when the alteration differs from the one in force. Example: F
            // sharp then F in one bar writes the sharp mark, then the '|' mark for the return to
            // none. Grace notes (remember false) show every alteration that is not zero and leave
            // the memory unchanged.
            if (d.alter != inForce || (!remember && d.alter != 0)) {
                accidental = underlineCode(value) + (d.alter > 0 ? u'<' : d.alter < 0 ? u'>' : u'|');
                if (remember)
                    m_memory[key] = d.alter;
            }
            return accidental + valueAndOctave(value, d.band) + QChar(u'0' + d.degree);
        }

        // Only the grace event's first note is written, and grace rests are ignored. The text
        // waits in m_grace for the next pitched note.
        void addGrace(const std::vector<const XNote*>& e)
        {
            const XNote& n = *e.front();
            if (n.rest)
                return;
            ++notes;
            // A grace note keeps a written value of a 32nd to an eighth; longer or unknown values
            // are written as an eighth.
            const int value = n.typeUnits > 0 && n.typeUnits <= 4 ? n.typeUnits : 4;
            m_grace += pitchText(n.midi, n.letter, value, false);
        }

        // Marks that open and close ties and slurs at this note.
        QString connectionMarks(const XNote& n)
        {
            // Works out the tie and slur marks at a note, closing marks first and then opening
            // ones, and updates the slots to match.
            QString closeMarks;
            QString openMarks;
            // A tie that comes into this voice from another one (or from nowhere) has no first note
            // in this line to join: the note is struck again.
            if (n.tieStop && !n.rest
                && std::none_of(std::begin(m_slot), std::end(m_slot), [](Open o) { return o == Open::Tie; }))
                m_reader.drop("Msg_MxlTieVoices", "ties that come from another voice (the note is struck again)",
                    m_barNumber);
            // A tie chain ends at the first note that does not tie on.
            for (int s = 0; s < 2; ++s) {
                // A tie closes at the first note without a tie start, so a chain of tied notes
                // stays in one slot until the note that ends it.
                if (m_slot[s] == Open::Tie && !n.tieStart) {
                    closeMarks += closing(s);
                    m_slot[s] = Open::None;
                }
            }
            // A stop closes only a slot holding a slur of the same number; a stop with no match
            // writes nothing.
            for (int number : n.slurStops) {
                for (int s = 0; s < 2; ++s) {
                    if (m_slot[s] == Open::Slur && m_slurNumber[s] == number) {
                        closeMarks += closing(s);
                        m_slot[s] = Open::None;
                        break;
                    }
                }
            }
            // Read after the closings, so a tie can open again in the same call only once the old
            // chain has closed.
            const bool chainGoesOn
                = std::any_of(std::begin(m_slot), std::end(m_slot), [](Open o) { return o == Open::Tie; });
            if (n.tieStart && !n.rest && !chainGoesOn) {
                const int s = freeSlot();
                if (s >= 0) {
                    m_slot[s] = Open::Tie;
                    openMarks += opening(s, Open::Tie);
                } else {
                    m_reader.drop("Msg_MxlConnections", "slurs and ties beyond two at a time", m_barNumber);
                }
            }
            for (int number : n.slurStarts) {
                // A slur that starts and stops on one note is not written.
                if (std::find(n.slurStops.begin(), n.slurStops.end(), number) != n.slurStops.end())
                    continue;
                // Slurs that slursOverRepeats marked at this note are left out, so that repeated
                // notes under them are still struck.
                if (skippedSlurs.count({ &n, number }))
                    continue;
                const int s = freeSlot();
                if (s < 0) {
                    m_reader.drop("Msg_MxlConnections", "slurs and ties beyond two at a time", m_barNumber);
                    continue;
                }
                m_slot[s] = Open::Slur;
                m_slurNumber[s] = number;
                openMarks += opening(s, Open::Slur);
            }
            // Closing marks come before opening ones, so a slot freed here can be reused at once.
            return closeMarks + openMarks;
        }

        // The note (or chord) of one value, with its marks and pitch text.
        QString noteText(const std::vector<const XNote*>& e, int value, const QString& marks)
        {
            // A rest is the marks, the value code and '0'. A pitched note takes any waiting grace
            // text between '!' and '@' after its marks, and a chord is written between 'q' and
            // 'w'.
            const XNote& main = *e.front();
            if (main.rest)
                return marks + valueCode(value) + u'0';
            QString grace;
            // Rests do not use the waiting grace notes; they stay for the next pitched note of the
            // bar.
            if (!m_grace.isEmpty()) {
                grace = u'!' + m_grace + u'@';
                m_grace.clear();
            }
            if (e.size() == 1)
                return marks + grace + pitchText(main.midi, main.letter, value, true);
            // The lowest note first: the chord is drawn from the bottom up.
            std::vector<const XNote*> sorted;
            for (const XNote* n : e) {
                if (!n->rest)
                    sorted.push_back(n);
            }
            std::stable_sort(sorted.begin(), sorted.end(),
                [](const XNote* a, const XNote* b) { return a->midi < b->midi; });
            // Chord members that are rests are dropped. The main note is not a rest here, so at
            // least one pitch remains.
            QString chord = marks + grace + u'q';
            // Only the lowest note carries the event's value; the others are written as quarters.
            for (size_t i = 0; i < sorted.size(); ++i)
                chord += pitchText(sorted[i]->midi, sorted[i]->letter, i == 0 ? value : 8, true);
            return chord + u'w';
        }

        // Writes one token: a note of `t`, holding its lyric on the first position.
        void token(const std::vector<const XNote*>& e, const Token& t, const QString& marks, bool withLyric)
        {
            // Writes one token and moves the position by its length. The dots follow the note, and
            // each continuation takes its own position without a syllable.
            const XNote& main = *e.front();
            spaceBefore();
            m_bar->text += noteText(e, t.value, marks);
            // One underline code of the note's value and ';' per dot.
            for (int d = 0; d < t.dots; ++d)
                m_bar->text += underlineCode(t.value) + u';';
            position(withLyric ? &main.lyrics : nullptr);
            // Example: value 4 with one dot moves 4 * 1.5 = 6 units; with two dots, 7.
            double advance = t.value * (2.0 - std::pow(0.5, t.dots));
            m_pos += advance;
            for (int c = 0; c < t.continuations; ++c) {
                spaceBefore();
                m_bar->text += u':';
                position(nullptr);
                m_pos += 8;
            }
        }

        // Spells a length of silence as rests of 8, 4, 2 or 1 units. Each rest is the largest that
        // fits what is left, starts on a multiple of its own value and does not cross into the
        // next beat group. Example with group 8, from position 2, 10 units: a rest of 2, then 4,
        // then 4.
        void rests(double length)
        {
            int units = int(std::lround(length));
            while (units > 0) {
                const int at = int(std::lround(m_pos));
                int v = 8;
                // The position is rounded, so tuplet positions with fractions are spelt from the
                // nearest unit.
                while (v > 1 && (v > units || at % v != 0))
                    v /= 2;
                // A rest does not run over the beat.
                const int toGroup = m_group - at % m_group;
                while (v > 1 && v > toGroup)
                    v /= 2;
                spaceBefore();
                m_bar->text += valueCode(v) + u'0';
                position(nullptr);
                m_pos += v;
                units -= v;
            }
        }

        // Closes the tuplet being written: its closing mark goes before its last member.
        void closeTuplet()
        {
            // Closes the open tuplet, frees its slot and decides whether its ratio must be written
            // out.
            if (!m_tuplet)
                return;
            m_tuplet = false;
            const int slot = m_tupletSlot;
            m_slot[slot] = Open::None;
            // A one-member tuplet is no tuplet: its single opening character is removed.
            if (m_tupletMembers < 2) {
                m_bar->text.remove(m_tupletOpenAt, 1);
                return;
            }
            // The opening lies before m_lastMemberAt, so this insertion leaves m_tupletOpenAt
            // valid for the ratio below.
            m_bar->text.insert(m_lastMemberAt, closing(slot));
            // The walk counts the tuplet from its written values; a ratio it would not guess is
            // written out.
            int n = 0;
            // Limits the power of two that may scale a member count to the nominal sum, by the
            // largest member: 4 units allow up to a factor of 4, and 32 or more up to 256.
            const int k = m_tupletLargest >= 32 ? 8
                : m_tupletLargest >= 16         ? 4
                : m_tupletLargest >= 8          ? 3
                : m_tupletLargest >= 4          ? 2
                : m_tupletLargest >= 2          ? 1
                                                : 0;
            // Finds the smallest count from 2 to 50 that, times an allowed power of two, makes the
            // nominal sum. Example: three eighths sum to 12 with largest 4, so cand 3 at a factor
            // of 4 gives n = 3.
            for (int cand = 2; cand <= 50 && n == 0; ++cand) {
                for (int e = 0; e <= k; ++e) {
                    if (cand * (1 << e) == m_tupletSum) {
                        n = cand;
                        break;
                    }
                }
            }
            if (n == 0)
                return;
            // r is the ratio assumed for n notes: 3 for 2 or 4, 6 for 8, else the largest power of
            // two not above n, so 3 gives 2 and 5 gives 4.
            int r = 1;
            if (n == 2 || n == 4)
                r = 3;
            else if (n == 8)
                r = 6;
            else
                while (r * 2 <= n)
                    r *= 2;
            // Example: a triplet with actual 3 and normal 2 gives 2 * 3 = 3 * 2, so no ratio is
            // written. A count of two never gets one.
            if (r * m_tupletActual == n * m_tupletNormal || n == 2)
                return;
            if ((n * m_tupletNormal) % m_tupletActual != 0)
                return;
            // Example: five eighths in the time of three (actual 5, normal 3) give n = 5 and r =
            // 4, so 20 differs from 15, and custom is 15 / 5 = 3.
            const int custom = n * m_tupletNormal / m_tupletActual;
            static const QString digits = QStringLiteral("├┤┬┴┼═║╒╓╔");
            QString ratio = QStringLiteral("i");
            for (QChar c : QString::number(custom))
                ratio += digits[c.unicode() - u'0'];
            // The ratio follows the opening character: 'i', then one digit glyph per decimal digit
            // of custom, indexed by the digit's value.
            m_bar->text.insert(m_tupletOpenAt + 1, ratio);
        }

        // Writes one event. A tuplet member goes to writeTupletMember, a rest to rests() and a
        // note to one token when its length has a single form. Any other length becomes tied
        // pieces.
        void write(const std::vector<const XNote*>& e)
        {
            const XNote& main = *e.front();
            notes += int(e.size());
            const bool member = main.actual > 0;
            // A run of members ends at the first note that is no member, has another ratio, or
            // carries a fresh tuplet start.
            if (m_tuplet
                && (!member || main.actual != m_tupletActual || main.normal != m_tupletNormal
                    || (main.tupletStart && m_tupletMembers > 0)))
                closeTuplet();
            if (member) {
                writeTupletMember(e);
                return;
            }
            // Lengths are rounded to whole units, at least 1. A note under half a unit is named as
            // too short but still written as 1.
            const int units = std::max(1, int(std::lround(main.units)));
            if (main.units < 0.5 && main.units > 0)
                m_reader.drop("Msg_MxlShortNotes", "notes shorter than a 32nd", m_barNumber);
            if (main.units <= 0) {
                // A note of no length is not drawn: it has no time to stand in.
                return;
            }
            const QString marks = connectionMarks(main);
            Token t;
            // Rests are written one by one as they fall in the beats.
            if (main.rest) {
                const qsizetype before = m_bar->text.size();
                rests(units);
                // The marks go after the space that spaceBefore may have put first, right before
                // the first rest.
                if (!marks.isEmpty())
                    m_bar->text.insert(before + (m_bar->text.mid(before).startsWith(u' ') ? 1 : 0), marks);
                return;
            }
            // Only notes reach this call, since rests have already returned, so dotted lengths and
            // continuations are allowed.
            if (canonical(units, false, t)) {
                token(e, t, marks, true);
                return;
            }
            // Anything else: tied pieces, whole quarters first.
            std::vector<Token> pieces;
            int left = units;
            // Example: 20 units become a quarter with one continuation (16) and then an eighth
            // (4); 13 units become 8, 4 and 1.
            if (left > 8) {
                pieces.push_back({ 8, 0, left / 8 - 1 });
                left %= 8;
            }
            for (int v = 8; v >= 1; v /= 2) {
                while (left >= v) {
                    pieces.push_back({ v, 0, 0 });
                    left -= v;
                }
            }
            int slot = -1;
            QString first = marks;
            // A tie chain that is already open, one connectionMarks may just have opened included,
            // stops the pieces from opening a tie of their own.
            const bool chainOpen
                = std::any_of(std::begin(m_slot), std::end(m_slot), [](Open o) { return o == Open::Tie; });
            if (pieces.size() > 1 && !chainOpen) {
                slot = freeSlot();
                if (slot >= 0)
                    first += opening(slot, Open::Tie);
            }
            // The tie opens on the first piece and closes on the last, and only the first piece
            // takes the note's syllables. With no free slot, the pieces are written with no
            // joining mark.
            for (size_t i = 0; i < pieces.size(); ++i) {
                QString m = i == 0 ? first : QString();
                if (slot >= 0 && i + 1 == pieces.size())
                    m += closing(slot);
                token(e, pieces[i], m, i == 0);
            }
        }

        void writeTupletMember(const std::vector<const XNote*>& e)
        {
            const XNote& main = *e.front();
            // A member's nominal length comes from its written type and dots, else from its real
            // length scaled back: 2.667 * 3 / 2 gives 4 for a triplet eighth.
            int nominal = main.typeUnits > 0
                ? int(std::lround(main.typeUnits * (2.0 - std::pow(0.5, main.dots))))
                : int(std::lround(main.units * main.actual / main.normal));
            nominal = std::max(1, nominal);
            Token t;
            // A nominal length with no single form, such as 5, is written as the largest plain
            // value below it, here 4.
            if (!canonical(nominal, main.rest, t)) {
                // A member no single note can show: keep the time with a plain value.
                int v = 8;
                while (v > 1 && v > nominal)
                    v /= 2;
                t = { v, 0, 0 };
                nominal = v;
            }
            QString marks;
            // Opens a tuplet only when none is open. With no free slot, the member is named and
            // written plain, and the next member tries again.
            if (!m_tuplet) {
                const int s = freeSlot();
                if (s < 0) {
                    m_reader.drop("Msg_MxlConnections", "slurs and ties beyond two at a time", m_barNumber);
                } else {
                    m_tuplet = true;
                    m_tupletSlot = s;
                    m_slot[s] = Open::Tuplet;
                    m_tupletMembers = 0;
                    m_tupletSum = 0;
                    m_tupletSmallest = 1 << 20;
                    m_tupletLargest = 0;
                    m_tupletActual = main.actual;
                    m_tupletNormal = main.normal;
                    m_tupletUnit = main.normalTypeUnits;
                    m_tupletExplicit = main.tupletStart;
                    spaceBefore();
                    m_tupletOpenAt = m_bar->text.size();
                    m_bar->text += opening(s, Open::Tuplet);
                }
            }
            const QString connections = main.rest ? QString() : connectionMarks(main);
            spaceBefore();
            m_lastMemberAt = m_bar->text.size();
            const double before = m_pos;
            token(e, t, connections, true);
            // The walk places tuplet notes by their real share of time.
            m_pos = before + main.units;
            if (!m_tuplet)
                return;
            ++m_tupletMembers;
            m_tupletSum += nominal;
            m_tupletSmallest = std::min(m_tupletSmallest, t.value);
            m_tupletLargest = std::max(m_tupletLargest, nominal);
            const int unit = m_tupletUnit > 0 ? m_tupletUnit : m_tupletSmallest;
            // Without an explicit start, the tuplet closes once the nominal sum reaches actual
            // notes of its unit. Example: actual 3 with an eighth unit of 4 closes after 12, three
            // eighths.
            const bool full = !m_tupletExplicit && m_tupletSum >= m_tupletActual * unit;
            if (main.tupletStop || full)
                closeTuplet();
        }
    };

    // The time-signature glyphs of the notation font: the numerator (1..12) over the denominator.
    QString timeGlyphs(int beats, int beatType)
    {
        // tops is indexed by beats - 1 for 1 to 12 beats, and bottoms by the beat type 2, 4, 8 or
        // 16.
        static const QString tops = QStringLiteral("ΖΗΙΚΜΝΟΡΥΧΨΩ");
        static const QString bottoms = QStringLiteral("ΑΒΔΕ");
        // Any other beat type, or more than 12 beats, gives no glyphs, and build names the change
        // as dropped.
        const int d = beatType == 2 ? 0 : beatType == 4 ? 1 : beatType == 8 ? 2 : beatType == 16 ? 3 : -1;
        if (beats < 1 || beats > 12 || d < 0)
            return {};
        return QString(tops[beats - 1]) + bottoms[d];
    }

    // Picks a bar's closing line: repeats first, with this bar's backward repeat and the next
    // bar's forward repeat combined into one character, then the right-hand bar-style, else the
    // plain '/'.
    QChar barLineFor(const XMeasure* m, const XMeasure* next)
    {
        const bool end = m && m->repeatBackward;
        const bool start = next && next->repeatForward;
        if (end && start)
            return u'?';
        if (end)
            return u']';
        if (start)
            return u'[';
        const QString style = m ? m->rightStyle : QString();
        if (style == QLatin1String("light-heavy"))
            return u'"';
        if (style == QLatin1String("light-light"))
            return u'{';
        if (style == QLatin1String("dashed") || style == QLatin1String("dotted"))
            return QChar(syntax::kDashedBar);
        if (style == QLatin1String("none"))
            return QChar(syntax::kInvisibleBar);
        return u'/';
    }

    // Jianpu reads a slur over two struck notes of one pitch as a tie (a chord carries on the
    // pitches it shares with the one before): such slurs of a voice are left out, and named, so
    // that the repeated notes are still struck.
    std::set<std::pair<const XNote*, int>> slursOverRepeats(const XPart& p, const QString& voice, Reader& r)
    {
        // Walks one voice's non-grace notes of a part as events, each a main note with its chord
        // members, and tracks which open slurs pass over a pitch struck again. A slur that closes
        // having done so is reported with its first note and number.
        struct OpenSlur {
            const XNote* first = nullptr;
            bool repeats = false;
        };
        std::map<int, OpenSlur> open;
        std::set<std::pair<const XNote*, int>> out;
        std::vector<int> previous; // pitches of the event before
        std::vector<int> current;
        const XNote* main = nullptr;
        int bar = 0;
        // The slurs of an event are read from its first note, as they are written.
        const auto finish = [&]() {
            // The event's slur stops are handled before its starts, so a slur stopping and
            // starting one number on one note closes the old one and opens a new one.
            if (!main)
                return;
            for (int number : main->slurStops) {
                const auto it = open.find(number);
                if (it == open.end())
                    continue;
                // A slur ending on a repeated pitch counts, since the repeat test runs before the
                // event's finish.
                if (it->second.repeats) {
                    out.insert({ it->second.first, number });
                    r.drop("Msg_MxlSlurRepeats",
                        "slurs over repeated notes (left out: jianpu would read them as ties)", bar);
                }
                open.erase(it);
            }
            // A start that the same note also stops opens nothing, matching connectionMarks.
            for (int number : main->slurStarts) {
                if (std::find(main->slurStops.begin(), main->slurStops.end(), number)
                    == main->slurStops.end())
                    open[number] = { main, false };
            }
            // The finished event's pitches become the ones the next event is compared with; a rest
            // leaves none, so a rest breaks the repetition.
            previous = current;
            current.clear();
            main = nullptr;
        };
        for (size_t m = 0; m < p.measures.size(); ++m) {
            for (const XNote& n : p.measures[m].notes) {
                // Grace notes and other voices' notes take no part, so they neither start events
                // nor break a repetition.
                if (n.voice != voice || n.grace)
                    continue;
                // A chord note adds its pitch to the current event; any other note first finishes
                // the event before it.
                if (!n.chord) {
                    finish();
                    main = &n;
                    bar = int(m) + 1;
                }
                if (n.rest)
                    continue;
                current.push_back(n.midi);
                // A note that ends a tie is not struck again, so it does not count as a repeat.
                if (!n.tieStop && std::find(previous.begin(), previous.end(), n.midi) != previous.end()) {
                    for (auto& [number, slur] : open)
                        slur.repeats = true;
                }
            }
        }
        finish();
        return out;
    }

    // Turns the reader's parts into the score. Parts are ordered, then header and per-bar layout
    // come from the first part, with tempo changes and bar lengths taken across all parts. Each
    // part's voices are then written bar by bar, one VoiceWriter each, into score.voices.
    void build(Reader& r)
    {
        MusicXmlScore& s = r.score;
        if (r.parts.empty())
            throw Failure(QStringLiteral("the score has no parts"));
        // Parts in the order of the part list; parts it does not name after them.
        std::vector<XPart*> parts;
        // Parts follow the part list's order, and parts met only in the music follow in reading
        // order.
        for (const QString& id : r.partOrder) {
            for (XPart& p : r.parts) {
                if (p.id == id)
                    parts.push_back(&p);
            }
        }
        for (XPart& p : r.parts) {
            if (!r.partOrder.contains(p.id))
                parts.push_back(&p);
        }

        const XPart& first = *parts.front();
        // With no key in the first part, C (0 fifths) is the header key.
        const int fifths = first.fifthsSeen ? first.fifths : 0;
        s.diao = kDiaoOfFifths[fifths + 7];
        if (first.timeSeen) {
            s.beats = first.beats;
            s.beatType = first.beatType;
        }
        s.tempo = r.firstTempo;
        // The title falls back to the title credit, then to the movement title, which leaves the
        // subtitle empty.
        if (s.title.isEmpty())
            s.title = r.creditTitle;
        if (s.title.isEmpty() && !s.subtitle.isEmpty())
            std::swap(s.title, s.subtitle);
        // A subtitle credit equal to the title is not repeated as the subtitle.
        if (s.subtitle.isEmpty() && r.creditSubtitle != s.title)
            s.subtitle = r.creditSubtitle;
        if (s.composer.isEmpty())
            s.composer = r.creditComposer;
        if (s.lyricist.isEmpty())
            s.lyricist = r.creditLyricist;

        // The score has as many bars as its longest part; shorter parts are filled with empty
        // bars.
        size_t measures = 0;
        for (const XPart* p : parts)
            measures = std::max(measures, p->measures.size());
        s.measures = int(measures);
        std::vector<MeasureLayout> layout(measures);
        s.newSystem.assign(measures, false);
        s.keyChange.assign(measures, -1);
        s.tempoChange.assign(measures, 0);
        // Key, time and tempo in force, as the first part gives them (tempo from any part).
        int keyFifths = fifths;
        // beats and beatType start at the header values, so a first bar that repeats the header's
        // time writes no change.
        int beats = s.beats;
        int beatType = s.beatType;
        int tempo = s.tempo;
        for (size_t m = 0; m < measures; ++m) {
            const XMeasure* given = m < first.measures.size() ? &first.measures[m] : nullptr;
            // Key changes are tracked against the key in force, starting from the header key; the
            // first bar records none, since the header holds it. keyChange is -1 where no change
            // falls.
            if (given && given->fifths && *given->fifths != keyFifths) {
                keyFifths = *given->fifths;
                if (m > 0)
                    s.keyChange[m] = kDiaoOfFifths[keyFifths + 7];
            }
            // A time change sets glyphs in the bar where it happens; the first bar's time is in
            // the header.
            if (given && given->beats > 0 && (given->beats != beats || given->beatType != beatType)) {
                beats = given->beats;
                beatType = given->beatType;
                if (m > 0) {
                    layout[m].timeGlyphs = timeGlyphs(beats, beatType);
                    if (layout[m].timeGlyphs.isEmpty())
                        r.drop("Msg_MxlTimeChange", "time signatures beyond 12 beats or other than /2 to /16",
                            int(m) + 1);
                }
            }
            // The first part in order that gives a tempo in this bar decides, and it is recorded
            // only when it differs from the tempo in force.
            for (const XPart* p : parts) {
                if (m < p->measures.size() && p->measures[m].tempo > 0) {
                    if (p->measures[m].tempo != tempo && m > 0)
                        s.tempoChange[m] = p->measures[m].tempo;
                    tempo = p->measures[m].tempo;
                    break;
                }
            }
            layout[m].tonicLetter = kTonicLetter[keyFifths + 7];
            layout[m].keyOffset = kKeyOffsets[kDiaoOfFifths[keyFifths + 7]];
            // Beats group the notes: a dotted quarter in compound time, a quarter otherwise.
            layout[m].group = (beatType == 8 && beats % 3 == 0) ? 12 : beatType == 2 ? 16 : 8;
            // The written bar length in beat units: 3/4 gives 32 * 3 / 4 = 24, as does 6/8.
            const double nominal = 32.0 * beats / beatType;
            if (given) {
                layout[m].endingStarts = given->endingStarts;
                layout[m].endingLabel = given->endingLabel;
                layout[m].endingStops = given->endingStops;
            }
            double length = 0;
            bool any = false;
            for (const XPart* p : parts) {
                if (m < p->measures.size()) {
                    length = std::max(length, p->measures[m].extent);
                    any = any || !p->measures[m].notes.empty();
                    s.newSystem[m] = s.newSystem[m] || p->measures[m].newSystem;
                }
            }
            // A bar with content takes the furthest cursor of any part, even 0 when it holds only
            // grace notes. A bar with no content in every part takes its written length, so it
            // fills with rests.
            layout[m].length = (length > kEps || any) ? length : nominal;
            const XMeasure* here = m < first.measures.size() ? &first.measures[m] : nullptr;
            const XMeasure* next = m + 1 < first.measures.size() ? &first.measures[m + 1] : nullptr;
            // Bar lines come from the first part only, each reading the next bar for a forward
            // repeat.
            layout[m].barLine = barLineFor(here, next);
        }

        for (size_t pi = 0; pi < parts.size(); ++pi) {
            const XPart& p = *parts[pi];
            // Parts without a name are called P1, P2 and so on by their place.
            QString partName = r.partNames.value(p.id);
            if (partName.isEmpty())
                partName = QStringLiteral("P%1").arg(pi + 1);
            s.partNames << partName;
            // The part's voices: by staff, then as they first appear.
            std::vector<std::pair<int, QString>> keys;
            // Voice ids are collected as first met, each with the staff of its first note, so an
            // id on two staves counts once.
            for (const XMeasure& m : p.measures) {
                for (const XNote& n : m.notes) {
                    if (std::none_of(
                            keys.begin(), keys.end(), [&](const auto& k) { return k.second == n.voice; }))
                        keys.push_back({ n.staff, n.voice });
                }
            }
            if (keys.empty())
                keys.push_back({ 1, QStringLiteral("1") });
            // The stable sort groups voices by staff and keeps first-seen order within a staff.
            std::stable_sort(
                keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (size_t vi = 0; vi < keys.size(); ++vi) {
                // Once kMaxMusicXmlVoices voices exist across all parts, the remaining ones are
                // left out, named with no bar.
                if (int(s.voices.size()) >= kMaxMusicXmlVoices) {
                    r.drop("Msg_MxlVoices", "voices beyond the 21 a line can hold", 0);
                    break;
                }
                MusicXmlVoice voice;
                voice.part = int(pi);
                // A part with several voices numbers them after its name, such as "name 2".
                voice.name = keys.size() > 1 ? partName + u' ' + QString::number(vi + 1) : partName;
                VoiceWriter w(r);
                // Slurs over repeats are found before writing, so the writer can leave them out
                // from the first bar.
                w.skippedSlurs = slursOverRepeats(p, keys[vi].second, r);
                std::vector<QString> verseKeys;
                // Every bar of the score is written for every voice, and bars where the voice has
                // no notes become rests of the bar's length.
                for (size_t m = 0; m < measures; ++m) {
                    std::vector<const XNote*> notes;
                    if (m < p.measures.size()) {
                        for (const XNote& n : p.measures[m].notes) {
                            if (n.voice == keys[vi].second)
                                notes.push_back(&n);
                        }
                    }
                    // The part's dynamics and hairpins go with its first voice.
                    const std::vector<XDirection>* directions
                        = vi == 0 && m < p.measures.size() ? &p.measures[m].directions : nullptr;
                    // Only a part's first voice carries its dynamics and hairpins.
                    voice.bars.push_back(w.measure(notes, layout[m], int(m) + 1, verseKeys, directions));
                }
                voice.notes = w.notes;
                voice.verses = int(verseKeys.size());
                // A verse that starts late still has a token under every note before it.
                for (MusicXmlBar& b : voice.bars) {
                    // Bars written before a verse first appeared lack its list; here every bar
                    // gets one token list per verse, each padded to the bar's positions.
                    b.verses.resize(verseKeys.size());
                    for (QStringList& tokens : b.verses) {
                        while (tokens.size() < b.positions)
                            tokens << QStringLiteral("/");
                    }
                }
                s.voices.push_back(std::move(voice));
            }
        }
    }

} // namespace

// Parses a MusicXML document into a score or returns nullopt with a reason in error; a Failure
// from either reading or building gives the same result.
std::optional<MusicXmlScore> readMusicXml(const QByteArray& xml, QString& error)
{
    // The size is checked before any parsing; the message gives the limit in whole megabytes,
    // shifted down by 20 bits.
    if (xml.size() > kMaxMusicXmlText) {
        error = QStringLiteral("the score is larger than %1 MB").arg(kMaxMusicXmlText >> 20);
        return std::nullopt;
    }
    Reader r(xml);
    try {
        r.read();
        build(r);
    } catch (const Failure& f) {
        error = f.why;
        return std::nullopt;
    }
    // The reader holds the only copy of the built score, so it is moved out.
    return std::move(r.score);
}

// Reads the file's bytes through readMusicXmlBytes and parses them; when no bytes come back, it
// returns nullopt with error as that call leaves it.
std::optional<MusicXmlScore> readMusicXmlFile(
    const QString& path, const QString& moduleFolder, QString& error)
{
    const std::optional<QByteArray> bytes = readMusicXmlBytes(path, moduleFolder, error);
    if (!bytes)
        return std::nullopt;
    return readMusicXml(*bytes, error);
}

} // namespace tunola
