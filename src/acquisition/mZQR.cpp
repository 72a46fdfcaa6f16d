/*
 * Picks the conversion formula from the channel's row in gSess.Calibr by its ProcMode and applies
 * it to one raw value, passing mode 4 to the reference tables.
 */
#include "acquisition/mZQR.h"

#include "acquisition/mRefTable.h"
#include "core/mGlobData.h"
#include "platform/NumText.h"

#include <cmath>

namespace mZQR {

double ConvertChannel(int16_t channel, double raw, double& previous)
{
    if (channel < 0 || std::size_t(channel) >= gSess.Calibr.size())
        return 0;
    const ChannelRec& c = gSess.Calibr[std::size_t(channel)];
    const double sq = raw * raw;

    switch (c.ProcMode) {
    case 1:
        return c.Qup2 * sq + c.Qup1 * raw + c.Qup0;
    case 2: {
        const double up = c.Qup2 * sq + c.Qup1 * raw + c.Qup0;
        const double down = c.Qdn2 * sq + c.Qdn1 * raw + c.Qdn0;
        double v;
        // Hysteresis: with previous 3, raw 5 takes the up curve and raw 2 the down curve. Storing
        // raw afterwards makes the next call compare against this sample.
        if (raw > previous)
            v = up;
        else if (raw < previous)
            v = down;
        else
            v = (up + down) / 2;
        previous = raw;
        return v;
    }
    case 3:
        return std::fabs(c.Q1 * raw + c.Q0);
    case 4:
        // Threshold holds a reference-table slot as a double, so it is narrowed to a slot number
        // first.
        return mRefTable::RefTableValue(NumText::ToInt16(c.Threshold), raw);
    default:
        return c.Q1 * raw + c.Q0;
    }
}

} // namespace mZQR
