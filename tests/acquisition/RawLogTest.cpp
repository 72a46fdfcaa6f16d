// Raw logs: starting a recording (name, counter, session file, the replace
// question, a log that cannot be created), closing, appending, and the replay
// through the main window's timer, with the Log Data button and Read Log.
#include "acquisition/DataLink.h"
#include "acquisition/PacketFramer.h"
#include "acquisition/fCheckChans.h"
#include "acquisition/mBinIO.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "analysis/fData02view.h"
#include "app/frmMain.h"
#include "core/mGlobData.h"
#include "core/mTextIO.h"
#include "live/fData01Coach.h"
#include "live/fData01real.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnv.h"
#include "support/UnitLink.h"
#include "support/UnitSimulator.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSerialPort>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using Dialogs::Answer;
using UnitLink::CountingForm;
using UnitSimulator::MasterSample;

namespace {

QByteArray MasterPacketAt(int64_t ms)
{
    MasterSample s;
    s.TimeMs = ms;
    for (int ch = 1; ch <= 12; ++ch)
        s.Chans[size_t(ch)] = int32_t((ms + 31 * ch) % 16384);
    return UnitSimulator::MasterPacket(s);
}

Packet AsPacket(const QByteArray& framed)
{
    Packet p;
    p.Framed = framed;
    return p;
}

int16_t StoredCounter(const QString& path)
{
    SessionRec rec;
    EXPECT_TRUE(mTextIO::ReadSessionFile(path, rec, QStringLiteral("Any")));
    return rec.Main.SampleCount;
}

class RawLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = TestEnv::ScratchFolder();
        sessionFile = UnitLink::MakeSession(folder, QStringLiteral("Sess"), 61, 0, 0, 3);
        logPath = folder + QStringLiteral("/Sess_003.zqr");
    }

    QString folder, sessionFile, logPath;
};

// ---------------------------------------------------------------------------
// Starting and ending a recording

TEST_F(RawLogTest, StartLogNamesTheLogAfterTheCounterAndStoresTheNextOne)
{
    ASSERT_TRUE(mBinIO::StartLog());
    EXPECT_TRUE(gLogOn);
    EXPECT_EQ(mBinIO::gLogFileName, logPath);
    EXPECT_EQ(gSampleTitle, QStringLiteral("Sample 03"));
    EXPECT_EQ(gSess.Main.SampleCount, 4);
    EXPECT_EQ(StoredCounter(sessionFile), 4);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Sess.bak")));
    EXPECT_EQ(StoredCounter(folder + QStringLiteral("/Sess.bak")), 3);
    EXPECT_TRUE(QFile::exists(logPath));
    EXPECT_TRUE(Dialogs::History().empty());

    // Packets go in as they were framed, nothing between them.
    const QByteArray p1 = MasterPacketAt(1000), p2 = MasterPacketAt(1040);
    EXPECT_TRUE(mComFast::TakePacket(AsPacket(p1)));
    EXPECT_TRUE(mComFast::TakePacket(AsPacket(p2)));
    // Each packet reaches the file as it comes.
    EXPECT_EQ(TestEnv::ReadFile(logPath), p1 + p2);
    mBinIO::CloseLogFiles();
    EXPECT_FALSE(gLogOn);
    EXPECT_FALSE(mBinIO::LogFileOpen());
    // Nothing is appended once the recording is over.
    EXPECT_FALSE(mBinIO::AppendPacket(p1));
    EXPECT_EQ(TestEnv::ReadFile(logPath), p1 + p2);
}

TEST_F(RawLogTest, AFullDiskStopsTheRecordingAndTheLogEndsOnAWholePacket)
{
    ASSERT_TRUE(mBinIO::StartLog());
    const QByteArray p1 = MasterPacketAt(1000), p2 = MasterPacketAt(1040);
    mComFast::TakePacket(AsPacket(p1));
    {
        // Room for a part of the second packet only.
        FileSizeLimit full(uint64_t(p1.size() + p2.size() / 2));
        Dialogs::Queue(Dialogs::Say(Answer::OK));
        EXPECT_FALSE(mBinIO::AppendPacket(p2));
    }
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Can't open Log file: ") + logPath);
    // Said from the packet's event, it does not wait there for its answer.
    EXPECT_FALSE(Dialogs::History()[0].waits);
    EXPECT_FALSE(gLogOn);
    EXPECT_FALSE(mBinIO::LogFileOpen());
    EXPECT_EQ(TestEnv::ReadFile(logPath), p1);
    // Later packets are decoded as ever, and neither written nor reported again.
    EXPECT_TRUE(mComFast::TakePacket(AsPacket(MasterPacketAt(1080))));
    EXPECT_EQ(TestEnv::ReadFile(logPath), p1);
    EXPECT_EQ(Dialogs::History().size(), 1u);
}

TEST_F(RawLogTest, ASessionFileWithoutRoomStartsNoRecording)
{
    // Without the new counter on disk, the next recording would take this log's name again.
    ExpectFailedWriteKeepsFile(
        sessionFile, 64, [] { return mBinIO::StartLog(); },
        QStringLiteral("Can't open file: ") + folder + QStringLiteral("/Sess.bak"));
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(gSess.Main.SampleCount, 3);
    EXPECT_FALSE(QFile::exists(logPath));
}

TEST_F(RawLogTest, ExistingLogIsReplacedOnlyAfterYes)
{
    const QByteArray old(1000, '\x55');
    TestEnv::WriteFile(logPath, old);
    const QByteArray sessionBytes = TestEnv::ReadFile(sessionFile);

    Dialogs::Queue(Dialogs::Say(Answer::No));
    EXPECT_FALSE(mBinIO::StartLog());
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Are you sure to replace file Sess_003.zqr?"));
    EXPECT_EQ(Dialogs::History()[0].title, QStringLiteral("Warning!"));
    EXPECT_EQ(Dialogs::History()[0].buttons, Dialogs::Buttons::YesNo);
    EXPECT_FALSE(gLogOn);
    // Nothing shared names the log that was not made.
    EXPECT_EQ(gSampleTitle, QString());
    EXPECT_EQ(mBinIO::gLogFileName, QString());
    EXPECT_EQ(gSess.Main.SampleCount, 3);
    EXPECT_EQ(TestEnv::ReadFile(sessionFile), sessionBytes);
    EXPECT_EQ(TestEnv::ReadFile(logPath), old);

    // Yes: the longer old log gives way to one that holds only the new packets.
    Dialogs::Queue(Dialogs::Say(Answer::Yes));
    ASSERT_TRUE(mBinIO::StartLog());
    const QByteArray p = MasterPacketAt(2000);
    mComFast::TakePacket(AsPacket(p));
    mBinIO::CloseLogFiles();
    EXPECT_EQ(TestEnv::ReadFile(logPath), p);
    EXPECT_EQ(StoredCounter(sessionFile), 4);
}

TEST_F(RawLogTest, InBoatModeReplacesWithoutAsking)
{
    TestEnv::WriteFile(logPath, QByteArray(100, '\x01'));
    gInBoatMode = 1;
    ASSERT_TRUE(mBinIO::StartLog());
    EXPECT_TRUE(Dialogs::History().empty());
    EXPECT_EQ(TestEnv::ReadFile(logPath), QByteArray());
}

TEST_F(RawLogTest, LogThatCannotBeCreatedLeavesLoggingOff)
{
    // A folder stands where the log would go.
    ASSERT_TRUE(QDir().mkpath(logPath));
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    EXPECT_FALSE(mBinIO::StartLog());
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Can't open Log file: ") + logPath);
    EXPECT_EQ(Dialogs::History()[0].buttons, Dialogs::Buttons::OK);
    EXPECT_FALSE(gLogOn);
    EXPECT_FALSE(mBinIO::LogFileOpen());
    // The counter stays increased, in memory and in the file.
    EXPECT_EQ(gSess.Main.SampleCount, 4);
    EXPECT_EQ(StoredCounter(sessionFile), 4);
    EXPECT_FALSE(mBinIO::AppendPacket(MasterPacketAt(1000)));
}

// Starting a recording while one runs asks first: No leaves it running,
// Yes closes it whole and starts the next.
TEST_F(RawLogTest, StartingAgainAsksAndClosesTheOpenLogFirst)
{
    ASSERT_TRUE(mBinIO::StartLog());
    const QByteArray p1 = MasterPacketAt(1000), p2 = MasterPacketAt(1040);
    mComFast::TakePacket(AsPacket(p1));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::No));
    EXPECT_FALSE(mBinIO::StartLog());
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("A recording is running. Stop it and start a new one?"));
    EXPECT_EQ(Dialogs::History().back().title, QStringLiteral("Warning!"));
    EXPECT_TRUE(gLogOn);
    EXPECT_EQ(mBinIO::RecordingPath(), logPath);
    EXPECT_EQ(gSess.Main.SampleCount, 4);
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::Yes));
    ASSERT_TRUE(mBinIO::StartLog());
    EXPECT_EQ(mBinIO::gLogFileName, folder + QStringLiteral("/Sess_004.zqr"));
    EXPECT_EQ(gSampleTitle, QStringLiteral("Sample 04"));
    mComFast::TakePacket(AsPacket(p2));
    mBinIO::CloseLogFiles();
    EXPECT_EQ(TestEnv::ReadFile(logPath), p1);
    EXPECT_EQ(TestEnv::ReadFile(mBinIO::gLogFileName), p2);
    EXPECT_EQ(StoredCounter(sessionFile), 5);
}

TEST_F(RawLogTest, CloseLogFilesWithNothingOpenChangesNothing)
{
    mBinIO::gLogFileName = QStringLiteral("kept");
    mBinIO::CloseLogFiles();
    EXPECT_FALSE(gLogOn);
    EXPECT_FALSE(gReplayOn);
    EXPECT_EQ(mBinIO::gLogFileName, QStringLiteral("kept"));
    EXPECT_EQ(gSess.Main.SampleCount, 3);
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST_F(RawLogTest, LoggingLoweredByAWindowAppendsNothing)
{
    ASSERT_TRUE(mBinIO::StartLog());
    gLogOn = false; // a live panel starting lowers the flag and leaves the file open
    EXPECT_FALSE(mComFast::TakePacket(AsPacket(QByteArray("\x80\0\0\0", 4))));
    EXPECT_EQ(TestEnv::ReadFile(logPath), QByteArray());
    mBinIO::CloseLogFiles();
    EXPECT_FALSE(mBinIO::LogFileOpen());
}

// ---------------------------------------------------------------------------
// Replay

class ReplayTest : public RawLogTest {
protected:
    void SetUp() override
    {
        RawLogTest::SetUp();
        // The unit the recordings take their link to.
        unit.BeComPort1();
        main = std::make_unique<frmMain>();
        form = new CountingForm;
        form->OnDraw = [this] { times.push_back(mComFast::gRawRow[0]); };
        main->AddChild(form);
    }
    void TearDown() override { main.reset(); }

    bool FormOpen() const
    {
        QApplication::processEvents();
        return !main->mdiArea->subWindowList().isEmpty();
    }

    UnitLink::PtyUnit unit;
    std::unique_ptr<frmMain> main;
    CountingForm* form = nullptr;
    std::vector<double> times;
};

TEST_F(ReplayTest, OnePacketPerTickThenTheEndClosesTheFilesAndTheDataWindows)
{
    // A master packet, then a slave packet of 29 payload bytes, which the slave decoder takes.
    std::array<int32_t, 19> e{};
    for (int i = 1; i <= 8; ++i)
        e[size_t(i)] = 10 * i;
    gSess.Main.SysMode = 67;
    const QByteArray p1 = MasterPacketAt(1000), p2 = UnitSimulator::SlavePacket(67, 1040, e);
    const QString replayed = folder + QStringLiteral("/old.zqr");
    TestEnv::WriteFile(replayed, p1 + p2);

    mComFast::gRawRow[3] = 77;
    mBinIO::OpenLogForReplay(replayed);
    EXPECT_TRUE(gReplayOn);
    EXPECT_TRUE(main->Timer1->isActive());
    EXPECT_EQ(mComFast::gRawRow[3], 0);
    main->Timer1->stop(); // ticks are driven by hand below

    // The count and rate a panel counting on the replayed samples leaves for the status.
    form->OnDraw = [this] {
        times.push_back(mComFast::gRawRow[0]);
        mComFast::gSourceStrokes = {mComFast::gSource, 12, 30.04};
    };
    main->Timer1_Timer();
    ASSERT_EQ(times.size(), 1u);
    EXPECT_DOUBLE_EQ(times[0], 1.0);
    EXPECT_EQ(main->PanelText(2), QStringLiteral("SampleTime=001.00s, Frequency=001.000Hz, Strokes=012, Rate=030.0"));
    main->Timer1_Timer();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(form->Samples[1][8], 80);
    EXPECT_EQ(mComFast::gRawRow[0], 1.04);

    main->Timer1_Timer(); // finds no further byte
    EXPECT_TRUE(gReplayOn);
    EXPECT_TRUE(FormOpen());
    main->Timer1_Timer(); // ends the replay
    EXPECT_FALSE(gReplayOn);
    EXPECT_FALSE(mBinIO::ReplayFileOpen());
    EXPECT_FALSE(FormOpen());
    main->Timer1_Timer(); // later ticks do nothing
    EXPECT_EQ(times.size(), 2u);
}

// A recording holds the unit's packets only: a replay does not start beside
// it until the user stops it, and no replayed packet is ever appended. A
// recording asked for during a replay ends the replay first, if the user will.
TEST_F(ReplayTest, ARecordingAndAReplayNeverRunAtOnce)
{
    const QString replayed = folder + QStringLiteral("/old.zqr");
    const QByteArray p1 = MasterPacketAt(1000), p2 = MasterPacketAt(1040);
    TestEnv::WriteFile(replayed, p1 + p2);
    ASSERT_TRUE(mBinIO::StartLog());
    mBinIO::OpenLogForReplay(replayed);
    EXPECT_FALSE(mBinIO::ReplayFileOpen());
    EXPECT_FALSE(main->Timer1->isActive());
    EXPECT_TRUE(mComFast::TakePacket(AsPacket(p1), mBinIO::ReplayNumber() + 1));
    EXPECT_TRUE(mComFast::TakePacket(AsPacket(p2)));
    EXPECT_EQ(TestEnv::ReadFile(logPath), p2);

    const QString stop = QStringLiteral("A recording is running. Stop it to replay a log?");
    int stops = -1;
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::No));
    EXPECT_FALSE(mBinIO::MayReplay(stops));
    EXPECT_EQ(Dialogs::History().back().text, stop);
    EXPECT_TRUE(gLogOn);
    // Yes ends nothing yet: the recording ends as the replay starts, and only the one agreed to.
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::Yes));
    EXPECT_TRUE(mBinIO::MayReplay(stops));
    EXPECT_TRUE(gLogOn);
    EXPECT_EQ(stops, mBinIO::RecordingNumber());
    mBinIO::OpenLogForReplay(replayed, stops + 1);
    EXPECT_FALSE(mBinIO::ReplayFileOpen());
    EXPECT_TRUE(gLogOn);
    mBinIO::OpenLogForReplay(replayed, stops);
    EXPECT_FALSE(gLogOn);
    EXPECT_FALSE(mBinIO::LogFileOpen());
    EXPECT_EQ(TestEnv::ReadFile(logPath), p2);
    ASSERT_TRUE(mBinIO::ReplayFileOpen());
    EXPECT_TRUE(mBinIO::MayReplay(stops)); // nothing to ask now
    EXPECT_EQ(stops, 0);
    main->Timer1->stop();
    main->Timer1_Timer();
    gReplayOn = false; // paused
    const QString replace = QStringLiteral("A log is being replayed. Stop the replay to start a recording?");
    const int16_t counter = gSess.Main.SampleCount;
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::No));
    EXPECT_FALSE(mBinIO::StartLog());
    EXPECT_EQ(Dialogs::History().back().text, replace);
    EXPECT_TRUE(mBinIO::ReplayFileOpen());
    EXPECT_EQ(gSess.Main.SampleCount, counter);
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::Yes));
    ASSERT_TRUE(mBinIO::StartLog());
    EXPECT_FALSE(mBinIO::ReplayFileOpen());
    EXPECT_FALSE(gReplayOn);
    main->Timer1_Timer();
    EXPECT_EQ(times.size(), 1u);
    mBinIO::CloseLog();
    EXPECT_EQ(TestEnv::ReadFile(mBinIO::gLogFileName), QByteArray());
}

TEST_F(ReplayTest, TruncatedLastPacketIsNotReplayed)
{
    const QByteArray p1 = MasterPacketAt(1000), p2 = MasterPacketAt(1040);
    TestEnv::WriteFile(logPath, p1 + p2.left(p2.size() - 5));
    mBinIO::OpenLogForReplay(logPath);
    main->Timer1->stop();
    main->Timer1_Timer();
    EXPECT_EQ(times.size(), 1u);
    main->Timer1_Timer(); // the cut packet: nothing decoded, the end is reached
    EXPECT_EQ(times.size(), 1u);
    EXPECT_EQ(mComFast::gPacketCount, 1);
    EXPECT_TRUE(mBinIO::ReplayPastEnd());
    main->Timer1_Timer();
    EXPECT_FALSE(gReplayOn);
    EXPECT_FALSE(FormOpen());
}

TEST_F(ReplayTest, MissingFileDoesNothing)
{
    mBinIO::OpenLogForReplay(folder + QStringLiteral("/none.zqr"));
    mBinIO::OpenLogForReplay(QString());
    EXPECT_FALSE(gReplayOn);
    EXPECT_FALSE(main->Timer1->isActive());
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST_F(ReplayTest, ReplayClosesTheSerialPort)
{
    UnitLink::PtyUnit pty;
    qputenv("KESTANE_SERIAL_PORTS", pty.SlavePath().toLocal8Bit());
    ASSERT_TRUE(mComFast::OpenDataPort(*main->MSComm1));
    TestEnv::WriteFile(logPath, MasterPacketAt(1000));
    mBinIO::OpenLogForReplay(logPath);
    EXPECT_FALSE(main->MSComm1->isOpen());
}

TEST_F(ReplayTest, PauseStopsTheTicksAndCloseLogFilesEndsAPausedReplay)
{
    TestEnv::WriteFile(logPath, MasterPacketAt(1000) + MasterPacketAt(1040));
    mBinIO::OpenLogForReplay(logPath);
    main->Timer1->stop();
    gReplayOn = false; // paused
    main->Timer1_Timer();
    EXPECT_TRUE(times.empty());
    gReplayOn = true;
    main->Timer1_Timer();
    EXPECT_EQ(times.size(), 1u);
    gReplayOn = false;
    mBinIO::CloseLogFiles();
    EXPECT_FALSE(mBinIO::ReplayFileOpen());
    // Resuming with nothing open: the ticks do nothing and close nothing.
    gReplayOn = true;
    main->Timer1_Timer();
    main->Timer1_Timer();
    EXPECT_EQ(times.size(), 1u);
    EXPECT_TRUE(FormOpen());
}

TEST_F(ReplayTest, ANewReplayClosesTheFirstAndStartsFromItsBeginning)
{
    const QString first = folder + QStringLiteral("/a.zqr"), second = folder + QStringLiteral("/b.zqr");
    TestEnv::WriteFile(first, MasterPacketAt(1000) + MasterPacketAt(1040));
    TestEnv::WriteFile(second, MasterPacketAt(5000));
    mBinIO::OpenLogForReplay(first);
    main->Timer1->stop();
    main->Timer1_Timer();
    mBinIO::OpenLogForReplay(second);
    main->Timer1->stop();
    main->Timer1_Timer();
    main->Timer1_Timer();
    main->Timer1_Timer();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_DOUBLE_EQ(times[1], 5.0);
    EXPECT_FALSE(gReplayOn);
}

TEST_F(ReplayTest, ReadLogReplaysTheLastLogThroughTheTimer)
{
    ASSERT_TRUE(main->mnuCalibrReadLog->isEnabled());
    // Nothing to replay: nothing happens.
    main->mnuCalibrReadLog->trigger();
    EXPECT_FALSE(gReplayOn);

    TestEnv::WriteFile(logPath, MasterPacketAt(1000) + MasterPacketAt(1040));
    mBinIO::gLogFileName = logPath;
    main->Timer1->setInterval(1);
    main->mnuCalibrReadLog->trigger();
    EXPECT_TRUE(gReplayOn);
    ASSERT_TRUE(UnitLink::WaitFor([&] { return !FormOpen(); }));
    EXPECT_EQ(times, (std::vector<double>{1.0, 1.04}));
    EXPECT_FALSE(gReplayOn);
}

// The last log picked in the View menu may be a file of another kind, which
// was refused there: Read Log refuses it too and opens no indicator windows.
TEST_F(ReplayTest, ReadLogRefusesAFileThatIsNoRawLog)
{
    mBinIO::gLogFileName = sessionFile;
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    main->mnuCalibrReadLog->trigger();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text,
              u'"' + sessionFile +
                  QStringLiteral("\" is not a raw log: it does not begin with a telemetry packet.\n\nIt was not opened."));
    EXPECT_FALSE(gReplayOn);
    EXPECT_FALSE(mBinIO::ReplayFileOpen());
    EXPECT_EQ(main->mdiArea->subWindowList().size(), 1); // the test's own window
}

// ---------------------------------------------------------------------------
// The Log Data button

TEST_F(ReplayTest, LogButtonShowsWhetherARecordingRuns)
{
    QPushButton* b = main->cmdToolBar[6];
    ASSERT_TRUE(b->isEnabled());
    b->click();
    EXPECT_TRUE(gLogOn);
    EXPECT_EQ(b->text(), QStringLiteral("Stop Log"));
    EXPECT_EQ(main->ToolBarBackColor(6), 0x8080FFu);
    b->click();
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(b->text(), QStringLiteral("Start Log"));
    EXPECT_EQ(main->ToolBarBackColor(6), 0xFFC0C0u);

    // The next log exists and the user keeps it: the button stays idle.
    TestEnv::WriteFile(folder + QStringLiteral("/Sess_004.zqr"), QByteArray(10, '\x01'));
    Dialogs::Queue(Dialogs::Say(Answer::No));
    b->click();
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(b->text(), QStringLiteral("Start Log"));
    EXPECT_EQ(main->ToolBarBackColor(6), 0xFFC0C0u);

    // In Russian the button still answers in English.
    gLanguage = 1;
    main->SetToolBarLanguage(1);
    Dialogs::Queue(Dialogs::Say(Answer::Yes));
    b->click();
    EXPECT_TRUE(gLogOn);
    EXPECT_EQ(b->text(), QStringLiteral("Stop Log"));

    // A recording that the disk stops shows the button idle, so its next press does
    // not start another recording when the user means to stop.
    {
        FileSizeLimit full(0);
        Dialogs::Queue(Dialogs::Say(Answer::OK));
        EXPECT_FALSE(mBinIO::AppendPacket(MasterPacketAt(1000)));
    }
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(b->text(), QStringLiteral("Start Log"));
    EXPECT_EQ(main->ToolBarBackColor(6), 0xFFC0C0u);

    // A recording that other windows start and end shows on the button too: Log
    // Channels starts one, closing its indicator windows ends it, and the next
    // press starts a recording rather than "stopping" one that no longer runs.
    main->mnuCalibrLog->trigger();
    ASSERT_TRUE(gLogOn);
    EXPECT_EQ(b->text(), QStringLiteral("Stop Log"));
    EXPECT_EQ(main->ToolBarBackColor(6), 0x8080FFu);
    main->CloseDForms();
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(b->text(), QStringLiteral("Start Log"));
    EXPECT_EQ(main->ToolBarBackColor(6), 0xFFC0C0u);
    b->click();
    EXPECT_TRUE(gLogOn);
    EXPECT_EQ(b->text(), QStringLiteral("Stop Log"));
    b->click();
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(b->text(), QStringLiteral("Start Log"));
}

// ---------------------------------------------------------------------------
// A recording takes the data link

// The main window on the example session of counter 3, the unit on the link chosen.
class LogDataTest : public RawLogTest {
public: // the tables of cases below reach the fixture
    enum class Link { Serial, Tcp };

    void SetUp() override
    {
        RawLogTest::SetUp();
        main = std::make_unique<frmMain>();
        form = new CountingForm;
        main->AddChild(form);
    }
    void TearDown() override { main.reset(); }

    void Choose(Link link)
    {
        link_ = link;
        if (link == Link::Tcp) {
            main->opConnection_Click(1);
            Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
            Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), tcp.Port());
        } else {
            main->opConnection_Click(0);
            pty.BeComPort1();
        }
    }
    // The unit's packets, as the link brings them.
    void Send(const QByteArray& packets)
    {
        if (link_ == Link::Tcp) {
            ASSERT_TRUE(tcp.Send(packets));
        } else {
            ASSERT_TRUE(pty.Send(packets));
        }
    }
    // Waits until the log holds the packets sent but the last, which the TCP
    // link keeps until more bytes come (the serial link takes it at once).
    bool WaitForLog(const QString& log, const QByteArray& sent, const QByteArray& last)
    {
        const qsizetype least = sent.size() - (link_ == Link::Tcp ? last.size() : 0);
        return UnitLink::WaitFor([&] { return TestEnv::ReadFile(log).size() >= least; });
    }
    // Starts a recording with the tool bar's button, once the unit answers.
    void StartLogData()
    {
        LogButton()->click();
        ASSERT_TRUE(UnitLink::WaitFor([] { return gLogOn; }));
        ASSERT_EQ(LogButton()->text(), QStringLiteral("Stop Log"));
    }
    QPushButton* LogButton() const { return main->cmdToolBar[6]; }
    QList<fData02view*> DataViews() const
    {
        QList<fData02view*> views;
        for (QMdiSubWindow* sub : main->mdiArea->subWindowList())
            if (auto* v = qobject_cast<fData02view*>(sub->widget()))
                views << v;
        return views;
    }

    UnitLink::PtyUnit pty;
    UnitLink::TcpUnit tcp;
    Link link_ = Link::Serial;
    std::unique_ptr<frmMain> main;
    CountingForm* form = nullptr;
};

// Log Data pressed before any window took the link, at the program's start
// or after the last panel closed it, records the unit from its first packet.
// (The log stayed at 0 bytes until some window opened the link: the button
// read "Stop Log", and the first seconds of the piece were lost.)
TEST_F(LogDataTest, LogDataBeforeAnyWindowRecordsTheUnitFromItsFirstPacket)
{
    for (const Link link : {Link::Serial, Link::Tcp}) {
        for (const bool panelBefore : {false, true}) {
            SCOPED_TRACE(std::string(link == Link::Tcp ? "TCP" : "serial") +
                         (panelBefore ? ", after a panel came and went" : ", at the start"));
            Choose(link);
            if (panelBefore) {
                main->mnuSampleCoach_Click();
                if (link == Link::Tcp) {
                    ASSERT_TRUE(tcp.WaitForClient());
                }
                main->mdiArea->subWindowList().constLast()->close();
                QApplication::processEvents();
            }
            ASSERT_EQ(DataLink::Running(), DataLink::Kind::None);

            ASSERT_NO_FATAL_FAILURE(StartLogData());
            const QString log = mBinIO::RecordingPath();
            if (link == Link::Tcp) {
                ASSERT_TRUE(tcp.WaitForClient());
            } else {
                ASSERT_TRUE(main->MSComm1->isOpen());
            }
            const int64_t start = 10000 * int64_t(gSess.Main.SampleCount);
            QByteArray sent;
            for (int i = 0; i < 6; ++i)
                sent += MasterPacketAt(start + 40 * i);
            ASSERT_NO_FATAL_FAILURE(Send(sent));
            ASSERT_TRUE(WaitForLog(log, sent, MasterPacketAt(start + 200)));
            // Stop Log takes the last packet the link kept before the log closes.
            LogButton()->click();
            EXPECT_FALSE(gLogOn);
            EXPECT_EQ(TestEnv::ReadFile(log), sent);
            // The recording was the link's last holder.
            EXPECT_EQ(DataLink::Running(), DataLink::Kind::None);
        }
    }
}

// A unit on TCP switched off and on mid-recording drops the connection: the
// recording's link connects again, and the unit's packets after the restart
// go on into the same log. (Nothing opened the link again but a new window:
// the rest of the piece was lost under "Stop Log".)
TEST_F(LogDataTest, ATcpUnitSwitchedOffAndOnFeedsTheRecordingAgain)
{
    Choose(Link::Tcp);
    ASSERT_NO_FATAL_FAILURE(StartLogData());
    const QString log = mBinIO::RecordingPath();
    ASSERT_TRUE(tcp.WaitForClient());
    QByteArray before;
    for (int i = 0; i < 4; ++i)
        before += MasterPacketAt(50000 + 40 * i);
    ASSERT_NO_FATAL_FAILURE(Send(before));
    ASSERT_TRUE(WaitForLog(log, before, MasterPacketAt(50120)));

    // The unit goes: the packet the link kept goes into the log as the connection ends.
    tcp.Drop();
    ASSERT_TRUE(UnitLink::WaitFor([&] { return TestEnv::ReadFile(log).size() == before.size(); }));
    EXPECT_EQ(TestEnv::ReadFile(log), before);
    ASSERT_TRUE(tcp.WaitForClient());
    // The unit's clock starts again with it.
    QByteArray after;
    for (int i = 0; i < 4; ++i)
        after += MasterPacketAt(40 * i);
    ASSERT_NO_FATAL_FAILURE(Send(after));
    ASSERT_TRUE(WaitForLog(log, before + after, MasterPacketAt(120)));
    EXPECT_EQ(LogButton()->text(), QStringLiteral("Stop Log"));

    // Once no one holds the link, a dropped connection is not made again.
    LogButton()->click();
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(TestEnv::ReadFile(log), before + after);
    EXPECT_EQ(DataLink::Running(), DataLink::Kind::None);
}

// A USB serial adapter pulled out mid-recording and put back: its port opens
// again on the same device, and the unit's packets go on into the same log.
// (The dead port stayed "open": nothing read from the device once it was back.)
TEST_F(LogDataTest, ASerialAdapterPulledOutAndPutBackFeedsTheRecordingAgain)
{
    // The adapter's device path, standing for the same /dev/ttyUSB0 coming back.
    const QString device = folder + QStringLiteral("/ttyUSB0");
    auto unit = std::make_unique<UnitLink::PtyUnit>();
    ASSERT_TRUE(QFile::link(unit->SlavePath(), device));
    qputenv("KESTANE_SERIAL_PORTS", device.toLocal8Bit());
    main->opConnection_Click(0);
    LogButton()->click();
    ASSERT_TRUE(gLogOn);
    ASSERT_TRUE(main->MSComm1->isOpen());
    const QString log = mBinIO::RecordingPath();
    QByteArray before;
    for (int i = 0; i < 4; ++i)
        before += MasterPacketAt(50000 + 40 * i);
    ASSERT_TRUE(unit->Send(before));
    ASSERT_TRUE(UnitLink::WaitFor([&] { return TestEnv::ReadFile(log).size() == before.size(); }));

    // Pulled out: the port reads an error, and the link says so. The device's
    // name goes with it (another terminal may take the number the closed one had).
    unit.reset();
    ASSERT_TRUE(QFile::remove(device));
    ASSERT_TRUE(UnitLink::WaitFor([&] { return !main->MSComm1->isOpen(); }));
    EXPECT_EQ(main->PanelText(3), QStringLiteral("COM port 1 lost: its device is gone"));
    EXPECT_TRUE(gLogOn);

    // Put back: the same device opens again.
    unit = std::make_unique<UnitLink::PtyUnit>();
    ASSERT_TRUE(QFile::link(unit->SlavePath(), device));
    ASSERT_TRUE(UnitLink::WaitFor([&] { return main->MSComm1->isOpen(); }));
    QByteArray after;
    for (int i = 0; i < 4; ++i)
        after += MasterPacketAt(40 * i);
    ASSERT_TRUE(unit->Send(after));
    ASSERT_TRUE(UnitLink::WaitFor([&] { return TestEnv::ReadFile(log).size() == before.size() + after.size(); }));
    EXPECT_EQ(TestEnv::ReadFile(log), before + after);
    EXPECT_EQ(main->PanelText(3), QStringLiteral("COM port 1"));
    LogButton()->click();
    EXPECT_FALSE(gLogOn);
    EXPECT_FALSE(main->MSComm1->isOpen());
}

// A recording with no link to take says so at once, whichever command starts
// it, and starts nothing: no "Stop Log", no sample number used, no log made.
// A unit that refuses the connection (switched off, or not yet listening) is
// waited for instead, until the recording is given up: waiting may bring it.
TEST_F(LogDataTest, ARecordingWithNoLinkToTakeSaysSoAndStartsNothing)
{
    struct LinkCase {
        const char* name;
        std::function<void(LogDataTest&)> choose;
        QString why;
    };
    // A port nothing listens on: the unit is off, or the address is not its.
    quint16 deaf = 0;
    {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        deaf = server.serverPort();
    }
    const LinkCase links[] = {
        {"no serial device", [](LogDataTest& t) { t.main->opConnection_Click(0); },
         QStringLiteral("No COM ports found")},
        {"no TCP address",
         [](LogDataTest& t) {
             t.main->opConnection_Click(1);
             Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QString());
             Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), 6000);
         },
         QStringLiteral("TCP :6000 failed: no TCP address is set")},
        // (Before, the recording started on a connection still on its way, and
        // read "Stop Log" over an empty log once it failed; then the first
        // refusal ended it.)
        {"no unit answering over TCP",
         [deaf](LogDataTest& t) {
             t.main->opConnection_Click(1);
             Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
             Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), deaf);
         },
         QString()},
    };
    struct Starter {
        const char* name;
        std::function<void(LogDataTest&)> start;
    };
    const Starter starters[] = {
        {"Log Data", [](LogDataTest& t) { t.LogButton()->click(); }},
        {"Log Channels", [](LogDataTest& t) { t.main->mnuCalibrLog_Click(); }},
        {"the coach's Start logging",
         [](LogDataTest& t) {
             t.main->mnuSampleCoach_Click();
             qobject_cast<fData01Coach*>(t.main->mdiArea->subWindowList().constLast()->widget())->cmdStart->click();
         }},
    };
    const QByteArray sessionBytes = TestEnv::ReadFile(sessionFile);
    for (const LinkCase& l : links) {
        for (const Starter& st : starters) {
            SCOPED_TRACE(std::string(l.name) + ", " + st.name);
            l.choose(*this);
            const size_t shown = Dialogs::History().size();
            if (l.why.isEmpty()) {
                st.start(*this);
                ASSERT_TRUE(UnitLink::WaitFor([] { return DataLink::Current() == DataLink::State::Down; }));
                EXPECT_TRUE(mBinIO::RecordingWaits());
                EXPECT_EQ(LogButton()->text(), QStringLiteral("Waiting for unit"));
                EXPECT_EQ(Dialogs::History().size(), shown);
                LogButton()->click(); // given up
                EXPECT_FALSE(mBinIO::RecordingWaits());
            } else {
                Dialogs::Queue(Dialogs::Say(Answer::OK));
                st.start(*this);
                ASSERT_EQ(Dialogs::History().size(), shown + 1);
                EXPECT_EQ(Dialogs::History().back().text,
                          QStringLiteral("No recording was started: the link to the unit cannot be opened (") + l.why +
                              QStringLiteral(")."));
            }
            EXPECT_FALSE(gLogOn);
            EXPECT_FALSE(mBinIO::LogFileOpen());
            EXPECT_NE(LogButton()->text(), QStringLiteral("Stop Log"));
            EXPECT_EQ(gSess.Main.SampleCount, 3);
            EXPECT_EQ(TestEnv::ReadFile(sessionFile), sessionBytes);
            EXPECT_FALSE(QFile::exists(logPath));
            EXPECT_TRUE(mBinIO::gLogFileName.isEmpty());
            for (QMdiSubWindow* sub : main->mdiArea->subWindowList())
                if (sub->widget() != form)
                    sub->close();
            QApplication::processEvents();
        }
    }
}

// A Yes to "Stop it and start a new one?" then a No to replacing the next log
// leaves the recording running and every name that follows it as it was: the
// last log is still the one recorded, and its data view is titled by it. (The
// shared name and title went to the log that was not made: Read Log offered
// "_013" as the last log and the view of "_012" read "Sample 13".)
TEST_F(LogDataTest, ARefusedReplaceLeavesTheRunningRecordingsNamesAsTheyWere)
{
    UnitLink::MakeSession(folder, QStringLiteral("Sess"), 61, 0, 0, 12);
    const QString recording = folder + QStringLiteral("/Sess_012.zqr"), next = folder + QStringLiteral("/Sess_013.zqr");
    TestEnv::WriteFile(next, QByteArray(10, '\x01'));
    Choose(Link::Serial);
    main->mnuSampleCoach_Click();
    auto* coach = qobject_cast<fData01Coach*>(main->mdiArea->subWindowList().constLast()->widget());
    ASSERT_NE(coach, nullptr);
    coach->cmdStart->click();
    ASSERT_EQ(mBinIO::RecordingPath(), recording);
    QByteArray sent = MasterPacketAt(1000);
    ASSERT_NO_FATAL_FAILURE(Send(sent));

    Dialogs::Queue(Dialogs::Say(Answer::Yes));
    Dialogs::Queue(Dialogs::Say(Answer::No));
    main->mnuCalibrLog_Click();
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("Are you sure to replace file Sess_013.zqr?"));
    EXPECT_TRUE(gLogOn);
    EXPECT_EQ(mBinIO::RecordingPath(), recording);
    EXPECT_EQ(mBinIO::gLogFileName, recording);
    EXPECT_EQ(gSampleTitle, QStringLiteral("Sample 12"));
    EXPECT_EQ(gSess.Main.SampleCount, 13);
    EXPECT_EQ(TestEnv::ReadFile(next), QByteArray(10, '\x01'));
    // The unit's packets go on into the running recording.
    sent += MasterPacketAt(1040);
    ASSERT_NO_FATAL_FAILURE(Send(MasterPacketAt(1040)));
    ASSERT_TRUE(UnitLink::WaitFor([&] { return TestEnv::ReadFile(recording).size() == sent.size(); }));

    // The coach's panel, the last that carries it, ends it: the view shows and names that log
    // (and says that the session's table has no channel to show).
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    coach->parentWidget()->close();
    QApplication::processEvents();
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(TestEnv::ReadFile(recording), sent);
    const auto views = DataViews();
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views[0]->mRawFN, recording);
    EXPECT_EQ(views[0]->txtComments->text(), QStringLiteral("Sample 12"));
}

// A rower's panel opened during a recording shows that recording's sample,
// and the data view of the log is titled by the log. (The counter already
// names the next sample: "_013" opened as "Sample # 14", and its view read so.)
TEST_F(LogDataTest, ARowersPanelOpenedDuringARecordingIsTitledByItsSample)
{
    UnitLink::MakeSession(folder, QStringLiteral("Sess"), 61, 0, 0, 13);
    Choose(Link::Serial);
    LogButton()->click();
    ASSERT_TRUE(gLogOn);
    const QString recording = folder + QStringLiteral("/Sess_013.zqr");
    ASSERT_EQ(mBinIO::RecordingPath(), recording);
    ASSERT_EQ(gSess.Main.SampleCount, 14);

    main->mnuSampleRower_Click();
    QMdiSubWindow* rower = main->mdiArea->subWindowList().constLast();
    ASSERT_TRUE(qobject_cast<fData01real*>(rower->widget()));
    EXPECT_EQ(rower->widget()->windowTitle(), QStringLiteral("Sample # 13"));
    EXPECT_EQ(gSampleTitle, QStringLiteral("Sample # 13"));
    Dialogs::Queue(Dialogs::Say(Answer::OK)); // the session's table has no channel to show
    rower->close();
    QApplication::processEvents();
    EXPECT_FALSE(gLogOn);
    const auto views = DataViews();
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views[0]->mRawFN, recording);
    EXPECT_EQ(views[0]->txtComments->text(), QStringLiteral("Sample 13"));

    // With no recording running, the panel shows the sample about to be recorded.
    main->mnuSampleRower_Click();
    EXPECT_EQ(main->mdiArea->subWindowList().constLast()->widget()->windowTitle(), QStringLiteral("Sample # 14"));
}

} // namespace
