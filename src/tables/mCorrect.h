// Corrections of variables across every processed sample of a session: an
// offset or a factor applied to a variable's typical-stroke curves, two seat
// numbers swapped, a variable renamed, one variable's curves replaced by
// another's, and the mean of two variables stored in a third. Each works on
// the record in memory and returns how many rows it changed; the file is
// rewritten only when the user saves.
#pragma once

#include "core/SessionTypes.h"

#include <QString>
#include <cstdint>

namespace mCorrect {

// The points of a curve that a correction touches: 0 to 50.
inline constexpr size_t kPoints = 51;

// Row of the first curve (from row 1) with that sample ID and variable name; -1 when none.
int GetVarPos(const SessionRec& rec, const QString& TestID, const QString& VarID);

// The variable's curve in each sample, offset by the number ("O") or scaled by it ("S"). Curves changed.
int OffScale(SessionRec& rec, const QString& what, double number, QChar mode);
// Seat numbers a and b exchanged in the channel table and in every curve. Rows changed.
int SwapSeats(SessionRec& rec, int16_t a, int16_t b);
// The first channel named what, and every curve named what, renamed to with. Curves renamed
// (a name no channel bears renames the curves alone).
int Rename(SessionRec& rec, const QString& what, const QString& with);
// In each sample holding both, the what curve takes the with curve's points. Curves changed.
int Replace(SessionRec& rec, const QString& what, const QString& with);
// In each sample holding all three, each point of the target becomes the mean of what and with. Curves changed.
int Average(SessionRec& rec, const QString& what, const QString& with, const QString& target);

} // namespace mCorrect
