// The data link to the telemetry unit: a serial port (a USB-serial adapter)
// or a TCP connection to the unit's network module, chosen by the setting
// "General"/"gConnection" (0 serial, 1 TCP). Opening the link sizes the
// packet length and the channel count by system mode and clears the current
// sample; the main window's receive handlers frame what arrives (one framer
// per link, kept here) and take each whole packet through TakePacket.
//
// COM port numbers, as the settings file keeps them ("COM port"), map to
// device paths in ComPortDevice alone: USB serial adapters first, then the
// other serial devices, counted from 1.
#pragma once

#include "acquisition/PacketFramer.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class QObject;
class QSerialPort;
struct MainRec;

namespace mComFast {

// Framed packet length the serial handler waits for (its receive threshold);
// 0 until a link is opened for a known system mode.
inline int16_t gPacketLen = 0;

// "address:port" the main window's socket was last sent to.
inline QString gTcpEndpoint;

// Unread bytes of each link: the start of a packet still arriving.
inline PacketFramer gSerialFramer;
inline PacketFramer gTcpFramer;

// A replay holds the unit's TCP packets back (they are set aside), as it closes
// the serial port: from its start until it ends or, while it is paused, a
// command opens the link again. While the replay runs, the packets of either
// link are set aside whatever opened it (mBinIO::ReplayRuns).
inline bool gTcpHeld = false;

// Port settings, channel count and packet length of a system mode.
struct ModeLink {
    bool Known = false;       // false: a mode outside the table, which changes nothing
    QString Settings;         // "57600,n,8,1": speed, parity, data bits, stop bits
    int16_t ChanCount = 0;
    int16_t PacketLen = 0;
};
// Modes 60 to 65: the given speed, SlaveChans * Slaves + 16 channels and
// (2 * SlaveChans + 4) * Slaves + 39 bytes; 66: 115200, 18 channels, 53 bytes;
// 67 and 68: 115200, 8 channels, 53 bytes.
ModeLink LinkByMode(const MainRec& main, int32_t bauds);
// Puts a settings text ("57600,n,8,1") onto a port: speed, no parity, 8 data
// bits, 1 stop bit, no flow control. False when the text is not of that form.
bool ApplySerialSettings(QSerialPort& port, const QString& settings);

// The serial devices COM ports 1, 2 ... stand for: the environment variable
// KESTANE_SERIAL_PORTS ("path1:path2:...") when set, otherwise the system's
// serial ports in OrderSerialDevices order.
QStringList SerialDevices();
// USB serial adapters (ttyUSB*, ttyACM*) first, then the others, each group in
// name order with numbers compared as numbers (ttyUSB2 before ttyUSB10).
QStringList OrderSerialDevices(QStringList paths);
// Device path of COM port n (1-based); empty when there is no such port.
QString ComPortDevice(int n);

// Finds a serial port that opens: the saved gCOMport first, otherwise ports 1
// to 16, the first that opens becoming gCOMport (the settings file is then
// rewritten). The port is left closed. False when none opens, and at once
// when the saved port is held by the main window's link and `port` is another.
bool FindComPort(QSerialPort& port);
// True when COM port n is the one the main window's serial port holds open.
bool HeldByMainLink(int comPort);

// Opens the link chosen by "General"/"gConnection". Serial: finds a port,
// writes "COM port n" (or "No COM ports found") into status panel 3, applies
// the settings of the system mode and opens the port, dropping bytes already
// waiting. TCP, for the main window's port only: connects the main window's
// socket to "General"/"gTCPaddress" and "General"/"gTCPport" without waiting
// (a socket already connected or connecting is left as it is) and names the
// endpoint in status panel 3; another port stays closed. Both set gPacketLen
// and MainRec.ChanCount by system mode (not while the TCP link runs, when
// another port opens), clear the current sample and set gDT and gDTcur from
// gDataFreq. False when the link could not be opened.
bool OpenDataPort(QSerialPort& port);

// Status panel 3 when the TCP link fails, with the reason, or when the unit closes it.
void TcpLinkFailed(const QString& reason);
void TcpLinkClosed();

// The data port, the main window's serial port, has holders: the recording,
// and each window that takes live data from the unit (the channel indicators,
// the live panels, the ergometer panel, the re-zeroing and calibration windows
// between their Start Data and Stop Data). Holding opens nothing: the commands
// that take data open the link (OpenDataPort). The port closes when the last
// holder lets go (CloseDataPort), and a window's hold ends with the window at
// the latest. The TCP socket is never closed here.
void HoldDataPort(const QObject* window);
// Lets go of the window's hold: the port closes if no one else holds it.
void ReleaseDataPort(const QObject* window);
bool HoldsDataPort(const QObject* window);
// The recording's hold, from its start to its end (mBinIO).
void RecordingHoldsDataPort(bool holds);
// Anyone holds the port.
bool DataPortHeld();
// Forgets every holder, the port left as it is: a fresh start (tests).
void ResetDataPortHolders();
// Start Data: the window's hold, and the serial link opened when it is the
// link chosen and the port is closed (a Stop Data before let go of it), unless
// a replay holds the unit's data back (its end opens the port again).
void TakeDataPort(const QObject* window);

// The one door: closes the main window's serial port when no one holds it, and
// keeps the wireless flag of the last slave sub-record in the session header.
void CloseDataPort();
// A replay holds the unit's live data back: the serial port closes whoever
// holds it. True when it was open (the replay's end opens it again).
bool SetDataPortAside();
// Opens the main window's serial port again on the device and settings it had,
// dropping bytes from before. False when it will not open (or was never set up).
bool ReopenDataPort();

// Where packets come from: the unit's link, or a replay (its number, from
// mBinIO::ReplayNumber).
inline constexpr int kUnitLink = 0;
// Where the packets taken last came from.
inline int gOrigin = kUnitLink;

// One whole packet received or replayed: decoded by the decoder choice and,
// while a recording runs, appended to the raw log whatever the decode gave
// when it comes from the unit's link (a replayed packet never is).
// A packet from another origin than the one before begins a new source
// (BeginSource) and the missed count afresh: the gap between a log's clock
// and the unit's says nothing of lost packets. With a new source (that, or
// the unit's clock gone back) the panels' shared stroke values start at none.
// The decoder's result: true when the sample is to be dispatched.
bool TakePacket(const Packet& packet, int origin = kUnitLink);

// Status panel 2 after a dispatched sample: live reception and replay.
QString LiveStatusText();
QString ReplayStatusText();

} // namespace mComFast
