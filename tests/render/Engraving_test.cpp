#include "JianPuLine_fixture.h"

#include "render/BarEnds.h"
#include "render/BarLengthMarks.h"
#include "render/DrawContext.h"
#include "render/FontMetricTables.h"
#include "render/NoteSyntax.h"
#include "render/Primitives.h"
#include "render/StaffClef.h"

#include <QRectF>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tunola;
using namespace tunola::testing;

// Room around the signs of a note line: what a reader of printed numbered notation expects to see
// clear between two signs, checked on the draw list rather than on pixels.

namespace {

constexpr double kTpp = 15; // twips per pixel of the test context
const double kDigit = metricC(16) * kTpp; // digit width at size 16

// The x of every bar line stroke of the first voice: vertical lines and thick strokes inside the
// voice's band.
std::vector<double> barStrokes(const Drawn& d)
{
    std::vector<double> xs;
    const double top = d.result.voices.at(0).top;
    const double bottom = d.result.voices.at(0).bandEnd;
    for (const QString& l : d.lines("DL")) {
        if (field(l, 1) == field(l, 3) && field(l, 2) >= top && field(l, 4) <= bottom)
            xs.push_back(field(l, 1));
    }
    for (const QString& l : d.lines("FR")) {
        xs.push_back(field(l, 1));
        xs.push_back(field(l, 3));
    }
    std::sort(xs.begin(), xs.end());
    return xs;
}

QStringList glyphsIn(const Drawn& d, const QString& font)
{
    QStringList out;
    for (const QString& l : d.lines("DT")) {
        const QStringList f = l.split("<p>");
        if (f.value(6) == font)
            out << f.value(1);
    }
    return out;
}

// The bar-line characters of a walked and finished text, in order.
QString barsOf(const QString& text, const QStringList& labels, bool endsScore)
{
    CellGrid grid = walkNoteText(text);
    finishBarLines(grid, labels, endsScore);
    QString out;
    for (const VoiceCells& v : grid.voices) {
        for (const Cell& c : v.cells) {
            for (QChar ch : c.text) {
                if (syntax::isBarLine(ch))
                    out += ch;
            }
        }
    }
    return out;
}

} // namespace

TEST(Engraving, BarLinesKeepAQuarterDigitClearOfTheNotes)
{
    // Crowded bars fill their room with digits; sparse ones have room to spare anyway.
    const char* cases[] = {
        "x1x2x3x4x5x6x7x81 x1x2x3x4x5x6x7x81 /x1x2x3x4x5x6x7x81 x1x2x3x4x5x6x7x81 /",
        "z1z2z3z4z5z6z7z81 /z1z2z3z4z5z6z7z81 /z1z2z3z4z5z6z7z81 /z1z2z3z4z5z6z7z81 /",
        "1 2 3 4 /5 6 7 81 /<4 5 >7 |7 /1; z2 3 4 /",
        "z1z2 z3;x4 z5z6 z7z81 /z82z7 z6z5 z4z3 z2z1 /x1x2x3x4 z5z6 z7z6 z5z4 /",
        "1 : : : /2 : : : /3 : : : /4 : : : \"",
    };
    for (const char* text : cases) {
        const Drawn d = renderToDrawList(noteRecord(QString::fromUtf8(text), {}, 1440 + 7000));
        ASSERT_TRUE(d.result.ok) << text;
        const std::vector<NotePosition>& notes = d.result.voices.at(0).notes;
        const std::vector<double> bars = barStrokes(d);
        ASSERT_FALSE(bars.empty()) << text;
        for (double x : bars) {
            for (const NotePosition& n : notes) {
                const double gap = x < n.x ? n.x - x : x - (n.x + n.width);
                EXPECT_GE(gap, 0.25 * kDigit - 1) << text << " bar at " << x << " note at " << n.x;
            }
        }
    }
}

TEST(Engraving, ArcsEndOverTheirNotesAndBeforeBarLines)
{
    struct Case {
        const char* text;
        int endNote; // the note the first arc ends over, -1: an opening part (short of the bar line)
    } cases[] = {
        { "Z1 2 3V /4 5 6 7 /", 2 }, // the close written after its note
        { "Z1 2 3 4V /5 6 7 81 /", 3 },
        { "1 2 3 Z4 /", -1 }, // goes on into the next line
        { "1 Z2 3 4 /5 6 7 81 /", -1 },
        { "Zz1z2Vz3 4 5 6 /1 2 3 4 /", 2 },
        { "1 2 3 Z4 /V4 5 6 7 /", 4 }, // a tie crosses its bar line and ends over its note
    };
    // Curved arcs throughout (long ones and opening parts are drawn flat by default).
    DocSettings curved;
    curved.arc2Flat = false;
    curved.half2Flat = false;
    for (const Case& c : cases) {
        const Drawn d = renderToDrawList(noteRecord(QString::fromUtf8(c.text)), {}, curved);
        const std::vector<double> bars = barStrokes(d);
        const std::vector<NotePosition>& notes = d.result.voices.at(0).notes;
        const QStringList arcs = d.lines("DB");
        ASSERT_FALSE(arcs.isEmpty()) << c.text;
        const double to = field(arcs.front(), 5);
        if (c.endNote >= 0) {
            const NotePosition& n = notes.at(size_t(c.endNote));
            EXPECT_GE(to, n.x) << c.text;
            EXPECT_LE(to, n.x + n.width) << c.text;
        } else {
            const auto next = std::find_if(bars.begin(), bars.end(), [&](double x) { return x > to; });
            ASSERT_NE(next, bars.end()) << c.text;
            EXPECT_GE(*next - to, 0.25 * kDigit - 1) << c.text;
        }
        // No arc ends in the clear room of a bar line.
        for (const QString& arc : arcs) {
            for (double bar : bars)
                EXPECT_GE(std::abs(field(arc, 5) - bar), 0.25 * kDigit - 1) << c.text;
        }
    }
}

TEST(Engraving, OctaveDotsNeverTouchTheUnderlines)
{
    for (int size : { 6, 8, 10, 12, 16, 20, 28 }) {
        for (const char* text : { "z*1", "x*1", "c*1", "z(1", "x(1", "c(1" }) {
            Record r = noteRecord(QString::fromLatin1(text));
            r.fs = size;
            const Drawn d = renderToDrawList(r);
            double lowestLine = -1;
            for (const QString& l : d.lines("DL")) {
                if (field(l, 2) == field(l, 4))
                    lowestLine = std::max(lowestLine, field(l, 2));
            }
            const QStringList dots = d.lines("FE");
            ASSERT_FALSE(dots.isEmpty()) << size << text;
            ASSERT_GE(lowestLine, 0) << size << text;
            // The dot's top, in pixels, lies at least a pixel below the line's y: the line's
            // band is above its y.
            for (const QString& dot : dots)
                EXPECT_GE(field(dot, 2) * kTpp, lowestLine + kTpp - 0.5) << "size " << size << " " << text;
        }
    }
}

TEST(Engraving, ScoresAndFirstEndingsCloseWithTheirBarLines)
{
    struct Case {
        const char* text;
        const char* labels;
        bool endsScore;
        const char* bars;
    } cases[] = {
        { "1 2 /3 4 /", "", true, "/\"" },
        { "1 2 /3 4 /", "", false, "//" },
        { "1 2 /3 4 ]", "", true, "/]" }, // written otherwise: kept
        { "1 2 /3 4 {", "", true, "/{" },
        { "1 2 /3 4", "", true, "/" }, // no closing bar line: none added
        { "1 2 /r3 4 y/r5 6 y/", "1.;2.", true, "/]\"" },
        { "1 2 /r3 4 y/r5 6 y/", "1.;2.", false, "/]/" },
        { "1 2 /r3 4 y/", "1.", false, "/]" }, // the second ending on the next line
        { "1 2 /r3 4 y/", "2.", false, "//" },
        { "1 2 /r3 4 y]r5 6 y/", "1.;2.", false, "/]/" },
        { "1 2 /3 4 /\r\n5 6 /7 1 /", "", true, "/\"/\"" }, // every voice
    };
    for (const Case& c : cases) {
        const QStringList labels = QString::fromLatin1(c.labels).split(u';', Qt::SkipEmptyParts);
        EXPECT_EQ(barsOf(QString::fromLatin1(c.text), labels, c.endsScore), QString::fromLatin1(c.bars))
            << c.text;
    }
    // Drawn: the final bar's thick stroke at the end of the score only.
    LineEnv last;
    last.endsScore = true;
    EXPECT_EQ(renderToDrawList(noteRecord("1 2 /3 4 /"), last).lines("FR").size(), 1);
    EXPECT_EQ(renderToDrawList(noteRecord("1 2 /3 4 /")).lines("FR").size(), 0);
}

TEST(Engraving, StaffVoicesOpenWithClefAndKeySignature)
{
    struct Case {
        const char* text;
        const char* clefs; // exp item 9
        int key;
        const char* clef; // staff-font glyph expected
        int sharps, flats;
    } cases[] = {
        { "1 2 3 4 /", "", 0, "G", 0, 0 },
        { "1 2 3 4 /", "bass", 0, "F", 0, 0 },
        { "1 2 3 4 /", "alto", 0, "K", 0, 0 },
        { "1 2 3 4 /", "tenor", 0, "K", 0, 0 },
        { "1 2 3 4 /", "treble8", 0, "g", 0, 0 },
        { "(1 (5 *1 *5 /(3 (6 *2 *4 /", "", 0, "F", 0, 0 }, // a low voice takes the bass clef
        { "1 2 3 4 /", "", 3, "G", 2, 0 }, // D major
        { "1 2 3 4 /", "", 7, "G", 0, 1 }, // F major
        { "1 2 3 4 /", "bass", 15, "F", 0, 2 }, // B flat major
        { "1 2 3 4 /", "", 4, "G", 0, 3 }, // "#D" is written as E flat
    };
    for (const Case& c : cases) {
        const QString exp = QStringLiteral("0,,1,,,,,,WuXianPu|,") + QString::fromLatin1(c.clefs) + u'|';
        LineEnv env;
        env.key = c.key;
        const Drawn d = renderToDrawList(noteRecord(QString::fromLatin1(c.text), exp), env);
        ASSERT_TRUE(d.result.ok) << c.text;
        const QStringList glyphs = glyphsIn(d, QStringLiteral("LFWX"));
        ASSERT_FALSE(glyphs.isEmpty()) << c.text;
        EXPECT_EQ(glyphs.front(), QString::fromLatin1(c.clef)) << c.text << " " << c.clefs;
        // The signature follows the clef, before any note.
        EXPECT_EQ(glyphs.mid(1, c.sharps).count(QStringLiteral("!")), c.sharps) << c.text << " key " << c.key;
        EXPECT_EQ(glyphs.mid(1, c.flats).count(QStringLiteral("\"")), c.flats) << c.text << " key " << c.key;
        // The first note stands right of the clef and signature.
        const QStringList texts = d.lines("DT");
        const double clefX = field(texts.front(), 2);
        EXPECT_GT(d.result.voices.at(0).notes.front().x, clefX + 2 * kDigit) << c.text;
    }
    // The tenor clef stands a staff space higher than the alto clef.
    auto clefY = [](const char* clef) {
        const QString exp = QStringLiteral("0,,1,,,,,,WuXianPu|,") + QString::fromLatin1(clef) + u'|';
        const Drawn d = renderToDrawList(noteRecord("1 2 3 4 /", exp));
        return field(d.lines("DT").front(), 3);
    };
    EXPECT_NEAR(clefY("alto") - clefY("tenor"), 0.24 * metricA(16) * kTpp, 1);
}

TEST(Engraving, NotesOfAKeyStandOnTheirOwnLettersWithinTwoLedgerLines)
{
    // The tonic of each key lies where its letter lies on the treble staff (C4 is step 1).
    struct Case {
        int key;
        int tonicStep;
    } cases[] = { { 0, 1 }, { 3, 2 }, { 7, 4 }, { 10, 5 }, { 15, 7 }, { 16, 7 } };
    for (const Case& c : cases)
        EXPECT_EQ(1 + staffKeyOf(c.key).tonicLetter + clefOffset(Clef::Treble), c.tonicStep) << c.key;

    // Voices that lie low read on the bass staff, high and middle ones on the treble staff.
    struct Voice {
        const char* text;
        Clef clef;
    } voices[] = {
        { "1 2 3 4 5 6 7 81", Clef::Treble },
        { "(5 (6 (7 *1 *2 *3", Clef::Bass },
        { "*5 *6 *7 1 2 3", Clef::Treble },
        { "(1 (3 (5 *1", Clef::Bass },
    };
    for (const Voice& v : voices) {
        const CellGrid grid = walkNoteText(QString::fromLatin1(v.text));
        EXPECT_EQ(automaticClef(grid.voices.at(0), staffKeyOf(0)), v.clef) << v.text;
    }

    // A degree raised or lowered shows what the note is against the signature.
    struct Acc {
        int key;
        int letter;
        char written, shown;
    } accs[] = {
        { 0, 3, '!', '!' }, // #4 in C: F sharp
        { 7, 6, '!', '#' }, // #4 in F: B natural
        { 3, 3, '"', '#' }, // b3 in D: F natural
        { 3, 3, '#', '!' }, // a natural 3 in D: back to F sharp
        { 0, 6, '"', '"' },
    };
    for (const Acc& a : accs)
        EXPECT_EQ(accidentalInKey(staffKeyOf(a.key), a.letter, QChar(a.written)), QChar(a.shown)) << a.key;
}

TEST(Engraving, BarNumbersStandClearOfEndingBrackets)
{
    DocSettings show;
    show.showsBarCount = true;
    const Drawn d = renderToDrawList(noteRecord("1 2 /3 4 /r5 6 y/r7 1 y\"", "0,,1,1.;2."), {}, show);
    const QStringList numbers = d.lines("DBN");
    ASSERT_EQ(numbers.size(), 3);
    const double top = d.result.voices.at(0).top;
    // The brackets' lines: horizontal lines in the upper part of the voice.
    double bracketLine = 1e9;
    for (const QString& l : d.lines("DL")) {
        if (field(l, 2) == field(l, 4) && field(l, 2) < top + 200)
            bracketLine = std::min(bracketLine, field(l, 2));
    }
    ASSERT_LT(bracketLine, 1e9);
    EXPECT_EQ(field(numbers[0], 2), top); // bar 2 has no bracket over it
    for (int i : { 1, 2 }) {
        // A number at a bracket's start or inside it ends above the bracket's line.
        EXPECT_LT(field(numbers[i], 2), top) << i;
        EXPECT_LE(field(numbers[i], 2) + 15 * 12, bracketLine) << i;
    }
}

TEST(Engraving, RotatedVoiceTitlesTurnWithTheirVoice)
{
    const QString title = QStringLiteral("S\\\\10\\TTShow\\0\\0");
    for (const char* kind : { "ShuJianPu", "" }) {
        const Drawn d = renderToDrawList(
            noteRecord("1 2 3 4 /", QStringLiteral("0,,1,,,,") + title + QStringLiteral("|,,") + kind + u'|'));
        bool found = false;
        for (const QString& l : d.lines("DT")) {
            const QStringList f = l.split("<p>");
            if (f.value(1) != QLatin1String("S"))
                continue;
            found = true;
            EXPECT_EQ(f.value(10), QString::fromLatin1(*kind ? "1" : "0")) << kind;
        }
        EXPECT_TRUE(found) << kind;
    }
}

TEST(Engraving, BarsOfTheWrongLengthAreFound)
{
    struct Case {
        const char* text;
        ScoreEnds ends;
        std::vector<double> beats; // of the marked bars, in order
    } cases[] = {
        { "1 2 3 4 /5 6 7 81 /", {}, {} },
        { "1 2 3 4 /5 6 7 /", {}, { 3 } },
        { "1 2 3 4 /5 6 7 81 82 /", {}, { 5 } },
        { "z5 /1 2 3 4 /", {}, { 0.5 } }, // a pick-up not at the score's start
        { "z5 /1 2 3 4 /", { true, false }, {} }, // the score's pick-up
        { "1 2 3 4 /5 6 7 z81 /", { false, true }, {} }, // and its partner at the end
        { "1 2 3 4 5 /1 2 3 4 /", { true, false }, { 5 } }, // too long is never a pick-up
        { "1 2 3 4 /5 6", {}, {} }, // a bar running into the next line is not judged
        { "1 2 3 4 /1 2 3 4 /\r\n1 2 3 /1 2 3 4 /", {}, { 3 } },
    };
    for (const Case& c : cases) {
        const std::vector<BarLength> bars
            = wrongLengthBars(walkNoteText(QString::fromLatin1(c.text)), 4, 4, c.ends);
        std::vector<double> beats;
        for (const BarLength& b : bars)
            beats.push_back(b.beats);
        EXPECT_EQ(beats, c.beats) << c.text;
    }
    // Eighths in 6/8.
    EXPECT_TRUE(wrongLengthBars(walkNoteText("1 z2 3 z4 /"), 6, 8, {}).empty());
    EXPECT_EQ(beatsText(3.5), QStringLiteral("3.5"));
    EXPECT_EQ(beatsText(4), QStringLiteral("4"));
}
