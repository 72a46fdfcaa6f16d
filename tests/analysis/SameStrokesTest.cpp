// One rule for the key channel in every stroke detector: on the same key
// values, 25 samples a second, the rower's panel, the stroke scan of a raw
// log, the processing of the loaded sample and the coach's panel (and, at a
// maximum, the ergometer panel) find the same strokes in every key mode: a run
// of equal values, on the threshold or at a turn, is one value, two samples on
// one side of the threshold are two whether equal or not, and no detector
// finds a stroke against values it never read.
#include "acquisition/mComFast.h"
#include "acquisition/mZQRRaw.h"
#include "analysis/mProcess.h"
#include "core/KeyRuns.h"
#include "core/mGlobData.h"
#include "live/mErgoStroke.h"
#include "live/mLiveStroke.h"
#include "platform/NumText.h"
#include "support/TestEnv.h"
#include "support/UnitSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr double kDt = 0.04;
// The key channel is channel 1, raw value = key + 100.
constexpr double kOffset = 100;

// Time of sample n, counted from 1.
double timeOf(double n) { return 1.0 + kDt * (n - 1); }

void session(int16_t keyMode, float threshold)
{
    gSess.Main.SysMode = 61;
    gSess.Main.ChanCount = 16;
    gSess.Main.Threshold = threshold;
    gSess.Calibr.assign(17, ChannelRec{});
    for (int c = 1; c <= 16; ++c) {
        gSess.Calibr[std::size_t(c)].Chan = c;
        gSess.Calibr[std::size_t(c)].ParamID = QStringLiteral("C%1").arg(c);
        gSess.Calibr[std::size_t(c)].Q1 = 1;
    }
    gSess.Calibr[1].Q0 = -kOffset;
    gKeyChan = 1;
    gKeyCoef1 = 1;
    gKeyCoef0 = -kOffset;
    gH1Chan = -1;
    gKeyMode = keyMode;
}

// The samples at which the rower's panel counts a stroke.
std::vector<double> rowerStrokes(const std::vector<double>& keys)
{
    mLiveStroke::RowerStroke d;
    d.Open();
    std::vector<double> at;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        mComFast::gRawRow[0] = mComFast::gSampleTime = timeOf(double(i + 1));
        mComFast::gRawRow[1] = keys[i] + kOffset;
        if (d.CheckCycle())
            at.push_back(double(i + 1));
    }
    return at;
}

// The samples at which the coach's panel counts a stroke.
std::vector<double> coachStrokes(const std::vector<double>& keys)
{
    mLiveStroke::CoachStroke d;
    d.TakeChannel();
    std::vector<double> at;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        mComFast::gRawRow[0] = timeOf(double(i + 1));
        mComFast::gRawRow[1] = keys[i] + kOffset;
        if (d.CheckCycle())
            at.push_back(double(i + 1));
    }
    return at;
}

// The samples at which the scan of a log of these values starts a stroke.
std::vector<double> scanStrokes(const std::vector<double>& keys)
{
    QByteArray log;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        UnitSimulator::MasterSample s;
        s.TimeMs = int64_t(NumText::RoundHalfEven(timeOf(double(i + 1)) * 1000));
        for (int c = 5; c <= 10; ++c)
            s.Chans[std::size_t(c)] = 8192;
        s.Chans[1] = int32_t(keys[i] + kOffset);
        log += UnitSimulator::MasterPacket(s);
    }
    const QString path = TestEnv::ScratchFolder() + QStringLiteral("/keys.zqr");
    TestEnv::WriteFile(path, log);
    EXPECT_TRUE(mZQR::ScanRawStrokes(path));
    std::vector<double> at;
    for (std::size_t i = 1; i < gStrokeTab.size(); ++i)
        at.push_back(NumText::RoundHalfEven(gStrokeTab[i].Time / kDt)); // packets read
    return at;
}

// The events processing finds in the loaded sample, as sample numbers (a
// crossing between two samples falls between their numbers). The sample
// matrix begins with two more samples, which the scan never reads.
std::vector<double> processEvents(const std::vector<double>& keys)
{
    const int last = int(keys.size()) + 1;
    SampleMatrix& fresh = gData.Fresh(1, last);
    for (int k = 0; k <= last; ++k) {
        fresh(0, k) = timeOf(k - 1);
        fresh(1, k) = keys[std::size_t(std::max(k - 2, 0))];
    }
    std::vector<double> at;
    int32_t p = 0;
    mProcess::CycleEvent e;
    while (mProcess::FindNextCycle(p, last, e))
        at.push_back((e.T - 1.0) / kDt + 1);
    return at;
}

struct Case {
    const char* name;
    int16_t keyMode;
    float threshold;
    std::vector<double> keys; // the last value is held for three more samples
    std::vector<double> rower, scan, process;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SameStrokes : public ::testing::TestWithParam<Case> {};

TEST_P(SameStrokes, RowersPanelScanAndProcessing)
{
    const Case& c = GetParam();
    session(c.keyMode, c.threshold);
    std::vector<double> keys = c.keys;
    keys.insert(keys.end(), 3, keys.back());
    EXPECT_EQ(rowerStrokes(keys), c.rower);
    EXPECT_EQ(coachStrokes(keys), c.rower);
    EXPECT_EQ(scanStrokes(keys), c.scan);
    const std::vector<double> ev = processEvents(keys);
    ASSERT_EQ(ev.size(), c.process.size());
    for (std::size_t i = 0; i < ev.size(); ++i)
        EXPECT_NEAR(ev[i], c.process[i], 1e-9) << i;
}

INSTANTIATE_TEST_SUITE_P(
    KeyModes, SameStrokes,
    ::testing::Values(
        // A fall held on the threshold: a stroke where it is reached (sample 4).
        Case{"decreasing, held on the threshold", 0, 3, {9, 7, 5, 3, 3, 3, 0, -2, -4}, {4}, {4}, {4}},
        // A rise held on the threshold: a stroke where it is reached, as a fall.
        Case{"increasing, held on the threshold", 1, 3, {-4, -2, 0, 3, 3, 3, 5, 7, 9}, {4}, {4}, {4}},
        // The threshold reached and left the way it came: the panels and the
        // scan count the reaching; processing, which asks for two values past
        // the threshold, finds no event (as with a single value past it).
        Case{"decreasing, the threshold touched", 0, 3, {9, 7, 5, 3, 5, 7, 9}, {4}, {4}, {}},
        Case{"increasing, the threshold touched", 1, 3, {-4, -2, 0, 3, 0, -2, -4}, {4}, {4}, {}},
        Case{"decreasing, one value past the threshold", 0, 3, {9, 7, 5, 2, 5, 7, 9}, {4}, {4}, {}},
        // Two samples are two, equal or not: two equal samples before the
        // crossing (or after it) are the two processing asks for.
        Case{"decreasing, two equal samples before the crossing", 0, 5, {0, 8, 8, 2, 0}, {4}, {4}, {3.5}},
        Case{"increasing, two equal samples before the crossing", 1, 5, {8, 0, 0, 6, 8}, {4}, {4}, {3 + 5.0 / 6}},
        Case{"decreasing, two equal samples after the crossing", 0, 5, {9, 9, 7, 2, 2, 9}, {4}, {4}, {3.4}},
        // A bottom held for three samples (4 to 6): the panel and the scan take
        // the stroke at the sample leaving it, processing at its last sample.
        Case{"peak minimum held", 2, 10, {9, 7, 5, 3, 3, 3, 5, 7, 9}, {7}, {7}, {6}},
        Case{"peak maximum held", 3, -10, {-9, -7, -5, -3, -3, -3, -5, -7, -9}, {7}, {7}, {6}},
        // A run on the way down is one value: 5, 5 then 3 is one fall.
        Case{"a run before the crossing", 0, 4, {9, 7, 5, 5, 3, 1, 0}, {5}, {5}, {4.5}},
        // Opened (or scanned) with the key already below a threshold of -40 and
        // rising from a bottom: no stroke against values never read, only the
        // later crossing (samples 9 to 10) and the later bottom (sample 7).
        Case{"the first values are compared with nothing, decreasing", 0, -40,
             {-50, -60, -70, -60, -50, -45, -35, -30, -35, -45, -55}, {10}, {10}, {9.5}},
        Case{"the first values are compared with nothing, peak minimum", 2, -40,
             {-60, -50, -40, -30, -40, -50, -60, -50, -40, -30}, {8}, {8}, {7}}));

// At a maximum held for three samples the coach's panel finds it where the
// rower's panel does (the coach's counts the strokes of the session's key
// mode), the ergometer panel two values later, timed (its finish) where
// processing times it.
TEST(SameStrokes, CoachAndErgometerPanelsAtAHeldMaximum)
{
    session(3, -10);
    const std::vector<double> keys = {-9, -7, -5, -3, -3, -3, -5, -7, -9, -9, -9};
    mLiveStroke::CoachStroke coach;
    coach.TakeChannel();
    mErgoStroke::ErgStroke erg;
    std::vector<double> coachAt, ergAt;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        mComFast::gRawRow[0] = timeOf(double(i + 1));
        mComFast::gRawRow[1] = keys[i] + kOffset;
        if (coach.CheckCycle())
            coachAt.push_back(double(i + 1));
        if (erg.CheckCycle())
            ergAt.push_back(double(i + 1));
    }
    EXPECT_EQ(coachAt, std::vector<double>{7});
    EXPECT_EQ(ergAt, std::vector<double>{8});
    EXPECT_DOUBLE_EQ(erg.Strokes.LastT, timeOf(6));
    const std::vector<double> ev = processEvents(keys);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_NEAR(ev[0], 6, 1e-9);
}

// The rule itself: a value equal to the newest lengthens its run; the history
// starts empty and keeps the five newest values.
TEST(SameStrokes, KeyRunsKeepEachValueWithTheFirstAndLastTimeOfItsRun)
{
    KeyRuns k;
    EXPECT_EQ(k.Count(), 0);
    EXPECT_TRUE(k.Take(0, 1.0)); // a first value of 0 is a value like any other
    EXPECT_FALSE(k.Take(0, 1.1));
    EXPECT_TRUE(k.Take(2, 1.2, 7));
    EXPECT_FALSE(k.Take(2, 1.3, 8));
    EXPECT_FALSE(k.Take(2, 1.4, 9));
    ASSERT_EQ(k.Count(), 2);
    EXPECT_EQ(k.Key(0), 2);
    EXPECT_EQ(k.Back(0).FirstT, 1.2);
    EXPECT_EQ(k.Back(0).LastT, 1.4);
    EXPECT_EQ(k.Back(0).LastPos, 9);
    EXPECT_EQ(k.Back(1).LastT, 1.1);
    for (int v = 3; v <= 8; ++v)
        EXPECT_TRUE(k.Take(v, v));
    EXPECT_EQ(k.Count(), KeyRuns::kDepth);
    EXPECT_EQ(k.Key(0), 8);
    EXPECT_EQ(k.Key(4), 4);
    k.Clear();
    EXPECT_EQ(k.Count(), 0);
    // Counting samples about a threshold of 5: equal samples off it are two
    // values, a key held on it one, reached at its first sample.
    EXPECT_TRUE(k.TakeSample(8, 1.0, 5));
    EXPECT_TRUE(k.TakeSample(8, 1.1, 5));
    EXPECT_TRUE(k.TakeSample(5, 1.2, 5));
    EXPECT_FALSE(k.TakeSample(5, 1.3, 5));
    EXPECT_TRUE(k.TakeSample(2, 1.4, 5));
    ASSERT_EQ(k.Count(), 4);
    EXPECT_EQ(k.Back(1).FirstT, 1.2);
    EXPECT_EQ(k.Back(1).LastT, 1.3);
    EXPECT_EQ(k.Key(2), 8);
    EXPECT_EQ(k.Key(3), 8);
}

} // namespace
