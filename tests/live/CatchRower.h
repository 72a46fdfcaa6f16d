// A rower on a catch-training set-up, for the live panel tests: the handle
// (oar angle on a lever), the seat and the trunk move through steady strokes
// whose catch and finish timings are known, and come out either as raw values
// of the current sample or as master packets of the unit simulator.
//
// Channels: 1 "A1" oar angle, 0.01 degree a count from -70 degrees, on a 0.9 m
// lever (the key channel, angular); 3 "H1" handle force, 0.5 N a count;
// 6 "S1" seat and 7 "T1" trunk, a tenth of a millimetre a count from 8192
// (offset-coded elements; coarser counts would stand still around a turn).
// The handle catches at whole periods and finishes half a period later; the
// seat catches seatLag after the handle, the trunk reverses trunkLag after the
// handle's finish.
#pragma once

#include "acquisition/mComFast.h"
#include "core/SessionTypes.h"
#include "core/mGlobData.h"
#include "live/LiveGraphFixture.h"
#include "support/UnitSimulator.h"

#include <cmath>
#include <numbers>

namespace CatchRower {

inline constexpr double kLever = 0.9;
inline constexpr double kDegPerCount = 0.01;
inline constexpr double kAngleZero = -70;

struct Rower {
    double P = 2.0;          // stroke period, s (rate 30)
    double A = 1.5;          // handle travel, m
    double B = 0.45;         // seat travel, m
    double C = 0.3;          // trunk travel, m
    double seatLag = 0.03;   // seat catch after the handle catch, s
    double trunkLag = -0.05; // trunk reversal after the handle finish, s
    double t0 = 0.5;         // the unit's clock at the first sample, s

    static double Wave(double amplitude, double t, double period)
    {
        return amplitude * (1 - std::cos(2 * std::numbers::pi * t / period)) / 2;
    }
    double Handle(double t) const { return Wave(A, t, P); }
    double Seat(double t) const { return Wave(B, t - seatLag, P); }
    double Trunk(double t) const { return Wave(C, t - trunkLag, P); }
    double Force(double t) const
    {
        const double p = std::fmod(t, P) / P;
        return p < 0.5 ? 800 * std::sin(2 * std::numbers::pi * p) : 0;
    }

    // Raw counts as the decoders leave them in the current sample.
    int32_t AngleCounts(double t) const
    {
        const double degrees = Handle(t) / (kLever * std::numbers::pi / 180);
        return int32_t(std::lround(degrees / kDegPerCount));
    }
    int32_t Counts(double metres) const { return int32_t(std::lround(metres * 10000)); }

    void ToRawRow(double t) const
    {
        mComFast::gRawRow[0] = t;
        mComFast::gSampleTime = t;
        mComFast::gRawRow[1] = AngleCounts(t);
        mComFast::gRawRow[3] = std::lround(Force(t) * 2);
        mComFast::gRawRow[6] = UnitSimulator::OffsetCoded(Counts(Seat(t)));
        mComFast::gRawRow[7] = UnitSimulator::OffsetCoded(Counts(Trunk(t)));
    }

    UnitSimulator::MasterSample Packet(double t) const
    {
        UnitSimulator::MasterSample s;
        s.TimeMs = std::llround(t * 1000);
        s.FormatCode = 26;
        s.Chans[1] = AngleCounts(t);
        s.Chans[3] = int32_t(std::lround(Force(t) * 2));
        s.Chans[6] = UnitSimulator::OffsetCoded(Counts(Seat(t)));
        s.Chans[7] = UnitSimulator::OffsetCoded(Counts(Trunk(t)));
        for (int ch : {5, 8, 9, 10})
            s.Chans[size_t(ch)] = UnitSimulator::OffsetCoded(0);
        return s;
    }
};

// Sixteen channels (system mode 61 without slaves), the key on channel 1 in
// key mode 2 (strokes at handle catches), seat 6 and trunk 7, and two graphs:
// force against handle travel and handle travel against time.
inline void SetUpSession(double samplePeriod = 0.02)
{
    gSess.Main.SysMode = 61;
    gSess.Main.ChanCount = 16;
    gSess.Main.SamplePeriod = samplePeriod;
    gSess.Main.KeyChanID = QStringLiteral("A1");
    gSess.Calibr.assign(17, ChannelRec{});
    using LiveGraph::Chan;
    for (int n = 1; n <= 16; ++n)
        gSess.Calibr[size_t(n)] = Chan(n, "X");
    gSess.Calibr[1] = Chan(1, "A1", kDegPerCount, kAngleZero, 1, kLever);
    gSess.Calibr[3] = Chan(3, "H1", 0.5);
    // Offset-coded elements: 8192 is their zero.
    gSess.Calibr[6] = Chan(6, "S1", 0.0001, -8192 * 0.0001);
    gSess.Calibr[7] = Chan(7, "T1", 0.0001, -8192 * 0.0001);
    gKeyChan = 1;
    gKeyCoef1 = kDegPerCount;
    gKeyCoef0 = kAngleZero;
    gH1Chan = 3;
    gH1Coef1 = 0.5;
    gKeyMode = 2;

    ViewRec force;
    force.ID = QStringLiteral("Force / handle");
    force.Mode = 1;
    force.Color = 1;
    force.MinXPar = -1.2f, force.MaxXPar = 0.5f, force.MinYPar = -100, force.MaxYPar = 900;
    force.X1 = 3, force.X2 = 97, force.Y1 = 3, force.Y2 = 58;
    force.Arguments = QStringLiteral("A1,H1");
    ViewRec angle; // an angular channel plots as travel on its lever
    angle.ID = QStringLiteral("Handle travel");
    angle.Mode = 0;
    angle.Color = 2;
    angle.MinXPar = 0, angle.MaxXPar = 100, angle.MinYPar = -1.2f, angle.MaxYPar = 0.5f;
    angle.X1 = 3, angle.X2 = 97, angle.Y1 = 64, angle.Y2 = 97;
    angle.Arguments = QStringLiteral("A1,A1");
    gSess.View1 = {force, angle};

    gRGBArr = {0xFFFFFF, 0x0000C8, 0xC80000, 0x009600, 0xA000A0, 0x8C8C00, 0x00507A, 0x5A5A5A, 0x0078FF};
    gDrawWidth = 2;
    gIsCurves = gIsGrid = true;
}

} // namespace CatchRower
