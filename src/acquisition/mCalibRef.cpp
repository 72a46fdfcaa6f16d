/*
 * Turns calibration points into a 256-entry reference table. FindLimits proposes a physical range,
 * and BuildRefTable samples that range evenly and fits a local cubic of logical on physical at
 * each entry. BuildSmoothedRefTable then smooths the result twice through mRefTable. KeepRange
 * filters points to a range for a later line fit.
 */
#include "acquisition/mCalibRef.h"

#include "core/mReg1.h"

#include <array>
#include <cmath>

namespace mCalibRef {

void FindLimits(const std::vector<CalPointRec>& points, double& lo, double& hi)
{
    // The sentinels sit at the 32-bit integer limits; with no qualifying point, as for an empty
    // list, lo comes out near 2147483651 and hi near -2147483651, so lo exceeds hi.
    CalPointRec lower{2147483647.0, 2147483647.0};
    CalPointRec upper{-2147483647.0, -2147483647.0};
    for (const CalPointRec& p : points) {
        // A point replaces the current lowest only when it is strictly lower in both values; a
        // point lower in just one is passed over.
        if (p.Logical < lower.Logical && p.Physical < lower.Physical)
            lower = p;
        if (p.Logical > upper.Logical && p.Physical > upper.Physical)
            upper = p;
    }
    lo = lower.Physical + kLimitMargin;
    hi = upper.Physical - kLimitMargin;
}

namespace {

using Cubic = std::array<double, 4>;

double cubicValue(const Cubic& a, double p) { return a[0] + a[1] * p + a[2] * p * p + a[3] * p * p * p; }

// Logical on physical; false when the points determine no cubic.
bool fitCubic(const std::vector<CalPointRec>& set, Cubic& a, double& se)
{
    const size_t n = set.size();
    // FitOrthoPoly is given arrays indexed from 1, so element 0 stays unused and coef[1] to
    // coef[4] hold the constant to cubic terms.
    std::vector<double> x(n + 1), y(n + 1);
    for (size_t i = 0; i < n; ++i) {
        x[i + 1] = set[i].Physical;
        y[i + 1] = set[i].Logical;
    }
    int16_t order = 3;
    std::vector<double> coef(6, 0.0);
    if (!mReg1::FitOrthoPoly(int(n), x, y, order, se, coef))
        return false;
    a = {coef[1], coef[2], coef[3], coef[4]};
    return true;
}

} // namespace

RefTableRec BuildRefTable(const std::vector<CalPointRec>& points, double lo, double hi, const QString& name)
{
    RefTableRec t;
    t.N = kEntries - 1;
    t.Name = name;
    // Example: lo 10 and hi 265 give a step of 1, so entry 0 sits at 10 and entry 255 at 265.
    const double step = (hi - lo) / (kEntries - 1);
    std::vector<CalPointRec> set, kept;
    for (int k = 0; k < kEntries; ++k) {
        const double y = lo + k * step;
        t.Y[size_t(k)] = y;
        set.clear();
        // The list's first and last points never enter a window.
        for (size_t i = 1; i + 1 < points.size(); ++i) {
            const double p = points[i].Physical;
            if (p >= y - kHalfWindow && p <= y + kHalfWindow)
                set.push_back(points[i]);
        }
        if (set.size() <= 3)
            continue;
        Cubic a{};
        double se = 0;
        // Points that determine no cubic (too few distinct physical values)
        // leave the entry unfitted, like a window with too few points.
        if (!fitCubic(set, a, se))
            continue;
        double count = double(set.size());
        kept.clear();
        for (const CalPointRec& q : set)
            if (std::fabs(q.Logical - cubicValue(a, q.Physical)) < se)
                kept.push_back(q);
        if (kept.size() > 3) {
            Cubic b{};
            double se2 = 0;
            // If the refit fails, the first fit and its full point count stand.
            if (fitCubic(kept, b, se2)) {
                a = b;
                count = double(kept.size());
            }
        }
        t.X[size_t(k)] = cubicValue(a, y);
        t.Cnt[size_t(k)] = count;
    }
    return t;
}

RefTableRec BuildSmoothedRefTable(const std::vector<CalPointRec>& points, double lo, double hi, const QString& name)
{
    RefTableRec t = BuildRefTable(points, lo, hi, name);
    mRefTable::SmoothRefTable(t);
    mRefTable::SmoothRefTable(t);
    return t;
}

std::vector<CalPointRec> KeepRange(const std::vector<CalPointRec>& points, double lo, double hi)
{
    std::vector<CalPointRec> out;
    for (const CalPointRec& p : points)
        if (p.Physical >= lo && p.Physical <= hi)
            out.push_back(p);
    return out;
}

} // namespace mCalibRef
