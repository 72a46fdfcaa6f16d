// The one owner of the data link to the telemetry unit: the main window's
// serial port or its TCP socket, one at a time. Whoever takes the unit's live
// data holds the link: each window that takes it (the channel indicators, the
// live panels, the calibration and re-zeroing windows from Start Data to Stop
// Data) and the recording, from its start to its end. The first hold opens
// the link chosen by "General"/"gConnection" when none runs; a later holder
// joins the link as it runs (no port search, no reopening, the packet on its
// way kept); the link closes when the last holder lets go. A replay sets the
// link aside from its start to its end, paused or running: the serial port
// closes, the socket's packets are dropped, and nothing opens the link
// meanwhile; at the replay's end the link opens again for the holders that
// remain. The other link chosen while one runs follows once the running one
// has closed (status panel 3 says so): one link feeds the windows and the log
// at a time. This is the only code that opens or closes the main window's
// port and socket; the receive handlers ask it whether a link's packets are taken.
#pragma once

#include <QString>

class QObject;

namespace DataLink {

enum class Kind { None, Serial, Tcp };

// The link that runs: the main window's serial port open, or its socket
// connected or on its way.
Kind Running();

// Opens the chosen link when none runs, for the holders to come (the
// commands that take data). A link that runs is left as it is. True when a
// link runs, a TCP connection perhaps still on its way; false when none could
// be opened (Failure says why) or a replay sets the link aside.
bool Open();
// Why the last opening failed: "No COM ports found", "COM port 3 did not
// open", or the TCP link's failure as status panel 3 shows it.
QString Failure();

// A window takes the unit's live data: the link opens if none runs (and no
// replay sets it aside), or the window joins the one that runs. A window
// deleted without letting go lets go as it goes.
void Hold(const QObject* window);
// The window lets go; the link closes when no one holds it any more.
void Release(const QObject* window);
bool Holds(const QObject* window);
// A window or the recording holds the link.
bool Held();

// Whether a recording can take the link: one runs, or the chosen one opens
// now; a TCP link once the unit answers it (waited for a few seconds, events
// flowing, no input taken); with a replay setting it aside (it ends as the
// recording starts), whether the chosen one would open. False with the reason
// in Failure. An opening nobody takes in the end closes at Settle. Without a
// main window there is no link to take, and nothing stands in the way.
bool ReadyForRecording();
// The recording's hold, from its start to its end: taking it opens the link
// as a window's hold does; letting go closes it when no window holds it.
void HoldForRecording(bool holds);

// A window takes the unit over a serial port of its own (the ergometer
// panel), from the opening of that port to its closing: meanwhile the main
// window's serial link does not open (its search would take another device
// for the unit's), and a recording takes its packets from that window.
void OwnPortOpened(const QObject* window);
void OwnPortClosed(const QObject* window);

// Closes the link when no one holds it, and keeps the wireless flag of the
// last slave sub-record in the session header.
void Settle();

// A replay starts: the serial port closes, the TCP packets are set aside.
void SetAside();
// The replay ended: once the event that ended it is over (its windows may be
// closing with it), the link opens again for the holders that remain, or
// closes when none remains.
void GiveBack();
bool Aside();

// The packets of this link go to the windows and the recording: it is the
// link that runs, and no replay sets it aside.
bool Takes(Kind link);

// "General"/"gConnection" changed. A link that runs goes on until its last
// holder lets go, panel 3 naming it and the one that follows; with none
// running, the chosen one opens for the holders that wait.
void ChoiceChanged();

// The socket's events. Panel 3 says that the connection failed, with the
// reason, or that the unit closed it; a disconnected socket is closed here.
// While anyone holds the link (a recording, a window), a failed or dropped
// connection is made again a couple of seconds later, and again until it
// holds: the unit switched off and on, or back within the Wi-Fi's reach,
// feeds the recording again without a window having to open the link.
void TcpFailed(const QString& reason);
void TcpClosed();
void TcpDisconnected();

// The main window's serial port failed: for good (the system says its
// device is gone), or a read failed and its device is no longer there (a USB
// adapter pulled out). It closes, panel 3 says so, and while anyone holds the
// link it opens again on that device once the device is back. A read that
// failed on a device still there changes nothing.
void SerialFailed(bool forGood);

// Forgets every holder and the replay's setting aside, the link left as it is: a fresh start (tests).
void Reset();

} // namespace DataLink
