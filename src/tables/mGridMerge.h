// What the table editor's OK writes back when the session's table changed
// while the editor was open: a sample processed in a data view appends its
// descriptor, Bound and Save puts a film on one, a calibration or Correct Vars
// changes a channel, digitising moves the segments, another editor's OK
// rewrites the table. The editor's copy is then older than the table, and
// writing it whole would drop those rows and values (a dropped descriptor
// takes its sample's curves out of the file too).
//
// So OK writes back only what the editor changed, as a three-way merge of
// rows of cells (RecordSet::Row, the editor's columns):
// - base: the table as the editor copied it, row by row;
// - mine: the editor's copy, each row keyed by the base row it came from
//   (-1 for a row added or copied in the editor, or taken from another file);
// - now: the table as it is when OK is pressed.
// The rows of base are found again in now by the cell that names a row in its
// table (a channel's number, a sample's ID, a seat ...), never by how alike
// two rows look: a calibration may change most of a channel's cells and it is
// still that channel. Rows of one name are told apart by being unchanged, or
// by being the only one of the name left on either side. The result is now
// with the editor's changes made to it:
// - a row the editor deleted is left out;
// - in a row the editor kept, each cell it changed takes its value, the others
//   keep the one now holds (the editor's OK wins a cell both changed);
// - a row that others deleted is left out, unless the editor changed it;
// - rows the editor added stand after the row they followed in the copy,
//   rows others added after the row they follow in now.
// When nothing changed meanwhile the result is the editor's copy itself, and
// when the editor changed nothing it is the table as it is now. Otherwise a
// table whose rows nothing names, or a row the editor changed or deleted whose
// name several rows share and that cannot be told apart, leaves the choice to
// the caller: no result is guessed. So does a row the editor changed or deleted
// whose name now stands for something else (a channel's number taken by another
// sensor when another editor put a channel in before it or took one out): a
// second cell that says what the row is about (the sensor) tells that apart.
#pragma once

#include "platform/RecordSet.h"

#include <QVariant>

#include <vector>

namespace mGridMerge {

using Rows = std::vector<RecordSet::Row>;

struct Result {
    Rows Merged;
    // No merge without a guess: Merged is empty, and the caller chooses between mine and now.
    bool Ambiguous = false;
    // The name several rows share (invalid for a table whose rows nothing names), or of the row
    // that now stands for something else.
    QVariant SharedName;
    // For that row: the second name it had when the editor copied it, and has now.
    QVariant AlsoNamedWas, AlsoNamedNow;
};

// `identity` is the column whose cell names a row in its table; -1 when nothing does. `alsoNames`
// is the column of a second name that must not have changed meanwhile in a row the editor changed
// or deleted; -1 for none.
Result Merge(const Rows& base, const Rows& mine, const std::vector<int>& mineKeys, const Rows& now, int identity,
             int alsoNames = -1);

} // namespace mGridMerge
