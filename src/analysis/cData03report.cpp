/*
 * Builds and draws one derived curve of a report view. InitViewID binds a ViewRec from
 * gSess.View3, resolves its argument IDs to channel rows, and fills xs and ys. The values come
 * either from the primary sample gData over a sample range, or from the typical stroke in
 * mProcess::gCycSum2. Each point loads the operands at the start (A) and end (B) of one interval
 * and passes them to DoOper, which chooses the operation by mView.Oper; the rate-based operations
 * share the time step cDispTime. SetScales must follow initialisation to turn xs and ys into pixel
 * Points on Parent, which DrawDot and DrawNorm then paint, and GetFuncs reports minima, maxima and
 * spans of the same arrays.
 */
#include "analysis/cData03report.h"

#include "analysis/mProcess.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mProcFuncs.h"
#include "platform/NumText.h"
#include "platform/PictureBox.h"
#include "platform/VbColor.h"

#include <algorithm>
#include <limits>

using mGlobFunc::SafeDiv;

namespace {

constexpr uint32_t kAxisGrey = RGB(127, 127, 127);

// A value of a matrix, 0 outside it.
double cell(const SampleMatrix& m, int row, int col)
{
    // Rows and columns outside the matrix, including -1 for an unresolved channel, read as 0.
    if (row < 0 || col < 0 || row > m.LastRow() || col > m.LastSample())
        return 0.0;
    return m(row, col);
}

} // namespace

int cData03report::ColorIndex(int32_t Color)
{
    if (Color == 0)
        return 0;
    // Widening to 64 bits keeps Color - 1 from overflowing; 9 gives 1, and -1 gives (-2 % 8 + 8) +
    // 1 = 7.
    int64_t r = (int64_t(Color) - 1) % 8;
    if (r < 0)
        r += 8;
    return int(r) + 1;
}

double cData03report::angularFactor(int chan) const
{
    if (chan >= 0 && chan < int(gSess.Calibr.size())) {
        const ChannelRec& ch = gSess.Calibr[std::size_t(chan)];
        // Mode 1 channels are scaled by their lever times kDegToRad; any other mode, or a row
        // outside the table, passes unchanged.
        if (ch.Mode == 1)
            return ch.Lever * kDegToRad;
    }
    return 1.0;
}

// ---------------------------------------------------------------------------
// Binding and the curve

void cData03report::InitViewID(int16_t LVidN, int16_t LMode, int32_t LFirst, int32_t LLast, double LRate)
{
    // Cleared first, so a failed split leaves the view uninitialised and the draw calls return
    // without drawing.
    Initialised = false;
    mView = LVidN >= 0 && LVidN < int(gSess.View3.size()) ? gSess.View3[std::size_t(LVidN)] : ViewRec{};
    mColour = uint32_t(gRGBArr[std::size_t(ColorIndex(mView.Color))]);

    if (!mProcFuncs::SplitToStrings(mView.Arguments, mIDs))
        return;
    // Entry 0 of the IDs gives the x row used in view mode 1; entries 1 to mCount are the
    // operands.
    mCount = int(mIDs.size()) - 1;
    mChans.assign(std::size_t(mCount) + 1, -1);
    for (int k = 0; k <= mCount; ++k)
        mChans[std::size_t(k)] = mGlobData::FindChannel(gSess.Calibr, mIDs[k]);
    // Power reads four operands whatever the row names.
    A.assign(std::size_t(std::max(mCount, 4)) + 1, 0.0);
    B = A;
    cMode = LMode;

    // The time step is the sample's own, never the link's or another
    // window's: primary data step by their time row, a typical stroke by its rate.
    if (LMode == kPrimary) {
        cDispTime = 0;
        // n intervals give n points in FillPrimArr; a reversed range gives none.
        n = LLast - LFirst;
        first = LFirst;
        last = LLast;
        FillPrimArr();
    } else if (LMode == kTypical) {
        // One typical cycle of 60 / LRate seconds split into kLastPoint intervals; rate 30 gives a
        // 2 s cycle.
        cDispTime = SafeDiv(SafeDiv(60, LRate), kLastPoint);
        n = kLastPoint;
        FillNormArr();
    }
    Initialised = true;
}

void cData03report::FillPrimArr()
{
    const int points = std::max(n, 0);
    xs.assign(std::size_t(points), 0.0);
    ys.assign(std::size_t(points), 0.0);
    const int lastSample = gData.LastSample();
    const int xChan = mChans.empty() ? -1 : mChans[0];
    for (int i = 0; i < points; ++i) {
        const int j = first + i;
        // In mode 1 a point's x is the mean of the x row at the interval's two samples; other
        // modes leave x at 0.
        double x = 0;
        if (mView.Mode == 0)
            x = i + 0.5; // points counted from the range's first sample
        else if (mView.Mode == 1)
            x = (cell(gData, xChan, j) + cell(gData, xChan, j + 1)) / 2;
        // An interval that leaves the matrix keeps the operands' last values
        // and the last time step.
        if (j >= 0 && j < lastSample) {
            cDispTime = gData(0, j + 1) - gData(0, j);
            for (int k = 1; k <= mCount; ++k) {
                const int c = mChans[std::size_t(k)];
                // The time row 0 and rows outside gData are skipped, so those operands keep their
                // previous values.
                if (c <= 0 || c > gData.LastRow())
                    continue;
                const double f = angularFactor(c);
                A[std::size_t(k)] = gData(c, j) * f;
                B[std::size_t(k)] = gData(c, j + 1) * f;
            }
        }
        ys[std::size_t(i)] = DoOper();
        xs[std::size_t(i)] = x;
    }
}

void cData03report::FillNormArr()
{
    // The typical stroke holds points as rows and channels as columns, the transpose of gData's
    // layout.
    const SampleMatrix& m = mProcess::gCycSum2;
    // Point 50 closes the cycle and has no successor: its interval ends where it starts.
    const auto next = [&](int i) { return i + 1 <= m.LastRow() ? i + 1 : i; };
    // Points 0 to n, one more than FillPrimArr gives.
    xs.assign(std::size_t(n) + 1, 0.0);
    ys.assign(std::size_t(n) + 1, 0.0);
    const int xChan = mChans.empty() ? -1 : mChans[0];
    for (int i = 0; i <= n; ++i) {
        double x = 0;
        if (mView.Mode == 0)
            x = i + 0.5;
        else if (mView.Mode == 1)
            x = (cell(m, i, xChan) + cell(m, next(i), xChan)) / 2;
        for (int k = 1; k <= mCount; ++k) {
            const int c = mChans[std::size_t(k)];
            // Only rows below 1 are skipped here; a column beyond the matrix reads 0 through cell.
            if (c <= 0)
                continue;
            const double f = angularFactor(c);
            A[std::size_t(k)] = cell(m, i, c) * f;
            B[std::size_t(k)] = cell(m, next(i), c) * f;
        }
        ys[std::size_t(i)] = DoOper();
        xs[std::size_t(i)] = x;
    }
}

// ---------------------------------------------------------------------------
// Operations

double cData03report::DoOper() const
{
    switch (mView.Oper) {
    case 0: return DoNothig();
    case 1: return Add();
    case 2: return Substract();
    case 3: return Multiplay();
    case 4: return Average();
    case 6: return Different();
    case 7: return SegSpeed();
    case 8: return Power();
    default: return 0; // 5 (the integral) and the others
    }
}

double cData03report::DoNothig() const { return mid(1); }

double cData03report::Add() const
{
    double s = 0;
    for (int k = 1; k <= mCount; ++k)
        s += mid(k);
    return s;
}

double cData03report::Substract() const { return mid(1) - mid(2); }

// Half, not a quarter, of the product of the interval sums: stored display
// ranges are set for this scale.
double cData03report::Multiplay() const { return (a(1) + b(1)) * (a(2) + b(2)) / 2; }

double cData03report::Average() const { return (a(1) + b(1) + a(2) + b(2)) / 4; }

double cData03report::Integral() const { return 0; }

double cData03report::Different() const { return SafeDiv(b(1) - a(1), cDispTime); }

// Rate of change of operand 1 minus operand 2: with operand 1 going from 5 to 7, operand 2 from 1
// to 2 and a step of 0.5, ((7 - 2) - (5 - 1)) / 0.5 = 2.
double cData03report::SegSpeed() const { return SafeDiv((b(1) - b(2)) - (a(1) - a(2)), cDispTime); }

// SegSpeed times the sum of operands 3 and 4, each averaged over the interval.
double cData03report::Power() const { return SegSpeed() * (a(3) + b(3) + a(4) + b(4)) / 2; }

// ---------------------------------------------------------------------------
// Scales and drawing

void cData03report::SetScales()
{
    if (!Parent)
        return;
    const double w = Parent->ScaleWidth(), h = Parent->ScaleHeight();
    // The view's X1, X2, Y1 and Y2 are percentages of Parent's scale width and height.
    MinX = float(mView.X1 * w / 100);
    MaxX = float(mView.X2 * w / 100);
    MinY = float(mView.Y1 * h / 100);
    MaxY = float(mView.Y2 * h / 100);
    TextX = MinX + (MaxX - MinX) / 2;
    TextY = MinY + (MaxY - MinY) / 2;
    if (mView.Mode == 0)
        xScale = float(SafeDiv(MaxX - MinX, n));
    else if (mView.Mode == 1)
        xScale = float(SafeDiv(MaxX - MinX, double(mView.MaxXPar) - mView.MinXPar));
    yScale = float(SafeDiv(MaxY - MinY, double(mView.MaxYPar) - mView.MinYPar));
    // yOff puts MinYPar at MaxY, so larger values rise: with Y parameters 0 to 10 and a box from
    // 100 to 300, yScale is 20, yOff 300, and value 5 lands at y 200.
    xOff = MinX - mView.MinXPar * xScale;
    yOff = yScale * mView.MinYPar + MaxY;

    Points.resize(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        // Whole pixels, halves to even; a value far off the surface stays far off.
        Points[i] = QPoint(NumText::ToInt32(std::clamp(double(xScale) * xs[i] + xOff, -1e6, 1e6)),
                           NumText::ToInt32(std::clamp(double(yOff) - double(yScale) * ys[i], -1e6, 1e6)));
    }
    DrawScales();
}

void cData03report::DrawScales()
{
    if (!Parent)
        return;
    Parent->ForeColor = kAxisGrey;
    // The axes cross where x and y are 0, which can lie outside the view's box.
    Parent->Line(MinX, yOff, MaxX, yOff);
    Parent->Line(xOff, MinY, xOff, MaxY);
}

void cData03report::DrawDot()
{
    if (!Initialised || !Parent)
        return;
    for (const QPoint& p : Points)
        Parent->PSet(p.x(), p.y(), mColour);
}

void cData03report::DrawNorm()
{
    if (!Initialised || !Parent || Points.empty())
        return;
    Parent->ForeColor = mColour;
    std::vector<QPoint> loop(Points);
    // Repeating the first point closes the outline of the cycle.
    loop.push_back(Points.front());
    Parent->Polyline(loop);
}

// ---------------------------------------------------------------------------
// Statistics

bool cData03report::GetFuncs(QStringList& LIDs, std::vector<double>& LVals) const
{
    QStringList funcs;
    // A view without a functions list gives false and leaves LIDs and LVals untouched.
    if (!mProcFuncs::SplitToStrings(mView.Functions, funcs))
        return false;
    LIDs.clear();
    LVals.assign(std::size_t(funcs.size()), 0.0);
    for (qsizetype i = 0; i < funcs.size(); ++i) {
        // Only the first four characters choose the statistic; an unknown name still gets an ID,
        // with value 0.
        const QString name = funcs[i].left(4);
        double v = 0;
        if (name == u"MinX")
            v = fMin(xs);
        else if (name == u"MaxX")
            v = fMax(xs);
        else if (name == u"DelX")
            v = fMax(xs) - fMin(xs);
        else if (name == u"MinY")
            v = fMin(ys);
        else if (name == u"MaxY")
            v = fMax(ys);
        else if (name == u"DelY")
            v = fMax(ys) - fMin(ys);
        LIDs << mView.ID + u' ' + name + u' ';
        LVals[std::size_t(i)] = v;
    }
    return true;
}

double cData03report::fMin(const std::vector<double>& LArr)
{
    // An empty array gives 0 rather than the starting infinity.
    if (LArr.empty())
        return 0;
    double m = std::numeric_limits<double>::infinity();
    for (double v : LArr)
        if (v < m)
            m = v;
    return m;
}

double cData03report::fMax(const std::vector<double>& LArr)
{
    if (LArr.empty())
        return 0;
    double m = -std::numeric_limits<double>::infinity();
    for (double v : LArr)
        if (v > m)
            m = v;
    return m;
}
