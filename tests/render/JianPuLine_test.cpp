#include "JianPuLine_fixture.h"

#include "render/DrawContext.h"
#include "render/FontMetricTables.h"
#include "render/Primitives.h"
#include "render/RowNumbers.h"

#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace tunola;
using namespace tunola::testing;

namespace {

// Horizontal DL segments grouped by their y, merged into connected runs (touching or overlapping
// within a twip). An underline run drawn as one beam is one run.
std::map<double, std::vector<std::pair<double, double>>> horizontalRuns(const Drawn& d)
{
    std::map<double, std::vector<std::pair<double, double>>> segs;
    for (const QString& l : d.lines("DL")) {
        if (field(l, 2) != field(l, 4) || field(l, 1) == field(l, 3))
            continue;
        segs[field(l, 2)].push_back(
            { std::min(field(l, 1), field(l, 3)), std::max(field(l, 1), field(l, 3)) });
    }
    std::map<double, std::vector<std::pair<double, double>>> runs;
    for (auto& [y, list] : segs) {
        std::sort(list.begin(), list.end());
        for (auto& s : list) {
            auto& r = runs[y];
            if (!r.empty() && s.first <= r.back().second + 1)
                r.back().second = std::max(r.back().second, s.second);
            else
                r.push_back(s);
        }
    }
    return runs;
}

QStringList texts(const Drawn& d)
{
    QStringList out;
    for (const QString& l : d.lines("DT"))
        out << l.split("<p>").value(1);
    return out;
}

} // namespace

TEST(JianPuLine, FourEighthsShareOneBeamAndASpaceBreaksIt)
{
    auto joined = horizontalRuns(renderToDrawList(noteRecord("z1z2z3z4")));
    ASSERT_EQ(joined.size(), 1u); // one underline level
    EXPECT_EQ(joined.begin()->second.size(), 1u);

    auto broken = horizontalRuns(renderToDrawList(noteRecord("z1z2 z3z4")));
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken.begin()->second.size(), 2u);

    // A bar line ends the run too.
    auto barred = horizontalRuns(renderToDrawList(noteRecord("z1z2/z3z4")));
    EXPECT_EQ(barred.begin()->second.size(), 2u);
}

TEST(JianPuLine, EighthAndSixteenthJoinAtOneLine)
{
    Drawn d = renderToDrawList(noteRecord("z1x2"));
    auto runs = horizontalRuns(d);
    ASSERT_EQ(runs.size(), 2u);
    const auto& first = runs.begin()->second;
    const auto& second = std::next(runs.begin())->second;
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // The second line lies under the sixteenth only.
    const double sixteenth = d.result.voices[0].notes[1].x;
    EXPECT_GE(second[0].first, sixteenth);
    EXPECT_LT(first[0].first, sixteenth);
    // The underlines hang below the digits.
    const double digitBottom = 1440 + metricB(16) * 15;
    EXPECT_GE(runs.begin()->first, digitBottom);
}

TEST(JianPuLine, NotesOfAllVoicesAtOneSlotLineUp)
{
    Drawn d = renderToDrawList(noteRecord("1 2 3 4\r\nz1z2z3z4z5z6z7z1"));
    ASSERT_TRUE(d.result.ok);
    ASSERT_EQ(d.result.voices.size(), 2u);
    const auto& upper = d.result.voices[0].notes;
    const auto& lower = d.result.voices[1].notes;
    ASSERT_EQ(upper.size(), 4u);
    ASSERT_EQ(lower.size(), 8u);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(upper[i].x, lower[2 * i].x) << i;
    EXPECT_GT(d.result.voices[1].top, d.result.voices[0].top);
    EXPECT_GT(d.result.bottom, d.result.voices[1].top);
    // Evenly spaced: equal durations, equal distances.
    const double step = upper[1].x - upper[0].x;
    EXPECT_NEAR(upper[2].x - upper[1].x, step, 1);
    EXPECT_NEAR(upper[3].x - upper[2].x, step, 1);
}

TEST(JianPuLine, EqualBarsGetEqualWidths)
{
    Record r = noteRecord("1 /z1z2z3z4z5z6z7z1 /1 2 3 4 \"", "1,");
    Drawn d = renderToDrawList(r);
    ASSERT_TRUE(d.result.ok);
    const std::vector<double>& x = d.result.slotX;
    ASSERT_GE(x.size(), 480u);
    const double first = x[80] - x[0];
    const double second = x[400] - x[80];
    const double third = x[720] - x[400];
    EXPECT_NEAR(first, second, 1);
    EXPECT_NEAR(second, third, 1);

    // Without the option the one-note bar is the narrow one.
    d = renderToDrawList(noteRecord("1 /z1z2z3z4z5z6z7z1 /1 2 3 4 \""));
    EXPECT_LT(d.result.slotX[80] - d.result.slotX[0], (d.result.slotX[400] - d.result.slotX[80]) / 2);
}

TEST(JianPuLine, SlurAcrossTwoRecords)
{
    // The slur opens on the first line and closes on the next; flat halves by default.
    Drawn first = renderToDrawList(noteRecord("1 2 Z3 4 /5 6 7 1 /"));
    QStringList opening = first.lines("FNLL");
    ASSERT_EQ(opening.size(), 1);
    EXPECT_EQ(field(opening[0], 4), 2); // opening part
    const double third = first.result.voices[0].notes[2].x;
    EXPECT_NEAR(field(opening[0], 1), third + 0.05 * 135 + 135 / 2.0, 150);
    // It runs to the last bar line of the line, not beyond.
    const std::vector<double>& slots = first.result.slotX;
    EXPECT_NEAR(field(opening[0], 3), slots.back(), 60);
    EXPECT_GT(field(opening[0], 3), first.result.voices[0].notes.back().x);

    Drawn second = renderToDrawList(noteRecord("X1 V2 3 4 /"));
    QStringList closing = second.lines("FNLL");
    ASSERT_EQ(closing.size(), 1);
    EXPECT_EQ(field(closing[0], 4), 3); // closing part
    EXPECT_LT(field(closing[0], 1), second.result.voices[0].notes[0].x + 135);
    EXPECT_GT(field(closing[0], 3), second.result.voices[0].notes[1].x);

    // A line without bar lines runs the opening part to the record's right edge; with "Half2Flat"
    // off both halves are arcs.
    DocSettings arcs;
    arcs.half2Flat = false;
    arcs.arc2Flat = false;
    Record open = noteRecord("1 Z2 3 4");
    Drawn noBar = renderToDrawList(open, {}, arcs);
    QStringList curve = noBar.lines("DB");
    ASSERT_EQ(curve.size(), 1);
    EXPECT_NEAR(field(curve[0], 5), open.w, 200); // end point x
    EXPECT_TRUE(noBar.lines("FNLL").isEmpty());
}

TEST(JianPuLine, TupletNumberAndSlurHeights)
{
    Drawn d = renderToDrawList(noteRecord("Tz1z2Vz3 Z4 V5 Q6 R7"));
    QStringList numbers;
    for (const QString& t : texts(d)) {
        if (t == "3")
            numbers << t;
    }
    EXPECT_EQ(numbers.size(), 2); // the digit 3 and the tuplet number 3
    EXPECT_FALSE(d.lines("FNLL").isEmpty()); // the tuplet bracket

    // "e" hides numbered brackets.
    Drawn hidden = renderToDrawList(noteRecord("e Tz1z2Vz3 4"));
    EXPECT_TRUE(hidden.lines("FNLL").isEmpty());
}

TEST(JianPuLine, OctaveDots)
{
    Drawn above = renderToDrawList(noteRecord("81"));
    QStringList dots = above.lines("FE");
    ASSERT_EQ(dots.size(), 1);
    const double topPx = 1440 / 15.0;
    EXPECT_LT(field(dots[0], 2), topPx + metricA(16)); // above the digit's top

    Drawn below = renderToDrawList(noteRecord("v1"));
    dots = below.lines("FE");
    ASSERT_EQ(dots.size(), 1);
    auto runs = horizontalRuns(below);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_GT(field(dots[0], 2), runs.begin()->first / 15.0); // under the underline
    // Centred on the note.
    const NotePosition& n = below.result.voices[0].notes[0];
    const double centre = field(dots[0], 1) + field(dots[0], 3) / 2;
    EXPECT_NEAR(centre, (n.x + 135 / 2.0) / 15.0, 0.6);

    EXPECT_EQ(renderToDrawList(noteRecord("(1 92")).lines("FE").size(), 4);
}

TEST(JianPuLine, BarNumbersOncePerBar)
{
    DocSettings show;
    show.showsBarCount = true;
    Drawn d = renderToDrawList(noteRecord("1 2 /3 4 /5 6 \"\r\n1 2 /3 4 /5 6 \""), {}, show);
    QStringList numbers = d.lines("DBN");
    ASSERT_EQ(numbers.size(), 2);
    EXPECT_EQ(field(numbers[0], 3), 1);
    EXPECT_EQ(field(numbers[1], 3), 2);
    EXPECT_EQ(field(numbers[0], 2), 1440); // at the record's top

    EXPECT_TRUE(renderToDrawList(noteRecord("1 2 /3 4 /", "0,0"), {}, show).lines("DBN").isEmpty());
    EXPECT_TRUE(renderToDrawList(noteRecord("1 2 3 4"), {}, show).lines("DBN").isEmpty());
}

TEST(JianPuLine, BarLineShapes)
{
    struct Case {
        const char* text;
        int lines, rects, dots;
    } cases[] = {
        { "1 /2", 1, 0, 0 },
        { "1 {2", 2, 0, 0 },
        { "1 \"", 1, 1, 0 },
        { "1 [2", 1, 1, 2 },
        { "1 ]2", 1, 1, 2 },
        { "1 ?2", 2, 1, 4 },
        { "1 \xC2\xA1"
          "2",
            1, 1, 3 },
        { "1 \xC2\xA4"
          "2",
            1, 1, 4 },
        { "1 \xE2\x82\xAC"
          "2",
            0, 0, 0 },
    };
    for (const Case& c : cases) {
        Drawn d = renderToDrawList(noteRecord(QString::fromUtf8(c.text)));
        int vertical = 0;
        for (const QString& l : d.lines("DL"))
            vertical += field(l, 1) == field(l, 3);
        EXPECT_EQ(vertical, c.lines) << c.text;
        EXPECT_EQ(d.lines("FR").size(), c.rects) << c.text;
        EXPECT_EQ(d.lines("FE").size(), c.dots) << c.text;
    }
}

TEST(JianPuLine, ChordNotesStackAtOneX)
{
    Drawn d = renderToDrawList(noteRecord("q135w 2"));
    QStringList chord = d.lines("DT").mid(0, 3);
    ASSERT_EQ(chord.size(), 3);
    EXPECT_EQ(field(chord[0], 2), field(chord[1], 2));
    EXPECT_EQ(field(chord[1], 2), field(chord[2], 2));
    EXPECT_GT(field(chord[0], 3), field(chord[1], 3)); // first note lowest
    EXPECT_GT(field(chord[1], 3), field(chord[2], 3));
    EXPECT_EQ(field(chord[0], 5), 0.5); // half height by default
}

TEST(JianPuLine, LongSyllableWidensOnlyItsNote)
{
    DocSettings words;
    words.wordAutoWidth = true;
    Record line = noteRecord("z1z2z3z4 z5z6z7z1", "", 1440 + 4000);
    Record lyric;
    lyric.bh = 7;
    lyric.t = LayerWord;
    lyric.x = 1440;
    lyric.y = 2200;
    lyric.fn = "DejaVu Sans";
    lyric.fs = 12;
    lyric.datap = "a b Extraordinarily c d e f g";
    LineEnv env;
    env.following = { &lyric };
    Drawn d = renderToDrawList(line, env, words);
    ASSERT_EQ(d.result.lyricRecords, std::vector<int> { 7 });
    const auto& n = d.result.voices[0].notes;
    ASSERT_EQ(n.size(), 8u);
    const double plain = n[6].x - n[5].x;
    EXPECT_GT(n[2].x - n[1].x, plain * 1.5); // room before the long syllable
    EXPECT_GT(n[3].x - n[2].x, plain * 1.5); // and after it
    EXPECT_NEAR(n[7].x - n[6].x, plain, 2);
    EXPECT_NEAR(n[1].x - n[0].x, plain, 2);
}

TEST(JianPuLine, ErrorEndsTheRecordAndKeepsWhatCameBefore)
{
    Drawn d = renderToDrawList(noteRecord("1 2 T"));
    EXPECT_FALSE(d.result.ok);
    QStringList t = texts(d);
    EXPECT_TRUE(t.contains("1"));
    EXPECT_TRUE(t.contains("2"));
}

TEST(JianPuLine, HiddenNotesKeepTheirPlace)
{
    Drawn shown = renderToDrawList(noteRecord("1 2 3 4"));
    Drawn hidden = renderToDrawList(noteRecord("1 \\2 3 P4"));
    EXPECT_EQ(texts(hidden), QStringList({ "1", "4" }));
    ASSERT_EQ(hidden.result.voices[0].notes.size(), 4u);
    EXPECT_EQ(hidden.result.voices[0].notes[3].x, shown.result.voices[0].notes[3].x);
}

TEST(JianPuLine, BottomEdgeAndVoiceBands)
{
    Record r = noteRecord("1 2\r\n3 4", ",,,,16|20,5|0");
    Drawn d = renderToDrawList(r);
    ASSERT_EQ(d.result.voices.size(), 2u);
    const VoicePlacement& a = d.result.voices[0];
    const VoicePlacement& b = d.result.voices[1];
    EXPECT_EQ(a.top, r.y);
    EXPECT_EQ(b.top, a.bandEnd);
    EXPECT_GT(b.top - a.top, 5 * 15); // text height plus 5 pixels of extra space
    EXPECT_GT(d.result.bottom, b.top);
    // Two voices leave room for the bracket at the left.
    EXPECT_NEAR(d.result.slotX[0], r.x + 130, 0.01);
}

TEST(JianPuLine, SlotPositionsWithoutDrawing)
{
    ensureNotationFonts();
    Record r = noteRecord("1 2 /z3z4 5 \"");
    Drawn d = renderToDrawList(r);
    DrawContext dc;
    EXPECT_EQ(lineSlotX(dc, r), d.result.slotX);
    ASSERT_EQ(d.result.slotX.size(), 321u); // slots 0..320, the line end
    EXPECT_EQ(d.result.slotX[0], r.x);
    EXPECT_TRUE(std::is_sorted(d.result.slotX.begin(), d.result.slotX.end()));
}

TEST(JianPuLine, LineTitleStandsInTheLeftMargin)
{
    Record r = noteRecord("1 2\r\n3 4", ",,,,,,Voice %RN%\\DejaVu Sans\\10\\TTShow|Hidden\\\\\\no");
    Drawn d = renderToDrawList(r);
    QStringList titles;
    for (const QString& l : d.lines("DT")) {
        if (l.split("<p>").value(1).startsWith("Voice"))
            titles << l;
    }
    ASSERT_EQ(titles.size(), 1); // the second title is not marked "TTShow"
    EXPECT_EQ(titles[0].split("<p>").value(1), "Voice 1");
    EXPECT_LT(field(titles[0], 2), r.x);
}

TEST(JianPuLine, JoinedBarLinesBridgeTheVoices)
{
    DocSettings joined;
    joined.barLineOne = -1;
    auto verticals = [](const Drawn& d) {
        int n = 0;
        for (const QString& l : d.lines("DL"))
            n += field(l, 1) == field(l, 3);
        return n;
    };
    // Four bar lines and the thin line of the voice bracket; joining adds one bridge per bar.
    const QString text = "1 2 /3 4 /\r\n5 6 /7 1 /";
    EXPECT_EQ(verticals(renderToDrawList(noteRecord(text))), 5);
    EXPECT_EQ(verticals(renderToDrawList(noteRecord(text), {}, joined)), 7);
    // A voice whose bar-line option is "1" stays apart.
    EXPECT_EQ(verticals(renderToDrawList(noteRecord(text, ",,,,,,,|1"), {}, joined)), 5);
}

namespace {

// The text of a draw-list line (field 1).
QString textOf(const QString& line) { return line.split("<p>").value(1); }

// The DT lines drawing `text` at font size `size`.
QStringList textLines(const Drawn& d, const QString& text, double size)
{
    QStringList out;
    for (const QString& l : d.lines("DT")) {
        if (textOf(l) == text && field(l, 7) == size)
            out << l;
    }
    return out;
}

} // namespace

TEST(JianPuLine, SmallNoteGroupsKeepTheirGapToTheMainNote)
{
    ensureNotationFonts();
    DrawContext dc;
    const double u = metricC(16) * 15;
    const int small = 11; // two thirds of 16
    struct Case {
        const char16_t* text;
        const char16_t* smallNote;
        bool before;
    } cases[] = {
        { u"!3@2", u"3", true },
        { u"!z3@2", u"3", true }, // an underlined small note
        { u"1 !3@<2", u"3", true }, // with the main note's accidental between them
        { u"2#1$", u"1", false },
        { u"2#x1x7$ 3", u"1", false },
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const Drawn d = renderToDrawList(noteRecord(text));
        const QStringList lines = textLines(d, QString::fromUtf16(c.smallNote), small);
        ASSERT_EQ(lines.size(), 1) << text.toStdString();
        const double smallX = field(lines[0], 2);
        const QString mainNote = QStringLiteral("2");
        const QStringList main = textLines(d, mainNote, 16);
        ASSERT_FALSE(main.isEmpty()) << text.toStdString();
        const double mainX = field(main[0], 2);
        if (c.before) {
            // The group's last small note ends 0.3 digit before the main note (or its accidental).
            const double end
                = smallX + MeasureTextWidth(dc, "LFMFont", small, QString::fromUtf16(c.smallNote));
            const double accidental = text.contains(u'<') ? MeasureTextWidth(dc, "LFMFont", 16, "<") : 0;
            EXPECT_NEAR(mainX - accidental - end, 0.3 * u, 1.0) << text.toStdString();
        } else {
            // The group starts half a digit after the main note's glyph.
            const double noteEnd = mainX + MeasureTextWidth(dc, "LFMFont", 16, mainNote);
            EXPECT_NEAR(smallX - noteEnd, 0.5 * u, 1.0) << text.toStdString();
        }
    }
    // The gap is reserved room: a bar line before a group stays clear of it, and a group after a
    // note keeps off the next note.
    const Drawn barred = renderToDrawList(noteRecord("1 /!3@2"));
    double barRight = 0;
    for (const QString& l : barred.lines("DL")) {
        if (field(l, 1) == field(l, 3))
            barRight = std::max(barRight, field(l, 1) + 15);
    }
    ASSERT_GT(barRight, 0);
    EXPECT_LT(barRight, field(textLines(barred, "3", small).value(0), 2));
    const Drawn crowded = renderToDrawList(noteRecord("2#x1x7$3"));
    const double sevenEnd
        = field(textLines(crowded, "7", small).value(0), 2) + MeasureTextWidth(dc, "LFMFont", small, "7");
    EXPECT_LE(sevenEnd, field(textLines(crowded, "3", 16).value(0), 2));
}

// Octave dots are filled circles, or with "PPType" off the dot glyph "%" of the note font, for
// single notes, chord notes and small notes alike, and in the same places.
TEST(JianPuLine, OctaveDotsInBothFormsOnNotesChordsAndSmallNotes)
{
    struct Case {
        const char16_t* text;
        int dots;
    } cases[] = {
        { u"81 (2", 3 },
        { u"q8135w", 1 }, // on the chord's lowest note
        { u"q*1(35w", 3 },
        { u"qz*5α1wqz35w", 1 },
        { u"!8z3@2", 1 }, // a small note
        { u"2#x1x*7$", 1 },
    };
    // Chords squeezed to half height, and chords at full height in font size 12.
    for (const Case& c : cases)
        for (double chordSetting : { 0.5, 11.2 }) {
            const QString text = QString::fromUtf16(c.text);
            DocSettings circles, glyphs;
            circles.ppType = 1;
            glyphs.ppType = 0;
            circles.chordSetting = glyphs.chordSetting = chordSetting;
            const Drawn round = renderToDrawList(noteRecord(text), {}, circles);
            const Drawn drawn = renderToDrawList(noteRecord(text), {}, glyphs);
            const QStringList filled = round.lines("FE");
            QStringList percent;
            for (const QString& l : drawn.lines("DT")) {
                if (textOf(l) == "%")
                    percent << l;
            }
            EXPECT_EQ(filled.size(), c.dots) << text.toStdString();
            EXPECT_TRUE(drawn.lines("FE").isEmpty()) << text.toStdString();
            ASSERT_EQ(percent.size(), c.dots) << text.toStdString();
            EXPECT_TRUE(textLines(round, "%", 16).isEmpty()) << text.toStdString();
            // The glyph's dot lies 1.5 A of its size below its text box top: drawn there, it covers
            // the circle.
            for (int i = 0; i < c.dots; ++i) {
                const double size = field(percent[i], 7);
                EXPECT_NEAR(field(percent[i], 2), field(filled[i], 1) * 15, 0.5) << text.toStdString();
                EXPECT_NEAR(field(percent[i], 3), (field(filled[i], 2) - 1.5 * metricA(int(size))) * 15, 0.5)
                    << text.toStdString();
            }
        }
}

// A voice shown with rotated glyphs keeps the layout of a numbered voice; every glyph of the notation
// is turned about the middle of its own ink, while lines, dots and the small notes' connecting sign
// keep the line's direction.
TEST(JianPuLine, RotatedGlyphVoiceTurnsEveryGlyphInPlace)
{
    ensureNotationFonts();
    DrawContext dc;
    const QString text = QString::fromUtf16(u"<4 z5;z6 \u00C0f\u00C11 !3@2 q13w 2#1$ `5 /\u250C/");
    const Drawn upright = renderToDrawList(noteRecord(text));
    const Drawn turned = renderToDrawList(noteRecord(text, "0,,,,,,,,ShuJianPu"));
    EXPECT_EQ(turned.lines("DL"), upright.lines("DL"));
    EXPECT_EQ(turned.lines("FE"), upright.lines("FE"));
    const QStringList a = upright.lines("DT"), b = turned.lines("DT");
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GE(a.size(), 14);
    for (int i = 0; i < a.size(); ++i) {
        const QStringList fa = a[i].split("<p>"), fb = b[i].split("<p>");
        EXPECT_EQ(fa.mid(0, 10), fb.mid(0, 10)) << b[i].toStdString(); // same text, place, font
        EXPECT_EQ(field(a[i], 10), 0);
        if (fb.value(6) == "LFSS2") {
            EXPECT_EQ(field(b[i], 10), 0) << "the connecting sign runs along the line";
            continue;
        }
        EXPECT_EQ(field(b[i], 10), 1) << b[i].toStdString();
        // The turning point lies within the glyph's text box (relative to the record centre, which
        // is the origin here); some glyphs (the dot ";") reach a little past their advance.
        const double size = field(b[i], 7), sy = field(b[i], 5);
        const QSizeF box = measureTextPixels(dc, fb.value(1), fb.value(6), size);
        const double left = field(b[i], 2) / 15 - 0.38 * metricC(int(size));
        EXPECT_GT(field(b[i], 11), left) << b[i].toStdString();
        EXPECT_LT(field(b[i], 11), left + box.width() + metricC(int(size)) / 2) << b[i].toStdString();
        EXPECT_GT(field(b[i], 12), field(b[i], 3) / 15) << b[i].toStdString();
        EXPECT_LT(field(b[i], 12), field(b[i], 3) / 15 + box.height() * sy) << b[i].toStdString();
    }
    // A digit turns about the middle of its ink, between the tables' top and bottom.
    const QStringList four = textLines(turned, "4", 16);
    ASSERT_EQ(four.size(), 1);
    EXPECT_NEAR(field(four[0], 12), 1440 / 15.0 + (metricA(16) + metricB(16)) / 2, 2.0);
    EXPECT_NEAR(field(four[0], 11), field(four[0], 2) / 15 + metricC(16) / 2, 1.0);
}

// Row numbers are drawn by the page renderer beside the voices, at the tops the line renderer uses.
TEST(JianPuLine, VoiceTopsAreThoseOfTheLaidOutVoices)
{
    ensureNotationFonts();
    DrawContext dc;
    const Record rec = noteRecord("1 2\r\n3 4\r\nq13w\r\n5", "0,,,,16|24|12,5|0|10|3");
    const Drawn d = renderToDrawList(rec);
    const std::vector<double> tops = voiceTops(dc, rec);
    ASSERT_EQ(tops.size(), d.result.voices.size());
    for (size_t v = 0; v < tops.size(); ++v)
        EXPECT_DOUBLE_EQ(tops[v], d.result.voices[v].top) << v;
}
