/*
 * Tests the mProcFuncs helpers: ShiftAppend and the two Split functions, which work on caller
 * arrays; SeekTimeRow, which searches the shared sample matrix gData; and CubicFitValue and
 * ArrayMinMax, which are checked against closed forms and edge inputs. SeekTimeRow moves the
 * shared row index mProcFuncs::gPlayRow to the row that fits a time in channel 0, starting from
 * its current value. Each SeekTimeRowTest case therefore first builds a fresh matrix with
 * gData.Fresh.
 */
#include "core/mGlobData.h"
#include "core/mProcFuncs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ShiftAppend drops the value at index 1, moves the rest down one place and puts the new value
// last. Index 0 is left out of the window unless it is the only element, and an empty vector stays
// empty.
TEST(ShiftAppend, KeepsTheLastValuesNewestLastAndElementZeroAlone)
{
    std::vector<double> v{9, 1, 2, 3, 4};
    mProcFuncs::ShiftAppend(v, 5);
    EXPECT_EQ(v, (std::vector<double>{9, 2, 3, 4, 5}));
    mProcFuncs::ShiftAppend(v, 6);
    EXPECT_EQ(v, (std::vector<double>{9, 3, 4, 5, 6}));

    std::vector<double> two{9, 1};
    mProcFuncs::ShiftAppend(two, 7);
    EXPECT_EQ(two, (std::vector<double>{9, 7}));

    std::vector<double> one{9};
    mProcFuncs::ShiftAppend(one, 7);
    EXPECT_EQ(one, (std::vector<double>{7})) << "the only element is the newest";

    std::vector<double> none;
    mProcFuncs::ShiftAppend(none, 7);
    EXPECT_TRUE(none.empty());
}

// Splits on commas only, keeping spaces and empty pieces, and replaces out's old contents; n
// commas give n + 1 pieces.
TEST(SplitToStrings, KeepsEmptyPiecesAndBlanks)
{
    QStringList out{"old"};
    EXPECT_TRUE(mProcFuncs::SplitToStrings("a,,b", out));
    EXPECT_EQ(out, (QStringList{"a", "", "b"}));

    EXPECT_TRUE(mProcFuncs::SplitToStrings(" x , y", out));
    EXPECT_EQ(out, (QStringList{" x ", " y"}));

    EXPECT_TRUE(mProcFuncs::SplitToStrings(",", out));
    EXPECT_EQ(out, (QStringList{"", ""}));

    EXPECT_TRUE(mProcFuncs::SplitToStrings("single", out));
    EXPECT_EQ(out, (QStringList{"single"}));
}

// Empty text returns false and leaves out untouched, unlike "," which yields two empty pieces.
TEST(SplitToStrings, EmptyTextFailsAndKeepsTheArray)
{
    QStringList out{"p", "q"};
    EXPECT_FALSE(mProcFuncs::SplitToStrings("", out));
    EXPECT_EQ(out, (QStringList{"p", "q"}));
}

// Each comma-separated piece is read for its leading number: x and an empty piece give 0, 7kg
// gives 7, and a leading space is skipped. The return value is false even when every piece was
// read, and empty text leaves the vector as it was.
TEST(SplitToDoubles, ReadsLeadingNumbersAndAlwaysAnswersFalse)
{
    std::vector<double> out{42};
    EXPECT_FALSE(mProcFuncs::SplitToDoubles("1, 2.5,x", out));
    EXPECT_EQ(out, (std::vector<double>{1, 2.5, 0}));

    EXPECT_FALSE(mProcFuncs::SplitToDoubles("-3e2,,7kg, .5", out));
    EXPECT_EQ(out, (std::vector<double>{-300, 0, 7, 0.5}));

    std::vector<double> kept{8, 9};
    EXPECT_FALSE(mProcFuncs::SplitToDoubles("", kept));
    EXPECT_EQ(kept, (std::vector<double>{8, 9}));
}

class SeekTimeRowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fresh(2, 3) gives two channels and rows 0 to 3, which the loop fills; channel 0 holds
        // the times SeekTimeRow searches.
        SampleMatrix& fresh = gData.Fresh(2, 3);
        const double t[] = {0, 0.04, 0.08, 0.12};
        for (int r = 0; r < 4; ++r) {
            fresh(0, r) = t[r];
            fresh(1, r) = 100 + r;
        }
    }
};

// Inside the range, the row is the last one whose time lies below t: 0.05 and 0.08 give row 1, and
// 0.04 gives row 0. A t at or after 0.12 gives row 3, and one at or before 0 gives row 0. Every
// starting row must reach the same answer, whether it starts above or below it.
TEST_F(SeekTimeRowTest, FindsTheSameRowFromEveryStartingRow)
{
    struct {
        double t;
        int32_t row;
    } cases[] = {{0.05, 1}, {0.04, 0}, {0.08, 1}, {0.09, 2}, {0.12, 3}, {0.5, 3}, {-1, 0}, {0, 0}, {0.01, 0}};
    for (const auto& c : cases)
        for (int32_t start = 0; start <= 3; ++start) {
            mProcFuncs::gPlayRow = start;
            mProcFuncs::SeekTimeRow(c.t);
            EXPECT_EQ(mProcFuncs::gPlayRow, c.row) << "t " << c.t << " from row " << start;
        }
}

// gPlayRow is not reset here, so each call starts from the row the previous one found, with t
// rising as in playback.
TEST_F(SeekTimeRowTest, StepsForwardThroughPlayback)
{
    std::vector<int32_t> rows;
    for (double t : {0.0, 0.02, 0.045, 0.07, 0.1, 0.13}) {
        mProcFuncs::SeekTimeRow(t);
        rows.push_back(mProcFuncs::gPlayRow);
    }
    EXPECT_EQ(rows, (std::vector<int32_t>{0, 0, 1, 1, 2, 3}));
}

TEST_F(SeekTimeRowTest, RowOutsideTheMatrixStartsFromTheNearestEnd)
{
    // A row left from a longer sample, or a negative one, must not be read.
    mProcFuncs::gPlayRow = 250;
    // A start of 250 lies past row 3 and is searched from row 3; a start of -4 is searched from
    // row 0.
    mProcFuncs::SeekTimeRow(0.05);
    EXPECT_EQ(mProcFuncs::gPlayRow, 1);
    mProcFuncs::gPlayRow = -4;
    mProcFuncs::SeekTimeRow(0.09);
    EXPECT_EQ(mProcFuncs::gPlayRow, 2);
}

TEST(SeekTimeRow, SingleRowAndMissingMatrix)
{
    // With no matrix or an empty one, gPlayRow stays as it was; with a single row, every t gives
    // row 0.
    mProcFuncs::gPlayRow = 7;
    mProcFuncs::SeekTimeRow(1.0);
    EXPECT_EQ(mProcFuncs::gPlayRow, 7) << "gData never created";

    gData.Fresh(1, -1);
    mProcFuncs::SeekTimeRow(1.0);
    EXPECT_EQ(mProcFuncs::gPlayRow, 7) << "gData without samples";

    gData.Fresh(1, 0)(0, 0) = 0.5;
    for (double t : {0.0, 0.5, 9.0}) {
        mProcFuncs::SeekTimeRow(t);
        EXPECT_EQ(mProcFuncs::gPlayRow, 0) << "t " << t;
    }
}

// CubicFitValue evaluates the cubic through x[1..4] and y[1..4], and element 0 is not read. The
// second case shows this: ys[0] is 0 though the curve gives 2 at x 0. On y = x³ it gives 2.5³ =
// 15.625 and extrapolates to 5³ = 125.
TEST(CubicFitValue, InterpolatesTheCubicThroughFourPoints)
{
    const std::vector<double> x{0, 1, 2, 3, 4};
    const std::vector<double> y{0, 1, 8, 27, 64};
    EXPECT_NEAR(mProcFuncs::CubicFitValue(x, y, 2.5), 15.625, 1e-9);
    EXPECT_NEAR(mProcFuncs::CubicFitValue(x, y, 0.0), 0.0, 1e-9);
    EXPECT_NEAR(mProcFuncs::CubicFitValue(x, y, 5.0), 125.0, 1e-8);

    // Uneven spacing as a resampled stroke cycle has it: y = 2 - x + 0.5x^3.
    const std::vector<double> xs{0, 0.1, 0.35, 0.4, 0.9};
    std::vector<double> ys{0};
    for (std::size_t i = 1; i < xs.size(); ++i)
        ys.push_back(2 - xs[i] + 0.5 * xs[i] * xs[i] * xs[i]);
    EXPECT_NEAR(mProcFuncs::CubicFitValue(xs, ys, 0.6), 2 - 0.6 + 0.5 * 0.216, 1e-9);
}

// Two equal x among the four points leave the cubic undefined, and the result is then exactly 0.
TEST(CubicFitValue, EqualXGivesZero)
{
    const std::vector<double> x{0, 1, 2, 2, 4};
    const std::vector<double> y{0, 1, 8, 9, 64};
    EXPECT_EQ(mProcFuncs::CubicFitValue(x, y, 2.5), 0.0);
}

// kind must be exactly MIN or MAX, with case mattering; any other kind gives 0. The search starts
// from ±2147483647, so an empty vector returns that start, values beyond it never replace it, and
// -3e9 below the MIN start does.
TEST(ArrayMinMax, ExtremesKindsAndStartValues)
{
    const std::vector<double> v{3, -7, 5};
    struct {
        std::vector<double> v;
        const char* kind;
        double want;
    } cases[] = {
        {v, "MIN", -7},
        {v, "MAX", 5},
        {v, "", 0},
        {v, "min", 0},
        {v, "Max", 0},
        {{}, "MIN", 2147483647.0},
        {{}, "MAX", -2147483647.0},
        {{3e9, 5e9}, "MIN", 2147483647.0},
        {{-3e9}, "MAX", -2147483647.0},
        {{-3e9}, "MIN", -3e9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mProcFuncs::ArrayMinMax(c.v, c.kind), c.want) << "kind \"" << c.kind << "\"";
}

} // namespace
