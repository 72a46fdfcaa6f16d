#include "acquisition/PacketFramer.h"

#include <cstring>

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

bool PacketFramer::Next(Packet& out)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(mBuf.constData());
    const qsizetype size = mBuf.size();

    qsizetype total = 0;
    for (;;) {
        while (mPos < size && (bytes[mPos] & 0x80) == 0)
            ++mPos; // noise before a sync byte
        if (size - mPos < kHeaderBytes)
            return false;
        const qsizetype payload = PayloadLength(bytes[mPos + 2], bytes[mPos + 3]);
        if (mMaxPayload <= 0 || payload <= mMaxPayload) {
            total = kHeaderBytes + payload;
            break;
        }
        // A header announcing more than the source sends is no packet: waiting for
        // its payload would swallow the packets behind it. The search goes on after it.
        ++mPos;
    }
    if (size - mPos < total)
        return false;

    out.Framed.resize(total);
    std::memcpy(out.Framed.data(), bytes + mPos, static_cast<size_t>(total));
    mPos += total;
    return true;
}

void PacketFramer::Clear()
{
    mBuf.clear();
    mPos = 0;
}
