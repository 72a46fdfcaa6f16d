#include "live/StrokeTally.h"

#include "core/mGlobData.h"
#include "core/mGlobFunc.h"

#include <limits>

void StrokeTally::Add(double period)
{
    if (Count < std::numeric_limits<int16_t>::max())
        Count = int16_t(Count + 1);
    Period = period;
    PeriodSum += period;
    Rate = mGlobFunc::SafeDiv(60, period);
    // The product in full width: a long session must not overflow the average.
    AverageRate = mGlobFunc::SafeDiv(double(Count) * 60, PeriodSum);
}

void StrokeTally::Publish() const
{
    gStrokeCount = Count;
    gCycPeriod = Period;
    gCycPeriodSD = PeriodSum;
    gStrokeRate = Rate;
    gStrokeRateSD = AverageRate;
}
