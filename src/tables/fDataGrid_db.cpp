// The table editor's rowers' database and its imports from another session
// file. Everything here changes the editing copy (or the database list) only:
// the session takes an import when OK copies the grid back, and the database
// file is written by the crew editor's OK once To database has run.
#include "tables/fDataGrid.h"

#include "core/MainFormLink.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "platform/DataGrid.h"
#include "platform/Dialogs.h"
#include "platform/RecordSet.h"
#include "tables/mGridTables.h"
#include "tables/mRowersDB.h"

#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

void fDataGrid::connectDatabase()
{
    connect(cmdDataBase, &QPushButton::clicked, this, &fDataGrid::cmdDataBase_Click);
    connect(cmdFromDB, &QToolButton::clicked, this, &fDataGrid::cmdFromDB_Click);
    connect(cmdToDB, &QToolButton::clicked, this, &fDataGrid::cmdToDB_Click);
    connect(DBList, &QListWidget::itemDoubleClicked, this, &fDataGrid::cmdFromDB_Click);
    connect(cmdRead, &QPushButton::clicked, this, &fDataGrid::cmdRead_Click);
    connect(cmdAppend, &QPushButton::clicked, this, &fDataGrid::cmdAppend_Click);
}

// ---------------------------------------------------------------------------
// The rowers' database

void fDataGrid::ReadCrewDB()
{
    mRowersDB::ReadCrewDB(mCrewDB);
    DBList->clear();
    DBList->addItems(mRowersDB::Names(mCrewDB));
}

void fDataGrid::WriteCrewDB() { mRowersDB::WriteCrewDB(mCrewDB, mDBChanged); }

void fDataGrid::ExportCrew()
{
    std::vector<CrewRec> rowers;
    mGridTables::SetCrew(*mRecSet, rowers, gSessionName);
    mRowersDB::ExportCrew(mCrewDB, rowers);
    DBList->clear();
    DBList->addItems(mRowersDB::Names(mCrewDB));
    mDBChanged = true;
}

void fDataGrid::cmdDataBase_Click()
{
    if (mGridID == u"Crew")
        ReadCrewDB();
    for (QWidget* w : {static_cast<QWidget*>(DBList), static_cast<QWidget*>(cmdFromDB),
                       static_cast<QWidget*>(cmdToDB)})
        w->show();
}

void fDataGrid::cmdFromDB_Click()
{
    if (mGridID != u"Crew")
        return;
    const int p = DBList->currentRow();
    const int row = grdDataGrid->CurrentRow();
    if (p < 0 || !DBList->currentItem() || !DBList->currentItem()->isSelected() || std::size_t(p) + 1 >= mCrewDB.size())
        return;
    // A crew without rows (a new session's) has nowhere to put the rower.
    if (row < 0) {
        Dialogs::MsgBox(QStringLiteral("No row is current: add or choose the row for the rower first."));
        return;
    }
    // The rower replaces the whole row, whatever was being typed into it.
    grdDataGrid->DropEdit();
    mGridTables::PutCrewRow(*mRecSet, row, mCrewDB[std::size_t(p) + 1]);
}

void fDataGrid::cmdToDB_Click()
{
    // What is being typed belongs to the rower being added.
    if (mGridID != u"Crew" || !grdDataGrid->CommitEdit())
        return;
    ExportCrew();
}

// ---------------------------------------------------------------------------
// Imports

bool fDataGrid::readOtherFile(SessionRec& other, bool needTable)
{
    const QString path = gMainForm ? gMainForm->ExecComDlg(QStringLiteral("File to Load Data From"),
                                                           QStringLiteral("txt"), QStringLiteral("In"), QString())
                                   : QString();
    if (path.isEmpty())
        return false;
    QStringList sections;
    // A file that cannot be read has been reported.
    const bool read = mRowersDB::ReadOtherSession(path, other, &sections);
    if (!needTable)
        return true;
    if (!read)
        return false;
    // A file without the table (a raw log, a target file) would leave an empty copy for OK to write.
    // The kinds that take a table are named as their sections ("View5" is never in a file).
    if (sections.contains(mGridID))
        return true;
    Dialogs::MsgBox(QStringLiteral("\"") + path + QStringLiteral("\" holds no table of this kind: it has no \"")
                        + mGridID + QStringLiteral("\" section.\n\nThe grid was left as it was."),
                    Dialogs::Buttons::OK, QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
    return false;
}

void fDataGrid::ImportData()
{
    SessionRec other;
    if (!mRowersDB::ImportsTable(mGridID)) {
        // Nothing to take: the copy starts again from the session's own table.
        if (readOtherFile(other, false))
            LoadCopy(gSess);
        return;
    }
    if (!readOtherFile(other, true))
        return;
    mRowersDB::PrepareImport(mGridID, other, mGlobFunc::GetFileName(gCurrentFile));
    LoadCopy(other);
}

void fDataGrid::ReadIDs()
{
    SessionRec other;
    if (mGridID != u"Calibr") {
        // No coefficients to take here: as after Read... in a table that takes nothing, the copy
        // starts again from the session's own table.
        if (readOtherFile(other, false))
            LoadCopy(gSess);
        return;
    }
    // What is being typed belongs to the copy the coefficients go into.
    if (!grdDataGrid->CommitEdit() || !readOtherFile(other, true))
        return;
    // The coefficients go into a copy of the copy, taken back whole: the grid measures its columns once.
    RecordSet copy;
    copy.Assign(*mRecSet);
    const int sensor = copy.FieldIndex(QStringLiteral("Sensor ID"));
    const int param = copy.FieldIndex(QStringLiteral("ParamID"));
    const int q0 = copy.FieldIndex(QStringLiteral("Q0"));
    const int q1 = copy.FieldIndex(QStringLiteral("Q1"));
    for (int r = 0; r < copy.RecordCount(); ++r) {
        const ChannelRec* found = mRowersDB::FindSensor(other.Calibr, copy.EditText(r, sensor).trimmed(),
                                                        copy.EditText(r, param).trimmed());
        if (!found)
            continue;
        copy.SetValue(r, q0, found->Q0);
        copy.SetValue(r, q1, found->Q1);
    }
    mRecSet->Assign(copy);
}

void fDataGrid::cmdRead_Click() { ImportData(); }

void fDataGrid::cmdAppend_Click() { ReadIDs(); }
