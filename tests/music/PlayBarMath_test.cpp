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
