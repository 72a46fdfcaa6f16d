// Small routines shared by the live panels, stroke processing, report and data
// player: a window of recent values, comma lists, the play row, cubic
// interpolation and array extremes. User-interface thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace mProcFuncs {

// The row (sample index of gData) being played. Only the window that is
// playing moves it.
inline int32_t gPlayRow = 0;

// Shifts v(2..u) down to v(1..u-1) and puts newValue at v(u), u the last
// index: a window of the last u values, newest last. Element 0 is left alone
// unless it is the only one. An empty array is left as it is.
void ShiftAppend(std::vector<double>& v, double newValue);

// Splits text at every "," (nothing trimmed, empty pieces kept) into out(0..).
// An empty text gives false and leaves out as it was.
bool SplitToStrings(const QString& text, QStringList& out);

// Splits text at "," into the pieces' leading numbers (0 when none). An empty
// text leaves out as it was. Always false; callers ignore the result.
bool SplitToDoubles(const QString& text, std::vector<double>& out);

// Moves gPlayRow, from where it stands, to the last row of gData whose time is
// below t; row 0 when none is, the last row when t is at or past its time.
// A row whose time equals t gives the row before it (except rows 0 and last).
// Leaves gPlayRow alone when gData holds no rows.
void SeekTimeRow(double t);

// Value at xq of the cubic through the points (x(i), y(i)), i = 1..4; 0 when
// no cubic fits them (two equal x values).
double CubicFitValue(const std::vector<double>& x, const std::vector<double>& y, double xq);
// The same, telling a fit that fails (false, value untouched) from a value of 0.
bool CubicFit(const std::vector<double>& x, const std::vector<double>& y, double xq, double& value);

// "MIN" or "MAX" (exact case) of v(0..), starting from 2147483647 or
// -2147483647 as the result before the first element; any other kind gives 0.
double ArrayMinMax(const std::vector<double>& v, const QString& kind);

} // namespace mProcFuncs
