// The data link's state against every event: each state reached as use
// reaches it (a unit connected, refusing, out of reach, a device pulled out,
// a replay), each event as the program meets it, and the state, the link it
// is bound to and its port and socket after it.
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
#include <QFile>
#include <QMdiArea>
#include <QPushButton>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

using DataLink::Kind;
using DataLink::State;
using UnitLink::WaitFor;

namespace {

enum class From { None, Connecting, RunningTcp, RunningSerial, Down, Lost, Aside };
enum class Event {
    Hold,
    Release,
    Recording,
    SetAside,
    GiveBack,
    ChoiceChanged,
    ConnectFailed,
    TimeUp, // an attempt's time limit, the silent time, the next attempt, the look for a lost device
    Disconnected,
    DeviceGone,
    DeviceBack,
    TimerAfterLastRelease,
};

const char* Name(From f)
{
    switch (f) {
    case From::None: return "None";
    case From::Connecting: return "Connecting";
    case From::RunningTcp: return "RunningTcp";
    case From::RunningSerial: return "RunningSerial";
    case From::Down: return "Down";
    case From::Lost: return "Lost";
    case From::Aside: return "Aside";
    }
    return "";
}

const char* Name(Event e)
{
    switch (e) {
    case Event::Hold: return "Hold";
    case Event::Release: return "Release";
    case Event::Recording: return "Recording";
    case Event::SetAside: return "SetAside";
    case Event::GiveBack: return "GiveBack";
    case Event::ChoiceChanged: return "ChoiceChanged";
    case Event::ConnectFailed: return "ConnectFailed";
    case Event::TimeUp: return "TimeUp";
    case Event::Disconnected: return "Disconnected";
    case Event::DeviceGone: return "DeviceGone";
    case Event::DeviceBack: return "DeviceBack";
    case Event::TimerAfterLastRelease: return "TimerAfterLastRelease";
    }
    return "";
}

const char* Name(State s)
{
    switch (s) {
    case State::None: return "None";
    case State::Connecting: return "Connecting";
    case State::Running: return "Running";
    case State::Down: return "Down";
    case State::Lost: return "Lost";
    case State::Aside: return "Aside";
    }
    return "";
}

struct Cell {
    From from;
    Event event;
    State state; // right after the event
    Kind bound;
    // Where the link settles once the unit's answer has come, when it goes on.
    std::optional<State> settles = std::nullopt;
    // What a recording asked for says, when it is refused at once.
    const char* refusal = nullptr;
};

void PrintTo(const Cell& c, std::ostream* os) { *os << Name(c.from) << " + " << Name(c.event) << " -> " << Name(c.state); }

constexpr Kind T = Kind::Tcp, S = Kind::Serial, N = Kind::None;

// clang-format off
const Cell kCells[] = {
    // Nothing bound: only a holder or a recording opens the chosen link (TCP here).
    {From::None, Event::Hold,                  State::Connecting, T, State::Running},
    {From::None, Event::Release,               State::None, N},
    {From::None, Event::Recording,             State::Connecting, T, State::Running},
    {From::None, Event::SetAside,              State::Aside, N},
    {From::None, Event::GiveBack,              State::None, N},
    {From::None, Event::ChoiceChanged,         State::None, N},
    {From::None, Event::ConnectFailed,         State::None, N},
    {From::None, Event::TimeUp,                State::None, N},
    {From::None, Event::Disconnected,          State::None, N},
    {From::None, Event::DeviceGone,            State::None, N},
    {From::None, Event::DeviceBack,            State::None, N},
    {From::None, Event::TimerAfterLastRelease, State::None, N},
    // A connection on its way to a unit out of reach.
    {From::Connecting, Event::Hold,                  State::Connecting, T},
    {From::Connecting, Event::Release,               State::None, N},
    {From::Connecting, Event::Recording,             State::Connecting, T},
    {From::Connecting, Event::SetAside,              State::Aside, T},
    {From::Connecting, Event::GiveBack,              State::Connecting, T},
    {From::Connecting, Event::ChoiceChanged,         State::Connecting, T},
    {From::Connecting, Event::ConnectFailed,         State::Down, T},
    {From::Connecting, Event::TimeUp,                State::Down, T},
    {From::Connecting, Event::Disconnected,          State::Down, T},
    {From::Connecting, Event::DeviceGone,            State::Connecting, T},
    {From::Connecting, Event::DeviceBack,            State::Connecting, T},
    {From::Connecting, Event::TimerAfterLastRelease, State::None, N},
    // A TCP link that runs.
    {From::RunningTcp, Event::Hold,                  State::Running, T},
    {From::RunningTcp, Event::Release,               State::None, N},
    {From::RunningTcp, Event::Recording,             State::Running, T},
    {From::RunningTcp, Event::SetAside,              State::Aside, T},
    {From::RunningTcp, Event::GiveBack,              State::Running, T},
    {From::RunningTcp, Event::ChoiceChanged,         State::Running, T},
    {From::RunningTcp, Event::ConnectFailed,         State::Down, T, State::Running},
    {From::RunningTcp, Event::TimeUp,                State::Down, T, State::Running}, // silent: made again at once
    {From::RunningTcp, Event::Disconnected,          State::Down, T, State::Running},
    {From::RunningTcp, Event::DeviceGone,            State::Running, T},
    {From::RunningTcp, Event::DeviceBack,            State::Running, T},
    {From::RunningTcp, Event::TimerAfterLastRelease, State::None, N},
    // A serial link that runs.
    {From::RunningSerial, Event::Hold,                  State::Running, S},
    {From::RunningSerial, Event::Release,               State::None, N},
    {From::RunningSerial, Event::Recording,             State::Running, S},
    {From::RunningSerial, Event::SetAside,              State::Aside, S},
    {From::RunningSerial, Event::GiveBack,              State::Running, S},
    {From::RunningSerial, Event::ChoiceChanged,         State::Running, S},
    {From::RunningSerial, Event::ConnectFailed,         State::Running, S},
    {From::RunningSerial, Event::TimeUp,                State::Running, S}, // silent: said, the port kept open
    {From::RunningSerial, Event::Disconnected,          State::Running, S},
    {From::RunningSerial, Event::DeviceGone,            State::Lost, S},
    {From::RunningSerial, Event::DeviceBack,            State::Running, S},
    {From::RunningSerial, Event::TimerAfterLastRelease, State::None, N},
    // A TCP link whose unit refuses it, tried again at a steady pace.
    {From::Down, Event::Hold,                  State::Connecting, T, State::Down},
    {From::Down, Event::Release,               State::None, N},
    {From::Down, Event::Recording,             State::Connecting, T, State::Down},
    {From::Down, Event::SetAside,              State::Aside, T},
    {From::Down, Event::GiveBack,              State::Down, T},
    {From::Down, Event::ChoiceChanged,         State::Down, T},
    {From::Down, Event::ConnectFailed,         State::Down, T},
    {From::Down, Event::TimeUp,                State::Connecting, T, State::Down},
    {From::Down, Event::Disconnected,          State::Down, T},
    {From::Down, Event::DeviceGone,            State::Down, T},
    {From::Down, Event::DeviceBack,            State::Down, T},
    {From::Down, Event::TimerAfterLastRelease, State::None, N},
    // A serial device pulled out.
    {From::Lost, Event::Hold,                  State::Lost, S},
    {From::Lost, Event::Release,               State::None, N},
    {From::Lost, Event::Recording,             State::Lost, S, std::nullopt, "COM port 1 lost: its device is gone"},
    {From::Lost, Event::SetAside,              State::Aside, S},
    {From::Lost, Event::GiveBack,              State::Lost, S},
    {From::Lost, Event::ChoiceChanged,         State::Lost, S},
    {From::Lost, Event::ConnectFailed,         State::Lost, S},
    {From::Lost, Event::TimeUp,                State::Lost, S},
    {From::Lost, Event::Disconnected,          State::Lost, S},
    {From::Lost, Event::DeviceGone,            State::Lost, S},
    {From::Lost, Event::DeviceBack,            State::Lost, S, State::Running}, // seen at the next look
    {From::Lost, Event::TimerAfterLastRelease, State::None, N},
    // A replay sets a running TCP link aside.
    {From::Aside, Event::Hold,                  State::Aside, T},
    {From::Aside, Event::Release,               State::Aside, N},
    {From::Aside, Event::Recording,             State::Running, T}, // the replay the user agreed to stop ends
    {From::Aside, Event::SetAside,              State::Aside, T},
    {From::Aside, Event::GiveBack,              State::Running, T},
    {From::Aside, Event::ChoiceChanged,         State::Aside, T},
    {From::Aside, Event::ConnectFailed,         State::Aside, T},
    {From::Aside, Event::TimeUp,                State::Aside, T},
    {From::Aside, Event::Disconnected,          State::Aside, T},
    {From::Aside, Event::DeviceGone,            State::Aside, T},
    {From::Aside, Event::DeviceBack,            State::Aside, T},
    {From::Aside, Event::TimerAfterLastRelease, State::Aside, N},
};
// clang-format on

class LinkStateTest : public ::testing::TestWithParam<Cell> {
protected:
    void SetUp() override
    {
        folder = TestEnv::ScratchFolder();
        UnitLink::MakeSession(folder, QStringLiteral("Sess"), 61, 0, 0, 3);
        device = folder + QStringLiteral("/ttyUSB0");
        main = std::make_unique<frmMain>();
        Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
    }
    void TearDown() override { main.reset(); }

    void ChooseTcp(quint16 port)
    {
        Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), port);
        main->opConnection_Click(1);
    }
    void Plug()
    {
        serialUnit = std::make_unique<UnitLink::PtyUnit>();
        QFile::remove(device);
        ASSERT_TRUE(QFile::link(serialUnit->SlavePath(), device));
    }
    void Pull()
    {
        serialUnit.reset();
        QFile::remove(device);
    }
    void ChooseSerial()
    {
        ASSERT_NO_FATAL_FAILURE(Plug());
        qputenv("KESTANE_SERIAL_PORTS", device.toLocal8Bit());
        main->opConnection_Click(0);
    }

    // Reaches the state as use reaches it, a window holding the link.
    void Reach(From from)
    {
        switch (from) {
        case From::None: ChooseTcp(tcp.Port()); return;
        case From::Connecting:
            ChooseTcp(unreachable.Port());
            mComFast::HoldDataPort(&window);
            ASSERT_EQ(DataLink::Current(), State::Connecting);
            return;
        case From::RunningTcp:
        case From::Aside:
            ChooseTcp(tcp.Port());
            mComFast::HoldDataPort(&window);
            ASSERT_TRUE(tcp.WaitForClient());
            ASSERT_TRUE(WaitFor([] { return DataLink::Current() == State::Running; }));
            if (from == From::Aside) {
                const QString log = folder + QStringLiteral("/replayed.zqr");
                TestEnv::WriteFile(log, UnitSimulator::MasterPacket(UnitSimulator::MasterSample{}));
                mBinIO::OpenLogForReplay(log);
                main->Timer1->stop(); // the replay stays open, its end the test's
                ASSERT_EQ(DataLink::Current(), State::Aside);
            }
            return;
        case From::RunningSerial:
            ASSERT_NO_FATAL_FAILURE(ChooseSerial());
            mComFast::HoldDataPort(&window);
            ASSERT_EQ(DataLink::Current(), State::Running);
            return;
        case From::Down:
            ChooseTcp(tcp.Port());
            tcp.StopListening();
            mComFast::HoldDataPort(&window);
            ASSERT_TRUE(WaitFor([] { return DataLink::Current() == State::Down; }));
            return;
        case From::Lost:
            ASSERT_NO_FATAL_FAILURE(ChooseSerial());
            mComFast::HoldDataPort(&window);
            Pull();
            ASSERT_TRUE(WaitFor([] { return DataLink::Current() == State::Lost; }));
            return;
        }
    }

    void Apply(Event event, const Cell& cell)
    {
        switch (event) {
        case Event::Hold: mComFast::HoldDataPort(&second); return;
        case Event::Release: mComFast::ReleaseDataPort(&window); return;
        case Event::Recording:
            if (mBinIO::ReplayFileOpen())
                Dialogs::Queue(Dialogs::Say(Dialogs::Answer::Yes)); // stop the replay
            // Refused at once, or once the attempt on its way is refused.
            if (cell.refusal || cell.from == From::Down)
                Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
            main->cmdToolBar[6]->click();
            return;
        case Event::SetAside: {
            const QString log = folder + QStringLiteral("/aside.zqr");
            TestEnv::WriteFile(log, UnitSimulator::MasterPacket(UnitSimulator::MasterSample{}));
            mBinIO::OpenLogForReplay(log);
            main->Timer1->stop();
            return;
        }
        case Event::GiveBack:
            if (mBinIO::ReplayFileOpen())
                mBinIO::CloseReplay();
            else
                DataLink::GiveBack();
            return;
        case Event::ChoiceChanged:
            qputenv("KESTANE_SERIAL_PORTS", device.toLocal8Bit());
            main->opConnection_Click(DataLink::Bound() == Kind::Serial ? 1 : 0);
            return;
        case Event::ConnectFailed: DataLink::TcpFailed(QStringLiteral("Connection refused")); return;
        case Event::TimeUp: DataLink::RunTimerNow(); return;
        case Event::Disconnected: DataLink::TcpDisconnected(); return;
        case Event::DeviceGone:
            if (serialUnit) {
                Pull();
                WaitFor([] { return DataLink::Current() != State::Running; }, 5000);
            } else {
                DataLink::SerialFailed(true);
            }
            return;
        case Event::DeviceBack:
            if (!serialUnit)
                ASSERT_NO_FATAL_FAILURE(Plug());
            QApplication::processEvents();
            return;
        case Event::TimerAfterLastRelease:
            mComFast::ReleaseDataPort(&window);
            DataLink::RunTimerNow();
            return;
        }
    }

    // The port and the socket as the state and the binding say.
    void ExpectControls(State state, Kind bound)
    {
        const bool serialOpen = state == State::Running && bound == Kind::Serial;
        EXPECT_EQ(main->MSComm1->isOpen(), serialOpen);
        const auto socket = main->tcpServer->state();
        if (state == State::Running && bound == Kind::Tcp)
            EXPECT_EQ(socket, QAbstractSocket::ConnectedState);
        else if (state == State::Connecting)
            EXPECT_NE(socket, QAbstractSocket::UnconnectedState);
        else if (state != State::Aside || bound == Kind::None)
            EXPECT_EQ(socket, QAbstractSocket::UnconnectedState);
    }

    QString folder, device;
    std::unique_ptr<frmMain> main;
    UnitLink::TcpUnit tcp;
    UnitLink::UnreachableUnit unreachable;
    std::unique_ptr<UnitLink::PtyUnit> serialUnit;
    QObject window, second;
};

TEST_P(LinkStateTest, EventMovesTheLinkAsTabled)
{
    const Cell& cell = GetParam();
    ASSERT_NO_FATAL_FAILURE(Reach(cell.from));
    const size_t shown = Dialogs::History().size();
    ASSERT_NO_FATAL_FAILURE(Apply(cell.event, cell));
    EXPECT_STREQ(Name(DataLink::Current()), Name(cell.state));
    EXPECT_EQ(DataLink::Bound(), cell.bound);
    ExpectControls(cell.state, cell.bound);
    if (cell.refusal) {
        ASSERT_EQ(Dialogs::History().size(), shown + 1);
        EXPECT_EQ(Dialogs::History().back().text,
                  QStringLiteral("No recording was started: the link to the unit cannot be opened (") +
                      QString::fromLatin1(cell.refusal) + QStringLiteral(")."));
        EXPECT_FALSE(mBinIO::RecordingWaits());
    }
    if (cell.event == Event::Recording && !cell.refusal)
        EXPECT_TRUE(gLogOn || mBinIO::RecordingWaits());
    if (cell.settles) {
        if (cell.from == From::RunningTcp)
            ASSERT_TRUE(tcp.WaitForClient()); // the connection made again
        EXPECT_TRUE(WaitFor([&] { return DataLink::Current() == *cell.settles; }))
            << Name(DataLink::Current()) << " where " << Name(*cell.settles) << " was due";
        EXPECT_EQ(DataLink::Bound(), cell.bound);
        ExpectControls(*cell.settles, cell.bound);
        if (cell.event == Event::Recording && *cell.settles == State::Running)
            EXPECT_TRUE(gLogOn);
    }
    // The binding holds: the lost device comes back as itself, the TCP link on its unit.
    if (DataLink::Current() == State::Running && DataLink::Bound() == Kind::Serial) {
        QSerialPort probe;
        probe.setPortName(device);
        EXPECT_EQ(main->MSComm1->portName(), probe.portName());
    }
    if (Dialogs::Pending() > 0) // a refusal still on its way
        EXPECT_TRUE(WaitFor([] { return Dialogs::Pending() == 0; }));
    // A recording still waiting for a unit out of reach is given up, as a second press does.
    if (mBinIO::RecordingWaits())
        main->cmdToolBar[6]->click();
}

INSTANTIATE_TEST_SUITE_P(EveryStateAndEvent, LinkStateTest, ::testing::ValuesIn(kCells),
                         [](const ::testing::TestParamInfo<Cell>& info) {
                             return std::string(Name(info.param.from)) + "_" + Name(info.param.event);
                         });

} // namespace
