// Geometry of the two channel indicator windows, kept free of widgets so it can
// be checked without drawing: margins, scales, band and column positions, and
// where a raw value lands. All positions are whole pixels of the window's
// inner area, (0, 0) at its top-left. Raw values 0 to 16384 span the plot.
#pragma once

#include "core/SessionTypes.h"

#include <QPoint>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace IndicatorLayout {

// Raw units across the plot.
inline constexpr int kRawSpan = 16384;
// Columns of the trace sweep.
inline constexpr int kTrackColumns = 255;
// Channel elements of the current sample (1 to 84), and so the trace slots.
inline constexpr int kMaxChannels = 84;
// Bands of the value profile: its line of up to 256 points holds 127 channels.
// Bands past element 84 have no value and keep the stroke of the band above.
inline constexpr int kMaxProfileChannels = 127;
// Positions of values far off the plot are held this far out, so a wild
// reading still runs off the window without handing the painter huge numbers.
inline constexpr int kFarPixel = 100000;

// The channel count a window shows for the session's count: 0 to kMaxChannels
// (traces), 0 to kMaxProfileChannels (value profile).
int ChannelsShown(int chanCount);
int ProfileChannelsShown(int chanCount);

// Drawing colour of channel i (from 1): the curve colours 1 to 8 in turn.
uint32_t ChannelColor(int i);

// "i ParamID" when the channel table has row i, else "i".
QString ChannelLabel(int i, const std::vector<ChannelRec>& calibr);

// whole part of (value * plotSize / kRawSpan), held within kFarPixel; none
// for a value without a position (NaN, infinite).
std::optional<int> RawToPixels(double value, int plotSize);

// ---- value profile (fCheckChans) ----

struct CheckLayout {
    int Width = 0, Height = 0;   // inner size
    int Channels = 0;            // bands
    int LeftMargin = 0;          // whole part of 6 % of the width
    int TopMargin = 0;           // whole part of 2 % of the height
    double XScale = 0;           // pixels per raw unit
    double RowHeight = 0;        // pixels per band
    std::vector<int> RowY;       // band edges y(0) .. y(Channels)
    int PlotWidth() const { return Width - 2 * LeftMargin; }
    int PlotHeight() const { return Height - 2 * TopMargin; }
};

CheckLayout CheckChansLayout(int width, int height, int channels);

// x of a raw value in the profile; none when it has no position.
std::optional<int> CheckValueX(const CheckLayout& l, double value);

// The profile line: points 0 .. 2 * Channels. Point 0 is (left margin, y(0));
// points 2j - 1 and 2j carry channel j's x at y(j - 1) and y(j).
// Sets point 0 and every point's y; the x of the others stay as they are.
void SetProfileY(const CheckLayout& l, std::vector<QPoint>& pts);
// Sets the x of channel j (1 to Channels) from rawRow[j]; a value without a
// position keeps the previous channel's x (channel 1: the left margin).
void SetProfileX(const CheckLayout& l, std::span<const double> rawRow, std::vector<QPoint>& pts);

struct ScaleTick {
    int X;      // the tick line's x
    int Value;  // its label
};
// Ten ticks at tenths of the raw span: 0, 1638, 3276 ... 14745.
std::array<ScaleTick, 10> CheckScaleTicks(const CheckLayout& l);
// Which tick labels to write, each starting at its tick and `widths[k]` pixels
// wide: from the left, a label that would run into the one written before it
// (less than `gap` pixels apart) or past the window's right edge is left out,
// so a narrow window shows fewer numbers rather than a smear of digits.
std::array<bool, 10> CheckScaleLabelsShown(const CheckLayout& l, const std::array<ScaleTick, 10>& ticks,
                                           const std::array<int, 10>& widths, int gap);

// ---- scrolling traces (fTrackChans) ----

struct TrackLayout {
    int Width = 0, Height = 0;
    int Channels = 0;
    int LeftMargin = 0;          // whole part of 2 % of the width
    int TopMargin = 0;           // whole part of 2 % of the height
    double Step = 0;             // pixels per column
    double YScale = 0;           // pixels per raw unit
    int BaseLine = 0;            // y of raw value 0
    // Column c spans ColumnX[c] to ColumnX[c + 1].
    std::array<int, kTrackColumns + 1> ColumnX{};
    int X1(int column) const { return ColumnX[size_t(column)]; }
    int X2(int column) const { return ColumnX[size_t(column) + 1]; }
};

TrackLayout TrackChansLayout(int width, int height, int channels);

// y of a raw value on the traces; none when it has no position.
std::optional<int> TrackValueY(const TrackLayout& l, double value);

} // namespace IndicatorLayout
