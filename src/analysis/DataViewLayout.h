// Geometry of the data view, kept free of widgets so it can be checked without
// drawing: where the 401 points of a lane stand, the lanes' heights and
// scales, which sample a point or a click shows, and how zoom, paging and the
// scroll bar move the view over the sample. Positions are pixels of the plot
// or of the stroke strip, (0, 0) at the top-left.
#pragma once

#include "core/SessionTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace DataViewLayout {

// Last point of a lane: every lane has points 0 to 400.
inline constexpr int kLastPoint = 400;
// The scroll bar runs from 0 to this.
inline constexpr int kScrollMax = 1000;
// Samples per point: 1 to 64 through the zoom commands.
inline constexpr int kMinXScale = 1;
inline constexpr int kMaxXScale = 64;
// Values far off a lane are held this far out, so a wild reading still runs
// off the plot without handing the painter huge numbers.
inline constexpr int kFarPixel = 100000;

struct PlotGeometry {
    double Width = 0, Height = 0;
    double LeftMargin = 0;                  // 3 % of the width
    double XStep = 0;                       // pixels per point
    std::array<int, kLastPoint + 1> X{};    // x of each point
    double LaneHeight = 0;
    // Per lane 1 to n (element 0 unused): pixels per unit, y of the bottom line.
    std::vector<double> YScale;
    std::vector<double> LaneBottom;
    int Lanes() const { return int(LaneBottom.size()) - 1; }
};

// Lays out a plot of the given size: the points from the left margin across
// the width, and one lane per entry 1 to n of laneChans (a channel-table row,
// or 0 for a number row) stacked from the top, leaving two scroll-bar heights
// below the last lane for the time labels and the scroll bar. A lane's scale
// spreads its row's Min to Max over the lane (0 when Max = Min, or for a row
// the table does not have).
PlotGeometry SetUpPoly(double width, double height, double scrollBarHeight, const std::vector<int>& laneChans,
                       const std::vector<ChannelRec>& calibr);

// The sample index under plot x: whole points from the left margin, times
// samples per point, from the view start. Not limited to the sample range.
int32_t RawXtoLog(const PlotGeometry& g, double x, int xScale, int32_t viewStart);
// The sample point j shows.
int64_t PointSample(int j, int xScale, int32_t viewStart);
// Sample 0 and the last sample are never plotted.
inline bool IsPlotted(int64_t sample, int32_t lastSample) { return sample > 0 && sample < lastSample; }
// y of a value on lane i (1 to n) whose channel starts at min; not clipped to the lane.
int LaneY(const PlotGeometry& g, int lane, double value, double min);
// The point a sample stands at: whole points from the view start, not limited to 0..400.
int64_t SamplePoint(int64_t sample, int32_t viewStart, int xScale);
// Colour number (1 to 8 of the curve colours) of lane i from 1.
int LaneColor(int lane);

// The view start after moving lstep screens (negative: back), within 0 to the last sample.
int32_t MoveView(int32_t viewStart, double lstep, int xScale, int32_t lastSample);
// The view start a scroll-bar value stands for.
int32_t ScrollViewStart(int value, int minimum, int maximum, int32_t lastSample);
// The scroll bar's large change: the share of its range one screen of 400
// points covers. None (keep the old one) for a matrix without a sample after
// sample 0, or a share no scroll bar takes.
std::optional<int> LargeChange(int scrollMax, int xScale, int32_t lastSample);
// Samples per point after zooming out (doubled up to 64) or in (halved down to 1).
int ZoomOut(int xScale);
int ZoomIn(int xScale);

// ---- stroke strip ----

// Each entry of the stroke table has a place of its own on the strip, the
// places side by side from the left edge to the right one: entry k's place
// runs from k to k + 1 places, and its dots stand in the middle of it. So the
// last entry is drawn inside the strip as the first is, and a click anywhere
// in a place chooses the entry drawn there.
struct StripScales {
    double XStep = 0;       // pixels of one entry's place
    double RateScale = 0;   // pixels per stroke per minute
    double SpeedScale = 0;  // pixels per m/s
    double LabelStep = 0;   // pixels between time labels
};
// Scales of a strip showing entries 0 to lastEntry; none when the table holds
// no stroke to place (lastEntry below 1).
std::optional<StripScales> StripLayout(double width, double height, int lastEntry);
// x of entry k's dots: the middle of its place.
double StripX(const StripScales& s, int32_t entry);
// y of a rate (10 at the bottom edge, 70 at the top) and of a speed (0 to 8 m/s).
double StripRateY(const StripScales& s, double height, double rate);
double StripSpeedY(const StripScales& s, double height, double speed);
// The stroke-table entry whose place holds strip x.
int32_t StripEntry(double x, double xStep);

} // namespace DataViewLayout
