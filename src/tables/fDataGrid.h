// The table editor: one table of the open session (channels, crew, boat
// set-up, a display table, the processed samples' descriptors, the video
// points or segments), named by its GridID, in a spreadsheet-like grid.
//
// The window edits a copy: on opening it copies the session's table into a
// record set (mRecSet) bound to the grid, and nothing reaches the session
// until OK, which copies back what was changed in the record set (rows and
// values other windows changed meanwhile stay, each row found again by what
// names it in its table), backs up the session data file and rewrites it
// whole; Cancel, Esc and the close box drop the copy. Where OK cannot join the
// two without a guess, or would take processed samples' curves out of the
// file, it asks first, and the user may go back to the editor. Row
// commands and navigation work on the copy alone, and what is typed into a
// cell is taken only when it fits its column, otherwise refused with a
// message naming the column. Anything that fills the copy from elsewhere (an
// import from another session file) goes through LoadCopy, so that too waits
// for OK. Each window keeps its place and its column widths, as fractions of
// the grid's width, per table kind under "DataGrid"; OK saves them.
#pragma once

#include "core/SessionTypes.h"

#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <vector>

class DataGrid;
class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class RecordSet;

class fDataGrid : public QWidget {
    Q_OBJECT
public:
    // Loads the window on the table named by gGridID (read here, and never again).
    explicit fDataGrid(QWidget* parent = nullptr);
    ~fDataGrid() override;

    // ---- the editing copy ----

    // A new, empty copy with the kind's columns.
    void InitFields();
    // The session's table into the copy, each row keyed by its place in the table.
    void GetGlobals();
    // What the copy changed back into the session's table (the channel table
    // also sets the header's channel count): rows and values other windows
    // changed meanwhile stay (tables/mGridMerge.h). Where the two cannot be
    // joined without a guess the user chooses the table to keep, and OK of
    // descriptors that would take samples' curves out of the file asks first.
    // False, nothing taken, when the user chose to go back to the editor.
    bool SetGlobals();
    // The copy rebuilt from the same table of another session record and shown;
    // its rows are all new to the session, which is untouched until OK.
    void LoadCopy(const SessionRec& from);
    // OK's work: the copy back into the session, the session data file backed
    // up and rewritten (a file that could not be written has been reported; the
    // session holds the copy all the same). False when the user chose to go
    // back to the editor: nothing was taken and nothing written.
    bool SaveTables();

    // ---- layout ----

    // Place, size and column fractions from "DataGrid", and back. The place
    // is the frame's, once the main window has taken the editor in (before it
    // maximises it, so that restoring it brings back the stored place).
    void LoadGridLayout();
    void SaveGridLayout();

    // ---- commands ----

    // Opens the report of the sample whose Sample ID stands in that grid row.
    void DescDblClick(int row);

    // ---- the rowers' database and imports (fDataGrid_db.cpp) ----

    // The database file into mCrewDB and the list.
    void ReadCrewDB();
    // mCrewDB to the database file, once To database has run.
    void WriteCrewDB();
    // The grid's rowers merged into mCrewDB, asking before a rower of the same name is rewritten.
    void ExportCrew();
    // The window's table of another session file into the editing copy. The
    // video points and segments take nothing: the user is told, the copy stays.
    void ImportData();
    // The coefficients of the same sensors in another session file into the
    // editing copy's channels. Elsewhere, or when no sensor is found, the user
    // is told and the copy stays as it was.
    void ReadIDs();

    QString mGridID;
    RecordSet* mRecSet = nullptr;
    // The session's table as the copy was taken from it.
    std::vector<std::vector<QVariant>> mBase;
    int16_t mColCount = 0;
    // The rowers' database and whether it changed.
    std::vector<CrewRec> mCrewDB;
    bool mDBChanged = false;

    QWidget* picButtons = nullptr;
    QPushButton *cmdOK = nullptr, *cmdCancel = nullptr, *cmdAdd = nullptr, *cmdDelete = nullptr;
    QPushButton *cmdRead = nullptr, *cmdAppend = nullptr, *cmdCopyPrev = nullptr, *cmdDataBase = nullptr;
    QLabel* lbTips1 = nullptr;
    DataGrid* grdDataGrid = nullptr;
    QWidget* picStatBox = nullptr;
    QToolButton *cmdFirst = nullptr, *cmdPrevious = nullptr, *cmdNext = nullptr, *cmdLast = nullptr;
    QLabel* lblStatus = nullptr;
    QListWidget* DBList = nullptr;
    QToolButton *cmdFromDB = nullptr, *cmdToDB = nullptr;

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdFirst_Click();
    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdLast_Click();
    void cmdCopyPrev_Click();
    void cmdDataBase_Click();
    void cmdFromDB_Click();
    void cmdToDB_Click();
    void cmdRead_Click();
    void cmdAppend_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The window's keys, seen before the grid and its cell editor: true when
    // the key is the window's; act false only asks.
    bool previewKey(QKeyEvent* e, bool act);
    // Shows a row command's failure.
    static void tell(const QString& failure);
    void connectDatabase();
    // The other session file the user picks, read into a record of its own: its path; empty when
    // none was picked, or when it could not be read or holds no table of this kind (the user was told).
    QString readOtherFile(SessionRec& other);
    // Says that a command took nothing into the grid.
    static void tellNothingRead(const QString& why);
};
