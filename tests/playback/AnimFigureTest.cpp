// The rower-and-boat figure's arithmetic without a window: one frame's ten
// points worked out by hand, the boat's millimetres in metres, the blade
// opposite the handle, a shoulder that travels past the trunk, the boat's
// displacement, and the acceleration of the rower's mass. A realistic sculler
// through a whole stroke is drawn; KESTANE_SCREENSHOTS names a folder for it.
#include "platform/PictureBox.h"
#include "platform/VbColor.h"
#include "playback/AnimFigure.h"

#include <QDir>
#include <QLineF>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using AnimFigure::Body;
using AnimFigure::Scale;

// Round figures: 200 px a metre, the value 0 at (300, 200).
Body roundBody()
{
    Body b;
    b.Shank = b.Thigh = 0.5;
    b.Trunk = 0.6;
    b.ForeArm = 0.35;
    b.Inboard = 0.88;
    b.OarLength = 2.88;
    b.XFootToes = -0.5;
    b.YFootToes = 0;
    b.YSeat = 0.1;
    b.GateHeight = 0.2;
    b.FootSize = 0.25;
    b.FootAngle = 0;
    b.BoatHeight = 0.1;
    b.LeverH = b.LeverV = 0.88;
    return b;
}
const Scale kRound{200, 200, 300, 200};

TEST(AnimFigure, OneFramesTenPoints)
{
    const Body body = roundBody();
    const auto k = AnimFigure::Constants(body, kRound, 0.7, 1.0);
    EXPECT_DOUBLE_EQ(k.FootDX, 0);
    EXPECT_DOUBLE_EQ(k.FootDY, 50);
    EXPECT_DOUBLE_EQ(k.Outboard, 2.0);
    EXPECT_NEAR(k.HandleBase, 0.1 * 0.44 + 0.2, 1e-9);
    EXPECT_NEAR(k.HeadR, 18, 1e-9);
    EXPECT_NEAR(k.SeatOffset, 0.3, 1e-12);
    EXPECT_NEAR(k.ShoulderOffset, 0.3, 1e-12);

    // Seat 0.4 m, shoulder 0.64 m, oar at 30 degrees and level, boat 10 mm on.
    const auto p = AnimFigure::Frame(body, k, kRound, 0.4, 0.64, 30, 0, 0.01);
    EXPECT_EQ(p[0], QPoint(202, 200)); // toes: -500 mm from the boat's 302
    EXPECT_EQ(p[1], QPoint(202, 250)); // heel: the foot hangs straight down
    EXPECT_EQ(p[3], QPoint(342, 180)); // hip: (0.3 + 0.4) m on from the heel, on the seat
    EXPECT_EQ(p[2], QPoint(244, 159)); // knee: 100 px from heel and hip, above them
    EXPECT_EQ(p[4], QPoint(390, 70));  // shoulder: 48 px on, the trunk's 120 px long
    EXPECT_EQ(p[6], QPoint(390, 151)); // handle: sin 30 x 0.88 m on from the pin, 0.244 m up
    EXPECT_EQ(p[5], QPoint(455, 124)); // elbow: a third of the way up, the forearm's 70 px away
    EXPECT_EQ(p[7], QPoint(302, 160)); // gate: the pin, 200 mm up
    EXPECT_EQ(p[8], QPoint(102, 180)); // blade end: 2 / 0.88 times the handle's offset, the other way
    EXPECT_EQ(p[9], QPoint(402, 42));  // head: 1.25 x hip to shoulder (42.5 rounds to even)

    // The knee keeps the leg's lengths.
    EXPECT_NEAR(QLineF(p[1], p[2]).length(), 100, 1);
    EXPECT_NEAR(QLineF(p[3], p[2]).length(), 100, 1);
}

TEST(AnimFigure, TheBladeLiesOppositeTheHandleThroughTheGate)
{
    const Body body = roundBody();
    const auto k = AnimFigure::Constants(body, kRound, 0.7, 1.0);
    for (double angle : {-60.0, -20.0, 0.0, 35.0}) {
        const auto p = AnimFigure::Frame(body, k, kRound, 0.3, 0.5, angle, 4, 0);
        // No displacement: the gate stands at the value 0.
        EXPECT_EQ(p[7].x(), 300) << angle;
        const QPointF handle = p[6] - p[7], blade = p[8] - p[7];
        EXPECT_NEAR(blade.x(), -handle.x() * 2 / 0.88, 1.5) << angle;
        EXPECT_NEAR(blade.y(), -handle.y() * 2 / 0.88, 1.5) << angle;
    }
    // The boat's displacement carries the stretcher, the gate, the oar and the handle.
    const auto still = AnimFigure::Frame(body, k, kRound, 0.3, 0.5, 10, 0, 0);
    const auto moved = AnimFigure::Frame(body, k, kRound, 0.3, 0.5, 10, 0, 0.05);
    for (int i : {0, 1, 3, 6, 7, 8})
        EXPECT_EQ(moved[size_t(i)].x() - still[size_t(i)].x(), 10) << i;
}

TEST(AnimFigure, AShoulderFurtherThanTheTrunkStillStandsAboveTheHip)
{
    const Body body = roundBody();
    const auto k = AnimFigure::Constants(body, kRound, 0.7, 1.0);
    // 1.54 m of shoulder travel puts the shoulder 228 px from the hip; the trunk is 120.
    const auto p = AnimFigure::Frame(body, k, kRound, 0.4, 1.54, 0, 0, 0);
    EXPECT_EQ(p[4].x() - p[3].x(), 228);
    EXPECT_EQ(p[4].y(), 180 - int(std::lround(std::sqrt(228.0 * 228 - 120 * 120))));
}

TEST(AnimFigure, TheBoatsMillimetresBecomeMetres)
{
    CrewRec crew;
    crew.Shank = 0.46f;
    crew.Thigh = 0.48f;
    crew.Trunk = 0.62f;
    crew.ForeArm = 0.29f;
    BoatRec boat;
    boat.OarInboard = 0.88f;
    boat.OarLength = 2.89f;
    boat.XFootToes = -250;
    boat.YFootToes = 20;
    boat.YSeat = 5;
    boat.GateHeightR = 150;
    boat.FootSize = 260;
    boat.FootAngle = 42;
    SessInfoRec sess;
    sess.BoatHeight = 300;
    const Body b = AnimFigure::Lengths(crew, boat, sess, 0.88, 0.9);
    // The crew, the oar and the levers stay in metres.
    EXPECT_NEAR(b.Shank, 0.46, 1e-6);
    EXPECT_NEAR(b.Thigh, 0.48, 1e-6);
    EXPECT_NEAR(b.Trunk, 0.62, 1e-6);
    EXPECT_NEAR(b.ForeArm, 0.29, 1e-6);
    EXPECT_NEAR(b.LeverH, 0.88, 1e-9);
    EXPECT_NEAR(b.LeverV, 0.9, 1e-9);
    EXPECT_NEAR(b.Inboard, 0.88, 1e-6);
    EXPECT_NEAR(b.OarLength, 2.89, 1e-6);
    // The boat's set-up and its height from the water, in millimetres, become metres.
    EXPECT_NEAR(b.XFootToes, -0.25, 1e-9);
    EXPECT_NEAR(b.YFootToes, 0.02, 1e-9);
    EXPECT_NEAR(b.YSeat, 0.005, 1e-9);
    EXPECT_NEAR(b.GateHeight, 0.15, 1e-9);
    EXPECT_NEAR(b.FootSize, 0.26, 1e-9);
    EXPECT_EQ(b.FootAngle, 42);
    EXPECT_NEAR(b.BoatHeight, 0.3, 1e-9);
}

TEST(AnimFigure, TheBoatsDisplacementFromItsAcceleration)
{
    // A = 2 m/s2 sin(wt) over a stroke of 2 s: x = -A / w^2 sin(wt), 0.2026 m at most.
    const int n = 50;
    const double period = 2, dt = period / n, w = 2 * std::numbers::pi / period;
    std::vector<double> accel(n + 1);
    for (int i = 0; i <= n; ++i)
        accel[size_t(i)] = 2 * std::sin(w * i * dt);
    std::vector<double> vel, pos;
    AnimFigure::BoatMotion(accel, dt, vel, pos);
    ASSERT_EQ(pos.size(), size_t(n + 1));
    double peak = 0, mean = 0;
    for (int i = 0; i < n; ++i) {
        peak = std::max(peak, std::fabs(pos[size_t(i)]));
        mean += pos[size_t(i)] / n;
    }
    EXPECT_NEAR(peak, 2 / (w * w), 0.01); // metres
    EXPECT_NEAR(mean, 0, 0.005);
    EXPECT_NEAR(vel[25] - vel[0], 2 * 2 / w, 0.1); // m/s: the velocity swings by 2A/w
}

TEST(AnimFigure, TheRowersMassAcceleration)
{
    // Oar angles 10 and 20 (their mean 15 degrees), boat 1 m/s2, handle forces 100 and 200.
    const std::array<double, 5> a{10, 20, 1.0, 100, 200};
    const auto r = AnimFigure::RowerAcceleration(a, a, 80, 14, 0.88, 2.88);
    ASSERT_TRUE(r.has_value());
    const double lever = 0.84 / 1.76, moving = 14 + 0.15 * 80;
    EXPECT_NEAR(*r, (300 * lever * std::cos(15 * std::numbers::pi / 180) - moving) / (0.85 * 80), 1e-12);
    // The two samples of an operand are averaged.
    const std::array<double, 5> b{10, 20, 3.0, 300, 200};
    EXPECT_NEAR(*AnimFigure::RowerAcceleration(a, b, 80, 14, 0.88, 2.88),
                (400 * lever * std::cos(15 * std::numbers::pi / 180) - 2 * moving) / (0.85 * 80), 1e-12);
    // A crew that weighs nothing gives no acceleration.
    EXPECT_FALSE(AnimFigure::RowerAcceleration(a, a, 0, 14, 0.88, 2.88).has_value());
}

TEST(AnimFigure, ARingIsAClosedLineRoundItsCentre)
{
    for (double r : {0.0, 2.6, 20.16, 150.0}) {
        const auto pts = AnimFigure::Ring(QPoint(100, 80), r);
        ASSERT_GE(pts.size(), 13u) << r;
        EXPECT_EQ(pts.front(), pts.back()) << r;
        for (size_t i = 0; i < pts.size(); ++i) {
            EXPECT_NEAR(QLineF(QPointF(100, 80), pts[i]).length(), r, 0.75) << r;
            if (i > 0) {
                EXPECT_LE(QLineF(pts[i - 1], pts[i]).length(), 4.5) << r;
            }
        }
    }
}

// A sculler's stroke of 51 points: the drive over the first 40 %, then the recovery.
struct StrokeCurves {
    std::vector<double> seat, shoulder, angleH, angleV, boat;
};
StrokeCurves scullersStroke()
{
    StrokeCurves c;
    for (int i = 0; i <= 50; ++i) {
        const double f = i / 50.0;
        // 0 at the catch, 1 at the finish.
        const double u = f < 0.4 ? (1 - std::cos(std::numbers::pi * f / 0.4)) / 2
                                 : (1 + std::cos(std::numbers::pi * (f - 0.4) / 0.6)) / 2;
        c.seat.push_back(0.7 * u);
        c.shoulder.push_back(1.15 * u);
        c.angleH.push_back(-60 + 100 * u);
        c.angleV.push_back(f < 0.4 ? 0 : 4 * std::sin(std::numbers::pi * (f - 0.4) / 0.6));
        c.boat.push_back(3 * std::sin(2 * std::numbers::pi * f));
    }
    return c;
}

Body scullerBody()
{
    CrewRec crew;
    crew.Shank = 0.5f;
    crew.Thigh = 0.5f;
    crew.Trunk = 0.6f;
    crew.ForeArm = 0.35f;
    BoatRec boat;
    boat.OarInboard = 0.88f;
    boat.OarLength = 2.88f;
    boat.XFootToes = -700; // heels about half a metre behind the pin
    boat.YFootToes = 25;   // heels 170 mm below the seat
    boat.YSeat = 0;
    boat.GateHeightR = 160;
    boat.FootSize = 260;
    boat.FootAngle = 42;
    SessInfoRec sess;
    sess.BoatHeight = 260; // the gate over the water
    return AnimFigure::Lengths(crew, boat, sess, 0.88, 0.88);
}

TEST(AnimFigure, ARealisticScullerStaysInOnePiece)
{
    const Body body = scullerBody();
    const StrokeCurves c = scullersStroke();
    std::vector<double> vel, pos;
    AnimFigure::BoatMotion(c.boat, 1.5 / 50, vel, pos);
    const Scale s{200, 200, 360, 330};
    const auto k = AnimFigure::Constants(body, s, 0.7, 1.15);
    const double arm = (0.33 + 0.35) * s.XScale;
    for (int i = 0; i <= 50; ++i) {
        const auto p = AnimFigure::Frame(body, k, s, c.seat[size_t(i)], c.shoulder[size_t(i)],
                                         c.angleH[size_t(i)], c.angleV[size_t(i)], pos[size_t(i)]);
        // Heel below the hip, the knee bent upwards (on the heel-to-hip line
        // at most), shoulder and head above the hip.
        EXPECT_GT(p[1].y(), p[3].y()) << i;
        const QPointF leg = p[3] - p[1], knee = p[2] - p[1];
        EXPECT_LE(leg.x() * knee.y() - leg.y() * knee.x(), QLineF(p[1], p[3]).length()) << i;
        EXPECT_LT(p[4].y(), p[3].y() - 60) << i;
        EXPECT_LT(p[9].y(), p[4].y()) << i;
        // The hands reach the handle: shoulder to handle no longer than the arm.
        EXPECT_LE(QLineF(p[4], p[6]).length(), arm + 2) << i;
        // The trunk keeps its length.
        EXPECT_NEAR(QLineF(p[3], p[4]).length(), 120, 1.5) << i;
    }
}

TEST(AnimFigure, PictureOfAStroke)
{
    const QString dir = qEnvironmentVariable("KESTANE_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "KESTANE_SCREENSHOTS not set";
    const Body body = scullerBody();
    const StrokeCurves c = scullersStroke();
    std::vector<double> vel, pos;
    AnimFigure::BoatMotion(c.boat, 1.5 / 50, vel, pos);
    PictureBox pic;
    pic.resize(1000, 640);
    pic.SetScaleMode(PictureBox::Pixels);
    pic.BackColor = RGB(255, 255, 255);
    pic.DrawWidth = 2;
    pic.Cls();
    // Catch, mid-drive, finish, mid-recovery; one quarter each, 250 px a metre.
    const int frames[] = {0, 10, 20, 35};
    for (int n = 0; n < 4; ++n) {
        const int i = frames[n];
        const Scale s{250, 250, 500.0 * (n % 2) + 230, 320.0 * (n / 2) + 240};
        const auto k = AnimFigure::Constants(body, s, 0.7, 1.15);
        const auto p = AnimFigure::Frame(body, k, s, c.seat[size_t(i)], c.shoulder[size_t(i)], c.angleH[size_t(i)],
                                         c.angleV[size_t(i)], pos[size_t(i)]);
        pic.Line(s.X0 - 220, s.Y0, s.X0 + 260, s.Y0, RGB(170, 170, 170)); // the seat's level
        pic.ForeColor = RGB(0, 0, 200);
        pic.Polyline(std::vector<QPoint>(p.begin(), p.begin() + 9));
        pic.Polyline(AnimFigure::Ring(p[7], 3));
        pic.Polyline(AnimFigure::Ring(p[9], k.HeadR));
        pic.CurrentX = s.X0 - 220;
        pic.CurrentY = s.Y0 - 230;
        pic.Print(QStringLiteral("point %1").arg(i));
    }
    QDir().mkpath(dir);
    EXPECT_TRUE(pic.Image().save(dir + QStringLiteral("/anim_stroke.png")));
}

} // namespace
