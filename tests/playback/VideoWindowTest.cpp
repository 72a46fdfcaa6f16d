// The video window: a film opened sets the clock's frame time and shows its
// first frame; buttons, the slider and the control panel's GoCurTime show
// exactly the frame of the clock, wrapping past either end; "Play" plays by
// itself and "Pause" takes the clock from there; a file that does not open
// changes nothing; the picture's scale, the aspect lock, the narrowest width
// and the kept place. Windows live in a real main window.
#include "app/frmMain.h"
#include "core/PlayClock.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/Settings.h"
#include "playback/VideoPicture.h"
#include "playback/f1Video.h"
#include "support/TestEnv.h"
#include "support/WindowFit.h"

#include "VideoFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

namespace {

using Films::Shown;

class VideoWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<frmMain>();
        main->resize(1200, 900);
        main->show();
    }
    void TearDown() override { main.reset(); }

    // A video window in the main window with the film open.
    f1Video* open(Films::Kind kind)
    {
        auto* v = new f1Video;
        EXPECT_TRUE(v->VideoFileOpen(Films::Path(kind)));
        main->AddChild(v);
        QApplication::processEvents();
        return v;
    }
    static int shown(const f1Video* v) { return Shown(v->picVideoWindow->Picture()); }
    static QMdiSubWindow* frame(const f1Video* v) { return qobject_cast<QMdiSubWindow*>(v->parentWidget()); }

    std::unique_ptr<frmMain> main;
};

TEST_F(VideoWindowTest, OpeningTakesTheFilmsLengthFrameTimeAndFirstFrame)
{
    struct Case {
        Films::Kind film;
        double duration;
        double frameTime;
        int32_t frames;
        QString tip;
    };
    const Case cases[] = {
        {Films::kTenSeconds, 10.0, 0.04, 250, "10.00"},
        {Films::kThirty, 1.5, 1.0 / 30, 45, "1.50"},
        {Films::kShort, 0.8, 0.04, 20, "0.80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Films::Path(c.film).toStdString());
        gStepN = 17;
        gCurTime = 3.3;
        f1Video* v = open(c.film);
        EXPECT_EQ(v->windowTitle(), Films::Path(c.film));
        EXPECT_EQ(v->mFileName, Films::Path(c.film));
        EXPECT_EQ(v->mShortFN, QFileInfo(Films::Path(c.film)).completeBaseName());
        EXPECT_EQ(v->Tag, QStringLiteral("V"));
        EXPECT_DOUBLE_EQ(v->mDuration, c.duration);
        EXPECT_DOUBLE_EQ(v->pDuration(), c.duration);
        EXPECT_DOUBLE_EQ(gTimeStep, c.frameTime);
        EXPECT_EQ(v->mFrameN, c.frames);
        EXPECT_EQ(v->Slider1->minimum(), 0);
        EXPECT_EQ(v->Slider1->maximum(), c.frames);
        // Opening goes to the start, on the clock too.
        EXPECT_EQ(gStepN, 0);
        EXPECT_EQ(gCurTime, 0.0);
        EXPECT_EQ(v->txtElapsed->text(), QStringLiteral("0.00"));
        EXPECT_EQ(shown(v), 0);
        EXPECT_EQ(v->mStartPos, 0.0);
        // The pointer is hidden over the film.
        EXPECT_EQ(v->picVideoWindow->cursor().shape(), Qt::BlankCursor);
        v->close();
    }
}

TEST_F(VideoWindowTest, StepsShowTheFrameOfTheClockAndWrapPastEitherEnd)
{
    f1Video* v = open(Films::kTenSeconds);
    for (int i = 0; i < 3; ++i)
        v->cmdVidContr[f1Video::kNext]->click();
    EXPECT_EQ(gStepN, 3);
    EXPECT_NEAR(gCurTime, 0.12, 1e-9);
    EXPECT_EQ(shown(v), 3);
    EXPECT_EQ(v->Slider1->value(), 3);
    EXPECT_EQ(v->txtElapsed->text(), QStringLiteral("0.12"));

    v->cmdVidContr[f1Video::kPrev]->click();
    EXPECT_EQ(gStepN, 2);
    EXPECT_EQ(shown(v), 2);

    // "To End": the last position exactly, the frame count as the counter.
    v->cmdVidContr[f1Video::kToEnd]->click();
    EXPECT_EQ(gStepN, 250);
    EXPECT_DOUBLE_EQ(gCurTime, 10.0);
    EXPECT_EQ(shown(v), 249);
    EXPECT_EQ(v->Slider1->value(), 250);

    // A frame past the end is the start.
    v->cmdVidContr[f1Video::kNext]->click();
    EXPECT_EQ(gStepN, 0);
    EXPECT_EQ(gCurTime, 0.0);
    EXPECT_EQ(shown(v), 0);

    // A frame before the start is the end.
    v->cmdVidContr[f1Video::kPrev]->click();
    EXPECT_EQ(gStepN, 250);
    EXPECT_DOUBLE_EQ(gCurTime, 10.0);
    EXPECT_EQ(shown(v), 249);

    v->cmdVidContr[f1Video::kToStart]->click();
    EXPECT_EQ(gStepN, 0);
    EXPECT_EQ(shown(v), 0);

    // Space and Backspace on the picture step too.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(v->picVideoWindow, &space);
    QApplication::sendEvent(v->picVideoWindow, &space);
    EXPECT_EQ(gStepN, 2);
    EXPECT_EQ(shown(v), 2);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(v->picVideoWindow, &back);
    EXPECT_EQ(gStepN, 1);
    EXPECT_EQ(shown(v), 1);
}

// Steps forward and as many back come home to frame 0, however many: the
// steps are whole frames, so no sum of frame times falls a hair short of the
// start and passes for a step before it. Only "Prev." on frame 0 shows the end.
TEST_F(VideoWindowTest, AsManyStepsBackAsForwardComeBackToTheFirstFrame)
{
    struct Case {
        Films::Kind film;
        int steps;
    } cases[] = {{Films::kTenSeconds, 3}, {Films::kTenSeconds, 10}, {Films::kOdd, 39},
                 {Films::kFast, 24}}; // to its last frame, which starts past the length shown
    for (const Case& c : cases) {
        SCOPED_TRACE(Films::Path(c.film).toStdString() + " x " + std::to_string(c.steps));
        f1Video* v = open(c.film);
        for (int i = 0; i < c.steps; ++i)
            v->cmdVidContr[f1Video::kNext]->click();
        EXPECT_EQ(gStepN, c.steps);
        EXPECT_EQ(shown(v), c.steps);
        for (int i = c.steps - 1; i >= 0; --i) {
            v->cmdVidContr[f1Video::kPrev]->click();
            ASSERT_EQ(shown(v), i);
            ASSERT_EQ(gStepN, i);
        }
        EXPECT_EQ(gCurTime, 0.0);
        EXPECT_EQ(v->Slider1->value(), 0);
        EXPECT_EQ(v->txtElapsed->text(), QStringLiteral("0.00"));
        v->cmdVidContr[f1Video::kPrev]->click();
        EXPECT_EQ(gStepN, v->mFrameN);
        // The film's end: its length, shown to two decimals (the fast film's 0.104 s as 0.10).
        if (c.film == Films::kFast)
            EXPECT_NEAR(gCurTime, 25.0 / 240, 1e-6);
        else
            EXPECT_DOUBLE_EQ(gCurTime, v->mDuration);
        // The same with the keys on the picture.
        v->cmdVidContr[f1Video::kToStart]->click();
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        for (int i = 0; i < c.steps; ++i)
            QApplication::sendEvent(v->picVideoWindow, &space);
        for (int i = 0; i < c.steps; ++i)
            QApplication::sendEvent(v->picVideoWindow, &back);
        EXPECT_EQ(gStepN, 0);
        EXPECT_EQ(shown(v), 0);
        // Put on a frame by the animation control panel, then one back.
        gStepN = c.steps;
        v->GoCurTime();
        EXPECT_EQ(shown(v), c.steps);
        v->cmdVidContr[f1Video::kPrev]->click();
        EXPECT_EQ(gStepN, c.steps - 1);
        EXPECT_EQ(shown(v), c.steps - 1);
        v->close();
    }
}

// A phone's film changes its rate with the light: "Next" and "Prev." show
// every frame it holds in turn, through the part filmed at 50 frames a second
// and the part at 10, and the frame number and time shown are that frame's.
// The control panel steps it frame by frame too.
TEST_F(VideoWindowTest, AFilmOfVariableRateStepsThroughEveryFrameItHolds)
{
    const std::vector<double> times = TestVideo::PhoneTimes();
    const int n = int(times.size());
    f1Video* v = open(Films::kPhone);
    EXPECT_EQ(v->mFrameN, n);
    EXPECT_EQ(v->Slider1->maximum(), n);
    // Frame i shows, the clock at `time` shown with `pattern`.
    auto expectFrame = [&](int i, double time, const char* pattern) {
        ASSERT_EQ(shown(v), i);
        ASSERT_EQ(gStepN, i);
        ASSERT_EQ(v->Slider1->value(), i);
        ASSERT_NEAR(gCurTime, time, 1e-6);
        ASSERT_EQ(v->txtElapsed->text(), NumText::Format(time, QString::fromLatin1(pattern)));
    };
    for (int i = 1; i < n; ++i) {
        v->cmdVidContr[f1Video::kNext]->click();
        ASSERT_NO_FATAL_FAILURE(expectFrame(i, times[std::size_t(i)], "0.00"));
    }
    for (int i = n - 2; i >= 0; --i) {
        v->cmdVidContr[f1Video::kPrev]->click();
        ASSERT_NO_FATAL_FAILURE(expectFrame(i, times[std::size_t(i)], "0.00"));
    }
    // The panel's counter is the film's frame number: its time, a millisecond in.
    for (int i : {49, 50, 51, 75, 99, 100, 101, 109}) {
        gStepN = i;
        v->GoCurTime();
        ASSERT_NO_FATAL_FAILURE(expectFrame(i, times[std::size_t(i)] + 0.001, "0.000"));
    }
    // The slider is a frame number too.
    v->Slider1->setValue(104);
    EXPECT_EQ(shown(v), 104);
    EXPECT_NEAR(gCurTime, times[104], 1e-3);
    v->cmdVidContr[f1Video::kNext]->click();
    EXPECT_EQ(gStepN, 105);
    EXPECT_EQ(shown(v), 105);
    // Past the last frame: the end, then the start.
    v->cmdVidContr[f1Video::kToEnd]->click();
    EXPECT_EQ(gStepN, n);
    EXPECT_EQ(shown(v), n - 1);
    v->cmdVidContr[f1Video::kPrev]->click();
    EXPECT_EQ(gStepN, n - 1);
    EXPECT_EQ(shown(v), n - 1);
    v->cmdVidContr[f1Video::kNext]->click();
    v->cmdVidContr[f1Video::kNext]->click();
    EXPECT_EQ(gStepN, 0);
    EXPECT_EQ(shown(v), 0);
}

TEST_F(VideoWindowTest, GoCurTimeShowsTheFrameCounterInAnyOrder)
{
    f1Video* v = open(Films::kTenSeconds);
    gStepN = 10;
    v->GoCurTime();
    EXPECT_DOUBLE_EQ(gCurTime, 0.401);
    EXPECT_EQ(v->txtElapsed->text(), QStringLiteral("0.401"));
    EXPECT_EQ(v->Slider1->toolTip(), QStringLiteral("0.401"));
    EXPECT_EQ(v->Slider1->value(), 10);
    EXPECT_EQ(shown(v), 10);

    std::vector<int> order(250);
    for (int i = 0; i < 250; ++i)
        order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(15));
    order.resize(60);
    for (int n : order) {
        gStepN = n;
        v->GoCurTime();
        ASSERT_EQ(shown(v), n) << n;
        EXPECT_EQ(gStepN, n);
    }

    // Past the end: the start, counter 0; before the start: the end, counter 250.
    gStepN = 251;
    v->GoCurTime();
    EXPECT_EQ(gStepN, 0);
    EXPECT_EQ(gCurTime, 0.0);
    EXPECT_EQ(shown(v), 0);
    gStepN = -1;
    v->GoCurTime();
    EXPECT_EQ(gStepN, 250);
    EXPECT_DOUBLE_EQ(gCurTime, 10.0);
    EXPECT_EQ(shown(v), 249);
}

TEST_F(VideoWindowTest, TheSliderMovesThePictureAndTimeButNotTheCounter)
{
    f1Video* v = open(Films::kTenSeconds);
    gStepN = 7;
    v->Slider1->setValue(100);
    EXPECT_DOUBLE_EQ(gCurTime, 4.0);
    EXPECT_EQ(gStepN, 7);
    EXPECT_EQ(v->txtElapsed->text(), QStringLiteral("4.00"));
    EXPECT_EQ(shown(v), 100);
    // The next button brings the counter back in line with the picture.
    v->cmdVidContr[f1Video::kNext]->click();
    EXPECT_EQ(gStepN, 101);
    EXPECT_EQ(shown(v), 101);
}

TEST_F(VideoWindowTest, PlayRunsByItselfAndPauseTakesTheClockFromThere)
{
    f1Video* v = open(Films::kTenSeconds);
    gStepN = 5;
    v->GoCurTime();
    v->cmdVidContr[f1Video::kPlay]->click();
    EXPECT_TRUE(v->IsPlaying());
    const QDeadlineTimer deadline(60000);
    while (v->Position() < 0.5 && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_GE(v->Position(), 0.5);
    v->cmdVidContr[f1Video::kPause]->click();
    EXPECT_FALSE(v->IsPlaying());
    EXPECT_DOUBLE_EQ(gCurTime, v->Position());
    EXPECT_EQ(gStepN, int32_t(std::lround(v->Position() / 0.04)));
    // The picture is the frame of where it stopped.
    EXPECT_EQ(shown(v), int(v->Position() / 0.04 + 1e-9));

    // A step stops a film that plays.
    v->cmdVidContr[f1Video::kPlay]->click();
    v->cmdVidContr[f1Video::kNext]->click();
    EXPECT_FALSE(v->IsPlaying());
}

TEST_F(VideoWindowTest, PlayAtTheEndStartsAgainFromTheStart)
{
    f1Video* v = open(Films::kTenSeconds);
    // 9.72 s rounds to the same whole second as the film's 10 s.
    v->Slider1->setValue(243);
    v->cmdVidContr[f1Video::kPlay]->click();
    EXPECT_LT(gCurTime, 0.5);
    EXPECT_LT(gStepN, 12);
    v->cmdVidContr[f1Video::kPause]->click();

    // From 8.4 s it plays on from there.
    v->Slider1->setValue(210);
    v->cmdVidContr[f1Video::kPlay]->click();
    EXPECT_GE(gCurTime, 8.4);
    v->cmdVidContr[f1Video::kPause]->click();
}

TEST_F(VideoWindowTest, AFileThatDoesNotOpenChangesNothing)
{
    f1Video* v = open(Films::kTenSeconds);
    gStepN = 42;
    v->GoCurTime();
    const QSize frameSize = frame(v)->size();
    const QString missing = TestEnv::ScratchFolder() + QStringLiteral("/nowhere.avi");
    // An empty file and a film cut off before its first frame.
    const QString empty = TestEnv::ScratchFolder() + QStringLiteral("/empty.avi");
    TestEnv::WriteFile(empty, QByteArray());
    const QString cut = TestEnv::ScratchFolder() + QStringLiteral("/cut.mp4");
    TestEnv::WriteFile(cut, TestEnv::ReadFile(Films::Path(Films::kBusy)).left(600));
    for (const QString& bad : {missing, Films::Path(Films::kNoFilm), empty, cut}) {
        SCOPED_TRACE(bad.toStdString());
        gTimeStep = 0.04;
        const double clock = gCurTime;
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        EXPECT_FALSE(v->VideoFileOpen(bad));
        ASSERT_FALSE(Dialogs::History().empty());
        EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("Can't open file: ") + bad);
        EXPECT_EQ(v->windowTitle(), Films::Path(Films::kTenSeconds));
        EXPECT_EQ(v->mFileName, Films::Path(Films::kTenSeconds));
        EXPECT_EQ(v->mFrameN, 250);
        EXPECT_EQ(gStepN, 42);
        EXPECT_EQ(gCurTime, clock);
        EXPECT_EQ(shown(v), 42);
        EXPECT_EQ(frame(v)->size(), frameSize);
        // And the film still steps.
        v->cmdVidContr[f1Video::kNext]->click();
        EXPECT_EQ(shown(v), 43);
        v->cmdVidContr[f1Video::kPrev]->click();
    }
    EXPECT_EQ(Dialogs::History().size(), 4u);

    // Through "File...", cancelled or refused, the clock another window moved stays too.
    gCurTime = 2.5;
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, QString()));
    v->cmdChangeFile->click();
    EXPECT_DOUBLE_EQ(gCurTime, 2.5);
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, Films::Path(Films::kNoFilm)));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    v->cmdChangeFile->click();
    EXPECT_EQ(Dialogs::Pending(), 0);
    EXPECT_DOUBLE_EQ(gCurTime, 2.5);
    EXPECT_EQ(v->mFileName, Films::Path(Films::kTenSeconds));
}

TEST_F(VideoWindowTest, FileChangesTheFilmWhereTheOldOneStood)
{
    f1Video* v = open(Films::kTenSeconds);
    v->Slider1->setValue(12);  // 0.48 s
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, Films::Path(Films::kShort)));
    v->cmdChangeFile->click();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].title, QStringLiteral("Video Files"));
    Films::ExpectFilmChooser(Dialogs::History()[0]);
    EXPECT_EQ(v->mFileName, Films::Path(Films::kShort));
    EXPECT_EQ(v->mFrameN, 20);
    EXPECT_EQ(gStepN, 12);
    EXPECT_EQ(shown(v), 12);

    // Past the new film's end it wraps to the start.
    v->Slider1->setValue(19);
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, Films::Path(Films::kTenSeconds)));
    v->cmdChangeFile->click();
    EXPECT_EQ(shown(v), 19);
    v->Slider1->setValue(200);
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, Films::Path(Films::kShort)));
    v->cmdChangeFile->click();
    EXPECT_EQ(gStepN, 0);
    EXPECT_EQ(shown(v), 0);

    // Cancelled: nothing changes.
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, QString()));
    v->cmdChangeFile->click();
    EXPECT_EQ(v->mFileName, Films::Path(Films::kShort));
}

TEST_F(VideoWindowTest, AStillPictureIsAFilmOfOneFrame)
{
    f1Video* v = open(Films::kStill);
    EXPECT_EQ(v->mDuration, 0.0);
    EXPECT_EQ(v->mFrameN, 0);
    EXPECT_DOUBLE_EQ(gTimeStep, 0.04);
    EXPECT_EQ(v->picVideoWindow->Picture().size(), QSize(80, 60));
    EXPECT_EQ(v->picVideoWindow->Picture().pixelColor(10, 10), QColor(30, 120, 200));
    v->cmdVidContr[f1Video::kNext]->click();
    EXPECT_EQ(gStepN, 0);
    EXPECT_EQ(v->picVideoWindow->Picture().size(), QSize(80, 60));
}

TEST_F(VideoWindowTest, TheFilmsScaleSizesThePictureAndTheWindowHoldsIt)
{
    f1Video* v = open(Films::kBusy);
    EXPECT_TRUE(v->optSize[1]->isChecked());
    EXPECT_EQ(v->picVideoWindow->size(), QSize(320, 240));
    EXPECT_EQ(v->picControl->y(), 244);
    EXPECT_EQ(v->height(), 244 + v->picControl->height());

    v->optSize[2]->click();
    EXPECT_EQ(v->Scale(), 2.0);
    EXPECT_EQ(v->picVideoWindow->size(), QSize(640, 480));
    EXPECT_EQ(v->width(), 640);
    EXPECT_EQ(v->picControl->width(), 640);

    // The keys choose the scale without marking the option.
    QKeyEvent one(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    QApplication::sendEvent(v, &one);
    EXPECT_EQ(v->Scale(), 0.5);
    EXPECT_EQ(v->picVideoWindow->size(), QSize(160, 120));
    EXPECT_TRUE(v->optSize[2]->isChecked());
    // Never narrower than 7500 twips: the small picture stands in the middle.
    EXPECT_EQ(v->width(), 500);
    EXPECT_EQ(v->picVideoWindow->x(), 170);
    EXPECT_TRUE(WindowFit::Problems(v).isEmpty()) << WindowFit::Problems(v).join(u'\n').toStdString();
}

TEST_F(VideoWindowTest, AResizedWindowFitsThePictureWithItsShapeWhileLocked)
{
    f1Video* v = open(Films::kBusy);
    QMdiSubWindow* sub = frame(v);
    const QSize margins = sub->size() - v->size();
    const int strip = v->picControl->height();

    // Taller than the film: the width decides.
    sub->resize(QSize(600, 700 + strip) + margins);
    QApplication::processEvents();
    EXPECT_EQ(v->picVideoWindow->size(), QSize(600, 450));
    EXPECT_EQ(v->picControl->y(), 454);

    // Wider than the film: the height decides and the picture stands in the middle.
    sub->resize(QSize(900, 304 + strip) + margins);
    QApplication::processEvents();
    EXPECT_EQ(v->picVideoWindow->size(), QSize(400, 300));
    EXPECT_EQ(v->picVideoWindow->x(), 250);

    // Unlocked, the picture takes the whole room above the controls.
    v->chAspect->click();
    EXPECT_EQ(v->picVideoWindow->size(), QSize(900, 300));

    // Narrower than 7500 twips is not taken.
    sub->resize(QSize(300, 304 + strip) + margins);
    QApplication::processEvents();
    EXPECT_EQ(v->width(), 500);
}

TEST_F(VideoWindowTest, AFilmLargerThanTheClientAreaOpensFittedIntoIt)
{
    f1Video* v = open(Films::kLarge);
    const QRect area(QPoint(0, 0), main->mdiArea->viewport()->size());
    EXPECT_TRUE(area.contains(frame(v)->geometry())) << frame(v)->geometry().width();
    const QSize picture = v->picVideoWindow->size();
    EXPECT_LT(picture.width(), 1280);
    EXPECT_NEAR(picture.height() * 16.0 / 9, picture.width(), 2);
    EXPECT_EQ(Shown(v->picVideoWindow->Picture()), 0);
}

TEST_F(VideoWindowTest, TheWindowKeepsItsPlace)
{
    f1Video* v = open(Films::kTenSeconds);
    frame(v)->move(120, 90);
    const QSize size = frame(v)->size();
    frame(v)->close();
    QApplication::processEvents();
    EXPECT_EQ(Settings::GetSetting(QStringLiteral("1Video"), QStringLiteral("Left"), QString()),
              QStringLiteral("1800"));
    EXPECT_EQ(Settings::GetSetting(QStringLiteral("1Video"), QStringLiteral("Top"), QString()),
              QStringLiteral("1350"));
    EXPECT_EQ(Settings::GetSetting(QStringLiteral("1Video"), QStringLiteral("Width"), QString()),
              QString::number(size.width() * 15));

    // The next window stands there, sized by its own film.
    f1Video* w = open(Films::kBusy);
    EXPECT_EQ(frame(w)->pos(), QPoint(120, 90));
    EXPECT_EQ(w->picVideoWindow->size(), QSize(320, 240));
}

TEST_F(VideoWindowTest, Screenshot)
{
    f1Video* v = open(Films::kBusy);
    gStepN = 30;
    v->GoCurTime();
    QApplication::processEvents();
    EXPECT_TRUE(WindowFit::Problems(v).isEmpty()) << WindowFit::Problems(v).join(u'\n').toStdString();
    if (!Films::Screenshot(frame(v), QStringLiteral("f1Video")))
        GTEST_SKIP() << "KESTANE_SCREENSHOTS not set";
    v->optSize[0]->click();
    QApplication::processEvents();
    Films::Screenshot(frame(v), QStringLiteral("f1Video_50"));
    f1Video* w = open(Films::kTenSeconds);
    gStepN = 100;
    w->GoCurTime();
    QApplication::processEvents();
    Films::Screenshot(frame(w), QStringLiteral("f1Video_small"));
}

} // namespace
