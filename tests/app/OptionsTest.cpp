/*
 * Tests the options dialog fOpts against a session that is open but whose file was deleted in
 * SetUp, so any session file found later was written by the dialog. Every test shows the single
 * shared instance through open(), reads or types into controls found by object name, then presses
 * Apply, OK or Cancel or calls SaveMain(). Afterwards it checks the globals, the settings store
 * through stored(), the lines of the settings file and the session file read back. Scripted
 * Dialogs supply the answers to messages and to colour and file pickers, and their History records
 * what was shown.
 */
#include "acquisition/mBinIO.h"
#include "app/fOpts.h"
#include "app/frmMain.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "core/mTextIO.h"
#include "live/mTargets.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/VbColor.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using Dialogs::Kind;
using namespace mTargets;

namespace {

// Fills in only the channel number and ID; every other field keeps ChannelRec's defaults. The
// tests look channels up by these IDs, so the order of the rows decides which index a key channel
// ID resolves to.
ChannelRec channel(int32_t chan, const char* id)
{
    ChannelRec c;
    c.Chan = chan;
    c.ParamID = QLatin1String(id);
    return c;
}

// Each test starts from the same header, calibration table and globals, so the values a fresh load
// shows can be predicted exactly. For example, Slaves 2 shows as "2" and Threshold 15.25 as
// "15.250".
class OptionsTest : public ::testing::Test {
protected:
    // The header values set here are what the "Current File" tab shows on loading, and what Apply
    // either keeps or rewrites.
    void SetUp() override
    {
        MainRec& m = gSess.Main;
        m.SysMode = 61;
        m.Slaves = 2;
        m.SlaveChans = 7;
        m.KeyMode = 1;
        m.KeyChanID = QStringLiteral("A1");
        m.Threshold = 15.25f;
        m.ChanCount = 3;
        m.SampleCount = 4;
        m.SamplePeriod = 0.04;
        // Index 0 is an empty row, so the IDs start at index 1. KeyChanID "A1" therefore resolves
        // to 1, which is why gKeyChan is 1 and lbInfo1_4 shows "1" on loading; "G1" resolves to 3.
        gSess.Calibr = {ChannelRec{}, channel(1, "A1"), channel(2, "H1"), channel(3, "G1")};
        gSess.Sess.SessName = QStringLiteral("S1");
        // A session is open; its file is gone again, so a file found later was written by the dialog.
        sessionFile = TestEnv::OpenSession(QStringLiteral("S1"));
        QFile::remove(sessionFile);
        // The data frequency reaches lbInfo1_2: it shows as "25.0" on loading and as "25.00" after
        // an Apply.
        gDataFreq = 25;
        gDT = 0.04;
        gKeyChan = 1;
        gStdFilter = 1;
        gDrawWidth = 3;
        // All nine colours are reset to their defaults, so a cancelled colour pick can be compared
        // against SettingsKeys::DefaultColor.
        for (int i = 0; i <= 8; ++i)
            gRGBArr[std::size_t(i)] = SettingsKeys::DefaultColor(i);
    }

    // Closes the shared instance if one exists, then drains events, as the tests do before they
    // check HasDefault. Only after that is the main window destroyed, if one was created.
    void TearDown() override
    {
        if (fOpts::HasDefault())
            fOpts::Default()->close();
        QApplication::processEvents();
        main.reset();
    }

    // Each call after a close gives a dialog loaded again from the current globals and store,
    // which the tests use to start each case from a fresh load.
    fOpts* open()
    {
        fOpts* f = fOpts::Default();
        f->show();
        return f;
    }

    // Looks the control up by object name inside the shared instance. A missing name is recorded
    // as a failure that names the control.
    template <typename W = QWidget>
    W* control(const char* name)
    {
        W* w = fOpts::Default()->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Shown values live either in line edits or in labels, so an edit is tried first and a label
    // second. If neither is found, a failure is added and the text comes back empty.
    QString text(const char* name)
    {
        if (auto* e = fOpts::Default()->findChild<QLineEdit*>(QLatin1String(name)))
            return e->text();
        if (auto* l = fOpts::Default()->findChild<QLabel*>(QLatin1String(name)))
            return l->text();
        ADD_FAILURE() << "no box or label " << name;
        return {};
    }
    // Sets the text directly without key events, so no key handling of the dialog runs; only Apply
    // or OK reads the box.
    void type(const char* name, const QString& t) { control<QLineEdit>(name)->setText(t); }
    // Goes through QAbstractButton, so the same helper presses push buttons and selects radio
    // buttons and check boxes.
    void click(const char* name) { control<QAbstractButton>(name)->click(); }
    QString stored(const char* section, const char* key)
    {
        return Settings::GetSetting(QLatin1String(section), QLatin1String(key), QStringLiteral("<none>"));
    }
    // The settings file is split on CRLF, the line ending it is written with, so each element is
    // one whole "Key=value" line.
    QStringList iniLines() const
    {
        return QString::fromUtf8(TestEnv::ReadFile(ProgramFolder::File(QStringLiteral("Quorvel.ini"))))
            .split(QStringLiteral("\r\n"));
    }
    // The read must succeed for the test to pass. Since SetUp deleted the file, a successful read
    // proves that Apply or SaveMain wrote it.
    SessionRec readBack() const
    {
        SessionRec rec;
        EXPECT_TRUE(mTextIO::ReadSessionFile(sessionFile, rec, QStringLiteral("Any")));
        return rec;
    }
    // The main window as gMainForm: its file dialog and link buttons.
    frmMain* mainWindow()
    {
        // The window is created only on first use, so tests that never call this run without a
        // main window.
        if (!main)
            main = std::make_unique<frmMain>();
        return main.get();
    }
    // Sends only a press, with no release. The text argument carries the character, so a line edit
    // that receives it inserts that character.
    static void sendKey(QWidget* w, int key, const QString& t = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, t);
        QApplication::sendEvent(w, &press);
    }
    // Clicks the widget's centre. The buttons state is LeftButton for a press or double-click and
    // none for a release, as Qt reports it after the button has gone up.
    static void mouse(QWidget* w, QEvent::Type type)
    {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // The line-width chooser marks the chosen width by giving its label a box frame.
    static bool bordered(QLabel* l) { return l->frameShape() == QFrame::Box; }

    // Path returned by OpenSession. The file is removed in SetUp, so its existence later shows
    // that the dialog wrote it.
    QString sessionFile;
    std::unique_ptr<frmMain> main;
};

// ---------------------------------------------------------------------------
// Layout and loading

TEST_F(OptionsTest, CaptionTabsAndButtons)
{
    // Tab order matters to later tests: index 1 is Splits, 3 is General, 4 is Calibr, 5 is
    // Feedback and 6 is Language.
    fOpts* f = open();
    EXPECT_EQ(f->windowTitle(), "The Main Options");
    const QStringList tabs = {"Current File", "Splits", "Colors", "General", "Calibr", "Feedback", "Language"};
    ASSERT_EQ(f->SSTab1->count(), tabs.size());
    for (int i = 0; i < tabs.size(); ++i)
        EXPECT_EQ(f->SSTab1->tabText(i), tabs[i]);
    EXPECT_EQ(f->SSTab1->objectName(), "SSTab1");
    EXPECT_EQ(control<QPushButton>("cmdOK")->text(), "OK");
    EXPECT_EQ(control<QPushButton>("cmdApply")->text(), "Apply");
    EXPECT_EQ(control<QPushButton>("cmdCancel")->text(), "Cancel");
    // Captions of option buttons and check boxes, by name.
    const std::pair<const char*, const char*> captions[] = {
        {"opMode_0", "Master and Slaves"}, {"opMode_3", "Slave w.Encoder"},  {"obSplitPar_0", "No Splitting"},
        {"obSplitPar_3", "Strokes"},       {"opConnection_0", "COM port"},   {"opConnection_1", "TCP/IP"},
        {"opKeyMode_2", "Peak Minimum"},   {"chkErgoMode", "Ergometer Mode"}, {"chkInBoatMode", "In-Boat Mode"},
        {"chkExpSTD", "Export STD"},       {"chCalibr", "Automatic Calibration"},
        {"chAutoSwitch", "Switch Auto Channel"}, {"obIsActive_4", "N5"},    {"opRSF_1", "Fixed length"},
        {"chDoReZero", "Rezero on Recovery"}, {"chIsSound", "Play Sound"},  {"cmdBrowse_2", "Browse..."},
        {"opLang_0", "English"},           {"opLang_1", "Русский"}};
    // Radio buttons and check boxes are both read through QAbstractButton, so one table covers
    // both kinds.
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(control<QAbstractButton>(name)->text(), QString::fromUtf8(caption)) << name;
    const std::pair<const char*, const char*> labels[] = {
        {"lbColors_0", "Background"}, {"lbColors_8", "8"},   {"lbColors_9", "1"},   {"lbColors_13", "5"},
        {"lbColors_14", "Picture"},   {"lPieceLen_9", "10"}, {"lbCalibr_0", "Calibration Sensors"},
        {"lbCalibr_4", "Current Values"}, {"lbCalibr_5", "Channels to calibrate"}};
    for (const auto& [name, caption] : labels)
        EXPECT_EQ(text(name), QLatin1String(caption)) << name;
}

TEST_F(OptionsTest, LoadingShowsTheHeaderGlobalsAndStoreDefaults)
{
    // Globals set before open() show what loading takes from the globals. Boxes whose globals are
    // left alone show the defaults of an empty store.
    gCOMport = 3;
    gStdFilter = 1.25;
    gBackground = QStringLiteral("/pics/lake.png");
    gAutoCalCh = 9;
    gAutoCalQ0 = 0.5;
    gAutoCalQ1 = 1.125;
    // The fields run in the order IsActive, Name, Chan, Q0, Q1 and ChToCal, which the row-2 boxes
    // checked below mirror.
    gCalibrSens[2] = {true, QStringLiteral("N3 ref"), 5, -1.5, 2.25, 4};
    gIsValue = true;
    gErgoMode = 1;
    gLanguage = 1;
    gModelsFN = QStringLiteral("/t/models.ini");
    open();

    // The formats differ by box. The calibration coefficients get eight decimals, the threshold
    // three, and the filter factor one, so 1.25 shows as "1.3". A stored fraction such as 0.2 is
    // shown as "20%". gModelsFN is set, yet its box stays empty.
    const std::pair<const char*, const char*> shown[] = {
        {"txtSlavesNum", "2"}, {"txtPage1_6", "4"}, {"txtPage1_4", "A1"}, {"txtPage1_5", "15.250"},
        {"lbInfo1_0", "3"}, {"lbInfo1_2", "25.0"}, {"lbInfo1_4", "1"},
        {"txtCOMport", "3"}, {"txtTCPaddress", "192.168.4.1"}, {"txtTCPport", "6000"},
        {"txtGeneral_2", "1.3"}, {"txtGeneral_4", ""}, {"txtProcRuns", "1"},
        {"txtVChan", "15"}, {"txtVQ0", "0.00000000"}, {"txtVQ1", "1.00000000"}, {"txtPieceNum", "0"},
        {"txtPieceLen_0", ""}, {"txtBkPicFN", "/pics/lake.png"},
        {"txtCalibr_0", "9"}, {"txtCalibr_1", "0.50000000"}, {"txtCalibr_2", "1.12500000"},
        {"txtCalName_2", "N3 ref"}, {"txtCalCh_2", "5"}, {"txtQ0_2", "-1.50000000"}, {"txtQ1_2", "2.25000000"},
        {"txtChToCal_2", "4"}, {"txtCalCh_0", "0"},
        {"txtCFLow", "-40.0"}, {"txtCFHigh", "0.0"}, {"txtCFmarg", "2.0"}, {"txtCFslope", "0.60"},
        {"txtRSFLow", "80.0"}, {"txtRSFHigh", "100.0"}, {"txtRSFmarg", "2.0"},
        {"txtFFLow", "-80.0"}, {"txtFFHigh", "0.0"}, {"txtFFmarg", "2.0"}, {"txtFFslope", "-0.60"},
        {"txtSeatChan", "6"}, {"txtTrunkChan", "7"}, {"txtRSFmode_0", "20%"}, {"txtRSFmode_1", "0.30"},
        // The targets file box is filled only by its Browse button.
        {"txtModelsFN", ""}};
    for (const auto& [name, value] : shown)
        EXPECT_EQ(text(name), QLatin1String(value)) << name;

    // Each option follows a value set above: opMode_0 from SysMode 61, opKeyMode_1 from KeyMode 1,
    // obIsActive_2 from row 2's IsActive, and opLang_1 from gLanguage 1.
    const std::pair<const char*, bool> checked[] = {
        {"opMode_0", true}, {"opKeyMode_1", true}, {"opConnection_0", true}, {"obSplitPar_0", true},
        {"chkErgoMode", true}, {"chkInBoatMode", false}, {"chkExpSTD", false}, {"chCalibr", false},
        {"obIsActive_2", true}, {"obIsActive_0", false}, {"chIsValue", true}, {"chIsCurves", false},
        {"chIsTargVals", false}, {"opRSF_0", true}, {"opLang_1", true}, {"opLang_0", false}};
    for (const auto& [name, on] : checked)
        EXPECT_EQ(control<QAbstractButton>(name)->isChecked(), on) << name;

    // What loading read from the store is in the globals at once, before any Apply.
    EXPECT_EQ(gTCPaddress, "192.168.4.1");
    // These globals were never set by the test; they take the store's defaults during loading.
    EXPECT_EQ(gTCPport, 6000);
    EXPECT_EQ(gProcRuns, 1);
    EXPECT_EQ(gVChan, 15);
    EXPECT_EQ(gVQ1, 1.0);
    EXPECT_EQ(gSeatChan, 6);
    EXPECT_EQ(gRSFval0, 0.2);
    EXPECT_EQ(gFFslope, -0.6);
    EXPECT_EQ(gKeyMode, 1);
}

TEST_F(OptionsTest, LoadingReadsStoredValuesAndPieces)
{
    // Each value written to the store here must appear in its control and global after loading.
    Settings::SaveInt("General", "gConnection", 1);
    Settings::SaveSetting("General", "gTCPaddress", "10.1.2.3");
    Settings::SaveInt("General", "gExpSTD", 1);
    Settings::SaveInt("AutoSplit", "gSplitPar", 2);
    Settings::SaveInt("AutoSplit", "gSplitsCnt", 2);
    Settings::SaveSingle("AutoSplit", "gSplitsArr01", 500);
    Settings::SaveSingle("AutoSplit", "gSplitsArr02", 1500);
    Settings::SaveBool("Calibration", "gAutoSwitchCal", true);
    Settings::SaveInt("Models", "gIsTargCurves", 1);
    Settings::SaveInt("Models", "gRSFmode", 1);
    Settings::SaveDouble("Models", "gRSFval0", 0.125);
    open();
    EXPECT_TRUE(control<QRadioButton>("opConnection_1")->isChecked());
    EXPECT_EQ(text("txtTCPaddress"), "10.1.2.3");
    EXPECT_TRUE(control<QCheckBox>("chkExpSTD")->isChecked());
    EXPECT_TRUE(control<QRadioButton>("obSplitPar_2")->isChecked());
    EXPECT_EQ(text("txtPieceNum"), "2");
    EXPECT_EQ(text("txtPieceLen_0"), "500");
    EXPECT_EQ(text("txtPieceLen_1"), "1500");
    EXPECT_EQ(text("txtPieceLen_2"), "");
    EXPECT_TRUE(control<QCheckBox>("chAutoSwitch")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("chIsTargCurves")->isChecked());
    EXPECT_TRUE(control<QRadioButton>("opRSF_1")->isChecked());
    // The stored fraction 0.125 is 12.5 percent and shows as "13%", so the whole-percent display
    // rounds this half upward.
    EXPECT_EQ(text("txtRSFmode_0"), "13%");
    EXPECT_EQ(gConnection, 1);
    EXPECT_EQ(gExpSTD, 1);
    // Two pieces give three elements: index 0 is unused, and piece n sits at index n, matching the
    // keys numbered from 01.
    ASSERT_EQ(gSplitsArr.size(), 3u);
    EXPECT_EQ(gSplitsArr[2], 1500.0f);
    EXPECT_TRUE(gAutoSwitchCal);
}

TEST_F(OptionsTest, ValuesNoOptionStandsForSelectNothing)
{
    // None of these values has an option to match: mode 70, language 5, width 9, split 7 and RSF
    // mode 3.
    gSess.Main.SysMode = 70;
    gLanguage = 5;
    gDrawWidth = 9;
    Settings::SaveInt("AutoSplit", "gSplitPar", 7);
    Settings::SaveInt("Models", "gRSFmode", 3);
    open();
    for (const char* group : {"opMode", "obSplitPar", "opRSF", "opLang"}) {
        // The groups hold different numbers of buttons, so names that are not found are skipped
        // instead of failing.
        for (int i = 0; i < 4; ++i) {
            const QString name = QStringLiteral("%1_%2").arg(QLatin1String(group)).arg(i);
            if (auto* b = fOpts::Default()->findChild<QRadioButton*>(name)) {
                EXPECT_FALSE(b->isChecked()) << name.toStdString();
            }
        }
    }
    // The labels stand for widths 1 to 5, so width 9 leaves none of them framed.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(bordered(control<QLabel>(QStringLiteral("lbLineWd_%1").arg(i).toLatin1().constData())));
    // Apply keeps what no option was selected for.
    ASSERT_TRUE(fOpts::Default()->SaveMain());
    EXPECT_EQ(gSess.Main.SysMode, 70);
    EXPECT_EQ(gSplitPar, 7);
    EXPECT_EQ(gRSFmode, 3);
    EXPECT_EQ(gLanguage, 5);
    EXPECT_EQ(stored("General", "gLanguage"), "5");
}

// ---------------------------------------------------------------------------
// Session header

TEST_F(OptionsTest, SystemModeOptionsStoreTheirModes)
{
    // Each case gives a header mode, the option that loading should select, an optional option to
    // click, and the mode Apply should store.
    struct Case {
        int16_t header;
        const char* selected; // option shown on loading, nullptr for none
        const char* pick;     // option clicked before Apply, nullptr for none
        int16_t stored;
    };
    // 60, 63 and 65 all select opMode_0 and come back as 61. Modes 66 to 68 map one to one onto
    // opMode_1 to opMode_3. Mode 59 selects nothing and is kept. Clicking an option stores that
    // option's mode whatever the header held.
    const Case cases[] = {
        {63, "opMode_0", nullptr, 61},   {60, "opMode_0", nullptr, 61}, {65, "opMode_0", nullptr, 61},
        {66, "opMode_1", nullptr, 66},   {67, "opMode_2", nullptr, 67}, {68, "opMode_3", nullptr, 68},
        {59, nullptr, nullptr, 59},      {61, "opMode_0", "opMode_3", 68}, {70, nullptr, "opMode_2", 67}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        gSess.Main.SysMode = c.header;
        open();
        for (int i = 0; i < 4; ++i) {
            const QString name = QStringLiteral("opMode_%1").arg(i);
            EXPECT_EQ(control<QRadioButton>(name.toLatin1().constData())->isChecked(),
                      c.selected && name == QLatin1String(c.selected));
        }
        if (c.pick)
            click(c.pick);
        click("cmdApply");
        EXPECT_EQ(gSess.Main.SysMode, c.stored);
        // Every Apply rewrites the session file, so the mode read back must match the global in
        // each case.
        EXPECT_EQ(readBack().Main.SysMode, c.stored);
        fOpts::Default()->close();
        QApplication::processEvents();
    }
}

TEST_F(OptionsTest, KeyModeOutsideItsRangeComesFromTheStoreAndApplyWritesTheHeader)
{
    // Header key mode 7 has no option, so loading takes the stored gKeyMode 2 instead. Apply then
    // writes 2 into both the header and the file.
    gSess.Main.KeyMode = 7;
    Settings::SaveInt("General", "gKeyMode", 2);
    open();
    EXPECT_EQ(gKeyMode, 2);
    EXPECT_TRUE(control<QRadioButton>("opKeyMode_2")->isChecked());
    click("cmdApply");
    EXPECT_EQ(gSess.Main.KeyMode, 2);
    EXPECT_EQ(readBack().Main.KeyMode, 2);

    // Picking an option updates the global, the header and the store all in the same Apply.
    click("opKeyMode_3");
    click("cmdApply");
    EXPECT_EQ(gKeyMode, 3);
    EXPECT_EQ(gSess.Main.KeyMode, 3);
    EXPECT_EQ(stored("General", "gKeyMode"), "3");
}

TEST_F(OptionsTest, ApplyRewritesTheHeaderAndRefreshesTheLabels)
{
    open();
    EXPECT_EQ(text("lbInfo1_2"), "25.0");
    type("txtSlavesNum", "3.5"); // whole numbers round halves to even
    type("txtPage1_6", "12");
    type("txtPage1_4", "G1");
    // Only the leading number is taken and the trailing unit is ignored, so the result is 2.5.
    type("txtPage1_5", "2.5 kg");
    // These change after loading. Apply copies gDT into SamplePeriod and refreshes the info labels
    // from ChanCount and the key channel. "G1" is found at index 3, which sets gKeyChan to 3.
    gDT = 0.01;
    gSess.Main.ChanCount = 16;
    click("cmdApply");

    const MainRec& m = gSess.Main;
    EXPECT_EQ(m.Slaves, 4);
    EXPECT_EQ(m.SampleCount, 12);
    EXPECT_EQ(m.KeyChanID, "G1");
    EXPECT_EQ(m.Threshold, 2.5f);
    EXPECT_EQ(m.SamplePeriod, 0.01);
    EXPECT_EQ(gKeyChan, 3);
    EXPECT_EQ(text("lbInfo1_0"), "16");
    EXPECT_EQ(text("lbInfo1_2"), "25.00");
    EXPECT_EQ(text("lbInfo1_4"), "3");

    const MainRec back = readBack().Main;
    EXPECT_EQ(back.Slaves, 4);
    EXPECT_EQ(back.SampleCount, 12);
    EXPECT_EQ(back.KeyChanID, "G1");
    EXPECT_EQ(back.Threshold, 2.5f);
    EXPECT_EQ(back.SamplePeriod, 0.01);
}

TEST_F(OptionsTest, ARecordingStartedWhileTheDialogIsOpenKeepsItsSampleCounter)
{
    open();
    EXPECT_EQ(text("txtPage1_6"), "4");
    // Log Data while the dialog stays open: log 004 is recorded and the counter moves on.
    ASSERT_TRUE(mBinIO::StartLog());
    mBinIO::CloseLogFiles();
    // The recording moved the counter from 4 to 5, while the box still shows the 4 it loaded.
    ASSERT_EQ(gSess.Main.SampleCount, 5);
    // Apply for another setting must not set it back: the next log would replace 004.
    type("txtPage1_5", "3");
    click("cmdApply");
    EXPECT_EQ(gSess.Main.SampleCount, 5);
    // After Apply the box shows the counter that was kept.
    EXPECT_EQ(text("txtPage1_6"), "5");
    EXPECT_EQ(readBack().Main.SampleCount, 5);
    // A number the user types is taken as before.
    type("txtPage1_6", "9");
    click("cmdApply");
    EXPECT_EQ(gSess.Main.SampleCount, 9);
    EXPECT_EQ(readBack().Main.SampleCount, 9);
}

TEST_F(OptionsTest, ApplyRefreshesTheKeyChannelsCoefficients)
{
    // Row 3 is "G1". Its coefficients must become the key coefficients once Apply selects it, and
    // the preset 1 and 2 make the change visible.
    gSess.Calibr[3].Q0 = -4.5;
    gSess.Calibr[3].Q1 = 0.125;
    gKeyCoef0 = 1;
    gKeyCoef1 = 2;
    open();
    type("txtPage1_4", "G1");
    type("txtPage1_5", "1 2.5"); // blanks inside a number are ignored
    click("cmdApply");
    EXPECT_EQ(gKeyChan, 3);
    EXPECT_EQ(gKeyCoef0, -4.5);
    EXPECT_EQ(gKeyCoef1, 0.125);
    // "1 2.5" reads as 12.5 once its blank is dropped.
    EXPECT_EQ(gSess.Main.Threshold, 12.5f);
}

TEST_F(OptionsTest, UnknownKeyChannelGivesMinusOneAndTheFileIsStillWritten)
{
    open();
    type("txtPage1_4", "a1"); // IDs compare case-sensitively
    click("cmdApply");
    // No row matches the ID, so the key channel is -1 and the label shows it. The session file
    // still records the ID as typed.
    EXPECT_EQ(gKeyChan, -1);
    EXPECT_EQ(text("lbInfo1_4"), "-1");
    EXPECT_EQ(readBack().Main.KeyChanID, "a1");
}

// ---------------------------------------------------------------------------
// Each box, check box and option stores its key and global

TEST_F(OptionsTest, BoxesStoreTheirKeysAndGlobals)
{
    // Each case types into one box, applies, and expects the store's text and the global to agree.
    // The global is read as a double, so whole-number and float globals go through one comparison.
    struct Case {
        const char* box;
        const char* typed;
        const char* section;
        const char* key;
        const char* stored;
        std::function<double()> global;
    };
    // Traced values: "12.5" gives 12 and "13.5" gives 14, so halves round to even. " 2.5 " gives
    // 2. "abc" and "x" give 0. "25" typed as a percentage is stored as the fraction 0.25. The VQ0
    // and VQ1 keys carry no g prefix.
    const Case cases[] = {
        {"txtTCPport", "7001", "General", "gTCPport", "7001", [] { return gTCPport; }},
        // Every TCP port, beyond the 16-bit whole numbers of the other boxes.
        {"txtTCPport", "65535", "General", "gTCPport", "65535", [] { return gTCPport; }},
        {"txtTCPport", "1", "General", "gTCPport", "1", [] { return gTCPport; }},
        // Blanks inside a number are ignored.
        {"txtTCPport", "60 001", "General", "gTCPport", "60001", [] { return gTCPport; }},
        {"txtSeatChan", "1 2", "Models", "gSeatChan", "12", [] { return gSeatChan; }},
        {"txtCFHigh", "- 1 2.5 ms", "Models", "gCFHigh", "-12.5", [] { return gCFHigh; }},
        {"txtProcRuns", "3", "General", "gProcRuns", "3", [] { return gProcRuns; }},
        {"txtProcRuns", " 2.5 ", "General", "gProcRuns", "2", [] { return gProcRuns; }},
        {"txtVChan", "12.5", "AutoSplit", "gVChan", "12", [] { return gVChan; }},
        {"txtVChan", "13.5", "AutoSplit", "gVChan", "14", [] { return gVChan; }},
        {"txtVQ0", "0.25 m/s", "AutoSplit", "VQ0", "0.25", [] { return gVQ0; }},
        {"txtVQ1", "abc", "AutoSplit", "VQ1", "0", [] { return gVQ1; }},
        {"txtPieceNum", "0", "AutoSplit", "gSplitsCnt", "0", [] { return gSplitsCnt; }},
        {"txtSeatChan", "4", "Models", "gSeatChan", "4", [] { return gSeatChan; }},
        {"txtTrunkChan", "-2", "Models", "gTrunkChan", "-2", [] { return gTrunkChan; }},
        {"txtRSFmode_0", "25", "Models", "gRSFval0", "0.25", [] { return gRSFval0; }},
        {"txtRSFmode_1", "0.45", "Models", "gRSFval1", "0.45", [] { return gRSFval1; }},
        {"txtCFLow", "-35", "Models", "gCFLow", "-35", [] { return gCFLow; }},
        {"txtCFHigh", "-15.5", "Models", "gCFHigh", "-15.5", [] { return gCFHigh; }},
        {"txtCFmarg", "3", "Models", "gCFmarg", "3", [] { return gCFmarg; }},
        {"txtCFslope", "0.75", "Models", "gCFslope", "0.75", [] { return gCFslope; }},
        {"txtRSFLow", "85", "Models", "gRSFLow", "85", [] { return gRSFLow; }},
        {"txtRSFHigh", "98", "Models", "gRSFHigh", "98", [] { return gRSFHigh; }},
        {"txtRSFmarg", "1.5", "Models", "gRSFmarg", "1.5", [] { return gRSFmarg; }},
        {"txtFFLow", "-70", "Models", "gFFLow", "-70", [] { return gFFLow; }},
        {"txtFFHigh", "5", "Models", "gFFHigh", "5", [] { return gFFHigh; }},
        {"txtFFmarg", "x", "Models", "gFFmarg", "0", [] { return gFFmarg; }},
        {"txtFFslope", "-0.4", "Models", "gFFslope", "-0.4", [] { return gFFslope; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " = \"" + c.typed + "\"");
        open();
        type(c.box, QLatin1String(c.typed));
        click("cmdApply");
        EXPECT_EQ(stored(c.section, c.key), QLatin1String(c.stored));
        // The expected global is parsed from the expected stored text, so the global and the store
        // must hold the same value.
        EXPECT_EQ(c.global(), NumText::Val(QLatin1String(c.stored)));
        fOpts::Default()->close();
        QApplication::processEvents();
    }
}

TEST_F(OptionsTest, TextBoxesStoreTheirTexts)
{
    open();
    type("txtTCPaddress", "10.0.0.7");
    type("txtGeneral_4", "/db/rowers.txt");
    type("txtBkPicFN", "/pics/boat.png");
    type("txtGeneral_2", "2.5");
    click("cmdApply");
    EXPECT_EQ(stored("General", "gTCPaddress"), "10.0.0.7");
    EXPECT_EQ(gTCPaddress, "10.0.0.7");
    EXPECT_EQ(stored("General", "gRowersDBFN"), "/db/rowers.txt");
    EXPECT_EQ(gRowersDBFN, "/db/rowers.txt");
    EXPECT_EQ(gBackground, "/pics/boat.png");
    // The standard-deviation filter goes to the store only at shut-down.
    EXPECT_EQ(gStdFilter, 2.5);
    // The filter factor reaches its global on Apply, yet nothing is written under its key.
    EXPECT_EQ(stored("Options", "StdFilter"), "<none>");
}

TEST_F(OptionsTest, AFilterFactorTooSmallForOneDecimalShowsInFullAndApplyKeepsIt)
{
    gStdFilter = 0.04;
    open();
    // One decimal would turn 0.04 into "0.0", and zero is refused as not positive. Shown in full,
    // the value passes Apply with no message and stays unchanged.
    EXPECT_EQ(text("txtGeneral_2"), "0.04");
    click("cmdApply");
    EXPECT_TRUE(Dialogs::History().empty());
    EXPECT_EQ(gStdFilter, 0.04);
}

TEST_F(OptionsTest, ChecksAndOptionsStoreTheirKeys)
{
    struct Case {
        const char* control;
        const char* section;
        const char* key;
        const char* stored;
        std::function<double()> global;
    };
    // Each control starts off after a fresh load, so one click turns it on. The calibration
    // section stores its flags as "True"; the other sections store 1.
    const Case cases[] = {
        {"chkErgoMode", "General", "gErgoMode", "1", [] { return gErgoMode; }},
        {"chkInBoatMode", "General", "gInBoatMode", "1", [] { return gInBoatMode; }},
        {"chkExpSTD", "General", "gExpSTD", "1", [] { return gExpSTD; }},
        {"chCalibr", "Calibration", "gAutoCalibr", "True", [] { return gAutoCalibr; }},
        {"chAutoSwitch", "Calibration", "gAutoSwitchCal", "True", [] { return gAutoSwitchCal; }},
        {"chIsTargVals", "Models", "gIsTargVals", "1", [] { return gIsTargVals; }},
        {"chIsTargCurves", "Models", "gIsTargCurves", "1", [] { return gIsTargCurves; }},
        {"chDoReZero", "Models", "gDoReZero", "1", [] { return gDoReZero; }},
        {"opKeyMode_0", "General", "gKeyMode", "0", [] { return gKeyMode; }},
        {"opConnection_1", "General", "gConnection", "1", [] { return gConnection; }},
        {"obSplitPar_3", "AutoSplit", "gSplitPar", "3", [] { return gSplitPar; }},
        {"opRSF_1", "Models", "gRSFmode", "1", [] { return gRSFmode; }},
        {"opLang_1", "General", "gLanguage", "1", [] { return gLanguage; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        open();
        click(c.control);
        click("cmdApply");
        EXPECT_EQ(stored(c.section, c.key), QLatin1String(c.stored));
        // The "True" text is compared as 1 instead of being parsed.
        EXPECT_EQ(c.global(), c.stored == QLatin1String("True") ? 1.0 : NumText::Val(QLatin1String(c.stored)));
        fOpts::Default()->close();
        QApplication::processEvents();
    }
}

TEST_F(OptionsTest, TargetValuesAloneLeavesTargetCurvesOff)
{
    open();
    click("chIsTargVals");
    click("cmdApply");
    EXPECT_EQ(stored("Models", "gIsTargVals"), "1");
    // Each check box is stored on its own; checking target values writes target curves as 0.
    EXPECT_EQ(stored("Models", "gIsTargCurves"), "0");
    EXPECT_EQ(gIsTargVals, 1);
    EXPECT_EQ(gIsTargCurves, 0);
}

TEST_F(OptionsTest, RsfPercentageRoundTripsAndTypedPercentStored)
{
    // The stored fraction 0.2 loads as "20%". Applying without any edit must give back exactly
    // 0.2, and a typed 25 becomes 0.25.
    Settings::SaveDouble("Models", "gRSFval0", 0.2);
    open();
    EXPECT_EQ(text("txtRSFmode_0"), "20%");
    click("cmdApply");
    EXPECT_EQ(gRSFval0, 0.2);
    EXPECT_EQ(stored("Models", "gRSFval0"), "0.2");
    type("txtRSFmode_0", "25");
    click("cmdApply");
    EXPECT_EQ(gRSFval0, 0.25);
    EXPECT_EQ(stored("Models", "gRSFval0"), "0.25");
}

TEST_F(OptionsTest, PiecesAreStoredUnderNumberedKeys)
{
    open();
    type("txtPieceNum", "3");
    type("txtPieceLen_0", "500");
    type("txtPieceLen_1", "1000");
    type("txtPieceLen_2", "x");
    // Only as many piece boxes as the count are read, so a count of 3 writes keys 01 to 03 and the
    // unreadable "x" becomes 0.
    type("txtPieceLen_3", "750"); // beyond the count: not stored
    click("obSplitPar_2");
    click("cmdApply");
    EXPECT_EQ(stored("AutoSplit", "gSplitsCnt"), "3");
    EXPECT_EQ(stored("AutoSplit", "gSplitsArr01"), "500");
    EXPECT_EQ(stored("AutoSplit", "gSplitsArr02"), "1000");
    EXPECT_EQ(stored("AutoSplit", "gSplitsArr03"), "0");
    EXPECT_EQ(stored("AutoSplit", "gSplitsArr04"), "<none>");
    EXPECT_EQ(stored("AutoSplit", "gSplitPar"), "2");
    // The array holds count + 1 elements because index 0 is left unused.
    ASSERT_EQ(gSplitsArr.size(), 4u);
    EXPECT_EQ(gSplitsArr[1], 500.0f);
    EXPECT_EQ(gSplitsArr[2], 1000.0f);
    EXPECT_EQ(gSplitsArr[3], 0.0f);
}

TEST_F(OptionsTest, SelectedSensorWinsOverCurrentValues)
{
    open();
    type("txtCalibr_0", "11");
    type("txtCalibr_1", "0.1");
    type("txtCalibr_2", "0.2");
    type("txtCalName_2", "Ref load");
    type("txtCalCh_2", "5");
    type("txtQ0_2", "-2.5");
    type("txtQ1_2", "3.75");
    type("txtChToCal_2", "8");
    // Selecting sensor 2 makes its row supply the auto-calibration channel and coefficients (5,
    // -2.5, 3.75), overriding the typed 11, 0.1 and 0.2. The sensor options are radio buttons, so
    // row 0 ends inactive.
    click("obIsActive_2");
    click("cmdApply");
    EXPECT_EQ(gAutoCalCh, 5);
    EXPECT_EQ(gAutoCalQ0, -2.5);
    EXPECT_EQ(gAutoCalQ1, 3.75);
    const CalibrSensRec& s = gCalibrSens[2];
    EXPECT_TRUE(s.IsActive);
    EXPECT_EQ(s.Name, "Ref load");
    EXPECT_EQ(s.ChToCal, 8);
    EXPECT_FALSE(gCalibrSens[0].IsActive);

    // With no sensor selected the "Current Values" boxes hold.
    fOpts::Default()->close();
    QApplication::processEvents();
    // Row 2 stays active from the first Apply, so it is switched off to make the reload show no
    // sensor selected.
    gCalibrSens[2].IsActive = false;
    open();
    type("txtCalibr_0", "11");
    click("cmdApply");
    EXPECT_EQ(gAutoCalCh, 11);
}

// ---------------------------------------------------------------------------
// The settings file and the session data file

TEST_F(OptionsTest, SaveMainWritesTheSettingsFileAndTheSessionFile)
{
    gSysID = QStringLiteral("Q-17");
    gModelsFN = QStringLiteral("/t/models.ini");
    open();
    type("txtCOMport", "4");
    type("txtBkPicFN", "/pics/boat.png");
    type("txtCalibr_0", "6");
    type("txtCalibr_1", "0.123456789");
    type("txtCalibr_2", "2");
    type("txtCalName_0", "Load cell");
    type("txtCalCh_0", "12");
    type("txtQ0_0", "1.5");
    type("txtQ1_0", "-0.25");
    type("txtChToCal_0", "3");
    click("chIsCurves");
    click("chIsSound");
    type("txtSlavesNum", "1");
    EXPECT_TRUE(fOpts::Default()->SaveMain());

    EXPECT_EQ(gCOMport, 4);
    EXPECT_TRUE(gIsCurves);
    EXPECT_FALSE(gIsValue);
    EXPECT_TRUE(gIsSound);
    const QStringList ini = iniLines();
    // The eight-decimal format rounds 0.123456789 to 0.12345679. The sensor rows follow a bare
    // "CalibrSens=" line as tab-separated fields, with 0 first for an inactive row. True flags are
    // written as -1 and false ones as 0.
    for (const char* line : {"SysID=Q-17", "COM port=4", "Background=/pics/boat.png", "Models=/t/models.ini",
                             "AutoCalCh=6", "AutoCalQ0=0.12345679", "AutoCalQ1=2.00000000", "CalibrSens=",
                             "0\tLoad cell\t12\t1.50000000\t-0.25000000\t3\t", "IsCurves=-1", "IsValue=0",
                             "IsSound=-1"})
        EXPECT_TRUE(ini.contains(QString::fromUtf8(line))) << line;
    // The current file line must be the sixth line of the settings file.
    EXPECT_EQ(ini.indexOf("Current File=" + sessionFile), 5);

    EXPECT_EQ(readBack().Main.Slaves, 1);
    // The session was written without leaving a .bak file beside it.
    EXPECT_FALSE(QFileInfo::exists(QDir(TestEnv::ScratchFolder()).filePath("S1.bak")));
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST_F(OptionsTest, NotANumberStoresZeroWithoutAMessage)
{
    open();
    for (const char* box : {"txtSlavesNum", "txtPage1_5", "txtCOMport", "txtCFLow", "txtCalCh_1", "txtQ0_1"})
        type(box, "abc");
    EXPECT_TRUE(fOpts::Default()->SaveMain());
    EXPECT_EQ(gSess.Main.Slaves, 0);
    EXPECT_EQ(gSess.Main.Threshold, 0.0f);
    EXPECT_EQ(gCOMport, 0);
    EXPECT_EQ(gCFLow, 0.0);
    EXPECT_EQ(gCalibrSens[1].Chan, 0);
    EXPECT_EQ(gCalibrSens[1].Q0, 0.0);
    EXPECT_TRUE(Dialogs::History().empty());
}

// Boxes whose value no global can hold are refused before anything is stored:
// the message names the box, its tab comes forward, and OK leaves the dialog open.
TEST_F(OptionsTest, ValuesOutOfRangeAreRefusedBeforeAnythingIsStored)
{
    struct Case {
        const char* box;
        const char* typed;
        const char* message;
        int tab;
    };
    // Examples of refused input: 40000 and -32769 lie outside 16 bits. 1e39 is beyond the float
    // range of the threshold. TCP ports 0 and 65536 lie outside 1 to 65535. "32767.5" rounds to
    // even, giving 32768. "3 runs" is refused even though the threshold box accepts "2.5 kg".
    const Case cases[] = {
        {"txtSlavesNum", "40000", "\"Slaves Number\" must be a whole number from -32768 to 32767.", 0},
        {"txtPage1_6", "-32769", "\"Samples Count\" must be a whole number from -32768 to 32767.", 0},
        {"txtPage1_5", "1e39", "\"Threshold Value\" is too large.", 3},
        {"txtTCPport", "65536", "\"TCP port\" must be a whole number from 1 to 65535.", 3},
        {"txtTCPport", "0", "\"TCP port\" must be a whole number from 1 to 65535.", 3},
        {"txtProcRuns", "two", "\"Processing Runs\" must be a whole number from -32768 to 32767.", 3},
        {"txtProcRuns", "", "\"Processing Runs\" must be a whole number from -32768 to 32767.", 3},
        {"txtProcRuns", "3 runs", "\"Processing Runs\" must be a whole number from -32768 to 32767.", 3},
        {"txtGeneral_2", "abc", "\"Std. Filter Value\" must be a positive number.", 3},
        {"txtGeneral_2", "0", "\"Std. Filter Value\" must be a positive number.", 3},
        {"txtGeneral_2", "-1.5", "\"Std. Filter Value\" must be a positive number.", 3},
        {"txtPieceNum", "11", "\"Number of pieces\" must be a whole number from 0 to 10.", 1},
        {"txtPieceNum", "-1", "\"Number of pieces\" must be a whole number from 0 to 10.", 1},
        {"txtChToCal_4", "99999", "\"N5: Channels to calibrate\" must be a whole number from -32768 to 32767.", 4},
        {"txtTrunkChan", "32767.5", "\"Trunk Channel\" must be a whole number from -32768 to 32767.", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " = \"" + c.typed + "\"");
        Dialogs::SetScripted(true);
        fOpts* f = open();
        // Starting on the last tab makes it visible when the dialog switches to the offending
        // box's tab.
        f->SSTab1->setCurrentIndex(6);
        // A valid edit and a valid option made first show that the refusal stores none of them:
        // not in the globals, the store or either file.
        type("txtCFLow", "-10");
        click("opConnection_1");
        type(c.box, QLatin1String(c.typed));
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        click("cmdOK");
        ASSERT_EQ(Dialogs::History().size(), 1u);
        EXPECT_EQ(Dialogs::History()[0].text, QLatin1String(c.message));
        EXPECT_EQ(Dialogs::History()[0].title, "Warning!");
        EXPECT_EQ(f->SSTab1->currentIndex(), c.tab);
        EXPECT_TRUE(fOpts::HasDefault()); // still open, the text kept
        EXPECT_EQ(text(c.box), QLatin1String(c.typed));
        EXPECT_EQ(gCFLow, -40.0);
        EXPECT_EQ(gConnection, 0);
        EXPECT_EQ(stored("Models", "gCFLow"), "<none>");
        EXPECT_FALSE(QFileInfo::exists(sessionFile));
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder::File("Quorvel.ini")));
        f->close();
        QApplication::processEvents();
    }
}

// ---------------------------------------------------------------------------
// Controls that act at once

TEST_F(OptionsTest, ColourChoiceStartsOnTheDialogsLastColourAndSurvivesCancel)
{
    open();
    Dialogs::Queue(Dialogs::PickColor(RGB(10, 20, 30)));
    // A double-click on a swatch opens the colour dialog. The picked colour goes into the global
    // and the swatch at once.
    mouse(control("lbColorInp_4"), QEvent::MouseButtonDblClick);
    EXPECT_EQ(gRGBArr[4], int32_t(RGB(10, 20, 30)));
    EXPECT_EQ(control<QLabel>("lbColorInp_4")->palette().color(QPalette::Window), QColor(10, 20, 30));

    Dialogs::Queue(Dialogs::CancelColor());
    mouse(control("lbColorInp_0"), QEvent::MouseButtonDblClick);
    // A cancelled pick leaves the swatch's colour at its default.
    EXPECT_EQ(gRGBArr[0], SettingsKeys::DefaultColor(0));

    Dialogs::Queue(Dialogs::PickColor(RGB(200, 0, 0)));
    fOpts::Default()->lbColorInp_DblClick(8);
    EXPECT_EQ(gRGBArr[8], int32_t(RGB(200, 0, 0)));

    // Black before the first choice, then the last colour chosen, never the swatch's own.
    ASSERT_EQ(Dialogs::History().size(), 3u);
    EXPECT_EQ(Dialogs::History()[0].kind, Kind::Color);
    // The first dialog starts at 0. Every later one starts at the last colour picked, even after a
    // cancel and for a different swatch.
    EXPECT_EQ(Dialogs::History()[0].value, "0");
    EXPECT_EQ(Dialogs::History()[1].value, QString::number(RGB(10, 20, 30)));
    EXPECT_EQ(Dialogs::History()[2].value, QString::number(RGB(10, 20, 30)));

    click("cmdCancel");
    QApplication::processEvents();
    EXPECT_FALSE(fOpts::HasDefault());
    // Cancel does not undo a colour that was already taken, and nothing was written under its key.
    EXPECT_EQ(gRGBArr[4], int32_t(RGB(10, 20, 30)));
    EXPECT_EQ(Settings::GetSetting("RGBArr", "RGBArr04", "<none>"), "<none>");

    // A new loading starts the colour dialog on black again.
    open();
    // A new load starts the colour dialog at 0 again, while the swatch still shows the global's
    // colour.
    EXPECT_EQ(fOpts::Default()->CommonDialog1Color(), 0u);
    EXPECT_EQ(control<QLabel>("lbColorInp_4")->palette().color(QPalette::Window), QColor(10, 20, 30));
}

TEST_F(OptionsTest, LineWidthMovesTheBorderAtOnce)
{
    gDrawWidth = 3;
    open();
    EXPECT_TRUE(bordered(control<QLabel>("lbLineWd_2")));
    EXPECT_FALSE(bordered(control<QLabel>("lbLineWd_0")));
    auto* box = control<QLabel>("lbLineWd_0");
    mouse(box, QEvent::MouseButtonPress);
    mouse(box, QEvent::MouseButtonRelease);
    // Label i stands for width i + 1, and the frames' line widths run from 1 to 5 to match.
    EXPECT_EQ(gDrawWidth, 1);
    EXPECT_TRUE(bordered(control<QLabel>("lbLineWd_0")));
    EXPECT_FALSE(bordered(control<QLabel>("lbLineWd_2")));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fOpts::Default()->LineWd[std::size_t(i)]->lineWidth(), i + 1);

    fOpts::Default()->lbLineWd_Click(4);
    click("cmdCancel");
    // The width is taken on the click itself, so Cancel does not restore it.
    EXPECT_EQ(gDrawWidth, 5);
}

TEST_F(OptionsTest, BrowseButtonsFillTheirGlobalsThroughTheFileDialog)
{
    // Created first, because the Browse buttons open their file dialog through the main window.
    mainWindow();
    open();
    struct Case {
        const char* button;
        const char* title;
        const char* filter;
        const char* box;
        QString* global;
    };
    const Case cases[] = {
        {"cmdBrowse_0", "Rowers Database File", "All Files (*.txt)", "txtGeneral_4", &gRowersDBFN},
        {"cmdBrowse_1", "Background Picture File", "All Files (*.*)", "txtBkPicFN", &gBackground},
        {"cmdBrowse_2", "Models Data File", "All Files (*.*)", "txtModelsFN", &gModelsFN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Dialogs::SetScripted(true);
        const QString path = QStringLiteral("/chosen/") + QLatin1String(c.button);
        Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, path));
        click(c.button);
        ASSERT_EQ(Dialogs::History().size(), 1u);
        EXPECT_EQ(Dialogs::History()[0].kind, Kind::FileOpen);
        EXPECT_EQ(Dialogs::History()[0].title, QLatin1String(c.title));
        EXPECT_EQ(Dialogs::History()[0].filter, QLatin1String(c.filter));
        // Each file dialog starts empty, whatever the box or global holds.
        EXPECT_EQ(Dialogs::History()[0].value, "");
        EXPECT_EQ(*c.global, path);
        EXPECT_EQ(text(c.box), path);

        // Cancelling changes nothing.
        Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, QString()));
        // An empty pick stands for a cancel and leaves both the global and the box unchanged.
        click(c.button);
        EXPECT_EQ(*c.global, path);
        EXPECT_EQ(text(c.box), path);
    }
    // Nothing stored yet; Cancel keeps the choices in their globals.
    EXPECT_EQ(stored("General", "gRowersDBFN"), "<none>");
    click("cmdCancel");
    // The picked path was set on the global directly, so closing with Cancel keeps it.
    EXPECT_EQ(gModelsFN, "/chosen/cmdBrowse_2");
    // The targets file reaches the settings file at its next write.
    open();
    click("cmdApply");
    EXPECT_TRUE(iniLines().contains("Models=/chosen/cmdBrowse_2"));
}

TEST_F(OptionsTest, ConnectionChoiceUpdatesTheMainWindowsLinkButtons)
{
    frmMain* m = mainWindow();
    EXPECT_TRUE(m->opConnection[0]->isChecked());
    open();
    click("opConnection_1");
    // Selecting an option alone changes nothing in the main window.
    EXPECT_TRUE(m->opConnection[0]->isChecked()); // only Apply stores it
    click("cmdApply");
    EXPECT_EQ(gConnection, 1);
    // Apply stores the connection and moves the main window's link option to match.
    EXPECT_TRUE(m->opConnection[1]->isChecked());
    EXPECT_FALSE(m->opConnection[0]->isChecked());
    click("opConnection_0");
    click("cmdOK");
    EXPECT_TRUE(m->opConnection[0]->isChecked());
    // OK stores the connection just as Apply does, and then closes the dialog.
    EXPECT_EQ(stored("General", "gConnection"), "0");
}

// ---------------------------------------------------------------------------
// Keys, buttons and the shared instance

TEST_F(OptionsTest, EnterSavesAndClosesFromAnyControlEscClosesWithoutSaving)
{
    open();
    auto* box = control<QLineEdit>("txtCFLow");
    box->setText("-12");
    sendKey(box, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(fOpts::HasDefault());
    // Escape from a line edit closes the dialog without saving: the global keeps its default and
    // no session file appears.
    EXPECT_EQ(gCFLow, -40.0);
    EXPECT_FALSE(QFileInfo::exists(sessionFile));

    open();
    box = control<QLineEdit>("txtCFLow");
    box->setText("-1");
    box->end(false); // the user puts the cursor after the number
    sendKey(box, Qt::Key_5, "5"); // other keys reach the control
    EXPECT_EQ(box->text(), "-15");
    // Return pressed on a check box still saves and closes, so the typed -15 reaches the global
    // and the session file is written.
    sendKey(control("chkExpSTD"), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(fOpts::HasDefault());
    EXPECT_EQ(gCFLow, -15.0);
    EXPECT_TRUE(QFileInfo::exists(sessionFile));

    open();
    // Form_KeyPress reports whether it handled the key: 13 closes the dialog, while 65 is refused
    // and leaves it open.
    EXPECT_TRUE(fOpts::Default()->Form_KeyPress(13));
    QApplication::processEvents();
    EXPECT_FALSE(fOpts::HasDefault());
    open();
    EXPECT_FALSE(fOpts::Default()->Form_KeyPress(65));
    EXPECT_TRUE(fOpts::HasDefault());
}

TEST_F(OptionsTest, ApplyKeepsTheDialogOpenOkAndCancelCloseIt)
{
    fOpts* f = open();
    EXPECT_EQ(fOpts::Default(), f);
    type("txtSeatChan", "3");
    click("cmdApply");
    // Apply keeps the same instance on screen.
    EXPECT_EQ(fOpts::Default(), f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(gSeatChan, 3);

    type("txtSeatChan", "9");
    click("cmdCancel");
    QApplication::processEvents();
    EXPECT_FALSE(fOpts::HasDefault());
    // Cancel discards the typed 9, yet the 3 already applied stays.
    EXPECT_EQ(gSeatChan, 3);

    // A new showing loads again from the current globals and store.
    gSess.Main.Slaves = 6;
    open();
    EXPECT_EQ(text("txtSeatChan"), "3");
    EXPECT_EQ(text("txtSlavesNum"), "6");
    click("cmdOK");
    QApplication::processEvents();
    EXPECT_FALSE(fOpts::HasDefault());
}

TEST_F(OptionsTest, LivesAsAChildWindowOfTheMainWindow)
{
    frmMain* m = mainWindow();
    // AddChild places the dialog in the main window's MDI area as its only subwindow.
    m->AddChild(fOpts::Default());
    ASSERT_EQ(m->mdiArea->subWindowList().size(), 1);
    EXPECT_EQ(m->mdiArea->subWindowList()[0]->widget(), fOpts::Default());
    click("cmdCancel");
    QApplication::processEvents();
    EXPECT_FALSE(fOpts::HasDefault());
    // Closing the dialog removes its subwindow too.
    EXPECT_TRUE(m->mdiArea->subWindowList().isEmpty());
}

// Pictures of every tab for a look by eye; taken only when a folder is named.
TEST_F(OptionsTest, TabPictures)
{
    const QString folder = qEnvironmentVariable("KESTANE_SCREENSHOTS");
    // The pictures are taken only when the screenshots variable names a folder; otherwise the test
    // is skipped.
    if (folder.isEmpty())
        GTEST_SKIP() << "set KESTANE_SCREENSHOTS to a folder to take the pictures";
    gCalibrSens[0] = {true, QStringLiteral("Load cell"), 12, 1.5, -0.25, 3};
    gBackground = QStringLiteral("/pics/boat.png");
    Settings::SaveInt("AutoSplit", "gSplitsCnt", 3);
    Settings::SaveSingle("AutoSplit", "gSplitsArr01", 500);
    Settings::SaveSingle("AutoSplit", "gSplitsArr02", 1000);
    Settings::SaveSingle("AutoSplit", "gSplitsArr03", 500);
    fOpts* f = open();
    // The dialog is sized to its contents before grabbing, so every tab is saved at one size.
    f->adjustSize();
    for (int i = 0; i < f->SSTab1->count(); ++i) {
        f->SSTab1->setCurrentIndex(i);
        QApplication::processEvents();
        // Each picture is named after its tab index.
        const QString path = QStringLiteral("%1/fOpts_tab%2.png").arg(folder).arg(i);
        EXPECT_TRUE(f->grab().save(path)) << path.toStdString();
    }
}

} // namespace
