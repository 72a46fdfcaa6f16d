// Play > Normalised: the sample chooser, then a data player over the client
// area playing the chosen sample's typical stroke. Fed from the example
// recording processed as a user does it (Read, Proc All), and from small
// sessions for a cancelled choice, a sample without a rate and a session
// without play view rows. With KESTANE_SCREENSHOTS set, a picture of the
// player is saved there.
#include "analysis/fData02view.h"
#include "app/frmMain.h"
#include "app/mMain.h"
#include "core/PlayClock.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "platform/Dialogs.h"
#include "platform/PictureBox.h"
#include "platform/VbColor.h"
#include "playback/cData04play.h"
#include "playback/fData04play.h"
#include "support/ExampleRecording.h"
#include "support/ChooserAnswer.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class PlayNormalised : public ::testing::Test {
protected:
    void SetUp() override { main = std::make_unique<frmMain>(); }
    void TearDown() override { main.reset(); }

    void show()
    {
        main->resize(1200, 800);
        main->show();
    }

    // Runs the command; the chooser, once it shows, takes row `row` (from 0) or is cancelled (-1).
    void play(int row)
    {
        bool seen = false;
        ChooserAnswer::Queue(row, &seen);
        main->mnuPlayTypical->trigger();
        EXPECT_TRUE(seen) << "the sample chooser was not shown";
        QApplication::processEvents();
    }

    QList<fData04play*> players() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<fData04play*> out;
        for (QMdiSubWindow* s : main->mdiArea->subWindowList())
            if (auto* p = qobject_cast<fData04play*>(s->widget()))
                out << p;
        return out;
    }

    // A session of two samples whose force curve is a triangle; the second has no rate.
    static void smallSession()
    {
        ChannelRec c;
        c.Chan = 1;
        c.ParamID = QStringLiteral("H1");
        gSess.Calibr = {ChannelRec{}, c};
        gSess.Main.ChanCount = 1;
        gSess.Desc.assign(1, SampleRec{});
        gSess.DataCols.assign(1, ColumnRec{});
        for (const char* id : {"S01", "S02"}) {
            SampleRec d;
            d.SampleID = QString::fromLatin1(id);
            d.DataCount = 50;
            d.Rate = gSess.Desc.size() == 1 ? 24 : 0;
            gSess.Desc.push_back(d);
            ColumnRec col;
            col.SampleID = d.SampleID;
            col.ParamID = QStringLiteral("H1");
            for (int i = 0; i <= 50; ++i)
                col.Values.push_back(i <= 25 ? 20.0 * i : 20.0 * (50 - i));
            gSess.DataCols.push_back(col);
        }
        ViewRec v;
        v.ID = QStringLiteral("Force");
        v.Color = 1;
        v.MaxXPar = 100;
        v.MaxYPar = 600;
        v.X2 = 100;
        v.Y2 = 100;
        v.Arguments = QStringLiteral("H1,H1");
        gSess.View4 = {v};
    }

    std::unique_ptr<frmMain> main;
};

TEST_F(PlayNormalised, CommandIsEnabled)
{
    EXPECT_FALSE(frmMain::UnbuiltCommands().contains(QStringLiteral("mnuPlayTypical")));
    EXPECT_TRUE(main->mnuPlayTypical->isEnabled());
    EXPECT_EQ(main->mnuPlayTypical->text(), "Normalised");
}

TEST_F(PlayNormalised, ChooserDecidesWhatPlays)
{
    smallSession();
    show();
    // Cancelled: nothing opens.
    play(-1);
    EXPECT_EQ(gSelSample, -1);
    EXPECT_TRUE(players().isEmpty());

    // The first sample, at 24 strokes a minute: 2.5 s a stroke.
    play(0);
    ASSERT_EQ(players().size(), 1);
    fData04play* p = players()[0];
    EXPECT_EQ(gSelSample, 1);
    EXPECT_EQ(p->windowTitle(), "Playing Typical Data");
    EXPECT_EQ(p->mSampleID, "S01");
    EXPECT_DOUBLE_EQ(p->mVidStrokeTime, 2.5);
    EXPECT_EQ(p->parentWidget()->geometry(), QRect(QPoint(0, 0), main->mdiArea->viewport()->size()));
    gCurTime = 1.25;
    p->GoCurTime();
    EXPECT_EQ(p->txtCycle[1]->text(), "50%");

    // A sample without a rate has a stroke of no length: it shows its start and stays there.
    play(1);
    ASSERT_EQ(players().size(), 2);
    fData04play* still = players()[1];
    EXPECT_EQ(still->mSampleID, "S02");
    EXPECT_DOUBLE_EQ(still->mVidStrokeTime, 0);
    gCurTime = 0.7;
    still->GoCurTime();
    EXPECT_EQ(still->txtCycle[1]->text(), "0%");
    EXPECT_DOUBLE_EQ(still->mViews[0]->mCurVal, still->mViews[0]->cVals[50]);
}

// Packets of a live link reach every data window; a unit left sending after its
// panel closed must not pull the played stroke back to its start.
TEST_F(PlayNormalised, LivePacketsLeaveTheStrokeWhereTheClockPutIt)
{
    smallSession();
    show();
    play(0);
    ASSERT_EQ(players().size(), 1);
    fData04play* p = players()[0];
    cData04play& graph = *p->mViews[0];
    // Half-way through the 2.5 s stroke: the triangle's top.
    gCurTime = 1.25;
    p->GoCurTime();
    const double atClock = graph.mCurVal;
    const QString label = graph.cLabel;
    EXPECT_GT(atClock, 400);
    const QImage picture = p->picData->Image();

    for (int packet = 0; packet < 3; ++packet)
        main->DispatchSample(false);
    EXPECT_DOUBLE_EQ(graph.mCurVal, atClock);
    EXPECT_EQ(graph.cLabel.toStdString(), label.toStdString());
    EXPECT_EQ(p->txtCycle[1]->text(), "50%");
    EXPECT_EQ(p->picData->Image(), picture);

    // A resize draws it there too.
    p->parentWidget()->resize(p->parentWidget()->size() - QSize(40, 30));
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(graph.mCurVal, atClock);
}

TEST_F(PlayNormalised, SessionWithoutPlayViewRows)
{
    smallSession();
    gSess.View4.clear();
    show();
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    play(0);
    ASSERT_FALSE(Dialogs::History().empty());
    EXPECT_EQ(Dialogs::History().back().text, "Wrong Play View parameter");
    EXPECT_EQ(Dialogs::History().back().title, "Error");
    EXPECT_TRUE(players().isEmpty());
    EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
}

TEST_F(PlayNormalised, PlaysTheExampleProcessedIntoATypicalStroke)
{
    const QString folder = TestEnv::ScratchFolder() + QStringLiteral("/Single_Scull");
    ASSERT_TRUE(ExampleRecording::Write(folder));
    mGlobData::SetCurrentFile(folder + QStringLiteral("/Single_Scull.txt"));
    mMain::LoadCurrentFile();
    SettingsKeys::LoadProgramSettings();
    show();

    // View > Read Quorvel file, Proc All: sample S01 is stored.
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, folder + QStringLiteral("/Single_Scull_000.zqr")));
    main->mnuViewZQR->trigger();
    QApplication::processEvents();
    fData02view* view = nullptr;
    for (QMdiSubWindow* s : main->mdiArea->subWindowList())
        if (auto* v = qobject_cast<fData02view*>(s->widget()))
            view = v;
    ASSERT_NE(view, nullptr);
    Dialogs::Queue(Dialogs::Type(QStringLiteral("Whole log")));
    view->CmdArr[11]->click();
    ASSERT_EQ(UBound(gSess.Desc), 1);
    view->close();

    play(0);
    ASSERT_EQ(players().size(), 1);
    fData04play* p = players()[0];
    ASSERT_EQ(p->mViews.size(), gSess.View4.size());
    const double rate = gSess.Desc[1].Rate;
    EXPECT_EQ(p->mSampleID, "S01");
    EXPECT_NEAR(p->mVidStrokeTime, 60 / rate, 1e-12);

    // The force panel holds the stored force curve's mid-interval values.
    const int h1 = mGlobData::FindColumn(gSess.DataCols, QStringLiteral("S01"), QStringLiteral("H1"));
    ASSERT_GT(h1, 0);
    const std::vector<double>& force = gSess.DataCols[std::size_t(h1)].Values;
    cData04play& graph = *p->mViews[0];
    ASSERT_TRUE(graph.mFilled);
    ASSERT_EQ(graph.cVals.size(), 51u);
    for (int i = 1; i <= 50; ++i)
        EXPECT_NEAR(graph.cVals[std::size_t(i)], (force[std::size_t(i - 1)] + force[std::size_t(i)]) / 2, 1e-9) << i;

    // Stepping through a stroke, the label passes the peak force.
    double peak = 0;
    for (int step = 0; step < 60; ++step) {
        p->cmdPlay[2]->click();
        peak = std::max(peak, graph.mCurVal);
    }
    EXPECT_GT(peak, 300);
    EXPECT_TRUE(graph.cLabel.startsWith(QStringLiteral("Force = ")));

    const QString dir = qEnvironmentVariable("KESTANE_SCREENSHOTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        gCurTime = 0.3 * 60 / rate;
        p->GoCurTime();
        QApplication::processEvents();
        EXPECT_TRUE(main->grab().save(dir + QStringLiteral("/fData04play_example.png")));
    }
}

} // namespace
