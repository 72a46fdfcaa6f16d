// A player panel whose row draws the rower-and-boat figure: the frames filled
// from the played sample's curves and the seat's crew and boat rows, the
// frame nearest the cycle fraction, what stops the fill, the figure drawn and
// erased, and the acceleration of the rower's mass (operation 9).
#include "core/mGlobData.h"
#include "platform/PictureBox.h"
#include "playback/AnimFigure.h"
#include "playback/cData04play.h"

#include <QLineF>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

// Channels 1 to 5: boat acceleration, seat, shoulder, horizontal and vertical oar angle.
const char* const kParams[] = {"Ab", "S1", "T1", "A1", "Av"};

void addCurve(const QString& param, const std::vector<double>& v)
{
    ColumnRec c;
    c.SampleID = QStringLiteral("S01");
    c.ParamID = param;
    c.Seat = 1;
    c.Values = v;
    gSess.DataCols.push_back(c);
}

class AnimationPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        gSess.Calibr.assign(1, ChannelRec{});
        for (int i = 0; i < 5; ++i) {
            ChannelRec c;
            c.Chan = i + 1;
            c.ParamID = QString::fromLatin1(kParams[i]);
            c.Lever = 0.88;
            c.Mode = i >= 3 ? 1 : 0;
            gSess.Calibr.push_back(c);
        }
        CrewRec crew;
        crew.Seat = 1;
        crew.Weight = 80;
        crew.Shank = crew.Thigh = 0.5f;
        crew.Trunk = 0.6f;
        crew.ForeArm = 0.35f;
        gSess.Crew = {CrewRec{}, crew};
        BoatRec boat;
        boat.Seat = 1;
        boat.OarInboard = 0.88f;
        boat.OarLength = 2.88f;
        boat.XFootToes = -700;
        boat.YFootToes = 25;
        boat.GateHeightR = 160;
        boat.FootSize = 260;
        boat.FootAngle = 42;
        gSess.Boat = {BoatRec{}, boat};
        gSess.Sess.BoatHeight = 260;
        gSess.Sess.BoatMass = 14;
        SampleRec d;
        d.SampleID = QStringLiteral("S01");
        d.DataCount = 50;
        d.Rate = 30;
        gSess.Desc = {SampleRec{}, d};
        gSess.DataCols.assign(1, ColumnRec{});
        std::vector<double> accel, seat, shoulder, angle, vert;
        for (int i = 0; i <= 50; ++i) {
            const double u = (1 - std::cos(2 * std::numbers::pi * i / 50)) / 2;
            accel.push_back(3 * std::sin(2 * std::numbers::pi * i / 50));
            seat.push_back(0.7 * u);
            shoulder.push_back(1.15 * u);
            angle.push_back(-60 + 100 * u);
            vert.push_back(i > 20 ? 4 : 0);
        }
        curves = {accel, seat, shoulder, angle, vert};
        for (int i = 0; i < 5; ++i)
            addCurve(QString::fromLatin1(kParams[i]), curves[size_t(i)]);
        ViewRec row;
        row.Seat = 1;
        row.ID = QStringLiteral("Rower");
        row.Oper = 11;
        row.Color = 2;
        row.MinXPar = -2;
        row.MaxXPar = 2;
        row.MinYPar = -0.4f;
        row.MaxYPar = 1.2f;
        row.X2 = row.Y2 = 100;
        row.Arguments = QStringLiteral("Ab,S1,T1,A1,Av");
        gSess.View4 = {row};
        gRGBArr[0] = 0xFFFFFF;
        gRGBArr[2] = 0x00C000;
        pic.resize(880, 400);
        pic.SetScaleMode(PictureBox::Pixels);
        pic.BackColor = 0xFFFFFF;
        pic.Cls();
        panel.Parent = &pic;
    }

    void bind(int16_t mode = cData04play::kTypical)
    {
        panel.InitViewID(mode, 0, QStringLiteral("S01"), 0);
        panel.SetScales();
    }

    std::vector<std::vector<double>> curves;
    PictureBox pic;
    cData04play panel;
};

TEST_F(AnimationPanel, FillsAFigureForEveryPointOfTheStroke)
{
    bind();
    ASSERT_EQ(panel.cFigs.size(), 51u);
    // The box: 88 to 880 px over 4 m, 400 px over 1.6 m.
    EXPECT_DOUBLE_EQ(panel.cXScale, 792.0 / 4);
    EXPECT_NEAR(panel.cYScale, 250, 1e-4);
    EXPECT_DOUBLE_EQ(panel.cMarkR, 2);
    EXPECT_NEAR(panel.cHeadR, (792.0 / 4 + 250) / 2 * 0.6 * 0.15, 1e-3);
    ASSERT_EQ(panel.cBoatPos.size(), 51u);
    ASSERT_EQ(panel.cBoatVel.size(), 51u);

    // Each frame is the figure of its point, with the boat where its acceleration puts it.
    std::vector<double> vel, pos;
    AnimFigure::BoatMotion(curves[0], 60.0 / 30 / 50, vel, pos);
    const AnimFigure::Body body = AnimFigure::Lengths(gSess.Crew[1], gSess.Boat[1], gSess.Sess, 0.88, 0.88);
    const AnimFigure::Scale s{panel.cXScale, panel.cYScale, panel.cX0, panel.cY0};
    const auto k = AnimFigure::Constants(body, s, 0.7, 1.15);
    for (int i : {0, 13, 25, 50}) {
        const auto p = AnimFigure::Frame(body, k, s, curves[1][size_t(i)], curves[2][size_t(i)], curves[3][size_t(i)],
                                         curves[4][size_t(i)], pos[size_t(i)]);
        ASSERT_EQ(panel.cFigs[size_t(i)].size(), 21u);
        for (int j = 0; j < 10; ++j)
            EXPECT_EQ(panel.cFigs[size_t(i)][size_t(j)], p[size_t(j)]) << i << " " << j;
    }
}

TEST_F(AnimationPanel, ShowsTheFrameNearestTheCycleFraction)
{
    bind();
    struct Case {
        double frac;
        int frame;
    };
    // 50 x fraction, rounded, halves to even.
    for (const Case c : {Case{0, 0}, {0.5, 25}, {0.31, 16}, {0.99, 50}, {0.97, 48}, {0.95, 48}, {0.93, 46}}) {
        panel.CalcAnim(c.frac);
        for (int j = 0; j < 10; ++j)
            EXPECT_EQ(panel.cPts[size_t(j)], panel.cFigs[size_t(c.frame)][size_t(j)]) << c.frac << " " << j;
    }
    EXPECT_EQ(panel.mCurVal, 0);
}

TEST_F(AnimationPanel, DrawsTheFigureAndErasesItAtTheNextMove)
{
    // Pixels within r of a point that are not the background.
    const auto near = [this](QPoint at, int r) {
        const QImage img = pic.Image();
        int n = 0;
        for (int y = at.y() - r; y <= at.y() + r; ++y)
            for (int x = at.x() - r; x <= at.x() + r; ++x)
                n += img.valid(x, y) && img.pixelColor(x, y) != QColor(Qt::white);
        return n;
    };
    bind();
    panel.DrawDataArr(0.5);
    const QPoint gate = panel.cPts[7], head = panel.cPts[9];
    const int headR = int(std::lround(panel.cHeadR));
    EXPECT_GT(near(gate, 3), 0);
    EXPECT_GT(near(head, headR + 2), 2 * headR);
    // At the next move the old head is gone to the last pixel: the new one stands elsewhere.
    panel.DrawDataArr(0.0);
    ASSERT_GT(QLineF(panel.cPts[9], head).length(), 3 * panel.cHeadR);
    EXPECT_EQ(near(head, headR + 2), 0);
    EXPECT_GT(near(panel.cPts[9], headR + 2), 2 * headR);
}

TEST_F(AnimationPanel, ANewScaleErasesNoFigureOfTheOldOne)
{
    // What other panels drew (a red field) before the figure's turn; the
    // figure's own label cell at the top left is painted over at every move.
    QRect label;
    const auto redLeft = [&] {
        const QImage img = pic.Image();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += !label.contains(x, y) && img.pixelColor(x, y) == QColor(255, 0, 0);
        return n;
    };
    const auto paintRed = [this] {
        pic.Line(0, 0, pic.ScaleWidth(), pic.ScaleHeight(), 0x0000FF, PictureBox::BoxFilled);
    };
    bind();
    panel.DrawDataArr(0.5);
    label = QRect(0, 0, int(pic.TextWidth(panel.cLabel)) + 3, int(pic.TextHeight(panel.cLabel)) + 2);
    // The first frame: no figure was drawn before it, so nothing is erased.
    cData04play fresh;
    fresh.Parent = &pic;
    fresh.InitViewID(cData04play::kTypical, 0, QStringLiteral("S01"), 0);
    paintRed();
    const int whole = redLeft();
    fresh.SetScales();
    fresh.DrawDataArr(0.5);
    const int drawn = whole - redLeft();
    EXPECT_GT(drawn, 0);
    paintRed();
    fresh.DrawDataArr(0.5);
    EXPECT_EQ(whole - redLeft(), drawn) << "the same frame covers the same pixels at every move";
    // A new scale (the player resized: its picture cleared, the panels drawn
    // again in turn): the figure of the old scale is not erased over what the
    // panels before it drew.
    fresh.DrawDataArr(0.0);
    paintRed();
    fresh.SetScales();
    fresh.DrawDataArr(0.5);
    EXPECT_EQ(whole - redLeft(), drawn);
}

TEST_F(AnimationPanel, EveryOperAboveNineIsTheSameSideView)
{
    bind();
    const auto frames = panel.cFigs;
    for (int16_t oper : {12, 13, 99}) {
        gSess.View4[0].Oper = oper;
        cData04play other;
        other.Parent = &pic;
        other.InitViewID(cData04play::kTypical, 0, QStringLiteral("S01"), 0);
        other.SetScales();
        EXPECT_EQ(other.cFigs, frames) << oper;
    }
}

TEST_F(AnimationPanel, PrimaryDataHasNoFigures)
{
    bind(cData04play::kPrimary);
    EXPECT_TRUE(panel.cFigs.empty());
}

TEST_F(AnimationPanel, AMissingCurveOrChannelStopsTheFill)
{
    // No curve of the vertical angle in the played sample.
    gSess.DataCols.pop_back();
    panel.InitViewID(cData04play::kTypical, 0, QStringLiteral("S01"), 0);
    EXPECT_THROW(panel.SetScales(), std::exception);
    EXPECT_TRUE(panel.cFigs.empty());
    EXPECT_FALSE(panel.mFilled);

    // Curves there, but the horizontal angle names no channel.
    SetUp();
    gSess.View4[0].Arguments = QStringLiteral("Ab,S1,T1,Ax,Av");
    addCurve(QStringLiteral("Ax"), curves[3]);
    cData04play other;
    other.Parent = &pic;
    other.InitViewID(cData04play::kTypical, 0, QStringLiteral("S01"), 0);
    EXPECT_THROW(other.SetScales(), std::exception);
    EXPECT_TRUE(other.cFigs.empty());

    // Too few arguments.
    gSess.View4[0].Arguments = QStringLiteral("Ab,S1,T1");
    cData04play few;
    few.Parent = &pic;
    few.InitViewID(cData04play::kTypical, 0, QStringLiteral("S01"), 0);
    EXPECT_THROW(few.SetScales(), std::exception);
}

TEST_F(AnimationPanel, OperationNineIsTheRowersMassAcceleration)
{
    gSess.View4[0].Oper = 9;
    gSess.View4[0].Arguments = QStringLiteral("A1,A1,Ab,S1,T1");
    panel.InitViewID(cData04play::kTypical, 0, QStringLiteral("S01"), 0);
    panel.cOpA = {10, 20, 1.0, 100, 200};
    panel.cOpB = {10, 20, 3.0, 300, 200};
    const double lever = (0.88 - 0.04) / (2.88 - 0.24 - 0.88);
    EXPECT_NEAR(panel.DoOper(),
                *AnimFigure::RowerAcceleration({10, 20, 1.0, 100, 200}, {10, 20, 3.0, 300, 200}, 80, 14, 0.88f, 2.88f),
                1e-9);
    EXPECT_NEAR(panel.Arower(),
                (400 * lever * std::cos(15 * std::numbers::pi / 180) - 2 * (14 + 12)) / 68, 1e-5);
    // Every crew row counts, whatever its seat.
    CrewRec second;
    second.Seat = 2;
    second.Weight = 20;
    gSess.Crew.push_back(second);
    EXPECT_NEAR(panel.Arower(), *AnimFigure::RowerAcceleration({10, 20, 1.0, 100, 200}, {10, 20, 3.0, 300, 200}, 100,
                                                              14, 0.88f, 2.88f),
                1e-9);
    // A crew that weighs nothing, or fewer operands than five, stops the operation.
    for (CrewRec& r : gSess.Crew)
        r.Weight = 0;
    EXPECT_THROW(panel.Arower(), std::exception);
    gSess.View4[0].Arguments = QStringLiteral("A1,A1,Ab");
    cData04play few;
    few.InitViewID(cData04play::kTypical, 0, QStringLiteral("S01"), 0);
    EXPECT_THROW(few.Arower(), std::exception);
}

} // namespace
