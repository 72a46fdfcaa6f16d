// Telemetry packets: the field readers that take 7-bit groups out of a
// payload, the master and slave decoders that fill the current sample, the
// choice between them, and the acquisition counters the decoders keep.
//
// A payload is the bytes after the sync byte and the three header bytes
// (PacketFramer frames them). Multi-byte fields are little-endian in 7-bit
// groups. The decoders share the decoding state below and are called one at
// a time from the user-interface thread.
#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <span>

namespace mComFast {

// Highest element of the current sample.
inline constexpr int kRawRowLast = 84;

// The current sample, raw unit counts: element 0 the unit's time in seconds,
// 1 to 16 the unit's channels and GPS, 17 on the slave units' channels (master
// packets); 1 to 8 or 1 to 18 for slave packets. An element a packet does not
// carry keeps its value.
inline std::array<double, kRawRowLast + 1> gRawRow{};

// Acquisition counters (gMissed and gDTcur live with the global data).
inline int32_t gPacketCount = 0;    // packets decoded; the live panels zero it when they start
inline double gSampleTime = 0;      // time of the last packet relative to gTime0, seconds
inline double gMeasFreq = 0;        // 1 / interval between the last two packets of one kind; 0 for no interval
inline int32_t gTime0 = 0;          // time origin, whole seconds
inline bool gFirstPacket = false;   // when raised, the next decoded packet sets gTime0 and lowers it

// Decoding state.
inline int16_t gPktPos = 0;         // position of the next field in the payload
inline int16_t gPktLast = -1;       // index of the payload's last byte
inline bool gPktOK = false;         // every field read so far lay within the payload
inline std::array<double, 17> gLastExtra{}; // last GPS values, elements 11 to 16
inline int16_t gSlaveCount = 0;     // slave sub-records of the last master packet
inline bool gSlaveWireless = false; // wireless flag of the last present slave sub-record
inline std::array<double, 2> gPrevTime{}; // previous master (0) and slave (1) packet time, seconds
inline std::array<bool, 2> gHavePrev{};   // a packet of that kind came before from the same source

// Samples come from one source after another: the unit as long as its clock
// runs on, a replayed log from its first packet. Each source has a number of
// its own; gSource is the current sample's. A window that keeps a time
// origin, strokes or averages starts them afresh when its samples come from
// another source. A packet earlier than the one before it of its kind (the
// unit was switched off and on) begins a new source; so does the caller
// (TakePacket) when the packets start coming from another link or log.
inline int32_t gSource = 0;

// The strokes the live panels count on a source's samples, for the replay's
// status: the source they were counted on, the count and the last rate. A
// panel leaves them at each of its stroke events; the status shows them only
// while that source plays. Processing's stroke statistics (gStrokeCount,
// gStrokeRate ... in mGlobData) are its own and reach no status.
struct SourceStrokes {
    int32_t Source = -1;
    int32_t Count = 0;
    double Rate = 0;
};
inline SourceStrokes gSourceStrokes;

// Samples come from a new source from the next packet on: it takes the next
// number, and the first packet of each kind measures its interval from 0 and
// counts no missed packets, as at the program's start.
void BeginSource();

// Everything decoding keeps from one packet to the next: the current sample,
// the counters and what the decoders remember of the packets before.
struct DecodeState {
    std::array<double, kRawRowLast + 1> RawRow{};
    int32_t PacketCount = 0;
    double SampleTime = 0, MeasFreq = 0, DTcur = 0;
    int32_t Missed = 0, Time0 = 0;
    bool FirstPacket = false;
    std::array<double, 17> LastExtra{};
    int16_t SlaveCount = 0;
    bool SlaveWireless = false;
    std::array<double, 2> PrevTime{};
    std::array<bool, 2> HavePrev{};
    int32_t Source = 0;
};

// While one lives, the decoders work on a state of their own that starts
// from nothing; when it goes, the state it found is back. A file reader
// decodes through one, so that the link's last sample, clock and counts are
// as they were.
class OwnDecodeState {
public:
    OwnDecodeState();
    ~OwnDecodeState();
    OwnDecodeState(const OwnDecodeState&) = delete;
    OwnDecodeState& operator=(const OwnDecodeState&) = delete;

private:
    DecodeState mSaved;
};

// Zeroes the current sample; done whenever a data source is opened.
void ClearRawRow();

// Field readers. Each reads at gPktPos and advances it by its width. A field
// that does not lie wholly within the payload (past gPktLast) is not read:
// gPktPos stays, gPktOK goes false and the reader yields 0 (ReadOffset14 8192).
int32_t Read7(std::span<const uint8_t> payload);
int32_t Read14(std::span<const uint8_t> payload);
// 14-bit two's complement stored offset by 8192 (8192 = zero).
int32_t ReadOffset14(std::span<const uint8_t> payload);
int32_t Read14OrZero(std::span<const uint8_t> payload);
int32_t Read28(std::span<const uint8_t> payload);
// The unit's clock in milliseconds, 35 bits in five groups.
int64_t ReadTimeStamp(std::span<const uint8_t> payload);

// GPS blocks of a master packet: present, read into gRawRow and gLastExtra;
// absent, refresh gRawRow from gLastExtra. Pair: elements 11, 12; position:
// 13, 14 (28-bit) and 15; extra: 16.
void ReadGpsPair(std::span<const uint8_t> payload, bool present);
void ReadGpsPosition(std::span<const uint8_t> payload, bool present);
void ReadGpsExtra(std::span<const uint8_t> payload, bool present);

// Decode a payload into gRawRow and the counters. True when every field lay
// within the payload. The master decoder rejects, untouched, a payload with a
// byte of 0x80 or above before its last byte, and changes no counter when it
// fails; the slave decoder counts every packet. The slave layout follows
// gSess.Main.SysMode (66: 16 channels and two extra values, 67: 8 channels,
// 68: encoder, 4 pairs).
bool DecodeMasterPacket(std::span<const uint8_t> payload);
bool DecodeSlavePacket(std::span<const uint8_t> payload);

// Decoder choice for a received or replayed payload: slave decoder in system
// mode 66 (whose 49-byte packets the length rule would misroute) and for
// payloads of 33 bytes or fewer; master decoder otherwise.
bool IsMasterPayload(qsizetype payloadLength);
bool DecodePayload(std::span<const uint8_t> payload);

inline std::span<const uint8_t> AsBytes(const QByteArray& bytes)
{
    return {reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())};
}
inline bool DecodeMasterPacket(const QByteArray& payload) { return DecodeMasterPacket(AsBytes(payload)); }
inline bool DecodeSlavePacket(const QByteArray& payload) { return DecodeSlavePacket(AsBytes(payload)); }
inline bool DecodePayload(const QByteArray& payload) { return DecodePayload(AsBytes(payload)); }

} // namespace mComFast
