// Stroke detection of the rower's and coach's panels, the point ring, the
// target colours, the coach's own targets and the target force-angle curve,
// driven directly through the current sample.
#include "acquisition/mComFast.h"
#include "core/mGlobData.h"
#include "live/LiveGraphFixture.h"
#include "live/mLiveStroke.h"
#include "live/mTargets.h"
#include "platform/VbColor.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace mLiveStroke;
using LiveGraph::Chan;
using LiveGraph::SetChannels;

namespace {

// Key channel 2 (raw x 2 - 10) of a two-channel table.
void KeySession(double threshold)
{
    SetChannels({Chan(1, "A1"), Chan(2, "H1", 2, -10)});
    gSess.Main.Threshold = float(threshold);
    gKeyChan = 2;
    gKeyCoef1 = 2;
    gKeyCoef0 = -10;
}

// Feeds calibrated key values (raw values that convert to them) at times 1, 2, 3 ...; the samples that were strokes.
std::vector<int> Strokes(RowerStroke& d, const std::vector<double>& keys, double t0 = 1, double dt = 1)
{
    std::vector<int> at;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        mComFast::gRawRow[0] = t0 + dt * double(i);
        mComFast::gSampleTime = t0 + dt * double(i);
        mComFast::gRawRow[2] = (keys[i] + 10) / 2;
        if (d.CheckCycle())
            at.push_back(int(i) + 1);
    }
    return at;
}

} // namespace

TEST(LiveStroke, RowerDetectsStrokesByKeyMode)
{
    struct Case {
        int16_t mode;
        double level;
        std::vector<double> keys;
        std::vector<int> strokes; // 1-based samples
    } cases[] = {
        {0, 100, {120, 90}, {2}},      // falls through the level
        {0, 100, {120, 100}, {2}},     // reaching the level counts
        {0, 100, {100, 90}, {}},       // already at the level before
        {1, 100, {90, 120}, {2}},      // rises through it
        {1, 100, {90, 100}, {2}},      // reaching the level counts, in this direction too
        {1, 100, {100, 101}, {}},      // already at the level before
        {1, 100, {50, 120, 130}, {2}}, // stays above: one stroke
        {1, 100, {101, 99, 120}, {3}}, // the first sample is compared with nothing
        {2, 0, {5, 3, 4}, {3}},        // minimum at the second sample
        {2, 0, {5, 3, 3}, {}},
        {2, 0, {5, 3, 3, 3, 4}, {5}},  // a bottom of equal values is one minimum
        {3, 0, {3, 5, 4}, {3}},        // maximum at the second sample
        {3, 0, {3, 5, 5}, {}},
        {3, 0, {3, 5, 5, 4}, {4}},
        {4, 100, {120, 90, 120, 90}, {}}, // no such key mode
        {0, -40, {-30, -50, -30, -50}, {2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " first key " << c.keys[0]);
        TestEnv::ResetGlobals();
        KeySession(c.level);
        gKeyMode = c.mode;
        RowerStroke d;
        d.Open();
        EXPECT_FALSE(d.mKeyBad);
        EXPECT_EQ(d.mKeyQ1, 2);
        EXPECT_EQ(d.mKeyQ0, -10);
        EXPECT_EQ(Strokes(d, c.keys), c.strokes);
        // The first stroke only starts the count.
        const int16_t counted = int16_t(std::max<std::size_t>(c.strokes.size(), 1) - 1);
        EXPECT_EQ(d.mTally.Count, counted);
        EXPECT_EQ(mComFast::gSourceStrokes.Count, counted);
    }
}

TEST(LiveStroke, RowerWithoutAKeyChannelDetectsNothing)
{
    for (int16_t key : {0, -1, 3}) {
        TestEnv::ResetGlobals();
        KeySession(100);
        gKeyChan = key;
        RowerStroke d;
        d.Open();
        EXPECT_TRUE(d.mKeyBad) << key;
        EXPECT_TRUE(Strokes(d, {120, 90, 120, 90}).empty()) << key;
    }
}

// Strokes at times 2, 4 and 6: the first only starts the panel's count,
// whatever the status's figures held (another panel's); the panel leaves its
// own count and rate there at every stroke, and never touches processing's
// stroke statistics.
TEST(LiveStroke, RowerCountersAndRates)
{
    KeySession(0);
    gKeyMode = 0;
    RowerStroke d;
    d.Open();
    mComFast::gSourceStrokes = {mComFast::gSource, 9, 17};
    gStrokeCount = 9;
    gCycPeriod = gCycPeriodSD = 50;
    gStrokeRate = gStrokeRateSD = 17;
    EXPECT_EQ(Strokes(d, {10, -10}, 1), std::vector<int>{2});
    EXPECT_TRUE(d.mTally.Started);
    EXPECT_EQ(d.mTally.Count, 0);
    EXPECT_EQ(d.mTally.Period, 0);
    EXPECT_EQ(d.mTally.PeriodSum, 0);
    EXPECT_EQ(d.mTally.Rate, 0); // no rate yet
    EXPECT_EQ(d.mTally.LastT, 2);
    EXPECT_EQ(mComFast::gSourceStrokes.Count, 0);
    EXPECT_EQ(mComFast::gSourceStrokes.Rate, 0);

    EXPECT_EQ(Strokes(d, {10, -10}, 3), std::vector<int>{2});
    EXPECT_EQ(d.mTally.Count, 1);
    EXPECT_DOUBLE_EQ(d.mTally.Period, 2);
    EXPECT_DOUBLE_EQ(d.mTally.Rate, 30);
    EXPECT_DOUBLE_EQ(d.mTally.AverageRate, 30);

    EXPECT_EQ(Strokes(d, {10, -10}, 5), std::vector<int>{2});
    EXPECT_EQ(d.mTally.Count, 2);
    EXPECT_DOUBLE_EQ(d.mTally.PeriodSum, 4);
    EXPECT_DOUBLE_EQ(d.mTally.AverageRate, 2 * 60.0 / 4);
    EXPECT_EQ(mComFast::gSourceStrokes.Count, 2);
    EXPECT_DOUBLE_EQ(mComFast::gSourceStrokes.Rate, 30);
    EXPECT_EQ(mComFast::gSourceStrokes.Source, mComFast::gSource);
    EXPECT_EQ(gStrokeCount, 9);
    EXPECT_EQ(gCycPeriod, 50);
    EXPECT_EQ(gCycPeriodSD, 50);
    EXPECT_EQ(gStrokeRate, 17);
    EXPECT_EQ(gStrokeRateSD, 17);

    // Two strokes at one time: a cycle of no length gives a rate of 0.
    EXPECT_EQ(Strokes(d, {10, -10}, 6, 0), std::vector<int>{2});
    EXPECT_EQ(d.mTally.Rate, 0);
    EXPECT_EQ(mComFast::gSourceStrokes.Rate, 0);
}

// Two panels on one source count the same strokes, whatever the other counts
// or the status's figures hold; the counts never wrap, and the average rate
// takes no 16-bit product.
TEST(LiveStroke, RowerPanelsCountTheirOwnStrokesAndNeverWrap)
{
    KeySession(0);
    RowerStroke a, b;
    a.Open();
    b.Open();
    const std::vector<double> keys = {10, -10, 10, -10, 10, -10, 10, -10};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        mComFast::gRawRow[0] = mComFast::gSampleTime = 1 + double(i);
        mComFast::gRawRow[2] = (keys[i] + 10) / 2;
        a.CheckCycle();
        mComFast::gSourceStrokes.Count = 500; // what another panel leaves
        b.CheckCycle();
    }
    EXPECT_EQ(a.mTally.Count, 3);
    EXPECT_EQ(b.mTally.Count, 3);
    EXPECT_EQ(a.mTally.Rate, b.mTally.Rate);
    EXPECT_EQ(mComFast::gSourceStrokes.Count, 3);

    a.mTally.Count = 600;
    a.mTally.PeriodSum = 1200;
    Strokes(a, {10, -10}, 10); // the last stroke at 8
    EXPECT_EQ(a.mTally.Count, 601);
    EXPECT_DOUBLE_EQ(a.mTally.Period, 3);
    EXPECT_DOUBLE_EQ(a.mTally.AverageRate, 601 * 60.0 / 1203);
    // The panel's own count goes on past 16 bits, and so does the one it leaves for the status.
    a.mTally.Count = 32767;
    Strokes(a, {10, -10}, 12);
    EXPECT_EQ(a.mTally.Count, 32768);
    EXPECT_EQ(mComFast::gSourceStrokes.Count, 32768);
}

TEST(LiveStroke, PointRingUsesSlots0To254AndRestartsAtAStroke)
{
    int32_t prev = 0, cur = 0, next = 0;
    AdvanceRing(prev, cur, next);
    EXPECT_EQ(std::vector<int32_t>({prev, cur, next}), std::vector<int32_t>({0, 0, 1}));
    RestartRing(cur, next);
    for (int i = 0; i < 254; ++i)
        AdvanceRing(prev, cur, next);
    EXPECT_EQ(std::vector<int32_t>({prev, cur, next}), std::vector<int32_t>({253, 254, 0}));
    AdvanceRing(prev, cur, next); // 255 samples without a stroke: back at slot 0
    EXPECT_EQ(std::vector<int32_t>({prev, cur, next}), std::vector<int32_t>({254, 0, 1}));
    prev = 40;
    RestartRing(cur, next);
    EXPECT_EQ(std::vector<int32_t>({prev, cur, next}), std::vector<int32_t>({40, 0, 1}));
}

// The coach's panel counts the strokes of the session's key mode: a maximum
// of the key value in key mode 3, a minimum in key mode 2, a crossing of the
// threshold in key modes 0 and 1, each found at the sample after it (a held
// top or bottom at the sample leaving it). The first stroke only starts the
// count; the rate is that of the last period. Samples 1 s apart from time 100.
TEST(LiveStroke, CoachCountsTheStrokesOfTheKeyMode)
{
    struct Case {
        int16_t mode;
        double level;
        std::vector<double> keys;
        std::vector<int> strokes; // 1-based samples
        double rate;
    } cases[] = {
        {3, 0, {1, 2, 3, 2, 1, 2, 3, 3, 2, 1, 2, 4, 1}, {4, 9, 13}, 15},
        {2, 0, {5, 3, 4, 6, 2, 2, 5, 1, 3}, {3, 7, 9}, 30},
        {0, 100, {120, 90, 120, 100, 130, 80}, {2, 4, 6}, 30},
        {1, 100, {90, 120, 90, 100, 80, 130}, {2, 4, 6}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key mode " << c.mode);
        TestEnv::ResetGlobals();
        KeySession(c.level);
        gKeyMode = c.mode;
        CoachStroke coach;
        coach.TakeChannel();
        std::vector<int> coachAt;
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            mComFast::gRawRow[0] = 100 + double(i);
            mComFast::gRawRow[2] = (c.keys[i] + 10) / 2;
            if (coach.CheckCycle())
                coachAt.push_back(int(i) + 1);
        }
        EXPECT_EQ(coachAt, c.strokes);
        EXPECT_EQ(coach.Tally().Count, 2);
        EXPECT_DOUBLE_EQ(coach.Tally().Rate, c.rate);
    }
}

// The elapsed time runs from the first sample of a positive time; the first
// stroke only starts the count, whenever after the panel's first sample it
// comes; the average is the mean of the strokes' rates.
TEST(LiveStroke, CoachRatesAndElapsedTime)
{
    KeySession(0);
    gKeyMode = 3;
    CoachStroke d;
    d.TakeChannel();
    mComFast::gRawRow[0] = 0;
    mComFast::gRawRow[2] = 5;
    EXPECT_FALSE(d.CheckCycle());
    EXPECT_EQ(d.mStartT, 0);
    // Peaks at elapsed 6.5, 8.5 and 11: the first only starts the count.
    const double keys[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 2, 1, 2, 3, 2, 1, 2, 3, 4, 3, 2};
    std::vector<double> strokeAt;
    for (int i = 0; i < 26; ++i) {
        mComFast::gRawRow[0] = 500 + 0.5 * i;
        mComFast::gRawRow[2] = (keys[i] + 10) / 2;
        if (d.CheckCycle())
            strokeAt.push_back(d.mElapsed);
    }
    EXPECT_EQ(d.mStartT, 500);
    EXPECT_DOUBLE_EQ(d.mElapsed, 12.5);
    ASSERT_EQ(strokeAt, std::vector<double>({7.5, 9.5, 12}));
    EXPECT_EQ(d.Tally().Count, 2);
    EXPECT_DOUBLE_EQ(d.Tally().Rate, 60 / 2.5);
    EXPECT_DOUBLE_EQ(d.Tally().MeanRate, (60 / 2.0 + 60 / 2.5) / 2);

    // A key channel outside the table: nothing, not even the time.
    gKeyChan = 3;
    d.TakeChannel();
    mComFast::gRawRow[0] = 520;
    EXPECT_FALSE(d.CheckCycle());
    EXPECT_DOUBLE_EQ(d.mElapsed, 12.5);
}

TEST(LiveStroke, TargetColours)
{
    const uint32_t green = RGB(0, 255, 0), blue = RGB(0, 0, 255), red = RGB(255, 0, 0);
    struct Case {
        double q, v;
        uint32_t colour;
    } cases[] = {
        {500, 490, blue}, {500, 485, blue}, {500, 480, red},  {500, 500, green}, {500, 600, green},
        {-30, -29.5, blue}, {-30, -29.2, blue}, {-30, -28, red}, {-30, -31, green}, {-30, -30, green},
        {0, 0, green},    {0, 0.1, red},    {0, -1, green},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TargetColour(c.v, c.q), c.colour) << c.q << " " << c.v;
}

TEST(LiveStroke, CoachTargetsAreACopyHalvedPerScull)
{
    mTargets::gCurTarget.Values = {-60, 35, 95, 500, 800, 900, 300, 7, 8};
    const std::vector<double> whole = CoachTargets(false);
    EXPECT_EQ(whole, std::vector<double>({-60, 35, 95, 500, 800, 900, 300, 7, 8}));
    for (int opening = 0; opening < 2; ++opening) {
        EXPECT_EQ(CoachTargets(true), std::vector<double>({-60, 35, 95, 250, 400, 450, 150, 7, 8})) << opening;
        EXPECT_EQ(mTargets::gCurTarget.Value(4), 800);
    }
    mTargets::gCurTarget.Values = {-60, 35, 95, 500};
    EXPECT_EQ(CoachTargets(true), std::vector<double>({-60, 35, 95, 250}));
}

namespace {

void CurveSetUp()
{
    gIsTargVals = gIsTargCurves = 1;
    ViewRec v;
    v.MinXPar = -1;
    v.MaxXPar = 1;
    v.MinYPar = 0;
    v.MaxYPar = 1000;
    gSess.View1 = {v};
    mTargets::gCurTarget.Values = {-0.5, 32, 1, 4.9, 800};
    mTargets::gTargCurves = {{QStringLiteral("A"), 2, {0, 0.5, 1}},
                             {QStringLiteral("X"), 0, {9}},
                             {QStringLiteral("F"), 2, {0, 1, 0.5}}};
}

} // namespace

TEST(LiveStroke, TargetCurveInSurfacePixels)
{
    CurveSetUp();
    // x = (1 * p - 0.5 + 1) * 200 / 2; y = 500 - (800 * p - 0) * 500 / 1000.
    const auto pts = TargetCurve(200, 500);
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0], QPoint(50, 500));
    EXPECT_EQ(pts[1], QPoint(100, 100));
    EXPECT_EQ(pts[2], QPoint(150, 300));
}

TEST(LiveStroke, TargetCurveSkippedWhenItCannotBeBuilt)
{
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"values off", [] { gIsTargVals = 0; }},
        {"curves off", [] { gIsTargCurves = 0; }},
        {"switches whose bits do not meet", [] { gIsTargCurves = 2; }},
        {"no View1 row 0", [] { gSess.View1.clear(); }},
        {"no curves", [] { mTargets::gTargCurves.clear(); }},
        {"short target row", [] { mTargets::gCurTarget.Values.resize(4); }},
        {"short force curve", [] { mTargets::gTargCurves[2].Points.resize(2); }},
        {"no force curve", [] { mTargets::gTargCurves.pop_back(); }},
        {"x range of no span", [] { gSess.View1[0].MaxXPar = -1; }},
    };
    for (const auto& [what, change] : cases) {
        TestEnv::ResetGlobals();
        CurveSetUp();
        ASSERT_FALSE(TargetCurve(200, 500).empty()) << what;
        change();
        EXPECT_TRUE(TargetCurve(200, 500).empty()) << what;
    }
}
