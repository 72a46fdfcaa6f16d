// The play clock with real video windows: the playback control panel steps
// two video windows and a plain video window, then the data player, on one
// frame counter; each window shows exactly the counter's frame and the player
// the time the windows left on the clock, past the end and back again.
#include "app/frmMain.h"
#include "core/PlayClock.h"
#include "playback/VideoPicture.h"
#include "playback/f1Control.h"
#include "playback/f1Video.h"
#include "playback/f2Video.h"
#include "playback/fData04play.h"
#include "support/TestEnv.h"

#include "PlayerFixture.h"
#include "VideoFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Films::Shown;

class VideoClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlayerFixture::MakeSession();
        gSess.View4 = {PlayerFixture::Row("Force", 0, "A1,H1", 0, 0, 1)};
        gSelSample = 1;
        main = std::make_unique<frmMain>();
        main->resize(1200, 900);
        main->show();
    }
    void TearDown() override { main.reset(); }

    template <typename W>
    W* open(Films::Kind kind)
    {
        auto* w = new W;
        EXPECT_TRUE(w->VideoFileOpen(Films::Path(kind)));
        main->AddChild(w);
        return w;
    }

    std::unique_ptr<frmMain> main;
};

TEST_F(VideoClockTest, ThePanelStepsEveryVideoWindowAndThenThePlayerOnOneCounter)
{
    auto* movie = open<f2Video>(Films::kTenSeconds);
    auto* first = open<f1Video>(Films::kTenSeconds);
    auto* second = open<f1Video>(Films::kShort);
    // The typical stroke over 10 s of five strokes: 2 s a stroke.
    auto* player = new fData04play;
    ASSERT_TRUE(player->InitData(fData04play::kTypical, QString(), 10.0, 5, 0));
    main->AddChild(player);
    auto* panel = new f1Control;
    main->AddChild(panel);
    panel->AddVideo(first);
    panel->AddVideo(movie);
    panel->AddVideo(second);
    panel->SetDatForm(player);
    QApplication::processEvents();

    panel->cmdVidContr[f1Control::kToStart]->click();
    for (int n = 1; n <= 15; ++n) {
        panel->Timer1_Timer();
        ASSERT_EQ(gStepN, n);
        EXPECT_EQ(Shown(first->picVideoWindow->Picture()), n);
        EXPECT_EQ(Shown(movie->VideoBox->Picture()), n);
        EXPECT_EQ(Shown(second->picVideoWindow->Picture()), n);
        EXPECT_DOUBLE_EQ(player->mCycleTime, n * 0.04 + 0.001);
    }

    // Frame 20 is past the short film's end (0.80 s): it goes back to its
    // start, which sets the counter to 0 for the windows after it.
    for (int n = 16; n <= 20; ++n)
        panel->Timer1_Timer();
    EXPECT_EQ(gStepN, 0);
    EXPECT_EQ(Shown(first->picVideoWindow->Picture()), 20);
    EXPECT_EQ(Shown(movie->VideoBox->Picture()), 20);
    EXPECT_EQ(Shown(second->picVideoWindow->Picture()), 0);
    EXPECT_DOUBLE_EQ(player->mCycleTime, 0.0);

    // Prev from the start: the first window takes its end (counter 250); the
    // plain window finds that past its end and starts again (counter 1), and
    // the windows after it follow that.
    panel->cmdVidContr[f1Control::kPrev]->click();
    EXPECT_EQ(Shown(first->picVideoWindow->Picture()), 249);
    EXPECT_EQ(Shown(movie->VideoBox->Picture()), 0);
    EXPECT_EQ(gStepN, 1);
    EXPECT_EQ(Shown(second->picVideoWindow->Picture()), 1);
    EXPECT_DOUBLE_EQ(player->mCycleTime, 0.041);

    // "Next" three times from the start.
    panel->cmdVidContr[f1Control::kToStart]->click();
    for (int i = 0; i < 3; ++i)
        panel->cmdVidContr[f1Control::kNext]->click();
    EXPECT_EQ(gStepN, 3);
    for (const QImage& p : {first->picVideoWindow->Picture(), movie->VideoBox->Picture(),
                            second->picVideoWindow->Picture()})
        EXPECT_EQ(Shown(p), 3);
    EXPECT_DOUBLE_EQ(player->mCycleTime, 3 * 0.04 + 0.001);
    EXPECT_EQ(player->txtCycle[1]->text(), QStringLiteral("6%"));
}

} // namespace
