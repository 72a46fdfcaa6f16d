// The table editor's rowers' database and its imports from another session
// file. Everything here changes the editing copy (or the database list) only:
// the session takes an import when OK copies the grid back, and the database
// file is written by the crew editor's OK once To database has run. An import
// that takes nothing leaves the copy, and what was typed into it, as it was.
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

QString fDataGrid::readOtherFile(SessionRec& other)
{
    const QString path = gMainForm ? gMainForm->ExecComDlg(QStringLiteral("File to Load Data From"),
                                                           QStringLiteral("txt"), QStringLiteral("In"), QString())
                                   : QString();
    if (path.isEmpty())
        return QString();
    QStringList sections;
    // A file that cannot be read has been reported.
    if (!mRowersDB::ReadOtherSession(path, other, &sections))
        return QString();
    // A file without the table (a raw log, a target file) would leave an empty copy for OK to write.
    // The kinds that take a table are named as their sections ("View5" is never in a file).
    if (sections.contains(mGridID))
        return path;
    Dialogs::MsgBox(QStringLiteral("\"") + path + QStringLiteral("\" holds no table of this kind: it has no \"")
                        + mGridID + QStringLiteral("\" section.\n\nThe grid was left as it was."),
                    Dialogs::Buttons::OK, QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
    return QString();
}

void fDataGrid::tellNothingRead(const QString& why)
{
    Dialogs::MsgBox(why + QStringLiteral("\n\nThe grid was left as it was."), Dialogs::Buttons::OK,
                    QStringLiteral("Information"), Dialogs::Icon::Information);
}

void fDataGrid::ImportData()
{
    // No file is asked for where nothing would be taken from it; what was typed stays.
    if (!mRowersDB::ImportsTable(mGridID)) {
        const QString what = mGridID == u"Dots" ? QStringLiteral("points") : QStringLiteral("segments");
        tellNothingRead(QStringLiteral("The ") + what
                        + QStringLiteral(" for video digitising are not read from another session file."));
        return;
    }
    SessionRec other;
    if (readOtherFile(other).isEmpty())
        return;
    mRowersDB::PrepareImport(mGridID, other, mGlobFunc::GetFileName(gCurrentFile));
    LoadCopy(other);
}

void fDataGrid::ReadIDs()
{
    if (mGridID != u"Calibr") {
        tellNothingRead(QStringLiteral("Read IDs takes the calibration coefficients of known sensors into the "
                                       "channel table only."));
        return;
    }
    // What is being typed belongs to the copy the coefficients go into.
    if (!grdDataGrid->CommitEdit())
        return;
    SessionRec other;
    const QString path = readOtherFile(other);
    if (path.isEmpty())
        return;
    // The coefficients go into a copy of the copy, taken back whole: the grid measures its columns once.
    RecordSet copy;
    copy.Assign(*mRecSet);
    const int sensor = copy.FieldIndex(QStringLiteral("Sensor ID"));
    const int param = copy.FieldIndex(QStringLiteral("ParamID"));
    const int q0 = copy.FieldIndex(QStringLiteral("Q0"));
    const int q1 = copy.FieldIndex(QStringLiteral("Q1"));
    int matched = 0;
    for (int r = 0; r < copy.RecordCount(); ++r) {
        const ChannelRec* found = mRowersDB::FindSensor(other.Calibr, copy.EditText(r, sensor).trimmed(),
                                                        copy.EditText(r, param).trimmed());
        if (!found)
            continue;
        copy.SetValue(r, q0, found->Q0);
        copy.SetValue(r, q1, found->Q1);
        ++matched;
    }
    if (matched == 0) {
        tellNothingRead(QStringLiteral("No channel's sensor is in \"") + path
                        + QStringLiteral("\" with a ParamID of the same kind: no coefficients were read."));
        return;
    }
    mRecSet->Assign(copy);
}

void fDataGrid::cmdRead_Click() { ImportData(); }

void fDataGrid::cmdAppend_Click() { ReadIDs(); }
