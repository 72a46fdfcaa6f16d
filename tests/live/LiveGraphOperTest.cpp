// Operations and per-stroke functions of the live graph, driven through its
// per-sample entry with raw values in the current sample.
#include "live/LiveGraphFixture.h"

#include "acquisition/mComFast.h"
#include "core/mGlobData.h"
#include "core/mProcFuncs.h"
#include "live/cData01real.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace LiveGraph;

namespace {

// Channels: X the x value; F scaled 2 * raw + 1; G, H, K, M one to one.
void StandardChannels()
{
    SetChannels({Chan(1, "X"), Chan(2, "F", 2, 1), Chan(3, "G"), Chan(4, "H"), Chan(5, "K"), Chan(6, "M")});
}

struct Sample {
    double t, f, g, h, k, m;
};

struct OperCase {
    const char* name;
    int16_t oper;
    const char* args;
    double dt;
    std::vector<Sample> samples;
    std::vector<double> expect; // result after each sample
};

} // namespace

TEST(LiveGraphOper, OperationsTable)
{
    const std::vector<OperCase> cases = {
        // 0 with one operand plots it (converted); 0 and 1 with more operands add them.
        {"0 plots the converted operand", 0, "X,F", 0.02, {{0, 3, 0, 0, 0, 0}, {0, -1, 0, 0, 0, 0}}, {7, -1}},
        {"0 with two operands adds", 0, "X,F,G", 0.02, {{0, 1, 4, 0, 0, 0}}, {7}},
        {"1 adds", 1, "X,F,G,H", 0.02, {{0, 1, 4, -2, 0, 0}}, {5}},
        {"1 with no operand gives 0", 1, "X", 0.02, {{0, 1, 4, 0, 0, 0}}, {0}},
        {"2 subtracts", 2, "X,F,G", 0.02, {{0, 1, 4, 0, 0, 0}}, {-1}},
        {"3 multiplies", 3, "X,F,G", 0.02, {{0, 1, 4, 0, 0, 0}}, {12}},
        {"4 averages", 4, "X,F,G", 0.02, {{0, 1, 4, 0, 0, 0}}, {3.5}},
        {"4 with one operand counts the other as 0", 4, "X,G", 0.02, {{0, 0, 4, 0, 0, 0}}, {2}},
        // 5: second difference (x - 2 p1 + p2) / dt^2 against a history starting at zeros, dt the
        // time between the samples (their time stamps are dt apart in these cases).
        {"5 on a constant is 0 from the third sample", 5, "X,G", 0.1,
         {{0, 0, 2, 0, 0, 0}, {0, 0, 2, 0, 0, 0}, {0, 0, 2, 0, 0, 0}, {0, 0, 2, 0, 0, 0}}, {200, -200, 0, 0}},
        {"5 on a ramp is 0", 5, "X,G", 0.5,
         {{0, 0, 0, 0, 0, 0}, {0, 0, 3, 0, 0, 0}, {0, 0, 6, 0, 0, 0}, {0, 0, 9, 0, 0, 0}}, {0, 12, 0, 0}},
        {"5 on k^2 is 2 / dt^2", 5, "X,G", 0.5,
         {{0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0}, {0, 0, 4, 0, 0, 0}, {0, 0, 9, 0, 0, 0}, {0, 0, 16, 0, 0, 0}},
         {0, 4, 8, 8, 8}},
        {"5 with no sample period is 0", 5, "X,G", 0, {{0, 0, 1, 0, 0, 0}, {0, 0, 5, 0, 0, 0}}, {0, 0}},
        // 6: central difference (x - p2) / (2 dt).
        {"6 on a ramp is r / dt", 6, "X,G", 0.5,
         {{0, 0, 0, 0, 0, 0}, {0, 0, 3, 0, 0, 0}, {0, 0, 6, 0, 0, 0}, {0, 0, 9, 0, 0, 0}}, {0, 3, 6, 6}},
        // 7: change of (operand 1 - operand 2) over the change of the unit's time.
        {"7 segment speed", 7, "X,G,H", 0.02,
         {{0.5, 0, 10, 4, 0, 0}, {1.0, 0, 13, 4, 0, 0}, {1.0, 0, 20, 4, 0, 0}, {1.25, 0, 20, 5, 0, 0}},
         {12, 6, 0, -4}},
        {"7 without argument 2 uses operand 1", 7, "X,G", 0.02, {{0.5, 0, 10, 4, 0, 0}, {1.0, 0, 13, 4, 0, 0}},
         {20, 6}},
        {"7 with argument 2 naming no channel uses operand 1", 7, "X,G,NOPE", 0.02,
         {{0.5, 0, 10, 4, 0, 0}, {1.0, 0, 13, 4, 0, 0}}, {20, 6}},
        // 8: segment speed times (operand 3 + operand 4).
        {"8 power", 8, "X,G,H,K,M", 0.02, {{0.5, 0, 10, 4, 2, 3}, {1.0, 0, 13, 4, 1, 1}}, {60, 12}},
    };

    for (const OperCase& c : cases) {
        SCOPED_TRACE(c.name);
        gSess = SessionRec{};
        mComFast::ClearRawRow();
        StandardChannels();
        // The session's period stands for the step until the graph has two samples.
        gSess.Main.SamplePeriod = c.dt;
        gDT = 0;
        cData01real g;
        Bind(g, Row(c.args, c.oper));
        ASSERT_EQ(c.samples.size(), c.expect.size());
        const bool differences = c.oper == 5 || c.oper == 6;
        for (std::size_t i = 0; i < c.samples.size(); ++i) {
            const Sample& s = c.samples[i];
            // What live reception or another window last left there is not the graph's step.
            gDTcur = 1000;
            Feed(g, differences ? 100 + c.dt * double(i) : s.t, {{2, s.f}, {3, s.g}, {4, s.h}, {5, s.k}, {6, s.m}});
            EXPECT_NEAR(g.cVals[0], c.expect[i], 1e-9) << "sample " << i;
        }
    }
}

TEST(LiveGraphOper, OtherOperationsKeepTheLastResult)
{
    StandardChannels();
    for (int16_t oper : {9, 10, 11, 13, 15, -1}) {
        SCOPED_TRACE(oper);
        cData01real g;
        Bind(g, Row("X,G", oper));
        g.cVals[0] = 5;
        Feed(g, 0.1, {{3, 42}});
        EXPECT_EQ(g.cVals[1], 42); // the operand was read
        EXPECT_EQ(g.cVals[0], 5);
    }
}

TEST(LiveGraphOper, SegmentSpeedIsZeroWithoutSampleTimes)
{
    // Recorded data carries no unit time: every time difference is 0.
    StandardChannels();
    SampleMatrix& fresh = gData.Fresh(6, 3);
    for (int s = 0; s <= 3; ++s) {
        fresh(0, s) = 0.1 * s;
        fresh(3, s) = 10.0 * s * s;
    }
    for (int16_t mode : {4, 8}) {
        SCOPED_TRACE(mode);
        cData01real g;
        Bind(g, Row("X,G", 7), mode);
        for (int s = 0; s <= 3; ++s) {
            mProcFuncs::gPlayRow = s;
            g.DrawData(0, 1, 2, false);
            EXPECT_EQ(g.cVals[1], 10.0 * s * s);
            EXPECT_EQ(g.cVals[0], 0);
        }
    }
}

TEST(LiveGraphOper, OperandsBeyondEntry16AreNotRead)
{
    // 18 arguments: x and 17 operands, every operand channel reading 1.
    QString args = QStringLiteral("X");
    SetChannels({Chan(1, "X")});
    for (int ch = 2; ch <= 18; ++ch) {
        gSess.Calibr.push_back(Chan(ch, QStringLiteral("C%1").arg(ch).toStdString().c_str()));
        args += QStringLiteral(",C%1").arg(ch);
        mComFast::gRawRow[std::size_t(ch)] = 1;
    }
    cData01real g;
    ViewRec row = Row("", 1);
    row.Arguments = args;
    Bind(g, row);
    ASSERT_EQ(g.cNArgs, 17);
    g.DrawData(0, 1, 2, false);
    EXPECT_EQ(g.cVals[0], 16);
}

// ---------------------------------------------------------------- per-stroke functions

namespace {

// Result = G + H with H fixed at 1; x from X; operand 1 is G.
void FeedFunctionSamples(cData01real& g)
{
    // t, X, G: x is smallest at 0.3, operand 1 at 0.2.
    const double rows[][3] = {{0.1, 5, 3}, {0.2, 6, -4}, {0.3, 2, 10}, {0.4, 4, 1}};
    for (const auto& r : rows)
        Feed(g, r[0], {{1, r[1]}, {3, r[2]}, {4, 1}});
}

} // namespace

TEST(LiveGraphFuncs, KeywordsTable)
{
    StandardChannels();
    cData01real g;
    Bind(g, Row("X,G,H", 1, 0, "MinY,MaxY,MinX,MaxX,DelX,DelY,MinA,MaxA,DelA,As,Catch, MaxY,maxy,Mod"));
    ASSERT_TRUE(g.cHasFuncs);
    ASSERT_EQ(g.cNFuncs, 13);
    EXPECT_FALSE(g.cIsModel); // "Mod" counts only as the first entry
    g.ResetFuncs();
    FeedFunctionSamples(g);
    g.cFuncVals[11] = 7; // " MaxY" matches nothing and keeps what it held
    g.SetFuncs();

    const struct {
        int i;
        double v;
    } expect[] = {{0, -3},  {1, 11}, {2, 2},   {3, 6},  {4, 4},  {5, 14},  {6, -4},
                  {7, 10},  {8, 14}, {9, 4},   {10, -0.1}, {11, 7}, {12, 0}, {13, 0}};
    for (const auto& e : expect)
        EXPECT_NEAR(g.cFuncVals[std::size_t(e.i)], e.v, 1e-12) << g.cFuncs[e.i].toStdString();
    // Operand 1 reached its minimum before the x value did: the catch is negative.
    EXPECT_LT(g.cFuncVals[10], 0);
}

TEST(LiveGraphFuncs, ExtremesStartAtZeroUntilTheFirstReset)
{
    StandardChannels();
    cData01real g;
    Bind(g, Row("X,G,H", 1, 0, "MinX,MinA"));
    FeedFunctionSamples(g); // every x above 0, operand 1 down to -4
    g.SetFuncs();
    EXPECT_EQ(g.cFuncVals[0], 0); // a minimum that stays above 0 in the first stroke shows as 0
    EXPECT_EQ(g.cFuncVals[1], -4);

    g.ResetFuncs();
    FeedFunctionSamples(g);
    g.ResetFuncs();
    EXPECT_EQ(g.cMinX, 2147483647.0);
    EXPECT_EQ(g.cMinY, 2147483647.0);
    EXPECT_EQ(g.cMinA, 2147483647.0);
    EXPECT_EQ(g.cMaxX, -2147483647.0);
    EXPECT_EQ(g.cMaxY, -2147483647.0);
    EXPECT_EQ(g.cMaxA, -2147483647.0);
    EXPECT_DOUBLE_EQ(g.cTMinX, 0.3); // the times of the minima are not reset
    EXPECT_DOUBLE_EQ(g.cTMinA, 0.2);
}

TEST(LiveGraphFuncs, StrokesResetTheExtremesOnlyWhileValuesAreShown)
{
    StandardChannels();
    for (bool values : {true, false}) {
        SCOPED_TRACE(values);
        gIsValue = values;
        cData01real g;
        Bind(g, Row("X,G,H", 1, 0, "MaxY"));
        FeedFunctionSamples(g);
        Feed(g, 0.5, {{3, 0}}, true);
        if (values) {
            EXPECT_EQ(g.cFuncVals[0], 11); // taken at the stroke, then reset
            EXPECT_EQ(g.cMaxY, -2147483647.0);
        } else {
            EXPECT_EQ(g.cFuncVals[0], 0); // never taken
            EXPECT_EQ(g.cMaxY, 11);       // and the extremes run on across the stroke
        }
    }
}

TEST(LiveGraphFuncs, ResultThatIsNotANumberBecomesTheMinimum)
{
    StandardChannels();
    cData01real g;
    Bind(g, Row("X,G", 9, 0, "MinY,MaxY"));
    g.ResetFuncs();
    g.cVals[0] = std::numeric_limits<double>::quiet_NaN();
    g.CheckFunc();
    EXPECT_TRUE(std::isnan(g.cMinY));
    EXPECT_EQ(g.cMaxY, -2147483647.0);
    // The next number replaces it.
    g.cVals[0] = 3;
    g.CheckFunc();
    EXPECT_EQ(g.cMinY, 3);
}

TEST(LiveGraphFuncs, RowsWithoutFunctionsKeepNoExtremes)
{
    StandardChannels();
    gIsValue = true;
    cData01real g;
    Bind(g, Row("X,G,H", 1));
    EXPECT_FALSE(g.cHasFuncs);
    FeedFunctionSamples(g);
    Feed(g, 0.5, {{3, 0}}, true);
    g.ResetFuncs();
    g.SetFuncs();
    EXPECT_EQ(g.cMaxY, 0);
    EXPECT_EQ(g.cMinX, 0);
    EXPECT_TRUE(g.cFuncVals.empty());
}
