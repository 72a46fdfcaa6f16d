// Targets of the live panels: the target table "Targets.ini" (one row per crew
// category with named target values), the normalised target curves
// "Curves.ini", the row chosen for the current session at start-up, and the
// live-feedback settings of section "Models" (their globals live with the
// core's global data).
#pragma once

#include "core/mGlobData.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

struct TargetRec {
    QString Col0;
    QString GroupName;
    QString Gender;
    QString Category;
    QString BoatTypes;
    QString AgeGroup;
    // Row 0: the value columns' names (text); target rows: the values (double).
    std::vector<QVariant> Values;

    // Value i as a number; 0 when the row has no such value.
    double Value(std::size_t i) const { return i < Values.size() ? Values[i].toDouble() : 0.0; }
};

struct TargetCurveRec {
    QString Kind; // "A" angle curve, "F" force curve; other kinds are kept but unused
    int32_t Last = -1;
    std::vector<double> Points; // 0 to Last
};

namespace mTargets {

// Row 0 is the header; rows 1 onward are the targets.
inline std::vector<TargetRec> gTargets;
// The row chosen at start-up, with BoatTypes replaced by the session's boat type; empty when none fitted.
inline TargetRec gCurTarget;
inline std::vector<TargetCurveRec> gTargCurves;

// Start-up: loads the two switches and, where they are on, chooses the target
// row for the session's category and loads the curves; a switch whose file
// gives nothing is turned off (and stored off) after a warning.
void InitTargets();
// "Targets.ini" into gTargets. False only when the file cannot be opened.
bool ReadTargets();
// gTargets to "Targets.ini", after a ".bak" backup of the old file (none when
// there is no file yet). False, after a message, when the file was left as it was.
bool WriteTargets();
// "Curves.ini" into gTargCurves. False only when the file cannot be opened.
bool ReadCurves();

// Puts the module's globals back to their start values (tests).
void ResetGlobals();

} // namespace mTargets
