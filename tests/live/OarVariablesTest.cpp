#include "acquisition/mComFast.h"
#include "core/mGlobData.h"
#include "live/cOarVars.h"
#include "live/mTargets.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

ChannelRec channel(const char* paramID, int16_t seat, int16_t side, double q0 = 0, double q1 = 1)
{
    ChannelRec c;
    c.ParamID = QLatin1String(paramID);
    c.Seat = seat;
    c.Side = side;
    c.Q0 = q0;
    c.Q1 = q1;
    return c;
}

BoatRec boat(int16_t seat, int16_t side, float inboard, float length, float blade = 0)
{
    BoatRec b;
    b.Seat = seat;
    b.Side = side;
    b.OarInboard = inboard;
    b.OarLength = length;
    b.BladeLength = blade;
    return b;
}

// Seat 1 with a handle-force oar: angle on sample entry 1, force on entry 2, both in units already.
void handleOarSession(float inboard = 1.0f)
{
    gSess.Calibr = {ChannelRec{}, channel("A1", 1, 0), channel("H1", 1, 0)};
    gSess.Boat = {BoatRec{}, boat(1, 0, inboard, 3.0f)};
}

void feed(cOarVars& oar, double t, double angle, double force)
{
    mComFast::gRawRow[0] = t;
    mComFast::gRawRow[1] = angle;
    mComFast::gRawRow[2] = force;
    oar.CalcData();
}

void feedAngles(cOarVars& oar, const std::vector<double>& angles, double force = 10)
{
    double t = 0;
    for (double a : angles)
        feed(oar, t += 0.1, a, force);
}

// The angles after a first finish, which only starts the oar's strokes: a
// rise and a fall above the first angle, so that the angles then fall to it.
std::vector<double> afterFirstFinish(const std::vector<double>& angles)
{
    std::vector<double> all = {angles[0] + 20, angles[0] + 30, angles[0] + 10};
    all.insert(all.end(), angles.begin(), angles.end());
    return all;
}

class OarVariables : public ::testing::Test {};

// ---- Turning points ---------------------------------------------------------

struct TurnCase {
    const char* name;
    std::vector<double> angles;
    double catchA, finishA;
};

TEST_F(OarVariables, CatchAndFinishAreTheFirstSamplesAfterTheTurn)
{
    const TurnCase cases[] = {
        {"plain", {-50, -52, -51, 0, 30, 31, 29, 0}, -51, 29},
        {"flat samples are skipped", {-50, -52, -52, -52, -51, 0, 31, 31, 29}, -51, 29},
        {"single-step turns", {-40, -41, -39, 20, 19}, -39, 19},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        handleOarSession();
        cOarVars oar;
        oar.InitVars(1, 0);
        feedAngles(oar, afterFirstFinish(c.angles));
        EXPECT_EQ(oar.StrokeCnt, 1);
        EXPECT_DOUBLE_EQ(oar.CatchA, c.catchA);
        EXPECT_DOUBLE_EQ(oar.FinishA, c.finishA);
        EXPECT_DOUBLE_EQ(oar.TotalA, c.finishA - c.catchA);
        EXPECT_DOUBLE_EQ(oar.GetLastVal(0), c.catchA);
        EXPECT_DOUBLE_EQ(oar.GetLastVal(2), c.finishA - c.catchA);
    }
}

TEST_F(OarVariables, IsStrokeHoldsThroughRecoveryAndClearsOnNextDriveSample)
{
    handleOarSession();
    cOarVars oar;
    oar.InitVars(1, 0);
    // angle per sample, IsStroke after it; the first finish (at -40) only starts the oar's strokes
    const std::vector<std::pair<double, bool>> steps = {
        {-30, false}, {-20, false}, {-40, false}, {-50, false}, {-60, false}, {-40, false},
        {30, false},  {29, true},   {0, true},    {0, true},    {-60, true},  {-50, false},
    };
    double t = 0;
    for (const auto& [a, expected] : steps) {
        feed(oar, t += 0.1, a, 10);
        EXPECT_EQ(oar.IsStroke, expected) << "after angle " << a << " at t " << t;
    }
    EXPECT_EQ(oar.StrokeCnt, 1);
}

// ---- Stroke values ----------------------------------------------------------

TEST_F(OarVariables, TwoStrokesOfSixtyJoulesOverTwoSecondCyclesGiveThirtyWatts)
{
    // Constant 10 N over 90 degrees of handle arc: Inboard chosen so each drive does 60 J.
    handleOarSession(float(60.0 / (10 * 90 * 0.017453293)));
    cOarVars oar;
    oar.InitVars(1, 0);
    // Finishes at 2, 4 and 6 s of the unit's clock: the first only starts the
    // oar's strokes (no cycle runs from the clock's zero), each later one ends a 2 s cycle.
    for (int s = 0; s < 3; ++s) {
        const double t0 = 2.0 * s;
        feed(oar, t0 + 0.05, -20, 10);
        feed(oar, t0 + 0.1, -60, 10);
        for (int k = 0; k < 10; ++k)
            feed(oar, t0 + 0.2 + 0.1 * k, -51 + 9 * k, 10); // catch at -51, up to 30
        feed(oar, t0 + 2.0, 29, 10);                         // finish
        if (s == 0) {
            EXPECT_FALSE(oar.IsStroke);
            EXPECT_EQ(oar.StrokeCnt, 0);
            EXPECT_EQ(oar.GetAverVal(6), 0);
            continue;
        }
        ASSERT_TRUE(oar.IsStroke);
        EXPECT_NEAR(oar.WpS, 60, 1e-4);
        EXPECT_NEAR(oar.Tcycle, 2.0, 1e-12);
        EXPECT_NEAR(oar.Tdrive, 1.8, 1e-12);
        EXPECT_NEAR(oar.Power, 30, 1e-4);
        EXPECT_DOUBLE_EQ(oar.AverF, 10);
        EXPECT_DOUBLE_EQ(oar.MaxF, 10);
    }
    EXPECT_EQ(oar.StrokeCnt, 2);
    EXPECT_NEAR(oar.GetLastVal(6), 30, 1e-4);
    EXPECT_NEAR(oar.GetAverVal(6), 30, 1e-4);
    EXPECT_NEAR(oar.GetAverVal(5), 60, 1e-4);
    EXPECT_DOUBLE_EQ(oar.GetAverVal(1), 29);
}

// A drop-out of the link between the second and third strokes: the unit's
// clock jumps 10 s on. No stroke is counted across the gap (the finish after
// it only starts the oar's strokes again, as its first did), and the values
// and averages go on. (The stroke across the gap was counted with a cycle of
// 12 s and a power of 5 W, and the average power fell to 23.75 W.)
TEST_F(OarVariables, NoStrokeIsCountedAcrossAGapInTheUnitsClock)
{
    handleOarSession(float(60.0 / (10 * 90 * 0.017453293)));
    cOarVars oar;
    oar.InitVars(1, 0);
    for (int s = 0; s < 5; ++s) {
        const double t0 = 2.0 * s + (s >= 2 ? 10 : 0);
        feed(oar, t0 + 0.05, -20, 10);
        feed(oar, t0 + 0.1, -60, 10);
        for (int k = 0; k < 10; ++k)
            feed(oar, t0 + 0.2 + 0.1 * k, -51 + 9 * k, 10);
        feed(oar, t0 + 2.0, 29, 10);
        EXPECT_EQ(oar.IsStroke, s != 0 && s != 2) << s;
        if (oar.IsStroke)
            EXPECT_NEAR(oar.Tcycle, 2.0, 1e-12) << s;
    }
    EXPECT_EQ(oar.StrokeCnt, 3);
    EXPECT_NEAR(oar.GetAverVal(6), 30, 1e-4);
    EXPECT_NEAR(oar.GetAverVal(5), 60, 1e-4);
}

TEST_F(OarVariables, AveragesRunOverCountedStrokesAndForceIsIntegratedOverTheArc)
{
    handleOarSession(float(1 / 0.017453293)); // one metre of arc per degree
    cOarVars oar;
    oar.InitVars(1, 0);
    // A first finish, which only starts the oar's strokes.
    feed(oar, 0.01, 1, 10);
    feed(oar, 0.02, 2, 10);
    feed(oar, 0.03, 0.5, 10);
    ASSERT_EQ(oar.StrokeCnt, 0);
    // Stroke 1: forces 10 then 30 over two 1-degree steps from a recovery at 10.
    feed(oar, 0.1, 0, 10);
    feed(oar, 0.2, -1, 10);
    feed(oar, 0.3, 0, 10);  // catch, work (10 + 10) / 2
    feed(oar, 0.4, 1, 30);  // work (10 + 30) / 2
    feed(oar, 0.5, 0, 10);  // finish
    EXPECT_NEAR(oar.WpS, 30, 1e-5);
    EXPECT_DOUBLE_EQ(oar.AverF, 20);
    EXPECT_DOUBLE_EQ(oar.MaxF, 30);
    // Stroke 2: one step at 50.
    feed(oar, 0.6, -1, 10);
    feed(oar, 0.7, 0, 50); // catch, work (10 + 50) / 2
    feed(oar, 0.8, -1, 10);
    EXPECT_EQ(oar.StrokeCnt, 2);
    EXPECT_NEAR(oar.GetLastVal(5), 30, 1e-5);
    EXPECT_DOUBLE_EQ(oar.GetLastVal(3), 50);
    EXPECT_DOUBLE_EQ(oar.GetAverVal(3), 35);
    EXPECT_DOUBLE_EQ(oar.GetAverVal(4), 40);
    EXPECT_DOUBLE_EQ(oar.GetAverVal(0), 0);
    EXPECT_DOUBLE_EQ(oar.GetAverVal(1), -0.5); // finishes at 0 and -1
}

// ---- Re-zeroing -------------------------------------------------------------

TEST_F(OarVariables, RecoveryAveragingFourRaisesForceQ0BySixAtTheNextCatch)
{
    struct Case {
        int16_t doReZero;
        double sessionQ0;
    };
    for (const Case c : {Case{0, 1.5}, Case{1, 7.5}}) {
        SCOPED_TRACE(c.doReZero);
        gSess.Calibr = {ChannelRec{}, channel("A1", 1, 0), channel("H1", 1, 0, 1.5, 1)};
        gSess.Boat = {BoatRec{}, boat(1, 0, 1.0f, 3.0f)};
        gDoReZero = c.doReZero;
        cOarVars oar;
        oar.InitVars(1, 0);
        // Raw 2.5 and 2.5 + 1.5 offset: recovery forces 2, 6, 4 (mean 4).
        feed(oar, 0.1, 10, 20);
        feed(oar, 0.2, 20, 20);
        feed(oar, 0.3, 10, 0.5);
        feed(oar, 0.4, 5, 4.5);
        feed(oar, 0.5, 0, 2.5);
        EXPECT_DOUBLE_EQ(oar.ForceQ0, 1.5);
        feed(oar, 0.6, 5, 20); // catch
        EXPECT_DOUBLE_EQ(oar.ForceQ0, 7.5);
        feed(oar, 0.7, 6, 20);
        EXPECT_DOUBLE_EQ(oar.mForce, 20 + 7.5);
        EXPECT_DOUBLE_EQ(gSess.Calibr[2].Q0, c.sessionQ0);
    }
}

TEST_F(OarVariables, RecoveryLongerThanSixteenBitCountStillCorrectsByItsMean)
{
    handleOarSession();
    cOarVars oar;
    oar.InitVars(1, 0);
    feed(oar, 0, 10, 4);
    feed(oar, 0, 20, 4);
    double a = 20;
    for (int i = 0; i < 40000; ++i)
        feed(oar, 0, a -= 0.001, 4);
    feed(oar, 0, a + 1, 4); // catch
    EXPECT_DOUBLE_EQ(oar.ForceQ0, 6);
}

// ---- Levers and channels ----------------------------------------------------

TEST_F(OarVariables, LeversAreShortenedBySideOfTheBoatRow)
{
    struct Case {
        int16_t side;
        float inboard, length, blade;
        double expInboard, expOarLen;
    } const cases[] = {
        {0, 0.85f, 2.0f, 0.5f, 0.85, 2.0},        // other sides keep the table's lengths
        {1, 1.16f, 3.75f, 0.5f, 1.03, 3.35},      // sweep
        {2, 1.16f, 3.75f, 0.5f, 1.03, 3.35},
        {3, 0.88f, 2.88f, 0.46f, 0.84, 2.59},     // scull
        {4, 0.88f, 2.88f, 0.46f, 0.84, 2.59},
        {5, 0.88f, 2.88f, 0.46f, 0.88, 2.88},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        gSess.Boat = {BoatRec{}, boat(2, 1, 9, 9), boat(1, c.side, c.inboard, c.length, c.blade)};
        gSess.Calibr = {ChannelRec{}, channel("G1", 1, 0)};
        cOarVars oar;
        oar.InitVars(1, 0);
        EXPECT_NEAR(oar.Inboard, c.expInboard, 1e-6);
        EXPECT_NEAR(oar.OarLen, c.expOarLen, 1e-6);
        EXPECT_NEAR(oar.mArcPerDeg, oar.Inboard * 0.017453293, 1e-12);
        EXPECT_DOUBLE_EQ(oar.mForceFactor, oar.OarLen / (oar.OarLen - oar.Inboard));
    }
}

TEST_F(OarVariables, GateForceIsConvertedToHandleForce)
{
    gSess.Boat = {BoatRec{}, boat(1, 0, 0.85f, 2.0f)};
    gSess.Calibr = {ChannelRec{}, channel("A1", 1, 0), channel("G1", 1, 0, 5, 2)};
    cOarVars oar;
    oar.InitVars(1, 0);
    EXPECT_NEAR(oar.mForceFactor, 2.0 / 1.15, 1e-6);
    feed(oar, 0.1, 0, 100);
    EXPECT_NEAR(oar.mForce, (100 * 2 + 5) * 2.0 / 1.15, 1e-4);
}

TEST_F(OarVariables, ChannelsAreChosenBySeatAndSideLastFittingRowWins)
{
    // Seat 2 of a sculling boat; seat 1's channels must never be taken.
    const std::vector<ChannelRec> table = {
        ChannelRec{},
        channel("A2p", 2, 3, 1, 2),  // 1
        channel("A2s", 2, 4, 3, 4),  // 2
        channel("G2p", 2, 3, 5, 6),  // 3
        channel("H2s", 2, 4, 7, 8),  // 4
        channel("A1", 1, 4),         // 5
        channel("X2", 2, 4),         // 6 neither angle nor force
    };
    struct Case {
        int16_t side;
        int16_t angleCh, forceCh, cSide;
        double angleQ1, forceQ0, forceFactor;
    } const cases[] = {
        {0, 2, 4, 4, 4, 7, 1},
        {2, 2, 4, 4, 4, 7, 1},
        {3, 1, 3, 3, 2, 5, 4.0 / 3.0},
        {4, 2, 4, 4, 4, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        gSess.Calibr = table;
        gSess.Boat = {BoatRec{}, boat(2, 0, 1.0f, 4.0f)};
        cOarVars oar;
        oar.InitVars(2, c.side);
        EXPECT_EQ(oar.cSeat, 2);
        EXPECT_EQ(oar.AngleCh, c.angleCh);
        EXPECT_EQ(oar.ForceCh, c.forceCh);
        EXPECT_EQ(oar.cSide, c.cSide);
        EXPECT_DOUBLE_EQ(oar.AngleQ1, c.angleQ1);
        EXPECT_DOUBLE_EQ(oar.ForceQ0, c.forceQ0);
        EXPECT_NEAR(oar.mForceFactor, c.forceFactor, 1e-12);
    }
}

TEST_F(OarVariables, InitVarsClearsValuesAndCount)
{
    handleOarSession();
    cOarVars oar;
    oar.InitVars(1, 0);
    feedAngles(oar, afterFirstFinish({0, -1, 0, 5, 4}));
    ASSERT_EQ(oar.StrokeCnt, 1);
    ASSERT_NE(oar.GetAverVal(1), 0);
    oar.InitVars(1, 0);
    EXPECT_EQ(oar.StrokeCnt, 0);
    for (int16_t i = 0; i <= 7; ++i) {
        EXPECT_EQ(oar.GetLastVal(i), 0);
        EXPECT_EQ(oar.GetAverVal(i), 0);
    }
}

// ---- Faults -----------------------------------------------------------------

TEST_F(OarVariables, IndexOutsideTheListsGivesZero)
{
    handleOarSession();
    cOarVars oar;
    oar.InitVars(1, 0);
    feedAngles(oar, {0, -1, 0, 1, 0});
    for (int16_t i : {int16_t(-1), int16_t(7), int16_t(8), int16_t(32767), int16_t(-32768)}) {
        EXPECT_EQ(oar.GetLastVal(i), 0) << i;
        EXPECT_EQ(oar.GetAverVal(i), 0) << i;
    }
}

TEST_F(OarVariables, OarWithoutUsableForceLeavesTheCalibrationAlone)
{
    struct Case {
        const char* name;
        std::vector<ChannelRec> calibr;
        std::vector<BoatRec> boats;
        std::size_t forceRow; // row whose Q0 must keep its value (0: the unused first row)
        double q0;
    };
    const Case cases[] = {
        {"angle only", {ChannelRec{}, channel("A1", 1, 0)}, {BoatRec{}, boat(1, 0, 1, 3)}, 0, 0},
        // Gate force with no boat row: the lever rule has no outboard.
        {"gate force without levers", {ChannelRec{}, channel("A1", 1, 0), channel("G1", 1, 0, 2, 1)}, {}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gSess.Calibr = c.calibr;
        gSess.Boat = c.boats;
        gDoReZero = 1;
        cOarVars oar;
        oar.InitVars(1, 0);
        for (int s = 0; s < 3; ++s)
            feedAngles(oar, {10, 20, 30, 20, 10, 0, 10});
        EXPECT_EQ(oar.StrokeCnt, 2); // three finishes, the first only starting the strokes
        EXPECT_EQ(oar.mForce, 0);
        EXPECT_FALSE(std::isnan(oar.AverF));
        EXPECT_DOUBLE_EQ(oar.ForceQ0, c.q0);
        EXPECT_DOUBLE_EQ(gSess.Calibr[c.forceRow].Q0, c.q0);
    }
}

TEST_F(OarVariables, SeatWithoutChannelsCountsNoStrokes)
{
    gSess.Calibr = {ChannelRec{}, channel("A2", 2, 0), channel("H2", 2, 0)};
    cOarVars oar;
    oar.InitVars(1, 0);
    EXPECT_EQ(oar.AngleCh, 0);
    EXPECT_EQ(oar.ForceCh, 0);
    feedAngles(oar, {10, 20, 30, 20, 10, 0, 10, 20, 10});
    EXPECT_EQ(oar.StrokeCnt, 0);
    EXPECT_FALSE(oar.IsStroke);
}

TEST_F(OarVariables, ChannelRowBeyondTheSampleReadsZero)
{
    std::vector<ChannelRec> calibr(mComFast::kRawRowLast + 3);
    calibr.back() = channel("A1", 1, 0, 5, 1);
    gSess.Calibr = calibr;
    gSess.Boat = {BoatRec{}, boat(1, 0, 1, 3)};
    cOarVars oar;
    oar.InitVars(1, 0);
    ASSERT_EQ(oar.AngleCh, mComFast::kRawRowLast + 2);
    feedAngles(oar, {10, 20, 30});
    EXPECT_DOUBLE_EQ(oar.mAngle, 5);
}

} // namespace
