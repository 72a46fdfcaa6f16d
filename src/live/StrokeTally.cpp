#include "live/StrokeTally.h"

#include "core/mGlobData.h"
#include "core/mGlobFunc.h"

#include <algorithm>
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
    if (Count < std::numeric_limits<int32_t>::max())
        ++Count;
    Period = period;
    PeriodSum += period;
    Rate = mGlobFunc::SafeDiv(60, period);
    RateSum += Rate;
    // The product in full width: a long session must not overflow the average.
    AverageRate = mGlobFunc::SafeDiv(double(Count) * 60, PeriodSum);
    MeanRate = RateSum / Count;
    return true;
}

void StrokeTally::Publish() const
{
    gStrokeCount = int16_t(std::min<int32_t>(Count, std::numeric_limits<int16_t>::max()));
    gCycPeriod = Period;
    gCycPeriodSD = PeriodSum;
    gStrokeRate = Rate;
    gStrokeRateSD = AverageRate;
}
