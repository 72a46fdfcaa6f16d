// The data link: settings by system mode, COM port numbers and devices, the
// serial port search, opening the serial and TCP links, the receive handlers'
// framing and threshold, the status texts and the per-sample dispatch.
#include "acquisition/DataLink.h"
#include "acquisition/fCheckChans.h"
#include "acquisition/mBinIO.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "app/frmMain.h"
#include "core/mGlobData.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "support/TestEnv.h"
#include "support/UnitLink.h"
#include "support/UnitSimulator.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using UnitLink::CountingForm;
using UnitLink::PtyUnit;
using UnitLink::TcpUnit;
using UnitLink::WaitFor;
using UnitSimulator::MasterSample;

namespace {

MasterSample Sample(int64_t ms)
{
    MasterSample s;
    s.TimeMs = ms;
    for (int ch = 1; ch <= 12; ++ch)
        s.Chans[size_t(ch)] = int32_t((ms / 10 + 97 * ch) % 16384);
    return s;
}

QByteArray Packet(int64_t ms) { return UnitSimulator::MasterPacket(Sample(ms)); }

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<frmMain>();
        UnitLink::MakeSession(TestEnv::ScratchFolder(), QStringLiteral("Sess"), 61);
    }
    void TearDown() override { main.reset(); }

    // Points COM port 1 at the pseudo-terminal and opens the main window's port on it.
    void OpenSerial()
    {
        ASSERT_TRUE(pty.IsOpen());
        qputenv("KESTANE_SERIAL_PORTS", pty.SlavePath().toLocal8Bit());
        ASSERT_TRUE(mComFast::OpenDataPort(*main->MSComm1));
        ASSERT_TRUE(main->MSComm1->isOpen());
    }

    // Sends packets at the given times (ms) one at a time, each drawn before the
    // next goes, and compares the missed count after each.
    void ExpectMissed(std::initializer_list<std::pair<int64_t, int>> steps)
    {
        if (!mMissedForm)
            mMissedForm = AddForm();
        for (const auto& [ms, missed] : steps) {
            const int draws = mMissedForm->Draws();
            ASSERT_TRUE(pty.Send(Packet(ms)));
            ASSERT_TRUE(WaitFor([&] { return mMissedForm->Draws() == draws + 1; })) << ms;
            EXPECT_EQ(gMissed, missed) << ms;
        }
    }

    CountingForm* AddForm()
    {
        auto* f = new CountingForm;
        main->AddChild(f);
        return f;
    }

    std::unique_ptr<frmMain> main;
    PtyUnit pty;
    CountingForm* mMissedForm = nullptr;
};

// ---------------------------------------------------------------------------
// Settings by system mode

TEST(LinkByMode, TableOfModes)
{
    struct Case {
        int mode, slaves, slaveChans;
        int32_t bauds;
        bool known;
        const char* settings;
        int chans, packetLen;
    } cases[] = {
        {61, 2, 10, 57600, true, "57600,n,8,1", 36, 87}, // two slaves of 8 channels with heart rate
        {61, 0, 0, 57600, true, "57600,n,8,1", 16, 39},
        {60, 1, 16, 115200, true, "115200,n,8,1", 32, 75},
        {65, 3, 4, 38400, true, "38400,n,8,1", 28, 75},
        {66, 0, 0, 57600, true, "115200,n,8,1", 18, 53},
        {67, 0, 0, 57600, true, "115200,n,8,1", 8, 53},
        {68, 0, 0, 57600, true, "115200,n,8,1", 8, 53},
        {59, 2, 8, 57600, false, "", 0, 0},
        {69, 2, 8, 57600, false, "", 0, 0},
    };
    for (const Case& c : cases) {
        MainRec m;
        m.SysMode = int16_t(c.mode);
        m.Slaves = int16_t(c.slaves);
        m.SlaveChans = int16_t(c.slaveChans);
        const mComFast::ModeLink l = mComFast::LinkByMode(m, c.bauds);
        EXPECT_EQ(l.Known, c.known) << c.mode;
        EXPECT_EQ(l.Settings, QString::fromLatin1(c.settings)) << c.mode;
        EXPECT_EQ(l.ChanCount, c.chans) << c.mode;
        EXPECT_EQ(l.PacketLen, c.packetLen) << c.mode;
    }
}

TEST(LinkByMode, SettingsTextGoesOntoThePort)
{
    QSerialPort port;
    ASSERT_TRUE(mComFast::ApplySerialSettings(port, QStringLiteral("57600,n,8,1")));
    EXPECT_EQ(port.baudRate(), 57600);
    EXPECT_EQ(port.parity(), QSerialPort::NoParity);
    EXPECT_EQ(port.dataBits(), QSerialPort::Data8);
    EXPECT_EQ(port.stopBits(), QSerialPort::OneStop);
    EXPECT_EQ(port.flowControl(), QSerialPort::NoFlowControl);
    for (const char* bad : {"", "57600", "0,n,8,1", "57600,x,8,1", "57600,n,9,1", "57600,n,8,3"})
        EXPECT_FALSE(mComFast::ApplySerialSettings(port, QString::fromLatin1(bad))) << bad;
}

TEST_F(LinkTest, SerialOpeningSetsTheModeValuesAndAnUnknownModeKeepsThem)
{
    gSess.Main.Slaves = 2;
    gSess.Main.SlaveChans = 10;
    gDT = gDTcur = 0;
    mComFast::gRawRow[5] = 123;
    OpenSerial();
    EXPECT_EQ(gSess.Main.ChanCount, 36);
    EXPECT_EQ(mComFast::gPacketLen, 87);
    EXPECT_EQ(main->MSComm1->baudRate(), 57600);
    EXPECT_EQ(main->PanelText(3), QStringLiteral("COM port 1"));
    EXPECT_EQ(mComFast::gRawRow[5], 0);
    EXPECT_DOUBLE_EQ(gDataFreq, 25);
    EXPECT_DOUBLE_EQ(gDT, 0.04);
    EXPECT_DOUBLE_EQ(gDTcur, 0.04);

    // A stored speed is used for the master modes. Each opening follows a
    // closing: a link that runs is joined as it is.
    Settings::SaveInt(QStringLiteral("Options"), QStringLiteral("gZQRbauds"), 115200);
    mComFast::CloseDataPort();
    ASSERT_TRUE(mComFast::OpenDataPort(*main->MSComm1));
    EXPECT_EQ(main->MSComm1->baudRate(), 115200);

    gSess.Main.SysMode = 70;
    mComFast::CloseDataPort();
    ASSERT_TRUE(mComFast::OpenDataPort(*main->MSComm1));
    EXPECT_EQ(gSess.Main.ChanCount, 36);
    EXPECT_EQ(mComFast::gPacketLen, 87);
    EXPECT_EQ(main->MSComm1->baudRate(), 115200);

    gSess.Main.SysMode = 67;
    mComFast::CloseDataPort();
    ASSERT_TRUE(mComFast::OpenDataPort(*main->MSComm1));
    EXPECT_EQ(gSess.Main.ChanCount, 8);
    EXPECT_EQ(mComFast::gPacketLen, 53);
    EXPECT_EQ(main->MSComm1->baudRate(), 115200);
}

TEST_F(LinkTest, SerialOpeningDropsBytesThatWereWaiting)
{
    OpenSerial();
    CountingForm* f = AddForm();
    // Bytes sent before the next opening belong to no packet: those read in
    // before the closing, and those waiting in the terminal meanwhile.
    ASSERT_TRUE(pty.Send(Packet(1000).left(20)));
    ASSERT_TRUE(WaitFor([&] { return main->MSComm1->bytesAvailable() == 20; })); // read in, short of a packet
    mComFast::CloseDataPort();
    ASSERT_TRUE(pty.Send(Packet(1000).mid(20, 10)));
    ASSERT_TRUE(mComFast::OpenDataPort(*main->MSComm1));
    ASSERT_TRUE(pty.Send(Packet(1040)));
    ASSERT_TRUE(WaitFor([&] { return f->Draws() == 1; }));
    EXPECT_DOUBLE_EQ(f->Samples[0][0], 1.04);
}

TEST_F(LinkTest, NoSerialPortGivesTheMessageInPanelThree)
{
    qputenv("KESTANE_SERIAL_PORTS", "/nonexistent/tty0");
    EXPECT_FALSE(mComFast::OpenDataPort(*main->MSComm1));
    EXPECT_EQ(main->PanelText(3), QStringLiteral("No COM ports found"));
    EXPECT_FALSE(main->MSComm1->isOpen());
}

TEST_F(LinkTest, CloseDataPortClosesTheSerialPortAndKeepsTheWirelessFlag)
{
    OpenSerial();
    mComFast::gSlaveWireless = true;
    mComFast::CloseDataPort();
    EXPECT_FALSE(main->MSComm1->isOpen());
    EXPECT_TRUE(gSess.Main.Wireless);
}

// ---------------------------------------------------------------------------
// COM port numbers

TEST(ComPorts, UsbAdaptersComeFirstInNameOrder)
{
    const QStringList found = {"/dev/ttyS1",    "/dev/ttyUSB10", "/dev/ttyACM0", "/dev/ttyS0",
                               "/dev/ttyUSB2",  "/dev/ttyAMA0",  "/dev/ttyUSB0"};
    const QStringList ordered = {"/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB2", "/dev/ttyUSB10",
                                 "/dev/ttyAMA0", "/dev/ttyS0",   "/dev/ttyS1"};
    EXPECT_EQ(mComFast::OrderSerialDevices(found), ordered);
}

TEST(ComPorts, InjectedListNumbersFromOne)
{
    qputenv("KESTANE_SERIAL_PORTS", "/dev/pts/7:/dev/ttyUSB3");
    EXPECT_EQ(mComFast::ComPortDevice(1), QStringLiteral("/dev/pts/7"));
    EXPECT_EQ(mComFast::ComPortDevice(2), QStringLiteral("/dev/ttyUSB3"));
    EXPECT_EQ(mComFast::ComPortDevice(0), QString());
    EXPECT_EQ(mComFast::ComPortDevice(3), QString());
    EXPECT_EQ(mComFast::ComPortDevice(-1), QString());
}

TEST(ComPorts, SearchTakesTheFirstPortThatOpensAndSavesIt)
{
    PtyUnit pty;
    ASSERT_TRUE(pty.IsOpen());
    qputenv("KESTANE_SERIAL_PORTS", ("/nonexistent/tty0:" + pty.SlavePath()).toLocal8Bit());
    const QString ini = ProgramFolder::Path() + QStringLiteral("/Quorvel.ini");
    QSerialPort port;

    gCOMport = 0;
    ASSERT_TRUE(mComFast::FindComPort(port));
    EXPECT_EQ(gCOMport, 2);
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(TestEnv::ReadFile(ini).contains("COM port=2"));

    // The saved port opens: nothing else is tried and the settings file is not rewritten.
    QFile::remove(ini);
    ASSERT_TRUE(mComFast::FindComPort(port));
    EXPECT_EQ(gCOMport, 2);
    EXPECT_FALSE(QFile::exists(ini));

    // An open port is closed and tried again.
    port.setPortName(pty.SlavePath());
    ASSERT_TRUE(port.open(QIODevice::ReadWrite));
    ASSERT_TRUE(mComFast::FindComPort(port));
    EXPECT_FALSE(port.isOpen());

    qputenv("KESTANE_SERIAL_PORTS", "/nonexistent/tty0:/nonexistent/tty1");
    EXPECT_FALSE(mComFast::FindComPort(port));
    EXPECT_EQ(gCOMport, 2);
    EXPECT_FALSE(QFile::exists(ini));

    // No serial device at all (the adapter was unplugged): an open port is closed all the same.
    port.setPortName(pty.SlavePath());
    ASSERT_TRUE(port.open(QIODevice::ReadWrite));
    qputenv("KESTANE_SERIAL_PORTS", "");
    EXPECT_FALSE(mComFast::FindComPort(port));
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(gCOMport, 2);
}

// ---------------------------------------------------------------------------
// TCP link

TEST_F(LinkTest, TcpLinkConnectsToTheSettingsAndLeavesTheSerialPortAlone)
{
    TcpUnit unit;
    ASSERT_TRUE(unit.IsListening());
    main->opConnection_Click(1);
    EXPECT_EQ(Settings::GetSetting(QStringLiteral("General"), QStringLiteral("gConnection")), QStringLiteral("1"));
    Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), unit.Port());
    qputenv("KESTANE_SERIAL_PORTS", pty.SlavePath().toLocal8Bit());
    main->SetPanelText(3, QStringLiteral("before"));
    gSess.Main.Slaves = 1;
    gSess.Main.SlaveChans = 8;
    gDataFreq = 50;

    ASSERT_TRUE(mComFast::OpenDataPort(*main->MSComm1));
    EXPECT_TRUE(unit.WaitForClient());
    EXPECT_TRUE(WaitFor([&] { return main->tcpServer->state() == QAbstractSocket::ConnectedState; }));
    EXPECT_FALSE(main->MSComm1->isOpen());
    // Panel 3 names the link in use.
    EXPECT_EQ(main->PanelText(3), QStringLiteral("TCP 127.0.0.1:%1").arg(unit.Port()));
    EXPECT_EQ(gCOMport, 0);
    // The packet length and channel count follow the mode as on the serial link; the frequency in memory stays.
    EXPECT_EQ(gSess.Main.ChanCount, 24);
    EXPECT_EQ(mComFast::gPacketLen, 59);
    EXPECT_DOUBLE_EQ(gDT, 0.02);

    // Opening again keeps the connection.
    ASSERT_TRUE(mComFast::OpenDataPort(*main->MSComm1));
    EXPECT_EQ(main->tcpServer->state(), QAbstractSocket::ConnectedState);

    // The unit closes its end: the socket closes and a half-received packet is forgotten.
    CountingForm* f = AddForm();
    ASSERT_TRUE(unit.Send(Packet(1000).left(10)));
    ASSERT_TRUE(WaitFor([] { return mComFast::gTcpFramer.Buffered() == 10; }));
    unit.Drop();
    ASSERT_TRUE(WaitFor([&] { return main->tcpServer->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(mComFast::gTcpFramer.Buffered(), 0);
    EXPECT_EQ(f->Draws(), 0);
    EXPECT_EQ(main->PanelText(3), QStringLiteral("TCP 127.0.0.1:%1 closed").arg(unit.Port()));
}

TEST_F(LinkTest, ATcpConnectionThatFailsIsReportedInTheStatusBar)
{
    // A port nobody listens on any more.
    quint16 port = 0;
    {
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
        port = gone.serverPort();
    }
    main->opConnection_Click(1);
    Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), port);
    main->SetPanelText(3, QStringLiteral("COM port 1"));
    mComFast::OpenDataPort(*main->MSComm1);
    const QString endpoint = QStringLiteral("TCP 127.0.0.1:%1").arg(port);
    // A connection on its way says so.
    EXPECT_TRUE(main->PanelText(3) == endpoint + " connecting" || main->PanelText(3).startsWith(endpoint + " failed: "));
    EXPECT_TRUE(WaitFor([&] { return main->PanelText(3).startsWith(endpoint + " failed: "); }));
    EXPECT_EQ(main->PanelText(3), endpoint + QStringLiteral(" failed: ") + main->tcpServer->errorString());
    EXPECT_GT(main->tcpServer->errorString().size(), 0);
}

TEST_F(LinkTest, TcpLinkWithoutMainWindowOrWithABadPortFails)
{
    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gConnection"), 1);
    Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), 70000);
    EXPECT_FALSE(mComFast::OpenDataPort(*main->MSComm1));
    EXPECT_EQ(main->tcpServer->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(main->PanelText(3), QStringLiteral("TCP 127.0.0.1:70000 failed: the TCP port must be 1 to 65535"));
    Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral(" "));
    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), 65535);
    EXPECT_FALSE(mComFast::OpenDataPort(*main->MSComm1));
    EXPECT_EQ(main->PanelText(3), QStringLiteral("TCP :65535 failed: no TCP address is set"));
    main.reset();
    QSerialPort port;
    EXPECT_FALSE(mComFast::OpenDataPort(port));
}

TEST_F(LinkTest, TcpDecodesWhileMoreThanAPacketLengthWaitsAndDrawsEveryPacket)
{
    TcpUnit unit;
    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gConnection"), 1);
    Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), unit.Port());
    ASSERT_TRUE(mComFast::OpenDataPort(*main->MSComm1));
    ASSERT_TRUE(unit.WaitForClient());
    ASSERT_TRUE(mBinIO::StartLog());
    CountingForm* f = AddForm();

    // Three packets of exactly gPacketLen bytes in one go: two are decoded,
    // logged and drawn, each on its own; the third waits.
    const QByteArray p1 = Packet(1000), p2 = Packet(1040), p3 = Packet(1080), p4 = Packet(1120),
                     p5 = Packet(1160);
    ASSERT_EQ(p1.size(), mComFast::gPacketLen);
    ASSERT_TRUE(unit.Send(p1 + p2 + p3));
    ASSERT_TRUE(WaitFor([] { return mComFast::gPacketCount == 2; }));
    UnitLink::RunEventsFor(30);
    EXPECT_EQ(mComFast::gPacketCount, 2);
    ASSERT_EQ(f->Draws(), 2);
    EXPECT_DOUBLE_EQ(f->Samples[0][0], 1.00);
    EXPECT_DOUBLE_EQ(f->Samples[1][0], 1.04);
    EXPECT_EQ(main->PanelText(2), QStringLiteral("SampleTime=001.04s, Frequency=025.000Hz, Missed=0pc, "));
    EXPECT_EQ(TestEnv::ReadFile(mBinIO::gLogFileName), p1 + p2);

    // The start of the fourth makes more than a packet length: the third goes.
    ASSERT_TRUE(unit.Send(p4.left(7)));
    ASSERT_TRUE(WaitFor([&] { return f->Draws() == 3; }));
    EXPECT_DOUBLE_EQ(f->Samples.back()[0], 1.08);
    // Its rest makes exactly one packet length: it waits for the fifth.
    ASSERT_TRUE(unit.Send(p4.mid(7)));
    UnitLink::RunEventsFor(30);
    EXPECT_EQ(f->Draws(), 3);
    ASSERT_TRUE(unit.Send(p5));
    ASSERT_TRUE(WaitFor([&] { return f->Draws() == 4; }));
    EXPECT_DOUBLE_EQ(f->Samples.back()[0], 1.12);
    // The recording's end takes the fifth, which waited for more bytes, before the log closes.
    mBinIO::CloseLogFiles();
    ASSERT_EQ(f->Draws(), 5);
    EXPECT_DOUBLE_EQ(f->Samples.back()[0], 1.16);
    EXPECT_EQ(TestEnv::ReadFile(mBinIO::gLogFileName), p1 + p2 + p3 + p4 + p5);
}

TEST_F(LinkTest, TcpSyncSearchThatRunsOutEndsTheEvent)
{
    TcpUnit unit;
    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gConnection"), 1);
    Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), unit.Port());
    ASSERT_TRUE(mComFast::OpenDataPort(*main->MSComm1));
    ASSERT_TRUE(unit.WaitForClient());
    CountingForm* f = AddForm();
    // A packet, then more than a packet length of bytes without a sync byte:
    // the packet is drawn, the bytes are dropped.
    ASSERT_TRUE(unit.Send(Packet(1000) + QByteArray(mComFast::gPacketLen + 1, '\x11')));
    ASSERT_TRUE(WaitFor([&] { return f->Draws() == 1; }));
    UnitLink::RunEventsFor(30);
    EXPECT_EQ(f->Draws(), 1);
    EXPECT_DOUBLE_EQ(f->Samples.back()[0], 1.00);
    EXPECT_EQ(mComFast::gTcpFramer.Buffered(), 0);
    // The next event starts a new search.
    ASSERT_TRUE(unit.Send(Packet(1040) + Packet(1080)));
    ASSERT_TRUE(WaitFor([&] { return f->Draws() == 2; }));
    EXPECT_DOUBLE_EQ(f->Samples.back()[0], 1.04);
}

TEST_F(LinkTest, TcpDrawsNoPacketWhoseDecodeFails)
{
    TcpUnit unit;
    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gConnection"), 1);
    Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), unit.Port());
    ASSERT_TRUE(mComFast::OpenDataPort(*main->MSComm1));
    ASSERT_TRUE(unit.WaitForClient());
    CountingForm* f = AddForm();
    MasterSample bad = Sample(1040);
    bad.Units = 3; // announces slave records the payload does not carry
    // The third packet waits for more bytes; the second, which fails, is not drawn.
    ASSERT_TRUE(unit.Send(Packet(1000) + UnitSimulator::MasterPacket(bad) + Packet(1080)));
    // Taken in once the third packet alone waits.
    ASSERT_TRUE(WaitFor([] { return mComFast::gTcpFramer.Buffered() == mComFast::gPacketLen; }));
    EXPECT_EQ(mComFast::gPacketCount, 1);
    ASSERT_EQ(f->Draws(), 1);
    EXPECT_DOUBLE_EQ(f->Samples.back()[0], 1.00);
}

// ---------------------------------------------------------------------------
// Serial reception

TEST_F(LinkTest, SerialWaitsForThePacketLengthThenDrawsEveryPacket)
{
    OpenSerial();
    ASSERT_EQ(mComFast::gPacketLen, 39);
    CountingForm* f = AddForm();

    // Exactly gPacketLen bytes waiting: decoded.
    ASSERT_TRUE(pty.Send(Packet(1000)));
    ASSERT_TRUE(WaitFor([&] { return f->Draws() == 1; }));

    // Three packets at once: each drawn on its own.
    ASSERT_TRUE(pty.Send(Packet(1040) + Packet(1080) + Packet(1120)));
    ASSERT_TRUE(WaitFor([&] { return f->Draws() == 4; }));
    EXPECT_DOUBLE_EQ(f->Samples[1][0], 1.04);
    EXPECT_DOUBLE_EQ(f->Samples[2][0], 1.08);
    EXPECT_DOUBLE_EQ(f->Samples[3][0], 1.12);
}

TEST_F(LinkTest, SlaveModeWaitsForMoreThanOnePacket)
{
    gSess.Main.SysMode = 67;
    OpenSerial();
    ASSERT_EQ(mComFast::gPacketLen, 53);
    CountingForm* f = AddForm();
    std::array<int32_t, 19> e{};
    for (int i = 1; i <= 8; ++i)
        e[size_t(i)] = 100 * i;
    const QByteArray p1 = UnitSimulator::SlavePacket(67, 1000, e), p2 = UnitSimulator::SlavePacket(67, 1040, e);
    ASSERT_EQ(p1.size(), 33);
    ASSERT_TRUE(pty.Send(p1));
    UnitLink::RunEventsFor(100);
    EXPECT_EQ(f->Draws(), 0); // 33 bytes are below the threshold
    ASSERT_TRUE(pty.Send(p2));
    ASSERT_TRUE(WaitFor([&] { return f->Draws() == 2; }));
    EXPECT_EQ(f->Samples[1][8], 800);
}

TEST_F(LinkTest, NoiseBeforeTheSyncByteIsDroppedAndNeverLogged)
{
    OpenSerial();
    ASSERT_TRUE(mBinIO::StartLog());
    CountingForm* f = AddForm();
    const QByteArray noise("\x01\x02\x7f\x00\x33", 5);
    const QByteArray p1 = Packet(1000), p2 = Packet(1040);
    // The second packet arrives in pieces, with noise between the packets.
    ASSERT_TRUE(pty.Send(noise + p1 + noise + p2.left(3)));
    ASSERT_TRUE(WaitFor([&] { return f->Draws() == 1; }));
    UnitLink::RunEventsFor(30);
    ASSERT_TRUE(pty.Send(p2.mid(3, 20)));
    UnitLink::RunEventsFor(30);
    EXPECT_EQ(f->Draws(), 1);
    ASSERT_TRUE(pty.Send(p2.mid(23) + noise));
    ASSERT_TRUE(WaitFor([&] { return f->Draws() == 2; }));
    mBinIO::CloseLogFiles();
    EXPECT_EQ(TestEnv::ReadFile(mBinIO::gLogFileName), p1 + p2);
}

TEST_F(LinkTest, MissedPacketsCountTheGapInSamplePeriods)
{
    OpenSerial();
    // At 25 Hz: a lost packet (80 ms) adds 2, a late one (41 to 59 ms) adds 1, 40 ms nothing.
    ExpectMissed({{1000, 0}, {1040, 0}, {1120, 2}, {1170, 3}, {1210, 3}, {1251, 4}});
    EXPECT_EQ(main->PanelText(2), QStringLiteral("SampleTime=001.25s, Frequency=024.390Hz, Missed=4pc, "));
}

// The count goes on from the program's start when the unit's clock goes
// back: the step back adds nothing, and nothing resets the count. (It
// started again at 0, the packets lost before the restart gone from it.)
TEST_F(LinkTest, MissedPacketsCountOnWhenTheUnitsClockGoesBack)
{
    // A 100 Hz unit switched off and on: its clock starts again near 0.
    Settings::SaveInt(QStringLiteral("Options"), QStringLiteral("gDataFreq"), 100);
    OpenSerial();
    ExpectMissed({{250000, 0}, {250010, 0}, {250040, 3}, {20, 3}});
    EXPECT_TRUE(main->PanelText(2).endsWith(QStringLiteral("Missed=3pc, "))) << main->PanelText(2).toStdString();
    ExpectMissed({{30, 3}, {60, 6}, {70, 6}});
    EXPECT_EQ(main->PanelText(2), QStringLiteral("SampleTime=000.07s, Frequency=100.000Hz, Missed=6pc, "));
}

TEST_F(LinkTest, FailedDecodeIsLoggedButNotDrawn)
{
    OpenSerial();
    ASSERT_TRUE(mBinIO::StartLog());
    CountingForm* f = AddForm();
    ASSERT_TRUE(pty.Send(Packet(1000)));
    ASSERT_TRUE(WaitFor([&] { return f->Draws() == 1; }));
    const QString status = main->PanelText(2);
    MasterSample bad = Sample(1040);
    bad.Units = 2;
    const QByteArray badPacket = UnitSimulator::MasterPacket(bad);
    ASSERT_TRUE(pty.Send(badPacket));
    ASSERT_TRUE(WaitFor([] { return mBinIO::LogFileOpen() && QFileInfo(mBinIO::gLogFileName).size() > 39; }));
    EXPECT_EQ(f->Draws(), 1);
    EXPECT_EQ(main->PanelText(2), status);
    mBinIO::CloseLogFiles();
    EXPECT_EQ(TestEnv::ReadFile(mBinIO::gLogFileName), Packet(1000) + badPacket);
}

// ---------------------------------------------------------------------------
// The link's one owner: holders join, one link runs, a replay sets it aside

// A window that takes data joins the link that runs: no command closes it
// under the windows that hold it, searches for the port or opens it again, so
// nothing on its way is lost. (Every command went through the port search,
// which closed the port and opened it again: the packet arriving was cut, and
// a port that did not open again left the windows without a link.)
TEST_F(LinkTest, ACommandThatTakesDataJoinsTheLinkThatRuns)
{
    pty.BeComPort1();
    main->mnuCalibrCheck_Click();
    ASSERT_TRUE(main->MSComm1->isOpen());
    int closings = 0;
    QObject::connect(main->MSComm1, &QIODevice::aboutToClose, main.get(), [&] { ++closings; });
    CountingForm* f = AddForm();
    const QByteArray p = Packet(2000);
    ASSERT_TRUE(pty.Send(p.left(17)));
    ASSERT_TRUE(WaitFor([&] { return main->MSComm1->bytesAvailable() == 17; }));
    // The search would find no port now.
    qputenv("KESTANE_SERIAL_PORTS", "/nonexistent/tty0");
    for (void (frmMain::*command)() : {&frmMain::mnuSampleCoach_Click, &frmMain::mnuSampleRower_Click,
                                       &frmMain::mnuCalibrDo_Click, &frmMain::mnuCalibrReZero_Click,
                                       &frmMain::mnuCalibrCheck_Click}) {
        (main.get()->*command)();
        EXPECT_TRUE(main->MSComm1->isOpen());
        EXPECT_EQ(closings, 0);
    }
    EXPECT_EQ(main->PanelText(3), QStringLiteral("COM port 1"));
    ASSERT_TRUE(pty.Send(p.mid(17)));
    ASSERT_TRUE(WaitFor([&] { return f->Draws() == 1; }));
    EXPECT_DOUBLE_EQ(f->Samples[0][0], 2.0);
}

// One link runs at a time. With the TCP link running for the panels,
// "USB-COM" chosen waits, as panel 3 says, until the TCP link's last holder
// lets go: a command that takes data meanwhile joins the running link, and a
// recording holds one unit's packets. (F8 opened the serial port beside the
// socket: the log held two units' packets interleaved, "Missed=42302pc".)
TEST_F(LinkTest, TheOtherLinkChosenWhileOneRunsFollowsItAndNeverFeedsBesideIt)
{
    TcpUnit unit;
    main->opConnection_Click(1);
    Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), unit.Port());
    pty.BeComPort1();
    main->mnuSampleTwoPanels_Click();
    ASSERT_TRUE(unit.WaitForClient());
    const QString tcp = QStringLiteral("TCP 127.0.0.1:%1").arg(unit.Port());
    EXPECT_EQ(main->PanelText(3), tcp);

    main->opConnection[0]->click();
    EXPECT_TRUE(main->opConnection[0]->isChecked());
    EXPECT_EQ(main->PanelText(3), tcp + QStringLiteral(" (USB-COM when this link closes)"));
    main->mnuCalibrCheck_Click();
    EXPECT_FALSE(main->MSComm1->isOpen());
    EXPECT_EQ(main->tcpServer->state(), QAbstractSocket::ConnectedState);
    main->cmdToolBar[6]->click(); // Log Data
    ASSERT_TRUE(gLogOn);
    const QString log = mBinIO::RecordingPath();
    QByteArray viaTcp, viaSerial;
    for (int i = 0; i < 6; ++i) {
        viaTcp += Packet(1000 + 40 * i);
        viaSerial += Packet(500000 + 40 * i);
    }
    ASSERT_TRUE(pty.Send(viaSerial));
    // The last TCP packet waits in the link for more bytes; the recording's end takes it.
    ASSERT_TRUE(unit.Send(viaTcp));
    const qsizetype waiting = Packet(1200).size();
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(log).size() == viaTcp.size() - waiting; }));
    UnitLink::RunEventsFor(50);
    main->cmdToolBar[6]->click(); // Stop Log
    EXPECT_EQ(TestEnv::ReadFile(log), viaTcp);
    EXPECT_EQ(gMissed, 0);
    EXPECT_TRUE(pty.Received().isEmpty()); // no run command went to the serial port

    // Its last holders gone, the TCP link closes; the next command opens the serial link chosen.
    main->CloseDForms();
    QApplication::processEvents();
    EXPECT_EQ(DataLink::Running(), DataLink::Kind::None);
    main->mnuCalibrCheck_Click();
    EXPECT_TRUE(main->MSComm1->isOpen());
    EXPECT_EQ(main->tcpServer->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(main->PanelText(3), QStringLiteral("COM port 1"));
    QByteArray run;
    EXPECT_TRUE(WaitFor([&] {
        run += pty.Received();
        return run.size() >= 5;
    }));
    EXPECT_EQ(run, QByteArray("#RUN\r"));
}

// With no link running (the one chosen did not open), the windows that hold
// it wait: choosing the other link opens that for them.
TEST_F(LinkTest, ChoosingTheOtherLinkWhileWindowsWaitOpensItForThem)
{
    qputenv("KESTANE_SERIAL_PORTS", "/nonexistent/tty0");
    main->mnuSampleCoach_Click();
    EXPECT_EQ(main->PanelText(3), QStringLiteral("No COM ports found"));
    TcpUnit unit;
    Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), unit.Port());
    main->opConnection[1]->click();
    ASSERT_TRUE(unit.WaitForClient());
    EXPECT_EQ(main->PanelText(3), QStringLiteral("TCP 127.0.0.1:%1").arg(unit.Port()));
}

// A replay sets the link aside from its start to its end, paused or running:
// Space in the profile, which lets go of the link and takes it again, opens
// nothing meanwhile. (The second Space opened the serial port during a paused
// replay, and the unit's packets reached the replay's windows.) The end of the
// replay gives the link back to the windows that hold it, and only packets
// sent from then on reach them.
TEST_F(LinkTest, SpaceInTheProfileDuringAPausedReplayPassesNoUnitPacket)
{
    pty.BeComPort1();
    main->mnuCalibrCheck_Click(); // the indicators take the unit's data
    ASSERT_TRUE(main->MSComm1->isOpen());
    mBinIO::gLogFileName = TestEnv::ScratchFolder() + QStringLiteral("/old.zqr");
    TestEnv::WriteFile(mBinIO::gLogFileName, Packet(600000) + Packet(600040) + Packet(600080));
    main->mnuCalibrReadLog_Click();
    main->Timer1->stop(); // ticks by hand
    EXPECT_FALSE(main->MSComm1->isOpen());
    main->Timer1_Timer();
    main->cmdToolBar[5]->click(); // pauses the replay
    ASSERT_FALSE(gReplayOn);
    ASSERT_TRUE(mBinIO::ReplayFileOpen());

    CountingForm* f = AddForm();
    QMdiSubWindow* replayProfile = nullptr;
    for (QMdiSubWindow* sub : main->mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* c = qobject_cast<fCheckChans*>(sub->widget()); c && c->OwnReplay != 0)
            replayProfile = sub;
    ASSERT_NE(replayProfile, nullptr);
    for (int i = 0; i < 2; ++i) {
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(replayProfile->widget(), &space);
    }
    EXPECT_FALSE(main->MSComm1->isOpen());
    ASSERT_TRUE(pty.Send(Packet(1000) + Packet(1040)));
    UnitLink::RunEventsFor(100);
    EXPECT_EQ(f->Draws(), 0);

    // The replay's window closes: the replay ends, and the link goes back to its holders.
    replayProfile->close();
    QApplication::processEvents();
    EXPECT_FALSE(mBinIO::ReplayFileOpen());
    ASSERT_TRUE(WaitFor([&] { return main->MSComm1->isOpen(); }));
    ASSERT_TRUE(pty.Send(Packet(1080)));
    ASSERT_TRUE(WaitFor([&] { return f->Draws() == 1; }));
    EXPECT_DOUBLE_EQ(f->Samples[0][0], 1.08);
}

// ---------------------------------------------------------------------------
// Status texts and dispatch

TEST(StatusText, LiveAndReplayTexts)
{
    mComFast::gSampleTime = 12.345;
    mComFast::gMeasFreq = 24.9996;
    gMissed = 17;
    // Processing's figures are never the status's; the panels' are while their source plays.
    gStrokeCount = 38;
    gStrokeRate = 24.5;
    mComFast::gSourceStrokes = {mComFast::gSource, 7, 31.25};
    EXPECT_EQ(mComFast::LiveStatusText(), QStringLiteral("SampleTime=012.35s, Frequency=025.000Hz, Missed=17pc, "));
    EXPECT_EQ(mComFast::ReplayStatusText(),
              QStringLiteral("SampleTime=012.35s, Frequency=025.000Hz, Strokes=007, Rate=031.3"));
    mComFast::gSampleTime = 0;
    mComFast::gMeasFreq = 0;
    gMissed = 0;
    mComFast::gSourceStrokes.Source = mComFast::gSource - 1;
    EXPECT_EQ(mComFast::LiveStatusText(), QStringLiteral("SampleTime=000.00s, Frequency=000.000Hz, Missed=0pc, "));
    EXPECT_EQ(mComFast::ReplayStatusText(),
              QStringLiteral("SampleTime=000.00s, Frequency=000.000Hz, Strokes=000, Rate=000.0"));
}

TEST_F(LinkTest, AFailingWindowDoesNotStopTheOthers)
{
    CountingForm* failing = AddForm();
    failing->Throws = true;
    CountingForm* other = AddForm();
    auto* untagged = new CountingForm;
    untagged->Tag = QStringLiteral("d");
    main->AddChild(untagged);
    mComFast::gSampleTime = 1;
    main->DispatchSample(false);
    EXPECT_EQ(failing->Draws(), 1);
    EXPECT_EQ(other->Draws(), 1);
    EXPECT_EQ(untagged->Draws(), 0);
    EXPECT_EQ(main->PanelText(2), QStringLiteral("SampleTime=001.00s, Frequency=000.000Hz, Missed=0pc, "));
}

TEST_F(LinkTest, DispatchWalksTheWindowsOpenWhenItStarted)
{
    CountingForm* first = AddForm();
    CountingForm* second = AddForm();
    CountingForm* opened = nullptr;
    QPointer<CountingForm> secondAlive(second);
    // The first window closes the second and opens a new one while it draws.
    first->OnDraw = [&] {
        if (!opened) {
            second->parentWidget()->close();
            opened = new CountingForm;
            main->AddChild(opened);
        }
    };
    main->DispatchSample(true);
    EXPECT_EQ(first->Draws(), 1);
    if (secondAlive) {
        EXPECT_EQ(second->Draws(), 0);
    }
    EXPECT_EQ(opened->Draws(), 0);
    EXPECT_TRUE(main->PanelText(2).contains(QStringLiteral("Strokes=000")));
    main->DispatchSample(true);
    EXPECT_EQ(opened->Draws(), 1);
}

} // namespace
