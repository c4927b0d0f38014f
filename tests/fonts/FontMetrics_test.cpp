// The notation fonts against the layout rules: the renderers place dots,
// underlines, stems and ledger lines from the tables A, B, C and the staff
// formulas, so the glyphs must sit where those put them. Everything is
// measured the way the text primitive draws: em = 1.3 x size, text placed by
// the top of its box, origin 0.38 C left of the given x.

#include "fonts_fixture.h"
#include "render/DrawContext.h"
#include "render/FontMetricTables.h"
#include "render/Primitives.h"
#include "render/ShapeCanvas.h"
#include "shell/core/FontBox.h"
#include "shell/core/FontFile.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace tunola;
using namespace tunola::testing;

namespace {

class FontMetrics : public GuiTest {
protected:
    void SetUp() override { registerProgramFonts(programFontsDir()); }

    // Ink box of `text` drawn with its box top at (x, 0).
    static QRectF ink(const QString& family, int size, const QString& text, double x = 0)
    {
        return notationTextPath(family, size, 0, text, QPointF(x - 0.38 * kMetricC[size], 0)).boundingRect();
    }
    static double advance(const QString& family, int size, const QString& text)
    {
        return notationTextAdvance(family, size, 0, text);
    }
};

struct Worst {
    double value = 0;
    int size = 0;
    QString what;
    void take(double dev, int s, const QString& w)
    {
        if (std::abs(dev) > std::abs(value)) {
            value = dev;
            size = s;
            what = w;
        }
    }
    void print(const char* name) const
    {
        if (size == 0)
            std::printf("%-28s worst  +0.00 px (every size)\n", name);
        else
            std::printf("%-28s worst %+6.2f px at size %2d (%s)\n", name, value, size, qPrintable(what));
    }
};

} // namespace

TEST_F(FontMetrics, EveryFamilyLoadsUnderItsName)
{
    for (const QString& fam :
        { "LFMFont", "LFNum", "LFWX", "LFNF_Arial", "LFSS2", "LFSS3", "LFss", "LFss_A" }) {
        EXPECT_TRUE(isFontInstalled(fam)) << qPrintable(fam);
        EXPECT_TRUE(canDrawFont(fam)) << qPrintable(fam);
        const QRawFont raw(programFontsDir() + QLatin1Char('/') + fontFileOf(fam), 20);
        ASSERT_TRUE(raw.isValid()) << qPrintable(fam);
        EXPECT_EQ(raw.familyName(), fam);
    }
    // "LFss" and "LFss_A" are distinct families even though one name begins the other.
    EXPECT_NE(QFontInfo(notationQFont("LFss", 16)).family(), QFontInfo(notationQFont("LFss_A", 16)).family());
}

TEST_F(FontMetrics, EveryInventoryCodeIsInItsFontWithTheRightKindOfAdvance)
{
    const QList<InventoryEntry> entries = readInventory();
    ASSERT_GT(entries.size(), 400);
    QMap<QString, QRawFont> fonts;
    for (const InventoryEntry& e : entries) {
        if (!fonts.contains(e.family))
            fonts[e.family] = QRawFont(programFontsDir() + QLatin1Char('/') + fontFileOf(e.family), 100);
        const QRawFont& raw = fonts[e.family];
        ASSERT_TRUE(raw.isValid()) << qPrintable(e.family);
        const QString text = QString::fromUcs4(&e.code, 1);
        EXPECT_TRUE(raw.supportsCharacter(e.code))
            << qPrintable(e.family) << " U+" << std::hex << unsigned(e.code);
        const QList<quint32> glyphs = raw.glyphIndexesForString(text);
        ASSERT_EQ(glyphs.size(), 1);
        const double advance = raw.advancesForGlyphIndexes(glyphs).value(0).x();
        // Modifiers must measure 0 wide (the notation text box folds them into
        // the next note); invisible notes and spaces must still take room.
        if (e.recipe == QLatin1String("zero") || e.recipe.startsWith(QLatin1String("tsnum"))
            || e.recipe.startsWith(QLatin1String("keydot")))
            EXPECT_EQ(advance, 0.0) << qPrintable(e.family) << " " << qPrintable(text);
        else
            EXPECT_GT(advance, 0.0) << qPrintable(e.family) << " " << qPrintable(text);
        const bool inkless = e.recipe == QLatin1String("zero") || e.recipe.startsWith(QLatin1String("blank"));
        QPainterPath path;
        path.addText(QPointF(0, 0), raw.familyName().isEmpty() ? QFont() : notationQFont(e.family, 20), text);
        EXPECT_EQ(path.isEmpty(), inkless)
            << qPrintable(e.family) << " " << qPrintable(text) << " " << qPrintable(e.recipe);
    }
}

// Tops are measured on the digits with flat tops, bottoms on those with flat
// bottoms; round digits overshoot both lines a little, as digits do.
TEST_F(FontMetrics, NotationDigitsFollowTheSizeTablesAtEverySize)
{
    Worst top, bottom, overshoot, advance, centre;
    for (int size = 6; size <= 60; ++size) {
        for (const QChar d : QStringLiteral("1457"))
            top.take(ink("LFMFont", size, d).top() - kMetricA[size], size, d);
        for (const QChar d : QStringLiteral("1247")) {
            const double dev = ink("LFMFont", size, d).bottom() - kMetricB[size];
            bottom.take(dev, size, d);
            // Underlines start at B: a flat digit bottom never reaches them.
            EXPECT_LT(dev, 0.0) << "size " << size << " digit " << d.toLatin1();
        }
        for (const QChar d : QStringLiteral("0356"))
            overshoot.take(ink("LFMFont", size, d).bottom() - kMetricB[size], size, d);
        for (const QChar d : QStringLiteral("12345670"))
            advance.take(FontMetrics::advance("LFMFont", size, d) - kMetricC[size], size, d);
        // Dots and underlines are centred on x + C / 2; "0" is symmetric.
        centre.take(ink("LFMFont", size, "0").center().x() - kMetricC[size] / 2, size, "0");
    }
    top.print("digit top vs A");
    bottom.print("digit bottom vs B");
    overshoot.print("round digit bottom vs B");
    advance.print("digit advance vs C");
    centre.print("digit centre vs x + C/2");
    // A, B and C are not proportional to the size (the small sizes are
    // relatively larger) while outlines scale linearly; these bounds are what
    // a single design reaches (for B, kept above the underlines, 2.63 px).
    EXPECT_LE(std::abs(top.value), 1.0);
    EXPECT_LE(std::abs(bottom.value), 2.7);
    EXPECT_LE(std::abs(overshoot.value), 3.2);
    EXPECT_LE(std::abs(advance.value), 0.7);
    EXPECT_LE(std::abs(centre.value), 0.7);
}

// The renderers draw and measure text through the drawing context's text cache, not through the
// font helpers above: their digits must land where the tables say just as well, at every size,
// including those whose em is not a whole number of pixels (size 7: 9.1 px).
TEST_F(FontMetrics, DrawnDigitsFollowTheSizeTablesLikeTheFontHelpers)
{
    DrawContext dc;
    Worst top, bottom, advance, apart;
    for (int size = 6; size <= 60; ++size) {
        for (const QChar d : QStringLiteral("1457")) {
            // Drawn at x = 0 with its box top at y = 0 (the record centre is the origin).
            const QRectF drawn = shapes::text(dc, d, 0, 0, 1, 1, "LFMFont", size).path.boundingRect();
            const QRectF helper = ink("LFMFont", size, d);
            top.take(drawn.top() - kMetricA[size], size, d);
            bottom.take(drawn.bottom() - kMetricB[size], size, d);
            apart.take(
                std::max({ std::abs(drawn.left() - helper.left()), std::abs(drawn.top() - helper.top()),
                    std::abs(drawn.right() - helper.right()), std::abs(drawn.bottom() - helper.bottom()) }),
                size, d);
            const double measured = measureTextPixels(dc, d, "LFMFont", size).width();
            advance.take(measured - kMetricC[size], size, d);
            EXPECT_NEAR(measured, FontMetrics::advance("LFMFont", size, d), 1e-9) << size;
        }
    }
    top.print("drawn digit top vs A");
    bottom.print("drawn digit bottom vs B");
    advance.print("measured advance vs C");
    apart.print("drawn vs helper ink");
    EXPECT_LE(std::abs(apart.value), 1.0 / 64);
    EXPECT_LE(std::abs(top.value), 1.0);
    EXPECT_LT(bottom.value, 0.0);
    EXPECT_LE(std::abs(bottom.value), 2.7);
    EXPECT_LE(std::abs(advance.value), 0.7);
}

TEST_F(FontMetrics, NotationTextFaceDigitsShareTheDigitBox)
{
    Worst top, bottom, advance;
    for (int size = 6; size <= 60; ++size) {
        top.take(ink("LFNF_Arial", size, "7").top() - kMetricA[size], size, "7");
        bottom.take(ink("LFNF_Arial", size, "1").bottom() - kMetricB[size], size, "1");
        advance.take(FontMetrics::advance("LFNF_Arial", size, "4") - kMetricC[size], size, "4");
    }
    EXPECT_LE(std::abs(top.value), 1.0);
    EXPECT_LE(std::abs(bottom.value), 2.7);
    EXPECT_LE(std::abs(advance.value), 0.7);
}

TEST_F(FontMetrics, StaffHeadsSitWhereTheStaffFormulasPutThem)
{
    Worst centreY, left, right, stemUp, stemDown, stemTop;
    for (int size = 6; size <= 60; ++size) {
        const double sp = 0.24 * kMetricA[size];
        const double hw = 0.83 * kMetricC[size];
        const QRectF head = ink("LFWX", size, "s");
        centreY.take(head.center().y() - 3.5 * sp, size, "s");
        left.take(head.left(), size, "s");
        right.take(head.right() - hw, size, "s");
        // Single notes: the up stem stands at the head's right edge and ends
        // at the box top; the down stem at its left edge.
        const QRectF up = ink("LFWX", size, "B");
        stemUp.take(up.right() - head.right(), size, "B");
        stemTop.take(up.top(), size, "B");
        const QRectF down = ink("LFWX", size, "R");
        stemDown.take(down.left() - head.left(), size, "R");
        // Group stems are 1 px bands from x + hw + 0.5 px (up) and from
        // x + 0.5 px (down): from size 12 on the head comes within 0.4 px of
        // the up stem's band (its anti-aliased edge closes that) and does not
        // stick out past the band by more than 1.2 px. The head scales with
        // the em while hw follows table C, which is not proportional.
        if (size >= 12) {
            EXPECT_GE(head.right(), hw + 0.1) << size;
            EXPECT_LE(head.right(), hw + 1.5 + 1.2) << size;
        }
        EXPECT_LE(head.left(), 0.5 + 0.2) << size;
    }
    centreY.print("head centre vs 3.5 sp");
    left.print("head left vs x");
    right.print("head right vs x + hw");
    stemUp.print("up stem right vs head right");
    stemTop.print("up stem top vs box top");
    stemDown.print("down stem left vs head left");
    EXPECT_LE(std::abs(centreY.value), 1.0);
    EXPECT_LE(std::abs(left.value), 0.6);
    EXPECT_LE(std::abs(stemUp.value), 0.3);
    EXPECT_LE(std::abs(stemTop.value), 0.1);
    EXPECT_LE(std::abs(stemDown.value), 0.6);
}

TEST_F(FontMetrics, GraceNoteWidthIsOneHeadAndLedgerLinesCoverTheHead)
{
    for (int size : { 8, 16, 30, 60 }) {
        const double hw = 0.83 * kMetricC[size];
        EXPECT_NEAR(advance("LFWX", size, "1"), hw, 0.6) << size;
        // Ledger lines run from x - 0.3 g to x + 1.3 g, g the glyph's width.
        const double g = advance("LFWX", size, "s");
        const QRectF head = ink("LFWX", size, "s");
        EXPECT_LE(-0.3 * g, head.left()) << size;
        EXPECT_GE(1.3 * g, head.right()) << size;
    }
}

// A staff accidental is drawn as text one head width (hw, from table C) left of its head's x, at
// the head's own reference height. It must read as an engraved accidental there: about three
// staff spaces tall (the flat's stem rises above its bowl), about a head wide, centred on the
// head's line or space, and clear of the head by about a fifth of a space at every size. The
// grace-note forms ("<", ">", "|") are the same glyphs.
TEST_F(FontMetrics, StaffAccidentalsStandClearBeforeTheHeadAtStaffSize)
{
    // Extremes over all sizes of one measure, in staff spaces.
    struct Range {
        double lo = 1e9, hi = -1e9;
        void take(double v)
        {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    };
    struct Case {
        const char* glyphs;
        const char* name;
        double minHeight, maxHeight;
        double minBelow, maxBelow; // ink bottom below the head's centre
    };
    const Case cases[] = {
        { "!<", "sharp", 2.6, 3.1, 1.3, 1.55 },
        { "#|", "natural", 2.5, 3.0, 1.25, 1.5 },
        // The flat's bowl hangs about half its height below the centre.
        { "\">", "flat", 2.2, 2.6, 0.5, 0.75 },
    };
    Worst gap, centre;
    for (const Case& c : cases) {
        for (const char* g = c.glyphs; *g; ++g) {
            const QString glyph = QString(QLatin1Char(*g));
            const QString what = QString::fromLatin1(c.name) + QLatin1Char(' ') + glyph;
            Range height, width, below, clear;
            for (int size = 6; size <= 60; ++size) {
                const double sp = 0.24 * kMetricA[size];
                const double hw = 0.83 * kMetricC[size];
                const QRectF head = ink("LFWX", size, "s");
                const QRectF acc = ink("LFWX", size, glyph, -hw);
                height.take(acc.height() / sp);
                width.take(acc.width() / sp);
                below.take((acc.bottom() - head.center().y()) / sp);
                clear.take((head.left() - acc.right()) / sp);
                if (c.minBelow > 1.0)
                    centre.take(acc.center().y() - head.center().y(), size, what);
                gap.take(head.left() - acc.right() - 0.2 * sp, size, what);
            }
            EXPECT_GE(height.lo, c.minHeight) << qPrintable(what);
            EXPECT_LE(height.hi, c.maxHeight) << qPrintable(what);
            // The text face's sharp is almost two spaces wide; an engraved one about one.
            EXPECT_LE(width.hi, 1.1) << qPrintable(what);
            EXPECT_GE(below.lo, c.minBelow) << qPrintable(what);
            EXPECT_LE(below.hi, c.maxBelow) << qPrintable(what);
            EXPECT_GE(clear.lo, 0.1) << qPrintable(what);
        }
    }
    gap.print("accidental gap vs 0.2 sp");
    centre.print("accidental centre vs head");
    // hw follows table C while the glyphs scale with the em: the gap moves by
    // that table's residue (about half a pixel) around its design value.
    EXPECT_LE(std::abs(gap.value), 0.6);
    EXPECT_LE(std::abs(centre.value), 0.3);
}

TEST_F(FontMetrics, FlatSlurPiecesTileAtTheirAdvance)
{
    // At size 16 a bar piece of the bracket-form slur advances 96 twips
    // (6.4 px) and its bar lies 24 px below the box top.
    EXPECT_NEAR(advance("LFss_A", 16, "|"), 6.4, 0.05);
    const QRectF bar = ink("LFss_A", 16, "|");
    EXPECT_NEAR(bar.top(), 24.0, 0.5);
    // A run of bars is one unbroken line.
    const QRectF run = ink("LFss_A", 16, "||||");
    EXPECT_NEAR(run.width(), bar.width() + 3 * 6.4, 0.1);
}

TEST_F(FontMetrics, TextBoxHeightIsAscentPlusDescentAtTheExactEm)
{
    for (const QString& fam : { "LFMFont", "LFWX", "LFss" }) {
        const QFont font = notationQFont(fam, 20);
        const QFontMetricsF fm(font);
        EXPECT_DOUBLE_EQ(textBoxHeight(font), fm.height()) << qPrintable(fam);
        EXPECT_DOUBLE_EQ(fm.leading(), 0.0) << qPrintable(fam);
    }
    // Size 7 has an em of 9.1 px, which a plain QFont would round to 9.
    EXPECT_NEAR(notationBoxTopToBaseline("LFMFont", 7), 1.97 * 9.1, 0.02);
    EXPECT_NEAR(notationBoxHeight("LFMFont", 7), (1.97 + 1.04) * 9.1, 0.02);
}
