// The rower-and-boat figure of the player's panels (rows with "Oper" above 9)
// and the acceleration of the rower's mass (operation 9). The arithmetic is
// AnimFigure's; here the panel finds its inputs and keeps the frames.
#include "playback/cData04play.h"

#include "core/mGlobData.h"
#include "core/mProcFuncs.h"
#include "platform/NumText.h"
#include "platform/PictureBox.h"
#include "playback/AnimFigure.h"

#include <stdexcept>

namespace {

// The played sample's curve of argument entry j; a curve the sample lacks stops the fill.
const std::vector<double>& curveOf(const std::vector<int>& cols, int j)
{
    const int col = cols.at(size_t(j));
    if (col < 0 || col >= int(gSess.DataCols.size()))
        throw std::out_of_range("no curve for the figure");
    return gSess.DataCols[size_t(col)].Values;
}

// The lever of argument entry j's channel; a channel the table lacks stops the fill.
double leverOf(const std::vector<int16_t>& chans, int j)
{
    const int ch = chans.at(size_t(j));
    if (ch < 0 || ch >= int(gSess.Calibr.size()))
        throw std::out_of_range("no channel for the figure");
    return gSess.Calibr[size_t(ch)].Lever;
}

} // namespace

void cData04play::CreateBoatPosArr()
{
    const std::vector<double>& accel = curveOf(cArgCols, 0);
    std::vector<double> work(size_t(cPointN) + 1);
    for (size_t i = 0; i < work.size(); ++i)
        work[i] = accel.at(i);
    AnimFigure::BoatMotion(work, cDispTime, cBoatVel, cBoatPos);
}

void cData04play::FillAnimArr()
{
    if (!isTypical())
        return;
    cFigs.clear();
    // No frame stands on the picture at the new scale yet, so the first move
    // erases nothing (a frame of the old scale would cut into the panels drawn before).
    cPts.clear();
    CreateBoatPosArr();
    const std::vector<double>& seat = curveOf(cArgCols, 1);
    const std::vector<double>& shoulder = curveOf(cArgCols, 2);
    const std::vector<double>& angleH = curveOf(cArgCols, 3);
    const std::vector<double>& angleV = curveOf(cArgCols, 4);
    const AnimFigure::Body body =
        AnimFigure::Lengths(cCrew, cBoat, gSess.Sess, leverOf(cArgChans, 3), leverOf(cArgChans, 4));
    const AnimFigure::Scale scale{cXScale, cYScale, cX0, cY0};
    const AnimFigure::Stroke k = AnimFigure::Constants(body, scale, mProcFuncs::ArrayMinMax(seat, QStringLiteral("MAX")),
                                                       mProcFuncs::ArrayMinMax(shoulder, QStringLiteral("MAX")));
    cHeadR = k.HeadR;
    std::vector<std::vector<QPoint>> figs(size_t(cPointN) + 1, std::vector<QPoint>(21));
    for (size_t i = 0; i < figs.size(); ++i) {
        const AnimFigure::Points p = AnimFigure::Frame(body, k, scale, seat.at(i), shoulder.at(i), angleH.at(i),
                                                       angleV.at(i), cBoatPos.at(i));
        std::copy(p.begin(), p.end(), figs[i].begin());
    }
    cFigs = std::move(figs);
}

void cData04play::CalcAnim(double Frac)
{
    if (cFigs.empty())
        return;
    const double c = NumText::RoundHalfEven(cPointN * Frac);
    if (!(c >= 0 && c <= cPointN))
        return;
    const std::vector<QPoint>& frame = cFigs[size_t(c)];
    if (cPts.size() < 10)
        cPts.resize(10);
    std::copy(frame.begin(), frame.begin() + 10, cPts.begin());
}

void cData04play::DrawAnim(uint32_t color)
{
    if (!Parent || cFigs.empty() || cPts.size() < 10)
        return;
    Parent->ForeColor = color;
    Parent->Polyline(std::vector<QPoint>(cPts.begin(), cPts.begin() + 9));
    Parent->Polyline(AnimFigure::Ring(cPts[7], cMarkR));
    Parent->Polyline(AnimFigure::Ring(cPts[9], cHeadR));
}

double cData04play::Arower()
{
    std::array<double, 5> A{}, B{};
    for (int j = 0; j < 5; ++j) {
        A[size_t(j)] = a(j);
        B[size_t(j)] = b(j);
    }
    double crew = 0;
    for (const CrewRec& r : gSess.Crew)
        crew += r.Weight;
    const BoatRec& boat = gSess.Boat.at(1);
    const auto acc =
        AnimFigure::RowerAcceleration(A, B, crew, gSess.Sess.BoatMass, boat.OarInboard, boat.OarLength);
    if (!acc)
        throw std::domain_error("the crew weighs nothing");
    return *acc;
}
