// Cuts a telemetry byte stream into framed packets: a sync byte (bit 7 set),
// three header bytes, then a payload of h2 * 128 + h1 + 1 bytes (h1, h2 the
// second and third header bytes). Bytes before a sync byte are dropped. Bytes
// are fed in whatever chunks the source delivers; only whole packets come out.
// Serves the serial and TCP receive paths, the replay and the raw-log readers.
//
// A packet cut short (a unit switched off mid-packet, a port opened
// mid-stream) loses only itself. The length bytes and the payload are 7-bit
// groups, so a byte with bit 7 set where the header says the packet goes on is
// the next packet's sync byte: the cut packet is dropped as soon as that byte
// is there, and framing goes on from the first sync byte after the cut
// packet's own (the unused header byte may be it, though it alone cuts
// nothing). The payload's last byte, which the decoders do not check, counts
// as the next sync byte only when the byte after it is no sync byte. Nor is a
// header believed that claims more than the longest packet the unit sends.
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

    // The longest payload the unit sends: a master packet with every GPS block
    // (16 bytes) and as many slave sub-records as its units byte can count
    // (126), each of 16 channels with extra values (40 bytes), after its 30
    // bytes of time, units, format and channels, and its trailing byte. The
    // session's packet length is no bound: it counts the GPS pair only, and
    // the slaves the session names, which a log read under another session
    // or a unit with another set-up need not match.
    static constexpr qsizetype kLongestPayload = 30 + 16 + 126 * 40 + 1;

    // Payload length announced by the second and third header bytes.
    static qsizetype PayloadLength(uint8_t h1, uint8_t h2) { return qsizetype{h2} * 128 + h1 + 1; }

    // What the bytes from a sync byte on hold.
    struct Look {
        enum Kind {
            Whole, // a whole packet of Length bytes
            Cut,   // no packet: the next one (or noise) starts Length bytes on
            Short, // the packet is still arriving
        } Is = Short;
        qsizetype Length = 0;
    };
    // `bytes` begins with a sync byte. `ended`: no byte follows them, so a
    // last payload byte with bit 7 set is the packet's own.
    static Look LookAt(std::span<const uint8_t> bytes, qsizetype maxPayload = kLongestPayload, bool ended = false);

    void Feed(const char* data, qsizetype length);
    void Feed(const QByteArray& bytes) { Feed(bytes.constData(), bytes.size()); }

    // The next whole packet, if one is waiting. Drops bytes that precede a sync
    // byte and packets cut short; a packet still arriving stays buffered for
    // the next Feed. `ended`: the source has no more bytes (the end of a file,
    // a link that closes), so a packet whose last byte has bit 7 set is taken
    // without the byte after it.
    bool Next(Packet& out, bool ended = false);

    // A source whose packets are never longer (0: the longest the unit sends):
    // a header that announces a longer payload is no packet.
    void SetMaxPayload(qsizetype bytes) { mMaxPayload = bytes > 0 ? bytes : kLongestPayload; }

    // Bytes held: the start of a packet still arriving, or not yet looked at.
    qsizetype Buffered() const { return mBuf.size() - mPos; }
    // Bytes dropped since the first sync byte fed (since Clear): packets cut
    // short and whatever stood between packets. Bytes before that first sync
    // byte are not counted: a source joined mid-packet begins with them.
    qint64 Skipped() const { return mSkipped; }
    void Clear();

private:
    void drop(qsizetype bytes);

    QByteArray mBuf;
    qsizetype mPos = 0; // first byte not yet consumed
    qsizetype mMaxPayload = kLongestPayload;
    qint64 mSkipped = 0;
    bool mSynced = false; // a sync byte has been seen since Clear
};
