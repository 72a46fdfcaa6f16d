// The example's rowing from a unit sampling 25 and 100 times a second, into
// the live panels a user opens on the unit: the rower's and coach's panels
// over the serial link, the catch-training panel over TCP and the ergometer
// panel on its own port find the same strokes at the same rates at either
// rate. A unit counting the oar angle in tenths of a degree stands still at
// every turn for three samples or more at 100 Hz; the example's own count
// (0.02 degree) for one or two.
#include "live/LivePanelFixture.h"

#include "acquisition/mComFast.h"
#include "app/frmMain.h"
#include "live/fData01Catch.h"
#include "live/fData01Coach.h"
#include "live/fData01RP3.h"
#include "live/fData01real.h"
#include "live/mTargets.h"
#include "platform/NumText.h"
#include "platform/Settings.h"
#include "support/UnitLink.h"

#include <QLabel>
#include <QSerialPort>

#include <gtest/gtest.h>

#include <memory>

using ExampleRecording::Unit;
using UnitLink::WaitFor;

namespace {

const Unit kUnits[] = {{25, 0.02}, {100, 0.02}, {25, 0.1}, {100, 0.1}};

// The rowing's first ten strokes, at about 20 a minute, start (catch) at these
// unit times from the log's first sample, and each ends with the next; the
// handle's finish comes 1.05 s after the catch.
const double kStarts[] = {0, 3.00, 6.04, 9.00, 12.00, 15.08, 18.04, 21.08, 24.08, 27.12, 30.08};
constexpr double kDrive = 1.05;

double Number(const QLabel* l) { return NumText::Val(l->text()); }

class SampleRateTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        main.reset();
        qunsetenv("KESTANE_SERIAL_PORTS");
    }

    // The example session as the unit records it, the unit's rate kept in the
    // settings store (SetUp > Quorvel, or by hand for a TCP link), and a main window.
    void Start(const Unit& unit)
    {
        main.reset();
        TestEnv::ResetGlobals();
        LivePanel::UseExampleSession(unit);
        Settings::SaveDouble(QStringLiteral("Options"), QStringLiteral("gDataFreq"), unit.Hz);
        gSeatChan = 6;
        gTrunkChan = 7;
        main = std::make_unique<frmMain>();
        main->resize(1280, 800);
        main->show();
    }

    // The packets of the rowing's first `seconds` (from the log's first sample).
    static QByteArray Rowing(Unit unit, double seconds)
    {
        return ExampleRecording::RawLogOfPackets(int(NumText::RoundHalfEven(seconds * unit.Hz)) + 1, unit);
    }

    static int Packets(const QByteArray& log)
    {
        PacketFramer framer;
        framer.Feed(log);
        Packet p;
        int n = 0;
        while (framer.Next(p))
            ++n;
        return n;
    }

    // Writes the packets to a pseudo-terminal in pieces, as a serial unit would, until all are taken.
    static void SendSerial(UnitLink::PtyUnit& pty, const QByteArray& log)
    {
        const int32_t target = mComFast::gPacketCount + Packets(log);
        for (qsizetype at = 0; at < log.size(); at += 400) {
            ASSERT_TRUE(pty.Send(log.mid(at, 400)));
            UnitLink::RunEventsFor(1);
        }
        ASSERT_TRUE(WaitFor([&] { return mComFast::gPacketCount == target; })) << mComFast::gPacketCount;
    }

    template <typename T>
    T* Panel() const
    {
        return LivePanel::Child<T>(*main);
    }

    std::unique_ptr<frmMain> main;
};

} // namespace

// Sample > All Panels over the serial link, 28.9 s of rowing at 20 strokes a
// minute: the rower's and coach's panels find the nine catches after the log's
// first sample (the key mode's minimum of the oar angle), the first of them
// starting their count of eight, each rate that of its stroke; the coach's
// average is the mean of those rates.
TEST_F(SampleRateTest, RowersAndCoachsPanelsOverTheSerialLink)
{
    for (const Unit& unit : kUnits) {
        SCOPED_TRACE(testing::Message() << unit.Hz << " Hz, " << unit.AngleStep << " degree a count");
        Start(unit);
        UnitLink::PtyUnit pty;
        ASSERT_TRUE(pty.IsOpen());
        qputenv("KESTANE_SERIAL_PORTS", pty.SlavePath().toLocal8Bit());
        main->mnuSampleTwoPanels->trigger();
        ASSERT_TRUE(main->MSComm1->isOpen());
        fData01real* rower = Panel<fData01real>();
        fData01Coach* coach = Panel<fData01Coach>();
        ASSERT_TRUE(rower && coach);
        SendSerial(pty, Rowing(unit, 28.9));

        EXPECT_EQ(rower->lbData[3]->text(), QStringLiteral("008"));
        EXPECT_NEAR(Number(rower->lbData[2]), 60 / (kStarts[9] - kStarts[8]), 0.15);
        EXPECT_EQ(coach->lbData[1]->text(), QStringLiteral("8"));
        EXPECT_NEAR(Number(coach->lbData[2]), 60 / (kStarts[9] - kStarts[8]), 0.15);
        double mean = 0;
        for (int k = 2; k <= 9; ++k)
            mean += 60 / (kStarts[k] - kStarts[k - 1]) / 8;
        EXPECT_NEAR(Number(coach->lbData[3]), mean, 0.06);
        main.reset();
    }
}

// Sample > Catch Training over TCP, 24 s of rowing: the handle's catches at
// 3.00 to 21.08 s are the stroke events of the example's key mode (the first,
// at the log's first sample, has no fall before it), the first arming the
// count; the seat turns 20 ms before the handle.
TEST_F(SampleRateTest, CatchTrainingPanelOverTcp)
{
    for (const Unit& unit : kUnits) {
        SCOPED_TRACE(testing::Message() << unit.Hz << " Hz, " << unit.AngleStep << " degree a count");
        Start(unit);
        UnitLink::TcpUnit tcp;
        ASSERT_TRUE(tcp.IsListening());
        main->opConnection_Click(1);
        Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
        Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), tcp.Port());
        main->mnuSampleCatch->trigger();
        fData01Catch* panel = Panel<fData01Catch>();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(tcp.WaitForClient());
        // One packet at a time. Each carries a GPS position, longer than the
        // link's packet length, so it is taken as it arrives.
        PacketFramer framer;
        framer.Feed(Rowing(unit, 24));
        Packet p;
        while (framer.Next(p)) {
            ASSERT_FALSE(UnitLink::WaitsForMore(p.Framed));
            const int32_t before = mComFast::gPacketCount;
            ASSERT_TRUE(tcp.Send(p.Framed));
            ASSERT_TRUE(WaitFor([&] { return mComFast::gPacketCount == before + 1; }));
        }

        EXPECT_EQ(panel->lbStrokeN->text(), QStringLiteral("006"));
        // The rate runs from finish to finish.
        EXPECT_NEAR(Number(panel->lbRate[0]), 60 / (kStarts[6] - kStarts[5]), 0.15);
        EXPECT_NEAR(Number(panel->lbCatch[0]), -20, 10);
        EXPECT_NEAR(Number(panel->lbStrokeLength), 1.46, 0.011);
        EXPECT_NEAR(Number(panel->lbSeatTravel), 0.6, 0.011);
        main.reset();
    }
}

// The ergometer panel on its own serial port, 28.9 s of rowing: a stroke at
// each of the ten finishes, the first starting the count with no rate (no
// period from the unit's time 0), nor a drive time (the drive's catch came
// with the log's first sample, which has nothing before it).
TEST_F(SampleRateTest, ErgometerPanelOnItsOwnPort)
{
    for (const Unit& unit : kUnits) {
        SCOPED_TRACE(testing::Message() << unit.Hz << " Hz, " << unit.AngleStep << " degree a count");
        Start(unit);
        gH1Chan = 3;
        mGlobData::ChannelCoefs(gH1Chan, gH1Coef0, gH1Coef1);
        UnitLink::PtyUnit pty;
        ASSERT_TRUE(pty.IsOpen());
        qputenv("KESTANE_SERIAL_PORTS", pty.SlavePath().toLocal8Bit());
        mComFast::gSourceStrokes = {};
        auto* panel = new fData01RP3(0);
        main->AddChild(panel);
        ASSERT_TRUE(panel->MSComm1->isOpen());
        // An ergometer's unit sends no position: its packets are the link's length.
        Unit erg = unit;
        erg.Format = 26;
        const QByteArray log = Rowing(erg, 28.9);
        const QByteArray first = Rowing(erg, kDrive + 0.2);
        ASSERT_TRUE(log.startsWith(first));
        SendSerial(pty, first);
        EXPECT_EQ(panel->lbData[3]->text(), QStringLiteral("000"));
        EXPECT_TRUE(panel->lbData[2]->text().isEmpty());
        EXPECT_TRUE(panel->lbData[4]->text().isEmpty());
        SendSerial(pty, log.mid(first.size()));

        EXPECT_EQ(panel->lbData[3]->text(), QStringLiteral("009"));
        EXPECT_NEAR(Number(panel->lbData[2]), 60 / (kStarts[9] - kStarts[8]), 0.15);
        EXPECT_NEAR(gDriveT, kDrive, 0.03);
        main.reset();
    }
}
