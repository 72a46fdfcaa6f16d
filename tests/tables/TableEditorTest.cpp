// The table editor, opened from the main window's commands on the fixture
// session: every table kind read into the grid and written back unchanged,
// padding, units and the order of the box columns, rows added, deleted and
// copied, navigation by buttons and keys, values refused with the column's
// name, OK and Cancel, the saved layout, and the report opened by a
// double-click on a sample. With KESTANE_SCREENSHOTS naming a folder, pictures
// of the editor on every table kind are written there.
#include "tables/fDataGrid.h"

#include "acquisition/fDoCalibr.h"
#include "analysis/fData02view.h"
#include "analysis/fData03report.h"
#include "app/mMain.h"
#include "core/mGlobFunc.h"
#include "core/mVidDigit.h"
#include "platform/DataGrid.h"
#include "platform/NumText.h"
#include "platform/RecordSet.h"
#include "platform/Settings.h"
#include "support/ExampleRecording.h"
#include "support/FileSizeLimit.h"
#include "tables/TablesFixture.h"
#include "tables/fSession.h"
#include "tables/fSwap.h"
#include "tables/mGridTables.h"

#include <QAction>
#include <QDialog>
#include <QTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

using namespace TablesFixture;
using Dialogs::Answer;

namespace {

class TableEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<frmMain>();
        main->resize(1280, 800);
        main->show();
        file = OpenFixtureSession();
    }

    // The editor a menu command opens.
    fDataGrid* command(QAction* action)
    {
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
        QApplication::processEvents();
        const auto open = Children<fDataGrid>(*main);
        return open.empty() ? nullptr : open.back();
    }
    fDataGrid* open(const QString& gridID)
    {
        main->OpenGridForm(gridID, 0);
        QApplication::processEvents();
        const auto open = Children<fDataGrid>(*main);
        return open.empty() ? nullptr : open.back();
    }

    std::unique_ptr<frmMain> main;
    QString file;
};

void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, k, mods);
    QCoreApplication::sendEvent(w, &press);
    QApplication::processEvents();
}

// Types into a cell as the user does: its editor opened, the text put in, Enter.
void type(fDataGrid* w, int row, int col, const QString& text)
{
    DataGrid* g = w->grdDataGrid;
    g->SetCurrentCell(row, col);
    g->edit(g->model()->index(row, col));
    auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->model()->index(row, col)));
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
    key(editor, Qt::Key_Return);
}

// Brings an editor to the front, as a click on it does, so that its cells take typing.
void activate(fDataGrid* w)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->mdiArea()->setActiveSubWindow(sub);
    QApplication::processEvents();
}

int column(fDataGrid* w, const char* caption) { return w->mRecSet->FieldIndex(QString::fromLatin1(caption)); }

// A cell as the grid shows it.
QString cell(fDataGrid* w, int row, const char* caption) { return w->mRecSet->EditText(row, column(w, caption)); }

QStringList shownMessages()
{
    QStringList out;
    for (const Dialogs::Shown& s : Dialogs::History())
        out << s.text;
    return out;
}

} // namespace

TEST_F(TableEditorTest, Screenshots)
{
    const QString dir = qEnvironmentVariable("KESTANE_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "set KESTANE_SCREENSHOTS to a folder to write the pictures";
    for (const char* kind : {"Calibr", "Crew", "View1", "View3", "View4", "Boat", "Desc", "Dots", "Segs"}) {
        fDataGrid* w = open(QString::fromLatin1(kind));
        ASSERT_NE(w, nullptr) << kind;
        w->grdDataGrid->SetCurrentCell(1, 2);
        QApplication::processEvents();
        EXPECT_TRUE(main->grab().save(dir + QStringLiteral("/table_editor_%1.png").arg(QLatin1String(kind))));
        w->cmdCancel_Click();
        QApplication::processEvents();
    }
    // A restored, small editor with a cell being typed.
    fDataGrid* w = open(QStringLiteral("View1"));
    w->parentWidget()->showNormal();
    w->parentWidget()->setGeometry(40, 30, 640, 360);
    w->grdDataGrid->SetCurrentCell(1, 1);
    w->grdDataGrid->edit(w->grdDataGrid->currentIndex());
    QApplication::processEvents();
    EXPECT_TRUE(main->grab().save(dir + QStringLiteral("/table_editor_small.png")));
}

namespace {

struct KindCase {
    const char* command;
    const char* gridID;
    const char* caption;
    int columns;
    const char* first;
    const char* last;
    int rows; // in the fixture
};

const KindCase kKinds[] = {
    {"mnuSetCalibr", "Calibr", "Calibration Data", 26, "Chan", "Ref.Tab.FN", 3},
    {"mnuSetCrew", "Crew", "Crew Data", 25, "Seat", "Hips to seat (mm)", 2},
    {"mnuSetView1", "View1", "Aquisition Display", 21, "Seat", "Diam,Font,X,Y", 3},
    {"mnuSetView3", "View3", "Report Display", 21, "Seat", "Diam,Font,X,Y", 1},
    {"mnuSetView4", "View4", "Animation Display", 21, "Seat", "Diam,Font,X,Y", 2},
    {"mnuSetBoat", "Boat", "Boat Set-up Data", 30, "Seat", "Comment", 2},
    {"mnuViewTyp", "Desc", "Processed samples descriptors", 17, "Sample ID", "Video FN", 2},
    {"mnuSetDots", "Dots", "Points for video digitising", 3, "Point ID", "IsAngle", 3},
    {"mnuSetSegs", "Segs", "Segments for video digitising", 10, "Segment ID", "Y2", 2},
};

// The bytes the session file holds when rec is written.
QByteArray fileBytes(const SessionRec& rec)
{
    const QString path = TestEnv::ScratchFolder() + QStringLiteral("/expected.txt");
    EXPECT_TRUE(mTextIO::WriteSessionFile(path, rec, QStringLiteral("Any")));
    return TestEnv::ReadFile(path);
}

QString padded(const QString& s) { return s.isEmpty() ? s : s.leftJustified(30, u' '); }

} // namespace

TEST_F(TableEditorTest, EveryCommandOpensItsTableMaximisedWithItsCaptionColumnsAndRows)
{
    const QString channelHelp =
        QStringLiteral("Side: 1-Port Sweep, 2-Star Sweep, 3-Port Scull, 4-Star Scull\n"
                       "Mode: 0-Normal, 1-Angular=*2Pi*Lever. Visible: 0/1 - Hide/Show in Data View\n"
                       "Proc.Mode: 0-Linear, 1-Square one line, 2-Square two lines, 3-Absolute, 4-Ref.Table");
    const QString displayHelp =
        QStringLiteral("Mode: 0-X time, 1-X the first parameter. \n"
                       "Operation: 0-None, 1-Add, 2-Substract, 3-Multy, 4-Average, 5-Integral, 6-Differential, "
                       "7-Segm.Speed, 8-Power, 11-XY Anim., 12-XZ Anim., 13-YZ Anim.\n"
                       "Functions: Mod., MinX., MaxX., MinY., MaxY.  Aver.Mode=1 for Vertical Angle");
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.gridID);
        fDataGrid* w = command(main->findChild<QAction*>(QString::fromLatin1(k.command)));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->mGridID, QString::fromLatin1(k.gridID));
        EXPECT_EQ(w->windowTitle(), QString::fromLatin1(k.caption));
        EXPECT_TRUE(w->parentWidget()->isMaximized());
        const QString help = QString::fromLatin1(k.gridID) == u"Calibr" ? channelHelp
                             : QString::fromLatin1(k.gridID).startsWith(u"View") ? displayHelp
                                                                                   : QString();
        EXPECT_EQ(w->lbTips1->text(), help);
        EXPECT_EQ(w->mColCount, k.columns);
        EXPECT_EQ(w->mRecSet->headerData(0, Qt::Horizontal).toString(), QString::fromLatin1(k.first));
        EXPECT_EQ(w->mRecSet->headerData(k.columns - 1, Qt::Horizontal).toString(), QString::fromLatin1(k.last));
        EXPECT_EQ(w->mRecSet->RecordCount(), k.rows);
        // Every button is there in every kind; the first row is current.
        for (QPushButton* b : {w->cmdOK, w->cmdCancel, w->cmdAdd, w->cmdDelete, w->cmdRead, w->cmdAppend,
                               w->cmdCopyPrev, w->cmdDataBase})
            EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
        EXPECT_EQ(w->grdDataGrid->CurrentRow(), 0);
        EXPECT_EQ(w->lblStatus->text(), QStringLiteral("   #0"));
        w->cmdCancel_Click();
        QApplication::processEvents();
    }
    EXPECT_TRUE(Children<fDataGrid>(*main).empty());
    // Tables with rows from 1 show rows 1 on; the first channel row shown is channel 1.
    fDataGrid* w = open(QStringLiteral("Calibr"));
    EXPECT_EQ(cell(w, 0, "Chan"), QStringLiteral("1"));
    EXPECT_EQ(cell(w, 0, "ParamID"), QStringLiteral("A1"));
    // Kinds no command opens: the fifth display table, and the two without a table.
    for (const char* kind : {"View5", "Antro", "Targets"}) {
        w = open(QString::fromLatin1(kind));
        ASSERT_NE(w, nullptr) << kind;
        EXPECT_EQ(w->mRecSet->RecordCount(), 0) << kind;
    }
    EXPECT_EQ(Children<fDataGrid>(*main)[1]->windowTitle(), QStringLiteral("Immediate feedback Display"));
    EXPECT_EQ(Children<fDataGrid>(*main)[2]->windowTitle(), QStringLiteral("Data Grid"));
    EXPECT_EQ(Children<fDataGrid>(*main)[2]->mColCount, 17);
    EXPECT_EQ(Children<fDataGrid>(*main)[3]->windowTitle(), QStringLiteral("Target values"));
    EXPECT_EQ(Children<fDataGrid>(*main)[3]->mColCount, 0);
}

TEST_F(TableEditorTest, OkWithoutAChangeBacksUpAndRewritesEveryKindAsItWas)
{
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.gridID);
        const QByteArray old = TestEnv::ReadFile(file);
        SessionRec expect = gSess;
        // Texts kept as held come back filled with blanks to their column's width.
        const QString kind = QString::fromLatin1(k.gridID);
        if (kind == u"Calibr") {
            for (ChannelRec& c : expect.Calibr)
                c.RefTabFN = padded(c.RefTabFN);
            expect.Main.ChanCount = 3;
        }
        if (kind.startsWith(u"View")) {
            for (ViewRec& v : kind == u"View1" ? expect.View1 : kind == u"View3" ? expect.View3 : expect.View4) {
                v.CritSTD = padded(v.CritSTD);
                v.DiamFontXY = padded(v.DiamFontXY);
            }
        }
        fDataGrid* w = open(kind);
        ASSERT_NE(w, nullptr);
        w->cmdOK->click();
        QApplication::processEvents();
        EXPECT_TRUE(Children<fDataGrid>(*main).empty());
        EXPECT_EQ(TestEnv::ReadFile(mGlobFunc::BackupPath(file)), old);
        EXPECT_EQ(TestEnv::ReadFile(file), fileBytes(expect));
        // The session's rows carry the session's name as their source.
        if (kind == u"Crew") {
            EXPECT_EQ(gSess.Crew[2].Source, gSessionName);
        }
    }
}

TEST_F(TableEditorTest, TextsArePaddedLengthsShownInMillimetresAndTheBoxShowsBothXFirst)
{
    // Channels: a text kept as held keeps the blanks that fill it; a trimmed one loses them.
    fDataGrid* w = open(QStringLiteral("Calibr"));
    type(w, 0, column(w, "Ref.Tab.FN"), QStringLiteral("abc"));
    type(w, 2, column(w, "ParamID"), QStringLiteral("H2"));
    EXPECT_EQ(w->mRecSet->Value(0, column(w, "Ref.Tab.FN")).toString(), QStringLiteral("abc").leftJustified(30));
    EXPECT_EQ(w->mRecSet->Value(2, column(w, "ParamID")).toString(), QStringLiteral("H2      "));
    w->cmdOK->click();
    EXPECT_EQ(gSess.Calibr[1].RefTabFN, QStringLiteral("abc") + QString(27, u' '));
    EXPECT_EQ(gSess.Calibr[3].ParamID, QStringLiteral("H2"));
    // An empty text stays empty, not a field of blanks.
    EXPECT_EQ(gSess.Calibr[3].RefTabFN, QString());
    EXPECT_EQ(ReadBack(file).Calibr[1].RefTabFN.size(), 30);

    // Crew: the ten segment lengths in millimetres, the flexions as entered.
    gSess.Crew[1].Foot = 0.2555f;
    w = open(QStringLiteral("Crew"));
    EXPECT_EQ(cell(w, 0, "Foot (mm)"), QStringLiteral("255.5"));
    EXPECT_EQ(cell(w, 0, "Trunk Flex(mm)"), QStringLiteral("0.5"));
    EXPECT_EQ(cell(w, 1, "Birth Date"), QStringLiteral("17/11/2001"));
    type(w, 1, column(w, "Foot (mm)"), QStringLiteral("250"));
    type(w, 1, column(w, "Trunk Flex(mm)"), QStringLiteral("250"));
    type(w, 1, column(w, "Height (m)"), QStringLiteral("1.9"));
    type(w, 1, column(w, "Birth Date"), QStringLiteral("3/4/02"));
    w->cmdOK->click();
    EXPECT_EQ(gSess.Crew[1].Foot, 0.2555f);
    EXPECT_EQ(gSess.Crew[2].Foot, 0.25f);
    EXPECT_EQ(gSess.Crew[2].TrunkFlex, 250.0f);
    EXPECT_EQ(gSess.Crew[2].Height, 1.9f);
    EXPECT_EQ(gSess.Crew[2].BirthDate, QDate(2002, 4, 3));

    // Displays: X1, X2, Y1, Y2 on the grid, each bound to its own field.
    w = open(QStringLiteral("View1"));
    QStringList box;
    for (int c = 11; c <= 14; ++c)
        box << w->mRecSet->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(box, (QStringList{"X1", "X2", "Y1", "Y2"}));
    EXPECT_EQ(cell(w, 1, "X2"), QStringLiteral("0.9"));
    EXPECT_EQ(cell(w, 1, "Y1"), QStringLiteral("0.2"));
    type(w, 1, column(w, "X2"), QStringLiteral("0.7"));
    type(w, 1, column(w, "Y1"), QStringLiteral("0.3"));
    w->cmdOK->click();
    const ViewRec& v = gSess.View1[1];
    EXPECT_EQ(std::vector<float>({v.X1, v.Y1, v.X2, v.Y2}), std::vector<float>({0.1f, 0.3f, 0.7f, 0.8f}));
    EXPECT_EQ(ReadBack(file).View1[1].X2, 0.7f);

    // A display table of one row is written back as row 0 alone.
    w = open(QStringLiteral("View3"));
    w->cmdOK->click();
    EXPECT_EQ(gSess.View3.size(), 1u);
}

TEST_F(TableEditorTest, ADateEmptiedInTheCrewStaysEmptyThroughOkAndARestart)
{
    fDataGrid* w = command(main->mnuSetCrew);
    ASSERT_EQ(cell(w, 1, "Birth Date"), QStringLiteral("17/11/2001"));
    type(w, 1, column(w, "Birth Date"), QString());
    w->cmdOK->click();
    EXPECT_EQ(gSess.Crew[2].BirthDate, NumText::ZeroDate());

    gSess = ReadBack(file);
    EXPECT_EQ(gSess.Crew[2].BirthDate, NumText::ZeroDate());
    EXPECT_EQ(gSess.Crew[2].RowingStartDate, QDate(2014, 4, 15));
    w = command(main->mnuSetCrew);
    EXPECT_EQ(cell(w, 1, "Birth Date"), QString());
    EXPECT_EQ(cell(w, 1, "Rowing Start Date"), QStringLiteral("15/04/2014"));
    // Saved again unchanged, it is still empty.
    w->cmdOK->click();
    EXPECT_EQ(ReadBack(file).Crew[2].BirthDate, NumText::ZeroDate());
}

TEST_F(TableEditorTest, DeletingEverySampleKeepsTheSampleCounterAndTheCurves)
{
    const int16_t counter = gSess.Main.SampleCount;
    ASSERT_GT(counter, 0);
    const std::size_t curves = gSess.DataCols.size();
    fDataGrid* w = command(main->mnuViewTyp);
    w->cmdDelete->click();
    w->cmdDelete->click();
    EXPECT_EQ(w->mRecSet->RecordCount(), 0);
    // The file keeps the curves of described samples only: OK asks first.
    Dialogs::Queue(Dialogs::Say(Answer::Yes));
    w->cmdOK->click();
    EXPECT_EQ(shownMessages(),
              QStringList{"OK would take the curves of 2 processed samples (S01, S02) out of the session data file: "
                          "the file keeps the curves of the samples that have a descriptor only.\n\nSave the "
                          "descriptors anyway? No goes back to the editor."});
    EXPECT_EQ(gSess.Desc.size(), 1u);
    EXPECT_EQ(gSess.Main.SampleCount, counter);
    EXPECT_EQ(gSess.DataCols.size(), curves);
    const SessionRec back = ReadBack(file);
    EXPECT_EQ(back.Main.SampleCount, counter);
    EXPECT_EQ(back.Desc.size(), 1u);
}

TEST_F(TableEditorTest, TablesEmptiedInTheGridAreEmptyAfterOk)
{
    // Tables with rows from 1 keep their unused row 0; the others have no row at all.
    for (const char* kind : {"Calibr", "View4", "Dots"}) {
        fDataGrid* w = open(QString::fromLatin1(kind));
        while (w->mRecSet->RecordCount() > 0)
            w->cmdDelete->click();
        w->cmdOK->click();
    }
    EXPECT_EQ(gSess.Calibr.size(), 1u);
    EXPECT_EQ(gSess.Main.ChanCount, 0);
    EXPECT_TRUE(gSess.View4.empty());
    EXPECT_TRUE(gVidDots.empty());
    const SessionRec back = ReadBack(file);
    EXPECT_TRUE(back.View4.empty());
    EXPECT_TRUE(back.VidDots.empty());
    // View1 and the crew are untouched.
    EXPECT_EQ(back.View1.size(), 3u);
}

namespace {

// A session whose acquisition display has five rows, "V0" to "V4", seats 0 to 4.
void fiveViews()
{
    gSess.View1.clear();
    for (int i = 0; i < 5; ++i) {
        ViewRec v;
        v.ID = QStringLiteral("V%1").arg(i);
        v.Seat = i;
        gSess.View1.push_back(v);
    }
}

QStringList ids(fDataGrid* w)
{
    QStringList out;
    for (int r = 0; r < w->mRecSet->RecordCount(); ++r)
        out << w->mRecSet->EditText(r, 1);
    return out;
}

} // namespace

TEST_F(TableEditorTest, AddRowCopiesTheCurrentRowBelowItAndDeleteRowTakesItOut)
{
    fiveViews();
    fDataGrid* w = open(QStringLiteral("View1"));
    ASSERT_EQ(ids(w), (QStringList{"V0", "V1", "V2", "V3", "V4"}));
    // On row 2 of five: rows 2 and 3 equal, the old rows 3 and 4 now 4 and 5; the copy is current.
    w->grdDataGrid->SetPosition(2);
    w->cmdAdd->click();
    EXPECT_EQ(ids(w), (QStringList{"V0", "V1", "V2", "V2", "V3", "V4"}));
    EXPECT_EQ(w->mRecSet->GetRows()[3], w->mRecSet->GetRows()[2]);
    EXPECT_EQ(w->grdDataGrid->CurrentRow(), 3);
    EXPECT_EQ(w->lblStatus->text(), QStringLiteral("   #3"));
    // On the last row: a copy appended.
    w->cmdLast_Click();
    w->cmdAdd->click();
    EXPECT_EQ(ids(w), (QStringList{"V0", "V1", "V2", "V2", "V3", "V4", "V4"}));
    EXPECT_EQ(w->grdDataGrid->CurrentRow(), 6);

    // Delete Row: the next row becomes current; after the last one none is.
    w->grdDataGrid->SetPosition(1);
    w->cmdDelete->click();
    EXPECT_EQ(ids(w), (QStringList{"V0", "V2", "V2", "V3", "V4", "V4"}));
    EXPECT_EQ(w->grdDataGrid->CurrentRow(), 1);
    w->cmdLast_Click();
    w->cmdDelete->click();
    EXPECT_EQ(w->grdDataGrid->CurrentRow(), -1);
    EXPECT_TRUE(Dialogs::History().empty());
    // Without a current row both commands say so and change nothing.
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    w->cmdDelete->click();
    w->cmdAdd->click();
    EXPECT_EQ(shownMessages(), (QStringList{"No row is current: choose the row to delete first.",
                                            "No row is current: choose the row to copy first."}));
    EXPECT_EQ(Dialogs::History()[0].title, QString::fromLatin1(Settings::kAppTitle));
    EXPECT_EQ(ids(w).size(), 5);

    // An empty copy takes an empty first row.
    while (w->mRecSet->RecordCount() > 0) {
        w->cmdFirst_Click();
        w->cmdDelete->click();
    }
    w->cmdAdd->click();
    EXPECT_EQ(w->mRecSet->RecordCount(), 1);
    EXPECT_EQ(w->grdDataGrid->CurrentRow(), 0);
    EXPECT_EQ(w->mRecSet->DisplayText(0, 0), QString());

    // Nothing reached the session.
    EXPECT_EQ(gSess.View1.size(), 5u);
    w->cmdCancel->click();
    EXPECT_EQ(gSess.View1.size(), 5u);
}

TEST_F(TableEditorTest, NavigationByButtonsAndKeys)
{
    fiveViews();
    fDataGrid* w = open(QStringLiteral("View1"));
    DataGrid* g = w->grdDataGrid;
    struct Step {
        const char* what;
        std::function<void()> act;
        int row;
        int beeps;
    } steps[] = {
        {"Next", [&] { w->cmdNext->click(); }, 1, 0},
        {"Down", [&] { key(g, Qt::Key_Down); }, 2, 0},
        {"Page Down", [&] { key(g, Qt::Key_PageDown); }, 3, 0},
        {"Ctrl+Down", [&] { key(g, Qt::Key_Down, Qt::ControlModifier); }, 4, 0},
        {"Next on the last row", [&] { w->cmdNext->click(); }, 4, 1},
        {"Down on the last row", [&] { key(g, Qt::Key_Down); }, 4, 2},
        {"Previous", [&] { w->cmdPrevious->click(); }, 3, 2},
        {"Up", [&] { key(g, Qt::Key_Up); }, 2, 2},
        {"Page Up", [&] { key(g, Qt::Key_PageUp); }, 1, 2},
        {"Ctrl+Page Down", [&] { key(g, Qt::Key_PageDown, Qt::ControlModifier); }, 4, 2},
        {"Ctrl+Up", [&] { key(g, Qt::Key_Up, Qt::ControlModifier); }, 0, 2},
        {"Previous on the first row", [&] { w->cmdPrevious->click(); }, 0, 3},
        {"End", [&] { key(g, Qt::Key_End); }, 4, 3},
        {"Home", [&] { key(g, Qt::Key_Home); }, 0, 3},
        {"Last", [&] { w->cmdLast->click(); }, 4, 3},
        {"Ctrl+Page Up", [&] { key(g, Qt::Key_PageUp, Qt::ControlModifier); }, 0, 3},
        {"Shift+Down is no jump", [&] { key(g, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier); }, 1, 3},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(g->CurrentRow(), s.row) << s.what;
        EXPECT_EQ(g->Beeps(), s.beeps) << s.what;
        EXPECT_EQ(w->lblStatus->text(), QStringLiteral("   #%1").arg(s.row)) << s.what;
    }
    // The keys work from the window's buttons too.
    key(w->cmdDelete, Qt::Key_End);
    EXPECT_EQ(g->CurrentRow(), 4);
    // A click on a cell makes its row current and says so.
    g->setCurrentIndex(g->model()->index(3, 5));
    EXPECT_EQ(g->CurrentRow(), 3);
    EXPECT_EQ(w->lblStatus->text(), QStringLiteral("   #3"));
    // Moving keeps the column.
    w->cmdPrevious->click();
    EXPECT_EQ(g->currentIndex(), g->model()->index(2, 5));
    // Down in a cell being typed takes what was typed, then moves on.
    g->edit(g->currentIndex());
    qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()))->setText(QStringLiteral("42"));
    key(g->indexWidget(g->currentIndex()), Qt::Key_Down);
    EXPECT_EQ(w->mRecSet->DisplayText(2, 5), QStringLiteral("42"));
    EXPECT_EQ(g->CurrentRow(), 3);
    EXPECT_FALSE(g->IsEditing());
}

TEST_F(TableEditorTest, CopyPrevTakesTheCellAboveInTheCurrentColumn)
{
    fiveViews();
    fDataGrid* w = open(QStringLiteral("View1"));
    DataGrid* g = w->grdDataGrid;
    // On row 0 nothing happens.
    g->SetCurrentCell(0, 1);
    key(g, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(ids(w), (QStringList{"V0", "V1", "V2", "V3", "V4"}));
    // On row 3, Ctrl+F2 copies the cell of row 2; the button does the same.
    g->SetCurrentCell(3, 1);
    key(g, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(ids(w), (QStringList{"V0", "V1", "V2", "V2", "V4"}));
    g->SetCurrentCell(2, 0);
    w->cmdCopyPrev->click();
    EXPECT_EQ(w->mRecSet->DisplayText(2, 0), QStringLiteral("1"));
    EXPECT_EQ(w->mRecSet->DisplayText(3, 0), QStringLiteral("3"));
    // Ctrl+F2 in a cell being typed replaces what was typed.
    g->SetCurrentCell(4, 1);
    g->edit(g->currentIndex());
    qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()))->setText(QStringLiteral("half"));
    key(g->indexWidget(g->currentIndex()), Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(ids(w), (QStringList{"V0", "V1", "V2", "V2", "V2"}));
    EXPECT_FALSE(g->IsEditing());
    // F2 alone starts typing as in any grid.
    key(g, Qt::Key_F2);
    EXPECT_TRUE(g->IsEditing());
    // Neither key reached the main window's commands of the same keys (Session..., Save As...).
    EXPECT_TRUE(Children<fSession>(*main).empty());
}

TEST_F(TableEditorTest, ValuesThatDoNotFitTheirColumnAreRefusedNamingTheColumn)
{
    fDataGrid* w = open(QStringLiteral("Crew"));
    struct Case {
        const char* column;
        const char* typed;
        const char* message; // empty: taken
        const char* shown;   // the cell afterwards
    } cases[] = {
        {"Seat", "abc", "\"abc\" is not a number. The column \"Seat\" takes whole numbers.", "2"},
        {"Seat", "1.5", "\"1.5\" is not a whole number. The column \"Seat\" takes whole numbers.", "2"},
        {"Seat", "40000", "40000 is out of range. The column \"Seat\" takes whole numbers from -32768 to 32767.", "2"},
        {"Seat", " 3 ", "", "3"},
        {"Seat", "", "", ""},
        {"Height (m)", "1,9", "\"1,9\" is not a number. The column \"Height (m)\" takes numbers.", "1.92"},
        {"Height (m)", "1e39",
         "1e39 is out of range. The column \"Height (m)\" takes numbers from -3.402823E+38 to 3.402823E+38.",
         "1.92"},
        {"Height (m)", "-1.5E-1", "", "-0.15"},
        {"Rower ID", "R00000009", "\"R00000009\" is too long. The column \"Rower ID\" takes at most 8 characters.",
         "R002"},
        {"Rower ID", "R0000009", "", "R0000009"},
        {"Sex", "MF", "\"MF\" is too long. The column \"Sex\" takes at most 1 character.", "M"},
        {"Birth Date", "31/02/99", "\"31/02/99\" is not a date. The column \"Birth Date\" takes dates as day/month/year.",
         "17/11/2001"},
        {"Birth Date", "1.2.1990", "", "01/02/1990"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Dialogs::SetScripted(true);
        if (*c.message)
            Dialogs::Queue(Dialogs::Say(Answer::OK));
        type(w, 1, column(w, c.column), QString::fromLatin1(c.typed));
        EXPECT_EQ(shownMessages(), *c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList());
        EXPECT_EQ(cell(w, 1, c.column), QString::fromLatin1(c.shown));
        EXPECT_FALSE(w->grdDataGrid->IsEditing());
    }
    // An empty number cell leaves its field cleared; a refused value never reached the session.
    EXPECT_EQ(gSess.Crew[2].Seat, 2);
    w->cmdOK->click();
    EXPECT_EQ(gSess.Crew[2].Seat, 0);
    EXPECT_EQ(gSess.Crew[2].Height, -0.15f);
    EXPECT_EQ(gSess.Crew[2].RowerID, QStringLiteral("R0000009"));

    // A stored text wider than its column is shown whole and kept whole, also when its cell is taken unchanged.
    gSess.Desc[1].VideoFN = QStringLiteral("/home/coach/videos/2018/regatta_heat_one.mp4");
    w = open(QStringLiteral("Desc"));
    EXPECT_EQ(cell(w, 0, "Video FN"), gSess.Desc[1].VideoFN);
    type(w, 0, column(w, "Video FN"), gSess.Desc[1].VideoFN);
    EXPECT_TRUE(Dialogs::History().empty());
    w->cmdOK->click();
    EXPECT_EQ(ReadBack(file).Desc[1].VideoFN, QStringLiteral("/home/coach/videos/2018/regatta_heat_one.mp4"));

    // Whole-number columns take the range of the field behind them.
    w = open(QStringLiteral("Calibr"));
    Dialogs::SetScripted(true);
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    type(w, 0, column(w, "Chan"), QStringLiteral("2147483648"));
    EXPECT_EQ(shownMessages(),
              QStringList{"2147483648 is out of range. The column \"Chan\" takes whole numbers from -2147483648 to "
                          "2147483647."});
    type(w, 0, column(w, "Chan"), QStringLiteral("2147483647"));
    EXPECT_EQ(cell(w, 0, "Chan"), QStringLiteral("2147483647"));
}

TEST_F(TableEditorTest, NothingHalfTypedReachesTheSession)
{
    const QByteArray old = TestEnv::ReadFile(file);
    // OK with a cell being typed that does not fit: refused, the window stays, nothing written.
    fDataGrid* w = open(QStringLiteral("Calibr"));
    DataGrid* g = w->grdDataGrid;
    g->SetCurrentCell(1, column(w, "Seat"));
    g->edit(g->currentIndex());
    qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()))->setText(QStringLiteral("one"));
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    w->cmdOK->click();
    QApplication::processEvents();
    EXPECT_EQ(shownMessages(), QStringList{"\"one\" is not a number. The column \"Seat\" takes whole numbers."});
    EXPECT_EQ(Children<fDataGrid>(*main).size(), 1u);
    EXPECT_EQ(TestEnv::ReadFile(file), old);
    EXPECT_FALSE(QFile::exists(mGlobFunc::BackupPath(file)));
    EXPECT_EQ(cell(w, 1, "Seat"), QStringLiteral("1"));

    // OK with a cell being typed that fits: taken and written.
    g->edit(g->currentIndex());
    qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()))->setText(QStringLiteral("4"));
    w->cmdOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(Children<fDataGrid>(*main).empty());
    EXPECT_EQ(gSess.Calibr[2].Seat, 4);
    EXPECT_EQ(ReadBack(file).Calibr[2].Seat, 4);
}

TEST_F(TableEditorTest, CancelEscAndTheCloseBoxLeaveTheSessionUntouched)
{
    const QByteArray old = TestEnv::ReadFile(file);
    const SessionRec before = gSess;
    struct Way {
        const char* what;
        std::function<void(fDataGrid*)> close;
    } ways[] = {
        {"Cancel", [](fDataGrid* w) { w->cmdCancel->click(); }},
        {"Esc in the grid", [](fDataGrid* w) { key(w->grdDataGrid, Qt::Key_Escape); }},
        {"Esc on a button", [](fDataGrid* w) { key(w->cmdAdd, Qt::Key_Escape); }},
        {"Esc in a cell being typed, then Esc",
         [](fDataGrid* w) {
             DataGrid* g = w->grdDataGrid;
             g->edit(g->currentIndex());
             auto* e = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));
             e->setText(QStringLiteral("77"));
             QPointer<DataGrid> grid = g;
             key(e, Qt::Key_Escape);
             if (grid)
                 key(g, Qt::Key_Escape);
         }},
        {"close box", [](fDataGrid* w) { w->parentWidget()->close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        fDataGrid* w = open(QStringLiteral("Crew"));
        type(w, 0, column(w, "Name"), QStringLiteral("Changed"));
        w->cmdAdd->click();
        way.close(w);
        QApplication::processEvents();
        EXPECT_TRUE(Children<fDataGrid>(*main).empty());
        EXPECT_EQ(gSess.Crew.size(), before.Crew.size());
        EXPECT_EQ(gSess.Crew[1].Name, before.Crew[1].Name);
        EXPECT_EQ(gSess.Crew[1].Seat, before.Crew[1].Seat);
    }
    EXPECT_EQ(TestEnv::ReadFile(file), old);
    EXPECT_FALSE(QFile::exists(mGlobFunc::BackupPath(file)));
    EXPECT_FALSE(Settings::HasSetting(QStringLiteral("DataGrid"), QStringLiteral("Crew_Top")));
}

TEST_F(TableEditorTest, EscInACellBeingTypedLeavesTheCellAndTheNextEscCancels)
{
    fDataGrid* w = command(main->mnuSetCrew);
    ASSERT_NE(w, nullptr);
    DataGrid* g = w->grdDataGrid;
    w->cmdAdd->click();
    ASSERT_EQ(w->mRecSet->RecordCount(), 3);
    const int row = g->CurrentRow();
    const int name = column(w, "Name");
    const QString before = w->mRecSet->EditText(row, name);
    g->SetCurrentCell(row, name);
    g->edit(g->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Half typed"));
    editor->setFocus();

    // The first Esc drops what was typed and leaves the cell, as in any grid; the window and its copy stay.
    QPointer<fDataGrid> window = w;
    key(editor, Qt::Key_Escape);
    ASSERT_TRUE(window) << "the first Esc closed the editor";
    ASSERT_EQ(Children<fDataGrid>(*main).size(), 1u);
    EXPECT_FALSE(g->IsEditing());
    EXPECT_EQ(w->mRecSet->RecordCount(), 3);
    EXPECT_EQ(w->mRecSet->EditText(row, name), before);
    EXPECT_EQ(QApplication::focusWidget(), g);

    // With no cell being typed Esc is Cancel.
    key(g, Qt::Key_Escape);
    EXPECT_TRUE(Children<fDataGrid>(*main).empty());
    EXPECT_EQ(gSess.Crew.size(), 3u);
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST_F(TableEditorTest, TwoEditorsOfOneTableTheLastOkWins)
{
    fDataGrid* first = open(QStringLiteral("Calibr"));
    type(first, 0, column(first, "Q1"), QStringLiteral("1.5"));
    fDataGrid* second = open(QStringLiteral("Calibr"));
    EXPECT_EQ(cell(second, 0, "Q1"), QStringLiteral("0.012345679")) << "each editor copies the table as it opens";
    second->cmdDelete->click();
    second->cmdOK->click();
    EXPECT_EQ(gSess.Calibr[1].ParamID, QStringLiteral("H1"));
    EXPECT_EQ(gSess.Main.ChanCount, 2);
    first->cmdOK->click();
    EXPECT_EQ(gSess.Calibr[1].Q1, 1.5);
    EXPECT_EQ(gSess.Main.ChanCount, 3);
    const SessionRec back = ReadBack(file);
    EXPECT_EQ(back.Calibr[1].Q1, 1.5);
    EXPECT_EQ(back.Main.ChanCount, 3);
}

TEST_F(TableEditorTest, ATypicalEditorLeftOpenKeepsTheSamplesProcessedMeanwhile)
{
    const QString folder = TestEnv::ScratchFolder() + QStringLiteral("/Single_Scull");
    ASSERT_TRUE(ExampleRecording::Write(folder));
    const QString session = folder + QStringLiteral("/Single_Scull.txt");
    mGlobData::SetCurrentFile(session);
    mMain::LoadCurrentFile();
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, folder + QStringLiteral("/Single_Scull_000.zqr")));
    main->mnuViewZQR->trigger();
    QApplication::processEvents();
    ASSERT_EQ(Children<fData02view>(*main).size(), 1u);
    fData02view* view = Children<fData02view>(*main)[0];
    auto process = [view](const char* comment) {
        Dialogs::Queue(Dialogs::Type(QLatin1String(comment)));
        view->CmdArr[12]->click();
        QApplication::processEvents();
    };
    process("first");
    ASSERT_EQ(UBound(gSess.Desc), 1);

    // View > Typical, a comment edited, and while the editor is open a second sample is processed.
    fDataGrid* w = command(main->mnuViewTyp);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->mRecSet->RecordCount(), 1);
    type(w, 0, column(w, "Comment"), QStringLiteral("edited"));
    process("second");
    ASSERT_EQ(UBound(gSess.Desc), 2);
    const QString second = gSess.Desc[2].SampleID;
    ASSERT_FALSE(second.isEmpty());

    // OK writes the edit and keeps the new sample, its descriptor and its curves.
    w->cmdOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(Children<fDataGrid>(*main).empty());
    for (const SessionRec& rec : {gSess, ReadBack(session)}) {
        ASSERT_EQ(UBound(rec.Desc), 2);
        EXPECT_EQ(rec.Desc[1].Comment, QStringLiteral("edited"));
        EXPECT_EQ(rec.Desc[2].SampleID, second);
        EXPECT_EQ(rec.Desc[2].Comment, QStringLiteral("second"));
        int curves = 0;
        for (const ColumnRec& c : rec.DataCols)
            curves += c.SampleID == second ? 1 : 0;
        EXPECT_EQ(curves, 16);
    }
    for (const Dialogs::Shown& shown : Dialogs::History())
        EXPECT_NE(shown.kind, Dialogs::Kind::Message) << shown.text.toStdString();
}

TEST_F(TableEditorTest, OkKeepsWhatAnotherWindowChangedInTheTableMeanwhile)
{
    // SetUp > Calibration, a coefficient typed; meanwhile View > Correct Vars renames a channel and saves.
    fDataGrid* w = command(main->mnuSetCalibr);
    ASSERT_NE(w, nullptr);
    type(w, 0, column(w, "Q1"), QStringLiteral("1.5"));
    main->mnuViewSwap->trigger();
    QApplication::processEvents();
    ASSERT_EQ(Children<fSwap>(*main).size(), 1u);
    fSwap* swap = Children<fSwap>(*main)[0];
    swap->txtWhat->setText(QStringLiteral("G1"));
    swap->txtWith->setText(QStringLiteral("G9"));
    swap->cmdRename->click();
    swap->cmdSave->click();
    ASSERT_EQ(gSess.Calibr[3].ParamID, QStringLiteral("G9"));

    // OK writes the coefficient and leaves the renamed channel as it is.
    w->cmdOK->click();
    QApplication::processEvents();
    for (const SessionRec& rec : {gSess, ReadBack(file)}) {
        ASSERT_EQ(rec.Calibr.size(), 4u);
        EXPECT_EQ(rec.Calibr[1].Q1, 1.5);
        EXPECT_EQ(rec.Calibr[3].ParamID, QStringLiteral("G9"));
        EXPECT_EQ(rec.Main.ChanCount, 3);
    }
}

TEST_F(TableEditorTest, ACalibrationStoredWhileTheChannelEditorIsOpenLeavesEveryChannelInItsPlace)
{
    // SetUp > Calibration, a Lever typed in channel 2's row.
    fDataGrid* w = command(main->mnuSetCalibr);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(cell(w, 1, "ParamID"), QStringLiteral("H1"));
    type(w, 1, column(w, "Lever"), QStringLiteral("0.95"));

    // Meanwhile the calibration window stores channel 2 with an analysis: 14 of the row's 26 cells change.
    auto* calibr = new fDoCalibr;
    main->AddChild(calibr);
    calibr->fChan = 2;
    calibr->fSensorID = QStringLiteral("HF-78");
    calibr->TBoxArr[3]->setText(QStringLiteral("-11.5"));
    calibr->TBoxArr[4]->setText(QStringLiteral("120.25"));
    calibr->TBoxArr[5]->setText(QStringLiteral("0.9995"));
    calibr->fAnalysed = true;
    calibr->fApproxMode = 2;
    calibr->fThreshold = 3.5;
    calibr->fUpCoef = {0.1, 1.1, 0.01};
    calibr->fDnCoef = {0.2, 1.2, 0.02};
    calibr->fRup = 0.97;
    calibr->fRdn = 0.96;
    calibr->SaveData();
    ASSERT_EQ(gSess.Calibr[2].Q1, 120.25);
    calibr->parentWidget()->close();
    QApplication::processEvents();

    // OK: three channels still; channel 2 holds the typed Lever and the calibration, G1 stays channel 3.
    w->cmdOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(Children<fDataGrid>(*main).empty());
    for (const SessionRec& rec : {gSess, ReadBack(file)}) {
        ASSERT_EQ(rec.Calibr.size(), 4u);
        EXPECT_EQ(rec.Main.ChanCount, 3);
        EXPECT_EQ(rec.Calibr[1].ParamID, QStringLiteral("A1"));
        const ChannelRec& h1 = rec.Calibr[2];
        EXPECT_EQ(h1.ParamID, QStringLiteral("H1"));
        EXPECT_EQ(h1.Lever, 0.95);
        EXPECT_EQ(h1.SensorID, QStringLiteral("HF-78"));
        EXPECT_EQ(h1.Q0, -11.5);
        EXPECT_EQ(h1.Q1, 120.25);
        EXPECT_EQ(h1.Rmain, 0.9995);
        EXPECT_EQ(h1.ProcMode, 2);
        EXPECT_EQ(h1.Threshold, 3.5);
        EXPECT_EQ(std::vector<double>({h1.Qup0, h1.Qup1, h1.Qup2, h1.Qdn0, h1.Qdn1, h1.Qdn2, h1.Rup, h1.Rdn}),
                  std::vector<double>({0.1, 1.1, 0.01, 0.2, 1.2, 0.02, 0.97, 0.96}));
        EXPECT_EQ(rec.Calibr[3].ParamID, QStringLiteral("G1"));
        EXPECT_EQ(rec.Calibr[3].Max, 2000.0);
    }
    EXPECT_TRUE(Dialogs::History().empty());
}

namespace {

// Another window's change to the table of `kind` while an editor is open on it: every cell of row
// `row` (rows as the editor shows them) but the one that names the row takes another value, and a
// new row named `name` comes before the others. The table's rows afterwards, as an editor shows them.
std::vector<RecordSet::Row> changeMeanwhile(const QString& kind, int row, int identity, const QString& name)
{
    RecordSet table;
    mGridTables::InitFields(kind, table);
    mGridTables::GetGlobals(kind, gSess, table);
    std::vector<RecordSet::Row> rows = table.GetRows();
    // A row keeps what it is about (a channel its ParamID, a crew row its rower), as a calibration leaves it.
    const QStringList about = mGridTables::AlsoNamesCaptions(kind);
    for (int c = 0; c < table.FieldCount(); ++c) {
        if (c == identity || about.contains(table.FieldAt(c).Name))
            continue;
        QVariant& v = rows[std::size_t(row)][std::size_t(c)];
        switch (table.FieldAt(c).FieldType) {
        case RecordSet::Type::Text: v = QStringLiteral("Z%1").arg(c); break;
        case RecordSet::Type::Date: v = QDate(2020, 2, 2); break;
        default: v = v.toDouble() + 7; break;
        }
    }
    RecordSet::Row added(std::size_t(table.FieldCount()));
    added[std::size_t(identity)] = name;
    rows.insert(rows.begin(), added);
    RecordSet changed;
    mGridTables::InitFields(kind, changed);
    for (const RecordSet::Row& r : rows) {
        const int k = changed.AddNew();
        for (int c = 0; c < changed.FieldCount(); ++c)
            changed.SetValue(k, c, r[std::size_t(c)]);
    }
    mGridTables::SetGlobals(kind, changed, gSess, gSessionName);
    RecordSet now;
    mGridTables::InitFields(kind, now);
    mGridTables::GetGlobals(kind, gSess, now);
    return now.GetRows();
}

// The crew as "seat name club" lines, in table order.
QStringList crewLines(const SessionRec& rec)
{
    QStringList out;
    for (std::size_t r = 1; r < rec.Crew.size(); ++r)
        out << QString::number(rec.Crew[r].Seat) + u' ' + rec.Crew[r].Name + u' ' + rec.Crew[r].Club;
    return out;
}

QString question(const QString& table, const QString& why, const QString& lostByYes, const QString& lostByNo)
{
    return QStringLiteral("The table \"") + table
           + QStringLiteral("\" was changed in another window while this editor was open, and ") + why
           + QStringLiteral(", so the changes made here cannot be joined with it.\n\n"
                            "Yes: save the table as this editor holds it; the other window's changes to it are lost (")
           + lostByYes
           + QStringLiteral(").\nNo: keep the table as the other window left it; the changes made here are lost (")
           + lostByNo + QStringLiteral(").\nCancel: go back to the editor.");
}

std::vector<RecordSet::Row> tableRows(const QString& kind, const SessionRec& rec)
{
    RecordSet table;
    mGridTables::InitFields(kind, table);
    mGridTables::GetGlobals(kind, rec, table);
    return table.GetRows();
}

} // namespace

TEST_F(TableEditorTest, OkFindsTheRowsAgainByWhatNamesThemInTheirTable)
{
    // A cell typed in one row; meanwhile another window changes all the row's other cells (the one
    // typed too; a channel's sensor excepted) and puts a row before it. OK: the typed cell over the row as it is now, the new row
    // kept, no row twice.
    const struct {
        const char* kind;
        const char* identity;
        const char* name; // of the row added meanwhile
        int row;
        const char* column;
        const char* typed;
    } cases[] = {
        {"Calibr", "Chan", "9", 1, "Lever", "0.95"},
        {"Crew", "Seat", "9", 1, "Name", "Typed Name"},
        {"View1", "ID", "X9", 1, "Functions", "MaxY."},
        {"View4", "ID", "X9", 0, "Arguments", "H1,G1"},
        {"Boat", "Seat", "9", 0, "Comment", "typed"},
        {"Desc", "Sample ID", "S09", 1, "Comment", "typed"},
        {"Dots", "Point ID", "P9", 0, "Point Name", "Waist"},
        {"Segs", "Segment ID", "S9", 1, "Segment Name", "Shin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString kind = QLatin1String(c.kind);
        fDataGrid* w = open(kind);
        ASSERT_NE(w, nullptr);
        const int rows = w->mRecSet->RecordCount();
        type(w, c.row, column(w, c.column), QLatin1String(c.typed));
        const QVariant typed = w->mRecSet->Value(c.row, column(w, c.column));
        std::vector<RecordSet::Row> expected = changeMeanwhile(kind, c.row, column(w, c.identity), QLatin1String(c.name));
        ASSERT_EQ(int(expected.size()), rows + 1);
        expected[std::size_t(c.row) + 1][std::size_t(column(w, c.column))] = typed;

        w->cmdOK->click();
        QApplication::processEvents();
        EXPECT_TRUE(Children<fDataGrid>(*main).empty());
        EXPECT_EQ(tableRows(kind, gSess).size(), expected.size());
        EXPECT_TRUE(tableRows(kind, gSess) == expected);
        EXPECT_EQ(TestEnv::ReadFile(file), fileBytes(gSess));
    }
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST_F(TableEditorTest, ADisplayRowRenamedMeanwhileAsksWhichTableToKeep)
{
    // The row whose ID was typed over here is gone from its ID, and a row of a new ID came in: it may be
    // that row renamed, so the user chooses, told which rows each answer gives up.
    const QString question = ::question(
        QStringLiteral("Aquisition Display"),
        QStringLiteral("the row with ID \"A1\", changed here, is no longer in it and may now be the row with "
                       "ID \"B1\""),
        QStringLiteral("the rows with ID \"A1\", \"H1\" and \"B1\""), QStringLiteral("the row with ID \"A1\""));
    struct Way {
        Answer answer;
        const char* first; // the first row's ID afterwards
        int rows;
        bool closed;
    } ways[] = {{Answer::Cancel, "B1", 2, false}, {Answer::Yes, "Typed", 3, true}, {Answer::No, "B1", 2, true}};
    for (const Way& way : ways) {
        SCOPED_TRACE(int(way.answer));
        Dialogs::SetScripted(true);
        file = OpenFixtureSession();
        fDataGrid* w = open(QStringLiteral("View1"));
        type(w, 0, column(w, "ID"), QStringLiteral("Typed"));
        // Meanwhile another editor's OK takes the first row out and renames the next.
        gSess.View1.erase(gSess.View1.begin());
        gSess.View1[0].ID = QStringLiteral("B1");
        const QByteArray before = TestEnv::ReadFile(file);
        Dialogs::Queue(Dialogs::Say(way.answer));
        w->cmdOK->click();
        QApplication::processEvents();
        ASSERT_EQ(Dialogs::History().size(), 1u);
        EXPECT_EQ(Dialogs::History()[0].text, question);
        EXPECT_EQ(Dialogs::History()[0].title, QStringLiteral("Warning!"));
        EXPECT_EQ(Dialogs::History()[0].buttons, Dialogs::Buttons::YesNoCancel);
        EXPECT_EQ(Children<fDataGrid>(*main).empty(), way.closed);
        ASSERT_EQ(int(gSess.View1.size()), way.rows);
        EXPECT_EQ(gSess.View1[0].ID, QLatin1String(way.first));
        if (way.closed) {
            EXPECT_EQ(ReadBack(file).View1.size(), std::size_t(way.rows));
        } else {
            EXPECT_EQ(TestEnv::ReadFile(file), before);
            EXPECT_EQ(cell(w, 0, "ID"), QStringLiteral("Typed"));
            w->cmdCancel->click();
            QApplication::processEvents();
        }
    }

    // Changed meanwhile but not here: OK keeps it as it is, without a question.
    Dialogs::SetScripted(true);
    fDataGrid* w = open(QStringLiteral("View1"));
    gSess.View1[0].ID = QStringLiteral("C1");
    w->cmdOK->click();
    QApplication::processEvents();
    EXPECT_EQ(gSess.View1[0].ID, QStringLiteral("C1"));
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST_F(TableEditorTest, RowsOfOneNameThatCannotBeToldApartAreLeftToTheUser)
{
    // Two rowers of seat 2, both changed meanwhile, one of them typed into: which is which is not known.
    gSess.Crew.push_back(gSess.Crew[2]);
    gSess.Crew[3].Name = QStringLiteral("Cleo Cox");
    fDataGrid* w = open(QStringLiteral("Crew"));
    type(w, 2, column(w, "Club"), QStringLiteral("Typed"));
    gSess.Crew[2].Name = QStringLiteral("Dora Dee");
    gSess.Crew[3].Name = QStringLiteral("Eva Eke");
    Dialogs::Queue(Dialogs::Say(Answer::Cancel));
    w->cmdOK->click();
    QApplication::processEvents();
    ASSERT_EQ(shownMessages().size(), 1);
    EXPECT_TRUE(shownMessages()[0].startsWith(
        QStringLiteral("The table \"Crew Data\" was changed in another window while this editor was open, and "
                       "several of its rows have Seat 2, so the changes made here cannot be joined with it.\n\n")))
        << shownMessages()[0].toStdString();
    EXPECT_EQ(Children<fDataGrid>(*main).size(), 1u);
    EXPECT_EQ(gSess.Crew[3].Club, QStringLiteral("Club B"));
    w->cmdCancel->click();
    QApplication::processEvents();

    // Rowers of one seat that were not touched here ask nothing: they stay as they are now.
    Dialogs::SetScripted(true);
    w = open(QStringLiteral("Crew"));
    type(w, 0, column(w, "Club"), QStringLiteral("Typed"));
    gSess.Crew[2].Name = QStringLiteral("Fay Fox");
    gSess.Crew[3].Name = QStringLiteral("Gil Gray");
    w->cmdOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(Dialogs::History().empty());
    ASSERT_EQ(gSess.Crew.size(), 4u);
    EXPECT_EQ(gSess.Crew[1].Club, QStringLiteral("Typed"));
    EXPECT_EQ(gSess.Crew[2].Name, QStringLiteral("Fay Fox"));
    EXPECT_EQ(gSess.Crew[3].Name, QStringLiteral("Gil Gray"));
}

TEST_F(TableEditorTest, AChannelNumberTakenByAnotherSensorMeanwhileIsLeftToTheUser)
{
    // A Lever typed in the row of channel 2 ("H1"); meanwhile a second channel editor puts "X1" in
    // as channel 2 and numbers the later channels on. The Lever was meant for H1, now channel 3.
    fDataGrid* mine = command(main->mnuSetCalibr);
    fDataGrid* other = command(main->mnuSetCalibr);
    ASSERT_TRUE(mine && other && mine != other);
    ASSERT_EQ(cell(mine, 1, "ParamID"), QStringLiteral("H1"));
    activate(mine);
    type(mine, 1, column(mine, "Lever"), QStringLiteral("0.95"));
    activate(other);
    other->grdDataGrid->SetCurrentCell(0, 0);
    other->cmdAdd->click();
    QApplication::processEvents();
    type(other, 1, column(other, "ParamID"), QStringLiteral("X1"));
    for (int r = 1; r < 4; ++r)
        type(other, r, column(other, "Chan"), QString::number(r + 1));
    other->cmdOK->click();
    QApplication::processEvents();
    ASSERT_EQ(gSess.Calibr.size(), 5u);
    ASSERT_EQ(gSess.Calibr[2].ParamID, QStringLiteral("X1"));
    const double leverOfX1 = gSess.Calibr[2].Lever;
    const QByteArray before = TestEnv::ReadFile(file);

    activate(mine);
    Dialogs::Queue(Dialogs::Say(Answer::Cancel));
    mine->cmdOK->click();
    QApplication::processEvents();
    ASSERT_EQ(shownMessages().size(), 1);
    EXPECT_TRUE(shownMessages()[0].startsWith(QStringLiteral(
        "The table \"Calibration Data\" was changed in another window while this editor was open, and the row with "
        "Chan 2, changed here, now has ParamID \"X1\" where it had \"H1\", so the changes made here cannot be "
        "joined with it.\n\n")))
        << shownMessages()[0].toStdString();
    // Cancel: back in the editor, X1 keeps its own Lever.
    EXPECT_EQ(Children<fDataGrid>(*main).size(), 1u);
    EXPECT_EQ(gSess.Calibr[2].Lever, leverOfX1);
    EXPECT_EQ(TestEnv::ReadFile(file), before);

    // No: the channels as the other editor left them.
    Dialogs::Queue(Dialogs::Say(Answer::No));
    mine->cmdOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(Children<fDataGrid>(*main).empty());
    ASSERT_EQ(gSess.Calibr.size(), 5u);
    EXPECT_EQ(gSess.Calibr[2].ParamID, QStringLiteral("X1"));
    EXPECT_EQ(gSess.Calibr[2].Lever, leverOfX1);
    EXPECT_EQ(gSess.Calibr[3].ParamID, QStringLiteral("H1"));
}

TEST_F(TableEditorTest, ARowerASecondCrewEditorMovedIsLeftToTheUser)
{
    // A Club typed for the rower of seat 1 (Anna Rower, R001), or her row deleted; meanwhile a second crew
    // editor moves the rowers. The seat now names another rower, or none: OK asks, and the Club never lands
    // on another rower, nor does the other rower's row go.
    const QStringList asCopied = {QStringLiteral("1 Anna Rower Typed"), QStringLiteral("2 Björn Åberg Club B")};
    const struct {
        const char* what;
        bool rowerIDs; // the crew has rower IDs (else only names tell the rowers apart)
        bool deleteHere; // seat 1's row deleted here (else its Club typed)
        std::vector<int> seats; // typed in the second editor, row by row
        const char* why;
        const char* lostByYes;
        Answer answer;
        QStringList after;
    } cases[] = {
        {"seats swapped", true, false, {2, 1},
         "the row with Seat 1, changed here, now has Rower ID \"R002\" where it had \"R001\"",
         "the rows with Seat 1 and 2", Answer::Yes, asCopied},
        {"seats swapped, a crew without rower IDs", false, false, {2, 1},
         "the row with Seat 1, changed here, now has Name \"Björn Åberg\" where it had \"Anna Rower\"",
         "the rows with Seat 1 and 2", Answer::No,
         {QStringLiteral("2 Anna Rower Club A"), QStringLiteral("1 Björn Åberg Club B")}},
        {"seats swapped, the row deleted here", true, true, {2, 1},
         "the row with Seat 1, deleted here, now has Rower ID \"R002\" where it had \"R001\"",
         "the rows with Seat 1 and 2", Answer::Yes, {QStringLiteral("2 Björn Åberg Club B")}},
        {"moved to a seat nobody had", true, false, {3, 2},
         "the row with Seat 1, changed here, is no longer in it and may now be the row with Seat 3",
         "the rows with Seat 1 and 3", Answer::Yes, asCopied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Dialogs::SetScripted(true);
        file = OpenFixtureSession();
        if (!c.rowerIDs)
            for (CrewRec& rower : gSess.Crew)
                rower.RowerID.clear();
        fDataGrid* mine = command(main->mnuSetCrew);
        fDataGrid* other = command(main->mnuSetCrew);
        ASSERT_TRUE(mine && other && mine != other);
        activate(mine);
        if (c.deleteHere) {
            mine->grdDataGrid->SetCurrentCell(0, 0);
            mine->cmdDelete->click();
        } else {
            type(mine, 0, column(mine, "Club"), QStringLiteral("Typed"));
        }
        activate(other);
        for (int r = 0; r < 2; ++r)
            type(other, r, column(other, "Seat"), QString::number(c.seats[std::size_t(r)]));
        other->cmdOK->click();
        QApplication::processEvents();
        const QStringList moved = crewLines(gSess);
        const QByteArray before = TestEnv::ReadFile(file);

        // Cancel: back in the editor, nothing taken.
        activate(mine);
        Dialogs::Queue(Dialogs::Say(Answer::Cancel));
        mine->cmdOK->click();
        QApplication::processEvents();
        ASSERT_EQ(shownMessages().size(), 1);
        EXPECT_EQ(shownMessages()[0], question(QStringLiteral("Crew Data"), QString::fromUtf8(c.why),
                                               QLatin1String(c.lostByYes), QStringLiteral("the row with Seat 1")));
        EXPECT_EQ(Dialogs::History()[0].title, QStringLiteral("Warning!"));
        EXPECT_EQ(Dialogs::History()[0].buttons, Dialogs::Buttons::YesNoCancel);
        EXPECT_EQ(Children<fDataGrid>(*main).size(), 1u);
        EXPECT_EQ(crewLines(gSess), moved);
        EXPECT_EQ(TestEnv::ReadFile(file), before);

        // Yes keeps the crew as this editor holds it, No as the other left it.
        Dialogs::Queue(Dialogs::Say(c.answer));
        mine->cmdOK->click();
        QApplication::processEvents();
        EXPECT_TRUE(Children<fDataGrid>(*main).empty());
        EXPECT_EQ(crewLines(gSess), c.after);
        EXPECT_EQ(crewLines(ReadBack(file)), c.after);
    }
}

TEST_F(TableEditorTest, AChannelAddedInTwoEditorsUnderOneNumberIsLeftToTheUser)
{
    // Both channel editors add a channel 4: the same one is written once, two different ones are asked about.
    for (const char* otherParam : {"X4", "Y4"}) {
        SCOPED_TRACE(otherParam);
        Dialogs::SetScripted(true);
        file = OpenFixtureSession();
        fDataGrid* mine = command(main->mnuSetCalibr);
        fDataGrid* other = command(main->mnuSetCalibr);
        ASSERT_TRUE(mine && other && mine != other);
        const auto addChannel4 = [](fDataGrid* w, const char* param) {
            activate(w);
            w->grdDataGrid->SetCurrentCell(2, 0);
            w->cmdAdd->click();
            QApplication::processEvents();
            type(w, 3, column(w, "Chan"), QStringLiteral("4"));
            type(w, 3, column(w, "ParamID"), QLatin1String(param));
        };
        addChannel4(mine, "X4");
        addChannel4(other, otherParam);
        other->cmdOK->click();
        QApplication::processEvents();
        ASSERT_EQ(gSess.Calibr.size(), 5u);

        activate(mine);
        const bool same = QLatin1String(otherParam) == u"X4";
        if (!same)
            Dialogs::Queue(Dialogs::Say(Answer::Yes));
        mine->cmdOK->click();
        QApplication::processEvents();
        EXPECT_TRUE(Children<fDataGrid>(*main).empty());
        if (same) {
            EXPECT_TRUE(Dialogs::History().empty());
        } else {
            ASSERT_EQ(shownMessages().size(), 1);
            EXPECT_EQ(shownMessages()[0],
                      question(QStringLiteral("Calibration Data"),
                               QStringLiteral("a row added here and one added in the other window both have Chan 4"),
                               QStringLiteral("the row with Chan 4"), QStringLiteral("the row with Chan 4")));
        }
        for (const SessionRec& rec : {gSess, ReadBack(file)}) {
            ASSERT_EQ(rec.Calibr.size(), 5u);
            EXPECT_EQ(rec.Main.ChanCount, 4);
            EXPECT_EQ(rec.Calibr[4].ParamID, QStringLiteral("X4"));
        }
    }
}

TEST_F(TableEditorTest, ASampleASecondTypicalEditorRenamedIsLeftToTheUser)
{
    // S02's comment typed; meanwhile a second descriptor editor renames S02 to S05. OK never leaves three
    // descriptors for two samples: it asks.
    for (Answer answer : {Answer::Yes, Answer::No}) {
        SCOPED_TRACE(int(answer));
        Dialogs::SetScripted(true);
        file = OpenFixtureSession();
        fDataGrid* mine = command(main->mnuViewTyp);
        fDataGrid* other = command(main->mnuViewTyp);
        ASSERT_TRUE(mine && other && mine != other);
        activate(mine);
        type(mine, 1, column(mine, "Comment"), QStringLiteral("typed"));
        activate(other);
        type(other, 1, column(other, "Sample ID"), QStringLiteral("S05"));
        // S02's curves leave the file with its descriptor's old ID.
        Dialogs::Queue(Dialogs::Say(Answer::Yes));
        other->cmdOK->click();
        QApplication::processEvents();
        ASSERT_EQ(UBound(gSess.Desc), 2);
        ASSERT_EQ(gSess.Desc[2].SampleID, QStringLiteral("S05"));

        activate(mine);
        Dialogs::Queue(Dialogs::Say(answer));
        mine->cmdOK->click();
        QApplication::processEvents();
        ASSERT_EQ(shownMessages().size(), 2);
        EXPECT_EQ(shownMessages()[1],
                  question(QStringLiteral("Processed samples descriptors"),
                           QStringLiteral("the row with Sample ID \"S02\", changed here, is no longer in it and "
                                          "may now be the row with Sample ID \"S05\""),
                           QStringLiteral("the rows with Sample ID \"S02\" and \"S05\""),
                           QStringLiteral("the row with Sample ID \"S02\"")));
        EXPECT_TRUE(Children<fDataGrid>(*main).empty());
        for (const SessionRec& rec : {gSess, ReadBack(file)}) {
            ASSERT_EQ(UBound(rec.Desc), 2);
            EXPECT_EQ(rec.Desc[1].SampleID, QStringLiteral("S01"));
            EXPECT_EQ(rec.Desc[2].SampleID, answer == Answer::Yes ? QStringLiteral("S02") : QStringLiteral("S05"));
            EXPECT_EQ(rec.Desc[2].Comment, answer == Answer::Yes ? QStringLiteral("typed") : QString());
        }
        // Yes: S02 has its descriptor again, and so its curves in the file.
        int curves = 0;
        for (const ColumnRec& col : ReadBack(file).DataCols)
            curves += col.SampleID == u"S02" ? 1 : 0;
        EXPECT_EQ(curves, answer == Answer::Yes ? 3 : 0);
    }
}

TEST_F(TableEditorTest, TwoDisplayEditorsFindTheirRowsByTheirID)
{
    // Two "Aquisition View" editors: one changes Force's Max Y, the other Angle's Max X. Each row is found by
    // its ID: both changes stay, no question.
    gSess.View1.push_back(gSess.View1[2]);
    const char* ids[] = {"Force", "Angle", "Speed", "Accel"};
    for (std::size_t r = 0; r < 4; ++r)
        gSess.View1[r].ID = QLatin1String(ids[r]);
    fDataGrid* mine = command(main->mnuSetView1);
    fDataGrid* other = command(main->mnuSetView1);
    ASSERT_TRUE(mine && other && mine != other);
    activate(mine);
    type(mine, 0, column(mine, "Max Y Par"), QStringLiteral("250"));
    activate(other);
    type(other, 1, column(other, "Max X Par"), QStringLiteral("2.5"));
    other->cmdOK->click();
    QApplication::processEvents();
    activate(mine);
    mine->cmdOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(Dialogs::History().empty());
    EXPECT_TRUE(Children<fDataGrid>(*main).empty());
    for (const SessionRec& rec : {gSess, ReadBack(file)}) {
        ASSERT_EQ(rec.View1.size(), 4u);
        for (std::size_t r = 0; r < 4; ++r)
            EXPECT_EQ(rec.View1[r].ID, QLatin1String(ids[r]));
        EXPECT_EQ(rec.View1[0].MaxYPar, 250.0f);
        EXPECT_EQ(rec.View1[1].MaxXPar, 2.5f);
        EXPECT_EQ(rec.View1[0].MaxXPar, 60.0f);
        EXPECT_EQ(rec.View1[1].MaxYPar, 5.5f);
    }

    // Where an ID names two rows that both changed meanwhile, the question says so and what each answer keeps.
    Dialogs::SetScripted(true);
    gSess.View1[3].ID = QStringLiteral("Force");
    mine = command(main->mnuSetView1);
    other = command(main->mnuSetView1);
    activate(mine);
    type(mine, 0, column(mine, "Max Y Par"), QStringLiteral("300"));
    activate(other);
    type(other, 0, column(other, "Color"), QStringLiteral("1"));
    type(other, 3, column(other, "Color"), QStringLiteral("2"));
    other->cmdOK->click();
    QApplication::processEvents();
    activate(mine);
    Dialogs::Queue(Dialogs::Say(Answer::Yes));
    mine->cmdOK->click();
    QApplication::processEvents();
    ASSERT_EQ(shownMessages().size(), 1);
    EXPECT_EQ(shownMessages()[0], question(QStringLiteral("Aquisition Display"),
                                           QStringLiteral("several of its rows have ID \"Force\""),
                                           QStringLiteral("the rows with ID \"Force\""),
                                           QStringLiteral("the row with ID \"Force\"")));
    EXPECT_EQ(gSess.View1[0].MaxYPar, 300.0f);
    EXPECT_EQ(gSess.View1[0].Color, 255);
}

TEST_F(TableEditorTest, TheFifthDisplayTableLivesInMemoryOnly)
{
    fDataGrid* w = open(QStringLiteral("View5"));
    EXPECT_EQ(w->lbTips1->text(), mGridTables::HelpText(QStringLiteral("View1")));
    w->cmdAdd->click();
    type(w, 0, column(w, "ID"), QStringLiteral("F1"));
    w->cmdOK->click();
    ASSERT_EQ(gSess.View5.size(), 1u);
    EXPECT_EQ(gSess.View5[0].ID, QStringLiteral("F1"));
    EXPECT_FALSE(TestEnv::ReadFile(file).contains("F1"));
}

TEST_F(TableEditorTest, ColumnWidthsAndPlaceAreKeptPerTableKindAndSavedByOkOnly)
{
    const QString section = QStringLiteral("DataGrid");
    // A first opening: every column as wide as it needs, together filling the grid when there is room ...
    main->resize(1600, 800);
    fDataGrid* w = open(QStringLiteral("Calibr"));
    DataGrid* g = w->grdDataGrid;
    EXPECT_TRUE(g->AutoWidths);
    auto widths = [&g](int& total) {
        total = 0;
        for (int c = 0; c < g->ColCount(); ++c) {
            EXPECT_GE(g->columnWidth(c), g->ColumnNeed(c)) << c;
            total += g->columnWidth(c);
        }
    };
    int total = 0;
    widths(total);
    EXPECT_LE(total, g->InnerWidth());
    EXPECT_GE(total, g->InnerWidth() - g->ColCount());
    // ... and scrolled when there is not.
    main->resize(700, 600);
    QApplication::processEvents();
    widths(total);
    EXPECT_GT(total, g->InnerWidth());
    EXPECT_TRUE(g->horizontalScrollBar()->isVisible());
    main->resize(1280, 800);
    QApplication::processEvents();

    // A column the user widens: every column's width becomes a fraction; Cancel saves none.
    g->horizontalHeader()->resizeSection(2, 300);
    EXPECT_FALSE(g->AutoWidths);
    EXPECT_DOUBLE_EQ(g->ColW[2], 300.0 / g->InnerWidth());
    w->cmdCancel->click();
    EXPECT_FALSE(Settings::HasSetting(section, QStringLiteral("Calibr_ColW_02")));

    // The window keeps the proportions as it changes size; OK saves them with the place.
    w = open(QStringLiteral("Calibr"));
    g = w->grdDataGrid;
    g->horizontalHeader()->resizeSection(2, 300);
    const std::vector<double> fractions = g->ColW;
    main->resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(g->ColW, fractions);
    EXPECT_EQ(g->columnWidth(2), int(std::floor(g->InnerWidth() * fractions[2] + 1e-6)));
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    sub->showNormal();
    sub->setGeometry(30, 20, 700, 500);
    sub->showMaximized();
    w->cmdOK->click();
    for (int c = 0; c < 26; ++c)
        EXPECT_NEAR(Settings::GetDouble(section, QStringLiteral("Calibr_ColW_%1").arg(c, 2, 10, QChar(u'0')), -1),
                    fractions[std::size_t(c)], 1e-12)
            << c;
    const double tx = 1440.0 / w->logicalDpiX(), ty = 1440.0 / w->logicalDpiY();
    EXPECT_FLOAT_EQ(Settings::GetSingle(section, QStringLiteral("Calibr_Left"), -1), float(30 * tx));
    EXPECT_FLOAT_EQ(Settings::GetSingle(section, QStringLiteral("Calibr_Top"), -1), float(20 * ty));
    EXPECT_FLOAT_EQ(Settings::GetSingle(section, QStringLiteral("Calibr_Width"), -1), float(700 * tx));
    EXPECT_FLOAT_EQ(Settings::GetSingle(section, QStringLiteral("Calibr_Height"), -1), float(500 * ty));
    // Other kinds keep their own.
    EXPECT_FALSE(Settings::HasSetting(section, QStringLiteral("Crew_ColW_00")));

    // The next editor of the kind opens maximised, with the saved fractions and, restored, the saved place.
    w = open(QStringLiteral("Calibr"));
    EXPECT_FALSE(w->grdDataGrid->AutoWidths);
    for (int c = 0; c < 26; ++c)
        EXPECT_NEAR(w->grdDataGrid->ColW[std::size_t(c)], fractions[std::size_t(c)], 1e-12) << c;
    sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    EXPECT_TRUE(sub->isMaximized());
    sub->showNormal();
    EXPECT_EQ(sub->geometry(), QRect(30, 20, 700, 500));
}

TEST_F(TableEditorTest, DoubleClickOnASampleRowOpensTheReportOfThatRowsSampleID)
{
    fDataGrid* w = command(main->mnuViewTyp);
    DataGrid* g = w->grdDataGrid;
    // The grid's first row now holds S02, the session's second sample.
    w->cmdDelete->click();
    ASSERT_EQ(cell(w, 0, "Sample ID"), QStringLiteral("S02"));
    const QRect r = g->visualRect(g->model()->index(0, 3));
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, r.center(), g->viewport()->mapToGlobal(r.center()), Qt::LeftButton,
                      t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(g->viewport(), &e);
    }
    QApplication::processEvents();
    const auto reports = Children<fData03report>(*main);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]->mRate, 36.0) << "the report shows S02 (rate 36), not the session's first sample";
    EXPECT_FALSE(g->IsEditing());
    // A row whose ID the session does not hold: the user is told.
    ASSERT_TRUE(w->mRecSet->SetTyped(0, 0, QStringLiteral("S09")));
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    w->DescDblClick(0);
    EXPECT_EQ(shownMessages(), QStringList{"No processed sample of the session has the Sample ID \"S09\"."});
    EXPECT_EQ(Children<fData03report>(*main).size(), 1u);
    // Elsewhere a double-click starts typing and opens nothing.
    fDataGrid* crew = open(QStringLiteral("Crew"));
    crew->grdDataGrid->SetCurrentCell(0, 2);
    const QRect c = crew->grdDataGrid->visualRect(crew->grdDataGrid->currentIndex());
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick}) {
        QMouseEvent e(t, c.center(), crew->grdDataGrid->viewport()->mapToGlobal(c.center()), Qt::LeftButton,
                      t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(crew->grdDataGrid->viewport(), &e);
    }
    EXPECT_TRUE(crew->grdDataGrid->IsEditing());
    EXPECT_EQ(Children<fData03report>(*main).size(), 1u);
}

TEST_F(TableEditorTest, ACopyFilledFromAnotherRecordReachesTheSessionOnlyByOk)
{
    SessionRec other;
    other.Boat.resize(4);
    for (int i = 1; i <= 3; ++i)
        other.Boat[std::size_t(i)].Seat = int16_t(10 + i);
    fDataGrid* w = open(QStringLiteral("Boat"));
    type(w, 0, column(w, "Comment"), QStringLiteral("typed before"));
    w->LoadCopy(other);
    EXPECT_EQ(w->mRecSet->RecordCount(), 3);
    EXPECT_EQ(cell(w, 2, "Seat"), QStringLiteral("13"));
    EXPECT_EQ(gSess.Boat.size(), 3u);
    w->cmdCancel->click();
    EXPECT_EQ(gSess.Boat[1].Seat, 1);
    EXPECT_EQ(ReadBack(file).Boat.size(), 3u);

    w = open(QStringLiteral("Boat"));
    w->LoadCopy(other);
    w->cmdOK->click();
    ASSERT_EQ(gSess.Boat.size(), 4u);
    EXPECT_EQ(gSess.Boat[3].Seat, 13);
    EXPECT_EQ(gSess.Boat[3].Source, gSessionName);
    EXPECT_EQ(ReadBack(file).Boat.size(), 4u);
}


TEST_F(TableEditorTest, TheKeyboardStaysWithTheGrid)
{
    main->activateWindow();
    fiveViews();
    fDataGrid* w = open(QStringLiteral("View1"));
    DataGrid* g = w->grdDataGrid;
    // The editor opens ready for the keys of the grid, not on its OK button.
    EXPECT_EQ(QApplication::focusWidget(), g);

    // A button clicked keeps the focus, yet the rows' keys still move between rows.
    for (QPushButton* b : {w->cmdCopyPrev, w->cmdCancel}) {
        SCOPED_TRACE(b->objectName().toStdString());
        g->SetPosition(2);
        b->setFocus();
        key(b, Qt::Key_Down);
        EXPECT_EQ(g->CurrentRow(), 3);
        key(b, Qt::Key_Up, Qt::ControlModifier);
        EXPECT_EQ(g->CurrentRow(), 0);
        key(b, Qt::Key_PageDown);
        EXPECT_EQ(g->CurrentRow(), 1);
    }

    // A refused value's message box takes the focus while it is shown; once
    // it is answered the focus is back in the grid (not on a main-window button).
    Dialogs::SetUnexpectedHandler([this](const Dialogs::Shown&, const QString&) {
        QDialog box;
        QTimer::singleShot(0, &box, [&box] { box.accept(); });
        box.exec();
        main->activateWindow();
        QApplication::processEvents();
    });
    type(w, 1, column(w, "Seat"), QStringLiteral("x"));
    QApplication::processEvents();
    EXPECT_EQ(shownMessages(), QStringList{"\"x\" is not a number. The column \"Seat\" takes whole numbers."});
    EXPECT_EQ(cell(w, 1, "Seat"), QStringLiteral("1"));
    EXPECT_FALSE(g->IsEditing());
    EXPECT_EQ(QApplication::focusWidget(), g);
    // The same when the cell is left for a button whose click the message then swallows.
    g->edit(g->model()->index(1, column(w, "Seat")));
    qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()))->setText(QStringLiteral("y"));
    // As a click does: the focus moves to the button, then the button takes the press.
    w->cmdAdd->setFocus(Qt::MouseFocusReason);
    const QPoint at = w->cmdAdd->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, w->cmdAdd->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w->cmdAdd, &press);
    QApplication::processEvents();
    EXPECT_FALSE(g->IsEditing());
    EXPECT_EQ(QApplication::focusWidget(), g);
    EXPECT_EQ(shownMessages().size(), 2);
    // The button whose release went to the message is not left pressed, and added no row.
    EXPECT_FALSE(w->cmdAdd->isDown());
    EXPECT_EQ(w->mRecSet->RecordCount(), 5);
}

TEST_F(TableEditorTest, OkOnAFullDiskSaysSoAndLeavesTheFileAsItWas)
{
    // The backup cannot be written: nothing is rewritten (nor, on that disk, the layout).
    const QByteArray old = TestEnv::ReadFile(file);
    fDataGrid* w = open(QStringLiteral("Boat"));
    type(w, 0, column(w, "Comment"), QStringLiteral("longer comment than before"));
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    {
        FileSizeLimit full(64);
        w->cmdOK->click();
    }
    QApplication::processEvents();
    ASSERT_EQ(shownMessages().size(), 2);
    EXPECT_EQ(shownMessages()[0], QStringLiteral("Can't open file: ") + mGlobFunc::BackupPath(file));
    EXPECT_EQ(shownMessages()[1], QStringLiteral("Can't open file: ") + Settings::StorePath());
    EXPECT_EQ(TestEnv::ReadFile(file), old);
    EXPECT_FALSE(QFile::exists(mGlobFunc::BackupPath(file)));
    // The window still closes; the session in memory holds the edit, written with the next rewrite.
    EXPECT_TRUE(Children<fDataGrid>(*main).empty());
    EXPECT_EQ(gSess.Boat[1].Comment, QStringLiteral("longer comment than before"));

    // The backup is made but the longer file cannot be: the old one stays whole.
    open(QStringLiteral("Boat"))->cmdOK->click();
    const QByteArray written = TestEnv::ReadFile(file);
    Dialogs::SetScripted(true);
    w = open(QStringLiteral("Boat"));
    type(w, 0, column(w, "Comment"), QStringLiteral("a still longer comment, too"));
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    {
        FileSizeLimit full(uint64_t(written.size()));
        w->cmdOK->click();
    }
    QApplication::processEvents();
    EXPECT_EQ(shownMessages(), QStringList{QStringLiteral("Can't open file: ") + file});
    EXPECT_EQ(TestEnv::ReadFile(file), written);
    EXPECT_EQ(TestEnv::ReadFile(mGlobFunc::BackupPath(file)), written);
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files).size(), 2);
    EXPECT_TRUE(Children<fDataGrid>(*main).empty());
}
