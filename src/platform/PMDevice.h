// Stand-in for the ergometer performance monitor's vendor library: the same
// operations (library set-up, discovery, firmware and hardware version, serial
// number, shut-down, CSAFE protocol set-up and one CSAFE command), each
// returning a 16-bit status, 0 for success.
//
// This platform has no driver for the monitor, so the library sets itself up
// but discovery finds no monitor, and every call that needs one fails with
// NoUnit. In scripted mode (tests) a scripted monitor takes its place: the
// test says how many units discovery finds, what the version and serial calls
// fill in, and queues the word tables the CSAFE commands get back; the
// monitor records every call and every command frame it was sent.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace PMDevice {

// Status codes other than Ok are this stand-in's own.
enum Status : int16_t {
    Ok = 0,
    NoUnit = 1,      // no monitor at that address (none was discovered)
    BadArgument = 2, // a count larger than its table, or an empty text buffer
    NoReply = 3,     // the monitor did not answer the command
};

// Sets up the library.
int16_t DDI_init();
// Counts the monitors from startAddress on. The product name goes in and may
// be written over in place (within its length); count comes back.
int16_t DDI_discover_pm3s(QByteArray& productName, uint16_t startAddress, uint16_t& count);
// Fill buf (len bytes) with a NUL-terminated text; buf is untouched on failure.
int16_t DDI_fw_version(uint16_t unit, char* buf, uint16_t len);
int16_t DDI_hw_version(uint16_t unit, char* buf, uint16_t len);
int16_t DDI_serial_number(uint16_t unit, char* buf, uint16_t len);
int16_t DDI_shutdown(uint16_t unit);
int16_t CSAFE_init_protocol(uint16_t timeout);
// Sends the first cmdCount words of cmd to the monitor. rspCount goes in as
// the number of reply words the caller can take and comes back as the number
// written to rsp (a longer reply is cut there).
int16_t CSAFE_command(uint16_t unit, uint16_t cmdCount, std::span<const int32_t> cmd, uint16_t& rspCount,
                      std::span<int32_t> rsp);

// ---- scripted mode, for tests ----

// One answer to a CSAFE command.
struct Reply {
    int16_t Status = Ok;
    std::vector<int32_t> Words;
};

struct Monitor {
    // What the monitor says.
    uint16_t Units = 0;         // monitors discovery finds
    QByteArray ProductNameOut;  // written over the product name at discovery when not empty
    QByteArray Firmware, Hardware, Serial;
    std::deque<Reply> Replies;  // answers to the CSAFE commands, in order
    // Forced statuses; unset, each call succeeds as far as the units allow.
    std::optional<int16_t> InitStatus, DiscoverStatus, FwStatus, HwStatus, SerialStatus, CsafeInitStatus,
        ShutdownStatus;

    // What the program did.
    std::vector<QString> Calls;               // operation names in call order
    QByteArray ProductNameIn;                 // product name handed to discovery
    uint16_t StartAddress = 0xFFFF;
    std::vector<uint16_t> Addresses;          // unit address of every call that takes one
    std::vector<uint16_t> BufferLens;         // buffer length of every version or serial call
    std::vector<std::vector<int32_t>> Frames; // command words of every CSAFE command
    std::vector<uint16_t> ReplySizesIn;       // reply size passed in with each command
};

// Turns scripted mode on or off; either way the monitor starts afresh.
void SetScripted(bool on);
bool IsScripted();
// The scripted monitor (the driverless default while not scripted).
Monitor& Script();

} // namespace PMDevice
