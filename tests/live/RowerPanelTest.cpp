// The rower's panel: what it takes from the session and the settings store as
// it opens, its graphs, strokes and labels per sample, the target curve,
// Space and Esc, its saved place, and the end of a recording when it opens
// and when it closes.
#include "live/LivePanelFixture.h"

#include "acquisition/mBinIO.h"
#include "analysis/fData02view.h"
#include "app/frmMain.h"
#include "core/PlayClock.h"
#include "core/mProcFuncs.h"
#include "live/fData01real.h"
#include "live/mTargets.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "platform/VbColor.h"
#include "support/UnitLink.h"
#include "support/UnitSimulator.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kModels = QStringLiteral("Models");

class RowerPanelTest : public ::testing::Test {
protected:
    void SetUp() override { LivePanel::UseExampleSession(); }

    // A panel inside a main window, as the menu opens it.
    fData01real* OpenInMain()
    {
        // The unit the recordings take their link to.
        unit.BeComPort1();
        main = std::make_unique<frmMain>();
        main->resize(1000, 760);
        main->show();
        auto* p = new fData01real;
        main->AddChild(p);
        return p;
    }

    QList<fData02view*> DataViews() const { return LivePanel::DataViews(*main); }

    static void Key(QWidget* w, Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }

    void TearDown() override { main.reset(); }

    UnitLink::PtyUnit unit;
    std::unique_ptr<frmMain> main;
};

} // namespace

TEST_F(RowerPanelTest, OpensWithItsGraphsSettingsAndChannels)
{
    gSess.Main.SamplePeriod = 0.02;
    gDTcur = 0.04;
    Settings::SaveDouble(kModels, QStringLiteral("gRSFval1"), 0.45);
    fData01real p;
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Rower's Panel"));
    EXPECT_EQ(p.Tag, QStringLiteral("D"));
    EXPECT_EQ(p.mPlayMode, 2);
    EXPECT_DOUBLE_EQ(gDTcur, 0.02);
    ASSERT_EQ(p.mViews.size(), 4u);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(p.mViews[std::size_t(r)]->Parent, &p);
        EXPECT_EQ(p.mViews[std::size_t(r)]->cViewN, r);
        EXPECT_EQ(p.mViews[std::size_t(r)]->cPlayMode, 2);
    }
    EXPECT_EQ(p.BackColor, uint32_t(gRGBArr[0]));
    EXPECT_EQ(p.mStroke.mLevel, -40);
    EXPECT_EQ(p.mStroke.mKeyQ1, 0.02);
    EXPECT_FALSE(p.mStroke.mKeyBad);
    // The seat channel is the first "S" row: S1 is channel 6.
    EXPECT_EQ(gSeatChan, 6);
    EXPECT_FALSE(p.mSeatBad);
    EXPECT_EQ(p.mSeatQ1, 0.0001);
    // The panel's own defaults where the store has no key; a stored value wins.
    EXPECT_EQ(gCFLow, -35);
    EXPECT_EQ(gCFHigh, -15);
    EXPECT_EQ(gRSFLow, 85);
    EXPECT_EQ(gRSFHigh, 100);
    EXPECT_EQ(gRSFval0, 0.2);
    EXPECT_EQ(gRSFval1, 0.45);
    EXPECT_EQ(p.mRSFLevel, 0.45);
    // Labels with their captions; index 1 does not exist.
    EXPECT_EQ(p.lbLabs[0]->text(), QStringLiteral("Time (s)"));
    EXPECT_EQ(p.lbLabs[1], nullptr);
    EXPECT_EQ(p.lbLabs[2]->text(), QStringLiteral("Stroke rate"));
    EXPECT_EQ(p.lbLabs[3]->text(), QStringLiteral("Strokes"));
}

TEST_F(RowerPanelTest, SeatChannelOnlyInTheLastRowIsNotTaken)
{
    for (std::size_t r = 1; r < gSess.Calibr.size(); ++r)
        gSess.Calibr[r].ParamID = QStringLiteral("X%1").arg(r);
    gSess.Calibr.back().ParamID = QStringLiteral("S9");
    gSeatChan = 7;
    fData01real p;
    EXPECT_EQ(gSeatChan, 7);
}

TEST_F(RowerPanelTest, SessionWithoutASamplePeriodKeepsTheLinksPeriod)
{
    gSess.Main.SamplePeriod = 0;
    gDT = gDTcur = 0.01;
    fData01real p;
    p.InitMode(1, QString());
    EXPECT_EQ(gDT, 0.01);
    EXPECT_EQ(gDTcur, 0.01);
    gSess.Main.SamplePeriod = 0.04;
    p.InitMode(1, QString());
    EXPECT_EQ(gDT, 0.04);
}

TEST_F(RowerPanelTest, InitModeChoosesByThePanelsPlayMode)
{
    main = std::make_unique<frmMain>();
    fData01real p;
    mComFast::gPacketCount = 12;
    p.Tag.clear();
    p.InitMode(7, QString());
    EXPECT_EQ(p.Tag, QStringLiteral("D"));
    EXPECT_EQ(mComFast::gPacketCount, 0);
    EXPECT_DOUBLE_EQ(gDT, 0.04);
    // Play mode 1: the replay timer at a tenth of the sample period.
    p.mPlayMode = 1;
    gDT = 0.02;
    p.InitMode(2, QString());
    EXPECT_EQ(gDTcur, 0.02);
    EXPECT_EQ(main->Timer1->interval(), 2);
}

TEST_F(RowerPanelTest, StrokesRestartTheGraphsAndShowRateAndCount)
{
    fData01real p;
    p.resize(900, 600);
    const QByteArray log = ExampleRecording::RawLog(12);
    // Another panel's count, which this panel neither shows nor counts on from.
    mComFast::gSourceStrokes = {mComFast::gSource, 36, 31};
    int strokesSeen = 0;
    int32_t curAtStroke = -1;
    LivePanel::PlayPackets(log, [&] {
        const double before = p.mStroke.mTally.LastT;
        p.DrawData();
        if (p.mStroke.mTally.LastT != before) {
            ++strokesSeen;
            curAtStroke = p.mPrevP; // the stroke's sample went to slot 0
        }
    });
    // Key mode 2 on the port angle: one stroke at every catch after the one at
    // the log's first sample, which has nothing before it; the first of them
    // starts the count.
    EXPECT_EQ(strokesSeen, 11);
    EXPECT_EQ(p.mStroke.mTally.Count, 10);
    EXPECT_EQ(mComFast::gSourceStrokes.Count, 10);
    EXPECT_EQ(curAtStroke, 0);
    // The last strokes of the log run at about 26 a minute.
    EXPECT_NEAR(p.mStroke.mTally.Rate, 26, 1.5);
    EXPECT_EQ(mComFast::gSourceStrokes.Rate, p.mStroke.mTally.Rate);
    EXPECT_EQ(p.lbData[3]->text(), QStringLiteral("010"));
    EXPECT_EQ(p.lbData[2]->text(), NumText::Format(p.mStroke.mTally.Rate, QStringLiteral("00.0")));
    EXPECT_EQ(p.lbData[0]->text(), NumText::Format(mComFast::gSampleTime, QStringLiteral("00.0")));
    // The force graph printed nothing (no functions) but drew its curve in its colour.
    const cData01real& force = *p.mViews[0];
    int coloured = 0;
    for (int x = int(force.cLeft); x < int(force.cRight); ++x)
        for (int y = int(force.cTop); y < int(force.cBottom); ++y)
            coloured += p.Image().pixel(x, y) == ToQColor(uint32_t(gRGBArr[1])).rgb();
    EXPECT_GT(coloured, 100);
}

// A panel resized while the crew rows (the windows tiled, one way and then
// the other) draws its curves on at the new size: no segment runs from a point
// placed at the old size. (The first sample after the resize drew a line from
// where the curve had been at the old size, across the graphs below.)
TEST_F(RowerPanelTest, AResizeWhileRowingDrawsNoSegmentFromTheOldSize)
{
    fData01real p;
    p.resize(300, 700); // a narrow column
    p.show();
    QApplication::processEvents();
    const cData01real& force = *p.mViews[0];
    ASSERT_EQ(force.cView.ID, QStringLiteral("Force"));
    const QRgb red = ToQColor(uint32_t(force.cView.Color)).rgb();
    // The force graph's ink: within its box, and below it, where only the speed
    // graph's frame and green curve belong.
    const auto ink = [&](bool below) {
        int n = 0;
        const QImage& image = p.Image();
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                n += image.pixel(x, y) == red && (y > force.cBottom + 3) == below;
        return n;
    };
    const ChannelRec& h1 = gSess.Calibr[3];
    int afterResize = -1, inkBelow = -1, inkInside = -1;
    LivePanel::PlayPackets(ExampleRecording::RawLog(4), [&] {
        // Mid-drive of the third stroke the panel becomes a wide strip; a few samples later, before the next stroke
        // clears the graphs, the ink is looked at.
        const double newtons = mComFast::gRawRow[3] * h1.Q1 + h1.Q0;
        if (afterResize < 0 && p.mStroke.mTally.Count >= 1 && newtons > 300) {
            p.resize(1000, 300);
            QApplication::processEvents();
            afterResize = 0;
        }
        p.DrawData();
        if (afterResize >= 0 && ++afterResize == 5) {
            inkBelow = ink(true);
            inkInside = ink(false);
        }
    });
    ASSERT_GE(afterResize, 5);
    EXPECT_EQ(inkBelow, 0);
    EXPECT_GT(inkInside, 20);
}

TEST_F(RowerPanelTest, APlayModeOfTenOrMoreDrawsNoStrokeRedraw)
{
    fData01real p;
    p.mPlayMode = 10;
    LivePanel::PlayPackets(ExampleRecording::RawLog(3), [&] { p.DrawData(); });
    EXPECT_EQ(p.mStroke.mTally.Count, 1);
    EXPECT_TRUE(p.lbData[3]->text().isEmpty());
}

TEST_F(RowerPanelTest, TargetCurveDrawnWhenBothSwitchesAreOn)
{
    // A force graph whose x range is the target row's angles.
    gSess.View1[0].MinXPar = -70;
    gSess.View1[0].MaxXPar = 50;
    mTargets::gCurTarget.Values = {-60, 32, 95, 4.9, 700};
    mTargets::gTargCurves = {{QStringLiteral("A"), 4, {0, 0.25, 0.5, 0.75, 1}},
                             {QStringLiteral("F"), 4, {0, 0.8, 1, 0.6, 0}}};
    for (int16_t curves : {0, 1}) {
        gIsTargVals = 1;
        gIsTargCurves = curves;
        fData01real p;
        p.resize(600, 400);
        p.show();
        QApplication::processEvents();
        if (curves == 0) {
            EXPECT_EQ(p.mTargN, -1);
            continue;
        }
        ASSERT_EQ(p.mTargN, 4);
        // The peak: x = (95 * 0.5 - 60 + 70) * 600 / 120, y = 400 - 700 * 400 / 800.
        EXPECT_EQ(p.mTargPts[2], QPoint(288, 50));
        EXPECT_EQ(p.Image().pixelColor(288, 50), QColor(Qt::black));
        // Drawn again, for the new size, after a resize.
        p.resize(1200, 400);
        QApplication::processEvents();
        EXPECT_EQ(p.mTargPts[2], QPoint(575, 50));
        EXPECT_EQ(p.Image().pixelColor(575, 50), QColor(Qt::black));
    }
}

TEST_F(RowerPanelTest, SpacePausesAReplayOnlyWhileOneIsOpen)
{
    fData01real p;
    // No replay: Space does nothing.
    Key(&p, Qt::Key_Space);
    EXPECT_FALSE(gReplayOn);

    const QString log = TestEnv::ScratchFolder() + QStringLiteral("/replay.zqr");
    TestEnv::WriteFile(log, ExampleRecording::RawLog(1));
    mBinIO::OpenLogForReplay(log);
    ASSERT_TRUE(gReplayOn);
    Key(&p, Qt::Key_Space);
    EXPECT_FALSE(gReplayOn);
    EXPECT_TRUE(mBinIO::ReplayFileOpen());
    Key(&p, Qt::Key_Space);
    EXPECT_TRUE(gReplayOn);
    mBinIO::CloseLogFiles();
}

TEST_F(RowerPanelTest, SpaceInPlayModeOneStartsARecording)
{
    fData01real p;
    p.mPlayMode = 1;
    Key(&p, Qt::Key_Space);
    EXPECT_TRUE(gLogOn);
    EXPECT_TRUE(mBinIO::gLogFileName.endsWith(QStringLiteral("Single_Scull_001.zqr")));
    mBinIO::CloseLogFiles();
}

TEST_F(RowerPanelTest, OpeningCarriesOnARunningRecordingAndReplay)
{
    ASSERT_TRUE(mBinIO::StartLog());
    const QByteArray log = ExampleRecording::RawLogOfPackets(10);
    LivePanel::PlayPackets(log, [] {});
    const QByteArray more = ExampleRecording::RawLogOfPackets(3);
    {
        fData01real p;
        p.InitMode(1, QString());
        EXPECT_TRUE(gLogOn);
        EXPECT_TRUE(mBinIO::LogFileOpen());
        LivePanel::PlayPackets(more, [] {});
    }
    mBinIO::CloseLog();
    EXPECT_EQ(TestEnv::ReadFile(mBinIO::gLogFileName), log + more);

    // A replay (which never runs beside a recording) goes on too.
    const QString replayed = TestEnv::ScratchFolder() + QStringLiteral("/replay.zqr");
    TestEnv::WriteFile(replayed, ExampleRecording::RawLog(1));
    mBinIO::OpenLogForReplay(replayed);
    fData01real p;
    p.InitMode(1, QString());
    EXPECT_TRUE(gReplayOn);
    EXPECT_TRUE(mBinIO::ReplayFileOpen());
}

TEST_F(RowerPanelTest, ClosingWithoutARecordingOpensNothing)
{
    fData01real* p = OpenInMain();
    gDTcur = 0.5;
    Key(p, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
    EXPECT_EQ(gDTcur, gDT);
    EXPECT_TRUE(DataViews().isEmpty());
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST_F(RowerPanelTest, ClosingDuringARecordingEndsItAndOpensTheDataView)
{
    fData01real* p = OpenInMain();
    ASSERT_TRUE(mBinIO::StartLog());
    const QByteArray log = ExampleRecording::RawLog(4);
    LivePanel::PlayPackets(log, [p] { p->DrawData(); });
    const QString path = mBinIO::gLogFileName;
    p->close();
    QApplication::processEvents();
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(TestEnv::ReadFile(path), log);
    const auto views = DataViews();
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views[0]->mRawFN, path);
    EXPECT_EQ(views[0]->mDType, 0);
    EXPECT_EQ(views[0]->txtComments->text(), QStringLiteral("Sample 01"));
}

TEST_F(RowerPanelTest, PlayModeSixteenEndsTheRecordingWithoutADataView)
{
    fData01real* p = OpenInMain();
    ASSERT_TRUE(mBinIO::StartLog());
    p->mPlayMode = 16;
    p->close();
    QApplication::processEvents();
    EXPECT_FALSE(gLogOn);
    EXPECT_FALSE(mBinIO::LogFileOpen());
    EXPECT_TRUE(DataViews().isEmpty());
}

TEST_F(RowerPanelTest, ClosingTheProgramDuringARecordingEndsItWithoutADataView)
{
    OpenInMain();
    ASSERT_TRUE(mBinIO::StartLog());
    EXPECT_TRUE(main->close());
    EXPECT_FALSE(gLogOn);
    EXPECT_FALSE(mBinIO::LogFileOpen());
}

TEST_F(RowerPanelTest, KeepsItsPlaceUnderItsOwnSection)
{
    const QString s = QStringLiteral("fData01real");
    // First time: at the top left, as large as the client area.
    fData01real* p = OpenInMain();
    auto* sub = qobject_cast<QMdiSubWindow*>(p->parentWidget());
    EXPECT_EQ(sub->geometry(), QRect(QPoint(0, 0), main->mdiArea->viewport()->size()));
    sub->setGeometry(30, 45, 400, 300);
    const double tpp = 1440.0 / p->logicalDpiX();
    p->close();
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(Settings::GetSingle(s, QStringLiteral("Left"), -1), float(30 * tpp));
    EXPECT_FLOAT_EQ(Settings::GetSingle(s, QStringLiteral("Width"), -1), float(400 * tpp));
    auto* again = new fData01real;
    main->AddChild(again);
    EXPECT_EQ(again->parentWidget()->geometry(), QRect(30, 45, 400, 300));
}

TEST_F(RowerPanelTest, DoActionFollowsThePlayClockOrCloses)
{
    fData01real* p = OpenInMain();
    SampleMatrix& fresh = gData.Fresh(16, 9);
    for (int k = 0; k <= 9; ++k)
        fresh(0, k) = 0.1 * k;
    gCurTime = 0.5;
    mComFast::gSampleTime = 3.25;
    p->DoAction(3); // nothing
    EXPECT_EQ(mProcFuncs::gPlayRow, 0);
    EXPECT_TRUE(p->lbData[0]->text().isEmpty());
    p->DoAction(1);
    EXPECT_EQ(mProcFuncs::gPlayRow, 4); // the last row before the clock
    EXPECT_EQ(p->lbData[0]->text(), QStringLiteral("03.3"));
    p->DoAction(6);
    QApplication::processEvents();
    EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
}

// A unit of slave channels only (system mode 67) at 100 samples a second: its
// packets carry no interval the link measures, and a panel closing meanwhile
// leaves the rate setting's period (25 Hz) in the shared one. A derivative
// row of the panel takes the time between its own samples: a force rising by
// 1 N a sample rises by 100 N/s (it read 25 N/s).
TEST_F(RowerPanelTest, ADerivativeRowTakesTheTimeBetweenItsOwnSamples)
{
    gSess.Main.SysMode = 67;
    gSess.Main.ChanCount = 8;
    gSess.Main.SamplePeriod = 0.01;
    gDT = 0.04; // the rate setting's period: 25 Hz
    ViewRec rise = gSess.View1[0];
    rise.Mode = 0;
    rise.Oper = 6;
    rise.Arguments = QStringLiteral("A1,H1");
    rise.Functions.clear();
    rise.MinYPar = -200;
    rise.MaxYPar = 200;
    gSess.View1 = {rise};
    fData01real p;
    {
        fData01real other;
        other.close();
    }
    std::array<int32_t, 19> raw{};
    for (int k = 0; k < 20; ++k) {
        raw[3] = 100 + 10 * k; // 0.1 N a count
        PacketFramer framer;
        framer.Feed(UnitSimulator::SlavePacket(67, 600000 + 10 * k, raw));
        Packet packet;
        ASSERT_TRUE(framer.Next(packet));
        ASSERT_TRUE(mComFast::TakePacket(packet));
        p.DrawData();
    }
    EXPECT_NEAR(p.mViews[0]->cVals[0], 100, 1e-6);
}


// After a change of source (Play > Simple ended with Esc, then Read Log), the
// rower's panel draws its time-axis curves within their boxes: the first
// stroke after the change, a few samples in, ends no stroke the graphs saw
// whole. (It took those few samples for a stroke: speed and angle ran as long
// lines across the panel, into the graph beside, until the next stroke.)
TEST_F(RowerPanelTest, AfterASourceChangeTheCurvesStayInTheirBoxes)
{
    const QByteArray log = ExampleRecording::RawLog(8);
    std::vector<QByteArray> packets;
    {
        PacketFramer framer;
        framer.Feed(log);
        Packet p;
        while (framer.Next(p))
            packets.push_back(p.Framed);
    }
    // Where the strokes fall: a panel fed the whole log.
    std::vector<int> strokesAt;
    {
        fData01real p;
        int n = 0;
        LivePanel::PlayPackets(log, [&] {
            const double before = p.mStroke.mTally.LastT;
            p.DrawData();
            if (p.mStroke.mTally.LastT != before)
                strokesAt.push_back(n);
            ++n;
        });
    }
    ASSERT_GE(strokesAt.size(), 3u);
    // Read Log's log begins five samples before a catch.
    QByteArray late;
    for (std::size_t k = std::size_t(strokesAt[1] - 5); k < packets.size(); ++k)
        late += packets[k];
    const QString simple = TestEnv::ScratchFolder() + QStringLiteral("/simple.zqr");
    TestEnv::WriteFile(simple, log);
    TestEnv::WriteFile(mBinIO::gLogFileName = TestEnv::ScratchFolder() + QStringLiteral("/read.zqr"), late);

    main = std::make_unique<frmMain>();
    main->resize(1000, 760);
    main->show();
    main->mnuSampleRower->trigger();
    QApplication::processEvents();
    fData01real* rower = LivePanel::Child<fData01real>(*main);
    ASSERT_NE(rower, nullptr);
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, simple));
    main->mnuPlayRawCoach->trigger();
    QApplication::processEvents();
    QWidget* simplePanel = main->mdiArea->activeSubWindow()->widget();
    ASSERT_NE(simplePanel, rower);
    for (int i = 0; i < strokesAt[2] + 20; ++i)
        main->Timer1_Timer();
    Key(simplePanel, Qt::Key_Escape);
    QApplication::processEvents();
    main->mnuCalibrReadLog->trigger();
    QApplication::processEvents();

    // Up to just before the first counted stroke, the speed curve (left
    // half, below) draws within its box: none of its green right of it.
    const int untilCounted = strokesAt[2] - strokesAt[1];
    int inside = 0, outside = 0;
    for (int i = 0; i < untilCounted; ++i) {
        main->Timer1_Timer();
        ASSERT_EQ(rower->mStroke.mTally.Count, 0) << i;
        const cData01real& speed = *rower->mViews[2];
        ASSERT_EQ(speed.cView.ID, QStringLiteral("Speed"));
        const QRgb green = ToQColor(uint32_t(speed.cView.Color)).rgb();
        const QImage& image = rower->Image();
        inside = outside = 0;
        for (int x = 0; x < image.width(); ++x)
            for (int y = int(speed.cTop); y < std::min(image.height(), int(speed.cBottom) + 1); ++y)
                if (image.pixel(x, y) == green)
                    ++(x > speed.cRight + 2 ? outside : inside);
        ASSERT_EQ(outside, 0) << "sample " << i;
    }
    EXPECT_GT(inside, 50);
    LivePanel::Shot(rower->Image(), QStringLiteral("RowerPanelAfterASourceChange.png"));
}
