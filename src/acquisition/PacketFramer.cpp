#include "acquisition/PacketFramer.h"

#include <algorithm>
#include <cstring>

PacketFramer::Look PacketFramer::LookAt(std::span<const uint8_t> bytes, qsizetype maxPayload, bool ended)
{
    const auto held = static_cast<qsizetype>(bytes.size());
    const auto sync = [&](qsizetype i) { return (bytes[static_cast<size_t>(i)] & 0x80) != 0; };
    // Cut where a sync byte stands at `i`: the next packet begins at the first
    // sync byte after this one, the unused header byte among them.
    const auto cutAt = [&](qsizetype i) { return Look{Look::Cut, held > 1 && sync(1) ? 1 : i}; };
    // A sync byte for a length byte: the packet was cut inside its header.
    for (qsizetype i = 2; i < std::min(held, kHeaderBytes); ++i)
        if (sync(i))
            return cutAt(i);
    if (held < kHeaderBytes)
        return {};
    const qsizetype payload = PayloadLength(bytes[2], bytes[3]);
    // Waiting for a payload the unit never sends would hold back the packets behind it.
    if (payload > maxPayload)
        return {Look::Cut, 1};
    const qsizetype total = kHeaderBytes + payload;
    for (qsizetype i = kHeaderBytes; i < std::min(held, total - 1); ++i)
        if (sync(i))
            return cutAt(i);
    if (held < total)
        return {};
    // The last byte, unchecked by the decoders, is the packet's own when a sync
    // byte (or nothing) follows it; before a byte of 7 bits it is the sync byte
    // of a packet that byte belongs to.
    if (sync(total - 1)) {
        if (held == total && !ended)
            return {};
        if (held > total && !sync(total))
            return cutAt(total - 1);
    }
    return {Look::Whole, total};
}

void PacketFramer::Feed(const char* data, qsizetype length)
{
    if (mPos > 0) {
        // Keep only what is still unread, so the buffer never grows past one packet plus a chunk.
        mBuf.remove(0, mPos);
        mPos = 0;
    }
    if (data && length > 0)
        mBuf.append(data, length);
}

void PacketFramer::drop(qsizetype bytes)
{
    if (mSynced)
        mSkipped += bytes;
    mPos += bytes;
}

bool PacketFramer::Next(Packet& out, bool ended)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(mBuf.constData());
    const qsizetype size = mBuf.size();
    for (;;) {
        qsizetype noise = 0;
        while (mPos + noise < size && (bytes[mPos + noise] & 0x80) == 0)
            ++noise;
        drop(noise);
        if (mPos >= size)
            return false;
        mSynced = true;
        const Look look = LookAt({bytes + mPos, static_cast<size_t>(size - mPos)}, mMaxPayload, ended);
        switch (look.Is) {
        case Look::Short:
            return false;
        case Look::Cut:
            drop(look.Length);
            continue;
        case Look::Whole:
            break;
        }
        out.Framed.resize(look.Length);
        std::memcpy(out.Framed.data(), bytes + mPos, static_cast<size_t>(look.Length));
        mPos += look.Length;
        return true;
    }
}

void PacketFramer::Clear()
{
    mBuf.clear();
    mPos = 0;
    mSkipped = 0;
    mSynced = false;
}
