// The one owner of the data link to the telemetry unit: the main window's
// serial port or its TCP socket, one at a time. Whoever takes the unit's live
// data holds the link: each window that takes it (the channel indicators, the
// live panels, the calibration and re-zeroing windows from Start Data to Stop
// Data) and the recording, from its start to its end.
//
// The link has one state (State), moved by one transition function, and from
// its opening to its last release one unit it is bound to: the serial device
// the port search found, or the TCP address and port of the settings at that
// opening. The first opening binds the link chosen by "General"/"gConnection";
// everything after it (a later holder, a recording, a dropped connection, a
// failed attempt, a lost device, the end of a replay) brings back that same
// link, never the other one nor another device: the choice applies at the
// next opening with no holder, and status panel 3 says so meanwhile. The link
// closes when the last holder lets go. A replay sets it aside from its start
// to its end: the serial port closes, the socket's packets are dropped.
//
// A TCP connection is tried for a limited time and tried again at a steady
// pace while anyone holds the link. A link that brings no byte for a while is
// said silent, and kept: out of a Wi-Fi's reach for seconds, TCP delivers the
// unit's packets late on the same connection, and a connection made anew
// would lose them. It is given up only when it is dead: the unit closes or
// resets it (a unit restarted meanwhile answers the link's keep-alive probes
// with a reset once it is back in reach), or nothing at all, not even an
// answer to a probe, came from the unit for the dead time. Nothing here waits:
// what waits for the unit is a state that panel 3 shows. This is the only code
// that opens or closes the main window's port and socket; the receive handlers
// ask it whether a link's packets are taken.
#pragma once

#include <QString>

#include <functional>

class QObject;

namespace DataLink {

enum class Kind { None, Serial, Tcp };

enum class State {
    None,       // no link: closed, bound to nothing
    Connecting, // a TCP connection on its way to the bound unit
    Running,    // the bound serial port open, or the TCP connection made
    Silent,     // running, but no byte came for the silent time: said, and kept
    Down,       // the bound link dropped or failed; tried again while held
    Lost,       // the bound serial device is gone; opened again when it is back
    Aside,      // a replay runs: the serial port closed, the socket's packets dropped
};

State Current();
// The kind of link bound (None when none is).
Kind Bound();
// The link whose port or socket is open: the serial port open, or a TCP
// connection made or on its way. None when nothing is open (also while down).
Kind Running();

// How long the link waits, in milliseconds: a TCP connection attempt before
// it counts as failed; the pace of attempts while the link is down (and of
// the look for a lost device); the silence after which a held link is said
// silent; the time with nothing at all from the unit (no data, no answer to a
// keep-alive probe) after which a TCP connection counts as dead.
//
// The dead time: a boat's Wi-Fi drops out for seconds (the launch falls back,
// a bridge, a turn), and TCP resends the unit's queue on a timer that doubles
// from a fraction of a second (about 3, 6, 13 and 25 s after the loss), so a
// drop-out of up to about half a minute is bridged by a resend within seconds
// of the unit coming back. Past 30 s the next resend comes some 50 s after
// the loss: a connection made anew brings the unit's data sooner (within the
// attempts' pace once it is back in reach), and the connection is given up.
struct Times {
    int AttemptMs = 2000;
    int RetryMs = 2000;
    int SilentMs = 5000;
    int DeadMs = 30000;
};
Times CurrentTimes();
void SetTimes(const Times& times);

// Opens the link for the holders to come (the commands that take data): the
// chosen one when none is bound, the bound one when it is down. A link that
// runs or connects is left as it is. True when a link runs or connects;
// false when none could be opened (Failure says why) or a replay sets it aside.
bool Open();
// Closes the link when no one holds it.
void CloseUnlessHeld();
// Why the last opening or attempt failed, as status panel 3 shows it: "No COM
// ports found", "TCP 10.0.0.5:6000 failed: Connection refused" ...
QString Failure();
// Panel 3's text for the link as it stands now.
QString Describe();

// A window takes the unit's live data: it joins the link that runs, brings
// back the bound one that is down, or opens the chosen one when none is
// bound (unless a replay sets the link aside). A window deleted without
// letting go lets go as it goes.
void Hold(const QObject* window);
// The window lets go; the link closes when no one holds it any more.
void Release(const QObject* window);
bool Holds(const QObject* window);
// A window or the recording holds the link (a recording waiting for the unit among them).
bool Held();

// The recording takes the link. `start` runs once the link runs (at once
// when it does, or once the unit answers: a TCP connection made, a lost
// device back) and says whether the recording started: the link is let go
// unless it did. Meanwhile the recording waits, holding the link, through
// every attempt that fails, until the unit answers or the recording is given
// up (ReleaseRecording). `refused` runs at once with the reason, and nothing
// else runs, only when waiting cannot bring the unit: no unit can be bound
// (no TCP address or port set, no serial port found, the unit's port taken by
// a window that does not feed recordings), a replay sets the link aside, or a
// recording that runs holds a link that is not running (it goes on). Returns
// the state the take is in: Started (start ran and said yes), Waiting, or
// Refused (refused ran, or start said no). Without a main window there is no
// link to take, and start runs at once; so it does when a window's own port
// takes the unit and feeds the recording.
enum class Take { Started, Waiting, Refused };
Take TakeForRecording(std::function<bool()> start, std::function<void(const QString&)> refused);
// A recording waits for the unit.
bool RecordingWaits();
// The recording lets go of the link, or gives up waiting for it (nothing runs then).
void ReleaseRecording();

// A window takes the unit over a serial port of its own (the ergometer panel,
// the unit set-up), from the opening of that port to its closing: meanwhile
// the main window's serial link neither opens nor searches for a port (its
// search would take another device for the unit's). A window that feeds the
// recording from its port (`feedsRecording`: the ergometer panel) takes
// recordings over; beside another (the set-up) a recording is refused.
// `name` says where, for panel 3.
void OwnPortOpened(const QObject* window, const QString& name, bool feedsRecording);
void OwnPortClosed(const QObject* window);

// A replay starts: the serial port closes, the TCP packets are set aside.
void SetAside();
// The replay ended: the bound link comes back for the holders that remain
// once the event that ended it is over (its windows may be closing with it);
// with none left, it closes.
void GiveBack();
bool Aside();

// The packets of this link go to the windows and the recording: it is the
// bound link, and it runs (silent or not).
bool Takes(Kind link);
// The receive handlers heard bytes on the link: it is not silent.
void Heard();
// A number for the link's packets since it last opened unbound: a new one at
// each fresh opening, the same across a drop and its return.
int Opening();

// "General"/"gConnection" or the TCP settings changed: a bound link stays as
// it is until its last holder lets go (panel 3 names it and the one that
// follows); with none bound, the chosen one opens for the holders that wait.
void ChoiceChanged();

// The socket's events, from the main window.
void TcpConnected();
void TcpFailed(const QString& reason);
void TcpDisconnected();
// The system gave the connection up: nothing came from the unit for the dead time.
void TcpTimedOut();
// The main window's serial port failed: for good (the system says its
// device is gone), or a read failed. When its device is no longer there (a
// USB adapter pulled out) the port closes, panel 3 says so, and it opens
// again on that device once it is back. A read that failed on a device still
// there changes nothing.
void SerialFailed(bool forGood);

// Runs now what the link's timer would run when due (an attempt's time
// limit, the next attempt, the look for a lost device, the silent time taken
// as elapsed): tests drive the link's time with it.
void RunTimerNow();

// Forgets every holder, the binding and the replay's setting aside, the
// port and socket left as they are: a fresh start (the main window going,
// tests). The times stay as they were set.
void Reset();

} // namespace DataLink
