// Re-zeroing without the user: the horizontal angles, then the handle forces,
// each from the samples that arrive through the real serial receive path
// while a re-zeroing window takes data; saved into the session file.
#include "acquisition/fDoReZero.h"
#include "acquisition/mComFast.h"
#include "app/frmMain.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "support/TestEnv.h"
#include "support/UnitLink.h"
#include "support/UnitSimulator.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSerialPort>

#include <gtest/gtest.h>

#include <memory>

namespace {

ChannelRec Row(int chan, const char* id, double q0, double q1)
{
    ChannelRec r;
    r.Chan = int16_t(chan);
    r.ParamID = QString::fromLatin1(id);
    r.Q0 = q0;
    r.Q1 = q1;
    return r;
}

class AutoReZeroTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.IsOpen());
        qputenv("KESTANE_SERIAL_PORTS", pty.SlavePath().toLocal8Bit());
        main = std::make_unique<frmMain>();
        main->show();
        session = UnitLink::MakeSession(TestEnv::ScratchFolder(), QStringLiteral("Auto"), 61);
        gSess.Main.ChanCount = 16;
        gSess.Calibr = {ChannelRec{}, Row(1, "A1", 1, 0.01), Row(2, "H1", 3, 0.5), Row(3, "A2", 2, 0.02),
                        Row(4, "G1", 7, 1)};
        ASSERT_TRUE(mTextIO::WriteSessionFile(session, gSess, QStringLiteral("Any")));
        original = TestEnv::ReadFile(session);
    }
    void TearDown() override { main.reset(); }

    // The unit sends packets whose channels 1 to 4 read these raw values.
    void SendPackets(int count, std::array<int32_t, 4> raw)
    {
        for (int i = 0; i < count; ++i) {
            UnitSimulator::MasterSample s;
            s.TimeMs = 1000 + 40 * sent++;
            for (int c = 0; c < 4; ++c)
                s.Chans[size_t(c + 1)] = raw[size_t(c)];
            ASSERT_TRUE(pty.Send(UnitSimulator::MasterPacket(s)));
        }
    }

    // Each wait lasts until the packets sent in it have been taken in.
    void DriveWaits(std::function<void(int wait)> duringWait)
    {
        mGlobFunc::SetWaitDriver([this, duringWait](double seconds) {
            waits.push_back(seconds);
            const int32_t before = mComFast::gPacketCount;
            const int expected = packetsPerWait;
            duringWait(int(waits.size()));
            EXPECT_TRUE(UnitLink::WaitFor([&] { return mComFast::gPacketCount >= before + expected; }, 60000));
        });
    }

    int openWindows() const
    {
        QApplication::processEvents(); // closed windows go on the next turn of the loop
        return int(main->mdiArea->subWindowList().size());
    }

    UnitLink::PtyUnit pty;
    std::unique_ptr<frmMain> main;
    QString session;
    QByteArray original;
    std::vector<double> waits;
    int sent = 0;
    int packetsPerWait = 0;
};

} // namespace

TEST_F(AutoReZeroTest, HorizontalAnglesThenHandleForcesTakeTheirZerosAndAreSaved)
{
    packetsPerWait = 3;
    std::vector<std::vector<QString>> rowsSeen;
    DriveWaits([this, &rowsSeen](int wait) {
        // The window at work shows the group's rows and takes samples.
        auto* w = qobject_cast<fDoReZero*>(main->mdiArea->activeSubWindow()->widget());
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->IsCalibrator());
        EXPECT_EQ(w->Tag, QStringLiteral("D"));
        EXPECT_TRUE(main->MSComm1->isOpen()); // the link was opened for it
        std::vector<QString> ids;
        for (int i = 0; i < w->mRowCount; ++i)
            ids.push_back(w->txtNames[size_t(i)]->text());
        rowsSeen.push_back(ids);
        // The last sample of the wait is the one taken.
        SendPackets(2, {999, 999, 999, 999});
        SendPackets(1, wait == 1 ? std::array<int32_t, 4>{1200, 3400, 800, 500}
                                 : std::array<int32_t, 4>{1300, 3000, 900, 600});
    });

    main->AutoReZero();

    // Its windows were the last to hold the link: it closed with them.
    EXPECT_FALSE(main->MSComm1->isOpen());
    EXPECT_EQ(waits, (std::vector<double>{1, 1}));
    EXPECT_EQ(rowsSeen, (std::vector<std::vector<QString>>{{QStringLiteral("A1"), QStringLiteral("A2")},
                                                           {QStringLiteral("H1")}}));
    EXPECT_EQ(openWindows(), 0);
    EXPECT_TRUE(Dialogs::History().empty());

    // Angles from the first wait, the handle force from the second; the gate untouched.
    EXPECT_DOUBLE_EQ(gSess.Calibr[1].Q0, -0.01 * 1200);
    EXPECT_DOUBLE_EQ(gSess.Calibr[1].Log0, 1200);
    EXPECT_DOUBLE_EQ(gSess.Calibr[3].Q0, -0.02 * 800);
    EXPECT_DOUBLE_EQ(gSess.Calibr[2].Q0, -0.5 * 3000);
    EXPECT_DOUBLE_EQ(gSess.Calibr[2].Log0, 3000);
    EXPECT_DOUBLE_EQ(gSess.Calibr[4].Q0, 7);
    EXPECT_DOUBLE_EQ(gSess.Calibr[4].Log0, 0);

    // The session file holds them; each save kept the file before it as ".bak",
    // so the backup is the file as the first group left it.
    SessionRec read;
    ASSERT_TRUE(mTextIO::ReadSessionFile(session, read, QStringLiteral("Any")));
    EXPECT_DOUBLE_EQ(read.Calibr[1].Q0, -12);
    EXPECT_DOUBLE_EQ(read.Calibr[2].Q0, -1500);
    EXPECT_DOUBLE_EQ(read.Calibr[4].Q0, 7);
    SessionRec backup;
    ASSERT_TRUE(mTextIO::ReadSessionFile(TestEnv::ScratchFolder() + QStringLiteral("/Auto.bak"), backup,
                                         QStringLiteral("Any")));
    EXPECT_DOUBLE_EQ(backup.Calibr[1].Q0, -12);
    EXPECT_DOUBLE_EQ(backup.Calibr[2].Q0, 3);
}

TEST_F(AutoReZeroTest, WithoutSamplesNothingIsReZeroedAndTheUserIsTold)
{
    // The unit stays silent: a zero taken now would wipe out every offset.
    DriveWaits([](int) {});
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));

    main->AutoReZero();

    EXPECT_EQ(waits.size(), 2u);
    EXPECT_EQ(openWindows(), 0);
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("No data from the unit: the channels were not re-zeroed."));
    EXPECT_DOUBLE_EQ(gSess.Calibr[1].Q0, 1);
    EXPECT_DOUBLE_EQ(gSess.Calibr[2].Q0, 3);
    EXPECT_EQ(TestEnv::ReadFile(session), original);
}

TEST_F(AutoReZeroTest, WithoutASessionTheUserIsToldOnceAndNothingWaitsOrOpens)
{
    DriveWaits([](int) {});
    mGlobData::SetCurrentFile(QString());
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));

    main->AutoReZero();

    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_TRUE(Dialogs::History()[0].text.startsWith(QStringLiteral("No session is open.")));
    EXPECT_TRUE(Dialogs::History()[0].text.endsWith(QStringLiteral("The channels were not re-zeroed.")));
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(openWindows(), 0);
    EXPECT_FALSE(main->MSComm1->isOpen());
    EXPECT_DOUBLE_EQ(gSess.Calibr[1].Q0, 1);
    EXPECT_EQ(TestEnv::ReadFile(session), original);
}

TEST_F(AutoReZeroTest, AWindowClosedDuringItsWaitEndsTheReZeroingUnsaved)
{
    // The end of a replay closes every data window, the re-zeroing one too.
    DriveWaits([this](int) { main->CloseDForms(); });

    main->AutoReZero();

    EXPECT_EQ(waits.size(), 1u);
    EXPECT_EQ(openWindows(), 0);
    EXPECT_TRUE(Dialogs::History().empty());
    EXPECT_DOUBLE_EQ(gSess.Calibr[1].Q0, 1);
    EXPECT_EQ(TestEnv::ReadFile(session), original);
}
