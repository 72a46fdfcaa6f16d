// Typical strokes: cycles resampled to 51 points and averaged in one and two
// passes, the period filter and its bad strokes, the neighbour fill of pass 2,
// storing descriptor and curve rows into the session, and one sample per
// stroke for the first strokes. Times are multiples of 1/32 s.
#include "analysis/mProcess.h"
#include "core/MainFormLink.h"
#include "core/mGlobData.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

using Dialogs::Kind;

namespace {

constexpr double kDt = 1.0 / 32;

// Peaks (value 0) at the given samples, falling by one per sample on either side.
double vKey(const std::vector<int>& peaks, int k)
{
    int d = 1 << 20;
    for (int p : peaks)
        d = std::min(d, std::abs(k - p));
    return -double(d);
}

// gData 0..199: row 1 the key (maxima at peaks, key mode 3), row 2 = 3 * sample
// index, row 3 = extra(k). gSess has three channels with their table rows.
void makeSample(const std::vector<int>& peaks, const std::function<double(int)>& extra = {})
{
    gSess.Main.ChanCount = 3;
    gSess.Calibr.assign(4, ChannelRec{});
    const char* ids[] = {"", "A1", "H1", "G1"};
    for (int c = 1; c <= 3; ++c) {
        gSess.Calibr[std::size_t(c)].Chan = c;
        gSess.Calibr[std::size_t(c)].ParamID = QString::fromLatin1(ids[c]);
        gSess.Calibr[std::size_t(c)].Seat = int16_t(c);
        gSess.Calibr[std::size_t(c)].Side = int16_t(c % 2 + 1);
    }
    SampleMatrix& fresh = gData.Fresh(3, 199);
    for (int k = 0; k <= 199; ++k) {
        fresh(0, k) = k * kDt;
        fresh(1, k) = vKey(peaks, k);
        fresh(2, k) = 3.0 * k;
        fresh(3, k) = extra ? extra(k) : 0.0;
    }
    gKeyChan = 1;
    gKeyMode = 3;
    gStdFilter = 1;
    gSessionName = QStringLiteral("Sess");
}

const std::vector<int> kEven = {10, 50, 90, 130, 170}; // four cycles of 40 samples

std::vector<Dialogs::Shown> shown(Kind k)
{
    std::vector<Dialogs::Shown> out;
    for (const auto& s : Dialogs::History())
        if (s.kind == k)
            out.push_back(s);
    return out;
}

class FakeMain : public MainFormLink {
public:
    void SetPanelText(int, const QString&) override {}
    QString PanelText(int) const override { return {}; }
    bool UpdateProgress(int16_t v) override
    {
        progress.push_back(v);
        return true;
    }
    std::vector<int> progress;
};

TEST(TypicalStroke, OnePassAveragesEveryCycleAtItsFiftyOnePoints)
{
    makeSample(kEven);
    gBadStrokes = 5;
    int32_t last = 0;
    ASSERT_TRUE(mProcess::ProcessCycles(0, last, 1));
    EXPECT_EQ(last, 199);

    EXPECT_EQ(gStrokeCount, 4);
    EXPECT_EQ(gCycPeriod, 40 * kDt);
    EXPECT_EQ(gStrokeRate, 48);
    EXPECT_EQ(gStrokeRateSD, 0);
    EXPECT_EQ(gProcDuration, 160 * kDt);
    EXPECT_EQ(gBadStrokes, 0);

    ASSERT_EQ(mProcess::gCycSum1.LastRow(), 50);
    ASSERT_EQ(mProcess::gCycSum1.LastSample(), 3);
    const double startSd = std::sqrt((3600.0 + 400 + 400 + 3600) / 4); // cycle starts 10, 50, 90, 130
    for (int i = 0; i <= 50; ++i) {
        EXPECT_EQ(mProcess::gCycCnt1(i, 0), 0) << i; // time is never averaged
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(mProcess::gCycCnt1(i, c), 4) << i << "," << c;
        const double x = 0.8 * i; // samples into the cycle
        EXPECT_NEAR(mProcess::gCycSum1(i, 1), -std::min(x, 40 - x), 1e-9) << i;
        EXPECT_NEAR(mProcess::gCycSq1(i, 1), 0, 1e-6) << i;
        EXPECT_NEAR(mProcess::gCycSum1(i, 2), 3 * (70 + x), 1e-9) << i;
        EXPECT_NEAR(mProcess::gCycSq1(i, 2), 3 * startSd, 1e-6) << i;
    }

    // The report's copy of a one-pass run.
    mProcess::CopyPass1ToPass2();
    EXPECT_EQ(mProcess::gCycSum2.LastSample(), 3);
    EXPECT_EQ(mProcess::gCycSum2(17, 2), mProcess::gCycSum1(17, 2));
    EXPECT_EQ(mProcess::gCycCnt2(17, 2), 4);
    EXPECT_EQ(mProcess::gCycSq2(17, 2), mProcess::gCycSq1(17, 2));
}

TEST(TypicalStroke, PeriodFilterCountsBadStrokesOncePerRun)
{
    makeSample({10, 50, 90, 130, 190}); // periods 40, 40, 40, 60: mean 45, SD 8.66
    int32_t last = 199;
    for (int16_t pass : {int16_t(1), int16_t(2)}) {
        ASSERT_TRUE(mProcess::ProcessCycles(0, last, pass));
        EXPECT_EQ(gStrokeCount, 3) << pass;
        EXPECT_EQ(gBadStrokes, 1) << pass;
        EXPECT_EQ(gCycPeriod, 40 * kDt) << pass;
        EXPECT_EQ(gProcDuration, 180 * kDt) << pass; // first to last event, the rejected cycle included
    }
}

TEST(TypicalStroke, PeriodsOnTheBandsEdgesAreAcceptedJustInsideNone)
{
    // Periods 40 and 44: mean 42, SD 2, both exactly on the bounds for a filter of 1.
    makeSample({10, 50, 94});
    int32_t last = 199;
    ASSERT_TRUE(mProcess::ProcessCycles(0, last, 1));
    EXPECT_EQ(gStrokeCount, 2);
    EXPECT_EQ(gBadStrokes, 0);
    EXPECT_TRUE(Dialogs::History().empty());

    // A narrower band rejects both: no cycle is left to average, which is no success.
    gStdFilter = 0.5;
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    EXPECT_FALSE(mProcess::ProcessCycles(0, last, 1));
    EXPECT_EQ(gBadStrokes, 2);
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, "Could not find any cycle!");
    EXPECT_EQ(Dialogs::History()[0].title, "Warning!");
}

TEST(TypicalStroke, NoCycleWarnsAndLeavesArraysAndTotalsAlone)
{
    makeSample(kEven);
    int32_t last = 199;
    ASSERT_TRUE(mProcess::ProcessCycles(0, last, 1));
    const double kept = mProcess::gCycSum1(20, 2);
    const int16_t strokes = gStrokeCount;

    for (int k = 0; k <= 199; ++k)
        (*gData.Loaded())(1, k) = 1; // flat key: no maximum
    last = 0;
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    EXPECT_FALSE(mProcess::ProcessCycles(0, last, 1));
    EXPECT_EQ(last, 199);
    EXPECT_EQ(mProcess::gCycSum1(20, 2), kept);
    EXPECT_EQ(gStrokeCount, strokes);
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, "Could not find any cycle!");
    EXPECT_EQ(Dialogs::History()[0].title, "Warning!");
}

TEST(TypicalStroke, SecondPassDropsOutlyingValuesPointByPoint)
{
    // Channel 3 is 8 over samples 100..120 of the third cycle (90..130), 0 elsewhere.
    makeSample(kEven, [](int k) { return k >= 100 && k <= 120 ? 8.0 : 0.0; });
    int32_t last = 199;
    ASSERT_TRUE(mProcess::ProcessCycles(0, last, 1));
    ASSERT_TRUE(mProcess::ProcessCycles(0, last, 2));

    // Point 25 lies in the block: 8, 0, 0, 0 -> mean 2, SD 3.46; the 8 is dropped.
    EXPECT_DOUBLE_EQ(mProcess::gCycSum1(25, 3), 2);
    EXPECT_EQ(mProcess::gCycCnt2(25, 3), 3);
    EXPECT_EQ(mProcess::gCycSum2(25, 3), 0);
    // Point 12 catches the block's edge: 4.8 against a mean of 1.2 and SD 2.08.
    EXPECT_NEAR(mProcess::gCycSum1(12, 3), 1.2, 1e-12);
    EXPECT_EQ(mProcess::gCycCnt2(12, 3), 3);
    // Where every cycle agrees the SD is 0 and every value is kept.
    EXPECT_EQ(mProcess::gCycCnt2(0, 3), 4);
    EXPECT_EQ(mProcess::gCycCnt2(25, 1), 4);
    // Channel 2 spreads evenly (starts 10, 50, 90, 130): the outer two lie 1.34 SD out.
    EXPECT_EQ(mProcess::gCycCnt2(30, 2), 2);
    EXPECT_NEAR(mProcess::gCycSum2(30, 2), 3 * (70 + 24), 1e-9);
}

// Sums, counts and squares put straight into the arrays of a pass, then finished.
class FinishAverages : public ::testing::Test {
protected:
    void SetUp() override { gSess.Main.ChanCount = 3; }

    // A point of channel c holding n values with the given mean and SD.
    static void put(mProcess::CycleMatrix& sum, mProcess::CycleMatrix& cnt, mProcess::CycleMatrix& sq, int i,
                    int c, double n, double mean, double sd)
    {
        sum(i, c) = n * mean;
        cnt(i, c) = n;
        sq(i, c) = n * (sd * sd + mean * mean);
    }

    void fill(int16_t pass)
    {
        mProcess::ResetCycleSums(pass);
        auto& sum = pass == 1 ? mProcess::gCycSum1 : mProcess::gCycSum2;
        auto& cnt = pass == 1 ? mProcess::gCycCnt1 : mProcess::gCycCnt2;
        auto& sq = pass == 1 ? mProcess::gCycSq1 : mProcess::gCycSq2;
        for (int i = 0; i <= 50; ++i) {
            if (i != 0)
                put(sum, cnt, sq, i, 1, 2, 100 + i, 0);
            // channel 2: no data anywhere
            if (i != 10 && i != 11)
                put(sum, cnt, sq, i, 3, 2, i, i == 9 ? 1 : (i == 12 ? 3 : 0));
        }
    }
};

TEST_F(FinishAverages, PassTwoFillsEmptyPointsFromTheNearestPointsWithData)
{
    fill(2);
    mProcess::FinishCycleAverages(2);
    // Points 10 and 11 of channel 3 both lie between points 9 and 12.
    EXPECT_DOUBLE_EQ(mProcess::gCycSum2(10, 3), (9 + 12) / 2.0);
    EXPECT_DOUBLE_EQ(mProcess::gCycSum2(11, 3), (9 + 12) / 2.0);
    EXPECT_EQ(mProcess::gCycCnt2(10, 3), 0);
    // Their SD is the neighbours' average, not a copy of the mean.
    EXPECT_NEAR(mProcess::gCycSq2(10, 3), 2, 1e-9);
    EXPECT_NEAR(mProcess::gCycSq2(9, 3), 1, 1e-9);
    EXPECT_DOUBLE_EQ(mProcess::gCycSum2(13, 3), 13);
    // Point 0 of channel 1 wraps round to points 50 and 1.
    EXPECT_DOUBLE_EQ(mProcess::gCycSum2(0, 1), (150 + 101) / 2.0);
    // A channel without data anywhere stays 0.
    for (int i = 0; i <= 50; ++i) {
        EXPECT_EQ(mProcess::gCycSum2(i, 2), 0);
        EXPECT_EQ(mProcess::gCycSq2(i, 2), 0);
    }
}

TEST_F(FinishAverages, PassOneLeavesPointsWithoutDataAtZero)
{
    fill(1);
    gStrokeCount = 0;
    gStrokeRateSD = 5;
    mProcess::FinishCycleAverages(1);
    EXPECT_EQ(mProcess::gCycSum1(10, 3), 0);
    EXPECT_EQ(mProcess::gCycSum1(0, 1), 0);
    EXPECT_DOUBLE_EQ(mProcess::gCycSum1(12, 3), 12);
    // No stroke: totals 0, never NaN.
    EXPECT_EQ(gCycPeriod, 0);
    EXPECT_EQ(gStrokeRate, 0);
    EXPECT_EQ(gStrokeRateSD, 0);
}

struct ResampleCase {
    const char* name;
    int lastSample;
    int zeroTimesFrom; // samples from here have time 0 (never filled); -1 none
    int32_t startPos;
    double startS, endS; // event times in samples
    int firstMissing;    // first point that gets nothing; 51 when all do
};

void PrintTo(const ResampleCase& c, std::ostream* os) { *os << c.name; }

class Resampling : public ::testing::TestWithParam<ResampleCase> {};

TEST_P(Resampling, LinearDataIsReproducedAtEveryBracketedPoint)
{
    const ResampleCase& c = GetParam();
    gSess.Main.ChanCount = 1;
    SampleMatrix& fresh = gData.Fresh(1, c.lastSample);
    for (int k = 0; k <= c.lastSample; ++k) {
        fresh(0, k) = (c.zeroTimesFrom >= 0 && k >= c.zeroTimesFrom) ? 0 : k * kDt;
        fresh(1, k) = 10.0 * k;
    }
    mProcess::ResetCycleSums(1);
    mProcess::NormaliseCycle(c.startPos, 0, c.startS * kDt, c.endS * kDt, 1);
    for (int i = 0; i <= 50; ++i) {
        const double tt = c.startS + i * (c.endS - c.startS) / 50;
        if (i < c.firstMissing) {
            EXPECT_EQ(mProcess::gCycCnt1(i, 1), 1) << i;
            EXPECT_NEAR(mProcess::gCycSum1(i, 1), 10 * tt, 1e-9) << i;
        } else {
            EXPECT_EQ(mProcess::gCycCnt1(i, 1), 0) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cycles, Resampling,
    ::testing::Values(ResampleCase{"FiftyIntervals", 199, -1, 13, 10, 60, 51},
                      ResampleCase{"TwentyFiveIntervals", 199, -1, 13, 10, 35, 51},
                      ResampleCase{"HundredIntervals", 199, -1, 13, 10, 110, 51},
                      ResampleCase{"FractionalEventTimes", 199, -1, 14, 9.5, 49.75, 51},
                      // A short cycle ending near the last sample keeps all its points.
                      ResampleCase{"ShortCycleAtTheEnd", 60, -1, 33, 30, 55, 51},
                      // Both samples of a pair at time 0: the rest of the cycle gives nothing.
                      ResampleCase{"UnfilledTail", 199, 46, 13, 10, 60, 35},
                      // The first stroke of Proc Start begins at sample 0 itself.
                      ResampleCase{"FromSampleZero", 199, -1, 0, 0, 50, 51}),
    [](const ::testing::TestParamInfo<ResampleCase>& i) { return std::string(i.param.name); });

class StoreSample : public ::testing::Test {
protected:
    // A session with `samples` processed samples of 6 channels and their curves.
    void session(int samples)
    {
        gSessionName = QStringLiteral("Sess");
        gSess.Main.ChanCount = 6;
        gSess.Calibr.assign(7, ChannelRec{});
        for (int c = 1; c <= 6; ++c) {
            ChannelRec& ch = gSess.Calibr[std::size_t(c)];
            ch.Chan = c;
            ch.ParamID = QStringLiteral("P%1").arg(c);
            ch.Seat = int16_t(c);
            ch.Side = int16_t(c % 4 + 1);
        }
        if (samples > 0) {
            gSess.Desc.assign(std::size_t(samples) + 1, SampleRec{});
            gSess.DataCols.assign(std::size_t(samples) * 6 + 1, ColumnRec{});
            for (int n = 1; n <= samples; ++n) {
                gSess.Desc[std::size_t(n)].SampleID = QStringLiteral("S0%1").arg(n);
                gSess.Desc[std::size_t(n)].DataCount = 50;
                for (int c = 1; c <= 6; ++c) {
                    ColumnRec& col = gSess.DataCols[std::size_t((n - 1) * 6 + c)];
                    col.SampleID = gSess.Desc[std::size_t(n)].SampleID;
                    col.ParamID = gSess.Calibr[std::size_t(c)].ParamID;
                    col.Values.assign(51, 1.0);
                }
            }
        }
        for (int16_t pass : {int16_t(1), int16_t(2)}) {
            mProcess::ResetCycleSums(pass);
            auto& sum = pass == 1 ? mProcess::gCycSum1 : mProcess::gCycSum2;
            auto& sq = pass == 1 ? mProcess::gCycSq1 : mProcess::gCycSq2;
            for (int i = 0; i <= 50; ++i)
                for (int c = 1; c <= 6; ++c) {
                    sum(i, c) = pass * 1000 + 100 * c + i;
                    sq(i, c) = c + i / 100.0;
                }
        }
        gStrokeCount = 12;
        gBadStrokes = 2;
        gStrokeRate = 31.5;
        gStrokeRateSD = 0.75;
        gProcDuration = 23.25;
    }
};

TEST_F(StoreSample, TwoStoresAppendDescriptorsAndCurvesAfterTheExistingSamples)
{
    session(4);
    gExpSTD = 1;
    Dialogs::Queue(Dialogs::Type(QStringLiteral("race pace")));
    Dialogs::Queue(Dialogs::CancelInput());
    mProcess::StoreTypicalSample(1, QStringLiteral("Sample "));
    mProcess::StoreTypicalSample(2, QStringLiteral("Sample "));

    const auto boxes = shown(Kind::Input);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Input a Comment for the sample:");
    EXPECT_EQ(boxes[0].title, "Data Processed");
    EXPECT_EQ(boxes[0].value, "Sample 05");
    EXPECT_EQ(boxes[1].value, "Sample 06");

    ASSERT_EQ(UBound(gSess.Desc), 6);
    ASSERT_EQ(UBound(gSess.DataCols), 36);
    ASSERT_EQ(UBound(gSess.StdCols), 12);
    for (int n : {5, 6}) {
        const SampleRec& d = gSess.Desc[std::size_t(n)];
        EXPECT_EQ(d.Source, "Sess");
        EXPECT_EQ(d.SampleID, QStringLiteral("S0%1").arg(n));
        EXPECT_EQ(d.ParCount, 6);
        EXPECT_EQ(d.DataCount, 50);
        EXPECT_EQ(d.TestTime, 23.25);
        EXPECT_EQ(d.StrokeCount, 12);
        EXPECT_EQ(d.BadStrokes, 2);
        EXPECT_EQ(d.Rate, 31.5);
        EXPECT_EQ(d.RateDev, 0.75);
        EXPECT_EQ(d.Start, 0);
        EXPECT_EQ(d.Finish, 0);
        const int pass = n - 4;
        for (int c = 1; c <= 6; ++c) {
            const ColumnRec& col = gSess.DataCols[std::size_t(24 + (n - 5) * 6 + c)];
            EXPECT_EQ(col.Source, "Sess");
            EXPECT_EQ(col.SampleID, d.SampleID);
            EXPECT_EQ(col.ParamID, QStringLiteral("P%1").arg(c));
            EXPECT_EQ(col.Seat, c);
            EXPECT_EQ(col.Side, c % 4 + 1);
            ASSERT_EQ(col.Values.size(), 51u);
            EXPECT_EQ(col.Values[0], pass * 1000 + 100 * c);
            EXPECT_EQ(col.Values[50], pass * 1000 + 100 * c + 50);
            const ColumnRec& sd = gSess.StdCols[std::size_t((n - 5) * 6 + c)];
            EXPECT_EQ(sd.SampleID, d.SampleID);
            EXPECT_EQ(sd.ParamID, col.ParamID);
            EXPECT_DOUBLE_EQ(sd.Values[30], c + 0.3);
        }
    }
    EXPECT_EQ(gSess.Desc[5].Comment, "race pace");
    EXPECT_EQ(gSess.Desc[6].Comment, ""); // cancelled: stored all the same
    // The earlier samples are untouched.
    EXPECT_EQ(gSess.DataCols[24].SampleID, "S04");
    EXPECT_EQ(gSess.DataCols[24].Values[7], 1.0);
}

TEST_F(StoreSample, FirstSampleOfASessionIsS01AndOtherPassesStoreZeros)
{
    session(0);
    ASSERT_TRUE(gSess.Desc.empty());
    Dialogs::Queue(Dialogs::Type(QString()));
    mProcess::StoreTypicalSample(3, QStringLiteral("Sample "));
    ASSERT_EQ(UBound(gSess.Desc), 1);
    EXPECT_EQ(gSess.Desc[1].SampleID, "S01");
    EXPECT_EQ(shown(Kind::Input).at(0).value, "Sample 01");
    ASSERT_EQ(UBound(gSess.DataCols), 6);
    EXPECT_EQ(gSess.DataCols[1].ParamID, "P1");
    EXPECT_EQ(gSess.DataCols[6].Values, std::vector<double>(51, 0.0));
    EXPECT_TRUE(gSess.StdCols.empty()); // gExpSTD off
}

TEST_F(StoreSample, NewSampleTakesTheFirstIDThatNoDescriptorOrCurveUses)
{
    // Sample S02 was deleted from the descriptors but its curves (and an SD
    // curve of S04) are still in the tables: S02 and S04 must not be reused.
    session(3);
    gSess.Desc.erase(gSess.Desc.begin() + 2);
    gSess.Desc[2].SampleID = QStringLiteral("S03");
    gSess.StdCols.assign(2, ColumnRec{});
    gSess.StdCols[1].SampleID = QStringLiteral("S04");
    Dialogs::Queue(Dialogs::Type(QString()));
    Dialogs::Queue(Dialogs::Type(QString()));
    mProcess::StoreTypicalSample(1, QStringLiteral("Sample "));
    mProcess::StoreTypicalSample(1, QStringLiteral("Sample "));
    ASSERT_EQ(UBound(gSess.Desc), 4);
    EXPECT_EQ(gSess.Desc[3].SampleID, "S05");
    EXPECT_EQ(gSess.Desc[4].SampleID, "S06");
    // The comment's default still counts rows.
    EXPECT_EQ(shown(Kind::Input).at(0).value, "Sample 03");
    for (int c = 1; c <= 6; ++c)
        EXPECT_EQ(gSess.DataCols[std::size_t(18 + c)].SampleID, "S05");
    // A gap left by a deleted sample whose curves went with it is filled.
    gSess.Desc.erase(gSess.Desc.begin() + 1);
    gSess.DataCols.erase(gSess.DataCols.begin() + 1, gSess.DataCols.begin() + 7);
    EXPECT_EQ(mProcess::NewSampleID(), "S01");
}

TEST_F(StoreSample, StoredSampleSurvivesTheSessionFile)
{
    session(4);
    gExpSTD = 1;
    Dialogs::Queue(Dialogs::Type(QStringLiteral("steady")));
    mProcess::StoreTypicalSample(1, QStringLiteral("Sample "));
    const QString path = TestEnv::ScratchFolder() + QStringLiteral("/Sess.txt");
    ASSERT_TRUE(mTextIO::WriteSessionFile(path, gSess, QStringLiteral("Any")));

    SessionRec back;
    ASSERT_TRUE(mTextIO::ReadSessionFile(path, back, QStringLiteral("Any")));
    ASSERT_EQ(UBound(back.Desc), 5);
    EXPECT_EQ(back.Desc[5].SampleID, "S05");
    EXPECT_EQ(back.Desc[5].DataCount, 50);
    EXPECT_EQ(back.Desc[5].StrokeCount, 12);
    EXPECT_EQ(back.Desc[5].Comment, "steady");
    const int row = mGlobData::FindColumn(back.DataCols, QStringLiteral("S05"), QStringLiteral("P3"));
    ASSERT_GT(row, 0);
    ASSERT_EQ(back.DataCols[std::size_t(row)].Values.size(), 51u);
    EXPECT_DOUBLE_EQ(back.DataCols[std::size_t(row)].Values[40], 1340);
    ASSERT_EQ(UBound(back.StdCols), 6);
}

class FirstStrokes : public ::testing::Test {
protected:
    void SetUp() override { makeSample(kEven); }
};

TEST_F(FirstStrokes, EachStrokeIsItsOwnSampleFromTheStartSample)
{
    gBadStrokes = 9;
    for (int i = 0; i < 3; ++i)
        Dialogs::Queue(Dialogs::Type(QString()));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    EXPECT_TRUE(mProcess::ProcessFirstStrokes(0, 3));

    const auto boxes = shown(Kind::Input);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].value, "Stroke 01");
    EXPECT_EQ(boxes[2].value, "Stroke 03");
    const auto msgs = shown(Kind::Message);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].text, "3 strokes processed.");
    EXPECT_EQ(msgs[0].title, "Information");

    ASSERT_EQ(UBound(gSess.Desc), 3);
    // Strokes 0 -> 10, 10 -> 50, 50 -> 90 (samples).
    const double bounds[] = {0, 10, 50, 90};
    for (int n = 1; n <= 3; ++n) {
        const SampleRec& d = gSess.Desc[std::size_t(n)];
        const double from = bounds[n - 1], to = bounds[n];
        EXPECT_EQ(d.StrokeCount, 1) << n;
        EXPECT_EQ(d.BadStrokes, 0) << n;
        EXPECT_DOUBLE_EQ(d.Rate, 60 / ((to - from) * kDt)) << n;
        EXPECT_EQ(d.RateDev, 0) << n;
        EXPECT_DOUBLE_EQ(d.TestTime, to * kDt) << n;
        EXPECT_DOUBLE_EQ(d.Start, from * kDt / 60) << n;
        EXPECT_DOUBLE_EQ(d.Finish, to * kDt / 60) << n;
        // Channel 2 (3 x sample) over this stroke alone; the SDs are 0.
        const ColumnRec& col = gSess.DataCols[std::size_t((n - 1) * 3 + 2)];
        for (int i : {0, 1, 25, 50})
            EXPECT_NEAR(col.Values[std::size_t(i)], 3 * (from + i * (to - from) / 50), 1e-9) << n << "," << i;
    }
    // The statistics left are those of the whole rest of the sample.
    EXPECT_EQ(gStrokeCount, 4);
    EXPECT_EQ(gCycPeriod, 40 * kDt);
}

TEST_F(FirstStrokes, ZeroStrokesStoreNothingAndMoreThanThereAreStoreWhatIsFound)
{
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    EXPECT_TRUE(mProcess::ProcessFirstStrokes(0, 0));
    EXPECT_TRUE(gSess.Desc.empty());
    EXPECT_TRUE(shown(Kind::Input).empty());
    EXPECT_EQ(shown(Kind::Message).at(0).text, "0 strokes processed.");

    Dialogs::SetScripted(true);
    for (int i = 0; i < 5; ++i)
        Dialogs::Queue(Dialogs::Type(QString()));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    mProcess::ProcessFirstStrokes(0, 10);
    EXPECT_EQ(UBound(gSess.Desc), 5); // events at 10, 50, 90, 130, 170
    EXPECT_EQ(shown(Kind::Message).at(0).text, "5 strokes processed.");
}

TEST(TypicalStroke, ProgressShowsEachNewWholePercentOfTheMatrix)
{
    makeSample(kEven);
    FakeMain main;
    gMainForm = &main;
    int32_t last = 199;
    ASSERT_TRUE(mProcess::ProcessCycles(0, last, 1));
    // Events leave the scan at 53, 93, 133 and 173 of 199.
    EXPECT_EQ(main.progress, (std::vector<int>{26, 46, 66, 86}));
    main.progress.clear();
    ASSERT_TRUE(mProcess::ProcessCycles(0, last, 1));
    EXPECT_EQ(main.progress, (std::vector<int>{26, 46, 66, 86}));
    gMainForm = nullptr;
}

} // namespace
