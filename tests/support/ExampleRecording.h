// The example recordings shipped in examples/: a single sculler's session
// (channels, crew, boat set-up, display tables) and a raw log of rowing-like
// strokes made with the unit simulator, at 25 samples a second, and the same
// rowing from a unit sampling 100 times a second. Everything is computed,
// nothing random, so the files come out byte for byte the same.
#pragma once

#include "core/SessionTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace ExampleRecording {

// Name of the example session: its folder, its session file and its logs are
// named after it (the 100 Hz one's with "_100Hz" after it).
inline const char* const kSessionName = "Single_Scull";
// Strokes of the shipped 25 Hz log.
inline constexpr int kStrokes = 40;

// The unit the example rows into: how often it samples, and how fine it
// counts the oar angles A1 and A2 (a coarser count stands still for several
// samples at a turn when the unit samples fast).
struct Unit {
    int Hz = 25;             // 25, 50 or 100
    double AngleStep = 0.02; // degrees a count
    int Format = 38;         // the packets' format code: 38 with the GPS block, 26 without position (an ergometer's)
    // The unit switched off and on mid-piece: its clock starts again at packet
    // RestartAt (-1: never) from RestartMs, and its distance from 0, the
    // rowing going on.
    int64_t RestartAt = -1;
    int64_t RestartMs = 0;
    // A drop-out of the link mid-piece, the link back into the same log: the
    // packets from LostFrom (-1: none) on, Lost of them, never reach the log,
    // while the unit's clock, its distance and the rowing go on.
    int64_t LostFrom = -1;
    int64_t Lost = 0;
};

// "Single_Scull", or "Single_Scull_100Hz" for a unit of 100 samples a second.
QString SessionName(const Unit& unit = {});
// The session record of the example (one recording made, so its counter is
// 1), its sample period and oar angle counts those of the unit.
SessionRec Session(const Unit& unit = {});
// Framed master packets of `strokes` strokes: ten at about 20 strokes a
// minute, sixteen at about 26, the rest at about 32 (repeating for longer
// logs); the same rowing whatever the unit.
QByteArray RawLog(int strokes, const Unit& unit = {});
// The given strokes of that rowing (0 its first), one after the other.
QByteArray RawLogOfStrokes(const std::vector<int>& strokes, const Unit& unit = {});
// Framed packets of a log of exactly `packets` packets, rowed as RawLog (less
// those the unit's drop-out lost).
QByteArray RawLogOfPackets(int packets, const Unit& unit = {});
// The strokes of the 100 Hz example: the first five of each rate.
std::vector<int> HundredHzStrokes();

// Lines of a target file ("Targets.ini") with one row for the example's crew
// category (men, heavyweight, single scull, age group A): targets close to
// what the example rows, so that the coach's panel colours them.
QStringList Targets();

// Writes <folder>/Single_Scull.txt, <folder>/Single_Scull_000.zqr and
// <folder>/Targets.ini; false when a file cannot be written.
bool Write(const QString& folder);
// Writes the 100 Hz example: <folder>/Single_Scull_100Hz.txt, its log
// <folder>/Single_Scull_100Hz_000.zqr of HundredHzStrokes() and <folder>/Targets.ini.
bool WriteHundredHz(const QString& folder);

} // namespace ExampleRecording
