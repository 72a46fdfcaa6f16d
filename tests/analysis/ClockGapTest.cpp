// A recording with a drop-out of the link: the unit's packets of 10 s lost
// mid-stroke and the link back into the same log, so that the unit's clock,
// which ran on, jumps forward there (at 25 and at 100 samples a second). The
// data view reads, measures, exports and processes the log with no stroke
// across the gap, its times and the unit's distance as the unit gave them; a
// gap of a few packets is no break. The log stays as the unit sent it.
#include "analysis/fData02view.h"
#include "analysis/ExampleView.h"

#include "analysis/DataViewEdit.h"
#include "analysis/mProcess.h"
#include "app/frmMain.h"
#include "app/mMain.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "support/ExampleRecording.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

struct Case {
    const char* name;
    int hz;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The stroke statistics of a list of periods, as the boxes show them.
struct Periods {
    int n = 0;
    double sum = 0, sumSq = 0;
    void Add(double p)
    {
        ++n;
        sum += p;
        sumSq += p * p;
    }
    double Mean() const { return sum / n; }
    double Sd() const { return std::sqrt(std::max(sumSq / n - Mean() * Mean(), 0.0)); }
};

class ClockGap : public ::testing::TestWithParam<Case>, protected ExampleView {
protected:
    void SetUp() override
    {
        const Case& c = GetParam();
        ASSERT_NO_FATAL_FAILURE(OpenExample(c.hz, QStringLiteral("Gap")));
        // Fourteen strokes (about 37 s) of the unit whose link never dropped.
        for (int k = 0; k < 14; ++k)
            strokes.push_back(k);
        steadyLog = folder + QStringLiteral("/steady.zqr");
        TestEnv::WriteFile(steadyLog, ExampleRecording::RawLogOfStrokes(strokes, unit));
    }
    void TearDown() override { main.reset(); }

    // The same rowing with the packets from `from` on, `lost` of them, lost:
    // the log's path.
    QString writeGapped(int64_t from, int64_t lost)
    {
        ExampleRecording::Unit gapped = unit;
        gapped.LostFrom = from;
        gapped.Lost = lost;
        lostFrom = from;
        const QString path = folder + QStringLiteral("/gapped.zqr");
        sent = ExampleRecording::RawLogOfStrokes(strokes, gapped);
        TestEnv::WriteFile(path, sent);
        return path;
    }

    // Opening a log with a gap says nothing.
    fData02view* openSilently(const QString& path, int16_t mode)
    {
        const std::size_t before = Dialogs::History().size();
        fData02view* v = open(path, mode);
        EXPECT_EQ(Dialogs::History().size(), before);
        return v;
    }
    // The stroke parameters Proc Strokes writes, a line a stroke, without the header.
    static QStringList strokeParameters(fData02view* v)
    {
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        v->CmdArr[10]->click();
        QStringList lines = QString::fromUtf8(TestEnv::ReadFile(mProcess::gStrokeLogName))
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        if (!lines.isEmpty())
            lines.removeFirst();
        return lines;
    }
    // The times of the stroke events processing finds in a view's samples.
    static std::vector<double> eventTimes(fData02view* v)
    {
        fData02view::Bound bound(*v, false);
        std::vector<double> t;
        for (const DataViewEdit::StrokeEvent& e : DataViewEdit::StrokeEvents())
            t.push_back(e.T);
        return t;
    }
    // The steady log's sample that a sample of the gapped log is.
    int32_t steadySample(int32_t s) const { return s < lostFrom ? s : s + int32_t(lost); }

    std::vector<int> strokes;
    QString steadyLog;
    QByteArray sent;
    int64_t lostFrom = -1, lost = 0;
};

} // namespace

// Read (View > Read Quorvel file): the time row and the distance row as the
// unit gave them, the gap kept; the boxes, the rate row, the stroke parameters
// and Proc All over the whole log count no stroke across the gap. (The cycle
// across it was one stroke: a line of Proc Strokes with a drive of seconds
// and a rate of 4, the boxes' Variation at about 100 %.)
TEST_P(ClockGap, ReadMeasuredAndProcessedWithNoStrokeAcrossTheGap)
{
    const int hz = GetParam().hz;
    lost = 10 * hz;
    const QString gappedLog = writeGapped(int64_t(std::lround(12.5 * hz)), lost);
    fData02view* g = openSilently(gappedLog, 61);
    fData02view* s = open(steadyLog, 61);
    ASSERT_EQ(g->mData.LastSample() + lost, s->mData.LastSample());

    // The times and the unit's distance are those of the same packets: the
    // gap is kept, and the distance goes on as the unit counted it.
    for (int32_t j = 0; j <= g->mData.LastSample(); ++j) {
        ASSERT_NEAR(g->mData(0, j), s->mData(0, steadySample(j)), 1e-9) << j;
        ASSERT_EQ(g->mData(16, j), s->mData(16, steadySample(j))) << j;
    }
    EXPECT_NEAR(g->mData(0, int32_t(lostFrom)) - g->mData(0, int32_t(lostFrom) - 1), 10 + 1.0 / hz, 1e-9);

    // Every stroke event is one of the steady unit's; the cycle across the
    // gap is no stroke, and neither is one slower than 10 a minute.
    const double gapFrom = g->mData(0, int32_t(lostFrom) - 1), gapTo = g->mData(0, int32_t(lostFrom));
    const std::vector<double> events = eventTimes(g), steadyEvents = eventTimes(s);
    ASSERT_GE(events.size(), 8u);
    for (double t : events)
        EXPECT_TRUE(std::any_of(steadyEvents.begin(), steadyEvents.end(),
                                [t](double u) { return std::abs(t - u) < 1e-9; }))
            << t;
    Periods periods;
    for (std::size_t i = 1; i < events.size(); ++i) {
        if (events[i - 1] <= gapFrom && events[i] >= gapTo)
            continue;
        EXPECT_LT(events[i] - events[i - 1], 6) << i;
        periods.Add(events[i] - events[i - 1]);
    }
    ASSERT_EQ(std::size_t(periods.n) + 2, events.size());

    // Marks at the start and the end: the whole duration, the strokes but the one across the gap.
    markAll(g);
    const QStringList gb = boxes(g);
    EXPECT_EQ(gb[2], NumText::Format(g->mData(0, g->mData.LastSample()) - g->mData(0, 0), QStringLiteral("0.0")));
    EXPECT_EQ(gb[3], NumText::Format(periods.n, QStringLiteral("0")));
    EXPECT_EQ(gb[4], NumText::Format(60 / periods.Mean(), QStringLiteral("0.0")));
    EXPECT_EQ(gb[5], NumText::Format(periods.Sd() / periods.Mean(), QStringLiteral("0.0%")));
    EXPECT_LT(NumText::Val(gb[5]), 15);

    // The rate row: a rate for each stroke, none across the gap.
    g->CmdArr[5]->click();
    EXPECT_EQ(g->mRateList.size(), std::size_t(periods.n));
    for (const DataViewEdit::RatePointRec& r : g->mRateList)
        EXPECT_GT(r.Rate, 10) << r.Pos;

    // The stroke parameters: a line for each stroke, none across the gap.
    const QStringList lines = strokeParameters(g);
    EXPECT_EQ(lines.size(), periods.n);
    for (const QString& line : lines) {
        const QStringList f = line.split(u'\t');
        ASSERT_GE(f.size(), 5) << line.toStdString();
        EXPECT_GT(NumText::Val(f[1]), 10) << line.toStdString();
        EXPECT_LT(NumText::Val(f[2]), 6) << line.toStdString();
        EXPECT_LT(NumText::Val(f[4]), 6) << line.toStdString();
    }

    // Proc All stores the whole piece, good strokes and bad, but that one; its
    // time is the piece's on the unit's clock, the gap in it.
    Dialogs::Queue(Dialogs::Type(QStringLiteral("gapped")));
    g->CmdArr[11]->click();
    const SampleRec& a = gSess.Desc.back();
    EXPECT_EQ(a.Comment, QStringLiteral("gapped"));
    EXPECT_EQ(a.StrokeCount + a.BadStrokes, periods.n);
    EXPECT_NEAR(a.TestTime, events.back() - events.front(), 1e-9);
    EXPECT_GT(a.Rate, 18);

    // The log is as the unit sent it.
    EXPECT_EQ(TestEnv::ReadFile(gappedLog), sent);
}

// Scan (View > Scan Quorvel file): the stroke table and its file, and the
// "Sample" frame over strokes either side of the gap. (The first stroke start
// after the gap had a rate of about 4, and the frame's rate took it in.)
TEST_P(ClockGap, TheStrokeTableAndTheSampleFrameCountNoStrokeAcrossTheGap)
{
    const int hz = GetParam().hz;
    lost = 10 * hz;
    const QString gappedLog = writeGapped(int64_t(std::lround(12.5 * hz)), lost);
    fData02view* g = openSilently(gappedLog, 62);
    const QString table = QString::fromUtf8(TestEnv::ReadFile(folder + u'/' + gSessionName + QStringLiteral(".str")));
    fData02view* s = open(steadyLog, 62);
    const std::vector<StrokeRec>& gt = g->mStrokeTab;
    const std::vector<StrokeRec>& st = s->mStrokeTab;
    ASSERT_GE(gt.size(), 9u);

    // Each entry is one of the steady unit's, at its time and distance; the
    // first after the gap ends no stroke: no rate, and its speed that of the
    // samples since the gap.
    const double gapAt = (double(lostFrom) + 0.5) / hz;
    std::size_t after = 0;
    for (std::size_t k = 1; k < gt.size(); ++k) {
        SCOPED_TRACE(k);
        const auto same = std::find_if(st.begin() + 1, st.end(),
                                       [&](const StrokeRec& r) { return std::abs(r.Time - gt[k].Time) < 1e-9; });
        ASSERT_NE(same, st.end());
        EXPECT_EQ(gt[k].Distance, same->Distance);
        if (after == 0 && gt[k].Time > gapAt) {
            after = k;
            EXPECT_EQ(gt[k].Rate, 0);
            EXPECT_GT(gt[k].Speed, 2);
            EXPECT_LT(gt[k].Speed, 5);
        } else if (k > 1) {
            EXPECT_NEAR(gt[k].Rate, same->Rate, 1e-6);
            EXPECT_GT(gt[k].Rate, 15);
        }
    }
    ASSERT_GT(after, 3u);
    ASSERT_LT(after + 3, gt.size());
    // The stroke table file says the same: no rate there.
    const QStringList rows = table.split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), qsizetype(gt.size()) + 3); // title, header, rows 0 to the last but one, "End", ""
    for (std::size_t k = 0; k + 1 < gt.size(); ++k) {
        const QStringList f = rows[qsizetype(k) + 2].split(u'\t');
        ASSERT_EQ(f.size(), 6) << k;
        EXPECT_EQ(f[2] == QStringLiteral("00.00"), k == 0 || k == 1 || k == after) << k;
    }

    // The "Sample" frame over strokes from before the gap to after it: the
    // strokes but the one across it, its time the unit's.
    g->DataNav_MouseUp(1.5 * g->mStrokeXStep);
    g->CmdArr[8]->click();
    g->DataNav_MouseUp((double(after) + 2.5) * g->mStrokeXStep);
    g->CmdArr[9]->click();
    ASSERT_EQ(g->mSelStroke1, 1);
    ASSERT_EQ(g->mSelStroke2, int32_t(after) + 3);
    double periods = 0;
    int n = 0;
    for (std::size_t k = 2; k <= after + 3; ++k) {
        if (k == after)
            continue;
        periods += 60 / gt[k].Rate;
        ++n;
    }
    EXPECT_EQ(g->lbStrokes->text(), QStringLiteral("Strokes=") + NumText::Format(n, QStringLiteral("0")));
    EXPECT_EQ(g->lbRate->text(), QStringLiteral("Rate=") + NumText::Format(60 * n / periods, QStringLiteral("0.0")));
    EXPECT_GT(NumText::Val(g->lbRate->text().section(u'=', 1)), 18);
    EXPECT_EQ(g->lbDurationT->text(), DataViewEdit::DurationText(gt[after + 3].Time - gt[1].Time));

    // Their samples, loaded: the boxes count the strokes but the one across the gap.
    g->cmdGetRawData->click();
    const std::vector<double> events = eventTimes(g);
    ASSERT_GE(events.size(), 4u);
    const QStringList gb = boxes(g);
    EXPECT_GT(NumText::Val(gb[4]), 18);
    EXPECT_EQ(NumText::Val(gb[3]), double(events.size()) - 2);
    EXPECT_EQ(TestEnv::ReadFile(gappedLog), sent);
}

// A few packets lost late in a recovery are no break: every stroke counts as
// the steady unit's do, timed by the clock that ran on.
TEST_P(ClockGap, AFewPacketsLostBreakNothing)
{
    const int hz = GetParam().hz;
    fData02view* s = open(steadyLog, 61);
    const std::vector<double> steadyEvents = eventTimes(s);
    ASSERT_GE(steadyEvents.size(), 10u);
    // Three packets, the last 0.5 s before the sixth catch.
    lost = 3;
    const QString gappedLog = writeGapped(int64_t(std::lround((steadyEvents[5] - 0.5) * hz)) + 2 - lost, lost);
    fData02view* g = openSilently(gappedLog, 61);
    EXPECT_EQ(eventTimes(g), steadyEvents);
    markAll(g);
    markAll(s);
    EXPECT_EQ(boxes(g).mid(2, 4), boxes(s).mid(2, 4));

    fData02view* gs = openSilently(gappedLog, 62);
    fData02view* ss = open(steadyLog, 62);
    ASSERT_EQ(gs->mStrokeTab.size(), ss->mStrokeTab.size());
    for (std::size_t k = 0; k < gs->mStrokeTab.size(); ++k) {
        EXPECT_NEAR(gs->mStrokeTab[k].Time, ss->mStrokeTab[k].Time, 1e-9) << k;
        EXPECT_NEAR(gs->mStrokeTab[k].Rate, ss->mStrokeTab[k].Rate, 1e-9) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Units, ClockGap, ::testing::Values(Case{"At25Hz", 25}, Case{"At100Hz", 100}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });
