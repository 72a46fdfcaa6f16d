// Packet field readers, the master and slave decoders, the decoder choice and
// the acquisition counters.
#include "acquisition/mComFast.h"
#include "core/mGlobData.h"
#include "support/UnitSimulator.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>

using namespace mComFast;
using UnitSimulator::MasterSample;
using UnitSimulator::SlaveRecord;

namespace {

// Fixture for every test in this file. SetUp puts the sample rate and the session mode that the
// decoders read into a known state, so each case starts from the same rules. A test that needs a
// slave mode or another rate changes the global itself after SetUp.
class PacketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // At 25 Hz the sample period is 40 ms, which is the step the counter tests treat as on
        // time.
        gDataFreq = 25;
        // In mode 61 the decoder choice goes by length, and payloads of 34 bytes or more go to the
        // master decoder, as DecoderChoiceByLengthAndMode shows.
        gSess.Main.SysMode = 61;
    }
};

// Channels 1 to 16 with distinct values; 5 to 10 offset-coded.
MasterSample BaseSample(int64_t ms = 10000, int32_t format = 26)
{
    MasterSample s;
    s.TimeMs = ms;
    s.FormatCode = format;
    // Channels 1 to 4 get 1001, 2001, 3001 and 4001, and the decoded row must show them unchanged.
    for (int ch = 1; ch <= 4; ++ch)
        s.Chans[ch] = 1000 * ch + 1;
    // Odd channels get a negative value and even ones a positive one, so channel 5 is -500 and
    // channel 6 is 600, both passed through UnitSimulator::OffsetCoded. MasterHead expects the
    // decoder to store the coded value, not the signed number.
    for (int ch = 5; ch <= 10; ++ch)
        s.Chans[ch] = UnitSimulator::OffsetCoded(ch % 2 ? -100 * ch : 100 * ch);
    s.Chans[11] = 111;
    s.Chans[12] = 12000;
    // Channels 13 and 14 are above the 14-bit maximum of 16383, so only a 28-bit field can carry
    // them.
    s.Chans[13] = 200000000;
    s.Chans[14] = 3456789;
    s.Chans[15] = 151;
    s.Chans[16] = 16161;
    return s;
}

// Builds a present record whose channels count up from first, with the two extras at first + 900
// and first + 901. For example, Slave(8, true, 300) gives 300 to 307 and extras 1200 and 1201, the
// values the payload table expects at elements 17 to 26.
SlaveRecord Slave(int channels, bool extra, int32_t first, bool wireless = false)
{
    SlaveRecord r;
    r.Channels = channels;
    r.Extra = extra;
    r.Wireless = wireless;
    for (int i = 0; i < channels; ++i)
        r.Values.push_back(first + i);
    r.Extra1 = first + 900;
    r.Extra2 = first + 901;
    return r;
}

// Sets slave-layout elements 1 to 18 to 500 * i + 7, which gives 507, 1007, up to 9007. Index 0
// stays 0.
std::array<int32_t, 19> SlaveElements()
{
    std::array<int32_t, 19> e{};
    for (int i = 1; i <= 18; ++i)
        e[i] = 500 * i + 7;
    return e;
}

::testing::AssertionResult RowHolds(const std::map<int, double>& expected)
{
    // Checks each listed element with exact double equality and stops at the first mismatch,
    // naming the element, its actual value and the expected one. Elements not in the map are not
    // checked, so cases list -1 entries to prove an element was left alone.
    for (const auto& [element, value] : expected) {
        if (gRawRow[element] != value)
            return ::testing::AssertionFailure()
                   << "gRawRow(" << element << ") = " << gRawRow[element] << ", expected " << value;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// ---------------------------------------------------------------------------
// Payloads to samples.

struct PayloadCase {
    // Case name, printed by PrintTo and used as the instantiated test's name.
    std::string name;
    int sysMode;
    // Called inside the test body, so the payload is built after the fixture's SetUp has run.
    std::function<QByteArray()> payload;
    qsizetype length;                     // expected payload length (0: not checked)
    std::map<int, double> expected;       // elements after decoding (gRawRow prefilled with -1, gLastExtra 11..16 with 7000 + element)
    // Expected result of IsMasterPayload for this payload's length.
    bool master;
};

// Lets gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const PayloadCase& c, std::ostream* os) { *os << c.name; }

class PayloadTable : public PacketTest, public ::testing::WithParamInterface<PayloadCase> {};

TEST_P(PayloadTable, FillsTheSample)
{
    const PayloadCase& c = GetParam();
    // Set per case because both the decoder choice and the slave layout depend on the mode.
    gSess.Main.SysMode = static_cast<int16_t>(c.sysMode);
    // Prefilling with -1 makes any element the decoder does not write visible in the expectations.
    gRawRow.fill(-1);
    // Remembered GPS values 7011 to 7016 show which of elements 11 to 16 a format takes from
    // earlier packets rather than from this one.
    for (int e = 11; e <= 16; ++e)
        gLastExtra[e] = 7000 + e;
    const QByteArray payload = c.payload();
    // A length of 0 skips the size check for cases whose size is not spelled out.
    if (c.length) {
        EXPECT_EQ(payload.size(), c.length);
    }
    // Checked apart from DecodePayload, so a case fails clearly when the length picks the wrong
    // decoder.
    EXPECT_EQ(IsMasterPayload(payload.size()), c.master);
    ASSERT_TRUE(DecodePayload(payload));
    EXPECT_TRUE(RowHolds(c.expected));
}

namespace {

// Expected time and channels for a master sample. Element 0 is the unit time in seconds (10040 ms
// gives 10.04), and elements 1 to 10 are the channel values as sent, offset-coded ones included.
std::map<int, double> MasterHead(const MasterSample& s)
{
    std::map<int, double> m{{0, s.TimeMs / 1000.0}};
    for (int ch = 1; ch <= 10; ++ch)
        m[ch] = s.Chans[ch];
    return m;
}

// Overlays more onto the copy m; a key present in both maps takes its value from more.
std::map<int, double> With(std::map<int, double> m, const std::map<int, double>& more)
{
    for (const auto& [k, v] : more)
        m[k] = v;
    return m;
}

std::vector<PayloadCase> PayloadCases()
{
    // One sample per format, 40 ms apart. The cases expect format 26 to carry elements 11 and 12,
    // format 34 to carry 13 to 16, format 36 to carry 11 to 15 and format 38 to carry 11 to 16;
    // every other element in 11 to 16 comes from gLastExtra.
    const MasterSample f26 = BaseSample(10000, 26);
    const MasterSample f34 = BaseSample(10040, 34);
    const MasterSample f36 = BaseSample(10080, 36);
    const MasterSample f38 = BaseSample(10120, 38);
    const MasterSample f20 = BaseSample(10160, 20);

    // The lengths expected below fit an absent record taking 2 bytes and a present one taking 4,
    // plus 2 per channel, plus 4 for extras. So 8 channels with extras take 24 bytes, 16 channels
    // without take 36 and 4 channels without take 12.
    MasterSample absentThenEight = BaseSample();
    // An absent first record has no earlier count to take over, so it uses no elements and the
    // eight channels start at element 17.
    absentThenEight.Slaves = {UnitSimulator::Absent(), Slave(8, true, 300)};

    MasterSample twoEights = BaseSample();
    twoEights.Slaves = {Slave(8, true, 300), Slave(8, true, 400)};

    MasterSample unlistedFirst = BaseSample();
    unlistedFirst.Slaves = {Slave(8, true, 300)};
    // With this TypeRemainder on the first record, only its extras are stored, at elements 17 and
    // 18.
    unlistedFirst.Slaves[0].TypeRemainder = 5;

    MasterSample unlistedKeepsCount = BaseSample();
    // The 4-channel record fills elements 17 to 20. The second record, taking over 4 channels,
    // fills 21 to 24 and puts its extras at 25 and 26.
    unlistedKeepsCount.Slaves = {Slave(4, false, 300), Slave(8, true, 400)};
    unlistedKeepsCount.Slaves[1].TypeRemainder = 3; // takes 4 channels from the record before

    MasterSample mixed = BaseSample(), wireless = BaseSample();
    // The absent record takes over the 16-channel slot, so elements 33 to 48 stay -1 and the
    // 4-channel record starts at 49.
    mixed.Slaves = {Slave(16, false, 100), UnitSimulator::Absent(), Slave(4, true, 600)};
    wireless.Slaves = {Slave(8, false, 0, true)};
    // Wireless values span the whole 14-bit range from 0 to 16383, and the case expects each one
    // stored exactly as sent.
    wireless.Slaves[0].Values = {8192, 8193, 8191, 0, 16383, 8192 + 1000, 8192 - 1000, 4096};
    MasterSample twelve = BaseSample();
    twelve.Slaves = {Slave(8, false, 50)};
    // TypeRemainder 12 is expected to decode as an 8-channel record, so elements 17 to 24 hold 50
    // to 57.
    twelve.Slaves[0].TypeRemainder = 12;

    // Absent after a present 16-channel record with extras: the gap is 18 wide.
    MasterSample gap = BaseSample();
    // Elements 17 to 32 hold 100 to 115 and elements 33 and 34 the extras 1000 and 1001. The
    // absent record then skips 35 to 52, so the last record starts at element 53.
    gap.Slaves = {Slave(16, true, 100), UnitSimulator::Absent(), Slave(4, false, 700)};

    // The slave time of 20500 ms is 20.5 s. Mode 66 fills elements 1 to 18, while modes 67 and 68
    // fill only 1 to 8 and leave 9 at -1.
    const auto slaveRow = SlaveElements();
    std::map<int, double> mode66{{0, 20.5}}, mode6x{{0, 20.5}};
    for (int e = 1; e <= 18; ++e)
        mode66[e] = slaveRow[e];
    for (int e = 1; e <= 8; ++e)
        mode6x[e] = slaveRow[e];
    mode6x[9] = -1;

    // Each lambda captures its sample or element array by value, so a case keeps its data after
    // PayloadCases returns.
    auto master = [](const MasterSample& s) { return [s] { return UnitSimulator::MasterPayload(s); }; };
    auto slave = [slaveRow](int mode) {
        return [mode, slaveRow] { return UnitSimulator::SlavePayload(mode, 20500, slaveRow); };
    };

    return {
        {"Format26NoSlaves", 61, master(f26), 35,
         With(MasterHead(f26), {{11, 111}, {12, 12000}, {13, 7013}, {14, 7014}, {15, 7015}, {16, 7016}, {17, -1}}),
         true},
        {"Format34", 61, master(f34), 43,
         With(MasterHead(f34), {{11, 7011}, {12, 7012}, {13, 200000000}, {14, 3456789}, {15, 151}, {16, 16161}}),
         true},
        {"Format36", 61, master(f36), 45,
         With(MasterHead(f36), {{11, 111}, {12, 12000}, {13, 200000000}, {14, 3456789}, {15, 151}, {16, 7016}}),
         true},
        {"Format38", 61, master(f38), 47,
         With(MasterHead(f38), {{11, 111}, {12, 12000}, {13, 200000000}, {14, 3456789}, {15, 151}, {16, 16161}}),
         true},
        {"OtherFormatLeavesGps", 61, [f20] {
             // Format 20 carries none of elements 11 to 16, so they stay -1 and the record's
             // values 10 to 13 start at element 17.
             MasterSample s = f20;
             s.Slaves = {Slave(4, false, 10)}; // long enough for the master decoder
             return UnitSimulator::MasterPayload(s);
         },
         0, With(MasterHead(f20), {{11, -1}, {12, -1}, {13, -1}, {14, -1}, {15, -1}, {16, -1}, {17, 10}, {20, 13}}),
         true},
        {"AbsentThenEightWithExtras", 61, master(absentThenEight), 35 + 2 + 24,
         {{17, 300}, {24, 307}, {25, 1200}, {26, 1201}, {27, -1}}, true},
        {"TwoEightsWithExtras", 61, master(twoEights), 35 + 24 + 24,
         {{17, 300}, {24, 307}, {25, 1200}, {26, 1201}, {27, 400}, {34, 407}, {35, 1300}, {36, 1301}, {37, -1}},
         true},
        {"UnlistedRemainderFirstHasNoChannels", 61, master(unlistedFirst), 35 + 8,
         {{17, 1200}, {18, 1201}, {19, -1}}, true},
        {"UnlistedRemainderKeepsLastCount", 61, master(unlistedKeepsCount), 35 + 12 + 16,
         {{17, 300}, {20, 303}, {21, 400}, {24, 403}, {25, 1300}, {26, 1301}, {27, -1}}, true},
        {"SixteenAbsentFourWithExtras", 61, master(mixed), 35 + 36 + 2 + 16,
         // The absent record takes the 16-channel slot of the one before.
         {{17, 100}, {32, 115}, {33, -1}, {48, -1}, {49, 600}, {52, 603}, {53, 1500}, {54, 1501}, {55, -1}}, true},
        {"AbsentAfterExtrasSkipsEighteen", 61, master(gap), 0,
         {{17, 100}, {32, 115}, {33, 1000}, {34, 1001}, {35, -1}, {52, -1}, {53, 700}, {56, 703}, {57, -1}}, true},
        {"WirelessOffsetCoded", 61, master(wireless), 35 + 20,
         {{17, 8192}, {18, 8193}, {19, 8191}, {20, 0}, {21, 16383}, {22, 9192}, {23, 7192}, {24, 4096}, {25, -1}},
         true},
        {"TypeTwelveIsEight", 61, master(twelve), 35 + 20, {{17, 50}, {24, 57}, {25, -1}}, true},
        {"Mode66", 66, slave(66), 49, mode66, false},
        {"Mode67", 67, slave(67), 29, mode6x, false},
        {"Mode68", 68, slave(68), 29, mode6x, false},
        {"OtherModeOnlyTime", 61, slave(61), 13, {{0, 20.5}, {1, -1}}, false},
    };
}

} // namespace

// Each case is named by PayloadCase::name, so a failure is reported under that name.
INSTANTIATE_TEST_SUITE_P(Packets, PayloadTable, ::testing::ValuesIn(PayloadCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(PacketTest, GpsBlocksRememberTheirLastValues)
{
    // A position packet, then a pair-only packet: 13 to 16 come back from the first.
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(BaseSample(1000, 38))));
    // A format-26 packet with a new element 11. Element 11 comes from this packet and updates
    // gLastExtra, while 13 to 16 are refilled with what the format-38 packet stored.
    MasterSample pair = BaseSample(1040, 26);
    pair.Chans[11] = 5;
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(pair)));
    EXPECT_TRUE(RowHolds({{11, 5}, {13, 200000000}, {14, 3456789}, {15, 151}, {16, 16161}}));
    EXPECT_EQ(gLastExtra[11], 5);
    EXPECT_EQ(gLastExtra[13], 200000000);
}

TEST_F(PacketTest, SubRecordsPastTheSampleAreDropped)
{
    MasterSample s = BaseSample();
    // Six 16-channel records with extras, each 18 elements wide. Record k starts at element 17 +
    // 18 * k and holds 100 * k upward.
    for (int k = 0; k < 6; ++k)
        s.Slaves.push_back(Slave(16, true, 100 * k));
    gRawRow.fill(-1);
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(s)));
    // gSlaveCount counts all six records in the payload.
    EXPECT_EQ(gSlaveCount, 6);
    // Fourth record: 17 + 3 * 18 = 71 to 86, element 84 is its 14th channel.
    EXPECT_EQ(gRawRow[71], 300);
    EXPECT_EQ(gRawRow[84], 313);
    // A packet whose records were dropped still decodes and is counted once.
    EXPECT_EQ(gPacketCount, 1);
}

TEST_F(PacketTest, WirelessFlagFollowsTheLastPresentRecord)
{
    MasterSample s = BaseSample();
    // The absent second record leaves the flag as the wireless first record set it. A present
    // wired record after the wireless one clears it.
    s.Slaves = {Slave(4, false, 1, true), UnitSimulator::Absent()};
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(s)));
    EXPECT_TRUE(gSlaveWireless);
    s.Slaves = {Slave(4, false, 1, true), Slave(4, false, 1)};
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(s)));
    EXPECT_FALSE(gSlaveWireless);
}

TEST_F(PacketTest, SignedZeroIsStoredAs8192)
{
    MasterSample s = BaseSample();
    // Every offset channel carries coded zero, and the decoder is expected to store it as 8192,
    // the middle of the 0 to 16383 range.
    for (int ch = 5; ch <= 10; ++ch)
        s.Chans[ch] = UnitSimulator::OffsetCoded(0);
    const QByteArray p = UnitSimulator::MasterPayload(s);
    // With channel 1 at payload bytes 10 and 11 and two bytes per channel, bytes 18 and 19 are
    // channel 5.
    EXPECT_EQ(p[18], 0); // zero is sent as 0 and 0
    EXPECT_EQ(p[19], 0);
    ASSERT_TRUE(DecodeMasterPacket(p));
    for (int ch = 5; ch <= 10; ++ch)
        EXPECT_EQ(gRawRow[ch], 8192) << ch;
}

TEST_F(PacketTest, Modes67And68GiveTheSameSample)
{
    const QByteArray bytes = UnitSimulator::SlavePayload(67, 5000, SlaveElements());
    gSess.Main.SysMode = 67;
    ASSERT_TRUE(DecodeSlavePacket(bytes));
    const auto row67 = gRawRow;
    // Clearing between the two decodes keeps the mode-67 values from hiding an element that the
    // mode-68 decode fails to write.
    ClearRawRow();
    gSess.Main.SysMode = 68;
    ASSERT_TRUE(DecodeSlavePacket(bytes));
    EXPECT_EQ(gRawRow, row67);
}

// ---------------------------------------------------------------------------
// Field readers and the failure rule.

TEST_F(PacketTest, ReadersDecodeTheirGroups)
{
    // The fields are groups of 7 bits, lowest first. Read7 takes 1 byte, each 14-bit reader takes
    // 2, Read28 takes 4 and ReadTimeStamp takes 5, which adds up to 16 bytes, where gPktPos must
    // end.
    const uint8_t bytes[] = {0x7F, 0x01, 0x00, 0x00, 0x40, 0x7F, 0x7F, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::span<const uint8_t> p(bytes);
    // gPktLast is the index of the last readable byte, so a 16-byte buffer gives 15.
    gPktLast = static_cast<int16_t>(p.size() - 1);
    gPktPos = 0;
    // Set to true so the final check proves that no reader cleared it.
    gPktOK = true;
    EXPECT_EQ(Read7(p), 0x7F);
    EXPECT_EQ(Read14(p), 1);                 // 0x01 + 128 * 0x00
    EXPECT_EQ(ReadOffset14(p), 8192 - 8192); // 0x40 * 128 = 8192 is -8192: stored 0
    EXPECT_EQ(Read14OrZero(p), 16383);
    EXPECT_EQ(Read28(p), 1 + 128 * 2 + 16384 * 3 + 2097152 * 4);
    // Five groups reach 35 bits, which is more than int32 holds, hence the 64-bit multipliers.
    EXPECT_EQ(ReadTimeStamp(p), 5 + 128 * 6 + 16384 * 7 + 2097152LL * 8 + 268435456LL * 9);
    EXPECT_EQ(gPktPos, 16);
    EXPECT_TRUE(gPktOK);

    // Offset coding: 0..8191 are positive, 8192..16383 negative.
    const uint8_t off[] = {0x7F, 0x3F, 0x7F, 0x7F, 0x00, 0x00};
    gPktLast = 5;
    gPktPos = 0;
    // Each {off} makes a new span, but gPktPos is global, so the three calls read bytes 0-1, 2-3
    // and 4-5 in turn. The first pair is 0x7F + 128 * 0x3F = 8191, which becomes 16383; 16383
    // becomes 8191, and 0 becomes 8192.
    EXPECT_EQ(ReadOffset14({off}), 8191 + 8192);
    EXPECT_EQ(ReadOffset14({off}), 16383 - 8192);
    EXPECT_EQ(ReadOffset14({off}), 8192);
}

TEST_F(PacketTest, ReaderPastTheEndReadsNothing)
{
    const uint8_t bytes[] = {1, 2, 3};
    const std::span<const uint8_t> p(bytes);
    // Gives each reader's width in bytes and the value it returns when its field does not fit. The
    // offset reader returns 8192, the stored form of zero, and the others return 0.
    struct Reader {
        const char* name;
        int32_t (*read)(std::span<const uint8_t>);
        int width;
        int32_t miss;
    };
    const Reader readers[] = {{"Read14", Read14, 2, 0},
                              {"ReadOffset14", ReadOffset14, 2, 8192},
                              {"Read14OrZero", Read14OrZero, 2, 0},
                              {"Read28", Read28, 4, 0}};
    for (const Reader& r : readers) {
        gPktLast = 2;
        // With bytes 0 to 2 readable, starting at 4 - width puts the field's last byte at index 3,
        // one past the end. Read14 starts at 2 and Read28 at 0.
        gPktPos = static_cast<int16_t>(4 - r.width); // one byte short
        gPktOK = true;
        EXPECT_EQ(r.read(p), r.miss) << r.name;
        // A failed read leaves gPktPos where it was and clears gPktOK.
        EXPECT_EQ(gPktPos, 4 - r.width) << r.name;
        EXPECT_FALSE(gPktOK) << r.name;
    }
    gPktLast = 2;
    gPktPos = 3;
    gPktOK = true;
    EXPECT_EQ(Read7(p), 0);
    EXPECT_FALSE(gPktOK);
    // ReadTimeStamp needs five bytes, so it fails from position 0 in a three-byte buffer as well.
    gPktPos = 0;
    gPktOK = true;
    EXPECT_EQ(ReadTimeStamp(p), 0);
    EXPECT_FALSE(gPktOK);

    // The check uses the payload's own size too, whatever gPktLast says.
    gPktLast = 100;
    gPktPos = 2;
    gPktOK = true;
    EXPECT_EQ(Read14(p), 0);
    EXPECT_FALSE(gPktOK);
}

TEST_F(PacketTest, MasterRejectsATopBitBeforeTheLastByte)
{
    QByteArray p = UnitSimulator::MasterPayload(BaseSample(1000));
    ASSERT_TRUE(DecodeMasterPacket(p));
    const auto row = gRawRow;
    const int count = gPacketCount;

    QByteArray bad = UnitSimulator::MasterPayload(BaseSample(2000));
    // Byte 20 gets bit 7 set, and the decoder is expected to reject the packet before storing
    // anything. The row and the packet count must keep the values the good packet left.
    bad[20] = static_cast<char>(0x85);
    // 77 marks the position, so the checks below show the failed decode did not move it.
    gPktPos = 77;
    EXPECT_FALSE(DecodeMasterPacket(bad));
    EXPECT_EQ(gPktPos, 77);
    EXPECT_EQ(gRawRow, row);
    EXPECT_EQ(gPacketCount, count);

    // The trailing byte is not checked.
    QByteArray lastHigh = UnitSimulator::MasterPayload(BaseSample(2040));
    // Bit 7 on the trailing byte is accepted, so the decode succeeds and takes the new time: 2040
    // ms as 2.04 s.
    lastHigh[lastHigh.size() - 1] = static_cast<char>(0xFF);
    EXPECT_TRUE(DecodeMasterPacket(lastHigh));
    EXPECT_EQ(gRawRow[0], 2.04);
}

TEST_F(PacketTest, ShortMasterKeepsWhatFitAndCountsNothing)
{
    // A good packet is decoded first, so the later checks can show that the short one changes no
    // counter.
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(BaseSample(1000))));
    const int count = gPacketCount;
    const double freq = gMeasFreq;
    const int32_t missed = gMissed = 5;

    // Cut inside channel 6: channels up to 5 stored, 6 to 10 read as a missing offset field.
    MasterSample s = BaseSample(9000);
    s.Chans[5] = 4321;
    gRawRow.fill(-1);
    // These 21 bytes hold only channel 6's first byte. From channel 6 on, offset fields read as
    // missing (8192) and elements 11 to 13 as missing plain fields (0), while element 17 and later
    // are never written.
    const QByteArray cut = UnitSimulator::MasterPayload(s).left(21);
    EXPECT_FALSE(DecodeMasterPacket(cut));
    EXPECT_TRUE(RowHolds({{0, 9.0}, {1, 1001}, {4, 4001}, {5, 4321}, {6, 8192}, {10, 8192}, {11, 0}, {12, 0},
                          {13, 0}, {17, -1}}));
    EXPECT_FALSE(gPktOK);
    // The short packet is not counted. It also leaves gMeasFreq, gMissed and the master's previous
    // time unchanged; that time is still 1.0 s from the first packet.
    EXPECT_EQ(gPacketCount, count);
    EXPECT_EQ(gMeasFreq, freq);
    EXPECT_EQ(gMissed, missed);
    EXPECT_EQ(gPrevTime[0], 1.0);

    // Without the trailing byte the packet is short as well.
    EXPECT_FALSE(DecodeMasterPacket(UnitSimulator::MasterPayload(BaseSample(9040)).chopped(1)));
    EXPECT_EQ(gPacketCount, count);
}

TEST_F(PacketTest, MalformedPayloadsFailWithinBounds)
{
    // Units byte announcing many slaves with nothing after the channels.
    MasterSample s = BaseSample();
    // A units byte of 127 is expected to set gSlaveCount to 126. With no record bytes after the
    // channels, the decode fails without reading past the payload.
    s.Units = 127;
    const QByteArray many = UnitSimulator::MasterPayload(s);
    EXPECT_FALSE(DecodeMasterPacket(many));
    EXPECT_EQ(gSlaveCount, 126);

    // The empty and the one-byte payload both fail, and neither master decode adds to
    // gPacketCount.
    const QByteArray empty;
    EXPECT_FALSE(DecodeMasterPacket(empty));
    EXPECT_FALSE(DecodeMasterPacket(QByteArray(1, '\x7f')));
    EXPECT_EQ(gPacketCount, 0);

    // The slave decoder counts both failed payloads and stores 0 in the elements it could not
    // read, element 0 (the time) included.
    gSess.Main.SysMode = 66;
    EXPECT_FALSE(DecodeSlavePacket(empty));
    EXPECT_FALSE(DecodeSlavePacket(QByteArray(3, '\xff')));
    EXPECT_EQ(gPacketCount, 2); // the slave decoder counts whatever it gets
    EXPECT_TRUE(RowHolds({{0, 0}, {1, 0}, {18, 0}}));
}

TEST_F(PacketTest, ShortSlaveStillCountsAndTimes)
{
    gSess.Main.SysMode = 67;
    ASSERT_TRUE(DecodeSlavePacket(UnitSimulator::SlavePayload(67, 1000, SlaveElements())));
    // Prefilling with -1 shows that channels 3 to 8 are written as 0 and that mode 67 leaves
    // element 9 untouched.
    gRawRow.fill(-1);
    // With channel 1 at slave byte 12 and two bytes per channel, 16 bytes stop after channel 2.
    const QByteArray cut = UnitSimulator::SlavePayload(67, 1250, SlaveElements()).left(16); // channels 1, 2 only
    EXPECT_FALSE(DecodeSlavePacket(cut));
    EXPECT_TRUE(RowHolds({{0, 1.25}, {1, 507}, {2, 1007}, {3, 0}, {8, 0}, {9, -1}}));
    EXPECT_EQ(gPacketCount, 2);
    // The frequency comes from the slave's own previous time: 1 / (1.25 - 1.0) = 4 Hz. The short
    // packet's 1.25 s then becomes that previous time.
    EXPECT_DOUBLE_EQ(gMeasFreq, 4.0);
    EXPECT_EQ(gPrevTime[1], 1.25);
}

// ---------------------------------------------------------------------------
// Counters.

TEST_F(PacketTest, MissedCountsTheGapInSamplePeriods)
{
    // Each gap is added to the running time t, so 0 ms repeats the clock and -40 ms moves it back.
    struct Gap {
        int ms;
        int32_t added;
    };
    // At 25 Hz: on time adds nothing; one lost packet (80 ms) adds 2; 41 to 59 ms add 1;
    // the same time adds nothing; an earlier time (the unit's clock started again)
    // adds nothing and takes nothing off: the count runs from the program's start.
    const Gap gaps[] = {{40, 0}, {80, 2}, {41, 1}, {59, 1}, {120, 3}, {0, 0}, {-40, 0}, {1000, 25}};
    int64_t t = 100000;
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(BaseSample(t))));
    EXPECT_EQ(gMissed, 0) << "the first packet never counts a gap";
    // gDTcur is the gap in seconds and gMeasFreq is its inverse. For example, 80 ms gives 0.08 s
    // and 12.5 Hz, and -40 ms gives -25 Hz.
    for (const Gap& g : gaps) {
        const int32_t before = gMissed;
        t += g.ms;
        ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(BaseSample(t))));
        EXPECT_EQ(gMissed - before, g.added) << g.ms << " ms";
        EXPECT_NEAR(gDTcur, g.ms / 1000.0, 1e-9) << g.ms << " ms";
        if (g.ms == 0)
            EXPECT_EQ(gMeasFreq, 0) << "same time";
        else
            EXPECT_NEAR(gMeasFreq, 1000.0 / g.ms, 1e-6) << g.ms << " ms";
    }
    // Every packet is counted, including the one with a repeated time and the one with an earlier
    // time.
    EXPECT_EQ(gPacketCount, 1 + static_cast<int>(std::size(gaps)));
}

TEST_F(PacketTest, HalfPeriodsRoundToEven)
{
    // 125 ms steps are exact in binary: 8 Hz, so 2.5 periods at 20 Hz and 3.5 at 28 Hz.
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(BaseSample(100000))));
    // At 20 Hz the period is 50 ms, so 125 ms is 2.5 periods, which adds 2.
    gDataFreq = 20;
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(BaseSample(100125))));
    EXPECT_EQ(gMeasFreq, 8.0);
    EXPECT_EQ(gMissed, 2);
    // At 28 Hz, 125 ms is 3.5 periods, which adds 4 because halves round to even.
    gDataFreq = 28;
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(BaseSample(100250))));
    EXPECT_EQ(gMissed, 2 + 4);
}

TEST_F(PacketTest, MissedNeedsTwoPackets)
{
    // A long gap since program start on the very first packet adds nothing.
    gPrevTime[0] = 0;
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(BaseSample(500000))));
    EXPECT_EQ(gPacketCount, 1);
    EXPECT_EQ(gMissed, 0);
    // But the live panels zero the packet count, not the previous time.
    gPacketCount = 5;
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(BaseSample(500200))));
    EXPECT_EQ(gMissed, 5);
}

TEST_F(PacketTest, MissedOverflowIsSkipped)
{
    // Adding the 2 periods of the 80 ms gap would pass the int32 maximum. The count is left as it
    // was, and both packets are still counted.
    gMissed = std::numeric_limits<int32_t>::max() - 1;
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(BaseSample(1000))));
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(BaseSample(1080))));
    EXPECT_EQ(gMissed, std::numeric_limits<int32_t>::max() - 1);
    EXPECT_EQ(gPacketCount, 2);
}

TEST_F(PacketTest, SlaveFrequencyAndCounters)
{
    // Slave packets are counted and timed, but the test expects them to leave gMissed and gDTcur
    // as set here.
    gSess.Main.SysMode = 68;
    gDTcur = 0.04;
    gMissed = 3;
    const auto e = SlaveElements();
    ASSERT_TRUE(DecodeSlavePacket(UnitSimulator::SlavePayload(68, 2000, e)));
    // This packet is 10 ms after the first, giving 1 / 0.01 = 100 Hz; the same stamp then gives 0
    // and a step back gives -100 Hz.
    ASSERT_TRUE(DecodeSlavePacket(UnitSimulator::SlavePayload(68, 2010, e)));
    EXPECT_NEAR(gMeasFreq, 100.0, 1e-9);
    ASSERT_TRUE(DecodeSlavePacket(UnitSimulator::SlavePayload(68, 2010, e)));
    EXPECT_EQ(gMeasFreq, 0) << "same time stamp";
    ASSERT_TRUE(DecodeSlavePacket(UnitSimulator::SlavePayload(68, 2000, e)));
    EXPECT_NEAR(gMeasFreq, -100.0, 1e-9);
    EXPECT_EQ(gPacketCount, 4);
    EXPECT_EQ(gMissed, 3);
    EXPECT_EQ(gDTcur, 0.04);
    EXPECT_EQ(gSampleTime, 2.0); // whole seconds for slave packets
}

TEST_F(PacketTest, MasterAndSlaveKeepSeparatePreviousTimes)
{
    // Master packets at 3.00 s and 3.04 s with a slave packet at 7 s between them. The master
    // still measures 1 / 0.04 = 25 Hz, because each kind compares with its own gPrevTime slot: 0
    // for the master, 1 for the slave.
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(BaseSample(3000))));
    gSess.Main.SysMode = 67;
    ASSERT_TRUE(DecodeSlavePacket(UnitSimulator::SlavePayload(67, 7000, SlaveElements())));
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(BaseSample(3040))));
    EXPECT_NEAR(gMeasFreq, 25.0, 1e-9);
    EXPECT_EQ(gMissed, 0);
    EXPECT_EQ(gPrevTime[0], 3.04);
    EXPECT_EQ(gPrevTime[1], 7.0);
}

// A unit switched off and on starts its clock again: the first packet earlier
// than the one before it of its kind begins a new source, which takes a new
// number, and measures the next gap from there. A slave packet too short for
// its time stamp tells nothing of the clock.
TEST_F(PacketTest, AClockGoingBackBeginsANewSource)
{
    // gSource is not reset, so only changes against its value here are checked.
    const int32_t first = gSource;
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(BaseSample(300000))));
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(BaseSample(300080))));
    EXPECT_EQ(gSource, first);
    EXPECT_EQ(gMissed, 2);
    // 1000 ms after 300080 ms steps back, so a new source begins and the step adds nothing to
    // gMissed. The next 80 ms step adds 2 from the new start.
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(BaseSample(1000))));
    const int32_t restarted = gSource;
    EXPECT_NE(restarted, first);
    EXPECT_EQ(gMissed, 2);
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(BaseSample(1080))));
    EXPECT_EQ(gSource, restarted);
    EXPECT_EQ(gMissed, 4);

    gSess.Main.SysMode = 67;
    const auto e = SlaveElements();
    ASSERT_TRUE(DecodeSlavePacket(UnitSimulator::SlavePayload(67, 5000, e)));
    ASSERT_TRUE(DecodeSlavePacket(UnitSimulator::SlavePayload(67, 5040, e)));
    EXPECT_EQ(gSource, restarted);
    // A three-byte slave payload is too short for its time stamp and leaves the source alone.
    EXPECT_FALSE(DecodeSlavePacket(QByteArray(3, '\x01')));
    EXPECT_EQ(gSource, restarted);
    // 2000 ms after 5040 ms goes back on the slave clock, giving a third source different from
    // both earlier ones.
    ASSERT_TRUE(DecodeSlavePacket(UnitSimulator::SlavePayload(67, 2000, e)));
    const int32_t slaveRestarted = gSource;
    EXPECT_NE(slaveRestarted, restarted);
    EXPECT_NE(slaveRestarted, first);
    EXPECT_EQ(gMissed, 4); // the slave decoder leaves the missed count alone
    ASSERT_TRUE(DecodeSlavePacket(UnitSimulator::SlavePayload(67, 2040, e)));
    EXPECT_EQ(gSource, slaveRestarted);
}

TEST_F(PacketTest, TimeOriginStaysZeroUnlessRaised)
{
    // Without gFirstPacket, gTime0 stays 0 and the sample time equals the unit time, 12.345 s.
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(BaseSample(12345))));
    EXPECT_EQ(gTime0, 0);
    EXPECT_DOUBLE_EQ(gSampleTime, 12.345);

    // A raised flag takes the packet's whole seconds (halves to even) once.
    gFirstPacket = true;
    // 12.5 s rounds half to even to 12, which leaves a sample time of 0.5 s. The flag is then
    // cleared, so 13.54 s keeps gTime0 at 12 and gives 1.54.
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(BaseSample(12500))));
    EXPECT_EQ(gTime0, 12);
    EXPECT_FALSE(gFirstPacket);
    EXPECT_DOUBLE_EQ(gSampleTime, 0.5);
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(BaseSample(13540))));
    EXPECT_EQ(gTime0, 12);
    EXPECT_NEAR(gSampleTime, 1.54, 1e-12);

    gSess.Main.SysMode = 67;
    gFirstPacket = true;
    // For a slave packet, 20.6 s sets gTime0 to 21. A later 23.4 s then gives 2.4 s, stored as 2.0
    // in whole seconds.
    ASSERT_TRUE(DecodeSlavePacket(UnitSimulator::SlavePayload(67, 20600, SlaveElements())));
    EXPECT_EQ(gTime0, 21);
    ASSERT_TRUE(DecodeSlavePacket(UnitSimulator::SlavePayload(67, 23400, SlaveElements())));
    EXPECT_EQ(gSampleTime, 2.0);
}

TEST_F(PacketTest, LongTimeStampsKeepMilliseconds)
{
    // 2^35 - 1 ms is the largest value that five 7-bit groups hold. Dividing it by 1000 must match
    // exactly, so no bits may be lost along the way.
    const int64_t ms = (int64_t{1} << 35) - 1;
    ASSERT_TRUE(DecodeMasterPacket(UnitSimulator::MasterPayload(BaseSample(ms))));
    EXPECT_EQ(gRawRow[0], static_cast<double>(ms) / 1000.0);
}

// ---------------------------------------------------------------------------
// Decoder choice.

TEST_F(PacketTest, DecoderChoiceByLengthAndMode)
{
    // In mode 61 the length decides: 33 bytes is not a master payload, while 34 and 49 are. In
    // mode 66 neither length tested counts as a master payload.
    EXPECT_FALSE(IsMasterPayload(33));
    EXPECT_TRUE(IsMasterPayload(34));
    EXPECT_TRUE(IsMasterPayload(49));
    gSess.Main.SysMode = 66;
    EXPECT_FALSE(IsMasterPayload(49));
    EXPECT_FALSE(IsMasterPayload(200));

    // A mode-66 packet decoded through the choice fills 1 to 18 from the slave layout.
    ASSERT_TRUE(DecodePayload(UnitSimulator::SlavePayload(66, 4000, SlaveElements())));
    EXPECT_TRUE(RowHolds({{0, 4.0}, {1, 507}, {16, 8007}, {17, 8507}, {18, 9007}}));
    EXPECT_EQ(gDTcur, 0); // the master decoder's counter is untouched
}

// ---------------------------------------------------------------------------
// Simulator round trips: values -> bytes -> decoder -> the same values.

TEST_F(PacketTest, RandomMasterPacketsRoundTrip)
{
    // A fixed seed makes a failing round repeat the same way.
    std::mt19937 rng(20240611);
    // any(hi) draws uniformly from 0 to hi inclusive.
    auto any = [&rng](int32_t hi) { return std::uniform_int_distribution<int32_t>(0, hi)(rng); };
    const int32_t formats[] = {26, 34, 36, 38, 30};
    const int channelCounts[] = {16, 8, 4};
    int64_t t = 1000;
    for (int round = 0; round < 300; ++round) {
        MasterSample s;
        s.TimeMs = t += 40;
        s.FormatCode = formats[any(4)];
        for (int ch = 1; ch <= 12; ++ch)
            s.Chans[ch] = any(16383);
        s.Chans[13] = any(268435455);
        s.Chans[14] = any(268435455);
        s.Chans[15] = any(16383);
        s.Chans[16] = any(16383);
        const int slaves = any(5);
        for (int k = 0; k < slaves; ++k) {
            SlaveRecord r;
            // About four records in five are present, a quarter are wireless, and each has 16, 8
            // or 4 channels, with or without extras.
            r.Present = any(4) != 0;
            r.Channels = channelCounts[any(2)];
            r.Extra = any(1) != 0;
            r.Wireless = any(3) == 0;
            for (int i = 0; i < r.Channels; ++i)
                r.Values.push_back(any(16383));
            r.Extra1 = any(16383);
            r.Extra2 = any(16383);
            r.Presence = 1 + any(16382);
            s.Slaves.push_back(r);
        }
        // Short GPS-less packets would go to the slave decoder.
        if (UnitSimulator::MasterPayload(s).size() <= 33)
            s.Slaves.push_back(SlaveRecord{});

        const QByteArray payload = UnitSimulator::MasterPayload(s);
        ASSERT_TRUE(IsMasterPayload(payload.size()));
        ASSERT_TRUE(DecodePayload(payload)) << "round " << round;
        // Each sample must come back with its time and with every element the simulator reports as
        // carried, compared exactly.
        EXPECT_EQ(gRawRow[0], s.TimeMs / 1000.0);
        for (const auto& [element, value] : UnitSimulator::CarriedElements(s))
            ASSERT_EQ(gRawRow[element], value) << "round " << round << ", element " << element;
    }
    // 300 packets 40 ms apart at 25 Hz are all counted, with none missed.
    EXPECT_EQ(gPacketCount, 300);
    EXPECT_EQ(gMissed, 0);
}
