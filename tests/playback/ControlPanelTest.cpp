// The playback control panel: its buttons and timer step the shared play
// clock and have the video windows, then the data player, show its time; a
// window closed while registered is passed over; the speed box sets the
// timer's interval, never to 0; "Bound and Save" stores the played video with
// the sample; the panel keeps its size. The windows are stand-ins (FakeViews.h)
// inside a real main window. KESTANE_SCREENSHOTS names a folder for a picture.
#include "app/frmMain.h"
#include "core/PlayClock.h"
#include "core/mGlobData.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "playback/f1Control.h"
#include "support/TestEnv.h"
#include "support/WindowFit.h"

#include "FakeViews.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

class ControlPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<frmMain>();
        main->show();
        panel = new f1Control;
        main->AddChild(panel);
    }
    void TearDown() override { main.reset(); }

    template <typename T>
    T* open(T* w)
    {
        main->AddChild(w);
        return w;
    }
    FakePlayer* player(const QString& name = QStringLiteral("player"))
    {
        return open(new FakePlayer(name, &log));
    }
    FakeVideo* video(const QString& name, int32_t frames = 250) { return open(new FakeVideo(name, &log, frames)); }
    // Two videos and a player, registered in that order.
    struct Rig {
        FakeVideo* v1;
        FakeVideo* v2;
        FakePlayer* p;
    };
    Rig rig()
    {
        Rig r{video(QStringLiteral("video 1")), video(QStringLiteral("video 2")), player()};
        panel->AddVideo(r.v1);
        panel->AddVideo(r.v2);
        panel->SetDatForm(r.p);
        return r;
    }
    void click(int index) { panel->cmdVidContr[size_t(index)]->click(); }
    // Lets closed windows go.
    static void settle() { QApplication::processEvents(); }

    std::unique_ptr<frmMain> main;
    QPointer<f1Control> panel;
    QStringList log;
};

TEST_F(ControlPanelTest, OpensStoppedWithItsControlsAndTheRealTimeFrame)
{
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Animation Control"));
    const QStringList captions = {"To Start", "Prev.", "Play", "Pause", "Next", "To End", "Close All",
                                  "&Bound and Save"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(panel->cmdVidContr[size_t(i)]->text(), captions[i]) << i;
    EXPECT_EQ(panel->frSpeed->title(), QStringLiteral("Speed (fps)"));
    EXPECT_EQ(panel->txtSpeed->text(), QStringLiteral("25"));
    EXPECT_EQ(panel->chSync->text(), QStringLiteral("Sync Mode"));
    EXPECT_FALSE(panel->Timer1->isActive());
    // Before any video the clock steps 0.04 s a frame, one frame every 40 ms.
    EXPECT_EQ(gTimeStep, 0.04);
    EXPECT_EQ(gFrameStepMs, 40);
    EXPECT_EQ(panel->Timer1->interval(), 40);
    EXPECT_EQ(panel->Speed(), 1.0);
    EXPECT_TRUE(WindowFit::Problems(panel).isEmpty()) << WindowFit::Problems(panel).join(u'\n').toStdString();
}

TEST_F(ControlPanelTest, VideosInTheirOrderThenThePlayerFollowTheFrameCounter)
{
    const auto [v1, v2, p] = rig();
    EXPECT_EQ(panel->VideoCount(), 2);
    EXPECT_EQ(panel->DatForm(), p);

    gCurTime = 7.5;
    gStepN = 99;
    click(f1Control::kToStart);
    for (int i = 0; i < 3; ++i)
        click(f1Control::kNext);
    EXPECT_EQ(gStepN, 3);
    ASSERT_EQ(p->seen.size(), 4u);
    EXPECT_DOUBLE_EQ(p->seen.back().time, 3 * 0.04 + 0.001);
    EXPECT_EQ(log.mid(log.size() - 3), (QStringList{"video 1", "video 2", "player"}));

    click(f1Control::kPrev);
    EXPECT_EQ(gStepN, 2);
    EXPECT_DOUBLE_EQ(p->seen.back().time, 2 * 0.04 + 0.001);
    // "To End" and "Bound and Save" show the clock as it stands.
    click(f1Control::kToEnd);
    EXPECT_EQ(p->seen.size(), 6u);
    EXPECT_EQ(gStepN, 2);
}

TEST_F(ControlPanelTest, WithoutAVideoThePlayerStaysAtThePanelsTime)
{
    FakePlayer* p = player();
    panel->SetDatForm(p);
    gCurTime = 1.0;
    click(f1Control::kNext);
    click(f1Control::kNext);
    click(f1Control::kPrev);
    EXPECT_EQ(gStepN, 1);
    ASSERT_EQ(p->seen.size(), 3u);
    for (const ClockSeen& s : p->seen)
        EXPECT_EQ(s.time, 1.0);

    // Each tick moves the time one frame on and the counter one on.
    panel->Timer1_Timer();
    panel->Timer1_Timer();
    EXPECT_DOUBLE_EQ(gCurTime, 1.08);
    EXPECT_EQ(gStepN, 3);
    EXPECT_DOUBLE_EQ(p->seen.back().time, 1.08);

    click(f1Control::kToStart);
    EXPECT_EQ(gCurTime, 0.0);
    EXPECT_EQ(gStepN, 0);
    EXPECT_EQ(p->seen.back().time, 0.0);
}

TEST_F(ControlPanelTest, PlayRunsTheTimerAndTheLastOpenedMovieAndPauseStopsThem)
{
    FakeVideo* older = video(QStringLiteral("older"));
    FakeVideo* movie = video(QStringLiteral("movie"));
    mPlayViews::SetMovieDevice(older);
    mPlayViews::SetMovieDevice(movie);
    FakePlayer* p = player();
    panel->SetDatForm(p);

    click(f1Control::kPlay);
    EXPECT_TRUE(panel->Timer1->isActive());
    EXPECT_EQ(panel->Timer1->interval(), 40);
    EXPECT_EQ(movie->plays, 1);
    EXPECT_EQ(older->plays, 0);
    // The timer's own ticks step the player (waited for, not timed).
    const size_t before = p->seen.size();
    QDeadlineTimer bound(60000);
    while (p->seen.size() < before + 2 && !bound.hasExpired())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_GE(p->seen.size(), before + 2);

    click(f1Control::kPause);
    EXPECT_FALSE(panel->Timer1->isActive());
    EXPECT_EQ(movie->pauses, 1);

    // A device that was closed hears nothing more, before and after it is gone.
    QPointer<FakeVideo> closed = movie;
    movie->close();
    click(f1Control::kPlay);
    EXPECT_EQ(movie->plays, 1);
    click(f1Control::kPause);
    EXPECT_EQ(movie->pauses, 1);
    settle();
    EXPECT_TRUE(closed.isNull());
    click(f1Control::kPlay);
    EXPECT_TRUE(panel->Timer1->isActive());
    EXPECT_EQ(older->plays, 0);
    click(f1Control::kPause);
}

TEST_F(ControlPanelTest, AWindowClosedWhileRegisteredIsNeverCalledAgain)
{
    const Rig r = rig();
    QPointer<FakeVideo> v2 = r.v2;
    QPointer<FakePlayer> p = r.p;

    v2->close(); // hidden at once, deleted on a later turn of the loop
    panel->Timer1_Timer();
    EXPECT_EQ(log, (QStringList{"video 1", "player"}));
    settle();
    EXPECT_TRUE(v2.isNull());
    panel->Timer1_Timer();
    EXPECT_EQ(log.size(), 4);

    p->close();
    log.clear();
    click(f1Control::kNext);
    EXPECT_EQ(log, QStringList{"video 1"});
    EXPECT_EQ(panel->DatForm(), nullptr);
    settle();
    EXPECT_TRUE(p.isNull());
    click(f1Control::kNext);
    EXPECT_EQ(log.size(), 2);
}

TEST_F(ControlPanelTest, AWindowThatFailsIsPassedOver)
{
    const auto [v1, v2, p] = rig();
    v1->fails = true;
    panel->Timer1_Timer();
    EXPECT_EQ(log, (QStringList{"video 1", "video 2", "player"}));
}

TEST_F(ControlPanelTest, CloseAllClosesTheVideosThePlayerAndThePanel)
{
    const Rig r = rig();
    QPointer<FakeVideo> v1 = r.v1, v2 = r.v2;
    QPointer<FakePlayer> p = r.p;
    QPointer<FakePlayer> other = player(QStringLiteral("not registered"));
    v1->close(); // the user closed one already
    settle();

    click(f1Control::kCloseAll);
    settle();
    EXPECT_TRUE(v2.isNull());
    EXPECT_TRUE(p.isNull());
    EXPECT_TRUE(panel.isNull());
    EXPECT_FALSE(other.isNull());
    EXPECT_TRUE(log.isEmpty()); // closing shows no time
}

TEST_F(ControlPanelTest, TheClockWrapsAtTheEndsOfTheVideo)
{
    FakeVideo* v = video(QStringLiteral("video"), 250); // 10 s at 0.04 s a frame
    FakePlayer* p = player();
    panel->AddVideo(v);
    panel->SetDatForm(p);

    click(f1Control::kToStart);
    click(f1Control::kPrev);
    EXPECT_EQ(gStepN, 250);
    EXPECT_DOUBLE_EQ(p->seen.back().time, 250 * 0.04 + 0.001);
    click(f1Control::kNext);
    EXPECT_EQ(gStepN, 0);
    EXPECT_DOUBLE_EQ(p->seen.back().time, 0.001);

    // The counter itself wraps at its 32-bit ends, as defined arithmetic.
    EXPECT_EQ(f1Control::StepFrames(std::numeric_limits<int32_t>::max(), 1), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(f1Control::StepFrames(std::numeric_limits<int32_t>::min(), -1), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(f1Control::StepFrames(-1, 1), 0);
    gStepN = std::numeric_limits<int32_t>::max();
    panel->Timer1_Timer();
    EXPECT_EQ(gStepN, 250); // wrapped below 0, then to the video's end
}

TEST_F(ControlPanelTest, TheSpeedBoxSetsTheIntervalButNeverToNothing)
{
    struct Case {
        const char* text;
        int interval;
    };
    // Each starts from 40 ms; a speed that gives no interval keeps it.
    const Case cases[] = {{"25", 40},   {"50", 20}, {"12.5", 80}, {"100", 10}, {"1", 1000}, {"5000", 1},
                          {"100000", 1}, {"0", 40},  {"", 40},     {"abc", 40}, {"-25", 40}, {"1e-300", 40}};
    for (const Case& c : cases) {
        panel->txtSpeed->setText(QStringLiteral("25"));
        panel->txtSpeed->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(panel->Timer1->interval(), c.interval) << c.text;
    }

    // The interval is the frame step over the speed factor, from the frame step in force.
    gFrameStepMs = 33;
    panel->txtSpeed->setText(QStringLiteral("50"));
    EXPECT_EQ(panel->Timer1->interval(), 16); // 16.5, halves to even
}

TEST(ControlPanelInterval, RoundsAndKeepsTheIntervalWhenThereIsNone)
{
    EXPECT_EQ(f1Control::TimerInterval(40, 2, 7), 20);
    EXPECT_EQ(f1Control::TimerInterval(33, 2, 7), 16); // 16.5, halves to even
    EXPECT_EQ(f1Control::TimerInterval(35, 2, 7), 18); // 17.5
    EXPECT_EQ(f1Control::TimerInterval(0, 1, 7), 7);
    EXPECT_EQ(f1Control::TimerInterval(-40, 1, 7), 7);
    EXPECT_EQ(f1Control::TimerInterval(40, 0, 7), 7);
    EXPECT_EQ(f1Control::TimerInterval(40, std::numeric_limits<double>::quiet_NaN(), 7), 7);
    EXPECT_EQ(f1Control::TimerInterval(40, std::numeric_limits<double>::infinity(), 7), 1);
    EXPECT_EQ(f1Control::TimerInterval(40, 1e-300, 7), 7);
}

TEST_F(ControlPanelTest, SpeedStepsGoThroughTheFrameTimeTable)
{
    // The table holds 0 to 10 frame times; the middle one is 5 x 0.04 = 0.2.
    panel->SpeedUp();
    EXPECT_DOUBLE_EQ(panel->Speed(), 6 * 0.04);
    EXPECT_EQ(panel->Timer1->interval(), 167); // 40 / 0.24
    for (int i = 0; i < 20; ++i)
        panel->SpeedDown();
    // Entry 0 is a speed of nothing: the interval stays.
    EXPECT_EQ(panel->Speed(), 0.0);
    EXPECT_EQ(panel->Timer1->interval(), 1000); // 40 / 0.04 at entry 1
    for (int i = 0; i < 20; ++i)
        panel->SpeedUp();
    EXPECT_DOUBLE_EQ(panel->Speed(), 10 * 0.04);
    EXPECT_EQ(panel->Timer1->interval(), 100);
}

// ---------------------------------------------------------------- Bound and Save

class BoundAndSaveTest : public ControlPanelTest {
protected:
    void SetUp() override
    {
        gSess.Desc.assign(4, SampleRec{});
        for (int i = 1; i <= 3; ++i)
            gSess.Desc[size_t(i)].SampleID = QStringLiteral("Sample %1").arg(i);
        gSess.Desc[3].VideoFN = QStringLiteral("kept.avi");
        gSess.Desc[3].VideoStrN = 6;
        ControlPanelTest::SetUp();
    }
    SessionRec reread() const
    {
        SessionRec r;
        EXPECT_TRUE(mTextIO::ReadSessionFile(gCurrentFile, r, QStringLiteral("Any")));
        return r;
    }
};

TEST_F(BoundAndSaveTest, StoresTheVideoAndItsStrokesWithThePlayedSample)
{
    const QString path = TestEnv::OpenSession(QStringLiteral("Bound"));
    gSelSample = 2;
    gVideoFN = QDir(TestEnv::ScratchFolder()).filePath(QStringLiteral("clips/race start.webm"));
    gVideoStrN = 4;
    FakePlayer* p = player();
    panel->AddVideo(video(QStringLiteral("film")));
    panel->SetDatForm(p);
    click(f1Control::kBoundSave);
    EXPECT_EQ(p->seen.size(), 1u); // and the time is shown as it stands

    const SessionRec r = reread();
    ASSERT_EQ(r.Desc.size(), 4u);
    EXPECT_EQ(r.Desc[2].VideoFN, gVideoFN); // the whole path: found again wherever it lies
    EXPECT_EQ(r.Desc[2].VideoStrN, 4);
    EXPECT_EQ(r.Desc[1].VideoFN, QString());
    EXPECT_EQ(r.Desc[3].VideoFN, QStringLiteral("kept.avi"));
    EXPECT_EQ(r.Desc[3].VideoStrN, 6);
    EXPECT_EQ(path, gCurrentFile);
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST_F(BoundAndSaveTest, SavesNothingWithoutASessionASampleOrAVideo)
{
    gVideoFN = QStringLiteral("/videos/a.mp4");
    gVideoStrN = 2;
    gSelSample = 1;
    // No session: the user is told, nothing is written.
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    panel->BaundAndSave();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_TRUE(Dialogs::History()[0].text.contains(QStringLiteral("The video was not bound to the sample.")));
    EXPECT_EQ(gSess.Desc[1].VideoFN, QString());

    const QString path = TestEnv::OpenSession(QStringLiteral("Bound"));
    const QByteArray before = TestEnv::ReadFile(path);
    for (int32_t row : {-1, 0, 4, 100}) {
        gSelSample = row;
        panel->BaundAndSave();
        EXPECT_EQ(TestEnv::ReadFile(path), before) << row;
    }
    // No video played (the animation alone): a binding stored before stays.
    gSelSample = 3;
    gVideoFN.clear();
    gVideoStrN = 0;
    panel->BaundAndSave();
    EXPECT_EQ(TestEnv::ReadFile(path), before);
    EXPECT_EQ(gSess.Desc[3].VideoFN, QStringLiteral("kept.avi"));
    EXPECT_EQ(Dialogs::History().size(), 1u);
}

// A panel binds what its play command set it up with: its own sample and film,
// whatever later commands chose, and nothing when it plays no film with a sample.
TEST_F(BoundAndSaveTest, BindsOnlyTheFilmAndSampleThePanelPlays)
{
    const QString path = TestEnv::OpenSession(QStringLiteral("Bound"));
    // Typical Data + Video: sample 2 over a film of four strokes.
    gSelSample = 2;
    gVideoFN = QStringLiteral("/films/two.mp4");
    gVideoStrN = 4;
    panel->AddVideo(video(QStringLiteral("film")));
    panel->SetDatForm(player());
    const QByteArray before = TestEnv::ReadFile(path);

    // Then Play > Animation of sample 1: a player alone, the last film still in gVideoFN.
    gSelSample = 1;
    f1Control* animation = open(new f1Control);
    animation->SetDatForm(player(QStringLiteral("animation")));
    animation->BaundAndSave();
    // And Play > Video: videos alone.
    f1Control* videos = open(new f1Control);
    videos->AddVideo(video(QStringLiteral("alone")));
    videos->BaundAndSave();
    EXPECT_EQ(TestEnv::ReadFile(path), before);
    EXPECT_EQ(gSess.Desc[1].VideoFN, QString());

    // Another film played with sample 3 moves the globals on; the first panel still binds its own.
    gSelSample = 3;
    gVideoFN = QStringLiteral("/films/three.mp4");
    gVideoStrN = 5;
    panel->BaundAndSave();
    const SessionRec r = reread();
    ASSERT_EQ(r.Desc.size(), 4u);
    EXPECT_EQ(r.Desc[2].VideoFN, QStringLiteral("/films/two.mp4"));
    EXPECT_EQ(r.Desc[2].VideoStrN, 4);
    EXPECT_EQ(r.Desc[1].VideoFN, QString());
    EXPECT_EQ(r.Desc[3].VideoFN, QStringLiteral("kept.avi"));
    EXPECT_EQ(r.Desc[3].VideoStrN, 6);
    EXPECT_TRUE(Dialogs::History().empty());
}

// A descriptor editor's OK may delete or rename samples while the panel
// plays: the film goes to the sample played, found by its ID, or nowhere.
TEST_F(BoundAndSaveTest, BindsThePlayedSampleWhereverAnEditorMovedIt)
{
    const QString path = TestEnv::OpenSession(QStringLiteral("Bound"));
    gSelSample = 2;
    gVideoFN = QStringLiteral("/films/two.mp4");
    gVideoStrN = 4;
    panel->AddVideo(video(QStringLiteral("film")));
    panel->SetDatForm(player());

    // Sample 1 deleted: the played sample is now the first row.
    gSess.Desc.erase(gSess.Desc.begin() + 1);
    click(f1Control::kBoundSave);
    SessionRec r = reread();
    ASSERT_EQ(r.Desc.size(), 3u);
    EXPECT_EQ(r.Desc[1].SampleID, QStringLiteral("Sample 2"));
    EXPECT_EQ(r.Desc[1].VideoFN, QStringLiteral("/films/two.mp4"));
    EXPECT_EQ(r.Desc[1].VideoStrN, 4);
    EXPECT_EQ(r.Desc[2].VideoFN, QStringLiteral("kept.avi"));
    EXPECT_TRUE(Dialogs::History().empty());

    // Renamed: no row is the played sample; the user is told and nothing is written.
    gSess.Desc[1].SampleID = QStringLiteral("Sample 5");
    gSess.Desc[1].VideoFN.clear();
    const QByteArray before = TestEnv::ReadFile(path);
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    click(f1Control::kBoundSave);
    EXPECT_EQ(TestEnv::ReadFile(path), before);
    EXPECT_EQ(gSess.Desc[1].VideoFN, QString());
    EXPECT_EQ(gSess.Desc[2].VideoFN, QStringLiteral("kept.avi"));
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text,
              QStringLiteral("The video was not bound to the sample: Sample 2 is no longer in the session."));
}

// ---------------------------------------------------------------- place

TEST_F(ControlPanelTest, KeepsItsPlaceAndSize)
{
    QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(panel->parentWidget());
    ASSERT_NE(sub, nullptr);
    // Without a stored place it opens at its designed size.
    EXPECT_GE(sub->width(), panel->sizeHint().width());
    sub->setGeometry(30, 40, 700, 90);
    const QRect g = sub->geometry();
    panel->close();
    settle();
    const double tx = 1440.0 / main->logicalDpiX(), ty = 1440.0 / main->logicalDpiY();
    EXPECT_NEAR(Settings::GetDouble(QStringLiteral("f1Control"), QStringLiteral("Left"), -1), g.left() * tx, 0.01);
    EXPECT_NEAR(Settings::GetDouble(QStringLiteral("f1Control"), QStringLiteral("Top"), -1), g.top() * ty, 0.01);
    EXPECT_NEAR(Settings::GetDouble(QStringLiteral("f1Control"), QStringLiteral("Width"), -1), g.width() * tx, 0.01);
    EXPECT_NEAR(Settings::GetDouble(QStringLiteral("f1Control"), QStringLiteral("Height"), -1), g.height() * ty,
                0.01);

    auto* again = new f1Control;
    QMdiSubWindow* sub2 = main->AddChild(again);
    EXPECT_EQ(sub2->geometry(), g);
}

TEST_F(ControlPanelTest, TheMainWindowKeepsItsNewPanelAtTheBottomLeft)
{
    // A size kept from before is used; the place is always the bottom left.
    Settings::SaveDouble(QStringLiteral("f1Control"), QStringLiteral("Left"), 3000);
    Settings::SaveDouble(QStringLiteral("f1Control"), QStringLiteral("Top"), 600);
    Settings::SaveDouble(QStringLiteral("f1Control"), QStringLiteral("Width"), 12000);
    Settings::SaveDouble(QStringLiteral("f1Control"), QStringLiteral("Height"), 1500);
    f1Control* made = main->NewPlayControl();
    EXPECT_EQ(gPlayControl.data(), made);
    QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(made->parentWidget());
    ASSERT_NE(sub, nullptr);
    const double tx = 1440.0 / main->logicalDpiX(), ty = 1440.0 / main->logicalDpiY();
    EXPECT_NEAR(sub->width(), 12000 / tx, 1);
    EXPECT_NEAR(sub->height(), 1500 / ty, 1);
    EXPECT_EQ(sub->x(), 0);
    EXPECT_EQ(sub->geometry().bottom() + 1, main->mdiArea->viewport()->height());

    made->close();
    settle();
    EXPECT_TRUE(gPlayControl.isNull());
}

TEST_F(ControlPanelTest, Screenshot)
{
    const QString dir = qEnvironmentVariable("KESTANE_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "KESTANE_SCREENSHOTS not set";
    QDir().mkpath(dir);
    settle();
    EXPECT_TRUE(panel->parentWidget()->grab().save(dir + QStringLiteral("/f1Control.png")));
}

} // namespace
