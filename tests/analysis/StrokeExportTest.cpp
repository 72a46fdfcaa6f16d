// The stroke-parameter file: its free name beside the session, its exact text
// (header, one line per stroke with a finish, CR LF, ten TABs), each line
// describing its stroke's drive from its catch in every key mode, or its rate
// alone when the samples do not show that catch, and its failures.
//
// The fixture: four cycles of 16 samples, 0.25 s apart. In each cycle the key
// rises from 0 (catch, m = 0) to 8 (finish, m = 8) by one per sample and falls
// back; the force is 4 m during the rise and 0 otherwise. Key mode 0 with the
// threshold 5.5 puts the events in the recovery, at m = 10.5; key mode 1 puts
// them on the drive, at m = 5.5.
#include "analysis/mProcess.h"
#include "core/mGlobData.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

constexpr double kDt = 0.25;

double key(int m) { return m <= 8 ? m : 16 - m; }
double force(int m) { return m <= 8 ? 4.0 * m : 0.0; }

// Key values by sample that replace the pattern.
using Overrides = std::map<int, double>;

void makeStrokes(const Overrides& keys = {})
{
    gSess.Main.ChanCount = 2;
    gSess.Main.Threshold = 5.5f;
    SampleMatrix& fresh = gData.Fresh(2, 63);
    for (int k = 0; k <= 63; ++k) {
        fresh(0, k) = k * kDt;
        fresh(1, k) = key(k % 16);
        fresh(2, k) = force(k % 16);
    }
    for (const auto& [k, v] : keys)
        fresh(1, k) = v;
    gKeyChan = 1;
    gH1Chan = 2;
    gKeyMode = 0;
}

class StrokeExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::OpenSession(QStringLiteral("S"));
    }

    QString path(const char* name) const { return gSessionFolder + QLatin1String(name); }

    // Runs the export over the whole sample, answering its closing message.
    bool exportAll()
    {
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        int32_t last = 0;
        const bool ok = mProcess::ExportStrokeTable(0, last);
        EXPECT_EQ(last, 63);
        return ok;
    }
};

const QByteArray kHeader = "Str N\tRate\tDriveT\tMaxFT\tRecovT\tLength\tMaxForce\tAverForce\tImpulse\tWPS\tPower\r\n";

TEST_F(StrokeExport, ExactTextAndAStrokeWithoutFinishHasNoLine)
{
    // Cycle 2 (samples 32..47) stays at its catch and reaches its top in one
    // step (0 at samples 32..38, 8 at 39 and 40): no rise of two values before
    // the top, so no finish there.
    makeStrokes({{33, 0}, {34, 0}, {35, 0}, {36, 0}, {37, 0}, {38, 0}, {39, 8}});
    // Left-overs of an earlier export or of the ergometer panel start no stroke here.
    gMaxForce = 99;
    gImpulse = 5;
    gWPS = 7;
    gMaxFT = 3;
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK)); // the second message's
    ASSERT_TRUE(exportAll());

    const QByteArray text = TestEnv::ReadFile(path("S_str.csv"));
    // Stroke 1: catch at 16, finish at 24. Stroke 2 writes nothing, and its
    // step to the top is no part of the next line's drive (catch at 48,
    // finish at 56), numbered 2.
    EXPECT_EQ(text, kHeader + "1\t15.00\t2.0000\t2.0000\t2.0000\t8.000\t32.00\t16.00\t32.00\t128.00\t32.00\r\n"
                              "2\t15.00\t2.0000\t2.0000\t2.0000\t8.000\t32.00\t16.00\t32.00\t128.00\t32.00\r\n");
    const QList<QByteArray> lines = text.trimmed().split('\n');
    EXPECT_EQ(lines.size(), 3);
    for (const QByteArray& line : lines)
        EXPECT_EQ(line.count('\t'), 10) << line.constData();

    // The closing message, then how many strokes have no line, and why.
    ASSERT_EQ(Dialogs::History().size(), 2u);
    EXPECT_EQ(Dialogs::History()[0].text, "Stroke date was recorded into the file " + path("S_str.csv"));
    EXPECT_EQ(Dialogs::History()[0].title, "Information");
    EXPECT_EQ(Dialogs::History()[1].text, "3 strokes counted, 2 lines written into the file " + path("S_str.csv") +
                                              ": a stroke whose finish the samples do not show has no line.");
    EXPECT_EQ(Dialogs::History()[1].title, "Information");
    EXPECT_EQ(Dialogs::History()[1].buttons, Dialogs::Buttons::OK);
    // The last row's values stay.
    EXPECT_EQ(gStrokeCount, 2);
    EXPECT_EQ(gWPS, 0);
    EXPECT_EQ(gPower, 32);
    EXPECT_EQ(mProcess::gStrokeLogName, path("S_str.csv"));
    EXPECT_EQ(mProcess::gStrokeLogNo, 0);
}

struct LineCase {
    const char* name;
    int16_t keyMode;
    int16_t h1Chan;
    Overrides keys;
    QByteArray line;
    int lineIndex = 0; // of the lines after the header
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class StrokeLines : public StrokeExport, public ::testing::WithParamInterface<LineCase> {};

TEST_P(StrokeLines, LineOfTheFirstDrive)
{
    const LineCase& c = GetParam();
    makeStrokes(c.keys);
    gKeyMode = c.keyMode;
    gH1Chan = c.h1Chan;
    ASSERT_TRUE(exportAll());
    const QByteArray text = TestEnv::ReadFile(path("S_str.csv"));
    ASSERT_TRUE(text.startsWith(kHeader));
    const QList<QByteArray> lines = text.mid(kHeader.size()).split('\n');
    ASSERT_GT(lines.size(), c.lineIndex);
    EXPECT_EQ(lines[c.lineIndex] + '\n', c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrokeLines,
    ::testing::Values(
        LineCase{"Plain", 0, 2, {}, "1\t15.00\t2.0000\t2.0000\t2.0000\t8.000\t32.00\t16.00\t32.00\t128.00\t32.00\r\n"},
        // A top flat over two samples finishes at the second of them (m = 9).
        LineCase{"FlatTopOfTwo",
                 0,
                 2,
                 {{25, 8}},
                 "1\t15.00\t2.2500\t2.0000\t1.7500\t8.000\t32.00\t14.22\t32.00\t128.00\t32.00\r\n"},
        // And over three (m = 8 to 10): a run of equal values is one value, the
        // finish its last sample.
        LineCase{"FlatTopOfThree",
                 0,
                 2,
                 {{25, 8}, {26, 8}},
                 "1\t15.00\t2.5000\t2.0000\t1.5000\t8.000\t32.00\t12.80\t32.00\t128.00\t32.00\r\n"},
        // No force channel: the timing and length columns still hold, force columns are 0.
        LineCase{"NoForceChannel", 0, -1, {}, "1\t15.00\t2.0000\t0.0000\t2.0000\t8.000\t0.00\t0.00\t0.00\t0.00\t0.00\r\n"},
        // Every key mode describes the same drive, from its catch: a
        // peak-minimum event is the catch itself and a rising threshold lies
        // on the drive, both before the samples from which the stroke is found.
        // (A rising threshold's first stroke lies on the drive from sample 0,
        // whose catch no scan sees: its line holds the rate alone, and this
        // drive is its second.)
        LineCase{"PeakMinimum", 2, 2, {}, "1\t15.00\t2.0000\t2.0000\t2.0000\t8.000\t32.00\t16.00\t32.00\t128.00\t32.00\r\n"},
        LineCase{"PeakMaximum", 3, 2, {}, "1\t15.00\t2.0000\t2.0000\t2.0000\t8.000\t32.00\t16.00\t32.00\t128.00\t32.00\r\n"},
        LineCase{"ThresholdIncreasing",
                 1,
                 2,
                 {},
                 "2\t15.00\t2.0000\t2.0000\t2.0000\t8.000\t32.00\t16.00\t32.00\t128.00\t32.00\r\n",
                 1},
        // A top held over two samples on the drive's crossing: the same.
        LineCase{"ThresholdIncreasingFlatTop",
                 1,
                 2,
                 {{25, 8}},
                 "2\t15.00\t2.2500\t2.0000\t1.7500\t8.000\t32.00\t14.22\t32.00\t128.00\t32.00\r\n",
                 1}),
    [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

// Key mode 1 finds its first stroke on the drive of the data's first cycle,
// whose catch (sample 0) has nothing before it to be found by: that stroke's
// line holds its number and rate alone, so the lines number the strokes as
// the statistics count them, and the next line is the drive the other key
// modes begin with.
TEST_F(StrokeExport, AStrokeWhoseCatchIsNotInTheDataHasItsRateAlone)
{
    makeStrokes();
    gKeyMode = 1;
    ASSERT_TRUE(exportAll());
    EXPECT_EQ(gStrokeCount, 3);
    EXPECT_EQ(TestEnv::ReadFile(path("S_str.csv")),
              kHeader + "1\t15.00\t\t\t\t\t\t\t\t\t\r\n"
                        "2\t15.00\t2.0000\t2.0000\t2.0000\t8.000\t32.00\t16.00\t32.00\t128.00\t32.00\r\n"
                        "3\t15.00\t2.0000\t2.0000\t2.0000\t8.000\t32.00\t16.00\t32.00\t128.00\t32.00\r\n");
    ASSERT_TRUE(mProcess::CycleStats(0, 63));
    EXPECT_EQ(gStrokeCount, 3); // the periods the statistics count
}

TEST_F(StrokeExport, TakenNamesGetTheFirstFreeTwoDigitNumber)
{
    makeStrokes();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(exportAll());
    EXPECT_TRUE(QFile::exists(path("S_str.csv")));
    EXPECT_TRUE(QFile::exists(path("S_str_01.csv")));
    EXPECT_TRUE(QFile::exists(path("S_str_02.csv")));
    EXPECT_EQ(mProcess::gStrokeLogName, path("S_str_02.csv"));
    // Every file holds the same lines, numbered from 1.
    EXPECT_EQ(TestEnv::ReadFile(path("S_str_02.csv")), TestEnv::ReadFile(path("S_str.csv")));
}

TEST_F(StrokeExport, NoCycleWarnsAndCreatesNoFile)
{
    makeStrokes();
    for (int k = 0; k <= 63; ++k)
        (*gData.Loaded())(1, k) = 1;
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    int32_t last = 0;
    EXPECT_FALSE(mProcess::ExportStrokeTable(0, last));
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, "Could not find any cycle!");
    EXPECT_EQ(Dialogs::History()[0].title, "Warning!");
    EXPECT_TRUE(QDir(TestEnv::ScratchFolder()).entryList({QStringLiteral("*.csv")}, QDir::Files).isEmpty());
}

TEST_F(StrokeExport, FileThatCannotBeOpenedIsReportedAndNothingIsWritten)
{
    makeStrokes();
    gSessionFolder = TestEnv::ScratchFolder() + QStringLiteral("/missing/");
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    int32_t last = 0;
    EXPECT_FALSE(mProcess::ExportStrokeTable(0, last));
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, "Can't open Log file: " + gSessionFolder + "S_str.csv");
    EXPECT_EQ(Dialogs::History()[0].title, QString::fromLatin1(Settings::kAppTitle)); // a box without a title
    EXPECT_EQ(mProcess::gStrokeLogNo, 0);
    EXPECT_FALSE(QDir(gSessionFolder).exists());
}

} // namespace

TEST_F(StrokeExport, AFullDiskLeavesNoPartFileAndSaysSo)
{
    makeStrokes();
    ExpectFailedWriteKeepsFile(
        path("S_str.csv"), 16,
        [] {
            int32_t last = 0;
            return mProcess::ExportStrokeTable(0, last);
        },
        "Can't open Log file: " + path("S_str.csv"));
    EXPECT_EQ(mProcess::gStrokeLogNo, 0);
}
