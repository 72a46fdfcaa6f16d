// The rower's and coach's panels fed end to end: the simulated unit rows the
// example single scull over a pseudo-terminal or a loopback TCP connection
// into the main window's receive handlers, or a raw log is replayed through
// the replay timer; the panels detect the strokes, and the replay's status
// text shows their count and rate. With KESTANE_SCREENSHOTS set the panels are
// saved there as pictures.
#include "live/LivePanelFixture.h"

#include "acquisition/mBinIO.h"
#include "app/frmMain.h"
#include "core/mGlobData.h"
#include "live/StrokeTally.h"
#include "live/fData01Catch.h"
#include "live/fData01Coach.h"
#include "live/fData01real.h"
#include "live/mLiveStroke.h"
#include "live/mTargets.h"
#include "platform/Dialogs.h"
#include "platform/RepaintPace.h"
#include "platform/Settings.h"
#include "support/UnitLink.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>
#include <QSerialPort>
#include <QStatusBar>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using UnitLink::WaitFor;

namespace {

// The framed packets of a log, their unit clock starting at startMs and
// stepping stepMs a packet.
std::vector<QByteArray> Restamped(const QByteArray& log, int64_t startMs, int stepMs)
{
    std::vector<QByteArray> packets;
    PacketFramer framer;
    framer.Feed(log);
    for (Packet p; framer.Next(p);) {
        QByteArray b = p.Framed;
        const int64_t ms = startMs + stepMs * int64_t(packets.size());
        for (int i = 0; i < 5; ++i)
            b[4 + i] = char((ms >> (7 * i)) & 0x7F);
        packets.push_back(b);
    }
    return packets;
}

// The window of the kind opened last in the main window, or null.
template <typename T>
T* LastOf(const frmMain& main)
{
    const auto subs = main.mdiArea->subWindowList(QMdiArea::CreationOrder);
    for (qsizetype i = subs.size() - 1; i >= 0; --i)
        if (auto* w = qobject_cast<T*>(subs[i]->widget()))
            return w;
    return nullptr;
}

// Counts the events of some kinds that reach the objects it watches.
class EventCount : public QObject {
public:
    void Watch(QObject* o) { o->installEventFilter(this); }
    int Of(QObject* o, QEvent::Type t) const
    {
        const auto it = mCounts.find({o, t});
        return it == mCounts.end() ? 0 : it->second;
    }
    void Clear() { mCounts.clear(); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        ++mCounts[{o, e->type()}];
        return false;
    }

private:
    std::map<std::pair<QObject*, QEvent::Type>, int> mCounts;
};

// What the three panels show, and the samples a window tagged "D" was given.
struct PanelsShow {
    std::vector<double> times;
    QStringList rower, catchTexts, coach;
    int32_t catchStrokes = 0;
    double catchAverage = 0, finishAverage = 0, styleAverage = 0, rateAverage = 0;
};

void ExpectSame(const PanelsShow& got, const PanelsShow& want)
{
    EXPECT_EQ(got.times, want.times);
    EXPECT_EQ(got.rower, want.rower);
    EXPECT_EQ(got.catchTexts, want.catchTexts);
    EXPECT_EQ(got.coach, want.coach);
    EXPECT_EQ(got.catchStrokes, want.catchStrokes);
    EXPECT_EQ(got.catchAverage, want.catchAverage);
    EXPECT_EQ(got.finishAverage, want.finishAverage);
    EXPECT_EQ(got.styleAverage, want.styleAverage);
    EXPECT_EQ(got.rateAverage, want.rateAverage);
}

class PanelsLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseSession();
        // Targets of the session's category and a target force-angle curve.
        gIsTargVals = gIsTargCurves = 1;
        TargetRec header;
        for (const char* n : {"Catch", "Finish", "Total", "AvF", "MaxF", "WpS", "Power"})
            header.Values.emplace_back(QString::fromLatin1(n));
        mTargets::gTargets = {header};
        mTargets::gCurTarget.GroupName = QStringLiteral("Men H small boats");
        mTargets::gCurTarget.Values = {-0.92, 35, 1.46, 280, 540, 450, 280};
        mTargets::gTargCurves = {{QStringLiteral("A"), 6, {0, 0.1, 0.3, 0.5, 0.7, 0.9, 1}},
                                 {QStringLiteral("F"), 6, {0, 0.45, 0.9, 1, 0.85, 0.4, 0}}};
        Settings::SaveInt(QStringLiteral("fData01Coach"), QStringLiteral("mScullMode"), 1);
        main = std::make_unique<frmMain>();
        main->resize(1200, 860);
        main->show();
    }
    void TearDown() override
    {
        main.reset();
        qunsetenv("KESTANE_SERIAL_PORTS");
        RepaintPace::Clock = nullptr;
    }

    // The example session of the given unit.
    static void UseSession(const ExampleRecording::Unit& unit = {})
    {
        LivePanel::UseExampleSession(unit);
        // The oar angle draws as the handle's arc in metres: ranges to fit it.
        gSess.View1[0].MinXPar = -1.0f;
        gSess.View1[0].MaxXPar = 0.6f;
        gSess.View1[1].MinYPar = -1.0f;
        gSess.View1[1].MaxYPar = 0.6f;
    }

    template <typename T>
    T* Panel() const
    {
        return LivePanel::Child<T>(*main);
    }

    // The TCP link chosen, to the unit's address: the next command that takes data connects.
    void ChooseTcp(const UnitLink::TcpUnit& unit)
    {
        main->opConnection_Click(1);
        Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
        Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), unit.Port());
    }

    // The rower's panel above the coach's, as a coach would arrange them.
    void SideBySide()
    {
        const QSize area = main->mdiArea->viewport()->size();
        const int split = area.height() * 6 / 10;
        Panel<fData01real>()->parentWidget()->setGeometry(0, 0, area.width(), split);
        Panel<fData01Coach>()->parentWidget()->setGeometry(0, split, area.width(), area.height() - split);
        QApplication::processEvents();
    }

    void Shots(const QString& how)
    {
        LivePanel::Shot(Panel<fData01real>()->grab().toImage(), QStringLiteral("rower_panel_%1.png").arg(how));
        LivePanel::Shot(Panel<fData01Coach>()->grab().toImage(), QStringLiteral("coach_panel_%1.png").arg(how));
        LivePanel::Shot(main->grab().toImage(), QStringLiteral("panels_%1.png").arg(how));
    }

    // The rower's, catch-training and coach's panels opened by their Sample
    // commands and tiled, and a window that records the samples it is given.
    UnitLink::CountingForm* OpenThreePanels()
    {
        main->mnuSampleRower_Click();
        main->mnuSampleCatch_Click();
        main->mnuSampleCoach_Click();
        main->mnuWindowTileHorizontal_Click();
        auto* seen = new UnitLink::CountingForm;
        main->AddChild(seen);
        return seen;
    }

    // What the three panels show, and the times of the samples `seen` was given from the `from`th on.
    PanelsShow Show(const UnitLink::CountingForm& seen, size_t from = 0) const
    {
        PanelsShow shown;
        for (size_t i = from; i < seen.Samples.size(); ++i)
            shown.times.push_back(seen.Samples[i][0]);
        const fData01real* rower = Panel<fData01real>();
        const fData01Catch* catchPanel = Panel<fData01Catch>();
        const fData01Coach* coach = Panel<fData01Coach>();
        EXPECT_TRUE(rower && catchPanel && coach);
        if (!rower || !catchPanel || !coach)
            return shown;
        for (int i : {0, 2, 3})
            shown.rower << rower->lbData[size_t(i)]->text();
        for (const QLabel* l : {catchPanel->lbData[0], catchPanel->lbData[1], catchPanel->lbStrokeN,
                                catchPanel->lbRate[0], catchPanel->lbRate[1], catchPanel->lbCatch[0],
                                catchPanel->lbCatch[1], catchPanel->lbRSF[0], catchPanel->lbRSF[1],
                                catchPanel->lbFF[0], catchPanel->lbFF[1], catchPanel->lbStrokeLength,
                                catchPanel->lbSeatTravel, catchPanel->lbMaxHandleVel, catchPanel->lbMaxSeatVel})
            shown.catchTexts << l->text();
        const mFactors::CatchFactors& f = catchPanel->Factors();
        shown.catchStrokes = f.Strokes.Count;
        shown.catchAverage = f.CatchAverage;
        shown.finishAverage = f.FinishAverage;
        shown.styleAverage = f.StyleAverage;
        shown.rateAverage = f.Strokes.MeanRate;
        for (const QLabel* l : coach->lbData)
            shown.coach << l->text();
        for (const QLabel* l : coach->lbV)
            shown.coach << (l ? l->text() : QString());
        return shown;
    }

    // What both panels show after `strokes` strokes of the example rowing.
    void ExpectStrokes(int strokes)
    {
        fData01real* rower = Panel<fData01real>();
        fData01Coach* coach = Panel<fData01Coach>();
        // The rower's panel counts from the catch that ends the first stroke
        // (the one the log begins with has nothing before it).
        EXPECT_EQ(mComFast::gSourceStrokes.Count, strokes - 2);
        EXPECT_EQ(rower->lbData[3]->text(), NumText::Format(strokes - 2, QStringLiteral("000")));
        EXPECT_NEAR(mComFast::gSourceStrokes.Rate, 20, 1);
        // The coach's panel counts the same strokes.
        EXPECT_EQ(coach->mStroke.Tally().Count, strokes - 2);
        // Both sculls of the seat have rowed: catch angles near -60, forces near the peak of the rowing.
        EXPECT_NEAR(coach->Cell(0, 0)->text().toDouble(), -60, 2); // degrees: the oar variables take no lever
        EXPECT_NEAR(coach->Cell(1, 0)->text().toDouble(), -59, 2);
        EXPECT_NEAR(coach->Cell(0, 4)->text().toDouble(), 480, 20);
    }

    std::unique_ptr<frmMain> main;
};

} // namespace

TEST_F(PanelsLinkTest, SerialLinkFeedsBothPanels)
{
    UnitLink::PtyUnit pty;
    ASSERT_TRUE(pty.IsOpen());
    qputenv("KESTANE_SERIAL_PORTS", pty.SlavePath().toLocal8Bit());
    main->mnuSampleTwoPanels_Click();
    ASSERT_TRUE(main->MSComm1->isOpen());
    ASSERT_NE(Panel<fData01real>(), nullptr);
    ASSERT_NE(Panel<fData01Coach>(), nullptr);
    SideBySide();

    const QByteArray log = ExampleRecording::RawLog(8);
    for (qsizetype at = 0; at < log.size(); at += 400) {
        ASSERT_TRUE(pty.Send(log.mid(at, 400)));
        UnitLink::RunEventsFor(2);
    }
    ASSERT_TRUE(WaitFor([] { return mComFast::gSourceStrokes.Count == 6; })) << mComFast::gSourceStrokes.Count;
    ExpectStrokes(8);
    Shots(QStringLiteral("serial"));
}

TEST_F(PanelsLinkTest, TcpLinkFeedsBothPanels)
{
    UnitLink::TcpUnit unit;
    ASSERT_TRUE(unit.IsListening());
    ChooseTcp(unit);
    main->mnuSampleTwoPanels_Click();
    ASSERT_TRUE(unit.WaitForClient());
    SideBySide();

    // One packet at a time. Each carries a GPS position, longer than the
    // link's packet length, so it is taken as it arrives.
    PacketFramer framer;
    framer.Feed(ExampleRecording::RawLog(6));
    Packet p;
    while (framer.Next(p)) {
        ASSERT_FALSE(UnitLink::WaitsForMore(p.Framed));
        const int32_t before = mComFast::gPacketCount;
        ASSERT_TRUE(unit.Send(p.Framed));
        ASSERT_TRUE(WaitFor([&] { return mComFast::gPacketCount == before + 1; }));
    }
    ExpectStrokes(6);
    Shots(QStringLiteral("tcp"));
}

// A unit at 100 Hz with the three panels open: every packet changes the status
// text, the graphs and some values, but the window is repainted at the
// screen's pace (one frame in 40 ms), and no new text has the status bar or a
// panel's window laid out again. The texts themselves are current at once.
TEST_F(PanelsLinkTest, TcpAt100HzRepaintsAtTheScreensPace)
{
    int64_t clockMs = 1000000;
    RepaintPace::Clock = [&] { return clockMs; };
    UnitLink::TcpUnit unit;
    ASSERT_TRUE(unit.IsListening());
    ChooseTcp(unit);
    main->mnuSampleRower_Click();
    main->mnuSampleCatch_Click();
    main->mnuSampleCoach_Click();
    main->mnuWindowTileHorizontal_Click();
    ASSERT_TRUE(unit.WaitForClient());
    gDataFreq = 100;

    // The example's rowing, its packets 10 ms apart. Each carries a GPS
    // position, longer than the link's packet length: it is taken as it arrives.
    const std::vector<QByteArray> packets = Restamped(ExampleRecording::RawLog(2), 300000, 10);
    ASSERT_FALSE(UnitLink::WaitsForMore(packets.front()));
    size_t next = 0;
    const auto send = [&] {
        const int32_t before = mComFast::gPacketCount;
        ASSERT_TRUE(unit.Send(packets[next++]));
        ASSERT_TRUE(WaitFor([&] { return mComFast::gPacketCount == before + 1; }));
        QApplication::processEvents();
    };
    // Past the first stroke, so that the panels' values change too, and a
    // frame painted since (the labels' first texts among it).
    while (next < 119)
        send();
    clockMs += RepaintPace::kFrameMs;
    send();

    QLabel* status = main->findChild<QLabel*>(QStringLiteral("sbPanel_2"));
    fData01real* rower = Panel<fData01real>();
    fData01Coach* coach = Panel<fData01Coach>();
    fData01Catch* catchPanel = Panel<fData01Catch>();
    ASSERT_TRUE(status && rower && coach && catchPanel);
    EventCount events;
    for (QObject* o : std::initializer_list<QObject*>{status, main->sbStatusBar, main.get(), rower, coach,
                                                      catchPanel, rower->parentWidget(), coach->parentWidget(),
                                                      catchPanel->parentWidget()})
        events.Watch(o);

    // A frame's worth of packets and more: one repaint, with what the last one brought.
    clockMs += RepaintPace::kFrameMs;
    for (int k = 0; k < 30; ++k) {
        send();
        EXPECT_EQ(status->text(), mComFast::LiveStatusText());
        EXPECT_EQ(main->PanelText(2), mComFast::LiveStatusText());
    }
    EXPECT_EQ(events.Of(status, QEvent::Paint), 1);
    EXPECT_LE(events.Of(rower, QEvent::Paint), 1);
    EXPECT_EQ(coach->lbData[0]->text(), NumText::Format(coach->mStroke.mElapsed, QStringLiteral("00.0")));
    for (QObject* o : std::initializer_list<QObject*>{main->sbStatusBar, main.get(), rower, coach, catchPanel,
                                                      rower->parentWidget(), coach->parentWidget(),
                                                      catchPanel->parentWidget()})
        EXPECT_EQ(events.Of(o, QEvent::LayoutRequest), 0) << o->objectName().toStdString();

    // The next frame shows what came meanwhile.
    const QString shown = status->text();
    clockMs += RepaintPace::kFrameMs;
    ASSERT_TRUE(WaitFor([&] { return events.Of(status, QEvent::Paint) == 2; }));
    EXPECT_EQ(status->text(), shown);

    // A text a long operation writes shows at once, whatever the pace.
    send();
    const int painted = events.Of(status, QEvent::Paint);
    main->UpdateStatus(QStringLiteral("Writing File /data/S1/S1_001.txt"));
    EXPECT_EQ(events.Of(status, QEvent::Paint), painted + 1);
}


// Over Wi-Fi one read often brings several packets, at 100 Hz more so. Every
// one of them reaches the panels: with 2 or 8 packets a read they show what
// they show with each packet alone. (Only a read's last packet was drawn: on
// the example's rowing the catch-training panel's average catch factor read
// -29.9 ms with two packets a read and -55.6 with eight, against -26.6.)
TEST_F(PanelsLinkTest, PacketsBunchedInOneReadAllReachThePanels)
{
    UnitLink::TcpUnit unit;
    ASSERT_TRUE(unit.IsListening());
    ChooseTcp(unit);
    for (const int hz : {25, 100}) {
        UseSession(ExampleRecording::Unit{hz});
        const QByteArray log = ExampleRecording::RawLog(4, ExampleRecording::Unit{hz});
        PanelsShow alone;
        for (const int bunch : {1, 2, 8}) {
            SCOPED_TRACE(QStringLiteral("%1 Hz, %2 a read").arg(hz).arg(bunch).toStdString());
            mComFast::gSourceStrokes = {};
            // The link closed with the panels before: they connect anew.
            UnitLink::CountingForm* seen = OpenThreePanels();
            ASSERT_TRUE(unit.WaitForClient());
            std::vector<QByteArray> packets;
            PacketFramer framer;
            framer.Feed(log);
            for (Packet p; framer.Next(p);)
                packets.push_back(p.Framed);
            const auto n = int32_t(packets.size());
            ASSERT_EQ(mComFast::gPacketCount, 0);
            // The handler takes packets while more than a packet length waits;
            // these carry a GPS position, longer than that, so a read's last
            // is taken with the others.
            ASSERT_FALSE(UnitLink::WaitsForMore(packets.back()));
            for (int32_t i = 0; i < n; i += bunch) {
                const int32_t end = std::min(i + bunch, n);
                QByteArray bytes;
                for (int32_t k = i; k < end; ++k)
                    bytes += packets[size_t(k)];
                ASSERT_TRUE(unit.Send(bytes));
                ASSERT_TRUE(WaitFor([&] { return mComFast::gPacketCount == end; })) << i;
            }
            QApplication::processEvents();

            const PanelsShow shown = Show(*seen);
            EXPECT_EQ(int32_t(shown.times.size()), n);
            if (bunch == 1) {
                ASSERT_GE(shown.catchStrokes, 2);
                alone = shown;
            } else {
                ExpectSame(shown, alone);
            }
            if (hz == 100 && bunch == 8)
                Shots(QStringLiteral("bunched"));
            main->CloseDForms();
            QApplication::processEvents();
        }
    }
}

// A panel shows one source. Opened on the unit and fed by it, a panel that
// then sees a log replayed beside it starts afresh at the replay's first
// sample: its time runs from there and its strokes are the log's alone. (It
// showed the log's time less the unit's clock at its opening, 560.9 s where a
// panel opened with the replay showed 41.4 s, and added the unit's strokes to
// the log's.) Calibrate > Read Log replays beside it without opening another
// panel that would share its stroke counters; the unit goes on sending, its
// packets set aside while the replay runs.
TEST_F(PanelsLinkTest, APanelOpenedOnTheUnitFollowsAReplayBesideItAlone)
{
    UnitLink::TcpUnit unit;
    ASSERT_TRUE(unit.IsListening());
    ChooseTcp(unit);
    mBinIO::gLogFileName = gSessionFolder + QStringLiteral("Single_Scull_000.zqr");
    TestEnv::WriteFile(mBinIO::gLogFileName, ExampleRecording::RawLog(4)); // its clock from 600 s
    // The unit rows the same way, its clock from 80 s.
    const std::vector<QByteArray> rowing = Restamped(ExampleRecording::RawLog(3), 80000, 40);
    int arrivals = 0;
    QObject::connect(main->tcpServer, &QTcpSocket::readyRead, main.get(), [&] { ++arrivals; });
    const auto send = [&](const QByteArray& packet) {
        const int before = arrivals;
        ASSERT_TRUE(unit.Send(packet));
        ASSERT_TRUE(WaitFor([&] { return arrivals > before; }));
    };
    const auto restoreRow = mComFast::gRawRow;

    enum Kind { Rower, Coach, Catch };
    for (const Kind kind : {Rower, Coach, Catch}) {
        SCOPED_TRACE(kind == Rower ? "rower's panel" : kind == Coach ? "coach's panel" : "catch-training panel");
        if (kind == Rower)
            main->mnuSampleRower_Click();
        else if (kind == Coach)
            main->mnuSampleCoach_Click();
        else
            main->mnuSampleCatch_Click();
        // The link closed with the panels before: the panel connects anew.
        ASSERT_TRUE(unit.WaitForClient());
        for (const QByteArray& p : rowing)
            ASSERT_NO_FATAL_FAILURE(send(p));

        main->mnuCalibrReadLog_Click();
        main->Timer1->stop(); // ticks by hand, the unit sending between them
        auto* seen = new UnitLink::CountingForm;
        main->AddChild(seen);
        for (int tick = 0; tick < 280; ++tick) {
            if (tick % 20 == 0) {
                ASSERT_NO_FATAL_FAILURE(send(rowing[size_t(tick) % rowing.size()]));
            }
            main->Timer1_Timer();
        }
        ASSERT_EQ(seen->Draws(), 280);
        for (const auto& row : seen->Samples)
            ASSERT_GE(row[0], 600) << "a unit's sample among the replayed ones";
        const auto& rows = seen->Samples;

        // What the panel shows against the replay's samples alone.
        if (kind == Rower) {
            const fData01real* rower = Panel<fData01real>();
            const QString count = rower->lbData[3]->text(), rate = rower->lbData[2]->text();
            mLiveStroke::RowerStroke replay;
            replay.Open();
            for (const auto& row : rows) {
                mComFast::gRawRow = row;
                mComFast::gSampleTime = row[0];
                replay.CheckCycle();
            }
            ASSERT_GE(replay.mTally.Count, 2);
            EXPECT_EQ(count, NumText::Format(replay.mTally.Count, QStringLiteral("000")));
            EXPECT_EQ(rate, NumText::Format(replay.mTally.Rate, QStringLiteral("00.0")));
        } else if (kind == Coach) {
            const fData01Coach* coach = Panel<fData01Coach>();
            mLiveStroke::CoachStroke replay;
            replay.TakeChannel();
            for (const auto& row : rows) {
                mComFast::gRawRow = row;
                replay.CheckCycle();
            }
            ASSERT_GE(replay.Tally().Count, 2);
            EXPECT_EQ(coach->mStroke.Tally().Count, replay.Tally().Count);
            EXPECT_DOUBLE_EQ(coach->mStroke.mElapsed, rows.back()[0] - rows.front()[0]);
            EXPECT_DOUBLE_EQ(coach->mStroke.Tally().MeanRate, replay.Tally().MeanRate);
            // The time shown is the one before the last sample's (the panel shows it before it counts).
            EXPECT_EQ(coach->lbData[0]->text(),
                      NumText::Format(rows[rows.size() - 2][0] - rows.front()[0], QStringLiteral("00.0")));
        } else {
            fData01Catch* panel = Panel<fData01Catch>();
            const int32_t strokes = panel->Factors().Strokes.Count;
            const auto seconds = int64_t(NumText::RoundHalfEven(rows.back()[0] - rows.front()[0]));
            EXPECT_EQ(panel->lbData[0]->text(), QString::number(seconds / 60));
            EXPECT_EQ(panel->lbData[1]->text(), QString::number(seconds % 60));
            const CatchLayout::Bars& b = panel->BarLayout();
            mFactors::CatchFactors replay;
            replay.Open(b.Catch.Width, b.Catch.Origin, b.Finish.Width, b.Finish.Origin, b.Style.Width,
                        b.Style.Origin);
            for (const auto& row : rows) {
                mComFast::gRawRow = row;
                replay.CheckFactors();
            }
            ASSERT_GE(replay.Strokes.Count, 2);
            EXPECT_EQ(strokes, replay.Strokes.Count);
        }
        mComFast::gRawRow = restoreRow;
        mBinIO::CloseLogFiles();
        main->CloseDForms();
        QApplication::processEvents();
    }
}

// A unit switched off and on starts its clock again. The panels start afresh
// with its first sample after that, as with a new source, and show what
// panels opened then show: the coach's and catch-training panels kept the
// old time origin, so their time read negative, and the coach's next stroke,
// 60 over a negative period, stayed in its average rate. The missed count
// starts afresh with them.
TEST_F(PanelsLinkTest, AUnitSwitchedOffAndOnRestartsThePanelsClocks)
{
    UnitLink::TcpUnit unit;
    ASSERT_TRUE(unit.IsListening());
    ChooseTcp(unit);
    // The example's packets carry a GPS position, longer than the link's
    // packet length: each is taken as it arrives.
    const auto send = [&](const UnitLink::CountingForm& seen, const std::vector<QByteArray>& packets) {
        for (const QByteArray& p : packets) {
            ASSERT_FALSE(UnitLink::WaitsForMore(p));
            const int draws = seen.Draws();
            ASSERT_TRUE(unit.Send(p));
            ASSERT_TRUE(WaitFor([&] { return seen.Draws() == draws + 1; }));
        }
    };
    // Three strokes from 300 s on the unit's clock, then the unit restarts at 1 s.
    const std::vector<QByteArray> before = Restamped(ExampleRecording::RawLog(3), 300000, 40);
    const std::vector<QByteArray> after = Restamped(ExampleRecording::RawLog(4), 1000, 40);
    UnitLink::CountingForm* seen = OpenThreePanels();
    ASSERT_TRUE(unit.WaitForClient());
    ASSERT_NO_FATAL_FAILURE(send(*seen, before));
    ASSERT_NO_FATAL_FAILURE(send(*seen, after));
    const PanelsShow restarted = Show(*seen, before.size());
    EXPECT_TRUE(main->PanelText(2).endsWith(QStringLiteral("Missed=0pc, "))) << main->PanelText(2).toStdString();

    const fData01Coach* coach = Panel<fData01Coach>();
    EXPECT_DOUBLE_EQ(coach->mStroke.mElapsed, restarted.times.back() - restarted.times.front());
    EXPECT_GT(coach->mStroke.Tally().MeanRate, 15);
    Shots(QStringLiteral("restarted"));

    // The panels opened as the unit restarts.
    main->CloseDForms();
    QApplication::processEvents();
    mComFast::gSourceStrokes = {};
    seen = OpenThreePanels();
    // The link closed with the panels before: they connect anew.
    ASSERT_TRUE(unit.WaitForClient());
    ASSERT_NO_FATAL_FAILURE(send(*seen, after));
    ExpectSame(restarted, Show(*seen));
}

// The same over either link, eight packets a write, at 25 and at 100 Hz, the
// unit switched off and on mid-stroke: no rate, average, elapsed time,
// factor or oar variable is timed across the restart, in any panel.
TEST_F(PanelsLinkTest, AUnitRestartedMidStrokeOverEitherLinkTimesNothingAcrossIt)
{
    UnitLink::PtyUnit pty;
    ASSERT_TRUE(pty.IsOpen());
    qputenv("KESTANE_SERIAL_PORTS", pty.SlavePath().toLocal8Bit());
    UnitLink::TcpUnit tcp;
    ASSERT_TRUE(tcp.IsListening());
    for (const bool overTcp : {false, true}) {
        if (overTcp)
            ChooseTcp(tcp);
        for (const int hz : {25, 100}) {
            SCOPED_TRACE(std::string(overTcp ? "TCP, " : "serial, ") + std::to_string(hz) + " Hz");
            ExampleRecording::Unit unit{hz};
            UseSession(unit);
            // 10.5 s in, in the middle of the fourth stroke, the unit's clock starts again at 0.6 s.
            unit.RestartAt = int64_t(hz) * 21 / 2;
            unit.RestartMs = 600;
            std::vector<QByteArray> packets;
            PacketFramer framer;
            framer.Feed(ExampleRecording::RawLog(7, unit));
            for (Packet p; framer.Next(p);)
                packets.push_back(p.Framed);
            const auto run = [&](std::size_t from) {
                mComFast::gSourceStrokes = {};
                // The link closed with the panels before: they connect anew.
                UnitLink::CountingForm* seen = OpenThreePanels();
                if (overTcp) {
                    EXPECT_TRUE(tcp.WaitForClient());
                }
                const int32_t base = mComFast::gPacketCount;
                const auto n = int32_t(packets.size() - from);
                // Over TCP too a read's last packet is taken with the others:
                // with its GPS position it is longer than the link's packet length.
                EXPECT_FALSE(UnitLink::WaitsForMore(packets.back()));
                for (int32_t i = 0; i < n; i += 8) {
                    const int32_t end = std::min(i + 8, n);
                    QByteArray bytes;
                    for (int32_t k = i; k < end; ++k)
                        bytes += packets[from + std::size_t(k)];
                    EXPECT_TRUE(overTcp ? tcp.Send(bytes) : pty.Send(bytes));
                    EXPECT_TRUE(WaitFor([&] { return mComFast::gPacketCount == base + end; })) << i;
                }
                QApplication::processEvents();
                const std::size_t restart = from == 0 ? std::size_t(unit.RestartAt) : 0;
                const PanelsShow shown = Show(*seen, restart);
                const fData01Coach* coach = Panel<fData01Coach>();
                const fData01Catch* catchPanel = Panel<fData01Catch>();
                EXPECT_TRUE(coach && catchPanel);
                if (coach && catchPanel) {
                    // Strokes of about 3 s on the unit's new clock; the coach's time runs from its first sample.
                    EXPECT_NEAR(coach->mStroke.Tally().AverageRate, 20, 1.5);
                    EXPECT_NEAR(catchPanel->Factors().Strokes.AverageRate, 20, 1.5);
                    EXPECT_NEAR(NumText::Val(shown.rower[1]), 20, 1.5);
                    EXPECT_DOUBLE_EQ(coach->mStroke.mElapsed, shown.times.back() - shown.times.front());
                }
                main->CloseDForms();
                QApplication::processEvents();
                return shown;
            };
            const PanelsShow restarted = run(0);
            // Panels opened as the unit restarts show the same.
            ExpectSame(restarted, run(std::size_t(unit.RestartAt)));
        }
    }
}

// A drop-out of the link: the unit's packets of 10 s lost mid-stroke, the
// link back into the same log, so that the unit's clock, which ran on, jumps
// forward (at 25 and at 100 Hz, eight packets a write). No panel counts a
// stroke across the gap: each stroke it counts is one the panels counted of
// the same rowing with nothing lost, and its count, times and average rate
// take no other; the count and times go on. The missed count takes the gap
// in, and a gap of a few packets is no break. (The stroke across the gap was
// counted, with a rate of 4.6, and took the averages from about 21 to 16.)
TEST_F(PanelsLinkTest, ADropOutOfTheLinkCountsNoStrokeAcrossItsGap)
{
    UnitLink::TcpUnit tcp;
    ASSERT_TRUE(tcp.IsListening());
    ChooseTcp(tcp);
    // What a panel counted: the time and the cycle of each stroke, and its tally at the end.
    struct Counted {
        std::vector<double> times, periods;
        StrokeTally tally;
    };
    struct Run {
        std::array<Counted, 3> panels; // rower's, catch-training, coach's
        int32_t missed = 0;
    };
    for (const int hz : {25, 100}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        ExampleRecording::Unit unit{hz};
        UseSession(unit);
        const auto packetsOf = [&](int64_t lostFrom, int64_t lost) {
            ExampleRecording::Unit u = unit;
            u.LostFrom = lostFrom;
            u.Lost = lost;
            std::vector<QByteArray> packets;
            PacketFramer framer;
            framer.Feed(ExampleRecording::RawLog(14, u));
            for (Packet p; framer.Next(p);)
                packets.push_back(p.Framed);
            return packets;
        };
        const auto run = [&](const std::vector<QByteArray>& packets) {
            mComFast::gSourceStrokes = {};
            UnitLink::CountingForm* seen = OpenThreePanels();
            EXPECT_TRUE(tcp.WaitForClient());
            Run r;
            seen->OnDraw = [this, &r] {
                const StrokeTally* tallies[] = {&Panel<fData01real>()->mStroke.mTally,
                                                &Panel<fData01Catch>()->Factors().Strokes,
                                                &Panel<fData01Coach>()->mStroke.Tally()};
                for (std::size_t i = 0; i < 3; ++i) {
                    Counted& c = r.panels[i];
                    if (tallies[i]->Count != c.tally.Count) {
                        c.times.push_back(tallies[i]->LastT);
                        c.periods.push_back(tallies[i]->Period);
                    }
                    c.tally = *tallies[i];
                }
            };
            const int32_t base = mComFast::gPacketCount;
            const auto n = int32_t(packets.size());
            // What the link had missed when it took the first packets, none of them missed.
            int32_t missed = 0;
            for (int32_t i = 0; i < n; i += 8) {
                const int32_t end = std::min(i + 8, n);
                QByteArray bytes;
                for (int32_t k = i; k < end; ++k)
                    bytes += packets[std::size_t(k)];
                EXPECT_TRUE(tcp.Send(bytes));
                EXPECT_TRUE(WaitFor([&] { return mComFast::gPacketCount == base + end; })) << i;
                if (i == 0)
                    missed = gMissed;
            }
            QApplication::processEvents();
            r.missed = gMissed - missed;
            seen->OnDraw = nullptr;
            main->CloseDForms();
            QApplication::processEvents();
            return r;
        };
        const Run steady = run(packetsOf(-1, 0));
        // 10.5 s in, in the middle of the fourth stroke, 10 s lost.
        const int64_t lostFrom = int64_t(hz) * 21 / 2, lost = int64_t(hz) * 10;
        const Run gapped = run(packetsOf(lostFrom, lost));
        // The unit's time of the last packet before the gap and of the first after it.
        const double gapFrom = 600 + double(lostFrom - 1) / hz, gapTo = 600 + double(lostFrom + lost) / hz;
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const Counted &g = gapped.panels[i], &s = steady.panels[i];
            ASSERT_GE(s.periods.size(), 11u);
            // The strokes either side of the gap, each as the steady panel
            // counted it; none that ended in the gap or just after it.
            ASSERT_GE(g.periods.size(), s.periods.size() - 6);
            EXPECT_LE(g.periods.size(), s.periods.size() - 4);
            EXPECT_EQ(g.tally.Count, int32_t(g.periods.size()));
            double sum = 0, rates = 0;
            for (std::size_t k = 0; k < g.periods.size(); ++k) {
                EXPECT_FALSE(g.times[k] - g.periods[k] < gapTo && g.times[k] > gapFrom) << k;
                const auto same = std::find_if(s.times.begin(), s.times.end(),
                                               [&](double t) { return std::abs(t - g.times[k]) < 1e-9; });
                ASSERT_NE(same, s.times.end()) << k;
                // The catch-training panel times a cycle from finish to finish,
                // but the first it counts after the gap, with no finish found
                // since its stroke event before, from that event, as at its opening.
                if (i == 1 && k > 0 && g.times[k - 1] < gapFrom && g.times[k] > gapTo)
                    EXPECT_LT(g.periods[k], 6) << k;
                else
                    EXPECT_NEAR(g.periods[k], s.periods[std::size_t(same - s.times.begin())], 1e-9) << k;
                sum += g.periods[k];
                rates += 60 / g.periods[k];
            }
            EXPECT_NEAR(g.tally.PeriodSum, sum, 1e-9);
            EXPECT_NEAR(g.tally.AverageRate, 60 * double(g.periods.size()) / sum, 1e-9);
            EXPECT_NEAR(g.tally.MeanRate, rates / double(g.periods.size()), 1e-9);
            EXPECT_GT(g.tally.AverageRate, 20);
            EXPECT_GT(g.tally.MeanRate, 20);
        }
        // The missed count takes the gap in, as many sample periods as it spans.
        EXPECT_EQ(gapped.missed, lost + 1);

        // Three packets lost half a second before a catch: the same strokes, timed the same.
        const double catchAt = steady.panels[0].times[4];
        const Run few = run(packetsOf(std::llround((catchAt - 0.5 - 600) * hz) - 3, 3));
        EXPECT_EQ(few.missed, 4);
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(few.panels[i].times, steady.panels[i].times);
            ASSERT_EQ(few.panels[i].periods.size(), steady.panels[i].periods.size());
            for (std::size_t k = 0; k < few.panels[i].periods.size(); ++k)
                EXPECT_NEAR(few.panels[i].periods[k], steady.panels[i].periods[k], 1e-9) << k;
        }
    }
}

TEST_F(PanelsLinkTest, ReplayFeedsTheRowersPanelAndShowsItsStrokes)
{
    qputenv("KESTANE_SERIAL_PORTS", "");
    const QString log = gSessionFolder + QStringLiteral("Single_Scull_000.zqr");
    TestEnv::WriteFile(log, ExampleRecording::RawLog(10));
    // Play > Simple: the file, the replay, then the panel.
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, log));
    main->mnuPlayRawCoach_Click();
    // The replay's ticks are driven here, one packet each, however busy the machine.
    ASSERT_TRUE(main->Timer1->isActive());
    main->Timer1->stop();
    const auto tickUntil = [this](const std::function<bool()>& done) {
        for (int tick = 0; tick < 100000 && !done(); ++tick) {
            main->Timer1_Timer();
            QApplication::processEvents();
        }
        return done();
    };
    fData01real* rower = Panel<fData01real>();
    ASSERT_NE(rower, nullptr);
    EXPECT_EQ(rower->windowTitle(), QStringLiteral("Rower's Panel"));
    EXPECT_TRUE(gReplayOn);
    // The coach's panel follows the same replay.
    main->mnuSampleCoach_Click();
    SideBySide();

    ASSERT_TRUE(tickUntil([] { return mComFast::gSourceStrokes.Count >= 5; }));
    // Space pauses the replay; the status shows the panels' count and rate.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(rower, &space);
    EXPECT_FALSE(gReplayOn);
    QApplication::processEvents();
    const QString status = main->PanelText(2);
    EXPECT_TRUE(status.contains(QStringLiteral("Strokes=") +
                                NumText::Format(mComFast::gSourceStrokes.Count, QStringLiteral("000")) +
                                QStringLiteral(", Rate=") +
                                NumText::Format(mComFast::gSourceStrokes.Rate, QStringLiteral("000.0"))))
        << status.toStdString();
    EXPECT_TRUE(status.startsWith(QStringLiteral("SampleTime=")));
    Shots(QStringLiteral("replay"));

    // Resumed, the replay runs to its end and closes the panels.
    QApplication::sendEvent(rower, &space);
    EXPECT_TRUE(gReplayOn);
    ASSERT_TRUE(tickUntil([&] { return main->mdiArea->subWindowList().isEmpty(); }));
    EXPECT_EQ(mComFast::gSourceStrokes.Count, 8);
    EXPECT_TRUE(main->PanelText(2).contains(QStringLiteral("Strokes=008, Rate=")));
}

// Proc All in a data view while a replay plays into the rower's panel: the
// status goes on showing the strokes the panel counts on the replay, never
// the strokes and rate processing found in the other log. (It showed
// processing's count until the panel counted its next stroke.)
TEST_F(PanelsLinkTest, TheReplaysStatusShowsNoFigureOfProcessing)
{
    qputenv("KESTANE_SERIAL_PORTS", "");
    const QString played = gSessionFolder + QStringLiteral("Single_Scull_000.zqr");
    TestEnv::WriteFile(played, ExampleRecording::RawLog(10));
    const QString processed = gSessionFolder + QStringLiteral("Single_Scull_001.zqr");
    TestEnv::WriteFile(processed, ExampleRecording::RawLog(ExampleRecording::kStrokes));
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, played));
    main->mnuPlayRawCoach_Click();
    ASSERT_TRUE(main->Timer1->isActive());
    main->Timer1->stop(); // ticks by hand
    fData01real* rower = Panel<fData01real>();
    ASSERT_NE(rower, nullptr);
    const auto tickUntil = [this](const std::function<bool()>& done) {
        for (int tick = 0; tick < 100000 && !done(); ++tick) {
            main->Timer1_Timer();
            QApplication::processEvents();
        }
        return done();
    };
    ASSERT_TRUE(tickUntil([&] { return rower->lbData[3]->text() == u"003"; }));
    const QString counted =
        QStringLiteral("Strokes=003, Rate=") + NumText::Format(rower->mStroke.mTally.Rate, QStringLiteral("000.0"));
    ASSERT_TRUE(main->PanelText(2).endsWith(counted)) << main->PanelText(2).toStdString();

    main->OpenDataView(processed, 61, QString());
    auto* view = LastOf<fData02view>(*main);
    ASSERT_NE(view, nullptr);
    Dialogs::Queue(Dialogs::Type(QString()));
    view->CmdArr[11]->click(); // Proc All
    ASSERT_GE(UBound(gSess.Desc), 1);
    ASSERT_GE(gSess.Desc.back().StrokeCount, 10);
    // The next replayed sample, seconds before the panel's next stroke.
    main->Timer1_Timer();
    EXPECT_TRUE(main->PanelText(2).endsWith(counted)) << main->PanelText(2).toStdString();
    EXPECT_EQ(rower->lbData[3]->text(), QStringLiteral("003"));
}

// The replay's status shows the strokes and rate the panels counted on the
// replayed samples, from none: at its start, whatever the panels counted on
// the unit before or on another replay, and again where the replayed log's
// clock goes back (a log recorded across a restart of the unit), as the
// panels start afresh there. (It showed the unit's count and rate until the
// replay's panels had counted a stroke of their own.)
TEST_F(PanelsLinkTest, TheReplaysStatusShowsNoStrokeFromBeforeIt)
{
    UnitLink::TcpUnit unit;
    ASSERT_TRUE(unit.IsListening());
    ChooseTcp(unit);
    main->mnuSampleTwoPanels_Click();
    ASSERT_TRUE(unit.WaitForClient());
    // Each packet carries a GPS position, longer than the link's packet
    // length: it is taken as it arrives.
    for (const QByteArray& p : Restamped(ExampleRecording::RawLog(5), 80000, 40)) {
        ASSERT_FALSE(UnitLink::WaitsForMore(p));
        const int32_t before = mComFast::gPacketCount;
        ASSERT_TRUE(unit.Send(p));
        ASSERT_TRUE(WaitFor([&] { return mComFast::gPacketCount == before + 1; }));
    }
    ASSERT_GE(Panel<fData01real>()->lbData[3]->text().toInt(), 2);

    // Twice the example's rowing, its clock going back from the second on.
    const QByteArray once = ExampleRecording::RawLog(4);
    int packetsOnce = 0;
    PacketFramer framer;
    framer.Feed(once);
    for (Packet p; framer.Next(p);)
        ++packetsOnce;
    const QString log = gSessionFolder + QStringLiteral("Restarted.zqr");
    TestEnv::WriteFile(log, once + once);
    const QString none = QStringLiteral("Strokes=000, Rate=000.0");
    const auto tick = [this](int n) {
        for (int k = 0; k < n; ++k)
            main->Timer1_Timer();
        QApplication::processEvents();
    };
    struct Way {
        const char* name;
        std::function<void()> play;
        std::function<QWidget*()> panel;
    };
    const Way ways[] = {
        {"Play > Simple beside the unit's panels", [this] { main->mnuPlayRawCoach_Click(); },
         [this] { return LastOf<fData01real>(*main); }},
        {"Play > Catch after that replay", [this] { main->mnuPlayRawRower_Click(); },
         [this] { return LastOf<fData01Catch>(*main); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, log));
        way.play();
        ASSERT_TRUE(mBinIO::ReplayFileOpen());
        main->Timer1->stop(); // ticks by hand
        tick(10);
        EXPECT_TRUE(main->PanelText(2).endsWith(none)) << main->PanelText(2).toStdString();
        // Strokes of the replay's own, then its clock goes back.
        tick(packetsOnce - 10);
        EXPECT_FALSE(main->PanelText(2).endsWith(none)) << main->PanelText(2).toStdString();
        tick(10);
        EXPECT_TRUE(main->PanelText(2).endsWith(none)) << main->PanelText(2).toStdString();
        tick(packetsOnce - 10);
        EXPECT_FALSE(main->PanelText(2).endsWith(none)) << main->PanelText(2).toStdString();
        // Esc in the replay's panel ends the replay; the unit's panels stay.
        QWidget* panel = way.panel();
        ASSERT_NE(panel, nullptr);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(panel, &esc);
        QApplication::processEvents();
        ASSERT_FALSE(mBinIO::ReplayFileOpen());
        ASSERT_NE(Panel<fData01Coach>(), nullptr);
    }
}

TEST_F(PanelsLinkTest, RowersPanelCommandCaptionsTheSample)
{
    qputenv("KESTANE_SERIAL_PORTS", "");
    gSess.Main.SampleCount = 0;
    main->mnuSampleRower_Click();
    fData01real* rower = Panel<fData01real>();
    ASSERT_NE(rower, nullptr);
    EXPECT_EQ(gSampleTitle, QStringLiteral("Sample # 0"));
    EXPECT_EQ(gSelSample, 0);
    EXPECT_EQ(rower->windowTitle(), QStringLiteral("Sample # 0"));
    EXPECT_EQ(rower->parentWidget()->windowTitle(), QStringLiteral("Sample # 0"));
    EXPECT_EQ(main->PanelText(3), QStringLiteral("No COM ports found"));
    // Tool-bar button 3 runs the same command, though nothing shows it.
    EXPECT_TRUE(main->cmdToolBar[3]->isEnabled());
    main->cmdToolBar_Click(3);
    EXPECT_EQ(main->mdiArea->subWindowList().size(), 2);
}

// A recording the user started with Log Data ends only at the user's word:
// the live panels opened meanwhile carry it on. Each panel's opening closed
// the log, so the rowing after F4 was not recorded while the unit went on
// sending and the button went back to "Start Log".
TEST_F(PanelsLinkTest, PanelsOpenedDuringARecordingCarryItOn)
{
    UnitLink::TcpUnit unit;
    ASSERT_TRUE(unit.IsListening());
    ChooseTcp(unit);
    // The link open, as a Sample or Calibrate command leaves it.
    ASSERT_TRUE(mComFast::OpenDataPort(*main->MSComm1));
    ASSERT_TRUE(unit.WaitForClient());
    QPushButton* log = main->cmdToolBar[6];
    log->click(); // Log Data
    ASSERT_TRUE(gLogOn);
    const QString recording = mBinIO::RecordingPath();

    std::vector<QByteArray> packets;
    PacketFramer framer;
    framer.Feed(ExampleRecording::RawLog(5));
    for (Packet p; framer.Next(p);)
        packets.push_back(p.Framed);
    size_t next = 0;
    qint64 logged = 0;
    // Each packet carries a GPS position, longer than the link's packet
    // length: it is taken, and logged, as it arrives.
    const auto row = [&](size_t count) {
        for (const size_t end = std::min(next + count, packets.size()); next < end; ++next) {
            ASSERT_FALSE(UnitLink::WaitsForMore(packets[next]));
            ASSERT_TRUE(unit.Send(packets[next]));
            logged += packets[next].size();
            ASSERT_TRUE(WaitFor([&] { return QFileInfo(recording).size() == logged; })) << next;
        }
    };
    ASSERT_NO_FATAL_FAILURE(row(100));
    for (void (frmMain::*open)() : {&frmMain::mnuSampleTwoPanels_Click, &frmMain::mnuSampleRower_Click,
                                    &frmMain::mnuSampleCatch_Click, &frmMain::mnuSampleCoach_Click}) {
        (main.get()->*open)();
        EXPECT_TRUE(gLogOn);
        EXPECT_EQ(mBinIO::RecordingPath(), recording);
        EXPECT_EQ(log->text(), QStringLiteral("Stop Log"));
        ASSERT_NO_FATAL_FAILURE(row(50));
    }
    EXPECT_EQ(main->mdiArea->subWindowList().size(), 5);

    // The user's word ends it: every packet the unit sent is in the log.
    log->click();
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(log->text(), QStringLiteral("Start Log"));
    QByteArray sent;
    for (size_t i = 0; i < next; ++i)
        sent += packets[i];
    EXPECT_EQ(TestEnv::ReadFile(recording), sent);
}

// Over a serial link the bytes come as the line brings them, not a packet at a
// time: a panel opened while part of a packet is in, and more on its way,
// cuts nothing out of the recording.
TEST_F(PanelsLinkTest, PanelsOpenedDuringASerialRecordingCutNoPacketOut)
{
    UnitLink::PtyUnit pty;
    ASSERT_TRUE(pty.IsOpen());
    qputenv("KESTANE_SERIAL_PORTS", pty.SlavePath().toLocal8Bit());
    ASSERT_TRUE(mComFast::OpenDataPort(*main->MSComm1));
    QPushButton* log = main->cmdToolBar[6];
    log->click(); // Log Data
    ASSERT_TRUE(gLogOn);
    const QString recording = mBinIO::RecordingPath();

    const QByteArray all = ExampleRecording::RawLog(6);
    std::vector<qsizetype> ends; // where each packet ends in the stream
    {
        PacketFramer framer;
        framer.Feed(all);
        qsizetype end = 0;
        for (Packet p; framer.Next(p);)
            ends.push_back(end += p.Framed.size());
        ASSERT_EQ(end, all.size());
    }
    const auto whole = [&](qsizetype sent) {
        const auto it = std::upper_bound(ends.begin(), ends.end(), sent);
        return it == ends.begin() ? qsizetype(0) : *(it - 1);
    };
    qsizetype at = 0;
    const auto send = [&](int chunks) {
        for (int k = 0; k < chunks && at < all.size(); ++k) {
            const QByteArray chunk = all.mid(at, 100); // a packet and a half, or less
            ASSERT_TRUE(pty.Send(chunk));
            at += chunk.size();
            ASSERT_TRUE(WaitFor([&] { return QFileInfo(recording).size() == whole(at); })) << at;
        }
    };
    ASSERT_NO_FATAL_FAILURE(send(30));
    for (void (frmMain::*open)() : {&frmMain::mnuSampleTwoPanels_Click, &frmMain::mnuSampleRower_Click,
                                    &frmMain::mnuSampleCatch_Click, &frmMain::mnuSampleCoach_Click}) {
        ASSERT_LT(whole(at), at); // part of a packet is in
        (main.get()->*open)();
        EXPECT_TRUE(gLogOn);
        ASSERT_NO_FATAL_FAILURE(send(30));
    }
    ASSERT_NO_FATAL_FAILURE(send(int(all.size())));
    log->click();
    EXPECT_FALSE(gLogOn);
    EXPECT_EQ(TestEnv::ReadFile(recording), all);
}

// The tool bar's Log Data button shows whether a recording runs, whichever
// window starts or ends it: else, after a panel ended the recording, the
// button would still offer to stop, and its press would start another one.
TEST_F(PanelsLinkTest, LogButtonFollowsTheRecordingsThePanelsStartAndEnd)
{
    UnitLink::PtyUnit unit;
    unit.BeComPort1();
    QPushButton* log = main->cmdToolBar[6];
    const auto idle = [&] { return log->text() == QStringLiteral("Start Log") && !gLogOn; };
    const auto recording = [&] { return log->text() == QStringLiteral("Stop Log") && gLogOn; };

    // Started on the tool bar, carried on by the rower's panel that opens, ended by its closing.
    log->click();
    ASSERT_TRUE(recording());
    main->mnuSampleRower_Click();
    EXPECT_TRUE(recording());
    Panel<fData01real>()->parentWidget()->close();
    QApplication::processEvents();
    EXPECT_TRUE(idle());
    EXPECT_EQ(LivePanel::DataViews(*main).size(), 1);

    // Started and ended on the coach's panel.
    main->mnuSampleCoach_Click();
    fData01Coach* coach = Panel<fData01Coach>();
    ASSERT_NE(coach, nullptr);
    coach->cmdStart->click();
    EXPECT_TRUE(recording());
    coach->cmdStart->click();
    EXPECT_TRUE(idle());
    coach->cmdStart->click();
    ASSERT_TRUE(recording());
    coach->parentWidget()->close();
    QApplication::processEvents();
    EXPECT_TRUE(idle());

    // The press after all that starts a recording, as its caption said it would.
    const int16_t counter = gSess.Main.SampleCount;
    log->click();
    EXPECT_TRUE(recording());
    EXPECT_EQ(gSess.Main.SampleCount, counter + 1);
}

// A panel closed after a recording opens the data view on the log it recorded,
// whatever raw log the View menu picked meanwhile, or a pick cancelled there:
// the shared name of the last log follows those, and a cancelled pick empties it.
TEST_F(PanelsLinkTest, AClosedPanelShowsTheLogItRecordedWhateverWasPickedSince)
{
    UnitLink::PtyUnit unit;
    unit.BeComPort1();
    const QString other = gSessionFolder + QStringLiteral("Other_000.zqr");
    TestEnv::WriteFile(other, ExampleRecording::RawLog(2));
    struct Case {
        const char* name;
        void (frmMain::*open)();
        QString picked; // empty: the file dialog is cancelled
    };
    const Case cases[] = {
        {"rower's panel, View > Raw cancelled", &frmMain::mnuSampleRower_Click, QString()},
        {"rower's panel, View > Read of another log", &frmMain::mnuSampleRower_Click, other},
        {"coach's panel, View > Raw cancelled", &frmMain::mnuSampleCoach_Click, QString()},
        {"coach's panel, View > Read of another log", &frmMain::mnuSampleCoach_Click, other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (main.get()->*c.open)();
        QMdiSubWindow* panel = main->mdiArea->subWindowList().constLast();
        QWidget* surface = panel->widget();
        main->cmdToolBar[6]->click(); // Log Data
        ASSERT_TRUE(gLogOn);
        const QString recorded = mBinIO::RecordingPath();
        ASSERT_FALSE(recorded.isEmpty());

        Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, c.picked));
        if (c.picked.isEmpty())
            main->mnuViewRaw_Click();
        else
            main->mnuViewZQR_Click();
        EXPECT_EQ(mBinIO::gLogFileName, c.picked);
        const qsizetype before = LivePanel::DataViews(*main).size();

        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(surface, &esc);
        QApplication::processEvents();
        EXPECT_FALSE(gLogOn);
        const auto views = LivePanel::DataViews(*main);
        ASSERT_EQ(views.size(), before + 1);
        EXPECT_EQ(views.constLast()->mRawFN, recorded);
        EXPECT_EQ(views.constLast()->txtComments->text(), gSampleTitle);
        for (QMdiSubWindow* s : main->mdiArea->subWindowList())
            s->close();
        QApplication::processEvents();
    }
}
