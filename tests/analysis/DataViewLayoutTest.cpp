// The data view's geometry and its work on small matrices and stroke tables,
// without a window: point and lane positions, the sample under a click, the
// view start after paging, scrolling and zooming, the stroke strip's scales,
// and cutting, trimming, distance, rate and velocity.
#include "analysis/DataViewEdit.h"
#include "analysis/DataViewLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace L = DataViewLayout;
namespace E = DataViewEdit;

namespace {

std::vector<ChannelRec> channels(std::initializer_list<std::pair<double, double>> minMax)
{
    std::vector<ChannelRec> t(1);
    int i = 0;
    for (const auto& [mn, mx] : minMax) {
        ChannelRec c;
        c.Chan = ++i;
        c.Min = mn;
        c.Max = mx;
        t.push_back(c);
    }
    return t;
}

// A matrix of `samples` samples at 25 a second: row 0 the time, the other rows as given per sample.
SampleMatrix matrix(int lastRow, int samples, double (*value)(int row, int sample) = nullptr)
{
    SampleMatrix m;
    m.Redim(lastRow, samples - 1);
    for (int s = 0; s < samples; ++s) {
        m(0, s) = s * 0.04;
        for (int r = 1; r <= lastRow; ++r)
            m(r, s) = value ? value(r, s) : r * 1000 + s;
    }
    return m;
}

} // namespace

// ---------------------------------------------------------------------------
// Plot geometry

TEST(DataViewLayout, PointsSpanTheWidthFromTheMarginAndLanesStackFromTheTop)
{
    const auto calibr = channels({{0, 100}, {-60, 60}, {5, 5}});
    // Lanes of channels 2 and 3, then one number row (channel 0).
    const L::PlotGeometry g = L::SetUpPoly(1000, 400, 17, {0, 2, 3, 0}, calibr);
    EXPECT_DOUBLE_EQ(g.LeftMargin, 30);
    EXPECT_FLOAT_EQ(float(g.XStep), 2.425f);
    EXPECT_EQ(g.X[0], 30);
    EXPECT_EQ(g.X[1], 32);   // whole part of 2.425, then the margin
    EXPECT_EQ(g.X[400], 1000);
    ASSERT_EQ(g.Lanes(), 3);
    const double h = (400 - 34) / 3.0;
    EXPECT_DOUBLE_EQ(g.LaneHeight, h);
    EXPECT_DOUBLE_EQ(g.LaneBottom[1], h);
    EXPECT_DOUBLE_EQ(g.LaneBottom[3], 3 * h);
    EXPECT_DOUBLE_EQ(g.YScale[1], h / 120);
    EXPECT_EQ(g.YScale[2], 0); // Max = Min: a flat line on the bottom line
    EXPECT_EQ(g.YScale[3], 0); // a number row
    EXPECT_EQ(L::LaneY(g, 1, -60, -60), std::lround(h));
    EXPECT_EQ(L::LaneY(g, 1, 60, -60), 0);
    EXPECT_EQ(L::LaneY(g, 2, 1e9, 5), std::lround(2 * h));
    // Values off the lane are drawn off it, but never handed out huge.
    EXPECT_EQ(L::LaneY(g, 1, -1e12, -60), L::kFarPixel);
    EXPECT_EQ(L::LaneY(g, 1, std::nan(""), -60), L::kFarPixel);

    // No lanes at all: nothing divides by zero.
    const L::PlotGeometry none = L::SetUpPoly(500, 300, 17, {0}, calibr);
    EXPECT_EQ(none.Lanes(), 0);
    EXPECT_EQ(none.LaneHeight, 0);
}

TEST(DataViewLayout, PointsAndClicksMapToSamples)
{
    const L::PlotGeometry g = L::SetUpPoly(1000, 400, 17, {0, 1}, channels({{0, 1}}));
    // Scale 4 from sample 1000: point j shows sample 1000 + 4j, the screen 1000 to 2600.
    EXPECT_EQ(L::PointSample(0, 4, 1000), 1000);
    EXPECT_EQ(L::PointSample(400, 4, 1000), 2600);
    struct Case {
        double x;
        int xScale;
        int32_t viewStart;
        int32_t sample;
    } cases[] = {
        {30, 1, 0, 0},           // the margin is point 0
        {32.4, 1, 0, 0},         // whole points only
        {32.5, 1, 0, 1},
        {30 + 10 * 2.425, 4, 1000, 1040},
        {1000, 2, 50, 850},
        {0, 1, 0, -12},          // left of the margin: not limited
        {0, 4, 100, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(L::RawXtoLog(g, c.x, c.xScale, c.viewStart), c.sample);
    }
    // The point a sample stands at, whole points toward the view start.
    EXPECT_EQ(L::SamplePoint(1040, 1000, 4), 10);
    EXPECT_EQ(L::SamplePoint(1043, 1000, 4), 10);
    EXPECT_EQ(L::SamplePoint(990, 1000, 4), -2);
    // Sample 0 and the last sample are never plotted.
    EXPECT_FALSE(L::IsPlotted(0, 100));
    EXPECT_TRUE(L::IsPlotted(1, 100));
    EXPECT_TRUE(L::IsPlotted(99, 100));
    EXPECT_FALSE(L::IsPlotted(100, 100));
    // Nine lanes: the ninth takes colour 1 again.
    EXPECT_EQ(L::LaneColor(1), 1);
    EXPECT_EQ(L::LaneColor(8), 8);
    EXPECT_EQ(L::LaneColor(9), 1);
}

TEST(DataViewLayout, PagingScrollingAndZoomStayInBounds)
{
    // Page Down and Up, Down and Up: a screen or half a screen of 400 points.
    EXPECT_EQ(L::MoveView(0, 1, 2, 5000), 800);
    EXPECT_EQ(L::MoveView(800, -0.5, 2, 5000), 400);
    EXPECT_EQ(L::MoveView(100, -1, 1, 5000), 0);
    // Page Down at the end stops at the last sample, which plots nothing.
    EXPECT_EQ(L::MoveView(4900, 1, 1, 4999), 4999);
    EXPECT_EQ(L::MoveView(0, 1, 1, -1), 0); // no samples

    EXPECT_EQ(L::ScrollViewStart(500, 0, 1000, 999), 499);
    EXPECT_EQ(L::ScrollViewStart(1000, 0, 1000, 999), 999);
    EXPECT_EQ(L::ScrollViewStart(0, 0, 1000, 999), 0);

    // One screen's share of the scroll range.
    EXPECT_EQ(L::LargeChange(1000, 1, 3999), 100);
    EXPECT_EQ(L::LargeChange(1000, 4, 3999), 400);
    EXPECT_EQ(L::LargeChange(1000, 1, 0), std::nullopt);  // a single sample: kept as it was
    EXPECT_EQ(L::LargeChange(1000, 1, -1), std::nullopt); // none
    EXPECT_EQ(L::LargeChange(1000, 64, 10), 32767);       // a short sample

    struct Zoom {
        int from, out, in;
    } zooms[] = {{1, 2, 1}, {2, 4, 1}, {3, 6, 2}, {32, 64, 16}, {63, 126, 32}, {64, 64, 32}};
    for (const Zoom& z : zooms) {
        SCOPED_TRACE(z.from);
        EXPECT_EQ(L::ZoomOut(z.from), z.out);
        EXPECT_EQ(L::ZoomIn(z.from), z.in);
    }
}

TEST(DataViewLayout, StrokeStripScalesGuardAgainstATableWithoutStrokes)
{
    // 500 pixels and entries 0 to 99: 5 pixels a stroke, a label about every 25 pixels.
    const auto s = L::StripLayout(500, 120, 99);
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->XStep, 5);
    EXPECT_DOUBLE_EQ(s->LabelStep, 25);
    EXPECT_DOUBLE_EQ(L::StripRateY(*s, 120, 10), 120);   // rate 10 on the bottom edge
    EXPECT_DOUBLE_EQ(L::StripRateY(*s, 120, 70), 0);
    EXPECT_LT(L::StripRateY(*s, 120, 80), 0);
    EXPECT_GT(L::StripRateY(*s, 120, 5), 120);           // below the edge
    EXPECT_DOUBLE_EQ(L::StripSpeedY(*s, 120, 4), 60);
    EXPECT_LT(L::StripSpeedY(*s, 120, 9), 0);            // above the top edge
    EXPECT_EQ(L::StripEntry(12, 5), 2);
    EXPECT_EQ(L::StripEntry(12, 0), -1);
    // One stroke still has a place; an empty table or entry 0 alone has none.
    EXPECT_TRUE(L::StripLayout(500, 120, 1));
    EXPECT_FALSE(L::StripLayout(500, 120, 0));
    EXPECT_FALSE(L::StripLayout(500, 120, -1));
}

// Every entry has its dots inside the strip, the last as the first, and a
// click anywhere on the strip chooses the entry whose dots stand nearest: a
// click on a dot chooses its entry. (The last entry stood on the right edge,
// out of sight, and the strip's last pixels chose the entry before it.)
TEST(DataViewLayout, EveryStripEntryIsDrawnInsideWhereAClickChoosesIt)
{
    struct Case {
        double width;
        int lastEntry;
    };
    // Ten strokes after a scan's entry 0, nine, one, a long table, a strip
    // narrower than its entries.
    for (const Case c : {Case{1016, 10}, Case{1016, 9}, Case{400, 1}, Case{977, 301}, Case{50, 120}}) {
        SCOPED_TRACE(std::to_string(c.width) + " pixels, entries 0 to " + std::to_string(c.lastEntry));
        const auto s = L::StripLayout(c.width, 100, c.lastEntry);
        ASSERT_TRUE(s);
        for (int k = 0; k <= c.lastEntry; ++k) {
            const double x = L::StripX(*s, k);
            EXPECT_GT(x, 0) << k;
            EXPECT_LT(x, c.width) << k;
            EXPECT_EQ(L::StripEntry(x, s->XStep), k);
        }
        // The places cover the strip: its first and last pixels (or, narrower
        // than a pixel, the last place's right quarter) choose the first and last entries.
        EXPECT_EQ(L::StripEntry(0, s->XStep), 0);
        EXPECT_EQ(L::StripEntry(c.width - std::min(0.5, s->XStep / 4), s->XStep), c.lastEntry);
        EXPECT_NEAR(c.width - L::StripX(*s, c.lastEntry), L::StripX(*s, 0), 1e-9);
    }
}

// ---------------------------------------------------------------------------
// Editing

TEST(DataViewEdit, DeleteCutsTheSelectionOutOfEveryRowAndThePositions)
{
    SampleMatrix m = matrix(3, 1000);
    std::vector<int32_t> pos(1000);
    for (int s = 0; s < 1000; ++s)
        pos[std::size_t(s)] = 1 + 39 * s;
    int32_t start = 100, stop = 200;
    ASSERT_TRUE(E::DeleteSamples(m, pos, start, stop));
    EXPECT_EQ(m.LastSample(), 899);
    EXPECT_EQ(m(2, 100), 2000 + 200); // the former sample 200
    EXPECT_EQ(m(2, 99), 2000 + 99);
    EXPECT_EQ(m(3, 899), 3000 + 999); // the last stays the last
    EXPECT_DOUBLE_EQ(m(0, 100), 200 * 0.04);
    ASSERT_EQ(pos.size(), 900u);
    EXPECT_EQ(pos[100], 1 + 39 * 200);

    // Start at or after the stop changes nothing; marks past the end are held to the last sample.
    for (auto [a, b] : {std::pair{50, 50}, {60, 40}, {950, 2000}}) {
        int32_t s0 = a, s1 = b;
        EXPECT_FALSE(E::DeleteSamples(m, pos, s0, s1)) << a;
        EXPECT_EQ(m.LastSample(), 899);
    }
    // Positions that no longer run with the matrix are dropped rather than shifted wrongly.
    std::vector<int32_t> stale(5, 1);
    int32_t s0 = 0, s1 = 10;
    ASSERT_TRUE(E::DeleteSamples(m, stale, s0, s1));
    EXPECT_TRUE(stale.empty());
    SampleMatrix empty;
    s0 = 0, s1 = 1;
    EXPECT_FALSE(E::DeleteSamples(empty, stale, s0, s1));
}

// Where the unit's clock started again (samples 3 and 7 of ten) stays marked
// after a cut: those after it move back with their samples, and one cut out,
// or at the stop sample, now lies where the stop sample does (the samples
// either side of the cut belong to different runs of the clock).
TEST(DataViewEdit, DeleteKeepsTheRestartsWithTheirSamples)
{
    struct Case {
        int32_t start, stop;
        std::vector<int> restarts;
    };
    const Case cases[] = {
        {0, 2, {1, 5}},
        {4, 6, {3, 5}},
        {2, 5, {2, 4}},
        {3, 7, {3}},
        {4, 8, {3, 4}},
        {0, 3, {4}}, // a run starting at the first sample has nothing before it
        {8, 9, {3, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.stop));
        SampleMatrix m = matrix(1, 10);
        m.MarkBreak(3);
        m.MarkBreak(7);
        std::vector<int32_t> pos;
        int32_t start = c.start, stop = c.stop;
        ASSERT_TRUE(E::DeleteSamples(m, pos, start, stop));
        EXPECT_EQ(m.Breaks(), c.restarts);
    }
}

// A cut of samples whose times either side lie further apart than a stroke
// lasts (here one sample a second) breaks the samples where it was made, as
// such a gap in the unit's clock does; a shorter one does not.
TEST(DataViewEdit, ACutLongerThanAStrokeBreaksTheSamples)
{
    struct Case {
        int32_t start, stop;
        std::vector<int> breaks;
    };
    const Case cases[] = {
        {2, 7, {5}},    // 6 s from sample 1 to sample 7: a stroke may last that long
        {2, 8, {2, 4}}, // 7 s
        {0, 9, {1}},    // nothing before it
        {1, 9, {1, 2}}, // the break after it moves back beside it
        {1, 11, {1}},   // one cut out with its samples lies at the stop sample, where the cut is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.stop));
        SampleMatrix m = matrix(1, 12);
        for (int s = 0; s < 12; ++s)
            m(0, s) = s;
        m.MarkBreak(10);
        std::vector<int32_t> pos;
        int32_t start = c.start, stop = c.stop;
        ASSERT_TRUE(E::DeleteSamples(m, pos, start, stop));
        EXPECT_EQ(m.Breaks(), c.breaks);
    }
}

TEST(DataViewEdit, NumberRowsFollowTheSamplesOfACut)
{
    // A distance curve over samples 0 to 9 and rates at 2.5, 5 and 7.5; samples 3 to 5 are cut.
    std::vector<double> dist{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<E::RatePointRec> rates{{2.5f, 20}, {5, 21}, {7.5f, 22}};
    E::CutNumberRows(dist, rates, 9, 3, 6);
    EXPECT_EQ(dist, (std::vector<double>{0, 1, 2, 6, 7, 8, 9}));
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_FLOAT_EQ(rates[0].Pos, 2.5f);
    EXPECT_FLOAT_EQ(rates[1].Pos, 4.5f);
    EXPECT_FLOAT_EQ(rates[1].Rate, 22);

    // A curve built on other samples is left alone; a list emptied keeps its one empty entry.
    std::vector<double> other{1, 2, 3};
    std::vector<E::RatePointRec> one{{4, 30}};
    E::CutNumberRows(other, one, 9, 3, 6);
    EXPECT_EQ(other, (std::vector<double>{1, 2, 3}));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_FLOAT_EQ(one[0].Pos, 0);
    EXPECT_FLOAT_EQ(one[0].Rate, 0);
}

TEST(DataViewEdit, TrimKeepsTheChosenStrokesFollowedByTheEntryThatEndsThem)
{
    std::vector<StrokeRec> tab;
    for (int i = 0; i <= 8; ++i) {
        StrokeRec r;
        r.Pos = i * 100;
        r.Time = i * 2.0;
        tab.push_back(r);
    }
    // The selection runs from the start of the first clicked stroke to the entry that ends the last.
    auto t = tab;
    ASSERT_EQ(E::TrimStrokes(t, 2, 6), 4);
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].Pos, 200);
    EXPECT_EQ(t[3].Pos, 500);
    EXPECT_EQ(t[4].Pos, 600); // ends the last kept stroke
    t = tab;
    ASSERT_EQ(E::TrimStrokes(t, 3, 4), 1);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].Pos, 300);
    EXPECT_EQ(t[1].Pos, 400);
    // No stroke between, or an entry outside the table: the table stays.
    t = tab;
    EXPECT_FALSE(E::TrimStrokes(t, 0, 0));
    EXPECT_FALSE(E::TrimStrokes(t, 4, 3));
    EXPECT_FALSE(E::TrimStrokes(t, 2, 9));
    std::vector<StrokeRec> none;
    EXPECT_FALSE(E::TrimStrokes(none, 0, 0));
    EXPECT_EQ(t.size(), tab.size());
}

TEST(DataViewEdit, StrokeRangeAndTimesOfASelection)
{
    // A scan's table: no stroke ends at entry 0 or at the first stroke start.
    std::vector<StrokeRec> tab(5);
    const int32_t pos[5] = {0, 2, 400, 800, 1200};
    for (int i = 0; i < 5; ++i) {
        tab[std::size_t(i)].Pos = pos[i];
        tab[std::size_t(i)].Time = 1 + i * 2.5;
        tab[std::size_t(i)].Rate = i > 1 ? 24 : 0;
    }
    int32_t from = -1, to = -1;
    // The first stroke at byte 2: read from the start of the file; half the next stroke after it.
    ASSERT_TRUE(E::StrokeByteRange(tab, 1, 2, from, to));
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 600);
    // Half the stroke before; at most the last entry but one, and half the stroke after it.
    ASSERT_TRUE(E::StrokeByteRange(tab, 2, 4, from, to));
    EXPECT_EQ(from, 201);
    EXPECT_EQ(to, 1000);
    EXPECT_FALSE(E::StrokeByteRange(tab, 1, 5, from, to));
    // Entry 0 of a trimmed table is a stroke's start: half the stroke after it, back from it.
    tab[0].Pos = 100;
    tab[1].Pos = 260;
    ASSERT_TRUE(E::StrokeByteRange(tab, 0, 1, from, to));
    EXPECT_EQ(from, 20);
    EXPECT_EQ(to, 330);
    // Before a scan's first stroke start lies whatever the recording began
    // with, here a few samples: half the stroke after it back from it, not
    // half that stretch (from byte 30, too late to see the first catch).
    tab[0].Pos = 0;
    tab[1].Pos = 60;
    ASSERT_TRUE(E::StrokeByteRange(tab, 1, 1, from, to));
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 230);
    double a = 0, b = 0;
    ASSERT_TRUE(E::StrokeTimes(tab, 1, 3, a, b));
    EXPECT_DOUBLE_EQ(a, 2.5);
    EXPECT_DOUBLE_EQ(b, 7.5);
}

TEST(DataViewEdit, ASelectionCountsTheStrokesWithARate)
{
    // A scan's table: entry 0 the log's start, entry 1 the first stroke's
    // start (no rate: no stroke ends there), a clock that stood still at 4.
    std::vector<StrokeRec> tab(7);
    const double rates[7] = {0, 0, 20, 21, 0, 22, 23};
    for (int i = 0; i < 7; ++i)
        tab[std::size_t(i)].Rate = rates[i];
    using Span = std::optional<std::pair<int32_t, int32_t>>;
    struct Case {
        int32_t first, last;
        Span want;
    } cases[] = {
        {0, 3, Span({1, 3})}, // from the stretch before the first stroke
        {1, 3, Span({1, 3})},
        {2, 5, Span({2, 5})}, // a row without a rate inside counts no stroke but stays inside
        {3, 4, std::nullopt},
        {0, 1, std::nullopt},
        {4, 6, Span({4, 5})}, // never to the table's last entry
        {5, 9, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(E::CountedStrokes(tab, c.first, c.last), c.want) << c.first << ".." << c.last;
}

TEST(DataViewEdit, DistanceIsTheRunningIntegralOfTheSpeedRow)
{
    // 4 m/s at 25 samples a second from sample 0.
    const SampleMatrix m = matrix(15, 100, [](int r, int) { return r == 15 ? 4.0 : 0.0; });
    std::vector<double> curve;
    int32_t stop = 0;
    ASSERT_TRUE(E::DistanceCurve(m, 15, 0, stop, curve));
    EXPECT_EQ(stop, 99); // an unset stop is the last sample
    ASSERT_EQ(curve.size(), 100u);
    EXPECT_NEAR(curve[0], 0.16, 1e-12);
    EXPECT_NEAR(curve[24], 4.0, 1e-12);
    EXPECT_EQ(curve[99], 0); // the last sample has no interval after it

    // A selection: zeros outside it; a time step that is not positive ends it.
    SampleMatrix n = m;
    n(0, 30) = n(0, 29);
    stop = 50;
    ASSERT_TRUE(E::DistanceCurve(n, 15, 10, stop, curve));
    EXPECT_EQ(curve[9], 0);
    EXPECT_NEAR(curve[10], 0.16, 1e-12);
    EXPECT_NEAR(curve[28], 19 * 0.16, 1e-12);
    EXPECT_EQ(curve[29], 0);
    EXPECT_FALSE(E::DistanceCurve(m, 16, 0, stop, curve));

    // A log's first samples all read time 0: those steps are passed over, not the end.
    SampleMatrix raw = m;
    for (int s = 0; s < 100; ++s)
        raw(0, s) = std::max(0, s - 2) * 0.04;
    stop = 0;
    ASSERT_TRUE(E::DistanceCurve(raw, 15, 0, stop, curve));
    EXPECT_EQ(curve[0], 0);
    EXPECT_EQ(curve[1], 0);
    EXPECT_NEAR(curve[2], 0.16, 1e-12);
    EXPECT_NEAR(curve[98], 97 * 0.16, 1e-9);
}

TEST(DataViewEdit, SelectionDistanceIsWhatTheDistanceRowPutsBetweenTheMarks)
{
    SampleMatrix m = matrix(15, 100, [](int r, int s) { return r == 15 ? 4.0 + (s % 5) * 0.1 : 0.0; });
    for (int s = 0; s < 100; ++s)
        m(0, s) = std::max(0, s - 2) * 0.04;
    struct Case {
        int32_t start, stop;
    } cases[] = {{0, 50}, {10, 60}, {30, 30}, {40, 99}, {0, 99}, {98, 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // Built over the whole sample or over the selection alone: the same difference.
        std::vector<double> curve;
        int32_t stop = 0;
        ASSERT_TRUE(E::DistanceCurve(m, 15, 0, stop, curve));
        // The last sample's entry is the distance up to it.
        curve[99] = curve[98];
        const double want = curve[std::size_t(c.stop)] - curve[std::size_t(c.start)];
        EXPECT_NEAR(E::SelectionDistance(m, 15, c.start, c.stop).value(), want, 1e-9);
        EXPECT_NEAR(E::SelectionDistance(m, 15, c.stop, c.start).value(), -want, 1e-9);
    }
    // A step that is not positive after the distance has begun ends it there.
    m(0, 60) = m(0, 59);
    EXPECT_NEAR(E::SelectionDistance(m, 15, 50, 80).value(), E::SelectionDistance(m, 15, 50, 58).value(), 1e-12);
    EXPECT_FALSE(E::SelectionDistance(m, 16, 0, 10));
    EXPECT_FALSE(E::SelectionDistance(m, 15, 0, 100));
}

TEST(DataViewEdit, RatesStandMidwayBetweenStrokeEvents)
{
    const auto list = E::RatePoints({{250, 10.0}, {312, 12.5}, {375, 15.0}});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_FLOAT_EQ(list[0].Pos, 281);
    EXPECT_FLOAT_EQ(list[0].Rate, 24);
    EXPECT_FLOAT_EQ(list[1].Pos, 343.5f);
    EXPECT_FLOAT_EQ(list[1].Rate, 24);
    // Fewer than two events: one empty entry.
    for (const auto& events : {std::vector<E::StrokeEvent>{}, {{100, 4.0}}}) {
        const auto one = E::RatePoints(events);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0].Pos, 0);
        EXPECT_EQ(one[0].Rate, 0);
    }
    // Two events at one time: no divisor, rate 0.
    EXPECT_EQ(E::RatePoints({{10, 3.0}, {20, 3.0}})[0].Rate, 0);
    // No rate for a cycle across a restart of the unit's clock.
    const auto broken = E::RatePoints({{250, 10.0}, {312, 12.5, true}, {375, 15.0}});
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_FLOAT_EQ(broken[0].Pos, 343.5f);
    EXPECT_EQ(E::RatePoints({{250, 10.0}, {312, 12.5, true}})[0].Rate, 0);
}

TEST(DataViewEdit, AccelerationIntegratesIntoTheVelocityRowOverTheSelection)
{
    // 1 m/s2 over a two-second selection (samples 10 to 60 at 25 a second).
    SampleMatrix m = matrix(16, 100, [](int r, int) { return r == 5 ? 1.0 : r == 15 ? -7.0 : 0.0; });
    ASSERT_TRUE(E::AccToVel(m, 10, 60));
    EXPECT_NEAR(m(15, 60), 2.0, 1e-12);
    EXPECT_NEAR(m(15, 35), 1.0, 1e-12);
    EXPECT_EQ(m(15, 10), -7); // the start sample and the samples outside keep their velocity
    EXPECT_EQ(m(15, 61), -7);
    // Without the rows, or past the last sample: nothing changes.
    SampleMatrix small = matrix(4, 10);
    EXPECT_FALSE(E::AccToVel(small, 0, 5));
    EXPECT_FALSE(E::AccToVel(m, 10, 100));
}

TEST(DataViewEdit, DurationTextRoundsToWholeSeconds)
{
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {{125.4, "Duration=2m 5.0s"}, {119.6, "Duration=2m 0.0s"}, {0, "Duration=0m 0.0s"},
                 {59.5, "Duration=1m 0.0s"},  {58.5, "Duration=0m 58.0s"}, {3600, "Duration=60m 0.0s"}};
    for (const Case& c : cases)
        EXPECT_EQ(E::DurationText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}
