/*
 * Tests program start-up through mMain::Main() against scratch settings and checks the globals,
 * form controls and stored settings that result, and what close() writes back. Tests set up the
 * program folder's Quorvel.ini (often through writeIni) and the settings store before Main() runs.
 * A dialog answer is queued with Dialogs::Queue before the call that raises the dialog, and
 * Dialogs::History is read afterwards. Quorvel.ini and the store are written at close(), so checks
 * on saved values come after it.
 */
#include "app/frmMain.h"
#include "core/mGlobData.h"
#include "app/mMain.h"
#include "core/mMainIni.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A session with key channel A1 in its header, and H1 in its channel table.
const char* kSession = "Main\r\n61\t02\t00\t0\t0.04000000\t2\tA1\t0.0000\t0\t0\t\r\nEnd\r\n"
                       "Calibr\r\n"
                       "A1\t1\t1\t1\t0.88\t-3.5\t0.25\t0\t0\t0\t1\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\t\t\r\n"
                       "H1\t1\t1\t0\t0\t7.5\t120\t0\t0\t0\t1\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\t\t\r\n"
                       "End\r\nEOF\r\n";

// Overwrites Quorvel.ini with CRLF lines that name the session to reopen and a base folder, so
// Main() takes that file as the current session.
void writeIni(const QString& currentFile)
{
    TestEnv::WriteFile(ProgramFolder::File("Quorvel.ini"),
                       ("Current File=" + currentFile + "\r\nBase Folder=/data\r\n").toUtf8());
}

} // namespace

TEST(StartUp, EmptyStoreAndNoSettingsFileStartWithDefaultsAndWriteEverythingAtShutDown)
{
    // A first start has no current file: nothing to read and nothing to complain about.
    std::unique_ptr<frmMain> form(mMain::Main());
    // Main() registers the form it returns as gMainForm, which the rest of the program reaches it
    // through.
    EXPECT_EQ(gMainForm, form.get());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(gLanguage, 0);
    // The caption may wrap, so line feeds (10) and spaces (32) are stripped before the words are
    // compared as one string.
    EXPECT_EQ(form->cmdToolBar[0]->text().remove(QChar(10)).remove(QChar(32)), QStringLiteral("OpenSession"));
    EXPECT_TRUE(form->mnuWinToolbar->isChecked());
    EXPECT_TRUE(form->mnuWinStatusBar->isChecked());
    EXPECT_EQ(gErgoMode, 0);
    EXPECT_EQ(gInBoatMode, 0);
    EXPECT_DOUBLE_EQ(gDataFreq, 25);
    // The step is the reciprocal of the default rate: 1 / 25 = 0.04.
    EXPECT_DOUBLE_EQ(gDT, 0.04);
    EXPECT_DOUBLE_EQ(gDTcur, 0.04);
    EXPECT_DOUBLE_EQ(gStdFilter, 1);
    EXPECT_EQ(gUseNonLinear, 0);
    EXPECT_EQ(gExpSTD, 0);
    EXPECT_EQ(gRGBArr[0], 0xFFFFFF);
    EXPECT_EQ(gRGBArr[2], 0xFF8000);
    EXPECT_EQ(gDrawWidth, 3);
    EXPECT_EQ(gConnection, 0);
    EXPECT_TRUE(form->opConnection[0]->isChecked());
    EXPECT_FALSE(gIsRowing);
    EXPECT_FALSE(form->ProgressBar1->isVisible());
    EXPECT_TRUE(Dialogs::History().empty());
    // With no session loaded, no key or handle channel is found and both stay at -1.
    EXPECT_EQ(gKeyChan, -1);
    EXPECT_EQ(gH1Chan, -1);

    // Nothing is stored before shutdown; close() writes both the settings file and the store with
    // the defaults checked above.
    form->close();
    EXPECT_TRUE(QFile::exists(ProgramFolder::File("Quorvel.ini")));
    EXPECT_EQ(Settings::GetSetting("Settings", "ToolBar"), QStringLiteral("True"));
    EXPECT_EQ(Settings::GetSetting("Settings", "StatusBar"), QStringLiteral("True"));
    EXPECT_EQ(Settings::GetSetting("Options", "StdFilter"), QStringLiteral("1"));
    EXPECT_EQ(Settings::GetSetting("Options", "gUseNonLinear"), QStringLiteral("0"));
    EXPECT_EQ(Settings::GetSetting("RGBArr", "RGBArr01"), QString::number(0x0000FF));
    EXPECT_EQ(Settings::GetSetting("RGBArr", "gDrawWidth"), QStringLiteral("3"));
}

TEST(StartUp, ASettingsStoreThatCannotBeWrittenIsToldOnceAtShutDown)
{
    // A file stands where the store's folder would be made.
    const QString blocked = TestEnv::ScratchFolder() + "/blocked";
    TestEnv::WriteFile(blocked, "a file, not a folder");
    // Because a file sits where the store's folder must go, the store cannot be created under this
    // config root.
    qputenv("XDG_CONFIG_HOME", blocked.toLocal8Bit());
    std::unique_ptr<frmMain> form(mMain::Main());
    // The failure is only reported at close(), so the OK answer must be queued before close() and
    // not before Main().
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    form->close();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Can't open file: ") + Settings::StorePath());
    EXPECT_TRUE(Settings::StorePath().startsWith(blocked + "/"));
    // The settings file of the program folder is written all the same.
    EXPECT_TRUE(QFile::exists(ProgramFolder::File("Quorvel.ini")));
}

TEST(StartUp, LoadsTheCurrentSessionAndResolvesTheKeyAndHandleChannels)
{
    const QString path = TestEnv::ScratchFolder() + "/S1.txt";
    TestEnv::WriteFile(path, kSession);
    writeIni(path);
    // A stored key mode that differs from the header's mode shows which source wins at load.
    Settings::SaveSetting("General", "gKeyMode", "3");
    std::unique_ptr<frmMain> form(mMain::Main());
    EXPECT_EQ(gCurrentFile, path);
    EXPECT_EQ(gSessionName, QStringLiteral("S1"));
    EXPECT_EQ(form->PanelText(1), QStringLiteral("S1"));
    EXPECT_EQ(gKeyMode, 2); // the header's key mode wins over the store's 3
    // A1 is found at index 1 and H1 at index 2 of the channel table, and each coefficient pair
    // comes from the sixth and seventh fields of that channel's row in kSession.
    EXPECT_EQ(gKeyChan, 1);
    EXPECT_DOUBLE_EQ(gKeyCoef0, -3.5);
    EXPECT_DOUBLE_EQ(gKeyCoef1, 0.25);
    EXPECT_EQ(gH1Chan, 2);
    EXPECT_DOUBLE_EQ(gH1Coef0, 7.5);
    EXPECT_DOUBLE_EQ(gH1Coef1, 120);
    EXPECT_TRUE(Dialogs::History().empty());
    form->close();
}

TEST(StartUp, HeaderKeyModeOutsideTheRangeTakesTheStoredOneAndMissingChannelsGiveMinusOne)
{
    QByteArray s(kSession);
    // Sets the header key mode to 7, which is out of range, and names a key channel, X9, that no
    // row carries.
    s.replace("0.04000000\t2\tA1", "0.04000000\t7\tX9");
    // This only renames the channel-table row, so no channel named H1 is left.
    s.replace("H1\t", "H2\t");
    const QString path = TestEnv::ScratchFolder() + "/S2.txt";
    TestEnv::WriteFile(path, s);
    writeIni(path);
    Settings::SaveSetting("General", "gKeyMode", "3");
    std::unique_ptr<frmMain> form(mMain::Main());
    EXPECT_EQ(gKeyMode, 3);
    // When a channel is not found, its index is -1 and its coefficients are 0.
    EXPECT_EQ(gKeyChan, -1);
    EXPECT_DOUBLE_EQ(gKeyCoef0, 0);
    EXPECT_DOUBLE_EQ(gKeyCoef1, 0);
    EXPECT_EQ(gH1Chan, -1);
    EXPECT_DOUBLE_EQ(gH1Coef0, 0);
    form->close();
}

TEST(StartUp, LanguageAndBarSwitchesComeBackAtTheNextStart)
{
    for (const char* lang : {"1", "2"}) {
        // Each pass clears the globals so that Main() behaves as it would at a fresh start and
        // reads the language back from the store.
        TestEnv::ResetGlobals();
        Settings::SaveSetting("General", "gLanguage", lang);
        std::unique_ptr<frmMain> form(mMain::Main());
        const QString caption = form->cmdToolBar[1]->text().remove('\n').remove(' ');
        if (QByteArray(lang) == "1")
            EXPECT_EQ(caption, QString::fromUtf8("Новыйфайл")) << lang;
        else
            EXPECT_EQ(caption, QStringLiteral("NewSession")) << lang;
        // The tool bar is hidden only in the last run, so the value checked after the loop comes
        // from that run's shutdown.
        if (QByteArray(lang) == "2")
            form->mnuWinToolbar->trigger(); // hide the tool bar
        form->close();
    }
    EXPECT_EQ(Settings::GetSetting("Settings", "ToolBar"), QStringLiteral("False"));
    TestEnv::ResetGlobals();
    std::unique_ptr<frmMain> form(mMain::Main());
    EXPECT_FALSE(form->mnuWinToolbar->isChecked());
    EXPECT_FALSE(form->tbToolBar->isVisible());
    form->close();
}

TEST(StartUp, AMissingSessionFileIsReportedAndLeavesTheRecordEmpty)
{
    // The named file does not exist, so loading fails at start-up and a single message box is
    // expected.
    writeIni(TestEnv::ScratchFolder() + "/gone.txt");
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    std::unique_ptr<frmMain> form(mMain::Main());
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, "Can't open file: " + TestEnv::ScratchFolder() + "/gone.txt");
    EXPECT_TRUE(gSess.Calibr.empty());
    EXPECT_EQ(gKeyChan, -1);
    // The empty record is not that session: nothing writes it in the file's place.
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    form->mnuFileSave->trigger();
    ASSERT_EQ(Dialogs::History().size(), 2u);
    EXPECT_TRUE(Dialogs::History()[1].text.startsWith("No session is open."));
    // The refused save leaves no file at the missing path.
    EXPECT_FALSE(QFile::exists(TestEnv::ScratchFolder() + "/gone.txt"));
    form->close();
}

TEST(StartUp, ACurrentFileThatIsNoSessionIsRefusedAndForgotten)
{
    const QString path = TestEnv::ScratchFolder() + "/list.txt";
    // Plain text without the session sections must be refused as a session file.
    TestEnv::WriteFile(path, "Anna\r\nBeatriz\r\n");
    writeIni(path);
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    std::unique_ptr<frmMain> form(mMain::Main());
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_TRUE(Dialogs::History()[0].text.startsWith("\"" + path + "\" is not a session data file"));
    EXPECT_TRUE(gCurrentFile.isEmpty());
    EXPECT_TRUE(form->PanelText(1).isEmpty());
    form->close();
    // The refused file is left byte for byte as it was.
    EXPECT_EQ(TestEnv::ReadFile(path), QByteArray("Anna\r\nBeatriz\r\n"));
    // The forgotten path is saved back as an empty Current File entry.
    EXPECT_TRUE(TestEnv::ReadFile(ProgramFolder::File("Quorvel.ini")).contains("Current File=\r\n"));
}

TEST(StartUp, TheWindowsPlaceIsKeptInTheSettingsFile)
{
    // The window place is stored in twips; only the size is checked, because the position can be
    // moved by the window system.
    TestEnv::WriteFile(ProgramFolder::File("Quorvel.ini"), "Left=1500\r\nTop=900\r\nWidth=12000\r\nHeight=9000\r\n");
    std::unique_ptr<frmMain> form(mMain::Main());
    double l, t, w, h;
    form->GetWindowTwips(l, t, w, h);
    // The 20-twip tolerance allows for rounding when twips are converted to whole pixels and back.
    EXPECT_NEAR(w, 12000, 20);
    EXPECT_NEAR(h, 9000, 20);
    form->close();
    const QByteArray ini = TestEnv::ReadFile(ProgramFolder::File("Quorvel.ini"));
    EXPECT_TRUE(ini.contains("Width=12000\r\n")) << ini.constData();
    EXPECT_TRUE(ini.contains("Height=9000\r\n")) << ini.constData();
}

TEST(StartUp, LiveFeedbackSettingsAreLoadedWithoutOpeningTheOptions)
{
    // These values are written to the store before Main(), so they must be read at start-up and
    // not when an options window opens.
    Settings::SaveInt("Models", "gDoReZero", 1);
    Settings::SaveInt("Models", "gTrunkChan", 9);
    Settings::SaveDouble("Models", "gFFslope", -0.25);
    std::unique_ptr<frmMain> form(mMain::Main());
    EXPECT_EQ(gDoReZero, 1);
    EXPECT_EQ(gTrunkChan, 9);
    EXPECT_EQ(gFFslope, -0.25);
    // Keys not stored take their defaults.
    EXPECT_EQ(gSeatChan, 6);
    EXPECT_EQ(gCFLow, -40);
    EXPECT_EQ(gFFLow, -80);
    EXPECT_EQ(gRSFval0, 0.2);
}
