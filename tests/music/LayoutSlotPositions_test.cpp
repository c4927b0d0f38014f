/*
 * Checks that when ScoreToMidi is given slot positions from the layout, the cursor records it
 * writes while playing stay inside the note record's span, never move left, and differ from an
 * even share of the width. One fixed-size cursor record is written per slot into a buffer, read
 * back, and compared with evenSlotPositions for the same cell grid.
 */
#include "music/LayoutSlotPositions.h"
#include "render/DrawContext.h"
#include "render/TimeWalk.h"

#include <QBuffer>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace tunola;

TEST(LayoutSlotPositions, CursorRunsUnderTheLaidOutNotes)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = { name, nullptr };
    QGuiApplication app(argc, argv); // text measuring needs the GUI side of Qt

    DrawContext dc;
    Record r;
    r.t = LayerNote;
    r.note = true;
    r.x = 1440;
    r.y = 1440;
    r.w = 1440 + 8000;
    r.h = 2000;
    r.fn = QStringLiteral("LFMFont");
    r.fs = 16;
    // Wide groups early, narrow ones late: the layout's x is not a straight share of the time.
    r.datap = QStringLiteral("<<1 <<2 c3c4c5c6c7c1c2c3");
    ScoreToMidi conv;
    conv.setSlotPositions(layoutSlotPositions(dc));
    QBuffer pos;
    pos.open(QIODevice::WriteOnly);
    ASSERT_TRUE(conv.playSelection({ r }, {}, &pos).ok);
    const CellGrid grid = walkNoteText(r.datap);
    const QByteArray bytes = pos.data();
    // There is one record per slot from 0 through the last, so a grid whose last slot is 15 gives
    // 16 records.
    ASSERT_EQ(bytes.size(), (grid.lastSlot() + 1) * kCursorRecordSize);

    std::vector<int> x;
    for (qsizetype at = 0; at < bytes.size(); at += kCursorRecordSize)
        x.push_back(readCursorRecord(bytes.constData() + at).x);
    EXPECT_GE(x.front(), 1440);
    EXPECT_LE(x.back(), 1440 + 8000);
    EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
    const std::vector<double> even = evenSlotPositions(r, grid);
    bool differs = false;
    for (size_t s = 0; s < x.size(); ++s)
        differs = differs || std::abs(x[s] - even[s]) > 20;
    EXPECT_TRUE(differs);
}
