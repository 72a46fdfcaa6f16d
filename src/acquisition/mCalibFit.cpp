/*
 * Calibration arithmetic over lists of CalPointRec. It covers the straight line from running sums
 * (AddToSums then SolveLine, or FitList in one step), quadratic fits and their correlation, the
 * selections of points the analyses fit, and the plot geometry. The plot functions expect
 * SetAutoAxes or SetChannelAxes, then SetScales, before PlotPosition, LineEnds, CurvePoints or the
 * grid values are used, since those read the spans and scales set there. No state is held between
 * calls.
 */
#include "acquisition/mCalibFit.h"

#include "core/mGlobFunc.h"
#include "core/mReg1.h"

#include <cmath>

namespace mCalibFit {

using mGlobFunc::SafeDiv;

void AddToSums(LineSums& s, double x, double y)
{
    // x is the logical value and y the physical one, the order FitList passes them in.
    s.SumY += y;
    s.SumX += x;
    s.SumXY += x * y;
    s.SumYY += y * y;
    s.SumXX += x * x;
}

void TrackRange(double y, double& physMin, double& physMax)
{
    if (y < physMin)
        physMin = y;
    if (y > physMax)
        physMax = y;
}

LineFit SolveLine(const LineSums& s, int64_t n)
{
    // The count is held wide: a long automatic calibration puts far more
    // points than a 16-bit count could take.
    const double N = double(n);
    // Worked example: points (0, 1) and (1, 3) give N = 2, dxx = 1, dyy = 4 and sxy = 2, so Q0 =
    // 1, Q1 = 2, b = 0.5 and R2 = 1.
    const double dxx = N * s.SumXX - s.SumX * s.SumX;
    const double dyy = N * s.SumYY - s.SumY * s.SumY;
    const double sxy = N * s.SumXY - s.SumX * s.SumY;
    LineFit f;
    f.Q0 = SafeDiv(s.SumXX * s.SumY - s.SumXY * s.SumX, dxx);
    f.Q1 = SafeDiv(sxy, dxx);
    const double b = SafeDiv(sxy, dyy); // slope of x on y
    // The product of the two regression slopes is the squared correlation.
    f.R2 = f.Q1 * b;
    return f;
}

LineFit FitList(const std::vector<CalPointRec>& list, LineSums& s, double& physMin, double& physMax)
{
    // The sums restart from zero, but physMin and physMax only extend what the caller passes in.
    s = LineSums{};
    for (const CalPointRec& p : list) {
        AddToSums(s, p.Logical, p.Physical);
        TrackRange(p.Physical, physMin, physMax);
    }
    // Fewer than two points determine no line: the fit gives 0, 0 and 0, as
    // the running fit does for a single point.
    return SolveLine(s, int64_t(list.size()));
}

double CalculatedMax(const LineFit& f) { return f.Q1 * kLogicalTop + f.Q0; }

PointsRange GetPointsRange(const std::vector<CalPointRec>& list)
{
    PointsRange r;
    for (const CalPointRec& p : list) {
        TrackRange(p.Physical, r.PhysMin, r.PhysMax);
        if (p.Logical < r.LogMin)
            r.LogMin = p.Logical;
        if (p.Logical > r.LogMax)
            r.LogMax = p.Logical;
    }
    return r;
}

bool PolyFit(const std::vector<CalPointRec>& set, bool yOnX, Triple& triple)
{
    const int n = int(set.size());
    // Each array has one element more than there are points, because they are filled from index 1
    // and index 0 stays unused.
    std::vector<double> x(size_t(n) + 1), y(size_t(n) + 1);
    for (int i = 0; i < n; ++i) {
        const CalPointRec& p = set[size_t(i)];
        x[size_t(i) + 1] = yOnX ? p.Logical : p.Physical;
        y[size_t(i) + 1] = yOnX ? p.Physical : p.Logical;
    }
    int16_t order = 2;
    double se = 0;
    std::vector<double> coef(5, 0.0);
    // order 2 asks for the quadratic.
    if (!mReg1::FitOrthoPoly(n, x, y, order, se, coef))
        return false;
    // coef is read from index 1 as constant, linear and square, the Triple's order.
    triple = {coef[1], coef[2], coef[3]};
    return true;
}

double TripleValue(const Triple& c, double v) { return c[2] * v * v + c[1] * v + c[0]; }

double FitCorrelation(const std::vector<CalPointRec>& set, const Triple& c)
{
    double sy = 0, sf = 0, sfy = 0, syy = 0, sff = 0;
    for (const CalPointRec& p : set) {
        const double f = TripleValue(c, p.Logical);
        const double y = p.Physical;
        sy += y;
        sf += f;
        sfy += f * y;
        syy += y * y;
        sff += f * f;
    }
    const double N = double(set.size());
    const double den = std::sqrt((N * syy - sy * sy) * (N * sff - sf * sf));
    // Rounding can leave a tiny negative product under the root: no correlation then.
    if (!(den > 0))
        return 0;
    return (N * sfy - sf * sy) / den;
}

std::vector<CalPointRec> BandPoints(const std::vector<CalPointRec>& list, double lo, double hi)
{
    std::vector<CalPointRec> out;
    for (const CalPointRec& p : list)
        if (lo <= p.Physical && p.Physical <= hi)
            out.push_back(p);
    return out;
}

void SplitRisingFalling(const std::vector<CalPointRec>& list, double lo, double hi, std::vector<CalPointRec>& up,
                        std::vector<CalPointRec>& dn)
{
    up.clear();
    dn.clear();
    // The first and last entries are skipped; the direction comes only from the entry before.
    for (size_t i = 1; i + 1 < list.size(); ++i) {
        const double y = list[i].Physical;
        if (!(lo < y && y < hi))
            continue;
        // A level step (difference 0) goes into dn.
        if (y - list[i - 1].Physical > 0)
            up.push_back(list[i]);
        else
            dn.push_back(list[i]);
    }
}

void SplitByThreshold(const std::vector<CalPointRec>& list, double threshold, double cutOff,
                      std::vector<CalPointRec>& up, std::vector<CalPointRec>& dn)
{
    up.clear();
    dn.clear();
    // With threshold 1000 and cutOff 0.1, up takes x >= 900 and dn takes x <= 1100, so entries
    // from 900 to 1100 land in both.
    const double upFrom = threshold * (1 - cutOff);
    const double dnTo = threshold * (1 + cutOff);
    for (size_t i = 1; i + 1 < list.size(); ++i) {
        const double x = list[i].Logical;
        if (x >= upFrom)
            up.push_back(list[i]);
        if (x <= dnTo)
            dn.push_back(list[i]);
    }
}

bool FitSet(const std::vector<CalPointRec>& set, SetFit& fit)
{
    Triple coef{};
    if (!PolyFit(set, true, coef))
        return false;
    Triple inv{};
    // Its result is ignored, so inv stays all zeros when it cannot be fitted.
    PolyFit(set, false, inv);
    // fit is written only after the main curve has succeeded; on failure it keeps its old values.
    fit.Coef = coef;
    fit.InvCoef = inv;
    fit.R = FitCorrelation(set, coef);
    return true;
}

void SetAutoAxes(PlotAxes& a, const PointsRange& r)
{
    a.PhysAxMin = r.PhysMin;
    a.PhysAxMax = r.PhysMax;
    // Spanning 1.1 times the range from the minimum leaves the top tenth of the axis free.
    a.PhysSpan = 1.1 * (r.PhysMax - r.PhysMin);
    const double d = 0.05 * (r.LogMax - r.LogMin);
    a.LogAxMin = r.LogMin - d;
    a.LogAxMax = r.LogMax + d;
    a.LogSpan = a.LogAxMax - a.LogAxMin;
}

void SetChannelAxes(PlotAxes& a, double chMin, double chMax)
{
    a.PhysAxMin = chMin;
    a.PhysAxMax = chMax;
    a.PhysSpan = chMax - chMin;
    a.LogAxMin = 0;
    a.LogAxMax = kLogicalTop;
    a.LogSpan = a.LogAxMax - a.LogAxMin;
}

void SetScales(PlotAxes& a)
{
    if (a.XisLog) {
        // The width goes with the abscissa's span and the height with the ordinate's, whichever
        // value each axis carries.
        a.XScale = float(SafeDiv(a.Width, a.LogSpan));
        a.YScale = float(SafeDiv(a.Height, a.PhysSpan));
    } else {
        a.XScale = float(SafeDiv(a.Width, a.PhysSpan));
        a.YScale = float(SafeDiv(a.Height, a.LogSpan));
    }
}

PlotPoint PlotPosition(const PlotAxes& a, double logical, double physical)
{
    // Screen y grows downward, so the ordinate is measured back from Height.
    if (a.XisLog)
        return {(logical - a.LogAxMin) * a.XScale, a.Height - (physical - a.PhysAxMin) * a.YScale};
    return {(physical - a.PhysAxMin) * a.XScale, a.Height - (logical - a.LogAxMin) * a.YScale};
}

bool LineEnds(const PlotAxes& a, double Q0, double Q1, CalPointRec& from, CalPointRec& to)
{
    if (Q0 == 0 && Q1 == 0)
        return false;
    from = {a.LogAxMin, Q0 + Q1 * a.LogAxMin};
    to = {a.LogAxMax, Q0 + Q1 * a.LogAxMax};
    // With Q0 0, Q1 1, a logical axis from 0 to 100 and a physical axis from 10 to 50, the ends
    // (0, 0) and (100, 100) become (10, 10) and (50, 50). A flat line (Q1 0) only has its physical
    // value moved.
    if (from.Physical < a.PhysAxMin) {
        if (Q1 != 0)
            from.Logical = (a.PhysAxMin - Q0) / Q1;
        from.Physical = a.PhysAxMin;
    }
    if (to.Physical > a.PhysAxMax) {
        if (Q1 != 0)
            to.Logical = (a.PhysAxMax - Q0) / Q1;
        to.Physical = a.PhysAxMax;
    }
    return true;
}

std::vector<CalPointRec> CurvePoints(const PlotAxes& a, const Triple& LQ, const Triple& LP)
{
    std::vector<CalPointRec> pts;
    pts.reserve(51);
    for (int k = 0; k <= 50; ++k) {
        if (a.XisLog) {
            // k runs from 0 to 50, so both ends of the span are reached.
            const double x = a.LogAxMin + k * (a.LogSpan / 50);
            pts.push_back({x, TripleValue(LQ, x)});
        } else {
            const double p = a.PhysAxMin + k * (a.PhysSpan / 50);
            pts.push_back({TripleValue(LP, p), p});
        }
    }
    return pts;
}

double GridValueX(const PlotAxes& a, double f)
{
    // For example, f = 0.5 on a logical axis from -100 to 1100 gives 500.
    return a.XisLog ? a.LogAxMin + f * a.LogSpan : a.PhysAxMin + f * a.PhysSpan;
}

double GridValueY(const PlotAxes& a, double f)
{
    // Counted from the axis minimum at the bottom, as the points are placed:
    // with auto axes the physical span reaches a tenth above the axis maximum.
    return a.XisLog ? a.PhysAxMin + (1 - f) * a.PhysSpan : a.LogAxMax - f * a.LogSpan;
}

} // namespace mCalibFit
