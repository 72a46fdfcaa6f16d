// The rower-and-boat figure of the data player's animation panels, and the
// acceleration of the rower's mass, as arithmetic without a window: the
// panel (cData04play) hands in its scales, the crew and boat rows of its seat
// and the played sample's curves, and draws the points that come back.
//
// The figure is a side view in metres, the units the session keeps most of
// its lengths in: the crew's segments, the oar, the channels' levers, the
// seat and trunk positions (as the catch-training panel reads them) and the
// boat's displacement integrated from its acceleration. Only the boat's
// set-up ("X Foot Toes (mm)", "Y Seat (mm)", "Gate Height R(mm)", "Foot Size
// (mm)" ...) and the boat's height from the water are held in millimetres;
// Lengths() is the one place that brings them to metres. x grows towards the
// bow (the rower faces the stern, left), y grows downward on the surface.
#pragma once

#include "core/SessionTypes.h"

#include <QPoint>
#include <array>
#include <optional>
#include <vector>

namespace AnimFigure {

// The panel's pixels per metre and the pixels of the value 0.
struct Scale {
    double XScale = 0, YScale = 0;
    double X0 = 0, Y0 = 0;
};

// The crew and boat lengths of one seat, in metres; angles in degrees.
struct Body {
    double Shank = 0, Thigh = 0, Trunk = 0, ForeArm = 0;
    double Inboard = 0, OarLength = 0;
    double XFootToes = 0, YFootToes = 0, YSeat = 0, GateHeight = 0;
    double FootSize = 0, FootAngle = 0;
    double BoatHeight = 0;
    // Levers of the horizontal and vertical oar-angle channels: an angle in
    // degrees times lever times pi / 180 is the handle's travel.
    double LeverH = 0, LeverV = 0;
};

// The figure's lengths from the session's tables: the boat's set-up and its
// height from the water (millimetres) in metres, the rest as stored.
Body Lengths(const CrewRec& crew, const BoatRec& boat, const SessInfoRec& sess, double leverH, double leverV);

// What stays the same over the stroke.
struct Stroke {
    double FootDX = 0, FootDY = 0;   // heel from toes, pixels
    double Outboard = 0;             // oar length less inboard, metres
    double HandleBase = 0;           // handle height at vertical angle 0 (blade at the water), m
    double HeadR = 0;                // head radius, pixels
    double SeatOffset = 0;           // hip from heel at the seat's furthest travel, less that travel, m
    double ShoulderOffset = 0;       // the same for the shoulder
};
// seatMax and shoulderMax: the largest values of the seat and shoulder travel curves.
Stroke Constants(const Body& body, const Scale& s, double seatMax, double shoulderMax);

// One frame's points: 0 toes, 1 heel, 2 knee, 3 hip, 4 shoulder, 5 elbow,
// 6 handle, 7 gate, 8 blade end, 9 centre of the head.
using Points = std::array<QPoint, 10>;
// seat and shoulder travel (m), horizontal and vertical oar angle (degrees)
// and the boat's displacement (m) at the frame.
Points Frame(const Body& body, const Stroke& k, const Scale& s, double seat, double shoulder, double angleH,
             double angleV, double boatPos);

// A circle as a closed line of whole pixels, the points no more than about
// 3 px apart: drawn and overdrawn pixel for pixel, so the next frame's erasing
// leaves nothing of it.
std::vector<QPoint> Ring(QPoint centre, double radius);

// The boat's velocity (m/s) and displacement (m) over one cyclic stroke of
// points dt seconds apart, from its acceleration in m/s2: integrated twice,
// each time drift-free (its mean over the stroke 0).
void BoatMotion(const std::vector<double>& accel, double dt, std::vector<double>& vel, std::vector<double>& pos);

// Acceleration of the rower's mass from the two samples (a, b) of operands
// 0 to 4: 0 and 1 the oar angles (degrees), 2 the boat's acceleration, 3 and
// 4 the handle forces; the crew's and the boat's masses (kg) and the oar of
// boat row 1 (metres). None when the crew weighs nothing.
std::optional<double> RowerAcceleration(const std::array<double, 5>& a, const std::array<double, 5>& b,
                                        double crewMass, double boatMass, double inboard, double oarLength);

} // namespace AnimFigure
