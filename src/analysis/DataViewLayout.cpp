/*
 * Computes the data view's geometry as plain numbers. SetUpPoly fixes the x of each of the 401
 * points and each lane's scale and bottom line. The other functions convert between plot pixels,
 * points and sample indexes, move and zoom the view, and place stroke-table entries on the strip.
 * Every conversion from double to integer goes through clampTo, so NaN, infinite or out-of-range
 * values land at a bound instead of reaching the cast.
 */
#include "analysis/DataViewLayout.h"

#include "core/mGlobFunc.h"
#include "platform/NumText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace DataViewLayout {

namespace {

int64_t clampTo(double v, int64_t lo, int64_t hi)
{
    // std::clamp returns NaN unchanged and the cast would then be undefined, so NaN is mapped to
    // lo here; infinities clamp to the nearest bound.
    if (std::isnan(v))
        return lo;
    return int64_t(std::clamp(v, double(lo), double(hi)));
}

int32_t toLong(double v)
{
    return int32_t(clampTo(NumText::RoundHalfEven(v), std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max()));
}

} // namespace

PlotGeometry SetUpPoly(double width, double height, double scrollBarHeight, const std::vector<int>& laneChans,
                       const std::vector<ChannelRec>& calibr)
{
    PlotGeometry g;
    g.Width = width;
    g.Height = height;
    // The margin and step are Singles, as the x positions have always been computed.
    g.LeftMargin = double(float(width * 0.03));
    // Example: width 1000 gives a margin of 30 and a step of 970 / 400 = 2.425, so point 1 stands
    // at trunc(2.425) + 30 = 32.
    g.XStep = double(float((width - g.LeftMargin) / kLastPoint));
    for (int i = 0; i <= kLastPoint; ++i)
        g.X[std::size_t(i)] = toLong(std::trunc(double(float(i) * float(g.XStep))) + g.LeftMargin);

    // Entry 0 of laneChans is not a lane, so n + 1 entries give n lanes; an empty list gives
    // vectors of one unused element and Lanes() of 0.
    const int n = std::max(int(laneChans.size()) - 1, 0);
    g.LaneHeight = mGlobFunc::SafeDiv(height - 2 * scrollBarHeight, n);
    g.YScale.assign(std::size_t(n) + 1, 0.0);
    g.LaneBottom.assign(std::size_t(n) + 1, 0.0);
    for (int j = 1; j <= n; ++j) {
        const int ch = laneChans[std::size_t(j)];
        // A channel outside the table keeps scale 0, so its curve lies flat on the lane's bottom
        // line.
        if (ch >= 0 && ch < int(calibr.size())) {
            const ChannelRec& c = calibr[std::size_t(ch)];
            g.YScale[std::size_t(j)] = mGlobFunc::SafeDiv(g.LaneHeight, c.Max - c.Min);
        }
        // Lane j's bottom is j lane heights down, so lane 1 fills the top LaneHeight pixels.
        g.LaneBottom[std::size_t(j)] = j * g.LaneHeight;
    }
    return g;
}

int32_t RawXtoLog(const PlotGeometry& g, double x, int xScale, int32_t viewStart)
{
    // Whole points towards zero: with margin 30 and step 2.425, x 40 gives trunc(4.12) = 4 points,
    // times xScale 8 plus viewStart 100 gives sample 132.
    const double points = std::trunc(mGlobFunc::SafeDiv(x - g.LeftMargin, g.XStep));
    return toLong(points * xScale + viewStart);
}

int64_t PointSample(int j, int xScale, int32_t viewStart) { return int64_t(j) * xScale + viewStart; }

int LaneY(const PlotGeometry& g, int lane, double value, double min)
{
    if (lane < 1 || lane > g.Lanes())
        return kFarPixel;
    const double y = g.LaneBottom[std::size_t(lane)] - (value - min) * g.YScale[std::size_t(lane)];
    // A NaN or infinite reading is sent off the plot rather than rounded.
    if (!std::isfinite(y))
        return kFarPixel;
    return int(clampTo(NumText::RoundHalfEven(y), -kFarPixel, kFarPixel));
}

int64_t SamplePoint(int64_t sample, int32_t viewStart, int xScale)
{
    return (sample - viewStart) / std::max(xScale, 1); // whole points, towards zero
}

// Adding 8 before the second modulo keeps lane 0 and below in range: lane 0 gives (-1 % 8 + 8) % 8
// + 1 = 8, lane 9 gives 1.
int LaneColor(int lane) { return ((lane - 1) % 8 + 8) % 8 + 1; }

int32_t MoveView(int32_t viewStart, double lstep, int xScale, int32_t lastSample)
{
    // The screen count is truncated in points before scaling: lstep 0.5 with xScale 4 moves 200 *
    // 4 = 800 samples.
    const double moved = double(viewStart) + std::trunc(lstep * kLastPoint) * xScale;
    const int64_t v = clampTo(NumText::RoundHalfEven(moved), 0, std::max<int64_t>(lastSample, 0));
    return int32_t(v);
}

int32_t ScrollViewStart(int value, int minimum, int maximum, int32_t lastSample)
{
    // With a range of 0 to 1000, value 250 over 8000 samples gives 0.25 * 8000 = sample 2000.
    const float share = float(mGlobFunc::SafeDiv(value, maximum - minimum));
    return toLong(std::trunc(double(share) * lastSample));
}

std::optional<int> LargeChange(int scrollMax, int xScale, int32_t lastSample)
{
    // Example: scrollMax 1000, xScale 2 and 8000 samples give 1000 * 800 / 8000 = 100; the negated
    // test also rejects NaN.
    const double v = NumText::RoundHalfEven(scrollMax * mGlobFunc::SafeDiv(double(xScale) * kLastPoint, lastSample));
    if (!(v >= 1))
        return std::nullopt;
    // A short sample: one screen covers more than the whole range.
    return int(std::min(v, 32767.0));
}

int ZoomOut(int xScale) { return xScale <= kMaxXScale - 1 ? xScale * 2 : xScale; }

// Halves round to even, so scale 3 becomes 2.
int ZoomIn(int xScale) { return xScale >= 2 ? int(NumText::RoundHalfEven(xScale / 2.0)) : xScale; }

std::optional<StripScales> StripLayout(double width, double height, int lastEntry)
{
    if (lastEntry < 1)
        return std::nullopt;
    StripScales s;
    // With width 800 and lastEntry 3, each place is 200 pixels and entry 0's dots stand at x 100.
    s.XStep = width / (lastEntry + 1);
    s.RateScale = height / 60;
    s.SpeedScale = height / 8;
    s.LabelStep = width / 20;
    return s;
}

double StripX(const StripScales& s, int32_t entry) { return (entry + 0.5) * s.XStep; }

double StripRateY(const StripScales& s, double height, double rate) { return height - (rate - 10) * s.RateScale; }

double StripSpeedY(const StripScales& s, double height, double speed) { return height - speed * s.SpeedScale; }

int32_t StripEntry(double x, double xStep)
{
    // A zero, negative or NaN step chooses no entry; x between -xStep and 0 truncates to entry 0,
    // further left to -1.
    if (!(xStep > 0))
        return -1;
    return int32_t(clampTo(std::trunc(x / xStep), -1, std::numeric_limits<int32_t>::max()));
}

} // namespace DataViewLayout
