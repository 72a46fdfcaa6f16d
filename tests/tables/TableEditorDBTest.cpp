// The table editor's rowers' database and imports, driven through its buttons
// on the fixture session: DataBase lists the rowers, From database copies one
// into the current row, To database merges the crew with its questions and the
// crew editor's OK writes the file (backed up only when it was there), Cancel
// keeps it; Read... and Read IDs take another session file into the editing
// copy only, so Cancel leaves the session and its file as they were.
#include "tables/fDataGrid.h"

#include "core/mGlobFunc.h"
#include "platform/DataGrid.h"
#include "platform/RecordSet.h"
#include "platform/Settings.h"
#include "support/ExampleRecording.h"
#include "tables/TablesFixture.h"
#include "tables/mRowersDB.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

using namespace TablesFixture;
using Dialogs::Answer;

namespace {

const QByteArray kDB = "Crew\r\n"
                       "1\t1\tAnna Rower\tR001\t1.85\t90.00\tJ. Smith\tClub A\tW\tL\t05/07/95\t01/09/08\t0.255\t0.43\t"
                       "0.45\t0.6\t250\t0.22\t0.31\t0.27\t0.08\t0.42\t12\t30\t0.095\t\r\n"
                       "2\t2\tBea Stroke\tR009\t1.78\t70.00\tK. Jones\tClub B\tW\tL\t17/11/01\t15/04/14\t0.26\t0.44\t"
                       "0.46\t0.61\t0\t0.225\t0.32\t0.28\t0.082\t0.43\t15\t28\t0.097\t\r\n"
                       "End\r\n";

class TableEditorDBTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<frmMain>();
        main->resize(1280, 800);
        main->show();
        file = OpenFixtureSession();
        dbPath = TestEnv::ScratchFolder() + QStringLiteral("/rowers.txt");
        Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gRowersDBFN"), dbPath);
    }

    fDataGrid* open(const QString& gridID)
    {
        main->OpenGridForm(gridID, 0);
        QApplication::processEvents();
        const auto open = Children<fDataGrid>(*main);
        return open.empty() ? nullptr : open.back();
    }

    int editors() const { return int(Children<fDataGrid>(*main).size()); }

    // Another session file: the fixture session changed by `change`.
    template <typename F>
    QString otherFile(F change)
    {
        SessionRec other = ReadBack(file);
        change(other);
        const QString path = TestEnv::ScratchFolder() + QStringLiteral("/Other.txt");
        EXPECT_TRUE(mTextIO::WriteSessionFile(path, other, QStringLiteral("Any")));
        return path;
    }

    static QString cell(const fDataGrid* w, int row, const char* caption)
    {
        return w->mRecSet->EditText(row, w->mRecSet->FieldIndex(QLatin1String(caption)));
    }

    static QStringList column(const fDataGrid* w, const char* caption)
    {
        QStringList out;
        for (int r = 0; r < w->mRecSet->RecordCount(); ++r)
            out << cell(w, r, caption);
        return out;
    }

    static void type(fDataGrid* w, int row, const char* caption, const QString& text)
    {
        DataGrid* g = w->grdDataGrid;
        const int col = w->mRecSet->FieldIndex(QLatin1String(caption));
        g->SetCurrentCell(row, col);
        g->edit(g->model()->index(row, col));
        auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->model()->index(row, col)));
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        QApplication::processEvents();
    }

    static QStringList listed(const fDataGrid* w)
    {
        QStringList out;
        for (int i = 0; i < w->DBList->count(); ++i)
            out << w->DBList->item(i)->text();
        return out;
    }

    static void pickFile(const QString& path) { Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, path)); }

    // An editor of the kind with "Typed" typed into its first row's column (a row added when it has none).
    fDataGrid* openTyped(const char* kind, const char* caption)
    {
        fDataGrid* w = open(QLatin1String(kind));
        if (!w)
            return nullptr;
        if (w->mRecSet->RecordCount() == 0)
            w->cmdAdd->click();
        type(w, 0, caption, QStringLiteral("Typed"));
        return w;
    }

    std::unique_ptr<frmMain> main;
    QString file, dbPath;
};

TEST_F(TableEditorDBTest, DataBaseListsTheRowersAndFromDatabaseCopiesOneIntoTheCurrentRow)
{
    TestEnv::WriteFile(dbPath, kDB);
    fDataGrid* w = open(QStringLiteral("Crew"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->DBList->isVisible());
    ASSERT_TRUE(w->cmdDataBase->isEnabled());
    w->cmdDataBase->click();
    w->cmdDataBase->click(); // twice: every rower once
    EXPECT_TRUE(w->DBList->isVisible());
    EXPECT_TRUE(w->cmdFromDB->isVisible());
    EXPECT_TRUE(w->cmdToDB->isVisible());
    EXPECT_EQ(listed(w), QStringList({"Anna Rower", "Bea Stroke"}));
    // They stand at the grid's left, never over it: the first rows' seat, side and name stay in reach.
    QApplication::processEvents();
    const QRect grid = w->grdDataGrid->geometry();
    for (const QWidget* part : {static_cast<const QWidget*>(w->DBList), static_cast<const QWidget*>(w->cmdFromDB),
                                static_cast<const QWidget*>(w->cmdToDB)}) {
        EXPECT_FALSE(part->geometry().intersects(grid)) << part->objectName().toStdString();
        EXPECT_LT(part->geometry().right(), grid.left()) << part->objectName().toStdString();
    }
    EXPECT_EQ(w->DBList->geometry().top(), grid.top());
    EXPECT_GT(w->DBList->width(), 0);
    EXPECT_GT(grid.width(), w->DBList->width());

    // Nothing chosen in the list: nothing happens.
    w->grdDataGrid->SetPosition(1);
    w->cmdFromDB->click();
    EXPECT_EQ(column(w, "Name"), QStringList({"Anna Rower", "Björn Åberg"}));

    // Bea into the second row, every column, seat and side included; lengths shown in millimetres.
    w->DBList->setCurrentRow(1);
    w->cmdFromDB->click();
    EXPECT_EQ(column(w, "Name"), QStringList({"Anna Rower", "Bea Stroke"}));
    EXPECT_EQ(cell(w, 1, "Rower ID"), QStringLiteral("R009"));
    EXPECT_EQ(cell(w, 1, "Coach"), QStringLiteral("K. Jones"));
    EXPECT_EQ(cell(w, 1, "Foot (mm)"), QStringLiteral("260"));
    EXPECT_EQ(cell(w, 1, "Birth Date"), QStringLiteral("17/11/2001"));
    // A double-click on a list entry does the same.
    w->grdDataGrid->SetPosition(0);
    emit w->DBList->itemDoubleClicked(w->DBList->item(1));
    EXPECT_EQ(column(w, "Name"), QStringList({"Bea Stroke", "Bea Stroke"}));
    EXPECT_TRUE(Dialogs::History().empty());

    // Cancel: the session, its file and the database stay as they were.
    const QByteArray session = TestEnv::ReadFile(file);
    w->cmdCancel->click();
    QApplication::processEvents();
    EXPECT_EQ(editors(), 0);
    EXPECT_EQ(gSess.Crew[2].Name, QStringLiteral("Björn Åberg"));
    EXPECT_EQ(TestEnv::ReadFile(file), session);
    EXPECT_EQ(TestEnv::ReadFile(dbPath), kDB);
}

TEST_F(TableEditorDBTest, FromDatabaseIntoAnEmptyCrewSaysToAddARowFirst)
{
    // A new session has no crew yet: the rower has no row to go into.
    TestEnv::WriteFile(dbPath, kDB);
    fDataGrid* w = open(QStringLiteral("Crew"));
    ASSERT_NE(w, nullptr);
    while (w->mRecSet->RecordCount() > 0)
        w->cmdDelete->click();
    w->cmdDataBase->click();
    w->DBList->setCurrentRow(1);
    const std::size_t before = Dialogs::History().size();
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    w->cmdFromDB->click();
    ASSERT_EQ(Dialogs::History().size(), before + 1);
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("No row is current: add or choose the row for the rower first."));
    EXPECT_EQ(w->mRecSet->RecordCount(), 0);

    // Add Row gives the row; the rower then fills it.
    w->cmdAdd->click();
    w->cmdFromDB->click();
    EXPECT_EQ(column(w, "Name"), QStringList({"Bea Stroke"}));
    EXPECT_EQ(Dialogs::History().size(), before + 1);
}

TEST_F(TableEditorDBTest, ToDatabaseMergesAndTheCrewEditorsOKWritesIt)
{
    TestEnv::WriteFile(dbPath, kDB);
    fDataGrid* w = open(QStringLiteral("Crew"));
    ASSERT_NE(w, nullptr);
    w->cmdDataBase->click();
    // The grid's Anna is asked about; Björn is new.
    type(w, 0, "Height (m)", QStringLiteral("1.87"));
    Dialogs::Queue(Dialogs::Say(Answer::Yes));
    w->cmdToDB->click();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text,
              QStringLiteral("The name Anna Rower already exists in Database. Rewrite it?"));
    EXPECT_EQ(Dialogs::History()[0].title, QStringLiteral("Warning!"));
    EXPECT_EQ(listed(w), QStringList({"Anna Rower", "Bea Stroke", "Björn Åberg"}));
    EXPECT_TRUE(w->mDBChanged);
    // Only OK writes the database.
    EXPECT_EQ(TestEnv::ReadFile(dbPath), kDB);

    w->cmdOK->click();
    QApplication::processEvents();
    EXPECT_EQ(editors(), 0);
    EXPECT_EQ(TestEnv::ReadFile(mGlobFunc::BackupPath(dbPath)), kDB);
    std::vector<CrewRec> db;
    ASSERT_TRUE(mRowersDB::ReadCrewDB(db));
    ASSERT_EQ(db.size(), 4u);
    EXPECT_EQ(db[1].Name, QStringLiteral("Anna Rower"));
    EXPECT_FLOAT_EQ(db[1].Height, 1.87f);
    EXPECT_FLOAT_EQ(db[1].Foot, gSess.Crew[1].Foot); // the grid's millimetres back in the session's unit
    EXPECT_EQ(db[3].Name, QStringLiteral("Björn Åberg"));
    EXPECT_EQ(gSess.Crew[1].Height, 1.87f);
}

TEST_F(TableEditorDBTest, ADatabaseNotThereYetIsMadeWithoutABackup)
{
    fDataGrid* w = open(QStringLiteral("Crew"));
    ASSERT_NE(w, nullptr);
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    w->cmdDataBase->click();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Can't open Rower's Database file: ") + dbPath);
    EXPECT_TRUE(w->DBList->isVisible());
    EXPECT_EQ(w->DBList->count(), 0);
    w->cmdToDB->click();
    EXPECT_EQ(listed(w), QStringList({"Anna Rower", "Björn Åberg"}));
    w->cmdOK->click();
    QApplication::processEvents();
    EXPECT_FALSE(QFile::exists(mGlobFunc::BackupPath(dbPath)));
    EXPECT_TRUE(TestEnv::ReadFile(dbPath).startsWith("Crew\r\n1\t1\tAnna Rower\t"));
    EXPECT_EQ(Dialogs::History().size(), 1u);
}

TEST_F(TableEditorDBTest, CancelDropsTheMergeAndOKWithoutOneLeavesTheDatabase)
{
    TestEnv::WriteFile(dbPath, kDB);
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK without To database" : "Cancel after To database");
        fDataGrid* w = open(QStringLiteral("Crew"));
        ASSERT_NE(w, nullptr);
        w->cmdDataBase->click();
        if (ok) {
            w->cmdOK->click();
        } else {
            Dialogs::Queue(Dialogs::Say(Answer::No));
            w->cmdToDB->click();
            EXPECT_EQ(w->DBList->count(), 3);
            w->cmdCancel->click();
        }
        QApplication::processEvents();
        EXPECT_EQ(editors(), 0);
        EXPECT_EQ(TestEnv::ReadFile(dbPath), kDB);
        EXPECT_FALSE(QFile::exists(mGlobFunc::BackupPath(dbPath)));
    }
}

TEST_F(TableEditorDBTest, ASettingNamingAnotherFileNeverReplacesIt)
{
    // The setting names the session file itself: it is read as no database and never written as one.
    Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gRowersDBFN"), file);
    const QByteArray session = TestEnv::ReadFile(file);
    fDataGrid* w = open(QStringLiteral("Crew"));
    ASSERT_NE(w, nullptr);
    w->cmdDataBase->click();
    EXPECT_EQ(w->DBList->count(), 0);
    w->cmdToDB->click();
    EXPECT_EQ(w->DBList->count(), 2);
    w->DBList->setCurrentRow(0);
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    w->cmdOK->click();
    QApplication::processEvents();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_TRUE(Dialogs::History()[0].text.startsWith(u'"' + file + QStringLiteral("\" is not a rowers' database")));
    // The session file holds the session (rewritten by OK), not a list of rowers.
    const SessionRec back = ReadBack(file);
    EXPECT_EQ(back.Calibr.size(), gSess.Calibr.size());
    EXPECT_TRUE(TestEnv::ReadFile(file).startsWith("Main\r\n"));
    (void)session;
}

TEST_F(TableEditorDBTest, DatabaseCommandsDoNothingInOtherTables)
{
    TestEnv::WriteFile(dbPath, kDB);
    fDataGrid* w = open(QStringLiteral("Boat"));
    ASSERT_NE(w, nullptr);
    const auto before = w->mRecSet->GetRows();
    w->cmdDataBase->click();
    EXPECT_TRUE(w->DBList->isVisible());
    EXPECT_EQ(w->DBList->count(), 0);
    w->cmdToDB->click();
    w->cmdFromDB->click();
    EXPECT_EQ(w->mRecSet->GetRows(), before);
    EXPECT_FALSE(w->mDBChanged);
    w->cmdOK->click();
    QApplication::processEvents();
    EXPECT_EQ(TestEnv::ReadFile(dbPath), kDB);
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST_F(TableEditorDBTest, ReadTakesTheOtherFilesTableIntoTheCopyOnly)
{
    const QString other = otherFile([](SessionRec& s) {
        s.Crew.resize(2);
        s.Crew[1].Name = QStringLiteral("Imported Rower");
        s.Crew[1].Foot = 0.3f;
    });
    const QByteArray session = TestEnv::ReadFile(file);
    fDataGrid* w = open(QStringLiteral("Crew"));
    ASSERT_NE(w, nullptr);

    // A cancelled file dialog changes nothing.
    type(w, 0, "Club", QStringLiteral("Typed"));
    pickFile(QString());
    w->cmdRead->click();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].kind, Dialogs::Kind::FileOpen);
    EXPECT_EQ(Dialogs::History()[0].title, QStringLiteral("File to Load Data From"));
    EXPECT_EQ(Dialogs::History()[0].filter, QStringLiteral("All Files (*.txt)"));
    EXPECT_EQ(cell(w, 0, "Club"), QStringLiteral("Typed"));

    // The other file's crew replaces the copy, edits not confirmed included; the session waits.
    pickFile(other);
    w->cmdRead->click();
    EXPECT_EQ(column(w, "Name"), QStringList({"Imported Rower"}));
    EXPECT_EQ(cell(w, 0, "Foot (mm)"), QStringLiteral("300"));
    ASSERT_EQ(gSess.Crew.size(), 3u);
    EXPECT_EQ(gSess.Crew[1].Name, QStringLiteral("Anna Rower"));

    // Cancel leaves the session and its file as they were.
    w->cmdCancel->click();
    QApplication::processEvents();
    ASSERT_EQ(gSess.Crew.size(), 3u);
    EXPECT_EQ(gSess.Crew[1].Name, QStringLiteral("Anna Rower"));
    EXPECT_EQ(TestEnv::ReadFile(file), session);

    // OK takes it into the session and its file, the rows carrying the session's name.
    w = open(QStringLiteral("Crew"));
    pickFile(other);
    w->cmdRead->click();
    w->cmdOK->click();
    QApplication::processEvents();
    ASSERT_EQ(gSess.Crew.size(), 2u);
    EXPECT_EQ(gSess.Crew[1].Name, QStringLiteral("Imported Rower"));
    EXPECT_EQ(gSess.Crew[1].Source, gSessionName);
    const SessionRec back = ReadBack(file);
    ASSERT_EQ(back.Crew.size(), 2u);
    EXPECT_FLOAT_EQ(back.Crew[1].Foot, 0.3f);
}

TEST_F(TableEditorDBTest, ReadNumbersTheChannelsAndFillsMissingTables)
{
    // Four channels numbered 1, 2, 5 and 6 in the other file; no acquisition display there.
    const QString other = otherFile([](SessionRec& s) {
        s.Calibr.resize(5);
        const int numbers[] = {0, 1, 2, 5, 6};
        for (int r = 1; r <= 4; ++r) {
            s.Calibr[std::size_t(r)].Chan = numbers[r];
            s.Calibr[std::size_t(r)].ParamID = QStringLiteral("X%1").arg(r);
        }
        s.Main.ChanCount = 4;
        s.View1.clear();
    });
    fDataGrid* w = open(QStringLiteral("Calibr"));
    ASSERT_NE(w, nullptr);
    pickFile(other);
    w->cmdRead->click();
    EXPECT_EQ(column(w, "Chan"), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(column(w, "ParamID"), QStringList({"X1", "X2", "X3", "X4"}));
    EXPECT_EQ(gSess.Main.ChanCount, 3);
    w->cmdOK->click();
    QApplication::processEvents();
    ASSERT_EQ(gSess.Calibr.size(), 5u);
    EXPECT_EQ(gSess.Calibr[4].Chan, 4);
    EXPECT_EQ(gSess.Main.ChanCount, 4);

    // A display table the other file lacks is not taken: the copy stays as it was.
    w = open(QStringLiteral("View1"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->mRecSet->RecordCount(), 3);
    pickFile(other);
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    w->cmdRead->click();
    EXPECT_EQ(w->mRecSet->RecordCount(), 3);
    EXPECT_EQ(cell(w, 0, "ID"), QStringLiteral("A1"));
    w->cmdCancel->click();
    QApplication::processEvents();
    EXPECT_EQ(gSess.View1.size(), 3u);

    // A file that cannot be read is reported, and the copy stays as it was.
    const struct {
        const char* kind;
        int rows;
    } missingCases[] = {{"View1", 3}, {"Crew", 2}};
    for (const auto& [kind, rows] : missingCases) {
        SCOPED_TRACE(kind);
        Dialogs::SetScripted(true);
        w = open(QLatin1String(kind));
        ASSERT_NE(w, nullptr);
        const QString missing = TestEnv::ScratchFolder() + QStringLiteral("/Missing.txt");
        pickFile(missing);
        Dialogs::Queue(Dialogs::Say(Answer::OK));
        w->cmdRead->click();
        ASSERT_EQ(Dialogs::History().size(), 2u);
        EXPECT_EQ(Dialogs::History()[1].text, QStringLiteral("Can't open file: ") + missing);
        EXPECT_EQ(w->mRecSet->RecordCount(), rows);
        w->cmdCancel->click();
        QApplication::processEvents();
    }
    EXPECT_EQ(gSess.View1.size(), 3u);
    EXPECT_EQ(gSess.Crew.size(), 3u);

}

TEST_F(TableEditorDBTest, ReadFromAFileWithoutTheTableSaysSoAndKeepsTheCopy)
{
    const QString log = TestEnv::ScratchFolder() + QStringLiteral("/Regatta_001.zqr");
    TestEnv::WriteFile(log, ExampleRecording::RawLog(2));
    const QString targets = TestEnv::ScratchFolder() + QStringLiteral("/Targets.ini");
    TestEnv::WriteFile(targets, ExampleRecording::Targets().join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    const QString session = otherFile([](SessionRec&) {});
    const struct {
        const char* kind;
        QString path;
        const char* section;
        const char* column;
    } cases[] = {{"Crew", log, "Crew", "Club"},
                 {"Desc", targets, "Desc", "Comment"},
                 {"Calibr", targets, "Calibr", "Sensor ID"},
                 {"View1", log, "View1", "ID"},
                 // The fifth display table lives in memory only: no file holds it.
                 {"View5", session, "View5", "ID"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Dialogs::SetScripted(true);
        fDataGrid* w = openTyped(c.kind, c.column);
        ASSERT_NE(w, nullptr);
        const auto rows = w->mRecSet->GetRows();
        pickFile(c.path);
        Dialogs::Queue(Dialogs::Say(Answer::OK));
        w->cmdRead->click();
        ASSERT_EQ(Dialogs::History().size(), 2u);
        EXPECT_EQ(Dialogs::History()[1].text, QStringLiteral("\"") + c.path
                                                  + QStringLiteral("\" holds no table of this kind: it has no \"")
                                                  + QLatin1String(c.section)
                                                  + QStringLiteral("\" section.\n\nThe grid was left as it was."));
        EXPECT_EQ(Dialogs::History()[1].title, QStringLiteral("Warning!"));
        EXPECT_TRUE(w->mRecSet->GetRows() == rows);
        // OK writes the copy as it was, the edit typed before included.
        w->cmdOK->click();
        QApplication::processEvents();
        EXPECT_EQ(editors(), 0);
    }
    const SessionRec back = ReadBack(file);
    EXPECT_EQ(back.Crew.size(), 3u);
    EXPECT_EQ(back.Crew[1].Club, QStringLiteral("Typed"));
    EXPECT_EQ(back.Desc.size(), 3u);
    EXPECT_EQ(back.Desc[1].Comment, QStringLiteral("Typed"));
    EXPECT_EQ(back.Calibr.size(), 4u);
    EXPECT_EQ(back.Calibr[1].SensorID, QStringLiteral("Typed"));
    EXPECT_EQ(back.View1.size(), 3u);
    EXPECT_EQ(back.View1[0].ID, QStringLiteral("Typed"));
    EXPECT_EQ(gSess.View5.size(), 1u);

    // Read IDs says the same of a file without channels.
    Dialogs::SetScripted(true);
    fDataGrid* w = open(QStringLiteral("Calibr"));
    const auto rows = w->mRecSet->GetRows();
    pickFile(log);
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    w->cmdAppend->click();
    ASSERT_EQ(Dialogs::History().size(), 2u);
    EXPECT_TRUE(Dialogs::History()[1].text.contains(QStringLiteral("holds no table of this kind")));
    EXPECT_TRUE(w->mRecSet->GetRows() == rows);
    w->cmdCancel->click();
    QApplication::processEvents();

    // A file that holds the table empty is taken: the crew becomes empty.
    const QString noCrew = otherFile([](SessionRec& s) { s.Crew.resize(1); });
    ASSERT_TRUE(TestEnv::ReadFile(noCrew).contains("Crew\r\nEnd\r\n"));
    Dialogs::SetScripted(true);
    w = open(QStringLiteral("Crew"));
    pickFile(noCrew);
    w->cmdRead->click();
    EXPECT_EQ(w->mRecSet->RecordCount(), 0);
    for (const auto& shown : Dialogs::History())
        EXPECT_EQ(shown.kind, Dialogs::Kind::FileOpen) << shown.text.toStdString();
}

TEST_F(TableEditorDBTest, ReadTakesTheSameTableOfEveryOtherKind)
{
    const QString other = otherFile([](SessionRec& s) {
        s.Boat.resize(std::max<std::size_t>(s.Boat.size(), 2));
        s.Boat[1].Comment = QStringLiteral("Other boat");
        s.View3.resize(std::max<std::size_t>(s.View3.size(), 1));
        s.View3[0].ID = QStringLiteral("OTH3");
        s.View4.resize(std::max<std::size_t>(s.View4.size(), 1));
        s.View4[0].ID = QStringLiteral("OTH4");
        s.Desc.resize(std::max<std::size_t>(s.Desc.size(), 2));
        s.Desc[1].SampleID = QStringLiteral("OTH1");
        s.VidSegs.resize(std::max<std::size_t>(s.VidSegs.size(), 1));
        s.VidSegs[0].SegmentID = QStringLiteral("OTH");
    });
    const QByteArray session = TestEnv::ReadFile(file);
    const SessionRec before = gSess;
    // The fifth display table is never in a file: it comes in as one empty row.
    const struct {
        const char* kind;
        const char* caption;
        const char* first;
    } cases[] = {{"Boat", "Comment", "Other boat"}, {"View3", "ID", "OTH3"}, {"View4", "ID", "OTH4"},
                 {"Desc", "Sample ID", "OTH1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        fDataGrid* w = open(QLatin1String(c.kind));
        ASSERT_NE(w, nullptr);
        pickFile(other);
        w->cmdRead->click();
        ASSERT_GT(w->mRecSet->RecordCount(), 0);
        EXPECT_EQ(cell(w, 0, c.caption), QLatin1String(c.first));
        w->cmdCancel->click();
        QApplication::processEvents();
    }

    // Cancel left the session and its file as they were.
    EXPECT_EQ(TestEnv::ReadFile(file), session);
    ASSERT_EQ(gSess.Boat.size(), before.Boat.size());
    ASSERT_EQ(gSess.Desc.size(), before.Desc.size());
    ASSERT_EQ(gSess.View3.size(), before.View3.size());
    ASSERT_GE(gSess.Boat.size(), 2u);
    ASSERT_GE(gSess.Desc.size(), 2u);
    ASSERT_GE(gSess.View3.size(), 1u);
    EXPECT_EQ(gSess.Boat[1].Comment, before.Boat[1].Comment);
    EXPECT_EQ(gSess.Desc[1].SampleID, QStringLiteral("S01"));
    EXPECT_EQ(gSess.View3[0].ID, QStringLiteral("A1"));
    // Only the file dialogs were shown.
    for (const auto& shown : Dialogs::History())
        EXPECT_EQ(shown.kind, Dialogs::Kind::FileOpen) << shown.text.toStdString();
}

TEST_F(TableEditorDBTest, ReadIDsTakesTheCoefficientsOfTheSameSensorsIntoTheCopy)
{
    // Three rows of the sensor HF-77 in the other file: H, A and H again; the last H wins.
    const QString other = otherFile([](SessionRec& s) {
        s.Calibr.resize(4);
        const char* params[] = {"", "H7", "A7", "H9"};
        for (int r = 1; r <= 3; ++r) {
            ChannelRec& c = s.Calibr[std::size_t(r)];
            c.ParamID = QLatin1String(params[r]);
            c.SensorID = QStringLiteral("HF-77");
            c.Q0 = 10 * r;
            c.Q1 = 10 * r + 1;
        }
        s.Main.ChanCount = 3;
    });
    const QByteArray session = TestEnv::ReadFile(file);
    fDataGrid* w = open(QStringLiteral("Calibr"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(column(w, "Sensor ID"), QStringList({"SN123", "HF-77", ""}));
    type(w, 2, "Lever", QStringLiteral("1.5"));
    pickFile(other);
    w->cmdAppend->click();
    EXPECT_EQ(column(w, "Q0"), QStringList({"-34.5678", "30", "0"}));
    EXPECT_EQ(column(w, "Q1"), QStringList({"0.012345679", "31", "1"}));
    // Edits not yet confirmed stay; the session waits for OK.
    EXPECT_EQ(cell(w, 2, "Lever"), QStringLiteral("1.5"));
    EXPECT_DOUBLE_EQ(gSess.Calibr[2].Q0, -12.3456);
    w->cmdCancel->click();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(gSess.Calibr[2].Q0, -12.3456);
    EXPECT_EQ(TestEnv::ReadFile(file), session);

    // A file in which none of the channels' sensors is found: nothing was read, and the user is told.
    const QString strangers = otherFile([](SessionRec& s) {
        for (ChannelRec& c : s.Calibr)
            c.SensorID = QStringLiteral("XX-1");
    });
    w = open(QStringLiteral("Calibr"));
    ASSERT_NE(w, nullptr);
    type(w, 0, "Q0", QStringLiteral("2.5"));
    const auto rows = w->mRecSet->GetRows();
    Dialogs::SetScripted(true);
    pickFile(strangers);
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    w->cmdAppend->click();
    ASSERT_EQ(Dialogs::History().size(), 2u);
    EXPECT_EQ(Dialogs::History()[1].text, QStringLiteral("No channel's sensor is in \"") + strangers
                                              + QStringLiteral("\" with a ParamID of the same kind: no coefficients "
                                                               "were read.\n\nThe grid was left as it was."));
    EXPECT_EQ(Dialogs::History()[1].title, QStringLiteral("Information"));
    EXPECT_TRUE(w->mRecSet->GetRows() == rows);
}

TEST_F(TableEditorDBTest, ReadAndReadIDsWhereTheyTakeNothingKeepTheGridAndSaySo)
{
    const QString points = QStringLiteral("The points for video digitising are not read from another session file."
                                          "\n\nThe grid was left as it was.");
    const QString segments = QStringLiteral("The segments for video digitising are not read from another session "
                                            "file.\n\nThe grid was left as it was.");
    const QString ids = QStringLiteral("Read IDs takes the calibration coefficients of known sensors into the channel "
                                       "table only.\n\nThe grid was left as it was.");
    const struct {
        const char* kind;
        bool readIDs;
        const char* column;
        const QString& message;
    } cases[] = {{"Dots", false, "Point Name", points},  {"Segs", false, "Segment Name", segments},
                 {"Crew", true, "Club", ids},            {"View1", true, "ID", ids},
                 {"View3", true, "ID", ids},             {"View4", true, "ID", ids},
                 {"View5", true, "ID", ids},             {"Boat", true, "Comment", ids},
                 {"Desc", true, "Comment", ids},         {"Dots", true, "Point Name", ids},
                 {"Segs", true, "Segment Name", ids}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.readIDs ? " Read IDs" : " Read..."));
        Dialogs::SetScripted(true);
        fDataGrid* w = openTyped(c.kind, c.column);
        ASSERT_NE(w, nullptr);
        const auto rows = w->mRecSet->GetRows();
        // No file is asked for: nothing would be taken from it.
        Dialogs::Queue(Dialogs::Say(Answer::OK));
        (c.readIDs ? w->cmdAppend : w->cmdRead)->click();
        ASSERT_EQ(Dialogs::History().size(), 1u);
        EXPECT_EQ(Dialogs::History()[0].text, c.message);
        EXPECT_EQ(Dialogs::History()[0].title, QStringLiteral("Information"));
        EXPECT_TRUE(w->mRecSet->GetRows() == rows);
        EXPECT_EQ(cell(w, 0, c.column), QStringLiteral("Typed"));
        w->cmdCancel->click();
        QApplication::processEvents();
    }
}

TEST_F(TableEditorDBTest, OkAsksBeforeTheDescriptorsTakeTheSessionsCurvesOutOfTheFile)
{
    // Read... in View > Typical from a session whose samples are S01 and S07: S02 would have no descriptor.
    const QString other = otherFile([](SessionRec& s) { s.Desc[2].SampleID = QStringLiteral("S07"); });
    const QByteArray session = TestEnv::ReadFile(file);
    fDataGrid* w = open(QStringLiteral("Desc"));
    ASSERT_NE(w, nullptr);
    pickFile(other);
    w->cmdRead->click();
    ASSERT_EQ(column(w, "Sample ID"), QStringList({"S01", "S07"}));
    const QString question = QStringLiteral(
        "OK would take the curves of 1 processed sample (S02) out of the session data file: the file keeps the "
        "curves of the samples that have a descriptor only.\n\nSave the descriptors anyway? No goes back to the "
        "editor.");

    // No: back to the editor, nothing taken.
    Dialogs::Queue(Dialogs::Say(Answer::No));
    w->cmdOK->click();
    QApplication::processEvents();
    ASSERT_EQ(Dialogs::History().size(), 2u);
    EXPECT_EQ(Dialogs::History()[1].text, question);
    EXPECT_EQ(Dialogs::History()[1].title, QStringLiteral("Warning!"));
    EXPECT_EQ(Dialogs::History()[1].buttons, Dialogs::Buttons::YesNo);
    EXPECT_EQ(editors(), 1);
    EXPECT_EQ(gSess.Desc[2].SampleID, QStringLiteral("S02"));
    EXPECT_EQ(TestEnv::ReadFile(file), session);

    // Yes: the descriptors are saved and S02's curves are not in the file (the session keeps them in memory).
    Dialogs::Queue(Dialogs::Say(Answer::Yes));
    w->cmdOK->click();
    QApplication::processEvents();
    EXPECT_EQ(editors(), 0);
    EXPECT_EQ(Dialogs::History().back().text, question);
    const SessionRec back = ReadBack(file);
    ASSERT_EQ(back.Desc.size(), 3u);
    EXPECT_EQ(back.Desc[2].SampleID, QStringLiteral("S07"));
    const QByteArray written = TestEnv::ReadFile(file);
    EXPECT_TRUE(written.contains("\r\nS01\tA1\t"));
    EXPECT_FALSE(written.contains("\r\nS02\t"));
    int kept = 0;
    for (const ColumnRec& c : gSess.DataCols)
        kept += c.SampleID == u"S02" ? 1 : 0;
    EXPECT_EQ(kept, 3);
}

TEST_F(TableEditorDBTest, OpeningAndReadingMeasureTheColumnsAFewTimesWhateverTheRows)
{
    // Measures of the columns taken by each step, with tables of n rows: each reads the column's
    // cells, so measuring every column again for every cell set made a fill take the square of the rows.
    struct Cost {
        int open, read, readIDs, descCols, calibrCols;
    };
    auto cost = [this](int n) {
        SCOPED_TRACE(n);
        const QString other = otherFile([n](SessionRec& s) {
            s.Desc.resize(std::size_t(n) + 1);
            s.Calibr.resize(std::size_t(n) + 1);
            for (int r = 1; r <= n; ++r) {
                s.Desc[std::size_t(r)].SampleID = QStringLiteral("S%1").arg(r, 2, 10, QLatin1Char('0'));
                s.Desc[std::size_t(r)].Comment = QStringLiteral("Sample %1").arg(r);
                ChannelRec& c = s.Calibr[std::size_t(r)];
                c.ParamID = QStringLiteral("G%1").arg(r);
                c.SensorID = QStringLiteral("SN%1").arg(r);
                c.Q0 = r;
                c.Q1 = 1.0 / r;
            }
            s.Main.ChanCount = int16_t(n);
        });
        Cost c{};
        gSess.Desc = ReadBack(other).Desc;
        fDataGrid* w = open(QStringLiteral("Desc"));
        c.open = w->grdDataGrid->Measures();
        c.descCols = w->mRecSet->FieldCount();
        pickFile(other);
        w->cmdRead->click();
        QApplication::processEvents();
        EXPECT_EQ(w->mRecSet->RecordCount(), n);
        c.read = w->grdDataGrid->Measures() - c.open;
        w->cmdCancel->click();

        gSess.Calibr = ReadBack(other).Calibr;
        for (std::size_t r = 1; r < gSess.Calibr.size(); ++r)
            gSess.Calibr[r].Q0 = gSess.Calibr[r].Q1 = 0;
        w = open(QStringLiteral("Calibr"));
        c.calibrCols = w->mRecSet->FieldCount();
        const int before = w->grdDataGrid->Measures();
        pickFile(other);
        w->cmdAppend->click();
        QApplication::processEvents();
        EXPECT_EQ(cell(w, n - 1, "Q0"), QString::number(n));
        c.readIDs = w->grdDataGrid->Measures() - before;
        w->cmdCancel->click();
        QApplication::processEvents();
        return c;
    };
    const Cost few = cost(30), many = cost(120);
    // Read... and Read IDs fill the copy, then measure each column once.
    EXPECT_EQ(few.read, few.descCols);
    EXPECT_EQ(many.read, many.descCols);
    EXPECT_EQ(few.readIDs, few.calibrCols);
    EXPECT_EQ(many.readIDs, many.calibrCols);
    // Opening measures when the copy is bound and when it is shown, not for every size the window takes.
    EXPECT_EQ(many.open, few.open);
    EXPECT_LE(many.open, 3 * many.descCols);
}

TEST_F(TableEditorDBTest, ReadKeepsTheColumnWidths)
{
    const QString other = otherFile([](SessionRec& s) { s.Crew[1].Name = QStringLiteral("Imported Rower"); });
    fDataGrid* w = open(QStringLiteral("Crew"));
    ASSERT_NE(w, nullptr);
    DataGrid* g = w->grdDataGrid;
    // Widths that follow the columns' needs go on following them.
    pickFile(other);
    w->cmdRead->click();
    QApplication::processEvents();
    EXPECT_TRUE(g->AutoWidths);
    EXPECT_GE(g->columnWidth(2), g->ColumnNeed(2));
    // Widths the user set stay as they were.
    g->horizontalHeader()->resizeSection(2, 300);
    const std::vector<double> fractions = g->ColW;
    pickFile(other);
    w->cmdRead->click();
    QApplication::processEvents();
    EXPECT_FALSE(g->AutoWidths);
    EXPECT_EQ(g->ColW, fractions);
    EXPECT_EQ(g->columnWidth(2), int(std::floor(g->InnerWidth() * fractions[2] + 1e-6)));
    EXPECT_EQ(g->CurrentRow(), 0);
}

TEST_F(TableEditorDBTest, Picture)
{
    TestEnv::WriteFile(dbPath, kDB);
    fDataGrid* w = open(QStringLiteral("Crew"));
    ASSERT_NE(w, nullptr);
    w->cmdDataBase->click();
    w->DBList->setCurrentRow(1);
    SavePicture(main.get(), QStringLiteral("fDataGrid_database.png"));
}

} // namespace
