// What the rower's and coach's panels compute per sample, kept free of widgets
// so tests call it directly: the ring of point indexes the graphs share, the
// stroke detection on the key channel by the key mode with the panel's own
// stroke count and rates, the coach's elapsed time, why a panel counts no stroke,
// the colour of a value against its target, the coach's own copy of the
// target row, and the target force-angle curve in surface pixels.
#pragma once

#include "core/KeyRuns.h"
#include "core/TakenRows.h"
#include "live/StrokeTally.h"

#include <QPoint>
#include <QString>
#include <cstdint>
#include <vector>

namespace mLiveStroke {

// Slots of the point ring a panel's graphs use: 0 to 254.
inline constexpr int32_t kRingSlots = 255;

// After a sample: the current index becomes the previous, the next the current.
void AdvanceRing(int32_t& prev, int32_t& cur, int32_t& next);
// At a stroke the curves start again at slot 0.
void RestartRing(int32_t& cur, int32_t& next);

// Stroke detection by the session's key mode on the key channel, with the
// panel's own stroke count and rates (StrokeTally): the rower's and coach's
// panels. TakeChannel takes the key channel gKeyChan with its linear
// calibration and the session's threshold; CheckCycle reads the key channel of
// the current sample (gRawRow) and detects a stroke by gKeyMode on the key
// values as KeyRuns gives them, the stroke timed by the sample's own time
// stamp. The first stroke only starts the count, and so does the first after
// a gap in the unit's clock longer than a stroke (IsClockGap), across which
// no key value is compared.
struct KeyStroke {
    double mLevel = 0;
    double mKeyQ1 = 0, mKeyQ0 = 0;
    int16_t mKeyChan = 0;
    bool mKeyBad = true;
    // What the detection was set up from: the key channel's row, the
    // threshold and the session's channel count.
    TakenRows mRows;
    // The key values read so far.
    KeyRuns mKeys;
    StrokeTally mTally;

    // Key channel gKeyChan of gSess and its threshold; when what it takes
    // differs from what it took before (another key channel, a field of its
    // row, the threshold) the key values start again (values of another
    // channel or calibration are never compared); the count and rates go on.
    void TakeChannel();
    // True when a stroke starts at this sample.
    bool CheckCycle();
};

// The rower's panel's: it leaves its count and last rate for the replay's
// status at every stroke (StrokeTally::Publish).
struct RowerStroke : KeyStroke {
    void Open() { TakeChannel(); }
    bool CheckCycle();
};

// The coach's panel's: the time since its first sample of a positive time,
// and its strokes by the same detection as the rower's panel, so that the two
// on one source show one count. Without a key channel neither runs.
struct CoachStroke {
    KeyStroke mKey;
    double mStartT = 0, mElapsed = 0;

    void TakeChannel() { mKey.TakeChannel(); }
    bool CheckCycle();
    const StrokeTally& Tally() const { return mKey.mTally; }
};

// Why a panel can count no stroke (the session names no key channel, the
// channel table lacks it, or it lies beyond the session's channels), to be
// shown on the panel; empty when gKeyChan is a channel the panels read.
QString KeyChannelNote();

// Green when the target is reached, blue within 3 % short of it, red otherwise;
// for a target of 0 or below "reached" means at or below it.
uint32_t TargetColour(double v, double q);

// The coach's target values: the current target row's values, with columns 3
// to 6 (forces, work and power) halved when every row is one scull of a seat.
// The shared row is never changed. The row keeps its own length.
std::vector<double> CoachTargets(bool perScull);

// The target force-angle curve on a surface of the given size in pixels: x
// from the angle curve, y from the force curve of "Curves.ini", scaled by
// values 0, 2 and 4 of the current target and laid over the value ranges of
// "View1" row 0 across the whole surface. Empty unless both target switches
// are on (their bitwise And), and when the curve cannot be built (no row 0,
// no angle or force curve, a curve shorter than the first, a target row of
// fewer than five values, a range of no span).
std::vector<QPoint> TargetCurve(double width, double height);

} // namespace mLiveStroke
