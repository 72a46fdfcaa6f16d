#include "acquisition/mComFast.h"
#include "core/mGlobData.h"
#include "live/LivePanelFixture.h"
#include "live/mFactors.h"
#include "live/mTargets.h"
#include "platform/NumText.h"
#include "platform/VbColor.h"
#include "support/ExampleRecording.h"
#include "support/TestEnv.h"

#include <cmath>
#include <functional>
#include <numbers>

#include <gtest/gtest.h>

using namespace mFactors;

namespace {

constexpr uint32_t kBlue = RGB(0, 0, 255);
constexpr uint32_t kRed = RGB(255, 0, 0);
constexpr uint32_t kGreen = RGB(0, 200, 0);

// Eight channels, unit gains; key 1, seat 6, trunk 7; the panel's "Models" defaults.
class Factors : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::ResetGlobals();
        gSess.Main.ChanCount = 8;
        gSess.Calibr.assign(9, ChannelRec{});
        for (auto& c : gSess.Calibr)
            c.Q1 = 1;
        gKeyChan = 1;
        gKeyMode = 3;
        using namespace mTargets;
        gSeatChan = 6;
        gTrunkChan = 7;
        gRSFmode = 0;
        gRSFval0 = 0.2;
        gRSFval1 = 0.3;
        gCFLow = -40, gCFHigh = 0, gCFmarg = 2, gCFslope = 0.6;
        gRSFLow = 80, gRSFHigh = 100, gRSFmarg = 2;
        gFFLow = -80, gFFHigh = 0, gFFmarg = 2, gFFslope = -0.6;
    }
    void Open() { f.Open(200, 10, 200, 10, 200, 10); }
    void Feed(double t, double handle, double seat, double trunk)
    {
        mComFast::gRawRow[0] = t;
        mComFast::gRawRow[1] = handle;
        mComFast::gRawRow[6] = seat;
        mComFast::gRawRow[7] = trunk;
        f.CheckFactors();
    }
    CatchFactors f;
};

TEST_F(Factors, ZonesMoveWithRateAndKeepTheBarAroundThem)
{
    Open();
    struct Case {
        bool finish;
        double rate, low, high, min, max;
    };
    const Case cases[] = {
        {false, 20, -40, 0, -120, 80}, {false, 30, -34, 6, -114, 86}, {false, 0, -52, -12, -132, 68},
        {true, 20, -80, 0, -240, 160}, {true, 30, -86, -6, -246, 154},
    };
    for (const Case& c : cases) {
        double rate = c.rate;
        c.finish ? f.FFcorr(rate) : f.CFcorr(rate);
        const FactorBar& b = c.finish ? f.FinishBar : f.CatchBar;
        SCOPED_TRACE(testing::Message() << "finish " << c.finish << " rate " << c.rate);
        EXPECT_NEAR(b.Low, c.low, 1e-9);
        EXPECT_NEAR(b.High, c.high, 1e-9);
        EXPECT_NEAR(b.Min, c.min, 1e-9);
        EXPECT_NEAR(b.Max, c.max, 1e-9);
        EXPECT_NEAR(b.Scale, 200 / (c.max - c.min), 1e-12);
        // The zone's low edge sits marg zone widths into the bar.
        EXPECT_NEAR(b.MarkLeft(c.low), 10 + 200.0 * 2 / 5, 1e-9);
    }
    // Style bar: fixed at open, runs from high values on the left.
    EXPECT_NEAR(f.StyleBar.Min, 40, 1e-9);
    EXPECT_NEAR(f.StyleBar.Max, 140, 1e-9);
    EXPECT_NEAR(f.StyleBar.MarkLeftReversed(140), 10, 1e-9);
    EXPECT_NEAR(f.StyleBar.MarkLeftReversed(40), 210, 1e-9);
}

TEST_F(Factors, ZoneOfNoWidthGivesScaleZeroNotInfinity)
{
    gCFLow = gCFHigh = -20;
    gRSFLow = gRSFHigh = 90;
    Open();
    EXPECT_EQ(f.CatchBar.Scale, 0);
    EXPECT_EQ(f.StyleBar.Scale, 0);
    EXPECT_EQ(f.CatchBar.MarkLeft(-20), 10);
    EXPECT_TRUE(std::isfinite(f.StyleBar.MarkLeftReversed(120)));
}

TEST_F(Factors, LabelColoursCountZoneLimitsAsInside)
{
    struct Case {
        double v;
        uint32_t factor, style;
    };
    const Case cases[] = {{-40.001, kBlue, kRed}, {-40, kGreen, kGreen}, {-10, kGreen, kGreen},
                          {0, kGreen, kGreen},     {0.001, kRed, kBlue}};
    for (const Case& c : cases) {
        EXPECT_EQ(FactorColour(c.v, -40, 0), c.factor) << c.v;
        EXPECT_EQ(StyleColour(c.v, -40, 0), c.style) << c.v;
    }
}

TEST_F(Factors, OpenArmsFirstStrokeAndFlagsMissingChannels)
{
    gSess.Calibr[1].Q0 = 0.5;
    gSess.Calibr[1].Q1 = 2;
    gSess.Main.Threshold = 1.25f;
    gRSFval1 = 0.45;
    Open();
    EXPECT_FALSE(f.Strokes.Started);
    EXPECT_EQ(f.KeyQ0, 0.5);
    EXPECT_EQ(f.KeyQ1, 2);
    EXPECT_EQ(f.ThresholdLevel, 1.25);
    EXPECT_EQ(f.ThresholdTravel, 0.45);
    EXPECT_FALSE(f.KeyMissing || f.SeatMissing || f.TrunkMissing);

    struct Case {
        int key, seat;
        bool keyMissing, seatMissing;
    };
    for (const Case& c : {Case{0, 6, true, false}, Case{9, 6, true, false}, Case{1, 0, false, true},
                          Case{8, 9, false, true}, Case{-1, 12, true, true}}) {
        gKeyChan = int16_t(c.key);
        gSeatChan = int16_t(c.seat);
        CatchFactors g;
        g.Open(200, 10, 200, 10, 200, 10);
        EXPECT_EQ(g.KeyMissing, c.keyMissing) << c.key;
        EXPECT_EQ(g.SeatMissing, c.seatMissing) << c.seat;
    }
}

TEST_F(Factors, PositionsUseLinearCalibrationAndAngularLever)
{
    gSess.Calibr[1].Mode = 1;
    gSess.Calibr[1].Lever = 0.9;
    gSess.Calibr[1].ProcMode = 2; // approximation modes are not applied here
    gSess.Calibr[6].Q0 = -0.1;
    gSess.Calibr[6].Q1 = 0.01;
    Open();
    Feed(1.0, 0, 10, 0);
    Feed(1.02, 60, 30, 0);
    EXPECT_NEAR(f.HandleP[5] - f.HandleP[4], 0.9425, 1e-4); // 60 degrees on a 0.9 m lever
    EXPECT_NEAR(f.SeatP[4], 0.0, 1e-12);
    EXPECT_NEAR(f.SeatP[5], 0.2, 1e-12);
    EXPECT_NEAR(f.HandleS.V[5], 0.9425 / 0.02, 1e-2);
    EXPECT_NEAR(f.HandleS.MidT[5], 1.01, 1e-12);
}

TEST_F(Factors, OnlyTheHandleTakesTheAngularLever)
{
    for (int ch : {1, 6, 7}) {
        gSess.Calibr[size_t(ch)].Mode = 1;
        gSess.Calibr[size_t(ch)].Lever = 0.9;
    }
    Open();
    Feed(1.0, 60, 0.4, 0.2);
    EXPECT_NEAR(f.HandleP[5], 0.9425, 1e-4);
    EXPECT_DOUBLE_EQ(f.SeatP[5], 0.4);
    EXPECT_DOUBLE_EQ(f.TrunkP[5], 0.2);
}

// Key mode 2 clears no catch at a stroke event: catches too far apart to be one
// stroke's give up the older one only, so the newer still finds its partner.
TEST_F(Factors, FarApartCatchesInKeyModeTwoDropTheOlderOnly)
{
    struct Case {
        double handleT, seatT;
        bool handleLeft, seatLeft;
    };
    const Case cases[] = {
        {1.000, 1.500, false, true}, // the handle catch is older
        {1.500, 1.000, true, false}, // the seat catch is older
        {1.000, 1.100, false, false}, // 100 ms: one stroke's pair
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.handleT << " " << c.seatT);
        CatchFactors g;
        gKeyMode = 2;
        g.Open(200, 10, 200, 10, 200, 10);
        g.Strokes.Count = 1;
        g.Strokes.Rate = g.Strokes.MeanRate = 20;
        g.HandleCatchT = c.handleT;
        g.SeatCatchT = c.seatT;
        g.HandleCatchPending = g.SeatCatchPending = true;
        mComFast::gRawRow.fill(0);
        mComFast::gRawRow[0] = 2.0;
        g.CheckFactors();
        EXPECT_EQ(g.HandleCatchPending, c.handleLeft);
        EXPECT_EQ(g.SeatCatchPending, c.seatLeft);
        EXPECT_EQ(g.CatchCount, c.handleLeft || c.seatLeft ? 0 : 1);
        // The partner of the newer catch comes 20 ms later and pairs with it.
        if (c.handleLeft || c.seatLeft) {
            (c.handleLeft ? g.SeatCatchT : g.HandleCatchT) = std::max(c.handleT, c.seatT) + 0.02;
            (c.handleLeft ? g.SeatCatchPending : g.HandleCatchPending) = true;
            mComFast::gRawRow[0] = 2.04;
            g.CheckFactors();
            EXPECT_EQ(g.CatchCount, 1);
            EXPECT_EQ(g.Shown.Catch[0], c.handleLeft ? "20" : "-20");
        }
    }
    // In the other key modes a far pair is one dropped pair, as the stroke events keep pairs apart.
    CatchFactors g;
    gKeyMode = 3;
    g.Open(200, 10, 200, 10, 200, 10);
    g.Strokes.Count = 1;
    g.HandleCatchT = 1.0;
    g.SeatCatchT = 1.5;
    g.HandleCatchPending = g.SeatCatchPending = true;
    mComFast::gRawRow.fill(0);
    mComFast::gRawRow[0] = 2.0;
    g.CheckFactors();
    EXPECT_FALSE(g.HandleCatchPending);
    EXPECT_FALSE(g.SeatCatchPending);
}

TEST_F(Factors, FinishZoneStaysAtRateTwentyUntilARateExists)
{
    // At rate 20 the zone is -80..0; at rate 0 it would be -68..12.
    struct Case {
        double factor;
        uint32_t colour;
    };
    for (const Case& c : {Case{-75, kGreen}, Case{5, kRed}}) {
        CatchFactors g;
        gKeyMode = 2;
        g.Open(200, 10, 200, 10, 200, 10);
        g.TrunkRevT = 1 + c.factor / 1000;
        g.HandleFinishT = 1;
        g.TrunkPending = g.FinishPending = true;
        mComFast::gRawRow.fill(0);
        mComFast::gRawRow[0] = 2.0;
        g.CheckFactors();
        EXPECT_EQ(g.Shown.FFColour[0], c.colour) << c.factor;
        EXPECT_EQ(g.Shown.FFColour[1], c.colour) << c.factor;
        EXPECT_NEAR(g.FinishBar.Low, -80, 1e-9);
        EXPECT_NEAR(g.Shown.FFmark, g.FinishBar.MarkLeft(c.factor), 1e-9);
    }
}

TEST_F(Factors, ZeroTimeStepGivesZeroVelocity)
{
    Open();
    Feed(1.0, 0, 0, 0);
    Feed(1.0, 5, 5, 5);
    EXPECT_EQ(f.HandleS.V[5], 0);
    EXPECT_EQ(f.SeatS.V[5], 0);
    EXPECT_EQ(f.TrunkS.V[5], 0);
}

TEST_F(Factors, MissingChannelsReadNothingOutsideSampleOrTable)
{
    struct Case {
        int key, seat, trunk;
        size_t calibrRows;
        bool runs;
    };
    // Both key and seat missing: skipped. One missing, the trunk far outside,
    // or a channel table shorter than the count: that position reads as 0.
    const Case cases[] = {{0, 0, 7, 9, false}, {0, 6, 7, 9, true}, {1, 99, 7, 9, true},
                          {1, 6, 300, 9, true}, {1, 6, 7, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << "," << c.seat << "," << c.trunk << " rows " << c.calibrRows);
        gKeyChan = int16_t(c.key);
        gSeatChan = int16_t(c.seat);
        gTrunkChan = int16_t(c.trunk);
        gSess.Calibr.assign(c.calibrRows, ChannelRec{});
        for (auto& r : gSess.Calibr)
            r.Q1 = 1;
        CatchFactors g;
        g.Open(200, 10, 200, 10, 200, 10);
        mComFast::gRawRow.fill(3);
        mComFast::gRawRow[0] = 2.0;
        g.CheckFactors();
        EXPECT_EQ(g.T[5], c.runs ? 2.0 : 0.0);
        const bool keyOk = c.key >= 1 && size_t(c.key) < c.calibrRows;
        const bool seatOk = c.seat >= 1 && c.seat <= 8 && size_t(c.seat) < c.calibrRows;
        const bool trunkOk = c.trunk >= 1 && c.trunk <= 8 && size_t(c.trunk) < c.calibrRows;
        EXPECT_EQ(g.HandleP[5], c.runs && keyOk ? 3.0 : 0.0);
        EXPECT_EQ(g.SeatP[5], c.runs && seatOk ? 3.0 : 0.0);
        EXPECT_EQ(g.TrunkP[5], c.runs && trunkOk ? 3.0 : 0.0);
    }
}

// Feeds a seat velocity series (t from 1.0, 25 Hz) after a still start.
void FeedSeatVelocities(CatchFactors& f, const std::vector<double>& v)
{
    double t = 1.0, p = 0;
    mComFast::gRawRow.fill(0);
    mComFast::gRawRow[0] = t;
    f.CheckFactors();
    for (double vi : v) {
        t += 0.04;
        p += vi * 0.04;
        mComFast::gRawRow[0] = t;
        mComFast::gRawRow[6] = p;
        f.CheckFactors();
    }
}

// The pattern runs over the steps of the seat: a standstill between its fall
// and its rise is one step of velocity 0, however long; one within a fall or a
// rise is no step.
TEST_F(Factors, SeatCatchNeedsTheWholeSignPattern)
{
    struct Case {
        std::vector<double> v;
        bool caught;
    };
    const Case cases[] = {
        {{-0.1, -0.05, 0, 0.02, 0.1}, true},
        {{-0.1, -0.05, -0.01, 0, 0.1}, true},
        {{-0.1, -0.05, 0, 0, 0, 0.02, 0.1}, true},
        {{-0.1, -0.05, -0.02, 0.02, 0.1}, true},
        {{-0.1, -0.05, 0.01, 0.02, 0.1}, false}, // two falls before the turn are not enough
        {{-0.1, -0.05, -0.02, 0, 0, 0.02, 0.1}, true},
        {{-0.1, 0, -0.05, 0, -0.02, 0, 0.02, 0, 0.1}, true},
        {{-0.1, -0.05, -0.02, 0.02, 0}, false}, // the newest must confirm
        {{0, -0.05, -0.01, 0.02, 0.1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.v));
        CatchFactors g;
        g.Open(200, 10, 200, 10, 200, 10);
        FeedSeatVelocities(g, c.v);
        EXPECT_EQ(g.SeatCatchPending, c.caught);
        EXPECT_EQ(g.SeatCaught, c.caught);
        if (c.caught) {
            // The zero lies between the mid times of the last fall and the first rise.
            EXPECT_GE(g.SeatCatchT, g.SeatS.MidT[3] - 1e-9);
            EXPECT_LE(g.SeatCatchT, g.SeatS.MidT[4] + 1e-9);
        }
    }
    // The seat stood still from 1.08 to 1.12 s: the catch in the middle, where
    // the velocity is 0, and where it stood.
    CatchFactors g;
    g.Open(200, 10, 200, 10, 200, 10);
    FeedSeatVelocities(g, {-0.1, -0.05, 0, 0.02, 0.1, 0.2});
    EXPECT_TRUE(g.SeatCatchPending);
    EXPECT_NEAR(g.SeatCatchT, 1.10, 1e-9);
    EXPECT_NEAR(g.SeatAtCatch, -0.006, 1e-9);
}

// A sensor that moves in whole raw steps gives equal velocities (equal but for
// their last bits once calibrated), through which no cubic goes: the catch is
// timed on the straight line between the last fall and the first rise. It
// stands still at the turn for a sample or more (the more, the faster the
// unit samples): the catch is taken once, within the standstill, where the
// seat stood.
TEST_F(Factors, SeatCatchInWholeRawStepsAndAStandstill)
{
    gSess.Calibr[6].Q1 = 0.001; // millimetres
    struct Case {
        std::vector<double> raw; // 0.04 s apart from 1.0 s
        double from, to;         // the catch time: within the standstill
        double seatAtCatch;
    };
    const Case cases[] = {
        {{50, 46, 44, 42, 44, 48}, 1.12, 1.12, 0.042}, // velocities -0.1, -0.05, -0.05, 0.05, 0.1
        {{40, 28, 20, 14, 14, 16, 22}, 1.12, 1.16, 0.014},
        {{40, 28, 20, 14, 14, 14, 14, 16, 22}, 1.12, 1.24, 0.014},
        {{40, 28, 20, 16, 16, 14, 14, 14, 15, 15, 16, 19}, 1.20, 1.28, 0.014},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.raw));
        CatchFactors g;
        g.Open(200, 10, 200, 10, 200, 10);
        mComFast::gRawRow.fill(0);
        double t = 1.0;
        int catches = 0;
        for (double r : c.raw) {
            mComFast::gRawRow[0] = t;
            mComFast::gRawRow[6] = r;
            g.CheckFactors();
            catches += g.SeatCatchPending ? 1 : 0;
            g.SeatCatchPending = false;
            t += 0.04;
        }
        EXPECT_EQ(catches, 1);
        EXPECT_TRUE(g.SeatCaught);
        EXPECT_GE(g.SeatCatchT, c.from - 1e-9);
        EXPECT_LE(g.SeatCatchT, c.to + 1e-9);
        EXPECT_NEAR(g.SeatAtCatch, c.seatAtCatch, 1e-9);
    }
}

// The factor tables feed one still sample (no events) with the catch or finish times already pending.
TEST_F(Factors, CatchFactorTable)
{
    struct Case {
        double handleT, seatT;
        int32_t strokes;
        bool handlePending;
        const char* text;
        uint32_t colour;
        bool counted;
    };
    const Case cases[] = {
        {1.000, 1.030, 1, true, "30", kRed, true},     {1.000, 0.980, 1, true, "-20", kGreen, true},
        {1.000, 0.950, 1, true, "-50", kBlue, true},   {1.000, 1.030, 0, true, "00", 0, false},
        {0.0, 0.200, 1, true, "00", 0, false},         {0.0, -0.200, 1, true, "00", 0, false},
        {0.0, 0.199, 1, true, "199", kRed, true},    {1.000, 1.030, 1, false, "00", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.handleT << " " << c.seatT << " strokes " << c.strokes);
        CatchFactors g;
        gKeyMode = 2;
        g.Open(200, 10, 200, 10, 200, 10);
        g.Strokes.Count = c.strokes;
        g.Strokes.Rate = g.Strokes.MeanRate = 20;
        g.HandleCatchT = c.handleT;
        g.SeatCatchT = c.seatT;
        g.HandleCatchPending = c.handlePending;
        g.SeatCatchPending = true;
        mComFast::gRawRow.fill(0);
        mComFast::gRawRow[0] = 2.0;
        g.CheckFactors();
        EXPECT_EQ(g.Shown.Catch[0], QString::fromLatin1(c.text));
        EXPECT_EQ(g.Shown.CatchColour[0], c.colour);
        EXPECT_EQ(g.CatchCount, c.counted ? 1 : 0);
        EXPECT_EQ(g.Shown.CFmarkSet, c.counted);
        // Without a handle catch both flags wait for it.
        EXPECT_EQ(g.SeatCatchPending, !c.handlePending);
        EXPECT_EQ(g.HandleCatchPending, false);
        if (c.counted) {
            EXPECT_NEAR(g.Shown.CFmark, g.CatchBar.MarkLeft(g.CatchFactor), 1e-9);
            EXPECT_EQ(g.Shown.Catch[1], QString::number(g.CatchAverage, 'f', 1));
        }
    }
}

TEST_F(Factors, FinishFactorTable)
{
    struct Case {
        double trunkT, finishT;
        bool trunkPending;
        const char* text;
        uint32_t colour;
        bool counted;
    };
    const Case cases[] = {
        {0.950, 1.000, true, "-50", kGreen, true}, {0.900, 1.000, true, "-100", kBlue, true},
        {1.050, 1.000, true, "50", kRed, true},    {-0.300, 0.0, true, "00", 0, false},
        {-0.299, 0.0, true, "-299", kBlue, true},  {0.200, 0.0, true, "00", 0, false},
        {0.950, 1.000, false, "00", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trunkT << " " << c.finishT);
        CatchFactors g;
        gKeyMode = 2;
        g.Open(200, 10, 200, 10, 200, 10);
        g.Strokes.Rate = g.Strokes.MeanRate = 20; // no stroke counted: finish factors need none
        g.TrunkRevT = c.trunkT;
        g.HandleFinishT = c.finishT;
        g.TrunkPending = c.trunkPending;
        g.FinishPending = true;
        mComFast::gRawRow.fill(0);
        mComFast::gRawRow[0] = 2.0;
        g.CheckFactors();
        EXPECT_EQ(g.Shown.FF[0], QString::fromLatin1(c.text));
        EXPECT_EQ(g.Shown.FFColour[0], c.colour);
        EXPECT_EQ(g.FinishCount, c.counted ? 1 : 0);
        EXPECT_EQ(g.FinishPending, !c.trunkPending);
    }
}

TEST_F(Factors, ThresholdCrossingsAreStrokeEvents)
{
    struct Case {
        int16_t mode;
        double before, after;
        bool stroke;
    };
    // Threshold 0.5.
    const Case cases[] = {{0, 0.6, 0.5, true}, {0, 0.6, 0.4, true},  {0, 0.5, 0.4, false}, {0, 0.4, 0.6, false},
                          {1, 0.4, 0.5, true}, {1, 0.5, 0.6, false}, {1, 0.6, 0.4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.before << "->" << c.after);
        gKeyMode = c.mode;
        gSess.Main.Threshold = 0.5f;
        CatchFactors g;
        g.Open(200, 10, 200, 10, 200, 10);
        mComFast::gRawRow.fill(0);
        mComFast::gRawRow[0] = 1.0;
        mComFast::gRawRow[1] = c.before;
        g.CheckFactors();
        // A seat catch waiting for its handle catch is dropped by a stroke event.
        g.SeatCatchPending = true;
        mComFast::gRawRow[0] = 1.04;
        mComFast::gRawRow[1] = c.after;
        g.CheckFactors();
        EXPECT_EQ(g.NewStroke, c.stroke);
        EXPECT_EQ(g.SeatCatchPending, !c.stroke); // a stroke event drops a split catch pair
    }
}

// An oar angle as key channel: the handle is compared in metres on its lever,
// and so is the session's threshold, given in degrees (the example's -40).
TEST_F(Factors, ThresholdOfAnAngularKeyChannelIsTakenOnItsLever)
{
    gSess.Calibr[1].Mode = 1;
    gSess.Calibr[1].Lever = 0.9;
    gSess.Main.Threshold = -40;
    struct Case {
        int16_t mode;
        double before, after; // degrees
        bool stroke;
    };
    const Case cases[] = {{0, -35, -45, true}, {0, -45, -35, false}, {1, -45, -35, true}, {1, -35, -45, false},
                          {0, -39, -41, true}, {0, -38, -39, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.before << "->" << c.after);
        gKeyMode = c.mode;
        CatchFactors g;
        g.Open(200, 10, 200, 10, 200, 10);
        EXPECT_NEAR(g.ThresholdLevel, -40 * 0.9 * kDegToRad, 1e-12);
        mComFast::gRawRow.fill(0);
        mComFast::gRawRow[0] = 1.0;
        mComFast::gRawRow[1] = c.before;
        g.CheckFactors();
        mComFast::gRawRow[0] = 1.04;
        mComFast::gRawRow[1] = c.after;
        g.CheckFactors();
        EXPECT_EQ(g.NewStroke, c.stroke);
    }
}

TEST_F(Factors, FirstStrokeArmsAndRateIsTheMeanOfPerStrokeRates)
{
    gKeyMode = 0;
    gSess.Main.Threshold = 0.5f;
    Open();
    double t = 10;
    int crossing = 0;
    // Each crossing is a stroke event whose period runs from finish to finish.
    auto stroke = [&](double finishT) {
        f.HandleFinishT = finishT;
        f.FinishFound = true;
        mComFast::gRawRow[0] = t += 0.04;
        mComFast::gRawRow[1] = 1;
        f.CheckFactors();
        mComFast::gRawRow[0] = t += 0.04;
        mComFast::gRawRow[1] = 0;
        f.CheckFactors();
        ++crossing;
        EXPECT_TRUE(f.NewStroke) << crossing;
    };
    mComFast::gRawRow.fill(0);
    mComFast::gSourceStrokes = {mComFast::gSource, 17, 25}; // left by an earlier panel: the arming event restarts it
    stroke(1);
    EXPECT_TRUE(f.Strokes.Started);
    EXPECT_EQ(mComFast::gSourceStrokes.Count, 0);
    EXPECT_EQ(f.Strokes.Count, 0);
    EXPECT_EQ(f.Shown.StrokeN, "00");
    EXPECT_EQ(f.Shown.Rate[0], "00");
    stroke(3);
    EXPECT_EQ(f.Strokes.Count, 1);
    EXPECT_DOUBLE_EQ(f.Strokes.Rate, 30);
    stroke(6);
    EXPECT_EQ(f.Strokes.Count, 2);
    EXPECT_DOUBLE_EQ(f.Strokes.Rate, 20);
    EXPECT_DOUBLE_EQ(f.Strokes.MeanRate, 25);
    EXPECT_EQ(f.Shown.StrokeN, "002");
    EXPECT_EQ(f.Shown.Rate[0], "20.0");
    EXPECT_EQ(f.Shown.Rate[1], "25.0");
    // The replay status shows the panel's count and last rate.
    EXPECT_EQ(mComFast::gSourceStrokes.Count, 2);
    EXPECT_DOUBLE_EQ(mComFast::gSourceStrokes.Rate, 20);
    // A zero period gives rate 0, which still counts and enters the average.
    stroke(6);
    EXPECT_EQ(f.Strokes.Count, 3);
    EXPECT_EQ(f.Strokes.Rate, 0);
    EXPECT_NEAR(f.Strokes.MeanRate, 50.0 / 3, 1e-12);

    // Opened in a recovery: the first stroke event comes before the panel has
    // found a finish, so the next stroke's cycle runs from that event, not
    // from a finish time of 0 (the unit's clock's zero).
    Open();
    f.HandleFinishT = 0;
    f.FinishFound = false;
    t = 600;
    mComFast::gRawRow[0] = t;
    mComFast::gRawRow[1] = 1;
    f.CheckFactors();
    mComFast::gRawRow[0] = t += 0.04;
    mComFast::gRawRow[1] = 0;
    f.CheckFactors();
    ASSERT_TRUE(f.NewStroke);
    EXPECT_EQ(f.Strokes.Count, 0);
    t += 3 - 0.08;
    stroke(601.5); // a finish found since
    EXPECT_EQ(f.Strokes.Count, 1);
    EXPECT_NEAR(f.Strokes.Period, 3, 1e-9);
    EXPECT_EQ(f.Shown.Rate[0], "20.0");
    stroke(604.5); // and from then on from finish to finish
    EXPECT_DOUBLE_EQ(f.Strokes.Period, 3);
}

// A steady stroke, 50 Hz, period 2 s (rate 30): handle catch at k*P, finish at
// k*P + 1; the seat catches 30 ms after the handle, the trunk reverses 50 ms
// before the finish. Key mode 3: strokes at handle finishes.
struct Steady {
    double P = 2, A = 1.5, B = 0.45, C = 0.3, seatLag = 0.03, trunkLag = -0.05;
    double Handle(double t) const { return A * (1 - std::cos(2 * std::numbers::pi * t / P)) / 2; }
    double Seat(double t) const { return B * (1 - std::cos(2 * std::numbers::pi * (t - seatLag) / P)) / 2; }
    double Trunk(double t) const { return C * (1 - std::cos(2 * std::numbers::pi * (t - trunkLag) / P)) / 2; }
};

TEST_F(Factors, SteadyStrokesGiveCatchFinishStyleAndRate)
{
    gRSFval1 = 0.5; // before the first stroke event; then 0.2 of the stroke length
    Open();
    const Steady s;
    std::vector<double> styles;
    for (int i = 0; i <= 50 * 9; ++i) {
        const double t = 0.5 + i * 0.02;
        const bool before = f.StyleNew;
        Feed(t, s.Handle(t), s.Seat(t), s.Trunk(t));
        if (f.StyleNew && !before) {
            styles.push_back(f.StyleFactor);
            // Taken at the first drive sample whose travel reaches the threshold.
            const double travel = s.Handle(t) - f.HandleAtCatch;
            EXPECT_GE(travel, f.ThresholdTravel);
            EXPECT_LT(s.Handle(t - 0.02) - f.HandleAtCatch, f.ThresholdTravel);
        }
    }
    // Finishes at 1, 3, 5, 7, 9: the first arms, four are counted.
    EXPECT_EQ(f.Strokes.Count, 4);
    EXPECT_NEAR(f.Strokes.Rate, 30, 0.1);
    EXPECT_NEAR(f.Strokes.MeanRate, 30, 0.1);
    EXPECT_NEAR(f.StrokeLength, 1.5, 0.005);
    EXPECT_NEAR(f.ThresholdTravel, 0.3, 0.001);
    // Catches at 2, 4, 6, 8; the one at 2 comes before any counted stroke.
    EXPECT_EQ(f.CatchCount, 3);
    EXPECT_NEAR(f.CatchFactor, 30, 2);
    EXPECT_NEAR(f.CatchAverage, 30, 2);
    EXPECT_EQ(f.Shown.CatchColour[0], kRed); // zone at rate 30: -34 to 6
    // Every finish pairs with its trunk reversal.
    EXPECT_EQ(f.FinishCount, 5);
    EXPECT_NEAR(f.FinishFactor, -50, 2);
    EXPECT_EQ(f.Shown.FFColour[0], kGreen); // zone at rate 30: -86 to -6
    EXPECT_NEAR(f.FinishBar.Low, -86, 0.1);
    // One style factor per drive (catches at 2, 4, 6, 8; the first drive from 0.5 has no seat catch).
    ASSERT_EQ(styles.size(), 4u);
    for (double v : styles) {
        EXPECT_GT(v, 0);
        EXPECT_LT(v, 100);
    }
    EXPECT_EQ(f.Shown.StrokeN, "004");
    EXPECT_EQ(f.Shown.StrokeLength, "1.50");
    EXPECT_EQ(f.Shown.SeatTravel, "0.45");
}

// Key mode 1 with the session's threshold where the handle is as a catch
// pair completes, or as the style factor's handle travel is reached: the
// stroke event crosses at that very sample, and what was found there is the
// stroke's all the same. Key mode 2 on the same rowing tells where those
// samples are and what they give.
TEST_F(Factors, AStrokeEventKeepsWhatItsOwnSampleFound)
{
    const Steady s;
    struct Found {
        std::vector<double> pairT, pairs, styleT, styles;
    };
    const auto row = [&s](int16_t mode, float threshold) {
        gKeyMode = mode;
        gSess.Main.Threshold = threshold;
        CatchFactors g;
        g.Open(200, 10, 200, 10, 200, 10);
        Found found;
        for (int i = 0; i <= 50 * 9; ++i) {
            const double t = 0.5 + i * 0.02;
            mComFast::gRawRow[0] = t;
            mComFast::gRawRow[1] = s.Handle(t);
            mComFast::gRawRow[6] = s.Seat(t);
            mComFast::gRawRow[7] = s.Trunk(t);
            const int32_t catches = g.CatchCount;
            g.CheckFactors();
            if (g.CatchCount != catches) {
                found.pairT.push_back(t);
                found.pairs.push_back(g.CatchFactor);
            }
            if (g.StyleNew) {
                found.styleT.push_back(t);
                found.styles.push_back(g.StyleFactor);
                g.StyleNew = false; // shown, as the panel's drawing does
            }
        }
        return found;
    };
    // Catches at 2, 4, 6 and 8 s: the first pair comes before any counted stroke.
    const Found byCatch = row(2, 0);
    ASSERT_EQ(byCatch.pairT.size(), 3u);
    ASSERT_EQ(byCatch.styleT.size(), 4u);
    const auto crossingAt = [&s](double t) { return float((s.Handle(t - 0.02) + s.Handle(t)) / 2); };

    const Found atPair = row(1, crossingAt(byCatch.pairT.back()));
    EXPECT_EQ(atPair.pairT, byCatch.pairT);
    EXPECT_EQ(atPair.pairs, byCatch.pairs);

    const Found atStyle = row(1, crossingAt(byCatch.styleT.back()));
    EXPECT_EQ(atStyle.styleT, byCatch.styleT);
    EXPECT_EQ(atStyle.styles, byCatch.styles);
}

TEST_F(Factors, KeyModeChoosesTheStrokeEvent)
{
    const Steady s;
    struct Case {
        int16_t mode;
        std::vector<double> eventTimes;
    };
    // Mode 2: handle catches; mode 3: handle finishes; mode 0 and 1: crossings of 0.75 m.
    const Case cases[] = {{2, {2, 4}}, {3, {1, 3, 5}}, {0, {1.5, 3.5}}, {1, {0.5, 2.5, 4.5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        gKeyMode = c.mode;
        gSess.Main.Threshold = 0.75f;
        CatchFactors g;
        g.Open(200, 10, 200, 10, 200, 10);
        std::vector<double> events;
        for (int i = 0; i <= 50 * 5; ++i) {
            const double t = 0.2 + i * 0.02;
            mComFast::gRawRow[0] = t;
            mComFast::gRawRow[1] = s.Handle(t);
            mComFast::gRawRow[6] = s.Seat(t);
            mComFast::gRawRow[7] = s.Trunk(t);
            g.CheckFactors();
            if (g.NewStroke)
                events.push_back(t);
        }
        ASSERT_EQ(events.size(), c.eventTimes.size());
        for (size_t k = 0; k < events.size(); ++k)
            EXPECT_NEAR(events[k], c.eventTimes[k], 0.07) << k;
    }
}

// The example recording (seat and trunk in tenths of a millimetre, at 25
// samples a second) through the catch-training panel's measuring with its defaults:
// every counted stroke shows the seat travel and stroke length it was rowed
// with, and the factors land where the example puts them.
TEST(CatchFactorsOfTheExample, EveryStrokeShowsWhatWasRowed)
{
    LivePanel::UseExampleSession();
    using namespace mTargets;
    gSeatChan = 6, gTrunkChan = 7, gRSFmode = 0, gRSFval0 = 0.2, gRSFval1 = 0.3;
    gCFLow = -40, gCFHigh = 0, gCFmarg = 2, gCFslope = 0.6;
    gRSFLow = 80, gRSFHigh = 100, gRSFmarg = 2;
    gFFLow = -80, gFFHigh = 0, gFFmarg = 2, gFFslope = -0.6;
    CatchFactors f;
    f.Open(200, 10, 200, 10, 200, 10);
    int strokes = 0, catches = 0, styles = 0;
    LivePanel::PlayPackets(ExampleRecording::RawLog(ExampleRecording::kStrokes), [&] {
        const int catchesBefore = f.CatchCount;
        f.CheckFactors();
        // Every catch the seat gives lies on the seat's travel.
        EXPECT_GT(f.SeatAtCatch, -0.01);
        EXPECT_LT(f.SeatAtCatch, 0.61);
        if (f.CatchCount > catchesBefore) {
            ++catches;
            EXPECT_GT(f.CatchFactor, -45);
            EXPECT_LT(f.CatchFactor, -10);
        }
        if (f.StyleNew) {
            ++styles;
            EXPECT_GT(f.StyleFactor, 85);
            EXPECT_LT(f.StyleFactor, 100);
        }
        if (!f.NewStroke || f.Strokes.Count == strokes)
            return;
        strokes = f.Strokes.Count;
        EXPECT_NEAR(NumText::Val(f.Shown.SeatTravel), 0.6, 0.011) << strokes;
        EXPECT_NEAR(NumText::Val(f.Shown.StrokeLength), 1.46, 0.011) << strokes;
        EXPECT_GT(f.FinishFactor, -60);
        EXPECT_LT(f.FinishFactor, -10);
    });
    EXPECT_EQ(strokes, ExampleRecording::kStrokes - 2);
    EXPECT_GE(catches, 37);
    EXPECT_GE(styles, 37);
}

} // namespace
