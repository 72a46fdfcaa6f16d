// Stroke events on the key channel in every key mode, the scan's positions and
// bounds, a new scan that must not see the previous scan's samples, and the
// plain and filtered period statistics. Times are multiples of 1/32 s so that
// peak times and periods are exact.
#include "analysis/mProcess.h"
#include "core/mGlobData.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr double kDt = 1.0 / 32;

// gData with rows 0 (time k * kDt) and 1 (the key, key(k)), samples 0..lastSample.
void makeMatrix(int lastSample, const std::function<double(int)>& key)
{
    gSess.Main.ChanCount = 1;
    SampleMatrix& fresh = gData.Fresh(1, lastSample);
    for (int k = 0; k <= lastSample; ++k) {
        fresh(0, k) = k * kDt;
        fresh(1, k) = key(k);
    }
    gKeyChan = 1;
}

// Triangle of period 40: 20 at k = 0, 40, ...; 0 at k = 20, 60, ...
double triangle(int k) { return std::abs(k % 40 - 20); }

// Peaks (value 0) at the given samples, falling by one per sample on either side.
std::function<double(int)> peaksAt(std::vector<int> peaks)
{
    return [peaks](int k) {
        int d = 1 << 20;
        for (int p : peaks)
            d = std::min(d, std::abs(k - p));
        return -double(d);
    };
}

// The SD filter's band about a mean period with that SD.
mProcess::PeriodStats band(double period, double sd)
{
    mProcess::PeriodStats b;
    b.Period = period;
    b.PeriodSD = sd;
    return b;
}

struct Event {
    double t;
    int32_t pos;
};

std::vector<Event> scanAll(int32_t first, int32_t last)
{
    std::vector<Event> out;
    int32_t p = first;
    mProcess::CycleEvent e;
    while (mProcess::FindNextCycle(p, last, e))
        out.push_back({e.T, p});
    return out;
}

struct ModeCase {
    int16_t mode;
    std::vector<double> eventSamples; // event times in samples
    int posAfter;                     // position left minus the event's sample, rounded down
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << "key mode " << c.mode; }

class DetectionByMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(DetectionByMode, FindsEveryEventOfTheTriangleInOrder)
{
    const ModeCase& c = GetParam();
    makeMatrix(199, triangle);
    gSess.Main.Threshold = 10.5f;
    gKeyMode = c.mode;

    const std::vector<Event> ev = scanAll(0, 199);
    ASSERT_EQ(ev.size(), c.eventSamples.size());
    for (std::size_t i = 0; i < ev.size(); ++i) {
        EXPECT_DOUBLE_EQ(ev[i].t, c.eventSamples[i] * kDt) << "event " << i;
        EXPECT_EQ(ev[i].pos, int(std::floor(c.eventSamples[i])) + c.posAfter) << "event " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(KeyModes, DetectionByMode,
                         ::testing::Values(
                             // Threshold 10.5 falls between 11 and 10: crossings at 9.5, 49.5 ...
                             ModeCase{0, {9.5, 49.5, 89.5, 129.5, 169.5}, 4},
                             ModeCase{1, {30.5, 70.5, 110.5, 150.5, 190.5}, 4},
                             ModeCase{2, {20, 60, 100, 140, 180}, 3},
                             // The maximum at sample 0 is never read.
                             ModeCase{3, {40, 80, 120, 160}, 3},
                             ModeCase{4, {}, 0}, ModeCase{-1, {}, 0}));

TEST(StrokeDetection, ScanStartsAtSampleTwoAndNeverReadsTheLastTwoSamples)
{
    makeMatrix(199, triangle);
    gKeyMode = 4;
    int32_t pos = 0;
    mProcess::CycleEvent e{7, true};
    EXPECT_FALSE(mProcess::FindNextCycle(pos, 1, e));
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(e.T, 7);
    EXPECT_TRUE(e.SpansBreak);

    pos = 1;
    EXPECT_FALSE(mProcess::FindNextCycle(pos, 100000, e));
    EXPECT_EQ(pos, 198); // samples 2..197 read
    EXPECT_EQ(e.T, 7);

    // The maximum at 160 needs samples 158..162: found only when 162 is at most the last index - 2.
    gKeyMode = 3;
    for (int last : {163, 164}) {
        makeMatrix(last, triangle);
        const std::vector<Event> ev = scanAll(100, last);
        ASSERT_FALSE(ev.empty());
        EXPECT_EQ(ev.back().t, (last == 164 ? 160 : 120) * kDt) << "last " << last;
    }
}

TEST(StrokeDetection, ThresholdAndPeakWindowsFromTheEdgeCases)
{
    // Mode 0, threshold 1, keys 2, 1, 1, 0 at samples 6..9: values on the
    // threshold count on both sides, and the flat pair gives the older time.
    makeMatrix(20, [](int k) {
        const double v[] = {5, 5, 5, 5, 5, 5, 2, 1, 1, 0};
        return k < 10 ? v[k] : 0.0;
    });
    gSess.Main.Threshold = 1;
    gKeyMode = 0;
    std::vector<Event> ev = scanAll(0, 20);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].t, 7 * kDt);

    // Mode 2: 3, 2, 2, 3, 4 is a minimum at the second 2 (flat fall, strict rise) ...
    gKeyMode = 2;
    makeMatrix(20, [](int k) {
        const double v[] = {9, 9, 9, 9, 9, 9, 3, 2, 2, 3};
        return k < 10 ? v[k] : k - 6.0;
    });
    ev = scanAll(0, 20);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].t, 8 * kDt);
    // ... and 3, 2, 3, 3, 4 one at the 2: a run of equal values is one value
    // (a fast unit samples a turn alike), here a step of the rise.
    makeMatrix(20, [](int k) {
        const double v[] = {9, 9, 9, 9, 9, 9, 3, 2, 3, 3};
        return k < 10 ? v[k] : k - 6.0;
    });
    ev = scanAll(0, 20);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].t, 7 * kDt);
    // Mode 3: a top of three samples then a flat step of the fall is one maximum, at the top's last sample.
    gKeyMode = 3;
    makeMatrix(20, [](int k) {
        const double v[] = {1, 1, 1, 1, 1, 1, 2, 3, 4, 4, 4, 3, 3, 2};
        return k < 14 ? v[k] : 1.0;
    });
    ev = scanAll(0, 20);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].t, 10 * kDt);
}

TEST(StrokeDetection, KeyValueOnTheThresholdGivesOneEventNotTwo)
{
    // 3, 2, 1, 0, -1 through threshold 1: the windows 3,2,1,0 and 2,1,0,-1
    // both match, each giving the time of the sample on the threshold.
    for (int16_t mode : {int16_t(0), int16_t(1)}) {
        SCOPED_TRACE(mode);
        const double sign = mode == 0 ? 1 : -1;
        makeMatrix(40, [sign](int k) {
            const double v[] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 1, 0, -1};
            return sign * (k < 14 ? v[k] : -1.0);
        });
        gSess.Main.Threshold = float(sign);
        gKeyMode = mode;
        const std::vector<Event> ev = scanAll(0, 40);
        ASSERT_EQ(ev.size(), 1u);
        EXPECT_EQ(ev[0].t, 11 * kDt);
    }
    // So a crossing on the threshold makes no period of 0: two crossings, one period.
    gKeyMode = 0;
    gSess.Main.Threshold = 1;
    makeMatrix(80, [](int k) {
        const double v[] = {3, 2, 1, 0, -1, -1, -1, -1, 3, 3, 3, 3, 3};
        return k < 10 ? 3.0 : v[(k - 10) % 13];
    });
    ASSERT_TRUE(mProcess::CycleStats(0, 80));
    EXPECT_GT(gCycPeriod, 0);
    EXPECT_EQ(gCycPeriodSD, 0);
}

TEST(StrokeDetection, ATimeRowThatRunsBackLosesNoEvent)
{
    // Matrices not read through a log's reader (a clock started again at
    // sample 100): every event is found where the steady clock's are, in
    // every key mode; only one crossing seen twice counts once.
    gSess.Main.Threshold = 10.5f;
    for (int16_t mode = 0; mode <= 3; ++mode) {
        SCOPED_TRACE(mode);
        gKeyMode = mode;
        makeMatrix(199, triangle);
        const std::vector<Event> steady = scanAll(0, 199);
        SampleMatrix& m = *gData.Loaded();
        for (int k = 100; k <= 199; ++k)
            m(0, k) = (k - 100) * kDt;
        const std::vector<Event> back = scanAll(0, 199);
        ASSERT_GE(steady.size(), 4u);
        ASSERT_EQ(back.size(), steady.size());
        for (std::size_t i = 0; i < back.size(); ++i)
            EXPECT_EQ(back[i].pos, steady[i].pos) << i;
    }
}

// A log read across a restart of the unit's clock marks where it started
// again: no key value before it is compared with one after it, so no event
// comes of values on both sides, and the cycle that runs at the restart is
// none (the first event after it says so), in every key mode. An event of the
// samples before the restart found as the first after it is read still ends
// its cycle; a turn at the restart's first sample is not seen.
TEST(StrokeDetection, ACycleAcrossARestartOfTheUnitsClockIsNoStroke)
{
    struct Case {
        int16_t mode;
        int restart;
        std::vector<double> events; // in samples
        std::size_t spans;          // the event whose cycle spans the restart
    };
    const Case cases[] = {
        {0, 95, {9.5, 49.5, 89.5, 129.5, 169.5}, 3},
        {0, 92, {9.5, 49.5, 89.5, 129.5, 169.5}, 3}, // 89.5 is found as 92 is read
        {0, 91, {9.5, 49.5, 129.5, 169.5}, 2},       // 89.5 needs sample 91
        {1, 95, {30.5, 70.5, 110.5, 150.5, 190.5}, 2},
        {2, 95, {20, 60, 100, 140, 180}, 2},
        {2, 100, {20, 60, 140, 180}, 2},
        {3, 95, {40, 80, 120, 160}, 2},
    };
    gSess.Main.Threshold = 10.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE("key mode " + std::to_string(c.mode) + ", restart at " + std::to_string(c.restart));
        gKeyMode = c.mode;
        makeMatrix(199, triangle);
        gData.Loaded()->MarkBreak(c.restart);
        int32_t p = 0;
        mProcess::CycleEvent e;
        std::vector<double> events;
        std::vector<bool> spans;
        while (mProcess::FindNextCycle(p, 199, e)) {
            events.push_back(e.T / kDt);
            spans.push_back(e.SpansBreak);
        }
        EXPECT_EQ(events, c.events);
        for (std::size_t i = 0; i < spans.size(); ++i)
            EXPECT_EQ(spans[i], i == c.spans) << i;
        // The periods counted: all but the one across the restart.
        const auto stats = mProcess::RangeStats(0, 199);
        ASSERT_TRUE(stats);
        EXPECT_EQ(stats->Count, int32_t(c.events.size()) - 2);
        EXPECT_DOUBLE_EQ(stats->Period, 40 * kDt);
    }
    // A scan that starts at the restart's first sample reads nothing across it;
    // one that starts before sample 2 does, from the caller's first sample.
    gKeyMode = 2;
    for (const auto& [first, restart, spans] : {std::tuple{95, 95, false}, {0, 2, true}, {3, 2, false}}) {
        makeMatrix(199, triangle);
        gData.Loaded()->MarkBreak(restart);
        int32_t p = first;
        mProcess::CycleEvent e;
        ASSERT_TRUE(mProcess::FindNextCycle(p, 199, e));
        EXPECT_EQ(e.SpansBreak, spans) << first << ", " << restart;
    }
}

TEST(StrokeDetection, NewScanDoesNotPairItsFirstSamplesWithAnotherScans)
{
    makeMatrix(199, triangle);
    gSess.Main.Threshold = 10.5f;
    gKeyMode = 0;
    // This scan ends on samples 87..90 (13, 12, 11, 10), above and at the threshold.
    EXPECT_TRUE(scanAll(60, 90).empty());
    // A new scan from 25 (value 5) must not take 11 -> 10 -> 5 for a crossing
    // at the old time 89.5: its first event is the crossing at 49.5.
    int32_t pos = 25;
    mProcess::CycleEvent e;
    ASSERT_TRUE(mProcess::FindNextCycle(pos, 199, e));
    EXPECT_DOUBLE_EQ(e.T, 49.5 * kDt);
    // Going on from where it stopped keeps its window.
    ASSERT_TRUE(mProcess::FindNextCycle(pos, 199, e));
    EXPECT_DOUBLE_EQ(e.T, 89.5 * kDt);
}

// The look-back: the last sample a scan may start from and still find an
// event where a scan from the start found it, four key values before that
// sample as the detector counts them; one more sample and it does not.
TEST(StrokeDetection, TheLookBackIsTheLastStartThatStillFindsTheEvent)
{
    struct Case {
        const char* name;
        int16_t mode;
        float threshold;
        std::vector<double> keys; // samples 0 on; the last value holds to the end
        int32_t start;            // the look-back's sample
    };
    const Case cases[] = {
        // 3, 2 | 0, -1 across 1 at samples 6 to 9, found while reading 10.
        {"threshold decreasing", 0, 1, {5, 5, 5, 5, 5, 5, 3, 2, 0, -1}, 6},
        // A key held on the threshold (samples 7 to 9) is one value: -5, -3 | 1, 3.
        {"threshold increasing, held on it", 1, 1, {-5, -5, -5, -5, -5, -5, -3, 1, 1, 1, 3, 4}, 5},
        // Runs at a turn are one value each: 6 (samples 4 to 6), 5, 5 | 3, 3, 3 | 4, 6.
        {"peak minimum, runs", 2, 0, {9, 9, 9, 9, 6, 6, 6, 5, 5, 3, 3, 3, 4, 6, 6, 8}, 6},
        {"peak maximum", 3, 0, {1, 1, 1, 1, 2, 3, 4, 3, 2}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeMatrix(40, [&c](int k) { return c.keys[std::size_t(std::min<int>(k, int(c.keys.size()) - 1))]; });
        gSess.Main.Threshold = c.threshold;
        gKeyMode = c.mode;
        const std::vector<Event> all = scanAll(0, 40);
        ASSERT_EQ(all.size(), 1u);
        const int32_t foundAt = all[0].pos - 1;
        EXPECT_EQ(mProcess::ScanStartFor(foundAt), c.start);
        const auto foundFrom = [foundAt](int32_t start) {
            int32_t p = start;
            mProcess::CycleEvent e;
            return mProcess::FindNextCycle(p, foundAt, e) && p - 1 == foundAt;
        };
        EXPECT_TRUE(foundFrom(c.start));
        EXPECT_FALSE(foundFrom(c.start + 1));
    }
    // Before sample 5 a scan, reading from sample 2, holds no four values.
    EXPECT_EQ(mProcess::ScanStartFor(5), std::nullopt);
    EXPECT_EQ(mProcess::ScanStartFor(41), std::nullopt);

    // Where the unit's clock started again no value before it counts: the
    // crossing of 1 found as sample 10 is read, the clock starting again there
    // (the values tested lie before it) or at 8 (they lie across it: none).
    const std::vector<double> keys{5, 5, 5, 5, 5, 5, 3, 2, 0, -1};
    gSess.Main.Threshold = 1;
    gKeyMode = 0;
    for (const auto& [restart, start] : {std::pair{10, std::optional<int32_t>(6)}, {8, std::nullopt}}) {
        makeMatrix(40, [&keys](int k) { return keys[std::size_t(std::min<int>(k, int(keys.size()) - 1))]; });
        gData.Loaded()->MarkBreak(restart);
        EXPECT_EQ(mProcess::ScanStartFor(10), start) << "restart at " << restart;
        int32_t p = 6;
        mProcess::CycleEvent e;
        EXPECT_EQ(mProcess::FindNextCycle(p, 10, e) && p - 1 == 10, start.has_value()) << "restart at " << restart;
    }
}

TEST(StrokeDetection, KeyChannelMissingFromTheMatrixFindsNothing)
{
    makeMatrix(199, triangle);
    gKeyMode = 3;
    for (int16_t key : {int16_t(-1), int16_t(2)}) {
        gKeyChan = key;
        int32_t pos = 0;
        mProcess::CycleEvent e;
        EXPECT_FALSE(mProcess::FindNextCycle(pos, 199, e));
        EXPECT_FALSE(mProcess::CycleStats(0, 199));
    }
}

// Maxima at 10, 50, 92, 130, 172: periods of 40, 42, 38 and 42 samples.
class CycleStatistics : public ::testing::Test {
protected:
    void SetUp() override
    {
        makeMatrix(199, peaksAt({10, 50, 92, 130, 172}));
        gKeyMode = 3;
    }
};

TEST_F(CycleStatistics, MeanPeriodPopulationSdAndRate)
{
    ASSERT_TRUE(mProcess::CycleStats(0, 199));
    EXPECT_EQ(gStrokeCount, 4);
    EXPECT_DOUBLE_EQ(gCycPeriod, 40.5 * kDt);
    EXPECT_NEAR(gCycPeriodSD, std::sqrt(11.0 / 4) * kDt, 1e-12);
    EXPECT_DOUBLE_EQ(gStrokeRate, 60 / (40.5 * kDt));
}

TEST_F(CycleStatistics, EventFoundWhileReadingTheLastSampleIsNotCounted)
{
    // The maximum at 172 is found while reading sample 174.
    ASSERT_TRUE(mProcess::CycleStats(0, 174));
    EXPECT_EQ(gStrokeCount, 3);
    ASSERT_TRUE(mProcess::CycleStats(0, 175));
    EXPECT_EQ(gStrokeCount, 4);
}

TEST_F(CycleStatistics, OneEventZeroesPeriodAndSdNoEventLeavesThem)
{
    gStrokeCount = 7;
    gStrokeRate = 33;
    gCycPeriod = 1.5;
    gCycPeriodSD = 0.2;
    EXPECT_FALSE(mProcess::CycleStats(0, 40)); // only the maximum at 10
    EXPECT_EQ(gCycPeriod, 0);
    EXPECT_EQ(gCycPeriodSD, 0);
    EXPECT_EQ(gStrokeCount, 7);
    EXPECT_EQ(gStrokeRate, 33);

    gCycPeriod = 1.5;
    gCycPeriodSD = 0.2;
    EXPECT_FALSE(mProcess::CycleStats(14, 40)); // no event at all
    EXPECT_EQ(gCycPeriod, 1.5);
    EXPECT_EQ(gCycPeriodSD, 0.2);
}

TEST_F(CycleStatistics, FilteredStatsKeepPeriodsWithinTheBandAndWriteNoGlobal)
{
    ASSERT_TRUE(mProcess::CycleStats(0, 199));
    gStdFilter = 1;
    const double period = gCycPeriod, sd = gCycPeriodSD, rate = gStrokeRate;
    // 38 lies 2.5 samples off the mean, beyond one SD (1.66); the others are kept.
    const auto kept = mProcess::FilteredRangeStats(0, 199, band(period, sd));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Count, 3);
    EXPECT_NEAR(kept->Period, 124.0 / 3 * kDt, 1e-12);
    EXPECT_NEAR(kept->PeriodSD, std::sqrt(8.0 / 9) * kDt, 1e-12);
    EXPECT_EQ(gCycPeriod, period);
    EXPECT_EQ(gCycPeriodSD, sd);
    EXPECT_EQ(gStrokeRate, rate);
    EXPECT_EQ(gStrokeCount, 4);
}

// What a window shows: the same figures, handed back, and no shared one
// written or read; a range without a period gives none.
TEST_F(CycleStatistics, RangeStatsAreTheFiguresOfTheRangeAlone)
{
    gStdFilter = 1;
    gStrokeCount = 33;
    gStrokeRate = 19.5;
    gCycPeriod = 3.08;
    gCycPeriodSD = 12.08;
    const auto all = mProcess::RangeStats(0, 199);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Count, 4);
    EXPECT_DOUBLE_EQ(all->Period, 40.5 * kDt);
    EXPECT_NEAR(all->PeriodSD, std::sqrt(11.0 / 4) * kDt, 1e-12);
    EXPECT_DOUBLE_EQ(all->Rate, 60 / (40.5 * kDt));
    // The band is that of the range, whatever the shared figures hold.
    const auto kept = mProcess::FilteredRangeStats(0, 199, *all);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Count, 3);
    EXPECT_NEAR(kept->Period, 124.0 / 3 * kDt, 1e-12);
    EXPECT_NEAR(kept->Rate, 60 / (124.0 / 3 * kDt), 1e-9);
    EXPECT_FALSE(mProcess::RangeStats(0, 40));  // one event
    EXPECT_FALSE(mProcess::RangeStats(14, 40)); // none
    EXPECT_EQ(gStrokeCount, 33);
    EXPECT_EQ(gStrokeRate, 19.5);
    EXPECT_EQ(gCycPeriod, 3.08);
    EXPECT_EQ(gCycPeriodSD, 12.08);
    // CycleStats publishes the same figures.
    ASSERT_TRUE(mProcess::CycleStats(0, 199));
    EXPECT_EQ(gStrokeCount, all->Count);
    EXPECT_EQ(gCycPeriod, all->Period);
    EXPECT_EQ(gCycPeriodSD, all->PeriodSD);
    EXPECT_EQ(gStrokeRate, all->Rate);
}

TEST_F(CycleStatistics, FilteredStatsBoundsAreInclusive)
{
    struct Case {
        double sdSamples;
        double filter;
        bool found;
        int32_t n;
    };
    // Mean 40 samples: periods 38 and 42 lie exactly on 40 -+ 2.
    const Case cases[] = {
        {2, 1, true, 4},
        {1, 2, true, 4},
        {2 - 1.0 / 64, 1, true, 1}, // only the 40
        {2, 0, true, 1},            // SD filter 0: periods equal to the mean only
        {0.5, 1, true, 1},
    };
    for (const Case& c : cases) {
        gStdFilter = c.filter;
        const auto kept = mProcess::FilteredRangeStats(0, 199, band(40 * kDt, c.sdSamples * kDt));
        EXPECT_EQ(kept.has_value(), c.found) << c.sdSamples << " " << c.filter;
        EXPECT_EQ(kept ? kept->Count : -1, c.n) << c.sdSamples << " " << c.filter;
    }
    // Nothing in the band: none.
    EXPECT_FALSE(mProcess::FilteredRangeStats(0, 199, band(41 * kDt, 0)));
}

TEST(StrokeDetection, EqualPeriodsGiveSdZeroNotNaN)
{
    // Periods of 0.1 s are not exact in binary, so Q/n - mean^2 may round below zero.
    gSess.Main.ChanCount = 1;
    SampleMatrix& fresh = gData.Fresh(1, 400);
    for (int k = 0; k <= 400; ++k) {
        fresh(0, k) = k * 0.01;
        fresh(1, k) = -std::abs(k % 10 - 5);
    }
    gKeyChan = 1;
    gKeyMode = 3;
    ASSERT_TRUE(mProcess::CycleStats(0, 400));
    EXPECT_FALSE(std::isnan(gCycPeriodSD));
    EXPECT_NEAR(gCycPeriodSD, 0, 1e-7);
    EXPECT_NEAR(gCycPeriod, 0.1, 1e-12);
}

} // namespace

TEST(StrokeDetection, TwoPeriodsLyingOnTheBoundsOfOneSdBothCount)
{
    // At 25 samples a second the times are not exact in binary. Two periods
    // lie exactly on mean -+ SD; rounding must not drop them both.
    gSess.Main.ChanCount = 1;
    SampleMatrix& fresh = gData.Fresh(1, 199);
    const auto key = peaksAt({10, 50, 92});
    for (int k = 0; k <= 199; ++k) {
        fresh(0, k) = k * 0.04;
        fresh(1, k) = key(k);
    }
    gKeyChan = 1;
    gKeyMode = 3;
    gStdFilter = 1;
    ASSERT_TRUE(mProcess::CycleStats(0, 199));
    ASSERT_EQ(gStrokeCount, 2);
    const auto kept = mProcess::FilteredRangeStats(0, 199, band(gCycPeriod, gCycPeriodSD));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Count, 2);
    EXPECT_NEAR(kept->Period, 41 * 0.04, 1e-12);
    EXPECT_NEAR(kept->PeriodSD, 0.04, 1e-9);

    // The typical-stroke run keeps both strokes as well.
    int32_t last = 199;
    ASSERT_TRUE(mProcess::ProcessCycles(0, last, 1));
    EXPECT_EQ(gStrokeCount, 2);
    EXPECT_EQ(gBadStrokes, 0);
}
