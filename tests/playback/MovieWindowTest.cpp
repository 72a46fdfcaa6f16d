// The plain video window: its length in milliseconds and frames at a fixed
// 25 frames a second, GoCurTime and its buttons showing exactly the frame of
// the position asked for and wrapping at the ends, the one "movie" device
// that the window opened last holds, playing by itself, the refused files
// and the kept place.
#include "app/frmMain.h"
#include "core/PlayClock.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "playback/VideoPicture.h"
#include "playback/f1Control.h"
#include "playback/f2Video.h"
#include "support/TestEnv.h"
#include "support/WindowFit.h"

#include "VideoFixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

namespace {

using Films::Shown;

// Each test gets a fresh main window, shown at 1200 x 900 so child windows have room to lay out;
// TearDown drops it again.
class MovieWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<frmMain>();
        main->resize(1200, 900);
        main->show();
    }
    void TearDown() override { main.reset(); }

    // Opens the film before the window is added to the main window, so taking the one movie device
    // happens at open time; processing events afterwards lets the new child settle before a test
    // looks at it.
    f2Video* open(Films::Kind kind)
    {
        auto* v = new f2Video;
        EXPECT_TRUE(v->VideoFileOpen(Films::Path(kind)));
        main->AddChild(v);
        QApplication::processEvents();
        return v;
    }
    // The frame index the picture box holds, as Films::Shown reads it from the picture.
    static int shown(const f2Video* v) { return Shown(v->VideoBox->Picture()); }
    // The MDI frame round the window, or null if its parent is no sub-window.
    static QMdiSubWindow* frame(const f2Video* v) { return qobject_cast<QMdiSubWindow*>(v->parentWidget()); }
    // Polls for up to 60 s, handling events in 20 ms slices; it returns quietly on timeout, so
    // each caller checks the outcome itself.
    static void waitFor(const std::function<bool()>& done)
    {
        const QDeadlineTimer deadline(60000);
        while (!done() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    std::unique_ptr<frmMain> main;
};

// Frames are the length over 40 ms, cut down: 10000 / 40 = 250, 1500 / 40 = 37.5 gives 37, 800 /
// 40 = 20.
TEST_F(MovieWindowTest, OpeningCountsTheFilmInMillisecondsAndFramesOf40)
{
    struct Case {
        Films::Kind film;
        double ms;
        int32_t frames;
    };
    // The 30 frames a second film is counted at 25 too.
    for (const Case c : {Case{Films::kTenSeconds, 10000, 250}, Case{Films::kThirty, 1500, 37},
                         Case{Films::kShort, 800, 20}}) {
        SCOPED_TRACE(Films::Path(c.film).toStdString());
        // The clock is set to 30 frames a second first, so the checks below prove that opening
        // resets it to 0.04 s and 40 ms.
        gTimeStep = 1.0 / 30;
        gFrameStepMs = 33;
        f2Video* v = open(c.film);
        EXPECT_EQ(v->windowTitle(), QStringLiteral("Video Window"));
        EXPECT_EQ(v->mDuration, c.ms);
        EXPECT_EQ(v->mFrameN, c.frames);
        EXPECT_EQ(gTimeStep, 0.04);
        EXPECT_EQ(gFrameStepMs, 40);
        EXPECT_EQ(f2Video::Movie(), v);
        EXPECT_EQ(mPlayViews::MovieDevice(), v);
        EXPECT_FALSE(v->MoviePlaying());
        EXPECT_EQ(v->MoviePosition(), 0);
        EXPECT_EQ(shown(v), 0);
        EXPECT_EQ(v->lbRetVal->text(), QStringLiteral("RetVal=0"));
        EXPECT_EQ(v->lbSetPos->text(), QStringLiteral("Label1"));
        // Closed so that the next case opens its own window.
        v->close();
    }
}

TEST_F(MovieWindowTest, GoCurTimeShowsTheFrameOfTheCounterAndWrapsAtTheEnds)
{
    f2Video* v = open(Films::kTenSeconds);
    // Counter n asks for position 40 n + 1 ms and sets the clock to that in seconds: n = 10 gives
    // 401 ms and 0.401 s, one millisecond inside frame 10.
    gStepN = 0;
    v->GoCurTime();
    EXPECT_DOUBLE_EQ(gCurTime, 0.001);
    EXPECT_EQ(v->lbSetPos->text(), QStringLiteral("SetPos=1"));
    EXPECT_EQ(v->lbRetPos->text(), QStringLiteral("RetPos=1"));
    EXPECT_EQ(v->lbRetVal->text(), QStringLiteral("RetVal=0"));
    EXPECT_EQ(shown(v), 0);

    gStepN = 10;
    v->GoCurTime();
    EXPECT_DOUBLE_EQ(gCurTime, 0.401);
    EXPECT_EQ(v->lbSetPos->text(), QStringLiteral("SetPos=401"));
    EXPECT_EQ(shown(v), 10);

    std::vector<int> order(250);
    for (int i = 0; i < 250; ++i)
        order[size_t(i)] = i;
    // A fixed seed gives the same 50 of the 250 frames in the same order on every run; ASSERT
    // stops at the first wrong frame.
    std::shuffle(order.begin(), order.end(), std::mt19937(25));
    order.resize(50);
    for (int n : order) {
        gStepN = n;
        v->GoCurTime();
        ASSERT_EQ(shown(v), n) << n;
        EXPECT_EQ(v->MoviePosition(), 40 * n + 1);
    }

    // Before the start: the end, the counter at the frame count.
    gStepN = -1;
    // Counter -1 is set to the frame count 250, so the position is 10000 ms, the end, and the
    // picture shows the last frame, 249.
    v->GoCurTime();
    EXPECT_EQ(v->lbSetPos->text(), QStringLiteral("SetPos=10000"));
    EXPECT_EQ(gStepN, 250);
    EXPECT_EQ(v->MoviePosition(), 10000);
    EXPECT_EQ(shown(v), 249);

    // Past the end: position 0 and the counter at 1; the seek to -40 fails, the play to 0 shows the start.
    gStepN = 250;
    // Counter 250 wraps to the start, leaving position 0 and the counter at 1.
    v->GoCurTime();
    EXPECT_EQ(v->lbSetPos->text(), QStringLiteral("SetPos=0"));
    EXPECT_EQ(gStepN, 1);
    EXPECT_EQ(v->MoviePosition(), 0);
    EXPECT_EQ(shown(v), 0);
}

TEST_F(MovieWindowTest, ItsButtonsStepAFrameAndWrap)
{
    f2Video* v = open(Films::kTenSeconds);
    // The counter and clock are given values the buttons must not use: they step from the film's
    // own position, 0 to 40 to 80 and back to 40.
    gStepN = 3;
    gCurTime = 0.5;
    v->cmdNext->click();
    EXPECT_EQ(v->lbSetPos->text(), QStringLiteral("SetPos=40"));
    EXPECT_EQ(v->lbRetPos->text(), QStringLiteral("RetPos=40"));
    EXPECT_EQ(v->lbRetVal->text(), QStringLiteral("RetVal=0"));
    EXPECT_EQ(shown(v), 1);
    v->cmdNext->click();
    EXPECT_EQ(shown(v), 2);
    v->cmdPrev->click();
    EXPECT_EQ(v->MoviePosition(), 40);
    EXPECT_EQ(shown(v), 1);
    // The buttons leave the clock alone.
    EXPECT_EQ(gStepN, 3);
    EXPECT_EQ(gCurTime, 0.5);

    // Back from the start: the last frame; on from the last frame: the start.
    v->cmdPrev->click();
    // From 40 ms, two steps back reach 0 and then wrap to 9960 = 249 x 40.
    v->cmdPrev->click();
    EXPECT_EQ(v->lbSetPos->text(), QStringLiteral("SetPos=9960"));
    EXPECT_EQ(shown(v), 249);
    // One step on from 9960 wraps to 0.
    v->cmdNext->click();
    EXPECT_EQ(v->lbSetPos->text(), QStringLiteral("SetPos=0"));
    EXPECT_EQ(v->MoviePosition(), 0);
    EXPECT_EQ(shown(v), 0);
}

TEST_F(MovieWindowTest, PlayRunsToTheEndAndPauseShowsWhereItStands)
{
    // The short film is 800 ms. Play is stopped once it has passed 200 ms, and the shown frame is
    // the position over 40, at most 19, the last frame.
    f2Video* v = open(Films::kShort);
    v->cmdPlay->click();
    EXPECT_TRUE(v->MoviePlaying());
    EXPECT_EQ(v->lbRetVal->text(), QStringLiteral("RetVal=0"));
    waitFor([v] { return v->MoviePosition() >= 200; });
    v->cmdPause->click();
    EXPECT_FALSE(v->MoviePlaying());
    const int32_t at = v->MoviePosition();
    EXPECT_GE(at, 200);
    // After a pause the RetVal label holds the position itself.
    EXPECT_EQ(v->lbRetVal->text(), QString::number(at));
    EXPECT_EQ(shown(v), std::min(19, at / 40));

    v->cmdPlay->click();
    // The second play runs to 800 ms and stops by itself.
    waitFor([v] { return !v->MoviePlaying(); });
    EXPECT_EQ(v->MoviePosition(), 800);
    EXPECT_EQ(shown(v), 19);
}

TEST_F(MovieWindowTest, TheWindowOpenedLastHoldsTheOneDevice)
{
    f2Video* first = open(Films::kTenSeconds);
    // Opening the second window takes the device from the first: the first loses its picture but
    // keeps its frame count of 250.
    f2Video* second = open(Films::kShort);
    EXPECT_EQ(f2Video::Movie(), second);
    // The first window's film was closed with the device.
    EXPECT_TRUE(first->VideoBox->Picture().isNull());
    EXPECT_EQ(first->mFrameN, 250);

    // The first window's buttons and clock move the second window's film.
    first->cmdNext->click();
    EXPECT_EQ(second->MoviePosition(), 40);
    EXPECT_EQ(shown(second), 1);
    gStepN = 5;
    first->GoCurTime();
    EXPECT_EQ(shown(second), 5);

    // The control panel's Play and Pause reach it too.
    auto* panel = new f1Control;
    main->AddChild(panel);
    // The control panel's Play and Pause buttons drive the same device.
    panel->cmdVidContr[f1Control::kPlay]->click();
    EXPECT_TRUE(second->MoviePlaying());
    panel->cmdVidContr[f1Control::kPause]->click();
    EXPECT_FALSE(second->MoviePlaying());

    // Closed, it holds nothing: the commands find no device and fail.
    frame(second)->close();
    QApplication::processEvents();
    EXPECT_EQ(f2Video::Movie(), nullptr);
    first->cmdNext->click();
    EXPECT_EQ(first->lbRetVal->text(), QStringLiteral("RetVal=1"));
    EXPECT_EQ(first->lbRetPos->text(), QStringLiteral("RetPos="));
}

TEST_F(MovieWindowTest, AFileThatIsNoFilmChangesNothing)
{
    f2Video* v = open(Films::kTenSeconds);
    gStepN = 12;
    v->GoCurTime();
    auto* other = new f2Video;
    main->AddChild(other);
    // Three bad files: a path that does not exist, a file that is no film and a still picture.
    const QString missing = TestEnv::ScratchFolder() + QStringLiteral("/nowhere.mp4");
    for (const QString& bad : {missing, Films::Path(Films::kNoFilm), Films::Path(Films::kStill)}) {
        SCOPED_TRACE(bad.toStdString());
        // The clock is set to 10 frames a second, so the checks below show that a failed open
        // leaves it alone.
        gTimeStep = 0.1;
        gFrameStepMs = 100;
        // Tried on the window that holds the device and on one never opened; each answers an error
        // box queued with OK and reads its text from the dialog history.
        for (f2Video* w : {v, other}) {
            Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
            EXPECT_FALSE(w->VideoFileOpen(bad));
            ASSERT_FALSE(Dialogs::History().empty());
            EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("Can't open file: ") + bad);
        }
        EXPECT_EQ(gTimeStep, 0.1);
        EXPECT_EQ(gFrameStepMs, 100);
        EXPECT_EQ(f2Video::Movie(), v);
        EXPECT_EQ(v->mDuration, 10000);
        // The second window's duration is still 0, so it never took a film.
        EXPECT_EQ(other->mDuration, 0);
        EXPECT_EQ(shown(v), 12);
    }
}

TEST_F(MovieWindowTest, TheWindowKeepsItsPlace)
{
    f2Video* v = open(Films::kTenSeconds);
    frame(v)->setGeometry(30, 45, 600, 450);
    // The place is written on close, 15 units to a pixel: x 30 gives Left 450 and width 600 gives
    // Width 9000.
    frame(v)->close();
    QApplication::processEvents();
    EXPECT_EQ(Settings::GetSetting(QStringLiteral("f2Video"), QStringLiteral("Left"), QString()), QStringLiteral("450"));
    EXPECT_EQ(Settings::GetSetting(QStringLiteral("f2Video"), QStringLiteral("Width"), QString()),
              QStringLiteral("9000"));
    // A new window takes the saved rectangle back.
    f2Video* w = open(Films::kShort);
    EXPECT_EQ(frame(w)->geometry(), QRect(30, 45, 600, 450));
}

TEST_F(MovieWindowTest, Screenshot)
{
    f2Video* v = open(Films::kBusy);
    gStepN = 30;
    v->GoCurTime();
    QApplication::processEvents();
    // The window's fit is checked first, listing each problem found, then the picture is checked
    // for a 4 : 3 shape.
    EXPECT_TRUE(WindowFit::Problems(v).isEmpty()) << WindowFit::Problems(v).join(u'\n').toStdString();
    // The picture keeps its shape in a box of another.
    EXPECT_EQ(v->VideoBox->PictureRect().width() * 3, v->VideoBox->PictureRect().height() * 4);
    // Skips the test when Films::Screenshot returns false, so the fit checks above run either way.
    if (!Films::Screenshot(frame(v), QStringLiteral("f2Video")))
        GTEST_SKIP() << "KESTANE_SCREENSHOTS not set";
}

} // namespace
