// What the ergometer panel computes per new sample, kept free of widgets so
// tests call it directly: stroke detection on the key channel (a catch at a
// minimum of the key value, a stroke at its maximum) with the work, impulse
// and peak force of the handle force "H1" over the drive and the stroke
// values it leaves at every stroke; and the catch factor, the time from the
// handle's catch to the seat's, each catch timed where the velocity crosses
// zero between two samples.
#pragma once

#include "core/KeyRuns.h"
#include "core/TakenRows.h"
#include "live/StrokeTally.h"

#include <cstdint>

namespace mErgoStroke {

// Stroke detection. At a finish (a maximum of the key value two values back,
// rising before, falling after, on the key values as KeyRuns gives them: a
// turn timed at the last sample of its run) it counts the stroke in its own
// count (StrokeTally: the first finish only starts it), leaves the count and
// the rate for the replay's status (StrokeTally::Publish), sets gDriveT, gStrLength, gRecovT, gPower, gMaxFT (from the catch) and
// gAverForce, and leaves gMaxForce, gImpulse and gWPS at 0 for the next
// stroke. The drive's peak force, impulse and work are summed here, not in
// the shared values, which processing also writes. A drive whose catch was
// not seen (the panel opened during it) has no time, length or force. The
// key channel is read with its coefficients (gKeyCoef0, gKeyCoef1), the
// handle force with gH1Coef0 and gH1Coef1; a session without an "H1" channel
// rows with a force of 0. After a gap in the unit's clock longer than a stroke
// (IsClockGap) nothing of the drive before it counts, and the next finish
// only starts the count again.
struct ErgStroke {
    // The key values read so far; the key value, time and handle force of the
    // previous sample, once there is one.
    KeyRuns Keys;
    bool HasPrev = false;
    double PrevKey = 0, PrevT = 0;
    double PrevForce = 0, MeanForce = 0;
    // The drive so far: peak force and its time, impulse and work.
    double MaxForce = 0, MaxFT = 0, Impulse = 0, Work = 0;
    double CatchT = 0, CatchX = 0;
    bool CatchSeen = false;
    // The count and rates; Strokes.LastT is the time of the last finish.
    StrokeTally Strokes;

    // One new sample of gRawRow; true when a stroke ended at the sample before.
    bool CheckCycle();
};

// Catch timing on the key (handle) and seat (gSeatChan) channels, each read
// with its channel row's linear calibration.
struct ErgCatch {
    // Timed once there was a sample: across a gap in the unit's clock longer
    // than a stroke (IsClockGap) no velocity is taken.
    bool Timed = false;
    double PrevH = 0, PrevS = 0, PrevT = 0;
    double PrevVH = 0, PrevVS = 0;
    // The velocity of the last step in which the channel moved, and the time that step began.
    double MovedVH = 0, MovedHT = 0, MovedVS = 0, MovedST = 0;
    double HandleT = 0, SeatT = 0;
    bool HandleSet = false, SeatSet = false;
    double Factor = 0; // ms, the last one computed

    // One new sample of gRawRow; true when both catches of a stroke are in and
    // Factor holds the seat's lag behind the handle.
    bool CheckCatch();
};

// What ErgStroke and ErgCatch read of the tables on every sample (the key,
// "H1" and seat channel rows and the session's channel count): a panel whose
// rows changed starts their key values and drive sums again.
TakenRows TakenChannels();

} // namespace mErgoStroke
