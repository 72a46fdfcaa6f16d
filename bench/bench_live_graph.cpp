// One sample through the live graphs of a panel: four graphs on an 800 x 600
// surface in pixels (a force-angle curve with per-stroke values, a force-time
// curve, a velocity by central difference and a model row), every switch on.
// A stroke every 100 samples clears the surface, redraws the frames and
// prints the values and the model. At 100 Hz a panel's graphs must stay well
// under 10 ms a sample.
#include "acquisition/mComFast.h"
#include "core/mGlobData.h"
#include "live/cData01real.h"
#include "platform/PictureBox.h"

#include "QtBenchMain.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

ViewRec MakeRow(const char* id, const char* args, int16_t oper, int16_t mode, const char* funcs, float x1, float y1)
{
    ViewRec v;
    v.ID = QLatin1String(id);
    v.Arguments = QLatin1String(args);
    v.Functions = QLatin1String(funcs);
    v.Oper = oper;
    v.Mode = mode;
    v.Color = 1;
    v.MinXPar = -75;
    v.MaxXPar = 45;
    v.MinYPar = -300;
    v.MaxYPar = 900;
    v.X1 = x1;
    v.X2 = x1 + 45;
    v.Y1 = y1;
    v.Y2 = y1 + 45;
    v.Criteria = QStringLiteral("0.25,0.45,0.3,95");
    v.CritSTD = QStringLiteral("0.05,0.05,0.05,5");
    v.DiamFontXY = QStringLiteral("18,12,770,40");
    return v;
}

void BM_LiveGraphsPerSample(benchmark::State& state)
{
    gSess = SessionRec{};
    gSess.Calibr.resize(3);
    gSess.Calibr[1].Chan = 1;
    gSess.Calibr[1].ParamID = QStringLiteral("A1");
    gSess.Calibr[1].Q1 = 0.1;
    gSess.Calibr[2].Chan = 2;
    gSess.Calibr[2].ParamID = QStringLiteral("G1");
    gSess.Calibr[2].Q1 = 0.5;
    gSess.View1 = {MakeRow("FA", "A1,G1", 0, 1, "MaxY,MinX,MaxX,DelX", 2, 2),
                   MakeRow("FT", "A1,G1", 0, 0, "MaxY,MinY", 52, 2),
                   MakeRow("AV", "A1,A1", 6, 0, "MaxY,MinY", 2, 52),
                   MakeRow("M", "A1,G1", 0, 1, "Mod,U1,U2,D3,At", 52, 52)};
    gDTcur = 0.02;
    gStrokeRate = 30;
    gIsCurves = gIsGrid = gIsInd = gIsValue = gIsScore = true;

    PictureBox pb;
    pb.SetScaleMode(PictureBox::Pixels);
    pb.resize(800, 600);
    pb.DrawWidth = 2;
    std::vector<std::unique_ptr<cData01real>> views;
    for (int r = 0; r < 4; ++r) {
        views.push_back(std::make_unique<cData01real>());
        views.back()->Parent = &pb;
        views.back()->InitViewID(int16_t(r), 2);
        views.back()->SetScales();
    }

    int32_t prev = 0, cur = 0, next = 1;
    long k = 0;
    for (auto _ : state) {
        const double p = double(k % 100) / 100;
        const bool stroke = k % 100 == 0 && k > 0;
        mComFast::gRawRow[0] = k * 0.02;
        mComFast::gRawRow[1] = 10 * (-12.5 - 47.5 * std::cos(2 * std::numbers::pi * p));
        mComFast::gRawRow[2] = p < 0.4 ? 2 * 800 * std::sin(std::numbers::pi * p / 0.4) : -40;
        if (stroke) {
            pb.Cls();
            cur = 0;
            next = 1;
            for (auto& v : views)
                v->DrawScales();
        }
        for (auto& v : views)
            v->DrawData(prev, cur, next, stroke);
        prev = cur;
        cur = next;
        next = (next + 1) % 255;
        ++k;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LiveGraphsPerSample);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
