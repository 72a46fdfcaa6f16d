// With no session open, every command that writes into the session or records
// says so and writes nothing; only session data files become current.
#include "acquisition/fADCsetup.h"
#include "acquisition/fCheckChans.h"
#include "acquisition/fDoCalibr.h"
#include "acquisition/fDoReZero.h"
#include "acquisition/mBinIO.h"
#include "acquisition/mPMI.h"
#include "acquisition/mZQRRaw.h"
#include "analysis/dSamples.h"
#include "analysis/fData02view.h"
#include "analysis/mProcess.h"
#include "app/fOpts.h"
#include "tables/fSwap.h"
#include "app/frmMain.h"
#include "core/mGlobData.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "support/ExampleRecording.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using Dialogs::Answer;
using Dialogs::Kind;

namespace {

class NoSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No serial device: nothing on this machine is opened by a window.
        qputenv("KESTANE_SERIAL_PORTS", "");
        main = std::make_unique<frmMain>();
        main->show();
        gSess.Main.SysMode = 61;
        gSess.Main.SampleCount = 3;
        // The SD filter factor as the start-up reads it from an empty store.
        gStdFilter = 1;
    }
    void TearDown() override
    {
        if (fOpts::HasDefault())
            fOpts::Default()->close();
        QApplication::processEvents();
        main.reset();
    }

    // Every file under a folder, recursively, hidden ones (".str") too.
    static QStringList files(const QString& folder)
    {
        QStringList out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        return out;
    }

    template <typename W>
    W* child(W* w)
    {
        main->AddChild(w);
        return w;
    }

    std::unique_ptr<frmMain> main;
};

void ExpectNoSessionMessage(const Dialogs::Shown& d)
{
    EXPECT_EQ(d.kind, Kind::Message);
    EXPECT_EQ(d.title, QStringLiteral("Warning!"));
    EXPECT_TRUE(d.text.startsWith(QStringLiteral("No session is open.\n\nMake a new session with File > New, or "
                                                 "open a session data file with File > Open.")))
        << d.text.toStdString();
}

} // namespace

TEST_F(NoSessionTest, CommandsThatWriteIntoTheSessionOrRecordSaySoAndWriteNothing)
{
    struct Case {
        const char* command;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"Log Data", [&] { main->cmdToolBar[6]->click(); }},
        {"Log Channels", [&] { main->mnuCalibrLog->trigger(); }},
        {"File > Save", [&] { main->mnuFileSave->trigger(); }},
        {"SetUp > Session", [&] { main->mnuSetSession_Click(); }},
        {"SetUp > Crew", [&] { main->mnuSetCrew_Click(); }},
        {"View > Typical", [&] { main->mnuViewTyp_Click(); }},
        {"Set Slave", [&] { child(new fADCsetup)->cmdSetChannels->click(); }},
        {"calibration: Save", [&] { child(new fDoCalibr)->cmdArr[3]->click(); }},
        {"calibration: S key", [&] { child(new fDoCalibr)->Form_KeyPress('s'); }},
        {"calibration: Save Ref.Table", [&] { child(new fDoCalibr)->cmdArr[9]->click(); }},
        {"re-zeroing: Save", [&] { child(new fDoReZero)->cmdArr[3]->click(); }},
        {"monitor comparison log", [] { mPMI::OpenPMLog(); }},
        {"Correct Vars: Save", [&] { child(new fSwap)->cmdSave->click(); }},
        {"stroke parameter export", [] { mProcess::OpenStrokeLog(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Dialogs::SetScripted(true);
        Dialogs::Queue(Dialogs::Say(Answer::OK));
        c.run();
        ASSERT_EQ(Dialogs::History().size(), 1u);
        ExpectNoSessionMessage(Dialogs::History()[0]);
        EXPECT_FALSE(gLogOn);
        EXPECT_EQ(gSess.Main.SampleCount, 3);
        EXPECT_EQ(gSess.Main.SlaveChans, 0);
        EXPECT_TRUE(gGridID.isEmpty());
        // Nothing in the working folder (where a recording would land), nor anywhere else.
        EXPECT_EQ(QDir::currentPath(), TestEnv::ScratchFolder());
        EXPECT_EQ(files(TestEnv::ScratchFolder()), QStringList());
        EXPECT_EQ(files(TestEnv::ProgramFolder()), QStringList());
        main->mdiArea->closeAllSubWindows();
        QApplication::processEvents();
    }
    // The log button shows that nothing records.
    EXPECT_EQ(main->cmdToolBar[6]->text(), QStringLiteral("Start Log"));
    // A stroke table saved along with a scan is left out without a word.
    EXPECT_FALSE(mZQR::SaveStrokeTable(QStringLiteral("Sample 1")));
    EXPECT_EQ(files(TestEnv::ScratchFolder()), QStringList());
}

// The commands that show the session's data say that none is open: the play
// commands before an empty sample chooser (and open nothing), the data view
// commands over a view that reads the log but has no channel to show it by.
TEST_F(NoSessionTest, CommandsThatShowTheSessionsDataSaySo)
{
    const QString log = TestEnv::ScratchFolder() + QStringLiteral("/Row_000.zqr");
    TestEnv::WriteFile(log, ExampleRecording::RawLogOfPackets(200));
    struct Case {
        const char* command;
        std::function<void()> run;
        const char* consequence;
        int views; // data views open afterwards
    };
    const QString shows = QStringLiteral(
        "The file was opened, but a data view shows the channels of the session's channel table: it shows none.");
    const Case cases[] = {
        {"Play > Normalised", [&] { main->mnuPlayTypical->trigger(); }, "Nothing was played.", 0},
        {"Play > Typical Data + Video", [&] { main->mnuPlayNorm->trigger(); }, "Nothing was played.", 0},
        {"Play > Animation", [&] { main->mnuPlayAnim->trigger(); }, "Nothing was played.", 0},
        {"View > Read Quorvel file",
         [&] {
             Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, log));
             Dialogs::Queue(Dialogs::Say(Answer::OK));
             main->mnuViewZQR->trigger();
         },
         nullptr, 1},
        {"View > Scan Quorvel file",
         [&] {
             Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, log));
             Dialogs::Queue(Dialogs::Say(Answer::OK));
             main->mnuViewScanZQR->trigger();
         },
         nullptr, 1},
        {"View > Raw",
         [&] {
             Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, log));
             Dialogs::Queue(Dialogs::Say(Answer::OK));
             main->mnuViewRaw->trigger();
         },
         nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Dialogs::SetScripted(true);
        // A sample chooser shown all the same is cancelled, and told.
        bool chooser = false;
        QTimer::singleShot(0, [&chooser] {
            if (auto* d = qobject_cast<dSamples*>(QApplication::activeModalWidget())) {
                chooser = true;
                d->CancelButton->click();
            }
        });
        const std::size_t before = Dialogs::History().size();
        if (!c.views)
            Dialogs::Queue(Dialogs::Say(Answer::OK));
        c.run();
        QApplication::processEvents();
        EXPECT_FALSE(chooser);
        ASSERT_EQ(Dialogs::History().size(), before + (c.views ? 2u : 1u));
        const Dialogs::Shown& said = Dialogs::History().back();
        ExpectNoSessionMessage(said);
        EXPECT_TRUE(said.text.endsWith(c.consequence ? QString::fromLatin1(c.consequence) : shows))
            << said.text.toStdString();
        int views = 0;
        for (QMdiSubWindow* s : main->mdiArea->subWindowList())
            views += qobject_cast<fData02view*>(s->widget()) != nullptr;
        EXPECT_EQ(views, c.views);
        EXPECT_EQ(int(main->mdiArea->subWindowList().size()), c.views);
        main->mdiArea->closeAllSubWindows();
        QApplication::processEvents();
    }
    // Nothing was written beside the log (no stroke table of the scan).
    EXPECT_EQ(files(TestEnv::ScratchFolder()), QStringList{log});
}

TEST_F(NoSessionTest, OptionsApplyStoresTheProgramsSettingsButNoSessionValues)
{
    fOpts* f = fOpts::Default();
    main->AddChild(f);
    f->findChild<QLineEdit*>(QStringLiteral("txtCFLow"))->setText(QStringLiteral("-12"));
    f->findChild<QLineEdit*>(QStringLiteral("txtSlavesNum"))->setText(QStringLiteral("5"));
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    f->cmdApply->click();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    ExpectNoSessionMessage(Dialogs::History()[0]);
    EXPECT_TRUE(Dialogs::History()[0].text.endsWith(
        QStringLiteral("The program's settings were stored. The session's values (the \"Current File\" tab, the "
                       "key channel and its threshold) were not.")));
    EXPECT_EQ(Settings::GetSetting(QStringLiteral("Models"), QStringLiteral("gCFLow")), QStringLiteral("-12"));
    EXPECT_TRUE(QFile::exists(ProgramFolder::File(QStringLiteral("Quorvel.ini"))));
    EXPECT_EQ(gSess.Main.Slaves, 0);
    EXPECT_EQ(files(TestEnv::ScratchFolder()), QStringList());
}

TEST_F(NoSessionTest, AFileThatIsNoSessionIsNeverMadeCurrentNorWrittenOver)
{
    const QString session = TestEnv::OpenSession(QStringLiteral("S1"));
    const QString notes = TestEnv::ScratchFolder() + QStringLiteral("/notes.txt");
    // Its second line begins with a section's name, but not as a field of its own.
    const QByteArray before = "Crew list for Saturday\r\nMain boat: the red one\r\n";
    TestEnv::WriteFile(notes, before);
    bool unloaded = false;
    QObject::connect(main.get(), &frmMain::Unloading, [&] { unloaded = true; });

    Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, notes));
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    main->mnuFileOpen->trigger();
    ASSERT_EQ(Dialogs::History().size(), 2u);
    EXPECT_EQ(Dialogs::History()[1].text,
              "\"" + notes +
                  "\" is not a session data file: it holds none of the sections of one.\n\nThe file was left as it "
                  "is and was not opened.");
    EXPECT_EQ(Dialogs::History()[1].title, QStringLiteral("Warning!"));
    EXPECT_EQ(gCurrentFile, session);
    EXPECT_EQ(main->PanelText(1), QStringLiteral("S1"));
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(unloaded);

    // A save goes to the session's own file.
    main->mnuFileSave->trigger();
    EXPECT_EQ(TestEnv::ReadFile(notes), before);
    EXPECT_TRUE(TestEnv::ReadFile(session).startsWith("Main\r\n"));

    // A file that cannot be read is refused too; one holding a section becomes current.
    Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, TestEnv::ScratchFolder() + QStringLiteral("/none.txt")));
    Dialogs::Queue(Dialogs::Say(Answer::OK));
    main->mnuFileOpen->trigger();
    EXPECT_EQ(Dialogs::History().back().text,
              QStringLiteral("Can't open file: ") + TestEnv::ScratchFolder() + QStringLiteral("/none.txt"));
    EXPECT_EQ(gCurrentFile, session);
    TestEnv::WriteFile(notes, "Crew list for Saturday\r\nMain\tthe red one\r\n");
    Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, notes));
    main->mnuFileOpen->trigger();
    EXPECT_EQ(gCurrentFile, notes);
    EXPECT_TRUE(unloaded);
}

TEST(SessionOpen, NeedsACurrentFileThatIsThereOrThatTheRecordCameFrom)
{
    EXPECT_FALSE(mGlobData::SessionOpen());
    const QString path = TestEnv::ScratchFolder() + QStringLiteral("/S.txt");
    // Named but missing (a file gone before the start): the record does not belong to it.
    mGlobData::SetCurrentFile(path);
    EXPECT_FALSE(mGlobData::SessionOpen());
    EXPECT_EQ(TestEnv::OpenSession(QStringLiteral("S")), path);
    EXPECT_TRUE(mGlobData::SessionOpen());
    // Saved or read as this file, the record is still the session's when the file goes.
    QFile::remove(path);
    EXPECT_TRUE(mGlobData::SessionOpen());
    EXPECT_TRUE(mGlobData::RequireSession());
    mGlobData::SetCurrentFile(QString());
    EXPECT_FALSE(mGlobData::SessionOpen());
    EXPECT_TRUE(Dialogs::History().empty());
}
