// A small session for the data player's tests: four channels (an angular
// oar angle, a handle force, two plain channels), one processed sample "S01"
// at 30 strokes a minute whose 51-point curves are made from simple formulas,
// display rows built case by case, and a colour table whose entries can be
// told apart.
#pragma once

#include "core/SessionTypes.h"
#include "core/mGlobData.h"
#include "platform/VbColor.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace PlayerFixture {

inline constexpr double kRate = 30;
inline constexpr double kLever = 0.88;

// Channel numbers: the row of each in gSess.Calibr.
enum Chan { kA1 = 1, kH1 = 2, kX = 3, kY = 4 };

// Values of the sample's curves at point i (0..50); point 50 is point 0 again.
inline double angle(int i) { return -60 + 45 * (1 - std::cos(2 * std::numbers::pi * i / 50)); }
inline double force(int i) { return i <= 25 ? 600 * std::sin(std::numbers::pi * i / 25) : 0; }
inline double xcurve(int i) { return 2.0 * (i % 50); }

inline ViewRec Row(const char* id, int16_t oper, const char* args, int16_t mode = 0, int16_t averMode = 0,
                   int32_t color = 1)
{
    ViewRec v;
    v.Seat = 1;
    v.ID = QString::fromLatin1(id);
    v.Mode = mode;
    v.Oper = oper;
    v.AverMode = averMode;
    v.Color = color;
    v.MinXPar = 0;
    v.MaxXPar = 100;
    v.MinYPar = -100;
    v.MaxYPar = 700;
    v.X1 = 0;
    v.Y1 = 0;
    v.X2 = 100;
    v.Y2 = 100;
    v.Arguments = QString::fromLatin1(args);
    return v;
}

inline void AddCurve(const char* param, const std::function<double(int)>& f, const char* sample = "S01")
{
    ColumnRec c;
    c.SampleID = QString::fromLatin1(sample);
    c.ParamID = QString::fromLatin1(param);
    c.Seat = 1;
    for (int i = 0; i <= 50; ++i)
        c.Values.push_back(f(i));
    if (gSess.DataCols.empty())
        gSess.DataCols.emplace_back();
    gSess.DataCols.push_back(c);
}

// The channels, crew, boat, sample "S01" with curves for A1, H1 and X (none
// for Y), and the colour table; "View4" is left to the test.
inline void MakeSession()
{
    gSess.Calibr.assign(5, ChannelRec{});
    const char* ids[5] = {"", "A1", "H1", "X", "Y"};
    for (int r = 1; r <= 4; ++r) {
        gSess.Calibr[std::size_t(r)].Chan = r;
        gSess.Calibr[std::size_t(r)].ParamID = QString::fromLatin1(ids[r]);
    }
    gSess.Calibr[kA1].Mode = 1;
    gSess.Calibr[kA1].Lever = float(kLever);
    gSess.Main.ChanCount = 4;

    CrewRec c;
    c.Seat = 1;
    c.Name = QStringLiteral("Rower");
    c.Weight = 80;
    gSess.Crew = {CrewRec{}, c};
    BoatRec b;
    b.Seat = 1;
    b.OarInboard = 0.88f;
    b.OarLength = 2.89f;
    gSess.Boat = {BoatRec{}, b};

    SampleRec d;
    d.SampleID = QStringLiteral("S01");
    d.DataCount = 50;
    d.Rate = kRate;
    gSess.Desc = {SampleRec{}, d};
    gSess.DataCols.clear();
    AddCurve("A1", angle);
    AddCurve("H1", force);
    AddCurve("X", xcurve);

    for (int k = 0; k <= 8; ++k)
        gRGBArr[std::size_t(k)] = int32_t(RGB(10 * k, 255 - 20 * k, 30 + 20 * k));
    gRGBArr[0] = int32_t(RGB(255, 255, 255));
    gDrawWidth = 2;
}

} // namespace PlayerFixture
