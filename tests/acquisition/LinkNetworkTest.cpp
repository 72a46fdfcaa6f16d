// The TCP link over a network where the system's own TCP runs between the
// program and the unit: a Wi-Fi drop-out, a unit restarted while out of
// reach, a path gone for longer than the link waits. A recording runs through
// each, started with Log Data; the unit sends its own packets.
#include "acquisition/DataLink.h"
#include "acquisition/mBinIO.h"
#include "app/frmMain.h"
#include "core/mGlobData.h"
#include "platform/Settings.h"
#include "support/RemoteUnit.h"
#include "support/TestEnv.h"
#include "support/UnitLink.h"
#include "support/UnitSimulator.h"

#include <QPushButton>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

using UnitLink::RemoteUnit;
using UnitLink::WaitFor;

namespace {

QByteArray Stream(int64_t fromMs, int count, int hz)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        UnitSimulator::MasterSample s;
        s.TimeMs = fromMs + int64_t(i) * 1000 / hz;
        for (int ch = 1; ch <= 12; ++ch)
            s.Chans[size_t(ch)] = int32_t((s.TimeMs / 7 + 61 * ch) % 16384);
        out += UnitSimulator::MasterPacket(s);
    }
    return out;
}

class LinkNetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        unit = std::make_unique<RemoteUnit>();
        if (!unit->Ready())
            GTEST_SKIP() << unit->Why().toStdString();
        folder = TestEnv::ScratchFolder();
        UnitLink::MakeSession(folder, QStringLiteral("Sess"), 61, 0, 0, 3);
        main = std::make_unique<frmMain>();
        DataLink::SetTimes(DataLink::Times{}); // the link's own times
        gDataFreq = 25;
        Settings::SaveDouble(QStringLiteral("Options"), QStringLiteral("gDataFreq"), 25);
        Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), unit->Address());
        Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), unit->Port());
        main->opConnection_Click(1);
    }
    void TearDown() override
    {
        if (main && gLogOn)
            main->cmdToolBar[6]->click();
        main.reset();
        unit.reset();
    }
    QString StartLogData()
    {
        main->cmdToolBar[6]->click();
        EXPECT_TRUE(WaitFor([] { return gLogOn; }));
        return mBinIO::RecordingPath();
    }
    static bool LogReaches(const QString& log, qsizetype bytes)
    {
        return WaitFor([&] { return TestEnv::ReadFile(log).size() >= bytes; });
    }
    QString Endpoint() const
    {
        return QStringLiteral("TCP ") + unit->Address() + u':' + QString::number(unit->Port());
    }

    std::unique_ptr<RemoteUnit> unit;
    QString folder;
    std::unique_ptr<frmMain> main;
    const qsizetype packet = Stream(0, 1, 25).size();
};

// Out of reach for 7 s, the unit sending on: its TCP resends what it holds
// once back, on the same connection, and the log holds every packet, none
// missed. (The link gave the connection up at 5 s of silence, and the unit
// dropped it with its queue.)
TEST_F(LinkNetworkTest, ADropOutIsBridgedByTheUnitsResends)
{
    const QString log = StartLogData();
    ASSERT_TRUE(unit->WaitForClient());
    const QByteArray before = Stream(10000, 25, 25);
    ASSERT_TRUE(unit->Send(before));
    ASSERT_TRUE(LogReaches(log, before.size() - packet));

    unit->OutOfReach();
    const QByteArray held = Stream(11000, 175, 25);
    ASSERT_TRUE(unit->Send(held));
    UnitLink::RunEventsFor(7000);
    EXPECT_TRUE(WaitFor([] { return DataLink::Current() == DataLink::State::Silent; }));
    EXPECT_EQ(main->PanelText(3), Endpoint() + QStringLiteral(": no data came for 5 s"));
    unit->BackInReach();
    ASSERT_TRUE(LogReaches(log, before.size() + held.size() - packet));
    const QByteArray after = Stream(18000, 25, 25);
    ASSERT_TRUE(unit->Send(after));
    ASSERT_TRUE(LogReaches(log, before.size() + held.size() + after.size() - packet));
    EXPECT_EQ(main->PanelText(3), Endpoint());
    EXPECT_TRUE(main->PanelText(2).endsWith(QStringLiteral("Missed=0pc, "))) << main->PanelText(2).toStdString();
    main->cmdToolBar[6]->click();
    EXPECT_EQ(TestEnv::ReadFile(log), before + held + after);
    EXPECT_EQ(unit->Connections(), 1);
}

// A unit switched off and on while out of reach has forgotten the
// connection: the link's keep-alive probe, once the path is back, meets its
// reset, and the link is made again on the restarted unit, whose packets go
// on into the same log.
TEST_F(LinkNetworkTest, AUnitRestartedOutOfReachIsTakenAgainOnceBack)
{
    const QString log = StartLogData();
    ASSERT_TRUE(unit->WaitForClient());
    const QByteArray before = Stream(400000, 25, 25);
    ASSERT_TRUE(unit->Send(before));
    ASSERT_TRUE(LogReaches(log, before.size() - packet));

    unit->OutOfReach();
    unit->Restart();
    UnitLink::RunEventsFor(3000);
    EXPECT_EQ(DataLink::Current(), DataLink::State::Running);
    unit->BackInReach();
    ASSERT_TRUE(WaitFor([&] { return unit->Connections() == 2; }));
    ASSERT_TRUE(unit->WaitForClient());
    ASSERT_TRUE(WaitFor([] { return DataLink::Current() == DataLink::State::Running; }));
    const QByteArray after = Stream(0, 25, 25);
    ASSERT_TRUE(unit->Send(after));
    ASSERT_TRUE(LogReaches(log, before.size() + after.size() - packet));
    main->cmdToolBar[6]->click();
    EXPECT_EQ(TestEnv::ReadFile(log), before + after);
}

// A path gone for longer than the dead time (shortened here to 3 s): the
// system gives the connection up, panel 3 says so, and the link is made again
// once the unit is back, the recording going on in the same log.
TEST_F(LinkNetworkTest, APathGoneLongerThanTheDeadTimeIsGivenUpAndMadeAgain)
{
    DataLink::Times times;
    times.DeadMs = 3000;
    DataLink::SetTimes(times);
    const QString log = StartLogData();
    ASSERT_TRUE(unit->WaitForClient());
    const QByteArray before = Stream(20000, 25, 25);
    ASSERT_TRUE(unit->Send(before));
    ASSERT_TRUE(LogReaches(log, before.size() - packet));

    unit->OutOfReach();
    ASSERT_TRUE(WaitFor([&] {
        return main->PanelText(3) == Endpoint() + QStringLiteral(" failed: the unit did not answer for 3 s");
    })) << main->PanelText(3).toStdString();
    EXPECT_TRUE(gLogOn);
    unit->BackInReach();
    ASSERT_TRUE(WaitFor([&] { return unit->Connections() == 2; }));
    ASSERT_TRUE(unit->WaitForClient());
    ASSERT_TRUE(WaitFor([] { return DataLink::Current() == DataLink::State::Running; }));
    const QByteArray after = Stream(60000, 25, 25);
    ASSERT_TRUE(unit->Send(after));
    ASSERT_TRUE(LogReaches(log, before.size() + after.size() - packet));
    main->cmdToolBar[6]->click();
    EXPECT_EQ(TestEnv::ReadFile(log), before + after);
}

} // namespace
