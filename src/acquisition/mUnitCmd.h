// The telemetry unit's text commands: every command line the program sends,
// writing a line to a serial port, taking what the unit has sent back, the
// fixed waits, and the parsers of the three list replies (Bluetooth devices
// found, BLE sensors found, registered device slots).
//
// A command is "#", the name, then "?" (query), "=" and comma-separated
// parameters (setting) or nothing, ended by one carriage return. The unit
// answers with lines "#NAME:value" ended by a carriage return. Nothing waits
// for an acknowledgement: a reply is whatever has arrived when it is read.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class QSerialPort;

namespace mUnitCmd {

// ---- fixed command texts (without the carriage return) ----
// The set-up command carries the four characters "<CR>" as text.
inline constexpr char kSetup[] = "#SETUP<CR>";
inline constexpr char kUtcQuery[] = "#UTC?";
inline constexpr char kPortCfgQuery[] = "#PORTCFG?";
inline constexpr char kModeQuery[] = "#MODE?";
inline constexpr char kGpsOn[] = "#GPSCFG=2,0,1";
inline constexpr char kGpsOff[] = "#GPSCFG=0,0,0";
inline constexpr char kGpsCfgQuery[] = "#GPSCFG?";
inline constexpr char kBTFind[] = "#WLDEVFND=10";
inline constexpr char kBLEScan[] = "#BLSCAN=1";
inline constexpr char kBTSlotsQuery[] = "#WLDEVCFG?";
inline constexpr char kBLESlotsQuery[] = "#BLDEVCFG?";
inline constexpr char kWlCfgQuery[] = "#WLCFG?";
inline constexpr char kBlCfgQuery[] = "#BLCFG?";
inline constexpr char kAcclCfg[] = "#ACCLCFG=0,4000,0,4000,0,4000";
inline constexpr char kGyroCfg[] = "#GYROCFG=8100,1,8100,1,8100,1";
inline constexpr char kGyroCfgQuery[] = "#GYROCFG?";
inline constexpr char kAdcQuery[] = "#ADCHWCFG?";
// Put into the free-command box after the ADC query, for the user to complete.
inline constexpr char kAdcSetStart[] = "#ADCHWCFG=1,";
inline constexpr char kSNQuery[] = "#SN?";
inline constexpr char kChMskQuery[] = "#CHMSK?";
inline constexpr char kSave[] = "#SAVE";
inline constexpr char kBLCon[] = "#BLCON";
inline constexpr char kRun[] = "#RUN";
inline constexpr char kReset[] = "#RST";

// Address text of an empty slot.
inline constexpr char kEmptyBTAddr[] = "0000,0000,0000";
inline constexpr char kEmptyBLEAddr[] = "00,00,00,00,00,00";
inline constexpr int kSlots = 8; // slots 0 to 7 of each kind

// ---- commands with parameters ----
// "#UTC=YYYY/MM/DD-hh:mm:ss" of the given local time. The separators are
// always "/" and ":", whatever the locale.
QString UtcSet(const QDateTime& local);
// PORTCFG code of a rate: 57600 -> 4, 115200 -> 0, 256000 -> 1; -1 for others.
int PortCfgCode(int32_t bauds);
// "#PORTCFG=code,rts"; empty for a rate without a code.
QString PortCfgSet(int32_t bauds, int16_t rts);
// "#MODE=2,40,0", "#MODE=2,20,0", "#MODE=2,10,0" for 25, 50, 100 Hz; empty for others.
QString ModeSet(int hz);
// "#WLCFG=0", "#WLCFG=1,FF,0", "#WLCFG=2,FF,0" for Bluetooth none, manual, automatic.
QString WlCfgSet(int mode);
// "#BLCFG=n,FF,15" for BLE mode n (0 none, 1 manual, 2 automatic).
QString BlCfgSet(int mode);
// "#WLDEVCFG=slot,on,address" (Bluetooth) or "#BLDEVCFG=slot,on,address" (BLE);
// on is the slot's on/off text read as a whole number.
QString SlotSet(bool ble, int slot, const QString& on, const QString& address);
// The channel mask line of a slave option: 0 "4", 1 "8 normal", 2 "8 wireless",
// anything else "16 (old)".
QString ChMskSet(int slaveOption);

// ---- the wire ----
// The bytes of a command line: one byte per character, then a carriage return.
QByteArray Line(const QString& text);
// Writes the line to the port and hands it to the system at once; false (and
// nothing written) when the port is not open.
bool Send(QSerialPort& port, const QString& text);
// Every byte waiting at the port, one character per byte; never waits. Empty
// when nothing waits or the port is not open.
QString ReadWaiting(QSerialPort& port);

// ---- waits ----
inline constexpr double kBTFindWait = 13.0;  // WLDEVFND
inline constexpr double kBLEScanWait = 2.0;  // BLSCAN
inline constexpr double kSlotReadWait = 0.5; // WLDEVCFG? and BLDEVCFG?
// Waits the time, keeping events flowing (mGlobFunc::WaitSeconds).
void Wait(double seconds);

// ---- list replies ----
// The lines of a reply that have their carriage return; the text after the
// last carriage return is not a line yet.
QStringList ReplyLines(const QString& reply);
// Every "#WLDEVFND:value" line's value, trimmed, in order (duplicates kept).
QStringList ParseFoundBT(const QString& reply);
// The addresses of the "#BLSCAN:address-EmPower..." lines, in order; other
// sensors and values without "-" are left out. Duplicates are kept: the
// caller lists each address once.
QStringList ParseFoundBLE(const QString& reply);

struct SlotLine {
    int Slot = 0;    // 0 to 7
    int16_t On = 0;  // the on/off value as the unit sent it, rounded
    QString Address; // the address fields as received, joined with ","
};
// The "#WLDEVCFG:slot,on,a,b,c" (Bluetooth) or "#BLDEVCFG:slot,on,a,b,c,d,e,f"
// (BLE) lines, in order. A line with a space before the colon, too few fields
// or a slot outside 0 to 7 is left out.
std::vector<SlotLine> ParseSlots(const QString& reply, bool ble);

} // namespace mUnitCmd
