// A recording across a restart of the unit's clock (a unit switched off and
// on 12 s into the piece, at 25 and at 100 samples a second; a clock that
// starts again from about 0, or from a time as a second log joined on would):
// the data view reads, shows, measures, exports and processes the whole log,
// with the figures of the same rowing from a clock that ran on, and says once
// where the clock started again; the log stays as the unit sent it.
#include "analysis/fData02view.h"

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
#include <memory>

namespace {

struct Case {
    const char* name;
    int hz;
    int64_t restartMs; // the unit's clock as it starts again
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ClockRestart : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        const Case& c = GetParam();
        unit.Hz = c.hz;
        folder = TestEnv::ScratchFolder() + QStringLiteral("/Restart");
        ASSERT_TRUE(c.hz == 25 ? ExampleRecording::Write(folder) : ExampleRecording::WriteHundredHz(folder));
        mGlobData::SetCurrentFile(folder + u'/' + ExampleRecording::SessionName(unit) + QStringLiteral(".txt"));
        mMain::LoadCurrentFile();
        for (int i = 0; i <= 8; ++i)
            gRGBArr[std::size_t(i)] = SettingsKeys::DefaultColor(i);
        // Fourteen strokes (about 37 s), the unit switched off and on 12 s in.
        std::vector<int> strokes(14);
        for (int k = 0; k < 14; ++k)
            strokes[std::size_t(k)] = k;
        restartAt = 12 * c.hz;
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
        main = std::make_unique<frmMain>();
        main->resize(1200, 800);
        main->show();
    }
    void TearDown() override { main.reset(); }

    fData02view* open(const QString& path, int16_t mode)
    {
        main->OpenDataView(path, mode, QString());
        QApplication::processEvents();
        return qobject_cast<fData02view*>(main->mdiArea->activeSubWindow()->widget());
    }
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
    // Start mark on the first sample, stop mark on the last, clicked on the plot.
    static void markAll(fData02view* v)
    {
        gXScale = 1;
        v->SetUpPoly();
        const auto click = [v](int32_t s) {
            v->mViewStart = std::max(s - 10, 0);
            v->PicB_MouseUp(v->mGeom.LeftMargin + (s - v->mViewStart + 0.5) * v->mGeom.XStep);
        };
        click(0);
        v->CmdArr[8]->click();
        click(v->mData.LastSample());
        v->CmdArr[9]->click();
    }
    static QStringList boxes(const fData02view* v)
    {
        QStringList out;
        for (int i = 1; i <= 12; ++i)
            out << v->txtSel[std::size_t(i)]->text();
        return out;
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

    ExampleRecording::Unit unit;
    QString folder, restartedLog, steadyLog, told;
    QByteArray sent;
    int restartAt = 0;
    std::unique_ptr<frmMain> main;
};

} // namespace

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

    // Marks at the start and the end: the whole piece's duration, strokes and rate.
    markAll(r);
    markAll(s);
    EXPECT_EQ(boxes(r), boxes(s));
    EXPECT_GE(NumText::Val(r->txtSel[4]->text()), 12);

    // The number rows (distance, rate) over the whole log.
    r->CmdArr[4]->click();
    s->CmdArr[4]->click();
    ASSERT_EQ(r->mDistCurve.size(), s->mDistCurve.size());
    EXPECT_NEAR(r->mDistCurve.back(), s->mDistCurve.back(), 1e-6);
    EXPECT_GT(r->mDistCurve[std::size_t(r->mData.LastSample() - 1)], 100);
    r->CmdArr[5]->click();
    s->CmdArr[5]->click();
    ASSERT_EQ(r->mRateList.size(), s->mRateList.size());
    for (std::size_t i = 0; i < r->mRateList.size(); ++i)
        EXPECT_NEAR(r->mRateList[i].Rate, s->mRateList[i].Rate, 1e-3) << i;

    // Exports: the samples as text and the stroke parameters.
    EXPECT_EQ(exportText(r, QStringLiteral("r.txt")), exportText(s, QStringLiteral("s.txt")));
    const QString rStrokes = strokeParameters(r);
    EXPECT_EQ(rStrokes, strokeParameters(s));
    EXPECT_GE(rStrokes.count(QStringLiteral("\r\n")), 12);

    // Proc All stores the whole piece.
    Dialogs::Queue(Dialogs::Type(QStringLiteral("restarted")));
    r->CmdArr[11]->click();
    Dialogs::Queue(Dialogs::Type(QStringLiteral("steady")));
    s->CmdArr[11]->click();
    const SampleRec& a = gSess.Desc[gSess.Desc.size() - 2];
    const SampleRec& b = gSess.Desc.back();
    EXPECT_EQ(a.Comment, QStringLiteral("restarted"));
    EXPECT_EQ(a.StrokeCount, b.StrokeCount);
    EXPECT_EQ(a.BadStrokes, b.BadStrokes);
    // Every stroke of the piece, those the period filter kept and those it did not.
    EXPECT_GE(a.StrokeCount + a.BadStrokes, 12);
    EXPECT_NEAR(a.TestTime, b.TestTime, 1e-6);
    EXPECT_GT(a.TestTime, 30);
    EXPECT_NEAR(a.Rate, b.Rate, 1e-6);

    // The log is as the unit sent it.
    EXPECT_EQ(TestEnv::ReadFile(restartedLog), sent);
}

TEST_P(ClockRestart, TheStrokeStripAndGetDataTakeTheStrokesAcrossTheRestart)
{
    fData02view* r = openRestarted(62);
    EXPECT_TRUE(told.startsWith(QStringLiteral("The unit's clock started again in this log at ")));
    fData02view* s = open(steadyLog, 62);
    ASSERT_EQ(r->mStrokeTab.size(), s->mStrokeTab.size());
    ASSERT_GE(r->mStrokeTab.size(), 14u);
    for (std::size_t k = 0; k < r->mStrokeTab.size(); ++k) {
        const StrokeRec &a = r->mStrokeTab[k], &b = s->mStrokeTab[k];
        EXPECT_EQ(a.Pos, b.Pos) << k;
        EXPECT_NEAR(a.Time, b.Time, 1e-9) << k;
        EXPECT_NEAR(a.Rate, b.Rate, 1e-6) << k;
        EXPECT_GE(a.Rate, 0) << k;
    }

    // Strokes on either side of the restart, loaded: no second word of it.
    const std::size_t said = Dialogs::History().size();
    for (fData02view* v : {r, s}) {
        v->DataNav_MouseUp(2.5 * v->mStrokeXStep);
        v->CmdArr[8]->click();
        v->DataNav_MouseUp(9.5 * v->mStrokeXStep);
        v->CmdArr[9]->click();
        v->cmdGetRawData->click();
    }
    EXPECT_EQ(Dialogs::History().size(), said);
    ASSERT_EQ(r->mData.LastSample(), s->mData.LastSample());
    for (int32_t j = 0; j <= r->mData.LastSample(); ++j)
        ASSERT_NEAR(r->mData(0, j), s->mData(0, j), 1e-9) << j;
    EXPECT_EQ(boxes(r), boxes(s));
    EXPECT_EQ(r->lbRate->text(), s->lbRate->text());
    EXPECT_EQ(TestEnv::ReadFile(restartedLog), sent);
}

INSTANTIATE_TEST_SUITE_P(Units, ClockRestart,
                         ::testing::Values(Case{"OffAndOn25Hz", 25, 300}, Case{"OffAndOn100Hz", 100, 300},
                                           Case{"Joined25Hz", 25, 600000}, Case{"Joined100Hz", 100, 600000}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });
