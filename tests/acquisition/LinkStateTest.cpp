// The data link's state against every event: each state reached as use
// reaches it (a unit connected, silent, refusing, out of reach, a device
// pulled out, a replay), each event as the program meets it, and the state,
// the unit it is bound to and its port and socket after it. The pairs that
// cannot meet are listed with the reason, and the two lists together cover
// every pair.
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

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

using DataLink::Kind;
using DataLink::State;
using UnitLink::WaitFor;

namespace {

// The starting situations a case is brought to. Running and Silent come in TCP and serial forms,
// because DataLink::State has only one Running and one Silent, but ReachBound gets to them by
// different paths and different events can meet them (a device only on serial, a socket only on
// TCP).
enum class From { None, Connecting, RunningTcp, SilentTcp, RunningSerial, SilentSerial, Down, Lost, Aside };
// Each event Apply can produce on a reached state, either through the user's controls, a real
// unit's act, or a direct DataLink call that stands for what the system reports.
enum class Event {
    Hold,
    Release, // the last holder lets go
    Recording,
    SetAside,
    GiveBack,
    ChoiceChanged,
    ConnectFailed,
    TimeUp, // an attempt's time limit, the silent time, the next attempt, the look for a lost device
    Disconnected,
    TimedOut, // the system gave the connection up: nothing came for the dead time
    DeviceGone,
    DeviceBack,
    Heard, // the unit's bytes come
};
// Lists every From value so the coverage test can walk each one; a value added to the enum but not
// here would escape that test.
constexpr From kFroms[] = {From::None,          From::Connecting,   From::RunningTcp, From::SilentTcp, From::RunningSerial,
                           From::SilentSerial, From::Down,         From::Lost,       From::Aside};
// Lists every Event value for the coverage test, in the same way as kFroms.
constexpr Event kEvents[] = {Event::Hold,          Event::Release,       Event::Recording, Event::SetAside,
                             Event::GiveBack,      Event::ChoiceChanged, Event::ConnectFailed, Event::TimeUp,
                             Event::Disconnected,  Event::TimedOut,      Event::DeviceGone, Event::DeviceBack,
                             Event::Heard};

// Printable name used in failure messages, in PrintTo and in the generated test names.
const char* Name(From f)
{
    switch (f) {
    case From::None: return "None";
    case From::Connecting: return "Connecting";
    case From::RunningTcp: return "RunningTcp";
    case From::SilentTcp: return "SilentTcp";
    case From::RunningSerial: return "RunningSerial";
    case From::SilentSerial: return "SilentSerial";
    case From::Down: return "Down";
    case From::Lost: return "Lost";
    case From::Aside: return "Aside";
    }
    // Reached only by a value that none of the cases names, such as an integer cast to From.
    return "";
}

// Printable name of an event, used the same way as the From names.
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
    case Event::TimedOut: return "TimedOut";
    case Event::DeviceGone: return "DeviceGone";
    case Event::DeviceBack: return "DeviceBack";
    case Event::Heard: return "Heard";
    }
    return "";
}

// Lets the test compare states with EXPECT_STREQ, so a failure prints "Silent" rather than a bare
// enum value.
const char* Name(State s)
{
    switch (s) {
    case State::None: return "None";
    case State::Connecting: return "Connecting";
    case State::Running: return "Running";
    case State::Silent: return "Silent";
    case State::Down: return "Down";
    case State::Lost: return "Lost";
    case State::Aside: return "Aside";
    }
    return "";
}

// One row of the table: the reached situation, the event applied, and what the link must show
// right after it and, if settles is set, once it has gone on.
struct Cell {
    From from;
    Event event;
    // Checked at once after Apply returns, before any further event processing the test itself
    // does not wait for.
    State state; // right after the event
    // The kind the link is bound to after the event; N means nothing is bound, as after Release
    // takes away the last holder.
    Kind bound;
    // Where the link settles once the unit's answer (or the next look) has come, when it goes on.
    std::optional<State> settles = std::nullopt;
};

// googletest finds this by argument lookup and uses it to print a failing parameter, e.g.
// "RunningTcp + TimeUp -> Silent".
void PrintTo(const Cell& c, std::ostream* os) { *os << Name(c.from) << " + " << Name(c.event) << " -> " << Name(c.state); }

// Short aliases keep each table row on one line.
constexpr Kind T = Kind::Tcp, S = Kind::Serial, N = Kind::None;

// clang-format off
const Cell kCells[] = {
    // Nothing bound (TCP chosen), nothing held: a holder or a recording opens the chosen link.
    {From::None, Event::Hold,          State::Connecting, T, State::Running},
    {From::None, Event::Recording,     State::Connecting, T, State::Running},
    {From::None, Event::SetAside,      State::Aside, N},
    {From::None, Event::GiveBack,      State::None, N},
    {From::None, Event::ChoiceChanged, State::None, N},
    {From::None, Event::TimeUp,        State::None, N},
    {From::None, Event::Disconnected,  State::None, N}, // the news of the link's own closing
    // A connection on its way to a unit out of reach.
    {From::Connecting, Event::Hold,          State::Connecting, T},
    {From::Connecting, Event::Release,       State::None, N},
    {From::Connecting, Event::Recording,     State::Connecting, T}, // waits
    {From::Connecting, Event::SetAside,      State::Aside, T},
    {From::Connecting, Event::GiveBack,      State::Connecting, T},
    {From::Connecting, Event::ChoiceChanged, State::Connecting, T},
    {From::Connecting, Event::ConnectFailed, State::Down, T},
    {From::Connecting, Event::TimeUp,        State::Down, T},
    // A TCP link that runs.
    {From::RunningTcp, Event::Hold,          State::Running, T},
    {From::RunningTcp, Event::Release,       State::None, N},
    {From::RunningTcp, Event::Recording,     State::Running, T},
    {From::RunningTcp, Event::SetAside,      State::Aside, T},
    {From::RunningTcp, Event::GiveBack,      State::Running, T},
    {From::RunningTcp, Event::ChoiceChanged, State::Running, T},
    {From::RunningTcp, Event::ConnectFailed, State::Down, T, State::Running},
    {From::RunningTcp, Event::TimeUp,        State::Silent, T}, // said, and kept
    {From::RunningTcp, Event::Disconnected,  State::Down, T, State::Running},
    {From::RunningTcp, Event::TimedOut,      State::Down, T, State::Running},
    {From::RunningTcp, Event::Heard,         State::Running, T},
    // A TCP link that brought nothing for the silent time.
    {From::SilentTcp, Event::Hold,          State::Silent, T},
    {From::SilentTcp, Event::Release,       State::None, N},
    {From::SilentTcp, Event::Recording,     State::Silent, T},
    {From::SilentTcp, Event::SetAside,      State::Aside, T},
    {From::SilentTcp, Event::GiveBack,      State::Silent, T},
    {From::SilentTcp, Event::ChoiceChanged, State::Silent, T},
    {From::SilentTcp, Event::ConnectFailed, State::Down, T, State::Running},
    {From::SilentTcp, Event::TimeUp,        State::Silent, T},
    {From::SilentTcp, Event::Disconnected,  State::Down, T, State::Running},
    {From::SilentTcp, Event::TimedOut,      State::Down, T, State::Running},
    {From::SilentTcp, Event::Heard,         State::Running, T},
    // A serial link that runs.
    {From::RunningSerial, Event::Hold,          State::Running, S},
    {From::RunningSerial, Event::Release,       State::None, N},
    {From::RunningSerial, Event::Recording,     State::Running, S},
    {From::RunningSerial, Event::SetAside,      State::Aside, S},
    {From::RunningSerial, Event::GiveBack,      State::Running, S},
    {From::RunningSerial, Event::ChoiceChanged, State::Running, S},
    {From::RunningSerial, Event::TimeUp,        State::Silent, S}, // said, the port kept open
    {From::RunningSerial, Event::DeviceGone,    State::Lost, S},
    {From::RunningSerial, Event::Heard,         State::Running, S},
    // A serial link whose unit sends nothing.
    {From::SilentSerial, Event::Hold,          State::Silent, S},
    {From::SilentSerial, Event::Release,       State::None, N},
    {From::SilentSerial, Event::Recording,     State::Silent, S},
    {From::SilentSerial, Event::SetAside,      State::Aside, S},
    {From::SilentSerial, Event::GiveBack,      State::Silent, S},
    {From::SilentSerial, Event::ChoiceChanged, State::Silent, S},
    {From::SilentSerial, Event::TimeUp,        State::Silent, S},
    {From::SilentSerial, Event::DeviceGone,    State::Lost, S},
    {From::SilentSerial, Event::Heard,         State::Running, S},
    // A TCP link whose unit refuses it, tried again at a steady pace.
    {From::Down, Event::Hold,          State::Connecting, T, State::Down},
    {From::Down, Event::Release,       State::None, N},
    {From::Down, Event::Recording,     State::Connecting, T, State::Down}, // waits through the refusals
    {From::Down, Event::SetAside,      State::Aside, T},
    {From::Down, Event::GiveBack,      State::Down, T},
    {From::Down, Event::ChoiceChanged, State::Down, T},
    {From::Down, Event::TimeUp,        State::Connecting, T, State::Down},
    {From::Down, Event::Disconnected,  State::Down, T}, // the news of the link's own closing
    // A serial device pulled out.
    {From::Lost, Event::Hold,          State::Lost, S},
    {From::Lost, Event::Release,       State::None, N},
    {From::Lost, Event::Recording,     State::Lost, S}, // waits for the device
    {From::Lost, Event::SetAside,      State::Aside, S},
    {From::Lost, Event::GiveBack,      State::Lost, S},
    {From::Lost, Event::ChoiceChanged, State::Lost, S},
    {From::Lost, Event::TimeUp,        State::Lost, S},
    {From::Lost, Event::DeviceBack,    State::Lost, S, State::Running}, // seen at the next look
    // A replay sets a running TCP link aside.
    {From::Aside, Event::Hold,          State::Aside, T},
    {From::Aside, Event::Release,       State::Aside, N},
    {From::Aside, Event::Recording,     State::Running, T}, // the replay the user agreed to stop ends
    {From::Aside, Event::SetAside,      State::Aside, T},
    {From::Aside, Event::GiveBack,      State::Running, T},
    {From::Aside, Event::ChoiceChanged, State::Aside, T},
    {From::Aside, Event::ConnectFailed, State::Aside, T},
    {From::Aside, Event::Disconnected,  State::Aside, T},
    {From::Aside, Event::TimedOut,      State::Aside, T},
};

// The pairs that cannot meet, and why.
struct Cannot {
    // The situation, as in Cell.
    From from;
    // The event that this situation cannot meet.
    Event event;
    // The reason the pair cannot meet; it is only read by whoever maintains the table.
    const char* why;
};
// Together with kCells this must name each of the 9 × 13 = 117 pairs exactly once: the 80 cells
// plus these 37 pairs.
const Cannot kCannot[] = {
    {From::None, Event::Release,       "nothing holds the link: no one is left to let go"},
    {From::None, Event::ConnectFailed, "no connection is on its way"},
    {From::None, Event::TimedOut,      "no connection is made"},
    {From::None, Event::DeviceGone,    "no serial port is open"},
    {From::None, Event::DeviceBack,    "no device is awaited"},
    {From::None, Event::Heard,         "no link takes bytes"},
    {From::Connecting, Event::Disconnected, "a connection not made does not close"},
    {From::Connecting, Event::TimedOut,     "the attempt's limit ends it long before the system's"},
    {From::Connecting, Event::DeviceGone,   "a TCP link has no device"},
    {From::Connecting, Event::DeviceBack,   "a TCP link has no device"},
    {From::Connecting, Event::Heard,        "no bytes come before the connection is made"},
    {From::RunningTcp, Event::DeviceGone,   "a TCP link has no device"},
    {From::RunningTcp, Event::DeviceBack,   "a TCP link has no device"},
    {From::SilentTcp, Event::DeviceGone,    "a TCP link has no device"},
    {From::SilentTcp, Event::DeviceBack,    "a TCP link has no device"},
    {From::RunningSerial, Event::ConnectFailed, "a serial link has no socket"},
    {From::RunningSerial, Event::Disconnected,  "a serial link has no socket"},
    {From::RunningSerial, Event::TimedOut,      "a serial link has no socket"},
    {From::RunningSerial, Event::DeviceBack,    "its device is there"},
    {From::SilentSerial, Event::ConnectFailed,  "a serial link has no socket"},
    {From::SilentSerial, Event::Disconnected,   "a serial link has no socket"},
    {From::SilentSerial, Event::TimedOut,       "a serial link has no socket"},
    {From::SilentSerial, Event::DeviceBack,     "its device is there"},
    {From::Down, Event::ConnectFailed, "no connection is on its way"},
    {From::Down, Event::TimedOut,      "no connection is made"},
    {From::Down, Event::DeviceGone,    "a TCP link has no device"},
    {From::Down, Event::DeviceBack,    "a TCP link has no device"},
    {From::Down, Event::Heard,         "no link takes bytes"},
    {From::Lost, Event::ConnectFailed, "a serial link has no socket"},
    {From::Lost, Event::Disconnected,  "a serial link has no socket"},
    {From::Lost, Event::TimedOut,      "a serial link has no socket"},
    {From::Lost, Event::DeviceGone,    "its device is gone already"},
    {From::Lost, Event::Heard,         "no port is open"},
    {From::Aside, Event::TimeUp,       "nothing is due while a replay runs"},
    {From::Aside, Event::DeviceGone,   "a TCP link has no device, and a serial one's port is closed"},
    {From::Aside, Event::DeviceBack,   "a TCP link has no device"},
    {From::Aside, Event::Heard,        "the unit's packets are dropped unheard"},
};
// clang-format on

// Every pair is either a cell or said not to meet, once.
TEST(LinkStateTable, EveryPairOfStateAndEventIsTabledOrSaidNotToMeet)
{
    // Walks all 117 pairs of situation and event.
    for (From f : kFroms)
        for (Event e : kEvents) {
            // Rows in kCells for this pair; 0 or 1 is expected.
            const auto cells = std::count_if(std::begin(kCells), std::end(kCells),
                                             [&](const Cell& c) { return c.from == f && c.event == e; });
            // Rows in kCannot for this pair.
            const auto cannot = std::count_if(std::begin(kCannot), std::end(kCannot),
                                              [&](const Cannot& c) { return c.from == f && c.event == e; });
            // A pair left out gives 0, and a duplicate cell or a pair in both tables gives 2;
            // either fails and names the pair.
            EXPECT_EQ(cells + cannot, 1) << Name(f) << " + " << Name(e);
        }
}

// One instance per cell. tcp is the unit the link reaches, another is the unit chosen afterwards
// and must never be connected to, unreachable keeps an attempt pending, and serialUnit is a pty
// standing for a serial device.
class LinkStateTest : public ::testing::TestWithParam<Cell> {
protected:
    void SetUp() override
    {
        // Each case gets its own folder and session, so logs and replay files from one case do not
        // reach the next.
        folder = TestEnv::ScratchFolder();
        UnitLink::MakeSession(folder, QStringLiteral("Sess"), 61, 0, 0, 3);
        device = folder + QStringLiteral("/ttyUSB0");
        main = std::make_unique<frmMain>();
        Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
    }
    // Only main is released here; the units and the holder objects are members and are destroyed
    // with the fixture afterwards.
    void TearDown() override { main.reset(); }

    // Records the port for ExpectControls, stores it in the settings, and picks the TCP option,
    // which is index 1 here (0 is serial).
    void ChooseTcp(quint16 port)
    {
        unitPort = port;
        Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), port);
        main->opConnection_Click(1);
    }
    // Makes the device path a link to a fresh pty. An old link is removed first because
    // QFile::link will not overwrite an existing name.
    void Plug()
    {
        serialUnit = std::make_unique<UnitLink::PtyUnit>();
        QFile::remove(device);
        ASSERT_TRUE(QFile::link(serialUnit->SlavePath(), device));
    }
    // Destroys the pty and removes the link, so the device path is gone, as when the device is
    // pulled out.
    void Pull()
    {
        serialUnit.reset();
        QFile::remove(device);
    }
    // Plugs a unit in, then sets the environment variable to the device path before choosing
    // serial, so the serial choice uses that device.
    void ChooseSerial()
    {
        ASSERT_NO_FATAL_FAILURE(Plug());
        qputenv("KESTANE_SERIAL_PORTS", device.toLocal8Bit());
        main->opConnection_Click(0);
    }
    // One master packet stamped with the given time.
    static QByteArray Packet(int64_t ms)
    {
        UnitSimulator::MasterSample s;
        s.TimeMs = ms;
        s.FormatCode = 38; // longer than the packet length: taken as it arrives
        return UnitSimulator::MasterPacket(s);
    }

    // Reaches the state as use reaches it, a window holding the link, then
    // chooses the other link (a unit there too): whatever the event, the link
    // stays bound to the unit it opened on.
    void Reach(From from)
    {
        // First brings the link to the situation, bound to the first unit.
        ASSERT_NO_FATAL_FAILURE(ReachBound(from));
        // Then chooses the other kind, with a unit waiting there too, so each check can show that
        // the binding did not follow the new choice.
        if (DataLink::Bound() == Kind::Tcp) {
            ASSERT_NO_FATAL_FAILURE(Plug());
            qputenv("KESTANE_SERIAL_PORTS", device.toLocal8Bit());
            main->opConnection_Click(0);
        } else if (DataLink::Bound() == Kind::Serial) {
            // A serial binding is followed by choosing TCP on the second unit, whose Connections()
            // must stay 0.
            Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), another.Port());
            main->opConnection_Click(1);
        }
    }
    // Produces each situation by use: a window holds the data port, then the test waits for or
    // checks the state it is meant to reach.
    void ReachBound(From from)
    {
        switch (from) {
        // TCP is chosen but nothing holds the link, so nothing is opened.
        case From::None: ChooseTcp(tcp.Port()); return;
        case From::Connecting:
            // The attempt to a unit that never answers stays pending, which keeps the state at
            // Connecting.
            ChooseTcp(unreachable.Port());
            // Holding the data port for window is what opens the chosen link.
            mComFast::HoldDataPort(&window);
            ASSERT_EQ(DataLink::Current(), State::Connecting);
            return;
        case From::RunningTcp:
        case From::SilentTcp:
        case From::Aside:
            ChooseTcp(tcp.Port());
            mComFast::HoldDataPort(&window);
            ASSERT_TRUE(tcp.WaitForClient());
            ASSERT_TRUE(WaitFor([] { return DataLink::Current() == State::Running; }));
            if (from == From::SilentTcp) {
                // Fires the link's timer at once instead of waiting out the silent time; nothing
                // has come since the connection, so Running turns into Silent.
                DataLink::RunTimerNow();
                ASSERT_EQ(DataLink::Current(), State::Silent);
            }
            if (from == From::Aside) {
                const QString log = folder + QStringLiteral("/replayed.zqr");
                // The replay file holds a single packet of a default sample.
                TestEnv::WriteFile(log, UnitSimulator::MasterPacket(UnitSimulator::MasterSample{}));
                mBinIO::OpenLogForReplay(log);
                main->Timer1->stop(); // the replay stays open, its end the test's
                ASSERT_EQ(DataLink::Current(), State::Aside);
            }
            return;
        case From::RunningSerial:
        case From::SilentSerial:
            ASSERT_NO_FATAL_FAILURE(ChooseSerial());
            mComFast::HoldDataPort(&window);
            ASSERT_EQ(DataLink::Current(), State::Running);
            if (from == From::SilentSerial) {
                DataLink::RunTimerNow();
                ASSERT_EQ(DataLink::Current(), State::Silent);
            }
            return;
        case From::Down:
            ChooseTcp(tcp.Port());
            // With no listener, every connection attempt is refused, so the link ends in Down.
            tcp.StopListening();
            mComFast::HoldDataPort(&window);
            ASSERT_TRUE(WaitFor([] { return DataLink::Current() == State::Down; }));
            return;
        case From::Lost:
            ASSERT_NO_FATAL_FAILURE(ChooseSerial());
            mComFast::HoldDataPort(&window);
            // The device is pulled only after the port has been opened, so an open link loses its
            // device and reaches Lost.
            Pull();
            ASSERT_TRUE(WaitFor([] { return DataLink::Current() == State::Lost; }));
            return;
        }
    }

    // Produces the cell's event. Where the event comes through a real unit or socket, it waits
    // until the link has taken it in before the test reads the state.
    void Apply(const Cell& cell)
    {
        // True only where a connected TCP unit exists to drop. In Connecting and Down there is no
        // peer, so Disconnected is delivered as a direct call.
        const bool tcpPeer = cell.from == From::RunningTcp || cell.from == From::SilentTcp || cell.from == From::Aside;
        switch (cell.event) {
        // A second object holds the port alongside window, so the link gains a holder instead of
        // seeing the same one again.
        case Event::Hold: mComFast::HoldDataPort(&second); return;
        // window is the only holder in each situation where Release is tabled, so this is the last
        // holder letting go.
        case Event::Release: mComFast::ReleaseDataPort(&window); return;
        // Button 6 is the Log Data button. While a replay is open, a Yes answer is queued for the
        // question it asks.
        case Event::Recording:
            if (mBinIO::ReplayFileOpen())
                Dialogs::Queue(Dialogs::Say(Dialogs::Answer::Yes)); // stop the replay
            main->cmdToolBar[6]->click();
            return;
        case Event::SetAside: {
            // A separate replay file is opened as the event, so it does not reuse the one
            // ReachBound opened for Aside.
            const QString log = folder + QStringLiteral("/aside.zqr");
            TestEnv::WriteFile(log, UnitSimulator::MasterPacket(UnitSimulator::MasterSample{}));
            mBinIO::OpenLogForReplay(log);
            main->Timer1->stop();
            return;
        }
        case Event::GiveBack:
            // While a replay is open, closing it is how the link is given back; otherwise
            // DataLink::GiveBack is called directly.
            if (mBinIO::ReplayFileOpen())
                mBinIO::CloseReplay();
            else
                DataLink::GiveBack();
            return;
        case Event::ChoiceChanged: // SetUp > Settings names another TCP unit
            Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), another.Port());
            main->opConnection_Click(1);
            return;
        // Stands for the system's report that a connection attempt failed, with a message in the
        // system's style.
        case Event::ConnectFailed: DataLink::TcpFailed(QStringLiteral("Network unreachable")); return;
        case Event::TimeUp: DataLink::RunTimerNow(); return;
        case Event::Disconnected:
            // The real unit closes its side. The test waits until the link is out of Running and
            // Silent; from Aside the state does not change, so it waits for the socket to close
            // instead.
            if (tcpPeer) {
                tcp.Drop(); // the unit closes its end
                ASSERT_TRUE(WaitFor([&] {
                    return DataLink::Current() != State::Running && DataLink::Current() != State::Silent &&
                           (cell.from != From::Aside || main->tcpServer->state() == QAbstractSocket::UnconnectedState);
                }));
            } else {
                // With no peer, the call stands for the news of the link's own closing.
                DataLink::TcpDisconnected();
            }
            return;
        // Delivered directly, as if nothing had come for the dead time.
        case Event::TimedOut: DataLink::TcpTimedOut(); return;
        case Event::DeviceGone:
            Pull();
            ASSERT_TRUE(WaitFor([] { return DataLink::Current() == State::Lost; }));
            return;
        case Event::DeviceBack:
            ASSERT_NO_FATAL_FAILURE(Plug());
            // Only one pass of events: the table expects Lost right after this, and Running only
            // once the next look has found the device (the settles value).
            QApplication::processEvents();
            return;
        case Event::Heard: {
            // Heard is proven by the counting form drawing again, which means the bytes reached a
            // window that takes data.
            const int before = heardDraws;
            if (DataLink::Bound() == Kind::Serial)
                ASSERT_TRUE(serialUnit->Send(Packet(1000) + Packet(1040)));
            else
                ASSERT_TRUE(tcp.Send(Packet(1000)));
            ASSERT_TRUE(WaitFor([&] { return heardDraws > before; }));
            return;
        }
        }
    }

    // The port and the socket as the state and the binding say.
    void ExpectControls(State state, Kind bound)
    {
        // Only Running and Silent take bytes, so only they may have an open port or a connected
        // socket.
        const bool takes = state == State::Running || state == State::Silent;
        // The serial port is open exactly when a serial link is taking bytes.
        EXPECT_EQ(main->MSComm1->isOpen(), takes && bound == Kind::Serial);
        const auto socket = main->tcpServer->state();
        // A TCP link that is taking bytes must be connected; one that is Connecting must not be
        // unconnected; any other state must be unconnected. The exception is Aside with a binding,
        // where the socket is left unchecked.
        if (takes && bound == Kind::Tcp)
            EXPECT_EQ(socket, QAbstractSocket::ConnectedState);
        else if (state == State::Connecting)
            EXPECT_NE(socket, QAbstractSocket::UnconnectedState);
        else if (state != State::Aside || bound == Kind::None)
            EXPECT_EQ(socket, QAbstractSocket::UnconnectedState);
        // The unit bound is the one reached: its address, its device; the unit
        // chosen since is not connected to.
        if (bound != Kind::None)
            EXPECT_EQ(another.Connections(), 0);
        if (bound == Kind::Tcp) {
            EXPECT_EQ(mComFast::gTcpEndpoint, QStringLiteral("127.0.0.1:") + QString::number(unitPort));
            if (socket == QAbstractSocket::ConnectedState)
                EXPECT_EQ(main->tcpServer->peerPort(), unitPort);
        }
        if (bound == Kind::Serial && takes) {
            // Passes the device path through QSerialPort's own name handling, so both names are
            // compared in the same form.
            QSerialPort probe;
            probe.setPortName(device);
            EXPECT_EQ(main->MSComm1->portName(), probe.portName());
        }
    }

    QString folder, device;
    std::unique_ptr<frmMain> main;
    UnitLink::TcpUnit tcp, another;
    UnitLink::UnreachableUnit unreachable;
    std::unique_ptr<UnitLink::PtyUnit> serialUnit;
    // Stays 0 until ChooseTcp sets it, so it only holds meaning when the link is TCP.
    quint16 unitPort = 0;
    // Plain objects used only as the identities of the two holders.
    QObject window, second;
    // Raised by the counting form on each draw, and read by Heard.
    int heardDraws = 0;
};

// Brings the link to the cell's situation, applies the event, then checks the state, binding,
// controls and panel text, first right after the event and again once the link has settled.
TEST_P(LinkStateTest, EventMovesTheLinkAsTabled)
{
    const Cell& cell = GetParam();
    // The situation is reached before the counting form is added, so draws made while reaching it
    // are not counted.
    ASSERT_NO_FATAL_FAILURE(Reach(cell.from));
    // Bytes heard reach the windows that take data.
    auto* form = new UnitLink::CountingForm;
    form->OnDraw = [this] { ++heardDraws; };
    main->AddChild(form);
    // Only the dialogs shown from here on, by the event itself, are checked.
    const size_t shown = Dialogs::History().size();
    ASSERT_NO_FATAL_FAILURE(Apply(cell));
    // Compared by name so a failure prints readable states.
    EXPECT_STREQ(Name(DataLink::Current()), Name(cell.state));
    EXPECT_EQ(DataLink::Bound(), cell.bound);
    ExpectControls(cell.state, cell.bound);
    // Panel 3 is written from the state.
    EXPECT_EQ(main->PanelText(3), DataLink::Describe());
    if (cell.state == State::None || (cell.state == State::Aside && cell.bound == Kind::None))
        EXPECT_EQ(main->PanelText(3), QString());
    // Nothing is refused: a recording asked for starts or waits for its unit.
    for (size_t i = shown; i < Dialogs::History().size(); ++i)
        EXPECT_FALSE(Dialogs::History()[i].text.startsWith(QStringLiteral("No recording was started")))
            << Dialogs::History()[i].text.toStdString();
    // A requested recording must either run or be waiting, never be refused.
    if (cell.event == Event::Recording)
        EXPECT_TRUE(gLogOn || mBinIO::RecordingWaits());
    // Cells that go on are checked again once the unit's answer or the next look has come.
    if (cell.settles) {
        // A TCP link that was running is made again to the same unit; waiting for its new client
        // comes before waiting for the state.
        if (cell.from == From::RunningTcp || cell.from == From::SilentTcp)
            ASSERT_TRUE(tcp.WaitForClient()); // the connection made again
        // Both branches wait for the state that is due; only the first attaches a message naming
        // the state actually reached.
        if (*cell.settles != State::Down)
            EXPECT_TRUE(WaitFor([&] { return DataLink::Current() == *cell.settles; }))
                << Name(DataLink::Current()) << " where " << Name(*cell.settles) << " was due";
        else
            EXPECT_TRUE(WaitFor([&] { return DataLink::Current() == State::Down; }));
        // The binding, controls and panel must still agree with the settled state.
        EXPECT_EQ(DataLink::Bound(), cell.bound);
        ExpectControls(*cell.settles, cell.bound);
        EXPECT_EQ(main->PanelText(3), DataLink::Describe());
        // A recording that waited through Connecting is running once the link runs.
        if (cell.event == Event::Recording && *cell.settles == State::Running)
            EXPECT_TRUE(gLogOn);
        // A recording that meets refusals keeps waiting while the link is Down.
        if (cell.event == Event::Recording && *cell.settles == State::Down)
            EXPECT_TRUE(mBinIO::RecordingWaits());
    }
    // A recording still waiting for its unit is given up, as a second press does.
    if (mBinIO::RecordingWaits())
        main->cmdToolBar[6]->click();
}

// One test per cell, 80 in all, named situation_event, e.g. "RunningTcp_TimeUp". The names are
// unique because the coverage test allows each pair only once.
INSTANTIATE_TEST_SUITE_P(EveryStateAndEvent, LinkStateTest, ::testing::ValuesIn(kCells),
                         [](const ::testing::TestParamInfo<Cell>& info) {
                             return std::string(Name(info.param.from)) + "_" + Name(info.param.event);
                         });

} // namespace
