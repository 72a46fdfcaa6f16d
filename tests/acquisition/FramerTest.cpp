// The packet framer: chunks of a byte stream in, whole framed packets out;
// and the simulator's packets going through framer and decoders end to end.
#include "acquisition/PacketFramer.h"
#include "acquisition/mComFast.h"
#include "core/mGlobData.h"
#include "support/UnitSimulator.h"

#include <gtest/gtest.h>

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

TEST(FramerTest, HeaderAndPayloadAreTakenAsTheyCome)
{
    // A sync byte inside a payload is payload; the decoder rejects the packet, the log keeps it.
    QByteArray p = UnitSimulator::MasterPacket(Sample(2000, 0));
    p[10] = static_cast<char>(0x90);
    PacketFramer f;
    f.Feed(p);
    Packet pk;
    ASSERT_TRUE(f.Next(pk));
    EXPECT_EQ(pk.Framed, p);
    EXPECT_FALSE(mComFast::DecodePayload(pk.Payload()));
}

TEST(FramerTest, AHeaderLongerThanTheSourcesPacketsIsNoise)
{
    const QByteArray good = UnitSimulator::MasterPacket(Sample(3000, 0));
    const qsizetype payload = good.size() - PacketFramer::kHeaderBytes;
    // A sync byte whose header announces 16384 bytes, then one that announces one byte too many.
    QByteArray bogus("\x85\x00\x7F\x7F", 4);
    QByteArray longer = good;
    longer[2] = char(payload); // h1: payload - 1 + 1
    PacketFramer f;
    f.SetMaxPayload(payload);
    f.Feed(bogus + longer.left(4) + good + good);
    EXPECT_EQ(Drain(f), (std::vector<QByteArray>{good, good}));
    EXPECT_EQ(f.Buffered(), 0);
    // Without a limit the same bytes wait for the long payload.
    PacketFramer open;
    open.Feed(bogus + good);
    EXPECT_TRUE(Drain(open).empty());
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
