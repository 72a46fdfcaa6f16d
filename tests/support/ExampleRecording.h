// The example recording shipped in examples/: a single sculler's session
// (channels, crew, boat set-up, display tables) and a raw log of rowing-like
// strokes made with the unit simulator, at 25 samples a second. Everything is
// computed, nothing random, so the files come out byte for byte the same.
#pragma once

#include "core/SessionTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ExampleRecording {

// Name of the example session: its folder, its session file and its logs are named after it.
inline const char* const kSessionName = "Single_Scull";
// Strokes of the shipped log.
inline constexpr int kStrokes = 40;

// The session record of the example (one recording made, so its counter is 1).
SessionRec Session();
// Framed master packets of `strokes` strokes: ten at about 20 strokes a
// minute, sixteen at about 26, the rest at about 32 (repeating for longer logs).
QByteArray RawLog(int strokes);
// Framed packets of a log of exactly `packets` packets, rowed as RawLog.
QByteArray RawLogOfPackets(int packets);

// Lines of a target file ("Targets.ini") with one row for the example's crew
// category (men, heavyweight, single scull, age group A): targets close to
// what the example rows, so that the coach's panel colours them.
QStringList Targets();

// Writes <folder>/Single_Scull.txt, <folder>/Single_Scull_000.zqr and
// <folder>/Targets.ini; false when a file cannot be written.
bool Write(const QString& folder);

} // namespace ExampleRecording
