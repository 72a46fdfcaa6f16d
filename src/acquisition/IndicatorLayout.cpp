/*
 * Works out the pixel geometry of the value-profile and scrolling-trace windows from a window size
 * and a channel count, without any widget. CheckChansLayout and TrackChansLayout turn a size into
 * a layout struct, and the other functions only read that struct. Every raw value goes through
 * RawToPixels, which scales 0 to kRawSpan onto a plot dimension and returns no position for NaN or
 * infinite results. SetProfileX first calls SetProfileY when the point vector is too short, so the
 * points always exist before their x values are written.
 */
#include "acquisition/IndicatorLayout.h"

#include "core/mGlobData.h"

#include <algorithm>
#include <cmath>

namespace IndicatorLayout {

int ChannelsShown(int chanCount)
{
    return std::clamp(chanCount, 0, kMaxChannels);
}

int ProfileChannelsShown(int chanCount)
{
    return std::clamp(chanCount, 0, kMaxProfileChannels);
}

// The +8 corrects C++'s negative remainder: i = 0 gives (-1 % 8 + 8) % 8 + 1 = 8, and i = 9 gives
// 1, so gRGBArr is read only at indices 1 to 8.
uint32_t ChannelColor(int i)
{
    // ((i - 1) mod 8) + 1, kept within 1 to 8 for any i.
    const int k = ((i - 1) % 8 + 8) % 8 + 1;
    // Only the low 24 bits (the RGB part) are kept, so any bits stored above them are dropped.
    return uint32_t(gRGBArr[size_t(k)]) & 0xFFFFFFu;
}

QString ChannelLabel(int i, const std::vector<ChannelRec>& calibr)
{
    QString label = QString::number(i);
    // Row 0 never adds a ParamID; an i past the end of the table leaves just the number.
    if (i >= 1 && size_t(i) < calibr.size())
        label += u' ' + calibr[size_t(i)].ParamID;
    return label;
}

std::optional<int> RawToPixels(double value, int plotSize)
{
    // Example: value 8192 on an 800-pixel plot gives 8192 * 800 / 16384 = 400.
    const double d = value * plotSize / kRawSpan;
    if (!std::isfinite(d))
        return std::nullopt;
    // Clamping before the cast keeps the int conversion in range. floor rounds negatives down, so
    // -0.5 becomes -1, not 0.
    return int(std::floor(std::clamp(d, double(-kFarPixel), double(kFarPixel))));
}

// ---- value profile ----

CheckLayout CheckChansLayout(int width, int height, int channels)
{
    CheckLayout l;
    l.Width = std::max(width, 0);
    l.Height = std::max(height, 0);
    l.Channels = ProfileChannelsShown(channels);
    // Whole parts of exact percentages, so 6 % of 100 is 6.
    l.LeftMargin = l.Width * 6 / 100;
    l.TopMargin = l.Height * 2 / 100;
    // XScale is the width-only counterpart of RawToPixels' per-value scaling.
    l.XScale = double(l.PlotWidth()) / kRawSpan;
    // With zero bands the height is not divided, so RowHeight stays 0 and no division by zero
    // occurs.
    l.RowHeight = l.Channels > 0 ? double(l.PlotHeight()) / l.Channels : 0.0;
    l.RowY.resize(size_t(l.Channels) + 1);
    // Each edge is computed from the whole plot height rather than by adding RowHeight, so
    // rounding does not pile up. For a height of 100 and 3 bands the edges are 0, 33, 66, 100,
    // plus TopMargin, and the last edge lands exactly on the plot's bottom.
    for (int i = 0; i <= l.Channels; ++i)
        l.RowY[size_t(i)] = (l.Channels > 0 ? l.PlotHeight() * i / l.Channels : 0) + l.TopMargin;
    return l;
}

std::optional<int> CheckValueX(const CheckLayout& l, double value)
{
    const auto px = RawToPixels(value, l.PlotWidth());
    if (!px)
        return std::nullopt;
    return *px + l.LeftMargin;
}

void SetProfileY(const CheckLayout& l, std::vector<QPoint>& pts)
{
    // The line needs 2 * Channels + 1 points: 7 points for 3 channels.
    pts.resize(size_t(2 * l.Channels) + 1);
    pts[0] = QPoint(l.LeftMargin, l.RowY[0]);
    for (int j = 1; j <= l.Channels; ++j) {
        pts[size_t(2 * j - 1)].setY(l.RowY[size_t(j - 1)]);
        pts[size_t(2 * j)].setY(l.RowY[size_t(j)]);
    }
}

void SetProfileX(const CheckLayout& l, std::span<const double> rawRow, std::vector<QPoint>& pts)
{
    // When the vector is short, SetProfileY resizes it and fills in y first, so every index
    // written below exists.
    if (pts.size() < size_t(2 * l.Channels) + 1)
        SetProfileY(l, pts);
    // x carries forward: a channel with no value, or no position, is drawn at the previous
    // channel's x, so the line goes straight down through it.
    int x = l.LeftMargin;
    for (int j = 1; j <= l.Channels; ++j) {
        if (size_t(j) < rawRow.size())
            if (const auto v = CheckValueX(l, rawRow[size_t(j)]))
                x = *v;
        pts[size_t(2 * j - 1)].setX(x);
        pts[size_t(2 * j)].setX(x);
    }
}

std::array<ScaleTick, 10> CheckScaleTicks(const CheckLayout& l)
{
    std::array<ScaleTick, 10> ticks{};
    for (int k = 0; k < 10; ++k) {
        // v = 16384 / 10 * k, on the plot and as its whole part.
        ticks[size_t(k)].X = l.PlotWidth() * k / 10 + l.LeftMargin - 1;
        // Integer arithmetic, so tick 3 reads 16384 * 3 / 10 = 4915.
        ticks[size_t(k)].Value = kRawSpan * k / 10;
    }
    return ticks;
}

std::array<bool, 10> CheckScaleLabelsShown(const CheckLayout& l, const std::array<ScaleTick, 10>& ticks,
                                           const std::array<int, 10>& widths, int gap)
{
    std::array<bool, 10> shown{};
    std::optional<int> end; // right edge of the last label written
    for (size_t k = 0; k < ticks.size(); ++k) {
        const int x = ticks[k].X;
        // A label is judged by its right edge against the next label's start and against the
        // window width, not by its tick x alone.
        const int right = x + widths[k];
        // The first label always stands: the scale's origin tells what the ticks count from.
        if (k > 0 && ((end && x < *end + gap) || right > l.Width))
            continue;
        shown[k] = true;
        end = right;
    }
    return shown;
}

// ---- scrolling traces ----

TrackLayout TrackChansLayout(int width, int height, int channels)
{
    TrackLayout l;
    l.Width = std::max(width, 0);
    l.Height = std::max(height, 0);
    l.Channels = ChannelsShown(channels);
    l.LeftMargin = l.Width * 2 / 100;
    l.TopMargin = l.Height * 2 / 100;
    const int plotW = l.Width - 2 * l.LeftMargin;
    const int plotH = l.Height - 2 * l.TopMargin;
    // Step is fractional. ColumnX below holds the rounded whole-pixel edges that drawing actually
    // uses.
    l.Step = double(plotW) / kTrackColumns;
    l.YScale = double(plotH) / kRawSpan;
    l.BaseLine = l.Height - l.TopMargin;
    // Like RowY, each edge comes from plotW * c / 255 directly, so the last column ends exactly at
    // plotW + LeftMargin.
    for (int c = 0; c <= kTrackColumns; ++c)
        l.ColumnX[size_t(c)] = plotW * c / kTrackColumns + l.LeftMargin;
    return l;
}

std::optional<int> TrackValueY(const TrackLayout& l, double value)
{
    const auto px = RawToPixels(value, l.Height - 2 * l.TopMargin);
    if (!px)
        return std::nullopt;
    // Screen y grows downward, so a larger value is subtracted from the baseline and sits higher.
    return l.BaseLine - *px;
}

} // namespace IndicatorLayout
