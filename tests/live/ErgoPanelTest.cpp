// The ergometer panel: its stroke detection (catch and finish on the key
// channel, work and impulse of the handle force), its catch timing, the panel
// per sample and per timer tick, its keys, the damp and monitor logs, closing
// with and without a recording, and the panel fed end to end through its own
// serial port (a pseudo-terminal) by the unit simulator. With KESTANE_SCREENSHOTS
// set, a picture of the panel is saved there.
#include "live/CatchRower.h"
#include "live/LivePanelFixture.h"

#include "acquisition/mBinIO.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "acquisition/mPMI.h"
#include "analysis/fData02view.h"
#include "app/frmMain.h"
#include "core/PlayClock.h"
#include "core/mGlobData.h"
#include "core/mProcFuncs.h"
#include "live/cData01real.h"
#include "live/fData01Catch.h"
#include "live/fData01Coach.h"
#include "live/fData01RP3.h"
#include "live/StrokeTally.h"
#include "live/mErgoStroke.h"
#include "platform/Dialogs.h"
#include "platform/PictureBox.h"
#include "platform/VbColor.h"
#include "support/TestEnv.h"
#include "support/UnitLink.h"
#include "support/UnitSimulator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSerialPort>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using CatchRower::Rower;
using mErgoStroke::ErgCatch;
using mErgoStroke::ErgStroke;
using UnitLink::WaitFor;

namespace {

// Key channel 1 (unit gain), handle force 3 (unit gain), seat 6 (unit gain).
void PlainChannels()
{
    gSess.Main.ChanCount = 8;
    gSess.Calibr.assign(9, ChannelRec{});
    for (auto& c : gSess.Calibr)
        c.Q1 = 1;
    gKeyChan = 1;
    gKeyCoef1 = 1;
    gKeyCoef0 = 0;
    gH1Chan = 3;
    gH1Coef1 = 1;
    gH1Coef0 = 0;
    gSeatChan = 6;
}

void Sample(double t, double key, double force = 0, double seat = 0)
{
    mComFast::gRawRow[0] = t;
    mComFast::gRawRow[1] = key;
    mComFast::gRawRow[3] = force;
    mComFast::gRawRow[6] = seat;
}

void Shot(QWidget* w, const char* name)
{
    const QByteArray dir = qgetenv("KESTANE_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    w->grab().save(QString::fromLocal8Bit(dir) + u'/' + QLatin1String(name));
}

int pixelsOf(const QImage& img, QColor c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, y) == c;
    return n;
}

void press(QWidget* w, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QApplication::sendEvent(w, &down);
}

// ---------------------------------------------------------------------------
// Stroke detection and catch timing

// A run of equal key values is one value (a fast unit samples a turn alike two
// or more times), timed at its last sample, where the key value leaves it.
TEST(ErgoStroke, CatchAtAMinimumFinishAtAMaximumARunOfEqualValuesCountsOnce)
{
    struct Case {
        std::vector<double> keys; // oldest first, 0.1 s apart
        int catchAt, finishAt;    // sample (1-based) that is the catch or finish; 0 none
    };
    const Case cases[] = {
        {{5, 4, 3, 3.5, 4}, 3, 0}, {{5, 6, 7, 6.5, 6}, 0, 3},
        {{5, 4, 3, 3, 4, 5}, 4, 0},    // a bottom of two samples
        {{5, 4, 3, 3, 3, 4, 5}, 5, 0}, // and of three
        {{5, 4, 3, 4, 4, 5}, 3, 0},    // a flat step in the rise after it
        {{5, 4, 3, 3, 4}, 0, 0},       // one rise after it is not enough
        {{5, 6, 7, 7, 6, 5}, 0, 4},    // a top of two samples
        {{5, 6, 7, 7, 7, 6, 5}, 0, 5}, // and of three
        {{5, 6, 7, 6, 6, 5}, 0, 3},    // a flat step in the fall after it
        {{5, 6, 7, 7, 6}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys));
        TestEnv::ResetGlobals();
        PlainChannels();
        ErgStroke s;
        // Level samples first, so the history holds no zeros.
        for (int i = 0; i < 4; ++i) {
            Sample(0.1 * i, c.keys[0]);
            EXPECT_FALSE(s.CheckCycle());
        }
        s.CatchT = -1;
        int strokes = 0;
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            Sample(1 + 0.1 * double(i), c.keys[i]);
            strokes += s.CheckCycle() ? 1 : 0;
        }
        EXPECT_EQ(strokes, c.finishAt ? 1 : 0);
        if (c.finishAt) {
            EXPECT_DOUBLE_EQ(s.Strokes.LastT, 1 + 0.1 * (c.finishAt - 1));
        }
        // A panel's first finish only starts its count.
        EXPECT_EQ(s.Strokes.Started, c.finishAt != 0);
        if (c.catchAt) {
            EXPECT_DOUBLE_EQ(s.CatchT, 1 + 0.1 * (c.catchAt - 1));
            EXPECT_DOUBLE_EQ(s.CatchX, c.keys[size_t(c.catchAt - 1)]);
        } else {
            EXPECT_EQ(s.CatchT, -1);
        }
        EXPECT_EQ(mComFast::gSourceStrokes.Count, 0);
    }
}

// A triangle of key values, catch (0) at k*2 s, finish (1) at k*2 + 1 s, 10 samples a second;
// the handle force is 100 during the drive.
TEST(ErgoStroke, StrokeValuesAndTheirRestart)
{
    PlainChannels();
    ErgStroke s;
    std::vector<double> finishes;
    for (int i = 0; i <= 61; ++i) {
        const double t = 0.1 * i;
        const double phase = std::fmod(t, 2.0);
        const double key = phase <= 1 ? phase : 2 - phase;
        Sample(t, key, phase < 1 ? 100 : 0);
        if (s.CheckCycle()) {
            finishes.push_back(s.Strokes.LastT);
            SCOPED_TRACE(t);
            // The first drive's catch came with the first sample, which has nothing
            // before it: that drive has no time or length of its own.
            EXPECT_NEAR(gDriveT, finishes.size() > 1 ? 1 : 0, 1e-9);
            EXPECT_NEAR(gStrLength, finishes.size() > 1 ? 1 : 0, 1e-9);
            if (finishes.size() > 1) {
                EXPECT_NEAR(mComFast::gSourceStrokes.Rate, 30, 1e-9);
                EXPECT_NEAR(gRecovT, 1, 1e-9);
                EXPECT_NEAR(gMaxFT, 0.1, 1e-9); // the peak force first met one sample after the catch
            }
            // Started again for the next stroke.
            EXPECT_EQ(gMaxForce, 0);
            EXPECT_EQ(gImpulse, 0);
            EXPECT_EQ(gWPS, 0);
        }
    }
    // Finishes at 1, 3 and 5 s; the first only starts the count (no period from unit time 0).
    ASSERT_EQ(finishes.size(), 3u);
    EXPECT_NEAR(finishes[2], 5, 1e-9);
    EXPECT_EQ(mComFast::gSourceStrokes.Count, 2);
    EXPECT_NEAR(s.Strokes.PeriodSum, 4, 1e-9);
    // The third stroke: work 100 N over 1 m less the first half step (force from 0), in a 2 s cycle.
    // The third stroke: nine steps of 0.1 at 100 N, the last at a mean of 50 N
    // (the force is 0 at the finish): 95 J in a 2 s cycle, 95 N s over a 1 s drive.
    EXPECT_NEAR(gPower, 95.0 / 2, 1e-6);
    EXPECT_NEAR(gAverForce, 95, 1e-6);
    EXPECT_NEAR(s.Strokes.AverageRate, 2 * 60.0 / 4, 1e-9);
}

TEST(ErgoStroke, FinishesTwoSecondsApartGiveRateThirtyAndNoForceWithoutH1)
{
    PlainChannels();
    gH1Chan = -1; // no "H1" channel
    ErgStroke s;
    // Finishes at 2, 4 and 6 s of the unit's clock.
    for (int i = 0; i <= 70; ++i) {
        const double t = 0.1 * i;
        const double phase = std::fmod(t + 1, 2.0);
        Sample(t, 1 - std::abs(1 - phase), 500);
        mComFast::gRawRow[3] = 500; // a force element that is no "H1" channel
        s.CheckCycle();
        EXPECT_EQ(gWPS, 0);
        EXPECT_EQ(gMaxForce, 0);
    }
    EXPECT_EQ(mComFast::gSourceStrokes.Count, 2); // the first finish only starts the count
    EXPECT_NEAR(mComFast::gSourceStrokes.Rate, 30, 1e-9);
    EXPECT_NEAR(s.Strokes.AverageRate, 30, 1e-9);

    // No key channel: nothing at all.
    gKeyChan = 9;
    const double before = s.PrevKey;
    Sample(8, 100);
    EXPECT_FALSE(s.CheckCycle());
    EXPECT_EQ(s.PrevKey, before);
}

TEST(ErgoStroke, CatchCrossingsAndTheirFactor)
{
    PlainChannels();
    ErgCatch c;
    // Handle velocity -0.2 then +0.2 over equal steps: the crossing lies halfway, at 1.1 s.
    const double handle[] = {1.0, 0.98, 1.0};
    const double seat[] = {2.0, 1.99, 1.98, 2.0};
    Sample(1.0, handle[0], 0, seat[0]);
    EXPECT_FALSE(c.CheckCatch());
    Sample(1.1, handle[1], 0, seat[1]);
    EXPECT_FALSE(c.CheckCatch());
    Sample(1.2, handle[2], 0, seat[2]);
    EXPECT_FALSE(c.CheckCatch()); // the handle's catch waits for the seat's
    EXPECT_TRUE(c.HandleSet);
    EXPECT_NEAR(c.HandleT, 1.1, 1e-9);
    // Seat: -0.1 then +0.2 a step: the zero a third of the way across the last two steps.
    Sample(1.3, 0, 0, seat[3]);
    ASSERT_TRUE(c.CheckCatch());
    EXPECT_NEAR(c.SeatT, 1.1 + 0.2 * 0.1 / 0.3, 1e-9);
    EXPECT_NEAR(c.Factor, (c.SeatT - 1.1) * 1000, 1e-9);
    EXPECT_FALSE(c.HandleSet);
    EXPECT_FALSE(c.SeatSet);

    // A zero time step gives zero velocities; a seat channel outside the table times nothing.
    Sample(1.3, 5, 0, 5);
    EXPECT_FALSE(c.CheckCatch());
    EXPECT_EQ(c.PrevVH, 0);
    gSeatChan = 12;
    Sample(1.4, 0, 0, 0);
    EXPECT_FALSE(c.CheckCatch());
    EXPECT_EQ(c.PrevT, 1.3);
}

// ---------------------------------------------------------------------------
// The window

class ErgoPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<frmMain>();
        main->resize(1280, 800);
        main->show();
        session = UnitLink::MakeSession(TestEnv::ScratchFolder(), QStringLiteral("Erg"), 61, 0, 0, 2);
        CatchRower::SetUpSession();
        // Shown in a data view, as a session's channels are.
        for (ChannelRec& r : gSess.Calibr)
            r.Visible = 1;
        gSeatChan = 6;
        // The unit the panel's own port, and the recordings, take.
        unit.BeComPort1();
    }
    void TearDown() override { main.reset(); }

    fData01RP3* Open(int16_t playMode = 0)
    {
        auto* p = new fData01RP3(playMode);
        main->AddChild(p);
        return p;
    }
    QList<fData02view*> DataViews() const { return LivePanel::DataViews(*main); }
    // The rower's samples from..to straight into the current sample, as new packets.
    static void Row(fData01RP3* p, double from, double to)
    {
        const Rower r;
        for (double t = from; t <= to + 1e-9; t += 0.02) {
            r.ToRawRow(t);
            ++mComFast::gPacketCount;
            p->DrawData();
        }
    }

    UnitLink::PtyUnit unit;
    std::unique_ptr<frmMain> main;
    QString session;
};

TEST_F(ErgoPanelTest, OpensWithItsOwnLinkNoTagAndTheViews)
{
    fData01RP3* p = Open();
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Marlune Erg data"));
    // The dispatch does not reach it; the main window tells it of a new channel table.
    ASSERT_NE(frmMain::AsDataForm(main->mdiArea->subWindowList()[0]), nullptr);
    EXPECT_NE(frmMain::AsDataForm(main->mdiArea->subWindowList()[0])->Tag, QStringLiteral("D"));
    EXPECT_EQ(p->lbLabs[5]->text(), QStringLiteral("Press ENTER to start data sampling"));
    EXPECT_TRUE(p->Timer1->isActive());
    EXPECT_EQ(p->Timer1->interval(), 40);
    EXPECT_EQ(p->Views().size(), gSess.View1.size());
    // Its graphs read the live sample whatever the panel's play mode.
    EXPECT_EQ(p->Views()[0]->cPlayMode, 1);
    EXPECT_EQ(p->parentWidget()->size(), main->mdiArea->viewport()->size());
    EXPECT_GT(p->Picture1->width(), p->width() / 2);
    EXPECT_LE(p->Picture1->geometry().right(), p->lbData[0]->parentWidget()->geometry().left());
}

TEST_F(ErgoPanelTest, StrokesShowTheirValuesAndRestartTheGraphsBelowPlayModeTen)
{
    for (int16_t mode : {0, 12}) {
        SCOPED_TRACE(mode);
        mComFast::gSourceStrokes = {};
        fData01RP3* p = Open(mode);
        // The finishes (the handle's turn, the key's maximum) at 1 and 3 s, each seen two
        // samples later: the first only starts the count and shows no rate, nor a drive
        // whose catch came before the panel's first sample.
        Row(p, 0.5, 1.6);
        const bool shown = mode < 10;
        EXPECT_EQ(mComFast::gSourceStrokes.Count, 0);
        EXPECT_EQ(p->lbData[3]->text(), shown ? QStringLiteral("000") : QString());
        EXPECT_TRUE(p->lbData[2]->text().isEmpty());
        EXPECT_TRUE(p->lbData[4]->text().isEmpty());
        Row(p, 1.62, 3.6);
        EXPECT_EQ(mComFast::gSourceStrokes.Count, 1);
        EXPECT_EQ(p->lbData[3]->text(), shown ? QStringLiteral("001") : QString());
        EXPECT_EQ(p->lbData[2]->text(), shown ? QStringLiteral("30.0") : QString());
        EXPECT_EQ(p->lbData[4]->text(), shown ? QStringLiteral("1.00") : QString());
        EXPECT_EQ(p->lbData[0]->text(), QStringLiteral("03.6"));
        // 156 samples; the stroke at the 128th restarts the ring.
        EXPECT_EQ(p->mCurP, shown ? 29 : 156);
        p->close();
        QApplication::processEvents();
    }
}

TEST_F(ErgoPanelTest, TheTimerRepeatsNoSampleAndTakesOneThatCameAnotherWay)
{
    fData01RP3* p = Open();
    Row(p, 0.5, 1.0);
    const ErgStroke before = p->Stroke();
    const int32_t cur = p->mCurP;
    p->Timer1_Timer(); // no new packet: a repaint only
    EXPECT_EQ(p->mCurP, cur);
    EXPECT_EQ(p->Stroke().PrevKey, before.PrevKey);
    EXPECT_EQ(p->Stroke().PrevT, before.PrevT);

    // A packet the main window's link decoded in the meantime is a new sample.
    Rower().ToRawRow(1.02);
    ++mComFast::gPacketCount;
    p->Timer1_Timer();
    EXPECT_EQ(p->mCurP, (cur + 1) % 255);
    EXPECT_DOUBLE_EQ(p->Stroke().PrevT, 1.02);
}

TEST_F(ErgoPanelTest, KeysRecordPauseOnlyAReplayAndClose)
{
    fData01RP3* p = Open();
    press(p, Qt::Key_Space);
    EXPECT_FALSE(gReplayOn);

    const QString log = TestEnv::ScratchFolder() + QStringLiteral("/one.zqr");
    TestEnv::WriteFile(log, UnitSimulator::MasterPacket(Rower().Packet(1)));
    mBinIO::OpenLogForReplay(log);
    press(p, Qt::Key_Space);
    EXPECT_FALSE(gReplayOn);
    press(p, Qt::Key_Space);
    EXPECT_TRUE(gReplayOn);

    // A recording takes the unit's packets: the replay ends first, when the user agrees.
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::Yes));
    press(p, Qt::Key_Return);
    ASSERT_TRUE(gLogOn);
    EXPECT_FALSE(mBinIO::ReplayFileOpen());
    EXPECT_EQ(Dialogs::History().back().text,
              QStringLiteral("A log is being replayed. Stop the replay to start a recording?"));
    EXPECT_EQ(mBinIO::gLogFileName, gSessionFolder + QStringLiteral("Erg_002.zqr"));
    ASSERT_TRUE(mBinIO::AppendPacket(UnitSimulator::MasterPacket(Rower().Packet(1))));
    EXPECT_EQ(p->lbLabs[5]->text(), QStringLiteral("Press ESC to finish sampling"));

    QPointer<QWidget> watch(p);
    press(p, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(watch.isNull());
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(DataViews().size(), 1); // the recording it ended
}

// A recording that runs when the panel opens goes on into it, as into the
// other live panels (the opening ended it, the log cut short while the unit
// went on), and ends when the panel closes, its data view opened.
TEST_F(ErgoPanelTest, OpeningCarriesOnARunningRecording)
{
    ASSERT_TRUE(mBinIO::StartLog());
    const QString path = mBinIO::RecordingPath();
    const QByteArray p1 = UnitSimulator::MasterPacket(Rower().Packet(1));
    const QByteArray p2 = UnitSimulator::MasterPacket(Rower().Packet(1.02));
    ASSERT_TRUE(mBinIO::AppendPacket(p1));
    fData01RP3* p = Open();
    EXPECT_TRUE(gLogOn);
    EXPECT_EQ(mBinIO::RecordingPath(), path);
    EXPECT_EQ(p->lbLabs[5]->text(), QStringLiteral("Press ESC to finish sampling"));
    ASSERT_TRUE(mBinIO::AppendPacket(p2));
    p->close();
    QApplication::processEvents();
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(TestEnv::ReadFile(path), p1 + p2);
    ASSERT_EQ(DataViews().size(), 1);
    EXPECT_EQ(DataViews()[0]->mRawFN, path);
}

// The ergometer panel holds the main window's data port while it is open (its
// timer takes the samples that come that way): its Esc closes that port only
// when no other window holds it. (Esc closed the port under a coach's panel
// that showed the unit.)
TEST_F(ErgoPanelTest, EscClosesNoPortAnotherWindowHolds)
{
    UnitLink::PtyUnit pty;
    ASSERT_TRUE(pty.IsOpen());
    qputenv("KESTANE_SERIAL_PORTS", pty.SlavePath().toLocal8Bit());
    main->mnuSampleCoach_Click();
    ASSERT_TRUE(main->MSComm1->isOpen());
    // Its own port finds the unit's device held by the main window's link.
    qputenv("KESTANE_SERIAL_PORTS", "/nonexistent/kestane-port");
    for (const bool coachOpen : {true, false}) {
        SCOPED_TRACE(coachOpen ? "beside the coach's panel" : "alone");
        fData01RP3* p = Open();
        EXPECT_FALSE(p->MSComm1->isOpen());
        if (!coachOpen) {
            LivePanel::Child<fData01Coach>(*main)->close();
            QApplication::processEvents();
            ASSERT_TRUE(main->MSComm1->isOpen());
        }
        press(p, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(main->MSComm1->isOpen(), coachOpen);
    }
}

TEST_F(ErgoPanelTest, DampLogIsOpenedEmptyAskedBeforeReplacingAndReportedWhenItCannotBe)
{
    fData01RP3* p = Open();
    const QString path = gSessionFolder + QStringLiteral("Erg.log");
    p->cmdDamp->click();
    EXPECT_TRUE(p->DampLogOn());
    EXPECT_EQ(p->cmdDamp->text(), QStringLiteral("Stop Damp"));
    EXPECT_TRUE(QFile::exists(path));
    p->cmdDamp->click();
    EXPECT_FALSE(p->DampLogOn());
    EXPECT_EQ(p->cmdDamp->text(), QStringLiteral("Start Damp"));

    TestEnv::WriteFile(path, "kept");
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::No));
    p->cmdDamp->click();
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("Are you sure to replace file ") + path + u'?');
    EXPECT_EQ(Dialogs::History().back().title, QStringLiteral("Warning!"));
    EXPECT_FALSE(p->DampLogOn());
    EXPECT_EQ(TestEnv::ReadFile(path), QByteArray("kept"));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::Yes));
    p->cmdDamp->click();
    EXPECT_TRUE(p->DampLogOn());
    EXPECT_TRUE(TestEnv::ReadFile(path).isEmpty());
    p->cmdDamp->click();

    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the log would go
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    p->cmdDamp->click();
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("Can't open file: ") + path);
    EXPECT_FALSE(p->DampLogOn());
    EXPECT_EQ(p->cmdDamp->text(), QStringLiteral("Start Damp"));
}

TEST_F(ErgoPanelTest, MonitorLogKeepsTheRawLogsNameForTheDataView)
{
    fData01RP3* p = Open();
    press(p, Qt::Key_Return); // raw log Erg_002.zqr, counter 3
    const QString raw = mBinIO::gLogFileName;
    ASSERT_TRUE(mBinIO::AppendPacket(UnitSimulator::MasterPacket(Rower().Packet(1))));
    p->cmdLog->click();
    EXPECT_TRUE(mPMI::gPMLogOn);
    EXPECT_EQ(p->cmdLog->text(), QStringLiteral("Stop Log"));
    EXPECT_EQ(mPMI::gPMLogFileName, gSessionFolder + QStringLiteral("PMlog003.csv"));
    EXPECT_EQ(mBinIO::gLogFileName, raw);
    p->cmdLog->click();
    EXPECT_FALSE(mPMI::gPMLogOn);
    EXPECT_EQ(p->cmdLog->text(), QStringLiteral("Start Log"));
    p->cmdLog->click(); // PMlog004, left open: closing the panel closes it

    p->close();
    QApplication::processEvents();
    EXPECT_FALSE(mPMI::gPMLogOn);
    const auto views = DataViews();
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views[0]->mRawFN, raw);
    EXPECT_EQ(views[0]->mDType, 0);
    EXPECT_EQ(views[0]->txtComments->text(), QStringLiteral("Sample 02"));
}

TEST_F(ErgoPanelTest, ClosingWithoutARecordingOpensNothingAndPlayModeSixteenNoView)
{
    fData01RP3* p = Open();
    gDT = 0.04;
    gDTcur = 0.02;
    p->close();
    QApplication::processEvents();
    EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
    EXPECT_DOUBLE_EQ(gDTcur, 0.04);

    p = Open(16);
    press(p, Qt::Key_Return);
    ASSERT_TRUE(gLogOn);
    const QString raw = mBinIO::gLogFileName;
    p->close();
    QApplication::processEvents();
    EXPECT_FALSE(gLogOn);
    EXPECT_FALSE(mBinIO::LogFileOpen());
    EXPECT_TRUE(QFile::exists(raw));
    EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
}

// An entry that no window calls, in both panels of this half: 6 closes, 3 and
// above 6 do nothing, the others move the play row to the play clock and draw.
TEST_F(ErgoPanelTest, DoActionOfTheErgometerAndCatchTrainingPanels)
{
    SampleMatrix& fresh = gData.Fresh(16, 9);
    for (int k = 0; k <= 9; ++k)
        fresh(0, k) = 0.1 * k;
    auto run = [&](auto* panel) {
        const int32_t cur = panel->mCurP;
        for (int16_t i : {3, 7}) {
            panel->DoAction(i);
            EXPECT_EQ(panel->mCurP, cur) << i;
        }
        mProcFuncs::gPlayRow = 0;
        gCurTime = 0.45;
        panel->DoAction(0);
        EXPECT_EQ(mProcFuncs::gPlayRow, 4);
        EXPECT_EQ(panel->mCurP, (cur + 1) % 255);
        QPointer<QWidget> watch(panel);
        panel->DoAction(6);
        QApplication::processEvents();
        EXPECT_TRUE(watch.isNull());
    };
    run(Open());
    auto* catchPanel = new fData01Catch;
    main->AddChild(catchPanel);
    run(catchPanel);
    EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
}

// The simulator rows into the panel's own port: strokes, rate, catch factor,
// a recording of exactly the packets after Enter, and its data view on close.
TEST_F(ErgoPanelTest, FedThroughItsOwnSerialPort)
{
    UnitLink::PtyUnit pty;
    ASSERT_TRUE(pty.IsOpen());
    qputenv("KESTANE_SERIAL_PORTS", pty.SlavePath().toLocal8Bit());
    mComFast::gSourceStrokes = {};
    fData01RP3* p = Open();
    ASSERT_TRUE(p->MSComm1->isOpen());
    EXPECT_FALSE(main->MSComm1->isOpen());
    EXPECT_EQ(mComFast::gPacketLen, 39);

    // A seat that turns halfway between two samples stands still for one of
    // them, and a catch needs a falling velocity right before a rising one.
    Rower r;
    r.seatLag = 0.025;
    auto send = [&](double from, double to) {
        QByteArray stream;
        int n = 0;
        for (double t = from; t <= to + 1e-9; t += 0.02, ++n)
            stream += UnitSimulator::MasterPacket(r.Packet(t));
        const int32_t target = mComFast::gPacketCount + n;
        for (qsizetype at = 0; at < stream.size(); at += 200) {
            EXPECT_TRUE(pty.Send(stream.mid(at, 200)));
            UnitLink::RunEventsFor(1);
        }
        EXPECT_TRUE(WaitFor([&] { return mComFast::gPacketCount == target; })) << mComFast::gPacketCount;
        return stream;
    };
    // A header that announces a payload longer than the link's packets is dropped with its sync byte.
    ASSERT_TRUE(pty.Send(QByteArray("\x81\x00\x7f\x7f", 4)));
    send(0.5, 4.0);
    press(p, Qt::Key_Return);
    ASSERT_TRUE(gLogOn);
    const QString raw = mBinIO::gLogFileName;
    const QByteArray recorded = send(4.02, 10.9);

    // Finishes (the handle's turn) at 1, 3, 5, 7, 9 s: the first starts the count, four strokes at rate 30.
    EXPECT_EQ(p->lbData[3]->text(), QStringLiteral("004"));
    EXPECT_EQ(p->lbData[2]->text(), QStringLiteral("30.0"));
    EXPECT_EQ(p->lbData[4]->text(), QStringLiteral("1.00"));
    EXPECT_EQ(p->lbData[0]->text(), QStringLiteral("10.9"));
    // The seat turns 25 ms after the handle. Each zero is placed on the straight
    // line between the last two velocities, which puts the seat's 5 ms late: 30 ms.
    EXPECT_NEAR(p->CatchFactor(), 30, 2);
    EXPECT_EQ(p->lbData[1]->text(), QString::number(qRound(p->CatchFactor())));
    EXPECT_GT(pixelsOf(p->Picture1->Image(), ToQColor(uint32_t(gRGBArr[1]))), 100);
    Shot(p->parentWidget(), "ergometer_panel.png");

    p->close();
    QApplication::processEvents();
    EXPECT_EQ(TestEnv::ReadFile(raw), recorded);
    const auto views = DataViews();
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views[0]->mRawFN, raw);
}

// The unit switched off and on mid-piece, its clock starting again at 0.2 s
// while the rower rows on, eight packets a write, at 25 and at 100 Hz: no
// stroke, drive or catch is timed across the restart. The panel starts its
// count again, as the panels on the main window's link do, and shows what a
// panel opened at the restart shows. (It counted the finish after the
// restart with a cycle of -2.3 s, a rate of -26.1, and its average rate read
// 64.9 for strokes of 2 s.)
TEST_F(ErgoPanelTest, AUnitRestartedMidPieceTimesNothingAcrossTheRestart)
{
    UnitLink::PtyUnit pty;
    ASSERT_TRUE(pty.IsOpen());
    qputenv("KESTANE_SERIAL_PORTS", pty.SlavePath().toLocal8Bit());
    Rower r;
    r.seatLag = 0.025;
    // Catches at whole periods (2 s), finishes a second later; the restart 0.5 s into the drive at 4 s.
    constexpr double kRestartAt = 4.5, kClockAfter = 0.2;
    struct Shown {
        // Time, catch factor, rate, count, drive time and stroke length.
        std::vector<std::string> texts;
        int32_t count = 0;
        double rate = 0, factor = 0;
    };
    const auto run = [&](int hz, double from, double to) {
        mComFast::gSourceStrokes = {};
        fData01RP3* p = Open();
        EXPECT_TRUE(p->MSComm1->isOpen());
        QByteArray stream;
        int n = 0;
        for (int k = 0;; ++k, ++n) {
            const double t = from + double(k) / hz;
            if (t > to + 1e-9)
                break;
            UnitSimulator::MasterSample s = r.Packet(t);
            if (t >= kRestartAt - 1e-9)
                s.TimeMs = std::llround((t - kRestartAt + kClockAfter) * 1000);
            stream += UnitSimulator::MasterPacket(s);
        }
        const int32_t target = mComFast::gPacketCount + n;
        const qsizetype eight = 8 * stream.size() / n;
        for (qsizetype at = 0; at < stream.size(); at += eight) {
            EXPECT_TRUE(pty.Send(stream.mid(at, eight)));
            UnitLink::RunEventsFor(1);
        }
        EXPECT_TRUE(WaitFor([&] { return mComFast::gPacketCount == target; })) << mComFast::gPacketCount;
        Shown shown;
        for (int i : {0, 1, 2, 3, 4, 7})
            shown.texts.push_back(p->lbData[std::size_t(i)]->text().toStdString());
        shown.count = p->Stroke().Strokes.Count;
        shown.rate = p->Stroke().Strokes.AverageRate;
        shown.factor = p->CatchFactor();
        p->close();
        QApplication::processEvents();
        return shown;
    };
    for (const int hz : {25, 100}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        const Shown restarted = run(hz, 0.5, 9.6);
        // The finishes after the restart at 5, 7 and 9 s: the first starts the count again.
        EXPECT_EQ(restarted.count, 2);
        EXPECT_DOUBLE_EQ(restarted.rate, 30);
        EXPECT_EQ(restarted.texts[2], "30.0");
        EXPECT_EQ(restarted.texts[3], "002");
        EXPECT_EQ(restarted.texts[4], "1.00");
        EXPECT_NEAR(restarted.factor, 30, 10);
        // A panel opened as the unit restarts shows the same.
        const Shown opened = run(hz, kRestartAt, 9.6);
        EXPECT_EQ(restarted.texts, opened.texts);
        EXPECT_EQ(restarted.count, opened.count);
        EXPECT_EQ(restarted.rate, opened.rate);
        EXPECT_EQ(restarted.factor, opened.factor);
    }
}

// A drop-out of the panel's link: the unit's packets from 4.5 s to 14.5 s
// lost while the rower rows on, at 25 and at 100 Hz. The panel counts no
// stroke across the gap (the first finish after it only starts the count
// again), and its count and times go on. (It counted the finish at 15 s with a
// cycle of 12 s, and its average rate read 13.3 for strokes of 2 s.)
TEST_F(ErgoPanelTest, ADropOutCountsNoStrokeAcrossItsGap)
{
    UnitLink::PtyUnit pty;
    ASSERT_TRUE(pty.IsOpen());
    qputenv("KESTANE_SERIAL_PORTS", pty.SlavePath().toLocal8Bit());
    Rower r;
    r.seatLag = 0.025;
    for (const int hz : {25, 100}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        mComFast::gSourceStrokes = {};
        fData01RP3* p = Open();
        ASSERT_TRUE(p->MSComm1->isOpen());
        QByteArray stream;
        int n = 0;
        // Finishes at 1, 3 ... 19 s, catches a second before each.
        for (int k = 0;; ++k) {
            const double t = 0.5 + double(k) / hz;
            if (t > 19.6 + 1e-9)
                break;
            if (t > 4.5 - 1e-9 && t < 14.5 - 1e-9)
                continue;
            stream += UnitSimulator::MasterPacket(r.Packet(t));
            ++n;
        }
        const int32_t target = mComFast::gPacketCount + n;
        const qsizetype eight = 8 * stream.size() / n;
        for (qsizetype at = 0; at < stream.size(); at += eight) {
            EXPECT_TRUE(pty.Send(stream.mid(at, eight)));
            UnitLink::RunEventsFor(1);
        }
        EXPECT_TRUE(WaitFor([&] { return mComFast::gPacketCount == target; })) << mComFast::gPacketCount;
        // The finish at 3 s, then those at 17 and 19 s: the one at 15 s only starts the count again.
        const StrokeTally& strokes = p->Stroke().Strokes;
        EXPECT_EQ(strokes.Count, 3);
        EXPECT_DOUBLE_EQ(strokes.PeriodSum, 6);
        EXPECT_DOUBLE_EQ(strokes.AverageRate, 30);
        EXPECT_EQ(p->lbData[2]->text(), QStringLiteral("30.0"));
        EXPECT_EQ(p->lbData[3]->text(), QStringLiteral("003"));
        EXPECT_EQ(p->lbData[4]->text(), QStringLiteral("1.00"));
        EXPECT_EQ(p->lbData[0]->text(), QStringLiteral("19.6"));
        EXPECT_NEAR(p->CatchFactor(), 30, 10);
        p->close();
        QApplication::processEvents();
    }
}

} // namespace
