#include "live/cData01real.h"

#include "acquisition/mComFast.h"
#include "acquisition/mZQR.h"
#include "core/LogClock.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mProcFuncs.h"
#include "live/StrokeTally.h"
#include "platform/NumText.h"
#include "platform/PictureBox.h"
#include "platform/VbColor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Degrees to radians as the angular channels use it.
constexpr double kDegToRad = 0.017453292519943278;

// Extremes start from the 32-bit integer limits, not the double ones.
constexpr double kResetMin = 2147483647.0;
constexpr double kResetMax = -2147483647.0;

constexpr uint32_t kGrey = RGB(127, 127, 127);
constexpr uint32_t kBlack = RGB(0, 0, 0);
constexpr uint32_t kBlue = RGB(0, 0, 255);
constexpr uint32_t kGreen = RGB(0, 255, 0);
constexpr uint32_t kOrange = RGB(255, 127, 0);
constexpr uint32_t kRed = RGB(255, 0, 0);

bool InRing(int32_t k) { return k >= 0 && k <= cData01real::kRingLast; }

// A ring slot with no point at the present scales (none yet, or placed at another size).
constexpr QPoint kNoPoint{std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};

// A surface coordinate the drawing calls can take: finite and within 32 bits.
bool Fits(double v) { return std::isfinite(v) && std::fabs(v) <= 2147483647.0; }

// Rounds to a whole 32-bit number, halves to even; false when it does not fit.
bool RoundTo32(double v, int32_t& out)
{
    const double r = NumText::RoundHalfEven(v);
    if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0)
        return false;
    out = int32_t(r);
    return true;
}

int TextPos(double v) { return NumText::ToInt32(v); }

} // namespace

// ---------------------------------------------------------------- binding

void cData01real::InitViewID(int16_t VidN, int16_t LPlayMode)
{
    cViewN = VidN;
    cPlayMode = LPlayMode;
    Taken = {};
    if (const ViewRec* row = Taken.View1(VidN))
        cView = *row;

    // Colour numbers 1 to 8 pick the colour table's curve colours, 9 on wrap round, 0 the background.
    const int64_t idx = (int64_t(cView.Color) - 1) % 8 + 1;
    if (idx >= 0 && idx < int64_t(gRGBArr.size()))
        cView.Color = int32_t(Taken.Value(gRGBArr[std::size_t(idx)]));

    cVals.fill(0);

    cHasArgs = mProcFuncs::SplitToStrings(cView.Arguments, cArgs);
    if (cHasArgs) {
        cNArgs = int16_t(std::min<qsizetype>(cArgs.size() - 1, std::numeric_limits<int16_t>::max()));
        cArgChans.assign(std::size_t(cNArgs) + 1, -1);
        for (int i = 0; i <= cNArgs; ++i) {
            cArgChans[std::size_t(i)] = mGlobData::FindChannel(gSess.Calibr, cArgs[i]);
            Taken.Channel(cArgChans[std::size_t(i)]);
        }
    }

    cHasFuncs = mProcFuncs::SplitToStrings(cView.Functions, cFuncs);
    if (cHasFuncs)
        cNFuncs = int16_t(std::min<qsizetype>(cFuncs.size() - 1, std::numeric_limits<int16_t>::max()));
    mProcFuncs::SplitToDoubles(cView.Criteria, cCriteria);
    mProcFuncs::SplitToDoubles(cView.CritSTD, cCritSTD);

    if (cHasFuncs) {
        cFuncVals.assign(std::size_t(cNFuncs) + 1, 0.0);
        cIsModel = cFuncs[0] == QLatin1String("Mod");
        std::vector<double> d;
        mProcFuncs::SplitToDoubles(cView.DiamFontXY, d);
        // Each of the four takes its number only when the list has it.
        if (d.size() > 0) cDotR = NumText::ToInt16(d[0] / 2);
        if (d.size() > 1) cFontSize = NumText::ToInt16(d[1]);
        if (d.size() > 2) cModelX = NumText::ToInt16(d[2]);
        if (d.size() > 3) cModelY = NumText::ToInt16(d[3]);
    }

    if (cView.Oper >= 11 && cView.Oper <= 15) {
        if (const CrewRec* c = Taken.Crew(1))
            cCrew = *c;
        if (const BoatRec* b = Taken.Boat(1))
            cBoat = *b;
    }
}

bool cData01real::SameRows(const std::vector<std::unique_ptr<cData01real>>& a,
                           const std::vector<std::unique_ptr<cData01real>>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x->Taken == y->Taken; });
}

// ---------------------------------------------------------------- scales

void cData01real::SetScales()
{
    if (!Parent)
        return;
    const double sw = Parent->ScaleWidth(), sh = Parent->ScaleHeight();
    cLeft = sw * cView.X1 / 100;
    cRight = sw * cView.X2 / 100;
    cTop = sh * cView.Y1 / 100;
    cBottom = sh * cView.Y2 / 100;

    mTextX = cLeft + 50;
    // The line offset is a 16-bit product; one that overflows leaves the origin where it was.
    const int32_t offset = 12 * int32_t(cView.Offset);
    if (offset >= std::numeric_limits<int16_t>::min() && offset <= std::numeric_limits<int16_t>::max())
        mTextY = cTop + offset;

    cWidth = cRight - cLeft;
    // Equal limits give no scale: the previous one stays.
    if (cView.Mode == 0) {
        cXScale = cWidth / 255;
    } else if (cView.Mode == 1) {
        const double span = double(cView.MaxXPar - cView.MinXPar);
        if (span != 0)
            cXScale = cWidth / span;
    }
    const double ySpan = double(cView.MaxYPar - cView.MinYPar);
    if (ySpan != 0)
        cYScale = (cBottom - cTop) / ySpan;

    cX0 = cLeft - cView.MinXPar * cXScale;
    cY0 = cBottom + cView.MinYPar * cYScale;

    cMarkR = sh / 200;
    cHeadR = cCrew.Head / 4 * cXScale;
    // The points a curve placed so far belong to the old scales: it goes on
    // from its next point, with no segment from where it was at the old size.
    // (An animation row's figure points are not the curve's: they stay.)
    if (cView.Oper <= 10)
        cPts.fill(kNoPoint);

    DrawScales();
}

void cData01real::DrawScales()
{
    if (!gIsCurves || !Parent)
        return;
    if (cView.Oper >= 0 && cView.Oper <= 10) {
        Parent->ForeColor = kGrey;
        if (gIsGrid) {
            for (int k = 0; k <= 10; ++k) {
                const double y = cTop + k * (cBottom - cTop) / 10;
                if (Fits(cLeft) && Fits(cRight) && Fits(y))
                    Parent->Line(cLeft, y, cRight, y);
            }
        }
        if (Fits(cX0) && Fits(cTop) && Fits(cBottom))
            Parent->Line(cX0, cTop, cX0, cBottom);
        Parent->ForeColor = kBlack;
        if (Fits(cLeft) && Fits(cRight) && Fits(cY0))
            Parent->Line(cLeft, cY0, cRight, cY0);
    }
    SetFore(cView.Color);
    Parent->TextOut(TextPos(mTextX), TextPos(mTextY), cView.ID);
}

void cData01real::EraseTail(int16_t LastStrLen, int16_t PrevStrLen)
{
    if (!Parent)
        return;
    Parent->ForeColor = Parent->BackColor;
    for (int k = LastStrLen - 1; k <= PrevStrLen; ++k) {
        if (!InRing(k) || !InRing(k + 1))
            return;
        const QPoint a = cPts[std::size_t(k)], b = cPts[std::size_t(k + 1)];
        if (a != kNoPoint && b != kNoPoint)
            Parent->Line(a.x(), a.y(), b.x(), b.y());
    }
}

// ---------------------------------------------------------------- per sample

bool cData01real::ReadChannel(int16_t channel, double& value) const
{
    if (cPlayMode == 1 || cPlayMode == 2) {
        if (channel < 0 || channel > mComFast::kRawRowLast)
            return false;
        value = mZQR::ConvertChannel(channel, mComFast::gRawRow[std::size_t(channel)]);
        return true;
    }
    if (cPlayMode == 4 || cPlayMode == 8) {
        const int32_t row = mProcFuncs::gPlayRow;
        if (channel < 0 || channel > gData.LastRow() || row < 0 || row > gData.LastSample())
            return false;
        value = gData(channel, row);
        return true;
    }
    return false;
}

bool cData01real::IsAngular(int16_t channel) const
{
    return channel >= 0 && std::size_t(channel) < gSess.Calibr.size() && gSess.Calibr[std::size_t(channel)].Mode == 1;
}

double cData01real::Lever(int16_t channel) const
{
    return gSess.Calibr[std::size_t(channel)].Lever;
}

void cData01real::DrawData(int32_t lPrevP, int32_t lCurP, int32_t lNextP, bool IsStroke)
{
    if (!cHasArgs)
        return;

    // The sample's time: the unit's, or the sample matrix's time row.
    double t = 0;
    bool timed = false;
    if (cPlayMode == 1 || cPlayMode == 2) {
        cTime = t = mComFast::gRawRow[0];
        timed = true;
    } else if ((cPlayMode == 4 || cPlayMode == 8) && mProcFuncs::gPlayRow >= 0 &&
               mProcFuncs::gPlayRow <= gData.LastSample() && gData.LastRow() >= 0) {
        t = gData(0, mProcFuncs::gPlayRow);
        timed = true;
    }
    // Across a gap in the unit's clock longer than a stroke no stroke is seen
    // whole: the per-stroke values and the model's samples start afresh, and
    // the next stroke, as the graph's first, does not scale the axis.
    if (timed && mHasSampleT && IsClockGap(mSampleT, t)) {
        mFromStroke = false;
        ResetFuncs();
        cModelN = 0;
    }

    // 1. Samples since the stroke; a stroke rescales a time-based x axis to the
    // stroke just ended. The first stroke the graph sees ends none it saw
    // whole (it opened, or its source or channels changed, mid-stroke): a few
    // samples taken for a stroke would stretch the next one far past the box.
    cSampleN = cSampleN + 1;
    if ((IsStroke || mRestartX) && cView.Mode == 0) {
        if (mFromStroke)
            cXScale = mGlobFunc::SafeDiv(cWidth, cSampleN);
        cSampleN = 0;
        mFromStroke = true;
    }
    mRestartX = false;

    // 2. Argument 0, and the step from the sample before.
    const int16_t xChan = cArgChans.empty() ? int16_t(-1) : cArgChans[0];
    // What live reception or another window last wrote (gDTcur) is not this graph's step.
    if (timed && mHasSampleT && t > mSampleT)
        cStep = t - mSampleT;
    else if (cStep <= 0)
        cStep = gSess.Main.SamplePeriod > 0 ? double(gSess.Main.SamplePeriod) : gDT;
    if (timed) {
        mHasSampleT = true;
        mSampleT = t;
    }
    ReadChannel(xChan, cXVal);

    // 3. x of the current point: an angle becomes an arc length at the lever.
    if (cView.Mode == 0) {
        cX = cSampleN;
    } else if (cView.Mode == 1) {
        cX = cXVal;
        if (IsAngular(xChan))
            cX = cX * Lever(xChan) * kDegToRad;
        cX = cX - cView.MinXPar;
    }

    // 4. Operands; one that cannot be read keeps its last value.
    for (int i = 1; i <= cNArgs && i <= kValsLast; ++i) {
        const int16_t ch = cArgChans[std::size_t(i)];
        if (ch < 1)
            continue;
        double v = 0;
        if (!ReadChannel(ch, v))
            continue;
        if (IsAngular(ch))
            v = v * Lever(ch) * kDegToRad;
        cVals[std::size_t(i)] = v;
    }

    // 5. Result and extremes.
    DoOper();
    CheckFunc();

    // 6. Model buffers hold the first 256 samples of a stroke.
    if (cIsModel) {
        if (cModelN >= 0 && cModelN <= kRingLast) {
            cModelXBuf[std::size_t(cModelN)] = cXVal;
            cModelYBuf[std::size_t(cModelN)] = cVals[0];
        }
        if (cModelN < std::numeric_limits<int16_t>::max())
            ++cModelN;
    }

    // 7. Drawing.
    if (cPlayMode == 8) {
        DrawDots();
        return;
    }
    if (gIsCurves) {
        if (cView.Oper <= 10)
            DrawLine(lPrevP, lCurP, lNextP, true);
        else
            DrawAnimXY();
    }

    if (!(IsStroke && cHasFuncs))
        return;

    // 8. Per-stroke values, the model, and a fresh start for the extremes.
    if (gIsValue) {
        SetFuncs();
        if (Parent) {
            Parent->FillStyle = 0;
            int16_t unused = 0;
            CheckModel(unused);
            SetFore(cView.Color);
            for (int i = 0; i <= cNFuncs && i < int(cFuncVals.size()); ++i) {
                const double v = cFuncVals[std::size_t(i)];
                if (cFuncs[i] == QLatin1String("Catch") && -0.08 < v && v < 0)
                    Parent->ForeColor = kBlue;
                cText = cFuncs[i] + u'=' + mGlobFunc::FormatDigits(v, 4);
                Parent->TextOut(TextPos(mTextX), TextPos(mTextY + 60.0 * i), cText);
            }
        }
        ResetFuncs();
    }

    // 9. The model's buffers start again with the next stroke.
    cModelN = 0;
}

double cData01real::panelRate() const
{
    return Strokes ? Strokes->Rate : 0.0;
}

QVariant cData01real::GetStrokeStats()
{
    return {};
}

// ---------------------------------------------------------------- drawing

void cData01real::SetFore(int64_t colour)
{
    // A colour outside the 24-bit range is no drawing colour: the current one stays.
    if (Parent && colour >= 0 && colour <= 0xFFFFFF)
        Parent->ForeColor = uint32_t(colour);
}

void cData01real::DrawLine(int32_t lPrevP, int32_t lCurP, int32_t lNextP, bool IsDraw)
{
    Q_UNUSED(lNextP);
    if (!Parent || !InRing(lPrevP) || !InRing(lCurP))
        return;

    // A value outside the y range leaves the slot as it was.
    const double y = cVals[0];
    const float yf = float(y);
    if (cView.MinYPar <= yf && yf <= cView.MaxYPar) {
        int32_t px = 0, py = 0;
        if (!RoundTo32(cLeft + cX * cXScale, px) || !RoundTo32(cBottom - (y - cView.MinYPar) * cYScale, py))
            return;
        cPts[std::size_t(lCurP)] = QPoint(px, py);
    }

    SetFore(cView.Color);
    const QPoint a = cPts[std::size_t(lPrevP)], b = cPts[std::size_t(lCurP)];
    if (a == kNoPoint || b == kNoPoint)
        return;
    // A time axis that restarted at a stroke draws no segment back to the old end.
    if (cView.Mode == 0 && b.x() < a.x())
        return;
    if (!IsDraw)
        return;
    // A stroke longer than the one the time axis was scaled to (a pause) stops
    // at the box's right edge, where the stroke before ended, not across the
    // graph beside it.
    if (cView.Mode == 0 && b.x() > std::round(cRight))
        return;
    Parent->Line(a.x(), a.y(), b.x(), b.y());
    if (gIsInd)
        Parent->Circle(b.x(), b.y(), cMarkR);
}

void cData01real::DrawDots()
{
    if (!Parent)
        return;
    const double x = cLeft + cX * cXScale;
    const double y = cBottom - (cVals[0] - cView.MinYPar) * cYScale;
    if (!Fits(x) || !Fits(y) || cView.Color < 0 || cView.Color > 0xFFFFFF)
        return;
    Parent->PSet(x, y, cView.Color);
}

void cData01real::DrawAnimXY()
{
    if (!Parent)
        return;
    auto figure = [this](const std::array<QPoint, kRingLast + 1>& pts) {
        std::copy(pts.begin(), pts.begin() + 8, mPolyPts.begin());
        Parent->Polyline(mPolyPts);
        Parent->Circle(pts[9].x(), pts[9].y(), cHeadR);
        Parent->Circle(pts[6].x(), pts[6].y(), cMarkR);
        Parent->Circle(pts[8].x(), pts[8].y(), cMarkR);
        Parent->Circle(pts[7].x(), pts[7].y(), 2 * cMarkR);
    };
    Parent->ForeColor = Parent->BackColor;
    figure(cOldPts);
    SetFore(cView.Color);
    figure(cPts);
    std::copy(cPts.begin(), cPts.begin() + 16, cOldPts.begin());
}

// ---------------------------------------------------------------- operations

void cData01real::DoOper()
{
    switch (cView.Oper) {
    case 0:
    case 1: Add(); break;
    case 2: Substract(); break;
    case 3: Multiplay(); break;
    case 4: Average(); break;
    case 5: Integral(); break;
    case 6: Different(); break;
    case 7: SegSpeed(); break;
    case 8: Power(); break;
    default: break; // the result keeps its last value
    }
}

void cData01real::Add()
{
    cVals[0] = 0;
    for (int i = 1; i <= cNArgs && i <= kValsLast; ++i)
        cVals[0] = cVals[0] + cVals[std::size_t(i)];
}

void cData01real::Substract() { cVals[0] = cVals[1] - cVals[2]; }

void cData01real::Multiplay() { cVals[0] = cVals[1] * cVals[2]; }

void cData01real::Average() { cVals[0] = (cVals[1] + cVals[2]) / 2; }

void cData01real::Integral()
{
    const double x = cVals[1];
    const double a = mGlobFunc::SafeDiv(cPrev1 - cPrev2, cStep);
    const double b = mGlobFunc::SafeDiv(x - cPrev1, cStep);
    cVals[0] = mGlobFunc::SafeDiv(b - a, cStep);
    cPrev2 = cPrev1;
    cPrev1 = x;
}

void cData01real::Different()
{
    const double x = cVals[1];
    const double a = mGlobFunc::SafeDiv(cPrev1 - cPrev2, cStep);
    const double b = mGlobFunc::SafeDiv(x - cPrev1, cStep);
    cVals[0] = (b + a) / 2;
    cPrev2 = cPrev1;
    cPrev1 = x;
}

void cData01real::SegSpeed()
{
    const bool hasSecond = cNArgs >= 2 && cArgChans.size() > 2 && cArgChans[2] >= 1;
    const double d = hasSecond ? cVals[1] - cVals[2] : cVals[1];
    cVals[0] = mGlobFunc::SafeDiv(d - cPrev1, cTime - cPrevTime);
    cPrevTime = cTime;
    cPrev1 = d;
}

void cData01real::Power()
{
    SegSpeed();
    cVals[0] = (cVals[3] + cVals[4]) * cVals[0];
}

// ---------------------------------------------------------------- per-stroke functions

void cData01real::CheckFunc()
{
    if (!cHasFuncs)
        return;
    // A result that is not a number is taken as a new minimum.
    if (!(cVals[0] >= cMinY))
        cMinY = cVals[0];
    if (cVals[0] > cMaxY)
        cMaxY = cVals[0];
    if (cXVal < cMinX) {
        cMinX = cXVal;
        cTMinX = mSampleT;
    }
    if (cXVal > cMaxX)
        cMaxX = cXVal;
    if (cVals[1] < cMinA) {
        cMinA = cVals[1];
        cTMinA = mSampleT;
    }
    if (cVals[1] > cMaxA)
        cMaxA = cVals[1];
}

void cData01real::SetFuncs()
{
    if (!cHasFuncs)
        return;
    for (int i = 0; i <= cNFuncs && i < int(cFuncVals.size()); ++i) {
        const QString& f = cFuncs[i];
        double& v = cFuncVals[std::size_t(i)];
        if (f == QLatin1String("MinY")) v = cMinY;
        else if (f == QLatin1String("MaxY")) v = cMaxY;
        else if (f == QLatin1String("MinX")) v = cMinX;
        else if (f == QLatin1String("MaxX")) v = cMaxX;
        else if (f == QLatin1String("DelX")) v = cMaxX - cMinX;
        else if (f == QLatin1String("DelY")) v = cMaxY - cMinY;
        else if (f == QLatin1String("MinA")) v = cMinA;
        else if (f == QLatin1String("MaxA")) v = cMaxA;
        else if (f == QLatin1String("DelA")) v = cMaxA - cMinA;
        else if (f == QLatin1String("As")) v = cXVal;
        else if (f == QLatin1String("Catch")) v = cTMinA - cTMinX;
        // any other keyword keeps its value
    }
}

void cData01real::ResetFuncs()
{
    if (!cHasFuncs)
        return;
    cMinX = cMinY = cMinA = kResetMin;
    cMaxX = cMaxY = cMaxA = kResetMax;
}

// ---------------------------------------------------------------- model

cData01real::ModelEval cData01real::EvaluateModel() const
{
    ModelEval e;
    const int n = cModelN;
    // A stroke longer than the buffers lost its later samples: it is not evaluated.
    if (!cIsModel || n < 10 || n > kRingLast + 1 || cNFuncs < 1)
        return e;
    const auto& X = cModelXBuf;
    const auto& Y = cModelYBuf;
    e.n = n;

    double ymin = 100000, ymax = -100000;
    bool haveStart = false, haveEnd = false;
    for (int i = 2; i <= n - 3; ++i) {
        if (Y[i] < ymin) {
            ymin = Y[i];
            e.iMin = i;
        }
        if (Y[i] > ymax)
            ymax = Y[i];
        if (!haveStart && X[i - 2] > X[i] && X[i - 1] >= X[i] && X[i + 1] >= X[i] && X[i + 2] > X[i]) {
            e.iStart = i;
            haveStart = true;
        }
        if (haveStart && !haveEnd && X[i - 2] < X[i] && X[i - 1] <= X[i] && X[i + 1] <= X[i] && X[i + 2] < X[i]) {
            e.iEnd = i;
            haveEnd = true;
        }
    }
    e.Ymin = ymin;
    e.Ymax = ymax;
    e.RiseForm = cFuncs[1] == QLatin1String("As");

    if (!e.RiseForm) {
        // Drive form: where within the drive the result stays at or above 70 % of its peak.
        e.L = ymax * 0.7;
        e.N = e.iEnd - e.iStart;
        if (e.N < 1)
            return e;
        e.A = X[e.iEnd] - X[e.iStart];
        int j1 = -1;
        for (int j = e.iStart; j <= e.iEnd; ++j)
            if (Y[j] >= e.L) {
                j1 = j;
                break;
            }
        if (j1 < 0)
            return e;
        const double rise = Y[j1] - Y[j1 - 1];
        if (rise == 0)
            return e;
        const double f1 = (e.L - Y[j1 - 1]) / rise;
        e.T1 = ((j1 - 1) + f1 - e.iStart) / e.N;
        int j2 = -1;
        for (int j = j1; j <= e.iEnd; ++j)
            if (Y[j] < e.L) {
                j2 = j;
                break;
            }
        if (j2 < 0) {
            // Still at or above the level when the drive ends: nothing of the drive lies after it.
            e.T3 = 0;
        } else {
            const double f2 = (e.L - Y[j2 - 1]) / (Y[j2] - Y[j2 - 1]);
            e.T3 = (e.iEnd - ((j2 - 1) + f2)) / e.N;
        }
        e.T2 = 1 - e.T1 - e.T3;
    } else {
        // Rise form: how far the result climbs from its minimum within 7.5 % to 12.5 % of the cycle.
        const double cycle = mGlobFunc::SafeDiv(60, panelRate());
        const double k1d = NumText::RoundHalfEven(mGlobFunc::SafeDiv(0.075 * cycle, cStep));
        const double k2d = NumText::RoundHalfEven(mGlobFunc::SafeDiv(0.125 * cycle, cStep));
        if (!(std::fabs(k1d) <= 32767) || !(std::fabs(k2d) <= 32767))
            return e;
        e.Ypeak = ymin;
        // The search ends at the last sample of this stroke.
        for (int k = e.iMin + int(k1d); k <= e.iMin + int(k2d); ++k) {
            if (k < 0 || k >= n || !(Y[std::size_t(k)] > e.Ypeak))
                break;
            e.Ypeak = Y[std::size_t(k)];
        }
        e.DA = e.Ypeak - ymin;
    }
    e.Evaluated = true;

    uint32_t colour = kBlack;
    QString text;
    for (int i = 1; i <= cNFuncs; ++i) {
        if (std::size_t(i - 1) >= cCriteria.size() || std::size_t(i - 1) >= cCritSTD.size())
            break;
        const double c = cCriteria[std::size_t(i - 1)], s = cCritSTD[std::size_t(i - 1)];
        const QString& key = cFuncs[i];
        ModelEntry m;
        m.Keyword = key;
        double d = 0;
        bool scaled = true;
        if (key == QLatin1String("U1")) d = c - e.T1;
        else if (key == QLatin1String("U2")) d = e.T2 - c;
        else if (key == QLatin1String("D3")) d = c - e.T3;
        else if (key == QLatin1String("At")) d = e.A - c;
        else scaled = false;
        if (scaled) {
            if (s == 0)
                break; // no deviation to score against: the evaluation ends here
            m.Score = (d / s + 3) * 1.667;
        } else if (key == QLatin1String("St")) {
            m.Score = 0;
        } else if (key == QLatin1String("As")) {
            m.Score = 8 * e.DA - 3.25 * panelRate() + 76;
        } else {
            m.Score = -1;
        }
        if (key == QLatin1String("As"))
            m.AsText = QStringLiteral("F=") + NumText::Format(m.Score, QStringLiteral("0.0")) + QStringLiteral(", Min=")
                       + NumText::Format(e.Ymin, QStringLiteral("0.0")) + QStringLiteral(", Max=")
                       + NumText::Format(e.Ypeak, QStringLiteral("0.0")) + QStringLiteral(", DA=")
                       + NumText::Format(e.DA, QStringLiteral("0.0"));
        if (!e.RiseForm && m.Score != -1) {
            m.Score = std::clamp(m.Score, 1.0, 10.0);
            text = NumText::Format(m.Score, QStringLiteral("0"));
            colour = m.Score > 7.5 ? kGreen : m.Score > 4 ? kOrange : kRed;
        }
        m.Text = text;
        m.Colour = colour;
        e.Entries.push_back(m);
    }
    return e;
}

void cData01real::CheckModel(int16_t& result)
{
    result = 0;
    const ModelEval e = EvaluateModel();
    if (!e.Evaluated || !Parent)
        return;
    for (std::size_t k = 0; k < e.Entries.size(); ++k) {
        const ModelEntry& m = e.Entries[k];
        const int i = int(k) + 1;
        if (!e.RiseForm) {
            Parent->ForeColor = m.Colour;
            Parent->FillColor = m.Colour;
            Parent->SetFontSize(cFontSize);
            if (gIsValue)
                Parent->TextOut(TextPos(cModelX / 2.0), cModelY, m.Text);
            if (gIsInd)
                Parent->Circle(cModelX, double(cModelY) * i, cDotR);
            if (gIsScore)
                Parent->TextOut(cModelX, cModelY, NumText::Format(m.Score, QStringLiteral("0.0")));
        }
        if (m.Keyword == QLatin1String("As")) {
            Parent->ForeColor = m.Colour;
            Parent->FillColor = m.Colour;
            Parent->SetFontSize(cFontSize);
            Parent->TextOut(cModelX, cModelY, m.AsText);
        }
    }
}
