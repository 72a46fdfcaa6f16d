// Small session set-ups for the live graph tests: a channel table, "View1"
// rows and a way to feed samples through a graph's per-sample entry.
#pragma once

#include "acquisition/mComFast.h"
#include "core/mGlobData.h"
#include "live/cData01real.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace LiveGraph {

// Channel number n with the parameter ID, a linear calibration and, for angles, mode 1 and a lever.
inline ChannelRec Chan(int n, const char* id, double q1 = 1, double q0 = 0, int16_t mode = 0, double lever = 0)
{
    ChannelRec c;
    c.Chan = n;
    c.ParamID = QLatin1String(id);
    c.Q1 = q1;
    c.Q0 = q0;
    c.Mode = mode;
    c.Lever = lever;
    return c;
}

// Replaces the channel table; row r holds channel r (row 0 unused).
inline void SetChannels(std::initializer_list<ChannelRec> rows)
{
    gSess.Calibr.assign(1, ChannelRec{});
    for (const ChannelRec& r : rows)
        gSess.Calibr.push_back(r);
    gSess.Main.ChanCount = int16_t(gSess.Calibr.size() - 1);
}

// A graph row: box in percent, value ranges, operation, arguments and functions.
inline ViewRec Row(const char* args, int16_t oper = 0, int16_t mode = 0, const char* funcs = "")
{
    ViewRec v;
    v.ID = QStringLiteral("Graph");
    v.Mode = mode;
    v.Oper = oper;
    v.Color = 1;
    v.MinXPar = 0;
    v.MaxXPar = 100;
    v.MinYPar = -100;
    v.MaxYPar = 100;
    v.X1 = 0;
    v.Y1 = 0;
    v.X2 = 100;
    v.Y2 = 100;
    v.Arguments = QLatin1String(args);
    v.Functions = QLatin1String(funcs);
    return v;
}

// Binds row 0 of a one-row "View1" table.
inline void Bind(cData01real& g, const ViewRec& row, int16_t playMode = 2)
{
    gSess.View1 = {row};
    g.InitViewID(0, playMode);
}

// One live sample: the unit's time and raw values by channel.
inline void Feed(cData01real& g, double time, std::initializer_list<std::pair<int, double>> raw, bool stroke = false,
                 int32_t prev = 0, int32_t cur = 1)
{
    mComFast::gRawRow[0] = time;
    mComFast::gSampleTime = time;
    for (const auto& [ch, v] : raw)
        mComFast::gRawRow[std::size_t(ch)] = v;
    g.DrawData(prev, cur, (cur + 1) % 255, stroke);
}

} // namespace LiveGraph
