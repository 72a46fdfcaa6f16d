// The numbers behind re-zeroing: which parameter IDs make up a channel group,
// which channel numbers a row can show, a channel's logical and physical
// value, the offset that makes the current logical value read 0, and storing
// the zeros - into the channel table and the session data file, or, for the
// auto-calibration reference (the calibrator), into the settings file. No
// widgets: the re-zeroing window holds the rows and shows the results.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace mReZero {

// Rows the window shows at most.
inline constexpr int kMaxRows = 9;
// Channel groups 1 to 5: horizontal angles "A", vertical angles "V", handle
// forces "H", seats "S", gates "G"; each names eight parameter IDs.
inline constexpr int kGroups = 5;
inline constexpr int kGroupSize = 8;

// Parameter ID of a group's column (1 to 8): the group's letter and the column
// ("A1" ... "G8"); empty outside the groups.
QString GroupParamID(int group, int column);
// The eight IDs of a group, in column order; none outside 1 to 5.
QStringList GroupParamIDs(int group);

// A channel a row can take: a row of the channel table other than row 0 whose
// value the current sample carries (1 to 84).
bool IsRowChannel(int channel);

// The logical value of a raw value: rounded to a whole number, halves to even.
int32_t LogicalValue(double raw);
// Physical value of a logical value of a channel through its conversion, with
// a previous value of 0 (mode 2: positive values take the up curve, negative
// ones the down curve). 0 for a channel that is no row of the table.
double PhysicalValue(int16_t channel, int32_t logical);
// Physical value of the calibrator: logical * gAutoCalQ1 + gAutoCalQ0.
double CalibratorValue(int32_t logical);
// The offset that makes a logical value read 0 with gain q1: -q1 * logical.
double NewOffset(double q1, double logical);

// The zero of one row, as it is to be stored.
struct RowZero {
    int16_t Chan = 0;
    double Q0 = 0;
    double Log0 = 0;
};

// Stores the zeros into the channel table (Q0 and Log0 of each row's channel;
// a channel that is no row of the table is passed over), re-zeroes every
// reference-table channel with its logical zero, and rewrites the current
// session data file after keeping its ".bak" backup. When the backup cannot be
// made nothing changes, in memory or on disk, and the user is told; when the
// rewrite fails the old file stays (the writer tells the user). True when the
// file was written.
bool SaveSessionZeros(const std::vector<RowZero>& zeros);

// Makes the channel and offset the calibrator's (gAutoCalCh, gAutoCalQ0; its
// gain stays) and rewrites the settings file. False, after a message, when the
// file could not be written.
bool SaveCalibratorZero(int16_t channel, double q0);

} // namespace mReZero
