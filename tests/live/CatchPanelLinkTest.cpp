// The catch-training panel fed end to end: the unit simulator rows five
// strokes into the main window's serial port (a pseudo-terminal) or its TCP
// socket after Sample > Catch Training, or the same packets come back from a
// raw log through Play > Catch. Each way the panel counts the same strokes and
// shows the same factors. With KESTANE_SCREENSHOTS set, pictures of the panel are
// saved there (English over the serial link, Russian over TCP, the replay).
#include "live/CatchRower.h"

#include "acquisition/mBinIO.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "app/frmMain.h"
#include "core/mGlobData.h"
#include "live/fData01Catch.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "platform/VbColor.h"
#include "support/TestEnv.h"
#include "support/UnitLink.h"
#include "support/UnitSimulator.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSerialPort>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using CatchRower::Rower;
using UnitLink::WaitFor;

namespace {

constexpr uint32_t kRed = RGB(255, 0, 0);
constexpr uint32_t kGreen = RGB(0, 200, 0);

// What the panel shows, read before it goes.
struct Shown {
    QString strokes, rate, average, catchLast, finishLast, style, length, seatTravel, minutes, seconds;
    uint32_t catchColour = 0, finishColour = 0;
};

Shown Read(const fData01Catch& p)
{
    auto colour = [](const QLabel* l) { return FromQColor(l->palette().color(QPalette::WindowText)); };
    return {p.lbStrokeN->text(),      p.lbRate[0]->text(),    p.lbRate[1]->text(),    p.lbCatch[0]->text(),
            p.lbFF[0]->text(),        p.lbRSF[0]->text(),     p.lbStrokeLength->text(), p.lbSeatTravel->text(),
            p.lbData[0]->text(),      p.lbData[1]->text(),    colour(p.lbCatch[0]),   colour(p.lbFF[0])};
}

void Shot(QWidget* w, const QString& name)
{
    const QByteArray dir = qgetenv("KESTANE_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    w->grab().save(QString::fromLocal8Bit(dir) + u'/' + name);
}

// Reads the panel and takes its picture as it closes at the end of a replay.
class CloseWatch : public QObject {
public:
    explicit CloseWatch(fData01Catch* p) : mPanel(p) { p->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == mPanel && e->type() == QEvent::Close && !Closed) {
            Closed = true;
            Seen = Read(*mPanel);
            Shot(mPanel->parentWidget(), QStringLiteral("catch_panel_replay.png"));
        }
        return false;
    }
    bool Closed = false;
    Shown Seen;

private:
    fData01Catch* mPanel;
};

class CatchPanelLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<frmMain>();
        main->resize(1280, 800);
        main->show();
        UnitLink::MakeSession(TestEnv::ScratchFolder(), QStringLiteral("Catch"), 61);
        CatchRower::SetUpSession();
        for (double t = 0.5; t <= 11.9 + 1e-9; t += 0.02) {
            packets.push_back(UnitSimulator::MasterPacket(rower.Packet(t)));
            stream += packets.back();
        }
    }
    void TearDown() override { main.reset(); }

    fData01Catch* Panel()
    {
        const auto subs = main->mdiArea->subWindowList();
        return subs.size() == 1 ? qobject_cast<fData01Catch*>(subs[0]->widget()) : nullptr;
    }

    // Four counted strokes at rate 30: a late seat (+30 ms, red), an early trunk (-50 ms, green).
    static void ExpectRowed(const Shown& s)
    {
        EXPECT_EQ(s.strokes, QStringLiteral("004"));
        EXPECT_EQ(s.rate, QStringLiteral("30.0"));
        EXPECT_EQ(s.average, QStringLiteral("30.0"));
        EXPECT_NEAR(s.catchLast.toInt(), 30, 3);
        EXPECT_EQ(s.catchColour, kRed);
        EXPECT_NEAR(s.finishLast.toInt(), -50, 3);
        EXPECT_EQ(s.finishColour, kGreen);
        EXPECT_NEAR(s.style.toDouble(), 24.5, 1.5);
        EXPECT_EQ(s.length, QStringLiteral("1.50"));
        EXPECT_EQ(s.seatTravel, QStringLiteral("0.45"));
        EXPECT_EQ(s.minutes, QStringLiteral("0"));
        EXPECT_EQ(s.seconds, QStringLiteral("11"));
    }

    std::unique_ptr<frmMain> main;
    Rower rower;
    std::vector<QByteArray> packets;
    QByteArray stream;
};

TEST_F(CatchPanelLinkTest, SerialLink)
{
    UnitLink::PtyUnit pty;
    ASSERT_TRUE(pty.IsOpen());
    qputenv("KESTANE_SERIAL_PORTS", pty.SlavePath().toLocal8Bit());
    main->mnuSampleCatch->trigger();
    ASSERT_NE(Panel(), nullptr);
    ASSERT_TRUE(main->MSComm1->isOpen());
    for (qsizetype at = 0; at < stream.size(); at += 256) {
        ASSERT_TRUE(pty.Send(stream.mid(at, 256)));
        UnitLink::RunEventsFor(1);
    }
    ASSERT_TRUE(WaitFor([&] { return mComFast::gPacketCount == int32_t(packets.size()); }))
        << mComFast::gPacketCount;
    ExpectRowed(Read(*Panel()));
    Shot(Panel()->parentWidget(), QStringLiteral("catch_panel_serial_en.png"));
}

TEST_F(CatchPanelLinkTest, TcpLinkInRussian)
{
    gLanguage = 1;
    UnitLink::TcpUnit unit;
    ASSERT_TRUE(unit.IsListening());
    main->opConnection_Click(1);
    Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), unit.Port());
    main->mnuSampleCatch->trigger();
    ASSERT_NE(Panel(), nullptr);
    ASSERT_TRUE(unit.WaitForClient());
    EXPECT_EQ(Panel()->lbCF->text(), QStringLiteral("Фактор Захвата (мс)"));
    // One packet at a time, the unit rowing on past the stream. Its packets
    // are the link's length: each waits in the link for the unit's next
    // bytes, so each takes the one before it in, and the next packet the stream's last.
    std::vector<QByteArray> sent = packets;
    sent.push_back(UnitSimulator::MasterPacket(rower.Packet(11.92)));
    ASSERT_TRUE(UnitLink::WaitsForMore(sent.front()));
    for (std::size_t i = 0; i < sent.size(); ++i) {
        ASSERT_TRUE(unit.Send(sent[i]));
        ASSERT_TRUE(WaitFor([&] { return mComFast::gPacketCount == int32_t(i); })) << i;
    }
    ExpectRowed(Read(*Panel()));
    Shot(Panel()->parentWidget(), QStringLiteral("catch_panel_tcp_ru.png"));
}

TEST_F(CatchPanelLinkTest, RawLogReplay)
{
    const QString log = gSessionFolder + QStringLiteral("Catch_000.zqr");
    TestEnv::WriteFile(log, stream);
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, log));
    main->mnuPlayRawRower->trigger();
    ASSERT_NE(Panel(), nullptr);
    CloseWatch watch(Panel());
    // The end of the log ends the replay and closes the panel. The replay's
    // ticks are driven here, one packet each, however busy the machine.
    ASSERT_TRUE(main->Timer1->isActive());
    main->Timer1->stop();
    for (int tick = 0; tick < 100000 && !main->mdiArea->subWindowList().isEmpty(); ++tick) {
        main->Timer1_Timer();
        QApplication::processEvents();
    }
    ASSERT_TRUE(main->mdiArea->subWindowList().isEmpty());
    ASSERT_TRUE(watch.Closed);
    EXPECT_FALSE(gReplayOn);
    ExpectRowed(watch.Seen);
    EXPECT_EQ(main->PanelText(2).toStdString(),
              "SampleTime=011.90s, Frequency=050.000Hz, Strokes=004, Rate=030.0");
}

} // namespace
