// Reference tables built from calibration points, for sensors a line or a
// quadratic does not describe: 256 physical values evenly over a range, each
// paired with the logical value of a cubic fitted to the points nearby, then
// smoothed. Also the range proposed from the points and the points of the
// linear range kept for the line fit afterwards.
#pragma once

#include "acquisition/mCalibFit.h"
#include "acquisition/mRefTable.h"

#include <QString>
#include <vector>

namespace mCalibRef {

inline constexpr int kEntries = 256;
// Half-width, in physical units, of the window of points around each entry.
inline constexpr double kHalfWindow = 5;
// The proposed range stays this far inside the extreme points.
inline constexpr double kLimitMargin = 4;

// The proposed range: the physical value of the lowest point (one below its
// predecessor in both values) + 4 and of the highest - 4.
void FindLimits(const std::vector<CalPointRec>& points, double& lo, double& hi);

// Entry k of a table over [lo, hi]: Y = lo + k * (hi - lo) / 255, X the cubic
// of logical on physical fitted to the points (except the list's first and
// last) within 5 of Y, refitted without the points farther from it than the
// fit's standard deviation when more than three stay; Cnt the points that
// determined it. Entries with three points or fewer, or whose points determine
// no cubic, keep X and Cnt 0. Not smoothed.
RefTableRec BuildRefTable(const std::vector<CalPointRec>& points, double lo, double hi, const QString& name);
// The table as the calibration window saves it: built, then smoothed twice.
RefTableRec BuildSmoothedRefTable(const std::vector<CalPointRec>& points, double lo, double hi, const QString& name);

// The points whose physical value lies in [lo, hi], in order.
std::vector<CalPointRec> KeepRange(const std::vector<CalPointRec>& points, double lo, double hi);

} // namespace mCalibRef
