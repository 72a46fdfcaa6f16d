// The one rule by which every reader of a log takes its times: the raw-log
// reader and the stroke scan of a raw log, and the primary data file reader.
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
#pragma once

class LogClock {
public:
    // `period` steps over a restart before the log has shown a step of its own.
    explicit LogClock(double period = 0) : mStep(period > 0 ? period : 0) {}

    // The time of the next sample, given its unit time.
    double Next(double unitT)
    {
        mRestarted = false;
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

private:
    bool mAny = false;
    bool mRestarted = false;
    int mRestarts = 0;
    double mLastUnitT = 0;
    double mLastT = 0;
    // The time of the sample where the clock last started again, and its unit time.
    double mBase = 0, mBaseUnitT = 0;
    double mStep = 0;
};
