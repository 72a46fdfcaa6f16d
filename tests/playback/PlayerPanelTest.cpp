// The data player's panels: binding to a "View4" row, the box and scales,
// the operations, the cyclic integral, the typical stroke scrolled under the
// cursor with its label, the primary-data window scrolling with the play row,
// the mean taken out with "Aver Mode" 1, and rows the panel cannot serve.
// Panels draw on a surface of 1000 x 400 pixels that is never shown.
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mProcFuncs.h"
#include "platform/PictureBox.h"
#include "playback/cData04play.h"
#include "support/TestEnv.h"

#include "PlayerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

using namespace PlayerFixture;

namespace {

class PlayerPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeSession();
        surface.SetScaleMode(PictureBox::Pixels);
        surface.resize(1000, 400);
        surface.BackColor = uint32_t(gRGBArr[0]);
        surface.DrawWidth = 2;
        surface.Cls();
    }

    // A panel bound to a single "View4" row.
    std::unique_ptr<cData04play> bind(const ViewRec& row, int16_t mode = cData04play::kTypical)
    {
        gSess.View4 = {row};
        auto p = std::make_unique<cData04play>();
        p->Parent = &surface;
        p->InitViewID(mode, 0, QStringLiteral("S01"), 0);
        return p;
    }
    std::unique_ptr<cData04play> scaled(const ViewRec& row, int16_t mode = cData04play::kTypical)
    {
        auto p = bind(row, mode);
        p->SetScales();
        return p;
    }

    // Primary data: time and four channels; channel X holds the sample index.
    static void makePrimary(int samples)
    {
        SampleMatrix& fresh = gData.Fresh(4, samples - 1);
        for (int s = 0; s < samples; ++s) {
            fresh(0, s) = s * 0.04;
            fresh(kX, s) = s;
            fresh(kH1, s) = 100 + s % 7;
        }
    }

    // Colours in the picture.
    int count(uint32_t colour) const
    {
        const QImage img = surface.Image();
        const QColor c = ToQColor(colour);
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y) == c;
        return n;
    }

    PictureBox surface;
};

TEST_F(PlayerPanelTest, BindsTheRowItsChannelsCurvesAndSeat)
{
    auto p = bind(Row("Force", 0, "A1,H1,Y,Q", 0, 0, 9));
    EXPECT_TRUE(p->cHasArgs);
    EXPECT_EQ(p->cNArgs, 3);
    EXPECT_EQ(p->cArgChans, (std::vector<int16_t>{kA1, kH1, kY, -1}));
    // Y has no curve in the sample, Q no channel.
    EXPECT_EQ(p->cArgCols, (std::vector<int>{1, 2, -1, -1}));
    EXPECT_EQ(p->cPointN, 50);
    EXPECT_EQ(p->cCurTestN, 1);
    EXPECT_DOUBLE_EQ(p->cDispTime, 60 / kRate / 50);
    EXPECT_EQ(p->cPts.size(), 51u);
    EXPECT_EQ(p->cCrew.Name, "Rower");
    EXPECT_FLOAT_EQ(p->cBoat.OarInboard, 0.88f);
    // Colour 9 is colour 1 again.
    EXPECT_EQ(uint32_t(p->cView.Color), uint32_t(gRGBArr[1]));

    // Primary data step by their own time row as they are read, not by the
    // period the link measured last.
    gDTcur = 0.02;
    makePrimary(300);
    auto prim = bind(Row("Force", 0, "A1,H1"), cData04play::kPrimary);
    EXPECT_EQ(prim->cPointN, 100);
    EXPECT_EQ(prim->cDispTime, 0);
    EXPECT_TRUE(prim->cArgCols.empty());
    prim->SetScales();
    EXPECT_NEAR(prim->cDispTime, 0.04, 1e-12);
}

TEST_F(PlayerPanelTest, ColourNumbersWrapRoundTheTable)
{
    const struct {
        int32_t color;
        int entry;
    } cases[] = {{0, 0}, {1, 1}, {8, 8}, {9, 1}, {16, 8}, {17, 1}, {-3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(cData04play::ColorIndex(c.color), c.entry) << c.color;
}

TEST_F(PlayerPanelTest, BoxAndScalesFromTheRow)
{
    struct Case {
        int16_t mode;      // the row's "Mode"
        int16_t oper;
        int16_t play;
        float minX, maxX, minY, maxY, x1, y1, x2, y2;
        int16_t offset;
        double left, right, cursor, top, bottom, textY, xScale, yScale, x0, y0;
    };
    const Case cases[] = {
        // Spread over the box: 900 px for 50 points; y 400 px over 800 units.
        {0, 0, 16, 0, 100, -100, 700, 0, 0, 100, 100, 0, 100, 1000, 550, 0, 400, 0, 18, 0.5, 100, 350},
        // Min X .. Max X over the box; the label 15 px a step below the box top.
        {1, 0, 16, -70, 50, 0, 800, 20, 50, 70, 100, 2, 250, 700, 475, 200, 400, 230, 450.0 / 120, 0.25,
         250 + 70 * 450.0 / 120, 400},
        // A figure always maps Min X .. Max X.
        {0, 11, 16, 0, 1000, 0, 1000, 0, 0, 50, 50, 0, 50, 500, 275, 0, 200, 0, 0.45, 0.2, 50, 200},
        // Complex data: the cursor at point 25 of 50.
        {0, 0, 32, 0, 100, 0, 100, 0, 0, 100, 100, 0, 100, 1000, 100 + 0.5 * 900, 0, 400, 0, 18, 4, 100, 400},
        // Primary data: 100 points; equal limits give scales of 0.
        {0, 0, 4, 0, 100, 5, 5, 0, 0, 100, 100, 0, 100, 1000, 550, 0, 400, 0, 9, 0, 100, 400},
    };
    makePrimary(300);
    for (const Case& c : cases) {
        ViewRec r = Row("V", c.oper, "A1,H1", c.mode);
        r.MinXPar = c.minX, r.MaxXPar = c.maxX, r.MinYPar = c.minY, r.MaxYPar = c.maxY;
        r.X1 = c.x1, r.Y1 = c.y1, r.X2 = c.x2, r.Y2 = c.y2, r.Offset = c.offset;
        auto p = bind(r, c.play);
        // A figure row without the figure's five curves is scaled, then stops at its fill.
        try {
            p->SetScales();
        } catch (const std::exception&) {
            EXPECT_GT(c.oper, 9);
        }
        const std::string what = "mode " + std::to_string(c.mode) + " oper " + std::to_string(c.oper) + " play " +
                                 std::to_string(c.play);
        EXPECT_DOUBLE_EQ(p->mTextX, 1000 * c.x1 / 100) << what;
        EXPECT_DOUBLE_EQ(p->cLeft, c.left) << what;
        EXPECT_DOUBLE_EQ(p->cRight, c.right) << what;
        EXPECT_DOUBLE_EQ(p->cCursorX, c.cursor) << what;
        EXPECT_DOUBLE_EQ(p->cTop, c.top) << what;
        EXPECT_DOUBLE_EQ(p->cBottom, c.bottom) << what;
        EXPECT_DOUBLE_EQ(p->mTextY, c.textY) << what;
        EXPECT_NEAR(p->cXScale, c.xScale, 1e-12) << what;
        EXPECT_NEAR(p->cYScale, c.yScale, 1e-12) << what;
        EXPECT_NEAR(p->cX0, c.x0, 1e-9) << what;
        EXPECT_NEAR(p->cY0, c.y0, 1e-9) << what;
        EXPECT_DOUBLE_EQ(p->cMarkR, 2) << what;
    }
}

TEST_F(PlayerPanelTest, OperationsOnTheOperandPairs)
{
    auto p = bind(Row("V", 0, "Z,P,Q,R,S"));
    p->cOpA = {0.5, 2, 1, 10, 20};
    p->cOpB = {0.7, 4, 5, 30, 40};
    p->cDispTime = 0.5;
    const struct {
        int16_t oper;
        double result;
    } cases[] = {
        {0, 3},                              // (2 + 4) / 2
        {1, 3 + 3 + 20 + 30},                // every operand's mid value
        {2, 0},                              // 3 - 3
        {3, 6 * 6 / 2.0},                    // (2 + 4) * (1 + 5) / 2
        {4, 12 / 4.0},                       // (2 + 4 + 1 + 5) / 4
        {5, 0},                              // no integral here
        {6, (4 - 2) / 0.5},                  // difference over the point time
        {7, ((4 - 5) - (2 - 1)) / 0.5},      // segment speed
        {8, -4 * (10 + 30 + 20 + 40) / 2.0}, // segment speed times the mean force sum
        {-2, 0},
    };
    for (const auto& c : cases) {
        p->cView.Oper = c.oper;
        EXPECT_DOUBLE_EQ(p->DoOper(), c.result) << c.oper;
    }
    EXPECT_DOUBLE_EQ(p->NormCos(), std::cos(0.6) * 3);

    // Two operands constant 1 multiply to 2.
    p->cOpA = {0, 1, 1};
    p->cOpB = {0, 1, 1};
    p->cNArgs = 2;
    EXPECT_DOUBLE_EQ(p->Multiplay(), 2);
    // A zero point time gives 0 for the differences.
    p->cDispTime = 0;
    EXPECT_DOUBLE_EQ(p->Different(), 0);
}

TEST_F(PlayerPanelTest, OperationsThatNeedOperandsTheRowDoesNotList)
{
    auto p = bind(Row("V", 0, "Z,P"));
    p->cOpA = {0, 2};
    p->cOpB = {0, 4};
    p->cDispTime = 1;
    // Average and segment speed give 0; the others cannot be done.
    for (int16_t oper : {4, 7}) {
        p->cView.Oper = oper;
        EXPECT_DOUBLE_EQ(p->DoOper(), 0) << oper;
    }
    for (int16_t oper : {2, 3, 8}) {
        p->cView.Oper = oper;
        EXPECT_THROW(p->DoOper(), std::out_of_range) << oper;
    }
}

TEST_F(PlayerPanelTest, CyclicIntegralHasNoDrift)
{
    std::vector<double> out;
    // Midpoints 1.5 (closing the cycle), 0.5, 1.5, 2.5; their sum over 3 is 2;
    // running sums -0.5, -2, -2.5, -2 less their sum over 3 (-7/3).
    cData04play::GetIntegral({0, 1, 2, 3}, out, 1);
    ASSERT_EQ(out.size(), 4u);
    const double expected[4] = {-0.5 + 7 / 3.0, -2 + 7 / 3.0, -2.5 + 7 / 3.0, -2 + 7 / 3.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[std::size_t(i)], expected[i], 1e-12) << i;

    // The step scales the integral.
    std::vector<double> half;
    cData04play::GetIntegral({0, 1, 2, 3}, half, 0.5);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(half[std::size_t(i)], expected[i] / 2, 1e-12) << i;

    // Integrated twice, a cosine over the stroke comes back as a cosine of
    // the same phase scaled by -(T / 2 pi)^2, centred on 0.
    const int n = 50;
    const double dt = 0.04, period = n * dt;
    std::vector<double> acc(n + 1), vel, pos;
    for (int i = 0; i <= n; ++i)
        acc[std::size_t(i)] = std::cos(2 * std::numbers::pi * i / n);
    cData04play::GetIntegral(acc, vel, dt);
    cData04play::GetIntegral(vel, pos, dt);
    const double k = -std::pow(period / (2 * std::numbers::pi), 2);
    double lo = 1e9, hi = -1e9;
    for (double v : pos)
        lo = std::min(lo, v), hi = std::max(hi, v);
    EXPECT_NEAR(hi - lo, 2 * std::fabs(k), 0.1 * std::fabs(k));
    EXPECT_NEAR(hi + lo, 0, 0.1 * std::fabs(k));
}

TEST_F(PlayerPanelTest, TypicalStrokeFillAndItsMeanWithAverMode1)
{
    auto p = scaled(Row("Force", 0, "A1,H1"));
    ASSERT_TRUE(p->mFilled);
    double sum = 0;
    for (int i = 0; i <= 50; ++i) {
        const double v = (force(i == 0 ? 50 : i - 1) + force(i)) / 2;
        EXPECT_DOUBLE_EQ(p->cVals[std::size_t(i)], v) << i;
        EXPECT_EQ(p->cBasePts[std::size_t(i)], QPoint(NumText::ToInt32((i + 0.5) * 18 + 100),
                                                      NumText::ToInt32(400 - (v + 100) * 0.5)))
            << i;
        sum += v;
    }
    auto centred = scaled(Row("Force", 0, "A1,H1", 0, 1));
    for (int i = 0; i <= 50; ++i)
        EXPECT_EQ(centred->cBasePts[std::size_t(i)].y(),
                  NumText::ToInt32(400 - (centred->cVals[std::size_t(i)] - sum / 51 + 100) * 0.5))
            << i;

    // The oar angle is handle travel: lever times the angle in radians.
    auto arc = scaled(Row("Angle", 0, "H1,A1"));
    EXPECT_NEAR(arc->cVals[10], (angle(9) + angle(10)) / 2 * double(float(kLever)) * cData04play::kDegToRad, 1e-12);
}

TEST_F(PlayerPanelTest, CyclicGraphShiftsUnderTheCursorAndLabelsItsValue)
{
    // X rises 2 a point, so each point's value tells where it stands.
    auto p = scaled(Row("Xc", 0, "A1,X"));
    ASSERT_TRUE(p->mFilled);
    const struct {
        double frac;
        int first; // base point drawn at point 0
        double offset; // to the left
        double label;
    } cases[] = {
        // The stroke start: a = 0.5, 49 a = 24.5 -> 24 points on (halves to even) and half a
        // point further to the left; the cursor value that of point 50.
        {0, 25, 0.5 * 18, p->cVals[50]},
        // Half way: the curve unshifted but one point on; the value between points 24 and 25.
        {0.5, 1, 0, (p->cVals[24] + p->cVals[25]) / 2},
        // 0.3: a = 0.8, 49 a = 39.2 -> 39 points on and 0.2 of a point further to the left.
        {0.3, 40, 0.2 * 18, p->cVals[14] + (p->cVals[15] - p->cVals[14]) * (49 * 0.3 - 14)},
    };
    for (const auto& c : cases) {
        p->CalcNorm(c.frac);
        int k = c.first;
        for (int i = 0; i <= 50; ++i) {
            EXPECT_EQ(p->cPts[std::size_t(i)].y(), p->cBasePts[std::size_t(k)].y()) << c.frac << " " << i;
            EXPECT_EQ(p->cPts[std::size_t(i)].x(), NumText::ToInt32(p->cBasePts[std::size_t(i)].x() - c.offset))
                << c.frac << " " << i;
            k = k == 50 ? 1 : k + 1;
        }
        EXPECT_NEAR(p->mCurVal, c.label, 1e-9) << c.frac;
    }

    // The label: the row's ID, " = " and the value to three digits.
    p->DrawDataArr(0);
    EXPECT_EQ(p->cLabel, QStringLiteral("Xc = ") + mGlobFunc::FormatDigits(p->cVals[50], 3));
    EXPECT_EQ(p->cLabel, "Xc = 49.0");
}

TEST_F(PlayerPanelTest, PlayingOnScrollsTheCurveSteadilyLeft)
{
    // One raised stretch (points 10 and 11 of the fill) to follow across the box.
    AddCurve("Y", [](int i) { return i == 10 ? 600.0 : 0.0; });
    auto p = scaled(Row("Spike", 0, "A1,Y"));
    ASSERT_TRUE(p->mFilled);
    const int raised = p->cBasePts[10].y();
    const auto spikeX = [&] {
        for (int i = 0; i < 50; ++i)
            if (p->cPts[std::size_t(i)].y() == raised)
                return p->cPts[std::size_t(i)].x();
        return -1;
    };
    // Frames a fifth of a point apart, within the half stroke where no point wraps
    // past the box's ends: each moves the curve left by that much, never back.
    int last = -1;
    for (int f = 1; f < 95; ++f) {
        const double frac = 0.1 + f * 0.2 / 49;
        p->CalcNorm(frac);
        const int x = spikeX();
        ASSERT_GE(x, 0) << frac;
        if (last >= 0) {
            EXPECT_LE(x, last) << frac;
            EXPECT_NEAR(last - x, 0.2 * 18, 1.01) << frac;
        }
        last = x;
    }
}

TEST_F(PlayerPanelTest, AFrameOverdrawsTheLastOne)
{
    auto p = scaled(Row("Force", 0, "A1,H1", 0, 0, 2));
    const uint32_t colour = uint32_t(gRGBArr[2]);
    p->DrawDataArr(0);
    const int once = count(colour);
    EXPECT_GT(once, 200);
    // Moving on erases the old curve: the new one alone is left in the row's colour.
    for (double f : {0.1, 0.37, 0.9, 0.0}) {
        p->DrawDataArr(f);
        EXPECT_NEAR(count(colour), once, once / 5) << f;
    }
    // The grey zero line and cursor stay.
    EXPECT_GT(count(RGB(127, 127, 127)), 900);

    // Colour 0 is the background: nothing shows.
    surface.Cls();
    auto hidden = scaled(Row("Force", 0, "A1,H1", 0, 0, 0));
    hidden->DrawDataArr(0.5);
    EXPECT_EQ(count(uint32_t(gRGBArr[1])) + count(uint32_t(gRGBArr[2])), 0);
}

TEST_F(PlayerPanelTest, PrimaryWindowScrollsWithThePlayRow)
{
    makePrimary(1000);
    mProcFuncs::gPlayRow = 200;
    auto p = scaled(Row("Idx", 0, "A1,X"), cData04play::kPrimary);
    // Slot k holds the mean of samples row - 50 + k and the next.
    const auto holds = [&](int row) {
        for (int k = 0; k <= 100; ++k)
            if (std::fabs(p->cVals[std::size_t(k)] - (row - 50 + k + 0.5)) > 1e-9)
                return false;
        return true;
    };
    EXPECT_TRUE(holds(200));

    // A move by one sample shifts every slot and computes only the two rightmost.
    p->cVals[99] = p->cVals[100] = -1;
    p->cVals[50] = 777; // lands in slot 49
    mProcFuncs::gPlayRow = 201;
    p->DrawDataArr(1);
    EXPECT_DOUBLE_EQ(p->cVals[49], 777);
    EXPECT_DOUBLE_EQ(p->cVals[98], -1);
    EXPECT_DOUBLE_EQ(p->cVals[99], 250.5);
    EXPECT_DOUBLE_EQ(p->cVals[100], 251.5);
    EXPECT_DOUBLE_EQ(p->mCurVal, 201.5);
    // Back by three, then far on: the whole window is computed anew.
    p->cVals[49] = 200.5;
    mProcFuncs::gPlayRow = 198;
    p->DrawDataArr(-3);
    EXPECT_TRUE(holds(198));
    mProcFuncs::gPlayRow = 600;
    p->DrawDataArr(402);
    EXPECT_TRUE(holds(600));
    EXPECT_DOUBLE_EQ(p->mCurVal, 600.5);
    // Only the pixels of y scroll.
    for (int k = 0; k <= 100; ++k)
        EXPECT_EQ(p->cPts[std::size_t(k)].x(), NumText::ToInt32((k + 0.5) * 9 + 100));

    // Samples outside the data leave their slots as they were.
    mProcFuncs::gPlayRow = 990;
    p->DrawDataArr(390);
    for (int k = 0; k <= 100; ++k) {
        const int s = 940 + k;
        const double expected = s < 999 ? s + 0.5 : 600 - 50 + k + 0.5;
        EXPECT_DOUBLE_EQ(p->cVals[std::size_t(k)], expected) << k;
    }
}

TEST_F(PlayerPanelTest, ScrollingWindowTakesItsMeanOutWithAverMode1)
{
    makePrimary(1000);
    mProcFuncs::gPlayRow = 300;
    auto p = scaled(Row("Idx", 0, "A1,X", 0, 1), cData04play::kPrimary);
    // Centred on its mean, the window's middle lies on the zero line, wherever it stands.
    const auto centred = [&] {
        double sum = 0;
        for (double v : p->cVals)
            sum += v;
        for (int k = 0; k <= 100; ++k)
            if (p->cPts[std::size_t(k)].y() != NumText::ToInt32(400 - (p->cVals[std::size_t(k)] - sum / 101 + 100) * 0.5))
                return false;
        return p->cPts[50].y() == NumText::ToInt32(p->cY0);
    };
    EXPECT_TRUE(centred());
    for (int step : {1, 7, -20, 300}) {
        mProcFuncs::gPlayRow += step;
        p->DrawDataArr(step);
        EXPECT_TRUE(centred()) << step;
    }
    // The label keeps the value itself.
    EXPECT_DOUBLE_EQ(p->mCurVal, mProcFuncs::gPlayRow + 0.5);
}

TEST_F(PlayerPanelTest, RowsThePanelCannotServe)
{
    // No arguments: the binding fails.
    EXPECT_THROW(bind(Row("V", 0, "")), std::exception);

    // An operand with a channel but no curve in the sample, or an operation
    // naming an operand the row lacks: no fill, nothing drawn.
    for (const ViewRec& r : {Row("NoCurve", 0, "A1,Y"), Row("TooFew", 2, "A1,H1")}) {
        surface.Cls();
        auto p = bind(r);
        EXPECT_THROW(p->SetScales(), std::exception) << r.ID.toStdString();
        EXPECT_FALSE(p->mFilled);
        p->DrawDataArr(0.3);
        p->DrawData(true);
        EXPECT_EQ(count(uint32_t(gRGBArr[1])), 0) << r.ID.toStdString();
    }

    // An operand whose parameter is no channel is left at 0.
    auto p = scaled(Row("Unknown", 1, "A1,H1,Nope"));
    EXPECT_DOUBLE_EQ(p->cVals[5], (force(4) + force(5)) / 2);

    // A sample that is not in the session leaves the panel unbound: it draws nothing.
    gSess.View4 = {Row("Force", 0, "A1,H1")};
    cData04play lost;
    lost.Parent = &surface;
    lost.InitViewID(cData04play::kTypical, 0, QStringLiteral("S99"), 0);
    EXPECT_FALSE(lost.cHasArgs);
    lost.SetScales();
    lost.DrawData(true);
    lost.DrawDataArr(0.5);
    EXPECT_FALSE(lost.mFilled);
}

} // namespace
