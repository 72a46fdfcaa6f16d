// Play > Animation: the sample chooser, then a data player ("Data Animation")
// over the client area above a playback control panel at its bottom left;
// the panel steps the player on the clock's own frame time, so the figure
// moves without any video. A player that cannot be set up stops the command
// with no panel. Fed from the example recording processed as a user does it
// (Read, Proc All); its play view draws the rower above its graphs. With
// KESTANE_SCREENSHOTS set, a picture of the animation is saved there.
#include "analysis/fData02view.h"
#include "app/frmMain.h"
#include "app/mMain.h"
#include "core/PlayClock.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "platform/Dialogs.h"
#include "playback/f1Control.h"
#include "playback/fData04play.h"
#include "support/ExampleRecording.h"
#include "support/ChooserAnswer.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineF>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

class PlayAnimation : public ::testing::Test {
protected:
    void SetUp() override { main = std::make_unique<frmMain>(); }
    void TearDown() override { main.reset(); }

    // The example session with sample S01 processed from its raw log.
    void processExample()
    {
        const QString folder = TestEnv::ScratchFolder() + QStringLiteral("/Single_Scull");
        ASSERT_TRUE(ExampleRecording::Write(folder));
        mGlobData::SetCurrentFile(folder + QStringLiteral("/Single_Scull.txt"));
        mMain::LoadCurrentFile();
        SettingsKeys::LoadProgramSettings();
        main->resize(1200, 800);
        main->show();
        Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, folder + QStringLiteral("/Single_Scull_000.zqr")));
        main->mnuViewZQR->trigger();
        QApplication::processEvents();
        for (QMdiSubWindow* s : main->mdiArea->subWindowList())
            if (auto* v = qobject_cast<fData02view*>(s->widget())) {
                Dialogs::Queue(Dialogs::Type(QStringLiteral("Whole log")));
                v->CmdArr[11]->click();
                v->close();
            }
        ASSERT_EQ(UBound(gSess.Desc), 1);
    }

    // Runs the command; the chooser, once it shows, takes row `row` (from 0) or is cancelled (-1).
    void animate(int row)
    {
        bool seen = false;
        ChooserAnswer::Queue(row, &seen);
        main->mnuPlayAnim->trigger();
        EXPECT_TRUE(seen) << "the sample chooser was not shown";
        QApplication::processEvents();
    }

    template <typename W>
    QList<W*> windows() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<W*> out;
        for (QMdiSubWindow* s : main->mdiArea->subWindowList())
            if (auto* w = qobject_cast<W*>(s->widget()))
                out << w;
        return out;
    }

    std::unique_ptr<frmMain> main;
};

TEST_F(PlayAnimation, CommandIsEnabled)
{
    EXPECT_FALSE(frmMain::UnbuiltCommands().contains(QStringLiteral("mnuPlayAnim")));
    EXPECT_TRUE(main->mnuPlayAnim->isEnabled());
    EXPECT_EQ(main->mnuPlayAnim->text(), "Animation");
}

TEST_F(PlayAnimation, NothingOpensWhenTheChoiceIsCancelledOrThePlayerFails)
{
    SampleRec d;
    d.SampleID = QStringLiteral("S01");
    d.DataCount = 50;
    d.Rate = 30;
    gSess.Desc = {SampleRec{}, d};
    ColumnRec curve;
    curve.SampleID = d.SampleID;
    curve.ParamID = QStringLiteral("A1");
    curve.Values.assign(51, 0.0);
    gSess.DataCols = {ColumnRec{}, curve};
    main->show();
    animate(-1);
    EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
    EXPECT_TRUE(gPlayControl.isNull());

    // No play view rows: the player says so and closes; the command stops there.
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    animate(0);
    ASSERT_FALSE(Dialogs::History().empty());
    EXPECT_EQ(Dialogs::History().back().text, "Wrong Play View parameter");
    EXPECT_TRUE(windows<QWidget>().isEmpty());
    EXPECT_TRUE(gPlayControl.isNull());
}

TEST_F(PlayAnimation, TheExampleMovesWithoutAVideo)
{
    processExample();
    gCurTime = 0;
    gStepN = 0;
    animate(0);
    ASSERT_EQ(windows<fData04play>().size(), 1);
    ASSERT_EQ(windows<f1Control>().size(), 1);
    fData04play* player = windows<fData04play>()[0];
    f1Control* panel = windows<f1Control>()[0];
    EXPECT_EQ(gPlayControl.data(), panel);
    EXPECT_EQ(panel->DatForm(), player);
    EXPECT_EQ(player->windowTitle(), "Data Animation");
    EXPECT_EQ(player->mSampleID, "S01");
    EXPECT_NEAR(player->mVidStrokeTime, 60 / gSess.Desc[1].Rate, 1e-12);

    // The player over the client area, the panel below it at the bottom left.
    const QSize client = main->mdiArea->viewport()->size();
    const QRect pg = player->parentWidget()->geometry(), cg = panel->parentWidget()->geometry();
    EXPECT_EQ(pg, QRect(0, 0, client.width(), client.height() - cg.height()));
    EXPECT_EQ(cg.left(), 0);
    EXPECT_EQ(cg.bottom() + 1, client.height());

    // The example's own figure row: boat acceleration, seat (also for the
    // shoulders), oar angle, and a channel near 0 for the vertical angle.
    ASSERT_EQ(player->mViews.size(), gSess.View4.size());
    ASSERT_EQ(gSess.View4.back().Oper, 11);
    EXPECT_EQ(gSess.View4.back().Arguments, "Ab,S1,S1,A1,Az");
    cData04play& fig = *player->mViews.back();
    ASSERT_TRUE(fig.mFilled);
    ASSERT_EQ(fig.cFigs.size(), 51u);
    // The rower stays in one piece inside its box: the knee joins a shank and
    // a thigh of the crew's lengths, and the hip travels with the seat (in
    // metres, as the catch-training panel reads it) by more than half a metre.
    const double shank = fig.cCrew.Shank * fig.cXScale, thigh = fig.cCrew.Thigh * fig.cXScale;
    ASSERT_GT(shank, 50);
    const QRect box(QPoint(0, int(fig.cTop)), QPoint(int(fig.cRight), int(fig.cBottom)));
    int hipMin = INT_MAX, hipMax = INT_MIN;
    for (size_t i = 0; i < fig.cFigs.size(); ++i) {
        const std::vector<QPoint>& p = fig.cFigs[i];
        EXPECT_NEAR(QLineF(p[1], p[2]).length(), shank, 2) << i;
        EXPECT_NEAR(QLineF(p[2], p[3]).length(), thigh, 2) << i;
        for (int j = 0; j < 10; ++j)
            EXPECT_TRUE(box.contains(p[size_t(j)])) << i << " point " << j;
        hipMin = std::min(hipMin, p[3].x() - p[1].x());
        hipMax = std::max(hipMax, p[3].x() - p[1].x());
    }
    EXPECT_GT(hipMax - hipMin, 0.5 * fig.cXScale);

    // Play: the panel's timer moves the clock a frame of 0.04 s a tick and the figure with it.
    EXPECT_EQ(panel->Timer1->interval(), 40);
    panel->cmdVidContr[f1Control::kPlay]->click();
    QDeadlineTimer bound(60000);
    while (gStepN < 10 && !bound.hasExpired())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    panel->cmdVidContr[f1Control::kPause]->click();
    ASSERT_GE(gStepN, 10);
    EXPECT_NEAR(gCurTime, gStepN * 0.04, 1e-9);
    // The player shows the frame of the clock's time within the stroke.
    const double frac = std::fmod(gCurTime, player->mVidStrokeTime) / player->mVidStrokeTime;
    EXPECT_NEAR(player->mCycleFrac, frac, 1e-9);
    const int frame = int(std::lround(50 * frac));
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ(fig.cPts[size_t(j)], fig.cFigs[size_t(frame)][size_t(j)]) << j;

    const QString dir = qEnvironmentVariable("KESTANE_SCREENSHOTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        for (double at : {0.0, 0.2, 0.45, 0.75}) {
            gCurTime = at * player->mVidStrokeTime;
            panel->cmdVidContr[f1Control::kToEnd]->click(); // shows the time as it stands
            QApplication::processEvents();
            EXPECT_TRUE(main->grab().save(dir + QStringLiteral("/animation_%1.png").arg(int(at * 100))));
        }
    }
}

} // namespace
