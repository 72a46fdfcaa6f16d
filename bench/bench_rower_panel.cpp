// One sample through a rower's panel with eight graphs, as the main window's
// dispatch hands it over: the time label, stroke detection on the key
// channel, and in every graph the conversion of its channels, its operation
// and the drawing into the panel's image (grid, axes, per-stroke values and
// the target curve at every stroke, about one in 75 samples). Goal: under
// 0.3 ms a sample, so 100 Hz costs under 3 % of a core.
#include "acquisition/mComFast.h"
#include "core/mGlobData.h"
#include "live/fData01real.h"
#include "live/mTargets.h"

#include "QtBenchMain.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

ChannelRec channel(int n, const char* id, double q1, double q0, int16_t mode)
{
    ChannelRec c;
    c.Chan = n;
    c.ParamID = QLatin1String(id);
    c.Q1 = q1;
    c.Q0 = q0;
    c.Mode = mode;
    c.Lever = mode == 1 ? 0.88 : 0;
    return c;
}

ViewRec graph(const char* id, const char* args, int16_t oper, int16_t mode, const char* funcs, int k)
{
    ViewRec v;
    v.ID = QLatin1String(id);
    v.Arguments = QLatin1String(args);
    v.Functions = QLatin1String(funcs);
    v.Oper = oper;
    v.Mode = mode;
    v.Color = k + 1;
    v.MinXPar = -1;
    v.MaxXPar = 0.6f;
    v.MinYPar = -200;
    v.MaxYPar = 800;
    v.X1 = float(25 * (k % 4));
    v.X2 = v.X1 + 25;
    v.Y1 = float(50 * (k / 4));
    v.Y2 = v.Y1 + 50;
    return v;
}

void BM_RowerPanelSample(benchmark::State& state)
{
    gSess = SessionRec{};
    gSess.Calibr = {ChannelRec{}, channel(1, "A1", 0.02, -90, 1), channel(2, "A2", 0.02, -90, 1),
                    channel(3, "H1", 0.1, 0, 0),     channel(4, "H2", 0.1, 0, 0),
                    channel(5, "Ab", 0.001, -8.192, 0), channel(6, "S1", 1, -8192, 0)};
    gSess.Main.ChanCount = 6;
    gSess.Main.SamplePeriod = 0.01;
    gSess.Main.Threshold = -40;
    gKeyChan = 1;
    gKeyMode = 2;
    gSess.View1 = {graph("Force 1", "A1,H1", 0, 1, "MaxY,MinX,MaxX", 0), graph("Force 2", "A2,H2", 0, 1, "MaxY", 1),
                   graph("Sum", "A1,H1,H2", 1, 0, "MaxY,MinY", 2),     graph("Diff", "A1,H1,H2", 2, 0, "", 3),
                   graph("Power", "A1,A1,H1", 8, 0, "MaxY", 4),        graph("Velocity", "A1,A1", 6, 0, "MaxY", 5),
                   graph("Accel", "A1,Ab", 0, 0, "MaxY,MinY", 6),      graph("Seat", "A1,S1", 0, 0, "", 7)};
    for (int i = 0; i <= 8; ++i)
        gRGBArr[std::size_t(i)] = i == 0 ? 0xFFFFFF : 0x203040 * i;
    gDrawWidth = 2;
    gIsCurves = gIsGrid = gIsValue = true;
    gIsTargVals = gIsTargCurves = 1;
    mTargets::gCurTarget.Values = {-0.92, 32, 1.46, 4.9, 540};
    mTargets::gTargCurves = {{QStringLiteral("A"), 4, {0, 0.25, 0.5, 0.75, 1}},
                             {QStringLiteral("F"), 4, {0, 0.8, 1, 0.6, 0}}};

    fData01real panel;
    panel.resize(1200, 700);
    panel.show();
    QApplication::processEvents();

    long k = 0;
    for (auto _ : state) {
        // A stroke of 75 samples: the oar angle's minimum starts it.
        const double p = double(k % 75) / 75;
        const double angle = -12.5 - 47.5 * std::cos(2 * std::numbers::pi * p);
        const double force = p < 0.45 ? 520 * std::sin(std::numbers::pi * p / 0.45) : 5;
        auto& r = mComFast::gRawRow;
        r[0] = 600 + k * 0.01;
        mComFast::gSampleTime = k * 0.01;
        r[1] = (angle + 90) / 0.02;
        r[2] = (angle * 0.98 + 90) / 0.02;
        r[3] = force / 0.1;
        r[4] = force * 0.96 / 0.1;
        r[5] = 8192 + 2000 * std::sin(2 * std::numbers::pi * p);
        r[6] = 8192 + 300 * (1 - std::cos(2 * std::numbers::pi * p));
        panel.DrawData();
        ++k;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["strokes"] = gStrokeCount;
}
BENCHMARK(BM_RowerPanelSample);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
