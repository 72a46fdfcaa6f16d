/*
 * Tests the mReg1 fitting and evaluation routines. FitOrthoPoly and FitTwoParam run through
 * parameterized tables; PolyValue and PolyDerivatives read the shared fit state in gRegOrder and
 * gRegCoefs. All point arrays are 1-based with element 0 unused, which pts builds. Every output
 * starts at kUntouched so a test can tell which outputs a call wrote. A failing call must leave
 * them, and the order, as they were.
 */
#include "core/mReg1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Preset in outputs so that any write by the routine under test shows.
constexpr double kUntouched = -777.0;

// Points as the fits read them: element 0 unused.
std::vector<double> pts(std::initializer_list<double> v)
{
    // Prepends the unused 0 so that the given values land at indexes 1..n, matching n = size - 1
    // in the tests.
    std::vector<double> r{0.0};
    r.insert(r.end(), v);
    return r;
}

// order is the value passed in, and on success FitOrthoPoly returns it raised by one. coef lists
// the expected coefficients from coef(1), lowest power first: {0, 1, -2, 1} is x - 2x² + x³.
struct OrthoCase {
    std::string name;
    std::vector<double> x, y;
    int16_t order;
    bool ok;
    std::vector<double> coef; // expected coef(1..), when ok
    double se;                // expected se, when ok
};

// gtest calls PrintTo to show a parameter in failure messages and in the instantiation's case
// names; printing only the name keeps them short.
void PrintTo(const OrthoCase& c, std::ostream* os) { *os << c.name; }

class FitOrthoPolyTable : public ::testing::TestWithParam<OrthoCase> {};

TEST_P(FitOrthoPolyTable, FitsOrFailsLeavingOutputs)
{
    const OrthoCase& c = GetParam();
    const int n = int(c.x.size()) - 1;
    int16_t order = c.order;
    double se = kUntouched;
    // coef gets order + 2 slots: index 0 plus coef(1)..coef(order + 1) for a fit with order + 1
    // terms. A negative order is sized as 0.
    std::vector<double> coef(std::size_t(std::max<int>(c.order, 0) + 2), kUntouched);

    const bool ok = mReg1::FitOrthoPoly(n, c.x, c.y, order, se, coef);

    ASSERT_EQ(ok, c.ok);
    if (!ok) {
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(se, kUntouched);
        for (double v : coef)
            EXPECT_EQ(v, kUntouched);
        return;
    }
    // On success order comes back as the number of coefficients written: a line asked with order 1
    // returns 2 and fills coef(1) and coef(2).
    EXPECT_EQ(order, c.order + 1);
    EXPECT_EQ(coef[0], kUntouched) << "element 0 is not part of the result";
    // Order 0 succeeds without writing se or any coefficient, so every slot must still be
    // kUntouched.
    if (c.order == 0) {
        EXPECT_EQ(se, kUntouched);
        for (double v : coef)
            EXPECT_EQ(v, kUntouched);
        return;
    }
    for (std::size_t i = 0; i < c.coef.size(); ++i)
        EXPECT_NEAR(coef[i + 1], c.coef[i], 1e-9) << "coef(" << i + 1 << ")";
    EXPECT_NEAR(se, c.se, 1e-9);
    for (double v : coef)
        EXPECT_TRUE(std::isfinite(v));
}

// Besides exact and least-squares fits, a case fails when fewer distinct x remain than
// coefficients (three 2s for a line, only 1, 2, 3 for a cubic), or when the order is negative or
// above what the points allow. A non-finite y or a norm that overflows from x near 1e200 also
// fails, while a repeated x is fine as long as enough distinct ones remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitOrthoPolyTable,
    ::testing::Values(
        OrthoCase{"LineThroughThreePoints", pts({1, 2, 3}), pts({2, 4, 6}), 1, true, {0, 2}, 0},
        OrthoCase{"CubicThroughFourPoints", pts({-1, 0.5, 2, 3}), pts({-4, 0.125, 2, 12}), 3, true,
                  {0, 1, -2, 1}, 0}, // y = x - 2x^2 + x^3
        OrthoCase{"QuadraticOrderTwo", pts({-2, -1, 0, 1, 2}), pts({5, 2, 1, 2, 5}), 2, true, {1, 0, 1}, 0},
        OrthoCase{"QuadraticOrderThree", pts({-2, -1, 0, 1, 2}), pts({5, 2, 1, 2, 5}), 3, true, {1, 0, 1, 0}, 0},
        // Least squares through points off the line: y = x + 1/3 fits (0,0),(1,2),(2,2), residuals over n - 1.
        OrthoCase{"LeastSquaresLine", pts({0, 1, 2}), pts({0, 2, 2}), 1, true, {1.0 / 3, 1},
                  std::sqrt((1.0 / 9 + 4.0 / 9 + 1.0 / 9) / 2)},
        OrthoCase{"RepeatedXStillEnoughDistinct", pts({1, 1, 2, 3}), pts({2, 2, 4, 6}), 1, true, {0, 2}, 0},
        OrthoCase{"OrderZeroRunsNoPass", pts({1, 2, 3}), pts({2, 4, 6}), 0, true, {}, 0},
        OrthoCase{"OrderZeroOnePoint", pts({5}), pts({7}), 0, true, {}, 0},
        OrthoCase{"TooFewDistinctForLine", pts({2, 2, 2}), pts({1, 2, 3}), 1, false, {}, 0},
        OrthoCase{"TooFewDistinctForCubic", pts({1, 2, 2, 3}), pts({1, 8, 8, 27}), 3, false, {}, 0},
        OrthoCase{"MorePassesThanPoints", pts({1, 2}), pts({1, 4}), 2, false, {}, 0},
        OrthoCase{"SinglePointLine", pts({1}), pts({1}), 1, false, {}, 0},
        OrthoCase{"NoPoints", pts({}), pts({}), 0, false, {}, 0},
        OrthoCase{"NegativeOrder", pts({1, 2}), pts({1, 2}), -1, false, {}, 0},
        OrthoCase{"NonFinitePoint", pts({1, 2, 3}), pts({1, NAN, 3}), 1, false, {}, 0},
        OrthoCase{"NormOverflows", pts({1e200, 2e200, 3e200}), pts({1, 2, 3}), 1, false, {}, 0}),
    [](const auto& info) { return info.param.name; });

// A failed fit must not overwrite coef from the earlier one: coef(1) 0 and coef(2) 2 from y = 2x
// remain after the call with every x at 4.
TEST(FitOrthoPoly, AfterAFailedFitTheEarlierResultStands)
{
    auto x = pts({1, 2, 3});
    auto y = pts({2, 4, 6});
    int16_t order = 1;
    double se = 0;
    std::vector<double> coef(3, 0.0);
    ASSERT_TRUE(mReg1::FitOrthoPoly(3, x, y, order, se, coef));

    auto same = pts({4, 4, 4});
    int16_t order2 = 1;
    EXPECT_FALSE(mReg1::FitOrthoPoly(3, same, y, order2, se, coef));
    EXPECT_EQ(order2, 1);
    EXPECT_NEAR(coef[1], 0, 1e-12);
    EXPECT_NEAR(coef[2], 2, 1e-12);
}

TEST(FitOrthoPoly, IllConditionedPointsNeverGiveNaN)
{
    // Distinct only by rounding: the fit may fail, but what it writes is finite.
    auto x = pts({1, 1 + 1e-15, 1 + 2e-15, 1 + 3e-15});
    auto y = pts({1, 2, 3, 5});
    for (int16_t want : {1, 2, 3}) {
        int16_t order = want;
        double se = 0;
        std::vector<double> coef(5, 0.0);
        // Either outcome is allowed, but it must be consistent: success raises order by one and
        // writes only finite values, and failure leaves order as passed.
        if (mReg1::FitOrthoPoly(4, x, y, order, se, coef)) {
            EXPECT_EQ(order, want + 1);
            EXPECT_TRUE(std::isfinite(se));
            for (double v : coef)
                EXPECT_TRUE(std::isfinite(v));
        } else {
            EXPECT_EQ(order, want);
        }
    }
}

TEST(FitOrthoPoly, ShortArraysFailInsteadOfReadingPastTheEnd)
{
    auto x = pts({1, 2, 3});
    auto y = pts({2, 4, 6});
    int16_t order = 1;
    double se = kUntouched;
    std::vector<double> coef(3, kUntouched);
    // n is checked against the vectors: n 4 fails when the points only reach index 3.
    EXPECT_FALSE(mReg1::FitOrthoPoly(4, x, y, order, se, coef)) << "points cover 1..3 only";

    std::vector<double> shortCoef(2, kUntouched); // holds coef(1) but not coef(2)
    // The short coef vector is refused before anything is written, so order, se and both slots
    // stay as they were.
    EXPECT_FALSE(mReg1::FitOrthoPoly(3, x, y, order, se, shortCoef));
    EXPECT_EQ(order, 1);
    EXPECT_EQ(se, kUntouched);
    EXPECT_EQ(shortCoef, std::vector<double>(2, kUntouched));
}

TEST(FitOrthoPoly, SmoothsNoisyPointsLikeNormalEquations)
{
    // Quadratic least squares over 7 points, checked against the closed form for x symmetric about 0.
    auto x = pts({-3, -2, -1, 0, 1, 2, 3});
    auto y = pts({9.5, 3.8, 1.2, 0.1, 0.9, 4.3, 8.7});
    double sy = 0, sxy = 0, sx2y = 0;
    for (int i = 1; i <= 7; ++i) {
        sy += y[i];
        sxy += x[i] * y[i];
        sx2y += x[i] * x[i] * y[i];
    }
    // Sums over x = -3..3: n 7, x^2 28, x^4 196.
    const double c2 = (7 * sx2y - 28 * sy) / (7 * 196 - 28 * 28);
    const double c0 = (sy - 28 * c2) / 7;
    const double c1 = sxy / 28;

    int16_t order = 2;
    double se = 0;
    std::vector<double> coef(4, 0.0);
    ASSERT_TRUE(mReg1::FitOrthoPoly(7, x, y, order, se, coef));
    EXPECT_NEAR(coef[1], c0, 1e-12);
    EXPECT_NEAR(coef[2], c1, 1e-12);
    EXPECT_NEAR(coef[3], c2, 1e-12);
    double ss = 0;
    for (int i = 1; i <= 7; ++i) {
        const double f = c0 + c1 * x[i] + c2 * x[i] * x[i];
        ss += (f - y[i]) * (f - y[i]);
    }
    // se is the root of the residual sum of squares over 6, which is n - 1.
    EXPECT_NEAR(se, std::sqrt(ss / 6), 1e-12);
}

// type selects the model: 1 is y = a + b·x, 2 is y = a + b·ln x, and 3 is y = a·e^(b·x), as the
// cases show; other types fail.
struct TwoParamCase {
    std::string name;
    std::vector<double> x, y;
    int type;
    bool ok;
    double a, b;
};

void PrintTo(const TwoParamCase& c, std::ostream* os) { *os << c.name; }

class FitTwoParamTable : public ::testing::TestWithParam<TwoParamCase> {};

TEST_P(FitTwoParamTable, FitsOrLeavesAandB)
{
    const TwoParamCase& c = GetParam();
    double a = kUntouched, b = kUntouched;
    const bool ok = mReg1::FitTwoParam(int(c.x.size()) - 1, c.x, c.y, c.type, a, b);
    ASSERT_EQ(ok, c.ok);
    if (!ok) {
        EXPECT_EQ(a, kUntouched);
        EXPECT_EQ(b, kUntouched);
        return;
    }
    EXPECT_NEAR(a, c.a, 1e-9);
    EXPECT_NEAR(b, c.b, 1e-9);
}

const double e = std::numbers::e;

// Failures cover a type outside 1..3 and x all equal, even at 0.1, where rounding might leave a
// tiny nonzero denominator. They also cover fewer than two points, x at or below 0 for the log
// model, y at or below 0 for the exponential model, a denominator that underflows from an x spread
// of 1e-300, and an a of e^1000 that overflows.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitTwoParamTable,
    ::testing::Values(
        TwoParamCase{"LineExact", pts({1, 2, 3}), pts({5, 7, 9}), 1, true, 3, 2},
        TwoParamCase{"LineLeastSquares", pts({0, 1, 2}), pts({0, 2, 2}), 1, true, 1.0 / 3, 1},
        TwoParamCase{"Logarithmic", pts({1, e, e * e}), pts({2, 5, 8}), 2, true, 2, 3},
        TwoParamCase{"Exponential", pts({0, 1}), pts({1, e}), 3, true, 1, 1},
        TwoParamCase{"ExponentialDecay", pts({0, 1, 2}), pts({4, 4 / e, 4 / (e * e)}), 3, true, 4, -1},
        TwoParamCase{"TypeZero", pts({1, 2}), pts({1, 2}), 0, false, 0, 0},
        TwoParamCase{"TypeFour", pts({1, 2}), pts({1, 2}), 4, false, 0, 0},
        TwoParamCase{"SameXLine", pts({2, 2, 2}), pts({1, 2, 3}), 1, false, 0, 0},
        TwoParamCase{"SameXRoundingWouldHide", pts({0.1, 0.1, 0.1}), pts({1, 2, 3}), 1, false, 0, 0},
        TwoParamCase{"OnePoint", pts({1}), pts({1}), 1, false, 0, 0},
        TwoParamCase{"NoPoints", pts({}), pts({}), 1, false, 0, 0},
        TwoParamCase{"LogOfZeroX", pts({0, 1, 2}), pts({1, 2, 3}), 2, false, 0, 0},
        TwoParamCase{"LogOfNegativeX", pts({-1, 1, 2}), pts({1, 2, 3}), 2, false, 0, 0},
        TwoParamCase{"ExpWithZeroY", pts({0, 1, 2}), pts({1, 0, 3}), 3, false, 0, 0},
        TwoParamCase{"ExpWithNegativeY", pts({0, 1, 2}), pts({1, -2, 3}), 3, false, 0, 0},
        TwoParamCase{"DenominatorUnderflows", pts({0, 1e-300}), pts({1, 2}), 1, false, 0, 0},
        TwoParamCase{"ExpOverflows", pts({-1000, -999}), pts({1, e}), 3, false, 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST(FitTwoParam, WritesIntoCallersCoefficientSlots)
{
    // The animation fits straight into gRegCoefs(1) and (2).
    mReg1::gRegCoefs.assign(6, 0.0);
    auto x = pts({0, 1, 2});
    auto y = pts({1, 3, 5});
    // a and b are taken by reference, so the fit of y = 1 + 2x lands directly in gRegCoefs[1] and
    // [2].
    ASSERT_TRUE(mReg1::FitTwoParam(3, x, y, 1, mReg1::gRegCoefs[1], mReg1::gRegCoefs[2]));
    EXPECT_NEAR(mReg1::gRegCoefs[1], 1, 1e-12);
    EXPECT_NEAR(mReg1::gRegCoefs[2], 2, 1e-12);
}

TEST(PolyValue, EvaluatesOrdersOneToThreeOnly)
{
    // PolyValue sums gRegCoefs[k]·x^k from k 0 up to gRegOrder, for orders 1 to 3 only; any other
    // order gives 0. At x 2 with order 2, that is 1 + 2·2 + 3·4 = 17.
    mReg1::gRegCoefs = {1, 2, 3, 4};
    struct {
        int16_t order;
        double want;
    } cases[] = {{0, 0}, {1, 1 + 2 * 2.0}, {2, 1 + 2 * 2.0 + 3 * 4.0}, {3, 1 + 2 * 2.0 + 3 * 4.0 + 4 * 8.0}, {4, 0},
                 {-1, 0}};
    for (const auto& c : cases) {
        mReg1::gRegOrder = c.order;
        double y = kUntouched;
        mReg1::PolyValue(2.0, y);
        EXPECT_DOUBLE_EQ(y, c.want) << "order " << c.order;
    }
}

TEST(PolyValue, CoefficientsMissingForTheOrderGiveZero)
{
    mReg1::gRegOrder = 3;
    // With gRegOrder 3 but only two coefficients, the result is 0 and nothing past the vector's
    // end is read.
    mReg1::gRegCoefs = {1, 2};
    double y = kUntouched;
    mReg1::PolyValue(2.0, y);
    EXPECT_EQ(y, 0);
}

TEST(PolyDerivatives, OrderZeroGivesZeros)
{
    mReg1::gRegOrder = 0;
    mReg1::gRegCoefs = {1, 2, 3, 4};
    double d1 = kUntouched, d2 = kUntouched, d3 = kUntouched, d4 = kUntouched;
    // PolyDerivatives(x, h, d1..d4) estimates the first four derivatives by finite differences
    // with step h; with order 0 all four come out 0.
    mReg1::PolyDerivatives(1.5, 0.001, d1, d2, d3, d4);
    EXPECT_EQ(d1, 0);
    EXPECT_EQ(d2, 0);
    EXPECT_EQ(d3, 0);
    EXPECT_EQ(d4, 0);
}

TEST(PolyDerivatives, CubicMatchesAnalyticDerivatives)
{
    // y = 0.5 - 1.2x + 0.7x^2 + 0.3x^3
    mReg1::gRegOrder = 3;
    mReg1::gRegCoefs = {0.5, -1.2, 0.7, 0.3};
    // For this cubic, d1 = -1.2 + 1.4x + 0.9x², d2 = 1.4 + 1.8x, d3 = 6·0.3 = 1.8 and d4 = 0. The
    // tolerances widen with each higher derivative because rounding grows with 1/h^k.
    for (double x : {-2.0, 0.0, 0.8, 3.0}) {
        double d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        mReg1::PolyDerivatives(x, 0.001, d1, d2, d3, d4);
        EXPECT_NEAR(d1, -1.2 + 1.4 * x + 0.9 * x * x, 1e-8) << "x " << x;
        EXPECT_NEAR(d2, 1.4 + 1.8 * x, 1e-6) << "x " << x;
        EXPECT_NEAR(d3, 1.8, 1e-4) << "x " << x;
        // h^4 = 1e-12 magnifies rounding; the fourth derivative is only near 0.
        EXPECT_NEAR(d4, 0, 0.5) << "x " << x;
    }
    // A coarser step shows the fourth-derivative stencil is right: exact for a cubic up to rounding.
    double d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    mReg1::PolyDerivatives(0.8, 0.1, d1, d2, d3, d4);
    EXPECT_NEAR(d3, 1.8, 1e-9);
    EXPECT_NEAR(d4, 0, 1e-9);
}

TEST(PolyDerivatives, ZeroStepLeavesOutputs)
{
    mReg1::gRegOrder = 2;
    mReg1::gRegCoefs = {1, 1, 1};
    double d1 = kUntouched, d2 = kUntouched, d3 = kUntouched, d4 = kUntouched;
    // A zero step would divide by zero, so all four outputs are left as they were.
    mReg1::PolyDerivatives(1.0, 0.0, d1, d2, d3, d4);
    EXPECT_EQ(d1, kUntouched);
    EXPECT_EQ(d2, kUntouched);
    EXPECT_EQ(d3, kUntouched);
    EXPECT_EQ(d4, kUntouched);
}

} // namespace
