// Calibration numbers: the line from running sums and over a list, the point
// selections and quadratic fits of the analyses, the correlation of a curve,
// and the plot geometry (axes, scales, positions, clipped line, curve points).
#include "acquisition/mCalibFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace mCalibFit;

namespace {

LineFit Running(const std::vector<CalPointRec>& pts)
{
    LineSums s;
    LineFit f;
    double lo = kPhysMinStart, hi = kPhysMaxStart;
    for (size_t i = 0; i < pts.size(); ++i) {
        AddToSums(s, pts[i].Logical, pts[i].Physical);
        TrackRange(pts[i].Physical, lo, hi);
        f = SolveLine(s, int64_t(i) + 1);
    }
    return f;
}

// Pearson's r squared, computed the long way.
double PearsonSquared(const std::vector<CalPointRec>& pts)
{
    double mx = 0, my = 0;
    for (const auto& p : pts) {
        mx += p.Logical;
        my += p.Physical;
    }
    mx /= double(pts.size());
    my /= double(pts.size());
    double sxy = 0, sxx = 0, syy = 0;
    for (const auto& p : pts) {
        sxy += (p.Logical - mx) * (p.Physical - my);
        sxx += (p.Logical - mx) * (p.Logical - mx);
        syy += (p.Physical - my) * (p.Physical - my);
    }
    return sxy * sxy / (sxx * syy);
}

std::vector<double> Phys(const std::vector<CalPointRec>& pts)
{
    std::vector<double> v;
    for (const auto& p : pts)
        v.push_back(p.Physical);
    return v;
}

} // namespace

// ---------------------------------------------------------------------------
// Line

TEST(CalibrationLine, RunningFitCases)
{
    struct Case {
        const char* name;
        std::vector<CalPointRec> pts;
        double q0, q1, r2;
    };
    const Case cases[] = {
        {"one point", {{1000, 50}}, 0, 0, 0},
        {"one logical value", {{1000, 10}, {1000, 20}, {1000, 30}}, 0, 0, 0},
        {"two points, exact line", {{1000, 10}, {3000, 50}}, -10, 0.02, 1},
        {"two equal physical values: flat line", {{0, 5}, {10, 5}}, 5, 0, 0},
        {"falling line", {{0, 100}, {100, 50}, {200, 0}}, 100, -0.5, 1},
        {"no points", {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LineFit f = c.pts.empty() ? SolveLine({}, 0) : Running(c.pts);
        EXPECT_NEAR(f.Q0, c.q0, 1e-9);
        EXPECT_NEAR(f.Q1, c.q1, 1e-12);
        EXPECT_NEAR(f.R2, c.r2, 1e-12);
        // The fit over the whole list gives the same line as the running one.
        LineSums s;
        double lo = kPhysMinStart, hi = kPhysMaxStart;
        const LineFit g = FitList(c.pts, s, lo, hi);
        EXPECT_NEAR(g.Q0, f.Q0, 1e-9);
        EXPECT_NEAR(g.Q1, f.Q1, 1e-12);
        EXPECT_NEAR(g.R2, f.R2, 1e-12);
    }
}

TEST(CalibrationLine, NoisyPointsGiveLeastSquaresAndSquaredPearson)
{
    const std::vector<CalPointRec> pts = {{1000, 9}, {2000, 31}, {3000, 48}, {4000, 72}, {5000, 90}};
    const LineFit f = Running(pts);
    // Least squares by hand: mean x 3000, mean y 50, Sxy 203000... slope 0.0203, intercept -10.9.
    EXPECT_NEAR(f.Q1, 0.0203, 1e-12);
    EXPECT_NEAR(f.Q0, -10.9, 1e-9);
    EXPECT_NEAR(f.R2, PearsonSquared(pts), 1e-12);
    EXPECT_GT(f.R2, 0.99);
    EXPECT_LT(f.R2, 1);
    EXPECT_DOUBLE_EQ(CalculatedMax(f), 0.0203 * 16384 - 10.9);
}

TEST(CalibrationLine, RangeAndSumsOverTheList)
{
    double lo = kPhysMinStart, hi = kPhysMaxStart;
    TrackRange(7, lo, hi); // the first value sets both
    EXPECT_EQ(lo, 7);
    EXPECT_EQ(hi, 7);
    TrackRange(-3, lo, hi);
    TrackRange(12, lo, hi);
    EXPECT_EQ(lo, -3);
    EXPECT_EQ(hi, 12);

    // The list's fit extends the range it is given; it does not reset it.
    LineSums s;
    double a = -100, b = 100;
    FitList({{1, 5}, {2, 6}}, s, a, b);
    EXPECT_EQ(a, -100);
    EXPECT_EQ(b, 100);
    EXPECT_EQ(s.SumX, 3);
    EXPECT_EQ(s.SumY, 11);
    EXPECT_EQ(s.SumXY, 17);
    EXPECT_EQ(s.SumXX, 5);
    EXPECT_EQ(s.SumYY, 61);
}

TEST(CalibrationLine, CountsBeyondSixteenBitsKeepFitting)
{
    // Ten minutes of automatic putting at 100 Hz: the count passes 32767 and the line stays exact.
    LineSums s;
    const int n = 60000;
    LineFit f;
    for (int i = 0; i < n; ++i) {
        const double x = 1000 + (i % 4000);
        AddToSums(s, x, 2 + 0.01 * x);
        if (i == 32766 || i == n - 1) {
            f = SolveLine(s, int64_t(i) + 1);
            EXPECT_NEAR(f.Q1, 0.01, 1e-9) << i;
            EXPECT_NEAR(f.Q0, 2, 1e-5) << i;
        }
    }
    std::vector<CalPointRec> list(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        list[size_t(i)] = {double(i % 500), 3.0 * (i % 500) - 7};
    double lo = kPhysMinStart, hi = kPhysMaxStart;
    const LineFit g = FitList(list, s, lo, hi);
    EXPECT_NEAR(g.Q1, 3, 1e-9);
    EXPECT_NEAR(g.Q0, -7, 1e-6);
    EXPECT_NEAR(g.R2, 1, 1e-12);
}

// ---------------------------------------------------------------------------
// Analyses

TEST(CalibrationAnalysis, PointsRangeStartsFromItsFixedValues)
{
    PointsRange r = GetPointsRange({});
    EXPECT_EQ(r.PhysMin, kPhysMinStart);
    EXPECT_EQ(r.PhysMax, kPhysMaxStart);
    EXPECT_EQ(r.LogMin, 16384);
    EXPECT_EQ(r.LogMax, 0);
    r = GetPointsRange({{500, -2}, {9000, 40}, {3000, 7}});
    EXPECT_EQ(r.PhysMin, -2);
    EXPECT_EQ(r.PhysMax, 40);
    EXPECT_EQ(r.LogMin, 500);
    EXPECT_EQ(r.LogMax, 9000);
    // Logical values beyond the raw range leave the start values standing.
    r = GetPointsRange({{20000, 1}, {30000, 2}});
    EXPECT_EQ(r.LogMin, 16384);
    EXPECT_EQ(r.LogMax, 30000);
    r = GetPointsRange({{-5, 1}, {-2, 2}});
    EXPECT_EQ(r.LogMax, 0);
}

TEST(CalibrationAnalysis, SelectionsOfTheThreeAnalyses)
{
    // Physical values 0, 10, 20, 20, 30, 10, 0: rising, a level step, falling.
    const std::vector<CalPointRec> list = {{100, 0}, {200, 10}, {300, 20}, {310, 20}, {400, 30}, {210, 10}, {90, 0}};

    // "Square one line": limits included, first and last entries too.
    EXPECT_EQ(Phys(BandPoints(list, 0, 20)), (std::vector<double>{0, 10, 20, 20, 10, 0}));
    EXPECT_EQ(Phys(BandPoints(list, 11, 19)), (std::vector<double>{}));

    // "Square two lines": limits excluded; first and last never taken; a level step falls.
    std::vector<CalPointRec> up, dn;
    SplitRisingFalling(list, 0, 30, up, dn);
    EXPECT_EQ(Phys(up), (std::vector<double>{10, 20}));
    EXPECT_EQ(Phys(dn), (std::vector<double>{20, 10}));
    // Only the entry before is consulted: 30 rose from 20, although 10 follows.
    SplitRisingFalling(list, -1, 31, up, dn);
    EXPECT_EQ(Phys(up), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(Phys(dn), (std::vector<double>{20, 10}));
    SplitRisingFalling({{1, 1}, {2, 2}}, -10, 10, up, dn);
    EXPECT_TRUE(up.empty());
    EXPECT_TRUE(dn.empty());

    // By threshold on the logical value: the overlap belongs to both sets.
    SplitByThreshold(list, 300, 0.1, up, dn); // up from 270, down to 330
    EXPECT_EQ(Phys(up), (std::vector<double>{20, 20, 30}));
    EXPECT_EQ(Phys(dn), (std::vector<double>{10, 20, 20, 10}));
}

TEST(CalibrationAnalysis, QuadraticFitsAndCorrelation)
{
    // y = 1 + 0.002 x + 1e-6 x^2 exactly.
    std::vector<CalPointRec> set;
    for (double x : {0.0, 1000.0, 2500.0, 4000.0, 8000.0})
        set.push_back({x, 1 + 0.002 * x + 1e-6 * x * x});
    Triple c{};
    ASSERT_TRUE(PolyFit(set, true, c));
    EXPECT_NEAR(c[0], 1, 1e-7);
    EXPECT_NEAR(c[1], 0.002, 1e-10);
    EXPECT_NEAR(c[2], 1e-6, 1e-13);
    EXPECT_NEAR(FitCorrelation(set, c), 1, 1e-12);
    EXPECT_NEAR(TripleValue(c, 3000), 1 + 6 + 9, 1e-6);

    // The inverse runs the other way: x of y.
    Triple inv{};
    ASSERT_TRUE(PolyFit({{10, 0}, {20, 1}, {30, 2}, {40, 3}}, false, inv));
    EXPECT_NEAR(inv[0], 10, 1e-9);
    EXPECT_NEAR(inv[1], 10, 1e-9);
    EXPECT_NEAR(inv[2], 0, 1e-9);

    // A curve falling where the points rise correlates -1.
    EXPECT_NEAR(FitCorrelation({{0, 0}, {1, 1}, {2, 2}}, Triple{5, -1, 0}), -1, 1e-12);
    // No spread in the values: a zero denominator gives 0.
    EXPECT_EQ(FitCorrelation({{0, 4}, {1, 4}, {2, 4}}, Triple{0, 1, 0}), 0);
    EXPECT_EQ(FitCorrelation({}, Triple{0, 1, 0}), 0);
}

TEST(CalibrationAnalysis, UndeterminedCurvesAreRefusedAndLeaveTheirTriple)
{
    const Triple before{7, 8, 9};
    struct Case {
        const char* name;
        std::vector<CalPointRec> set;
    };
    const Case cases[] = {
        {"empty", {}},
        {"two points", {{1, 1}, {2, 2}}},
        {"four points on two logical values", {{1, 1}, {1, 2}, {2, 3}, {2, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Triple t = before;
        EXPECT_FALSE(PolyFit(c.set, true, t));
        EXPECT_EQ(t, before);
        SetFit f;
        f.Coef = before;
        EXPECT_FALSE(FitSet(c.set, f));
        EXPECT_EQ(f.Coef, before);
    }
    // A curve with only two physical values still fits; its inverse cannot and stays 0.
    SetFit f;
    f.InvCoef = before;
    ASSERT_TRUE(FitSet({{100, 0}, {200, 0}, {300, 10}, {400, 10}}, f));
    EXPECT_EQ(f.InvCoef, (Triple{0, 0, 0}));
    EXPECT_GT(f.R, 0.85);
}

// ---------------------------------------------------------------------------
// Plot geometry

TEST(CalibrationPlot, AutoAndChannelAxesWithScales)
{
    PlotAxes a;
    a.Width = 600;
    a.Height = 300;
    SetAutoAxes(a, GetPointsRange({{1000, 10}, {3000, 110}, {2000, 60}}));
    EXPECT_EQ(a.PhysAxMin, 10);
    EXPECT_EQ(a.PhysAxMax, 110);
    EXPECT_DOUBLE_EQ(a.PhysSpan, 110); // a tenth of the range free above the greatest
    EXPECT_DOUBLE_EQ(a.LogAxMin, 900); // 5 % of the range on each side
    EXPECT_DOUBLE_EQ(a.LogAxMax, 3100);
    EXPECT_DOUBLE_EQ(a.LogSpan, 2200);
    SetScales(a);
    EXPECT_FLOAT_EQ(a.XScale, float(600.0 / 2200));
    EXPECT_FLOAT_EQ(a.YScale, float(300.0 / 110));
    // The greatest point lies a tenth of the height below the top.
    EXPECT_NEAR(PlotPosition(a, 3000, 110).Y, 300 - 100 * (300.0 / 110), 1e-3);
    EXPECT_NEAR(PlotPosition(a, 900, 10).X, 0, 1e-9);
    EXPECT_NEAR(PlotPosition(a, 900, 10).Y, 300, 1e-9);

    a.XisLog = false;
    SetScales(a);
    EXPECT_FLOAT_EQ(a.XScale, float(600.0 / 110));
    EXPECT_FLOAT_EQ(a.YScale, float(300.0 / 2200));
    const PlotPoint p = PlotPosition(a, 2000, 65);
    EXPECT_NEAR(p.X, 55 * double(a.XScale), 1e-4);
    EXPECT_NEAR(p.Y, 300 - 1100 * double(a.YScale), 1e-4);

    SetChannelAxes(a, -50, 150);
    EXPECT_EQ(a.PhysAxMin, -50);
    EXPECT_EQ(a.PhysAxMax, 150);
    EXPECT_EQ(a.PhysSpan, 200);
    EXPECT_EQ(a.LogAxMin, 0);
    EXPECT_EQ(a.LogAxMax, 16384);
    EXPECT_EQ(a.LogSpan, 16384);

    // Zero spans give zero scales: every point on the left or bottom edge.
    SetChannelAxes(a, 0, 0);
    a.XisLog = true;
    SetScales(a);
    EXPECT_EQ(a.YScale, 0);
    EXPECT_EQ(PlotPosition(a, 100, 42).Y, 300);
}

TEST(CalibrationPlot, GridLabelsMatchWhereThePointsAre)
{
    PlotAxes a;
    a.Width = 500;
    a.Height = 200;
    SetAutoAxes(a, GetPointsRange({{0, 0}, {10000, 100}}));
    SetScales(a);
    for (double f : {0.1, 0.5, 0.9}) {
        SCOPED_TRACE(f);
        // The value a label names sits at the label's line.
        const double vy = GridValueY(a, f);
        EXPECT_NEAR(PlotPosition(a, 5000, vy).Y, a.Height * f, 1e-3);
        const double vx = GridValueX(a, f);
        EXPECT_NEAR(PlotPosition(a, vx, 50).X, a.Width * f, 1e-3);
    }
    // With the channel's limits the labels count down from the axis maximum.
    SetChannelAxes(a, 0, 200);
    EXPECT_DOUBLE_EQ(GridValueY(a, 0.25), 150);
    a.XisLog = false;
    SetScales(a);
    EXPECT_DOUBLE_EQ(GridValueX(a, 0.5), 100);
    EXPECT_DOUBLE_EQ(GridValueY(a, 0.25), 16384 * 0.75);
}

TEST(CalibrationPlot, LineEndsAreClippedToThePhysicalAxis)
{
    PlotAxes a;
    SetChannelAxes(a, 0, 100); // logical 0 .. 16384
    struct Case {
        const char* name;
        double q0, q1;
        bool drawn;
        CalPointRec from, to;
    };
    const Case cases[] = {
        {"inside", 10, 0.001, true, {0, 10}, {16384, 26.384}},
        {"below at the start, above at the end", -20, 0.01, true, {2000, 0}, {12000, 100}},
        {"flat below keeps its x", -5, 0, true, {0, 0}, {16384, -5}},
        {"flat above keeps its x", 120, 0, true, {0, 120}, {16384, 100}},
        {"no line", 0, 0, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalPointRec from{-1, -1}, to{-1, -1};
        EXPECT_EQ(LineEnds(a, c.q0, c.q1, from, to), c.drawn);
        if (!c.drawn)
            continue;
        EXPECT_NEAR(from.Logical, c.from.Logical, 1e-9);
        EXPECT_NEAR(from.Physical, c.from.Physical, 1e-9);
        EXPECT_NEAR(to.Logical, c.to.Logical, 1e-9);
        EXPECT_NEAR(to.Physical, c.to.Physical, 1e-9);
    }
}

TEST(CalibrationPlot, CurveRunsAcrossTheAbscissaInFiftySteps)
{
    PlotAxes a;
    SetChannelAxes(a, -10, 90);
    const Triple LQ{1, 0.01, 0}, LP{100, 2, 0.5};
    std::vector<CalPointRec> c = CurvePoints(a, LQ, LP);
    ASSERT_EQ(c.size(), 51u);
    EXPECT_EQ(c.front().Logical, 0);
    EXPECT_NEAR(c.back().Logical, 16384, 1e-9);
    EXPECT_NEAR(c[25].Physical, 1 + 0.01 * 8192, 1e-9);
    a.XisLog = false;
    c = CurvePoints(a, LQ, LP);
    ASSERT_EQ(c.size(), 51u);
    EXPECT_EQ(c.front().Physical, -10);
    EXPECT_NEAR(c.back().Physical, 90, 1e-9);
    EXPECT_NEAR(c[1].Logical, 100 + 2 * -8 + 0.5 * 64, 1e-9);
}
