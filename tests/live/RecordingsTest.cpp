// A recording the user started ends only at the user's word, and holds the
// unit's packets only. The simulated unit rows over a loopback TCP connection
// or a pseudo-terminal into the main window while the windows a coach uses
// come and go: channel indicators, the re-zeroing and calibration windows,
// replays of a log, the coach's panel with its logging button.
#include "live/LivePanelFixture.h"

#include "acquisition/fCheckChans.h"
#include "acquisition/fDoCalibr.h"
#include "acquisition/fDoReZero.h"
#include "acquisition/fTrackChans.h"
#include "acquisition/mBinIO.h"
#include "acquisition/mComLink.h"
#include "app/frmMain.h"
#include "live/fData01Catch.h"
#include "live/fData01Coach.h"
#include "live/fData01real.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/Settings.h"
#include "support/UnitLink.h"
#include "tables/fAthleteInp.h"
#include "tables/fSession.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using UnitLink::WaitFor;

namespace {

const QString kStartLogging = QStringLiteral("St&art logging (Space)");
const QString kStopLogging = QStringLiteral("St&op logging (Space)");
const QString kStopToReplay = QStringLiteral("A recording is running. Stop it to replay a log?");
const QString kStopToRecord = QStringLiteral("A log is being replayed. Stop the replay to start a recording?");

enum class Link { Tcp, Serial };

const char* Name(Link link) { return link == Link::Tcp ? "TCP" : "serial"; }

void Key(QWidget* w, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class RecordingsTest : public ::testing::Test {
public: // the tables of ways below reach the fixture
    void SetUp() override
    {
        LivePanel::UseExampleSession();
        main = std::make_unique<frmMain>();
        main->resize(1200, 860);
        main->show();
        // The unit rows with its own clock, from 80 s; the example log's runs from 600 s.
        PacketFramer framer;
        framer.Feed(ExampleRecording::RawLog(12));
        for (Packet p; framer.Next(p);) {
            QByteArray b = p.Framed;
            const int64_t ms = 80000 + 40 * int64_t(unitPackets.size());
            for (int i = 0; i < 5; ++i)
                b[4 + i] = char((ms >> (7 * i)) & 0x7F);
            unitPackets.push_back(b);
        }
        example = gSessionFolder + QStringLiteral("Example.zqr");
        TestEnv::WriteFile(example, ExampleRecording::RawLog(4));
    }
    void TearDown() override { main.reset(); }

    // The link chosen; the next command that takes data opens it.
    void Choose(Link link)
    {
        link_ = link;
        if (link == Link::Tcp) {
            tcp = std::make_unique<UnitLink::TcpUnit>();
            ASSERT_TRUE(tcp->IsListening());
            main->opConnection_Click(1);
            Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"),
                                  QStringLiteral("127.0.0.1"));
            Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), tcp->Port());
        } else {
            pty = std::make_unique<UnitLink::PtyUnit>();
            ASSERT_TRUE(pty->IsOpen());
            main->opConnection_Click(0);
            qputenv("KESTANE_SERIAL_PORTS", pty->SlavePath().toLocal8Bit());
        }
    }
    // Sample > All Panels on the chosen link, and a window that keeps the samples it is given.
    void OpenPanels()
    {
        main->mnuSampleTwoPanels_Click();
        if (tcp) {
            ASSERT_TRUE(tcp->WaitForClient());
        } else {
            ASSERT_TRUE(main->MSComm1->isOpen());
        }
        seen = new UnitLink::CountingForm;
        main->AddChild(seen);
    }

    // The unit's next packet, sent as the link brings it.
    void SendNext()
    {
        ASSERT_LT(next, unitPackets.size());
        const QByteArray& p = unitPackets[next++];
        if (tcp) {
            // It carries a GPS position, longer than the link's packet length:
            // the program takes it as it arrives.
            ASSERT_FALSE(UnitLink::WaitsForMore(p));
            ASSERT_TRUE(tcp->Send(p));
        } else {
            ASSERT_TRUE(pty->Send(p));
        }
    }
    // The unit's next n packets, each waited for in the recording.
    void Record(int n)
    {
        const QString path = mBinIO::RecordingPath();
        ASSERT_FALSE(path.isEmpty());
        for (int k = 0; k < n; ++k) {
            recorded += unitPackets[next];
            ASSERT_NO_FATAL_FAILURE(SendNext());
            ASSERT_TRUE(WaitFor([&] { return QFileInfo(path).size() == recorded.size(); })) << next;
        }
    }
    // The unit's next n packets, each waited for in the windows.
    void Show(int n)
    {
        for (int k = 0; k < n; ++k) {
            const int draws = seen->Draws();
            ASSERT_NO_FATAL_FAILURE(SendNext());
            ASSERT_TRUE(WaitFor([&] { return seen->Draws() == draws + 1; })) << next;
            ASSERT_LT(seen->Samples.back()[0], 600) << "not the unit's sample";
        }
    }
    // Replay ticks by hand: the machine's pace decides nothing.
    void Tick(int n)
    {
        main->Timer1->stop();
        for (int k = 0; k < n; ++k)
            main->Timer1_Timer();
        QApplication::processEvents();
    }

    template <typename T>
    T* Last() const
    {
        const auto subs = main->mdiArea->subWindowList(QMdiArea::CreationOrder);
        for (qsizetype i = subs.size() - 1; i >= 0; --i)
            if (auto* w = qobject_cast<T*>(subs[i]->widget()))
                return w;
        return nullptr;
    }
    void CloseBox(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        w->parentWidget()->close();
        QApplication::processEvents();
    }
    QPushButton* LogButton() const { return main->cmdToolBar[6]; }
    QPushButton* RowingButton() const { return main->cmdToolBar[4]; }
    // The link the last command opened is up: over TCP the unit has its client.
    void LinkUp()
    {
        if (tcp) {
            ASSERT_TRUE(tcp->WaitForClient());
        } else {
            ASSERT_TRUE(main->MSComm1->isOpen());
        }
    }
    // Every child window closed, as the user would.
    void CloseAll()
    {
        for (QMdiSubWindow* s : main->mdiArea->subWindowList())
            s->close();
        QApplication::processEvents();
    }
    // The raw log the next recording would write.
    QString NextLog() const
    {
        return gSessionFolder + gSessionName + u'_' + NumText::Format(gSess.Main.SampleCount, QStringLiteral("000")) +
               QStringLiteral(".zqr");
    }

    std::unique_ptr<frmMain> main;
    std::unique_ptr<UnitLink::TcpUnit> tcp;
    std::unique_ptr<UnitLink::PtyUnit> pty;
    Link link_ = Link::Tcp;
    UnitLink::CountingForm* seen = nullptr;
    std::vector<QByteArray> unitPackets;
    size_t next = 0;
    QByteArray recorded;
    QString example;
};

// Indicators and the calibration windows come and go while Log Data records
// and the live panels carry the recording on: the log keeps every packet the
// unit sends and the tool bar goes on offering to stop. (Closing an indicator
// ended the recording, and Esc there or Stop Data in the re-zeroing or
// calibration window closed the serial link it took its packets from.)
TEST_F(RecordingsTest, ChannelIndicatorsAndCalibrationWindowsEndNoRecording)
{
    struct Way {
        const char* name;
        void (frmMain::*open)();
        std::function<void(RecordingsTest&)> close;
    };
    const Way ways[] = {
        {"Check Channels, the profile's close box", &frmMain::mnuCalibrCheck_Click,
         [](RecordingsTest& t) {
             t.CloseBox(t.Last<fCheckChans>());
             t.CloseBox(t.Last<fTrackChans>());
         }},
        {"Check Channels, Esc in the profile", &frmMain::mnuCalibrCheck_Click,
         [](RecordingsTest& t) {
             Key(t.Last<fCheckChans>(), Qt::Key_Escape);
             QApplication::processEvents();
             t.CloseBox(t.Last<fTrackChans>());
         }},
        {"Check Channels, Esc in the traces", &frmMain::mnuCalibrCheck_Click,
         [](RecordingsTest& t) {
             Key(t.Last<fTrackChans>(), Qt::Key_Escape);
             QApplication::processEvents();
             t.CloseBox(t.Last<fCheckChans>());
         }},
        {"ReZero Channels, Start and Stop Data, Cancel, the indicator's close box",
         &frmMain::mnuCalibrReZero_Click,
         [](RecordingsTest& t) {
             fDoReZero* w = t.Last<fDoReZero>();
             ASSERT_NE(w, nullptr);
             w->cmdArr[0]->click();
             w->cmdArr[1]->click();
             w->cmdArr[4]->click();
             QApplication::processEvents();
             t.CloseBox(t.Last<fCheckChans>());
         }},
        {"Do Calibration, Start and Stop Data, Esc in the indicator", &frmMain::mnuCalibrDo_Click,
         [](RecordingsTest& t) {
             fDoCalibr* w = t.Last<fDoCalibr>();
             ASSERT_NE(w, nullptr);
             w->TBoxArr[0]->setText(QStringLiteral("1"));
             w->cmdArr[0]->click();
             w->cmdArr[1]->click();
             // Its data stopped, though the port stays open for the recording: no point is put.
             Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
             w->cmdArr[2]->click();
             EXPECT_TRUE(Dialogs::History().back().text.startsWith(QStringLiteral("No point was put")));
             Key(t.Last<fCheckChans>(), Qt::Key_Escape);
             QApplication::processEvents();
             t.CloseBox(w);
         }},
    };
    for (const Link link : {Link::Tcp, Link::Serial}) {
        SCOPED_TRACE(Name(link));
        ASSERT_NO_FATAL_FAILURE(Choose(link));
        ASSERT_NO_FATAL_FAILURE(OpenPanels());
        LogButton()->click(); // Log Data
        ASSERT_TRUE(gLogOn);
        const QString recording = mBinIO::RecordingPath();
        ASSERT_NO_FATAL_FAILURE(Record(20));
        for (const Way& way : ways) {
            SCOPED_TRACE(way.name);
            (main.get()->*way.open)();
            ASSERT_NO_FATAL_FAILURE(Record(10));
            ASSERT_NO_FATAL_FAILURE(way.close(*this));
            EXPECT_TRUE(gLogOn);
            EXPECT_EQ(mBinIO::RecordingPath(), recording);
            EXPECT_EQ(LogButton()->text(), QStringLiteral("Stop Log"));
            EXPECT_NE(Last<fData01real>(), nullptr);
            EXPECT_NE(Last<fData01Coach>(), nullptr);
            EXPECT_EQ(Last<fCheckChans>(), nullptr);
            ASSERT_NO_FATAL_FAILURE(Record(10));
        }
        LogButton()->click(); // Stop Log: the user's word
        EXPECT_FALSE(gLogOn);
        EXPECT_EQ(TestEnv::ReadFile(recording), recorded);
        EXPECT_TRUE(LivePanel::DataViews(*main).isEmpty());
        for (QMdiSubWindow* s : main->mdiArea->subWindowList())
            s->close();
        QApplication::processEvents();
        tcp.reset();
        pty.reset();
        mComFast::CloseDataPort();
        recorded.clear();
    }
}

// Calibrate > Log Channels and Enter in the traces start a recording that
// the indicators' closing ends, as before; an indicator opened beside it ends nothing.
TEST_F(RecordingsTest, IndicatorsEndTheRecordingTheyStartedOnly)
{
    ASSERT_NO_FATAL_FAILURE(Choose(Link::Tcp));
    ASSERT_NO_FATAL_FAILURE(OpenPanels());
    // Log Channels: its profile's closing ends its recording.
    main->mnuCalibrLog_Click();
    ASSERT_TRUE(gLogOn);
    fCheckChans* ownProfile = Last<fCheckChans>();
    fTrackChans* ownTraces = Last<fTrackChans>();
    main->mnuCalibrCheck_Click(); // another pair beside it
    ASSERT_NO_FATAL_FAILURE(Record(5));
    CloseBox(Last<fTrackChans>());
    CloseBox(Last<fCheckChans>());
    EXPECT_TRUE(gLogOn);
    ASSERT_NO_FATAL_FAILURE(Record(5));
    CloseBox(ownProfile);
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(LogButton()->text(), QStringLiteral("Start Log"));

    // Enter in the remaining traces: its closing ends that recording; a recording
    // the tool bar started after it ended is not the traces' own.
    Key(ownTraces, Qt::Key_Return);
    ASSERT_TRUE(gLogOn);
    recorded.clear();
    ASSERT_NO_FATAL_FAILURE(Record(5));
    LogButton()->click(); // Stop Log
    LogButton()->click(); // Log Data
    ASSERT_TRUE(gLogOn);
    CloseBox(ownTraces);
    EXPECT_TRUE(gLogOn);

    // Enter in the traces, or Log Channels, while a recording runs asks first:
    // No leaves it running (it was cut off and a new one begun), Yes starts the next.
    const QString running = mBinIO::RecordingPath();
    recorded.clear();
    main->mnuCalibrCheck_Click();
    fTrackChans* traces = Last<fTrackChans>();
    const QString ask = QStringLiteral("A recording is running. Stop it and start a new one?");
    for (const Dialogs::Answer answer : {Dialogs::Answer::No, Dialogs::Answer::Yes}) {
        Dialogs::Queue(Dialogs::Say(answer));
        Key(traces, Qt::Key_Return);
        EXPECT_EQ(Dialogs::History().back().text, ask);
        if (answer == Dialogs::Answer::No) {
            EXPECT_EQ(mBinIO::RecordingPath(), running);
            Dialogs::Queue(Dialogs::Say(answer));
            main->mnuCalibrLog_Click();
            EXPECT_EQ(Dialogs::History().back().text, ask);
            EXPECT_EQ(mBinIO::RecordingPath(), running);
            ASSERT_NO_FATAL_FAILURE(Record(5));
        }
    }
    EXPECT_EQ(TestEnv::ReadFile(running), recorded);
    ASSERT_TRUE(gLogOn);
    EXPECT_NE(mBinIO::RecordingPath(), running);
    CloseBox(traces); // its own now
    EXPECT_FALSE(gLogOn);
}

// A replay asked for while a recording runs is asked about first: No keeps
// the recording and replays nothing, Yes stops the recording, then replays.
// The recording holds the unit's packets alone. (The replayed log's packets
// went into it after the unit's, the unit's were dropped meanwhile, and the
// replay's end ended the recording.)
TEST_F(RecordingsTest, AReplayAskedForDuringARecordingIsAskedAboutFirst)
{
    ASSERT_NO_FATAL_FAILURE(Choose(Link::Tcp));
    struct Way {
        const char* name;
        std::function<void(frmMain&)> ask;
        bool picks; // a file dialog follows the answer Yes
    };
    const Way ways[] = {
        {"Play > Catch", [](frmMain& m) { m.mnuPlayRawRower_Click(); }, true},
        {"Play > Simple", [](frmMain& m) { m.mnuPlayRawCoach_Click(); }, true},
        {"the tool bar's Play Data", [](frmMain& m) { m.cmdToolBar_Click(5); }, true},
        {"Calibrate > Read Log", [](frmMain& m) { m.mnuCalibrReadLog_Click(); }, false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_NO_FATAL_FAILURE(OpenPanels());
        LogButton()->click(); // Log Data
        ASSERT_TRUE(gLogOn);
        const QString recording = mBinIO::RecordingPath();
        recorded.clear();
        ASSERT_NO_FATAL_FAILURE(Record(10));

        // No: nothing else is asked, nothing replayed, the recording goes on.
        const size_t shown = Dialogs::History().size();
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::No));
        way.ask(*main);
        ASSERT_EQ(Dialogs::History().size(), shown + 1);
        EXPECT_EQ(Dialogs::History().back().text, kStopToReplay);
        EXPECT_EQ(Dialogs::History().back().title, QStringLiteral("Warning!"));
        EXPECT_EQ(Dialogs::History().back().buttons, Dialogs::Buttons::YesNo);
        EXPECT_FALSE(mBinIO::ReplayFileOpen());
        EXPECT_TRUE(gLogOn);
        EXPECT_EQ(LogButton()->text(), QStringLiteral("Stop Log"));
        ASSERT_NO_FATAL_FAILURE(Record(10));

        // Yes: the recording stops whole, then the log is replayed.
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::Yes));
        if (way.picks)
            Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, example));
        way.ask(*main);
        EXPECT_FALSE(gLogOn);
        EXPECT_EQ(LogButton()->text(), QStringLiteral("Start Log"));
        ASSERT_TRUE(mBinIO::ReplayFileOpen());
        const int draws = seen->Draws();
        Tick(10);
        EXPECT_EQ(seen->Draws(), draws + 10);
        EXPECT_EQ(TestEnv::ReadFile(recording), recorded);
        // The replay runs to its end, which closes the data windows.
        Tick(2000);
        EXPECT_FALSE(mBinIO::ReplayFileOpen());
        EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
        EXPECT_EQ(TestEnv::ReadFile(recording), recorded);
    }
}

// A recording asked for while a log is replayed is asked about too: No keeps
// the replay, Yes ends it, and the recording takes the unit's packets, none
// of the replay's.
TEST_F(RecordingsTest, ARecordingAskedForDuringAReplayIsAskedAboutFirst)
{
    ASSERT_NO_FATAL_FAILURE(Choose(Link::Tcp));
    ASSERT_NO_FATAL_FAILURE(OpenPanels());
    main->mnuCalibrCheck_Click();
    fTrackChans* traces = Last<fTrackChans>();
    fData01Coach* coach = Last<fData01Coach>();
    struct Way {
        const char* name;
        std::function<void()> start;
    };
    const Way ways[] = {
        {"the tool bar's Log Data", [&] { LogButton()->click(); }},
        {"the coach's panel's button", [&] { coach->cmdStart->click(); }},
        {"Enter in the traces", [&] { Key(traces, Qt::Key_Return); }},
        {"Calibrate > Log Channels", [&] { main->mnuCalibrLog_Click(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, example));
        main->mnuPlayRawCoach_Click(); // Play > Simple
        ASSERT_TRUE(mBinIO::ReplayFileOpen());
        Tick(20);

        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::No));
        way.start();
        EXPECT_EQ(Dialogs::History().back().text, kStopToRecord);
        EXPECT_EQ(Dialogs::History().back().title, QStringLiteral("Warning!"));
        EXPECT_FALSE(gLogOn);
        EXPECT_TRUE(gReplayOn);
        EXPECT_EQ(LogButton()->text(), QStringLiteral("Start Log"));
        EXPECT_EQ(coach->cmdStart->text(), kStartLogging);

        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::Yes));
        way.start();
        ASSERT_TRUE(gLogOn);
        EXPECT_FALSE(mBinIO::ReplayFileOpen());
        EXPECT_FALSE(gReplayOn);
        EXPECT_EQ(LogButton()->text(), QStringLiteral("Stop Log"));
        EXPECT_EQ(coach->cmdStart->text(), kStopLogging);
        const QString recording = mBinIO::RecordingPath();
        recorded.clear();
        ASSERT_NO_FATAL_FAILURE(Record(10));
        Tick(5);
        EXPECT_EQ(TestEnv::ReadFile(recording), recorded);
        LogButton()->click(); // Stop Log
        ASSERT_FALSE(gLogOn);
        // The rower's panel the replay opened is still there: its closing ends nothing now.
        CloseBox(Last<fData01real>());
    }
}

// Closing one of several live panels ends no recording: the others carry it
// on, and the last of them to close ends it, the log opening in a data view
// (the catch-training panel opens none). A recording that Calibrate > Log
// Channels started belongs to its indicators: no live panel's closing ends it.
// (Esc in a catch-training panel opened beside the coach's to look at the
// catch ended the recording the coach's panel showed, the log cut short while
// the unit went on, and nothing was said.)
TEST_F(RecordingsTest, OnlyTheLastLivePanelThatCarriesARecordingEndsIt)
{
    ASSERT_NO_FATAL_FAILURE(Choose(Link::Tcp));
    using Step = std::function<void(RecordingsTest&)>;
    const Step coach = [](RecordingsTest& t) { t.main->mnuSampleCoach_Click(); };
    const Step rower = [](RecordingsTest& t) { t.main->mnuSampleRower_Click(); };
    const Step allPanels = [](RecordingsTest& t) { t.main->mnuSampleTwoPanels_Click(); };
    const Step catchTraining = [](RecordingsTest& t) { t.main->mnuSampleCatch_Click(); };
    const Step logData = [](RecordingsTest& t) { t.LogButton()->click(); };
    const Step escCatch = [](RecordingsTest& t) { Key(t.Last<fData01Catch>(), Qt::Key_Escape); };
    const Step escCoach = [](RecordingsTest& t) { Key(t.Last<fData01Coach>(), Qt::Key_Escape); };
    const Step exitCoach = [](RecordingsTest& t) { t.Last<fData01Coach>()->cmdExit->click(); };
    const Step closeRower = [](RecordingsTest& t) { t.CloseBox(t.Last<fData01real>()); };
    struct Way {
        const char* name;
        std::vector<Step> open, closeOthers;
        Step closeLast;
        bool view;
    };
    const Way ways[] = {
        {"Coach's Panel, Log Data, Catch Training; Esc in the catch-training panel, then in the coach's",
         {coach, logData, catchTraining}, {escCatch}, escCoach, true},
        {"All Panels, Log Data; the rower's close box, then the coach's Exit", {allPanels, logData}, {closeRower},
         exitCoach, true},
        {"Log Data, Rower's Panel, Coach's Panel, Catch Training; the coach's, the rower's, the catch-training panel",
         {logData, rower, coach, catchTraining}, {escCoach, closeRower}, escCatch, false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        for (const Step& step : way.open)
            step(*this);
        ASSERT_NO_FATAL_FAILURE(LinkUp());
        ASSERT_TRUE(gLogOn);
        const QString recording = mBinIO::RecordingPath();
        recorded.clear();
        ASSERT_NO_FATAL_FAILURE(Record(5));
        for (const Step& close : way.closeOthers) {
            close(*this);
            QApplication::processEvents();
            EXPECT_TRUE(gLogOn);
            EXPECT_EQ(mBinIO::RecordingPath(), recording);
            EXPECT_EQ(LogButton()->text(), QStringLiteral("Stop Log"));
            EXPECT_TRUE(LivePanel::DataViews(*main).isEmpty());
            ASSERT_NO_FATAL_FAILURE(Record(5));
        }
        way.closeLast(*this);
        QApplication::processEvents();
        EXPECT_FALSE(gLogOn);
        EXPECT_EQ(LogButton()->text(), QStringLiteral("Start Log"));
        EXPECT_EQ(TestEnv::ReadFile(recording), recorded);
        const auto views = LivePanel::DataViews(*main);
        ASSERT_EQ(views.size(), way.view ? 1 : 0);
        if (way.view) {
            EXPECT_EQ(views[0]->mRawFN, recording);
        }
        CloseAll();
    }

    // Log Channels beside a coach's panel: the recording is the indicators'.
    main->mnuSampleCoach_Click();
    main->mnuCalibrLog_Click();
    ASSERT_NO_FATAL_FAILURE(LinkUp());
    ASSERT_TRUE(gLogOn);
    const QString recording = mBinIO::RecordingPath();
    recorded.clear();
    ASSERT_NO_FATAL_FAILURE(Record(5));
    Key(Last<fData01Coach>(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(gLogOn);
    EXPECT_TRUE(LivePanel::DataViews(*main).isEmpty());
    ASSERT_NO_FATAL_FAILURE(Record(5));
    CloseBox(Last<fCheckChans>());
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(TestEnv::ReadFile(recording), recorded);
}

// The rowing toggle says what pressing it does: "Start rowing" once its
// panel is gone, however it went. Its press closes the panel it opened and
// no other, and so ends no recording another panel carries. (After Esc in its
// panel it still read "Stop rowing", and the press meant to put it right
// closed every live panel, a coach's panel opened beside it included, and
// ended the recording that panel showed.)
TEST_F(RecordingsTest, TheRowingToggleClosesItsOwnPanelOnly)
{
    ASSERT_NO_FATAL_FAILURE(Choose(Link::Tcp));
    main->mnuSampleCoach_Click();
    ASSERT_NO_FATAL_FAILURE(LinkUp());
    const QString start = QStringLiteral("Start rowing"), stop = QStringLiteral("Stop rowing");
    RowingButton()->click(); // Start Rowing
    EXPECT_EQ(RowingButton()->text(), stop);
    fData01Catch* own = Last<fData01Catch>();
    ASSERT_NE(own, nullptr);
    LogButton()->click(); // Log Data
    ASSERT_TRUE(gLogOn);
    const QString recording = mBinIO::RecordingPath();
    ASSERT_NO_FATAL_FAILURE(Record(5));

    // Esc in its panel ends the rowing state; the coach's panel carries the recording on.
    Key(own, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(RowingButton()->text(), start);
    EXPECT_EQ(main->ToolBarBackColor(4), 0xFFC0C0u);
    EXPECT_FALSE(gIsRowing);
    EXPECT_EQ(Last<fData01Catch>(), nullptr);
    EXPECT_TRUE(gLogOn);
    ASSERT_NO_FATAL_FAILURE(Record(5));

    // So its press starts rowing again, and the next stops it: its own panel closes, nothing else.
    RowingButton()->click();
    EXPECT_EQ(RowingButton()->text(), stop);
    ASSERT_NE(Last<fData01Catch>(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Record(5));
    RowingButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(RowingButton()->text(), start);
    EXPECT_EQ(Last<fData01Catch>(), nullptr);
    EXPECT_NE(Last<fData01Coach>(), nullptr);
    EXPECT_TRUE(gLogOn);
    EXPECT_EQ(mBinIO::RecordingPath(), recording);
    ASSERT_NO_FATAL_FAILURE(Record(5));

    // Its panel closed by its close box, while the coach's panel closes first: the last ends the recording.
    RowingButton()->click();
    Key(Last<fData01Coach>(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(gLogOn);
    ASSERT_NO_FATAL_FAILURE(Record(5));
    CloseBox(Last<fData01Catch>());
    EXPECT_EQ(RowingButton()->text(), start);
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(TestEnv::ReadFile(recording), recorded);
}

// A question that would end a recording or a replay, answered Yes, ends it
// only as what was asked for really starts: a file dialog cancelled after it,
// a log with nothing to replay, or a No to replacing the next log leaves the
// recording or the replay as it was, and nothing more is said. (The Yes ended
// the recording at once: the cancel left no recording and no replay.)
TEST_F(RecordingsTest, AYesThenACancelLeavesEverythingAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(Choose(Link::Tcp));
    const QString stopToRecord = QStringLiteral("A recording is running. Stop it and start a new one?");
    const QString empty = gSessionFolder + QStringLiteral("Got_none.zqr");
    TestEnv::WriteFile(empty, QByteArray());
    const QString nothingToReplay =
        QStringLiteral("\"") + empty +
        QStringLiteral("\" holds no whole telemetry packet: there is nothing to replay.\n\nIt was not opened.");
    struct Way {
        const char* name;
        std::function<void(RecordingsTest&)> ask;
        std::vector<Dialogs::Answer> answers; // after the Yes, when nothing is picked
        QString pick;                          // the file picked after the Yes ("" cancels)
        bool picks;
        std::vector<QString> said;             // every message shown, in order
    };
    const auto replace = [this] {
        return QStringLiteral("Are you sure to replace file ") + QFileInfo(NextLog()).fileName() + u'?';
    };
    const Way ways[] = {
        {"Play > Catch, the file dialog cancelled", [](RecordingsTest& t) { t.main->mnuPlayRawRower_Click(); }, {},
         QString(), true, {kStopToReplay}},
        {"Play > Simple, the file dialog cancelled", [](RecordingsTest& t) { t.main->mnuPlayRawCoach_Click(); }, {},
         QString(), true, {kStopToReplay}},
        {"the tool bar's Play Data, the file dialog cancelled", [](RecordingsTest& t) { t.main->cmdToolBar_Click(5); },
         {}, QString(), true, {kStopToReplay}},
        {"Play > Simple, a log with no packet", [](RecordingsTest& t) { t.main->mnuPlayRawCoach_Click(); },
         {Dialogs::Answer::OK}, empty, true, {kStopToReplay, nothingToReplay}},
        {"Calibrate > Log Channels, the next log not replaced", [](RecordingsTest& t) { t.main->mnuCalibrLog_Click(); },
         {Dialogs::Answer::No}, QString(), false, {stopToRecord, QString()}},
        {"Enter in the traces, the next log not replaced",
         [](RecordingsTest& t) { Key(t.Last<fTrackChans>(), Qt::Key_Return); }, {Dialogs::Answer::No}, QString(),
         false, {stopToRecord, QString()}},
    };
    main->mnuSampleCoach_Click();
    main->mnuCalibrCheck_Click(); // traces for Enter
    ASSERT_NO_FATAL_FAILURE(LinkUp());
    LogButton()->click(); // Log Data
    ASSERT_TRUE(gLogOn);
    const QString recording = mBinIO::RecordingPath();
    ASSERT_NO_FATAL_FAILURE(Record(5));
    const QByteArray kept = "not to be replaced";
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        TestEnv::WriteFile(NextLog(), kept);
        const QString next = NextLog();
        const int16_t counter = gSess.Main.SampleCount;
        const qsizetype windows = main->mdiArea->subWindowList().size();
        const size_t shown = Dialogs::History().size();
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::Yes));
        if (way.picks)
            Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, way.pick));
        for (const Dialogs::Answer a : way.answers)
            Dialogs::Queue(Dialogs::Say(a));
        way.ask(*this);
        QApplication::processEvents();
        EXPECT_TRUE(gLogOn);
        EXPECT_EQ(mBinIO::RecordingPath(), recording);
        EXPECT_EQ(LogButton()->text(), QStringLiteral("Stop Log"));
        EXPECT_EQ(Last<fData01Coach>()->cmdStart->text(), kStopLogging);
        EXPECT_FALSE(mBinIO::ReplayFileOpen());
        EXPECT_EQ(gSess.Main.SampleCount, counter);
        EXPECT_EQ(TestEnv::ReadFile(next), kept);
        std::vector<QString> said;
        for (size_t k = shown; k < Dialogs::History().size(); ++k)
            if (Dialogs::History()[k].kind == Dialogs::Kind::Message)
                said.push_back(Dialogs::History()[k].text);
        std::vector<QString> expected = way.said;
        for (QString& text : expected)
            if (text.isEmpty())
                text = replace();
        EXPECT_EQ(said, expected);
        // Log Channels opens its indicators all the same; they end nothing as they close.
        while (main->mdiArea->subWindowList().size() > windows)
            CloseBox(main->mdiArea->subWindowList(QMdiArea::CreationOrder).last()->widget());
        EXPECT_TRUE(gLogOn);
        ASSERT_NO_FATAL_FAILURE(Record(5));
    }
    LogButton()->click(); // Stop Log
    EXPECT_EQ(TestEnv::ReadFile(recording), recorded);

    // A replay runs: a Yes to stopping it, then a No to replacing the next log, leaves it running.
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, example));
    main->mnuPlayRawCoach_Click(); // Play > Simple
    ASSERT_TRUE(mBinIO::ReplayFileOpen());
    Tick(5);
    fData01Coach* coach = Last<fData01Coach>();
    const std::pair<const char*, std::function<void()>> starts[] = {
        {"the tool bar's Log Data", [&] { LogButton()->click(); }},
        {"the coach's panel's button", [&] { coach->cmdStart->click(); }},
    };
    for (const auto& [name, start] : starts) {
        SCOPED_TRACE(name);
        TestEnv::WriteFile(NextLog(), kept);
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::Yes));
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::No));
        start();
        EXPECT_EQ(Dialogs::History().back().text, replace());
        EXPECT_FALSE(gLogOn);
        EXPECT_TRUE(mBinIO::ReplayFileOpen());
        EXPECT_TRUE(gReplayOn);
        EXPECT_EQ(TestEnv::ReadFile(NextLog()), kept);
    }
    const int32_t before = mComFast::gPacketCount;
    Tick(5);
    EXPECT_EQ(mComFast::gPacketCount, before + 5);
}

// The data port, the main window's serial port, has holders: the recording
// and each window that takes the unit's data. A window that lets go of it
// closes it only when no one else holds it; the last to let go closes it.
// (Esc in the traces, the profile's Space, and Stop Data in the re-zeroing
// and calibration windows closed the port under a coach's panel that showed
// the unit; a port a recording had kept open stayed open after it ended; and
// Space in the profile cut the unit's packets out of a recording.)
TEST_F(RecordingsTest, TheDataPortClosesWhenItsLastHolderLetsGo)
{
    ASSERT_NO_FATAL_FAILURE(Choose(Link::Serial));
    main->mnuSampleCoach_Click();
    ASSERT_NO_FATAL_FAILURE(LinkUp());
    seen = new UnitLink::CountingForm;
    main->AddChild(seen);
    ASSERT_NO_FATAL_FAILURE(Show(3));
    struct Way {
        const char* name;
        void (frmMain::*open)();
        std::function<void(RecordingsTest&)> letGo;
    };
    const Way ways[] = {
        {"Check Channels, Esc in the traces, the profile's close box", &frmMain::mnuCalibrCheck_Click,
         [](RecordingsTest& t) {
             Key(t.Last<fTrackChans>(), Qt::Key_Escape);
             QApplication::processEvents();
             ASSERT_TRUE(t.main->MSComm1->isOpen());
             t.CloseBox(t.Last<fCheckChans>());
         }},
        {"Check Channels, Space in the profile, the samples on, Space again", &frmMain::mnuCalibrCheck_Click,
         [](RecordingsTest& t) {
             fCheckChans* profile = t.Last<fCheckChans>();
             Key(profile, Qt::Key_Space);
             ASSERT_TRUE(t.main->MSComm1->isOpen());
             ASSERT_NO_FATAL_FAILURE(t.Show(2));
             Key(profile, Qt::Key_Space);
             ASSERT_NO_FATAL_FAILURE(t.Show(2));
             t.CloseBox(t.Last<fTrackChans>());
             t.CloseBox(profile);
         }},
        {"ReZero Channels, Start and Stop Data, Cancel, the indicator's close box", &frmMain::mnuCalibrReZero_Click,
         [](RecordingsTest& t) {
             fDoReZero* w = t.Last<fDoReZero>();
             ASSERT_NE(w, nullptr);
             w->cmdArr[0]->click();
             w->cmdArr[1]->click();
             ASSERT_TRUE(t.main->MSComm1->isOpen());
             w->cmdArr[4]->click();
             t.CloseBox(t.Last<fCheckChans>());
         }},
        {"Do Calibration, Start and Stop Data, Exit, the indicator's close box", &frmMain::mnuCalibrDo_Click,
         [](RecordingsTest& t) {
             fDoCalibr* w = t.Last<fDoCalibr>();
             ASSERT_NE(w, nullptr);
             w->TBoxArr[0]->setText(QStringLiteral("1"));
             w->cmdArr[0]->click();
             w->cmdArr[1]->click();
             ASSERT_TRUE(t.main->MSComm1->isOpen());
             w->cmdArr[4]->click();
             t.CloseBox(t.Last<fCheckChans>());
         }},
        {"Do Calibration, the indicator's close box, Start Data, Esc in the calibration window",
         &frmMain::mnuCalibrDo_Click,
         [](RecordingsTest& t) {
             t.CloseBox(t.Last<fCheckChans>());
             fDoCalibr* w = t.Last<fDoCalibr>();
             ASSERT_NE(w, nullptr);
             w->TBoxArr[0]->setText(QStringLiteral("1"));
             w->cmdArr[0]->click();
             Key(w, Qt::Key_Escape);
             QApplication::processEvents();
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        (main.get()->*way.open)();
        ASSERT_NO_FATAL_FAILURE(Show(2));
        ASSERT_NO_FATAL_FAILURE(way.letGo(*this));
        EXPECT_EQ(main->mdiArea->subWindowList().size(), 2);
        ASSERT_TRUE(main->MSComm1->isOpen());
        ASSERT_NO_FATAL_FAILURE(Show(3));
    }
    // The coach's panel was the last to hold it.
    CloseBox(Last<fData01Coach>());
    EXPECT_FALSE(main->MSComm1->isOpen());

    // A recording holds it too: the indicators let go (Space in the profile
    // and Esc there), the recording keeps every packet, and its end closes the port.
    main->mnuCalibrCheck_Click();
    ASSERT_NO_FATAL_FAILURE(LinkUp());
    LogButton()->click(); // Log Data
    ASSERT_TRUE(gLogOn);
    const QString recording = mBinIO::RecordingPath();
    ASSERT_NO_FATAL_FAILURE(Record(3));
    Key(Last<fTrackChans>(), Qt::Key_Escape);
    Key(Last<fCheckChans>(), Qt::Key_Space);
    ASSERT_TRUE(main->MSComm1->isOpen());
    ASSERT_NO_FATAL_FAILURE(Record(3));
    Key(Last<fCheckChans>(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(Last<fCheckChans>(), nullptr);
    ASSERT_TRUE(main->MSComm1->isOpen());
    ASSERT_NO_FATAL_FAILURE(Record(3));
    LogButton()->click(); // Stop Log
    EXPECT_FALSE(main->MSComm1->isOpen());
    EXPECT_EQ(TestEnv::ReadFile(recording), recorded);
}

// The coach's logging button says what pressing it does, whichever window
// starts or ends the recording and whenever the panel opens. (It read
// "Start logging (Space)" while Log Data recorded, and its press stopped the recording.)
TEST_F(RecordingsTest, TheCoachsButtonSaysWhatPressingItDoes)
{
    ASSERT_NO_FATAL_FAILURE(Choose(Link::Serial));
    main->mnuSampleCoach_Click();
    fData01Coach* first = Last<fData01Coach>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->cmdStart->text(), kStartLogging);

    LogButton()->click(); // Log Data
    ASSERT_TRUE(gLogOn);
    EXPECT_EQ(first->cmdStart->text(), kStopLogging);
    first->cmdStart->click();
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(first->cmdStart->text(), kStartLogging);
    EXPECT_EQ(LogButton()->text(), QStringLiteral("Start Log"));
    Key(first, Qt::Key_Space);
    ASSERT_TRUE(gLogOn);
    EXPECT_EQ(first->cmdStart->text(), kStopLogging);
    LogButton()->click(); // Stop Log
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(first->cmdStart->text(), kStartLogging);

    // A panel opened during a recording says so from the start.
    LogButton()->click();
    main->mnuSampleCoach_Click();
    fData01Coach* second = Last<fData01Coach>();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->cmdStart->text(), kStopLogging);
    Key(second, Qt::Key_Space);
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(first->cmdStart->text(), kStartLogging);
    EXPECT_EQ(second->cmdStart->text(), kStartLogging);
    second->cmdStart->click();
    ASSERT_TRUE(gLogOn);
    EXPECT_EQ(first->cmdStart->text(), kStopLogging);

    // A rower's panel opened beside them carries the recording on as they do: its closing ends nothing.
    main->mnuSampleRower_Click();
    Key(Last<fData01real>(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(gLogOn);
    EXPECT_TRUE(LivePanel::DataViews(*main).isEmpty());
    EXPECT_EQ(first->cmdStart->text(), kStopLogging);

    // The indicators of Log Channels end their recording as they close: the buttons say so.
    LogButton()->click(); // Stop Log
    main->mnuCalibrLog_Click();
    ASSERT_TRUE(gLogOn);
    EXPECT_EQ(second->cmdStart->text(), kStopLogging);
    CloseBox(Last<fCheckChans>());
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(first->cmdStart->text(), kStartLogging);
    EXPECT_EQ(second->cmdStart->text(), kStartLogging);
}

// Closing the window that shows a replay ends the replay: the unit's packets
// reach the windows again at once, over either link. A window opened beside
// the replay ends nothing. (The replay ran on with no window to show it, and
// the unit's packets were set aside until the log's end.)
TEST_F(RecordingsTest, ClosingAReplaysWindowEndsTheReplay)
{
    struct Way {
        const char* name;
        std::function<void(RecordingsTest&)> open, close;
    };
    const auto pick = [](RecordingsTest& t) { Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, t.example)); };
    const Way ways[] = {
        {"Play > Catch, Esc in its panel",
         [&](RecordingsTest& t) {
             pick(t);
             t.main->mnuPlayRawRower_Click();
         },
         [](RecordingsTest& t) { Key(t.Last<fData01Catch>(), Qt::Key_Escape); }},
        {"Play > Simple, Esc in the rower's panel",
         [&](RecordingsTest& t) {
             pick(t);
             t.main->mnuPlayRawCoach_Click();
         },
         [](RecordingsTest& t) { Key(t.Last<fData01real>(), Qt::Key_Escape); }},
        {"the tool bar's Play Data, the panel's close box",
         [&](RecordingsTest& t) {
             pick(t);
             t.main->cmdToolBar_Click(5);
         },
         [](RecordingsTest& t) { t.CloseBox(t.Last<fData01Catch>()); }},
        {"Calibrate > Read Log, the profile's close box",
         [](RecordingsTest& t) {
             mBinIO::gLogFileName = t.example;
             t.main->mnuCalibrReadLog_Click();
         },
         [](RecordingsTest& t) {
             t.CloseBox(t.Last<fCheckChans>());
             t.CloseBox(t.Last<fTrackChans>());
         }},
    };
    for (const Link link : {Link::Tcp, Link::Serial}) {
        SCOPED_TRACE(Name(link));
        ASSERT_NO_FATAL_FAILURE(Choose(link));
        main->mnuSampleCoach_Click(); // the unit's panel
        ASSERT_TRUE(tcp ? tcp->WaitForClient() : main->MSComm1->isOpen());
        seen = new UnitLink::CountingForm;
        main->AddChild(seen);
        ASSERT_NO_FATAL_FAILURE(Show(5));
        for (const Way& way : ways) {
            SCOPED_TRACE(way.name);
            way.open(*this);
            ASSERT_TRUE(mBinIO::ReplayFileOpen());
            Tick(10);
            // A panel opened beside the replay shows it; its closing leaves it running.
            main->mnuSampleCoach_Click();
            Tick(10);
            CloseBox(Last<fData01Coach>());
            EXPECT_TRUE(gReplayOn);
            Tick(10);
            EXPECT_GE(seen->Samples.back()[0], 600);

            way.close(*this);
            QApplication::processEvents();
            EXPECT_FALSE(mBinIO::ReplayFileOpen());
            EXPECT_FALSE(gReplayOn);
            EXPECT_EQ(main->cmdToolBar[5]->text(), QStringLiteral("Play Data"));
            ASSERT_NE(Last<fData01Coach>(), nullptr);
            ASSERT_NO_FATAL_FAILURE(Show(3));
        }
        for (QMdiSubWindow* s : main->mdiArea->subWindowList())
            s->close();
        QApplication::processEvents();
        tcp.reset();
        pty.reset();
        mComFast::CloseDataPort();
    }
}

// A log that holds no whole packet (a recording that got none, a file cut
// inside its first packet) is no replay: each replay command says so and
// opens nothing, and the windows on the unit stay and go on taking its
// packets. (The replay opened and ended at once, and its end closed every
// window that takes data, without a word; the unit's packets set aside
// meanwhile counted as missed.)
TEST_F(RecordingsTest, ALogWithNoPacketToPlayIsNoReplay)
{
    ASSERT_NO_FATAL_FAILURE(Choose(Link::Tcp));
    main->mnuSampleCoach_Click(); // the unit's panel
    ASSERT_TRUE(tcp->WaitForClient());
    seen = new UnitLink::CountingForm;
    main->AddChild(seen);
    ASSERT_NO_FATAL_FAILURE(Show(3));
    const qsizetype windows = main->mdiArea->subWindowList().size();

    const QString empty = gSessionFolder + QStringLiteral("Got_none.zqr");
    const QString cut = gSessionFolder + QStringLiteral("Cut_short.zqr");
    TestEnv::WriteFile(empty, QByteArray());
    TestEnv::WriteFile(cut, unitPackets[0].left(20));
    struct Way {
        const char* name;
        std::function<void(frmMain&)> play;
        bool picks; // asks for the log with a file dialog, else plays the last one named
    };
    const Way ways[] = {
        {"Play > Catch", [](frmMain& m) { m.mnuPlayRawRower_Click(); }, true},
        {"Play > Simple", [](frmMain& m) { m.mnuPlayRawCoach_Click(); }, true},
        {"the tool bar's Play Data", [](frmMain& m) { m.cmdToolBar_Click(5); }, true},
        {"Calibrate > Read Log", [](frmMain& m) { m.mnuCalibrReadLog_Click(); }, false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        for (const QString& log : {empty, cut}) {
            SCOPED_TRACE(log.toStdString());
            if (way.picks)
                Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, log));
            else
                mBinIO::gLogFileName = log;
            Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
            way.play(*main);
            ASSERT_FALSE(Dialogs::History().empty());
            EXPECT_EQ(Dialogs::History().back().text,
                      QStringLiteral("\"") + log +
                          QStringLiteral("\" holds no whole telemetry packet: there is nothing to replay.\n\n"
                                         "It was not opened."));
            EXPECT_EQ(Dialogs::History().back().title, QStringLiteral("Warning!"));
            EXPECT_FALSE(mBinIO::ReplayFileOpen());
            EXPECT_FALSE(gReplayOn);
            EXPECT_EQ(main->cmdToolBar[5]->text(), QStringLiteral("Play Data"));
            Tick(3);
            ASSERT_EQ(main->mdiArea->subWindowList().size(), windows);
            ASSERT_NO_FATAL_FAILURE(Show(3));
            EXPECT_TRUE(main->PanelText(2).endsWith(QStringLiteral("Missed=0pc, "))) << main->PanelText(2).toStdString();
        }
    }
}

// A command that replaces the session asks before it ends the recording that
// runs in it (File > New, Save As and the athlete dialog make a new session,
// File > Open closes the program on another): No opens nothing, Yes then a
// cancel leaves the recording running, and the recording ends, its log whole,
// only once the new session is made. The panels then show the new session's
// tables: no data view opens when they close. A recording started while the
// dialog was open is asked about as the dialog writes. (File > New asked
// nothing: the recording ran on into the old session's folder, the coach's
// panel stopped counting on the emptied channel table, and closing it opened
// a data view of no channel.)
TEST_F(RecordingsTest, CommandsThatReplaceTheSessionAskBeforeTheyEndARecording)
{
    ASSERT_NO_FATAL_FAILURE(Choose(Link::Tcp));
    const QString base = TestEnv::ScratchFolder() + QStringLiteral("/data");
    QDir().mkpath(base);
    gBaseFolder = base;
    const QString toMake = QStringLiteral("A recording is running. Stop it to make a new session?");
    const QString toOpen = QStringLiteral("A recording is running. Stop it to open another session?");
    main->mnuSampleTwoPanels_Click();
    ASSERT_NO_FATAL_FAILURE(LinkUp());
    LogButton()->click(); // Log Data
    ASSERT_TRUE(gLogOn);
    const QString recording = mBinIO::RecordingPath();
    const QString session = gCurrentFile;
    const QByteArray sessionBytes = TestEnv::ReadFile(session);
    ASSERT_NO_FATAL_FAILURE(Record(5));
    fData01Coach* coach = Last<fData01Coach>();

    struct Way {
        const char* name;
        std::function<void(RecordingsTest&)> command;
        QString question;
        // Cancels what the Yes opened: the dialog's Cancel, or the file dialog's (queued).
        std::function<void(RecordingsTest&)> cancel;
    };
    const auto cancelSession = [](RecordingsTest& t) { t.Last<fSession>()->cmdCancel->click(); };
    const auto cancelAthlete = [](RecordingsTest& t) { t.Last<fAthleteInp>()->cmdCancel->click(); };
    const Way ways[] = {
        {"File > New", [](RecordingsTest& t) { t.main->mnuFileNew->trigger(); }, toMake, cancelSession},
        {"File > Save As", [](RecordingsTest& t) { t.main->mnuFileSaveAs->trigger(); }, toMake, cancelSession},
        {"the tool bar's New Session", [](RecordingsTest& t) { t.main->cmdToolBar[1]->click(); }, toMake,
         cancelSession},
        {"SetUp > Athlete Data", [](RecordingsTest& t) { t.main->mnuSetAthlete->trigger(); }, toMake,
         cancelAthlete},
        {"File > Open", [](RecordingsTest& t) { t.main->mnuFileOpen->trigger(); }, toOpen, nullptr},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        for (const Dialogs::Answer answer : {Dialogs::Answer::No, Dialogs::Answer::Yes}) {
            const qsizetype windows = main->mdiArea->subWindowList().size();
            const size_t shown = Dialogs::History().size();
            Dialogs::Queue(Dialogs::Say(answer));
            if (answer == Dialogs::Answer::Yes && !way.cancel)
                Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, QString()));
            way.command(*this);
            QApplication::processEvents();
            ASSERT_GT(Dialogs::History().size(), shown);
            EXPECT_EQ(Dialogs::History()[shown].text, way.question);
            EXPECT_EQ(Dialogs::History()[shown].title, QStringLiteral("Warning!"));
            EXPECT_EQ(Dialogs::History()[shown].buttons, Dialogs::Buttons::YesNo);
            if (answer == Dialogs::Answer::No || !way.cancel) {
                EXPECT_EQ(main->mdiArea->subWindowList().size(), windows);
            } else {
                EXPECT_EQ(main->mdiArea->subWindowList().size(), windows + 1);
                way.cancel(*this);
                QApplication::processEvents();
            }
            EXPECT_TRUE(main->isVisible());
            EXPECT_TRUE(gLogOn);
            EXPECT_EQ(mBinIO::RecordingPath(), recording);
            EXPECT_EQ(gCurrentFile, session);
            EXPECT_EQ(coach->cmdStart->text(), kStopLogging);
            EXPECT_TRUE(coach->lbKeyNote->isHidden());
            ASSERT_NO_FATAL_FAILURE(Record(5));
        }
    }
    EXPECT_EQ(TestEnv::ReadFile(session), sessionBytes);

    // Yes, and the new session made: the recording ends whole as the new file is written.
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::Yes));
    main->mnuFileNew->trigger();
    fSession* d = Last<fSession>();
    ASSERT_NE(d, nullptr);
    d->txtDate->setText(QStringLiteral("22/03/2018"));
    d->txtSessNum->setText(QStringLiteral("3"));
    d->optSex[0]->click();
    d->optWeight[0]->click();
    d->optBoatType[0]->click();
    ASSERT_NO_FATAL_FAILURE(Record(5));
    d->cmdOK->click();
    QApplication::processEvents();
    const QString made = base + QStringLiteral("/2018_03_22_3_MH1x/2018_03_22_3_MH1x.txt");
    EXPECT_EQ(gCurrentFile, made);
    EXPECT_FALSE(gLogOn);
    EXPECT_TRUE(mBinIO::RecordingPath().isEmpty());
    EXPECT_EQ(TestEnv::ReadFile(recording), recorded);
    EXPECT_EQ(LogButton()->text(), QStringLiteral("Start Log"));
    EXPECT_EQ(coach->cmdStart->text(), kStartLogging);
    EXPECT_EQ(TestEnv::ReadFile(session), sessionBytes);
    // The panels take the new, empty channel table, and say why they count nothing.
    EXPECT_TRUE(coach->lbKeyNote->isVisible());
    EXPECT_TRUE(Last<fData01real>()->lbKeyNote->isVisible());
    LivePanel::Shot(main->grab().toImage(), QStringLiteral("panels_after_a_new_session.png"));

    // A recording started while a new session's dialog is open is asked about as it writes.
    main->mnuFileNew->trigger(); // nothing runs: nothing asked
    d = Last<fSession>();
    ASSERT_NE(d, nullptr);
    d->txtDate->setText(QStringLiteral("23/03/2018"));
    d->txtSessNum->setText(QStringLiteral("1"));
    d->optSex[0]->click();
    d->optWeight[0]->click();
    d->optBoatType[0]->click();
    LogButton()->click(); // Log Data, in the new session
    ASSERT_TRUE(gLogOn);
    const QString second = mBinIO::RecordingPath();
    EXPECT_TRUE(second.startsWith(base + QStringLiteral("/2018_03_22_3_MH1x/")));
    recorded.clear();
    ASSERT_NO_FATAL_FAILURE(Record(5));
    const size_t shown = Dialogs::History().size();
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::No));
    d->cmdOK->click();
    QApplication::processEvents();
    ASSERT_EQ(Dialogs::History().size(), shown + 1);
    EXPECT_EQ(Dialogs::History().back().text, toMake);
    EXPECT_EQ(gCurrentFile, made);
    EXPECT_FALSE(QFile::exists(base + QStringLiteral("/2018_03_23_1_MH1x/2018_03_23_1_MH1x.txt")));
    EXPECT_TRUE(gLogOn);
    ASSERT_NO_FATAL_FAILURE(Record(5));

    // File > Open, Yes, a session picked: the recording ends whole and the program closes.
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::Yes));
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, session));
    main->mnuFileOpen->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(TestEnv::ReadFile(second), recorded);
    EXPECT_EQ(gCurrentFile, session);
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(LivePanel::DataViews(*main).isEmpty());
}

// A panel closed at the end of a recording opens a data view on the log; a
// view that can show no channel of the session says why. (A new blank
// session's view opened empty and said nothing.)
TEST_F(RecordingsTest, ADataViewOfNoChannelSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(Choose(Link::Tcp));
    const QString base = TestEnv::ScratchFolder() + QStringLiteral("/data");
    QDir().mkpath(base);
    gBaseFolder = base;
    struct Way {
        const char* name;
        std::function<void(RecordingsTest&)> session;
        QString said;
    };
    const Way ways[] = {
        {"every channel hidden",
         [](RecordingsTest&) {
             for (ChannelRec& r : gSess.Calibr)
                 r.Visible = 0;
         },
         QStringLiteral("The file was opened, but the data view shows no channel: it shows the channels of the "
                        "session's channel table whose \"Visible\" is 1, up to the session's channel count (16), and "
                        "there is none.\n\nSet them with SetUp > Calibration.")},
        {"a new blank session",
         [](RecordingsTest& t) {
             t.main->mnuFileNew->trigger();
             fSession* d = t.Last<fSession>();
             ASSERT_NE(d, nullptr);
             d->txtDate->setText(QStringLiteral("22/03/2018"));
             d->txtSessNum->setText(QStringLiteral("3"));
             d->cmdOK->click();
             QApplication::processEvents();
             ASSERT_EQ(gSess.Calibr.size(), 1u);
         },
         QStringLiteral("The file was opened, but the data view shows no channel: it shows the channels of the "
                        "session's channel table, and that table has none.\n\nEnter them with SetUp > Calibration, "
                        "or open the session the file was recorded in with File > Open.")},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_NO_FATAL_FAILURE(way.session(*this));
        main->mnuSampleRower_Click();
        ASSERT_NO_FATAL_FAILURE(LinkUp());
        LogButton()->click(); // Log Data
        ASSERT_TRUE(gLogOn);
        const QString recording = mBinIO::RecordingPath();
        recorded.clear();
        ASSERT_NO_FATAL_FAILURE(Record(5));
        const size_t shown = Dialogs::History().size();
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        Key(Last<fData01real>(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(gLogOn);
        EXPECT_EQ(TestEnv::ReadFile(recording), recorded);
        const auto views = LivePanel::DataViews(*main);
        ASSERT_EQ(views.size(), 1);
        EXPECT_EQ(views[0]->mRawFN, recording);
        EXPECT_EQ(views[0]->mVisCount, 0);
        ASSERT_EQ(Dialogs::History().size(), shown + 1);
        EXPECT_EQ(Dialogs::History().back().text, way.said);
        EXPECT_EQ(Dialogs::History().back().title, QStringLiteral("Warning!"));
        CloseAll();
    }
}

} // namespace
