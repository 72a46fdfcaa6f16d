// Binding, scales and drawing of the live graph on a picture box in pixels.
#include "live/LiveGraphFixture.h"

#include "acquisition/mComFast.h"
#include "core/mGlobData.h"
#include "core/mProcFuncs.h"
#include "live/cData01real.h"
#include "platform/PictureBox.h"
#include "platform/VbColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using namespace LiveGraph;

namespace {

constexpr uint32_t kWhite = RGB(255, 255, 255);
constexpr uint32_t kGrey = RGB(127, 127, 127);
constexpr uint32_t kBlack = RGB(0, 0, 0);
constexpr uint32_t kCurve = RGB(200, 0, 0); // colour table entry 1
constexpr double kDegToRad = std::numbers::pi / 180;

// A 400 x 200 surface in pixels and a colour table whose entry k is 100 + k, entry 1 a red.
struct Surface {
    PictureBox pb;
    Surface(int w = 400, int h = 200)
    {
        pb.SetScaleMode(PictureBox::Pixels);
        pb.resize(w, h);
        pb.Cls();
        for (int k = 0; k <= 8; ++k)
            gRGBArr[std::size_t(k)] = 100 + k;
        gRGBArr[1] = int32_t(kCurve);
    }
    uint32_t At(int x, int y) const { return pb.Point(x, y); }
    int Count(QRect r, const std::function<bool(QColor)>& f) const
    {
        int n = 0;
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                n += f(ToQColor(pb.Point(x, y)));
        return n;
    }
    bool Blank() const { return Count(QRect(0, 0, 400, 200), [](QColor c) { return c != Qt::white; }) == 0; }
};

// Box 10..90 % across and 20..70 % down: pixels 40..360 by 40..140.
ViewRec BoxRow(const char* args, int16_t oper, int16_t mode, const char* funcs = "")
{
    ViewRec v = Row(args, oper, mode, funcs);
    v.ID = QStringLiteral("Force");
    v.X1 = 10;
    v.X2 = 90;
    v.Y1 = 20;
    v.Y2 = 70;
    v.MinXPar = 0;
    v.MaxXPar = 100;
    v.MinYPar = -50;
    v.MaxYPar = 50;
    v.Offset = 2;
    return v;
}

bool Reddish(QColor c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; }
bool Bluish(QColor c) { return c.blue() > 150 && c.red() < 100 && c.green() < 100; }

} // namespace

// ---------------------------------------------------------------- binding

TEST(LiveGraphBind, ColourNumbersPickTheColourTable)
{
    for (int k = 0; k <= 8; ++k)
        gRGBArr[std::size_t(k)] = 100 + k;
    const struct {
        int32_t number, colour;
    } cases[] = {{1, 101}, {8, 108}, {9, 101}, {16, 108}, {17, 101}, {0, 100}, {-1, -1}, {-3, -3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        ViewRec row = Row("X,F");
        row.Color = c.number;
        cData01real g;
        Bind(g, row);
        EXPECT_EQ(g.cView.Color, c.colour);
    }
}

TEST(LiveGraphBind, ArgumentsFunctionsAndCopies)
{
    SetChannels({Chan(1, "A1"), Chan(2, "G1")});
    gSess.Crew.resize(2);
    gSess.Crew[1].Name = QStringLiteral("Stroke");
    gSess.Boat.resize(2);
    gSess.Boat[1].OarLength = 2.9f;

    cData01real g;
    Bind(g, Row("A1,G1,NOPE", 0, 1, "MaxY,MinX"), 4);
    EXPECT_EQ(g.cViewN, 0);
    EXPECT_EQ(g.cPlayMode, 4);
    EXPECT_TRUE(g.cHasArgs);
    EXPECT_EQ(g.cNArgs, 2);
    EXPECT_EQ(g.cArgChans, (std::vector<int16_t>{1, 2, -1}));
    EXPECT_TRUE(g.cHasFuncs);
    EXPECT_EQ(g.cNFuncs, 1);
    EXPECT_EQ(g.cFuncVals.size(), 2u);
    EXPECT_TRUE(g.cCrew.Name.isEmpty()); // copies only for animation rows

    cData01real anim;
    Bind(anim, Row("A1,G1", 11));
    EXPECT_EQ(anim.cCrew.Name, "Stroke");
    EXPECT_FLOAT_EQ(anim.cBoat.OarLength, 2.9f);
}

TEST(LiveGraphBind, RowsThatCannotDrawDoNothingPerSample)
{
    SetChannels({Chan(1, "A1")});
    mComFast::gRawRow[1] = 5;

    // Empty arguments.
    cData01real empty;
    Bind(empty, Row(""));
    EXPECT_FALSE(empty.cHasArgs);
    Feed(empty, 0.1, {});
    EXPECT_EQ(empty.cSampleN, 0);

    // A row number outside the table binds nothing.
    cData01real outside;
    gSess.View1 = {Row("A1")};
    outside.InitViewID(3, 2);
    EXPECT_EQ(outside.cViewN, 3);
    EXPECT_FALSE(outside.cHasArgs);
    outside.DrawData(0, 1, 2, true);
    EXPECT_EQ(outside.cSampleN, 0);

    // Arguments that name no channel: read nothing, stop nothing.
    cData01real missing;
    Bind(missing, Row("NOPE,NADA", 1, 1, "MaxY"));
    EXPECT_EQ(missing.cArgChans, (std::vector<int16_t>{-1, -1}));
    gIsValue = gIsCurves = true;
    Feed(missing, 0.1, {}, true);
    EXPECT_EQ(missing.cSampleN, 1);
    EXPECT_EQ(missing.cXVal, 0);
    EXPECT_EQ(missing.cVals[0], 0);
}

// ---------------------------------------------------------------- scales

TEST(LiveGraphScales, BoxScalesAndTextOrigin)
{
    Surface s;
    struct Case {
        const char* name;
        int16_t mode;
        float minX, maxX, minY, maxY;
        int16_t offset;
        double xScale, yScale, x0, y0, textY;
    };
    const Case cases[] = {
        {"time axis", 0, 0, 100, -50, 50, 2, 320.0 / 255, 1, 40, 90, 64},
        {"value axis", 1, 0, 100, -50, 50, 2, 3.2, 1, 40, 90, 64},
        {"value axis from -20", 1, -20, 60, 0, 200, 0, 4, 0.5, 120, 140, 40},
        {"mode 2 keeps the x scale it had", 2, -20, 60, 0, 200, -1, 0, 0.5, 40, 140, 28},
        // Equal limits give no scale: what was there stays.
        {"equal y limits", 1, 0, 100, 5, 5, 0, 3.2, 0, 40, 140, 40},
        {"equal x limits", 1, 7, 7, -50, 50, 0, 0, 1, 40, 90, 40},
        // A line offset whose 16-bit product overflows leaves the text origin where it was.
        {"huge offset", 0, 0, 100, -50, 50, 3000, 320.0 / 255, 1, 40, 90, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewRec row = BoxRow("X,F", 0, c.mode);
        row.MinXPar = c.minX;
        row.MaxXPar = c.maxX;
        row.MinYPar = c.minY;
        row.MaxYPar = c.maxY;
        row.Offset = c.offset;
        cData01real g;
        g.Parent = &s.pb;
        Bind(g, row);
        g.SetScales();
        EXPECT_DOUBLE_EQ(g.cLeft, 40);
        EXPECT_DOUBLE_EQ(g.cRight, 360);
        EXPECT_DOUBLE_EQ(g.cWidth, 320);
        EXPECT_DOUBLE_EQ(g.cTop, 40);
        EXPECT_DOUBLE_EQ(g.cBottom, 140);
        EXPECT_DOUBLE_EQ(g.cXScale, c.xScale);
        EXPECT_DOUBLE_EQ(g.cYScale, c.yScale);
        EXPECT_DOUBLE_EQ(g.cX0, c.x0);
        EXPECT_DOUBLE_EQ(g.cY0, c.y0);
        EXPECT_DOUBLE_EQ(g.mTextX, 90);
        EXPECT_DOUBLE_EQ(g.mTextY, c.textY);
        EXPECT_DOUBLE_EQ(g.cMarkR, 1);
    }
}

TEST(LiveGraphScales, HeadRadiusOfAnimationRows)
{
    Surface s;
    gSess.Crew.resize(2);
    gSess.Crew[1].Head = 240;
    cData01real g;
    g.Parent = &s.pb;
    Bind(g, BoxRow("X,F", 11, 1));
    g.SetScales();
    EXPECT_DOUBLE_EQ(g.cHeadR, 240.0 / 4 * 3.2);
}

TEST(LiveGraphScales, FrameGridAxesAndTitle)
{
    Surface s;
    cData01real g;
    g.Parent = &s.pb;
    Bind(g, BoxRow("X,F", 0, 1));

    // Curves off: nothing at all.
    g.SetScales();
    EXPECT_TRUE(s.Blank());

    gIsCurves = true;
    gIsGrid = true;
    g.SetScales();
    // Grid rows every tenth of the box in grey; the value axis at x = 0 in grey, the zero line in black.
    for (int k = 0; k <= 10; ++k) {
        SCOPED_TRACE(k);
        if (k != 5) {
            EXPECT_EQ(s.At(200, 40 + 10 * k), kGrey);
        }
    }
    EXPECT_EQ(s.At(40, 75), kGrey);
    EXPECT_EQ(s.At(200, 90), kBlack);
    EXPECT_EQ(s.At(30, 90), kWhite); // lines stay within the box
    EXPECT_EQ(s.At(200, 45), kWhite);
    // The title in the graph's colour at the text origin (90, 64).
    EXPECT_GT(s.Count(QRect(90, 64, 60, 16), Reddish), 5);
    EXPECT_EQ(s.Count(QRect(0, 0, 85, 200), Reddish), 0);

    // Without the grid: axes only.
    s.pb.Cls();
    gIsGrid = false;
    g.DrawScales();
    EXPECT_EQ(s.At(200, 40), kWhite);
    EXPECT_EQ(s.At(200, 90), kBlack);

    // An animation row writes its title only.
    s.pb.Cls();
    cData01real anim;
    anim.Parent = &s.pb;
    Bind(anim, BoxRow("X,F", 12, 1));
    anim.SetScales();
    EXPECT_EQ(s.At(200, 90), kWhite);
    EXPECT_EQ(s.At(40, 75), kWhite);
    EXPECT_GT(s.Count(QRect(90, 64, 60, 16), Reddish), 5);
}

// ---------------------------------------------------------------- curves

TEST(LiveGraphDraw, LineFromThePreviousSlotToTheCurrentOne)
{
    Surface s;
    gIsCurves = true;
    cData01real g;
    g.Parent = &s.pb;
    Bind(g, BoxRow("X,F", 0, 1));
    g.SetScales();

    // x 25 -> 120, y 10 -> 80; then x 75 -> 280, y -30 -> 120.
    g.cX = 25;
    g.cVals[0] = 10;
    g.DrawLine(5, 6, 7, true);
    EXPECT_EQ(g.cPts[6], QPoint(120, 80));
    g.cX = 75;
    g.cVals[0] = -30;
    g.DrawLine(6, 7, 8, true);
    EXPECT_EQ(g.cPts[7], QPoint(280, 120));
    EXPECT_EQ(s.At(200, 100), kCurve); // middle of the segment
    EXPECT_EQ(s.At(200, 95), kWhite);

    // Rounding halves to even: at 2 pixels a unit, x 40.25 -> 120.5 -> 120, 40.75 -> 121.5 -> 122.
    const double xScale = g.cXScale;
    g.cXScale = 2;
    g.cX = 40.25;
    g.DrawLine(7, 9, 10, false);
    EXPECT_EQ(g.cPts[9].x(), 120);
    g.cX = 40.75;
    g.DrawLine(7, 9, 10, false);
    EXPECT_EQ(g.cPts[9].x(), 122);
    g.cXScale = xScale;

    // A value outside the y range keeps the slot: the segment runs to where it was.
    g.cPts[11] = QPoint(300, 50);
    g.cX = 90;
    g.cVals[0] = 50.5;
    g.DrawLine(7, 11, 12, true);
    EXPECT_EQ(g.cPts[11], QPoint(300, 50));
    EXPECT_GT(s.Count(QRect(290, 83, 1, 5), [](QColor c) { return c == ToQColor(kCurve); }), 0);

    // The range test is in single precision: 50 + 1e-9 is 50.
    g.cVals[0] = 50 + 1e-9;
    g.DrawLine(7, 11, 12, false);
    EXPECT_EQ(g.cPts[11], QPoint(328, 40));

    // Ring indexes outside the ring draw and store nothing.
    const auto before = g.cPts;
    g.DrawLine(-1, 256, 0, true);
    g.DrawLine(300, 3, 4, true);
    EXPECT_EQ(g.cPts, before);
}

TEST(LiveGraphDraw, CurrentPointMarker)
{
    Surface s(400, 400); // marker radius 2
    gIsCurves = gIsInd = true;
    cData01real g;
    g.Parent = &s.pb;
    Bind(g, BoxRow("X,F", 0, 1));
    g.SetScales();
    EXPECT_DOUBLE_EQ(g.cMarkR, 2);
    g.cPts[0] = QPoint(100, 150);
    g.cX = 50;
    g.cVals[0] = 0;
    g.DrawLine(0, 1, 2, true);
    EXPECT_EQ(g.cPts[1], QPoint(200, 180));
    // The segment comes from the upper left; ink right and below the point is the circle's.
    const QRect below(199, 181, 4, 3);
    EXPECT_GT(s.Count(below, Reddish), 0);

    s.pb.Cls();
    gIsInd = false;
    g.DrawLine(0, 1, 2, true);
    EXPECT_EQ(s.Count(below, Reddish), 0);
}

TEST(LiveGraphDraw, TimeAxisRestartsAtAStroke)
{
    Surface s;
    gIsCurves = true;
    mComFast::gRawRow = {};
    SetChannels({Chan(1, "X"), Chan(2, "F")});
    cData01real g;
    g.Parent = &s.pb;
    Bind(g, BoxRow("X,F", 0, 0));
    g.SetScales();
    EXPECT_DOUBLE_EQ(g.cXScale, 320.0 / 255);

    // The panel's ring: previous, current and next slot; a stroke restarts at slot 0.
    int32_t prev = 0, cur = 0, next = 1;
    auto sample = [&](bool stroke, double f) {
        if (stroke) {
            s.pb.Cls();
            cur = 0;
            next = 1;
        }
        Feed(g, 0, {{2, f}}, stroke, prev, cur);
        prev = cur;
        cur = next;
        next = (next + 1) % 255;
    };
    for (int i = 0; i < 40; ++i)
        sample(false, 10);
    // Before the first stroke: 255 samples across the box, sample 40 at 40 + 40 * 320 / 255.
    EXPECT_EQ(g.cPts[39].x(), int(std::nearbyint(40 + 40 * 320.0 / 255)));

    // The stroke's sample goes to x 0 of the box and no segment is drawn back to it.
    // The samples before it were no whole stroke (the graph began mid-stroke):
    // they leave the scale as it was. (Three samples taken for a stroke put the
    // next stroke's samples a third of the box apart, across the graphs beside.)
    sample(true, 10);
    EXPECT_DOUBLE_EQ(g.cXScale, 320.0 / 255);
    EXPECT_EQ(g.cSampleN, 0);
    EXPECT_EQ(g.cPts[0], QPoint(40, 80));
    EXPECT_EQ(s.At(60, 80), kWhite); // between the box's left and the old curve
    for (int i = 0; i < 40; ++i)
        sample(false, 10);
    // The next stroke ends a whole one: the box spans its 41 samples.
    sample(true, 10);
    EXPECT_DOUBLE_EQ(g.cXScale, 320.0 / 41);
    EXPECT_EQ(g.cSampleN, 0);
    for (int i = 0; i < 40; ++i)
        sample(false, 10);
    // A stroke as long as the last one spans the box.
    EXPECT_EQ(g.cPts[40].x(), int(std::nearbyint(40 + 40 * 320.0 / 41)));
    EXPECT_EQ(s.At(300, 80), kCurve);
    // A longer one (a pause) runs past the box's right, but draws only up to it.
    for (int i = 0; i < 30; ++i)
        sample(false, 10 + i);
    EXPECT_GT(g.cPts[45].x(), 360);
    EXPECT_EQ(s.At(356, 80), kCurve);
    EXPECT_EQ(s.Count(QRect(362, 0, 38, 200), [](QColor c) { return c == ToQColor(kCurve); }), 0);
}

// A gap in the unit's clock longer than a stroke (a drop-out of the link):
// the stroke that ends after it was not seen whole. It leaves the time axis's
// scale as it was, and its per-stroke values are those of the samples after
// the gap. A short gap breaks nothing.
TEST(LiveGraphDraw, AStrokeAcrossAGapInTheUnitsClockIsNotWhole)
{
    Surface s;
    gIsCurves = gIsValue = true;
    mComFast::gRawRow = {};
    SetChannels({Chan(1, "X"), Chan(2, "F")});
    for (const double gap : {10.0, 0.2}) {
        SCOPED_TRACE(gap);
        cData01real g;
        g.Parent = &s.pb;
        Bind(g, BoxRow("X,F", 0, 0, "MaxY"));
        g.SetScales();
        double t = 600;
        const auto sample = [&](bool stroke, double f) {
            Feed(g, t, {{2, f}}, stroke);
            t += 0.04;
        };
        // Two strokes of 41 samples: the box spans one.
        sample(true, 10);
        for (int i = 0; i < 40; ++i)
            sample(false, 10);
        sample(true, 10);
        ASSERT_DOUBLE_EQ(g.cXScale, 320.0 / 41);
        // Twenty samples, the last at the force's peak, then the gap, ten more and a stroke.
        for (int i = 0; i < 20; ++i)
            sample(false, i == 19 ? 90 : 10);
        t += gap;
        for (int i = 0; i < 10; ++i)
            sample(false, 20);
        sample(true, 20);
        ASSERT_FALSE(g.cFuncVals.empty());
        if (gap > 6) {
            EXPECT_DOUBLE_EQ(g.cXScale, 320.0 / 41);
            EXPECT_EQ(g.cFuncVals[0], 20);
        } else {
            EXPECT_DOUBLE_EQ(g.cXScale, 320.0 / 31);
            EXPECT_EQ(g.cFuncVals[0], 90);
        }
    }
    gIsValue = false;
}

TEST(LiveGraphDraw, ValueAxisOfAnglesIsAnArcAtTheLever)
{
    // x: angle channel, lever 2 m; operand: angle channel with lever 1.5 m and a gain of 0.1.
    SetChannels({Chan(1, "A1", 1, 0, 1, 2.0), Chan(2, "A2", 0.1, 0, 1, 1.5), Chan(3, "F")});
    cData01real g;
    ViewRec row = Row("A1,A2,F", 1, 1);
    row.MinXPar = -1;
    Bind(g, row);
    Feed(g, 0.1, {{1, 30}, {2, 200}, {3, 7}});
    EXPECT_DOUBLE_EQ(g.cXVal, 30);
    EXPECT_DOUBLE_EQ(g.cX, 30 * 2.0 * 0.017453292519943278 + 1);
    EXPECT_NEAR(g.cVals[1], 20 * 1.5 * kDegToRad, 1e-12);
    EXPECT_DOUBLE_EQ(g.cVals[0], g.cVals[1] + 7);
}

TEST(LiveGraphDraw, RecordedDataComesFromThePlayRow)
{
    SetChannels({Chan(1, "X"), Chan(2, "F", 100, 100)});
    SampleMatrix& fresh = gData.Fresh(2, 4);
    for (int s = 0; s <= 4; ++s) {
        fresh(1, s) = 10.0 * s;
        fresh(2, s) = -1.0 * s; // already in units: no conversion
    }
    cData01real g;
    Bind(g, Row("X,F", 0, 1), 4);
    mProcFuncs::gPlayRow = 3;
    mComFast::gRawRow[0] = 99;
    g.DrawData(0, 1, 2, false);
    EXPECT_EQ(g.cXVal, 30);
    EXPECT_EQ(g.cVals[0], -3);
    EXPECT_EQ(g.cTime, 0); // no sample time in recorded play

    // A play row outside the matrix reads nothing.
    mProcFuncs::gPlayRow = 9;
    g.DrawData(0, 1, 2, false);
    EXPECT_EQ(g.cXVal, 30);
    EXPECT_EQ(g.cVals[0], -3);
}

TEST(LiveGraphDraw, DotsInPlayMode8)
{
    Surface s;
    gIsValue = true; // dots are drawn whether curves are on or not
    SetChannels({Chan(1, "X"), Chan(2, "F")});
    SampleMatrix& fresh = gData.Fresh(2, 1);
    fresh(1, 1) = 50;  // x 50 -> 200
    fresh(2, 1) = -25; // y -25 -> 115
    mProcFuncs::gPlayRow = 1;
    cData01real g;
    g.Parent = &s.pb;
    Bind(g, BoxRow("X,F", 0, 1, "Mod,St"), 8);
    g.SetScales();
    const auto before = g.cPts;
    g.DrawData(0, 1, 2, true);
    EXPECT_EQ(s.At(200, 115), kCurve);
    EXPECT_EQ(s.Count(QRect(0, 0, 400, 200), [](QColor c) { return c != Qt::white; }), 1);
    EXPECT_EQ(g.cPts, before);
    // No per-stroke part in this mode: the model's count runs on.
    EXPECT_EQ(g.cModelN, 1);
    EXPECT_EQ(g.cFuncVals[1], 0);
}

TEST(LiveGraphDraw, AnimatedFigureErasesTheOldOne)
{
    Surface s;
    gIsCurves = true;
    cData01real g;
    g.Parent = &s.pb;
    Bind(g, BoxRow("X,F", 11, 1));
    g.SetScales();
    g.cHeadR = 6;
    // A figure: a horizontal polyline at y 100 from x 50 to x 120, head at (200, 60).
    auto place = [&g](int dy) {
        for (int k = 0; k < 16; ++k)
            g.cPts[std::size_t(k)] = QPoint(50 + 10 * std::min(k, 7), 100 + dy);
        g.cPts[9] = QPoint(200, 60 + dy);
    };
    place(0);
    g.DrawAnimXY();
    const QRect oldHead(203, 56, 5, 9), newHead(203, 76, 5, 9);
    EXPECT_EQ(s.At(85, 100), kCurve);
    EXPECT_GT(s.Count(oldHead, Reddish), 0); // the head's outline
    EXPECT_EQ(g.cOldPts[3], QPoint(80, 100));

    place(20);
    g.DrawAnimXY();
    EXPECT_EQ(s.At(85, 100), kWhite); // the old figure overdrawn in the background colour
    EXPECT_EQ(s.Count(oldHead, Reddish), 0);
    EXPECT_EQ(s.At(85, 120), kCurve);
    EXPECT_GT(s.Count(newHead, Reddish), 0);
    EXPECT_EQ(g.cOldPts[9], QPoint(200, 80));

    // Per sample the figure is drawn from whatever the ring holds; the result is left alone.
    g.cVals[0] = 4;
    g.DrawData(0, 1, 2, false);
    EXPECT_EQ(g.cVals[0], 4);
    EXPECT_EQ(s.At(85, 120), kCurve);

    // New scales (the panel resized) leave the figure's points, which are no curve's, as they are.
    g.SetScales();
    EXPECT_EQ(g.cPts[3], QPoint(80, 120));
    EXPECT_EQ(g.cPts[9], QPoint(200, 80));
}

TEST(LiveGraphDraw, EraseTailOverdrawsRingSegments)
{
    Surface s;
    cData01real g;
    g.Parent = &s.pb;
    Bind(g, BoxRow("X,F", 0, 1));
    for (int k = 0; k <= 255; ++k)
        g.cPts[std::size_t(k)] = QPoint(k, 100);
    s.pb.ForeColor = kBlack;
    s.pb.Line(0, 100, 255, 100);
    g.EraseTail(11, 20); // segments 10..21
    EXPECT_EQ(s.At(9, 100), kBlack);
    EXPECT_EQ(s.At(15, 100), kWhite);
    EXPECT_EQ(s.At(22, 100), kBlack);
    g.EraseTail(250, 300); // stops at the ring's end
    EXPECT_EQ(s.At(252, 100), kWhite);
}

// ---------------------------------------------------------------- per-stroke texts

TEST(LiveGraphDraw, StrokeTextsAndTheCatchColour)
{
    SetChannels({Chan(1, "X"), Chan(2, "F")});
    gIsValue = true;
    const struct {
        double tMinX;
        bool blue;
        const char* text;
    } cases[] = {{0.05, true, "MaxY=7.000"}, {0.08, false, "MaxY=7.000"}, {0, false, "MaxY=7.000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tMinX);
        Surface s;
        cData01real g;
        g.Parent = &s.pb;
        Bind(g, BoxRow("X,F", 0, 1, "Catch,MaxY"));
        g.SetScales();
        // Minima already below anything the stroke sample brings; catch = 0 - tMinX.
        g.cMinX = g.cMinA = -1000;
        g.cTMinA = 0;
        g.cTMinX = c.tMinX;
        Feed(g, 0.2, {{1, 3}, {2, 7}}, true);
        EXPECT_DOUBLE_EQ(g.cFuncVals[0], -c.tMinX);
        EXPECT_EQ(g.cText, c.text); // the last entry written
        // Entry 0 at the text origin (90, 64), entry 1 sixty pixels lower; blue stays for what follows.
        const int blue0 = s.Count(QRect(90, 64, 120, 16), Bluish), red0 = s.Count(QRect(90, 64, 120, 16), Reddish);
        const int blue1 = s.Count(QRect(90, 124, 120, 16), Bluish), red1 = s.Count(QRect(90, 124, 120, 16), Reddish);
        if (c.blue) {
            EXPECT_GT(blue0, 5);
            EXPECT_GT(blue1, 5);
            EXPECT_EQ(red0 + red1, 0);
        } else {
            EXPECT_GT(red0, 5);
            EXPECT_GT(red1, 5);
            EXPECT_EQ(blue0 + blue1, 0);
        }
        // The extremes start again after the stroke.
        EXPECT_EQ(g.cMaxY, -2147483647.0);
    }
}

TEST(LiveGraphDraw, PerStrokeTextsFormatByMagnitude)
{
    SetChannels({Chan(1, "X"), Chan(2, "F")});
    gIsValue = true;
    Surface s;
    cData01real g;
    g.Parent = &s.pb;
    Bind(g, BoxRow("X,F", 0, 1, "MaxY"));
    g.ResetFuncs();
    const struct {
        double f;
        const char* text;
    } cases[] = {{0.5, "MaxY=0.5000"}, {12.345, "MaxY=12.35"}, {1234.4, "MaxY=1234."}, {-3.25, "MaxY=-3.250"}};
    for (const auto& c : cases) {
        Feed(g, 0.1, {{2, c.f}}, true);
        EXPECT_EQ(g.cText, c.text);
    }
}
