/*
 * Keeps the rowers' database, a text file named by the General/gRowersDBFN setting whose first
 * line is "Crew". ReadCrewDB loads it into a table with rows from 1, ExportCrew merges a session's
 * crew into that table and asks before each overwrite, and WriteCrewDB saves it after checking the
 * file and backing it up. It also reads another session file for import and prepares its tables
 * for the editor. Failures show a message box and give a false result.
 */
#include "tables/mRowersDB.h"

#include "core/mGlobFunc.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"

#include <QFile>
#include <QFileInfo>

namespace mRowersDB {

namespace {

// One error box for every open, read and write failure below.
void cantOpen(const QString& path)
{
    Dialogs::MsgBox(QStringLiteral("Can't open Rower's Database file: ") + path, Dialogs::Buttons::OK);
}

// Stamps every row, row 0 included.
template <typename R>
void setSource(std::vector<R>& table, const QString& title)
{
    for (R& row : table)
        row.Source = title;
}

// Same mapping of display IDs as in mGridTables; nullptr for any other ID.
std::vector<ViewRec>* viewTable(SessionRec& rec, const QString& gridID)
{
    if (gridID == u"View1")
        return &rec.View1;
    if (gridID == u"View3")
        return &rec.View3;
    if (gridID == u"View4")
        return &rec.View4;
    if (gridID == u"View5")
        return &rec.View5;
    return nullptr;
}

// True for a missing or empty file and for one whose first line is "Crew".
bool isDatabaseOrNothing(const QString& path)
{
    QFile f(path);
    // In these cases there is nothing in the file to lose, so the save goes ahead.
    if (path.isEmpty() || !f.exists() || QFileInfo(path).isDir())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return true; // the backup says it cannot be read
    // Only the first 64 bytes are read, and only the first line among them is compared.
    const QByteArray head = f.read(64);
    if (head.isEmpty())
        return true;
    mTextIO::LineReader in = mTextIO::LineReader::FromBytes(head);
    return in.Next() == u"Crew";
}

} // namespace

QString FileName() { return Settings::GetSetting(QStringLiteral("General"), QStringLiteral("gRowersDBFN")); }

// On an open or read failure, it shows the error and returns false, leaving db as it was. An empty
// file, or a readable one whose first line is not "Crew", returns true and also leaves db
// unchanged.
bool ReadCrewDB(std::vector<CrewRec>& db)
{
    const QString path = FileName();
    QFile f(path);
    if (path.isEmpty() || QFileInfo(path).isDir() || !f.open(QIODevice::ReadOnly)) {
        cantOpen(path);
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        cantOpen(path);
        return false;
    }
    mTextIO::LineReader in = mTextIO::LineReader::FromBytes(bytes);
    if (in.AtEnd() || in.Next() != u"Crew")
        return true;
    // The list mirrors the file: reading it again lists every rower once.
    std::vector<CrewRec> rows(1);
    // Row 0 stays an empty placeholder, so the table has rows from 1 like the session's crew.
    mTextIO::ReadCrewSection(in, rows);
    db = std::move(rows);
    return true;
}

// Nothing is written unless `changed` is true. The steps run in order: check the file, back it up,
// then write the whole table atomically.
bool WriteCrewDB(const std::vector<CrewRec>& db, bool changed)
{
    if (!changed)
        return true;
    const QString path = FileName();
    // The setting may name a file that holds something else (a session file chosen by
    // mistake): that is never replaced by a list of rowers.
    if (!isDatabaseOrNothing(path)) {
        Dialogs::MsgBox(QStringLiteral("\"") + path
                            + QStringLiteral("\" is not a rowers' database: its first line is not \"Crew\".\n\n"
                                             "The file was left as it is and the database was not saved."),
                        Dialogs::Buttons::OK, QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
        return false;
    }
    // Without its backup (BackupFile says why) the file is left as it is.
    if (!mGlobFunc::BackupFile(path))
        return false;
    mTextIO::LineWriter out;
    mTextIO::WriteCrewSection(out, db);
    // An empty path or a directory also ends here with the error box.
    if (path.isEmpty() || QFileInfo(path).isDir() || !mGlobFunc::WriteAtomic(path, out.Bytes())) {
        cantOpen(path);
        return false;
    }
    return true;
}

// Names of rows 1 onward in table order, duplicates included.
QStringList Names(const std::vector<CrewRec>& db)
{
    QStringList out;
    for (std::size_t r = 1; r < db.size(); ++r)
        out << db[r].Name;
    return out;
}

// Row 0 of crew is skipped, and db gets its placeholder row if it is empty. Names are compared
// exactly, so names differing only in blanks or case count as different rowers.
void ExportCrew(std::vector<CrewRec>& db, const std::vector<CrewRec>& crew)
{
    if (db.empty())
        db.resize(1);
    for (std::size_t i = 1; i < crew.size(); ++i) {
        const CrewRec& rower = crew[i];
        // A rower without a name could be found in the list by nobody.
        if (rower.Name.trimmed().isEmpty())
            continue;
        bool found = false;
        // Every db row with the same name is asked about in turn; a rower with no match is
        // appended at the end.
        for (std::size_t r = 1; r < db.size(); ++r) {
            if (db[r].Name != rower.Name)
                continue;
            found = true;
            const auto answer = Dialogs::MsgBox(QStringLiteral("The name ") + rower.Name
                                                    + QStringLiteral(" already exists in Database. Rewrite it?"),
                                                Dialogs::Buttons::YesNo, QStringLiteral("Warning!"));
            if (answer == Dialogs::Answer::Yes)
                db[r] = rower;
        }
        if (!found)
            db.push_back(rower);
    }
}

// other and sections are cleared first, and other is cleared again on failure, so a failed read
// leaves no partial session in it.
bool ReadOtherSession(const QString& path, SessionRec& other, QStringList* sections)
{
    other = SessionRec{};
    if (sections)
        sections->clear();
    if (mTextIO::ReadSessionFile(path, other, QStringLiteral("Any"), sections))
        return true;
    other = SessionRec{};
    return false;
}

// Calibration rows get their Source and a Chan equal to their row index, so row 1 becomes channel
// 1. An empty display table gets a single default row. Point and segment tables are left
// untouched.
void PrepareImport(const QString& gridID, SessionRec& other, const QString& title)
{
    if (gridID == u"Calibr") {
        setSource(other.Calibr, title);
        for (std::size_t r = 0; r < other.Calibr.size(); ++r)
            other.Calibr[r].Chan = int32_t(r);
    } else if (gridID == u"Crew") {
        setSource(other.Crew, title);
    } else if (gridID == u"Boat") {
        setSource(other.Boat, title);
    } else if (gridID == u"Desc") {
        setSource(other.Desc, title);
    } else if (std::vector<ViewRec>* views = viewTable(other, gridID)) {
        if (views->empty())
            views->assign(1, ViewRec{});
    }
}

// Point and segment tables are not imported; every other ID, unknown ones included, gives true.
bool ImportsTable(const QString& gridID) { return gridID != u"Dots" && gridID != u"Segs"; }

// Returns the last row with this SensorID whose ParamID starts with the same character. An empty
// sensorID gives nullptr, and an empty paramID matches only rows with an empty ParamID.
const ChannelRec* FindSensor(const std::vector<ChannelRec>& other, const QString& sensorID, const QString& paramID)
{
    if (sensorID.isEmpty())
        return nullptr;
    const ChannelRec* found = nullptr;
    for (const ChannelRec& row : other)
        if (row.SensorID == sensorID && row.ParamID.left(1) == paramID.left(1))
            found = &row;
    return found;
}

} // namespace mRowersDB
