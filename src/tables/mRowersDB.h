// The rowers' database and the import of tables from another session file,
// for the table editor. The database is a text file of crew rows kept across
// sessions ("Crew", one row a line in the session file's crew format, "End"),
// at the path the setting "General"/"gRowersDBFN" names, read from the store
// each time. The crew editor lists its rowers, copies one into a crew row and
// merges the crew into it; the file is written only when the editor's OK
// confirms a merge. An import reads another session file into a record of
// its own and hands its table to the editor's editing copy: the open session
// is changed only when the editor's OK copies the editing copy back.
#pragma once

#include "core/SessionTypes.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace mRowersDB {

// The database's path, as the settings store holds it now.
QString FileName();

// Reads the database into db (rows from 1). False, after "Can't open Rower's
// Database file: " and the path, when the file cannot be read (db unchanged).
// A file whose first line is not "Crew" leaves db as it was; otherwise db
// becomes exactly the file's rows.
bool ReadCrewDB(std::vector<CrewRec>& db);
// Writes db when `changed`, after a ".bak" copy of the file (none when there is
// no file yet). A file there whose first line is not "Crew" is no database and
// is left alone. False, after a message (ReadCrewDB's when the file cannot be
// written), when the file was left as it was.
bool WriteCrewDB(const std::vector<CrewRec>& db, bool changed);
// The rowers' names, rows 1 to the last, for the list.
QStringList Names(const std::vector<CrewRec>& db);

// Merges the crew (rows from 1) into db, row by row: every database row of the
// same name (letter case counts) is replaced when the user answers Yes to
// "The name <name> already exists in Database. Rewrite it?"; a name the
// database lacks is appended (and counts for the rows after it). Rows without
// a name are passed over.
void ExportCrew(std::vector<CrewRec>& db, const std::vector<CrewRec>& crew);

// Reads another session file whole into `other`, leaving the open session,
// its video and reference tables alone. False (other left empty) when it
// cannot be read; the reader has said so. sections, when given, receives the
// names of the sections the file holds.
bool ReadOtherSession(const QString& path, SessionRec& other, QStringList* sections = nullptr);
// Makes the table of kind gridID in `other` ready to stand for the open
// session's: every row's source becomes `title` (the channel table's rows also
// take their row number as channel number); a display table without rows becomes
// one empty row 0. Other kinds are left as read.
void PrepareImport(const QString& gridID, SessionRec& other, const QString& title);
// Whether an import of this kind takes anything from the other file (the video
// point and segment tables take nothing).
bool ImportsTable(const QString& gridID);

// The last channel row of `other` (rows 0 to the last) with this sensor ID and a
// ParamID of the same first character; null when none, or when the ID is empty.
const ChannelRec* FindSensor(const std::vector<ChannelRec>& other, const QString& sensorID, const QString& paramID);

} // namespace mRowersDB
