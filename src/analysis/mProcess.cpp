#include "analysis/mProcess.h"

#include "core/LogClock.h"
#include "core/MainFormLink.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace mProcess {

namespace {

using mGlobFunc::SafeDiv;

// Position the last FindNextCycle left. A call from anywhere else starts a
// new scan with no values, so values of another scan can never make an event.
int32_t sNextPos = -1;
// The newest key value began at the last sample read: the threshold modes
// test their four values once, at the sample after it.
bool sNewestFresh = false;
// Where the last event this scan reported lies (the sample that reached the
// threshold, or the turn's last sample). A key value equal to the threshold
// satisfies two successive windows of one crossing; the second, at the same
// sample, is not a stroke.
bool sHasEvent = false;
int32_t sLastEventPos = 0;
// The samples broke (gData's breaks: the unit's clock started again, or
// jumped on over a gap longer than a stroke) since the scan's last event (or
// its start), and the window started afresh there.
bool sBroke = false;

std::unique_ptr<mGlobFunc::AtomicFile> sStrokeLog;

const QString kNoCycle = QStringLiteral("Could not find any cycle!");

void startScan() { sNextPos = -1; }

void clearWindow()
{
    gCycleWindow.Keys.Clear();
    sNewestFresh = false;
    sHasEvent = false;
    sBroke = false;
}

// Whether the samples of gData break at a sample: no key value before it is
// compared with one from it on.
bool breakAt(int32_t s) { return gData.BreaksAt(s); }

// Whether they break at a sample after `from` up to `to`.
bool breakWithin(int32_t from, int32_t to)
{
    const std::vector<int>& r = gData.Breaks();
    const auto at = std::upper_bound(r.begin(), r.end(), from);
    return at != r.end() && *at <= to;
}

// Threshold modes: two samples on the near side of the threshold (the second
// may touch it), then two on the far side (the first may touch it), a key held
// on the threshold being one of them; k the four newest values, oldest first.
// The crossing is timed on the straight line between the samples either side
// of it, or where a value on the threshold was reached; `where` is the first
// sample at or past the threshold.
bool thresholdEvent(const KeyRuns& keys, double th, double& at, int32_t& where)
{
    const KeyRuns::Value& k1 = keys.Back(2);
    const KeyRuns::Value& k2 = keys.Back(1);
    const double k0 = keys.Key(3), k3 = keys.Key(0);
    if (gKeyMode == 0) {
        if (!(k0 > th && k1.Key >= th && k2.Key <= th && k3 < th))
            return false;
        at = k1.LastT + SafeDiv((k2.FirstT - k1.LastT) * (k1.Key - th), k1.Key - k2.Key);
    } else {
        if (!(k0 < th && k1.Key <= th && k2.Key >= th && k3 > th))
            return false;
        at = k1.LastT + SafeDiv((k2.FirstT - k1.LastT) * (th - k1.Key), k2.Key - k1.Key);
    }
    where = k2.FirstPos;
    if (k1.Key == th) {
        at = k1.FirstT;
        where = k1.FirstPos;
    }
    return true;
}

// Peak modes: a minimum (maximum) two values back, the fall (rise) before it
// and the rise (fall) after it of two values each, timed at the last sample of
// the turn's run.
bool peakEvent(const KeyRuns& keys, double& at, int32_t& where)
{
    const double k0 = keys.Key(4), k1 = keys.Key(3), k2 = keys.Key(2), k3 = keys.Key(1), k4 = keys.Key(0);
    const bool found = gKeyMode == 2 ? k0 >= k1 && k1 >= k2 && k2 < k3 && k3 < k4
                                     : k0 <= k1 && k1 <= k2 && k2 > k3 && k3 > k4;
    if (found) {
        at = keys.Back(2).LastT;
        where = keys.Back(2).LastPos;
    }
    return found;
}

bool rowExists(int row) { return row >= 0 && row <= gData.LastRow(); }

int channelCount() { return std::max<int>(gSess.Main.ChanCount, 0); }

int16_t toCount16(int64_t n) { return int16_t(std::clamp<int64_t>(n, 0, std::numeric_limits<int16_t>::max())); }

// Square root of a variance that rounding may have made slightly negative.
double sdOf(double variance) { return variance > 0 ? std::sqrt(variance) : 0.0; }

double cellOr0(const CycleMatrix& m, int point, int chan)
{
    if (point > m.LastRow() || chan > m.LastSample())
        return 0.0;
    return m(point, chan);
}

struct PassArrays {
    CycleMatrix* Sum;
    CycleMatrix* Cnt;
    CycleMatrix* Sq;
};

bool passArrays(int16_t pass, PassArrays& out)
{
    if (pass == 1)
        out = {&gCycSum1, &gCycCnt1, &gCycSq1};
    else if (pass == 2)
        out = {&gCycSum2, &gCycCnt2, &gCycSq2};
    else
        return false;
    return true;
}

void warnNoCycle() { Dialogs::MsgBox(kNoCycle, Dialogs::Buttons::OK, QStringLiteral("Warning!")); }

// A period on a bound of the SD band counts: the bounds are inclusive, and a
// period equal to the mean as finely as the time row holds its times lies on
// them. Each of the two times `from` and `to` a period is taken from was
// rounded to the row's resolution (TimeResolution: no finer than the unit's
// clock readings they came from), so the period lies within two resolutions
// of the one the unit timed, and within four of an equal one or of their mean
// (periods of 220 ms timed near the clock's top come out 1e-9 s apart, their
// SD 0). The bounds, from a variance taken as Q/n - mean^2, round far less
// than that (with two periods, both lie on them).
bool inBand(double period, double from, double to, double lo, double hi)
{
    const double slack = 4 * TimeResolution(std::max(std::abs(from), std::abs(to)));
    return period >= lo - slack && period <= hi + slack;
}

// The scan shared by the period statistics: the periods between successive
// events of first..last, with filter only those within lo..hi. None without an
// event; a Count of 0 (and figures of 0) with one.
std::optional<PeriodStats> scanPeriods(int32_t first, int32_t last, double lo, double hi, bool filter)
{
    startScan();
    int32_t p = first;
    CycleEvent e;
    if (!FindNextCycle(p, last, e))
        return std::nullopt;
    int32_t n = 0;
    double sum = 0, sumSq = 0;
    double prev = e.T;
    // An event found while reading sample last ends the scan uncounted, and
    // a cycle across a break of the samples is no stroke.
    while (FindNextCycle(p, last, e) && p <= last) {
        const double d = e.T - prev;
        if (!e.SpansBreak && (!filter || inBand(d, prev, e.T, lo, hi))) {
            ++n;
            sum += d;
            sumSq += d * d;
        }
        prev = e.T;
    }
    PeriodStats stats;
    stats.Count = n;
    stats.Period = SafeDiv(sum, n);
    stats.Rate = SafeDiv(60, stats.Period);
    stats.PeriodSD = sdOf(SafeDiv(sumSq, n) - stats.Period * stats.Period);
    return stats;
}

// CycleStats, handing back what it published.
bool cycleStats(int32_t first, int32_t last, PeriodStats& out)
{
    const auto all = scanPeriods(first, last, 0, 0, false);
    if (!all)
        return false;
    if (all->Count < 1) {
        gCycPeriod = 0;
        gCycPeriodSD = 0;
        return false;
    }
    out = *all;
    gStrokeCount = toCount16(out.Count);
    gCycPeriod = out.Period;
    gStrokeRate = out.Rate;
    gCycPeriodSD = out.PeriodSD;
    return true;
}

} // namespace

// ---- stroke events and period statistics ----

bool FindNextCycle(int32_t& pos, int32_t last, CycleEvent& event)
{
    const int32_t from = pos;
    if (pos < 2)
        pos = 2;
    if (pos != sNextPos) {
        clearWindow();
        // The samples a caller starts from before the first one read (sample
        // 0 or 1) lie across a break from it too.
        sBroke = breakWithin(from, pos);
    }
    const double th = gSess.Main.Threshold;
    KeyRuns& keys = gCycleWindow.Keys;
    const bool keyRow = rowExists(gKeyChan);
    const bool thresholdMode = gKeyMode == 0 || gKeyMode == 1;
    const bool peakMode = gKeyMode == 2 || gKeyMode == 3;
    // The last two samples of the matrix are never read.
    const int64_t end = std::min<int64_t>(int64_t(gData.LastSample()) - 2, last);
    while (keyRow && pos <= end) {
        bool found = false;
        double eventT = 0;
        int32_t eventPos = 0;
        // The threshold modes leave the newest sample out of their test.
        if (thresholdMode && sNewestFresh && keys.Count() >= 4)
            found = thresholdEvent(keys, th, eventT, eventPos);
        // An event of the samples before a break ends the cycle it ends.
        const bool spans = sBroke;
        // Where the samples break the window starts afresh.
        const bool broke = keys.Count() > 0 && breakAt(pos);
        if (broke) {
            keys.Clear();
            sNewestFresh = false;
            sBroke = true;
        }
        // Two samples either side of the threshold are two, equal or not;
        // a turn held over several samples is one.
        const double key = gData(gKeyChan, pos), at = gData(0, pos);
        sNewestFresh = thresholdMode ? keys.TakeSample(key, at, th, pos) : keys.Take(key, at, pos);
        if (peakMode && sNewestFresh && keys.Count() >= 5)
            found = peakEvent(keys, eventT, eventPos);
        ++pos;
        if (found && sHasEvent && eventPos == sLastEventPos)
            found = false;
        if (found) {
            sHasEvent = true;
            sLastEventPos = eventPos;
            if (!broke)
                sBroke = false;
            event.T = eventT;
            event.SpansBreak = spans;
            sNextPos = pos;
            return true;
        }
    }
    sNextPos = pos;
    return false;
}

std::optional<int32_t> ScanStartFor(int32_t foundAt)
{
    // Samples 0 and 1 are never read: no value a scan holds lies before sample 2.
    if (!rowExists(gKeyChan) || foundAt < 3 || foundAt > gData.LastSample())
        return std::nullopt;
    const double th = gSess.Main.Threshold;
    const bool thresholdMode = gKeyMode == 0 || gKeyMode == 1;
    // The key values as FindNextCycle takes them (KeyRuns), read backwards
    // from foundAt: two samples are one value or two whichever way they are
    // read. The first sample read of the value kLookBackValues before
    // foundAt's is that value's last: the look-back.
    static_assert(kLookBackValues < KeyRuns::kDepth, "the look-back's values and foundAt's fit in the history");
    KeyRuns values;
    const auto take = [&values, th, thresholdMode](int32_t s) {
        const double key = gData(gKeyChan, s), t = gData(0, s);
        return thresholdMode ? values.TakeSample(key, t, th, s) : values.Take(key, t, s);
    };
    take(foundAt);
    for (int32_t s = foundAt - 1; s >= 2; --s) {
        // Where the samples break the window starts afresh: no value before
        // the break is among those the event was found on. (The threshold
        // modes test before they take the sample they read, so a break at
        // foundAt itself clears none of the values they tested.)
        if (s + 1 < foundAt && breakAt(s + 1))
            return std::nullopt;
        if (take(s) && values.Count() == kLookBackValues + 1)
            return s;
    }
    return std::nullopt;
}

std::optional<PeriodStats> RangeStats(int32_t first, int32_t last)
{
    auto all = scanPeriods(first, last, 0, 0, false);
    if (!all || all->Count < 1)
        return std::nullopt;
    return all;
}

std::optional<PeriodStats> FilteredRangeStats(int32_t first, int32_t last, const PeriodStats& all)
{
    auto kept = scanPeriods(first, last, all.Period - all.PeriodSD * gStdFilter,
                            all.Period + all.PeriodSD * gStdFilter, true);
    if (!kept || kept->Count < 1)
        return std::nullopt;
    return kept;
}

bool CycleStats(int32_t first, int32_t last)
{
    PeriodStats p;
    return cycleStats(first, last, p);
}

// ---- typical strokes ----

bool ProcessCycles(int32_t first, int32_t& last, int16_t pass)
{
    if (last == 0)
        last = gData.LastSample();
    PeriodStats all;
    if (!cycleStats(first, last, all)) {
        warnNoCycle();
        return false;
    }
    const double lo = all.Period - all.PeriodSD * gStdFilter;
    const double hi = all.Period + all.PeriodSD * gStdFilter;

    startScan();
    int32_t p = first;
    CycleEvent e;
    if (!FindNextCycle(p, last, e)) {
        warnNoCycle();
        return false;
    }
    ResetCycleSums(pass);
    // Bad strokes are those of this run, not a total since the program started.
    gBadStrokes = 0;
    const double firstT = e.T;
    int32_t prevPos = p;
    double prevT = e.T;
    while (FindNextCycle(p, last, e)) {
        const double period = e.T - prevT;
        const double rate = SafeDiv(60, period);
        // A cycle across a break of the samples is no stroke, good or bad.
        const bool stroke = !e.SpansBreak;
        if (stroke && inBand(period, prevT, e.T, lo, hi)) {
            NormaliseCycle(prevPos, p, prevT, e.T, pass);
            gCycPeriod += period;
            gStrokeCount = toCount16(int64_t(gStrokeCount) + 1);
            gStrokeRate += rate;
            gStrokeRateSD += rate * rate;
        } else if (stroke) {
            ++gBadStrokes;
        }
        prevPos = p;
        prevT = e.T;
        ReportProgress(p);
    }
    gProcDuration = e.T - firstT;
    FinishCycleAverages(pass);
    // Averages of no cycle at all would be stored as a typical stroke of zeros.
    if (gStrokeCount < 1) {
        warnNoCycle();
        return false;
    }
    return true;
}

void NormaliseCycle(int32_t startPos, int32_t endPos, double startT, double endT, int16_t pass)
{
    (void)endPos; // the points are found by time; the search starts from startPos
    PassArrays a{};
    if (!passArrays(pass, a))
        return;
    const int last = gData.LastSample();
    if (last < 2)
        return;
    const int chans = std::min({a.Sum->LastSample(), a.Cnt->LastSample(), a.Sq->LastSample(), gData.LastRow()});
    const std::vector<double>& time = gData.Row(0);

    for (int i = 0; i <= kCyclePoints && i <= a.Sum->LastRow(); ++i) {
        const double tt = startT + i * (endT - startT) / kCyclePoints;
        // First guess: one sample per point. A short cycle near the end of the
        // data would run the guess past the last sample; the search walks back.
        int64_t j = std::min<int64_t>(int64_t(startPos) + i - 2, last - 1);
        double lo = 0, hi = 0;
        bool bracketed = true;
        for (;;) {
            if (j < 1)
                j = 1;
            lo = time[std::size_t(j)];
            hi = time[std::size_t(j + 1)];
            if (lo == 0 && hi == 0)
                return; // unfilled samples: nothing more from this cycle
            if (lo > tt) {
                if (j == 1) {
                    // Before sample 1: only the pair 0, 1 can hold it.
                    if (time[0] <= tt) {
                        j = 0;
                        hi = lo;
                        lo = time[0];
                    } else {
                        bracketed = false;
                    }
                    break;
                }
                --j;
            } else if (hi < tt) {
                if (j + 2 > last)
                    return; // beyond the data: nor can any later point be bracketed
                ++j;
            } else {
                break;
            }
        }
        if (!bracketed)
            continue;
        const double r = SafeDiv(tt - lo, hi - lo);
        for (int c = 1; c <= chans; ++c) {
            const double v0 = gData(c, int(j));
            const double v = v0 + (gData(c, int(j) + 1) - v0) * r;
            if (pass == 2) {
                const double m = cellOr0(gCycSum1, i, c);
                const double limit = gStdFilter * cellOr0(gCycSq1, i, c);
                if (limit != 0 && std::abs(v - m) > limit)
                    continue;
            }
            (*a.Sum)(i, c) += v;
            (*a.Cnt)(i, c) += 1;
            (*a.Sq)(i, c) += v * v;
        }
    }
}

void ResetCycleSums(int16_t pass)
{
    gStrokeCount = 0;
    gCycPeriod = 0;
    gStrokeRate = 0;
    gStrokeRateSD = 0;
    PassArrays a{};
    if (!passArrays(pass, a))
        return;
    const int chans = channelCount();
    a.Sum->Redim(kCyclePoints, chans);
    a.Cnt->Redim(kCyclePoints, chans);
    a.Sq->Redim(kCyclePoints, chans);
}

void FinishCycleAverages(int16_t pass)
{
    const double n = gStrokeCount;
    gCycPeriod = SafeDiv(gCycPeriod, n);
    gStrokeRate = SafeDiv(gStrokeRate, n);
    gStrokeRateSD = sdOf(SafeDiv(gStrokeRateSD, n) - gStrokeRate * gStrokeRate);

    PassArrays a{};
    if (!passArrays(pass, a))
        return;
    CycleMatrix& sum = *a.Sum;
    CycleMatrix& cnt = *a.Cnt;
    CycleMatrix& sq = *a.Sq;
    const int points = std::min({sum.LastRow(), cnt.LastRow(), sq.LastRow()});
    const int chans = std::min({sum.LastSample(), cnt.LastSample(), sq.LastSample()});
    // A point no value reached keeps mean 0 and SD 0.
    for (int i = 0; i <= points; ++i) {
        for (int c = 1; c <= chans; ++c) {
            const double k = cnt(i, c);
            if (k == 0)
                continue;
            const double mean = sum(i, c) / k;
            sum(i, c) = mean;
            sq(i, c) = sdOf(sq(i, c) / k - mean * mean);
        }
    }
    if (pass != 2 || points < 0)
        return;
    // Pass 2: a point where every value was dropped takes the average of the
    // nearest points with data on either side (wrapping round the cycle); its
    // count stays 0, so it never serves as a neighbour itself.
    const int size = points + 1;
    for (int c = 1; c <= chans; ++c) {
        for (int i = 0; i <= points; ++i) {
            if (cnt(i, c) != 0)
                continue;
            double meanB = 0, sdB = 0, meanF = 0, sdF = 0;
            for (int s = 1; s < size; ++s) {
                const int k = (i - s + size) % size;
                if (cnt(k, c) > 0) {
                    meanB = sum(k, c);
                    sdB = sq(k, c);
                    break;
                }
            }
            for (int s = 1; s < size; ++s) {
                const int k = (i + s) % size;
                if (cnt(k, c) > 0) {
                    meanF = sum(k, c);
                    sdF = sq(k, c);
                    break;
                }
            }
            sum(i, c) = (meanB + meanF) / 2;
            sq(i, c) = (sdB + sdF) / 2;
        }
    }
}

void CopyPass1ToPass2()
{
    const int chans = channelCount();
    const auto copy = [chans](const CycleMatrix& from, CycleMatrix& to) {
        to.Redim(kCyclePoints, chans);
        for (int i = 0; i <= kCyclePoints; ++i)
            for (int c = 0; c <= chans; ++c)
                to(i, c) = cellOr0(from, i, c);
    };
    copy(gCycSum1, gCycSum2);
    copy(gCycCnt1, gCycCnt2);
    copy(gCycSq1, gCycSq2);
}

QString NewSampleID()
{
    QSet<QString> used;
    for (std::size_t r = 1; r < gSess.Desc.size(); ++r)
        used.insert(gSess.Desc[r].SampleID);
    for (const std::vector<ColumnRec>* table : {&gSess.DataCols, &gSess.StdCols, &gSess.ModelCols})
        for (std::size_t r = 1; r < table->size(); ++r)
            used.insert((*table)[r].SampleID);
    for (int k = 1;; ++k) {
        const QString id = QStringLiteral("S") + NumText::Format(k, QStringLiteral("00"));
        if (!used.contains(id))
            return id;
    }
}

void StoreTypicalSample(int16_t pass, const QString& label)
{
    // The run's own totals, taken before the comment is asked for: while the
    // box waits, the live panels go on counting and leave their counts and
    // rates in the same globals.
    const double duration = gProcDuration, rate = gStrokeRate, rateDev = gStrokeRateSD;
    const int16_t strokes = gStrokeCount;
    const int32_t badStrokes = gBadStrokes;
    const int chans = channelCount();
    const int n = std::max(UBound(gSess.Desc), 0) + 1;
    const int d = std::max(UBound(gSess.DataCols), 0);
    gSess.Desc.resize(std::size_t(n) + 1);
    gSess.DataCols.resize(std::size_t(d + chans) + 1);

    const QString comment = Dialogs::InputBox(QStringLiteral("Input a Comment for the sample:"),
                                              QStringLiteral("Data Processed"),
                                              label + NumText::Format(n, QStringLiteral("00")));

    SampleRec& desc = gSess.Desc[std::size_t(n)];
    desc.Source = gSessionName;
    desc.SampleID = NewSampleID();
    desc.ParCount = int16_t(chans);
    desc.DataCount = kCyclePoints;
    desc.TestTime = duration;
    desc.StrokeCount = strokes;
    desc.BadStrokes = toCount16(badStrokes);
    desc.Rate = rate;
    desc.RateDev = rateDev;
    desc.Comment = comment;

    PassArrays a{};
    const bool known = passArrays(pass, a);
    const auto fill = [&](ColumnRec& col, int c, const CycleMatrix* values) {
        col.Source = desc.Source;
        col.SampleID = desc.SampleID;
        if (c < int(gSess.Calibr.size())) {
            const ChannelRec& ch = gSess.Calibr[std::size_t(c)];
            col.ParamID = ch.ParamID;
            col.Seat = ch.Seat;
            col.Side = ch.Side;
        }
        col.Values.assign(kCyclePoints + 1, 0.0);
        if (values)
            for (int i = 0; i <= kCyclePoints; ++i)
                col.Values[std::size_t(i)] = cellOr0(*values, i, c);
    };
    for (int c = 1; c <= chans; ++c)
        fill(gSess.DataCols[std::size_t(d + c)], c, known ? a.Sum : nullptr);

    if (gExpSTD > 0) {
        const int s = std::max(UBound(gSess.StdCols), 0);
        gSess.StdCols.resize(std::size_t(s + chans) + 1);
        for (int c = 1; c <= chans; ++c)
            fill(gSess.StdCols[std::size_t(s + c)], c, known ? a.Sq : nullptr);
    }
}

bool ProcessFirstStrokes(int32_t start, int16_t n, std::optional<int32_t> upTo)
{
    const int32_t last = std::min(upTo.value_or(gData.LastSample()), gData.LastSample());
    int k = 0;
    // One stroke per sample and no period filter: nothing is rejected.
    gBadStrokes = 0;
    if (start >= 0 && start <= last) {
        double startT = gData(0, start);
        int32_t prevPos = start;
        double prevT = startT;
        int32_t p = start;
        CycleEvent e;
        startScan();
        ResetCycleSums(1);
        // A scan begun at the detector's look-back before its first event
        // (where Get Data marks a selection, so that its first catch is seen)
        // starts at that catch: the samples before it are no stroke.
        bool firstEvent = true;
        while (k < n && FindNextCycle(p, last, e)) {
            const double t = e.T;
            // A cycle across a break of the samples is no stroke.
            if (e.SpansBreak) {
                firstEvent = false;
                prevPos = p;
                prevT = t;
                continue;
            }
            if (std::exchange(firstEvent, false)) {
                const auto lookBack = ScanStartFor(p - 1);
                if (lookBack && std::max(start, 2) >= *lookBack) {
                    prevPos = p;
                    prevT = startT = t;
                    continue;
                }
            }
            const double period = t - prevT;
            const double rate = SafeDiv(60, period);
            NormaliseCycle(prevPos, p, prevT, t, 1);
            gCycPeriod += period;
            gStrokeCount = toCount16(int64_t(gStrokeCount) + 1);
            gStrokeRate += rate;
            gStrokeRateSD += rate * rate;
            gProcDuration = t - startT;
            FinishCycleAverages(1);
            StoreTypicalSample(1, QStringLiteral("Stroke "));
            SampleRec& row = gSess.Desc.back();
            row.Start = prevT / 60;
            row.Finish = t / 60;
            prevPos = p;
            prevT = t;
            ResetCycleSums(1);
            ++k;
        }
    }
    Dialogs::MsgBox(NumText::Format(k, QStringLiteral("0")) + QStringLiteral(" strokes processed."),
                    Dialogs::Buttons::OK, QStringLiteral("Information"));
    return CycleStats(start, last);
}

void ReportProgress(int32_t pos)
{
    const double whole = std::floor(SafeDiv(double(pos), double(gData.LastSample())) * 100);
    gCycleWindow.Percent = NumText::ToInt16(whole);
    if (gCycleWindow.Percent != gCycleWindow.LastPercent) {
        if (gMainForm)
            gMainForm->UpdateProgress(gCycleWindow.Percent);
        gCycleWindow.LastPercent = gCycleWindow.Percent;
    }
}

// ---- stroke-parameter export ----

bool ExportStrokeTable(int32_t first, int32_t& last)
{
    if (last == 0)
        last = gData.LastSample();
    if (!CycleStats(first, last)) {
        warnNoCycle();
        return false;
    }
    // Strokes after a file that cannot be opened have nowhere to go.
    if (!OpenStrokeLog())
        return false;
    gStrokeCount = 0;

    startScan();
    int32_t p = first;
    CycleEvent e;
    FindNextCycle(p, last, e);
    int32_t counted = 0, lines = 0;
    for (;;) {
        const int32_t previous = p;
        const double previousT = e.T;
        if (!FindNextCycle(p, last, e))
            break;
        // A cycle across a break of the samples is no stroke.
        if (e.SpansBreak)
            continue;
        ++counted;
        if (WriteStrokeRow(previous, p, previousT, e.T))
            ++lines;
    }

    const bool written = sStrokeLog->Commit();
    sStrokeLog.reset();
    gStrokeLogNo = 0;
    if (!written) {
        Dialogs::MsgBox(QStringLiteral("Can't open Log file: ") + gStrokeLogName);
        return false;
    }
    Dialogs::MsgBox(QStringLiteral("Stroke date was recorded into the file ") + gStrokeLogName, Dialogs::Buttons::OK,
                    QStringLiteral("Information"));
    // The file has a line only for a stroke with a finish: where the
    // selection's boxes count more strokes than it has lines, the user is told why.
    if (lines < counted)
        Dialogs::MsgBox(NumText::Format(counted, QStringLiteral("0")) + QStringLiteral(" strokes counted, ") +
                            NumText::Format(lines, QStringLiteral("0")) +
                            QStringLiteral(" lines written into the file ") + gStrokeLogName +
                            QStringLiteral(": a stroke whose finish the samples do not show has no line."),
                        Dialogs::Buttons::OK, QStringLiteral("Information"));
    return true;
}

bool WriteStrokeRow(int32_t from, int32_t to, double startT, double endT)
{
    const int32_t last = gData.LastSample();
    if (!rowExists(gKeyChan) || from < 0 || to > last || from > to)
        return false;
    // Without a force channel the force columns stay 0; the timing and length columns still hold.
    const bool force = rowExists(gH1Chan);
    const auto forceAt = [force](int i) { return force ? gData(gH1Chan, i) : 0.0; };
    const auto keyAt = [](int i) { return gData(gKeyChan, i); };
    const auto timeAt = [](int i) { return gData(0, i); };

    gCycPeriod = timeAt(to) - timeAt(from);

    // The row describes the stroke's drive, from its catch to its finish,
    // wherever the key mode puts the stroke's event: its finish is the first
    // top of the key values after the event that starts the stroke and not
    // after the one that ends it, its catch the last bottom before that
    // finish and after the top before it. A stroke started on the drive (a
    // rising threshold) or at the catch itself has its catch before the
    // event, so the turns are looked for as far back as the stroke is long.
    // Turns are those of the key values as KeyRuns gives them, tested as the
    // peak modes test them; the first samples looked at are compared with the
    // samples before them (as many as hold the detector's look-back of
    // distinct values), not with nothing.
    const int32_t lookFrom = int32_t(std::max<int64_t>(0, 2 * int64_t(from) - to));
    int b = lookFrom;
    // The values before lookFrom, read backwards (runs of equal values are
    // the same either way), to the last sample of the oldest.
    for (KeyRuns before; b > 0 && before.Count() < kLookBackValues;) {
        --b;
        before.Take(keyAt(b), timeAt(b), b);
    }
    KeyRuns keys;
    bool catchFound = false, finishFound = false;
    KeyRuns::Value catchAt, finishAt;
    for (int i = b; i <= last && !finishFound; ++i) {
        // Turns are never taken across a break of the samples: a catch
        // before one is no catch of a stroke after it.
        if (i > b && breakAt(i)) {
            keys.Clear();
            catchFound = false;
        }
        if (!keys.Take(keyAt(i), timeAt(i), i))
            continue;
        // Turns from here on lie in the next stroke.
        if (keys.Count() > 2 && keys.Back(2).LastT > endT)
            break;
        if (keys.Count() < KeyRuns::kDepth)
            continue;
        const double K1 = keys.Key(4), K2 = keys.Key(3), K3 = keys.Key(2), K4 = keys.Key(1), K5 = keys.Key(0);
        const KeyRuns::Value& turn = keys.Back(2);
        if (K1 > K2 && K2 >= K3 && K3 < K4 && K4 < K5) {
            catchAt = turn;
            catchFound = true;
        } else if (K1 < K2 && K2 <= K3 && K3 > K4 && K4 > K5) {
            if (turn.LastT > startT) {
                finishAt = turn;
                finishFound = true;
            } else {
                // The finish of an earlier stroke: a bottom before it is no catch of this one.
                catchFound = false;
            }
        }
    }
    // A stroke without a finish has no line, and the lines are numbered as
    // they are written. One whose catch the samples do not show (a drive
    // that began before the first sample) has its number and rate, and its
    // drive columns stay empty.
    if (!finishFound)
        return false;
    gStrokeCount = toCount16(int64_t(gStrokeCount) + 1);
    gStrokeRate = SafeDiv(60, gCycPeriod);
    gMaxForce = gImpulse = gWPS = 0;
    gDriveT = gStrLength = gRecovT = gMaxFT = gAverForce = gPower = 0;
    if (!catchFound) {
        if (sStrokeLog)
            sStrokeLog->Write((NumText::Format(gStrokeCount, QStringLiteral("0")) + u'\t' +
                               NumText::Format(gStrokeRate, QStringLiteral("0.00")) + QString(9, u'\t') +
                               QStringLiteral("\r\n"))
                                  .toUtf8());
        return true;
    }

    // The drive's sums: every sample after the catch up to the finish whose
    // key value is above that of the sample before it.
    bool peak = false;
    for (int i = catchAt.LastPos + 1; i <= finishAt.LastPos; ++i) {
        const double dk = keyAt(i) - keyAt(i - 1);
        if (dk <= 0)
            continue;
        const double f = forceAt(i);
        if (f > gMaxForce) {
            gMaxForce = f;
            gMaxFT = timeAt(i);
            peak = true;
        }
        const double m = (forceAt(i - 1) + f) / 2;
        gImpulse += (timeAt(i) - timeAt(i - 1)) * m;
        gWPS += m * dk;
    }

    gDriveT = finishAt.LastT - catchAt.LastT;
    gStrLength = finishAt.Key - catchAt.Key;
    gRecovT = gCycPeriod - gDriveT;
    gMaxFT = peak ? gMaxFT - catchAt.LastT : 0;
    gAverForce = SafeDiv(gImpulse, gDriveT);
    gPower = SafeDiv(gWPS, gCycPeriod);
    if (sStrokeLog) {
        const QChar tab = u'\t';
        const QString line = NumText::Format(gStrokeCount, QStringLiteral("0")) + tab +
                             NumText::Format(gStrokeRate, QStringLiteral("0.00")) + tab +
                             NumText::Format(gDriveT, QStringLiteral("0.0000")) + tab +
                             NumText::Format(gMaxFT, QStringLiteral("0.0000")) + tab +
                             NumText::Format(gRecovT, QStringLiteral("0.0000")) + tab +
                             NumText::Format(gStrLength, QStringLiteral("0.000")) + tab +
                             NumText::Format(gMaxForce, QStringLiteral("0.00")) + tab +
                             NumText::Format(gAverForce, QStringLiteral("0.00")) + tab +
                             NumText::Format(gImpulse, QStringLiteral("0.00")) + tab +
                             NumText::Format(gWPS, QStringLiteral("0.00")) + tab +
                             NumText::Format(gPower, QStringLiteral("0.00")) + QStringLiteral("\r\n");
        sStrokeLog->Write(line.toUtf8());
    }
    gMaxForce = 0;
    gImpulse = 0;
    gWPS = 0;
    return true;
}

bool OpenStrokeLog()
{
    // Named after the session, beside its file.
    if (!mGlobData::RequireSession(QStringLiteral("The stroke parameters were not exported.")))
        return false;
    const QString base = gSessionFolder + gSessionName + QStringLiteral("_str");
    gStrokeLogName = base + QStringLiteral(".csv");
    for (int nn = 1; mGlobFunc::FileExists(gStrokeLogName); ++nn)
        gStrokeLogName = base + u'_' + NumText::Format(nn, QStringLiteral("00")) + QStringLiteral(".csv");

    sStrokeLog = std::make_unique<mGlobFunc::AtomicFile>(gStrokeLogName);
    if (!sStrokeLog->Open()) {
        sStrokeLog.reset();
        gStrokeLogNo = 0;
        Dialogs::MsgBox(QStringLiteral("Can't open Log file: ") + gStrokeLogName);
        return false;
    }
    gStrokeLogNo = 1;
    sStrokeLog->Write("Str N\tRate\tDriveT\tMaxFT\tRecovT\tLength\tMaxForce\tAverForce\tImpulse\tWPS\tPower\r\n");
    return true;
}

void ResetGlobals()
{
    gCycleWindow = CycleWindowRec{};
    for (CycleMatrix* m : {&gCycSum1, &gCycCnt1, &gCycSq1, &gCycSum2, &gCycCnt2, &gCycSq2})
        m->Clear();
    sStrokeLog.reset();
    gStrokeLogNo = 0;
    gStrokeLogName.clear();
    sNextPos = -1;
    sNewestFresh = false;
    sHasEvent = false;
    sLastEventPos = 0;
    sBroke = false;
}

} // namespace mProcess
