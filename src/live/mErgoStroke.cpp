#include "live/mErgoStroke.h"

#include "acquisition/mComFast.h"
#include "core/LogClock.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"

#include <utility>

namespace mErgoStroke {

namespace {

// A channel the session counts and the current sample holds.
bool InSample(int chan)
{
    return chan >= 1 && chan <= gSess.Main.ChanCount && chan <= mComFast::kRawRowLast;
}

double Raw(int chan) { return mComFast::gRawRow[std::size_t(chan)]; }

// Linear calibration of a channel row; a row the table does not hold reads raw.
double Linear(int chan)
{
    double q0 = 0, q1 = 1;
    mGlobData::ChannelCoefs(int16_t(chan), q0, q1);
    return Raw(chan) * q1 + q0;
}

} // namespace

bool ErgStroke::CheckCycle()
{
    if (!InSample(gKeyChan))
        return false;
    const double t = mComFast::gRawRow[0];
    const double key = gKeyCoef1 * Raw(gKeyChan) + gKeyCoef0;
    // No handle-force channel: the ergometer rows without force.
    const double force = InSample(gH1Chan) ? gH1Coef1 * Raw(gH1Chan) + gH1Coef0 : 0;

    // Across a gap in the unit's clock longer than a stroke nothing is summed
    // and no key value compared: the drive running then has no catch or sums
    // of its own, and the next finish only starts the count again.
    if (HasPrev && IsClockGap(PrevT, t)) {
        Keys.Clear();
        HasPrev = false;
        MaxForce = MaxFT = Impulse = Work = 0;
        CatchSeen = false;
        Strokes.Break();
    }

    // The drive: peak force, work along the key channel and impulse, from the
    // sample before (the first sample has none).
    if (HasPrev && key > PrevKey) {
        if (force > MaxForce) {
            MaxForce = force;
            MaxFT = t;
        }
        MeanForce = (force + PrevForce) / 2;
        Work += (key - PrevKey) * MeanForce;
        Impulse += (t - PrevT) * MeanForce;
    }
    HasPrev = true;
    PrevKey = key;
    PrevT = t;
    PrevForce = force;

    // Turns only at a new key value, two values back.
    if (!Keys.Take(key, t) || Keys.Count() < KeyRuns::kDepth)
        return false;
    const double x3 = Keys.Key(4), x2 = Keys.Key(3), x1 = Keys.Key(2), x0 = Keys.Key(1);
    const double t1 = Keys.Back(2).LastT;

    // x1 a minimum: the catch.
    if (x3 > x2 && x2 >= x1 && x1 < x0 && x0 < key) {
        CatchT = t1;
        CatchX = x1;
        CatchSeen = true;
    }

    // x1 a maximum: the finish ends the stroke.
    if (!(x3 < x2 && x2 <= x1 && x1 > x0 && x0 > key))
        return false;
    // The first finish only starts the count; a drive whose catch came before
    // the panel's first samples has no time, length or force of its own.
    const bool counted = Strokes.Stroke(t1);
    Strokes.Publish();
    gDriveT = CatchSeen ? t1 - CatchT : 0;
    gStrLength = CatchSeen ? x1 - CatchX : 0;
    gRecovT = counted ? Strokes.Period - gDriveT : 0;
    gPower = mGlobFunc::SafeDiv(Work, counted ? Strokes.Period : 0);
    gMaxFT = CatchSeen ? MaxFT - CatchT : 0;
    gAverForce = mGlobFunc::SafeDiv(Impulse, gDriveT);
    MaxForce = MaxFT = Impulse = Work = 0;
    gMaxForce = gImpulse = gWPS = 0;
    return true;
}

bool ErgCatch::CheckCatch()
{
    if (!InSample(gKeyChan) || !InSample(gSeatChan))
        return false;
    const double h = Linear(gKeyChan);
    const double s = Linear(gSeatChan);
    const double t = mComFast::gRawRow[0];
    // Across a gap in the unit's clock longer than a stroke no velocity is
    // taken, and a catch before it pairs with none after it.
    if (std::exchange(Timed, true) && IsClockGap(PrevT, t)) {
        MovedVH = MovedHT = MovedVS = MovedST = 0;
        PrevVH = PrevVS = 0;
        HandleSet = SeatSet = false;
        PrevH = h;
        PrevS = s;
        PrevT = t;
        return false;
    }
    const double dt = t - PrevT;
    const double vh = mGlobFunc::SafeDiv(h - PrevH, dt);
    const double vs = mGlobFunc::SafeDiv(s - PrevS, dt);

    // The velocity turns from falling to rising: the zero lies across the last
    // two steps that moved, and across the standstill between them when the
    // channel stood still there (steps of no velocity, which a fast unit gives
    // at a turn).
    if (vh > 0 && MovedVH < 0) {
        HandleT = MovedHT + (t - MovedHT) * (-MovedVH) / (vh - MovedVH);
        HandleSet = true;
    }
    if (vs > 0 && MovedVS < 0) {
        SeatT = MovedST + (t - MovedST) * (-MovedVS) / (vs - MovedVS);
        SeatSet = true;
    }
    if (vh != 0) {
        MovedVH = vh;
        MovedHT = PrevT;
    }
    if (vs != 0) {
        MovedVS = vs;
        MovedST = PrevT;
    }

    PrevH = h;
    PrevS = s;
    PrevT = t;
    PrevVH = vh;
    PrevVS = vs;

    if (HandleSet && SeatSet) {
        Factor = (SeatT - HandleT) * 1000;
        HandleSet = SeatSet = false;
        return true;
    }
    return false;
}

TakenRows TakenChannels()
{
    TakenRows rows;
    rows.Channel(gKeyChan);
    rows.Channel(gH1Chan);
    rows.Channel(gSeatChan);
    rows.Value(gSess.Main.ChanCount);
    return rows;
}

} // namespace mErgoStroke
