#include "live/cOarVars.h"

#include "acquisition/mComFast.h"
#include "core/LogClock.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "live/mTargets.h"

#include <utility>

namespace {

constexpr double kRadPerDeg = 0.017453293;
// Mean recovery force the re-zeroing aims at.
constexpr double kRecoveryForce = 10.0;

bool inVals(int16_t i) { return i >= 0 && i <= cOarVars::kValsLast; }

} // namespace

double cOarVars::GetLastVal(int16_t i) const { return inVals(i) ? mLastVals[std::size_t(i)] : 0.0; }

double cOarVars::GetAverVal(int16_t i) const { return inVals(i) ? mAverVals[std::size_t(i)] : 0.0; }

// A channel row beyond the current sample reads as 0 rather than past its end.
double cOarVars::rawEntry(int16_t i)
{
    return i >= 0 && i <= mComFast::kRawRowLast ? mComFast::gRawRow[std::size_t(i)] : 0.0;
}

void cOarVars::InitVars(int16_t SeatN, int16_t Side)
{
    cSeat = SeatN;
    Taken = {};

    // The seat's boat row (the last that names it), its angle channel and its
    // force channel (the last of each kind), taken through the record.
    int boatRow = 0, angleRow = 0, forceRow = 0;
    for (int r = 1; r <= UBound(gSess.Boat); ++r)
        if (gSess.Boat[std::size_t(r)].Seat == SeatN)
            boatRow = r;
    for (int r = 1; r <= UBound(gSess.Calibr); ++r) {
        const ChannelRec& c = gSess.Calibr[std::size_t(r)];
        if (c.Seat != SeatN || (Side >= 3 && c.Side != Side) || c.ParamID.isEmpty())
            continue;
        const QChar kind = c.ParamID.at(0);
        if (kind == QLatin1Char('A'))
            angleRow = r;
        else if (kind == QLatin1Char('H') || kind == QLatin1Char('G'))
            forceRow = r;
    }

    if (const BoatRec* b = boatRow > 0 ? Taken.Boat(boatRow) : nullptr) {
        Inboard = b->OarInboard;
        OarLen = b->OarLength;
        // Pin to handle grip and pin to blade centre, from the table's overall lengths.
        if (b->Side == 1 || b->Side == 2) {
            Inboard -= 0.13;
            OarLen -= 0.15 + double(b->BladeLength) / 2;
        } else if (b->Side == 3 || b->Side == 4) {
            Inboard -= 0.04;
            OarLen -= 0.06 + double(b->BladeLength) / 2;
        }
    }
    if (const ChannelRec* c = angleRow > 0 ? Taken.Channel(angleRow) : nullptr) {
        AngleCh = int16_t(angleRow);
        AngleQ0 = c->Q0;
        AngleQ1 = c->Q1;
        cSide = c->Side;
    }
    if (const ChannelRec* c = forceRow > 0 ? Taken.Channel(forceRow) : nullptr) {
        ForceCh = int16_t(forceRow);
        ForceQ0 = c->Q0;
        ForceQ1 = c->Q1;
        // Gate force by the lever rule; 0 (no usable force) when the levers leave no outboard.
        mForceFactor = c->ParamID.at(0) == QLatin1Char('H') ? 1.0 : mGlobFunc::SafeDiv(OarLen, OarLen - Inboard);
    }

    mArcPerDeg = Inboard * kRadPerDeg;
    mLastVals.fill(0);
    mSumVals.fill(0);
    mAverVals.fill(0);
    StrokeCnt = 0;
    mFinishes = {};
    mTimed = false;
}

void cOarVars::CalcData()
{
    const double before = mTime;
    mTime = rawEntry(0);
    mAngle = rawEntry(AngleCh) * AngleQ1 + AngleQ0;
    mForce = (rawEntry(ForceCh) * ForceQ1 + ForceQ0) * mForceFactor;
    const double t = mTime, A = mAngle, F = mForce;
    // Across a gap in the unit's clock longer than a stroke no angle step is
    // taken and nothing is summed: the oar starts its strokes again from the
    // next finish, as when it was first watched. Its values and averages stay.
    if (std::exchange(mTimed, true) && IsClockGap(before, t)) {
        mFinishes.Break();
        IsStroke = false;
        mMaxF = 0;
        mDriveSum = 0;
        mWork = 0;
        mDriveCnt = 0;
        mRecovSum = 0;
        mRecovCnt = 0;
        mPrevAngle = A;
        mPrevForce = F;
        mPrevDA = 0;
        return;
    }
    const double dA = A - mPrevAngle;

    if (dA > 0) {
        IsStroke = false;
        if (mPrevDA < 0) {
            CatchA = A;
            mCatchT = t;
            // With no usable force the correction would only pile up, so the calibration is left alone.
            if (mRecovCnt > 0 && mForceFactor != 0) {
                ForceQ0 += kRecoveryForce - mRecovSum / mRecovCnt;
                if (gDoReZero > 0 && ForceCh >= 1 && ForceCh <= UBound(gSess.Calibr)) {
                    gSess.Calibr[std::size_t(ForceCh)].Q0 = ForceQ0;
                    Taken.Rewritten(ForceCh);
                }
            }
            mRecovSum = 0;
            mRecovCnt = 0;
        }
        mDriveSum += F;
        if (F > mMaxF)
            mMaxF = F;
        mWork += mArcPerDeg * dA * (mPrevForce + F) / 2;
        ++mDriveCnt;
    } else if (dA == 0) {
        return;
    } else {
        if (mPrevDA > 0) {
            FinishA = A;
            // The first finish only starts the oar's strokes: the stroke it
            // ends began before the oar was watched, and has no cycle.
            if (mFinishes.Stroke(t)) {
                Tdrive = t - mCatchT;
                Tcycle = mFinishes.Period;
                MaxF = mMaxF;
                TotalA = FinishA - CatchA;
                IsStroke = true;
                AverF = mGlobFunc::SafeDiv(mDriveSum, mDriveCnt);
                WpS = mWork;
                Power = mGlobFunc::SafeDiv(WpS, Tcycle);
                ++StrokeCnt;
                CalcAverages();
            }
            mMaxF = 0;
            mDriveSum = 0;
            mWork = 0;
            mDriveCnt = 0;
        }
        mRecovSum += F;
        ++mRecovCnt;
    }

    mPrevAngle = A;
    mPrevForce = F;
    mPrevDA = dA;
}

void cOarVars::CalcAverages()
{
    mLastVals[0] = CatchA;
    mLastVals[1] = FinishA;
    mLastVals[2] = TotalA;
    mLastVals[3] = AverF;
    mLastVals[4] = MaxF;
    mLastVals[5] = WpS;
    mLastVals[6] = Power;
    for (std::size_t i = 0; i <= 6; ++i) {
        mSumVals[i] += mLastVals[i];
        mAverVals[i] = mGlobFunc::SafeDiv(mSumVals[i], StrokeCnt);
    }
}
