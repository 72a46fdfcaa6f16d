// Processing a whole sample into its typical stroke, as Proc Sel and Proc All
// do: the stroke scan for the period statistics, then every accepted cycle
// resampled to 51 points on all channels and averaged (ProcessCycles, which
// ends with FinishCycleAverages). The sample matrix is the largest a raw log
// gives, 32,201 samples, with 36 channels: rowing at about 30 strokes a minute
// at 25 samples a second on the key channel, other curves on the rest.
//
// BM_ProcessOnePass is one run (gProcRuns 1); BM_ProcessTwoPasses adds the
// second, SD-filtered, run over the same range (gProcRuns 2). BM_PlotProcReport
// is the report Plot Proc opens on that sample: two graphs of all its samples
// and two of its typical stroke, computed, laid out and drawn; and
// BM_ReportPerSample its redraw after every sample received.
#include "analysis/fData03report.h"
#include "analysis/mProcess.h"
#include "core/mGlobData.h"
#include "platform/Dialogs.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kChannels = 36;
constexpr int kLastSample = 32200;
constexpr double kDt = 0.04;

void makeSample()
{
    gSess.Main.ChanCount = kChannels;
    gSess.Main.Threshold = 0;
    gKeyChan = 1;
    gKeyMode = 0;
    gStdFilter = 1;
    SampleMatrix& fresh = gData.Fresh(kChannels, kLastSample);
    for (int k = 0; k <= kLastSample; ++k) {
        const double t = k * kDt;
        // Strokes of 1.9 to 2.1 s: the phase runs a little faster and slower in turn.
        const double phase = 2 * 3.14159265358979 * (t / 2.0 + 0.3 * std::sin(t / 37.0));
        fresh(0, k) = t;
        fresh(1, k) = 50 * std::cos(phase);
        for (int c = 2; c <= kChannels; ++c)
            fresh(c, k) = c * std::sin(phase + c * 0.1) + 0.01 * (k % 7);
    }
}

void BM_ProcessOnePass(benchmark::State& state)
{
    makeSample();
    for (auto _ : state) {
        int32_t last = 0;
        if (!mProcess::ProcessCycles(0, last, 1))
            state.SkipWithError("no cycle found");
        benchmark::DoNotOptimize(mProcess::gCycSum1(25, 1));
    }
    state.counters["strokes"] = gStrokeCount;
    state.counters["samples"] = kLastSample + 1;
}
BENCHMARK(BM_ProcessOnePass)->Unit(benchmark::kMillisecond);

void BM_ProcessTwoPasses(benchmark::State& state)
{
    makeSample();
    for (auto _ : state) {
        int32_t last = 0;
        if (!mProcess::ProcessCycles(0, last, 1) || !mProcess::ProcessCycles(0, last, 2))
            state.SkipWithError("no cycle found");
        benchmark::DoNotOptimize(mProcess::gCycSum2(25, 1));
    }
    state.counters["strokes"] = gStrokeCount;
}
BENCHMARK(BM_ProcessTwoPasses)->Unit(benchmark::kMillisecond);

void reportRows()
{
    ViewRec force, speed;
    force.ID = QStringLiteral("Force");
    force.Mode = 1;
    force.Color = 1;
    force.Arguments = QStringLiteral("C1,C2");
    force.Functions = QStringLiteral("MaxY,MinX,MaxX");
    force.MinXPar = -50, force.MaxXPar = 50, force.MinYPar = -5, force.MaxYPar = 5;
    force.X2 = 50, force.Y2 = 100;
    speed = force;
    speed.ID = QStringLiteral("Speed");
    speed.Mode = 0;
    speed.Arguments = QStringLiteral("C1,C3");
    speed.X1 = 50, speed.X2 = 100;
    gSess.View3 = {force, speed};
    gSess.Calibr.assign(std::size_t(kChannels) + 1, ChannelRec{});
    for (int c = 1; c <= kChannels; ++c) {
        gSess.Calibr[std::size_t(c)].Chan = c;
        gSess.Calibr[std::size_t(c)].ParamID = QStringLiteral("C%1").arg(c);
    }
}

void BM_PlotProcReport(benchmark::State& state)
{
    makeSample();
    reportRows();
    int32_t last = 0;
    mProcess::ProcessCycles(0, last, 1);
    mProcess::CopyPass1ToPass2();
    for (auto _ : state) {
        fData03report report;
        report.resize(900, 560);
        report.InitData(fData03report::kPrimary | fData03report::kTypical, 0, last, gStrokeRate);
        benchmark::DoNotOptimize(report.picGraph);
    }
}
BENCHMARK(BM_PlotProcReport)->Unit(benchmark::kMillisecond);

void BM_ReportPerSample(benchmark::State& state)
{
    makeSample();
    reportRows();
    int32_t last = 0;
    mProcess::ProcessCycles(0, last, 1);
    mProcess::CopyPass1ToPass2();
    fData03report report;
    report.InitData(fData03report::kPrimary | fData03report::kTypical, 0, last, gStrokeRate);
    for (auto _ : state)
        report.DrawData();
}
BENCHMARK(BM_ReportPerSample)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A failed run would ask nothing of anyone: its warning is only recorded.
    Dialogs::SetScripted(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
