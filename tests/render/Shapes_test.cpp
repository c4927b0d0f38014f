/*
 * Checks composite shapes by what they record rather than by pixels. recordLines wraps a drawing
 * call in startRecording and stopRecording and splits the result into draw-list lines. opcodes
 * keeps field 0 of each line, and texts keeps field 1 of each "DT" line. The tests compare the
 * opcode sequences, texts and numeric fields, with fields separated by "<p>", for section lines,
 * flat slurs and slur arcs.
 */
#include "DrawTestSupport.h"
#include "render/Primitives.h"
#include "render/Shapes.h"

#include <QRegularExpression>

using namespace tunola;
using tunola::test::Page;

namespace {

// Records what a composite shape draws; returns its draw-list lines.
QStringList recordLines(DrawContext& dc, const std::function<void(DrawContext&)>& draw)
{
    dc.startRecording();
    draw(dc);
    // The recording ends each line with CRLF, and SkipEmptyParts drops the empty piece left after
    // the last one.
    return dc.stopRecording().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QStringList opcodes(const QStringList& lines)
{
    QStringList ops;
    for (const QString& l : lines)
        ops.append(l.section(QStringLiteral("<p>"), 0, 0));
    return ops;
}

QStringList texts(const QStringList& lines)
{
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(QLatin1String("DT<p>")))
            out.append(l.section(QStringLiteral("<p>"), 1, 1));
    return out;
}

} // namespace

TEST(DrawSectionLine, LabelRestoresCommaAndSemicolon)
{
    DrawContext dc;
    const auto lines = recordLines(dc, [](DrawContext& dc) {
        DrawSectionLine(
            dc, 300, 1500, 4500, 300, 1, QStringLiteral("1.<&dh>2<&fh>3 x<|>1<|>1<|>0<|>0<|>0<|>0<|><|>9"));
    });
    // The label's encoded separators come back as a comma and a semicolon in the drawn text.
    EXPECT_EQ(texts(lines), QStringList { QStringLiteral("1.,2;3 x") });
    // Left hook, short piece, the line after the label, right hook.
    EXPECT_EQ(opcodes(lines), (QStringList { "DL", "DL", "DL", "DL", "DT" }));
    const QString dt = lines.last();
    // The font field of the spec is empty, so the label falls back to the context's interface
    // font. Field 7 carries the size "9" given last in the spec.
    EXPECT_EQ(dt.section(QStringLiteral("<p>"), 6, 6), dc.interfaceFont) << "default label font";
    EXPECT_EQ(dt.section(QStringLiteral("<p>"), 7, 7), QStringLiteral("9"));
    EXPECT_EQ(dt.section(QStringLiteral("<p>"), 8, 8), QStringLiteral("2")) << "italic label";
    EXPECT_EQ(dc.fontStyle, 0) << "the caller's style is given back";
}

TEST(DrawSectionLine, KindsAndVariants)
{
    // In this table, variant "3" draws no label while "other" and "2" draw one. Kind 2 loses one
    // line against kind 1, and kind 4 draws its text before its lines.
    struct Case {
        int kind;
        const char* variant;
        QStringList ops;
    } const cases[] = {
        { 1, "3", { "DL", "DL" } },
        { 2, "3", { "DL" } }, // open end: no right hook
        { 1, "other", { "DL", "DL", "DL", "DT" } },
        { 2, "other", { "DL", "DL", "DT" } },
        { 1, "2", { "DL", "DL", "DL", "DL", "DT" } },
        { 3, "", { "DL", "DL" } },
        { 4, "", { "DT", "DL", "DL", "DL", "DL" } },
    };
    for (const Case& c : cases) {
        DrawContext dc;
        const auto lines = recordLines(dc, [&](DrawContext& dc) {
            // The variant is the third "<|>" field. The remaining offset fields are 0 and the font
            // is left empty.
            DrawSectionLine(dc, 300, 1500, 4500, 300, c.kind,
                QStringLiteral("Fine<|>0<|>") + QLatin1String(c.variant)
                    + QStringLiteral("<|>0<|>0<|>0<|>0<|><|>"));
        });
        EXPECT_EQ(opcodes(lines), c.ops) << c.kind << " " << c.variant;
    }
}

TEST(DrawSectionLine, OffsetsMoveTheLineAndTheLabel)
{
    DrawContext dc;
    const auto lines = recordLines(dc, [](DrawContext& dc) {
        // At 15 units to a pixel, g is 300 + 60 = 360 and m is 1570 + 75 = 1645. The first hook
        // then runs down 100 units, from 1645 to 1745.
        DrawSectionLine(dc, 300, 1500, 4500, 700, 1, QStringLiteral("2.<|>0<|>x<|>2<|>3<|>4<|>5"));
    });
    // g = 300 + 4 px, m = 1500 + 70 + 5 px; label at (g + 40, m + 15) plus (2, 3) px.
    EXPECT_EQ(lines.first(), QStringLiteral("DL<p>360<p>1645<p>360<p>1745<p>0<p>1"));
    // Fields 2 and 3 of the label line are its position: 360 + 40 + 30 = 430 and 1645 + 15 + 45 =
    // 1705.
    EXPECT_EQ(lines.last().section(QStringLiteral("<p>"), 2, 3), QStringLiteral("430<p>1705"));
}

TEST(DrawFlatSlur, BandOrGlyphsByFllType)
{
    struct Case {
        int fll;
        int kind;
        const char* text;
        QStringList ops;
        const char* style;
    } const cases[] = {
        { 1, 1, "", { "FNLL" }, "0" },
        { 1, 1, "3", { "FNLL", "DT" }, "1" },
        { 1, 2, "", { "FNLL" }, "2" },
        { 1, 3, "", { "FNLL" }, "3" },
    };
    // With a nonzero fllType the slur is drawn as an "FNLL" band. Its style field is 0 or 1 for
    // kind 1 (without or with a number), and otherwise equals the kind.
    for (const Case& c : cases) {
        DrawContext dc;
        dc.settings.fllType = c.fll;
        const auto lines = recordLines(dc, [&](DrawContext& dc) {
            DrawFlatSlur(dc, 300, 1500, 1500, 300, QString::fromLatin1(c.text), c.kind);
        });
        EXPECT_EQ(opcodes(lines), c.ops) << c.kind << c.text;
        EXPECT_EQ(lines.first().section(QStringLiteral("<p>"), 4, 4), QLatin1String(c.style));
        if (lines.size() > 1) {
            // The number that follows the band is drawn in Times New Roman with style 2.
            EXPECT_EQ(lines[1].section(QStringLiteral("<p>"), 6, 6), QStringLiteral("Times New Roman"));
            EXPECT_EQ(lines[1].section(QStringLiteral("<p>"), 8, 8), QStringLiteral("2")) << "italic number";
        }
    }
    // Glyph form: "{", a run of "|", the closing "|" and "}".
    DrawContext dc;
    // An fllType of 0 draws the slur from text glyphs instead of a band, so only the joined "DT"
    // texts are compared.
    dc.settings.fllType = 0;
    const auto glyphs
        = texts(recordLines(dc, [](DrawContext& dc) { DrawFlatSlur(dc, 300, 1500, 960, 300, {}, 1); }));
    // width 960 = 10u: one run of round(7) glyphs, then "|" and "}".
    EXPECT_EQ(glyphs.join(QString()), QStringLiteral("{||||||||}"));
    const auto split = texts(recordLines(
        dc, [](DrawContext& dc) { DrawFlatSlur(dc, 300, 1500, 1920, 300, QStringLiteral("3"), 1); }));
    // width 20u with a number: two runs of round(6.5) = 6 glyphs (halves to even), "|", "}", the number.
    EXPECT_EQ(split.join(QString()), QStringLiteral("{|||||||||||||}3"));
}

TEST(DrawSlurArc, FlatWhenTextOrLongOnScreen)
{
    struct Case {
        const char* name;
        const char* text;
        int flat;
        bool arc2Flat;
        DrawTarget target;
        const char* op;
    } const cases[] = {
        { "plain arc", "", 0, false, DrawTarget::Screen, "DB" },
        { "with a number", "3", 0, false, DrawTarget::Screen, "FNLL" },
        { "asked flat", "", -1, false, DrawTarget::Screen, "FNLL" },
        { "long on screen", "", 0, true, DrawTarget::Screen, "FNLL" },
        { "long in a metafile", "", 0, true, DrawTarget::Metafile, "DB" },
    };
    for (const Case& c : cases) {
        DrawContext dc;
        // Every case shares the 900 set here, so only the text, the flat request, the arc2Flat
        // flag and the target vary. A 1500-wide arc is flattened on screen but keeps its "DB"
        // curve in a metafile.
        dc.settings.arc2Flat = c.arc2Flat;
        dc.settings.arc2FlatTxt = 900;
        dc.setTarget(c.target);
        const auto lines = recordLines(dc, [&](DrawContext& dc) {
            DrawSlurArc(dc, 300, 1500, 1500, 150, QString::fromLatin1(c.text), 1, c.flat);
        });
        ASSERT_FALSE(lines.isEmpty()) << c.name;
        EXPECT_EQ(opcodes(lines).first(), QLatin1String(c.op)) << c.name;
    }
}

TEST(DrawSlurArc, KindsShapeTheCurve)
{
    DrawContext dc;
    dc.settings.arc2Flat = false;
    dc.surfaceFont.size = 12;
    // Here d is the width of "1" in the surface font at size 12. The arc is inset by d / 10 at
    // both ends, so it spans from 300 + d / 10 to 1800 - d / 10.
    const double d = surfaceTextWidth(dc, QStringLiteral("1"));
    const auto lines = recordLines(dc, [](DrawContext& dc) {
        // Kinds 1, 2 and 3 share one span and height, and each records exactly one curve line, in
        // call order.
        DrawSlurArc(dc, 300, 1500, 1500, 150, {}, 1, 0);
        DrawSlurArc(dc, 300, 1500, 1500, 150, {}, 2, 0);
        DrawSlurArc(dc, 300, 1500, 1500, 150, {}, 3, 0);
    });
    ASSERT_EQ(lines.size(), 3);
    // This reads field i of the given recorded line as a number, for comparison with a tolerance.
    auto field = [&](int line, int i) { return lines[line].section(QStringLiteral("<p>"), i, i).toDouble(); };
    const double x0 = 300 + d / 10, w = 1500 - d / 5;
    EXPECT_NEAR(field(0, 1), x0, 0.01);
    EXPECT_NEAR(field(0, 4), 1650 - 450, 0.01) << "whole arc rises three heights at its middle";
    EXPECT_NEAR(field(0, 5), x0 + w, 0.01);
    EXPECT_NEAR(field(1, 4), 1500, 0.01) << "opening part ends at the top";
    EXPECT_NEAR(field(2, 2), 1500, 0.01) << "closing part starts at the top";
}
