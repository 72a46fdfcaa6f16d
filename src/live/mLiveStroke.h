// What the rower's and coach's panels compute per sample, kept free of widgets
// so tests call it directly: the ring of point indexes the graphs share, the
// rower's panel's stroke detection on the key channel by the key mode with its
// own stroke count and rates, the coach's panel's own detector (a maximum of
// the key value two values back) with its rates, why a panel counts no stroke,
// the colour of a value against its target, the coach's own copy of the
// target row, and the target force-angle curve in surface pixels.
#pragma once

#include "core/KeyRuns.h"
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

// Stroke detection of the rower's panel. Open takes the key channel's linear
// calibration and the session's threshold; CheckCycle reads the key channel
// of the current sample (gRawRow) and detects a stroke by gKeyMode on the key
// values as KeyRuns gives them. The count and rates are the panel's own: the
// first stroke after Open only starts them (its cycle has no stroke before
// it), each later one counts with the cycle from the stroke before. At every
// stroke the panel's count and rates go to the shared ones, for the replay's
// status and the graphs' model.
struct RowerStroke {
    double mLevel = 0;
    double mKeyQ1 = 0, mKeyQ0 = 0;
    int16_t mKeyChan = 0;
    bool mKeyBad = true;
    // The key values read so far; unit time of the last stroke.
    KeyRuns mKeys;
    double mLastStrokeT = 0;
    // The next stroke only starts the count.
    bool mFirstStroke = true;
    StrokeTally mTally;

    // Key channel gKeyChan of gSess and its threshold.
    void Open();
    // True when a stroke starts at this sample.
    bool CheckCycle();
};

// Stroke detection of the coach's panel: a maximum of the key value two
// values back (rising before, falling after) on the key values as KeyRuns
// gives them, by the key channel's coefficients gKeyCoef0 and gKeyCoef1; key
// mode and threshold play no part. Samples whose time is not positive are
// passed over.
struct CoachStroke {
    KeyRuns mKeys;
    double mStartT = 0, mElapsed = 0;
    double mLastStrokeElapsed = 0, mRateSum = 0;
    int32_t mStrokes = 0;
    double mRate = 0, mAvgRate = 0;

    bool CheckCycle();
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
