/*
 * Fills, scrolls and draws one data player panel. InitViewID binds a View4 row and must come
 * first: it sizes the point arrays, finds each argument's channel (and, for typical data, its
 * curve column) and the seat's crew and boat rows. SetScales then works out the box from Parent's
 * size and fills cVals, cBasePts and cPts once. Each later DrawDataArr erases the old curve and
 * label, shifts the window (CalcPrim) or rotates the stroke (CalcNorm), and redraws. Every value
 * goes through DoOper, which applies the row's Oper to the operand samples that readSample or
 * readPoint left in cOpA and cOpB.
 */
#include "playback/cData04play.h"

#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mProcFuncs.h"
#include "platform/NumText.h"
#include "platform/PictureBox.h"
#include "platform/VbColor.h"

#include <cmath>
#include <stdexcept>

namespace {

int roundInt(double v) { return NumText::ToInt32(v); }

} // namespace

int cData04play::ColorIndex(int32_t Color)
{
    // The remainder takes the dividend's sign: 0 is the background, 9 is 1 again.
    const int k = int((int64_t(Color) - 1) % 8) + 1;
    // Negative numbers fall to 0 as well: -5 gives -6 % 8 = -6, so k is -5; 16 gives 15 % 8 + 1 =
    // 8. Widening to 64 bits keeps Color - 1 from overflowing at the smallest int32_t.
    return k < 0 ? 0 : k;
}

// ---------------------------------------------------------------------------
// Binding and scaling

void cData04play::InitViewID(int16_t LPlayMode, int32_t VidN, const QString& LCurTestID, double VidFrames)
{
    (void)VidFrames;
    // Cleared first so that a row that throws or returns early below leaves a panel that neither
    // fills nor draws.
    cHasArgs = false;
    mFilled = false;
    cPlayMode = LPlayMode;
    // cView is a copy of the row, so replacing its Color below leaves the session's row as it is.
    cView = gSess.View4.at(std::size_t(VidN));
    cView.Color = gRGBArr[std::size_t(ColorIndex(cView.Color))];

    // The time step is the data's own, never the link's: primary data take
    // it from their time row as each interval is read.
    if (cPlayMode == 1 || cPlayMode == 2 || cPlayMode == kPrimary) {
        cDispTime = 0;
        // 2 * 50 makes the last index 100, so the window holds 101 points with the play row at
        // index 50.
        cPointN = 2 * kHalfWindow;
    } else if (isTypical()) {
        cCurTestN = mGlobData::FindSample(gSess, LCurTestID, QStringLiteral("TestID"));
        // A sample that is not there leaves the panel unbound: it never draws.
        if (cCurTestN < 0)
            return;
        const SampleRec& d = gSess.Desc.at(std::size_t(cCurTestN));
        cPointN = std::max<int32_t>(d.DataCount, 0);
        // Example: Rate 30 and Data Count 50 give 60 / 30 = 2 seconds for the stroke and 0.04 per
        // point.
        cDispTime = mGlobFunc::SafeDiv(mGlobFunc::SafeDiv(60, d.Rate), cPointN);
    }
    // Indices run from 0 to cPointN, so each array has one element more than cPointN.
    cVals.assign(std::size_t(cPointN + 1), 0.0);
    cBasePts.assign(std::size_t(cPointN + 1), QPoint());
    cPts.assign(std::size_t(cPointN + 1), QPoint());

    cArgs.clear();
    cHasArgs = mProcFuncs::SplitToStrings(cView.Arguments, cArgs);
    // A row without arguments cannot be played.
    if (!cHasArgs)
        throw std::invalid_argument("no arguments");
    // cNArgs is the last index, not a count: entry 0 belongs to the figure and the operands are 1
    // to cNArgs.
    cNArgs = int16_t(cArgs.size() - 1);
    cArgChans.assign(std::size_t(cNArgs + 1), -1);
    for (int i = 0; i <= cNArgs; ++i)
        cArgChans[std::size_t(i)] = mGlobData::FindChannel(gSess.Calibr, cArgs[i]);
    cOpA.assign(std::size_t(cNArgs + 1), 0.0);
    cOpB.assign(std::size_t(cNArgs + 1), 0.0);
    if (isTypical()) {
        cArgCols.assign(std::size_t(cNArgs + 1), -1);
        for (int i = 0; i <= cNArgs; ++i)
            cArgCols[std::size_t(i)] = mGlobData::FindColumn(gSess.DataCols, LCurTestID, cArgs[i]);
    }

    // The last crew and boat rows of the row's seat.
    cCrew = CrewRec{};
    cBoat = BoatRec{};
    // Row 0 of both tables is skipped; when several rows share the seat, the last one wins.
    for (std::size_t r = 1; r < gSess.Boat.size(); ++r)
        if (gSess.Boat[r].Seat == cView.Seat)
            cBoat = gSess.Boat[r];
    for (std::size_t r = 1; r < gSess.Crew.size(); ++r)
        if (gSess.Crew[r].Seat == cView.Seat)
            cCrew = gSess.Crew[r];
}

void cData04play::SetScales()
{
    const double w = Parent->ScaleWidth(), h = Parent->ScaleHeight();
    // X1, X2, Y1 and Y2 are percentages of Parent's scale size: width 800 with X1 10 and X2 60
    // gives label x 80, right 480 and box left 120, so a middle cursor stands at 300.
    mTextX = w * cView.X1 / 100;
    cRight = w * cView.X2 / 100;
    // The box starts a tenth of the way in, leaving room for the label.
    cLeft = mTextX + (cRight - mTextX) * 0.1;
    if (cPlayMode == kPrimary || cPlayMode == kTypical)
        cCursorX = cLeft + (cRight - cLeft) / 2;
    else if (cPlayMode == kComplex)
        cCursorX = cLeft + mGlobFunc::SafeDiv(cPointN / 2, cPointN) * (cRight - cLeft);
    cTop = h * cView.Y1 / 100;
    cBottom = h * cView.Y2 / 100;
    // Each panel's label drops 15 pixels per Offset below the box top, so panels sharing a box can
    // stack their labels.
    mTextY = 15.0 * cView.Offset + cTop;

    // Graph rows with Mode 0 spread the points evenly across the box; other modes and the figure
    // map MinXPar to MaxXPar instead.
    if (cView.Mode != 0 || isFigure())
        cXScale = mGlobFunc::SafeDiv(cRight - cLeft, double(cView.MaxXPar) - cView.MinXPar);
    else
        cXScale = mGlobFunc::SafeDiv(cRight - cLeft, cPointN);
    cYScale = mGlobFunc::SafeDiv(cBottom - cTop, double(cView.MaxYPar) - cView.MinYPar);
    cX0 = cLeft - cView.MinXPar * cXScale;
    // y grows downwards: with MinYPar -10, MaxYPar 10 and a 200-pixel box the scale is 10, and
    // value 0 lies 100 pixels above cBottom.
    cY0 = cBottom + cView.MinYPar * cYScale;
    cMarkR = h / 200;

    // Cleared before filling, so a fill that throws leaves the panel unfilled and DrawDataArr
    // skips it.
    mFilled = false;
    // A panel whose sample was not found has nothing to fill.
    if (!cHasArgs)
        return;
    if (isFigure())
        FillAnimArr();
    else
        FillArr();
    mFilled = true;
    DrawScales();
}

int cData04play::pixelY(double v) const { return roundInt(cBottom - (v - cView.MinYPar) * cYScale); }

double cData04play::curveMean() const
{
    double sum = 0;
    for (double v : cVals)
        sum += v;
    return sum / double(cVals.size());
}

void cData04play::toArc(int j)
{
    const ChannelRec& c = gSess.Calibr.at(std::size_t(cArgChans[std::size_t(j)]));
    if (c.Mode == 1) {
        cOpA[std::size_t(j)] *= c.Lever * kDegToRad;
        cOpB[std::size_t(j)] *= c.Lever * kDegToRad;
    }
}

bool cData04play::readSample(int j, int s)
{
    const int chan = cArgChans[std::size_t(j)];
    // s + 1 is read too, so s must lie strictly inside gData's sample range; outside it, cOpA and
    // cOpB keep the values read last.
    if (!(s > 0 && s < gData.LastSample()))
        return false;
    if (chan > gData.LastRow())
        throw std::out_of_range("channel beyond the sample matrix");
    cOpA[std::size_t(j)] = gData(chan, s);
    cOpB[std::size_t(j)] = gData(chan, s + 1);
    cDispTime = gData(0, s + 1) - gData(0, s);
    toArc(j);
    return true;
}

void cData04play::readPoint(int j, int i)
{
    const std::vector<double>& v = gSess.DataCols.at(std::size_t(cArgCols.at(std::size_t(j)))).Values;
    // Point 0's previous point is cPointN, closing the cycle.
    cOpA[std::size_t(j)] = v.at(std::size_t(i == 0 ? cPointN : i - 1));
    cOpB[std::size_t(j)] = v.at(std::size_t(i));
    toArc(j);
}

void cData04play::FillArr()
{
    double sum = 0;
    for (int i = 0; i <= cPointN; ++i) {
        // Each point is drawn at the middle of its slot: with left 120 and scale 3.6, point 0
        // lands at 121.8, rounded to 122.
        const int x = roundInt((i + 0.5) * cXScale + cLeft);
        cBasePts[std::size_t(i)].setX(x);
        cPts[std::size_t(i)].setX(x);
        for (int j = 1; j <= cNArgs; ++j) {
            // Arguments without a channel, and channel 0, are skipped in both modes, so their
            // operands keep whatever was read last.
            if (cArgChans[std::size_t(j)] <= 0)
                continue;
            if (cPlayMode == kPrimary)
                readSample(j, mProcFuncs::gPlayRow + i - kHalfWindow);
            else if (isTypical())
                readPoint(j, i);
        }
        cVals[std::size_t(i)] = DoOper();
        sum += cVals[std::size_t(i)];
    }
    const double mean = sum / (cPointN + 1);
    for (int i = 0; i <= cPointN; ++i) {
        // "Aver Mode" 1 draws the curve about its mean, while cVals keeps the raw values.
        const double v = cView.AverMode == 1 ? cVals[std::size_t(i)] - mean : cVals[std::size_t(i)];
        const int y = pixelY(v);
        cBasePts[std::size_t(i)].setY(y);
        cPts[std::size_t(i)].setY(y);
    }
}

void cData04play::DrawScales(double unused)
{
    (void)unused;
    Parent->ForeColor = RGB(127, 127, 127);
    Parent->Line(cLeft, cY0, cRight, cY0);
    Parent->Line(cCursorX, cTop, cCursorX, cBottom);
}

// ---------------------------------------------------------------------------
// Drawing and moving

void cData04play::DrawData(bool IsDraw, double Frac)
{
    (void)IsDraw;
    if (!cHasArgs)
        return;
    // Modes 2 and 4 only note the play row; modes other than these and 16 and 32 do nothing here.
    if (cPlayMode == 2 || cPlayMode == kPrimary)
        mLastPlayRow = mProcFuncs::gPlayRow;
    else if (isTypical())
        DrawDataArr(Frac);
}

void cData04play::drawShape(uint32_t color)
{
    Parent->ForeColor = color;
    if (isFigure()) {
        DrawAnim(color);
    } else if (cPointN > 0) {
        // Point cPointN is point 0 again: one stroke is points 0 to cPointN - 1.
        Parent->Polyline(std::vector<QPoint>(cPts.begin(), cPts.begin() + cPointN));
    }
}

void cData04play::DrawDataArr(double Shift)
{
    // A panel that could not be filled, or a figure outside typical data, has nothing to show.
    if (!mFilled || (isFigure() && !isTypical()))
        return;
    // The old curve or figure is overdrawn from cPts as last drawn, so this must come before the
    // Calc step changes cPts.
    drawShape(Parent->BackColor);
    eraseLabel();

    if (cPlayMode == kPrimary)
        CalcPrim(Shift);
    else if (isTypical())
        isFigure() ? CalcAnim(Shift) : CalcNorm(Shift);

    // Redrawn because erasing the old curve in the background colour may have cut through the grey
    // lines.
    DrawScales();
    drawShape(uint32_t(cView.Color));
    // cLabel keeps the text so that eraseLabel can size its box on the next move.
    cLabel = cView.ID + QStringLiteral(" = ") + mGlobFunc::FormatDigits(mCurVal, 3);
    Parent->TextOut(roundInt(mTextX), roundInt(mTextY), cLabel);
}

void cData04play::eraseLabel()
{
    if (cLabel.isEmpty())
        return;
    // Text overdrawn in the background colour would leave its smoothed edges
    // behind: the label's cell is painted over instead.
    const int x = roundInt(mTextX), y = roundInt(mTextY);
    const double w = Parent->TextWidth(cLabel), h = Parent->TextHeight(cLabel);
    // The filled box reaches one pixel past the text on the left and on the right.
    Parent->Line(x - 1, y, x + w + 1, y + h, Parent->BackColor, PictureBox::BoxFilled);
}

bool cData04play::recompute(int k, int s)
{
    if (!(s > 0 && s < gData.LastSample()))
        return false;
    for (int j = 1; j <= cNArgs; ++j)
        if (cArgChans[std::size_t(j)] > 0)
            readSample(j, s);
    cVals[std::size_t(k)] = DoOper();
    cPts[std::size_t(k)].setY(pixelY(cVals[std::size_t(k)]));
    return true;
}

void cData04play::CalcPrim(double Shift)
{
    if (Shift == 0)
        return;
    const int sh = roundInt(Shift);
    const int row = mProcFuncs::gPlayRow;
    int k = 0;
    // Slot k of the window holds sample row - 50 + k.
    if (sh > 0 && sh <= cPointN) {
        // Example: sh 3 with row 500 copies slots 3 to 100 into 0 to 97, then recomputes slots 97
        // to 100 from samples 547 to 550, so slot 97 is both copied and recomputed.
        for (k = 0; k + sh <= cPointN; ++k) {
            cVals[std::size_t(k)] = cVals[std::size_t(k + sh)];
            cPts[std::size_t(k)].setY(cPts[std::size_t(k + sh)].y());
        }
        k = cPointN - sh;
        for (int s = row + kHalfWindow - sh; s <= row + kHalfWindow; ++s, ++k)
            recompute(k, s);
    } else if (sh < 0 && sh >= -cPointN) {
        // Going back copies from the top down, so no slot is read after it has been overwritten;
        // sh -2 then recomputes slots 0 to 2 from samples row - 50 to row - 48.
        for (k = cPointN; k + sh >= 0; --k) {
            cVals[std::size_t(k)] = cVals[std::size_t(k + sh)];
            cPts[std::size_t(k)].setY(cPts[std::size_t(k + sh)].y());
        }
        k = 0;
        for (int s = row - kHalfWindow; s <= row - kHalfWindow - sh; ++s, ++k)
            recompute(k, s);
    } else {
        // A jump of more than the window in either direction, or a shift that rounds to 0, refills
        // every slot from the samples around the new row.
        k = 0;
        for (int s = row - kHalfWindow; s <= row + kHalfWindow && k <= cPointN; ++s, ++k)
            recompute(k, s);
    }
    // With "Aver Mode" 1 the window shows its values less their mean, as it was filled.
    if (cView.AverMode == 1) {
        const double mean = curveMean();
        for (int i = 0; i <= cPointN; ++i)
            cPts[std::size_t(i)].setY(pixelY(cVals[std::size_t(i)] - mean));
    }
    // The label shows slot 50, the play row, as its raw value even when the curve is drawn about
    // its mean.
    if (cPointN >= kHalfWindow)
        mCurVal = cVals[std::size_t(kHalfWindow)];
}

void cData04play::CalcNorm(double Frac)
{
    if (cPointN < 1)
        return;
    // The point at Frac is brought under the cursor in the middle.
    double a = Frac - 0.5;
    // The half-cycle offset puts the point at Frac under the middle cursor: Frac 0.75 gives a
    // 0.25, and Frac 0.25 gives 0.75.
    if (a < 0)
        a += 1;
    const double pos = (cPointN - 1) * a;
    // With cPointN 50 and Frac 0.75, pos is 12.25, so g is 12 and the curve moves a further
    // quarter of a point's width to the left.
    const int g = roundInt(pos);
    // The curve stands g whole points on; the part of a point left over moves
    // it on to the left as well, so it scrolls steadily as the play time grows
    // (moved right, it would step back between two whole points).
    const double e = (pos - g) * cXScale;
    // Points 1 to cPointN make the cycle (point 0 is point cPointN again).
    const auto wrap = [this](int k) { return ((k - 1) % cPointN + cPointN) % cPointN + 1; };
    // wrap maps any index into 1 to cPointN (wrap(0) is cPointN, wrap(cPointN + 1) is 1), so drawn
    // slot i keeps its own filled x but takes the filled y of point g + 1 + i around the cycle.
    int k = wrap(g + 1);
    for (int i = 0; i <= cPointN; ++i) {
        cPts[std::size_t(i)] = QPoint(roundInt(cBasePts[std::size_t(i)].x() - e), cBasePts[std::size_t(k)].y());
        k = wrap(k + 1);
    }
    // The cursor value is interpolated between whole points: cPointN 50 and Frac 0.75 give at
    // 36.75, three quarters of the way from point 36 to 37; Frac 0 turns r 0 into cPointN, whose
    // next point is 1.
    const double at = (cPointN - 1) * Frac;
    int r = int(std::floor(at));
    const double w = at - r;
    r = wrap(r == 0 ? cPointN : r);
    const double p = cVals[std::size_t(r)];
    mCurVal = p + (cVals[std::size_t(wrap(r + 1))] - p) * w;
}

// ---------------------------------------------------------------------------
// Operations

double cData04play::a(int j) const { return cOpA.at(std::size_t(j)); }
double cData04play::b(int j) const { return cOpB.at(std::size_t(j)); }

double cData04play::DoOper()
{
    // Each case reads only the operands it names; an operand index past cNArgs throws from a() or
    // b() unless the operation catches it.
    switch (cView.Oper) {
    case 0: return DoNothig();
    case 1: return Add();
    case 2: return Substract();
    case 3: return Multiplay();
    case 4: return Average();
    case 6: return Different();
    case 7: return SegSpeed();
    case 8: return Power();
    case 9: return Arower();
    default: return 0; // 5 (no integral here), negative codes and the figure
    }
}

// The mean of operand 1's two samples.
double cData04play::DoNothig() { return (a(1) + b(1)) / 2; }

// Sums the means of operands 1 to cNArgs; a row with no operands gives 0.
double cData04play::Add()
{
    double s = 0;
    for (int j = 1; j <= cNArgs; ++j)
        s += (a(j) + b(j)) / 2;
    return s;
}

double cData04play::Substract() { return (a(1) + b(1)) / 2 - (a(2) + b(2)) / 2; }

double cData04play::Multiplay() { return (a(1) + b(1)) * (a(2) + b(2)) / 2; }

double cData04play::Average()
{
    // The mean of the four samples of operands 1 and 2; a row with fewer than two operands gives 0
    // instead of throwing.
    try {
        return (a(1) + b(1) + a(2) + b(2)) / 4;
    } catch (const std::out_of_range&) {
        return 0;
    }
}

double cData04play::Integral() { return 0; }

// Slope of operand 1 over one step: samples 2 and 5 with cDispTime 0.04 give 75 per second.
double cData04play::Different() { return mGlobFunc::SafeDiv(b(1) - a(1), cDispTime); }

double cData04play::Dif01() { return 0; }

double cData04play::SegSpeed()
{
    try {
        // The change over one step of operand 1 less operand 2; fewer than two operands give 0.
        return mGlobFunc::SafeDiv((b(1) - b(2)) - (a(1) - a(2)), cDispTime);
    } catch (const std::out_of_range&) {
        return 0;
    }
}

// Multiplies SegSpeed by the sum of the means of operands 3 and 4; a missing operand 3 or 4
// throws, as it is not caught here.
double cData04play::Power() { return SegSpeed() * (a(3) + b(3) + a(4) + b(4)) / 2; }

// Operand 0's mean is taken as an angle in radians, and its cosine scales operand 1's mean.
double cData04play::NormCos() { return std::cos((a(0) + b(0)) / 2) * (a(1) + b(1)) / 2; }

void cData04play::GetIntegral(const std::vector<double>& SourceA, std::vector<double>& IntegrA, double Dt)
{
    const int n = int(SourceA.size()) - 1;
    IntegrA.assign(SourceA.size(), 0.0);
    // n is the last index, so fewer than two samples give all zeros.
    if (n < 1)
        return;
    std::vector<double> m(SourceA.size());
    // Midpoint 0 pairs the first sample with the last, treating the series as one cycle.
    m[0] = (SourceA[0] + SourceA[std::size_t(n)]) / 2;
    double sum = m[0];
    for (int i = 1; i <= n; ++i) {
        m[std::size_t(i)] = (SourceA[std::size_t(i)] + SourceA[std::size_t(i - 1)]) / 2;
        sum += m[std::size_t(i)];
    }
    const double mean = sum / n;
    double s = 0, sum2 = 0;
    // The running sum of the midpoints less their mean, times Dt, is the integral; its mean is
    // then taken out so that the result sits about 0.
    for (int j = 0; j <= n; ++j) {
        s += (m[std::size_t(j)] - mean) * Dt;
        IntegrA[std::size_t(j)] = s;
        sum2 += s;
    }
    const double mean2 = sum2 / n;
    for (double& v : IntegrA)
        v -= mean2;
}
