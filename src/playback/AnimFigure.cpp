#include "playback/AnimFigure.h"

#include "core/mGlobFunc.h"
#include "platform/NumText.h"
#include "playback/cData04play.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace AnimFigure {

namespace {

constexpr double kDeg = 0.017453292519943278;
// The boat's set-up and height are held in millimetres.
constexpr double kMm = 1000;

int px(double v) { return int(NumText::RoundHalfEven(v)); }

} // namespace

Body Lengths(const CrewRec& crew, const BoatRec& boat, const SessInfoRec& sess, double leverH, double leverV)
{
    Body b;
    b.Shank = crew.Shank;
    b.Thigh = crew.Thigh;
    b.Trunk = crew.Trunk;
    b.ForeArm = crew.ForeArm;
    b.Inboard = boat.OarInboard;
    b.OarLength = boat.OarLength;
    b.XFootToes = boat.XFootToes / kMm;
    b.YFootToes = boat.YFootToes / kMm;
    b.YSeat = boat.YSeat / kMm;
    b.GateHeight = boat.GateHeightR / kMm;
    b.FootSize = boat.FootSize / kMm;
    b.FootAngle = boat.FootAngle;
    b.BoatHeight = sess.BoatHeight / kMm;
    b.LeverH = leverH;
    b.LeverV = leverV;
    return b;
}

Stroke Constants(const Body& body, const Scale& s, double seatMax, double shoulderMax)
{
    Stroke k;
    const double fa = body.FootAngle * kDeg;
    k.FootDX = body.FootSize * s.XScale * std::sin(fa);
    k.FootDY = body.FootSize * s.YScale * std::cos(fa);
    k.Outboard = body.OarLength - body.Inboard;
    // With the blade at the water the handle stands above the gate by the
    // gate's height over the water times inboard over outboard.
    k.HandleBase = body.BoatHeight * mGlobFunc::SafeDiv(body.Inboard, k.Outboard) + body.GateHeight;
    k.HeadR = (s.XScale + s.YScale) / 2 * body.Trunk * 0.15;
    const double legs = body.Shank + body.Thigh;
    k.SeatOffset = legs - seatMax;
    k.ShoulderOffset = 1.3 * legs - shoulderMax;
    return k;
}

Points Frame(const Body& body, const Stroke& k, const Scale& s, double seat, double shoulder, double angleH,
             double angleV, double boatPos)
{
    Points p;
    // The boat's x: the gate's pin, and every point fixed to the boat, moves with it.
    const double bx = boatPos * s.XScale + s.X0;
    p[0] = QPoint(px(body.XFootToes * s.XScale + bx), px(s.Y0 - body.YFootToes * s.YScale));
    p[1] = QPoint(px(p[0].x() + k.FootDX), px(p[0].y() + k.FootDY));
    p[3] = QPoint(px((k.SeatOffset + seat) * s.XScale + p[1].x()), px(s.Y0 - body.YSeat * s.YScale));
    mGlobFunc::TriangleApex(p[1], p[3], p[2], float(body.Shank * s.XScale), float(body.Thigh * s.XScale), 1);
    // The shoulder keeps the trunk's length as it travels; a travel further
    // than the trunk (the absolute value keeps the root defined) leaves it above the hip.
    const int sx = px((k.ShoulderOffset + shoulder) * s.XScale + p[1].x());
    const double trunk = body.Trunk * s.XScale, lean = double(sx) - p[3].x();
    p[4] = QPoint(sx, px(p[3].y() - std::sqrt(std::fabs(trunk * trunk - lean * lean))));
    // The handle turns about the pin, so it moves with the boat too.
    p[6] = QPoint(px(std::sin(angleH * kDeg) * body.LeverH * s.XScale + bx),
                  px(s.Y0 - (k.HandleBase - angleV * body.LeverV * kDeg) * s.YScale));
    const double d = 0.33 * (p[6].y() - p[4].y());
    const double fore = body.ForeArm * s.XScale;
    p[5] = QPoint(px(p[6].x() + std::sqrt(std::fabs(fore * fore - d * d))), px(p[6].y() - d));
    p[7] = QPoint(px(bx), px(s.Y0 - body.GateHeight * s.YScale));
    // The blade lies opposite the handle through the gate, outboard over inboard as far.
    const double ratio = mGlobFunc::SafeDiv(k.Outboard, body.Inboard);
    p[8] = QPoint(px(p[7].x() + (bx - p[6].x()) * ratio), px(p[7].y() + double(p[7].y() - p[6].y()) * ratio));
    p[9] = QPoint(px(p[3].x() + 1.25 * (p[4].x() - p[3].x())), px(p[3].y() + 1.25 * (p[4].y() - p[3].y())));
    return p;
}

std::vector<QPoint> Ring(QPoint centre, double radius)
{
    const double r = std::fabs(radius);
    const int n = std::max(12, int(std::ceil(2 * std::numbers::pi * r / 3)));
    std::vector<QPoint> pts;
    pts.reserve(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * std::numbers::pi * (i % n) / n;
        pts.emplace_back(centre.x() + px(r * std::cos(a)), centre.y() + px(r * std::sin(a)));
    }
    return pts;
}

void BoatMotion(const std::vector<double>& accel, double dt, std::vector<double>& vel, std::vector<double>& pos)
{
    cData04play::GetIntegral(accel, vel, dt);
    cData04play::GetIntegral(vel, pos, dt);
}

std::optional<double> RowerAcceleration(const std::array<double, 5>& a, const std::array<double, 5>& b,
                                        double crewMass, double boatMass, double inboard, double oarLength)
{
    // The boat carries the share of the crew that moves with it.
    const double moving = boatMass + 0.15 * crewMass;
    const double rower = 0.85 * crewMass;
    const double outboard = oarLength - 0.24 - inboard;
    if (rower == 0 || outboard == 0)
        return std::nullopt;
    const double lever = (inboard - 0.04) / outboard;
    const double boat = (a[2] + b[2]) / 2 * moving;
    const double angle = (a[0] + b[0] + a[1] + b[1]) * kDeg / 4;
    const double force = (a[3] + b[3] + a[4] + b[4]) / 2 * lever * std::cos(angle);
    return (force - boat) / rower;
}

} // namespace AnimFigure
