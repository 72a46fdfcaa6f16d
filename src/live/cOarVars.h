// Stroke variables of one oar, computed live from its angle and force
// channels: catch, finish and total angle, average and maximum drive force,
// work per stroke and power, for the last stroke and as running averages.
// Catch and finish are the turning points of the oar angle; work is the force
// integrated over the handle's arc during the drive. Every recovery re-zeroes
// the force channel so that the mean recovery force becomes 10.
//
// The oar's first finish only starts its strokes (the stroke it ends began
// before the oar was watched): values come from the second finish on, each
// stroke's cycle from the finish before. So it is again after a gap in the
// unit's clock longer than a stroke (IsClockGap), across which nothing is summed.
//
// The coach's panel keeps one object per oar, calls InitVars once, then
// CalcData per sample, and reads the values when IsStroke is raised. Nothing
// here draws; members are open so the panel and tests can read them.
#pragma once

#include "core/TakenRows.h"
#include "live/StrokeTally.h"

#include <array>
#include <cstdint>

class cOarVars {
public:
    static constexpr int kValsLast = 7; // value lists run 0 to 7; entries 0 to 6 are used

    int16_t cSeat = 0;
    int16_t cSide = 0;     // "Side" of the angle channel found
    double Inboard = 0;    // effective inboard, m
    double OarLen = 0;     // effective outboard lever, pin to the blade's centre, m
    int16_t AngleCh = 0;   // channel table rows, also entries of the current sample
    int16_t ForceCh = 0;
    double AngleQ0 = 0, AngleQ1 = 0;
    double ForceQ0 = 0, ForceQ1 = 0; // ForceQ0 is corrected on every recovery
    // The rows the oar was set up from: its boat row and its angle and force
    // channel rows (the force row as the oar's own corrections left it).
    TakenRows Taken;
    double CatchA = 0;     // value 0
    double FinishA = 0;    // value 1
    double TotalA = 0;     // value 2
    double AverF = 0;      // value 3
    double MaxF = 0;       // value 4
    double WpS = 0;        // value 5, J
    double Power = 0;      // value 6, W
    double Tdrive = 0;     // s
    double Tcycle = 0;     // s
    bool IsStroke = false; // the last CalcData found a finish that ended a stroke
    int32_t StrokeCnt = 0; // strokes since the oar's first finish

    // Value i (0 to 7) of the last stroke, or its average over the counted strokes; 0 outside 0 to 7.
    double GetLastVal(int16_t i) const;
    double GetAverVal(int16_t i) const;
    // Levers and channels of the seat from gSess; Side 3 or 4 picks that scull side, below 3 any side.
    // Call it once, on a new oar.
    void InitVars(int16_t SeatN, int16_t Side);
    // One sample of the current sample row gRawRow.
    void CalcData();
    // Stores the seven values as the last stroke's and updates their averages.
    void CalcAverages();

    // Current sample; mTimed once there was one.
    double mAngle = 0, mForce = 0, mTime = 0;
    bool mTimed = false;
    // Previous sample (kept across samples without angle change).
    double mPrevAngle = 0, mPrevForce = 0, mPrevDA = 0;
    double mCatchT = 0;
    // The finishes: the first only starts the strokes, each later one ends a cycle from the one before.
    StrokeTally mFinishes;
    double mForceFactor = 0;  // gate force to handle force; 1 for handle force
    double mArcPerDeg = 0;    // handle arc per degree of oar angle, m
    double mDriveSum = 0;
    int32_t mDriveCnt = 0;
    double mMaxF = 0;
    double mWork = 0;
    double mRecovSum = 0;
    int32_t mRecovCnt = 0;    // 32-bit: a long recovery must not wrap the count
    std::array<double, kValsLast + 1> mLastVals{};
    std::array<double, kValsLast + 1> mSumVals{};
    std::array<double, kValsLast + 1> mAverVals{};

private:
    static double rawEntry(int16_t i);
};
