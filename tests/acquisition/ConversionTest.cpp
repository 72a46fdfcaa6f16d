// Channel conversion: every approximation mode, the previous-value cell of the
// two-branch mode, and the reference-table slot held in Threshold.
#include "acquisition/mRefTable.h"
#include "acquisition/mZQR.h"
#include "core/mGlobData.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Up curve 2r^2 + 3r + 1, down curve r^2 - r - 4: far enough apart that every branch shows.
ChannelRec channel(int16_t mode)
{
    ChannelRec c;
    c.ProcMode = mode;
    c.Q0 = -1;
    c.Q1 = 2;
    c.Q2 = 1000; // never read: the square modes take their terms from Qup/Qdn
    c.Qup0 = 1;
    c.Qup1 = 3;
    c.Qup2 = 2;
    c.Qdn0 = -4;
    c.Qdn1 = -1;
    c.Qdn2 = 1;
    return c;
}

double up(double r) { return 2 * r * r + 3 * r + 1; }
double down(double r) { return r * r - r - 4; }

RefTableRec table(std::vector<double> xs, std::vector<double> ys)
{
    RefTableRec t;
    t.N = int16_t(xs.size() - 1);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        t.X[i] = xs[i];
        t.Y[i] = ys[i];
    }
    t.Loaded = true;
    return t;
}

class Conversion : public ::testing::Test {
protected:
    // Row 1 is the channel under test.
    void use(const ChannelRec& c) { gSess.Calibr = {ChannelRec{}, c}; }
};

struct Case {
    const char* name;
    int16_t mode;
    double raw;
    double previous;
    double expected;
    double previousAfter;
};

TEST_F(Conversion, EachModeConvertsAndOnlyTheTwoBranchModeMovesThePreviousValue)
{
    const Case cases[] = {
        {"linear", 0, 10, 0, 19, 0},
        {"linear ignores previous", 0, 10, 50, 19, 50},
        {"absolute of a negative line", 3, -10, 0, 21, 0},
        {"absolute of a positive line", 3, 10, 7, 19, 7},
        {"square one line takes the up curve", 1, 5, 9, up(5), 9},
        {"square one line, negative raw", 1, -5, 0, up(-5), 0},
        {"two lines rising: up curve", 2, 5, 0, up(5), 5},
        {"two lines falling: down curve", 2, -5, 0, down(-5), -5},
        {"two lines level: mean", 2, 0, 0, (up(0) + down(0)) / 2, 0},
        {"two lines against a previous value", 2, 3, 4, down(3), 3},
        {"unknown mode 7 is linear", 7, 10, 0, 19, 0},
        {"negative mode is linear", -1, 10, 0, 19, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use(channel(c.mode));
        double previous = c.previous;
        EXPECT_DOUBLE_EQ(mZQR::ConvertChannel(1, c.raw, previous), c.expected);
        EXPECT_DOUBLE_EQ(previous, c.previousAfter);
    }
}

TEST_F(Conversion, OneCellAcrossCallsFollowsTheDirectionOfTheRawValue)
{
    use(channel(2));
    double cell = 0;
    EXPECT_DOUBLE_EQ(mZQR::ConvertChannel(1, 4, cell), up(4));
    EXPECT_DOUBLE_EQ(mZQR::ConvertChannel(1, 4, cell), (up(4) + down(4)) / 2);
    EXPECT_DOUBLE_EQ(mZQR::ConvertChannel(1, 3, cell), down(3));
    EXPECT_DOUBLE_EQ(cell, 3);

    // The live callers' form: a fresh 0 every time, so the sign picks the branch.
    EXPECT_DOUBLE_EQ(mZQR::ConvertChannel(1, 4), up(4));
    EXPECT_DOUBLE_EQ(mZQR::ConvertChannel(1, 4), up(4));
    EXPECT_DOUBLE_EQ(mZQR::ConvertChannel(1, -4), down(-4));
}

TEST_F(Conversion, ReferenceTableModeReadsTheSlotRoundedFromThreshold)
{
    gRefTable = {RefTableRec{}, table({0, 10}, {0, 1}), table({0, 10, 20}, {0, 100, 300}),
                 table({0, 10}, {0, -1})};
    gRefTableCnt = 3;
    ChannelRec c = channel(4);

    struct Slot {
        double threshold;
        double raw;
        double expected;
    };
    const Slot rows[] = {
        {2.0, 15, 200},  // table 2
        {2.0, 20, 300},  // its upper end
        {1.0, 5, 0.5},   // table 1
        {2.5, 5, 50},    // halves round to even: 2
        {3.5, 5, 0},     // 4: no such slot
        {0.0, 5, 0},     // slot 0 is the empty table
        {9.0, 5, 0},     // no such slot
        {-1.0, 5, 0},
    };
    for (const Slot& s : rows) {
        SCOPED_TRACE(std::to_string(s.threshold));
        c.Threshold = s.threshold;
        use(c);
        double previous = 123;
        EXPECT_DOUBLE_EQ(mZQR::ConvertChannel(1, s.raw, previous), s.expected);
        EXPECT_DOUBLE_EQ(previous, 123);
    }
}

TEST_F(Conversion, NoClampingToTheChannelLimits)
{
    ChannelRec c = channel(0);
    c.Min = 0;
    c.Max = 5;
    use(c);
    double previous = 0;
    EXPECT_DOUBLE_EQ(mZQR::ConvertChannel(1, 100, previous), 199);
    EXPECT_DOUBLE_EQ(mZQR::ConvertChannel(1, -100, previous), -201);
}

TEST_F(Conversion, AChannelOutsideTheTableGivesZero)
{
    use(channel(0));
    double previous = 0;
    EXPECT_EQ(mZQR::ConvertChannel(2, 10, previous), 0);
    EXPECT_EQ(mZQR::ConvertChannel(-1, 10, previous), 0);
    gSess.Calibr.clear();
    EXPECT_EQ(mZQR::ConvertChannel(1, 10, previous), 0);
}

} // namespace
