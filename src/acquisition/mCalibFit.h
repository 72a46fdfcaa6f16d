// The numbers behind channel calibration: the straight line physical = Q0 +
// Q1 * logical kept from running sums, the quadratic analyses of the points,
// the correlation of a curve with its points, and the plot geometry the
// calibration window draws with. No widgets: the window holds the state and
// shows the results.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// One calibration point: the channel's raw (logical) value and the physical
// value paired with it.
struct CalPointRec {
    double Logical = 0;
    double Physical = 0;
};

namespace mCalibFit {

// Start values of the least and greatest physical value seen.
inline constexpr double kPhysMinStart = 2147483647.0;
inline constexpr double kPhysMaxStart = -2147483647.0;
// Top of the unit's raw range: the line's value there is the "Calculated Maximal".
inline constexpr double kLogicalTop = 16384.0;

// ---- straight line ----

struct LineSums {
    double SumX = 0, SumY = 0, SumXY = 0, SumXX = 0, SumYY = 0;
};

struct LineFit {
    double Q0 = 0;
    double Q1 = 0;
    double R2 = 0; // squared correlation, 0 to 1
};

void AddToSums(LineSums& s, double x, double y);
// Both tests are made, so the first value sets both.
void TrackRange(double y, double& physMin, double& physMax);
// Least-squares line over n points from their sums; a zero divisor gives 0,
// so one point, or points sharing one logical value, give 0, 0 and 0.
LineFit SolveLine(const LineSums& s, int64_t n);
// Sums and line over every point of the list (physMin and physMax extended, not reset).
LineFit FitList(const std::vector<CalPointRec>& list, LineSums& s, double& physMin, double& physMax);
// Q1 * 16384 + Q0.
double CalculatedMax(const LineFit& f);

// ---- analyses ----

using Triple = std::array<double, 3>; // constant, linear, square

// Least and greatest physical and logical values of the list; physical from
// the start values above, logical from 16384 and 0.
struct PointsRange {
    double PhysMin = kPhysMinStart, PhysMax = kPhysMaxStart;
    double LogMin = kLogicalTop, LogMax = 0;
};
PointsRange GetPointsRange(const std::vector<CalPointRec>& list);

// Quadratic fit of a set: y on x (physical on logical) or x on y. False when
// the set does not determine a quadratic (fewer than three distinct abscissae);
// the triple is then left as it was.
bool PolyFit(const std::vector<CalPointRec>& set, bool yOnX, Triple& triple);
// Pearson's correlation between the set's physical values and the curve's
// values at the set's logical values; a zero denominator gives 0.
double FitCorrelation(const std::vector<CalPointRec>& set, const Triple& c);
// c2 * v^2 + c1 * v + c0.
double TripleValue(const Triple& c, double v);

// "Square one line": every entry whose physical value lies in [lo, hi].
std::vector<CalPointRec> BandPoints(const std::vector<CalPointRec>& list, double lo, double hi);
// "Square two lines": entries except the first and the last whose physical
// value lies strictly inside (lo, hi); rising from the entry before go up,
// falling or level ones down.
void SplitRisingFalling(const std::vector<CalPointRec>& list, double lo, double hi, std::vector<CalPointRec>& up,
                        std::vector<CalPointRec>& dn);
// By logical value around a threshold, entries except the first and the last:
// x >= threshold * (1 - cutOff) up, x <= threshold * (1 + cutOff) down.
void SplitByThreshold(const std::vector<CalPointRec>& list, double threshold, double cutOff,
                      std::vector<CalPointRec>& up, std::vector<CalPointRec>& dn);

// One fitted set: the curve, its inverse (for drawing) and their correlation.
struct SetFit {
    Triple Coef{};
    Triple InvCoef{};
    double R = 0;
};
// Fits a set: false when the curve is undetermined (nothing written). An
// inverse that cannot be fitted is left at zeros: it only draws the curve.
bool FitSet(const std::vector<CalPointRec>& set, SetFit& fit);

// Minimum entries of the list for each analysis.
inline constexpr std::size_t kSquareOneMinEntries = 4;
inline constexpr std::size_t kSquareTwoMinEntries = 6;

// ---- plot geometry ----

// The plot's axes and scales. With XisLog the abscissa is the logical value.
struct PlotAxes {
    bool XisLog = true;
    double PhysAxMin = 0, PhysAxMax = 0, PhysSpan = 0;
    double LogAxMin = 0, LogAxMax = 0, LogSpan = 0;
    float XScale = 0, YScale = 0;
    double Width = 0, Height = 0;
};
// Auto axes over the points' range: the physical axis starts at the least
// value and leaves a tenth of the range free above the greatest; the logical
// axis has 5 % of its range on either side.
void SetAutoAxes(PlotAxes& a, const PointsRange& r);
// Fixed axes: the channel's limits and the raw range 0 to 16384.
void SetChannelAxes(PlotAxes& a, double chMin, double chMax);
// Scales from spans and plot size; a zero span gives a zero scale.
void SetScales(PlotAxes& a);

struct PlotPoint {
    double X = 0, Y = 0;
};
PlotPoint PlotPosition(const PlotAxes& a, double logical, double physical);

// Ends of the fitted line across the logical axis, the first end moved up
// along the line to the physical axis minimum when below it and the second
// moved down to the maximum when above it. Empty (false) when Q0 and Q1 are both 0.
bool LineEnds(const PlotAxes& a, double Q0, double Q1, CalPointRec& from, CalPointRec& to);
// The 51 points (logical, physical) of a curve drawn as 50 segments across the
// abscissa: the logical axis with LQ (physical of logical) or the physical
// axis with LP (logical of physical).
std::vector<CalPointRec> CurvePoints(const PlotAxes& a, const Triple& LQ, const Triple& LP);

// Grid label at fraction f (0.1 to 0.9) of the plot's width (x) or of its
// height from the top (y).
double GridValueX(const PlotAxes& a, double f);
double GridValueY(const PlotAxes& a, double f);

} // namespace mCalibFit
