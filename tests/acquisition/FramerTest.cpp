// The packet framer: chunks of a byte stream in, whole framed packets out;
// and the simulator's packets going through framer and decoders end to end.
#include "acquisition/PacketFramer.h"
#include "acquisition/mComFast.h"
#include "core/mGlobData.h"
#include "support/UnitSimulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using UnitSimulator::MasterSample;
using UnitSimulator::SlaveRecord;

namespace {

MasterSample Sample(int64_t ms, int slaves)
{
    MasterSample s;
    s.TimeMs = ms;
    for (int ch = 1; ch <= 16; ++ch)
        s.Chans[ch] = static_cast<int32_t>((ms + 37 * ch) % 16384);
    for (int k = 0; k < slaves; ++k) {
        SlaveRecord r;
        r.Channels = 8;
        r.Extra = true;
        for (int i = 0; i < 8; ++i)
            r.Values.push_back(static_cast<int32_t>((ms + 100 * k + i) % 16384));
        s.Slaves.push_back(r);
    }
    return s;
}

// A stream of packets of different lengths, one with a payload over 128 bytes.
std::vector<QByteArray> Packets()
{
    std::vector<QByteArray> p;
    p.push_back(UnitSimulator::MasterPacket(Sample(1000, 0)));
    p.push_back(UnitSimulator::MasterPacket(Sample(1040, 6)));
    p.push_back(UnitSimulator::SlavePacket(67, 1080, {}));
    p.push_back(UnitSimulator::Frame(QByteArray(1, '\0'), 0xFF, 0x33)); // shortest payload, odd sync and h0
    return p;
}

QByteArray Join(const std::vector<QByteArray>& parts)
{
    QByteArray all;
    for (const QByteArray& p : parts)
        all += p;
    return all;
}

std::vector<QByteArray> Drain(PacketFramer& f)
{
    std::vector<QByteArray> out;
    Packet pk;
    while (f.Next(pk))
        out.push_back(pk.Framed);
    return out;
}

} // namespace

TEST(FramerTest, HeaderGivesThePayloadLength)
{
    EXPECT_EQ(PacketFramer::PayloadLength(0, 0), 1);
    EXPECT_EQ(PacketFramer::PayloadLength(34, 0), 35);
    EXPECT_EQ(PacketFramer::PayloadLength(5, 2), 262);
    EXPECT_EQ(PacketFramer::PayloadLength(127, 127), 16384);

    const QByteArray big = UnitSimulator::MasterPacket(Sample(1040, 6));
    ASSERT_GT(big.size() - 4, 128);
    EXPECT_EQ(static_cast<uint8_t>(big[3]), 1); // h2 in use
    PacketFramer f;
    f.Feed(big);
    Packet pk;
    ASSERT_TRUE(f.Next(pk));
    EXPECT_EQ(pk.Framed, big);
    EXPECT_EQ(pk.PayloadLength(), big.size() - 4);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(pk.Payload().data()), pk.PayloadLength()), big.mid(4));
    EXPECT_EQ(f.Buffered(), 0);
}

TEST(FramerTest, SeveralPacketsInOneChunk)
{
    const auto packets = Packets();
    PacketFramer f;
    f.Feed(Join(packets));
    EXPECT_EQ(Drain(f), packets);
    EXPECT_EQ(f.Buffered(), 0);
}

TEST(FramerTest, NoiseBeforeSyncIsDropped)
{
    const auto packets = Packets();
    const QByteArray noise("\x00\x12\x7f\x41", 4);
    PacketFramer f;
    f.Feed(noise + packets[0] + noise + noise + packets[1] + noise);
    EXPECT_EQ(Drain(f), (std::vector<QByteArray>{packets[0], packets[1]}));
    EXPECT_EQ(f.Buffered(), 0) << "trailing noise can never start a packet";

    // Noise alone is dropped as it comes; the packet after it still frames.
    f.Feed(noise);
    EXPECT_TRUE(Drain(f).empty());
    f.Feed(packets[2]);
    EXPECT_EQ(Drain(f), std::vector<QByteArray>{packets[2]});
}

TEST(FramerTest, SplitAtEveryByteBoundary)
{
    const auto packets = Packets();
    const QByteArray all = Join(packets);
    for (qsizetype cut = 0; cut <= all.size(); ++cut) {
        PacketFramer f;
        f.Feed(all.left(cut));
        auto got = Drain(f);
        f.Feed(all.mid(cut));
        for (const QByteArray& p : Drain(f))
            got.push_back(p);
        ASSERT_EQ(got, packets) << "cut at " << cut;
        ASSERT_EQ(f.Buffered(), 0);
    }
}

TEST(FramerTest, OneByteAtATime)
{
    const auto packets = Packets();
    const QByteArray all = Join(packets);
    PacketFramer f;
    std::vector<QByteArray> got;
    size_t next = 0;
    qsizetype end = packets[0].size();
    for (qsizetype i = 0; i < all.size(); ++i) {
        f.Feed(all.constData() + i, 1);
        for (const QByteArray& p : Drain(f))
            got.push_back(p);
        // A packet comes out exactly when its last byte arrives, never before.
        if (i + 1 == end) {
            ASSERT_EQ(got.size(), next + 1) << "byte " << i;
            if (++next < packets.size())
                end += packets[next].size();
        } else {
            ASSERT_EQ(got.size(), next) << "byte " << i;
        }
    }
    EXPECT_EQ(got, packets);
}

TEST(FramerTest, TruncatedLastPacketWaits)
{
    const auto packets = Packets();
    PacketFramer f;
    f.Feed(packets[0] + packets[1].left(3)); // sync and part of the header
    EXPECT_EQ(Drain(f), std::vector<QByteArray>{packets[0]});
    EXPECT_EQ(f.Buffered(), 3);
    f.Feed(packets[1].mid(3, 20));
    EXPECT_TRUE(Drain(f).empty());
    EXPECT_EQ(f.Buffered(), 23);
    f.Feed(packets[1].mid(23));
    EXPECT_EQ(Drain(f), std::vector<QByteArray>{packets[1]});

    f.Feed(packets[2].chopped(1));
    EXPECT_TRUE(Drain(f).empty());
    f.Clear();
    EXPECT_EQ(f.Buffered(), 0);
    f.Feed(packets[3]);
    EXPECT_EQ(Drain(f), std::vector<QByteArray>{packets[3]});
    f.Feed(nullptr, 0);
    EXPECT_TRUE(Drain(f).empty());
}

// A unit switched off mid-packet, at every byte of a packet, and on again:
// the cut packet is dropped as soon as the next packet's sync byte is there,
// and that packet comes out the moment its own last byte arrives, whatever
// the cut packet's header claimed. The bytes come late and in pieces, as a
// serial port or a socket delivers them; only the cut packet is lost.
TEST(FramerTest, ACutPacketLosesOnlyItself)
{
    MasterSample gps = Sample(4000, 0);
    gps.FormatCode = 38;
    const QByteArray kinds[] = {UnitSimulator::MasterPacket(Sample(4000, 0)), UnitSimulator::MasterPacket(gps),
                                UnitSimulator::MasterPacket(Sample(4000, 6)), UnitSimulator::SlavePacket(67, 4000, {})};
    for (const QByteArray& cut : kinds) {
        MasterSample after = Sample(20, 0); // the unit's clock started again
        after.FormatCode = 38;
        const QByteArray before = UnitSimulator::MasterPacket(Sample(3960, 0));
        const QByteArray next = UnitSimulator::MasterPacket(after);
        after.TimeMs += 40;
        const QByteArray then = UnitSimulator::MasterPacket(after);
        for (qsizetype keep = 1; keep < cut.size(); ++keep) {
            SCOPED_TRACE(std::to_string(cut.size()) + "-byte packet cut after " + std::to_string(keep));
            PacketFramer f;
            f.Feed(before + cut.left(keep));
            ASSERT_EQ(Drain(f), std::vector<QByteArray>{before});
            // The unit back: its first packet byte by byte.
            std::vector<QByteArray> got;
            for (qsizetype i = 0; i < next.size(); ++i) {
                f.Feed(next.constData() + i, 1);
                got = Drain(f);
                if (i + 1 < next.size())
                    ASSERT_TRUE(got.empty()) << "byte " << i;
            }
            ASSERT_EQ(got, std::vector<QByteArray>{next});
            EXPECT_EQ(f.Skipped(), keep);
            f.Feed(then);
            EXPECT_EQ(Drain(f), std::vector<QByteArray>{then});
            EXPECT_EQ(f.Buffered(), 0);
        }
    }
}

// The payload's last byte, which the decoders do not check, is the packet's
// own when a sync byte or nothing follows it, and the next packet's sync byte
// (the packet cut one byte short) when the byte after it is one of 7 bits.
TEST(FramerTest, TheLastPayloadByteIsTheNextSyncByteOnlyBeforeAByteOfSevenBits)
{
    const QByteArray good = UnitSimulator::MasterPacket(Sample(2000, 0));
    Packet pk;
    QByteArray highLast = good;
    highLast[highLast.size() - 1] = static_cast<char>(0xC5);
    PacketFramer f;
    f.Feed(highLast);
    EXPECT_FALSE(f.Next(pk)) << "the byte after it says whose the last byte is";
    f.Feed(good.left(1));
    ASSERT_TRUE(f.Next(pk));
    EXPECT_EQ(pk.Framed, highLast);
    f.Feed(good.mid(1));
    EXPECT_EQ(Drain(f), std::vector<QByteArray>{good});
    // At the end of the source nothing comes after it: it is taken.
    f.Feed(highLast);
    EXPECT_FALSE(f.Next(pk));
    ASSERT_TRUE(f.Next(pk, true));
    EXPECT_EQ(pk.Framed, highLast);
    EXPECT_EQ(f.Skipped(), 0);
    // A packet cut one byte short: its claim ends on the next sync byte.
    f.Feed(good.chopped(1) + good.left(1));
    EXPECT_FALSE(f.Next(pk));
    f.Feed(good.mid(1));
    EXPECT_EQ(Drain(f), std::vector<QByteArray>{good});
    EXPECT_EQ(f.Skipped(), good.size() - 1);
}

// The header byte after the sync byte is not used: with bit 7 set it cuts no
// packet. Where a packet was cut, though, framing goes on from it: a piece of
// one byte, the sync byte alone, loses no packet after it.
TEST(FramerTest, TheUnusedHeaderByteCutsNothingButFramingGoesOnFromIt)
{
    const QByteArray good = UnitSimulator::MasterPacket(Sample(2000, 0));
    const QByteArray next = UnitSimulator::MasterPacket(Sample(2040, 0));
    QByteArray high = good;
    high[1] = static_cast<char>(0x85);
    PacketFramer f;
    f.Feed(high + good);
    EXPECT_EQ(Drain(f), (std::vector<QByteArray>{high, good}));
    EXPECT_EQ(f.Skipped(), 0);

    // The sync byte alone, read with the next packet's sync byte for its unused
    // header byte: a claim of 34 * 128 + 1 bytes, which the packet after cuts.
    f.Feed(good.left(1) + good);
    EXPECT_TRUE(Drain(f).empty());
    f.Feed(next);
    EXPECT_EQ(Drain(f), (std::vector<QByteArray>{good, next}));
    EXPECT_EQ(f.Skipped(), 1);
}

// A header that claims more than the longest packet the unit sends (a master
// packet with every GPS block and 126 slaves of 16 channels with extra values)
// is no packet: the bytes behind it are not held for it.
TEST(FramerTest, AHeaderLongerThanTheSourcesPacketsIsNoise)
{
    EXPECT_EQ(PacketFramer::kLongestPayload, 5087);
    const QByteArray good = UnitSimulator::MasterPacket(Sample(3000, 0));
    const qsizetype payload = good.size() - PacketFramer::kHeaderBytes;
    // A sync byte whose header announces 16384 bytes, one that announces one
    // byte more than the longest, then one that announces the longest.
    const QByteArray bogus("\x85\x00\x7F\x7F", 4), over("\x85\x00\x5F\x27", 4), longest("\x85\x00\x5E\x27", 4);
    ASSERT_EQ(PacketFramer::PayloadLength(0x5F, 0x27), PacketFramer::kLongestPayload + 1);
    const QByteArray noise(200, '\x11');
    PacketFramer open;
    open.Feed(bogus + noise);
    Packet pk;
    EXPECT_FALSE(open.Next(pk));
    EXPECT_EQ(open.Buffered(), 0);
    open.Feed(over + noise);
    EXPECT_FALSE(open.Next(pk));
    EXPECT_EQ(open.Buffered(), 0);
    open.Feed(longest + noise);
    EXPECT_FALSE(open.Next(pk));
    EXPECT_EQ(open.Buffered(), 4 + noise.size()) << "a packet that long may still be arriving";
    open.Clear();

    // A source of shorter packets sets its own bound.
    QByteArray longer = good;
    longer[2] = char(payload); // h1: payload - 1 + 1
    PacketFramer f;
    f.SetMaxPayload(payload);
    f.Feed(bogus + longer.left(4) + good + good);
    EXPECT_EQ(Drain(f), (std::vector<QByteArray>{good, good}));
    EXPECT_EQ(f.Buffered(), 0);
}

// ---------------------------------------------------------------------------
// Values -> bytes -> framer -> decoder -> the same values.

TEST(FramerTest, SimulatorRoundTripThroughTheFramer)
{
    gDataFreq = 25;
    gSess.Main.SysMode = 61;
    std::vector<MasterSample> samples;
    QByteArray stream;
    const int32_t formats[] = {26, 34, 36, 38};
    for (int i = 0; i < 20; ++i) {
        MasterSample s = Sample(5000 + 40 * i, i % 6);
        s.FormatCode = formats[i % 4];
        if (i % 5 == 2)
            s.Slaves.push_back(UnitSimulator::Absent());
        if (i % 7 == 3 && !s.Slaves.empty())
            s.Slaves.front().Wireless = true;
        samples.push_back(s);
        stream += QByteArray(i % 3, '\x05') + UnitSimulator::MasterPacket(s);
    }

    PacketFramer f;
    size_t decoded = 0;
    Packet pk;
    // Odd-sized chunks, as a serial port delivers them.
    for (qsizetype at = 0; at < stream.size(); at += 37) {
        f.Feed(stream.mid(at, 37));
        while (f.Next(pk)) {
            ASSERT_LT(decoded, samples.size());
            ASSERT_TRUE(mComFast::DecodePayload(pk.Payload())) << "packet " << decoded;
            const MasterSample& s = samples[decoded++];
            EXPECT_EQ(mComFast::gRawRow[0], s.TimeMs / 1000.0);
            for (const auto& [element, value] : UnitSimulator::CarriedElements(s))
                ASSERT_EQ(mComFast::gRawRow[element], value) << "packet " << decoded - 1 << ", element " << element;
        }
    }
    EXPECT_EQ(decoded, samples.size());
    EXPECT_EQ(mComFast::gPacketCount, 20);
    EXPECT_EQ(gMissed, 0);
    EXPECT_NEAR(mComFast::gMeasFreq, 25.0, 1e-6);
}

TEST(FramerTest, SlaveModesRoundTripThroughTheFramer)
{
    std::array<int32_t, 19> e{};
    for (int i = 1; i <= 18; ++i)
        e[i] = 16383 - 900 * i;
    for (int mode : {66, 67, 68}) {
        gSess.Main.SysMode = static_cast<int16_t>(mode);
        mComFast::ClearRawRow();
        PacketFramer f;
        f.Feed(UnitSimulator::SlavePacket(mode, 8000, e) + UnitSimulator::SlavePacket(mode, 8010, e));
        Packet pk;
        for (int k = 0; k < 2; ++k) {
            ASSERT_TRUE(f.Next(pk));
            EXPECT_FALSE(mComFast::IsMasterPayload(pk.PayloadLength())) << mode;
            ASSERT_TRUE(mComFast::DecodePayload(pk.Payload())) << mode;
        }
        const int last = mode == 66 ? 18 : 8;
        for (int i = 1; i <= 18; ++i)
            EXPECT_EQ(mComFast::gRawRow[i], i <= last ? e[i] : 0) << "mode " << mode << ", element " << i;
        EXPECT_EQ(mComFast::gRawRow[0], 8.01);
        EXPECT_NEAR(mComFast::gMeasFreq, 100.0, 1e-6);
    }
}
