#include "analysis/DataViewEdit.h"

#include "analysis/mProcess.h"
#include "core/LogClock.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "platform/NumText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace DataViewEdit {

namespace {

bool inTable(const std::vector<StrokeRec>& tab, int32_t i) { return i >= 0 && i < int32_t(tab.size()); }

// Walks the time steps j -> j + 1 for j from `from` to `to` (before the last
// sample), each at the mean speed of its two samples, calling step(j, distance
// so far) for every step taken. Steps that are not positive before the first
// positive one are passed over; one after it ends the walk.
template <typename Step>
void walkDistance(const SampleMatrix& m, int vRow, int32_t from, int32_t to, Step&& step)
{
    double dist = 0;
    bool moving = false;
    for (int32_t j = from; j <= to && j < m.LastSample(); ++j) {
        const double dt = m(0, j + 1) - m(0, j);
        if (!(dt > 0)) {
            if (moving)
                break;
            continue;
        }
        moving = true;
        dist += dt * (m(vRow, j + 1) + m(vRow, j)) / 2;
        step(j, dist);
    }
}

} // namespace

bool DeleteSamples(SampleMatrix& m, std::vector<int32_t>& pos, int32_t& start, int32_t& stop)
{
    const int32_t last = m.LastSample();
    if (last < 0)
        return false;
    mGlobFunc::LimitValue(start, 0, last);
    mGlobFunc::LimitValue(stop, 0, last);
    if (start >= stop)
        return false;
    const bool posInStep = int64_t(pos.size()) == int64_t(last) + 1;
    for (int r = 0; r <= m.LastRow(); ++r) {
        std::vector<double>& row = m.Row(r);
        row.erase(row.begin() + start, row.begin() + stop);
    }
    std::vector<int> breaks;
    for (int r : m.Breaks()) {
        const int moved = r < start ? r : std::max(r - (stop - start), start);
        // One at the first sample has nothing before it.
        if (moved > 0 && (breaks.empty() || breaks.back() < moved))
            breaks.push_back(moved);
    }
    // A cut that leaves the times either side of it further apart than a
    // stroke lasts breaks the samples there, as such a gap in the unit's clock does.
    if (start > 0 && start <= m.LastSample() && IsClockGap(m(0, start - 1), m(0, start))) {
        const auto at = std::lower_bound(breaks.begin(), breaks.end(), start);
        if (at == breaks.end() || *at != start)
            breaks.insert(at, start);
    }
    m.SetBreaks(std::move(breaks));
    if (posInStep)
        pos.erase(pos.begin() + start, pos.begin() + stop);
    else
        pos.clear();
    return true;
}

void CutNumberRows(std::vector<double>& distCurve, std::vector<RatePointRec>& rates, int32_t lastBefore,
                   int32_t start, int32_t stop)
{
    if (start < 0 || start >= stop || stop > lastBefore)
        return;
    if (int64_t(distCurve.size()) == int64_t(lastBefore) + 1)
        distCurve.erase(distCurve.begin() + start, distCurve.begin() + stop);
    std::vector<RatePointRec> kept;
    for (RatePointRec r : rates) {
        if (r.Pos >= float(start) && r.Pos < float(stop))
            continue;
        if (r.Pos >= float(stop))
            r.Pos -= float(stop - start);
        kept.push_back(r);
    }
    if (kept.empty())
        kept.emplace_back();
    rates = std::move(kept);
}

std::optional<int32_t> TrimStrokes(std::vector<StrokeRec>& tab, int32_t first, int32_t last)
{
    if (!inTable(tab, first) || !inTable(tab, last) || first >= last)
        return std::nullopt;
    std::vector<StrokeRec> kept(tab.begin() + first, tab.begin() + last);
    const auto n = int32_t(kept.size());
    kept.push_back(tab[std::size_t(last)]);
    tab = std::move(kept);
    return n;
}

std::optional<std::pair<int32_t, int32_t>> CountedStrokes(const std::vector<StrokeRec>& tab, int32_t first,
                                                          int32_t last)
{
    if (!inTable(tab, first) || !inTable(tab, last))
        return std::nullopt;
    const int64_t end = std::min<int64_t>(last, int64_t(tab.size()) - 2);
    std::optional<std::pair<int32_t, int32_t>> counted;
    for (int64_t i = int64_t(first) + 1; i <= end; ++i) {
        if (!(tab[std::size_t(i)].Rate > 0))
            continue;
        if (!counted)
            counted.emplace(int32_t(i - 1), int32_t(i));
        counted->second = int32_t(i);
    }
    return counted;
}

bool StrokeByteRange(const std::vector<StrokeRec>& tab, int32_t first, int32_t last, int32_t& from, int32_t& to)
{
    if (!inTable(tab, first) || !inTable(tab, last) || tab.size() < 2)
        return false;
    const auto pos = [&tab](int64_t k) { return int64_t(tab[std::size_t(k)].Pos); };
    const int64_t end = std::min<int64_t>(last, int64_t(tab.size()) - 2);
    // Half the stroke that ends at entry first; where none does (entry 0, or
    // a scan's first stroke start, before which lies whatever the recording
    // began with, maybe a few samples), half the stroke after it.
    const bool strokeEndsThere = first > 0 && tab[std::size_t(first)].Rate > 0;
    const int64_t before = strokeEndsThere ? pos(first) - pos(first - 1)
                                           : (int64_t(first) + 1 < int64_t(tab.size()) ? pos(first + 1) - pos(first) : 0);
    const int64_t after = pos(end + 1) - pos(end);
    from = int32_t(std::max<int64_t>(pos(first) - std::max<int64_t>(before / 2, 3), 0));
    to = int32_t(std::min<int64_t>(pos(end) + std::max<int64_t>(after / 2, 3), std::numeric_limits<int32_t>::max()));
    return true;
}

bool StrokeTimes(const std::vector<StrokeRec>& tab, int32_t first, int32_t last, double& startT, double& finishT)
{
    if (!inTable(tab, first) || !inTable(tab, last))
        return false;
    startT = tab[std::size_t(first)].Time - tab[0].Time;
    finishT = tab[std::size_t(last)].Time - tab[0].Time;
    return true;
}

std::optional<SelectedSpan> SelectedStrokes(const std::vector<StrokeRec>& tab, int32_t first, int32_t last)
{
    SelectedSpan span;
    const auto counted = CountedStrokes(tab, first, last);
    span.First = counted ? counted->first : first;
    span.Last = counted ? counted->second : last;
    if (!StrokeByteRange(tab, span.First, span.Last, span.From, span.To) ||
        !StrokeTimes(tab, span.First, span.Last, span.StartT, span.FinishT))
        return std::nullopt;
    return span;
}

bool DistanceCurve(const SampleMatrix& m, int vRow, int32_t start, int32_t& stop, std::vector<double>& curve)
{
    const int32_t last = m.LastSample();
    if (vRow < 0 || vRow > m.LastRow() || start < 0 || start > last)
        return false;
    curve.assign(std::size_t(last) + 1, 0.0);
    if (stop == 0)
        stop = last;
    walkDistance(m, vRow, start, stop, [&curve](int32_t j, double dist) { curve[std::size_t(j)] = dist; });
    return true;
}

std::optional<double> SelectionDistance(const SampleMatrix& m, int vRow, int32_t start, int32_t stop)
{
    const int32_t last = m.LastSample();
    if (vRow < 0 || vRow > m.LastRow() || start < 0 || start > last || stop < 0 || stop > last)
        return std::nullopt;
    if (stop < start)
        return -*SelectionDistance(m, vRow, stop, start);
    // The curve's entries at the marks, each the distance up to the sample after
    // it; past a step that ended the walk the distance stays where it stopped.
    double atStart = 0, atStop = 0;
    walkDistance(m, vRow, start, std::min(stop, last - 1), [&](int32_t j, double dist) {
        if (j == start)
            atStart = dist;
        atStop = dist;
    });
    return atStop - atStart;
}

std::vector<StrokeEvent> StrokeEvents()
{
    std::vector<StrokeEvent> events;
    int32_t pos = 0;
    const int32_t last = gData.LastSample();
    mProcess::CycleEvent e;
    while (mProcess::FindNextCycle(pos, last, e))
        events.push_back({pos, e.T, e.SpansBreak});
    return events;
}

std::vector<RatePointRec> RatePoints(const std::vector<StrokeEvent>& events)
{
    std::vector<RatePointRec> list;
    for (std::size_t i = 1; i < events.size(); ++i) {
        if (events[i].SpansBreak)
            continue;
        RatePointRec r;
        r.Pos = float((double(events[i].Pos) + events[i - 1].Pos) / 2);
        r.Rate = float(mGlobFunc::SafeDiv(60, events[i].T - events[i - 1].T));
        list.push_back(r);
    }
    if (list.empty())
        list.emplace_back();
    return list;
}

bool AccToVel(SampleMatrix& m, int32_t start, int32_t stop)
{
    if (std::max(kAccRow, kVelRow) > m.LastRow() || start < 0 || stop > m.LastSample())
        return false;
    double v = 0;
    for (int32_t j = start + 1; j <= stop; ++j) {
        v += (m(kAccRow, j - 1) + m(kAccRow, j)) / 2 * (m(0, j) - m(0, j - 1));
        m(kVelRow, j) = v;
    }
    return true;
}

QString DurationText(double seconds)
{
    const double r = NumText::RoundHalfEven(seconds);
    const double minutes = std::trunc(r / 60);
    const double rest = std::fmod(r, 60); // the sign of the duration, as whole minutes are
    return QStringLiteral("Duration=") + NumText::Format(minutes, QStringLiteral("0")) + QStringLiteral("m ") +
           NumText::Format(rest, QStringLiteral("0.0")) + u's';
}

} // namespace DataViewEdit
