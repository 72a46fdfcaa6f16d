#include "live/cOarVars.h"

#include "acquisition/mComFast.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "live/mTargets.h"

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

    for (int r = 1; r <= UBound(gSess.Boat); ++r) {
        const BoatRec& b = gSess.Boat[std::size_t(r)];
        if (b.Seat != SeatN)
            continue;
        Inboard = b.OarInboard;
        OarLen = b.OarLength;
        // Pin to handle grip and pin to blade centre, from the table's overall lengths.
        if (b.Side == 1 || b.Side == 2) {
            Inboard -= 0.13;
            OarLen -= 0.15 + double(b.BladeLength) / 2;
        } else if (b.Side == 3 || b.Side == 4) {
            Inboard -= 0.04;
            OarLen -= 0.06 + double(b.BladeLength) / 2;
        }
    }

    for (int r = 1; r <= UBound(gSess.Calibr); ++r) {
        const ChannelRec& c = gSess.Calibr[std::size_t(r)];
        if (c.Seat != SeatN || (Side >= 3 && c.Side != Side) || c.ParamID.isEmpty())
            continue;
        const QChar kind = c.ParamID.at(0);
        if (kind == QLatin1Char('A')) {
            AngleCh = int16_t(r);
            AngleQ0 = c.Q0;
            AngleQ1 = c.Q1;
            cSide = c.Side;
        } else if (kind == QLatin1Char('H') || kind == QLatin1Char('G')) {
            ForceCh = int16_t(r);
            ForceQ0 = TableForceQ0 = c.Q0;
            ForceQ1 = c.Q1;
            // Gate force by the lever rule; 0 (no usable force) when the levers leave no outboard.
            mForceFactor = kind == QLatin1Char('H') ? 1.0 : mGlobFunc::SafeDiv(OarLen, OarLen - Inboard);
        }
    }

    mArcPerDeg = Inboard * kRadPerDeg;
    mLastVals.fill(0);
    mSumVals.fill(0);
    mAverVals.fill(0);
    StrokeCnt = 0;
    mFinishes = {};
}

void cOarVars::CalcData()
{
    mTime = rawEntry(0);
    mAngle = rawEntry(AngleCh) * AngleQ1 + AngleQ0;
    mForce = (rawEntry(ForceCh) * ForceQ1 + ForceQ0) * mForceFactor;
    const double t = mTime, A = mAngle, F = mForce;
    const double dA = A - mPrevAngle;

    if (dA > 0) {
        IsStroke = false;
        if (mPrevDA < 0) {
            CatchA = A;
            mCatchT = t;
            // With no usable force the correction would only pile up, so the calibration is left alone.
            if (mRecovCnt > 0 && mForceFactor != 0) {
                ForceQ0 += kRecoveryForce - mRecovSum / mRecovCnt;
                if (gDoReZero > 0 && ForceCh >= 1 && ForceCh <= UBound(gSess.Calibr))
                    gSess.Calibr[std::size_t(ForceCh)].Q0 = TableForceQ0 = ForceQ0;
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

bool cOarVars::SameChannels(const cOarVars& fresh) const
{
    // The oar's own force correction is no change of the table: its Q0 is compared as the table held it.
    return cSeat == fresh.cSeat && cSide == fresh.cSide && AngleCh == fresh.AngleCh && ForceCh == fresh.ForceCh &&
           AngleQ0 == fresh.AngleQ0 && AngleQ1 == fresh.AngleQ1 && ForceQ1 == fresh.ForceQ1 &&
           TableForceQ0 == fresh.TableForceQ0 && Inboard == fresh.Inboard && OarLen == fresh.OarLen &&
           mForceFactor == fresh.mForceFactor;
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
