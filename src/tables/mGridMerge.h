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
// when the editor changed nothing it is the table as it is now. Otherwise no
// result is guessed, and the choice is left to the caller, where
// - nothing names the table's rows;
// - a row the editor changed or deleted shares its name with other rows, and
//   which is which cannot be told;
// - a row the editor changed or deleted now names something else: the cells
//   that say what a row is about (a channel's sensor, a crew row's rower) no
//   longer match, so the name stands for another sensor or rower now (another
//   editor put a channel in before it, swapped two rowers' seats);
// - a row the editor changed or deleted no longer stands under its name, and
//   may stand under another: what it was about now has another name, or, where
//   nothing says what it is about, rows were put in meanwhile (another editor
//   renamed a sample, moved a rower to a free seat). A row that is gone
//   without such a trace was deleted meanwhile;
// - a row the editor added and one added meanwhile have one new name.
// So OK never writes a row twice nor puts a changed cell on another row.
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
    enum class Why {
        Unnamed,         // nothing names the rows
        SharedName,      // several rows have Name and cannot be told apart
        NamesAnother,    // Name now names another thing: AlsoColumn holds AlsoNamedNow, not AlsoNamedWas
        NotUnderItsName, // no row has Name any more; the row may now be one of those named NowNamed
        AddedTwice,      // a row added in the editor and one added meanwhile both have Name
    };
    Why Reason = Why::Unnamed;
    // The name of the row at stake (in a table whose rows nothing names: invalid), and whether the
    // editor deleted that row (else it changed it).
    QVariant Name;
    bool DeletedHere = false;
    int AlsoColumn = -1;
    QVariant AlsoNamedWas, AlsoNamedNow;
    std::vector<QVariant> NowNamed;
    // What each choice loses: the names of the rows the editor changed, deleted or added (the copy's
    // changes), and of those changed, deleted or added meanwhile (the table's), each name once, and
    // how many rows they are. Empty where nothing names the rows.
    std::vector<QVariant> ChangedHere, ChangedMeanwhile;
    int RowsChangedHere = 0, RowsChangedMeanwhile = 0;
};

// `identity` is the column whose cell names a row in its table; -1 when nothing does. `alsoNames`
// are the columns that say what a row is about, in order: the first of them that both rows fill
// tells whether they are about the same thing (a rower's ID, else the name). Empty where the name
// says it all.
Result Merge(const Rows& base, const Rows& mine, const std::vector<int>& mineKeys, const Rows& now, int identity,
             const std::vector<int>& alsoNames = {});

} // namespace mGridMerge
