// The rule by which the log readers take a log's times and the unit's running
// counters across a restart of the unit's clock (LogClock, LogCounter): rows
// that never run back, not even by a unit in the last place, and counts that
// go on at the unit's own pace; and where a gap in the unit's clock longer
// than a stroke breaks the samples, its times kept.
#include "core/LogClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LogClock, ATimeEarlierThanTheOneBeforeGoesOnFromItByOneSamplePeriod)
{
    struct Case {
        const char* name;
        double period; // the session's
        std::vector<double> unit;
        std::vector<double> expected;
        std::vector<bool> restarted;
    };
    const Case cases[] = {
        {"steady", 0, {1.00, 1.04, 1.08}, {1.00, 1.04, 1.08}, {false, false, false}},
        {"switched off and on", 0, {10.00, 10.04, 10.08, 0.03, 0.07}, {10.00, 10.04, 10.08, 10.12, 10.16},
         {false, false, false, true, false}},
        {"a second log joined on", 0, {600.0, 600.01, 600.0, 600.01}, {600.0, 600.01, 600.02, 600.03},
         {false, false, true, false}},
        {"before the log's first step, with the session's period", 0.04, {5.0, 4.0, 4.04}, {5.0, 5.04, 5.08},
         {false, true, false}},
        {"standing still is no restart", 0, {3.0, 3.0, 3.04}, {3.0, 3.0, 3.04}, {false, false, false}},
        {"twice", 0, {7.0, 7.5, 1.0, 1.5, 0.2}, {7.0, 7.5, 8.0, 8.5, 9.0}, {false, false, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogClock clock(c.period);
        int restarts = 0;
        for (std::size_t i = 0; i < c.unit.size(); ++i) {
            EXPECT_NEAR(clock.Next(c.unit[i]), c.expected[i], 1e-9) << i;
            EXPECT_EQ(clock.Restarted(), c.restarted[i]) << i;
            restarts += c.restarted[i] ? 1 : 0;
        }
        EXPECT_EQ(clock.Restarts(), restarts);
    }
}

// With no step known (none in the log yet, no sample period in the session)
// the clock goes on at the last time itself: exactly, where adding the
// difference back to the unit's time rounds a unit in the last place below it
// (these two clock readings do, 27 hours into the unit's day).
TEST(LogClock, GoingOnAtTheLastTimeNeverRoundsBelowIt)
{
    const double before = 109145.569, after = 9823.854;
    ASSERT_LT(after + (before - after), before); // the rounding this guards against
    LogClock clock;
    std::vector<double> row;
    for (double unit : {before, before, after, after, after + 0.04, 0.5, 0.5})
        row.push_back(clock.Next(unit));
    EXPECT_EQ(row[2], before);
    EXPECT_EQ(row[3], before);
    for (std::size_t i = 1; i < row.size(); ++i)
        EXPECT_GE(row[i], row[i - 1]) << i;
    EXPECT_NEAR(row[4], before + 0.04, 1e-9);
    EXPECT_EQ(clock.Restarts(), 2);
}

// Packets lost in a drop-out: the unit's clock ran on, and its times are
// kept. A jump of more than 6 s (no stroke lasts longer) breaks the samples;
// 6 s or less does not. A gap is no sample period to step a restart by.
TEST(LogClock, AJumpLongerThanAStrokeIsABreakWithItsTimesKept)
{
    struct Case {
        const char* name;
        std::vector<double> unit;
        std::vector<double> expected;
        std::vector<bool> gapped;
    };
    const Case cases[] = {
        {"a few packets lost", {600.0, 600.04, 600.2, 600.24}, {600.0, 600.04, 600.2, 600.24},
         {false, false, false, false}},
        {"6 s lost", {600.0, 600.04, 606.04, 606.08}, {600.0, 600.04, 606.04, 606.08}, {false, false, false, false}},
        {"10 s lost", {600.0, 600.04, 610.08, 610.12}, {600.0, 600.04, 610.08, 610.12}, {false, false, true, false}},
        {"then the unit restarted", {600.0, 600.04, 610.08, 0.5, 0.54}, {600.0, 600.04, 610.08, 610.12, 610.16},
         {false, false, true, false, false}},
        {"near the clock's top", {4294967.052, 4294967.072, 4294977.092}, {4294967.052, 4294967.072, 4294977.092},
         {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogClock clock;
        int gaps = 0;
        for (std::size_t i = 0; i < c.unit.size(); ++i) {
            EXPECT_NEAR(clock.Next(c.unit[i]), c.expected[i], 1e-9) << i;
            EXPECT_EQ(clock.Gapped(), c.gapped[i]) << i;
            EXPECT_EQ(clock.Broke(), clock.Gapped() || clock.Restarted()) << i;
            gaps += c.gapped[i] ? 1 : 0;
        }
        EXPECT_EQ(clock.Gaps(), gaps);
    }
    EXPECT_TRUE(IsClockGap(10, 16.001));
    EXPECT_FALSE(IsClockGap(10, 16));
    EXPECT_FALSE(IsClockGap(10, 2));
}

TEST(LogCounter, ACountStartedAgainWithTheClockGoesOnAtItsOwnPace)
{
    struct Case {
        const char* name;
        std::vector<double> unit;
        std::vector<bool> restarted; // as the clock says of each sample
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"no restart: as the unit counted, even backwards", {3, 2, 5}, {false, false, false}, {3, 2, 5}},
        // Ten a sample before it: on from 130 by ten, then as the unit counts.
        {"counted again from 0", {100, 110, 120, 130, 0, 10, 20}, {false, false, false, false, true, false, false},
         {100, 110, 120, 130, 140, 150, 160}},
        {"a joined log's count", {5, 6, 7, 1000, 1001}, {false, false, false, true, false}, {5, 6, 7, 8, 9}},
        {"a unit that counted on through its restart", {10, 11, 12, 13, 14}, {false, false, false, true, false},
         {10, 11, 12, 13, 14}},
        // The mean pace, not the last step: metres counted whole, a sample at a time.
        {"a coarse count", {0, 0, 1, 1, 2, 0, 0, 1}, {false, false, false, false, false, true, false, false},
         {0, 0, 1, 1, 2, 2.5, 2.5, 3.5}},
        {"no pace shown before it", {7, 0, 3}, {false, true, false}, {7, 7, 10}},
        // The second restart comes a sample after the first: the pace is the one known.
        {"twice", {0, 2, 4, 0, 0, 1}, {false, false, false, true, true, false}, {0, 2, 4, 6, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCounter counter;
        for (std::size_t i = 0; i < c.unit.size(); ++i)
            EXPECT_NEAR(counter.Next(c.unit[i], c.restarted[i]), c.expected[i], 1e-12) << i;
    }
}

} // namespace
