// The table kinds of the table editor, without widgets: for each GridID the
// window caption, the help line, the columns of the editing copy (captions,
// types, widths, the range of the record field behind each number) and the
// copy of a session record's table into the editing copy and back.
//
// Copying back rebuilds the table from the editing copy alone: grid row k
// becomes row k + 1 of a table with rows from 1 (row 0 left empty) or row k of
// a display, point or segment table; fields without a column are cleared and
// an empty cell leaves its field cleared. Rows of the channel, crew, boat and
// descriptor tables take the session's name as their source. Texts come back
// trimmed or as held (padded to the column's width) as each column says; the
// crew's ten segment lengths are held in metres and shown in millimetres.
#pragma once

#include "core/SessionTypes.h"

#include <QString>
#include <QStringList>

#include <vector>

class RecordSet;

namespace mGridTables {

// Every kind the editor knows, in the order the window tests them.
bool IsKnown(const QString& gridID);
// The window caption of a kind; "Data Grid" for a kind without one.
QString Caption(const QString& gridID);
// The help line of a kind (its lines joined by "\n"); empty for most kinds.
QString HelpText(const QString& gridID);
// Whether a kind has a table of the session behind it (not "Antro" nor "Targets").
bool HasTable(const QString& gridID);

// The caption of the column whose cell names a row in the kind's table, as the
// rest of the program finds the row: a channel by its number, a rower and a
// boat place by their seat, a display's graph by its ID, a processed sample by
// its ID (which also names its curves), a video point or segment by its ID
// (the segments name their points so).
QString IdentityCaption(const QString& gridID);
// The captions of the columns that say what a row so named is about, in the
// order they tell it: a channel's ParamID (the key channels are found by it),
// a crew row's rower by the Rower ID, else the name. When they differ in
// another window's copy, the name stands for another sensor or rower there.
// Empty where the name says it all.
QStringList AlsoNamesCaptions(const QString& gridID);

// The processed samples whose curves the session data file holds with the
// descriptors of `session` and would no longer hold with those of `described`
// (the file keeps the curves of samples with a descriptor that counts values):
// their IDs, each once, in the order of the curves.
QStringList SamplesLosingCurves(const SessionRec& session, const SessionRec& described);

// A new, empty editing copy: the kind's columns in order, no rows.
void InitFields(const QString& gridID, RecordSet& records);
// The kind's table of `from` into the editing copy, one row per table row
// (rows 1 to the last of a table with rows from 1, 0 to the last of the others).
void GetGlobals(const QString& gridID, const SessionRec& from, RecordSet& records);
// The editing copy back into the kind's table of `to`. The channel table also
// sets the header's channel count, the crew its crew count, "View1" its last
// index. An empty descriptor table keeps the sample counter: a later raw log
// must not take the name of an earlier one.
void SetGlobals(const QString& gridID, const RecordSet& records, SessionRec& to, const QString& sessionName);

// One operation per record kind, as GetGlobals and SetGlobals use them.
void GetCalibr(RecordSet& records, const std::vector<ChannelRec>& table);
void SetCalibr(const RecordSet& records, std::vector<ChannelRec>& table, const QString& sessionName);
void GetCrew(RecordSet& records, const std::vector<CrewRec>& table);
// One crew record into row `row` of the editing copy, seat and side included.
void PutCrewRow(RecordSet& records, int row, const CrewRec& crew);
// The editing copy as crew records, rows from 1 (also for rowers that are not the session's).
void SetCrew(const RecordSet& records, std::vector<CrewRec>& table, const QString& sessionName);
void GetViews(RecordSet& records, const std::vector<ViewRec>& table);
void SetViews(const RecordSet& records, std::vector<ViewRec>& table);
void GetBoat(RecordSet& records, const std::vector<BoatRec>& table);
void SetBoat(const RecordSet& records, std::vector<BoatRec>& table, const QString& sessionName);
void GetDesc(RecordSet& records, const std::vector<SampleRec>& table);
void SetDesc(const RecordSet& records, std::vector<SampleRec>& table, const QString& sessionName);
void GetDots(RecordSet& records, const std::vector<VidDotRec>& table);
void SetDots(const RecordSet& records, std::vector<VidDotRec>& table);
void GetSegs(RecordSet& records, const std::vector<VidSegRec>& table);
void SetSegs(const RecordSet& records, std::vector<VidSegRec>& table);

} // namespace mGridTables
