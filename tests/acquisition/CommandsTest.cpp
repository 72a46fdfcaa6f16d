/*
 * Drives the main window's channel commands end to end and checks which windows each one opens and
 * what reaches the unit. SetUp builds a fresh, shown frmMain and a session named "Sess" before any
 * command runs. TearDown destroys the window and unsets KESTANE_SERIAL_PORTS, so a pty path set by
 * one test does not carry into the next. indicators() sums up the open windows as a string that
 * each test compares after triggering a command.
 */
#include "acquisition/fCheckChans.h"
#include "acquisition/fDoCalibr.h"
#include "acquisition/fDoReZero.h"
#include "acquisition/fTrackChans.h"
#include "acquisition/mBinIO.h"
#include "acquisition/mComLink.h"
#include "app/frmMain.h"
#include "core/mGlobData.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "support/TestEnv.h"
#include "support/UnitLink.h"
#include "support/UnitSimulator.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSerialPort>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<frmMain>();
        main->show();
        UnitLink::MakeSession(TestEnv::ScratchFolder(), QStringLiteral("Sess"), 61, 0, 0, 3);
    }
    void TearDown() override
    {
        main.reset();
        qunsetenv("KESTANE_SERIAL_PORTS");
    }

    // Indicator windows open, in creation order: 'C' for the bars, 'T' for the traces.
    QString indicators() const
    {
        QString kinds;
        // CreationOrder makes the string follow the order the windows were opened in; sub-windows
        // of any other kind add no letter.
        for (QMdiSubWindow* sub : main->mdiArea->subWindowList(QMdiArea::CreationOrder)) {
            if (qobject_cast<fCheckChans*>(sub->widget()))
                kinds += u'C';
            else if (qobject_cast<fTrackChans*>(sub->widget()))
                kinds += u'T';
        }
        return kinds;
    }

    std::unique_ptr<frmMain> main;
};

} // namespace

TEST_F(CommandsTest, CheckChannelsOverSerialOpensBothWindowsAndSendsTheRunCommand)
{
    UnitLink::PtyUnit pty;
    ASSERT_TRUE(pty.IsOpen());
    // Set before the command is triggered, so the command finds the pty when it opens the port.
    qputenv("KESTANE_SERIAL_PORTS", pty.SlavePath().toLocal8Bit());
    ASSERT_TRUE(main->mnuCalibrCheck->isEnabled());
    main->mnuCalibrCheck->trigger();
    EXPECT_EQ(indicators(), QStringLiteral("CT"));
    EXPECT_TRUE(main->MSComm1->isOpen());
    // "CTCT" shows that a second run opens a new pair of windows beside the first.
    main->cmdToolBar[2]->click(); // the tool-bar button runs the same command
    EXPECT_EQ(indicators(), QStringLiteral("CTCT"));
    QByteArray got;
    // Bytes may arrive in pieces, so they are gathered until both commands are in: two "#RUN\r" of
    // 5 bytes each make 10.
    UnitLink::WaitFor([&] {
        got += pty.Received();
        return got.size() >= 10;
    });
    EXPECT_EQ(got, QByteArray("#RUN\r#RUN\r"));

    // Live packets reach the new windows.
    UnitSimulator::MasterSample s;
    s.TimeMs = 1000;
    ASSERT_TRUE(pty.Send(UnitSimulator::MasterPacket(s)));
    // A nonzero packet count shows that the open port is decoding the unit's data.
    EXPECT_TRUE(UnitLink::WaitFor([] { return mComFast::gPacketCount > 0; }));
}

TEST_F(CommandsTest, CheckChannelsOverTcpWritesNothingToTheSerialPort)
{
    // The global and the saved setting are both set, so both the live value and the stored value
    // ask for TCP.
    gConnection = 1;
    Settings::SaveSetting("General", "gConnection", "1");
    Settings::SaveSetting("General", "gTCPaddress", "127.0.0.1");
    Settings::SaveSetting("General", "gTCPport", "1"); // nobody listens: the windows open all the same
    main->mnuCalibrCheck_Click();
    EXPECT_EQ(indicators(), QStringLiteral("CT"));
    EXPECT_FALSE(main->MSComm1->isOpen());
}

TEST_F(CommandsTest, LogChannelsStartsARecordingAndOpensTheIndicators)
{
    UnitLink::PtyUnit pty;
    pty.BeComPort1();
    ASSERT_TRUE(main->mnuCalibrLog->isEnabled());
    main->mnuCalibrLog->trigger();
    EXPECT_TRUE(gLogOn);
    // The recording is named after the session made in SetUp.
    EXPECT_TRUE(mBinIO::gLogFileName.endsWith(QStringLiteral("/Sess_003.zqr")));
    EXPECT_EQ(gSess.Main.SampleCount, 4);
    EXPECT_EQ(indicators(), QStringLiteral("CT"));
    main->CloseDForms(); // closing the indicators ends the recording
    EXPECT_FALSE(gLogOn);
}

TEST_F(CommandsTest, ReadLogReplaysIntoTheIndicatorsUntilTheEndClosesThem)
{
    QByteArray log;
    for (int i = 0; i < 5; ++i) {
        UnitSimulator::MasterSample s;
        s.TimeMs = 40 * i;
        log += UnitSimulator::MasterPacket(s);
    }
    mBinIO::gLogFileName = TestEnv::ScratchFolder() + QStringLiteral("/old.zqr");
    TestEnv::WriteFile(mBinIO::gLogFileName, log);
    // A 1 ms tick plays the five packets quickly; the wait below ends when the replay's end has
    // closed every window.
    main->Timer1->setInterval(1);
    main->mnuCalibrReadLog->trigger();
    EXPECT_EQ(indicators(), QStringLiteral("CT"));
    EXPECT_TRUE(gReplayOn);
    EXPECT_TRUE(UnitLink::WaitFor([&] { return main->mdiArea->subWindowList().isEmpty(); }));
    EXPECT_FALSE(gReplayOn);
    // One count for each packet written by the loop above.
    EXPECT_EQ(mComFast::gPacketCount, 5);
}

TEST_F(CommandsTest, CalibrationAndReZeroCommandsOpenTheirWindowsBesideTheIndicator)
{
    struct Case {
        QAction* frmMain::*command;
        const char* title; // nullptr: the window's own
        bool calibrator;
    } cases[] = {
        {&frmMain::mnuCalibrReZero, nullptr, false},
        {&frmMain::mnuCalibrZeroCal, "Setting Calibrator", true},
        {&frmMain::mnuCalibrDo, nullptr, false},
    };
    for (const Case& k : cases) {
        QAction* a = main.get()->*k.command;
        SCOPED_TRACE(a->objectName().toStdString());
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
        const auto subs = main->mdiArea->subWindowList(QMdiArea::CreationOrder);
        // Exactly two windows: the indicator first, then the command's own.
        ASSERT_EQ(subs.size(), 2);
        EXPECT_TRUE(qobject_cast<fCheckChans*>(subs[0]->widget()));
        if (k.command == &frmMain::mnuCalibrDo) {
            EXPECT_TRUE(qobject_cast<fDoCalibr*>(subs[1]->widget()));
        } else {
            auto* rz = qobject_cast<fDoReZero*>(subs[1]->widget());
            ASSERT_TRUE(rz);
            // The property separates the calibrator form from the plain re-zero, because both
            // cases use fDoReZero.
            EXPECT_EQ(rz->property("Calibrator").toBool(), k.calibrator);
            if (k.title) {
                EXPECT_EQ(rz->windowTitle(), QString::fromLatin1(k.title));
            }
        }
        // Closing every window and running the queued events leaves the MDI area empty, so the
        // next case's count of 2 holds.
        for (QMdiSubWindow* s : subs)
            s->close();
        QApplication::processEvents();
    }
}
