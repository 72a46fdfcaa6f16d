// The data view's processing commands on the example recording: what range
// they process, what they ask, which descriptor fields they write, how often
// the session file is rewritten, the pieces of an automatic split, the first
// strokes one by one, and the report of a selection.
#include "acquisition/PacketFramer.h"
#include "acquisition/mComLink.h"
#include "analysis/fData02view.h"
#include "analysis/fData03report.h"
#include "analysis/mProcess.h"
#include "app/mMain.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "core/mTextIO.h"
#include "live/mLiveStroke.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "support/ExampleRecording.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using Dialogs::Kind;

namespace {

const QByteArray kMarker = "not rewritten";

std::vector<Dialogs::Shown> shown(Kind k)
{
    std::vector<Dialogs::Shown> out;
    for (const Dialogs::Shown& s : Dialogs::History())
        if (s.kind == k)
            out.push_back(s);
    return out;
}

class ProcessingFrontEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = TestEnv::ScratchFolder() + QStringLiteral("/Single_Scull");
        ASSERT_TRUE(ExampleRecording::Write(folder));
        log = folder + QStringLiteral("/Single_Scull_000.zqr");
        session = folder + QStringLiteral("/Single_Scull.txt");
        mGlobData::SetCurrentFile(session);
        mMain::LoadCurrentFile();
        view = std::make_unique<fData02view>();
        view->InitData(log, 61);
        last = view->mData.LastSample();
        ASSERT_GT(last, 2000);
    }
    void TearDown() override
    {
        QList<fData03report*> reports;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<fData03report*>(w))
                reports << r;
        qDeleteAll(reports);
    }

    // Marks the session file, so that a rewrite shows.
    void markSessionFile() { TestEnv::WriteFile(session, kMarker); }
    bool rewritten() const { return TestEnv::ReadFile(session) != kMarker; }
    // The session file as it stands on disk.
    SessionRec onDisk() const
    {
        SessionRec back;
        EXPECT_TRUE(mTextIO::ReadSessionFile(session, back, QStringLiteral("Any")));
        return back;
    }
    fData03report* openReport() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<fData03report*>(w))
                return r;
        return nullptr;
    }

    QString folder, log, session;
    std::unique_ptr<fData02view> view;
    int32_t last = 0;
};

} // namespace

TEST_F(ProcessingFrontEnd, ProcSelWithoutSelectionProcessesTheWholeSampleAndRewritesTheFileOnce)
{
    view->mSelStartT = 90;
    view->mSelFinishT = 150;
    view->txtInps[0]->setText(QStringLiteral("500 m"));
    view->txtInps[1]->setText(QStringLiteral("95.5s"));
    markSessionFile();
    Dialogs::Queue(Dialogs::Type(QStringLiteral("steady")));
    view->CmdArr[12]->click();

    EXPECT_EQ(view->mSelStart, 0);
    EXPECT_EQ(view->mSelStop, last);
    const auto boxes = shown(Kind::Input);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Input a Comment for the sample:");
    EXPECT_EQ(boxes[0].value, "Sample 01");
    EXPECT_TRUE(shown(Kind::Message).empty());

    ASSERT_EQ(UBound(gSess.Desc), 1);
    const SampleRec& d = gSess.Desc[1];
    EXPECT_EQ(d.SampleID, "S01");
    EXPECT_EQ(d.Comment, "steady");
    EXPECT_EQ(d.Start, 1.5);
    EXPECT_EQ(d.Finish, 2.5);
    EXPECT_EQ(d.TimeReal, 95.5);
    EXPECT_EQ(d.DistReal, 500);
    // The example rows forty strokes at three rates: every whole cycle is
    // counted, as kept or as rejected by the period filter.
    EXPECT_GE(d.StrokeCount + d.BadStrokes, 37);
    EXPECT_LE(d.StrokeCount + d.BadStrokes, 39);
    EXPECT_GT(d.StrokeCount, 15);
    EXPECT_EQ(d.ParCount, 16);

    ASSERT_TRUE(rewritten());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Single_Scull.bak")));
    const SessionRec back = onDisk();
    ASSERT_EQ(UBound(back.Desc), 1);
    EXPECT_EQ(back.Desc[1].SampleID, "S01");
    EXPECT_EQ(back.Desc[1].Start, 1.5);
    EXPECT_EQ(back.Desc[1].Finish, 2.5);
    EXPECT_EQ(back.Desc[1].TimeReal, 95.5);
    EXPECT_EQ(back.Desc[1].DistReal, 500);
    EXPECT_EQ(back.Desc[1].Comment, "steady");
    ASSERT_EQ(UBound(back.DataCols), 16);
    for (int c = 1; c <= 16; ++c) {
        EXPECT_EQ(back.DataCols[std::size_t(c)].SampleID, "S01");
        EXPECT_EQ(back.DataCols[std::size_t(c)].ParamID, gSess.Calibr[std::size_t(c)].ParamID);
        EXPECT_EQ(back.DataCols[std::size_t(c)].Values.size(), 51u);
    }
    // The curves are the selection's typical stroke: the key angle A1 goes round the stroke.
    const std::vector<double>& a1 = back.DataCols[1].Values;
    EXPECT_LT(*std::min_element(a1.begin(), a1.end()), -50);
    EXPECT_GT(*std::max_element(a1.begin(), a1.end()), 25);
}

TEST_F(ProcessingFrontEnd, RealDistanceOfAWaterSessionWithNumberRowsIsTheSelections)
{
    // The distance of the samples processed (here all of them) on the speed
    // channel, not the distance last shown for a selection.
    double samples = 0;
    for (int32_t j = 1; j < last; ++j)
        samples += (view->mData(15, j) + view->mData(15, j + 1)) / 2 * (view->mData(0, j + 1) - view->mData(0, j));
    ASSERT_GT(samples, 300);
    struct Case {
        int16_t ergo;
        int extraRows;
        const char* box;
        double want;
    };
    const Case cases[] = {{0, 1, "480", samples}, {1, 1, "480", 480}, {0, 0, "480", 480}, {0, 0, "about 480", 0}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        gErgoMode = c.ergo;
        view->mExtraRows = c.extraRows;
        view->mSelDist = 321.5;
        view->txtInps[0]->setText(QString::fromLatin1(c.box));
        view->mSelStart = 0;
        view->mSelStop.reset();
        Dialogs::Queue(Dialogs::Type(QString()));
        {
            // As "&Proc Sel" runs it: with the view's samples bound.
            fData02view::Bound bound(*view);
            view->fProcSel();
        }
        ASSERT_EQ(UBound(gSess.Desc), ++n);
        EXPECT_NEAR(gSess.Desc.back().DistReal, c.want, 1e-9);
    }
}

TEST_F(ProcessingFrontEnd, NoCycleStoresNothingButTheFileIsStillRewritten)
{
    view->mSelStart = 100;
    view->mSelStop = 110;
    markSessionFile();
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    view->CmdArr[12]->click();
    const auto msgs = shown(Kind::Message);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].text, "Could not find any cycle!");
    EXPECT_EQ(msgs[0].title, "Warning!");
    EXPECT_TRUE(shown(Kind::Input).empty());
    EXPECT_EQ(UBound(gSess.Desc), 0);
    EXPECT_TRUE(rewritten());
    EXPECT_EQ(UBound(onDisk().Desc), 0);
}

TEST_F(ProcessingFrontEnd, ProcessingRunsChooseThePassThatIsStored)
{
    // Two runs: the second, SD-filtered, pass is stored.
    gProcRuns = 2;
    Dialogs::Queue(Dialogs::Type(QString()));
    view->CmdArr[12]->click();
    ASSERT_EQ(UBound(gSess.Desc), 1);
    EXPECT_EQ(gSess.DataCols[3].Values[20], mProcess::gCycSum2(20, 3));
    EXPECT_NE(mProcess::gCycSum2(20, 3), mProcess::gCycSum1(20, 3));
    // Any other number of runs stores nothing; the file is rewritten all the same.
    gProcRuns = 3;
    markSessionFile();
    view->CmdArr[12]->click();
    EXPECT_EQ(UBound(gSess.Desc), 1);
    EXPECT_TRUE(rewritten());
    EXPECT_EQ(UBound(onDisk().Desc), 1);
}

TEST_F(ProcessingFrontEnd, ProcAllTakesTheWholeSampleWhateverIsSelected)
{
    view->mSelStart = 100;
    view->mSelStop = 200;
    Dialogs::Queue(Dialogs::Type(QString()));
    view->CmdArr[11]->click();
    EXPECT_EQ(view->CmdArr[11]->text(), "Proc All");
    EXPECT_EQ(view->mSelStart, 0);
    EXPECT_EQ(view->mSelStop, last);
    ASSERT_EQ(UBound(gSess.Desc), 1);
    EXPECT_GE(gSess.Desc[1].StrokeCount + gSess.Desc[1].BadStrokes, 37);
}

// Proc All while a rower's panel takes the unit's rowing: the panel goes on
// counting while the comment box waits, and leaves its own count and rate for
// the replay's status; the stored sample holds what processing found.
TEST_F(ProcessingFrontEnd, ProcAllStoresItsOwnStrokesWhateverALivePanelCountsMeanwhile)
{
    Dialogs::Queue(Dialogs::Type(QString()));
    view->CmdArr[11]->click();
    ASSERT_EQ(UBound(gSess.Desc), 1);
    const SampleRec alone = gSess.Desc[1];

    mLiveStroke::RowerStroke panel;
    panel.Open();
    Dialogs::SetUnexpectedHandler([&](const Dialogs::Shown& s, const QString&) {
        if (s.kind != Kind::Input)
            return;
        PacketFramer framer;
        framer.Feed(ExampleRecording::RawLog(4));
        Packet p;
        while (framer.Next(p))
            if (mComFast::TakePacket(p))
                panel.CheckCycle();
    });
    view->CmdArr[11]->click();
    ASSERT_EQ(UBound(gSess.Desc), 2);
    ASSERT_EQ(panel.mTally.Count, 2);
    const SampleRec& stored = gSess.Desc[2];
    EXPECT_EQ(stored.StrokeCount, alone.StrokeCount);
    EXPECT_EQ(stored.BadStrokes, alone.BadStrokes);
    EXPECT_EQ(stored.Rate, alone.Rate);
    EXPECT_EQ(stored.RateDev, alone.RateDev);
    EXPECT_EQ(stored.TestTime, alone.TestTime);
    EXPECT_EQ(mComFast::gSourceStrokes.Count, 2);
    EXPECT_EQ(onDisk().Desc[2].StrokeCount, alone.StrokeCount);
}

TEST(ProcessingSplits, TimePiecesAreCutAtTheFirstSampleBeyondEachRunningLimit)
{
    TestEnv::ResetGlobals();
    fData02view v;
    SampleMatrix& fresh = gData.Fresh(1, 9999); // 400 s at 25 samples a second
    for (int k = 0; k <= 9999; ++k)
        fresh(0, k) = k * 0.04;
    struct Case {
        int16_t kind;
        std::vector<float> pieces;
        std::vector<int32_t> splits;
    };
    const Case cases[] = {
        {1, {60, 60, 120}, {0, 1501, 3001, 6001}},
        {1, {1000, 60}, {0, 9999}},        // longer than the sample: one piece to the end, no more
        {1, {100, 100, 100, 200}, {0, 2501, 5001, 7501, 9999}}, // the last piece ends with the samples
        {2, {60, 60}, {0}},                // distance and strokes cut nothing
        {3, {60, 60}, {0}},
        {1, {}, {0}},                      // no pieces
    };
    for (const Case& c : cases) {
        gSplitPar = c.kind;
        gSplitsCnt = int16_t(c.pieces.size());
        gSplitsArr.assign(1, 0.0f);
        gSplitsArr.insert(gSplitsArr.end(), c.pieces.begin(), c.pieces.end());
        std::vector<int32_t> splits{7, 7};
        EXPECT_TRUE(v.FillSplits(splits));
        EXPECT_EQ(splits, c.splits) << "kind " << c.kind << ", " << c.pieces.size() << " pieces";
    }
}

TEST_F(ProcessingFrontEnd, ProcSplitsStoresEachPieceAndRewritesAfterEach)
{
    // The example lasts about 93 s: pieces of 30, 30 and 30 s, read from the settings store.
    Settings::SaveInt(QStringLiteral("AutoSplit"), QStringLiteral("gSplitPar"), 1);
    Settings::SaveInt(QStringLiteral("AutoSplit"), QStringLiteral("gSplitsCnt"), 3);
    for (const char* key : {"gSplitsArr01", "gSplitsArr02", "gSplitsArr03"})
        Settings::SaveSingle(QStringLiteral("AutoSplit"), QString::fromLatin1(key), 30);
    for (int i = 0; i < 3; ++i)
        Dialogs::Queue(Dialogs::Type(QStringLiteral("piece %1").arg(i + 1)));
    view->CmdArr[13]->click();
    EXPECT_EQ(gSplitsCnt, 3);
    ASSERT_EQ(UBound(gSess.Desc), 3);
    EXPECT_EQ(gSess.Desc[3].SampleID, "S03");
    EXPECT_EQ(gSess.Desc[3].Comment, "piece 3");
    // The view keeps the last piece: from the sample past 60 s to the one past 90 s.
    EXPECT_GT(view->mData(0, view->mSelStart), 60);
    EXPECT_LE(view->mData(0, view->mSelStart - 1), 60);
    ASSERT_TRUE(view->mSelStop);
    EXPECT_GT(view->mData(0, *view->mSelStop), 90);
    for (int n = 1; n <= 3; ++n)
        EXPECT_NEAR(gSess.Desc[std::size_t(n)].TestTime, 28, 4) << n;
    EXPECT_EQ(UBound(onDisk().Desc), 3);

    // No split set up, splitting off, or a split by distance or strokes (which
    // has no rule to cut by) cuts nothing: it says why; nothing is stored or
    // rewritten. (It said nothing.)
    const QString where = QStringLiteral("\n\nSplits are set up on the \"Splits\" page of SetUp > Settings.");
    struct Case {
        int kind, pieces;
        QString said;
    } cases[] = {
        {1, 0, QStringLiteral("No split is set up: nothing was processed.") + where},
        {0, 3, QStringLiteral("Splitting is set to \"No Splitting\": nothing was processed.") + where},
        {2, 3, QStringLiteral("Splits by distance or by strokes are not cut, only splits by time: nothing was processed.")
                   + where},
        {3, 3, QStringLiteral("Splits by distance or by strokes are not cut, only splits by time: nothing was processed.")
                   + where},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Settings::SaveInt(QStringLiteral("AutoSplit"), QStringLiteral("gSplitPar"), c.kind);
        Settings::SaveInt(QStringLiteral("AutoSplit"), QStringLiteral("gSplitsCnt"), c.pieces);
        Dialogs::SetScripted(true);
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        markSessionFile();
        view->CmdArr[13]->click();
        EXPECT_EQ(Dialogs::Pending(), 0);
        ASSERT_EQ(Dialogs::History().size(), 1u);
        EXPECT_EQ(Dialogs::History()[0].text, c.said);
        EXPECT_EQ(Dialogs::History()[0].title, QStringLiteral("Warning!"));
        EXPECT_EQ(UBound(gSess.Desc), 3);
        EXPECT_FALSE(rewritten());
    }
}

TEST_F(ProcessingFrontEnd, ProcStartAsksForTheNumberOfStrokes)
{
    // The default answer: eight strokes, each its own sample.
    Dialogs::Queue(Dialogs::Type(QStringLiteral("8")));
    for (int i = 0; i < 8; ++i)
        Dialogs::Queue(Dialogs::Type(QString()));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    view->mSelStart = 250;
    view->CmdArr[14]->click();
    const auto boxes = shown(Kind::Input);
    ASSERT_EQ(boxes.size(), 9u);
    EXPECT_EQ(boxes[0].text, "Number of strokes to process:");
    EXPECT_EQ(boxes[0].title, "Input Data");
    EXPECT_EQ(boxes[0].value, "8");
    EXPECT_EQ(boxes[1].value, "Stroke 01");
    const auto msgs = shown(Kind::Message);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].text, "8 strokes processed.");
    EXPECT_EQ(msgs[0].title, "Information");
    ASSERT_EQ(UBound(gSess.Desc), 8);
    EXPECT_DOUBLE_EQ(gSess.Desc[1].Start, view->mData(0, 250) / 60);
    EXPECT_DOUBLE_EQ(gSess.Desc[2].Start, gSess.Desc[1].Finish);
    EXPECT_EQ(UBound(onDisk().Desc), 8);

    struct Case {
        const char* answer;
        bool cancel;
        int strokes;
        const char* report; // what is said
        bool processed;     // false: the command ends without processing
    };
    // An answer out of range said nothing.
    const char* const outOfRange = "The number of strokes must be a whole number up to 32767: nothing was processed.";
    const Case cases[] = {{"", true, 0, "0 strokes processed.", true},
                          {"2.5 strokes", false, 2, "2 strokes processed.", true},
                          {"-3", false, 0, "0 strokes processed.", true},
                          {"40000", false, 0, outOfRange, false},
                          {"-32769", false, 0, outOfRange, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Dialogs::SetScripted(true);
        Dialogs::Queue(c.cancel ? Dialogs::CancelInput() : Dialogs::Type(QString::fromLatin1(c.answer)));
        for (int i = 0; i < c.strokes; ++i)
            Dialogs::Queue(Dialogs::Type(QString()));
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        markSessionFile();
        view->CmdArr[14]->click();
        EXPECT_EQ(Dialogs::Pending(), 0);
        const auto m = shown(Kind::Message);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].text, QString::fromLatin1(c.report));
        EXPECT_EQ(rewritten(), c.processed);
    }
    EXPECT_EQ(UBound(gSess.Desc), 10);
}

TEST_F(ProcessingFrontEnd, PlotProcOpensAReportOfTheSelectionAndStoresNothing)
{
    markSessionFile();
    view->cmdPlotProc->click();
    EXPECT_EQ(view->cmdPlotProc->text(), "Plot Proc");
    EXPECT_TRUE(Dialogs::History().empty());
    EXPECT_EQ(UBound(gSess.Desc), 0);
    EXPECT_FALSE(rewritten());
    QPointer<fData03report> r = openReport();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->windowTitle(), QStringLiteral("Processing and Plotting ") + log);
    EXPECT_EQ(r->mPlayMode, 24);
    // Primary graphs over the whole sample, typical graphs of its strokes.
    ASSERT_EQ(r->mPrimGraphs.size(), gSess.View3.size());
    EXPECT_EQ(r->mPrimGraphs[0]->first, 0);
    EXPECT_EQ(r->mPrimGraphs[0]->last, last);
    EXPECT_EQ(r->mTypGraphs[1]->ys[10], (mProcess::gCycSum1(10, 15) + mProcess::gCycSum1(11, 15)) / 2);
    delete r;

    // A selection without a cycle: the warning, and a report of its samples alone.
    view->mSelStart = 100;
    view->mSelStop = 110;
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    view->cmdPlotProc->click();
    ASSERT_EQ(shown(Kind::Message).size(), 1u);
    r = openReport();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mPlayMode, 8);
    EXPECT_TRUE(r->mTypGraphs.empty());
    EXPECT_EQ(r->mPrimGraphs[0]->xs.size(), 10u);
}

TEST_F(ProcessingFrontEnd, WithoutASessionNothingIsProcessed)
{
    mGlobData::SetCurrentFile(QString());
    for (int i : {11, 12, 13, 14}) {
        SCOPED_TRACE(i);
        Dialogs::SetScripted(true);
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        view->CmdArr[std::size_t(i)]->click();
        ASSERT_EQ(Dialogs::History().size(), 1u);
        EXPECT_TRUE(Dialogs::History()[0].text.startsWith(QStringLiteral("No session is open.")));
        EXPECT_TRUE(Dialogs::History()[0].text.endsWith(QStringLiteral("Nothing was processed.")));
    }
    EXPECT_EQ(UBound(gSess.Desc), 0);
    EXPECT_FALSE(view->mSelStop);
}

// Before Get Data a scan's view holds no samples: the commands that read them
// (Proc Strokes, Proc All, Proc Sel, Proc Splits, Proc Start, Plot Proc, Dist,
// Rate, Filter) do nothing and say why. (They said nothing.)
TEST_F(ProcessingFrontEnd, WithoutSamplesTheCommandsDoNothingAndSaySo)
{
    fData02view scan;
    scan.InitData(log, 62);
    ASSERT_LT(scan.mData.LastSample(), 0);
    ASSERT_GT(scan.mStrokeTab.size(), 1u);
    Dialogs::SetScripted(true);
    markSessionFile();
    const QList<QPushButton*> commands = {scan.CmdArr[10], scan.CmdArr[11], scan.CmdArr[12], scan.CmdArr[13],
                                          scan.CmdArr[14], scan.cmdPlotProc, scan.CmdArr[4],  scan.CmdArr[5],
                                          scan.CmdArr[6]};
    for (QPushButton* b : commands) {
        SCOPED_TRACE(b->text().toStdString());
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        b->click();
        EXPECT_EQ(Dialogs::Pending(), 0);
        ASSERT_FALSE(Dialogs::History().empty());
        EXPECT_EQ(Dialogs::History().back().text,
                  QStringLiteral("The data view holds no samples: nothing was done.\n\nMark strokes on the stroke strip "
                                 "with \"1 Start\" and \"2 Stop\", then load their samples with \"Get Data\"."));
        EXPECT_EQ(Dialogs::History().back().title, QStringLiteral("Warning!"));
    }
    EXPECT_EQ(Dialogs::History().size(), std::size_t(commands.size()));
    // The processing itself does nothing either.
    scan.fProcSel();
    scan.fProcStart();
    EXPECT_EQ(Dialogs::History().size(), std::size_t(commands.size()));
    EXPECT_FALSE(rewritten());
    EXPECT_EQ(openReport(), nullptr);
}
