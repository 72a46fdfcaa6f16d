// A live panel's own stroke count and rates (the rower's and ergometer
// panels'), and the shared ones it leaves them in for the replay's status and
// the graphs' model.
#pragma once

#include <cstdint>

struct StrokeTally {
    int16_t Count = 0;
    // The last cycle and the sum of the counted cycles (s); the last rate and
    // the average rate over the counted strokes (strokes a minute).
    double Period = 0, PeriodSum = 0, Rate = 0, AverageRate = 0;

    // Counts a stroke whose cycle lasted `period` (the count stops at the
    // largest 16-bit number rather than wrapping to a negative one).
    void Add(double period);
    // gStrokeCount, gCycPeriod, gCycPeriodSD (the sum of the cycles),
    // gStrokeRate and gStrokeRateSD (the average rate) take them.
    void Publish() const;
};
