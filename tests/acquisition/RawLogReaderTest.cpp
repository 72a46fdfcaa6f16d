// Raw-log readers: loading a byte range into the sample matrix (time bases,
// conversion, positions, stop rules, decoder choice), copying a range into a
// new log, the stroke scan on the key channel, the stroke table file and the
// stroke averages. Logs are made from simulated unit packets.
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "acquisition/mZQRRaw.h"
#include "core/MainFormLink.h"
#include "core/mGlobData.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnv.h"
#include "support/UnitSimulator.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

using UnitSimulator::MasterSample;

namespace {

// A master packet (format 26: 35-byte payload, 39 bytes framed) at a unit time, with channel values.
QByteArray packet(int64_t ms, const std::map<int, int32_t>& chans = {}, int32_t format = 26)
{
    MasterSample s;
    s.TimeMs = ms;
    s.FormatCode = format;
    for (int c = 5; c <= 10; ++c)
        s.Chans[std::size_t(c)] = 8192;
    for (const auto& [c, v] : chans)
        s.Chans[std::size_t(c)] = v;
    return UnitSimulator::MasterPacket(s);
}

constexpr int kFrame = 39; // framed length of a format-26 master packet

// Packets whose channel 1 carries their own number from 1, 40 ms apart.
QByteArray numberedLog(int count)
{
    QByteArray b;
    for (int i = 1; i <= count; ++i)
        b += packet(1000 + 40 * (i - 1), {{1, i}});
    return b;
}

std::vector<double> row(int r) { return gData.Row(r); }

class FakeMain : public MainFormLink {
public:
    void SetPanelText(int panel, const QString& text) override
    {
        panels[panel] = text;
        if (panel == 3)
            panel3.push_back(text);
    }
    QString PanelText(int panel) const override { return panels[panel]; }
    bool UpdateProgress(int16_t v) override
    {
        progress.push_back(v);
        return true;
    }
    QString panels[5];
    std::vector<QString> panel3;
    std::vector<int> progress;
};

class RawReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = TestEnv::ScratchFolder() + u'/';
        session(61, 16);
        TestEnv::OpenSession(QStringLiteral("Sess"), dir);
    }
    // Channel rows 1..chans, straight lines with gain 1.
    void session(int sysMode, int chans)
    {
        gSess.Main.SysMode = int16_t(sysMode);
        gSess.Main.ChanCount = int16_t(chans);
        gSess.Calibr.assign(std::size_t(chans) + 1, ChannelRec{});
        for (int c = 1; c <= chans; ++c) {
            gSess.Calibr[std::size_t(c)].Chan = c;
            gSess.Calibr[std::size_t(c)].ParamID = QStringLiteral("C%1").arg(c);
            gSess.Calibr[std::size_t(c)].Q1 = 1;
        }
    }
    QString log(const QByteArray& bytes, const char* name = "Sess_001.zqr")
    {
        const QString p = dir + QLatin1String(name);
        TestEnv::WriteFile(p, bytes);
        return p;
    }
    // Loads the whole log; the positions the reader wrote back.
    std::pair<int32_t, int32_t> readAll(const QString& path)
    {
        int32_t first = 0, end = 0;
        EXPECT_TRUE(mZQR::ReadRawRange(path, first, end));
        return {first, end};
    }
    QString dir;
};

// ---------------------------------------------------------------------------
// ReadRawRange

TEST_F(RawReader, LoadsEveryPacketConvertedWithTheTimeFromTheFirstLaterUnitTime)
{
    ChannelRec& c1 = gSess.Calibr[1];
    c1.Q0 = 1;
    c1.Q1 = 2;
    ChannelRec& c2 = gSess.Calibr[2];
    c2.ProcMode = 2; // up curve r, down curve -r: the branch shows in the sign
    c2.Qup1 = 1;
    c2.Qdn1 = -1;
    QByteArray b;
    const int raw2[] = {4, 4, 3, 3};
    for (int i = 0; i < 4; ++i)
        b += packet(10000 + 40 * i, {{1, 100 * (i + 1)}, {2, raw2[i]}, {5, UnitSimulator::OffsetCoded(-50)}});
    const auto [first, end] = readAll(log(b));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(end, 4 * kFrame);

    ASSERT_EQ(gData.LastSample(), 3);
    ASSERT_EQ(gData.LastRow(), 16);
    const std::vector<double> t = row(0);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(t[i], (std::vector<double>{0, 0, 0, 0.04})[i], 1e-9) << i;
    EXPECT_EQ(row(1), (std::vector<double>{201, 401, 601, 801}));
    // One previous value per channel for the whole read: rising, level, falling, level.
    EXPECT_EQ(row(2), (std::vector<double>{4, 0, -3, 0}));
    EXPECT_EQ(row(5), std::vector<double>(4, 8142));
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST_F(RawReader, TheTimeBaseIsTheFirstSampleFromTheThirdOnLaterThanTheOneBefore)
{
    struct Case {
        const char* name;
        std::vector<int64_t> ms;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"steady clock", {10000, 10040, 10080, 10120, 10160}, {0, 0, 0, 0.04, 0.08}},
        {"clock standing at first", {10000, 10000, 10000, 10040, 10080}, {0, 0, 0, 0, 0.04}},
        {"clock going back", {10000, 9000, 9000, 9040, 9080}, {0, 0, 0, 0, 0.04}},
        // The clock started again after the base: it goes on from there (LogClock).
        {"later samples before the base", {10000, 10040, 10080, 10000, 10120}, {0, 0, 0, 0.04, 0.16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray b;
        for (int64_t ms : c.ms)
            b += packet(ms);
        readAll(log(b));
        const std::vector<double> t = row(0);
        ASSERT_EQ(t.size(), c.expected.size());
        for (std::size_t i = 0; i < t.size(); ++i)
            EXPECT_NEAR(t[i], c.expected[i], 1e-9) << i;
    }
}

TEST_F(RawReader, AClockThatStartsAgainGoesOnFromTheLastTimeAndOneSamplePeriod)
{
    struct Case {
        const char* name;
        std::vector<int64_t> ms;
        std::vector<double> expected;
        std::vector<double> restarts;
        std::vector<int> marked; // the samples the matrix marks as breaks
    };
    const Case cases[] = {
        {"switched off and on", {10000, 10040, 10080, 10120, 30, 70, 110}, {0, 0, 0, 0.04, 0.08, 0.12, 0.16}, {0.08},
         {4}},
        {"at 100 Hz", {10000, 10010, 10020, 10030, 5, 15}, {0, 0, 0, 0.01, 0.02, 0.03}, {0.02}, {4}},
        {"a second log joined on", {10000, 10040, 10080, 10000, 10040}, {0, 0, 0, 0.04, 0.08}, {0.04}, {3}},
        {"twice", {10000, 10040, 10080, 10120, 0, 40, 0, 40}, {0, 0, 0, 0.04, 0.08, 0.12, 0.16, 0.2}, {0.08, 0.16},
         {4, 6}},
        // Packets missed stay a gap; the step over the restart is the unit's last one.
        {"a gap, then the restart", {10000, 10040, 10080, 10200, 10240, 0}, {0, 0, 0, 0.12, 0.16, 0.2}, {0.2}, {5}},
        // A drop-out of 10 s: a break, its time kept, but no restart; nor is the gap the step over one.
        {"a drop-out, then the restart", {10000, 10040, 10080, 20200, 20240, 0}, {0, 0, 0, 10.12, 10.16, 10.2},
         {10.2}, {3, 5}},
        {"standing still is no restart", {10000, 10040, 10080, 10080, 10120}, {0, 0, 0, 0, 0.04}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray b;
        for (int64_t ms : c.ms)
            b += packet(ms);
        const QString path = log(b);
        int32_t first = 0, end = 0;
        mZQR::RangeRead read;
        ASSERT_TRUE(mZQR::ReadRawRange(path, first, end, &read));
        const std::vector<double> t = row(0);
        ASSERT_EQ(t.size(), c.expected.size());
        for (std::size_t i = 0; i < t.size(); ++i)
            EXPECT_NEAR(t[i], c.expected[i], 1e-9) << i;
        ASSERT_EQ(read.Restarts.size(), c.restarts.size());
        for (std::size_t i = 0; i < c.restarts.size(); ++i)
            EXPECT_NEAR(read.Restarts[i], c.restarts[i], 1e-9) << i;
        EXPECT_EQ(gData.Breaks(), c.marked);
        // The log is read, never written.
        EXPECT_EQ(TestEnv::ReadFile(path), b);
    }
}

// The unit's distance (element 16) counts again from 0 with its clock; the
// matrix's distance row goes on, converted as the channel table says. A slave
// unit of 16 channels has no distance: its element 16 is a channel like any.
TEST_F(RawReader, TheUnitsDistanceGoesOnAcrossARestart)
{
    gSess.Calibr[16].Q0 = 1;
    gSess.Calibr[16].Q1 = 2;
    QByteArray b;
    const int64_t ms[] = {10000, 10040, 10080, 10120, 30, 70};
    const int32_t metres[] = {50, 51, 53, 54, 0, 2};
    for (int i = 0; i < 6; ++i)
        b += packet(ms[i], {{16, metres[i]}}, 38);
    const QString path = log(b);
    readAll(path);
    // A metre and a third a sample before it: on from 54 by that, then as the unit counts.
    const double on = 54 + 4.0 / 3;
    const std::vector<double> expected{101, 103, 107, 109, 2 * on + 1, 2 * (on + 2) + 1};
    ASSERT_EQ(row(16).size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(row(16)[i], expected[i], 1e-9) << i;
    EXPECT_EQ(TestEnv::ReadFile(path), b);

    session(66, 18);
    std::array<int32_t, 19> e{};
    QByteArray slave;
    for (int i = 0; i < 6; ++i) {
        e[16] = metres[i];
        slave += UnitSimulator::SlavePacket(66, ms[i], e);
    }
    readAll(log(slave));
    EXPECT_EQ(row(16), (std::vector<double>{50, 51, 53, 54, 0, 2}));
    EXPECT_EQ(gData.Breaks(), std::vector<int>{4});
}

TEST_F(RawReader, NoiseBeforeThePacketsAndAPacketCutShortGiveNoSample)
{
    const QByteArray whole = numberedLog(3);
    const QByteArray cut = packet(5000, {{1, 99}}).left(20);
    readAll(log(QByteArray("\x01\x02\x7f", 3) + whole + cut));
    EXPECT_EQ(row(1), (std::vector<double>{1, 2, 3}));
}

TEST_F(RawReader, ARangeReadsThePacketsFromItsFirstByteToBeforeItsEnd)
{
    struct Case {
        const char* name;
        int32_t first, end;
        int16_t packetLen;
        std::vector<double> numbers; // channel 1 of the samples read
        int32_t firstAfter, endAfter;
    };
    const int32_t after2 = 2 * kFrame + 1, after5 = 5 * kFrame + 1, length = 6 * kFrame;
    const Case cases[] = {
        {"whole log", 0, 0, 0, {1, 2, 3, 4, 5, 6}, 1, length},
        {"negative positions are defaults too", -5, -1, 0, {1, 2, 3, 4, 5, 6}, 1, length},
        {"from a packet to before another", after2, after5, 0, {3, 4, 5}, after2, after5},
        {"an end inside a packet reads that packet", after2, after2 + 10, 0, {3}, after2, after2 + 10},
        // A packet that starts within gPacketLen bytes of an end inside the log is not read;
        // the log's own end takes its last packet too.
        {"with the link's packet length", 0, 0, kFrame, {1, 2, 3, 4, 5, 6}, 1, length},
        {"the log's length given as the end", after2, length, kFrame, {3, 4, 5, 6}, after2, length},
        {"a packet length before an end inside the log", after2, after5, kFrame, {3, 4}, after2, after5},
        {"a threshold longer than the packets", 0, 0, 53, {1, 2, 3, 4, 5, 6}, 1, length},
        {"a start inside a packet resynchronises", after2 + 3, 0, 0, {4, 5, 6}, after2 + 3, length},
        {"a start past the end", length + 50, 0, 0, {0}, length + 50, length},
    };
    const QString path = log(numberedLog(6));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mComFast::gPacketLen = c.packetLen;
        int32_t first = c.first, end = c.end;
        ASSERT_TRUE(mZQR::ReadRawRange(path, first, end));
        EXPECT_EQ(row(1), c.numbers);
        EXPECT_EQ(first, c.firstAfter);
        EXPECT_EQ(end, c.endAfter);
    }
}

TEST_F(RawReader, AnEmptyOrReversedRangeLoadsNothing)
{
    const QString path = log(numberedLog(6));
    for (auto [first, end] : {std::pair{79, 79}, std::pair{118, 40}}) {
        SCOPED_TRACE(std::to_string(first) + ".." + std::to_string(end));
        ASSERT_TRUE(mZQR::ReadRawRange(path, first, end));
        ASSERT_EQ(gData.LastSample(), 0);
        EXPECT_EQ(gData.LastRow(), 16);
        EXPECT_EQ(gData(1, 0), 0);
    }
    // An empty log: the end defaults to its length, 0.
    int32_t first = 0, end = 0;
    ASSERT_TRUE(mZQR::ReadRawRange(log(QByteArray(), "empty.zqr"), first, end));
    EXPECT_EQ(end, 0);
    EXPECT_EQ(gData.LastSample(), 0);
}

TEST_F(RawReader, ALogLongerThan32201SamplesIsLoadedWhole)
{
    QByteArray b;
    b.reserve(33000 * kFrame);
    for (int i = 0; i < 33000; ++i)
        b += packet(40 * i, {{1, i % 16384}});
    int32_t first = 0, end = 0;
    mZQR::RangeRead read;
    ASSERT_TRUE(mZQR::ReadRawRange(log(b), first, end, &read));
    ASSERT_EQ(gData.LastSample(), 32999);
    EXPECT_EQ(gData(1, 32999), 32999 % 16384);
    EXPECT_NEAR(gData(0, 32999), 40 * (32999 - 2) / 1000.0, 1e-9);
    EXPECT_EQ(int(gDataPos.size()), 33000);
    EXPECT_EQ(read.Packets, 33000);
    EXPECT_EQ(read.Loaded, 33000);
    EXPECT_FALSE(read.Cut());
}

TEST_F(RawReader, ARangeLongerThanTheMatrixHoldsIsLoadedUpToThereAndCounted)
{
    // 17 rows (time and 16 channels) of 100 samples.
    mZQR::gMaxRawValues = 17 * 100;
    const QByteArray b = numberedLog(250);
    int32_t first = 0, end = 0;
    mZQR::RangeRead read;
    ASSERT_TRUE(mZQR::ReadRawRange(log(b), first, end, &read));
    ASSERT_EQ(gData.LastSample(), 99);
    EXPECT_EQ(gData(1, 99), 100);
    EXPECT_EQ(int(gDataPos.size()), 100);
    EXPECT_EQ(read.Packets, 250);
    EXPECT_EQ(read.Loaded, 100);
    EXPECT_TRUE(read.Cut());
    // The read's last sample is the range's last packet, as after any read.
    EXPECT_EQ(gReadRow[1], 250);

    // A range within a log: its own packets counted, up to its end.
    first = 10 * kFrame + 1;
    end = 200 * kFrame + 1;
    ASSERT_TRUE(mZQR::ReadRawRange(log(b), first, end, &read));
    EXPECT_EQ(gData(1, 0), 11);
    EXPECT_EQ(gData.LastSample(), 99);
    EXPECT_EQ(read.Loaded, 100);
    EXPECT_EQ(read.Packets, 190); // packets 11 to 200, the last before the end
    // Within the bound nothing is cut.
    mZQR::gMaxRawValues = 17 * 250;
    first = end = 0;
    ASSERT_TRUE(mZQR::ReadRawRange(log(b), first, end, &read));
    EXPECT_EQ(read.Loaded, 250);
    EXPECT_FALSE(read.Cut());
}

TEST_F(RawReader, ChannelsWithoutARowOrBeyondTheSampleStayZero)
{
    gSess.Main.ChanCount = 90; // more than the table's 16 rows and the sample's 84 elements
    readAll(log(numberedLog(2)));
    EXPECT_EQ(gData.LastRow(), 90);
    EXPECT_EQ(row(1), (std::vector<double>{1, 2}));
    EXPECT_EQ(row(17), (std::vector<double>{0, 0}));
    EXPECT_EQ(row(90), (std::vector<double>{0, 0}));
}

TEST_F(RawReader, PayloadsOver29BytesGoToTheMasterDecoder)
{
    // Channel 1 lies at payload byte 10 in the master layout and at byte 12 in
    // the slave layout: 100 and 200 tell which decoder read the packet.
    session(67, 8);
    for (int length : {29, 30}) {
        SCOPED_TRACE(length);
        QByteArray payload(length, 0);
        payload[10] = 100;
        payload[12] = char(200 % 128);
        payload[13] = char(200 / 128);
        int32_t first = 0, end = 0;
        ASSERT_TRUE(mZQR::ReadRawRange(log(UnitSimulator::Frame(payload)), first, end));
        EXPECT_EQ(gReadRow[1], length == 29 ? 200 : 100);
    }
}

TEST_F(RawReader, ModeSixtySixPacketsAreReadAsSlavePackets)
{
    session(66, 18);
    std::array<int32_t, 19> e{};
    for (int i = 1; i <= 18; ++i)
        e[std::size_t(i)] = 1000 + i;
    readAll(log(UnitSimulator::SlavePacket(66, 2000, e) + UnitSimulator::SlavePacket(66, 2040, e)));
    ASSERT_EQ(gData.LastSample(), 1);
    for (int i = 1; i <= 18; ++i)
        EXPECT_EQ(gData(i, 1), 1000 + i) << i;
}

TEST_F(RawReader, ProgressGoesToStatusPanelThree)
{
    FakeMain main;
    gMainForm = &main;
    readAll(log(numberedLog(4)));
    gMainForm = nullptr;
    // Percent of the range read: (position - first) * 100 \ (end - first).
    const std::vector<QString> expected{QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
                                        QStringLiteral("100%")};
    EXPECT_EQ(main.panel3, expected);
    EXPECT_EQ(main.progress, (std::vector<int>{25, 50, 75, 100}));
}

TEST_F(RawReader, ARangeShorterThanItsPacketShowsAHundredPercent)
{
    // Get Data on a single stroke mark asks for a few bytes around its packet.
    FakeMain main;
    gMainForm = &main;
    const QString path = log(numberedLog(4));
    int32_t first = kFrame, end = kFrame + 6;
    ASSERT_TRUE(mZQR::ReadRawRange(path, first, end));
    gMainForm = nullptr;
    EXPECT_EQ(main.panel3, (std::vector<QString>{QStringLiteral("100%")}));
    EXPECT_EQ(main.progress, (std::vector<int>{100}));
}

TEST_F(RawReader, ALogThatCannotBeOpenedChangesNothing)
{
    SampleMatrix& fresh = gData.Fresh(1, 1);
    fresh(1, 1) = 5;
    int32_t first = 0, end = 0;
    EXPECT_FALSE(mZQR::ReadRawRange(dir + QStringLiteral("missing.zqr"), first, end));
    EXPECT_EQ(gData(1, 1), 5);
    EXPECT_EQ(first, 0);
    EXPECT_FALSE(mZQR::ReadRawPacket()); // no read in progress
}

// ---------------------------------------------------------------------------
// What begins a raw log

// A file begins as a raw log when its packets stand one after another from its
// first byte; an empty log and one cut short still do. Span 1 looks at the
// first packet, a longer span at every packet that begins within it.
TEST_F(RawReader, ARawLogBeginsWithPacketsOneAfterAnother)
{
    using mZQR::LogStart;
    const QByteArray whole = numberedLog(3);
    QByteArray lastByteHigh = packet(1000);
    lastByteHigh[lastByteHigh.size() - 1] = char(0xC5); // the decoders do not check it
    QByteArray payloadHigh = packet(1000);
    payloadHigh[10] = char(0x85);
    QByteArray lengthHigh = packet(1000);
    lengthHigh[2] = char(0x9F);
    // One short packet, then no sync byte: the first packet alone passes.
    const QByteArray thenNoise = QByteArray("\x90\x00\x00\x00\x01", 5) + QByteArray(900, char(0x5A));
    struct Case {
        const char* name;
        QByteArray bytes;
        qint64 span;
        LogStart expected;
    } cases[] = {
        {"empty", QByteArray(), 1, LogStart::Packets},
        {"whole packets", whole, 1, LogStart::Packets},
        {"whole packets, every one looked at", whole, 800, LogStart::Packets},
        {"cut short in its first header", whole.left(2), 1, LogStart::Packets},
        {"cut short in its first payload", whole.left(20), 1, LogStart::Packets},
        {"cut short in its last packet", whole.left(whole.size() - 3), 800, LogStart::Packets},
        {"last payload byte with bit 7", lastByteHigh + whole, 800, LogStart::Packets},
        {"a text", QByteArray("Group\tCatch\tFinish\r\nM1x\t-60\t35\r\n"), 1, LogStart::NoPackets},
        {"a text with a byte-order mark", QByteArray("\xEF\xBB\xBFMain\r\n"), 1, LogStart::NoPackets},
        {"a length byte with bit 7", lengthHigh, 1, LogStart::NoPackets},
        {"a payload byte with bit 7", payloadHigh, 1, LogStart::NoPackets},
        {"noise after its first packet", thenNoise, 1, LogStart::Packets},
        {"noise after its first packet, the header looked at", thenNoise, 800, LogStart::NoPackets},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mZQR::ReadLogStart(log(c.bytes), c.span), c.expected);
    }
    EXPECT_EQ(mZQR::ReadLogStart(dir + QStringLiteral("missing.zqr")), LogStart::Unreadable);

    // The check says why it refuses, and names the file.
    EXPECT_TRUE(mZQR::CheckRawLog(log(whole)));
    EXPECT_TRUE(Dialogs::History().empty());
    const QString text = log(QByteArray("Main\r\n"), "Sess.txt");
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    EXPECT_FALSE(mZQR::CheckRawLog(text));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    EXPECT_FALSE(mZQR::CheckRawLog(dir + QStringLiteral("missing.zqr")));
    ASSERT_EQ(Dialogs::History().size(), 2u);
    EXPECT_EQ(Dialogs::History()[0].text, u'"' + text +
                                              QStringLiteral("\" is not a raw log: it does not begin with a telemetry "
                                                             "packet.\n\nIt was not opened."));
    EXPECT_EQ(Dialogs::History()[0].title, QStringLiteral("Warning!"));
    EXPECT_EQ(Dialogs::History()[1].text, QStringLiteral("Can't open file: ") + dir + QStringLiteral("missing.zqr"));
}

// ---------------------------------------------------------------------------
// CopyRawRange

TEST_F(RawReader, CopiesTheWholePacketsOfARangeIntoANewLog)
{
    const QByteArray packets = numberedLog(4);
    gRawInFileName = log(QByteArray("\x05\x06", 2) + packets + packet(9000).left(10));
    const QString out = dir + QStringLiteral("part.zqr");

    TestEnv::WriteFile(out, QByteArray(10000, 'x')); // a longer old file goes entirely
    int32_t first = 0, end = 0;
    ASSERT_TRUE(mZQR::CopyRawRange(out, first, end));
    EXPECT_EQ(TestEnv::ReadFile(out), packets);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(end, 2 + 4 * kFrame + 10);

    // From the byte after packet 1 to the byte after packet 3: packets 2 and 3.
    first = 2 + kFrame + 1;
    end = 2 + 3 * kFrame + 1;
    ASSERT_TRUE(mZQR::CopyRawRange(out, first, end));
    EXPECT_EQ(TestEnv::ReadFile(out), packets.mid(kFrame, 2 * kFrame));

    // The copy reads back like the original range.
    int32_t f2 = 0, e2 = 0;
    ASSERT_TRUE(mZQR::ReadRawRange(out, f2, e2));
    EXPECT_EQ(row(1), (std::vector<double>{2, 3}));
}

TEST_F(RawReader, WithTheLinksPacketLengthACopyOfTheWholeLogKeepsItsLastPacket)
{
    const QByteArray packets = numberedLog(4);
    gRawInFileName = log(packets);
    const QString out = dir + QStringLiteral("whole.zqr");
    for (int16_t packetLen : {int16_t(kFrame), int16_t(53)}) {
        SCOPED_TRACE(packetLen);
        mComFast::gPacketLen = packetLen;
        int32_t first = 0, end = 0;
        ASSERT_TRUE(mZQR::CopyRawRange(out, first, end));
        EXPECT_EQ(TestEnv::ReadFile(out), packets);
    }
    // An end inside the log still stops a packet length short of it.
    mComFast::gPacketLen = kFrame;
    int32_t first = 1, end = 3 * kFrame + 1;
    ASSERT_TRUE(mZQR::CopyRawRange(out, first, end));
    EXPECT_EQ(TestEnv::ReadFile(out), packets.left(2 * kFrame));
}

TEST_F(RawReader, ACopyThatCannotBeMadeWritesNoFile)
{
    const QString out = dir + QStringLiteral("part.zqr");
    int32_t first = 0, end = 0;
    gRawInFileName = dir + QStringLiteral("missing.zqr");
    EXPECT_FALSE(mZQR::CopyRawRange(out, first, end));
    EXPECT_FALSE(QFile::exists(out));

    gRawInFileName = log(numberedLog(3));
    first = 50;
    end = 40;
    EXPECT_FALSE(mZQR::CopyRawRange(out, first, end));
    EXPECT_FALSE(QFile::exists(out));

    first = end = 0;
    EXPECT_FALSE(mZQR::CopyRawRange(dir + QStringLiteral("no folder/part.zqr"), first, end));
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST_F(RawReader, SamplePositionsFindTheirPacketsAndCopyExactlyThem)
{
    // Noise before the first packet and between packets 2 and 3, a packet cut short at the end.
    const QByteArray noise("\x05\x06\x07", 3);
    const QByteArray p1 = packet(1000, {{1, 1}}), p2 = packet(1040, {{1, 2}}), p3 = packet(1080, {{1, 3}}),
                     p4 = packet(1120, {{1, 4}});
    gRawInFileName = log(noise + p1 + p2 + noise + p3 + p4 + packet(1160).left(9));
    readAll(gRawInFileName);
    ASSERT_EQ(gDataPos, (std::vector<int32_t>{4, 4 + kFrame, 7 + 2 * kFrame, 7 + 3 * kFrame}));

    // Samples 1 to 2: their packets, without the noise between them.
    const QString out = dir + QStringLiteral("part.zqr");
    ASSERT_TRUE(mZQR::CopyRawPackets(out, {gDataPos[1], gDataPos[2]}));
    EXPECT_EQ(TestEnv::ReadFile(out), p2 + p3);
    ASSERT_TRUE(mZQR::CopyRawPackets(out, {gDataPos[3]}));
    EXPECT_EQ(TestEnv::ReadFile(out), p4);
    // Samples 0 and 3 without those between them (cut out of the view).
    ASSERT_TRUE(mZQR::CopyRawPackets(out, {gDataPos[0], gDataPos[3]}));
    EXPECT_EQ(TestEnv::ReadFile(out), p1 + p4);
    // No whole packet begins at a position, or the positions are reversed or none: no file.
    QFile::remove(out);
    EXPECT_FALSE(mZQR::CopyRawPackets(out, {gDataPos[3] + 1, gDataPos[3] + 5}));
    EXPECT_FALSE(mZQR::CopyRawPackets(out, {gDataPos[2], gDataPos[1]}));
    EXPECT_FALSE(mZQR::CopyRawPackets(out, {}));
    EXPECT_FALSE(QFile::exists(out));

    // Another read replaces the positions.
    readAll(log(numberedLog(2), "other.zqr"));
    EXPECT_EQ(gDataPos, (std::vector<int32_t>{1, 1 + kFrame}));
}

// ---------------------------------------------------------------------------
// ScanRawStrokes

class StrokeScan : public RawReader {
protected:
    // Key channel 1 with offset -100, so key values below 0 can be sent.
    void SetUp() override
    {
        RawReader::SetUp();
        gKeyChan = 1;
        gSess.Calibr[1].Q0 = -100;
    }
    // One packet per key value, 40 ms apart from 1 s; more channels as given per packet.
    QString keyLog(const std::vector<double>& keys, const std::vector<std::map<int, int32_t>>& more = {},
                   int32_t format = 26)
    {
        QByteArray b;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            std::map<int, int32_t> chans = i < more.size() ? more[i] : std::map<int, int32_t>{};
            chans[1] = int32_t(keys[i] + 100);
            b += packet(1000 + 40 * int64_t(i), chans, format);
        }
        return log(b);
    }
    std::vector<int> startSamples() const
    {
        // Sample number of each start, from its byte position.
        std::vector<int> v;
        for (std::size_t i = 1; i < gStrokeTab.size(); ++i)
            v.push_back(gStrokeTab[i].Pos == 0 ? 1 : (gStrokeTab[i].Pos - 1) / kFrame + 1);
        return v;
    }
};

TEST_F(StrokeScan, EachKeyModeFindsItsStrokeStarts)
{
    struct Case {
        const char* name;
        int16_t keyMode;
        float threshold;
        std::vector<double> keys;
        std::vector<int> starts;
    };
    const Case cases[] = {
        {"increasing through the threshold", 1, 10, {5, 12, 15, 8, 11}, {2, 5}},
        {"decreasing through the threshold", 0, 10, {15, 8, 12, 5, 5}, {2, 4}},
        {"peak maximum: the sample after the peak", 3, 10, {5, 20, 15}, {3}},
        {"peak maximum below the threshold", 3, 30, {5, 20, 15}, {}},
        {"peak minimum", 2, 10, {8, 5, 7, 9, 3, 4}, {3, 6}},
        {"the first sample is compared with nothing", 0, -5, {-10, -10, 0, -10}, {4}},
        {"unknown key mode", 5, 10, {5, 12, 15, 8, 11}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gKeyMode = c.keyMode;
        gSess.Main.Threshold = c.threshold;
        ASSERT_TRUE(mZQR::ScanRawStrokes(keyLog(c.keys)));
        ASSERT_FALSE(gStrokeTab.empty());
        EXPECT_EQ(gStrokeTab[0].Pos, 0);
        EXPECT_EQ(gStrokeTab[0].Time, 0);
        EXPECT_EQ(startSamples(), c.starts);
        for (std::size_t i = 1; i < gStrokeTab.size(); ++i) {
            const int sample = c.starts[i - 1];
            EXPECT_EQ(gStrokeTab[i].Pos, sample == 1 ? 0 : (sample - 1) * kFrame + 1);
            EXPECT_NEAR(gStrokeTab[i].Time, sample * 0.04, 1e-12);
        }
    }
}

TEST_F(StrokeScan, RateSpeedAndDistanceOfEachStroke)
{
    gKeyMode = 1;
    gSess.Main.Threshold = 10;
    gSess.Calibr[15].Q0 = 1;
    gSess.Calibr[15].Q1 = 0.5;
    std::vector<std::map<int, int32_t>> more;
    for (int i = 1; i <= 5; ++i)
        more.push_back({{15, 10 * i}, {16, 100 * i}}); // speeds 6, 11, 16, 21, 26
    // Format 38 carries the GPS value (15) and extra value (16).
    ASSERT_TRUE(mZQR::ScanRawStrokes(keyLog({5, 12, 15, 8, 11}, more, 38)));
    ASSERT_EQ(gStrokeTab.size(), 3u);
    EXPECT_EQ(gVChan, 15);
    EXPECT_EQ(gStrokeTab[1].Rate, 0); // no stroke ends at the first start
    EXPECT_NEAR(gStrokeTab[2].Rate, 60 / 0.12, 1e-6);
    EXPECT_DOUBLE_EQ(gStrokeTab[1].Speed, (6 + 11) / 2.0);
    EXPECT_DOUBLE_EQ(gStrokeTab[2].Speed, (16 + 21 + 26) / 3.0);
    EXPECT_EQ(gStrokeTab[1].Distance, 200);
    EXPECT_EQ(gStrokeTab[2].Distance, 500);
}

TEST_F(StrokeScan, SettingsGiveTheSamplePeriodAndTheSpeedChannel)
{
    gKeyMode = 1;
    gSess.Main.Threshold = 10;
    gDataFreq = 25;
    Settings::SaveSetting(QStringLiteral("Options"), QStringLiteral("gDataFreq"), QStringLiteral("50"));
    // The speed channel must lie below the last channel row: row 16 of 16 is none.
    Settings::SaveSetting(QStringLiteral("AutoSplit"), QStringLiteral("gVChan"), QStringLiteral("16"));
    ASSERT_TRUE(mZQR::ScanRawStrokes(keyLog({5, 12, 15, 8, 11}, {{{16, 7}}, {{16, 7}}}, 38)));
    EXPECT_EQ(gDataFreq, 50);
    EXPECT_EQ(gDT, 0.02);
    EXPECT_EQ(gVChan, 16);
    ASSERT_EQ(gStrokeTab.size(), 3u);
    // The stroke times are the log's own (40 ms apart), not the period set.
    EXPECT_NEAR(gStrokeTab[1].Time, 2 * 0.04, 1e-12);
    EXPECT_NEAR(gStrokeTab[2].Time, 5 * 0.04, 1e-12);
    EXPECT_EQ(gStrokeTab[1].Speed, 0);
    EXPECT_EQ(gStrokeTab[1].Distance, 0);
}

TEST_F(StrokeScan, AUnitClockStandingStillGivesARateOf0)
{
    gKeyMode = 1;
    gSess.Main.Threshold = 10;
    QByteArray b;
    for (double k : {5, 12, 5, 12, 5, 12})
        b += packet(k == 12 && b.size() > 4 * kFrame ? 3500 : 3000, {{1, int32_t(k + 100)}});
    ASSERT_TRUE(mZQR::ScanRawStrokes(log(b)));
    ASSERT_EQ(gStrokeTab.size(), 4u);
    EXPECT_EQ(gStrokeTab[1].Rate, 0); // the first start ends no stroke, whatever the unit's clock read
    EXPECT_EQ(gStrokeTab[2].Rate, 0); // 3 s again: the clock stood still since the start before
    EXPECT_NEAR(gStrokeTab[3].Rate, 120, 1e-9); // 0.5 s later
}

// The scan starts afresh where the unit's clock started again, as at the
// log's first packet: the stroke running then is none (no rate), its speed is
// that of the samples since, and the unit's distance, counted again from 0,
// goes on from before.
TEST_F(StrokeScan, AStrokeAcrossARestartOfTheUnitsClockHasNoRate)
{
    gKeyMode = 1;
    gSess.Main.Threshold = 10;
    // Starts every 0.2 s, at packets 2, 7, 12 and 17; the unit switched off and
    // on at packet 10, mid-stroke. Speed (15) is the packet's number; the unit
    // counts ten metres a packet, from 100 and again from 0.
    QByteArray b;
    std::vector<double> restarts;
    for (int i = 0; i < 20; ++i)
        b += packet(i < 10 ? 5000 + 40 * i : 20 + 40 * (i - 10),
                    {{1, (i % 5 == 2 ? 12 : 5) + 100}, {15, i}, {16, i < 10 ? 100 + 10 * i : 10 * (i - 10)}}, 38);
    ASSERT_TRUE(mZQR::ScanRawStrokes(log(b), &restarts));
    ASSERT_EQ(gStrokeTab.size(), 5u);
    const int32_t frame = int32_t(b.size() / 20);
    const int packets[] = {0, 2, 7, 12, 17};
    const double rates[] = {0, 0, 300, 0, 300};
    const double speeds[] = {0, 1, 5, 11, 15}; // means of packets 0-2, 3-7, 10-12, 13-17
    const double metres[] = {0, 120, 170, 220, 270};
    for (std::size_t k = 1; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(gStrokeTab[k].Pos, packets[k] * frame + 1);
        EXPECT_NEAR(gStrokeTab[k].Time, (packets[k] + 1) * 0.04, 1e-9);
        EXPECT_NEAR(gStrokeTab[k].Rate, rates[k], 1e-6);
        EXPECT_DOUBLE_EQ(gStrokeTab[k].Speed, speeds[k]);
        EXPECT_DOUBLE_EQ(gStrokeTab[k].Distance, metres[k]);
    }
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_NEAR(restarts[0], 10 * 0.04, 1e-9);
}

// A unit whose clock stands still from the log's start and starts again, with
// no sample period in the session: the stroke after it is at the log's start,
// never a hair before it (27 hours into the unit's day the time came out
// 1.5e-11 s early).
TEST_F(StrokeScan, AClockStartedAgainBeforeItsFirstStepTimesNoStrokeBeforeTheLogsStart)
{
    gKeyMode = 1;
    gSess.Main.Threshold = 10;
    gSess.Main.SamplePeriod = 0;
    QByteArray b;
    const double keys[] = {5, 5, 5, 5, 12, 5, 12};
    for (int i = 0; i < 7; ++i)
        b += packet(i < 3 ? 109145569 : 9823854, {{1, int32_t(keys[i] + 100)}});
    ASSERT_TRUE(mZQR::ScanRawStrokes(log(b)));
    ASSERT_EQ(gStrokeTab.size(), 3u);
    EXPECT_EQ(gStrokeTab[1].Time, 0);
    EXPECT_EQ(gStrokeTab[2].Time, 0);
    ASSERT_TRUE(mZQR::SaveStrokeTable(QStringLiteral("t")));
    const QString text = QString::fromUtf8(TestEnv::ReadFile(dir + QStringLiteral("Sess.str")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n01\t00.00\t00.00\t")));
    EXPECT_FALSE(text.contains(u'-')) << text.toStdString();
}

TEST_F(StrokeScan, NoStrokesWithoutAKeyChannelOrInALogShorterThanAPacket)
{
    gKeyMode = 1;
    gSess.Main.Threshold = 10;
    const QString path = keyLog({5, 12, 15, 8, 11});
    for (int16_t key : {int16_t(-1), int16_t(17), int16_t(200)}) {
        SCOPED_TRACE(key);
        gKeyChan = key;
        gStrokeTab.assign(4, StrokeRec{});
        ASSERT_TRUE(mZQR::ScanRawStrokes(path));
        EXPECT_EQ(gStrokeTab.size(), 1u);
    }
    gKeyChan = 1;
    mComFast::gPacketLen = kFrame;
    ASSERT_TRUE(mZQR::ScanRawStrokes(log(packet(1000).left(kFrame - 1), "short.zqr")));
    EXPECT_EQ(gStrokeTab.size(), 1u);
}

TEST_F(StrokeScan, WithTheLinksPacketLengthTheLastPacketIsScannedToo)
{
    gKeyMode = 1;
    gSess.Main.Threshold = 10;
    for (int16_t packetLen : {int16_t(kFrame), int16_t(53)}) {
        SCOPED_TRACE(packetLen);
        mComFast::gPacketLen = packetLen;
        ASSERT_TRUE(mZQR::ScanRawStrokes(keyLog({5, 12, 15, 8, 11})));
        EXPECT_EQ(startSamples(), (std::vector<int>{2, 5}));
    }
}

TEST_F(StrokeScan, ProgressShowsPercentAndTheUnitTime)
{
    FakeMain main;
    gMainForm = &main;
    gKeyMode = 1;
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b += packet(75000 + 40 * i); // 1 min 15 s on the unit's clock
    ASSERT_TRUE(mZQR::ScanRawStrokes(log(b)));
    gMainForm = nullptr;
    // Position \ (156 / 100 rounded = 2): 20, 39, 59, 78 percent.
    const std::vector<QString> expected{QStringLiteral("20%  1m 15s"), QStringLiteral("39%  1m 15s"),
                                        QStringLiteral("59%  1m 15s"), QStringLiteral("78%  1m 15s")};
    EXPECT_EQ(main.panel3, expected);

    // 117 bytes: a hundredth of 1 (1.17 rounded) would read 118 % at the end.
    main.panel3.clear();
    gMainForm = &main;
    ASSERT_TRUE(mZQR::ScanRawStrokes(log(b.left(3 * kFrame), "three.zqr")));
    gMainForm = nullptr;
    EXPECT_EQ(main.panel3, (std::vector<QString>{QStringLiteral("40%  1m 15s"), QStringLiteral("79%  1m 15s"),
                                                 QStringLiteral("100%  1m 15s")}));
}

TEST_F(StrokeScan, ALogThatCannotBeOpenedChangesNothing)
{
    gStrokeTab.assign(3, StrokeRec{});
    gDataFreq = 33;
    EXPECT_FALSE(mZQR::ScanRawStrokes(dir + QStringLiteral("missing.zqr")));
    EXPECT_EQ(gStrokeTab.size(), 3u);
    EXPECT_EQ(gDataFreq, 33);
}

// ---------------------------------------------------------------------------
// Stroke table file and averages

std::vector<StrokeRec> sixRows()
{
    return {
        {0, 0.5, 0, 0, 0},
        {40, 2.5, 31.456, 4.005, 12.34},
        {157, 90.5, 29.5, 4.5, 100},
        {300, 120.5, 30, 4.25, 1234.56},
        {400, 150.5, 31, 4.75, 1500},
        {500, 180.5, 99, 99, 9999}, // never written
    };
}

TEST_F(RawReader, TheStrokeTableFileHoldsAllRowsButTheLast)
{
    gStrokeTab = sixRows();
    const QString path = dir + QStringLiteral("Sess.str");
    TestEnv::WriteFile(path, QByteArray(9000, 'x'));
    ASSERT_TRUE(mZQR::SaveStrokeTable(QStringLiteral("C:/logs/Sess_001.zqr")));
    EXPECT_EQ(TestEnv::ReadFile(path), QByteArray("Sess\tC:/logs/Sess_001.zqr\r\n"
                                                  "N\tTime\tRate\tSpeed\tDistance\r\n"
                                                  "00\t00.00\t00.00\t00.00\t00.0\t\r\n"
                                                  "01\t00.03\t31.46\t04.01\t12.3\t\r\n"
                                                  "02\t01.50\t29.50\t04.50\t100.0\t\r\n"
                                                  "03\t02.00\t30.00\t04.25\t1234.6\t\r\n"
                                                  "04\t02.50\t31.00\t04.75\t1500.0\t\r\n"
                                                  "End\r\n"));

    gStrokeTab.clear();
    ASSERT_TRUE(mZQR::SaveStrokeTable(QStringLiteral("t")));
    EXPECT_EQ(TestEnv::ReadFile(path), QByteArray("Sess\tt\r\nN\tTime\tRate\tSpeed\tDistance\r\nEnd\r\n"));
}

TEST_F(RawReader, AFullDiskKeepsTheOldStrokeTableAndTheOldCopy)
{
    gStrokeTab = sixRows();
    const QString table = dir + QStringLiteral("Sess.str");
    TestEnv::WriteFile(table, "Sess\told\r\nEnd\r\n");
    ExpectFailedWriteKeepsFile(
        table, 16, [] { return mZQR::SaveStrokeTable(QStringLiteral("t")); },
        QStringLiteral("Can't open file: ") + table);

    // The copy reports only to its caller.
    gRawInFileName = log(numberedLog(4));
    const QString copy = dir + QStringLiteral("part.zqr");
    TestEnv::WriteFile(copy, "old part");
    ExpectFailedWriteKeepsFile(
        copy, kFrame + 1,
        [&] {
            int32_t first = 0, end = 0;
            return mZQR::CopyRawRange(copy, first, end);
        },
        QString());
}

TEST_F(RawReader, AStrokeTableThatCannotBeWrittenIsReported)
{
    gStrokeTab = sixRows();
    gSessionFolder = dir + QStringLiteral("gone/");
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    EXPECT_FALSE(mZQR::SaveStrokeTable(QStringLiteral("t")));
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Can't open file: ") + dir + QStringLiteral("gone/Sess.str"));
}

TEST_F(RawReader, AveragesTakeTheStrokesBetweenTwoStartsBelowTheLastRow)
{
    gStrokeTab = sixRows();
    gStrokeTab[1].Rate = 0; // the first start, as a scan leaves it: no stroke ends there
    struct Case {
        int32_t first, last;
        bool ok;
        int32_t count;
        double rate, speed;
    };
    // Each row holds the stroke that ends at it. The rate is that of the
    // strokes together, 60 over their mean period: rows 2 and 3, strokes of
    // 120/59 s and 2 s (29.5 and 30 a minute), give 60 / (119/59) = 3540/119;
    // rows 3 and 4 (2 s, 60/31 s) 60 / (61/31) = 1860/61; rows 2 to 4
    // 60 / (10918/5487) = 164610/5459.
    const Case cases[] = {
        {1, 3, true, 2, 3540.0 / 119, (4.5 + 4.25) / 2},           // 29.748
        {2, 4, true, 2, 1860.0 / 61, (4.25 + 4.75) / 2},           // 30.492
        {0, 4, true, 3, 164610.0 / 5459, (4.5 + 4.25 + 4.75) / 3}, // 30.154; row 1 has no rate
        {2, 3, true, 1, 30, 4.25},
        {0, 1, true, 0, 0, 0},
        {2, 2, false, -1, -1, -1},
        {3, 1, false, -1, -1, -1},
        {-1, 2, false, -1, -1, -1},
        {1, 5, false, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        int32_t count = -1;
        double rate = -1, speed = -1;
        EXPECT_EQ(mZQR::AverageStrokes(c.first, c.last, count, rate, speed), c.ok);
        EXPECT_EQ(count, c.count);
        EXPECT_NEAR(rate, c.rate, 1e-12);
        EXPECT_NEAR(speed, c.speed, 1e-12);
    }
    gStrokeTab.clear();
    int32_t count = -1;
    double rate = -1, speed = -1;
    EXPECT_FALSE(mZQR::AverageStrokes(0, 1, count, rate, speed));
}

} // namespace
