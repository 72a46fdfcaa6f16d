// Least-squares fits for calibration points, reference tables and short
// stretches of samples, and evaluation of a stored polynomial with its
// derivatives. Point arrays are read at indexes 1..n (element 0 unused).
// Not re-entrant; user-interface thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace mReg1 {

// The polynomial PolyValue evaluates: order (1 to 3) and coefficients,
// element k the coefficient of x^k. Callers set both.
inline int16_t gRegOrder = 0;
inline std::vector<double> gRegCoefs;

// Least-squares polynomial of degree `order` through (x(i), y(i)), i = 1..n,
// built on polynomials orthonormal over the points. On success coef(1) to
// coef(order + 1) hold the coefficients (coef(i) of x^(i-1)), se the standard
// error over n - 1, and order becomes order + 1. Order 0 runs no pass: only
// order changes. Fails (false, every output untouched) with fewer than
// order + 1 distinct x values, n < 2, a negative order, non-finite points,
// point arrays not covering 1..n or coef not covering 1..order + 1.
bool FitOrthoPoly(int n, const std::vector<double>& x, const std::vector<double>& y, int16_t& order, double& se,
                  std::vector<double>& coef);

// Two-parameter least squares over points 1..n: type 1 y = a + b*x, type 2
// y = a + b*ln x, type 3 y = a*e^(b*x). Fails (false, a and b untouched) on
// an unknown type, fewer than two distinct abscissas, x <= 0 for type 2,
// y <= 0 for type 3, or a result that is not finite.
bool FitTwoParam(int n, const std::vector<double>& x, const std::vector<double>& y, int type, double& a, double& b);

// y = the polynomial of gRegOrder (1 to 3) with gRegCoefs at x; 0 for any
// other order or when gRegCoefs does not hold that order's coefficients.
void PolyValue(double x, double& y);

// First to fourth derivatives of that polynomial at x by central differences
// with step h. A zero step (or one so small the quotients overflow) leaves
// d1 to d4 untouched.
void PolyDerivatives(double x, double h, double& d1, double& d2, double& d3, double& d4);

} // namespace mReg1
