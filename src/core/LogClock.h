// The one rule by which every reader of a log takes its times and the unit's
// running counters: the raw-log reader and the stroke scan of a raw log, and
// the primary data file reader; and the rule by which they, and the live
// panels, tell where the samples break.
//
// A log's times come from the unit's clock, which counts from when the unit
// was switched on. A unit switched off and on mid-recording (a brown-out on
// the water) counts again from about 0, and so does the second of two logs
// joined: the unit's time runs back in the middle of the log. A time earlier
// than the one before it is where the clock started again; the times from
// there go on from the last time before it and one sample period, so a time
// row never runs backwards and the log is read whole. A clock that stands
// still (equal times) has not started again. The log itself stays as the
// unit sent it.
//
// A restart is a break in everything the unit measures: its running counters
// (its distance) start again with its clock, and go on across the restart as
// the times do (LogCounter). Where the clock started again no stroke or cycle
// is counted across it: the readers say where (Restarted), and the stroke
// detection starts afresh there.
//
// A drop-out of the link (the unit out of reach, a cable pulled and put back)
// loses the packets the unit sent meanwhile, and the link brings the unit
// back into the same log: there its clock, which ran on, jumps forward. A
// jump longer than a stroke lasts (IsClockGap) is a break as a restart is:
// no stroke or cycle is counted across it, for the strokes rowed in it are
// lost and a cycle across it would take them for one. Unlike a restart the
// clock did not start again: the times keep the real gap, and the unit's
// counters go on as it counted them (Gapped). A shorter jump (a few packets
// lost) breaks nothing: a stroke the program shows may span it, and the clock
// that ran on times it right.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// The longest a stroke lasts: 6 s, a rate of 10 strokes a minute. That is the
// slowest the program shows: the data view's stroke strip draws rates from
// 10 at its bottom edge up (a rate of 10 or less lies on or below it). A gap
// in the unit's clock longer than that cannot lie inside one stroke.
inline constexpr double kLongestStroke = 6.0;

// Whether the unit's clock stepped from `before` to `after` (seconds, from one
// sample to the next) over a gap longer than a stroke lasts: a break in the
// samples, across which no stroke or cycle is counted. Every reader of a log
// and every live panel's stroke detection asks this.
inline bool IsClockGap(double before, double after) { return after - before > kLongestStroke; }

// How finely a time of a log is held, at time t (seconds). The unit's clock
// reads whole milliseconds in a 35-bit time stamp, which the decoder turns
// into seconds: near the clock's top (2^35 ms, about 398 days) a double holds
// them to 2^-28 s, about 4 ns. A time row keeps that rounding when it is
// counted from its first sample (its values a fraction of a second, whose own
// resolution is far finer) or stored that way: so a time is held no finer
// than the clock readings it came from, whatever its own magnitude.
inline double TimeResolution(double t)
{
    constexpr double kClockTop = 34359738.368; // 2^35 ms in seconds
    const double m = std::max(std::abs(t), kClockTop);
    return std::nextafter(m, std::numeric_limits<double>::infinity()) - m;
}

class LogClock {
public:
    // `period` steps over a restart before the log has shown a step of its own.
    explicit LogClock(double period = 0) : mStep(period > 0 ? period : 0) {}

    // The time of the next sample, given its unit time.
    double Next(double unitT)
    {
        mRestarted = false;
        mGapped = false;
        if (mAny) {
            if (unitT < mLastUnitT) {
                // One sample period on from the last time, at the unit's own
                // pace. Times go on as differences from the restart's, added
                // to its time: the restart's time is that exactly, and no later
                // one rounds below it.
                mBase = mLastT + mStep;
                mBaseUnitT = unitT;
                mRestarted = true;
                ++mRestarts;
            } else if (IsClockGap(mLastUnitT, unitT)) {
                // Packets lost: the time goes on with the unit's, and the
                // gap is no sample period to step over a restart by.
                mGapped = true;
                ++mGaps;
            } else if (unitT > mLastUnitT) {
                mStep = unitT - mLastUnitT;
            }
        }
        mAny = true;
        mLastUnitT = unitT;
        mLastT = mBase + (unitT - mBaseUnitT);
        return mLastT;
    }

    // The last sample taken is the first after the clock started again.
    bool Restarted() const { return mRestarted; }
    // How many times the clock started again so far.
    int Restarts() const { return mRestarts; }
    // The last sample taken is the first after a gap in the unit's clock
    // longer than a stroke lasts (IsClockGap); its time keeps the gap.
    bool Gapped() const { return mGapped; }
    int Gaps() const { return mGaps; }
    // The samples break at the last one taken, either way: no stroke or
    // cycle is counted across it.
    bool Broke() const { return mRestarted || mGapped; }

private:
    bool mAny = false;
    bool mRestarted = false, mGapped = false;
    int mRestarts = 0, mGaps = 0;
    double mLastUnitT = 0;
    double mLastT = 0;
    // The time of the sample where the clock last started again, and its unit time.
    double mBase = 0, mBaseUnitT = 0;
    double mStep = 0;
};

// The unit's distance: element 16 of a sample, the stroke scan's distance and
// the data view's distance row. A slave unit of 16 channels (system mode 66)
// has no GPS: its element 16 is a sensor channel like the others, not a count.
inline constexpr int kUnitDistance = 16;
inline bool HasUnitDistance(int16_t sysMode) { return sysMode != 66; }

// A running counter of the unit (its distance), read sample by sample beside
// the log's clock. Where the clock started again the unit counts again too,
// from 0 or from wherever a joined log's unit stood: the count goes on from
// its last value before the restart, and adds over the step across it what
// it added a sample at its own pace (its mean step per sample since the clock
// last started, when it has shown one), as the time goes on by one sample
// period. So a distance never runs back, and what is counted after the
// restart adds on. Values between restarts are the unit's, shifted alike.
class LogCounter {
public:
    // The value of the next sample, given the unit's count; `restarted` as
    // LogClock::Restarted says of that sample.
    double Next(double unitV, bool restarted)
    {
        if (mAny && restarted) {
            if (mRunSamples > 1)
                mPace = (mLastUnitV - mRunFirstV) / double(mRunSamples - 1);
            mBase = mLastV + mPace;
            mBaseUnitV = unitV;
            mRunSamples = 0;
        }
        if (mRunSamples == 0)
            mRunFirstV = unitV;
        ++mRunSamples;
        mAny = true;
        mLastUnitV = unitV;
        mLastV = mBase + (unitV - mBaseUnitV);
        return mLastV;
    }

private:
    bool mAny = false;
    int64_t mRunSamples = 0;
    double mRunFirstV = 0;
    double mLastUnitV = 0;
    double mLastV = 0;
    double mBase = 0, mBaseUnitV = 0;
    double mPace = 0;
};
