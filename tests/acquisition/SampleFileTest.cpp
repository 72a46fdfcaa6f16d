// Primary data files and the sample matrix services: reading the 800-byte
// header and the little-endian samples (short, long and damaged files),
// moving the time origin, the spike filter and the text export.
#include "acquisition/mBinIOSample.h"
#include "core/MainFormLink.h"
#include "core/mGlobData.h"
#include "platform/Dialogs.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnv.h"
#include "support/UnitSimulator.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace {

void putLE(QByteArray& b, qsizetype at, uint64_t v, int width)
{
    for (int i = 0; i < width; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A primary data file: header fields at their offsets (the unused ones filled
// with a pattern that must not leak into anything), then the samples.
QByteArray primaryFile(int32_t n, double dist, double time, const std::vector<std::vector<double>>& samples)
{
    QByteArray b(800, char(0x5A));
    putLE(b, 12, uint32_t(n), 4);
    putLE(b, 16, std::bit_cast<uint64_t>(dist), 8);
    putLE(b, 24, std::bit_cast<uint64_t>(time), 8);
    for (const auto& s : samples)
        for (double v : s) {
            QByteArray d(8, 0);
            putLE(d, 0, std::bit_cast<uint64_t>(v), 8);
            b += d;
        }
    return b;
}

// A matrix of rows (row 0 time) by samples.
void setData(const std::vector<std::vector<double>>& rows)
{
    SampleMatrix& m = gData.Fresh(int(rows.size()) - 1, int(rows[0].size()) - 1);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t s = 0; s < rows[r].size(); ++s)
            m(int(r), int(s)) = rows[r][s];
}

// The samples setData left in gData, to change in place.
SampleMatrix& loaded() { return *gData.Loaded(); }

std::vector<double> row(int r) { return gData.Row(r); }

// The main window's status and progress as the export sees them.
class FakeMain : public MainFormLink {
public:
    void SetPanelText(int panel, const QString& text) override { panels[panel] = text; }
    QString PanelText(int panel) const override { return panels[panel]; }
    void UpdateStatus(const QString& text) override { status.push_back(text); }
    bool UpdateProgress(int16_t v) override
    {
        progress.push_back(v);
        return v >= 0 && v <= 100;
    }
    QString panels[5];
    std::vector<QString> status;
    std::vector<int> progress;
};

class SampleFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = TestEnv::ScratchFolder() + u'/';
        gSess.Main.ChanCount = 2;
    }
    QString write(const QByteArray& bytes, const char* name = "s.dat")
    {
        const QString p = dir + QLatin1String(name);
        TestEnv::WriteFile(p, bytes);
        return p;
    }
    QString dir;
};

// ---------------------------------------------------------------------------
// Reading

TEST_F(SampleFile, ReadsTheHeaderValuesAndEverySampleByTheSessionChannelCount)
{
    const QString p = write(primaryFile(2, 1999.5, 401.25, {{0.0, 1.5, -2.5}, {0.04, 3e10, 1e-9}, {0.08, -0.0, 7}}));
    ASSERT_TRUE(mBinIO::ReadSampleFile(p));
    EXPECT_EQ(gData.LastRow(), 2);
    ASSERT_EQ(gData.LastSample(), 2);
    EXPECT_EQ(row(0), (std::vector<double>{0.0, 0.04, 0.08}));
    EXPECT_EQ(row(1), (std::vector<double>{1.5, 3e10, -0.0}));
    EXPECT_EQ(row(2), (std::vector<double>{-2.5, 1e-9, 7}));
    EXPECT_EQ(gDistReal, 1999.5);
    EXPECT_EQ(gTimeReal, 401.25);
    EXPECT_TRUE(Dialogs::History().empty());
}

// Samples stored from a log whose unit was switched off and on: the time and
// the unit's distance (row 16) go on across the restart, which the matrix
// marks; the other channels are as stored.
TEST_F(SampleFile, TimeAndDistanceGoOnAcrossARestartOfTheUnit)
{
    gSess.Main.ChanCount = 16;
    const double times[] = {10, 10.04, 10.08, 0.03, 0.07};
    const double metres[] = {50, 51, 52, 0, 1};
    std::vector<std::vector<double>> samples;
    for (int s = 0; s < 5; ++s) {
        std::vector<double> v(17, 0.0);
        v[0] = times[s];
        v[15] = 3 - s;
        v[16] = metres[s];
        samples.push_back(v);
    }
    ASSERT_TRUE(mBinIO::ReadSampleFile(write(primaryFile(4, 0, 0, samples))));
    const std::vector<double> expected{10, 10.04, 10.08, 10.12, 10.16};
    for (int s = 0; s < 5; ++s)
        EXPECT_NEAR(row(0)[std::size_t(s)], expected[std::size_t(s)], 1e-9) << s;
    EXPECT_EQ(row(16), (std::vector<double>{50, 51, 52, 53, 54}));
    EXPECT_EQ(row(15), (std::vector<double>{3, 2, 1, 0, -1}));
    EXPECT_EQ(gData.Breaks(), std::vector<int>{3});
}

// Samples stored from a log with a drop-out of the link: the unit's clock
// jumped 10 s on there. The times and the distance stay as stored, the
// matrix marks the break and no restart is told; a jump of 6 s breaks nothing.
TEST_F(SampleFile, AGapInTheUnitsClockLongerThanAStrokeIsABreak)
{
    gSess.Main.ChanCount = 16;
    const double times[] = {10, 10.04, 20.08, 20.12, 26.12};
    const double metres[] = {50, 51, 92, 93, 115};
    std::vector<std::vector<double>> samples;
    for (int s = 0; s < 5; ++s) {
        std::vector<double> v(17, 0.0);
        v[0] = times[s];
        v[16] = metres[s];
        samples.push_back(v);
    }
    std::vector<double> restarts;
    ASSERT_TRUE(mBinIO::ReadSampleFile(write(primaryFile(4, 0, 0, samples)), &restarts));
    EXPECT_EQ(row(0), (std::vector<double>{10, 10.04, 20.08, 20.12, 26.12}));
    EXPECT_EQ(row(16), (std::vector<double>{50, 51, 92, 93, 115}));
    EXPECT_EQ(gData.Breaks(), std::vector<int>{2});
    EXPECT_TRUE(restarts.empty());
}

TEST_F(SampleFile, CountOfZeroGivesOneSampleAndTrailingBytesAreNotRead)
{
    const QString p = write(primaryFile(0, 0, 0, {{5, 6, 7}, {8, 9, 10}}));
    ASSERT_TRUE(mBinIO::ReadSampleFile(p));
    ASSERT_EQ(gData.LastSample(), 0);
    EXPECT_EQ(gData(0, 0), 5);
    EXPECT_EQ(gData(2, 0), 7);
}

TEST_F(SampleFile, AFileShorterThanAnnouncedGivesWhatItHoldsWithoutAMessage)
{
    struct Case {
        const char* name;
        int32_t n;
        int cutBytes;         // taken off the end of a file of three whole samples
        int expectedLast;     // last sample index of the matrix
        double lastChannel2;  // channel 2 of that sample
    };
    const Case cases[] = {
        {"whole samples", 2, 0, 2, 30},
        {"count beyond the file", 10, 0, 2, 30},
        {"last sample cut after a value", 10, 8, 2, 0},     // time and channel 1 there, channel 2 gone
        {"huge count", std::numeric_limits<int32_t>::max(), 0, 2, 30},
        {"negative count", -7, 0, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray b = primaryFile(c.n, 1, 2, {{0, 1, 10}, {0.04, 2, 20}, {0.08, 3, 30}});
        b.chop(c.cutBytes);
        ASSERT_TRUE(mBinIO::ReadSampleFile(write(b)));
        ASSERT_EQ(gData.LastSample(), c.expectedLast);
        EXPECT_EQ(gData.LastRow(), 2);
        EXPECT_EQ(gData(2, c.expectedLast), c.lastChannel2);
    }
    // A value cut in half reads as 0, the whole one before it as written.
    QByteArray b = primaryFile(10, 1, 2, {{0, 1, 10}, {0.04, 2, 20}, {0.08, 3, 30}});
    b.chop(12);
    ASSERT_TRUE(mBinIO::ReadSampleFile(write(b)));
    ASSERT_EQ(gData.LastSample(), 2);
    EXPECT_EQ(gData(0, 2), 0.08);
    EXPECT_EQ(gData(1, 2), 0);
    EXPECT_EQ(gData(2, 2), 0);
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST_F(SampleFile, AFileWithNoSampleOrACutHeaderGivesOneSampleOfZeros)
{
    for (int size : {0, 14, 20, 799, 800}) {
        SCOPED_TRACE(size);
        QByteArray b = primaryFile(3, 12.5, 7, {});
        b.truncate(size);
        ASSERT_TRUE(mBinIO::ReadSampleFile(write(b)));
        ASSERT_EQ(gData.LastSample(), 0);
        EXPECT_EQ(gData(0, 0), 0);
        EXPECT_EQ(gData(2, 0), 0);
        EXPECT_EQ(gDistReal, size >= 24 ? 12.5 : 0.0);
    }
}

TEST_F(SampleFile, ChannelCountComesFromTheSession)
{
    const QString p = write(primaryFile(1, 0, 0, {{0, 1, 2}, {3, 4, 5}}));
    gSess.Main.ChanCount = 0;
    ASSERT_TRUE(mBinIO::ReadSampleFile(p));
    // Read as one value a sample: the same bytes, six time values.
    EXPECT_EQ(gData.LastRow(), 0);
    EXPECT_EQ(row(0), (std::vector<double>{0, 1}));
}

TEST_F(SampleFile, AFileThatCannotBeOpenedIsReportedAndChangesNothing)
{
    setData({{1, 2}, {3, 4}});
    gDistReal = 9;
    const QString p = dir + QStringLiteral("missing.dat");
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    EXPECT_FALSE(mBinIO::ReadSampleFile(p));
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Can't open file: ") + p);
    EXPECT_EQ(row(0), (std::vector<double>{1, 2}));
    EXPECT_EQ(gDistReal, 9);
}

// ---------------------------------------------------------------------------
// Time origin

// A file that cannot be a primary data file is refused before it is read:
// one shorter than the header, and a raw log, whose bytes would plot as noise.
TEST_F(SampleFile, ARawLogOrAFileShorterThanTheHeaderIsNoPrimaryFile)
{
    QByteArray log;
    for (int i = 0; i < 30; ++i)
        log += UnitSimulator::MasterPacket(UnitSimulator::MasterSample{});
    ASSERT_GT(log.size(), 800);
    // A header whose unused first bytes happen to look like a short packet is no run of packets.
    QByteArray packetLike = primaryFile(0, 0, 0, {{1, 2, 3}});
    packetLike.replace(0, 5, QByteArray("\x90\x00\x00\x00\x01", 5));
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* why; // nullptr: taken as a primary file
    } cases[] = {
        {"a primary file", primaryFile(1, 0, 0, {{0, 1, 2}, {0.04, 3, 4}}), nullptr},
        {"a primary file beginning like a packet", packetLike, nullptr},
        {"a header and no sample", primaryFile(0, 0, 0, {}), nullptr},
        {"a raw log", log, "it is a raw log"},
        {"an empty file", QByteArray(), "it is shorter than the 800-byte header of one"},
        {"a cut header", primaryFile(3, 0, 0, {}).left(799), "it is shorter than the 800-byte header of one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs::SetScripted(true);
        const QString p = write(c.bytes);
        if (!c.why) {
            EXPECT_TRUE(mBinIO::CheckSampleFile(p));
            EXPECT_TRUE(Dialogs::History().empty());
            continue;
        }
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        EXPECT_FALSE(mBinIO::CheckSampleFile(p));
        ASSERT_EQ(Dialogs::History().size(), 1u);
        EXPECT_EQ(Dialogs::History()[0].text, u'"' + p + QStringLiteral("\" is not a primary data file: ") +
                                                  QString::fromLatin1(c.why) + QStringLiteral(".\n\nIt was not opened."));
    }
    Dialogs::SetScripted(true);
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    EXPECT_FALSE(mBinIO::CheckSampleFile(dir + QStringLiteral("missing.1da")));
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("Can't open file: ") + dir + QStringLiteral("missing.1da"));
}

TEST_F(SampleFile, RebaseMovesTheOriginToTheFirstPositiveTimeForEverySampleFromIt)
{
    struct Case {
        const char* name;
        std::vector<double> before, after;
        bool result;
    };
    const Case cases[] = {
        {"zeros then a clock", {0, 0, 5.00, 5.04, 5.08, 5.12}, {0, 0, 0, 0.04, 0.08, 0.12}, true},
        {"clock from the start", {2, 3, 4, 5}, {0, 1, 2, 3}, true},
        {"negative times kept", {-1, 0, 1, 2}, {-1, 0, 0, 1}, true},
        {"no positive time", {0, 0, 0, 0}, {0, 0, 0, 0}, true},
        {"only the last sample positive", {0, 0, 0, 9}, {0, 0, 0, 9}, true},
        {"three samples", {1, 2, 3}, {1, 2, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setData({c.before, std::vector<double>(c.before.size(), 7)});
        EXPECT_EQ(mBinIO::RebaseTime(loaded()), c.result);
        const std::vector<double> t = row(0);
        ASSERT_EQ(t.size(), c.after.size());
        for (std::size_t i = 0; i < t.size(); ++i)
            EXPECT_NEAR(t[i], c.after[i], 1e-12) << i;
        EXPECT_EQ(row(1), std::vector<double>(c.before.size(), 7));
    }
    gData.Clear();
    EXPECT_FALSE(mBinIO::RebaseTime(loaded()));
}

// ---------------------------------------------------------------------------
// Spike filter

class DiffStats : public SampleFile {
protected:
    void SetUp() override
    {
        SampleFile::SetUp();
        gStdFilter = 1;
        gSess.Calibr.assign(3, ChannelRec{});
        for (int c = 1; c <= 2; ++c) {
            gSess.Calibr[std::size_t(c)].Min = -1000;
            gSess.Calibr[std::size_t(c)].Max = 1000;
        }
    }
};

TEST_F(DiffStats, ASpikeIsReplacedAndAStepIsKept)
{
    const std::vector<double> time{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    setData({time, {0, 0, 0, 0, 50, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 50, 50, 50, 50, 50}});
    ASSERT_TRUE(mBinIO::ComputeDiffStats(loaded()));
    EXPECT_EQ(row(0), time);
    EXPECT_EQ(row(1), std::vector<double>(10, 0));
    EXPECT_EQ(row(2), (std::vector<double>{0, 0, 0, 0, 0, 50, 50, 50, 50, 50}));
}

TEST_F(DiffStats, TheLimitUsesTheDifferenceCountMinusOneAsDivisor)
{
    // Five differences 0, 12, -12, 0, 0. Divided by 4: mean |d| 6, SD 8.49,
    // limit 6 + 0.85 * 8.49 = 13.2, so the 12 stays. Divided by 5 the limit
    // would be 4.8 + 0.85 * 7.59 = 11.25 and the 12 would go.
    gStdFilter = 0.85;
    setData({{0, 1, 2, 3, 4, 5}, {0, 0, 12, 0, 0, 0}, {0, 0, 0, 0, 0, 0}});
    ASSERT_TRUE(mBinIO::ComputeDiffStats(loaded()));
    EXPECT_EQ(row(1), (std::vector<double>{0, 0, 12, 0, 0, 0}));
    gStdFilter = 0.65; // 6 + 5.52 = 11.5: now it goes
    ASSERT_TRUE(mBinIO::ComputeDiffStats(loaded()));
    EXPECT_EQ(row(1), (std::vector<double>{0, 0, 0, 0, 0, 0}));
}

TEST_F(DiffStats, ValuesOutsideTheLimitsTakeTheMeanOfTheirNeighboursInOrder)
{
    gSess.Calibr[1].Min = 0;
    gSess.Calibr[1].Max = 0;
    gStdFilter = 100; // no spike test, only the limits
    setData({{0, 1, 2, 3, 4, 5}, {1, 2, 0, 0, 3, 5}, {1, 2, 0, 0, 3, 5}});
    ASSERT_TRUE(mBinIO::ComputeDiffStats(loaded()));
    // 2 -> (1 + 0) / 2; 3 -> (0 + 5) / 2; the first and last value stay.
    EXPECT_EQ(row(1), (std::vector<double>{1, 0.5, 0, 0, 2.5, 5}));
    EXPECT_EQ(row(2), (std::vector<double>{1, 2, 0, 0, 3, 5}));

    // A replaced value is the left neighbour of the next test.
    gSess.Calibr[1].Max = 10;
    setData({{0, 1, 2, 3}, {0, 40, 40, 0}, {0, 0, 0, 0}});
    ASSERT_TRUE(mBinIO::ComputeDiffStats(loaded()));
    EXPECT_EQ(row(1), (std::vector<double>{0, 20, 10, 0}));
}

TEST_F(DiffStats, AChannelRisingByAConstantStepHasNoSpreadAndIsLeftAlone)
{
    // With the divisor one below the difference count, the mean square falls
    // short of the squared mean: the spread counts as 0, never as not-a-number.
    std::vector<double> ramp, fine;
    for (int i = 0; i < 50; ++i) {
        ramp.push_back(i);
        fine.push_back(0.1 * i);
    }
    setData({ramp, ramp, fine});
    ASSERT_TRUE(mBinIO::ComputeDiffStats(loaded()));
    EXPECT_EQ(row(1), ramp);
    EXPECT_EQ(row(2), fine);
}

TEST_F(DiffStats, FewerThanFourSamplesOrRowsWithoutAChannelAreLeftAlone)
{
    setData({{0, 1, 2}, {0, 99, 0}, {0, 99, 0}});
    EXPECT_FALSE(mBinIO::ComputeDiffStats(loaded()));
    EXPECT_EQ(row(1), (std::vector<double>{0, 99, 0}));

    gSess.Calibr.resize(2); // row 2 has no channel
    setData({{0, 1, 2, 3}, {0, 5000, 5000, 0}, {0, 5000, 5000, 0}});
    ASSERT_TRUE(mBinIO::ComputeDiffStats(loaded()));
    EXPECT_EQ(row(1), (std::vector<double>{0, 2500, 1250, 0}));
    EXPECT_EQ(row(2), (std::vector<double>{0, 5000, 5000, 0}));
}

// ---------------------------------------------------------------------------
// Text export

class Export : public SampleFile {
protected:
    void SetUp() override
    {
        SampleFile::SetUp();
        gSess.Calibr.assign(4, ChannelRec{});
        const char* ids[] = {"", "A1", "H1", "G1"};
        for (int c = 1; c <= 3; ++c)
            gSess.Calibr[std::size_t(c)].ParamID = QLatin1String(ids[c]);
        setData({{0, 0.04, 0.08, 0.12}, {1, 2, 3, 4}, {-0.5, 0.1234567895, 1e-10, 0}, {1234.5, 0, 0, 2.675}});
        gMainForm = &main;
    }
    void TearDown() override { gMainForm = nullptr; }
    FakeMain main;
};

TEST_F(Export, WritesTheHeaderAndOneLinePerSampleWithTheirPatterns)
{
    const QString p = dir + QStringLiteral("out.txt");
    ASSERT_TRUE(mBinIO::ExportSamplesText(p, 0, 2));
    EXPECT_EQ(TestEnv::ReadFile(p), QByteArray("N\tT\tA1\tH1\tG1\t\r\n"
                                               "0\t0.000\t1.000000000\t-0.500000000\t1234.500000000\t\r\n"
                                               "1\t0.040\t2.000000000\t0.123456790\t0.000000000\t\r\n"
                                               "2\t0.080\t3.000000000\t0.000000000\t0.000000000\t\r\n"));
    ASSERT_EQ(main.status.size(), 1u);
    EXPECT_EQ(main.status[0], QStringLiteral("Writing File ") + p);
    // Percent of the last sample index, reported when it changes.
    EXPECT_EQ(main.progress, (std::vector<int>{33, 66}));
}

TEST_F(Export, ALastBeyondTheMatrixStopsAtItsLastSampleAndAnOldFileIsReplaced)
{
    const QString p = dir + QStringLiteral("out.txt");
    TestEnv::WriteFile(p, QByteArray(5000, 'x'));
    ASSERT_TRUE(mBinIO::ExportSamplesText(p, 2, 500));
    EXPECT_EQ(TestEnv::ReadFile(p), QByteArray("N\tT\tA1\tH1\tG1\t\r\n"
                                               "2\t0.080\t3.000000000\t0.000000000\t0.000000000\t\r\n"
                                               "3\t0.120\t4.000000000\t0.000000000\t2.675000000\t\r\n"));
    EXPECT_EQ(main.progress, (std::vector<int>{66, 100}));
}

TEST_F(Export, ARangeOutsideTheMatrixWritesNothing)
{
    struct Case {
        int32_t first, last;
    };
    for (const Case c : {Case{-1, 2}, Case{3, 3}, Case{4, 9}, Case{0, -1}}) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        const QString p = dir + QStringLiteral("none.txt");
        EXPECT_FALSE(mBinIO::ExportSamplesText(p, c.first, c.last));
        EXPECT_FALSE(QFile::exists(p));
    }
    EXPECT_TRUE(main.status.empty());
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST_F(Export, HeaderNamesFollowTheChannelTableAndValuesTheMatrixRows)
{
    gSess.Calibr.resize(2); // one named channel, three value rows
    const QString p = dir + QStringLiteral("out.txt");
    ASSERT_TRUE(mBinIO::ExportSamplesText(p, 0, 0));
    EXPECT_EQ(TestEnv::ReadFile(p),
              QByteArray("N\tT\tA1\t\r\n0\t0.000\t1.000000000\t-0.500000000\t1234.500000000\t\r\n"));
}

TEST_F(Export, AFullDiskKeepsTheOldFileWhole)
{
    const QString p = dir + QStringLiteral("out.txt");
    TestEnv::WriteFile(p, "old export");
    ExpectFailedWriteKeepsFile(
        p, 64, [&] { return mBinIO::ExportSamplesText(p, 0, 3); }, QStringLiteral("Can't open file: ") + p);
}

TEST_F(Export, AFileThatCannotBeWrittenIsReportedAndTheOldOneStays)
{
    const QString p = dir + QStringLiteral("no such folder/out.txt");
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    EXPECT_FALSE(mBinIO::ExportSamplesText(p, 0, 1));
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Can't open file: ") + p);
}

} // namespace
