// A panel's worth of live graphs driven by a synthetic rowing signal through
// their per-sample entry, as a live panel drives them: a ring of points,
// stroke detection when the oar angle falls through -10 degrees in the
// recovery, the surface cleared and the frames redrawn at every stroke. With KESTANE_SCREENSHOTS set the surfaces
// are saved there as PNG files to look at.
#include "live/LiveGraphFixture.h"

#include "acquisition/mComFast.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mProcFuncs.h"
#include "live/cData01real.h"
#include "platform/PictureBox.h"
#include "platform/VbColor.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using namespace LiveGraph;

namespace {

constexpr double kFreq = 50;  // samples a second
constexpr double kRate = 30;  // strokes a minute
constexpr double kDrive = 0.4; // part of the cycle in the drive

// Oar angle (degrees) and gate force (N) at cycle phase p in [0, 1), p = 0 the catch.
double Angle(double p, double stroke)
{
    // The recovery ends at the next stroke's catch, so the angle runs on without a step.
    const double catchA = -60 - stroke, finishA = 35 + 0.5 * stroke, nextCatchA = catchA - 1;
    if (p < kDrive)
        return catchA + (finishA - catchA) * (1 - std::cos(std::numbers::pi * p / kDrive)) / 2;
    return finishA - (finishA - nextCatchA) * (1 - std::cos(std::numbers::pi * (p - kDrive) / (1 - kDrive))) / 2;
}

double Force(double p, double stroke)
{
    if (p < kDrive) {
        const double s = std::sin(std::numbers::pi * p / kDrive);
        return (700 + 20 * stroke) * std::pow(s, 1.4) * (1 + 0.25 * std::sin(std::numbers::pi * p / kDrive * 0.5));
    }
    return -25 * std::sin(std::numbers::pi * (p - kDrive) / (1 - kDrive));
}

// The owner's part: one ring and one stroke detector for every graph of the surface.
struct Panel {
    PictureBox pb;
    std::vector<std::unique_ptr<cData01real>> views;
    static constexpr double kLevel = -10;
    int32_t prev = 0, cur = 0, next = 1;
    double keyPrev = -1e9, lastStrokeT = 0; // no stroke at the first sample
    int strokes = 0;

    Panel(int w, int h, int16_t playMode)
    {
        pb.SetScaleMode(PictureBox::Pixels);
        pb.resize(w, h);
        pb.BackColor = uint32_t(gRGBArr[0]);
        pb.DrawWidth = gDrawWidth;
        pb.Cls();
        for (int r = 0; r < int(gSess.View1.size()); ++r) {
            views.push_back(std::make_unique<cData01real>());
            views.back()->Parent = &pb;
            views.back()->InitViewID(int16_t(r), playMode);
        }
        for (auto& v : views)
            v->SetScales();
    }

    // Raw values in the current sample, then every graph in row order.
    void Sample(double t, double rawAngle, double rawForce)
    {
        mComFast::gRawRow[0] = t;
        mComFast::gSampleTime = t;
        mComFast::gRawRow[1] = rawAngle;
        mComFast::gRawRow[2] = rawForce;
        const double y = rawAngle * gSess.Calibr[1].Q1 + gSess.Calibr[1].Q0;
        const bool stroke = keyPrev > kLevel && y <= kLevel; // threshold, decreasing
        keyPrev = y;
        if (stroke) {
            ++strokes;
            gStrokeRate = mGlobFunc::SafeDiv(60, t - lastStrokeT);
            lastStrokeT = t;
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
    }
};

void PanelSession()
{
    // Angle: 10 counts a degree; force: 2 counts a newton.
    SetChannels({Chan(1, "A1", 0.1, 0), Chan(2, "G1", 0.5, 0)});
    gRGBArr = {int32_t(RGB(255, 255, 255)), int32_t(RGB(200, 0, 0)),   int32_t(RGB(0, 0, 200)),
               int32_t(RGB(0, 150, 0)),     int32_t(RGB(160, 0, 160)), int32_t(RGB(0, 140, 140)),
               int32_t(RGB(120, 80, 0)),    int32_t(RGB(90, 90, 90)),  int32_t(RGB(255, 120, 0))};
    gDrawWidth = 2;
    gDTcur = 1 / kFreq;
    gIsCurves = gIsGrid = gIsInd = gIsValue = true;

    ViewRec fa = Row("A1,G1", 0, 1, "MaxY,MinX,MaxX,DelX");
    fa.ID = QStringLiteral("Force / Angle");
    fa.Color = 1;
    fa.MinXPar = -75;
    fa.MaxXPar = 45;
    fa.MinYPar = -100;
    fa.MaxYPar = 900;
    fa.X1 = 2, fa.X2 = 47, fa.Y1 = 4, fa.Y2 = 60;

    ViewRec ft = Row("A1,G1", 0, 0, "MaxY,MinY");
    ft.ID = QStringLiteral("Force / time");
    ft.Color = 2;
    ft.MinYPar = -100;
    ft.MaxYPar = 900;
    ft.X1 = 53, ft.X2 = 88, ft.Y1 = 4, ft.Y2 = 60;

    ViewRec av = Row("A1,A1", 6, 0, "MaxY,MinY");
    av.ID = QStringLiteral("Angular velocity");
    av.Color = 3;
    av.MinYPar = -300;
    av.MaxYPar = 300;
    av.X1 = 2, av.X2 = 47, av.Y1 = 66, av.Y2 = 97;
    av.Offset = 0;

    ViewRec model = Row("A1,G1", 0, 1, "Mod,U1,U2,D3,At");
    model.ID = QStringLiteral("Force model");
    model.Color = 4;
    model.MinXPar = -75;
    model.MaxXPar = 45;
    model.MinYPar = -100;
    model.MaxYPar = 900;
    model.X1 = 53, model.X2 = 88, model.Y1 = 66, model.Y2 = 97;
    model.Criteria = QStringLiteral("0.25,0.45,0.3,95");
    model.CritSTD = QStringLiteral("0.05,0.05,0.05,5");
    model.DiamFontXY = QStringLiteral("18,12,770,40");

    gSess.View1 = {fa, ft, av, model};
}

void Save(const PictureBox& pb, const char* name)
{
    const QByteArray dir = qgetenv("KESTANE_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    pb.Image().save(QString::fromLocal8Bit(dir) + u'/' + QLatin1String(name));
}

bool Near(QColor c, uint32_t packed)
{
    const QColor w = ToQColor(packed);
    return std::abs(c.red() - w.red()) < 30 && std::abs(c.green() - w.green()) < 30 && std::abs(c.blue() - w.blue()) < 30;
}

int Count(const PictureBox& pb, QRect r, uint32_t colour)
{
    int n = 0;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            n += Near(pb.Image().pixelColor(x, y), colour);
    return n;
}

} // namespace

TEST(LiveGraphScreenshot, FourGraphsOfALivePanel)
{
    PanelSession();
    Panel panel(800, 600, 2);
    const int perStroke = int(std::lround(kFreq * 60 / kRate));
    // Start just after a catch; run four strokes and stop a few samples before the fifth.
    int after = 0;
    for (int k = 0; after < perStroke - 5; ++k) {
        const double t = k / kFreq;
        const double p = std::fmod(0.05 + k / double(perStroke), 1.0);
        const double stroke = std::floor(0.05 + k / double(perStroke));
        panel.Sample(t, Angle(p, stroke) * 10, Force(p, stroke) * 2);
        after += panel.strokes == 4;
    }
    Save(panel.pb, "live_graphs.png");

    EXPECT_EQ(panel.strokes, 4);
    EXPECT_NEAR(gStrokeRate, kRate, 0.5);
    const auto& v = panel.views;
    // Curves in each graph's box, in its colour.
    auto box = [](const cData01real& g) {
        return QRect(int(g.cLeft), int(g.cTop), int(g.cRight - g.cLeft), int(g.cBottom - g.cTop));
    };
    EXPECT_GT(Count(panel.pb, box(*v[0]), RGB(200, 0, 0)), 300);
    EXPECT_GT(Count(panel.pb, box(*v[1]), RGB(0, 0, 200)), 300);
    EXPECT_GT(Count(panel.pb, box(*v[2]), RGB(0, 150, 0)), 300);
    EXPECT_GT(Count(panel.pb, box(*v[3]), RGB(160, 0, 160)), 300);
    // The last stroke's values: the force peak and the angle range of the third stroke.
    EXPECT_NEAR(v[0]->cFuncVals[0], 760 * 1.15, 60);
    EXPECT_NEAR(v[0]->cFuncVals[1], -63, 0.5);
    EXPECT_NEAR(v[0]->cFuncVals[2], 36.5, 0.5);
    EXPECT_NEAR(v[2]->cFuncVals[0], 99.5 / 2 * std::numbers::pi / (kDrive * 60 / kRate), 10);
    // The model scored the stroke: four dots down its column.
    const auto e = v[3]->EvaluateModel(); // buffers hold the stroke now running
    EXPECT_TRUE(e.Evaluated);
    for (int i = 1; i <= 4; ++i) {
        const QColor c = panel.pb.Image().pixelColor(770, 40 * i);
        EXPECT_TRUE(c == QColor(0, 255, 0) || c == QColor(255, 127, 0) || c == QColor(255, 0, 0)) << i;
    }
}

TEST(LiveGraphScreenshot, RecordedDataAsDots)
{
    PanelSession();
    gIsValue = false;
    // Two strokes of recorded data in units, played as dots.
    const int perStroke = int(std::lround(kFreq * 60 / kRate));
    SampleMatrix& fresh = gData.Fresh(2, 2 * perStroke - 1);
    for (int k = 0; k < 2 * perStroke; ++k) {
        const double p = std::fmod(k / double(perStroke), 1.0);
        fresh(0, k) = k / kFreq;
        fresh(1, k) = Angle(p, 0);
        fresh(2, k) = Force(p, 0);
    }
    gSess.View1.resize(1);
    Panel panel(400, 300, 8);
    for (int k = 0; k < 2 * perStroke; ++k) {
        mProcFuncs::gPlayRow = k;
        panel.views[0]->DrawData(0, 1, 2, false);
    }
    Save(panel.pb, "live_graph_dots.png");
    const cData01real& g = *panel.views[0];
    EXPECT_GT(Count(panel.pb, QRect(int(g.cLeft), int(g.cTop), int(g.cWidth), int(g.cBottom - g.cTop)),
                    RGB(200, 0, 0)),
              2 * perStroke - 10);
}
