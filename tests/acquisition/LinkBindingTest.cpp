// The data link bound to its unit: a drop, a silent stretch, a failed or
// hanging connection and a lost serial device bring back the link its
// holders are on, never the other link or another device; the choice applies
// at the next opening. What the unit sends is its own packets only, at 25 and
// 100 Hz; the program's commands and windows drive everything.
#include "acquisition/DataLink.h"
#include "acquisition/fDoCalibr.h"
#include "acquisition/fDoReZero.h"
#include "acquisition/fTrackChans.h"
#include "acquisition/mBinIO.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "app/fOpts.h"
#include "app/frmMain.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "live/fData01Coach.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "support/TestEnv.h"
#include "support/UnitLink.h"
#include "support/UnitSimulator.h"

#include <QAbstractButton>
#include <QLabel>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using Dialogs::Answer;
using UnitLink::CountingForm;
using UnitLink::PtyUnit;
using UnitLink::TcpUnit;
using UnitLink::UnreachableUnit;
using UnitLink::WaitFor;

namespace {

// What a unit sends: master packets at its rate, its clock from `fromMs`,
// every channel moving as on the water. `unit` tells two units apart.
QByteArray Stream(int64_t fromMs, int count, int hz, int unit = 0)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        UnitSimulator::MasterSample s;
        s.TimeMs = fromMs + int64_t(i) * 1000 / hz;
        for (int ch = 1; ch <= 12; ++ch)
            s.Chans[size_t(ch)] = int32_t((s.TimeMs / 7 + 61 * ch + 3001 * unit) % 16384);
        out += UnitSimulator::MasterPacket(s);
    }
    return out;
}

// The length of one packet of Stream.
qsizetype PacketSize() { return Stream(0, 1, 25).size(); }

// A serial device as the system names it (standing for /dev/ttyUSBn), with
// the unit's adapter plugged in (a pseudo-terminal behind the name) or pulled out.
struct Device {
    explicit Device(const QString& name) : Path(TestEnv::ScratchFolder() + u'/' + name) { Plug(); }
    void Plug()
    {
        Unit = std::make_unique<PtyUnit>();
        QFile::remove(Path);
        ASSERT_TRUE(QFile::link(Unit->SlavePath(), Path));
    }
    // The adapter goes: its terminal closes, and its name with it (another
    // terminal may take the number the closed one had).
    void Pull()
    {
        Unit.reset();
        QFile::remove(Path);
    }
    QString Path;
    std::unique_ptr<PtyUnit> Unit;
};

class LinkBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = TestEnv::ScratchFolder();
        sessionFile = UnitLink::MakeSession(folder, QStringLiteral("Sess"), 61, 0, 0, 3);
        main = std::make_unique<frmMain>();
    }
    void TearDown() override
    {
        for (QMdiSubWindow* s : main->mdiArea->subWindowList())
            s->close();
        QApplication::processEvents();
        main.reset();
    }

    void ChooseTcp(quint16 port)
    {
        Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
        Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), port);
        main->opConnection_Click(1);
    }
    void ChooseSerial(const QStringList& devices)
    {
        qputenv("KESTANE_SERIAL_PORTS", devices.join(u':').toLocal8Bit());
        main->opConnection_Click(0);
    }
    QString Endpoint(quint16 port) const { return QStringLiteral("TCP 127.0.0.1:") + QString::number(port); }

    QPushButton* LogButton() const { return main->cmdToolBar[6]; }
    fData01Coach* OpenCoach()
    {
        main->mnuSampleCoach_Click();
        return qobject_cast<fData01Coach*>(main->mdiArea->subWindowList().constLast()->widget());
    }
    // Calibrate > Do Calibration on channel 2 (a gate force), before its Start Data.
    fDoCalibr* OpenCalibration()
    {
        gSess.Calibr.resize(3);
        gSess.Calibr[2].Chan = 2;
        gSess.Calibr[2].ParamID = QStringLiteral("G2");
        gSess.Calibr[2].SensorID = QStringLiteral("S2");
        main->mnuCalibrDo_Click();
        auto* calibr = qobject_cast<fDoCalibr*>(main->mdiArea->subWindowList().constLast()->widget());
        if (calibr)
            calibr->TBoxArr[0]->setText(QStringLiteral("2"));
        return calibr;
    }
    // Starts a recording with Log Data and waits until it runs.
    QString StartLogData()
    {
        LogButton()->click();
        EXPECT_TRUE(WaitFor([] { return gLogOn; }));
        EXPECT_EQ(LogButton()->text(), QStringLiteral("Stop Log"));
        return mBinIO::RecordingPath();
    }
    // Waits until the log holds at least these bytes.
    static bool LogReaches(const QString& log, qsizetype bytes)
    {
        return WaitFor([&] { return TestEnv::ReadFile(log).size() >= bytes; });
    }
    QByteArray Ini() const { return TestEnv::ReadFile(ProgramFolder::File(QStringLiteral("Quorvel.ini"))); }

    QString folder, sessionFile;
    std::unique_ptr<frmMain> main;
};

// ---------------------------------------------------------------------------
// A drop brings back the link its holders are on

// A recording over TCP, the other link chosen meanwhile: the unit switched
// off and on is taken again over TCP, and nothing of a serial unit plugged in
// beside it reaches the log, nor does a command reach that unit. (The serial
// port opened under the recording 2 s after the drop, and the log went on with
// the other unit's packets; with no serial device the recording took nothing
// more, the TCP unit back and listening.)
TEST_F(LinkBindingTest, ATcpRecordingComesBackOnItsUnitWhenTheOtherLinkIsChosenMeanwhile)
{
    for (const int hz : {25, 100}) {
        for (const bool serialUnit : {true, false}) {
            SCOPED_TRACE(std::to_string(hz) + " Hz, " + (serialUnit ? "a serial unit beside it" : "no serial device"));
            TcpUnit tcp;
            PtyUnit other;
            ChooseTcp(tcp.Port());
            const QString log = StartLogData();
            ASSERT_TRUE(tcp.WaitForClient());
            qputenv("KESTANE_SERIAL_PORTS", serialUnit ? other.SlavePath().toLocal8Bit() : QByteArray());
            main->opConnection_Click(0);
            EXPECT_EQ(main->PanelText(3), Endpoint(tcp.Port()) + QStringLiteral(" (USB-COM when this link closes)"));

            const QByteArray before = Stream(40000, 12, hz);
            ASSERT_TRUE(tcp.Send(before));
            ASSERT_TRUE(LogReaches(log, before.size() - PacketSize()));
            ASSERT_TRUE(other.Send(Stream(700000, 12, hz, 1)));
            // Switched off and on: its clock starts again.
            tcp.Drop();
            ASSERT_TRUE(WaitFor([&] { return tcp.Connections() == 2; }));
            ASSERT_TRUE(tcp.WaitForClient());
            const QByteArray after = Stream(0, 12, hz);
            ASSERT_TRUE(tcp.Send(after));
            ASSERT_TRUE(other.Send(Stream(700500, 12, hz, 1)));
            ASSERT_TRUE(LogReaches(log, before.size() + after.size() - PacketSize()));
            EXPECT_FALSE(main->MSComm1->isOpen());
            EXPECT_EQ(main->PanelText(3), Endpoint(tcp.Port()) + QStringLiteral(" (USB-COM when this link closes)"));

            LogButton()->click();
            EXPECT_FALSE(gLogOn);
            EXPECT_EQ(TestEnv::ReadFile(log), before + after);
            EXPECT_EQ(other.Received(), QByteArray());
            // The choice applies at the next opening.
            EXPECT_EQ(DataLink::Running(), DataLink::Kind::None);
            if (serialUnit) {
                OpenCoach();
                EXPECT_TRUE(main->MSComm1->isOpen());
                EXPECT_EQ(main->PanelText(3), QStringLiteral("COM port 1"));
            }
            for (QMdiSubWindow* s : main->mdiArea->subWindowList())
                s->close();
            QApplication::processEvents();
        }
    }
}

// USB-COM chosen while the TCP unit is away (its connection refused, tried
// again every few seconds) switches nothing: the recording waits for its unit
// and takes it back. (The serial port opened at once.)
TEST_F(LinkBindingTest, ChoosingTheOtherLinkWhileTheUnitIsAwaySwitchesNothing)
{
    TcpUnit tcp;
    PtyUnit other;
    ChooseTcp(tcp.Port());
    const QString log = StartLogData();
    ASSERT_TRUE(tcp.WaitForClient());
    const QByteArray before = Stream(1000, 5, 25);
    ASSERT_TRUE(tcp.Send(before));
    ASSERT_TRUE(LogReaches(log, before.size() - PacketSize()));
    tcp.StopListening();
    tcp.Drop();
    ASSERT_TRUE(WaitFor([&] { return main->PanelText(3).contains(QStringLiteral("failed: Connection refused")); }));

    other.BeComPort1();
    main->opConnection_Click(0);
    EXPECT_FALSE(main->MSComm1->isOpen());
    // Between two attempts, or during one.
    EXPECT_TRUE(main->PanelText(3).startsWith(Endpoint(tcp.Port()) + QStringLiteral(" "))) << main->PanelText(3).toStdString();
    EXPECT_TRUE(main->PanelText(3).endsWith(QStringLiteral(" (USB-COM when this link closes)")));
    UnitLink::RunEventsFor(2500);
    EXPECT_FALSE(main->MSComm1->isOpen());
    EXPECT_EQ(LogButton()->text(), QStringLiteral("Stop Log"));

    ASSERT_TRUE(tcp.Listen());
    ASSERT_TRUE(WaitFor([&] { return tcp.Connections() == 2; }));
    const QByteArray after = Stream(0, 5, 25);
    ASSERT_TRUE(tcp.Send(after));
    ASSERT_TRUE(LogReaches(log, before.size() + after.size() - PacketSize()));
    LogButton()->click();
    EXPECT_EQ(TestEnv::ReadFile(log), before + after);
    EXPECT_EQ(other.Received(), QByteArray());
}

// A serial adapter pulled out mid-recording while another device is on COM
// port 2: whatever opens the link meanwhile (a live panel, Check Channels, a
// choice, the link's own retries), no port search runs, nothing is saved as
// "COM port" and the other device is never opened; the recording goes on
// from the unit's own device once it is back. (Within 2 s the recording went
// on from COM port 2, and "COM port=2" was saved.)
TEST_F(LinkBindingTest, ALostSerialDeviceComesBackOnItsOwnDeviceOnly)
{
    for (const int hz : {25, 100}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        Device unit(QStringLiteral("ttyUSB0")), another(QStringLiteral("ttyUSB1"));
        ChooseSerial({unit.Path, another.Path});
        const QString log = StartLogData();
        ASSERT_TRUE(main->MSComm1->isOpen());
        ASSERT_EQ(gCOMport, 1);
        const QByteArray ini = Ini();
        const QByteArray before = Stream(10000, 10, hz);
        ASSERT_TRUE(unit.Unit->Send(before));
        ASSERT_TRUE(LogReaches(log, before.size()));

        unit.Pull();
        ASSERT_TRUE(WaitFor([&] { return !main->MSComm1->isOpen(); }));
        EXPECT_EQ(main->PanelText(3), QStringLiteral("COM port 1 lost: its device is gone"));
        ASSERT_TRUE(another.Unit->Send(Stream(90000, 10, hz, 1)));
        // Every way into the link while the device is gone.
        OpenCoach();
        main->mnuCalibrCheck_Click();
        main->opConnection_Click(0);
        mComFast::OpenDataPort(*main->MSComm1);
        UnitLink::RunEventsFor(2500); // the link's own look for its device
        EXPECT_FALSE(main->MSComm1->isOpen());
        EXPECT_EQ(gCOMport, 1);
        EXPECT_EQ(Ini(), ini);
        EXPECT_EQ(another.Unit->Received(), QByteArray());
        EXPECT_EQ(main->PanelText(3), QStringLiteral("COM port 1 lost: its device is gone"));
        EXPECT_TRUE(gLogOn);

        // Plugged in again: the same device opens, and the recording goes on.
        unit.Plug();
        ASSERT_TRUE(WaitFor([&] { return main->MSComm1->isOpen(); }));
        EXPECT_EQ(main->PanelText(3), QStringLiteral("COM port 1"));
        const QByteArray after = Stream(0, 10, hz);
        ASSERT_TRUE(unit.Unit->Send(after));
        ASSERT_TRUE(LogReaches(log, before.size() + after.size()));
        LogButton()->click();
        EXPECT_EQ(TestEnv::ReadFile(log), before + after);
        EXPECT_EQ(another.Unit->Received(), QByteArray());
        for (QMdiSubWindow* s : main->mdiArea->subWindowList())
            s->close();
        QApplication::processEvents();
        EXPECT_FALSE(main->MSComm1->isOpen());
    }
}

// While SetUp > Quorvel holds the unit's port, a live panel opened beside it
// neither searches for another port nor saves one: it waits, panel 3 says
// why, and takes the unit's port once the set-up closes. (The search took the
// other device as the unit and saved it as "COM port".)
TEST_F(LinkBindingTest, NoPortIsSearchedWhileTheSetUpHoldsTheUnitsPort)
{
    Device unit(QStringLiteral("ttyUSB0")), another(QStringLiteral("ttyUSB1"));
    ChooseSerial({unit.Path, another.Path});
    gCOMport = 1;
    main->mnuSetQuorvel_Click();
    QMdiSubWindow* setup = main->mdiArea->subWindowList().constLast();
    ASSERT_TRUE(setup->widget()->inherits("fADCsetup"));
    const QByteArray ini = Ini();

    OpenCoach();
    EXPECT_FALSE(main->MSComm1->isOpen());
    EXPECT_EQ(gCOMport, 1);
    EXPECT_EQ(Ini(), ini);
    EXPECT_EQ(main->PanelText(3), QStringLiteral("COM port 1 takes the unit in SetUp > Quorvel"));
    QApplication::processEvents();
    EXPECT_EQ(another.Unit->Received(), QByteArray());

    setup->close();
    QApplication::processEvents();
    ASSERT_TRUE(main->MSComm1->isOpen());
    QSerialPort probe;
    probe.setPortName(unit.Path);
    EXPECT_EQ(main->MSComm1->portName(), probe.portName());
    EXPECT_EQ(main->PanelText(3), QStringLiteral("COM port 1"));
}

// ---------------------------------------------------------------------------
// A silent link, a connection on its way, an attempt's time limit

// A TCP link held with no byte for the silent time is said silent, and kept:
// no new connection is made, and the packets the unit's TCP delivers late on
// it go on into the log, the panel naming the link again. (The connection was
// given up at 5 s and made again: the unit dropped the old one with the
// packets it still held for it.)
TEST_F(LinkBindingTest, ASilentTcpLinkIsSaidAndKept)
{
    DataLink::Times times = DataLink::CurrentTimes();
    times.SilentMs = 5000;
    DataLink::SetTimes(times);
    TcpUnit tcp;
    ChooseTcp(tcp.Port());
    const QString log = StartLogData();
    ASSERT_TRUE(tcp.WaitForClient());
    const QByteArray before = Stream(3000, 8, 100);
    ASSERT_TRUE(tcp.Send(before));
    ASSERT_TRUE(LogReaches(log, before.size() - PacketSize()));

    DataLink::RunTimerNow(); // the silent time is up
    EXPECT_EQ(main->PanelText(3), Endpoint(tcp.Port()) + QStringLiteral(": no data came for 5 s"));
    EXPECT_EQ(DataLink::Current(), DataLink::State::Silent);
    EXPECT_EQ(main->tcpServer->state(), QAbstractSocket::ConnectedState);
    UnitLink::RunEventsFor(300);
    EXPECT_EQ(tcp.Connections(), 1);
    const QByteArray after = Stream(3080, 8, 100);
    ASSERT_TRUE(tcp.Send(after));
    ASSERT_TRUE(LogReaches(log, before.size() + after.size() - PacketSize()));
    EXPECT_EQ(main->PanelText(3), Endpoint(tcp.Port()));
    EXPECT_EQ(DataLink::Current(), DataLink::State::Running);
    LogButton()->click();
    EXPECT_EQ(TestEnv::ReadFile(log), before + after);
    EXPECT_EQ(tcp.Connections(), 1);
}

// ---------------------------------------------------------------------------
// A drop-out TCP bridges: the connection is kept, and every packet logged

struct DropOut {
    int hz;
    int ms;
};

class WifiDropOutTest : public LinkBindingTest, public ::testing::WithParamInterface<DropOut> {};

// Out of Wi-Fi reach for seconds, neither closed nor reset, the unit's
// packets held back both ways and delivered late on the same connection: the
// link keeps it, panel 3 says the silence meanwhile, and the log holds every
// packet in order, none missed. Run with the link's own times. (At 5 s of
// silence the connection was given up and made again, and the unit dropped
// the old one with its queue: 125 to 163 packets lost at 25 Hz, 494 at 100 Hz.)
TEST_P(WifiDropOutTest, TheConnectionIsKeptAndEveryPacketLogged)
{
    const DropOut d = GetParam();
    DataLink::SetTimes(DataLink::Times{});
    gDataFreq = d.hz;
    Settings::SaveDouble(QStringLiteral("Options"), QStringLiteral("gDataFreq"), d.hz);
    TcpUnit unit;
    UnitLink::WifiPath path(unit.Port());
    ChooseTcp(path.Port());
    const QString log = StartLogData();
    ASSERT_TRUE(unit.WaitForClient());
    const int per = d.hz; // a second of packets
    const QByteArray before = Stream(60000, per, d.hz);
    ASSERT_TRUE(unit.Send(before));
    ASSERT_TRUE(LogReaches(log, before.size() - PacketSize()));

    path.OutOfReach();
    const int during = d.ms * d.hz / 1000;
    const QByteArray held = Stream(61000, during, d.hz);
    ASSERT_TRUE(unit.Send(held));
    UnitLink::RunEventsFor(d.ms);
    if (d.ms > DataLink::CurrentTimes().SilentMs) {
        EXPECT_TRUE(WaitFor([] { return DataLink::Current() == DataLink::State::Silent; }));
        EXPECT_EQ(main->PanelText(3), Endpoint(path.Port()) + QStringLiteral(": no data came for 5 s"));
    }
    EXPECT_EQ(main->tcpServer->state(), QAbstractSocket::ConnectedState);
    path.BackInReach();
    const QByteArray after = Stream(61000 + int64_t(during) * 1000 / d.hz, per, d.hz);
    ASSERT_TRUE(unit.Send(after));
    ASSERT_TRUE(LogReaches(log, before.size() + held.size() + after.size() - PacketSize()));
    EXPECT_EQ(main->PanelText(3), Endpoint(path.Port()));
    EXPECT_TRUE(main->PanelText(2).endsWith(QStringLiteral("Missed=0pc, "))) << main->PanelText(2).toStdString();
    LogButton()->click();
    EXPECT_EQ(TestEnv::ReadFile(log), before + held + after);
    EXPECT_EQ(path.Connections(), 1);
    EXPECT_EQ(unit.Connections(), 1);
}

INSTANTIATE_TEST_SUITE_P(Seconds, WifiDropOutTest,
                         ::testing::Values(DropOut{25, 3500}, DropOut{25, 7000}, DropOut{25, 15000},
                                           DropOut{100, 3500}, DropOut{100, 7000}, DropOut{100, 15000}),
                         [](const ::testing::TestParamInfo<DropOut>& info) {
                             return std::to_string(info.param.hz) + "Hz_" + std::to_string(info.param.ms) + "ms";
                         });

// A unit restarted while out of reach resets the old connection once the
// program's next packet reaches it: the link is made again at once, panel 3
// having said so, and the restarted unit's packets go on into the same log.
TEST_F(LinkBindingTest, AUnitRestartedOutOfReachIsTakenAgainWhenBack)
{
    DataLink::SetTimes(DataLink::Times{});
    for (const int hz : {25, 100}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        TcpUnit unit;
        UnitLink::WifiPath path(unit.Port());
        ChooseTcp(path.Port());
        const QString log = StartLogData();
        ASSERT_TRUE(unit.WaitForClient());
        const QByteArray before = Stream(500000, 2 * hz, hz);
        ASSERT_TRUE(unit.Send(before));
        ASSERT_TRUE(LogReaches(log, before.size() - PacketSize()));

        path.OutOfReach();
        unit.Drop(); // switched off and on: the old connection is gone with it
        DataLink::RunTimerNow(); // the silent time
        EXPECT_EQ(main->PanelText(3), Endpoint(path.Port()) + QStringLiteral(": no data came for 5 s"));
        path.BackInReach();
        ASSERT_TRUE(WaitFor([&] { return unit.Connections() == 2; }));
        ASSERT_TRUE(unit.WaitForClient());
        ASSERT_TRUE(WaitFor([] { return DataLink::Current() == DataLink::State::Running; }));
        const QByteArray after = Stream(0, 2 * hz, hz); // its clock starts again
        ASSERT_TRUE(unit.Send(after));
        ASSERT_TRUE(LogReaches(log, before.size() + after.size() - PacketSize()));
        LogButton()->click();
        EXPECT_EQ(TestEnv::ReadFile(log), before + after);
        EXPECT_EQ(path.Connections(), 2);
    }
}

// A serial unit that sends nothing (not started, switched off) leaves its
// port open: panel 3 says that no data come, and names the link again once they do.
TEST_F(LinkBindingTest, ASilentSerialUnitIsSaidAndItsPortStaysOpen)
{
    DataLink::Times times = DataLink::CurrentTimes();
    times.SilentMs = 5000;
    DataLink::SetTimes(times);
    Device unit(QStringLiteral("ttyUSB0"));
    ChooseSerial({unit.Path});
    auto* form = new CountingForm;
    main->AddChild(form);
    OpenCoach();
    ASSERT_TRUE(main->MSComm1->isOpen());
    DataLink::RunTimerNow();
    EXPECT_EQ(main->PanelText(3), QStringLiteral("COM port 1: no data came for 5 s"));
    EXPECT_TRUE(main->MSComm1->isOpen());
    ASSERT_TRUE(unit.Unit->Send(Stream(0, 3, 25)));
    ASSERT_TRUE(WaitFor([&] { return form->Draws() == 3; }));
    EXPECT_EQ(main->PanelText(3), QStringLiteral("COM port 1"));

    // Silent again, then pulled out and plugged back: the port opened afresh
    // has not been silent yet. (It said "no data came" the moment it opened.)
    DataLink::RunTimerNow();
    EXPECT_EQ(main->PanelText(3), QStringLiteral("COM port 1: no data came for 5 s"));
    unit.Pull();
    ASSERT_TRUE(WaitFor([] { return DataLink::Current() == DataLink::State::Lost; }));
    unit.Plug();
    ASSERT_TRUE(WaitFor([] { return DataLink::Current() == DataLink::State::Running; }));
    EXPECT_EQ(main->PanelText(3), QStringLiteral("COM port 1"));
}

// A connection on its way says so in panel 3; an attempt that gets no answer
// (the unit out of reach) ends at the program's own time limit, and the next
// starts afresh, so a unit back in reach is taken at the next attempt. (The
// attempt waited on the system's retransmissions: a unit back was taken
// seconds late, and a recording's wait was refused or not by chance.)
TEST_F(LinkBindingTest, AnAttemptWithNoAnswerEndsAtItsTimeLimitAndTheNextStartsAfresh)
{
    UnreachableUnit unit;
    ASSERT_TRUE(unit.IsListening());
    ChooseTcp(unit.Port());
    OpenCoach();
    EXPECT_EQ(main->PanelText(3), Endpoint(unit.Port()) + QStringLiteral(" connecting"));
    EXPECT_EQ(DataLink::Current(), DataLink::State::Connecting);
    UnitLink::RunEventsFor(200);
    EXPECT_EQ(main->tcpServer->state(), QAbstractSocket::ConnectingState);

    DataLink::RunTimerNow(); // the attempt's time is up
    EXPECT_EQ(main->PanelText(3), Endpoint(unit.Port()) + QStringLiteral(" failed: the unit did not answer within 2 s"));
    EXPECT_EQ(DataLink::Current(), DataLink::State::Down);
    EXPECT_EQ(main->tcpServer->state(), QAbstractSocket::UnconnectedState);

    unit.Reach();
    DataLink::RunTimerNow(); // the next attempt
    ASSERT_TRUE(unit.WaitForClient());
    ASSERT_TRUE(WaitFor([] { return DataLink::Current() == DataLink::State::Running; }));
    EXPECT_EQ(main->PanelText(3), Endpoint(unit.Port()));
    auto* form = new CountingForm;
    main->AddChild(form);
    ASSERT_TRUE(unit.Send(Stream(0, 4, 25)));
    ASSERT_TRUE(WaitFor([&] { return form->Draws() == 3; }));
}

// ---------------------------------------------------------------------------
// The last packet

// The TCP handler keeps the last whole packet until more bytes come. It is
// decoded and logged when the connection ends, when the recording stops and
// when the last holder lets go. (It was cleared with the framer: the last
// packet before every drop, and before Stop Log, was never shown or logged.)
TEST_F(LinkBindingTest, TheLastPacketBeforeTheLinkEndsIsTaken)
{
    for (const int hz : {25, 100}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        TcpUnit tcp;
        ChooseTcp(tcp.Port());
        auto* form = new CountingForm;
        main->AddChild(form);

        // The unit switched off.
        QString log = StartLogData();
        ASSERT_TRUE(tcp.WaitForClient());
        QByteArray sent = Stream(2000, 9, hz);
        ASSERT_TRUE(tcp.Send(sent));
        ASSERT_TRUE(LogReaches(log, sent.size() - PacketSize()));
        tcp.Drop();
        ASSERT_TRUE(WaitFor([&] { return TestEnv::ReadFile(log).size() == sent.size(); }));
        EXPECT_EQ(TestEnv::ReadFile(log), sent);
        EXPECT_EQ(form->Draws(), 9);
        ASSERT_TRUE(WaitFor([&] { return tcp.Connections() == 2; }));
        ASSERT_TRUE(tcp.WaitForClient());

        // Stop Log.
        const QByteArray more = Stream(0, 6, hz);
        ASSERT_TRUE(tcp.Send(more));
        ASSERT_TRUE(LogReaches(log, sent.size() + more.size() - PacketSize()));
        LogButton()->click();
        EXPECT_EQ(TestEnv::ReadFile(log), sent + more);
        EXPECT_EQ(form->Draws(), 15);

        // The last holder lets go: the panel's window, and the one beside it, see the last sample.
        fData01Coach* coach = OpenCoach();
        ASSERT_TRUE(tcp.WaitForClient());
        const QByteArray last = Stream(5000, 4, hz);
        ASSERT_TRUE(tcp.Send(last));
        ASSERT_TRUE(WaitFor([&] { return form->Draws() == 18; }));
        coach->parentWidget()->close();
        QApplication::processEvents();
        ASSERT_EQ(form->Draws(), 19);
        EXPECT_DOUBLE_EQ(form->Samples.back()[0], 5.0 + 3.0 / hz);
        EXPECT_EQ(DataLink::Running(), DataLink::Kind::None);
        form->parentWidget()->close();
        QApplication::processEvents();
    }
}

// A serial slave unit's packet is shorter than the receive threshold: the
// last one waits for more bytes, and Stop Log takes it.
TEST_F(LinkBindingTest, StopLogTakesASlavePacketShorterThanTheThreshold)
{
    UnitLink::MakeSession(folder, QStringLiteral("Sess"), 67, 0, 0, 3);
    Device unit(QStringLiteral("ttyUSB0"));
    ChooseSerial({unit.Path});
    const QString log = StartLogData();
    std::array<int32_t, 19> values{};
    for (int ch = 1; ch <= 8; ++ch)
        values[size_t(ch)] = 1000 + 13 * ch;
    const QByteArray packet = UnitSimulator::SlavePacket(67, 4000, values);
    ASSERT_LT(packet.size(), mComFast::gPacketLen);
    ASSERT_TRUE(unit.Unit->Send(packet));
    ASSERT_TRUE(WaitFor([&] { return main->MSComm1->bytesAvailable() == packet.size(); }));
    LogButton()->click();
    EXPECT_EQ(TestEnv::ReadFile(log), packet);
}

// ---------------------------------------------------------------------------
// A recording that waits for the unit

// Log Data over a TCP connection on its way returns at once: the button and
// panel 3 say that it waits, a second press gives it up (no sample number
// used, no log), and once the unit answers the recording starts, however many
// attempts failed before. (The click waited up to 5 s
// in a nested event loop: a second press made meanwhile stopped the recording
// it had started, leaving a 0-byte log and a used sample number.)
TEST_F(LinkBindingTest, ARecordingWaitsForTheUnitAndASecondPressGivesItUp)
{
    UnreachableUnit unit;
    ChooseTcp(unit.Port());
    const QByteArray session = TestEnv::ReadFile(sessionFile);
    const QString logPath = folder + QStringLiteral("/Sess_003.zqr");

    LogButton()->click();
    EXPECT_EQ(LogButton()->text(), QStringLiteral("Waiting for unit"));
    EXPECT_EQ(main->PanelText(3), Endpoint(unit.Port()) + QStringLiteral(" connecting"));
    EXPECT_TRUE(mBinIO::RecordingWaits());
    EXPECT_FALSE(gLogOn);
    // A coach's panel opened now says so on its own button.
    fData01Coach* coach = OpenCoach();
    EXPECT_EQ(coach->cmdStart->text(), QStringLiteral("W&aiting for unit (Space)"));

    const size_t shown = Dialogs::History().size();
    coach->cmdStart->click(); // gives it up
    EXPECT_FALSE(mBinIO::RecordingWaits());
    EXPECT_EQ(LogButton()->text(), QStringLiteral("Start Log"));
    EXPECT_EQ(coach->cmdStart->text(), QStringLiteral("St&art logging (Space)"));
    EXPECT_EQ(Dialogs::History().size(), shown);
    EXPECT_EQ(gSess.Main.SampleCount, 3);
    EXPECT_EQ(TestEnv::ReadFile(sessionFile), session);
    EXPECT_FALSE(QFile::exists(logPath));
    // The panel still waits for the unit.
    EXPECT_EQ(DataLink::Current(), DataLink::State::Connecting);

    // Asked again, it waits through an attempt that gets no answer, panel 3
    // saying why, and starts once the unit, back in reach, answers the next.
    // (The attempt's end refused it: "the unit did not answer within 2 s".)
    LogButton()->click();
    EXPECT_EQ(LogButton()->text(), QStringLiteral("Waiting for unit"));
    DataLink::RunTimerNow(); // the attempt's time is up
    EXPECT_EQ(main->PanelText(3), Endpoint(unit.Port()) + QStringLiteral(" failed: the unit did not answer within 2 s"));
    EXPECT_EQ(Dialogs::History().size(), shown);
    EXPECT_TRUE(mBinIO::RecordingWaits());
    EXPECT_EQ(LogButton()->text(), QStringLiteral("Waiting for unit"));
    EXPECT_FALSE(QFile::exists(logPath));
    unit.Reach();
    DataLink::RunTimerNow(); // the next attempt
    ASSERT_TRUE(WaitFor([] { return gLogOn; }));
    EXPECT_EQ(Dialogs::History().size(), shown);
    EXPECT_EQ(LogButton()->text(), QStringLiteral("Stop Log"));
    EXPECT_EQ(coach->cmdStart->text(), QStringLiteral("St&op logging (Space)"));
    EXPECT_EQ(gSess.Main.SampleCount, 4);
    ASSERT_TRUE(unit.WaitForClient());
    const QByteArray sent = Stream(0, 5, 25);
    ASSERT_TRUE(unit.Send(sent));
    ASSERT_TRUE(LogReaches(logPath, sent.size() - PacketSize()));
    LogButton()->click();
    EXPECT_EQ(TestEnv::ReadFile(logPath), sent);
}

// The unit back in reach a moment after Log Data, while the first attempt's
// handshake waits on the system's resend: the recording waits on through the
// attempt's end and starts on the next. Run with the link's own times. (The
// attempt's 2 s limit refused it, "the unit did not answer within 2 s", in 5
// of 10 presses with the unit back 1.2 to 1.95 s after it.)
TEST_F(LinkBindingTest, AUnitBackInReachDuringTheFirstAttemptIsRecorded)
{
    DataLink::SetTimes(DataLink::Times{});
    UnreachableUnit unit;
    ChooseTcp(unit.Port());
    const size_t shown = Dialogs::History().size();
    LogButton()->click();
    ASSERT_TRUE(mBinIO::RecordingWaits());
    UnitLink::RunEventsFor(1500);
    unit.Reach();
    ASSERT_TRUE(WaitFor([] { return gLogOn; }));
    EXPECT_EQ(Dialogs::History().size(), shown);
    ASSERT_TRUE(unit.WaitForClient());
    const QByteArray sent = Stream(0, 5, 25);
    ASSERT_TRUE(unit.Send(sent));
    ASSERT_TRUE(LogReaches(mBinIO::RecordingPath(), sent.size() - PacketSize()));
    LogButton()->click();
    EXPECT_EQ(TestEnv::ReadFile(folder + QStringLiteral("/Sess_003.zqr")), sent);
}

// Calibrate > Log Channels, and Enter in the traces, while a recording waits
// for the unit join the wait: the indicators open, the recording goes on
// waiting and starts once the unit answers, and it stays the command's that
// asked for it (the indicators' closing does not end it). (Log Channels gave
// the wait up and opened the indicators with no recording and no word.)
TEST_F(LinkBindingTest, LogChannelsWhileARecordingWaitsJoinsIt)
{
    UnreachableUnit unit;
    ChooseTcp(unit.Port());
    LogButton()->click();
    ASSERT_TRUE(mBinIO::RecordingWaits());
    const size_t shown = Dialogs::History().size();
    main->mnuCalibrLog_Click();
    auto* traces = qobject_cast<fTrackChans*>(main->mdiArea->subWindowList().constLast()->widget());
    ASSERT_NE(traces, nullptr);
    EXPECT_TRUE(mBinIO::RecordingWaits());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(traces, &enter);
    EXPECT_TRUE(mBinIO::RecordingWaits());
    EXPECT_EQ(LogButton()->text(), QStringLiteral("Waiting for unit"));
    EXPECT_EQ(Dialogs::History().size(), shown);
    EXPECT_EQ(gSess.Main.SampleCount, 3);

    unit.Reach();
    DataLink::RunTimerNow(); // the attempt's time is up
    DataLink::RunTimerNow(); // the next attempt
    ASSERT_TRUE(WaitFor([] { return gLogOn; }));
    EXPECT_EQ(gSess.Main.SampleCount, 4);
    ASSERT_TRUE(unit.WaitForClient());
    const QByteArray sent = Stream(0, 5, 25);
    ASSERT_TRUE(unit.Send(sent));
    const QString log = mBinIO::RecordingPath();
    ASSERT_TRUE(LogReaches(log, sent.size() - PacketSize()));
    for (QMdiSubWindow* s : main->mdiArea->subWindowList())
        s->close();
    QApplication::processEvents();
    EXPECT_TRUE(gLogOn);
    LogButton()->click();
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(TestEnv::ReadFile(log), sent);
}

// Log Data while SetUp > Quorvel's own port takes the unit: the set-up feeds
// no recording, so Log Data is refused with the reason, nothing used; once
// the set-up closes, Log Data records the unit. (It read "Stop Log" over a
// 0-byte log, nothing holding the link for it.)
TEST_F(LinkBindingTest, LogDataBesideTheSetUpsOwnPortIsRefusedWithTheReason)
{
    Device unit(QStringLiteral("ttyUSB0"));
    ChooseSerial({unit.Path});
    gCOMport = 1;
    main->mnuSetQuorvel_Click();
    QMdiSubWindow* setup = main->mdiArea->subWindowList().constLast();
    ASSERT_TRUE(setup->widget()->inherits("fADCsetup"));
    const QByteArray session = TestEnv::ReadFile(sessionFile);

    Dialogs::Queue(Dialogs::Say(Answer::OK));
    LogButton()->click();
    ASSERT_TRUE(WaitFor([] { return Dialogs::Pending() == 0; }));
    EXPECT_EQ(Dialogs::History().back().text,
              QStringLiteral("No recording was started: the link to the unit cannot be opened (COM port 1 takes "
                             "the unit in SetUp > Quorvel)."));
    EXPECT_FALSE(gLogOn);
    EXPECT_FALSE(mBinIO::RecordingWaits());
    EXPECT_EQ(LogButton()->text(), QStringLiteral("Start Log"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Sess_003.zqr")));
    EXPECT_EQ(TestEnv::ReadFile(sessionFile), session);

    setup->close();
    QApplication::processEvents();
    const QString log = StartLogData();
    ASSERT_TRUE(main->MSComm1->isOpen());
    const QByteArray sent = Stream(0, 5, 25);
    ASSERT_TRUE(unit.Unit->Send(sent));
    ASSERT_TRUE(LogReaches(log, sent.size()));
    LogButton()->click();
    EXPECT_EQ(TestEnv::ReadFile(log), sent);
}

// Panel 3 names a link only while the program has one bound: none once a
// waiting recording is given up (also once the unit comes back), after Stop
// Log with another TCP unit set meanwhile, nor during a replay started with
// nothing bound. (It kept "TCP ... connecting" with no socket, named "(TCP ...
// when this link closes)" for a closed link, and "COM port 0 (USB-COM when
// this link closes)" during the replay.)
TEST_F(LinkBindingTest, PanelThreeNamesOnlyALinkThatIsBound)
{
    {
        SCOPED_TRACE("a waiting recording given up");
        UnreachableUnit unit;
        ChooseTcp(unit.Port());
        LogButton()->click();
        EXPECT_EQ(main->PanelText(3), Endpoint(unit.Port()) + QStringLiteral(" connecting"));
        LogButton()->click();
        EXPECT_EQ(main->PanelText(3), QString());
        unit.Reach();
        UnitLink::RunEventsFor(300);
        EXPECT_EQ(main->PanelText(3), QString());
        EXPECT_EQ(DataLink::Current(), DataLink::State::None);
    }
    {
        SCOPED_TRACE("Stop Log with another TCP unit set");
        TcpUnit tcp, another;
        ChooseTcp(tcp.Port());
        StartLogData();
        ASSERT_TRUE(tcp.WaitForClient());
        Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), another.Port());
        main->opConnection_Click(1);
        EXPECT_EQ(main->PanelText(3), Endpoint(tcp.Port()) + QStringLiteral(" (TCP 127.0.0.1:") +
                                           QString::number(another.Port()) + QStringLiteral(" when this link closes)"));
        LogButton()->click();
        EXPECT_EQ(main->PanelText(3), QString());
    }
    {
        SCOPED_TRACE("a replay with nothing bound");
        const QString replayed = folder + QStringLiteral("/replayed.zqr");
        TestEnv::WriteFile(replayed, Stream(0, 20, 25));
        mBinIO::OpenLogForReplay(replayed);
        main->Timer1->stop();
        ASSERT_TRUE(DataLink::Aside());
        ChooseSerial({});
        EXPECT_EQ(main->PanelText(3), QString());
        mBinIO::CloseReplay();
        EXPECT_EQ(main->PanelText(3), QString());
    }
}

// Put Point with the adapter pulled, before the calibration window's own
// Start Data: it says the device is gone and that Start Data follows its
// return. (It said "Press Start Data", which brings no device back.)
TEST_F(LinkBindingTest, PutPointBeforeStartDataWithTheAdapterPulledSaysItIsGone)
{
    Device unit(QStringLiteral("ttyUSB0"));
    ChooseSerial({unit.Path});
    OpenCoach();
    ASSERT_TRUE(main->MSComm1->isOpen());
    fDoCalibr* calibr = OpenCalibration();
    ASSERT_NE(calibr, nullptr);
    unit.Pull();
    ASSERT_TRUE(WaitFor([] { return DataLink::Current() == DataLink::State::Lost; }));
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    calibr->cmdArr[2]->click(); // Put Point
    ASSERT_FALSE(Dialogs::History().empty());
    EXPECT_TRUE(Dialogs::History().back().text.endsWith(
        QStringLiteral("COM port 1 lost: its device is gone. Plug it in again, then press \"Start Data\".")))
        << Dialogs::History().back().text.toStdString();
}

// A recording that waited for the unit and cannot make its log, or cannot
// store its new counter in the session file, once the unit answers says so
// without waiting for the answer: the socket's event that started it returns
// first, and a press meanwhile finds nothing half started. (The box waited
// inside the event, the link counted as held by the recording.)
TEST_F(LinkBindingTest, ARecordingStartedByTheUnitsAnswerSaysItsFailureWithoutWaiting)
{
    const QString logPath = folder + QStringLiteral("/Sess_003.zqr");
    const QString backup = mGlobFunc::BackupPath(sessionFile);
    struct Case {
        QString blocked; // a folder comes to stand there
        QString said;
    };
    // The session file first: its failure leaves the counter, so the log's name, as it was.
    for (const Case& c : {Case{backup, QStringLiteral("Can't open file: ") + backup},
                          Case{logPath, QStringLiteral("Can't open Log file: ") + logPath}}) {
        SCOPED_TRACE(c.blocked.toStdString());
        UnreachableUnit unit;
        ChooseTcp(unit.Port());
        LogButton()->click();
        ASSERT_TRUE(mBinIO::RecordingWaits());
        ASSERT_TRUE(QDir().mkpath(c.blocked));
        const size_t shown = Dialogs::History().size();
        Dialogs::Queue(Dialogs::Say(Answer::OK));
        unit.Reach();
        ASSERT_TRUE(WaitFor([&] { return Dialogs::History().size() == shown + 1; }));
        EXPECT_EQ(Dialogs::History().back().text, c.said);
        EXPECT_FALSE(Dialogs::History().back().waits);
        EXPECT_FALSE(gLogOn);
        EXPECT_FALSE(mBinIO::RecordingWaits());
        EXPECT_EQ(LogButton()->text(), QStringLiteral("Start Log"));
        // Nothing holds the link now: it closed with the recording that did not start.
        EXPECT_EQ(DataLink::Current(), DataLink::State::None);
        QDir(c.blocked).removeRecursively();
    }
}

// The unit answers while the user has a file chooser or a question box open
// (the socket's events run inside its wait), and the recording it starts
// cannot be made: a log path taken by a folder, or a session file whose backup
// cannot be written. The failure is said without waiting, stands over the
// main window and is still there, to be read, once the dialog is closed; the
// real dialogs, closed by a timer once the notice is there. (The notice
// belonged to the open dialog and went with it, unread.)
TEST_F(LinkBindingTest, AFailureTheUnitsAnswerBringsOutlivesTheDialogOpenMeanwhile)
{
    main->show();
    struct Case {
        const char* what;
        QString blocked; // made a folder, so it cannot be written
        QString said;
        std::function<void()> dialog;
    };
    const QString logPath = folder + QStringLiteral("/Sess_003.zqr");
    const QString backup = mGlobFunc::BackupPath(sessionFile);
    const Case cases[] = {
        {"the log, under a file chooser", logPath, QStringLiteral("Can't open Log file: ") + logPath,
         [&] { main->ExecComDlg(QStringLiteral("Load Settings from..."), QStringLiteral("txt"), QStringLiteral("In"), folder); }},
        {"the session file, under a question", backup, QStringLiteral("Can't open file: ") + backup,
         [] { Dialogs::MsgBox(QStringLiteral("Replace?"), Dialogs::Buttons::YesNo, QStringLiteral("Warning!")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray session = TestEnv::ReadFile(sessionFile);
        UnreachableUnit unit;
        ChooseTcp(unit.Port());
        LogButton()->click();
        ASSERT_TRUE(mBinIO::RecordingWaits());
        QFile::remove(c.blocked);
        ASSERT_TRUE(QDir().mkpath(c.blocked));

        const auto noticeOf = [&]() -> QMessageBox* {
            for (QMessageBox* box : main->findChildren<QMessageBox*>())
                if (box->text() == c.said)
                    return box;
            return nullptr;
        };
        // Once the dialog waits, the unit comes into reach; once the notice is
        // there, the dialog closes.
        Dialogs::SetScripted(false);
        const bool reached = TestEnv::WhileADialogWaits(c.dialog, [&] { unit.Reach(); }, [&] { return noticeOf() != nullptr; });
        Dialogs::SetScripted(true);
        ASSERT_TRUE(reached);

        QMessageBox* notice = noticeOf();
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->parentWidget(), main.get());
        EXPECT_TRUE(notice->isVisible());
        EXPECT_FALSE(gLogOn);
        EXPECT_FALSE(mBinIO::RecordingWaits());
        EXPECT_EQ(LogButton()->text(), QStringLiteral("Start Log"));
        EXPECT_EQ(DataLink::Current(), DataLink::State::None);
        // A session file that cannot take the new counter is left as it was.
        if (c.blocked == backup)
            EXPECT_EQ(TestEnv::ReadFile(sessionFile), session);
        notice->button(QMessageBox::Ok)->click();
        QDir(c.blocked).removeRecursively();
    }
}

// A recording still waiting for the unit is given up by a command that
// replaces the session or replays a log, whatever the user does next: it
// never starts under the new session or the replay. (Asked nothing, since it
// had not started, it started once the unit answered and then ended with the
// session it did not belong to.)
TEST_F(LinkBindingTest, ARecordingWaitingForTheUnitIsGivenUpByWhatReplacesTheSession)
{
    struct Command {
        const char* name;
        std::function<void(frmMain&)> run;
    };
    const Command commands[] = {
        {"File > New", [](frmMain& m) { m.mnuFileNew_Click(); }},
        {"Play > Simple, its file dialog cancelled",
         [](frmMain& m) {
             Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, QString()));
             m.mnuPlayRawCoach_Click();
         }},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        UnreachableUnit unit;
        ChooseTcp(unit.Port());
        LogButton()->click();
        ASSERT_TRUE(mBinIO::RecordingWaits());
        const size_t shown = Dialogs::History().size();
        c.run(*main);
        EXPECT_FALSE(mBinIO::RecordingWaits());
        EXPECT_EQ(LogButton()->text(), QStringLiteral("Start Log"));
        // No question: nothing was recording.
        for (size_t i = shown; i < Dialogs::History().size(); ++i)
            EXPECT_NE(Dialogs::History()[i].kind, Dialogs::Kind::Message) << Dialogs::History()[i].text.toStdString();
        unit.Reach();
        UnitLink::RunEventsFor(200);
        EXPECT_FALSE(gLogOn);
        EXPECT_EQ(gSess.Main.SampleCount, 3);
        for (QMdiSubWindow* s : main->mdiArea->subWindowList())
            s->close();
        QApplication::processEvents();
    }
}

// Log Data during a replay, TCP chosen and no unit there: the replay the
// user agreed to stop ends, and the recording waits for the unit, panel 3
// giving each attempt's refusal, until a second press gives it up. (It read
// "Stop Log" over an empty log, nothing said: the address alone passed. Then
// the first refusal ended it, where the unit switched on a moment later would
// have answered.)
TEST_F(LinkBindingTest, LogDataDuringAReplayWithNoUnitWaitsForIt)
{
    quint16 deaf = 0;
    {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        deaf = server.serverPort();
    }
    ChooseTcp(deaf);
    const QString replayed = folder + QStringLiteral("/replayed.zqr");
    TestEnv::WriteFile(replayed, Stream(0, 20, 25));
    mBinIO::OpenLogForReplay(replayed);
    ASSERT_TRUE(mBinIO::ReplayFileOpen());

    Dialogs::Queue(Dialogs::Say(Answer::Yes)); // stop the replay
    LogButton()->click();
    EXPECT_FALSE(mBinIO::ReplayFileOpen());
    ASSERT_TRUE(WaitFor([] { return DataLink::Current() == DataLink::State::Down; }));
    EXPECT_EQ(main->PanelText(3), Endpoint(deaf) + QStringLiteral(" failed: Connection refused"));
    DataLink::RunTimerNow(); // the next attempt, refused too
    ASSERT_TRUE(WaitFor([] { return DataLink::Current() == DataLink::State::Down; }));
    EXPECT_EQ(Dialogs::Pending(), 0);
    EXPECT_TRUE(mBinIO::RecordingWaits());
    EXPECT_EQ(LogButton()->text(), QStringLiteral("Waiting for unit"));

    const size_t shown = Dialogs::History().size();
    LogButton()->click(); // given up
    EXPECT_EQ(Dialogs::History().size(), shown);
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(LogButton()->text(), QStringLiteral("Start Log"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Sess_003.zqr")));
    EXPECT_EQ(gSess.Main.SampleCount, 3);
    // Nothing holds the link, and panel 3 names none.
    EXPECT_EQ(DataLink::Current(), DataLink::State::None);
    EXPECT_EQ(main->PanelText(3), QString());
}

// ---------------------------------------------------------------------------
// SetUp > Settings

// Windows wait for a link (USB-COM chosen, no serial device); SetUp >
// Settings chooses TCP on another port: the link connects to the port just
// stored. (It connected to the port stored before.)
TEST_F(LinkBindingTest, SettingsStoreTheTcpPortBeforeTheLinkFollows)
{
    TcpUnit before, after;
    Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), before.Port());
    ChooseSerial({});
    OpenCoach();
    EXPECT_EQ(main->PanelText(3), QStringLiteral("No COM ports found"));
    // What the dialog's other boxes need to be stored.
    gStdFilter = 1;
    gDrawWidth = 3;
    gKeyChan = 1;
    for (int i = 0; i <= 8; ++i)
        gRGBArr[std::size_t(i)] = SettingsKeys::DefaultColor(i);

    fOpts* opts = fOpts::Default();
    opts->show();
    opts->findChild<QAbstractButton*>(QStringLiteral("opConnection_1"))->click();
    opts->findChild<QLineEdit*>(QStringLiteral("txtTCPport"))->setText(QString::number(after.Port()));
    opts->findChild<QAbstractButton*>(QStringLiteral("cmdOK"))->click();
    ASSERT_TRUE(after.WaitForClient());
    EXPECT_EQ(main->PanelText(3), Endpoint(after.Port()));
    EXPECT_EQ(before.Connections(), 0);
}

// ---------------------------------------------------------------------------
// Set Calibrator

// Set Calibrator opens no link, nor does its Start Data: its windows take the
// samples of a link another command opened, and keep none open. (Its
// indicator opened the link, and kept it open once the other windows closed.)
TEST_F(LinkBindingTest, SetCalibratorOpensNoLinkAndTakesTheSamplesOfOneThatRuns)
{
    gSess.Calibr.resize(3);
    gSess.Calibr[2].Chan = 2;
    gSess.Calibr[2].ParamID = QStringLiteral("G2");
    gSess.Calibr[2].SensorID = QStringLiteral("S2");
    gAutoCalCh = 2;
    gAutoCalQ0 = 0;
    gAutoCalQ1 = 1;
    Device unit(QStringLiteral("ttyUSB0"));
    ChooseSerial({unit.Path});
    main->SetPanelText(3, QString());
    main->mnuCalibrZeroCal_Click();
    auto* rezero = qobject_cast<fDoReZero*>(main->mdiArea->subWindowList().constLast()->widget());
    ASSERT_NE(rezero, nullptr);
    rezero->StartData();
    EXPECT_FALSE(main->MSComm1->isOpen());
    EXPECT_EQ(DataLink::Running(), DataLink::Kind::None);
    EXPECT_EQ(main->PanelText(3), QString());

    // Check Channels opens the link: the calibrator's window shows its channel.
    main->mnuCalibrCheck_Click();
    ASSERT_TRUE(main->MSComm1->isOpen());
    UnitSimulator::MasterSample s;
    s.TimeMs = 1000;
    s.Chans[2] = 200;
    ASSERT_TRUE(unit.Unit->Send(UnitSimulator::MasterPacket(s)));
    ASSERT_TRUE(WaitFor([&] { return rezero->LogVals[0]->text() == QStringLiteral("0200"); }));

    // Its windows gone, the link closes under the calibrator's.
    const auto subs = main->mdiArea->subWindowList(QMdiArea::CreationOrder);
    subs[subs.size() - 1]->close();
    subs[subs.size() - 2]->close();
    QApplication::processEvents();
    EXPECT_FALSE(main->MSComm1->isOpen());
    EXPECT_EQ(rezero->Tag, QStringLiteral("D"));
}

// ---------------------------------------------------------------------------
// What the status bar and the counts say while the link is down

// A lost device stays said until it is back; Put Point says what brings the
// samples back. (Panel 3 went to "No COM ports found" 2 s later, and Put Point
// said "Press Start Data", which brings no device back.)
TEST_F(LinkBindingTest, ALostDeviceIsSaidUntilItIsBack)
{
    Device unit(QStringLiteral("ttyUSB0"));
    ChooseSerial({unit.Path});
    fDoCalibr* calibr = OpenCalibration();
    ASSERT_NE(calibr, nullptr);
    calibr->cmdArr[0]->click(); // Start Data
    ASSERT_TRUE(main->MSComm1->isOpen());

    unit.Pull();
    ASSERT_TRUE(WaitFor([&] { return !main->MSComm1->isOpen(); }));
    UnitLink::RunEventsFor(2500);
    EXPECT_EQ(main->PanelText(3), QStringLiteral("COM port 1 lost: its device is gone")) << main->PanelText(3).toStdString();
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    calibr->cmdArr[2]->click(); // Put Point
    ASSERT_FALSE(Dialogs::History().empty());
    EXPECT_TRUE(Dialogs::History().back().text.endsWith(
        QStringLiteral("COM port 1 lost: its device is gone. Plug it in again: the link opens on it again by "
                       "itself, and points are put once its samples come in.")))
        << Dialogs::History().back().text.toStdString();
    unit.Plug();
    ASSERT_TRUE(WaitFor([&] { return main->MSComm1->isOpen(); }));
    EXPECT_EQ(main->PanelText(3), QStringLiteral("COM port 1"));
}

// "Missed=" counts the packets the unit sent that did not arrive while the
// link was held, never the time the program itself had the link closed, and
// goes on from the program's start across the link's openings. (It went up by
// the time the link was closed: +500 after 20 s at 25 Hz; then it started
// again at 0 at each opening.)
TEST_F(LinkBindingTest, MissedCountsNoTimeTheLinkWasClosed)
{
    for (const int hz : {25, 100}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        const int before = gMissed; // the 25 Hz round's, at 100 Hz
        const auto count = [](int n) { return QStringLiteral("Missed=") + QString::number(n) + QStringLiteral("pc, "); };
        gDataFreq = hz;
        Settings::SaveDouble(QStringLiteral("Options"), QStringLiteral("gDataFreq"), hz);
        const int64_t period = 1000 / hz;
        const auto missed = [this] {
            const QString text = main->PanelText(2);
            const qsizetype at = text.indexOf(QStringLiteral("Missed="));
            return at < 0 ? QString() : text.mid(at);
        };
        TcpUnit tcp;
        ChooseTcp(tcp.Port());
        auto* form = new CountingForm;
        main->AddChild(form);
        fData01Coach* coach = OpenCoach();
        ASSERT_TRUE(tcp.WaitForClient());
        ASSERT_TRUE(tcp.Send(Stream(1000, 5, hz)));
        ASSERT_TRUE(WaitFor([&] { return form->Draws() == 4; }));
        coach->parentWidget()->close(); // the link closes with its last holder, its last packet taken
        QApplication::processEvents();
        ASSERT_EQ(form->Draws(), 5);

        // 20 s later, a panel opened afresh.
        coach = OpenCoach();
        ASSERT_TRUE(tcp.WaitForClient());
        ASSERT_TRUE(tcp.Send(Stream(21000, 3, hz)));
        ASSERT_TRUE(WaitFor([&] { return form->Draws() == 7; }));
        EXPECT_EQ(missed(), count(before));
        coach->parentWidget()->close();
        QApplication::processEvents();

        // 20 s later again, a recording started with nothing open.
        StartLogData();
        ASSERT_TRUE(tcp.WaitForClient());
        ASSERT_TRUE(tcp.Send(Stream(41000, 3, hz)));
        ASSERT_TRUE(WaitFor([&] { return form->Draws() == 10; }));
        EXPECT_EQ(missed(), count(before));

        // A drop while held: what the unit sent meanwhile did not arrive, and
        // counts, the gap in sample periods (2 s and one period here).
        tcp.Drop();
        ASSERT_TRUE(WaitFor([&] { return form->Draws() == 11; }));
        ASSERT_TRUE(WaitFor([&] { return tcp.Connections() == 4; }));
        ASSERT_TRUE(tcp.WaitForClient());
        const int64_t last = 41000 + 2 * period;
        ASSERT_TRUE(tcp.Send(Stream(last + 2000 + period, 2, hz)));
        ASSERT_TRUE(WaitFor([&] { return form->Draws() == 12; }));
        EXPECT_EQ(missed(), count(before + 2 * hz + 1));
        LogButton()->click();
        form->parentWidget()->close();
        QApplication::processEvents();
    }
}

} // namespace
