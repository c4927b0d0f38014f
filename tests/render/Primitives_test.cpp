/*
 * Checks the drawing primitives by drawing onto a test Page through its DrawContext and reading
 * back the finished image, or by looking at the paths and strings the shapes helpers return.
 * Positions are in page units where 15 units make one pixel, so 300 lands at 20 px and 1500 at 100
 * px. Lines are checked for smoothing and band placement, and the world transform for the order of
 * its steps. Flat note links, bar number text and boxes, anti-aliased text placement, the outline
 * and picture caches, text measurement and rectangle recording are each checked in turn.
 */
#include "DrawTestSupport.h"
#include "render/FontMetricTables.h"
#include "render/Primitives.h"
#include "render/ShapeCanvas.h"
#include "render/TextFont.h"
#include "store/Numbers.h"

#include <QFontMetricsF>

using namespace tunola;
using tunola::test::inkPixels;
using tunola::test::Page;

namespace {

// Anti-aliasing is the only source of pixels that are neither pure white nor pure black on these
// pages, because every line here is drawn in black.
bool isGreyish(QRgb c) { return c != qRgb(255, 255, 255) && c != qRgb(0, 0, 0); }

// Gives the number of anti-aliased edge pixels in an image. A count of zero means the shape was
// drawn with hard edges.
int partialPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += isGreyish(image.pixel(x, y));
    return n;
}

} // namespace

// An axis-aligned line in an unturned record is drawn with hard edges. An oblique line is
// smoothed. So is a horizontal line once recordAngle turns the record by 10 degrees, because on
// the page it is no longer axis-aligned.
TEST(DrawLine, SmoothsOnlyObliqueOrRotatedLines)
{
    struct Case {
        const char* name;
        double angle, x1, y1, x2, y2;
        bool smoothed;
    } const cases[] = {
        { "horizontal", 0, 300, 1500, 3000, 1500, false },
        { "vertical", 0, 1500, 300, 1500, 3000, false },
        { "oblique", 0, 300, 300, 3000, 2000, true },
        { "horizontal in a turned record", 10, 300, 1500, 3000, 1500, true },
    };
    for (const Case& c : cases) {
        Page page;
        page.dc.recordAngle = c.angle;
        page.dc.penWidth = 2;
        DrawLine(page.dc, c.x1, c.y1, c.x2, c.y2, 0);
        const QImage got = page.finish();
        EXPECT_GT(inkPixels(got), 0) << c.name;
        EXPECT_EQ(partialPixels(got) > 0, c.smoothed) << c.name;
    }
}

// With a 3 px pen, the horizontal line at y = 100 px fills rows 97 to 99 and leaves row 100 white.
// The vertical line at x = 240 px fills columns 240 to 242 and leaves 239 white. So the band grows
// above a horizontal line and to the right of a vertical one.
TEST(DrawLine, BandLiesAboveOrRightOfTheLine)
{
    Page page;
    page.dc.penWidth = 3;
    DrawLine(page.dc, 300, 1500, 3000, 1500, 0); // y = 100 px
    DrawLine(page.dc, 3600, 300, 3600, 1200, 0); // x = 240 px, y 20..80
    const QImage got = page.finish();
    EXPECT_EQ(got.pixel(50, 97), qRgb(0, 0, 0));
    EXPECT_EQ(got.pixel(50, 99), qRgb(0, 0, 0));
    EXPECT_EQ(got.pixel(50, 100), qRgb(255, 255, 255));
    EXPECT_EQ(got.pixel(50, 96), qRgb(255, 255, 255));
    EXPECT_EQ(got.pixel(240, 50), qRgb(0, 0, 0));
    EXPECT_EQ(got.pixel(242, 50), qRgb(0, 0, 0));
    EXPECT_EQ(got.pixel(239, 50), qRgb(255, 255, 255));
    EXPECT_EQ(got.pixel(243, 50), qRgb(255, 255, 255));
}

// (10, 0) turned by 90 degrees becomes (0, 10). Moved to the centre (100, 50) it becomes (100,
// 60), and zoomed by 2 it becomes (200, 120). Any other order of steps would give a different
// point.
TEST(WorldTransform, RotatesThenMovesToTheCentreThenZooms)
{
    DrawContext dc;
    dc.recordAngle = 90;
    dc.centreX = 100;
    dc.centreY = 50;
    dc.zoomX = dc.zoomY = 2;
    const QPointF p = dc.worldTransform().map(QPointF(10, 0));
    EXPECT_NEAR(p.x(), 200, 1e-9);
    EXPECT_NEAR(p.y(), 120, 1e-9);
}

// The third argument sets the span (600 gives 40 px, 420 gives 28 px) and the second sets the base
// height (600 gives y = 40 px). The last argument picks the style.
TEST(FlatNoteLinkLine, ShortTupletSlurKeepsOnlyItsHooks)
{
    DrawContext dc;
    // 40 px span: the right hook starts 30 px from the left end, so the straight pieces show.
    const QPainterPath wide = shapes::flatNoteLink(dc, 0, 600, 600, 1);
    // 28 px span: hook unit 4, the right hook starts 20 px from the left end: hooks only.
    const QPainterPath narrow = shapes::flatNoteLink(dc, 0, 600, 420, 1);
    // Counts the straight segments in a path. The wide link has more of them because it has
    // straight pieces between its two hooks.
    auto lineCount = [](const QPainterPath& p) {
        int n = 0;
        for (int i = 0; i < p.elementCount(); ++i)
            n += p.elementAt(i).type == QPainterPath::LineToElement;
        return n;
    };
    EXPECT_GT(lineCount(wide), lineCount(narrow));
    // Hooks only: nothing drawn in the middle of the span.
    EXPECT_FALSE(narrow.intersects(QRectF(13, 30, 2, 12)));
    EXPECT_TRUE(wide.intersects(QRectF(14, 30, 2, 12)));
    // Only styles 0 to 3 give a path. Style 4 gives an empty one.
    EXPECT_TRUE(shapes::flatNoteLink(dc, 0, 600, 600, 4).isEmpty()) << "unknown style draws nothing";
    for (int style = 0; style < 4; ++style)
        EXPECT_FALSE(shapes::flatNoteLink(dc, 0, 600, 600, style).isEmpty()) << style;
}

// Styles 2 and 3 are mirror images. With a 60 px span and the base at y = 40, the opening part
// reaches the base line at x = 0 and stays above it at x = 59, and the closing part does the
// reverse.
TEST(FlatNoteLinkLine, OpeningAndClosingPartsHookAtOneEnd)
{
    DrawContext dc;
    const QPainterPath opening = shapes::flatNoteLink(dc, 0, 600, 900, 2); // 60 px, y = 40
    const QPainterPath closing = shapes::flatNoteLink(dc, 0, 600, 900, 3);
    // The hook comes down to the base line only at its end.
    EXPECT_TRUE(opening.intersects(QRectF(0, 39, 1, 1)));
    EXPECT_FALSE(opening.intersects(QRectF(59, 38, 1, 2)));
    EXPECT_TRUE(closing.intersects(QRectF(59, 39, 1, 1)));
    EXPECT_FALSE(closing.intersects(QRectF(0, 38, 1, 2)));
}

// The bar is firstBar plus the index: firstBar 1 with index 3 is bar 4, shown when every 4th bar
// is asked for. Bars before bnCountFrom show nothing, even at a line start. Bar 3 counted from bar
// 3 with start number 10 shows 10. bnHideTxt hides only whole list items, so "15,55" does not hide
// 5. Every %BN% in the template is replaced. A firstBar of -1 gives an empty text.
TEST(DrawBarNumber, ShowsWhatTheSettingsAsk)
{
    struct Case {
        const char* name;
        int first, index, everyN, countFrom, startFrom;
        bool lineStart;
        const char* hide;
        const char* text;
        const char* expected;
    } const cases[] = {
        { "line start", 5, 0, 0, 1, 1, true, "", "%BN%", "5" },
        { "line start off, not the counted bar", 5, 0, 0, 1, 1, false, "", "%BN%", "" },
        { "only the bar counted from", 1, 0, 0, 1, 1, false, "", "%BN%", "1" },
        { "every 4th bar", 1, 3, 4, 1, 1, false, "", "%BN%", "4" },
        { "between the 4th bars", 1, 2, 4, 1, 1, false, "", "%BN%", "" },
        { "before counting starts", 1, 0, 0, 3, 1, true, "", "%BN%", "" },
        { "start number", 3, 0, 0, 3, 10, false, "", "%BN%", "10" },
        { "hidden number", 5, 0, 0, 1, 1, true, "2,5,7", "%BN%", "" },
        { "similar hidden number", 5, 0, 0, 1, 1, true, "15,55", "%BN%", "5" },
        { "template", 12, 0, 0, 1, 1, true, "", "[%BN%/%BN%]", "[12/12]" },
        { "record without a bar", -1, 0, 0, 1, 1, true, "", "%BN%", "" },
    };
    for (const Case& c : cases) {
        DrawContext dc;
        dc.firstBar = c.first;
        dc.settings.bnShowInBars = c.everyN;
        dc.settings.bnCountFrom = c.countFrom;
        dc.settings.bnStartFrom = c.startFrom;
        dc.settings.bnShowInLineStart = c.lineStart ? 1 : 0;
        dc.settings.bnHideTxt = QString::fromLatin1(c.hide);
        dc.settings.barNumText = QString::fromLatin1(c.text);
        EXPECT_EQ(shapes::barNumberText(dc, c.index), QString::fromLatin1(c.expected)) << c.name;
    }
}

// Visibility 0 suppresses the number entirely. The sixth argument set to 1 adds a box, which must
// add more than 20 ink pixels. Position 300, 300 is 20 px, 20 px, so pixel (20, 25) lies on the
// box's left edge 5 px below the top.
TEST(DrawBarNumber, DrawsNothingWhileHiddenAndABoxWhenAsked)
{
    Page hidden;
    hidden.dc.firstBar = 1;
    hidden.dc.visibility = 0;
    DrawBarNumber(hidden.dc, 300, 300, 0, 1, QStringLiteral("DejaVu Sans"), 10, 0);
    EXPECT_EQ(inkPixels(hidden.finish()), 0);

    Page plain, boxed;
    for (Page* p : { &plain, &boxed }) {
        p->dc.firstBar = 1;
        DrawBarNumber(p->dc, 300, 300, 0, p == &boxed ? 1 : 0, QStringLiteral("DejaVu Sans"), 10, 0);
    }
    const QImage a = plain.finish(), b = boxed.finish();
    EXPECT_GT(inkPixels(a), 0);
    EXPECT_GT(inkPixels(b), inkPixels(a) + 20);
    EXPECT_EQ(b.pixel(20, 25), qRgb(0, 0, 0)) << "the box's left side runs down from (x, y)";
}

// The scan stops at the first row holding a dark pixel, which is the top of the cap of "H". Size
// 30 gives an em of 39 px scaled by kTextOversample. The expected top is therefore 100 px plus the
// oversampled ascent less the cap height, brought back to page pixels, within 1.5 px.
TEST(DrawAntiAliasText, PlacesTheTopOfTheTextBoxAtY)
{
    Page page(400, 200);
    const QString font = QStringLiteral("DejaVu Sans");
    DrawAntiAliasText(page.dc, QStringLiteral("H"), 1500, 1500, 1, 1, font, 30, 0); // box top at y = 100 px
    const QImage got = page.finish();
    int top = -1;
    for (int y = 0; y < got.height() && top < 0; ++y)
        for (int x = 0; x < got.width(); ++x)
            if (qGray(got.pixel(x, y)) < 128) {
                top = y;
                break;
            }
    const QFont f = shapes::textFont(font, 30, 0);
    const QFontMetricsF fm(f);
    EXPECT_DOUBLE_EQ(f.pointSizeF() * 96 / 72, 39 * kTextOversample); // em = 30 x 1.3 px
    // The cap of "H" sits ascent - cap height below the box top.
    EXPECT_NEAR(top, 100 + (fm.ascent() - fm.capHeight()) / kTextOversample, 1.5);
}

// x = 1500 is 100 px, and the origin sits 0.38 times metricC(20) to the left of that. A horizontal
// scale of 2 doubles both the outline's width and its left edge's distance from the origin, which
// shows the scaling is made about the origin.
TEST(DrawAntiAliasText, ScaleAndShiftAboutTheOrigin)
{
    DrawContext dc;
    const auto plain
        = shapes::text(dc, QStringLiteral("1"), 1500, 1500, 1, 1, QStringLiteral("DejaVu Sans"), 20);
    const auto wide
        = shapes::text(dc, QStringLiteral("1"), 1500, 1500, 2, 1, QStringLiteral("DejaVu Sans"), 20);
    EXPECT_DOUBLE_EQ(plain.origin.x(), 100 - 0.38 * metricC(20));
    EXPECT_NEAR(wide.path.boundingRect().width(), 2 * plain.path.boundingRect().width(), 0.01);
    EXPECT_NEAR(wide.path.boundingRect().left() - plain.origin.x(),
        2 * (plain.path.boundingRect().left() - plain.origin.x()), 0.01);
}

// Each case is drawn twice, so the second pass reads the cached outline. The fresh outline is
// built at the origin times kTextOversample, moved down by the ascent and scaled back. The
// fractional positions check that moving a cached outline matches converting the text at that
// place, within 1/32 px.
TEST(DrawAntiAliasText, CachedOutlineIsTheFreshOutlineMoved)
{
    // The outline is made once at the text box's origin and moved; it must be the outline that
    // converting the text at its place gives (up to the font engine's 1/64 pixel positions).
    DrawContext dc;
    const QString font = QStringLiteral("DejaVu Sans");
    const struct {
        const char* text;
        double x, y;
        int style;
    } cases[] = { { "Evening", 1500, 1500, 0 }, { "Evening", 1517, 2203.5, 0 },
        { "Evening", 1517, 2203.5, 1 }, { "12 34", 300, 45, 2 } };
    for (const auto& c : cases) {
        dc.fontStyle = c.style;
        const QString text = QString::fromLatin1(c.text);
        for (int pass = 0; pass < 2; ++pass) { // the first pass fills the cache, the second reads it
            const auto t = shapes::text(dc, text, c.x, c.y, 1, 1, font, 20);
            const QFont f = shapes::textFont(font, 20, c.style);
            QPainterPath fresh;
            fresh.addText(t.origin * kTextOversample + QPointF(0, QFontMetricsF(f).ascent()), f, text);
            fresh = QTransform::fromScale(1 / kTextOversample, 1 / kTextOversample).map(fresh);
            ASSERT_EQ(t.path.elementCount(), fresh.elementCount()) << c.text;
            double worst = 0;
            for (int i = 0; i < fresh.elementCount(); ++i) {
                worst = std::max(worst, std::abs(t.path.elementAt(i).x - fresh.elementAt(i).x));
                worst = std::max(worst, std::abs(t.path.elementAt(i).y - fresh.elementAt(i).y));
            }
            EXPECT_LE(worst, 1.0 / 32) << c.text << " style " << c.style;
        }
    }
    // If the cache ignored the style, the bold call would get back the regular outline stored just
    // before, and the two widths would be equal.
    dc.fontStyle = 0;
    const auto regular = shapes::text(dc, QStringLiteral("Evening"), 0, 0, 1, 1, font, 20);
    dc.fontStyle = 1;
    const auto bold = shapes::text(dc, QStringLiteral("Evening"), 0, 0, 1, 1, font, 20);
    EXPECT_GT(bold.path.boundingRect().width(), regular.path.boundingRect().width())
        << "the style is part of what is cached";
}

// Adds maxTexts + 100 distinct texts. Afterwards the cache must hold no more than maxTexts
// outlines and still hold some, so old entries are dropped rather than the cache growing without
// limit.
TEST(DrawAntiAliasText, OutlineCacheStaysBounded)
{
    DrawContext dc;
    for (int i = 0; i < TextCache::maxTexts + 100; ++i)
        shapes::text(dc, QString::number(i), 0, 0, 1, 1, QStringLiteral("DejaVu Sans"), 12);
    EXPECT_LE(dc.textCache().outlineCount(), TextCache::maxTexts);
    EXPECT_GT(dc.textCache().outlineCount(), 0);
}

TEST(DrawAntiAliasText, KeptPicturesGiveTheFilledOutlinesPixels)
{
    // On a raster page a text is drawn from a kept picture of its filled outline. Against filling
    // the same outline directly: the same pixels (colours within rounding), at fractional places,
    // zoomed, turned, scaled, drawn twice over.
    auto drawAll = [](Page& page) {
        DrawContext& dc = page.dc;
        const QString sans = QStringLiteral("DejaVu Sans");
        // Both passes draw the same texts. The second pass draws texts the first has already
        // drawn, so it exercises reading the kept pictures back.
        for (int pass = 0; pass < 2; ++pass) {
            dc.zoomX = dc.zoomY = 1;
            dc.recordAngle = 0;
            dc.centreX = 10.3;
            dc.centreY = 7.77;
            DrawAntiAliasText(dc, QStringLiteral("Evening hymn"), 300, 300, 1, 1, sans, 20, 0);
            DrawAntiAliasText(dc, QStringLiteral("Evening hymn"), 307.3, 1201.1, 1, 1, sans, 20, 0);
            DrawAntiAliasText(dc, QStringLiteral("wide"), 300, 2100, 1.7, 0.8, sans, 16, 0x2040c0);
            dc.textRotation = true;
            dc.rotationX = 20;
            dc.rotationY = 150;
            DrawAntiAliasText(dc, QStringLiteral("turned"), 4500, 1500, 1, 1, sans, 14, 0);
            dc.recordAngle = 17;
            dc.centreX = 200;
            dc.centreY = 200;
            DrawAntiAliasText(dc, QStringLiteral("angle"), 3000, 3000, 1, 1, sans, 18, 0xff);
            dc.recordAngle = 0;
            dc.zoomX = dc.zoomY = 1.25;
            DrawAntiAliasText(dc, QStringLiteral("zoomed"), 500, 3300, 1, 1, sans, 12, 0);
        }
    };
    // The kept page must create stamps. The direct page turns kept pictures off and must create
    // none, so the two images differ only in how the text reached the page.
    Page kept(400, 300);
    drawAll(kept);
    EXPECT_GT(kept.dc.textCache().stampCount(), 0);
    Page direct(400, 300);
    direct.canvas->setKeepTextPictures(false);
    drawAll(direct);
    EXPECT_EQ(direct.dc.textCache().stampCount(), 0);
    const QImage a = kept.finish(), b = direct.finish();
    // Takes the largest difference in any colour channel over all pixels. A difference of 1 is
    // allowed for rounding.
    int differing = 0, worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)) });
            differing += d != 0;
            worst = std::max(worst, d);
        }
    EXPECT_GT(inkPixels(a), 1000);
    EXPECT_LE(worst, 1) << differing << " pixels differ";
}

// Text width is reported in pixels and, through MeasureTextWidth, in page units. The page-unit
// width is the pixel width times 15, rounded half to even. MeasureTextPixels returns the width and
// height as formatted reals separated by CR LF. An empty text has zero width.
TEST(MeasureText, WidthAndHeightInPixelsAndTwips)
{
    DrawContext dc;
    const QString font = QStringLiteral("DejaVu Sans");
    const QSizeF one = measureTextPixels(dc, QStringLiteral("1"), font, 20);
    const QSizeF two = measureTextPixels(dc, QStringLiteral("1 "), font, 20);
    EXPECT_GT(one.width(), 0);
    EXPECT_GT(two.width(), one.width()) << "trailing spaces count";
    EXPECT_EQ(measureTextPixels(dc, QString(), font, 20).width(), 0);
    EXPECT_EQ(MeasureTextPixels(dc, QStringLiteral("1"), font, 20),
        formatReal(float(one.width())) + QStringLiteral("\r\n") + formatReal(float(one.height())));
    EXPECT_EQ(MeasureTextWidth(dc, font, 20, QStringLiteral("1")), roundHalfEven(one.width() * 15));
    dc.fontStyle = 1;
    EXPECT_NE(measureTextPixels(dc, QStringLiteral("1111"), font, 20).width(),
        measureTextPixels(DrawContext {}, QStringLiteral("1111"), font, 20).width())
        << "measured in the current font style";
}

// The rectangle must reach the page with more than 600 ink pixels while the recorded list stays
// empty.
TEST(DrawRectangle, IsNeverRecorded)
{
    Page page;
    page.dc.startRecording();
    DrawRectangle(page.dc, 300, 300, 1500, 900, 0, true);
    EXPECT_TRUE(page.dc.stopRecording().isEmpty());
    EXPECT_GT(inkPixels(page.finish()), 20 * 30);
}
