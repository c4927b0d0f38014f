/*
 * Tests the printing path. pageOnPaper and the preview functions place a page, given in twips, on
 * the paper; parsePageRange and checkPageRange read and check a page range; printPages drives a
 * QPrinter through the chosen page indices with a drawing callback; and SpoolFolderScope sets
 * TMPDIR for as long as it lives. The print-job tests print to a PDF file, read it back with
 * poppler's tools at 72 dpi (one pixel is 20 twips) and compare where the ink lands with
 * pageOnPaper's rectangle.
 */
#include "output/Printing.h"
#include "render/Primitives.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/render/DrawTestSupport.h"
#include "tests/render/SamplePage.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tunola;

namespace {

// A4 is 210 × 297 mm; at 1440 twips per inch that gives 210 / 25.4 × 1440 ≈ 11906 by 16838.
const QSizeF kA4(11906, 16838); // twips, portrait

// A printer that writes a PDF of A4 portrait sheets: it stands in for a system printer.
std::unique_ptr<QPrinter> pdfPrinter(const QString& file)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Output goes to a PDF file, so these tests need no printer installed.
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    return printer;
}

// The whole page in black, so the printed sheet shows exactly where the page landed.
bool blackPage(DrawContext& dc, PageSize page)
{
    // With no angle and no centre offset, the rectangle from (0, 0) to the page size covers
    // exactly the page and nothing beyond it.
    dc.recordAngle = 0;
    dc.centreX = dc.centreY = 0;
    FillRectangle(dc, 0, 0, page.width, page.height, 0);
    return true;
}

} // namespace

TEST(PageOnPaper, PlacesThePageAsThePrinterWill)
{
    // The room left beside a 6000 × 4000 page is 5906 × 12838 twips, so a centred page starts at
    // (2953, 6419).
    const double freeX = kA4.width() - 6000, freeY = kA4.height() - 4000;
    // The placement is written as { fit, centre }. An axis that is too long is squeezed to the
    // paper on that axis alone, and the other axis keeps its true size: a 20000-wide page becomes
    // 11906 wide and stays 4000 high.
    const struct {
        const char* what;
        PageSize page;
        PrintPlacement placement;
        QRectF expected;
    } cases[] = {
        { "smaller page: true size, top left", { 6000, 4000 }, {}, { 0, 0, 6000, 4000 } },
        { "smaller page, centred", { 6000, 4000 }, { false, true }, { freeX / 2, freeY / 2, 6000, 4000 } },
        { "too wide only: squeezed across, full height", { 20000, 4000 }, {}, { 0, 0, kA4.width(), 4000 } },
        { "too wide, centred down the sheet", { 20000, 4000 }, { false, true },
            { 0, (kA4.height() - 4000) / 2, kA4.width(), 4000 } },
        { "too big both ways", { 20000, 30000 }, {}, { 0, 0, kA4.width(), kA4.height() } },
        { "fit to the paper stretches", { 6000, 4000 }, { true, false },
            { 0, 0, kA4.width(), kA4.height() } },
        { "fit and centre", { 6000, 4000 }, { true, true }, { 0, 0, kA4.width(), kA4.height() } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(pageOnPaper(c.page, kA4, c.placement), c.expected) << c.what;
}

TEST(PreviewSheet, FollowsThePaperAndShowsWhatPrints)
{
    const QSizeF landscape(kA4.height(), kA4.width());
    // A landscape sheet is 2500 wide and a portrait one is 3255 high. The other side keeps the
    // paper's ratio: 3255 × 11906 / 16838 ≈ 2301.6.
    EXPECT_EQ(previewSheetSize(landscape).width(), 2500);
    EXPECT_NEAR(previewSheetSize(landscape).height(), 2500 * kA4.width() / kA4.height(), 1e-9);
    EXPECT_EQ(previewSheetSize(kA4).height(), 3255);
    EXPECT_NEAR(previewSheetSize(kA4).width(), 3255 * kA4.width() / kA4.height(), 1e-9);

    // The preview scales the printed rectangle: an oversized page is squeezed there too.
    const QSizeF sheet = previewSheetSize(kA4);
    // k is preview units per twip: 3255 / 16838 ≈ 0.1933.
    const double k = sheet.height() / kA4.height();
    const QRectF wide = previewPageRect(sheet, { 20000, 4000 }, kA4, {});
    EXPECT_NEAR(wide.width(), sheet.width(), 1e-9);
    // The squeezed width fills the sheet, while the 4000-twip height only scales: 4000 × k ≈
    // 773.3.
    EXPECT_NEAR(wide.height(), 4000 * k, 1e-9);
    // Fitting stretches the page over the whole sheet, whatever the page's own proportions.
    EXPECT_EQ(previewPageRect(sheet, { 6000, 4000 }, kA4, { true, false }), QRectF(QPointF(0, 0), sheet));
}

TEST(PageRanges, AreReadAndCheckedAgainstTheDocument)
{
    // inFivePages is the check against a five-page document, with pages counted from 1. A reversed
    // range still parses, and only the check reports it; a number too large for an int is
    // NotANumber.
    const struct {
        const char* text;
        RangeProblem parsed;
        PageRange range;
        RangeProblem inFivePages;
    } cases[] = {
        { "2-3", RangeProblem::None, { 2, 3 }, RangeProblem::None },
        { " 4 ", RangeProblem::None, { 4, 4 }, RangeProblem::None },
        { "1 - 5", RangeProblem::None, { 1, 5 }, RangeProblem::None },
        { "3-2", RangeProblem::None, { 3, 2 }, RangeProblem::Reversed },
        { "0-2", RangeProblem::None, { 0, 2 }, RangeProblem::OutsideDocument },
        { "4-6", RangeProblem::None, { 4, 6 }, RangeProblem::OutsideDocument },
        { "9", RangeProblem::None, { 9, 9 }, RangeProblem::OutsideDocument },
        { "two", RangeProblem::NotANumber, {}, {} },
        { "2-", RangeProblem::NotANumber, {}, {} },
        { "-3", RangeProblem::NotANumber, {}, {} },
        { "1,3", RangeProblem::NotANumber, {}, {} },
        { "", RangeProblem::NotANumber, {}, {} },
        { "99999999999", RangeProblem::NotANumber, {}, {} },
    };
    for (const auto& c : cases) {
        PageRange r;
        // The loop stops at the first wrong parse result, and the range fields are compared only
        // when parsing succeeded.
        ASSERT_EQ(parsePageRange(QString::fromLatin1(c.text), r), c.parsed) << c.text;
        if (c.parsed != RangeProblem::None)
            continue;
        EXPECT_EQ(r.from, c.range.from) << c.text;
        EXPECT_EQ(r.to, c.range.to) << c.text;
        EXPECT_EQ(checkPageRange(r, 5), c.inFivePages) << c.text;
    }
}

class PrintJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without poppler the job tests are skipped rather than failed.
        if (!test::havePoppler())
            GTEST_SKIP() << "pdfinfo and pdftoppm (poppler-utils) are not installed";
    }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Each test gets its own temporary folder, which goes away with the fixture.
    QTemporaryDir dir;
};

// The printed sheet at 72 dpi (one pixel is 20 twips) shows the black page where it was placed.
TEST_F(PrintJob, PutsThePageWhereThePlacementSays)
{
    const struct {
        const char* what;
        PageSize page;
        PrintPlacement placement;
    } cases[] = {
        { "true size at the top left", { 6000, 4000 }, {} },
        { "centred", { 6000, 4000 }, { false, true } },
        { "squeezed on one axis", { 20000, 4000 }, {} },
        { "stretched to the paper", { 6000, 4000 }, { true, false } },
    };
    int n = 0;
    for (const auto& c : cases) {
        // The counter gives every case its own PDF file, so a file left by one case cannot pass
        // for the next.
        const QString pdf = file("placed") + QString::number(++n) + QStringLiteral(".pdf");
        auto printer = pdfPrinter(pdf);
        DrawContext dc;
        const PrintJobResult job = printPages(*printer, dc, c.page, { 0 }, c.placement,
            [&c](DrawContext& d, int) { return blackPage(d, c.page); });
        ASSERT_TRUE(job.ok) << c.what << ": " << job.error.toStdString();
        ASSERT_EQ(test::pdfPageCount(pdf), 1) << c.what;
        const QImage sheet = test::pdfPageImage(pdf, 1, 72, pdf + QStringLiteral("-img"));
        ASSERT_FALSE(sheet.isNull()) << c.what;
        // 11906 / 20 ≈ 595 pixels across the A4 sheet.
        EXPECT_NEAR(sheet.width(), kA4.width() / 20, 1) << c.what;
        const QRectF want = pageOnPaper(c.page, kA4, c.placement);
        const QRect ink = test::inkBounds(sheet);
        EXPECT_NEAR(ink.left(), want.left() / 20, 1.5) << c.what;
        EXPECT_NEAR(ink.top(), want.top() / 20, 1.5) << c.what;
        // inkBounds gives the last inked pixel, so +1 gives the edge past it, which is what
        // QRectF's right() and bottom() mean. Worked example: a centred page runs from 2953 / 20 ≈
        // 147.7 to 8953 / 20 ≈ 447.7, and a 1.5-pixel tolerance allows for rounding at the edges.
        EXPECT_NEAR(ink.right() + 1, want.right() / 20, 1.5) << c.what;
        EXPECT_NEAR(ink.bottom() + 1, want.bottom() / 20, 1.5) << c.what;
    }
}

// Pages 2 and 3 of five: two sheets, in order, each showing its own page, and no blank sheet after.
TEST_F(PrintJob, SendsTheChosenPagesInOrderWithoutATrailingSheet)
{
    const QString pdf = file("range.pdf");
    auto printer = pdfPrinter(pdf);
    // An A4-sized page is neither scaled nor moved, so the 20-twip pixel holds on the sheet.
    const PageSize page { 11906, 16838 };
    QList<int> drawn;
    DrawContext dc;
    // Each page marks itself with a bar whose left edge tells its index.
    const PrintJobResult job = printPages(*printer, dc, page, { 1, 2 }, {}, [&](DrawContext& d, int index) {
        drawn << index;
        d.centreX = d.centreY = 0;
        // The bar's left edge is 1000 + index × 2000 twips: index 1 is at 3000 twips (150 px) and
        // index 2 is at 5000 twips (250 px). Sheet 1 therefore shows index 1, as the check below
        // expects.
        FillRectangle(d, 1000 + index * 2000, 1000, 2000 + index * 2000, 3000, 0);
        return true;
    });
    ASSERT_TRUE(job.ok) << job.error.toStdString();
    EXPECT_EQ(drawn, (QList<int> { 1, 2 }));
    EXPECT_EQ(job.sent, (QList<int> { 1, 2 }));
    // Exactly two pages means no blank sheet follows the last page sent.
    ASSERT_EQ(test::pdfPageCount(pdf), 2);
    for (int sheet : { 1, 2 }) {
        const QImage img = test::pdfPageImage(pdf, sheet, 72, file("range") + QString::number(sheet));
        EXPECT_NEAR(test::inkBounds(img).left(), (1000 + sheet * 2000) / 20, 1.5) << "sheet " << sheet;
    }
}

TEST_F(PrintJob, AFailingPageStopsTheJobAndSaysWhatWasSent)
{
    const QString pdf = file("stopped.pdf");
    auto printer = pdfPrinter(pdf);
    QList<int> drawn;
    DrawContext dc;
    const PrintJobResult job
        = printPages(*printer, dc, { 6000, 4000 }, { 0, 1, 2, 3 }, {}, [&](DrawContext& d, int index) {
              drawn << index;
              // Returning false for index 2 makes it the failing page; indices 0 and 1 draw
              // normally.
              return index == 2 ? false : blackPage(d, { 6000, 4000 });
          });
    EXPECT_TRUE(job.started);
    EXPECT_FALSE(job.ok);
    EXPECT_EQ(job.failedPage, 2);
    EXPECT_EQ(job.sent, (QList<int> { 0, 1 }));
    EXPECT_EQ(drawn, (QList<int> { 0, 1, 2 })) << "nothing after the failing page";
    EXPECT_FALSE(job.error.isEmpty());
    // The job is ended, not left open: what was sent is a readable document.
    EXPECT_GE(test::pdfPageCount(pdf), 2);
}

TEST_F(PrintJob, NoPageNoJob)
{
    const QString pdf = file("none.pdf");
    auto printer = pdfPrinter(pdf);
    DrawContext dc;
    bool called = false;
    // An empty list of pages must not start a job, call the callback or create a file.
    const PrintJobResult job = printPages(*printer, dc, { 6000, 4000 }, {}, {}, [&](DrawContext&, int) {
        called = true;
        return true;
    });
    EXPECT_FALSE(job.started);
    EXPECT_FALSE(job.ok);
    EXPECT_FALSE(called);
    EXPECT_FALSE(QFile::exists(pdf));
}

// The printer gets shapes and text with its font, never a picture of the page; the drawing context
// is given back as it was.
TEST_F(PrintJob, SendsVectorsAndTextNotAPicture)
{
    const QString pdf = file("vector.pdf");
    auto printer = pdfPrinter(pdf);
    DrawContext dc;
    // Zoom and thinCurves are set away from their defaults. Inside the callback the zoom must be
    // 1, and both values must be back afterwards.
    dc.zoomX = dc.zoomY = 1.75;
    dc.thinCurves = true;
    auto sample = test::samplePage();
    const PrintJobResult job = printPages(*printer, dc, { 7500, 4800 }, { 0 }, {}, [&](DrawContext& d, int) {
        EXPECT_EQ(d.zoomX, 1);
        test::drawSample(d, sample);
        return true;
    });
    ASSERT_TRUE(job.ok);
    EXPECT_EQ(dc.zoomX, 1.75);
    EXPECT_TRUE(dc.thinCurves);
    // After the job no canvas is left attached as the context's screen.
    EXPECT_EQ(dc.screen(), nullptr);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // No image object but an embedded TrueType font program: the shapes and text reached the PDF
    // as vectors and text.
    EXPECT_FALSE(bytes.contains("/Subtype /Image"));
    EXPECT_TRUE(bytes.contains("/FontFile2"));
}

TEST(SpoolFolderScope, PointsTheTemporaryFolderAtTheWorkFolderForItsLifetime)
{
    // The scope must restore the earlier TMPDIR and, when there was none, unset it again.
    qputenv("TMPDIR", "/somewhere/else");
    {
        SpoolFolderScope scope(QStringLiteral("/work/folder"));
        EXPECT_EQ(qgetenv("TMPDIR"), QByteArray("/work/folder"));
    }
    EXPECT_EQ(qgetenv("TMPDIR"), QByteArray("/somewhere/else"));
    qunsetenv("TMPDIR");
    {
        SpoolFolderScope scope(QStringLiteral("/work/folder"));
    }
    EXPECT_FALSE(qEnvironmentVariableIsSet("TMPDIR"));
}
