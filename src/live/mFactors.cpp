#include "live/mFactors.h"

#include "acquisition/mComFast.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mProcFuncs.h"
#include "live/mTargets.h"
#include "platform/NumText.h"
#include "platform/VbColor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace mFactors {

namespace {

constexpr uint32_t kBlue = RGB(0, 0, 255);
constexpr uint32_t kRed = RGB(255, 0, 0);
constexpr uint32_t kGreen = RGB(0, 200, 0);

// Slots 1 to 5 of a window against a sign pattern: -2 "< 0", -1 "<= 0", 1 ">= 0", 2 "> 0".
bool Matches(const std::array<double, 6>& w, const std::array<int, 5>& pattern)
{
    for (int i = 0; i < 5; ++i) {
        const double v = w[std::size_t(i) + 1];
        bool ok = false;
        switch (pattern[std::size_t(i)]) {
        case -2: ok = v < 0; break;
        case -1: ok = v <= 0; break;
        case 1: ok = v >= 0; break;
        case 2: ok = v > 0; break;
        default: break;
        }
        if (!ok)
            return false;
    }
    return true;
}

void Push(std::array<double, 6>& w, double value)
{
    std::vector<double> v(w.begin(), w.end());
    mProcFuncs::ShiftAppend(v, value);
    std::copy(v.begin(), v.end(), w.begin());
}

// False when no cubic goes through the points (two share their x value).
bool Cubic(const std::array<double, 6>& x, const std::array<double, 6>& y, double xq, double& value)
{
    return mProcFuncs::CubicFit(std::vector<double>(x.begin(), x.end()), std::vector<double>(y.begin(), y.end()), xq,
                                value);
}

// The time at which a velocity window crosses zero: the cubic through
// (velocity, mid time) of slots 1 to 4 at velocity 0. A sensor that moves in
// whole raw steps gives equal velocities, or velocities equal but for their
// last bits, and no usable cubic: a time outside the four mid times is no
// time of the event. False then, the time left as it was.
bool ZeroTime(const std::array<double, 6>& v, const std::array<double, 6>& midT, double& t)
{
    double at = 0;
    if (!Cubic(v, midT, 0, at))
        return false;
    const auto [lo, hi] = std::minmax({midT[1], midT[2], midT[3], midT[4]});
    if (!(at >= lo && at <= hi))
        return false;
    t = at;
    return true;
}

// A channel the sample and the channel table both hold; any other number would
// read outside them.
bool ChannelUsable(int chan)
{
    return chan >= 1 && chan <= gSess.Main.ChanCount && chan <= mComFast::kRawRowLast &&
           std::size_t(chan) < gSess.Calibr.size();
}

bool OutOfCount(int chan) { return chan < 1 || chan > gSess.Main.ChanCount; }

void CopyCalibration(int chan, double& q0, double& q1)
{
    q0 = q1 = 0;
    if (chan >= 1 && std::size_t(chan) < gSess.Calibr.size()) {
        q0 = gSess.Calibr[std::size_t(chan)].Q0;
        q1 = gSess.Calibr[std::size_t(chan)].Q1;
    }
}

} // namespace

uint32_t FactorColour(double value, double low, double high)
{
    if (value < low)
        return kBlue;
    if (value > high)
        return kRed;
    return kGreen;
}

uint32_t StyleColour(double value, double low, double high)
{
    if (value < low)
        return kRed;
    if (value > high)
        return kBlue;
    return kGreen;
}

void FactorBar::SetZone(double low, double high, double marg)
{
    Low = low;
    High = high;
    Max = high + (high - low) * marg;
    Min = low - (high - low) * marg;
    // A zone of no width (or margins that close the bar) would divide by zero.
    Scale = mGlobFunc::SafeDiv(Width, Max - Min);
}

void CatchFactors::Open(double catchWidth, double catchOrigin, double finishWidth, double finishOrigin,
                        double styleWidth, double styleOrigin)
{
    using namespace mTargets;
    ThresholdLevel = double(gSess.Main.Threshold);
    CopyCalibration(gKeyChan, KeyQ0, KeyQ1);
    CopyCalibration(gSeatChan, SeatQ0, SeatQ1);
    CopyCalibration(gTrunkChan, TrunkQ0, TrunkQ1);
    KeyMissing = OutOfCount(gKeyChan);
    SeatMissing = OutOfCount(gSeatChan);
    TrunkMissing = OutOfCount(gTrunkChan);

    CatchBar.Width = catchWidth;
    CatchBar.Origin = catchOrigin;
    double rate = 20;
    CFcorr(rate);
    FinishBar.Width = finishWidth;
    FinishBar.Origin = finishOrigin;
    FFcorr(rate);
    StyleBar.Width = styleWidth;
    StyleBar.Origin = styleOrigin;
    StyleBar.SetZone(gRSFLow, gRSFHigh, gRSFmarg);

    gFirstStroke = true;
    StrokePeriod = 0;
    StrokeCount = 0;
    ThresholdTravel = gRSFval1;
}

void CatchFactors::CFcorr(double& rate)
{
    const double shift = (rate - 20) * gCFslope;
    CatchBar.SetZone(gCFLow + shift, gCFHigh + shift, gCFmarg);
}

void CatchFactors::FFcorr(double& rate)
{
    const double shift = (rate - 20) * gFFslope;
    FinishBar.SetZone(gFFLow + shift, gFFHigh + shift, gFFmarg);
}

double CatchFactors::Position(int16_t chan, double q0, double q1, bool missing, bool handle) const
{
    if (missing || !ChannelUsable(chan))
        return 0;
    double p = mComFast::gRawRow[std::size_t(chan)] * q1 + q0;
    // An oar angle becomes handle travel on its lever; seat and trunk sensors measure travel already.
    const ChannelRec& c = gSess.Calibr[std::size_t(chan)];
    if (handle && c.Mode == 1)
        p = p * c.Lever * kDegToRad;
    return p;
}

void CatchFactors::CheckFactors()
{
    if (KeyMissing && SeatMissing)
        return;

    // Positions: linear calibration only.
    const double handle = Position(gKeyChan, KeyQ0, KeyQ1, KeyMissing, true);
    const double seat = Position(gSeatChan, SeatQ0, SeatQ1, SeatMissing, false);
    const double trunk = Position(gTrunkChan, TrunkQ0, TrunkQ1, TrunkMissing, false);

    CurT = mComFast::gRawRow[0];
    Push(T, CurT);
    Push(HandleP, handle);
    Push(SeatP, seat);
    Push(TrunkP, trunk);

    const double dt = T[5] - T[4];
    const double hv = mGlobFunc::SafeDiv(HandleP[5] - HandleP[4], dt);
    const double sv = mGlobFunc::SafeDiv(SeatP[5] - SeatP[4], dt);
    const double tv = mGlobFunc::SafeDiv(TrunkP[5] - TrunkP[4], dt);
    if (hv > MaxHandleVel)
        MaxHandleVel = hv;
    if (sv > MaxSeatVel)
        MaxSeatVel = sv;

    const double mid = (PrevT + CurT) / 2;
    PrevT = CurT;
    Push(MidT, mid);
    Push(HandleV, hv);
    Push(SeatV, sv);
    Push(TrunkV, tv);

    static constexpr std::array<int, 5> kRise{-2, -2, -1, 1, 2};
    static constexpr std::array<int, 5> kFall{2, 2, 1, -1, -2};
    static constexpr std::array<int, 5> kFinish{2, 1, -2, -2, -2};

    // An event whose time no cubic gives ends the measuring of this sample
    // there, as any failure inside it does: its time and position are not
    // taken (they would be far off, and so the travels and factors after them).
    // Nothing found at this sample starts a stroke.
    NewStroke = false;

    // Seat catch.
    if (Matches(SeatV, kRise)) {
        if (!ZeroTime(SeatV, MidT, SeatCatchT) || !Cubic(T, SeatP, SeatCatchT, SeatAtCatch))
            return;
        SeatCaught = true;
        SeatCatchPending = true;
    }

    // Handle catch; a stroke event in key mode 2.
    const bool handleCatch = Matches(HandleV, kRise);
    if (handleCatch) {
        if (!ZeroTime(HandleV, MidT, HandleCatchT) || !Cubic(T, HandleP, HandleCatchT, HandleAtCatch))
            return;
        HandleCatchPending = true;
        TrunkPending = false;
        FinishPending = false;
    }
    if (gKeyMode == 2)
        NewStroke = handleCatch;

    // Travels since the catch.
    const double handleTravel = handle - HandleAtCatch;
    const double seatTravel = seat - SeatAtCatch;
    if (seatTravel > MaxSeatTravel)
        MaxSeatTravel = seatTravel;

    // Style factor: once per drive, when the handle has travelled the threshold.
    if (hv > 0 && SeatCaught && handleTravel >= ThresholdTravel) {
        StyleFactor = 100 * mGlobFunc::SafeDiv(seatTravel, handleTravel);
        SeatCaught = false;
        StyleNew = true;
    }

    // Trunk reversal.
    if (Matches(TrunkV, kFall)) {
        if (!ZeroTime(TrunkV, MidT, TrunkRevT))
            return;
        TrunkPending = true;
    }

    // Handle finish; a stroke event in key mode 3.
    const bool handleFinish = Matches(HandleV, kFinish);
    if (handleFinish) {
        if (!ZeroTime(HandleV, MidT, HandleFinishT))
            return;
        FinishPending = true;
        if (!Cubic(T, HandleP, HandleFinishT, HandleAtFinish))
            return;
    }
    if (gKeyMode == 3) {
        NewStroke = handleFinish;
        if (handleFinish) {
            HandleCatchPending = false;
            SeatCatchPending = false;
        }
    }

    // Threshold crossings of the handle position.
    if (gKeyMode == 0 || gKeyMode == 1) {
        const bool crossed = gKeyMode == 0 ? (HandleP[4] > ThresholdLevel && HandleP[5] <= ThresholdLevel)
                                           : (HandleP[4] < ThresholdLevel && HandleP[5] >= ThresholdLevel);
        NewStroke = crossed;
        if (crossed) {
            HandleCatchPending = false;
            SeatCatchPending = false;
        }
    }

    if (NewStroke) {
        StrokeLength = HandleAtFinish - HandleAtCatch;
        if (gRSFmode == 0)
            ThresholdTravel = StrokeLength * gRSFval0;
        StrokeSeatTravel = MaxSeatTravel;
        MaxSeatTravel = 0;
        StrokePeriod = HandleFinishT - LastStrokeFinishT;
        LastStrokeFinishT = HandleFinishT;
        if (gFirstStroke) {
            gFirstStroke = false;
            // The shared counters the replay status shows start again with this panel.
            gStrokeCount = 0;
            gCycPeriod = gCycPeriodSD = 0;
        } else {
            ++StrokeCount;
            Rate = mGlobFunc::SafeDiv(60, StrokePeriod);
            RateSum += Rate;
            RateAverage = RateSum / StrokeCount;
            gStrokeCount = int16_t(std::min<int32_t>(StrokeCount, std::numeric_limits<int16_t>::max()));
            gStrokeRate = Rate;
            Shown.StrokeN = NumText::Format(StrokeCount, QStringLiteral("000"));
            Shown.Rate[0] = NumText::Format(Rate, QStringLiteral("00.0"));
            Shown.Rate[1] = NumText::Format(RateAverage, QStringLiteral("00.0"));
            Shown.StrokeLength = NumText::Format(StrokeLength, QStringLiteral("0.00"));
            Shown.SeatTravel = NumText::Format(StrokeSeatTravel, QStringLiteral("0.00"));
            Shown.MaxHandleVel = NumText::Format(MaxHandleVel, QStringLiteral("0.00"));
            Shown.MaxSeatVel = NumText::Format(MaxSeatVel, QStringLiteral("0.00"));
        }
        MaxHandleVel = 0;
        MaxSeatVel = 0;
        StyleNew = false;
    }

    // Catch factor: seat catch against handle catch of the same stroke.
    if (SeatCatchPending) {
        CatchFactor = (SeatCatchT - HandleCatchT) * 1000;
        if (HandleCatchPending && gKeyMode == 2 && std::abs(CatchFactor) > 200) {
            // No stroke event clears the catches in this mode: catches this far
            // apart belong to different strokes, so only the older one is given
            // up and the newer still waits for its partner.
            if (SeatCatchT < HandleCatchT)
                SeatCatchPending = false;
            else
                HandleCatchPending = false;
        } else if (HandleCatchPending) {
            HandleCatchPending = false;
            SeatCatchPending = false;
            if (CatchFactor > -200 && CatchFactor < 200 && StrokeCount > 0) {
                CFcorr(Rate);
                Shown.CatchColour[0] = FactorColour(CatchFactor, CatchBar.Low, CatchBar.High);
                Shown.Catch[0] = NumText::Format(CatchFactor, QStringLiteral("0"));
                Shown.CFmark = CatchBar.MarkLeft(CatchFactor);
                Shown.CFmarkSet = true;
                CatchSum += CatchFactor;
                ++CatchCount;
                CatchAverage = CatchSum / CatchCount;
                CFcorr(RateAverage);
                Shown.CatchColour[1] = FactorColour(CatchAverage, CatchBar.Low, CatchBar.High);
                Shown.Catch[1] = NumText::Format(CatchAverage, QStringLiteral("0.0"));
            }
        }
    }

    // Finish factor: trunk reversal against handle finish.
    if (TrunkPending && FinishPending) {
        FinishFactor = (TrunkRevT - HandleFinishT) * 1000;
        TrunkPending = false;
        FinishPending = false;
        if (FinishFactor > -300 && FinishFactor < 200) {
            // Finish factors need no counted stroke; until a rate exists the zone stays at rate 20.
            double rate = StrokeCount > 0 ? Rate : 20;
            FFcorr(rate);
            Shown.FFColour[0] = FactorColour(FinishFactor, FinishBar.Low, FinishBar.High);
            Shown.FF[0] = NumText::Format(FinishFactor, QStringLiteral("0"));
            Shown.FFmark = FinishBar.MarkLeft(FinishFactor);
            Shown.FFmarkSet = true;
            FinishSum += FinishFactor;
            ++FinishCount;
            FinishAverage = FinishSum / FinishCount;
            rate = StrokeCount > 0 ? RateAverage : 20;
            FFcorr(rate);
            Shown.FFColour[1] = FactorColour(FinishAverage, FinishBar.Low, FinishBar.High);
            Shown.FF[1] = NumText::Format(FinishAverage, QStringLiteral("0.0"));
        }
    }
}

} // namespace mFactors
