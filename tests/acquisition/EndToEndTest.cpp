// The telemetry link end to end: the simulated unit sends packets of a master
// with two slaves over a pseudo-terminal or a loopback TCP connection; the
// main window's receive handlers decode them, record the raw log and hand
// every sample to a data window; replaying the recorded log gives the same
// samples again.
#include "acquisition/DataLink.h"
#include "acquisition/mBinIO.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "app/frmMain.h"
#include "core/mGlobData.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "support/TestEnv.h"
#include "support/UnitLink.h"
#include "support/UnitSimulator.h"

#include <QApplication>
#include <QMdiArea>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using UnitLink::CountingForm;
using UnitLink::WaitFor;
using UnitSimulator::MasterSample;
using UnitSimulator::SlaveRecord;

namespace {

using Row = std::array<double, mComFast::kRawRowLast + 1>;

constexpr int kPackets = 30;

// Packets 40 ms apart from two slaves of 8 channels with heart rate; the
// second slave drops out now and then, and the GPS format changes.
MasterSample Sample(int i)
{
    MasterSample s;
    s.TimeMs = 500000 + 40 * i;
    s.FormatCode = (i % 5 == 0) ? 38 : 26;
    for (int ch = 1; ch <= 16; ++ch)
        s.Chans[size_t(ch)] = int32_t((i * 131 + ch * 577) % 16384);
    s.Chans[13] = s.Chans[14] = 0; // GPS positions are 28-bit; keep them small and simple
    for (int k = 0; k < 2; ++k) {
        SlaveRecord r;
        r.Channels = 8;
        r.Extra = true;
        for (int c = 0; c < 8; ++c)
            r.Values.push_back(int32_t((i * 17 + k * 1000 + c * 53) % 16384));
        r.Extra1 = 60 + i;
        r.Extra2 = 1;
        if (k == 1 && i % 7 == 3)
            r = UnitSimulator::Absent();
        s.Slaves.push_back(r);
    }
    return s;
}

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<frmMain>();
        UnitLink::MakeSession(TestEnv::ScratchFolder(), QStringLiteral("Crew8"), 61, 2, 10, 0);
        form = new CountingForm;
        form->OnDraw = [this] { rows->push_back(mComFast::gRawRow); };
        main->AddChild(form);
        for (int i = 0; i < kPackets; ++i) {
            samples.push_back(Sample(i));
            packets.push_back(UnitSimulator::MasterPacket(samples.back()));
            stream += packets.back();
        }
    }
    void TearDown() override { main.reset(); }

    // Every element a packet carries holds its value in the sample drawn for it.
    void ExpectSamplesMatch(const std::vector<Row>& got)
    {
        ASSERT_EQ(got.size(), size_t(kPackets));
        for (int i = 0; i < kPackets; ++i) {
            EXPECT_DOUBLE_EQ(got[size_t(i)][0], double(samples[size_t(i)].TimeMs) / 1000) << i;
            for (const auto& [element, value] : UnitSimulator::CarriedElements(samples[size_t(i)]))
                EXPECT_EQ(got[size_t(i)][size_t(element)], value) << "packet " << i << " element " << element;
        }
    }

    // The main window's link set to TCP and connected to the unit.
    void ConnectTcp(UnitLink::TcpUnit& unit)
    {
        ASSERT_TRUE(unit.IsListening());
        main->opConnection_Click(1);
        Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
        Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), unit.Port());
        ASSERT_TRUE(mComFast::OpenDataPort(*main->MSComm1));
        ASSERT_TRUE(unit.WaitForClient());
    }

    // Replays the recorded log through the timer until the data windows close.
    std::vector<Row> Replay()
    {
        std::vector<Row> replayed;
        main->Timer1->setInterval(1);
        // A unit's packet the link still held is taken as the replay sets the
        // link aside: it is live, not replayed.
        mBinIO::OpenLogForReplay(mBinIO::gLogFileName);
        rows = &replayed;
        EXPECT_TRUE(gReplayOn);
        EXPECT_TRUE(WaitFor([&] {
            QApplication::processEvents();
            return main->mdiArea->subWindowList().isEmpty();
        }));
        EXPECT_FALSE(gReplayOn);
        rows = &live;
        return replayed;
    }

    // Stands for a window that takes live data and stays open through the
    // test, holding the link: the data windows made here hold none, and the
    // end of a replay closes them.
    QObject liveWindow;
    std::unique_ptr<frmMain> main;
    CountingForm* form = nullptr;
    std::vector<MasterSample> samples;
    std::vector<QByteArray> packets;
    QByteArray stream;
    std::vector<Row> live;
    std::vector<Row>* rows = &live;
};

TEST_F(EndToEndTest, SerialLinkRecordsAndReplaysTheSameSamples)
{
    UnitLink::PtyUnit pty;
    ASSERT_TRUE(pty.IsOpen());
    qputenv("KESTANE_SERIAL_PORTS", pty.SlavePath().toLocal8Bit());
    ASSERT_TRUE(mComFast::OpenDataPort(*main->MSComm1));
    EXPECT_EQ(mComFast::gPacketLen, 87);
    EXPECT_EQ(gSess.Main.ChanCount, 36);
    ASSERT_TRUE(mBinIO::StartLog());
    EXPECT_TRUE(mBinIO::gLogFileName.endsWith(QStringLiteral("/Crew8_000.zqr")));

    // Noise first, then the stream in pieces that cut packets anywhere.
    ASSERT_TRUE(pty.Send(QByteArray("\x05\x06\x07", 3)));
    for (qsizetype at = 0; at < stream.size(); at += 50) {
        ASSERT_TRUE(pty.Send(stream.mid(at, 50)));
        UnitLink::RunEventsFor(2);
    }
    ASSERT_TRUE(WaitFor([&] { return int(live.size()) == kPackets; })) << live.size();
    ExpectSamplesMatch(live);
    EXPECT_EQ(mComFast::gPacketCount, kPackets);
    EXPECT_EQ(gMissed, 0);
    EXPECT_EQ(main->PanelText(2), QStringLiteral("SampleTime=501.16s, Frequency=025.000Hz, Missed=0pc, "));

    mBinIO::CloseLogFiles();
    EXPECT_EQ(TestEnv::ReadFile(mBinIO::gLogFileName), stream);

    const std::vector<Row> replayed = Replay();
    EXPECT_EQ(replayed, live);
    EXPECT_EQ(main->PanelText(2), QStringLiteral("SampleTime=501.16s, Frequency=025.000Hz, Strokes=000, Rate=000.0"));
}

TEST_F(EndToEndTest, TcpLinkRecordsAndReplaysTheSameSamples)
{
    UnitLink::TcpUnit unit;
    ASSERT_NO_FATAL_FAILURE(ConnectTcp(unit));
    mComFast::HoldDataPort(&liveWindow);
    EXPECT_EQ(mComFast::gPacketLen, 87);
    ASSERT_TRUE(mBinIO::StartLog());

    // One packet at a time. Each takes the one before it in, if that waited;
    // one with a GPS position is taken as it arrives, a shorter one waits.
    for (int i = 0; i < kPackets; ++i) {
        const QByteArray& p = packets[size_t(i)];
        ASSERT_TRUE(unit.Send(p));
        ASSERT_TRUE(WaitFor([&] { return int(live.size()) == i + (UnitLink::WaitsForMore(p) ? 0 : 1); })) << i;
    }
    // The last waits in the link: the recording's end takes it, before the log closes.
    ASSERT_TRUE(UnitLink::WaitsForMore(packets.back()));
    mBinIO::CloseLogFiles();
    ExpectSamplesMatch(live);
    EXPECT_EQ(main->PanelText(2), QStringLiteral("SampleTime=501.16s, Frequency=025.000Hz, Missed=0pc, "));
    EXPECT_EQ(TestEnv::ReadFile(mBinIO::gLogFileName), stream);
    // Replay leaves the TCP link connected for the window that holds it.
    const std::vector<Row> replayed = Replay();
    EXPECT_EQ(replayed, live);
    EXPECT_EQ(main->tcpServer->state(), QAbstractSocket::ConnectedState);
}

// While a log is replayed the unit's TCP packets are set aside, as live serial
// data stop with the port: mixed in, they garbled the replayed samples (and a
// recording made beside the replay). The link stays up and, once the replay
// ends, its packets are taken again.
TEST_F(EndToEndTest, TcpPacketsArrivingWhileALogIsReplayedAreSetAside)
{
    UnitLink::TcpUnit unit;
    ASSERT_NO_FATAL_FAILURE(ConnectTcp(unit));
    mComFast::HoldDataPort(&liveWindow);
    // Counts the arrivals once the main window has handled them.
    int arrivals = 0;
    QObject::connect(main->tcpServer, &QTcpSocket::readyRead, [&] { ++arrivals; });
    const auto liveAt = [](int i) {
        MasterSample s = Sample(i);
        s.TimeMs = 900000 + 40 * i;
        return UnitSimulator::MasterPacket(s);
    };

    const QString log = TestEnv::ScratchFolder() + QStringLiteral("/replayed.zqr");
    TestEnv::WriteFile(log, stream);
    mBinIO::OpenLogForReplay(log);
    main->Timer1->stop(); // ticks by hand, the unit sending between them
    for (int i = 0; i < kPackets; ++i) {
        const int before = arrivals;
        ASSERT_TRUE(unit.Send(liveAt(i)));
        ASSERT_TRUE(WaitFor([&] { return arrivals > before; })) << i;
        main->Timer1_Timer();
    }
    // Past the end: one tick finds it, the next ends the replay.
    main->Timer1_Timer();
    main->Timer1_Timer();
    EXPECT_FALSE(mBinIO::ReplayFileOpen());
    ExpectSamplesMatch(live);

    // The end of the replay closed the data windows: a new one takes the live samples.
    EXPECT_EQ(main->tcpServer->state(), QAbstractSocket::ConnectedState);
    auto* again = new CountingForm;
    again->OnDraw = [this] { live.push_back(mComFast::gRawRow); };
    main->AddChild(again);
    // A packet with a GPS position: taken as it arrives.
    ASSERT_FALSE(UnitLink::WaitsForMore(liveAt(kPackets)));
    ASSERT_TRUE(unit.Send(liveAt(kPackets)));
    ASSERT_TRUE(WaitFor([&] { return live.size() > size_t(kPackets); }));
    EXPECT_EQ(live.size(), size_t(kPackets) + 1);
    EXPECT_DOUBLE_EQ(live.back()[0], 900 + 0.04 * kPackets);

    // A paused replay holds them back too, whatever opens the link meanwhile,
    // until it ends.
    mBinIO::OpenLogForReplay(log);
    main->Timer1->stop();
    gReplayOn = false;
    const size_t seen = live.size();
    for (const int i : {kPackets + 1, kPackets + 2}) {
        if (i == kPackets + 2) {
            EXPECT_TRUE(mComFast::OpenDataPort(*main->MSComm1));
            mComFast::HoldDataPort(again);
        }
        const int before = arrivals;
        ASSERT_TRUE(unit.Send(liveAt(i)));
        ASSERT_TRUE(WaitFor([&] { return arrivals > before; }));
        EXPECT_EQ(live.size(), seen);
    }
    mBinIO::CloseLogFiles();
    // A packet of the link's length waits for more bytes: the unit's next takes it in, and waits.
    ASSERT_TRUE(UnitLink::WaitsForMore(liveAt(kPackets + 3)) && UnitLink::WaitsForMore(liveAt(kPackets + 4)));
    ASSERT_TRUE(unit.Send(liveAt(kPackets + 3) + liveAt(kPackets + 4)));
    ASSERT_TRUE(WaitFor([&] { return live.size() > seen; }));
    EXPECT_EQ(live.size(), seen + 1);
    EXPECT_DOUBLE_EQ(live.back()[0], 900 + 0.04 * (kPackets + 3));
}

// While a replay runs, the unit's packets are set aside on either link,
// whatever command opens the link beside it (a Sample command opening a
// coach's panel, which reopened the serial port the replay closed): taken,
// they mixed the unit's clock into the replayed samples. The end of the
// replay gives the link back to the windows that hold it, and only packets
// sent from then on reach them.
TEST_F(EndToEndTest, LivePacketsAreSetAsideWhileAReplayRunsWhateverOpensTheLink)
{
    const QString log = TestEnv::ScratchFolder() + QStringLiteral("/replayed.zqr");
    TestEnv::WriteFile(log, stream);
    const auto liveAt = [](int i) {
        MasterSample s = Sample(i);
        s.TimeMs = 900000 + 40 * i;
        return UnitSimulator::MasterPacket(s);
    };
    for (const bool tcp : {false, true}) {
        SCOPED_TRACE(tcp ? "TCP" : "serial");
        UnitLink::PtyUnit pty;
        UnitLink::TcpUnit unit;
        main->opConnection_Click(tcp ? 1 : 0);
        qputenv("KESTANE_SERIAL_PORTS", pty.SlavePath().toLocal8Bit());
        Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
        Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), unit.Port());
        // Counts the arrivals once the main window has handled them.
        int arrivals = 0;
        QObject context;
        QObject::connect(main->tcpServer, &QTcpSocket::readyRead, &context, [&] { ++arrivals; });
        QObject::connect(main->MSComm1, &QSerialPort::readyRead, &context, [&] { ++arrivals; });
        // The serial port is closed while the replay runs: what the unit sends
        // then waits in the terminal, to be dropped at the next opening.
        const auto send = [&](const QByteArray& packet) {
            const int before = arrivals;
            ASSERT_TRUE(tcp ? unit.Send(packet) : pty.Send(packet));
            if (tcp || main->MSComm1->isOpen()) {
                ASSERT_TRUE(WaitFor([&] { return arrivals > before; }));
            }
        };

        mComFast::HoldDataPort(&liveWindow);
        if (tcp) {
            ASSERT_TRUE(unit.WaitForClient());
        }
        mBinIO::OpenLogForReplay(log);
        main->Timer1->stop(); // ticks by hand, the unit sending between them
        EXPECT_EQ(mComFast::OpenDataPort(*main->MSComm1), tcp);
        EXPECT_FALSE(main->MSComm1->isOpen());
        live.clear();
        for (int i = 0; i < 3; ++i) {
            ASSERT_NO_FATAL_FAILURE(send(liveAt(i)));
            main->Timer1_Timer();
        }
        ASSERT_EQ(live.size(), size_t(3));
        for (const Row& r : live)
            EXPECT_LT(r[0], 900) << "a unit's sample among the replayed ones";

        // The replay ended: the link goes back to the window that holds it.
        // Over TCP the last packet, of the link's length, waits in the link
        // for more bytes: the link's closing, as its last holder lets go, takes it.
        mBinIO::CloseLogFiles();
        ASSERT_TRUE(WaitFor([&] { return DataLink::Takes(tcp ? DataLink::Kind::Tcp : DataLink::Kind::Serial); }));
        ASSERT_NO_FATAL_FAILURE(send(liveAt(3)));
        ASSERT_NO_FATAL_FAILURE(send(liveAt(4)));
        ASSERT_TRUE(!tcp || UnitLink::WaitsForMore(liveAt(4)));
        ASSERT_TRUE(WaitFor([&] { return live.size() == (tcp ? 4u : 5u); }));
        mComFast::ReleaseDataPort(&liveWindow);
        EXPECT_EQ(DataLink::Running(), DataLink::Kind::None);
        ASSERT_EQ(live.size(), 5u);
        EXPECT_DOUBLE_EQ(live[3][0], 900.12);
        EXPECT_DOUBLE_EQ(live[4][0], 900.16);
    }
}

// Live packets the unit sends over TCP, 40 ms apart on its clock from 900 s
// (the example packets' from 500 s). Each waits until the given window has
// drawn the one sent before it: a packet with a GPS position is taken as it
// arrives, a shorter one once the next arrives (or as the link is set aside).
class LiveUnit {
public:
    LiveUnit(UnitLink::TcpUnit& unit, const std::vector<Row>& drawn) : mUnit(unit), mDrawn(drawn) {}
    void SendAt(int64_t ms)
    {
        MasterSample s = Sample(int(ms / 40));
        s.TimeMs = 900000 + ms;
        ASSERT_TRUE(mUnit.Send(UnitSimulator::MasterPacket(s)));
        if (mLastMs >= 0) {
            const double last = double(900000 + mLastMs) / 1000;
            ASSERT_TRUE(WaitFor([&] {
                return std::any_of(mDrawn.begin(), mDrawn.end(),
                                   [&](const Row& r) { return std::abs(r[0] - last) < 1e-6; });
            })) << mLastMs;
        }
        mLastMs = ms;
    }

private:
    UnitLink::TcpUnit& mUnit;
    const std::vector<Row>& mDrawn;
    int64_t mLastMs = -1;
};

// The missed count measures the unit's gaps alone, from the program's start:
// live packets after a replay add nothing for the gap between the log's clock
// and the unit's (it added 9,975 packets with nothing lost), and the count
// goes on from what it was (it started again at 0).
TEST_F(EndToEndTest, TheMissedCountGoesOnAcrossAReplay)
{
    UnitLink::TcpUnit unit;
    ASSERT_NO_FATAL_FAILURE(ConnectTcp(unit));
    mComFast::HoldDataPort(&liveWindow);
    gDataFreq = 25;
    LiveUnit live(unit, this->live);
    // One packet lost: 2 missed (the one at 160 ms waits in the link; the
    // replay's start takes it).
    for (int64_t ms : {0, 40, 120, 160})
        ASSERT_NO_FATAL_FAILURE(live.SendAt(ms));
    EXPECT_EQ(gMissed, 2);

    mBinIO::gLogFileName = TestEnv::ScratchFolder() + QStringLiteral("/replayed.zqr");
    TestEnv::WriteFile(mBinIO::gLogFileName, stream);
    EXPECT_EQ(Replay().size(), size_t(kPackets));
    form = new CountingForm;
    form->OnDraw = [this] { this->live.push_back(mComFast::gRawRow); };
    main->AddChild(form);
    for (int64_t ms : {200, 240, 280})
        ASSERT_NO_FATAL_FAILURE(live.SendAt(ms));
    EXPECT_EQ(gMissed, 2);
    EXPECT_EQ(main->PanelText(2), QStringLiteral("SampleTime=900.24s, Frequency=025.000Hz, Missed=2pc, "));
    for (int64_t ms : {360, 400})
        ASSERT_NO_FATAL_FAILURE(live.SendAt(ms));
    EXPECT_EQ(gMissed, 4);
}

// A raw log read in View > Raw while the unit is live leaves the link's last
// sample, clock and counts alone. The read added the gaps of the log to the
// missed count, and the next live packet the gap back to the unit's clock
// ("Missed=0pc" to "Missed=58666pc", and it stayed); a live packet without
// GPS position showed the log's.
TEST_F(EndToEndTest, ARawLogReadWhileTheUnitIsLiveLeavesTheLinkAlone)
{
    UnitLink::TcpUnit unit;
    ASSERT_NO_FATAL_FAILURE(ConnectTcp(unit));
    gDataFreq = 25;
    LiveUnit live(unit, this->live);
    // One lost: 2 missed. The last taken (200 ms) carries a GPS position
    // (format 38); the next waits in the link through the read.
    for (int64_t ms : {40, 80, 160, 200, 240})
        ASSERT_NO_FATAL_FAILURE(live.SendAt(ms));
    ASSERT_EQ(gMissed, 2);
    ASSERT_DOUBLE_EQ(mComFast::gRawRow[0], 900.2);

    // A log with gaps of its own, its clock from 500 s.
    QByteArray gappy;
    for (int i = 0; i < kPackets; ++i)
        if (i % 10 != 5)
            gappy += packets[size_t(i)];
    const QString other = TestEnv::ScratchFolder() + QStringLiteral("/other.zqr");
    TestEnv::WriteFile(other, gappy);
    const Row row = mComFast::gRawRow;
    const int32_t count = mComFast::gPacketCount;
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, other));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK)); // the session has no channel for the view to show
    main->mnuViewRaw_Click();
    ASSERT_EQ(main->mdiArea->subWindowList().size(), 2); // the counting window and the data view
    EXPECT_EQ(mComFast::gRawRow, row);
    EXPECT_EQ(mComFast::gPacketCount, count);
    EXPECT_EQ(gMissed, 2);

    ASSERT_NO_FATAL_FAILURE(live.SendAt(280));
    EXPECT_EQ(gMissed, 2);
    EXPECT_EQ(mComFast::gPacketCount, count + 1);
    EXPECT_EQ(main->PanelText(2), QStringLiteral("SampleTime=900.24s, Frequency=025.000Hz, Missed=2pc, "));
    // Its packet carries no GPS position: the unit's last one stands, not the log's.
    for (int e = 13; e <= 16; ++e)
        EXPECT_EQ(this->live.back()[size_t(e)], row[size_t(e)]) << e;
}

} // namespace
