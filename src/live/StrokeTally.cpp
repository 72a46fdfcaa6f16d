/*
 * Stroke(t) takes its cycle from LastT and passes it on. The two-argument form updates every
 * figure, and Publish copies the count and the last rate out.
 */
#include "live/StrokeTally.h"

#include "acquisition/mComFast.h"
#include "core/mGlobFunc.h"

#include <limits>

bool StrokeTally::Stroke(double t)
{
    return Stroke(t, t - LastT);
}

bool StrokeTally::Stroke(double t, double period)
{
    const bool counted = Started;
    Started = true;
    LastT = t;
    if (!counted)
        return false;
    // The count stops at the 32-bit limit rather than wrapping.
    if (Count < std::numeric_limits<int32_t>::max())
        ++Count;
    Period = period;
    PeriodSum += period;
    // For example, a 2 s cycle gives 30 strokes a minute.
    Rate = mGlobFunc::SafeDiv(60, period);
    RateSum += Rate;
    // The product in full width: a long session must not overflow the average.
    AverageRate = mGlobFunc::SafeDiv(double(Count) * 60, PeriodSum);
    MeanRate = RateSum / Count;
    return true;
}

void StrokeTally::Publish() const
{
    mComFast::gSourceStrokes = {mComFast::gSource, Count, Rate};
}
