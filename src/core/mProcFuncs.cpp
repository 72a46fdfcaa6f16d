/*
 * Helpers for stroke processing: shifting a buffer, splitting comma lists, seeking the replay row
 * gPlayRow by time in row 0 of gData, a cubic fit through mReg1::FitOrthoPoly, and the minimum or
 * maximum of an array.
 */
#include "core/mProcFuncs.h"

#include "core/mGlobData.h"
#include "core/mReg1.h"
#include "platform/NumText.h"

#include <algorithm>

namespace mProcFuncs {

void ShiftAppend(std::vector<double>& v, double newValue)
{
    if (v.empty())
        return;
    // Element 0 stays as it is; the values from index 2 on move down one and the new value goes
    // last: {9,1,2,3} with 4 becomes {9,2,3,4}.
    const std::size_t u = v.size() - 1;
    for (std::size_t i = 1; i < u; ++i)
        v[i] = v[i + 1];
    v[u] = newValue;
}

bool SplitToStrings(const QString& text, QStringList& out)
{
    if (text.isEmpty())
        return false;
    out = text.split(u',', Qt::KeepEmptyParts);
    return true;
}

bool SplitToDoubles(const QString& text, std::vector<double>& out)
{
    if (text.isEmpty())
        return false;
    const QStringList pieces = text.split(u',', Qt::KeepEmptyParts);
    out.assign(std::size_t(pieces.size()), 0.0);
    for (qsizetype i = 0; i < pieces.size(); ++i)
        out[std::size_t(i)] = NumText::Val(pieces[i]);
    return false;
}

void SeekTimeRow(double t)
{
    const int last = gData.LastSample();
    if (!gData.IsCreated() || last < 0)
        return;
    const std::vector<double>& T = gData.Row(0);
    // A row left over from a longer sample starts the search at the nearest end.
    int32_t r = std::clamp<int32_t>(gPlayRow, 0, last);
    // Steps forward past times up to t, then back while times are at or after t: times 0,1,2,3
    // with t 1.5 end on row 1, and a t at or past the last time ends on the last row.
    while (T[std::size_t(r)] <= t && r < last)
        ++r;
    if (T[std::size_t(r)] > t)
        while (T[std::size_t(r)] >= t && r > 0)
            --r;
    gPlayRow = r;
}

double CubicFitValue(const std::vector<double>& x, const std::vector<double>& y, double xq)
{
    double value = 0;
    CubicFit(x, y, xq, value);
    return value;
}

bool CubicFit(const std::vector<double>& x, const std::vector<double>& y, double xq, double& value)
{
    std::vector<double> coef(5, 0.0);
    int16_t order = 3;
    double se = 0;
    if (!mReg1::FitOrthoPoly(4, x, y, order, se, coef))
        return false;
    // coef[1] to coef[4] hold the constant through cubic terms.
    value = coef[4] * xq * xq * xq + coef[3] * xq * xq + coef[2] * xq + coef[1];
    return true;
}

double ArrayMinMax(const std::vector<double>& v, const QString& kind)
{
    if (kind == QLatin1String("MIN")) {
        // An empty array gives this bound back, and a kind other than "MIN" or "MAX" gives 0.
        double r = 2147483647.0;
        for (double e : v)
            if (e < r)
                r = e;
        return r;
    }
    if (kind == QLatin1String("MAX")) {
        double r = -2147483647.0;
        for (double e : v)
            if (e > r)
                r = e;
        return r;
    }
    return 0;
}

} // namespace mProcFuncs
