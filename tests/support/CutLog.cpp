/*
 * Builds the streams of a unit cut off mid-packet. Sent joins the packets, with each cut one
 * truncated. writtenBytes replays a recorder that resyncs on top-bit bytes and trusts each
 * header's length, so a cut packet's record swallows following bytes. Written keeps the marked
 * bytes, and WholeIn keeps the uncut packets lying fully inside them.
 */
#include "support/CutLog.h"

#include <algorithm>
#include <cstdint>

namespace CutLog {

namespace {

// Framed length of the packet at `at`: four framing bytes and the payload its header claims.
qsizetype claimed(const QByteArray& b, qsizetype at)
{
    // For example, b[at+2]=46 and b[at+3]=0 give 4 + 0 + 46 + 1 = 51 bytes.
    return 4 + qsizetype(uint8_t(b[at + 3])) * 128 + uint8_t(b[at + 2]) + 1;
}

const Cut* cutOf(const std::vector<Cut>& cuts, std::size_t i)
{
    // When two cuts share an At, only the first applies.
    const auto c = std::find_if(cuts.begin(), cuts.end(), [i](const Cut& x) { return x.At == i; });
    return c == cuts.end() ? nullptr : &*c;
}

// Which bytes of the stream a recording wrote, taking each header at its word.
std::vector<bool> writtenBytes(const QByteArray& sent)
{
    std::vector<bool> written(std::size_t(sent.size()), false);
    qsizetype at = 0;
    for (;;) {
        // Bytes before a top-bit sync byte are skipped and stay unwritten.
        while (at < sent.size() && (uint8_t(sent[at]) & 0x80) == 0)
            ++at;
        if (at + 4 > sent.size())
            break;
        const qsizetype n = claimed(sent, at);
        if (at + n > sent.size())
            break; // still arriving as the recording ended: never written
        std::fill(written.begin() + at, written.begin() + at + n, true);
        at += n;
    }
    return written;
}

} // namespace

std::vector<QByteArray> Split(const QByteArray& stream)
{
    std::vector<QByteArray> out;
    // A trailing piece under 4 bytes is dropped, and mid() clips a final short packet.
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const qsizetype n = claimed(stream, at);
        out.push_back(stream.mid(at, n));
        at += n;
    }
    return out;
}

QByteArray Sent(const std::vector<QByteArray>& packets, const std::vector<Cut>& cuts)
{
    QByteArray b;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        const Cut* c = cutOf(cuts, i);
        b += c ? packets[i].left(c->Keep) : packets[i];
    }
    return b;
}

QByteArray Written(const std::vector<QByteArray>& packets, const std::vector<Cut>& cuts)
{
    const QByteArray sent = Sent(packets, cuts);
    const std::vector<bool> written = writtenBytes(sent);
    QByteArray b;
    for (qsizetype i = 0; i < sent.size(); ++i)
        if (written[std::size_t(i)])
            b += sent[i];
    return b;
}

std::vector<QByteArray> WholeIn(const std::vector<QByteArray>& packets, const std::vector<Cut>& cuts)
{
    const QByteArray sent = Sent(packets, cuts);
    const std::vector<bool> written = writtenBytes(sent);
    std::vector<QByteArray> out;
    qsizetype at = 0;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        const Cut* c = cutOf(cuts, i);
        const qsizetype n = c ? c->Keep : packets[i].size();
        // at advances by the bytes Sent emitted (Keep for a cut packet), keeping it aligned with
        // `written`.
        if (!c && std::all_of(written.begin() + at, written.begin() + at + n, [](bool w) { return w; }))
            out.push_back(packets[i]);
        at += n;
    }
    return out;
}

QByteArray Join(const std::vector<QByteArray>& packets)
{
    QByteArray b;
    for (const QByteArray& p : packets)
        b += p;
    return b;
}

// For example, 100 packets give a cut at packet 53 keeping 7 bytes and one at packet 70 keeping 2.
std::vector<Cut> TwoCuts(std::size_t packets) { return {{packets * 53 / 100, 7}, {packets * 70 / 100, 2}}; }

} // namespace CutLog
