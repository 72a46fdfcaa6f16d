// One graph of the report: the operation table, the curve of a typical stroke
// and of a range of primary data (operands, x channel, angular channels), the
// rectangle, scales and pixel points, the colour, the statistics, and what the
// graph draws on its surface.
#include "analysis/cData03report.h"
#include "analysis/mProcess.h"
#include "core/mGlobData.h"
#include "platform/PictureBox.h"
#include "platform/VbColor.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

ViewRec row(const char* id, int mode, int oper, const char* args, const char* funcs = "")
{
    ViewRec v;
    v.ID = QString::fromLatin1(id);
    v.Mode = int16_t(mode);
    v.Oper = int16_t(oper);
    v.Arguments = QString::fromLatin1(args);
    v.Functions = QString::fromLatin1(funcs);
    v.Color = 2;
    v.X1 = 0, v.Y1 = 0, v.X2 = 100, v.Y2 = 100;
    v.MinXPar = 0, v.MaxXPar = 50, v.MinYPar = 0, v.MaxYPar = 100;
    return v;
}

// Channels T (0, time), H1 (1), A1 (2, angular, lever 0.9), Vs (3), F2 (4).
void channels()
{
    const char* ids[] = {"T", "H1", "A1", "Vs", "F2"};
    gSess.Calibr.assign(6, ChannelRec{});
    for (int c = 0; c <= 4; ++c) {
        ChannelRec& ch = gSess.Calibr[std::size_t(c + 1)];
        ch.Chan = c;
        ch.ParamID = QString::fromLatin1(ids[c]);
    }
    // Row r describes channel r: make row 2 (A1) angular.
    gSess.Calibr[2].ParamID = QStringLiteral("A1");
    gSess.Calibr[2].Chan = 2;
    gSess.Calibr[2].Mode = 1;
    gSess.Calibr[2].Lever = 0.9;
    gSess.Calibr[1].ParamID = QStringLiteral("H1");
    gSess.Calibr[1].Chan = 1;
    gSess.Calibr[3].ParamID = QStringLiteral("Vs");
    gSess.Calibr[3].Chan = 3;
    gSess.Calibr[4].ParamID = QStringLiteral("F2");
    gSess.Calibr[4].Chan = 4;
    gSess.Calibr[5].ParamID = QStringLiteral("T");
    gSess.Calibr[5].Chan = 0;
    gSess.Main.ChanCount = 4;
}

// Typical stroke: channel c at point i holds 100 c + i.
void typicalStroke()
{
    mProcess::gCycSum2.Redim(50, 4);
    for (int i = 0; i <= 50; ++i)
        for (int c = 1; c <= 4; ++c)
            mProcess::gCycSum2(i, c) = 100 * c + i;
}

cData03report graph(const ViewRec& v, int16_t mode, int32_t first = 0, int32_t last = 0, double rate = 0)
{
    gSess.View3 = {v};
    cData03report g;
    g.InitViewID(0, mode, first, last, rate);
    return g;
}

struct OperCase {
    int oper;
    int count;                // operands named
    std::vector<double> a, b; // operands 1.. at the interval's ends
    double dispTime;
    double expected;
};

class ReportOperations : public ::testing::TestWithParam<OperCase> {};

} // namespace

TEST_P(ReportOperations, ValueOfTheIntervalByTheRowsOper)
{
    const OperCase& c = GetParam();
    cData03report g;
    g.mView.Oper = int16_t(c.oper);
    g.mCount = c.count;
    g.A.assign(5, 0.0);
    g.B.assign(5, 0.0);
    for (std::size_t k = 0; k < c.a.size(); ++k) {
        g.A[k + 1] = c.a[k];
        g.B[k + 1] = c.b[k];
    }
    g.cDispTime = c.dispTime;
    EXPECT_DOUBLE_EQ(g.DoOper(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReportOperations,
    ::testing::Values(
        OperCase{0, 1, {2}, {4}, 1, 3},                   // mid-interval value of operand 1
        OperCase{1, 3, {1, 2, 3}, {3, 4, 5}, 1, 2 + 3 + 4}, // sum of the mid-interval values
        OperCase{2, 2, {10, 2}, {20, 4}, 1, 15 - 3},
        OperCase{2, 1, {10}, {20}, 1, 15},                 // an operand not named reads 0
        OperCase{3, 2, {2, 3}, {2, 3}, 1, 12},              // (2 + 2) x (3 + 3) / 2, not / 4
        OperCase{4, 2, {1, 3}, {2, 6}, 1, 3},
        OperCase{5, 1, {1}, {9}, 1, 0},                    // the integral is not computed
        OperCase{6, 1, {1}, {3}, 0.5, 4},
        OperCase{6, 1, {1}, {3}, 0, 0},                    // no time step: 0, not a division by zero
        OperCase{7, 2, {5, 1}, {8, 2}, 0.5, ((8 - 2) - (5 - 1)) / 0.5},
        OperCase{8, 4, {5, 1, 10, 20}, {8, 2, 30, 40}, 0.5, 4 * (10 + 30 + 20 + 40) / 2.0},
        OperCase{8, 2, {5, 1}, {8, 2}, 0.5, 0},            // power without its force operands
        OperCase{9, 1, {1}, {2}, 1, 0}, OperCase{12, 1, {1}, {2}, 1, 0}));

TEST(ReportGraph, TypicalCurveIsTheMidIntervalValueAtPointNumbers)
{
    TestEnv::ResetGlobals();
    channels();
    typicalStroke();
    // The stroke's own rate gives its step, not the rate a live panel keeps.
    gStrokeRate = 45;
    // T names the x channel, unused with "Mode" 0.
    const cData03report g = graph(row("Force", 0, 0, "T,H1"), cData03report::kTypical, 0, 0, 30);
    ASSERT_TRUE(g.Initialised);
    EXPECT_EQ(g.cMode, 16);
    EXPECT_DOUBLE_EQ(g.cDispTime, 60.0 / 30 / 50);
    EXPECT_EQ(g.n, 50);
    ASSERT_EQ(g.xs.size(), 51u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_DOUBLE_EQ(g.xs[std::size_t(i)], i + 0.5);
        EXPECT_DOUBLE_EQ(g.ys[std::size_t(i)], 100 + i + 0.5);
    }
    // Point 50 closes the cycle: its interval has no end beyond it.
    EXPECT_DOUBLE_EQ(g.ys[50], 150);
}

TEST(ReportGraph, XChannelAngularOperandsAndAChannelTheSampleLacks)
{
    TestEnv::ResetGlobals();
    channels();
    typicalStroke();
    // Mode 1: x from H1; the angular A1 becomes lever x radians; F2 is past the matrix.
    const cData03report a = graph(row("Arc", 1, 1, "H1,A1"), cData03report::kTypical);
    EXPECT_DOUBLE_EQ(a.xs[10], 110.5);
    EXPECT_NEAR(a.ys[10], 210.5 * 0.9 * 0.017453292519943278, 1e-12);
    mProcess::gCycSum2.Redim(50, 3);
    const cData03report b = graph(row("Gone", 0, 0, "T,F2"), cData03report::kTypical);
    EXPECT_EQ(b.ys, std::vector<double>(51, 0.0));
    // A rate of 0 leaves no time step: differences read 0.
    const cData03report d = graph(row("Dif", 0, 6, "T,H1"), cData03report::kTypical, 0, 0, 0);
    EXPECT_EQ(d.cDispTime, 0);
    EXPECT_EQ(d.ys[5], 0);
}

TEST(ReportGraph, PrimaryCurveCoversTheRangeOnePointPerInterval)
{
    TestEnv::ResetGlobals();
    channels();
    // The sample period a live link of a 100 Hz unit leaves: no part of 25 Hz data's step.
    gDTcur = 0.01;
    SampleMatrix& fresh = gData.Fresh(4, 199);
    for (int j = 0; j <= 199; ++j) {
        fresh(0, j) = j * 0.04;
        fresh(1, j) = 2.0 * j;
        fresh(2, j) = 10;
    }
    const cData03report g = graph(row("Force", 0, 0, "T,H1"), cData03report::kPrimary, 100, 150);
    EXPECT_NEAR(g.cDispTime, 0.04, 1e-12);
    EXPECT_EQ(g.n, 50);
    ASSERT_EQ(g.xs.size(), 50u); // no point is left unfilled at (0, 0)
    // Points are counted from the range's first sample, so the curve starts at the rectangle's left.
    EXPECT_DOUBLE_EQ(g.xs[0], 0.5);
    EXPECT_DOUBLE_EQ(g.ys[0], 201);
    EXPECT_DOUBLE_EQ(g.ys[49], 2 * 149 + 1);

    // Sample 0 is read like any other; intervals past the matrix keep the last values.
    const cData03report s = graph(row("Force", 0, 0, "T,H1"), cData03report::kPrimary, 0, 3);
    EXPECT_DOUBLE_EQ(s.ys[0], 1);
    const cData03report e = graph(row("Force", 0, 0, "T,H1"), cData03report::kPrimary, 197, 202);
    EXPECT_DOUBLE_EQ(e.ys[1], 2 * 198 + 1);
    EXPECT_DOUBLE_EQ(e.ys[2], 2 * 198 + 1);
    EXPECT_DOUBLE_EQ(e.ys[4], 2 * 198 + 1);
    // Angular values read afresh stay converted once.
    const cData03report r = graph(row("Arc", 0, 0, "T,A1"), cData03report::kPrimary, 197, 202);
    EXPECT_NEAR(r.ys[4], 10 * 0.9 * 0.017453292519943278, 1e-12);
    // Mode 1: x is the x channel's mean over the interval.
    const cData03report x = graph(row("Arc", 1, 0, "H1,A1"), cData03report::kPrimary, 10, 20);
    EXPECT_DOUBLE_EQ(x.xs[3], 27);

    // Differences step by each interval's own time: H1 rises by 2 a sample, a
    // packet missed after sample 120 makes that interval twice as long.
    for (int j = 121; j <= 199; ++j)
        fresh(0, j) += 0.04;
    const cData03report d = graph(row("Dif", 0, 6, "T,H1"), cData03report::kPrimary, 100, 150);
    EXPECT_NEAR(d.ys[0], 2 / 0.04, 1e-9);
    EXPECT_NEAR(d.ys[20], 2 / 0.08, 1e-9);
    EXPECT_NEAR(d.ys[49], 2 / 0.04, 1e-9);
    gDTcur = 0;
    EXPECT_NEAR(graph(row("Dif", 0, 6, "T,H1"), cData03report::kPrimary, 100, 150).ys[5], 2 / 0.04, 1e-9);
}

TEST(ReportGraph, ArgumentsMissingLeaveTheGraphUninitialisedAndBlank)
{
    TestEnv::ResetGlobals();
    channels();
    typicalStroke();
    PictureBox box;
    box.SetScaleMode(PictureBox::Pixels);
    box.resize(200, 100);
    box.BackColor = RGB(0, 0, 0);
    box.Cls();
    gSess.View3 = {row("Empty", 0, 0, "")};
    cData03report g;
    g.Parent = &box;
    g.InitViewID(0, cData03report::kTypical, 0, 0, 0);
    EXPECT_FALSE(g.Initialised);
    g.SetScales();
    const QImage axesOnly = box.Image();
    g.DrawNorm();
    g.DrawDot();
    EXPECT_EQ(box.Image(), axesOnly);
}

TEST(ReportGraph, RectangleScalesAndPixelPoints)
{
    TestEnv::ResetGlobals();
    channels();
    typicalStroke();
    PictureBox box;
    box.SetScaleMode(PictureBox::Pixels);
    box.resize(400, 300);
    ViewRec v = row("Force", 0, 0, "T,H1");
    v.X1 = 50, v.X2 = 100, v.Y1 = 10, v.Y2 = 90;
    v.MinXPar = 0, v.MinYPar = 100, v.MaxYPar = 200;
    gSess.View3 = {v};
    cData03report g;
    g.Parent = &box;
    g.InitViewID(0, cData03report::kTypical, 0, 0, 0);
    g.SetScales();
    EXPECT_EQ(g.MinX, 200);
    EXPECT_EQ(g.MaxX, 400);
    EXPECT_EQ(g.MinY, 30);
    EXPECT_EQ(g.MaxY, 270);
    EXPECT_EQ(g.TextX, 300);
    EXPECT_EQ(g.TextY, 150);
    EXPECT_EQ(g.xScale, 4);    // 200 px over 50 intervals
    EXPECT_EQ(g.yScale, 2.4f); // 240 px over 100
    EXPECT_EQ(g.xOff, 200);
    EXPECT_EQ(g.yOff, 2.4f * 100 + 270);
    // "Min Y Par" on the bottom, "Max Y Par" on the top; halves round to even.
    ASSERT_EQ(g.Points.size(), 51u);
    EXPECT_EQ(g.Points[0], QPoint(202, 269));  // x 0.5, y 100.5: 510 - 241.2
    EXPECT_EQ(g.Points[1], QPoint(206, 266));  // x 1.5 -> 206, y 101.5 -> 266.4
    EXPECT_EQ(g.Points[50].y(), 270 - 120);    // y 150: half-way up

    // Mode 1: the x range comes from "Min X Par" and "Max X Par".
    v.Mode = 1;
    v.Arguments = QStringLiteral("H1,H1");
    v.MinXPar = 100, v.MaxXPar = 150;
    gSess.View3 = {v};
    g.InitViewID(0, cData03report::kTypical, 0, 0, 0);
    g.SetScales();
    EXPECT_EQ(g.xScale, 4);
    EXPECT_EQ(g.xOff, 200 - 400);
    EXPECT_EQ(g.Points[0].x(), 202); // x 100.5

    // Equal "Min Y Par" and "Max Y Par": a flat curve on the bottom edge, no failure.
    v.MaxYPar = v.MinYPar;
    gSess.View3 = {v};
    g.InitViewID(0, cData03report::kTypical, 0, 0, 0);
    g.SetScales();
    EXPECT_EQ(g.yScale, 0);
    EXPECT_EQ(g.Points[7].y(), 270);
}

TEST(ReportGraph, ColourNumbersWrapIntoTheColourTable)
{
    const std::pair<int32_t, int> cases[] = {{1, 1}, {8, 8}, {9, 1}, {10, 2}, {17, 1}, {0, 0},
                                             {-1, 7}, {-7, 1}, {-8, 8}, {std::numeric_limits<int32_t>::min(), 8},
                                             {std::numeric_limits<int32_t>::max(), 7}};
    for (const auto& [color, index] : cases)
        EXPECT_EQ(cData03report::ColorIndex(color), index) << color;

    TestEnv::ResetGlobals();
    channels();
    typicalStroke();
    for (int i = 0; i <= 8; ++i)
        gRGBArr[std::size_t(i)] = 1000 + i;
    ViewRec v = row("Force", 0, 0, "T,H1");
    v.Color = -3;
    EXPECT_EQ(graph(v, cData03report::kTypical).mColour, 1005u);
}

TEST(ReportGraph, StatisticsByTheFirstFourLettersOfEachFunction)
{
    TestEnv::ResetGlobals();
    channels();
    typicalStroke();
    cData03report g = graph(row("Force", 1, 0, "H1,Vs", "MaxY,MinYabc,Foo,DelX,MaxX,MinX,DelY"),
                            cData03report::kTypical);
    QStringList ids;
    std::vector<double> vals;
    ASSERT_TRUE(g.GetFuncs(ids, vals));
    EXPECT_EQ(ids, (QStringList{"Force MaxY ", "Force MinY ", "Force Foo ", "Force DelX ", "Force MaxX ",
                                "Force MinX ", "Force DelY "}));
    ASSERT_EQ(vals.size(), 7u);
    EXPECT_DOUBLE_EQ(vals[0], 350);   // Vs at point 50 (held)
    EXPECT_DOUBLE_EQ(vals[1], 300.5); // mid of points 0 and 1
    EXPECT_EQ(vals[2], 0);            // not a known function
    EXPECT_DOUBLE_EQ(vals[3], 150 - 100.5);
    EXPECT_DOUBLE_EQ(vals[4], 150);
    EXPECT_DOUBLE_EQ(vals[5], 100.5);
    EXPECT_DOUBLE_EQ(vals[6], 350 - 300.5);

    // No functions: false, the lists as they were.
    g.mView.Functions.clear();
    EXPECT_FALSE(g.GetFuncs(ids, vals));
    EXPECT_EQ(ids.size(), 7);

    // Extremes start from infinity: values beyond the 32-bit range are found.
    EXPECT_EQ(cData03report::fMax({-5e9, -4e9}), -4e9);
    EXPECT_EQ(cData03report::fMin({5e9, 3e9}), 3e9);
    EXPECT_EQ(cData03report::fMin({}), 0);
    EXPECT_EQ(cData03report::fMax({}), 0);
}

TEST(ReportGraph, TypicalStrokeIsAClosedLineAndPrimaryDataDotsWithGreyAxes)
{
    TestEnv::ResetGlobals();
    channels();
    typicalStroke();
    gRGBArr[2] = int32_t(RGB(255, 0, 0));
    PictureBox box;
    box.SetScaleMode(PictureBox::Pixels);
    box.resize(200, 120);
    box.BackColor = RGB(255, 255, 255);
    box.DrawWidth = 2;
    box.Cls();
    // Vs rises and falls back over the cycle: the closing line runs along the bottom.
    for (int i = 0; i <= 50; ++i)
        mProcess::gCycSum2(i, 3) = 300 + 50 * std::sin(3.14159265358979 * i / 50);
    ViewRec v = row("Loop", 1, 0, "H1,Vs");
    v.X1 = 10, v.X2 = 90, v.Y1 = 10, v.Y2 = 90;
    v.MinXPar = 100, v.MaxXPar = 150, v.MinYPar = 300, v.MaxYPar = 350;
    gSess.View3 = {v};
    cData03report g;
    g.Parent = &box;
    g.InitViewID(0, cData03report::kTypical, 0, 0, 0);
    g.SetScales();
    // The axis lines lie where x and y of 0 would be: off this rectangle, left and below.
    EXPECT_LT(g.xOff, g.MinX);
    EXPECT_GT(g.yOff, g.MaxY);
    g.DrawNorm();
    const QImage img = box.Image();
    const auto red = [&img](QPoint p) { return img.pixelColor(p) == QColor(255, 0, 0); };
    EXPECT_TRUE(red(g.Points[20]));
    // The closing line from point 50 back to point 0: its middle is drawn.
    EXPECT_TRUE(red((g.Points[50] + g.Points[0]) / 2));

    EXPECT_FALSE(red(QPoint((g.Points[50].x() + g.Points[0].x()) / 2, g.Points[25].y() + 10)));

    // Primary data as dots, axes grey where 0 lies inside the rectangle.
    SampleMatrix& fresh = gData.Fresh(4, 99);
    for (int j = 0; j <= 99; ++j)
        fresh(1, j) = 50;
    v = row("Dots", 0, 0, "T,H1");
    v.X1 = 0, v.X2 = 100, v.Y1 = 0, v.Y2 = 100, v.MinYPar = -100, v.MaxYPar = 100;
    gSess.View3 = {v};
    box.Cls();
    cData03report d;
    d.Parent = &box;
    d.InitViewID(0, cData03report::kPrimary, 10, 20, 0);
    d.SetScales();
    EXPECT_NEAR(d.yOff, 60, 1e-4);
    EXPECT_EQ(box.Image().pixelColor(150, 60), QColor(127, 127, 127));
    d.DrawDot();
    ASSERT_EQ(d.Points.size(), 10u);
    for (const QPoint& p : d.Points) {
        EXPECT_EQ(p.y(), 30);
        EXPECT_EQ(box.Image().pixelColor(p), QColor(255, 0, 0));
    }
    EXPECT_EQ(box.Image().pixelColor(d.Points[0].x() + 10, 30), QColor(255, 255, 255));
}
