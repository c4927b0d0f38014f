/*
 * Checks the tempo-sign helpers: tempoMarkValue reads a tempo only from a quarter-note glyph, "="
 * and a whole number from 20 to 400, with spaces around allowed. tempoMarkOf applies that only to
 * title-layer texts that are not note lines. noteLineOf ties a mark to the nearest note line,
 * skipping a page's bar-count record. tempoSignX moves a sign that stands just after a key-change
 * text on the same row to that text's left edge.
 */
#include "music/TempoMark.h"

#include <gtest/gtest.h>

using namespace tunola;

TEST(TempoMark, OnlyAQuarterNoteEqualsATempoInRangeIsASign)
{
    // U+2669 is the quarter-note glyph; a plain "q" in its place is rejected.
    const QString q(QChar(0x2669));
    struct Case {
        QString text;
        std::optional<int> tempo;
    } cases[] = {
        { q + QStringLiteral("=60"), 60 },
        { QStringLiteral("  ") + q + QStringLiteral(" = 120 "), 120 },
        { q + QStringLiteral("=20"), 20 },
        { q + QStringLiteral("=400"), 400 },
        { q + QStringLiteral("=19"), std::nullopt },
        { q + QStringLiteral("=401"), std::nullopt },
        { q + QStringLiteral("=9"), std::nullopt },
        { q + QStringLiteral("=1000"), std::nullopt },
        { q + QStringLiteral("=60 rit."), std::nullopt },
        { q + QStringLiteral("=6o"), std::nullopt },
        { QStringLiteral("q=60"), std::nullopt },
        { QString(), std::nullopt },
    };
    // Both ends of the range are inclusive, so 20 and 400 pass while 19 and 401 fail; trailing
    // words or a letter in the number give no tempo.
    for (const Case& c : cases)
        EXPECT_EQ(tempoMarkValue(c.text), c.tempo) << c.text.toStdString();

    // A sign is a free text of the title layer.
    Record r;
    r.t = LayerTitle;
    r.datap = q + QStringLiteral("=72");
    EXPECT_EQ(tempoMarkOf(r), 72);
    r.t = LayerMore;
    EXPECT_EQ(tempoMarkOf(r), std::nullopt);
    r.t = LayerTitle;
    // The note flag alone is enough to disqualify a title-layer record.
    r.note = true;
    EXPECT_EQ(tempoMarkOf(r), std::nullopt);
}

TEST(TempoMark, AMarkBelongsToTheNearestNoteLineWithinALinesGap)
{
    const auto line = [](float y) {
        Record r;
        r.t = LayerNote;
        r.note = true;
        r.y = y;
        r.h = y + 600;
        return r;
    };
    const auto mark = [](float y) {
        Record r;
        r.t = LayerTitle;
        r.y = y;
        r.h = y + 300;
        return r;
    };
    Record bars = line(5000);
    bars.bak = QStringLiteral("BC"); // a page's bar-count record is no note line
    const std::vector<Record> records { line(1000), line(3000), bars };
    // The mark spans 2600 to 2900: it is 100 above the second line (from 3000) and 1000 below the
    // first (ending at 1600).
    EXPECT_EQ(noteLineOf(records, mark(2600)), 1u); // just above the second line
    EXPECT_EQ(noteLineOf(records, mark(1700)), 0u); // just under the first
    EXPECT_EQ(noteLineOf(records, mark(1100)), 0u); // inside it
    // A result equal to the record count means no line. The bar-count record at 5000 would be
    // nearest but does not count.
    EXPECT_EQ(noteLineOf(records, mark(5100)), records.size()); // 1,850 below the second line
}

TEST(TempoMark, ASignBesideANewKeyPointsWhereTheKeySignStarts)
{
    const auto text = [](const QString& datap, float x, float w, float y) {
        Record r;
        r.t = LayerTitle;
        r.datap = datap;
        r.x = x;
        r.w = w;
        r.y = y;
        r.h = y + 300;
        return r;
    };
    const QString tempo = QString(QChar(0x2669)) + QStringLiteral("=120");
    // A key-change text spanning x 1000 to 2800 on the row at y 2600.
    const std::vector<Record> page { text(QStringLiteral(";1=GK?5=@1L"), 1000, 2800, 2600) };
    struct Case {
        const char* what;
        Record sign;
        double x;
    } cases[] = {
        { "right after the key sign", text(tempo, 2800, 3500, 2600), 1000 },
        { "a little apart", text(tempo, 2920, 3620, 2650), 1000 },
        { "overlapping it a little", text(tempo, 2760, 3460, 2600), 1000 },
        { "further along the line", text(tempo, 4000, 4700, 2600), 4000 },
        { "beside it, but on another line", text(tempo, 2800, 3500, 4600), 2800 },
    };
    // Only a sign on the same row, at or near the key text's right edge, is moved to 1000; the
    // others keep their own x.
    for (const Case& c : cases)
        EXPECT_EQ(tempoSignX(page, c.sign), c.x) << c.what;
    // A free text that is no key-change sign moves nothing.
    EXPECT_EQ(tempoSignX({ text(QStringLiteral("Andante"), 1000, 2800, 2600) }, cases[0].sign), 2800);
}
