#include "acquisition/mComFast.h"

#include "core/mGlobData.h"
#include "platform/NumText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mComFast {

namespace {

// Payloads never exceed 16384 bytes on the wire; longer spans are only read up to the 16-bit limit.
void SetPayloadLast(std::span<const uint8_t> payload)
{
    const qsizetype length = std::min<qsizetype>(static_cast<qsizetype>(payload.size()), 32768);
    gPktLast = static_cast<int16_t>(length - 1);
}

// Starts reading a payload: positions from 0, every field so far in range.
void BeginFields()
{
    gPktPos = 0;
    gPktOK = true;
}

// Bounds check shared by every reader; false marks the packet short.
inline bool Take(std::span<const uint8_t> payload, int width, int& pos)
{
    pos = gPktPos;
    const int last = static_cast<int>(std::min<qsizetype>(gPktLast, static_cast<qsizetype>(payload.size()) - 1));
    if (pos < 0 || pos + width - 1 > last) {
        gPktOK = false;
        return false;
    }
    gPktPos = static_cast<int16_t>(pos + width);
    return true;
}

// Values a packet carries past the end of the sample are dropped.
inline void Put(int element, double value)
{
    if (element >= 0 && element <= kRawRowLast)
        gRawRow[element] = value;
}

// Counters step by one unless that would overflow; such a step is skipped.
inline void CountPacket()
{
    if (gPacketCount < std::numeric_limits<int32_t>::max())
        ++gPacketCount;
}

void AddMissed(double amount)
{
    const double sum = static_cast<double>(gMissed) + amount;
    if (std::isfinite(sum) && sum >= std::numeric_limits<int32_t>::min() && sum <= std::numeric_limits<int32_t>::max())
        gMissed = static_cast<int32_t>(sum);
}

void ApplyFirstPacket(double origin)
{
    if (!gFirstPacket)
        return;
    gTime0 = NumText::ToInt32(origin);
    gFirstPacket = false;
}

// One slave sub-record layout: channel count and whether two extra values follow.
struct SubLayout {
    int count = 0;
    bool extra = false;
};

void DecodeSlaveRecords(std::span<const uint8_t> payload)
{
    int base = 16;
    SubLayout last; // of the last present sub-record of this packet; none yet: no channels, no extras
    for (int s = 0; s < gSlaveCount; ++s) {
        if (Read14(payload) == 0) {
            // No data from this slave: its slot is as wide as the last present one.
            base += last.count + (last.extra ? 2 : 0);
            continue;
        }
        gSlaveWireless = false;
        Read7(payload);
        int type = Read7(payload);
        bool wireless = false;
        SubLayout cur{0, true};
        if (type >= 32) {
            wireless = true;
            type -= 32;
        }
        if (type >= 16) {
            cur.extra = false;
            type -= 16;
        }
        switch (type) {
        case 0: cur.count = 16; break;
        case 10:
        case 12: cur.count = 8; break;
        case 14: cur.count = 4; break;
        default: cur.count = last.count; break;
        }
        if (wireless)
            gSlaveWireless = true;
        for (int i = 1; i <= cur.count; ++i) {
            int32_t v;
            if (wireless) {
                v = ReadOffset14(payload);
            } else {
                v = Read14(payload);
                if (v < 0 || v > 16383)
                    v = 0;
            }
            Put(base + i, v);
        }
        if (cur.extra) {
            Put(base + cur.count + 1, Read14OrZero(payload));
            Put(base + cur.count + 2, Read14OrZero(payload));
        }
        base += cur.count + (cur.extra ? 2 : 0);
        last = cur;
    }
}

// Source numbers handed out so far; never reused, not even by a reader's own state.
int32_t sSources = 0;

DecodeState SaveDecodeState()
{
    DecodeState s;
    s.RawRow = gRawRow;
    s.PacketCount = gPacketCount;
    s.SampleTime = gSampleTime;
    s.MeasFreq = gMeasFreq;
    s.DTcur = gDTcur;
    s.Missed = gMissed;
    s.Time0 = gTime0;
    s.FirstPacket = gFirstPacket;
    s.LastExtra = gLastExtra;
    s.SlaveCount = gSlaveCount;
    s.SlaveWireless = gSlaveWireless;
    s.PrevTime = gPrevTime;
    s.HavePrev = gHavePrev;
    s.Source = gSource;
    return s;
}

void RestoreDecodeState(const DecodeState& s)
{
    gRawRow = s.RawRow;
    gPacketCount = s.PacketCount;
    gSampleTime = s.SampleTime;
    gMeasFreq = s.MeasFreq;
    gDTcur = s.DTcur;
    gMissed = s.Missed;
    gTime0 = s.Time0;
    gFirstPacket = s.FirstPacket;
    gLastExtra = s.LastExtra;
    gSlaveCount = s.SlaveCount;
    gSlaveWireless = s.SlaveWireless;
    gPrevTime = s.PrevTime;
    gHavePrev = s.HavePrev;
    gSource = s.Source;
}

} // namespace

void BeginSource()
{
    if (sSources < std::numeric_limits<int32_t>::max())
        ++sSources;
    gSource = sSources;
    gPrevTime = {};
    gHavePrev = {};
}

OwnDecodeState::OwnDecodeState() : mSaved(SaveDecodeState())
{
    RestoreDecodeState(DecodeState{});
}

OwnDecodeState::~OwnDecodeState()
{
    RestoreDecodeState(mSaved);
}

void ClearRawRow() { gRawRow.fill(0); }

int32_t Read7(std::span<const uint8_t> payload)
{
    int pos;
    if (!Take(payload, 1, pos))
        return 0;
    return payload[pos];
}

int32_t Read14(std::span<const uint8_t> payload)
{
    int pos;
    if (!Take(payload, 2, pos))
        return 0;
    return payload[pos] + 128 * payload[pos + 1];
}

int32_t ReadOffset14(std::span<const uint8_t> payload)
{
    int pos;
    if (!Take(payload, 2, pos))
        return 8192;
    const int32_t v = payload[pos] + 128 * payload[pos + 1];
    return v <= 8191 ? v + 8192 : v - 8192;
}

int32_t Read14OrZero(std::span<const uint8_t> payload) { return Read14(payload); }

int32_t Read28(std::span<const uint8_t> payload)
{
    int pos;
    if (!Take(payload, 4, pos))
        return 0;
    return payload[pos] + 128 * payload[pos + 1] + 16384 * payload[pos + 2] + 2097152 * payload[pos + 3];
}

int64_t ReadTimeStamp(std::span<const uint8_t> payload)
{
    int pos;
    if (!Take(payload, 5, pos))
        return 0;
    return payload[pos] + 128 * payload[pos + 1] + 16384 * payload[pos + 2] + 2097152 * payload[pos + 3] +
           int64_t{268435456} * payload[pos + 4];
}

void ReadGpsPair(std::span<const uint8_t> payload, bool present)
{
    if (present) {
        gLastExtra[11] = Read14(payload);
        gLastExtra[12] = Read14(payload);
    }
    gRawRow[11] = gLastExtra[11];
    gRawRow[12] = gLastExtra[12];
}

void ReadGpsPosition(std::span<const uint8_t> payload, bool present)
{
    if (present) {
        gLastExtra[13] = Read28(payload);
        gLastExtra[14] = Read28(payload);
        gLastExtra[15] = Read14(payload);
    }
    gRawRow[13] = gLastExtra[13];
    gRawRow[14] = gLastExtra[14];
    gRawRow[15] = gLastExtra[15];
}

void ReadGpsExtra(std::span<const uint8_t> payload, bool present)
{
    if (present)
        gLastExtra[16] = Read14(payload);
    gRawRow[16] = gLastExtra[16];
}

bool DecodeMasterPacket(std::span<const uint8_t> payload)
{
    SetPayloadLast(payload);
    // Payload bytes are 7-bit groups; a byte with bit 7 set means a broken packet.
    for (size_t i = 0; i + 1 < payload.size(); ++i) {
        if (payload[i] >= 0x80)
            return false;
    }
    BeginFields();

    const double t = static_cast<double>(ReadTimeStamp(payload)) / 1000.0;
    gPktPos = 5;
    gRawRow[0] = t;
    ApplyFirstPacket(t);
    gSampleTime = t - gTime0;

    const int32_t units = Read7(payload);
    const int32_t format = Read14(payload);
    Read7(payload);
    Read7(payload);
    for (int ch = 1; ch <= 4; ++ch)
        gRawRow[ch] = Read14(payload);
    for (int ch = 5; ch <= 10; ++ch)
        gRawRow[ch] = ReadOffset14(payload);

    switch (format) {
    case 26:
        ReadGpsPair(payload, true);
        ReadGpsPosition(payload, false);
        ReadGpsExtra(payload, false);
        break;
    case 34:
        ReadGpsPair(payload, false);
        ReadGpsPosition(payload, true);
        ReadGpsExtra(payload, true);
        break;
    case 36:
        ReadGpsPair(payload, true);
        ReadGpsPosition(payload, true);
        ReadGpsExtra(payload, false);
        break;
    case 38:
        ReadGpsPair(payload, true);
        ReadGpsPosition(payload, true);
        ReadGpsExtra(payload, true);
        break;
    default: break; // no GPS: elements 11 to 16 keep their values
    }

    gSlaveCount = static_cast<int16_t>(units - 1);
    DecodeSlaveRecords(payload);
    Read7(payload); // trailing byte

    if (!gPktOK)
        return false;

    CountPacket();
    const bool measured = gHavePrev[0];
    gDTcur = t - gPrevTime[0];
    gMeasFreq = gDTcur != 0 ? 1.0 / gDTcur : 0.0;
    if (measured && gDTcur < 0) {
        // The unit's clock went back (switched off and on): its samples are a
        // new source's, and its gap to the old clock says nothing of lost
        // packets. The count goes on from the program's start.
        BeginSource();
    } else if (measured && NumText::RoundHalfEven(gMeasFreq) < gDataFreq && gPacketCount > 1) {
        // A late packet stands for the gap in sample periods it closes.
        AddMissed(gMeasFreq != 0 ? NumText::RoundHalfEven(gDataFreq / gMeasFreq) : 0.0);
    }
    gPrevTime[0] = t;
    gHavePrev[0] = true;
    return true;
}

bool DecodeSlavePacket(std::span<const uint8_t> payload)
{
    SetPayloadLast(payload);
    BeginFields();

    const double t = static_cast<double>(ReadTimeStamp(payload)) / 1000.0;
    const bool timed = gPktOK; // a packet too short for its time stamp says nothing of the clock
    gPktPos = 5;
    gRawRow[0] = t;
    const double whole = NumText::RoundHalfEven(t);
    ApplyFirstPacket(whole);
    gSampleTime = whole - gTime0;

    Read7(payload);
    Read14(payload);
    Read14(payload);
    Read7(payload);
    Read7(payload);

    switch (gSess.Main.SysMode) {
    case 66:
        for (int ch = 1; ch <= 16; ++ch)
            gRawRow[ch] = Read14(payload);
        gRawRow[17] = Read14OrZero(payload);
        gRawRow[18] = Read14OrZero(payload);
        break;
    case 67:
        for (int ch = 1; ch <= 8; ++ch)
            gRawRow[ch] = Read14(payload);
        break;
    case 68:
        // Encoder unit: four pairs, pair k to elements 2k + 1 and 2k + 2.
        for (int k = 0; k <= 3; ++k) {
            gRawRow[2 * k + 1] = Read14(payload);
            gRawRow[2 * k + 2] = Read14(payload);
        }
        break;
    default: break;
    }
    Read7(payload); // trailing byte

    CountPacket();
    const double interval = t - gPrevTime[1];
    gMeasFreq = interval != 0 ? 1.0 / interval : 0.0;
    if (timed) {
        // The unit's clock went back: a new source from this packet on.
        if (gHavePrev[1] && interval < 0)
            BeginSource();
        gPrevTime[1] = t;
        gHavePrev[1] = true;
    }
    return gPktOK;
}

bool IsMasterPayload(qsizetype payloadLength)
{
    if (gSess.Main.SysMode == 66)
        return false;
    return payloadLength > 33;
}

bool DecodePayload(std::span<const uint8_t> payload)
{
    return IsMasterPayload(static_cast<qsizetype>(payload.size())) ? DecodeMasterPacket(payload)
                                                                     : DecodeSlavePacket(payload);
}

} // namespace mComFast
