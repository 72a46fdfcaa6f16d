// Catch, finish and rowing style factors of the catch-training panel: handle,
// seat and trunk positions from the current sample, their velocities over one
// sample, the catch, finish and trunk-reversal events found by sign changes of
// the velocities of the steps in which they moved (timed by a cubic through the
// last four, or a straight line where none goes through them), the stroke
// events of the session's key mode, the per-stroke values and their averages,
// and the rate-dependent zones of the factor bars. No widgets: the panel reads
// the label texts, colours and mark positions from Display.
#pragma once

#include "core/TakenRows.h"
#include "live/StrokeTally.h"

#include <QString>
#include <array>
#include <cstdint>

namespace mFactors {

// Degrees of oar angle to metres of handle travel on a lever of one metre.
inline constexpr double kDegToRad = 0.017453292519943278;

// Label colours (RGB numbers as VbColor.h keeps them).
uint32_t FactorColour(double value, double low, double high); // catch and finish: below blue, above red
uint32_t StyleColour(double value, double low, double high);  // style: below red, above blue

// One factor bar: its zone and the scale that maps a value to a mark's left edge.
struct FactorBar {
    double Width = 0;  // bar width
    double Origin = 0; // bar's left edge less 0.3 bar heights
    double Low = 0, High = 0;
    double Min = 0, Max = 0, Scale = 0;

    // Zone Low..High with marg zone widths either side; a bar of no span gets scale 0.
    void SetZone(double low, double high, double marg);
    double MarkLeft(double value) const { return (value - Min) * Scale + Origin; }
    // The style bar runs the other way: high values on the left.
    double MarkLeftReversed(double value) const { return (Max - value) * Scale + Origin; }
};

// Texts, colours and mark positions the panel shows. Texts start as "00";
// colour 0 means "as stored with the window"; a mark moves once its flag is set.
struct Display {
    QString StrokeN = QStringLiteral("00");
    std::array<QString, 2> Rate{QStringLiteral("00"), QStringLiteral("00")};
    QString StrokeLength = QStringLiteral("00"), SeatTravel = QStringLiteral("00");
    QString MaxHandleVel = QStringLiteral("00"), MaxSeatVel = QStringLiteral("00");
    std::array<QString, 2> Catch{QStringLiteral("00"), QStringLiteral("00")};
    std::array<uint32_t, 2> CatchColour{0, 0};
    std::array<QString, 2> FF{QStringLiteral("00"), QStringLiteral("00")};
    std::array<uint32_t, 2> FFColour{0, 0};
    double CFmark = 0, FFmark = 0;
    bool CFmarkSet = false, FFmarkSet = false;
};

// The steps of one channel, slots 1 to 5 used, slot 5 the newest: each step's
// mid time, velocity, first and last sample time and the position it ends at.
// A sensor counting whole raw steps stands still at a turn for a sample or
// more, and near it between its counts (the more often, the faster the unit
// samples), and a turn must still be one sign change of the velocity: a
// standstill between a fall and a rise (or a rise and a fall) is one step of
// velocity 0, however many samples it lasts; one between two moves the same
// way is no step.
struct Steps {
    std::array<double, 6> MidT{}, V{}, StartT{}, EndT{}, EndP{};

    // Takes the step to this sample; false when the channel did not move
    // (the standstill, if it turns out to be at a turn, is taken with the
    // move that ends it).
    bool Take(double startT, double endT, double endP, double v);
    // The time at which the velocity crosses zero, between slots k and k + 1
    // where the pattern puts the sign change: the middle of a standstill
    // there; else the cubic through (velocity, mid time) of slots 1 to 4 at
    // velocity 0 when it gives a time among those mid times, else the
    // straight line between slots k and k + 1 (velocities equal but for their
    // last bits give no cubic).
    double ZeroTime(int k) const;
    // The position at time t: where the channel stood when t lies in a
    // standstill or between two of the steps, else the cubic through (last
    // sample time, position) of slots 1 to 4; false when no cubic goes through them.
    bool PositionAt(double t, double& p) const;

private:
    void push(double startT, double endT, double endP, double v);
    bool mStill = false; // standing still since mStillT
    double mStillT = 0;
};

// A turn of one channel, found once: at the first step whose window shows its
// sign pattern (a standstill at the turn stands in the windows of two steps
// running, in slot 4, then in slot 3).
struct Turn {
    bool Before = false; // the window of the channel's last step showed it

    // The channel moved (a new step) and its window `v` shows `pattern` for the first time.
    bool Found(bool moved, const std::array<double, 6>& v, const std::array<int, 5>& pattern);
};

// Measurement state of one panel; lives as long as the panel.
struct CatchFactors {
    // Calibration copies and channel flags, set by Open; the session's
    // threshold as handle travel (on the key channel's lever when it is an oar angle).
    double KeyQ0 = 0, KeyQ1 = 0, SeatQ0 = 0, SeatQ1 = 0, TrunkQ0 = 0, TrunkQ1 = 0;
    double ThresholdLevel = 0;
    bool KeyMissing = false, SeatMissing = false, TrunkMissing = false;
    // The channels taken (gKeyChan, gSeatChan, gTrunkChan as they were), and
    // what the measuring was set up from: their rows, the session's threshold
    // and channel count.
    int16_t KeyChan = 0, SeatChan = 0, TrunkChan = 0;
    TakenRows Rows;

    // Windows of the last samples, slots 1 to 5 used, slot 5 newest.
    std::array<double, 6> T{}, HandleP{}, SeatP{}, TrunkP{};
    // The channels' steps, where their turns are found.
    Steps HandleS, SeatS, TrunkS;
    Turn SeatCatchTurn, HandleCatchTurn, TrunkTurn, HandleFinishTurn;

    double CurT = 0, PrevT = 0;
    // A sample was read since the channels were taken: the next one has a step from it.
    bool HasSample = false;
    double SeatCatchT = 0, HandleCatchT = 0, TrunkRevT = 0, HandleFinishT = 0;
    bool HandleCatchPending = false, SeatCatchPending = false, TrunkPending = false, FinishPending = false;
    double HandleAtCatch = 0, SeatAtCatch = 0, HandleAtFinish = 0;
    // The handle's catch and finish positions were found since the measuring
    // (re)started: only then do they give a stroke length.
    bool CatchTaken = false, FinishTaken = false;

    double MaxHandleVel = 0, MaxSeatVel = 0, MaxSeatTravel = 0;
    double StrokeLength = 0, StrokeSeatTravel = 0;

    double ThresholdTravel = 0;
    bool SeatCaught = false;
    double StyleFactor = 0;
    bool StyleNew = false;
    // The style factors shown since the first counted stroke: their sum,
    // number and mean (a drive's style factor may come just before or just
    // after the stroke event that counts it, so their number is not the count).
    double StyleSum = 0, StyleAverage = 0;
    int32_t StyleCount = 0;

    // A handle finish was found since the panel opened, or since a gap in the
    // unit's clock longer than a stroke (HandleFinishT is one);
    // the finish time remembered at the last stroke event, and whether it was one.
    bool FinishFound = false;
    double LastStrokeFinishT = 0;
    bool LastFinishFound = false;
    // The stroke count and rates: the first stroke event only starts the
    // count; the average shown is the mean of the strokes' rates (MeanRate).
    StrokeTally Strokes;

    double CatchFactor = 0, CatchSum = 0, CatchAverage = 0;
    int32_t CatchCount = 0;
    double FinishFactor = 0, FinishSum = 0, FinishAverage = 0;
    int32_t FinishCount = 0;

    FactorBar CatchBar, FinishBar, StyleBar;
    bool NewStroke = false;
    Display Shown;

    // Opening: the channels (TakeChannels), the zones at rate 20 and the style
    // bar on the given bar geometry; the count starts afresh (its first stroke
    // event only starts it) and the threshold handle travel is gRSFval1. Reads
    // the "Models" globals as they are. The panel's count and last rate go to
    // the replay's status at its stroke events (StrokeTally::Publish).
    void Open(double catchWidth, double catchOrigin, double finishWidth, double finishOrigin, double styleWidth,
              double styleOrigin);
    // Calibration copies of the key (gKeyChan), seat (gSeatChan) and trunk
    // (gTrunkChan) channels, their flags and the threshold level, as the
    // channel table has them now. Rows other than those taken before (other
    // channels, or a field of theirs changed) start the measuring afresh
    // (positions of another calibration are never compared); counts,
    // averages and zones stay.
    void TakeChannels();

    // Per sample, from gRawRow. After a gap in the unit's clock longer than a
    // stroke (IsClockGap) the measuring starts afresh and the next stroke
    // event only starts the count again; counts, averages and zones stay.
    void CheckFactors();

    // Catch (finish) zone for a rate in strokes per minute.
    void CFcorr(double& rate);
    void FFcorr(double& rate);

private:
    double Position(int16_t chan, double q0, double q1, bool missing, bool handle) const;
    // The windows, steps, turns and pending events start again.
    void restartMeasuring();
};

} // namespace mFactors
