// The one rule by which every live panel counts its strokes and times them
// (the rower's, coach's, catch-training and ergometer panels, and each oar of
// the coach's panel): the first stroke a panel finds only starts its count,
// for the cycle that ends there began before the panel saw it; each later
// stroke counts, its cycle running from the stroke before. So does the first
// after a gap in the unit's clock longer than a stroke (Break). So no rate,
// and no average, ever takes a period from the panel's opening, from the
// unit's clock's zero or across a gap, and panels on one source that find the
// same strokes show the same count. Also the figures a panel leaves for the
// replay's status.
#pragma once

#include <cstdint>

struct StrokeTally {
    // Strokes counted since the first.
    int32_t Count = 0;
    // The last cycle and the sum of the counted cycles (s); the last rate, the
    // average rate (the counted strokes over their cycles), the sum of the
    // rates and their mean (strokes a minute).
    double Period = 0, PeriodSum = 0, Rate = 0, AverageRate = 0, RateSum = 0, MeanRate = 0;
    // The first stroke came, at LastT; LastT is the time of the last stroke since.
    bool Started = false;
    double LastT = 0;

    // A stroke at time t (the unit's clock, s): the first only starts the
    // count and gives no rate; each later one counts with the cycle from the
    // stroke before. True when the stroke was counted.
    bool Stroke(double t);
    // The same for a panel that times its cycles by events of its own: a
    // counted stroke takes `period` as its cycle.
    bool Stroke(double t, double period);
    // The samples broke (the unit's clock jumped on over a gap longer than a
    // stroke, IsClockGap): the cycle running then is no stroke, so the next
    // stroke only starts the count again, as the first did. The count, the
    // cycles and the rates counted so far stay.
    void Break() { Started = false; }
    // The count and the last rate go to the replay's status as counted on the
    // current sample's source (mComFast::gSourceStrokes); processing's stroke
    // statistics are never written here.
    void Publish() const;
};
