#include "live/mFactors.h"

#include "acquisition/mComFast.h"
#include "core/LogClock.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mProcFuncs.h"
#include "live/mTargets.h"
#include "platform/NumText.h"
#include "platform/VbColor.h"

#include <algorithm>
#include <cmath>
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

// A channel the sample and the channel table both hold; any other number would
// read outside them.
bool ChannelUsable(int chan)
{
    return chan >= 1 && chan <= gSess.Main.ChanCount && chan <= mComFast::kRawRowLast &&
           std::size_t(chan) < gSess.Calibr.size();
}

// A value of the key channel (its row, when the table has it) in its own unit
// as handle travel: an oar angle in degrees becomes metres on its lever; a
// channel that measures travel keeps it.
double OnLever(const ChannelRec* c, double value)
{
    return c && c->Mode == 1 ? value * c->Lever * kDegToRad : value;
}

double OnLever(int chan, double value)
{
    return OnLever(chan >= 1 && std::size_t(chan) < gSess.Calibr.size() ? &gSess.Calibr[std::size_t(chan)] : nullptr,
                   value);
}

void CopyCalibration(const ChannelRec* c, double& q0, double& q1)
{
    q0 = c ? c->Q0 : 0;
    q1 = c ? c->Q1 : 0;
}

} // namespace

void Steps::push(double startT, double endT, double endP, double v)
{
    Push(MidT, (startT + endT) / 2);
    Push(V, v);
    Push(StartT, startT);
    Push(EndT, endT);
    Push(EndP, endP);
}

bool Steps::Take(double startT, double endT, double endP, double v)
{
    if (v == 0) {
        if (!mStill) {
            mStill = true;
            mStillT = startT;
        }
        return false;
    }
    // A standstill (of some length) between two moves the opposite way is the turn's step.
    if (mStill && (V[5] < 0) != (v < 0) && V[5] != 0 && startT > mStillT)
        push(mStillT, startT, EndP[5], 0);
    mStill = false;
    push(startT, endT, endP, v);
    return true;
}

bool Turn::Found(bool moved, const std::array<double, 6>& v, const std::array<int, 5>& pattern)
{
    if (!moved)
        return false;
    const bool now = Matches(v, pattern);
    const bool first = now && !Before;
    Before = now;
    return first;
}

double Steps::ZeroTime(int k) const
{
    const auto i = std::size_t(k);
    if (V[i] == 0)
        return MidT[i];
    if (V[i + 1] == 0)
        return MidT[i + 1];
    // A cubic time outside the four mid times is no time of the turn.
    double at = 0;
    const auto [lo, hi] = std::minmax({MidT[1], MidT[2], MidT[3], MidT[4]});
    if (Cubic(V, MidT, 0, at) && at >= lo && at <= hi)
        return at;
    return MidT[i] + (MidT[i + 1] - MidT[i]) * mGlobFunc::SafeDiv(-V[i], V[i + 1] - V[i]);
}

bool Steps::PositionAt(double t, double& p) const
{
    for (std::size_t i = 1; i <= 5; ++i) {
        if (V[i] == 0 && t >= StartT[i] && t <= EndT[i]) {
            p = EndP[i];
            return true;
        }
    }
    for (std::size_t i = 1; i <= 4; ++i) {
        if (t >= EndT[i] && t <= StartT[i + 1]) {
            p = EndP[i];
            return true;
        }
    }
    return Cubic(EndT, EndP, t, p);
}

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

void CatchFactors::TakeChannels()
{
    using namespace mTargets;
    TakenRows rows;
    const ChannelRec* key = rows.Channel(gKeyChan);
    const ChannelRec* seat = rows.Channel(gSeatChan);
    const ChannelRec* trunk = rows.Channel(gTrunkChan);
    const double channels = rows.Value(gSess.Main.ChanCount);
    // The session's threshold is in the key channel's unit; the handle is compared in metres.
    ThresholdLevel = OnLever(key, rows.Value(gSess.Main.Threshold));
    CopyCalibration(key, KeyQ0, KeyQ1);
    CopyCalibration(seat, SeatQ0, SeatQ1);
    CopyCalibration(trunk, TrunkQ0, TrunkQ1);
    const auto outOfCount = [channels](int chan) { return chan < 1 || chan > channels; };
    KeyMissing = outOfCount(gKeyChan);
    SeatMissing = outOfCount(gSeatChan);
    TrunkMissing = outOfCount(gTrunkChan);
    KeyChan = gKeyChan;
    SeatChan = gSeatChan;
    TrunkChan = gTrunkChan;
    if (rows != Rows)
        restartMeasuring();
    Rows = std::move(rows);
}

void CatchFactors::restartMeasuring()
{
    T = HandleP = SeatP = TrunkP = {};
    HandleS = SeatS = TrunkS = Steps{};
    SeatCatchTurn = HandleCatchTurn = TrunkTurn = HandleFinishTurn = Turn{};
    CurT = PrevT = 0;
    HasSample = false;
    HandleCatchPending = SeatCatchPending = TrunkPending = FinishPending = false;
    CatchTaken = FinishTaken = false;
    SeatCaught = false;
    NewStroke = false;
}

void CatchFactors::Open(double catchWidth, double catchOrigin, double finishWidth, double finishOrigin,
                        double styleWidth, double styleOrigin)
{
    TakeChannels();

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

    Strokes = {};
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
    const double p = mComFast::gRawRow[std::size_t(chan)] * q1 + q0;
    // Seat and trunk sensors measure travel already.
    return handle ? OnLever(chan, p) : p;
}

void CatchFactors::CheckFactors()
{
    if (KeyMissing && SeatMissing)
        return;

    // Positions: linear calibration only.
    const double handle = Position(KeyChan, KeyQ0, KeyQ1, KeyMissing, true);
    const double seat = Position(SeatChan, SeatQ0, SeatQ1, SeatMissing, false);
    const double trunk = Position(TrunkChan, TrunkQ0, TrunkQ1, TrunkMissing, false);

    CurT = mComFast::gRawRow[0];
    // Across a gap in the unit's clock longer than a stroke the measuring
    // starts afresh, as with other channels, and no cycle is timed: the next
    // stroke event only starts the count again, from no finish before it.
    if (HasSample && IsClockGap(PrevT, CurT)) {
        restartMeasuring();
        FinishFound = false;
        Strokes.Break();
        CurT = mComFast::gRawRow[0];
    }
    Push(T, CurT);
    Push(HandleP, handle);
    Push(SeatP, seat);
    Push(TrunkP, trunk);

    // The first sample has none before it: no velocity and no step, which
    // would run from the unit's clock's zero (and time a turn there).
    const bool stepped = HasSample;
    HasSample = true;
    const double dt = T[5] - T[4];
    const double hv = stepped ? mGlobFunc::SafeDiv(HandleP[5] - HandleP[4], dt) : 0;
    const double sv = stepped ? mGlobFunc::SafeDiv(SeatP[5] - SeatP[4], dt) : 0;
    const double tv = stepped ? mGlobFunc::SafeDiv(TrunkP[5] - TrunkP[4], dt) : 0;
    if (hv > MaxHandleVel)
        MaxHandleVel = hv;
    if (sv > MaxSeatVel)
        MaxSeatVel = sv;

    // The steps to this sample; a turn is looked for only when the channel moved.
    const double stepStart = PrevT;
    PrevT = CurT;
    const bool handleStep = stepped && HandleS.Take(stepStart, CurT, handle, hv);
    const bool seatStep = stepped && SeatS.Take(stepStart, CurT, seat, sv);
    const bool trunkStep = stepped && TrunkS.Take(stepStart, CurT, trunk, tv);

    static constexpr std::array<int, 5> kRise{-2, -2, -1, 1, 2};
    static constexpr std::array<int, 5> kFall{2, 2, 1, -1, -2};
    static constexpr std::array<int, 5> kFinish{2, 1, -2, -2, -2};
    const bool seatCatch = SeatCatchTurn.Found(seatStep, SeatS.V, kRise);
    const bool handleCatch = HandleCatchTurn.Found(handleStep, HandleS.V, kRise);
    const bool trunkTurn = TrunkTurn.Found(trunkStep, TrunkS.V, kFall);
    const bool handleFinish = HandleFinishTurn.Found(handleStep, HandleS.V, kFinish);

    // An event whose position no cubic gives ends the measuring of this sample
    // there, as any failure inside it does: its position is not taken (it
    // would be far off, and so the travels and factors after it). Nothing
    // found at this sample starts a stroke.
    NewStroke = false;

    // Seat catch; the sign change lies between slots 3 and 4.
    if (seatCatch) {
        const double at = SeatS.ZeroTime(3);
        if (!SeatS.PositionAt(at, SeatAtCatch))
            return;
        SeatCatchT = at;
        SeatCaught = true;
        SeatCatchPending = true;
    }

    // Handle catch; a stroke event in key mode 2.
    if (handleCatch) {
        const double at = HandleS.ZeroTime(3);
        if (!HandleS.PositionAt(at, HandleAtCatch))
            return;
        HandleCatchT = at;
        CatchTaken = true;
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
    bool styleTaken = false;
    if (hv > 0 && SeatCaught && handleTravel >= ThresholdTravel) {
        StyleFactor = 100 * mGlobFunc::SafeDiv(seatTravel, handleTravel);
        SeatCaught = false;
        StyleNew = styleTaken = true;
    }

    // Trunk reversal.
    if (trunkTurn) {
        TrunkRevT = TrunkS.ZeroTime(3);
        TrunkPending = true;
    }

    // Handle finish, the sign change between slots 2 and 3; a stroke event in key mode 3.
    if (handleFinish) {
        HandleFinishT = HandleS.ZeroTime(2);
        FinishFound = true;
        FinishPending = true;
        if (!HandleS.PositionAt(HandleFinishT, HandleAtFinish))
            return;
        FinishTaken = true;
    }
    // A stroke event parts the catches found before it from those after it;
    // a pair whose second catch was found at this very sample lies whole
    // before it, and still gives its catch factor.
    const auto partCatches = [&] {
        if (HandleCatchPending && SeatCatchPending && (handleCatch || seatCatch))
            return;
        HandleCatchPending = false;
        SeatCatchPending = false;
    };
    if (gKeyMode == 3) {
        NewStroke = handleFinish;
        if (handleFinish)
            partCatches();
    }

    // Threshold crossings of the handle position, between two samples read.
    if (gKeyMode == 0 || gKeyMode == 1) {
        const bool crossed = stepped && (gKeyMode == 0 ? (HandleP[4] > ThresholdLevel && HandleP[5] <= ThresholdLevel)
                                                       : (HandleP[4] < ThresholdLevel && HandleP[5] >= ThresholdLevel));
        NewStroke = crossed;
        if (crossed)
            partCatches();
    }

    if (NewStroke) {
        // A length needs a catch and a finish found: a position never found
        // (0) would set the threshold travel anywhere, down to nothing.
        if (CatchTaken && FinishTaken) {
            StrokeLength = HandleAtFinish - HandleAtCatch;
            if (gRSFmode == 0)
                ThresholdTravel = StrokeLength * gRSFval0;
        }
        StrokeSeatTravel = MaxSeatTravel;
        MaxSeatTravel = 0;
        // The cycle runs from the finish remembered at the stroke event before
        // to the one now; when that event came before the panel found a finish,
        // it runs from that event.
        const double period = LastFinishFound ? HandleFinishT - LastStrokeFinishT : CurT - Strokes.LastT;
        LastStrokeFinishT = HandleFinishT;
        LastFinishFound = FinishFound;
        const bool counted = Strokes.Stroke(CurT, period);
        // The figures the replay's status shows start again with this panel's first stroke.
        Strokes.Publish();
        if (counted) {
            Shown.StrokeN = NumText::Format(Strokes.Count, QStringLiteral("000"));
            Shown.Rate[0] = NumText::Format(Strokes.Rate, QStringLiteral("00.0"));
            Shown.Rate[1] = NumText::Format(Strokes.MeanRate, QStringLiteral("00.0"));
            Shown.StrokeLength = NumText::Format(StrokeLength, QStringLiteral("0.00"));
            Shown.SeatTravel = NumText::Format(StrokeSeatTravel, QStringLiteral("0.00"));
            Shown.MaxHandleVel = NumText::Format(MaxHandleVel, QStringLiteral("0.00"));
            Shown.MaxSeatVel = NumText::Format(MaxSeatVel, QStringLiteral("0.00"));
        }
        MaxHandleVel = 0;
        MaxSeatVel = 0;
        // A style factor not shown is not carried into the new stroke; one
        // taken at this very sample (the threshold travel reached as the
        // handle crosses the key threshold) is the drive's own.
        if (!styleTaken)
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
            if (CatchFactor > -200 && CatchFactor < 200 && Strokes.Count > 0) {
                double rate = Strokes.Rate;
                CFcorr(rate);
                Shown.CatchColour[0] = FactorColour(CatchFactor, CatchBar.Low, CatchBar.High);
                Shown.Catch[0] = NumText::Format(CatchFactor, QStringLiteral("0"));
                Shown.CFmark = CatchBar.MarkLeft(CatchFactor);
                Shown.CFmarkSet = true;
                CatchSum += CatchFactor;
                ++CatchCount;
                CatchAverage = CatchSum / CatchCount;
                rate = Strokes.MeanRate;
                CFcorr(rate);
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
            double rate = Strokes.Count > 0 ? Strokes.Rate : 20;
            FFcorr(rate);
            Shown.FFColour[0] = FactorColour(FinishFactor, FinishBar.Low, FinishBar.High);
            Shown.FF[0] = NumText::Format(FinishFactor, QStringLiteral("0"));
            Shown.FFmark = FinishBar.MarkLeft(FinishFactor);
            Shown.FFmarkSet = true;
            FinishSum += FinishFactor;
            ++FinishCount;
            FinishAverage = FinishSum / FinishCount;
            rate = Strokes.Count > 0 ? Strokes.MeanRate : 20;
            FFcorr(rate);
            Shown.FFColour[1] = FactorColour(FinishAverage, FinishBar.Low, FinishBar.High);
            Shown.FF[1] = NumText::Format(FinishAverage, QStringLiteral("0.0"));
        }
    }
}

} // namespace mFactors
