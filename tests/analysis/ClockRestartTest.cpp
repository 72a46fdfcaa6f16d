// A recording across a restart of the unit's clock (a unit switched off and
// on 12 s into the piece, at 25 and at 100 samples a second; a clock that
// starts again from about 0, or from a time as a second log joined on would):
// the data view reads, shows, measures, exports and processes the whole log,
// with the figures of the same rowing from a clock that ran on, and says once
// where the clock started again; the log stays as the unit sent it.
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
    double restartS;   // seconds into the piece, mid-stroke
    int64_t restartMs; // the unit's clock as it starts again
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ClockRestart : public ::testing::TestWithParam<Case>, protected ExampleView {
protected:
    void SetUp() override
    {
        const Case& c = GetParam();
        ASSERT_NO_FATAL_FAILURE(OpenExample(c.hz, QStringLiteral("Restart")));
        // Fourteen strokes (about 37 s), the unit switched off and on mid-stroke.
        std::vector<int> strokes(14);
        for (int k = 0; k < 14; ++k)
            strokes[std::size_t(k)] = k;
        restartAt = int(std::lround(c.restartS * c.hz));
        ExampleRecording::Unit restarted = unit;
        restarted.RestartAt = restartAt;
        restarted.RestartMs = c.restartMs;
        restartedLog = folder + QStringLiteral("/restarted.zqr");
        sent = ExampleRecording::RawLogOfStrokes(strokes, restarted);
        TestEnv::WriteFile(restartedLog, sent);
        // The same rowing from a unit whose clock ran on.
        steadyLog = folder + QStringLiteral("/steady.zqr");
        TestEnv::WriteFile(steadyLog, ExampleRecording::RawLogOfStrokes(strokes, unit));
        ASSERT_EQ(sent.size(), TestEnv::ReadFile(steadyLog).size());
    }
    void TearDown() override { main.reset(); }

    // Opens the restarted log, which says where the clock started again.
    fData02view* openRestarted(int16_t mode)
    {
        const std::size_t before = Dialogs::History().size();
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        fData02view* v = open(restartedLog, mode);
        EXPECT_EQ(Dialogs::History().size(), before + 1);
        if (Dialogs::History().size() > before)
            told = Dialogs::History().back().text;
        return v;
    }
    QString exportText(fData02view* v, const QString& name)
    {
        const QString out = folder + u'/' + name;
        Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileSave, out));
        v->CmdArr[1]->click();
        return QString::fromUtf8(TestEnv::ReadFile(out));
    }
    // The stroke parameters Proc Strokes writes, with the file's own name left out.
    QString strokeParameters(fData02view* v)
    {
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        v->CmdArr[10]->click();
        return QString::fromUtf8(TestEnv::ReadFile(mProcess::gStrokeLogName));
    }
    // The stroke events processing finds in a view's samples.
    static std::vector<DataViewEdit::StrokeEvent> eventsOf(fData02view* v)
    {
        fData02view::Bound bound(*v, false);
        return DataViewEdit::StrokeEvents();
    }
    // Of the steady log's events, the one that ends the cycle running at the restart.
    std::size_t spannedBy(const std::vector<DataViewEdit::StrokeEvent>& events, const fData02view* steady) const
    {
        const double at = steady->mData(0, restartAt);
        for (std::size_t i = 1; i < events.size(); ++i)
            if (events[i - 1].T < at && at <= events[i].T)
                return i;
        ADD_FAILURE() << "no cycle runs at the restart";
        return 0;
    }
    // The strip's first entry after the restart: a scan times an entry by its
    // sample's number and one.
    std::size_t firstStripEntryAfter(const std::vector<StrokeRec>& tab) const
    {
        for (std::size_t k = 1; k < tab.size(); ++k)
            if (tab[k].Time > (restartAt + 0.5) / GetParam().hz)
                return k;
        ADD_FAILURE() << "no stroke after the restart";
        return 0;
    }

    QString restartedLog, steadyLog, told;
    QByteArray sent;
    int restartAt = 0;
};

} // namespace

// The time row, the distance row, the boxes, the number rows, the export, the
// stroke parameters and Proc All over the whole log.
TEST_P(ClockRestart, TheWholeLogIsShownMeasuredExportedAndProcessed)
{
    fData02view* r = openRestarted(61);
    fData02view* s = open(steadyLog, 61);
    ASSERT_EQ(r->mData.LastSample(), s->mData.LastSample());
    ASSERT_GT(r->mData.LastSample(), restartAt + 10 * GetParam().hz);

    // The time row rises through the restart, one sample period on from the
    // last time before it, as the steady clock's does.
    const std::vector<double>& t = r->mData.Row(0);
    EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
    for (int32_t j = 0; j <= r->mData.LastSample(); ++j)
        ASSERT_NEAR(r->mData(0, j), s->mData(0, j), 1e-9) << j;
    EXPECT_NEAR(r->mData(0, restartAt) - r->mData(0, restartAt - 1), 1.0 / GetParam().hz, 1e-9);
    // Said once, where.
    EXPECT_EQ(told, QStringLiteral("The unit's clock started again in this log at ") +
                        NumText::Format(s->mData(0, restartAt), QStringLiteral("0.0")) +
                        QStringLiteral(" s (the unit was switched off and on, or logs were joined): the times after "
                                       "that go on from the time before it."));
    EXPECT_EQ(r->mData.Breaks(), std::vector<int>{restartAt});

    // The unit's distance (row 16), counted again from 0, goes on: as the
    // steady unit's, but for the metres it rounds differently.
    const std::vector<double>& d = r->mData.Row(16);
    EXPECT_TRUE(std::is_sorted(d.begin(), d.end()));
    for (int32_t j = 0; j <= r->mData.LastSample(); ++j)
        ASSERT_NEAR(r->mData(16, j), s->mData(16, j), 1.5) << j;
    // So does the cursor's.
    gXScale = 1;
    for (fData02view* v : {r, s}) {
        v->SetUpPoly();
        v->mViewStart = restartAt + 2 * GetParam().hz;
        v->PicB_MouseUp(v->mGeom.LeftMargin + 0.5 * v->mGeom.XStep);
    }
    EXPECT_GT(NumText::Val(s->lbCurDist->text()), 30);
    EXPECT_NEAR(NumText::Val(r->lbCurDist->text()), NumText::Val(s->lbCurDist->text()), 1.5);

    // The stroke running at the restart is no stroke: the steady unit's strokes but that one.
    const auto events = eventsOf(s);
    ASSERT_GE(events.size(), 12u);
    const std::size_t spanned = spannedBy(events, s);
    ASSERT_GT(spanned, 1u);
    const auto restartedEvents = eventsOf(r);
    ASSERT_EQ(restartedEvents.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(restartedEvents[i].Pos, events[i].Pos) << i;
        EXPECT_NEAR(restartedEvents[i].T, events[i].T, 1e-9) << i;
        EXPECT_EQ(restartedEvents[i].SpansBreak, i == spanned) << i;
    }

    // Marks at the start and the end: the whole piece's duration, and its
    // strokes but the one across the restart.
    markAll(r);
    markAll(s);
    const QStringList rb = boxes(r), sb = boxes(s);
    for (int i : {1, 2, 3})
        EXPECT_EQ(rb[i - 1], sb[i - 1]) << i;
    int n = 0;
    double sum = 0, sumSq = 0;
    for (std::size_t i = 1; i < events.size(); ++i) {
        if (i == spanned)
            continue;
        const double period = events[i].T - events[i - 1].T;
        ++n;
        sum += period;
        sumSq += period * period;
    }
    const double mean = sum / n, sd = std::sqrt(sumSq / n - mean * mean);
    EXPECT_EQ(NumText::Val(sb[3]), double(events.size() - 1));
    EXPECT_EQ(rb[3], NumText::Format(n, QStringLiteral("0")));
    EXPECT_EQ(rb[4], NumText::Format(60 / mean, QStringLiteral("0.0")));
    EXPECT_EQ(rb[5], NumText::Format(sd / mean, QStringLiteral("0.0%")));

    // The number rows: the distance over the whole log, a rate for each stroke but that one.
    r->CmdArr[4]->click();
    s->CmdArr[4]->click();
    ASSERT_EQ(r->mDistCurve.size(), s->mDistCurve.size());
    EXPECT_NEAR(r->mDistCurve.back(), s->mDistCurve.back(), 1e-6);
    EXPECT_GT(r->mDistCurve[std::size_t(r->mData.LastSample() - 1)], 100);
    r->CmdArr[5]->click();
    s->CmdArr[5]->click();
    ASSERT_EQ(r->mRateList.size() + 1, s->mRateList.size());
    for (std::size_t i = 0, k = 0; i < s->mRateList.size(); ++i) {
        if (i + 1 == spanned)
            continue;
        EXPECT_EQ(r->mRateList[k].Pos, s->mRateList[i].Pos) << i;
        EXPECT_NEAR(r->mRateList[k].Rate, s->mRateList[i].Rate, 1e-3) << i;
        ++k;
    }

    // The samples as text: as the steady unit's, the distance but for its rounding.
    const QStringList rText = exportText(r, QStringLiteral("r.txt")).split(QStringLiteral("\r\n"));
    const QStringList sText = exportText(s, QStringLiteral("s.txt")).split(QStringLiteral("\r\n"));
    ASSERT_EQ(rText.size(), sText.size());
    ASSERT_GT(rText.size(), restartAt + 2);
    EXPECT_EQ(rText[0], sText[0]);
    constexpr int kDs = 17; // N, T, then channels 1 to 16
    double lastDs = 0;
    for (int i = 1; i < rText.size() - 1; ++i) {
        QStringList a = rText[i].split(u'\t'), b = sText[i].split(u'\t');
        ASSERT_EQ(a.size(), b.size()) << i;
        ASSERT_GT(a.size(), kDs) << i;
        EXPECT_NEAR(NumText::Val(a[kDs]), NumText::Val(b[kDs]), 1.5) << i;
        EXPECT_GE(NumText::Val(a[kDs]), lastDs) << i;
        lastDs = NumText::Val(a[kDs]);
        a.removeAt(kDs);
        b.removeAt(kDs);
        ASSERT_EQ(a, b) << i;
    }

    // The stroke parameters: a line for each stroke but that one.
    const auto lines = [](const QString& text) {
        QStringList out;
        for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            out << line.section(u'\t', 1); // without the stroke's number
        return out;
    };
    const QStringList rLines = lines(strokeParameters(r)), sLines = lines(strokeParameters(s));
    ASSERT_EQ(sLines.size(), qsizetype(events.size())); // the header and a line for each stroke
    ASSERT_EQ(rLines.size() + 1, sLines.size());
    QStringList kept = sLines;
    kept.removeAt(qsizetype(spanned));
    EXPECT_EQ(rLines, kept);

    // Proc All stores the whole piece, good strokes and bad, but that one.
    Dialogs::Queue(Dialogs::Type(QStringLiteral("restarted")));
    r->CmdArr[11]->click();
    Dialogs::Queue(Dialogs::Type(QStringLiteral("steady")));
    s->CmdArr[11]->click();
    const SampleRec& a = gSess.Desc[gSess.Desc.size() - 2];
    const SampleRec& b = gSess.Desc.back();
    EXPECT_EQ(a.Comment, QStringLiteral("restarted"));
    EXPECT_EQ(a.StrokeCount + a.BadStrokes + 1, b.StrokeCount + b.BadStrokes);
    EXPECT_EQ(b.StrokeCount + b.BadStrokes, int(events.size() - 1));
    EXPECT_NEAR(a.TestTime, b.TestTime, 1e-6);
    EXPECT_GT(a.TestTime, 30);

    // Proc Start stores a sample for each stroke from the first sample on, but that one.
    const auto procStart = [](fData02view* v, std::size_t strokes) {
        Dialogs::Queue(Dialogs::Type(QStringLiteral("100")));
        for (std::size_t i = 0; i < strokes; ++i)
            Dialogs::Queue(Dialogs::Type(QString()));
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        v->CmdArr[14]->click();
        EXPECT_EQ(Dialogs::Pending(), 0);
        return Dialogs::History().back().text;
    };
    EXPECT_EQ(procStart(s, events.size()), QString::number(events.size()) + QStringLiteral(" strokes processed."));
    EXPECT_EQ(procStart(r, events.size() - 1),
              QString::number(events.size() - 1) + QStringLiteral(" strokes processed."));

    // The log is as the unit sent it.
    EXPECT_EQ(TestEnv::ReadFile(restartedLog), sent);
}

// The strip and its stroke table file, the "Sample" frame and Get Data over
// strokes either side of the restart.
TEST_P(ClockRestart, TheStrokeStripAndGetDataCountNoStrokeAcrossTheRestart)
{
    fData02view* r = openRestarted(62);
    EXPECT_TRUE(told.startsWith(QStringLiteral("The unit's clock started again in this log at ")));
    const QString table = QString::fromUtf8(TestEnv::ReadFile(folder + u'/' + gSessionName + QStringLiteral(".str")));
    fData02view* s = open(steadyLog, 62);
    ASSERT_EQ(r->mStrokeTab.size(), s->mStrokeTab.size());
    ASSERT_GE(r->mStrokeTab.size(), 14u);
    const std::size_t after = firstStripEntryAfter(r->mStrokeTab);
    ASSERT_GT(after, 3u);
    ASSERT_LT(after + 4, r->mStrokeTab.size());
    double lastDistance = 0;
    for (std::size_t k = 0; k < r->mStrokeTab.size(); ++k) {
        SCOPED_TRACE(k);
        const StrokeRec &a = r->mStrokeTab[k], &b = s->mStrokeTab[k];
        EXPECT_EQ(a.Pos, b.Pos);
        EXPECT_NEAR(a.Time, b.Time, 1e-9);
        // The unit's distance, counted again from 0, goes on from before.
        EXPECT_NEAR(a.Distance, b.Distance, 1.5);
        EXPECT_GE(a.Distance, lastDistance);
        lastDistance = a.Distance;
        // The first stroke start after the restart ends no stroke: no rate,
        // and its speed is that of the samples since.
        if (k == after) {
            EXPECT_EQ(a.Rate, 0);
            EXPECT_GT(b.Rate, 15);
            EXPECT_GT(a.Speed, 2);
            EXPECT_LT(a.Speed, 5);
        } else {
            EXPECT_NEAR(a.Rate, b.Rate, 1e-6);
            EXPECT_NEAR(a.Speed, b.Speed, 1e-9);
        }
    }
    EXPECT_GT(lastDistance, 100);
    // The stroke table file says the same: no rate there, and the metres rise.
    const QStringList rows = table.split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), qsizetype(r->mStrokeTab.size()) + 3); // title, header, rows 0 to the last but one, "End", ""
    double metres = 0;
    for (std::size_t k = 0; k + 1 < r->mStrokeTab.size(); ++k) {
        const QStringList f = rows[qsizetype(k) + 2].split(u'\t');
        ASSERT_EQ(f.size(), 6) << k;
        EXPECT_EQ(f[2] == QStringLiteral("00.00"), k == 0 || k == 1 || k == after) << k;
        EXPECT_GE(NumText::Val(f[4]), metres) << k;
        metres = NumText::Val(f[4]);
    }

    // The "Sample" frame over strokes from before the restart to after it:
    // the strokes but the one across it, their time and distance.
    for (fData02view* v : {r, s}) {
        v->DataNav_MouseUp(2.5 * v->mStrokeXStep);
        v->CmdArr[8]->click();
        v->DataNav_MouseUp((double(after) + 2.5) * v->mStrokeXStep);
        v->CmdArr[9]->click();
        ASSERT_EQ(v->mSelStroke1, 2);
        ASSERT_EQ(v->mSelStroke2, int32_t(after) + 3);
    }
    EXPECT_EQ(s->lbStrokes->text(), QStringLiteral("Strokes=") + NumText::Format(int(after) + 1, QStringLiteral("0")));
    EXPECT_EQ(r->lbStrokes->text(), QStringLiteral("Strokes=") + NumText::Format(int(after), QStringLiteral("0")));
    EXPECT_EQ(r->lbDurationT->text(), s->lbDurationT->text());
    const auto number = [](const QLabel* l) { return NumText::Val(l->text().section(u'=', 1)); };
    EXPECT_GT(number(s->lbDist), 50);
    EXPECT_NEAR(number(r->lbDist), number(s->lbDist), 2);
    double periods = 0;
    for (std::size_t k = 3; k <= after + 3; ++k)
        if (k != after)
            periods += 60 / s->mStrokeTab[k].Rate;
    EXPECT_EQ(r->lbRate->text(), QStringLiteral("Rate=") + NumText::Format(60 * double(after) / periods, QStringLiteral("0.0")));

    // Their samples, loaded: no second word of the restart, and the boxes
    // count the strokes but the one across it.
    const std::size_t said = Dialogs::History().size();
    for (fData02view* v : {r, s})
        v->cmdGetRawData->click();
    EXPECT_EQ(Dialogs::History().size(), said);
    ASSERT_EQ(r->mData.LastSample(), s->mData.LastSample());
    for (int32_t j = 0; j <= r->mData.LastSample(); ++j)
        ASSERT_NEAR(r->mData(0, j), s->mData(0, j), 1e-9) << j;
    ASSERT_EQ(r->mData.Breaks().size(), 1u);
    const QStringList rb = boxes(r), sb = boxes(s);
    EXPECT_EQ(rb[2], sb[2]);
    EXPECT_EQ(NumText::Val(rb[3]) + 1, NumText::Val(sb[3]));
    EXPECT_EQ(TestEnv::ReadFile(restartedLog), sent);
}

INSTANTIATE_TEST_SUITE_P(Units, ClockRestart,
                         ::testing::Values(Case{"OffAndOn25Hz", 25, 20.9, 300}, Case{"OffAndOn100Hz", 100, 10.9, 300},
                                           Case{"Joined25Hz", 25, 12.5, 600000},
                                           Case{"Joined100Hz", 100, 12.5, 600000}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });
