// Cuts a telemetry byte stream into framed packets: a sync byte (bit 7 set),
// three header bytes, then a payload of h2 * 128 + h1 + 1 bytes (h1, h2 the
// second and third header bytes). Bytes before a sync byte are dropped; the
// header and payload are taken as they come, as the unit sent them. Bytes are
// fed in whatever chunks the source delivers; only whole packets come out.
// Serves the serial and TCP receive paths, the replay and the raw-log reader.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <span>

struct Packet {
    // Sync byte, three header bytes, payload: the record written to a raw log.
    QByteArray Framed;

    std::span<const uint8_t> Payload() const
    {
        if (Framed.size() <= 4)
            return {};
        return {reinterpret_cast<const uint8_t*>(Framed.constData()) + 4, static_cast<size_t>(Framed.size() - 4)};
    }
    qsizetype PayloadLength() const { return Framed.size() > 4 ? Framed.size() - 4 : 0; }
};

class PacketFramer {
public:
    static constexpr qsizetype kHeaderBytes = 4; // sync and three header bytes

    // Payload length announced by the second and third header bytes.
    static qsizetype PayloadLength(uint8_t h1, uint8_t h2) { return qsizetype{h2} * 128 + h1 + 1; }

    void Feed(const char* data, qsizetype length);
    void Feed(const QByteArray& bytes) { Feed(bytes.constData(), bytes.size()); }

    // The next whole packet, if one is waiting. Drops bytes that precede a sync
    // byte; a packet still arriving stays buffered for the next Feed.
    bool Next(Packet& out);

    // A source whose packets are never longer (0: no limit): a sync byte whose
    // header announces a longer payload is taken for noise and dropped.
    void SetMaxPayload(qsizetype bytes) { mMaxPayload = bytes; }

    // Bytes held: the start of a packet still arriving, or not yet looked at.
    qsizetype Buffered() const { return mBuf.size() - mPos; }
    void Clear();

private:
    QByteArray mBuf;
    qsizetype mPos = 0; // first byte not yet consumed
    qsizetype mMaxPayload = 0;
};
