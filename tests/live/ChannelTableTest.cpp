// The live panels open while a table of the session changes take the new
// tables at once, as panels opened then would: the key channel and its
// calibration, the graphs' channels and rows, the coach's oars, boat and crew.
// Panels opened on a session whose channels were not read yet said in red
// that the key channel was not in the table, and after SetUp > Calibration,
// Read..., OK they kept saying so and counted nothing until they were opened
// again; an edited display table, boat or crew reached no open panel.
#include "live/LivePanelFixture.h"

#include "acquisition/fADCsetup.h"
#include "acquisition/fDoCalibr.h"
#include "app/fOpts.h"
#include "live/fData01Catch.h"
#include "live/fData01Coach.h"
#include "live/fData01real.h"
#include "live/mTargets.h"
#include "platform/DataGrid.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/RecordSet.h"
#include "platform/Settings.h"
#include "support/ExampleRecording.h"
#include "tables/fDataGrid.h"
#include "tables/fSwap.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Types into a cell of the table editor as the user does: its editor opened, the text put in, Enter.
void type(fDataGrid* w, int row, const char* caption, const QString& text)
{
    DataGrid* g = w->grdDataGrid;
    const int col = w->mRecSet->FieldIndex(QString::fromLatin1(caption));
    ASSERT_GE(col, 0) << caption;
    g->SetCurrentCell(row, col);
    g->edit(g->model()->index(row, col));
    auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->model()->index(row, col)));
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &enter);
    QApplication::processEvents();
}

class ChannelTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LivePanel::UseExampleSession();
        // The example's file holds the channels a user reads in.
        mExample = gCurrentFile;
        // Targets, so that the coach's panel has a column for every oar value.
        gIsTargVals = 1;
        TargetRec header;
        for (const char* n : {"Catch", "Finish", "Total", "AvF", "MaxF", "WpS", "Power"})
            header.Values.emplace_back(QString::fromLatin1(n));
        mTargets::gTargets = {header};
        mTargets::gCurTarget.Values = {-60, 35, 95, 250, 500, 400, 250};
        qputenv("KESTANE_SERIAL_PORTS", "");
        main = std::make_unique<frmMain>();
        main->resize(1280, 900);
        main->show();
    }
    void TearDown() override
    {
        main.reset();
        qunsetenv("KESTANE_SERIAL_PORTS");
    }

    // The rower's, catch-training and coach's panels, opened by their Sample commands.
    void OpenPanels()
    {
        main->mnuSampleRower_Click();
        main->mnuSampleCatch_Click();
        main->mnuSampleCoach_Click();
        main->mnuWindowTileHorizontal_Click();
        QApplication::processEvents();
        rower = LivePanel::Child<fData01real>(*main);
        catchPanel = LivePanel::Child<fData01Catch>(*main);
        coach = LivePanel::Child<fData01Coach>(*main);
        ASSERT_TRUE(rower && catchPanel && coach);
    }

    // The example session as it is in memory, its file written, the key channel looked up.
    static void OpenExample()
    {
        const QString name = QStringLiteral("Single_Scull");
        TestEnv::OpenSession(name, TestEnv::ScratchFolder() + u'/' + name);
        mGlobData::ResolveKeyChannels();
    }

    std::vector<QLabel*> Notes() const { return {rower->lbKeyNote, catchPanel->lbKeyNote, coach->lbKeyNote}; }

    // The example's rowing through the main window, as the link hands it on.
    void Row(int strokes)
    {
        LivePanel::PlayPackets(ExampleRecording::RawLog(strokes), [&] { main->DrawDataForms(); });
        QApplication::processEvents();
    }

    QString mExample;
    std::unique_ptr<frmMain> main;
    fData01real* rower = nullptr;
    fData01Catch* catchPanel = nullptr;
    fData01Coach* coach = nullptr;
};

// The README's way to a new session: the key channel named in SetUp >
// Settings, the panels opened, then the channels read in SetUp > Calibration.
// At OK the note goes, the graphs find their channels, the coach's oars theirs,
// and every panel counts the rowing.
TEST_F(ChannelTableTest, OpenPanelsTakeTheChannelsReadAtOk)
{
    const QString dir = TestEnv::ScratchFolder() + QStringLiteral("/New");
    QDir().mkpath(dir);
    gSess.Calibr.assign(1, ChannelRec{});
    TestEnv::OpenSession(QStringLiteral("New"), dir);
    ASSERT_NO_FATAL_FAILURE(OpenPanels());
    for (QLabel* note : Notes()) {
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text(), QStringLiteral("No strokes are counted: the key channel \"A1\" is not in the channel "
                                               "table (SetUp > Calibration)."));
    }
    for (const auto& v : rower->mViews)
        EXPECT_EQ(v->cArgChans[0], -1);

    main->mnuSetCalibr_Click();
    QApplication::processEvents();
    fDataGrid* grid = LivePanel::Child<fDataGrid>(*main);
    ASSERT_NE(grid, nullptr);
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, mExample));
    grid->cmdRead->click();
    grid->cmdOK->click();
    QApplication::processEvents();
    ASSERT_EQ(gKeyChan, 1);

    for (QLabel* note : Notes())
        EXPECT_FALSE(note->isVisible()) << note->text().toStdString();
    // The oar angle on the handle force graph's x axis, found by its ID.
    EXPECT_EQ(rower->mViews[0]->cArgChans[0], 1);
    EXPECT_EQ(coach->mOars[0]->AngleCh, 1);
    LivePanel::Shot(main->grab().toImage(), QStringLiteral("panels_after_calibration_ok.png"));

    // Catches at 3.00 and 6.04 s after the log's first: the first starts the count.
    Row(4);
    EXPECT_EQ(rower->lbData[3]->text(), QStringLiteral("002"));
    EXPECT_EQ(catchPanel->lbStrokeN->text(), QStringLiteral("002"));
    EXPECT_EQ(coach->lbData[1]->text(), QStringLiteral("2"));
    EXPECT_FALSE(coach->Cell(0, 0)->text().isEmpty());
}

// Every other change of the channel table, the key channel's name or its
// threshold reaches the open panels the same way: SetUp > Settings' key
// channel, a channel renamed by Correct Vars, a calibration's coefficients,
// the channel count the unit set-up gives the session.
TEST_F(ChannelTableTest, EveryChangeOfTheKeyChannelReachesTheOpenPanels)
{
    struct Case {
        const char* name;
        std::function<void()> before;        // the session the panels open on
        std::function<void(frmMain&)> change; // what the user does with them open
        bool counts;                         // the panels count afterwards
    };
    const Case cases[] = {
        {"SetUp > Settings names the key channel",
         [] { gSess.Main.KeyChanID = QStringLiteral("X9"); },
         [](frmMain& m) {
             m.mnuSetGlobals_Click();
             fOpts::Default()->findChild<QLineEdit*>(QStringLiteral("txtPage1_4"))->setText(QStringLiteral("A1"));
             fOpts::Default()->cmdOK->click();
         },
         true},
        {"Correct Vars renames the key channel away",
         [] {},
         [](frmMain& m) {
             m.mnuViewSwap->trigger();
             fSwap* w = LivePanel::Child<fSwap>(m);
             w->txtWhat->setText(QStringLiteral("A1"));
             w->txtWith->setText(QStringLiteral("A9"));
             w->cmdRename->click();
         },
         false},
        {"Correct Vars renames a channel to the key channel",
         [] { gSess.Main.KeyChanID = QStringLiteral("K1"); },
         [](frmMain& m) {
             m.mnuViewSwap->trigger();
             fSwap* w = LivePanel::Child<fSwap>(m);
             w->txtWhat->setText(QStringLiteral("A1"));
             w->txtWith->setText(QStringLiteral("K1"));
             w->cmdRename->click();
         },
         true},
        {"SetUp > Settings moves the threshold the panels cross",
         [] {
             gSess.Main.Threshold = 80; // above every oar angle: no crossing
             gKeyMode = gSess.Main.KeyMode = 0;
             Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gKeyMode"), 0);
         },
         [](frmMain& m) {
             m.mnuSetGlobals_Click();
             fOpts::Default()->findChild<QLineEdit*>(QStringLiteral("txtPage1_5"))->setText(QStringLiteral("-40"));
             fOpts::Default()->cmdOK->click();
         },
         true},
        {"the unit set-up's Set Slave gives a new session its channel count",
         [] { gSess.Main.ChanCount = 0; }, // a session made by File > New has none yet
         [](frmMain&) {
             fADCsetup setup;
             setup.opChanSlave[1]->setChecked(true);
             setup.cmdSetChannels->click();
             ASSERT_EQ(gSess.Main.ChanCount, 16);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LivePanel::UseExampleSession();
        gStdFilter = 2; // as the start-up loads it: SetUp > Settings refuses 0
        c.before();
        OpenExample();
        ASSERT_NO_FATAL_FAILURE(OpenPanels());
        c.change(*main);
        QApplication::processEvents();
        for (QLabel* note : Notes())
            EXPECT_EQ(note->isVisible(), !c.counts) << note->text().toStdString();
        Row(4);
        const bool rowerCounts = !rower->lbData[3]->text().isEmpty();
        const bool coachCounts = !coach->lbData[1]->text().isEmpty();
        const bool catchCounts = catchPanel->lbStrokeN->text() != u"00";
        EXPECT_EQ(rowerCounts, c.counts);
        EXPECT_EQ(coachCounts, c.counts);
        EXPECT_EQ(catchCounts, c.counts);
        main->CloseDForms();
        for (QMdiSubWindow* s : main->mdiArea->subWindowList())
            s->close();
        QApplication::processEvents();
    }
}

// A calibration saved while the panels run: the key channel's new gain reaches
// them at once, so its threshold is crossed where the new gain puts it. Here
// the gain is halved, and the session's threshold of -40 degrees then lies
// beyond every oar angle the panels read: they count no more strokes. The
// coach's oar on that channel starts again with the new gain; the other oar
// goes on.
TEST_F(ChannelTableTest, ACalibrationSavedReachesTheRunningPanels)
{
    gKeyMode = gSess.Main.KeyMode = 0;
    gSess.Main.Threshold = -40;
    OpenExample();
    ASSERT_NO_FATAL_FAILURE(OpenPanels());
    // The oar angle falls through -40 degrees late in every recovery.
    Row(4);
    const QString counted = rower->lbData[3]->text();
    ASSERT_EQ(counted, QStringLiteral("003"));
    ASSERT_EQ(coach->lbData[1]->text(), QStringLiteral("3"));
    const int32_t starboardStrokes = coach->mOars[1]->StrokeCnt;
    ASSERT_GT(starboardStrokes, 0);

    main->mnuCalibrDo_Click();
    QApplication::processEvents();
    auto* calibration = LivePanel::Child<fDoCalibr>(*main);
    ASSERT_NE(calibration, nullptr);
    calibration->TBoxArr[0]->setText(QStringLiteral("1"));
    calibration->findChild<QPushButton*>(QStringLiteral("cmdArr_0"))->click(); // Start Data
    calibration->TBoxArr[3]->setText(NumText::Format(gSess.Calibr[1].Q0 / 2, QStringLiteral("0.000000")));
    calibration->TBoxArr[4]->setText(NumText::Format(gSess.Calibr[1].Q1 / 2, QStringLiteral("0.000000")));
    calibration->txtSensID->setText(QStringLiteral("Angle1"));
    calibration->findChild<QPushButton*>(QStringLiteral("cmdArr_3"))->click(); // Save
    QApplication::processEvents();
    ASSERT_DOUBLE_EQ(gKeyCoef1, gSess.Calibr[1].Q1);
    // The port scull's angle is the key channel: that oar starts again; the starboard one keeps its strokes.
    EXPECT_EQ(coach->mOars[0]->StrokeCnt, 0);
    EXPECT_DOUBLE_EQ(coach->mOars[0]->AngleQ1, gSess.Calibr[1].Q1);
    EXPECT_EQ(coach->mOars[1]->StrokeCnt, starboardStrokes);

    Row(4);
    EXPECT_EQ(rower->lbData[3]->text(), counted);
    EXPECT_EQ(coach->lbData[1]->text(), QStringLiteral("3"));
}

// Every table the panels read reaches them at the table editor's OK: the
// acquisition display table's rows become the graphs', the boat's oar
// inboard the coach's oars', a rower added to the crew a row of the coach's
// table. Each part of a panel compares what it took with the tables as they
// are now, and only a part whose rows changed starts again: a channel no
// panel reads, recalibrated, restarts no graph, no measuring and no oar.
TEST_F(ChannelTableTest, EveryTableThePanelsReadReachesThemAndOnlyWhatChangedStartsAgain)
{
    OpenExample();
    ASSERT_NO_FATAL_FAILURE(OpenPanels());
    Row(4);
    ASSERT_GT(coach->mOars[0]->StrokeCnt, 0);
    ASSERT_TRUE(catchPanel->Factors().HasSample);
    const auto edit = [this](void (frmMain::*open)(), int row, const char* caption, const QString& text,
                             bool addRow = false) {
        (main.get()->*open)();
        QApplication::processEvents();
        fDataGrid* grid = LivePanel::Child<fDataGrid>(*main);
        ASSERT_NE(grid, nullptr);
        if (addRow) {
            grid->grdDataGrid->SetPosition(row - 1);
            grid->cmdAdd->click();
        }
        ASSERT_NO_FATAL_FAILURE(type(grid, row, caption, text));
        grid->cmdOK->click();
        QApplication::processEvents();
        ASSERT_EQ(LivePanel::Child<fDataGrid>(*main), nullptr);
    };
    const cData01real* rowerGraph = rower->mViews[0].get();
    const cData01real* catchGraph = catchPanel->Views()[0].get();
    const cOarVars* portOar = coach->mOars[0].get();
    const int32_t oarStrokes = portOar->StrokeCnt;

    // SetUp > Calibration: the satellites' channel, which no panel reads.
    ASSERT_EQ(gSess.Calibr[12].ParamID, QStringLiteral("Sat"));
    edit(&frmMain::mnuSetCalibr_Click, 11, "Q1", QStringLiteral("2"));
    ASSERT_EQ(gSess.Calibr[12].Q1, 2);
    EXPECT_EQ(rower->mViews[0].get(), rowerGraph);
    EXPECT_EQ(catchPanel->Views()[0].get(), catchGraph);
    EXPECT_TRUE(catchPanel->Factors().HasSample);
    EXPECT_EQ(coach->mOars[0].get(), portOar);
    EXPECT_EQ(portOar->StrokeCnt, oarStrokes);

    // SetUp > Acquisition Display: the force graph's top.
    edit(&frmMain::mnuSetView1_Click, 0, "Max Y Par", QStringLiteral("950"));
    ASSERT_EQ(gSess.View1[0].MaxYPar, 950);
    EXPECT_EQ(rower->mViews[0]->cView.MaxYPar, 950);
    EXPECT_EQ(catchPanel->Views()[0]->cView.MaxYPar, 950);
    EXPECT_TRUE(catchPanel->Factors().HasSample);
    EXPECT_EQ(coach->mOars[0].get(), portOar);
    rowerGraph = rower->mViews[0].get();

    // SetUp > Boat: the oars' inboard. The coach's oars start again on it; the graphs go on.
    edit(&frmMain::mnuSetBoat_Click, 0, "Oar Inboard (m)", QStringLiteral("0.9"));
    ASSERT_EQ(gSess.Boat[1].OarInboard, 0.9f);
    for (const auto& oar : coach->mOars) {
        EXPECT_DOUBLE_EQ(oar->Inboard, double(0.9f));
        EXPECT_EQ(oar->StrokeCnt, 0);
    }
    EXPECT_EQ(rower->mViews[0].get(), rowerGraph);

    // SetUp > Crew: a second rower. The coach's table takes a row for the seat.
    edit(&frmMain::mnuSetCrew_Click, 1, "Name", QStringLiteral("Second Rower"), true);
    ASSERT_EQ(UBound(gSess.Crew), 2);
    EXPECT_EQ(coach->mSeatN, 2);
    EXPECT_EQ(coach->Rows(), 2);
    ASSERT_GE(coach->lbSeatName.size(), 2u);
    EXPECT_EQ(coach->lbSeatName[1]->text(), QStringLiteral("Second Rower"));
    EXPECT_TRUE(coach->lbSeatName[1]->isVisible());
    EXPECT_NE(coach->Cell(1, 0), nullptr);
    EXPECT_EQ(rower->mViews[0].get(), rowerGraph);
    LivePanel::Shot(coach->grab().toImage(), QStringLiteral("coach_panel_after_crew_edit.png"));

    // They go on counting.
    Row(4);
    EXPECT_FALSE(coach->Cell(0, 0)->text().isEmpty());
}

} // namespace
