/*
 * Fits least-squares curves to points stored at indexes 1..n and evaluates the stored polynomial.
 * FitOrthoPoly builds polynomials orthonormal over the points by a three-term recurrence, summing
 * each one's share of the fitted values while B tracks its coefficients in powers of x, so C ends
 * as ordinary coefficients. FitTwoParam takes logarithms of x or y as its type asks and runs a
 * straight-line regression. PolyDerivatives samples PolyValue, which reads gRegOrder and
 * gRegCoefs, at seven points. Both fits write their outputs only after every check passes.
 */
#include "core/mReg1.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace mReg1 {

namespace {

// Points 1..n present and finite.
bool pointsUsable(int n, const std::vector<double>& x, const std::vector<double>& y)
{
    // Index n must exist in both arrays, so each size must exceed n; n = 0 passes with no points
    // checked.
    if (n < 0 || x.size() <= std::size_t(n) || y.size() <= std::size_t(n))
        return false;
    for (int i = 1; i <= n; ++i)
        if (!std::isfinite(x[std::size_t(i)]) || !std::isfinite(y[std::size_t(i)]))
            return false;
    return true;
}

// Number of distinct values among v(1..n). Rounding keeps a norm of
// coincident points from coming out exactly 0, so count them instead.
int distinctCount(int n, const std::vector<double>& v)
{
    // The caller must ensure v holds index n. Example: v(1..3) = 2, 2, 5 gives 2.
    std::vector<double> s(v.begin() + 1, v.begin() + 1 + n);
    std::sort(s.begin(), s.end());
    return int(std::unique(s.begin(), s.end()) - s.begin());
}

} // namespace

bool FitOrthoPoly(int n, const std::vector<double>& x, const std::vector<double>& y, int16_t& order, double& se,
                  std::vector<double>& coef)
{
    if (order < 0 || !pointsUsable(n, x, y))
        return false;
    const int m = order + 1;
    // A degree-order polynomial needs order + 1 distinct x values to be unique. For example, order
    // 2 (m = 3) fails on x = 1, 1, 2.
    if (n < 1 || distinctCount(n, x) < m)
        return false;
    if (m == 1) {
        // No pass: the constant fit is not written out.
        order = int16_t(m);
        return true;
    }
    if (n < 2 || coef.size() <= std::size_t(m))
        return false;

    const auto N = std::size_t(n);
    const auto M = std::size_t(m);
    std::vector<double> P(N + 1, 0.0), Pp(N + 1, 0.0), F(N + 1, 0.0);
    std::vector<double> B(M + 1, 0.0), A(M + 1, 0.0), C(M + 1, 0.0);

    // The first orthonormal polynomial is the constant 1/sqrt(n), whose squares sum to 1 over the
    // points. alpha is then the mean of x, and c is the projection of y on it.
    double S = std::sqrt(double(n));
    for (std::size_t i = 1; i <= N; ++i)
        P[i] = 1.0 / S;
    double alpha = 0, c = 0;
    for (std::size_t i = 1; i <= N; ++i) {
        alpha += P[i] * P[i] * x[i];
        c += P[i] * y[i];
    }
    B[1] = 1.0 / S;
    C[1] = B[1] * c;
    for (std::size_t i = 1; i <= N; ++i)
        F[i] = P[i] * c;

    double seNew = 0;
    // Pass j adds the orthonormal polynomial of degree j - 1. Pp holds the polynomial one degree
    // lower, and A holds its coefficients, for the recurrence.
    for (std::size_t j = 2; j <= M; ++j) {
        const double sPrev = S;
        const double alphaPrev = alpha;
        S = 0;
        for (std::size_t i = 1; i <= N; ++i) {
            const double t = P[i];
            P[i] = (x[i] - alphaPrev) * P[i] - sPrev * Pp[i];
            Pp[i] = t;
            S += P[i] * P[i];
        }
        S = std::sqrt(S);
        // S is 0 when the new polynomial vanishes at every point, which rounding can allow despite
        // the distinct-x check.
        if (!(S > 0) || !std::isfinite(S))
            return false;
        for (std::size_t i = 1; i <= N; ++i)
            P[i] /= S;

        alpha = 0;
        c = 0;
        for (std::size_t i = 1; i <= N; ++i) {
            alpha += P[i] * P[i] * x[i];
            c += P[i] * y[i];
        }

        // Downwards, so B(k - 1) still holds the previous polynomial's value.
        for (std::size_t k = j + 1; k-- > 0;) {
            const double t = B[k];
            const double below = k >= 2 ? B[k - 1] : 0.0;
            B[k] = (below - alphaPrev * B[k] - sPrev * A[k]) / S;
            A[k] = t;
        }

        for (std::size_t i = 1; i <= N; ++i)
            F[i] += P[i] * c;
        for (std::size_t i = 1; i <= M; ++i)
            C[i] += B[i] * c;

        double ss = 0;
        for (std::size_t i = 1; i <= N; ++i)
            ss += (F[i] - y[i]) * (F[i] - y[i]);
        // Only the last pass's value survives. It divides by n - 1 whatever the order.
        seNew = std::sqrt(ss / double(n - 1));
    }

    if (!std::isfinite(seNew))
        return false;
    for (std::size_t i = 1; i <= M; ++i)
        if (!std::isfinite(C[i]))
            return false;
    // coef(i) receives the coefficient of x^(i-1). coef(0) and any entries past m are left as they
    // were.
    std::copy(C.begin() + 1, C.begin() + 1 + m, coef.begin() + 1);
    se = seNew;
    order = int16_t(m);
    return true;
}

bool FitTwoParam(int n, const std::vector<double>& x, const std::vector<double>& y, int type, double& a, double& b)
{
    if (type < 1 || type > 3 || n < 1 || !pointsUsable(n, x, y))
        return false;

    const auto N = std::size_t(n);
    std::vector<double> u(N + 1, 0.0), v(N + 1, 0.0);
    for (std::size_t i = 1; i <= N; ++i) {
        if (type == 2 && !(x[i] > 0))
            return false;
        if (type == 3 && !(y[i] > 0))
            return false;
        // Type 2 regresses y on ln x, and type 3 regresses ln y on x.
        u[i] = type == 2 ? std::log(x[i]) : x[i];
        v[i] = type == 3 ? std::log(y[i]) : y[i];
    }
    if (distinctCount(n, u) < 2)
        return false;

    double su = 0, sv = 0, suu = 0, suv = 0;
    for (std::size_t i = 1; i <= N; ++i) {
        su += u[i];
        sv += v[i];
        suu += u[i] * u[i];
        suv += u[i] * v[i];
    }
    const double uMean = su / n;
    const double vMean = sv / n;
    // This is the sum of (u - mean)^2. It is 0 only if every u is equal, which distinctCount
    // already rules out unless rounding intervenes.
    const double den = suu - n * uMean * uMean;
    if (den == 0)
        return false;
    const double bNew = (suv - n * uMean * vMean) / den;
    // Type 3 fits ln y = ln a + b*x, so a is e to the intercept. Example: points (0, 1) and (1, e)
    // give b = 1 and a = 1.
    const double aNew = type == 3 ? std::exp(vMean - bNew * uMean) : vMean - bNew * uMean;
    if (!std::isfinite(aNew) || !std::isfinite(bNew))
        return false;
    a = aNew;
    b = bNew;
    return true;
}

void PolyValue(double x, double& y)
{
    const int k = gRegOrder;
    // An order outside 1 to 3, or too few coefficients, gives 0 rather than reading past
    // gRegCoefs.
    if (k < 1 || k > 3 || gRegCoefs.size() <= std::size_t(k)) {
        y = 0;
        return;
    }
    const auto& c = gRegCoefs;
    switch (k) {
    case 1: y = c[0] + c[1] * x; break;
    case 2: y = c[0] + c[1] * x + c[2] * x * x; break;
    default: y = c[0] + c[1] * x + c[2] * x * x + c[3] * x * x * x; break;
    }
}

void PolyDerivatives(double x, double h, double& d1, double& d2, double& d3, double& d4)
{
    if (h == 0)
        return;
    auto p = [](double at) {
        double v = 0;
        PolyValue(at, v);
        return v;
    };
    const double p0 = p(x);
    const double p1 = p(x + h), m1 = p(x - h);
    const double p2 = p(x + 2 * h), m2 = p(x - 2 * h);
    const double p3 = p(x + 3 * h), m3 = p(x - 3 * h);

    // For d1 this is the five-point central difference, which is exact for cubics. Example: with y
    // = x^2, the numerator is 8*4xh - 8xh = 24xh, and dividing by 12h gives 2x.
    const double r1 = (8 * p1 - p2 - 8 * m1 + m2) / (12 * h);
    const double r2 = (16 * p1 - p2 - 30 * p0 + 16 * m1 - m2) / (12 * h * h);
    const double r3 = (8 * p2 - p3 - 13 * p1 + 13 * m1 - 8 * m2 + m3) / (8 * h * h * h);
    const double r4 = (12 * p2 - p3 - 39 * p1 + 56 * p0 - 39 * m1 + 12 * m2 - m3) / (6 * h * h * h * h);
    // If any quotient overflows, all four outputs keep their previous values, not just the failing
    // one.
    if (!std::isfinite(r1) || !std::isfinite(r2) || !std::isfinite(r3) || !std::isfinite(r4))
        return;
    d1 = r1;
    d2 = r2;
    d3 = r3;
    d4 = r4;
}

} // namespace mReg1
