// Conversion of a channel's raw unit counts into physical units by its row of
// the channel table: straight line, one or two quadratics, the absolute value
// of the line, or the sensor's reference table. Every place that shows or
// stores calibrated values goes through it.
#pragma once

#include <cstdint>

namespace mZQR {

// Physical value of one raw value of a channel (its row in gSess.Calibr and its
// element of the current sample), by the row's ProcMode:
//   0 (and any unknown mode)  Q1 * raw + Q0
//   1 square one line         Qup2 * raw^2 + Qup1 * raw + Qup0
//   2 square two lines        the up curve when raw > previous, the down curve
//                             (Qdn0..Qdn2) when raw < previous, their mean when
//                             equal; previous then takes raw
//   3 absolute                |Q1 * raw + Q0|
//   4 reference table         RefTableValue of the slot held in Threshold
// Only mode 2 touches `previous`. No clamping to the row's Min or Max. A
// channel that is not a row of the table gives 0.
double ConvertChannel(int16_t channel, double raw, double& previous);

// The same with a previous value of 0, as the live graphs and the re-zeroing
// pass it: in mode 2 positive raw values take the up curve, negative ones the
// down curve, 0 the mean.
inline double ConvertChannel(int16_t channel, double raw)
{
    double previous = 0;
    return ConvertChannel(channel, raw, previous);
}

} // namespace mZQR
