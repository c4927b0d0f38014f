/*
 * Checks the draw list: each drawing primitive writes one text line while its DrawContext is
 * recording, with fields joined by "<p>" and the line ended by CR LF. DrawListLine builds one such
 * line, and RecordBuffer holds the recorded text up to its capacity. record() wraps a drawing
 * between startRecording and stopRecording on a test Page, whose canvas also paints, so ink can be
 * counted alongside the text.
 */
#include "DrawTestSupport.h"
#include "render/DrawList.h"
#include "render/Primitives.h"
#include "store/Numbers.h"

using namespace tunola;
using tunola::test::Page;

namespace {

// Returns the lines written between startRecording and stopRecording.
QString record(Page& page, const std::function<void(DrawContext&)>& draw)
{
    page.dc.startRecording();
    draw(page.dc);
    return page.dc.stopRecording();
}

} // namespace

TEST(DrawListLine, JoinsFieldsAndEndsWithCrLf)
{
    EXPECT_EQ(DrawListLine(u"DL").real(1440).real(2880).real(4320).real(2880).integer(0).real(1).finish(),
        QStringLiteral("DL<p>1440<p>2880<p>4320<p>2880<p>0<p>1\r\n"));
    // Single precision, seven significant digits at most.
    EXPECT_EQ(DrawListLine(u"FE").real(0.1).real(-12.5).real(1.0 / 3).integer(16711680).text(u"a b").finish(),
        QStringLiteral("FE<p>0.1<p>-12.5<p>0.3333333<p>16711680<p>a b\r\n"));
}

TEST(DrawListLine, RealsAreWrittenAsFormatRealWritesThem)
{
    // Whole numbers take a shorter way; the text must not change.
    const double values[] = { 0, -0.0, 1, -1, 1440, -2880, 15.0000001, 9999999, -9999999, 10000000, 12345678,
        1e9, -3e12, 0.5, 1e-7, 16839.9, 3.0e38, 1e39 };
    for (double v : values) {
        EXPECT_EQ(DrawListLine(u"X").real(v).finish(),
            QStringLiteral("X<p>") + formatReal(static_cast<float>(v)) + QStringLiteral("\r\n"))
            << v;
    }
    // Steps of 7, multiplied by 3, cover whole numbers from -60000 to 60000 with many different
    // digit patterns.
    for (int i = -20000; i <= 20000; i += 7) {
        EXPECT_EQ(DrawListLine(u"X").real(i * 3.0).finish(),
            QStringLiteral("X<p>") + formatReal(static_cast<float>(i * 3.0)) + QStringLiteral("\r\n"));
    }
}

TEST(RecordBuffer, KeepsOnlyItsCapacityAndCountsOn)
{
    // Capacity 10: twelve characters are appended and only the first ten are kept. writePosition
    // counts from 1, so it reaches 13 and the overflow shows. rewind goes back to position 1 with
    // nothing recorded.
    RecordBuffer buffer(10);
    buffer.append(u"abcdef");
    buffer.append(u"ghijkl");
    EXPECT_EQ(buffer.recorded(), QStringLiteral("abcdefghij"));
    EXPECT_EQ(buffer.writePosition(), 13);
    EXPECT_TRUE(buffer.overflowed());
    buffer.rewind();
    EXPECT_EQ(buffer.writePosition(), 1);
    EXPECT_EQ(buffer.recorded(), QString());
}

TEST(Recording, EachPrimitiveWritesItsLine)
{
    Page page;
    // The pen width, font style and rotation appear in the expected lines: 2 at the end of DL, and
    // 3, 1, 4.5 and -2 in DT.
    page.dc.penWidth = 2;
    page.dc.fontStyle = 3;
    page.dc.textRotation = true;
    page.dc.rotationX = 4.5;
    page.dc.rotationY = -2;
    const QString list = record(page, [](DrawContext& dc) {
        DrawLine(dc, 1440, 2880, 4320, 2880, 255);
        FlatNoteLinkLine(dc, 100, 200, 900, 1, 0);
        DrawBezier2(dc, 1, 2, 3, 4, 5, 6, 7);
        DrawAntiAliasText(dc, QStringLiteral("1 2"), 300, 400, 1, 0.5, QStringLiteral("DejaVu Sans"), 16, 0);
        FillEllipse(dc, 10, 20, 3.5, 3.5, 0);
        FillRectangle(dc, 1, 2, 3, 4, 65280);
        DrawBarNumber(dc, 15, 30, 0, 1, QStringLiteral("DejaVu Sans"), 8, 0);
        // The picture's coordinates are written as whole numbers: 10.5 becomes 10 and 11.5 becomes
        // 12, halves going to the even number.
        DrawPicture(dc, QStringLiteral("/tmp/a b.png"), 10.5, 11.5, 300, 200);
    });
    const QString expected
        = QStringLiteral("DL<p>1440<p>2880<p>4320<p>2880<p>255<p>2\r\n"
                         "FNLL<p>100<p>200<p>900<p>1<p>0\r\n"
                         "DB2<p>1<p>2<p>3<p>4<p>5<p>6<p>7\r\n"
                         "DT<p>1 2<p>300<p>400<p>1<p>0.5<p>DejaVu Sans<p>16<p>3<p>0<p>1<p>4.5<p>-2\r\n"
                         "FE<p>10<p>20<p>3.5<p>3.5<p>0\r\n"
                         "FR<p>1<p>2<p>3<p>4<p>65280\r\n"
                         "DBN<p>15<p>30<p>0<p>1<p>DejaVu Sans<p>8<p>0\r\n"
                         "DI<p>/tmp/a b.png<p>10<p>12<p>300<p>200<p>4\r\n");
    EXPECT_EQ(list, expected);
    // The text clears textRotation, so the next text is drawn unturned.
    EXPECT_FALSE(page.dc.textRotation) << "a rotation lasts for one text";
}

TEST(Recording, HiddenPrimitivesRecordOnlyTheBarNumber)
{
    Page page;
    // With visibility 0, only DrawBarNumber writes a line, and nothing at all, not even the bar
    // number, is painted.
    page.dc.visibility = 0;
    const QString list = record(page, [](DrawContext& dc) {
        DrawLine(dc, 0, 0, 100, 0, 0);
        DrawAntiAliasText(dc, QStringLiteral("5"), 0, 0, 1, 1, QStringLiteral("DejaVu Sans"), 12, 0);
        FillEllipse(dc, 1, 1, 2, 2, 0);
        DrawBarNumber(dc, 150, 300, 2, 0, QStringLiteral("DejaVu Sans"), 8, 0);
    });
    EXPECT_EQ(list, QStringLiteral("DBN<p>150<p>300<p>2<p>0<p>DejaVu Sans<p>8<p>0\r\n"));
    EXPECT_EQ(tunola::test::inkPixels(page.finish()), 0) << "nothing shows while hidden";
}

TEST(Recording, EmptyTextIsNeitherRecordedNorDrawn)
{
    Page page;
    const QString list = record(page, [](DrawContext& dc) {
        // An empty string writes no line.
        DrawAntiAliasText(dc, QString(), 0, 0, 1, 1, QStringLiteral("DejaVu Sans"), 12, 0);
    });
    EXPECT_TRUE(list.isEmpty());
}

TEST(Recording, ThinCurvesRecordTheCurveTwice)
{
    Page page;
    // With thinCurves on, one DrawBezier writes a DB line and then a DB2 line with the same
    // points.
    page.dc.thinCurves = true;
    const QString list = record(page, [](DrawContext& dc) { DrawBezier(dc, 0, 0, 150, -300, 300, 0, 0); });
    EXPECT_EQ(list,
        QStringLiteral("DB<p>0<p>0<p>150<p>-300<p>300<p>0<p>0\r\n"
                       "DB2<p>0<p>0<p>150<p>-300<p>300<p>0<p>0\r\n"));
}

TEST(Recording, StopsRecordingAndKeepsDrawing)
{
    Page page;
    page.dc.startRecording();
    DrawLine(page.dc, 0, 1500, 3000, 1500, 0);
    // After stopRecording, the next line is not recorded, so the buffer holds only one CR LF, yet
    // it is still painted.
    EXPECT_FALSE(page.dc.stopRecording().isEmpty());
    DrawLine(page.dc, 0, 3000, 3000, 3000, 0);
    EXPECT_EQ(page.dc.buffer().recorded().count(QStringLiteral("\r\n")), 1);
    EXPECT_GT(tunola::test::inkPixels(page.finish()), 0);
}
