// The data link to the telemetry unit: a serial port (a USB-serial adapter)
// or a TCP connection to the unit's network module, chosen by the setting
// "General"/"gConnection" (0 serial, 1 TCP). Opening the link sizes the
// packet length and the channel count by system mode and clears the current
// sample; the main window's receive handlers frame what arrives (one framer
// per link, kept here) and take each whole packet through TakePacket. Who
// opens and closes the main window's link, and when: DataLink.
//
// COM port numbers, as the settings file keeps them ("COM port"), map to
// device paths in ComPortDevice alone: USB serial adapters first, then the
// other serial devices, counted from 1.
#pragma once

#include "acquisition/DataLink.h"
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
// rewritten). The port is left closed. False when none opens. For another
// port than the main window's, false at once while the main window's link is
// bound to a serial device, open or lost: that device is the unit's, and no
// other stands in for it nor is saved in its place.
bool FindComPort(QSerialPort& port);

// Opens the data link on a serial port. The main window's port: its link
// has one owner (DataLink), which brings back the bound link or opens the
// chosen one when none is bound. Another port (the unit set-up's own, the
// ergometer panel's) opens as OpenSerialPort says when the serial link is
// chosen, and stays closed with "Wi-Fi TCP/IP" chosen. False when the link
// could not be opened.
bool OpenDataPort(QSerialPort& port);
// The serial opening of another port than the main window's: finds a port,
// writes "COM port n" (or "No COM ports found") into status panel 3 and opens
// it as OpenSerialDevice does. False, with the reason in `why`, when it could not.
bool OpenSerialPort(QSerialPort& port, QString* why = nullptr);
// Opens a serial device: applies the settings of the system mode and opens
// the port, dropping bytes already waiting; sets gPacketLen and
// MainRec.ChanCount by system mode (not for another port beside the main
// window's bound link), clears the current sample and sets gDT and gDTcur
// from gDataFreq. False, with the reason in `why`, when it could not.
bool OpenSerialDevice(QSerialPort& port, const QString& device, QString* why = nullptr);
// The TCP link opened: the packet length and channel count by system mode,
// the current sample cleared, gDT and gDTcur from the gDataFreq in memory.
void TcpLinkOpened();

// The link's holders, as the windows name them; DataLink owns the link.
inline void HoldDataPort(const QObject* window) { DataLink::Hold(window); }
inline void ReleaseDataPort(const QObject* window) { DataLink::Release(window); }
inline bool HoldsDataPort(const QObject* window) { return DataLink::Holds(window); }
inline bool DataPortHeld() { return DataLink::Held(); }
inline void ResetDataPortHolders() { DataLink::Reset(); }
// Closes the link when no one holds it, and keeps the wireless flag of the
// last slave sub-record in the session header.
inline void CloseDataPort() { DataLink::CloseUnlessHeld(); }

// Where packets come from: the unit's link (0 or less: minus the link's
// opening, DataLink::Opening), or a replay (its number, from mBinIO::ReplayNumber).
inline constexpr int kUnitLink = 0;
inline int UnitOrigin() { return -DataLink::Opening(); }
// Where the packets taken last came from.
inline int gOrigin = kUnitLink;

// One whole packet received or replayed: decoded by the decoder choice and,
// while a recording runs, appended to the raw log whatever the decode gave
// when it comes from the unit's link (a replayed packet never is).
// A packet from another origin than the one before begins a new source
// (BeginSource), whose first packet adds nothing to the missed count (which
// goes on from the program's start): the gap between a log's clock and the
// unit's, or between the unit's last packet before the link closed and its
// first once the link opened again, says nothing of lost packets.
// With a new source (that, or the unit's clock gone back) the panels' shared
// stroke values start at none. The decoder's result: true when the sample is
// to be dispatched.
bool TakePacket(const Packet& packet, int origin = UnitOrigin());

// Status panel 2 after a dispatched sample: live reception and replay.
QString LiveStatusText();
QString ReplayStatusText();

} // namespace mComFast
