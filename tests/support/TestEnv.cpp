/*
 * Sets up each test's environment and runs the test program. A gtest listener gives every test a
 * new temporary folder with program, scratch and config subfolders. It points KESTANE_HOME,
 * XDG_CONFIG_HOME and the working directory there, resets all globals and scripts dialogs, and
 * undoes all of this when the test ends. The folder helpers read gTestDir, so outside a test they
 * give empty paths. main prepares the Qt application and the listener, and WhileADialogWaits
 * drives a real modal dialog from a polling timer.
 */
#include "support/TestEnv.h"

#include "acquisition/DataLink.h"
#include "acquisition/mRefTable.h"
#include "acquisition/mBinIO.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "acquisition/mPMI.h"
#include "acquisition/mZQRRaw.h"
#include "analysis/mProcess.h"
#include "core/MainFormLink.h"
#include "app/frmMain.h"
#include "core/mMainIni.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mProcFuncs.h"
#include "core/PlayClock.h"
#include "core/mReg1.h"
#include "core/mTextIO.h"
#include "live/mTargets.h"
#include "platform/Dialogs.h"
#include "platform/PMDevice.h"
#include "playback/cPlayView.h"
#include "core/mVidDigit.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace TestEnv {

namespace {

// Owns the current test's folder and is null between tests; resetting it removes the folder with
// its contents.
std::unique_ptr<QTemporaryDir> gTestDir;

QString sub(const char* name)
{
    // With no test running this is an empty string rather than a path in some other folder.
    return gTestDir ? gTestDir->path() + u'/' + QLatin1String(name) : QString();
}

} // namespace

QString ProgramFolder() { return sub("program"); }
QString ScratchFolder() { return sub("scratch"); }

QString OpenSession(const QString& name, const QString& folder)
{
    // Example: name "s1" with an empty folder gives <scratch>/s1.txt.
    const QString path = QDir(folder.isEmpty() ? ScratchFolder() : folder).filePath(name + QStringLiteral(".txt"));
    // EXPECT rather than ASSERT: the file is still made current and its path returned when writing
    // failed, so the test goes on and the failure is reported.
    EXPECT_TRUE(mTextIO::WriteSessionFile(path, gSess, QStringLiteral("Any"))) << path.toStdString();
    mGlobData::SetCurrentFile(path);
    return path;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // On a failed open ASSERT_TRUE returns from this function, so nothing is written; Truncate
    // drops any longer old content.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void ResetGlobals()
{
    gSess = SessionRec{};
    gData.Clear();
    gDT = gDTcur = 0;
    gMissed = 0;
    gKeyChan = gH1Chan = 0;
    gKeyCoef0 = gKeyCoef1 = gH1Coef0 = gH1Coef1 = 0;
    gCurrentFile.clear();
    gSessionFile.clear();
    gSessionName.clear();
    gSessionFolder.clear();
    gBaseFolder.clear();
    gSampleTitle.clear();
    gVideoFN.clear();
    gVideoStrN = 0;
    gLogOn = gReplayOn = gIsRowing = false;
    gGridID.clear();
    gGridIsSource = 0;
    gSelSample = 0;
    gSelSampleID.clear();
    gSelSeat = 0;
    gCalibrSens = {};
    gProcDuration = gCycPeriod = gCycPeriodSD = gStrokeRate = gStrokeRateSD = 0;
    gStrokeCount = 0;
    gBadStrokes = 0;
    gDriveT = gRecovT = gStrLength = gImpulse = gMaxForce = gMaxFT = gAverForce = gWPS = gPower = 0;
    gDistReal = gTimeReal = gSelStartT = gSelFinishT = 0;
    gXScale = 0;
    gLanguage = gErgoMode = gInBoatMode = gKeyMode = gExpSTD = gProcRuns = gConnection = gCOMport = 0;
    gTCPaddress.clear();
    gTCPport = 0;
    gRowersDBFN.clear();
    gDataFreq = gStdFilter = 0;
    gUseNonLinear = 0;
    gZQRbauds = 0;
    gZQR_RTS = gZQR_GPS = gZQR_BT = gZQR_BLE = 0;
    gRGBArr = {};
    gDrawWidth = 0;
    gSplitPar = gVChan = 0;
    gVQ0 = gVQ1 = 0;
    gSplitsCnt = 0;
    gSplitsArr.clear();
    gAutoCalibr = gAutoSwitchCal = false;
    gSessCnt = 0;
    gSysID.clear();
    gBackground.clear();
    gModelsFN.clear();
    gAutoCalCh = 0;
    gAutoCalQ0 = gAutoCalQ1 = 0;
    gIsCurves = gIsValue = gIsScore = gIsInd = gIsGrid = gIsSound = false;
    // The main form pointer and the grid form factory are cleared so no test reaches a window left
    // by an earlier one.
    gMainForm = nullptr;
    frmMain::GridFormFactory = nullptr;
    mReg1::gRegOrder = 0;
    mReg1::gRegCoefs.clear();
    mProcFuncs::gPlayRow = 0;
    ResetPlayClock();
    mPlayViews::SetMovieDevice(nullptr);
    mMain::ResetIniFileState();
    mTargets::ResetGlobals();
    mProcess::ResetGlobals();
    mComFast::ClearRawRow();
    mComFast::gPacketCount = 0;
    mComFast::gSampleTime = mComFast::gMeasFreq = 0;
    mComFast::gTime0 = 0;
    mComFast::gFirstPacket = false;
    mComFast::gPktPos = 0;
    mComFast::gPktLast = -1;
    mComFast::gPktOK = false;
    mComFast::gLastExtra = {};
    mComFast::gSlaveCount = 0;
    mComFast::gSlaveWireless = false;
    mComFast::gPrevTime = {};
    mComFast::gHavePrev = {};
    mComFast::gSource = 0;
    mComFast::gSourceStrokes = {};
    mComFast::gOrigin = mComFast::kUnitLink;
    mComFast::gPacketLen = 0;
    mComFast::gSerialFramer.Clear();
    mComFast::gTcpFramer.Clear();
    mComFast::gTcpEndpoint.clear();
    mBinIO::CloseLogFiles();
    mBinIO::gLogFileName.clear();
    mComFast::ResetDataPortHolders();
    // A test's own steps may keep a held link without bytes for a while on a
    // busy machine: no link counts as silent unless a test asks it to.
    DataLink::Times times;
    times.SilentMs = 600000;
    DataLink::SetTimes(times);
    // No serial device unless a test names one: what the machine has must not decide a test.
    qputenv("KESTANE_SERIAL_PORTS", "");
    mGlobFunc::SetWaitDriver(nullptr);
    gRefTable.clear();
    gRefTableCnt = 0;
    mTextIO::gFileTitle.clear();
    mTextIO::gSessInboard = mTextIO::gSessOarLength = mTextIO::gSessBladeLength = 0;
    mTextIO::gCrewN = 0;
    gVidDotsN = gVidSegsN = 0;
    gStrokeTab.clear();
    gRawInFileName.clear();
    gDataPos.clear();
    // The raw value limit goes back to its constant rather than to zero.
    mZQR::gMaxRawValues = mZQR::kMaxRawValues;
    gReadRow = {};
    mPMI::ResetState();
    PMDevice::SetScripted(false);
}

// Gives each test fresh folders, fresh globals and scripted dialogs.
class PerTestSetup : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        // A new QTemporaryDir for each test; the previous one was removed when the previous test
        // ended.
        gTestDir = std::make_unique<QTemporaryDir>();
        QDir().mkpath(ProgramFolder());
        QDir().mkpath(ScratchFolder());
        QDir().mkpath(sub("config"));
        qputenv("KESTANE_HOME", ProgramFolder().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", sub("config").toLocal8Bit());
        // A relative path written by a test lands in its own folder, never in the source tree.
        gSavedCwd = QDir::currentPath();
        QDir::setCurrent(ScratchFolder());
        ResetGlobals();
        // With dialogs scripted, a dialog the test gave no answer for reaches the handler below
        // and fails the test.
        Dialogs::SetScripted(true);
        Dialogs::SetUnexpectedHandler([](const Dialogs::Shown& s, const QString& why) {
            ADD_FAILURE() << "unexpected dialog (" << why.toStdString() << "): title \"" << s.title.toStdString()
                          << "\", text \"" << s.text.toStdString() << "\"";
        });
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // Close whatever windows the test left open before its folders go.
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        // Lets the closed windows handle their close before the globals and folders they may use
        // are reset.
        QApplication::processEvents();
        // Queued answers never asked for mean a dialog the test expected was not shown.
        if (Dialogs::Pending() > 0)
            ADD_FAILURE() << Dialogs::Pending() << " scripted dialog answer(s) were never asked for";
        // Scripted mode is set again in case the test switched it off.
        Dialogs::SetScripted(true);
        ResetGlobals();
        // The working directory leaves the scratch folder before that folder is deleted.
        QDir::setCurrent(gSavedCwd);
        gTestDir.reset();
    }

    QString gSavedCwd;
};

} // namespace TestEnv

int main(int argc, char** argv)
{
    // Discovery runs this program too, without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application must exist before any test creates widgets or dialogs.
    QApplication app(argc, argv);
    mRefTable::InstallSessionHook();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestEnv::PerTestSetup);
    return RUN_ALL_TESTS();
}

namespace TestEnv {

bool WhileADialogWaits(const std::function<void()>& open, const std::function<void()>& meanwhile,
                       const std::function<bool()>& done)
{
    // QPointer turns null if the dialog is deleted, so the timer never touches a dialog that is
    // gone.
    QPointer<QDialog> dialog;
    bool ran = false;
    QElapsedTimer clock;
    clock.start();
    // The timer fires every 10 ms inside the dialog's own event loop while open() is blocked in
    // it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The first modal widget that is a QDialog is taken; until one appears, each tick looks
        // again.
        if (!dialog)
            dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && !ran) {
            meanwhile();
            ran = true;
        }
        // Rejecting ends the dialog's loop so open() returns, and after 60 seconds this happens
        // even if done never holds; if no dialog ever appears, open must return by itself.
        if (dialog && (done() || clock.elapsed() > 60000))
            dialog->reject();
    });
    poll.start(10);
    open();
    poll.stop();
    return ran;
}

} // namespace TestEnv
