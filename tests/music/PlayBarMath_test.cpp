#include "music/PlayBarMath.h"

#include <gtest/gtest.h>

using namespace tunola;

TEST(PlayBarMath, ClockTexts)
{
    EXPECT_EQ(playTimeText(0, 0), QStringLiteral("00:00/00:00"));
    EXPECT_EQ(playTimeText(61499, 125000), QStringLiteral("01:01/02:05"));
    EXPECT_EQ(playClock(2500), QStringLiteral("00:02")); // halves to even
    EXPECT_EQ(playClock(3500), QStringLiteral("00:04"));
    EXPECT_EQ(playClock(59600), QStringLiteral("00:00")); // seconds are taken modulo a minute
}

TEST(PlayBarMath, CursorRecordFollowsTime)
{
    // Four quarters at 120: 321 slot records over 2000 ms.
    const PlayCursorClock clock(321, 2000);
    EXPECT_EQ(clock.recordAt(0), 0);
    EXPECT_EQ(clock.recordAt(1000), 160);
    EXPECT_EQ(clock.recordAt(1000, 32), 192);
    EXPECT_EQ(clock.recordAt(1990, 100), 320); // extrapolation stops at the last record
    EXPECT_EQ(clock.recordsPerUpdate(), 32);
    EXPECT_DOUBLE_EQ(clock.progress(0), 0.0);
    EXPECT_DOUBLE_EQ(clock.progress(321), 1.0);
    EXPECT_EQ(PlayCursorClock(0, 2000).recordAt(500), 0);
    EXPECT_EQ(PlayCursorClock(10, 0).recordsPerUpdate(), 0);
}

TEST(PlayBarMath, CursorRecordFollowsTheTempoChanges)
{
    // Four quarters at 120 (6.25 ms a slot), the slot between the lines, then four at 60
    // (12.5 ms a slot) from slot 321 on: 2006.25 ms, then 4000 ms.
    const PlayCursorClock clock(642, 6006, 120, { { 321, 60 } });
    struct Case {
        int64_t ms;
        int64_t record;
    } cases[] = {
        { 0, 0 },
        { 1000, 160 },
        { 2006, 320 }, // the last record before the change
        { 2007, 321 }, // the change is at 2006.25 ms
        { 2018, 321 },
        { 2019, 322 }, // 12.5 ms a record from the change on
        { 4007, 481 }, // two seconds after the change: 160 records
        { 6006, 640 },
        { 6007, 641 },
        { 9000, 641 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(clock.recordAt(c.ms), c.record) << c.ms << " ms";
    EXPECT_EQ(clock.recordAt(1000, 32), 192);
    EXPECT_EQ(clock.recordsPerUpdate(200, 0), 32);
    EXPECT_EQ(clock.recordsPerUpdate(200, 320), 32);
    EXPECT_EQ(clock.recordsPerUpdate(200, 321), 16);

    // A change back, and a change at the very start that replaces the header's tempo.
    const PlayCursorClock twice(1000, 0, 90, { { 0, 120 }, { 100, 60 }, { 200, 120 } });
    EXPECT_EQ(twice.recordAt(625), 100); // 100 x 6.25 ms
    EXPECT_EQ(twice.recordAt(625 + 1250), 200); // 100 x 12.5 ms
    EXPECT_EQ(twice.recordAt(625 + 1250 + 625), 300);
    EXPECT_EQ(twice.recordsPerUpdate(200, 150), 16);

    // Without changes the records keep running in proportion to the length.
    const PlayCursorClock plain(321, 2000, 60, {});
    EXPECT_EQ(plain.recordAt(1000), 160);
    EXPECT_EQ(plain.recordsPerUpdate(200, 300), 32);
}
