// The telemetry unit's side of the packet stream, for tests: builds the
// payloads and framed packets a master or slave unit sends, from channel
// values given as the decoders store them in the current sample, so a test
// can go from values to bytes and back.
#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace UnitSimulator {

// One slave sub-record of a master packet.
struct SlaveRecord {
    bool Present = true;           // false: only a zero presence word is sent
    int Channels = 8;              // 16, 8 or 4
    bool Wireless = false;         // values sent offset-coded
    bool Extra = false;            // two extra values (heart rate) after the channels
    std::vector<int32_t> Values;   // channel values as stored (wireless: 8192 = zero); missing ones send 0
    int32_t Extra1 = 0, Extra2 = 0;
    // Type byte remainder to send; -1: the one Channels calls for. An unlisted
    // remainder sends as many values as the last present record of the packet.
    int TypeRemainder = -1;
    int32_t Presence = 1;          // presence word of a present record (not 0)
};

// A slave that sent no data.
inline SlaveRecord Absent()
{
    SlaveRecord r;
    r.Present = false;
    return r;
}

// One master packet (system mode 61).
struct MasterSample {
    int64_t TimeMs = 0;
    int32_t FormatCode = 26;             // 26, 34, 36, 38; any other sends no GPS block
    std::array<int32_t, 17> Chans{};     // elements 1 to 16 as stored: 5 to 10 offset-coded (8192 = zero)
    std::vector<SlaveRecord> Slaves;
    int Units = -1;                      // units byte; -1: one more than Slaves
    uint8_t Trailing = 0;
};

// Element value a signed reading of channels 5 to 10 is stored as.
inline int32_t OffsetCoded(int32_t signedValue) { return signedValue + 8192; }

// Payload of a master packet.
QByteArray MasterPayload(const MasterSample& s);
// Payload of a slave packet of system mode 66 (elements 1 to 18), 67 (1 to 8),
// 68 (1 to 8, encoder pairs) or any other mode (no channels).
QByteArray SlavePayload(int sysMode, int64_t timeMs, const std::array<int32_t, 19>& elements);

// Sync byte, three header bytes announcing the payload's length, the payload.
QByteArray Frame(const QByteArray& payload, uint8_t sync = 0x80, uint8_t h0 = 0);
inline QByteArray MasterPacket(const MasterSample& s) { return Frame(MasterPayload(s)); }
inline QByteArray SlavePacket(int sysMode, int64_t timeMs, const std::array<int32_t, 19>& elements)
{
    return Frame(SlavePayload(sysMode, timeMs, elements));
}

// The elements of the current sample a master packet carries (up to element
// 84), with the values it carries there; GPS blocks as the format code sends them.
std::map<int, int32_t> CarriedElements(const MasterSample& s);

} // namespace UnitSimulator
