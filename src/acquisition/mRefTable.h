// Reference tables of non-linear sensors: up to 256 points pairing a raw
// reading X with a physical value Y, one ".ref" file per sensor in the
// session folder. In memory a table is shifted so that its channel's logical
// zero reads 0; its file holds it unshifted.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

struct RefTableRec {
    int16_t N = 0;               // index of the last point (0..255)
    QString Name;                // sensor ID; names the file SaveRefTables writes
    std::array<double, 256> Cnt{};
    std::array<double, 256> X{};
    std::array<double, 256> Y{};
    // Set once the table has been read from a file; slots never read are not saved.
    bool Loaded = false;
};

// Slot 0 is never given to a channel; slots 1..gRefTableCnt hold the tables of
// the mode-4 channel rows in row order. A channel finds its slot in Threshold.
inline std::vector<RefTableRec> gRefTable;
inline int16_t gRefTableCnt = 0;

namespace mRefTable {

// The sensor's table file: gSessionFolder + sensor ID + ".ref". Empty when the ID
// is no plain file name (empty, or holding "/", "\\" or ".."; mGlobFunc::IsPlainName),
// so an ID typed or read from a file never leads out of the session folder.
QString RefTablePath(const QString& sensorID);
// Drops every table and gives each mode-4 channel row the next slot (its
// Threshold), read from RefTablePath(SensorID). A file that cannot be read, or
// an ID that names no file there, leaves the row's slot empty and is reported.
void LoadRefTables();
// Fills the record from a ".ref" file (N clamped to 0..255). Returns the
// current gRefTableCnt, or 0 after reporting a file that cannot be opened.
int16_t ReadRefTable(const QString& path, RefTableRec& table);
// Replaces the file in one step; false after reporting a failure.
bool WriteRefTable(const QString& path, const RefTableRec& table);
// Writes every table that was read, slots 1 up, to gSessionFolder + Name + ".ref".
void SaveRefTables();
// Physical value of raw value x: linear inside the table, cubic fit outside;
// 0 for a slot that does not exist.
double RefTableValue(int16_t slot, double x);
// Cubic fit of the seven end points on x's side; 0 inside the table, for
// tables of fewer than seven points, or when the fit fails.
double RefTableExtrapolate(const RefTableRec& table, double x);
// Re-reads the row's table and shifts it so that the row's Log0 reads 0
// (port sides Y - h, starboard sides h - Y); sets the row's Min and Max.
void ReZeroRefChannel(int16_t row);
void ReZeroRefChannels();
// Has the session file reader load and re-zero the tables each time it has
// read the current session's channel table (called once at start-up).
void InstallSessionHook();
// Replaces each X by a local cubic of X on Y over seven points (N >= 6).
void SmoothRefTable(RefTableRec& table);

} // namespace mRefTable
