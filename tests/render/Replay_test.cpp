/*
 * Checks DrawStrItems, which replays draw lists. A draw list is a series of CR LF ended lines;
 * each line is a set of fields separated by "<p>" that begins with an opcode such as DL, DT, DI or
 * DBN. The main check records the sample page one record at a time, replays each list with the
 * same record angle and centre, and requires identical pixels. The other checks cover how a
 * damaged list is handled, opcodes that depend on settings or files, drawing state that must not
 * outlast its own line, and the quick number reader used while parsing.
 */
#include "DrawTestSupport.h"
#include "SamplePage.h"
#include "render/Primitives.h"
#include "render/Replay.h"
#include "store/Numbers.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>

using namespace tunola;
using tunola::test::inkPixels;
using tunola::test::Page;

namespace {

// A horizontal line at y = 100 px from x = 20 to 200 px, whose last field is a pen width of 1.
// Most of the cases below are compared against this line.
const QString kLine = QStringLiteral("DL<p>300<p>1500<p>3000<p>1500<p>0<p>1\r\n");

// Records every sample record the way the page renderer does and returns the lists.
std::vector<QString> recordSample(DrawContext& dc, const std::vector<tunola::test::SampleRecord>& records)
{
    std::vector<QString> lists;
    for (const auto& r : records) {
        dc.recordAngle = r.angle;
        dc.centreX = r.centreX;
        dc.centreY = r.centreY;
        dc.startRecording();
        r.draw(dc);
        lists.push_back(dc.stopRecording());
    }
    return lists;
}

} // namespace

TEST(DrawStrItems, ReplayDrawsThePictureThatWasRecorded)
{
    const auto records = tunola::test::samplePage();
    // Runs with thinCurves both off and on. The diff rectangle collects every pixel that differs,
    // so a failure reports the area affected.
    for (bool thin : { false, true }) {
        Page drawn(500, 320);
        drawn.dc.thinCurves = thin;
        drawn.dc.settings.showsBarCount = true;
        const auto lists = recordSample(drawn.dc, records);
        const QImage a = drawn.finish();

        Page replayed(500, 320);
        replayed.dc.thinCurves = thin;
        replayed.dc.settings.showsBarCount = true;
        replayed.dc.firstBar = 1;
        for (size_t i = 0; i < records.size(); ++i) {
            replayed.dc.recordAngle = records[i].angle;
            replayed.dc.centreX = records[i].centreX;
            replayed.dc.centreY = records[i].centreY;
            EXPECT_TRUE(DrawStrItems(replayed.dc, lists[i])) << lists[i].toStdString();
        }
        const QImage b = replayed.finish();
        EXPECT_GT(inkPixels(a), 1000);
        QRect diff;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    diff |= QRect(x, y, 1, 1);
        EXPECT_TRUE(diff.isNull()) << "thin curves " << thin << ", pixels differ in " << diff.x() << ","
                                   << diff.y() << " " << diff.width() << "x" << diff.height();
        // Only the thin-curves-off image is saved beside the build folder.
        if (!thin)
            a.save(tunola::test::binPath(u"/../replay-sample.png"));
    }
}

// A list with no trailing CR LF, an empty line or an unknown opcode is skipped without failing,
// and so is a picture whose file does not exist. A field that cannot be read, or a missing field,
// makes DrawStrItems return false and stops the replay, so the line after "FR" with too few fields
// is never drawn.
TEST(DrawStrItems, IgnoresWhatCannotBeDrawnAndStopsAtBrokenLines)
{
    Page reference;
    DrawStrItems(reference.dc, kLine);
    const QImage line = reference.finish();

    struct Case {
        const char* name;
        QString list;
        bool complete;
        bool drawsLine;
    };
    const Case cases[] = {
        { "empty list", QString(), true, false },
        { "no CR LF at the end", QStringLiteral("DL<p>300<p>1500<p>3000<p>1500<p>0<p>1"), true, false },
        { "empty lines", QStringLiteral("\r\n\r\n") + kLine + QStringLiteral("\r\n"), true, true },
        { "unknown opcode first", QStringLiteral("ZZ<p>1<p>2\r\n") + kLine, true, true },
        { "unusable line after", kLine + QStringLiteral("DL<p>1<p>x<p>2<p>3<p>0<p>1\r\n") + kLine, false,
            true },
        { "missing field first", QStringLiteral("FR<p>1<p>2<p>3\r\n") + kLine, false, false },
        { "picture that does not exist",
            QStringLiteral("DI<p>/nonexistent/p.png<p>0<p>0<p>10<p>10<p>4\r\n") + kLine, true, true },
    };
    for (const Case& c : cases) {
        Page page;
        EXPECT_EQ(DrawStrItems(page.dc, c.list), c.complete) << c.name;
        const QImage got = page.finish();
        if (c.drawsLine)
            EXPECT_EQ(got, line) << c.name;
        else
            EXPECT_EQ(inkPixels(got), 0) << c.name;
    }
}

// The bar number line parses either way, which is why the result is true both times, but it leaves
// ink only when showsBarCount is set.
TEST(DrawStrItems, BarNumbersOnlyWithShowsBarCount)
{
    const QString list = QStringLiteral("DBN<p>300<p>300<p>0<p>1<p>DejaVu Sans<p>10<p>0\r\n");
    for (bool shown : { false, true }) {
        Page page;
        page.dc.firstBar = 1;
        page.dc.settings.showsBarCount = shown;
        EXPECT_TRUE(DrawStrItems(page.dc, list));
        EXPECT_EQ(inkPixels(page.finish()) > 0, shown);
    }
}

// PictureAccess::everything allows any file. The picture at 150, 150 starts at 10 px, so (20, 15)
// is red, while (60, 40) lies outside it and stays white.
TEST(DrawStrItems, PicturesOnlyWhenTheFileExists)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dot.png"));
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(path));
    Page page;
    const PictureAccess pictures = PictureAccess::everything();
    page.dc.setPictureAccess(&pictures);
    EXPECT_TRUE(DrawStrItems(page.dc, QStringLiteral("DI<p>%1<p>150<p>150<p>600<p>300<p>4\r\n").arg(path)));
    const QImage got = page.finish();
    EXPECT_EQ(got.pixel(20, 15), qRgb(255, 0, 0));
    EXPECT_EQ(got.pixel(60, 40), qRgb(255, 255, 255));
}

// The first DT line sets its rotation flag with a centre of 100, 100. Afterwards the context's
// textRotation must be off again, and the upright word on the right must match a drawing of that
// word alone.
TEST(DrawStrItems, RotationTurnsOnlyThatText)
{
    // The same word twice, the first line turned: the second must match an upright drawing.
    const QString turned
        = QStringLiteral("DT<p>Tl<p>1500<p>1500<p>1<p>1<p>DejaVu Sans<p>20<p>0<p>0<p>1<p>100<p>100\r\n");
    const QString upright
        = QStringLiteral("DT<p>Tl<p>3000<p>1500<p>1<p>1<p>DejaVu Sans<p>20<p>0<p>0<p>0<p>0<p>0\r\n");
    Page both;
    DrawStrItems(both.dc, turned + upright);
    EXPECT_FALSE(both.dc.textRotation);
    Page alone;
    DrawStrItems(alone.dc, upright);
    Page turnedOnly;
    DrawStrItems(turnedOnly.dc, turned);
    const QImage b = both.finish(), a = alone.finish(), t = turnedOnly.finish();
    // Right half (x >= 200 px) holds only the upright text.
    EXPECT_EQ(b.copy(190, 0, 210, 300), a.copy(190, 0, 210, 300));
    // A turned text is taller than wide.
    QRect box;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x)
            if (t.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    EXPECT_GT(box.height(), box.width());
}

// A pen width of 4.4 from the line gives a 4 px band in rows 96 to 99, and the context's own pen
// width of 1 is restored afterwards.
TEST(DrawStrItems, LineReadsItsPenWidthOnlyForItself)
{
    Page page;
    page.dc.penWidth = 1;
    DrawStrItems(page.dc, QStringLiteral("DL<p>300<p>1500<p>3000<p>1500<p>0<p>4.4\r\n"));
    EXPECT_EQ(page.dc.penWidth, 1);
    const QImage got = page.finish();
    // A 4 px band above y = 100 px.
    EXPECT_EQ(got.pixel(50, 96), qRgb(0, 0, 0));
    EXPECT_EQ(got.pixel(50, 99), qRgb(0, 0, 0));
    EXPECT_EQ(got.pixel(50, 95), qRgb(255, 255, 255));
    EXPECT_EQ(got.pixel(50, 100), qRgb(255, 255, 255));
}

TEST(ReadDrawReal, ReadsWhatTheGeneralParserReads)
{
    // Every number the recorder writes, and the odd texts a damaged list may hold: the quick
    // reader must give exactly the double the general parser gives, or decline as it does.
    QStringList texts = { QStringLiteral("0"), QStringLiteral("-0"), QStringLiteral("1440"),
        QStringLiteral("-12.5"), QStringLiteral("0.1"), QStringLiteral("123456.7"),
        QStringLiteral("999999999999999"), QStringLiteral("1234567890123456789"), QStringLiteral("1e5"),
        QStringLiteral(" 12 "), QStringLiteral("1."), QStringLiteral(".5"), QStringLiteral("-"),
        QStringLiteral(""), QStringLiteral("abc"), QStringLiteral("1.2.3"), QStringLiteral("+3"),
        QStringLiteral("inf"), QStringLiteral("nan"), QStringLiteral("0.000001234567") };
    for (int i = -3000; i <= 3000; ++i) {
        texts << formatReal(static_cast<float>(i * 1.37)) << formatReal(static_cast<float>(i / 7.0))
              << formatReal(static_cast<float>(i * 15.0 / 13.0 + 0.0001));
    }
    for (const QString& t : texts) {
        bool ok = false;
        const double expected = QStringView(t).trimmed().toDouble(&ok);
        const auto got = readDrawReal(t);
        if (!ok || !std::isfinite(expected)) {
            EXPECT_FALSE(got.has_value()) << t.toStdString();
            continue;
        }
        ASSERT_TRUE(got.has_value()) << t.toStdString();
        EXPECT_EQ(std::memcmp(&*got, &expected, sizeof(double)), 0)
            << t.toStdString() << ": " << *got << " vs " << expected;
    }
}
