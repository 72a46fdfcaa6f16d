/*
 * Tests the main window: its caption, its serial port, socket and replay timer, the menu tree and
 * the tool bar. They also cover the File, Window and Help commands and the services reached
 * through gMainForm. Those services are closing and redrawing windows tagged "D", the file
 * chooser, status panels and progress, grid editors, and window geometry in twips. Child windows
 * enter the MDI area through AddChild. FakeDataForm stands in for a data window and counts redraws
 * and closes. Dialogs are scripted: a test queues answers with Dialogs::Queue and reads what was
 * shown from Dialogs::History. A closed sub-window leaves the area only on the next event-loop
 * turn, so openTitles processes events before listing.
 */
#include "acquisition/mBinIO.h"
#include "core/DataForm.h"
#include "app/MdiLayout.h"
#include "app/frmAbout.h"
#include "app/frmMain.h"
#include "core/mGlobData.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "support/TestEnv.h"
#include "support/UnitSimulator.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSerialPort>
#include <QStatusBar>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using Dialogs::Kind;

namespace {

// A child window that takes live samples, with hooks for its closing steps.
class FakeDataForm : public QWidget, public DataForm {
public:
    // Sets the Tag inherited from DataForm. frmMain tells data windows apart by this tag, and only
    // an exact "D" counts, as CloseDFormsClosesExactlyTheWindowsTaggedD shows.
    explicit FakeDataForm(const QString& tag, const QString& title)
    {
        Tag = tag;
        setWindowTitle(title);
    }
    // Counts each redraw so a test can see which windows DrawDataForms reached.
    void DrawData() override { ++draws; }
    int draws = 0;
    // Optional counter owned by the test; while null, closes go uncounted.
    int* closes = nullptr;
    // Runs inside closeEvent, so a test can close or open other windows in the middle of
    // CloseDForms's walk.
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (closes)
            ++*closes;
        if (onClose)
            onClose();
        // Accepting lets the sub-window close. The Stubborn widget further down ignores the event
        // instead, to block the main window's close.
        e->accept();
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { main = std::make_unique<frmMain>(); }
    void TearDown() override
    {
        // GridFormFactory is static, so it is reset here to keep one test's factory from reaching
        // the next test.
        frmMain::GridFormFactory = nullptr;
        // Destroying the window unregisters it; CaptionLinkControlsAndRegistration checks that
        // gMainForm becomes null.
        main.reset();
    }

    QStringList openTitles() const
    {
        QApplication::processEvents(); // closed windows go on the next turn of the loop
        QStringList t;
        // Creation order makes the titles follow the order windows were added, whichever one is
        // active.
        for (QMdiSubWindow* s : main->mdiArea->subWindowList(QMdiArea::CreationOrder))
            t << s->windowTitle();
        return t;
    }

    FakeDataForm* addForm(const QString& tag, const QString& title)
    {
        auto* f = new FakeDataForm(tag, title);
        // AddChild wraps the widget in a sub-window of the MDI area and returns that sub-window.
        main->AddChild(f);
        return f;
    }

    std::unique_ptr<frmMain> main;
};

// Object names of the menu's actions in order, separators included, since separators are actions
// too.
QStringList actionNames(const QMenu* menu)
{
    QStringList names;
    for (const QAction* a : menu->actions())
        names << a->objectName();
    return names;
}

} // namespace

// ---------------------------------------------------------------------------
// The window and its menus

TEST_F(MainWindowTest, CaptionLinkControlsAndRegistration)
{
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Quorvel System v. 5.5"));
    // Building the window registers it as gMainForm through its MainFormLink base.
    EXPECT_EQ(gMainForm, static_cast<MainFormLink*>(main.get()));
    EXPECT_EQ(main->SerialPort(), main->MSComm1);
    EXPECT_EQ(main->TcpSocket(), main->tcpServer);
    EXPECT_EQ(main->ReplayTimer(), main->Timer1);
    // The replay timer ticks every 40 ms and stays stopped until a replay starts.
    EXPECT_EQ(main->Timer1->interval(), 40);
    EXPECT_FALSE(main->Timer1->isActive());
    EXPECT_FALSE(main->MSComm1->isOpen());
    EXPECT_EQ(main->tcpServer->state(), QAbstractSocket::UnconnectedState);
    // The progress bar starts hidden and spans 0 to 100, the same range UpdateProgress accepts in
    // StatusAndProgress.
    EXPECT_TRUE(main->ProgressBar1->isHidden());
    EXPECT_EQ(main->ProgressBar1->minimum(), 0);
    EXPECT_EQ(main->ProgressBar1->maximum(), 100);
    main.reset();
    EXPECT_EQ(gMainForm, nullptr);
}

TEST_F(MainWindowTest, MenuTreeCaptionsAccessKeysAndShortcuts)
{
    struct Menu {
        const char* name;
        const char* caption;
        QStringList items;
    };
    const Menu menus[] = {
        {"mnuFile", "&File",
         {"mnuFileNew", "mnuFileOpen", "mnuFileBar0", "mnuFileSave", "mnuFileSaveAs", "mnuFileBar2", "mnuFileExit"}},
        {"mnuSetUp", "&SetUp",
         {"mnuSetGlobals", "mnuSetQuorvel", "mnuSetSession", "mnuSetBar0", "mnuSetAthlete", "mnuSetCrew", "mnuSetBar1",
          "mnuSetCalibr", "mnuSetBoat", "mnuSetBar2", "mnuSetView1", "mnuSetView3", "mnuSetView4", "mnuSetTargets"}},
        {"mnuCalibrate", "&Calibrate",
         {"mnuCalibrCheck", "mnuCalibrDo", "mnuCalibrReZero", "mnuCalibrZeroCal", "mnuViewBar0", "mnuCalibrAnthro",
          "mnuCalibrLog", "mnuCalibrReadLog"}},
        {"mnuSample", "S&Ample", {"mnuSampleRower", "mnuSampleCatch", "mnuSampleCoach", "mnuSampleTwoPanels"}},
        {"mnuView", "&View",
         {"mnuViewZQR", "mnuViewScanZQR", "mnuViewBar1", "mnuViewRaw", "mnuViewPrim", "mnuViewTyp", "mnuViewSwap"}},
        {"mnuPlay", "&Play",
         {"mnuPlayRawRower", "mnuPlayRawCoach", "mnuPlayTypical", "mnuPlayNorm", "mnuPlayLoad", "mnuPlayBar1",
          "mnuVidPlay", "mnuVidDigit", "mnuSetDots", "mnuSetSegs", "mnuPlayBar2", "mnuPlayAnim", "mnyPlayComp",
          "mnuPlayMPEG", "mnuPlaySound"}},
        {"mnuWindow", "&Window",
         {"mnuWinToolbar", "mnuWinStatusBar", "mnuWindowBar0", "mnuWindowCascade", "mnuWindowTileHorizontal",
          "mnuWindowTileVertical"}},
        {"mnuHelp", "&Help", {"mnuHelpContents", "mnuHelpSearchForHelpOn", "mnuHelpBar0", "mnuHelpAbout"}},
    };
    const QList<QAction*> bar = main->menuBar()->actions();
    // The bar must hold exactly these eight menus; the ASSERT keeps the loop from indexing past a
    // shorter bar.
    ASSERT_EQ(bar.size(), qsizetype(std::size(menus)));
    for (size_t i = 0; i < std::size(menus); ++i) {
        SCOPED_TRACE(menus[i].name);
        auto* menu = main->findChild<QMenu*>(QString::fromLatin1(menus[i].name));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(bar[qsizetype(i)]->menu(), menu); // menus in this order on the bar
        EXPECT_EQ(menu->title(), QString::fromLatin1(menus[i].caption));
        // The item lists name the separators too, so moving or dropping a separator also fails
        // this check.
        EXPECT_EQ(actionNames(menu), menus[i].items);
    }

    struct Item {
        const char* name;
        const char* caption;
        const char* shortcut;
    } items[] = {
        {"mnuFileNew", "&New", "Shift+F2"},
        {"mnuFileOpen", "&Open...", "F3"},
        {"mnuFileSave", "&Save", ""},
        {"mnuFileSaveAs", "Save A&s...", "F2"},
        {"mnuFileExit", "E&xit", ""},
        {"mnuSetGlobals", "&Settings", "Ctrl+G"},
        {"mnuSetQuorvel", "Quorvel", "Ctrl+F7"},
        {"mnuSetSession", "S&ession...", "Ctrl+F2"},
        {"mnuSetAthlete", "Athlete Data", ""},
        {"mnuSetCrew", "&Crew...", "Shift+F3"},
        {"mnuSetCalibr", "C&alibration...", "F7"},
        {"mnuSetBoat", "&Boat SetUp...", "Shift+F7"},
        {"mnuSetView1", "A&quisition View...", "Ctrl+A"},
        {"mnuSetView3", "&Report View...", "Ctrl+C"},
        {"mnuSetView4", "&Play View...", "Ctrl+D"},
        {"mnuSetTargets", "&Targets", "Ctrl+T"},
        {"mnuCalibrCheck", "&Check Channels", "F8"},
        {"mnuCalibrDo", "&Do Calibration", "F5"},
        {"mnuCalibrReZero", "Re&Zero Channels...", "F6"},
        {"mnuCalibrZeroCal", "Set Calib&Rator...", "Ctrl+F6"},
        {"mnuCalibrAnthro", "Anthropometry", "Ctrl+N"},
        {"mnuCalibrLog", "&Log Channels", ""},
        {"mnuCalibrReadLog", "&Read Log", ""},
        {"mnuSampleRower", "&Rower's Panel", "Shift+F4"},
        {"mnuSampleCatch", "&Catch Training", ""},
        {"mnuSampleCoach", "C&oach's Panel", "Ctrl+F4"},
        {"mnuSampleTwoPanels", "&All Panels", "F4"},
        {"mnuViewZQR", "Read Quorvel file", "F11"},
        {"mnuViewScanZQR", "Scan Quorvel file", "F12"},
        {"mnuViewRaw", "&Raw...", "Ctrl+F11"},
        {"mnuViewPrim", "&Primary...", "Ctrl+F12"},
        {"mnuViewTyp", "&Typical", ""},
        {"mnuViewSwap", "Correct Vars", "Shift+F11"},
        {"mnuPlayRawRower", "&Catch", "Shift+F9"},
        {"mnuPlayRawCoach", "Simple", "Ctrl+R"},
        {"mnuPlayTypical", "Normalised", ""},
        {"mnuPlayNorm", "Typical Data + &Video", "Ctrl+F9"},
        {"mnuPlayLoad", "&Load and Play...", "F9"},
        {"mnuVidPlay", "&Video", ""},
        {"mnuVidDigit", "&Digitise Video", ""},
        {"mnuSetDots", "Setup Points", ""},
        {"mnuSetSegs", "SetUp Segments", ""},
        {"mnuPlayAnim", "Animation", ""},
        {"mnyPlayComp", "Complex Data...", ""},
        {"mnuPlayMPEG", "MPEG video", "Ctrl+M"},
        {"mnuPlaySound", "Sound", ""},
        {"mnuWinToolbar", "&Toolbar", ""},
        {"mnuWinStatusBar", "Status &Bar", ""},
        {"mnuWindowCascade", "&Cascade", ""},
        {"mnuWindowTileHorizontal", "Tile &Horizontal", ""},
        {"mnuWindowTileVertical", "Tile &Vertical", ""},
        {"mnuHelpContents", "&Contents", ""},
        {"mnuHelpSearchForHelpOn", "&Search For Help On...", ""},
        {"mnuHelpAbout", "&About ", ""},
    };
    for (const Item& it : items) {
        SCOPED_TRACE(it.name);
        auto* a = main->findChild<QAction*>(QString::fromLatin1(it.name));
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->isSeparator());
        EXPECT_EQ(a->text(), QString::fromUtf8(it.caption));
        // An empty shortcut text gives an empty key sequence, so items listed with "" must have no
        // shortcut at all.
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(it.shortcut)));
    }
    for (const char* sep : {"mnuFileBar0", "mnuFileBar2", "mnuSetBar0", "mnuSetBar1", "mnuSetBar2", "mnuViewBar0",
                            "mnuViewBar1", "mnuPlayBar1", "mnuPlayBar2", "mnuWindowBar0", "mnuHelpBar0"}) {
        auto* a = main->findChild<QAction*>(QString::fromLatin1(sep));
        ASSERT_NE(a, nullptr) << sep;
        EXPECT_TRUE(a->isSeparator()) << sep;
    }
    // The members are the named controls.
    EXPECT_EQ(main->mnuFileOpen->objectName(), QStringLiteral("mnuFileOpen"));
    EXPECT_EQ(main->mnyPlayComp->objectName(), QStringLiteral("mnyPlayComp"));
    EXPECT_TRUE(main->mnuWinToolbar->isChecked());
    EXPECT_TRUE(main->mnuWinStatusBar->isChecked());
}

TEST_F(MainWindowTest, CommandsOfWindowsNotBuiltYetAreDisabled)
{
    // The list holds object names of both menu actions and tool-bar buttons, so each kind is
    // looked up and checked for being disabled.
    const QStringList unbuilt = frmMain::UnbuiltCommands();
    for (const QString& name : unbuilt) {
        QObject* o = main->findChild<QObject*>(name);
        ASSERT_NE(o, nullptr) << name.toStdString();
        if (auto* a = qobject_cast<QAction*>(o))
            EXPECT_FALSE(a->isEnabled()) << name.toStdString();
        else
            EXPECT_FALSE(qobject_cast<QWidget*>(o)->isEnabled()) << name.toStdString();
    }
    // Commands that do work must stay out of the unbuilt list and be enabled.
    for (const char* name : {"mnuFileOpen", "mnuFileSave", "mnuFileExit", "mnyPlayComp", "mnuPlaySound",
                             "mnuWinToolbar", "mnuWinStatusBar", "mnuWindowCascade", "mnuWindowTileHorizontal",
                             "mnuWindowTileVertical", "mnuHelpContents", "mnuHelpSearchForHelpOn", "mnuHelpAbout"}) {
        EXPECT_FALSE(unbuilt.contains(QString::fromLatin1(name))) << name;
        EXPECT_TRUE(main->findChild<QAction*>(QString::fromLatin1(name))->isEnabled()) << name;
    }
    EXPECT_TRUE(main->cmdToolBar[0]->isEnabled());
}

TEST_F(MainWindowTest, ActionlessItemsDoNothing)
{
    main->show();
    // These two items have no handler. Triggering them must open no window, show no dialog and
    // leave the main window open.
    main->mnyPlayComp->trigger();
    main->mnuPlaySound->trigger();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(openTitles().isEmpty());
    EXPECT_TRUE(Dialogs::History().empty());
}

// ---------------------------------------------------------------------------
// Tool bar

TEST_F(MainWindowTest, ToolBarButtonsAndLinkChoice)
{
    struct Button {
        const char* caption;
        int left, width, points;
        uint32_t back; // 0: the style's own
    } buttons[8] = {
        {"Open Session", 0, 1320, 12, 0},   {"New Session", 1320, 1320, 12, 0},
        {"Check", 2640, 954, 12, 0},        {"Boat Works", 3600, 1800, 16, 0},
        {"Start Rowing", 3720, 3000, 16, 0xFFC0C0}, {"Play Data", 8400, 1560, 12, 0xFFC0C0},
        {"Log Data", 6840, 1440, 12, 0xFFC0C0},     {"Analise", 10080, 1320, 12, 0},
    };
    // Positions are given in twips and converted at the window's own screen DPI, so the checks
    // hold at any DPI. For example, 1320 twips at 96 dpi is 1320 × 96 / 1440 = 88 pixels.
    const double dpi = main->screen()->logicalDotsPerInchX();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        QPushButton* b = main->cmdToolBar[size_t(i)];
        EXPECT_EQ(main->findChild<QPushButton*>(QStringLiteral("cmdToolBar_%1").arg(i)), b);
        EXPECT_EQ(b->parentWidget(), main->tbToolBar);
        EXPECT_EQ(b->text(), QString::fromLatin1(buttons[i].caption));
        EXPECT_EQ(b->x(), MdiLayout::TwipsToPixels(buttons[i].left, dpi));
        EXPECT_EQ(b->width(), MdiLayout::TwipsToPixels(buttons[i].width, dpi));
        EXPECT_EQ(b->y(), 0);
        // The designed size, or smaller where the screen's font runs too wide for the button.
        EXPECT_LE(b->font().pointSize(), buttons[i].points);
        EXPECT_EQ(b->font().family(), QStringLiteral("Arial"));
        EXPECT_TRUE(b->font().bold());
        // Only the button at index 3 is built hidden; all the others show.
        EXPECT_EQ(b->isHidden(), i == 3);
        EXPECT_EQ(b->isEnabled(), !frmMain::UnbuiltCommands().contains(b->objectName()));
        if (buttons[i].back) {
            // A zero background means the style's own and is not compared; only the buttons with a
            // set colour are checked.
            EXPECT_EQ(main->ToolBarBackColor(i), buttons[i].back);
        }
    }
    // The bar's height of 630 twips is converted with the vertical DPI, unlike the button
    // positions.
    EXPECT_EQ(main->tbToolBar->height(), MdiLayout::TwipsToPixels(630, main->screen()->logicalDotsPerInchY()));

    // Link choice at the right end, "USB-COM" above "Wi-Fi TCP/IP", following gConnection.
    EXPECT_EQ(main->opConnection[0]->text(), QStringLiteral("USB-COM"));
    EXPECT_EQ(main->opConnection[1]->text(), QStringLiteral("Wi-Fi TCP/IP"));
    EXPECT_LT(main->opConnection[0]->y(), main->opConnection[1]->y());
    // The link options sit right of the last tool-bar button's right edge.
    EXPECT_GE(main->opConnection[0]->x(), main->cmdToolBar[7]->geometry().right());
    EXPECT_TRUE(main->opConnection[0]->isChecked());
    gConnection = 1;
    // SyncLinkButtons reads gConnection: 0 checks the first option and 1 checks the second.
    main->SyncLinkButtons();
    EXPECT_FALSE(main->opConnection[0]->isChecked());
    EXPECT_TRUE(main->opConnection[1]->isChecked());
    gConnection = 5; // no such link: neither is selected
    main->SyncLinkButtons();
    EXPECT_FALSE(main->opConnection[0]->isChecked());
    EXPECT_FALSE(main->opConnection[1]->isChecked());
}

TEST_F(MainWindowTest, ClickingALinkOptionStoresTheChoice)
{
    main->show();
    main->opConnection[1]->click();
    EXPECT_EQ(gConnection, 1);
    // A click stores the choice both in gConnection and in the settings store under
    // General/gConnection. The -1 default shows the key was really written.
    EXPECT_EQ(Settings::GetInt(QStringLiteral("General"), QStringLiteral("gConnection"), -1), 1);
    main->opConnection[0]->click();
    EXPECT_EQ(gConnection, 0);
    // The stored setting is the number as text.
    EXPECT_EQ(Settings::GetSetting(QStringLiteral("General"), QStringLiteral("gConnection")), QStringLiteral("0"));
}

TEST_F(MainWindowTest, RussianCaptionsOnlyForLanguageOne)
{
    // Any language other than 1 keeps the English captions; 2 serves as such a value here.
    main->SetToolBarLanguage(2);
    EXPECT_EQ(main->cmdToolBar[0]->text(), QStringLiteral("Open Session"));
    main->SetToolBarLanguage(1);
    const char* russian[8] = {"Открыть файл", "Новый файл", "Каналы",  "Обнулить",
                              "Гребля",       "Воспроизв.", "Запись", "Закрыть"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(main->cmdToolBar[size_t(i)]->text(), QString::fromUtf8(russian[i])) << i;
}

// The rowing toggle opens a catch-training panel and closes it, and no other
// window; its panel closed otherwise ends the rowing state as well.
TEST_F(MainWindowTest, RowingToggleClosesItsOwnPanelAndRearmsTheReplay)
{
    main->show();
    addForm("D", "panel");
    addForm("", "other");
    // Both ways of ending rowing run in turn on the same window. The second pass starts from the
    // state the first left, so the first must restore everything.
    for (const bool byToggle : {true, false}) {
        SCOPED_TRACE(byToggle ? "the toggle" : "Esc in its panel");
        // Button 4 starts rowing. It opens a panel titled "Rower's Panel" after the existing
        // windows, and it relabels and recolours the button.
        main->cmdToolBar_Click(4);
        EXPECT_TRUE(gIsRowing);
        EXPECT_EQ(main->cmdToolBar[4]->text(), QStringLiteral("Stop rowing"));
        EXPECT_EQ(main->ToolBarBackColor(4), 0x8080FFu);
        EXPECT_EQ(openTitles(), (QStringList{QStringLiteral("panel"), QStringLiteral("other"),
                                             QStringLiteral("Rower's Panel")}));

        if (byToggle) {
            main->cmdToolBar_Click(4);
        } else {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Esc goes straight to the panel's widget rather than the main window, so it is the
            // panel that ends the rowing state.
            QApplication::sendEvent(main->RowingPanel()->widget(), &esc);
        }
        EXPECT_FALSE(gIsRowing);
        // Ending rowing also closes the raw player and forgets the panel, so RowingPanel() returns
        // null.
        EXPECT_FALSE(main->RawPlayerOpen());
        EXPECT_EQ(main->RowingPanel(), nullptr);
        EXPECT_EQ(main->cmdToolBar[4]->text(), QStringLiteral("Start rowing"));
        EXPECT_EQ(main->ToolBarBackColor(4), 0xFFC0C0u);
        // The windows open before, including another "D" window, survive: only the panel the
        // toggle opened is closed.
        EXPECT_EQ(openTitles(), (QStringList{QStringLiteral("panel"), QStringLiteral("other")}));
    }
}

TEST_F(MainWindowTest, ReplayToggleFollowsOnlyAReplayThatRuns)
{
    const QString log = TestEnv::ScratchFolder() + QStringLiteral("/replay.zqr");
    // The log holds one master packet, so a replay of it ends after a few ticks.
    TestEnv::WriteFile(log, UnitSimulator::MasterPacket(UnitSimulator::MasterSample{}));
    // A replay that runs into a panel: a press pauses it, the next resumes it without asking for a file.
    mBinIO::OpenLogForReplay(log);
    addForm("D", "panel");
    struct Step {
        bool playing;
        const char* caption;
        uint32_t back;
    } steps[] = {
        {false, "Play Data", 0xFFC0C0},
        {true, "Stop Playing", 0x8080FF},
    };
    for (const Step& s : steps) {
        main->cmdToolBar_Click(5);
        EXPECT_EQ(gReplayOn, s.playing);
        EXPECT_EQ(main->cmdToolBar[5]->text(), QString::fromLatin1(s.caption));
        EXPECT_EQ(main->ToolBarBackColor(5), s.back);
    }
    EXPECT_TRUE(Dialogs::History().empty());

    // Paused, then the panel closed (here without ending the replay, as the
    // rowing toggle once did): the replay left open has no window to show it,
    // so the next press asks for a player rather than resuming it.
    main->cmdToolBar_Click(5);
    ASSERT_FALSE(gReplayOn);
    main->CloseDForms();
    EXPECT_TRUE(openTitles().isEmpty());
    // An empty pick stands for a cancelled file dialog.
    Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, QString()));
    main->cmdToolBar_Click(5);
    // One dialog was shown, so this press asked for a file rather than resuming the replay left
    // open.
    EXPECT_EQ(Dialogs::History().size(), 1u);
    EXPECT_FALSE(gReplayOn);
    EXPECT_EQ(main->cmdToolBar[5]->text(), QStringLiteral("Play Data"));

    // The replay has ended: a press that starts none (its file dialog cancelled) changes nothing.
    mBinIO::CloseLogFiles();
    Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, QString()));
    main->cmdToolBar_Click(5);
    EXPECT_FALSE(gReplayOn);
    EXPECT_FALSE(main->RawPlayerOpen());
    EXPECT_EQ(main->cmdToolBar[5]->text(), QStringLiteral("Play Data"));
    EXPECT_TRUE(openTitles().isEmpty());

    // A file chosen: the player opens on it and its replay runs.
    Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, log));
    main->cmdToolBar_Click(5);
    EXPECT_TRUE(gReplayOn);
    EXPECT_TRUE(main->RawPlayerOpen());
    EXPECT_EQ(main->cmdToolBar[5]->text(), QStringLiteral("Stop Playing"));
    // The player's title ends with the path of the file it plays.
    EXPECT_EQ(openTitles(), QStringList{QStringLiteral("Playing Sample from file ") + log});
    // Closing the log files keeps this replay from reaching the next test.
    mBinIO::CloseLogFiles();
}

// With no replay running the button offers a new one rather than offering to
// stop, or pausing, what does not play: after a replay that ran to its end (its
// windows closed), and after Space in a live panel.
TEST_F(MainWindowTest, ReplayToggleAsksForAReplayWhenNoneRuns)
{
    const QString log = TestEnv::ScratchFolder() + QStringLiteral("/replay.zqr");
    TestEnv::WriteFile(log, UnitSimulator::MasterPacket(UnitSimulator::MasterSample{}));
    Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, log));
    main->cmdToolBar_Click(5);
    ASSERT_TRUE(gReplayOn);
    ASSERT_EQ(main->cmdToolBar[5]->text(), QStringLiteral("Stop Playing"));
    // With the timer stopped, ticks come only from Timer1_Timer calls. The loop stops as soon as
    // the file closes, after three ticks at most.
    main->Timer1->stop(); // ticks by hand
    for (int i = 0; i < 3 && mBinIO::ReplayFileOpen(); ++i)
        main->Timer1_Timer();
    EXPECT_FALSE(mBinIO::ReplayFileOpen());
    // A replay that reaches its end closes its windows and resets the button's caption and colour.
    EXPECT_TRUE(openTitles().isEmpty());
    EXPECT_EQ(main->cmdToolBar[5]->text(), QStringLiteral("Play Data"));
    EXPECT_EQ(main->ToolBarBackColor(5), 0xFFC0C0u);

    // Its next press asks for a file; cancelled, the button stays as it is.
    Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, QString()));
    main->cmdToolBar_Click(5);
    // History still holds the first pick as well, hence two entries.
    EXPECT_EQ(Dialogs::History().size(), 2u);
    EXPECT_FALSE(gReplayOn);
    EXPECT_EQ(main->cmdToolBar[5]->text(), QStringLiteral("Play Data"));

    // Space in a live panel raises the replay flag with no replay: the press
    // still asks for a file rather than pausing nothing.
    gReplayOn = true;
    Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, QString()));
    main->cmdToolBar_Click(5);
    EXPECT_EQ(Dialogs::History().size(), 3u);
    EXPECT_EQ(main->cmdToolBar[5]->text(), QStringLiteral("Play Data"));
}

// ---------------------------------------------------------------------------
// File menu

TEST_F(MainWindowTest, OpenCancelledChangesNothing)
{
    main->show();
    bool unloaded = false;
    // Unloading is emitted when the window unloads; it staying unset shows a cancelled open kept
    // the program running.
    QObject::connect(main.get(), &frmMain::Unloading, [&] { unloaded = true; });
    mGlobData::SetCurrentFile(QStringLiteral("/data/S1/S1.txt"));
    Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, QString()));
    main->mnuFileOpen->trigger();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    const Dialogs::Shown& d = Dialogs::History()[0];
    EXPECT_EQ(d.kind, Kind::FileOpen);
    EXPECT_EQ(d.title, QStringLiteral("Load Settings from..."));
    EXPECT_EQ(d.filter, QStringLiteral("All Files (*.txt)"));
    // The dialog starts in the current file's folder, with its trailing slash, and filters on the
    // "txt" extension.
    EXPECT_EQ(d.value, QStringLiteral("/data/S1/"));
    EXPECT_EQ(gCurrentFile, QStringLiteral("/data/S1/S1.txt"));
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(unloaded);
}

TEST_F(MainWindowTest, OpenMakesTheFileCurrentAndClosesTheWindow)
{
    main->show();
    int unloads = 0;
    QObject::connect(main.get(), &frmMain::Unloading, [&] { ++unloads; });
    const QString chosen = TestEnv::ScratchFolder() + QStringLiteral("/S2.txt");
    // A minimal session file: a Main section, End and EOF, each on a CRLF line.
    TestEnv::WriteFile(chosen, "Main\r\nEnd\r\nEOF\r\n");
    Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, chosen));
    main->cmdToolBar[0]->click(); // the tool bar's Open Session runs File > Open
    EXPECT_EQ(gCurrentFile, chosen);
    EXPECT_EQ(gSessionName, QStringLiteral("S2"));
    // Status panel 1 shows the session name, which is the chosen file's base name.
    EXPECT_EQ(main->PanelText(1), QStringLiteral("S2"));
    // After a successful open the window closes and unloads exactly once.
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(unloads, 1);
}

TEST_F(MainWindowTest, ExitClosesChildWindowsFirstThenUnloads)
{
    main->show();
    int closes = 0;
    addForm("D", "panel")->closes = &closes;
    int closesAtUnload = -1;
    // The close count is read at the moment of unloading, which proves the child closed before the
    // unload.
    QObject::connect(main.get(), &frmMain::Unloading, [&] { closesAtUnload = closes; });
    main->mnuFileExit->trigger();
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(closesAtUnload, 1);
}

TEST_F(MainWindowTest, AChildWindowThatRefusesToCloseKeepsTheProgramRunning)
{
    class Stubborn : public QWidget {
    protected:
        // Ignoring the close event vetoes it, and the main window's own close must then fail as
        // well.
        void closeEvent(QCloseEvent* e) override { e->ignore(); }
    };
    main->show();
    main->AddChild(new Stubborn);
    bool unloaded = false;
    QObject::connect(main.get(), &frmMain::Unloading, [&] { unloaded = true; });
    main->close();
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(unloaded);

    // File > Open then keeps the loaded session's file current, so a later Save
    // cannot write that session over the chosen file.
    const QString chosen = TestEnv::ScratchFolder() + QStringLiteral("/S2.txt");
    // The chosen file's contents are checked at the end to be untouched.
    TestEnv::WriteFile(chosen, "Main\tthe other session\r\n");
    mGlobData::SetCurrentFile(QStringLiteral("/data/S1/S1.txt"));
    Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, chosen));
    main->mnuFileOpen->trigger();
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(unloaded);
    // The open could not unload the window, so the current file and session name stay those of S1.
    EXPECT_EQ(gCurrentFile, QStringLiteral("/data/S1/S1.txt"));
    EXPECT_EQ(gSessionName, QStringLiteral("S1"));
    EXPECT_EQ(main->PanelText(1), QStringLiteral("S1"));
    EXPECT_EQ(TestEnv::ReadFile(chosen), QByteArray("Main\tthe other session\r\n"));
}

TEST_F(MainWindowTest, SaveWritesTheCurrentSessionFile)
{
    // OpenSession makes a session file current and returns its path.
    const QString path = TestEnv::OpenSession(QStringLiteral("S1"));
    gSess.Sess.SessName = QStringLiteral("S1");
    main->mnuFileSave->trigger();
    const QByteArray bytes = TestEnv::ReadFile(path);
    EXPECT_TRUE(bytes.contains("S1"));
    // The saved file ends with the EOF marker, like the minimal file written in
    // OpenMakesTheFileCurrentAndClosesTheWindow.
    EXPECT_TRUE(bytes.trimmed().endsWith("EOF"));
}

// ---------------------------------------------------------------------------
// Window menu

TEST_F(MainWindowTest, ToolbarAndStatusBarItemsToggleTheirBars)
{
    main->show();
    // Triggering the checkable item unticks it and hides the bar along with its buttons.
    main->mnuWinToolbar->trigger();
    EXPECT_FALSE(main->mnuWinToolbar->isChecked());
    EXPECT_FALSE(main->tbToolBar->isVisible());
    EXPECT_FALSE(main->cmdToolBar[0]->isVisible());
    // Calling the handler directly flips the item back, as a trigger would.
    main->mnuWinToolbar_Click();
    EXPECT_TRUE(main->mnuWinToolbar->isChecked());
    EXPECT_TRUE(main->cmdToolBar[0]->isVisible());

    main->mnuWinStatusBar->trigger();
    EXPECT_FALSE(main->mnuWinStatusBar->isChecked());
    EXPECT_FALSE(main->sbStatusBar->isVisible());
    main->mnuWinStatusBar->trigger();
    EXPECT_TRUE(main->sbStatusBar->isVisible());

    // The start-up ticks the items from the settings store; the bars follow.
    main->mnuWinToolbar->setChecked(false);
    // Setting the check state alone hides the bar, so the bars follow the item's state, not only
    // its triggers.
    EXPECT_FALSE(main->tbToolBar->isVisible());
}

TEST(MdiLayout, TilesFillTheAreaInBandsAndColumns)
{
    struct Case {
        int count;
        QRect area;
        std::vector<QRect> horizontal, vertical;
    } cases[] = {
        {0, QRect(0, 0, 300, 100), {}, {}},
        {1, QRect(0, 0, 300, 100), {QRect(0, 0, 300, 100)}, {QRect(0, 0, 300, 100)}},
        {2, QRect(0, 0, 300, 100),
         {QRect(0, 0, 300, 50), QRect(0, 50, 300, 50)},
         {QRect(0, 0, 150, 100), QRect(150, 0, 150, 100)}},
        // Uneven: the sizes differ by at most one pixel and the last edge meets the area's.
        {3, QRect(10, 20, 100, 100),
         {QRect(10, 20, 100, 33), QRect(10, 53, 100, 33), QRect(10, 86, 100, 34)},
         {QRect(10, 20, 33, 100), QRect(43, 20, 33, 100), QRect(76, 20, 34, 100)}},
        // More windows than pixels: empty bands, never negative ones.
        {3, QRect(0, 0, 2, 2),
         {QRect(0, 0, 2, 0), QRect(0, 0, 2, 1), QRect(0, 1, 2, 1)},
         {QRect(0, 0, 0, 2), QRect(0, 0, 1, 2), QRect(1, 0, 1, 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Horizontal tiling stacks bands and vertical tiling lines up columns. The table fits
        // edges at i × size / count in integer division: 100 pixels over 3 give edges 0, 33, 66
        // and 100, so the sizes are 33, 33 and 34.
        EXPECT_EQ(MdiLayout::TileHorizontal(c.count, c.area), c.horizontal);
        EXPECT_EQ(MdiLayout::TileVertical(c.count, c.area), c.vertical);
    }
}

TEST(MdiLayout, TwipConversions)
{
    // Pixels are twips × dpi / 1440, rounded. For example, 954 × 96 / 1440 = 63.6 gives 64, and a
    // DPI of 0 is treated as 96. PixelsToTwips is the inverse without rounding: 100 × 1440 / 96 =
    // 1500.
    EXPECT_EQ(MdiLayout::TwipsToPixels(1320, 96), 88);
    EXPECT_EQ(MdiLayout::TwipsToPixels(954, 96), 64); // 63.6
    EXPECT_EQ(MdiLayout::TwipsToPixels(630, 120), 53); // 52.5 rounds up
    EXPECT_EQ(MdiLayout::TwipsToPixels(1440, 0), 96);  // no DPI known: 96
    EXPECT_DOUBLE_EQ(MdiLayout::PixelsToTwips(100, 96), 1500.0);
    EXPECT_DOUBLE_EQ(MdiLayout::PixelsToTwips(100, 144), 1000.0);
}

TEST_F(MainWindowTest, TileCommandsPlaceTheChildWindowsInBandsAndColumns)
{
    main->resize(1000, 800);
    main->show();
    QList<QMdiSubWindow*> subs;
    for (const char* t : {"a", "b", "c"}) {
        auto* w = new QWidget;
        w->setWindowTitle(QString::fromLatin1(t));
        subs << main->AddChild(w);
    }
    // One window is maximised first so the test can show that tiling restores it.
    subs[1]->showMaximized();
    // The expected tiles are computed over the viewport's rect, the same area the tile commands
    // fill.
    const QRect area = main->mdiArea->viewport()->rect();

    main->mnuWindowTileHorizontal->trigger();
    auto bands = MdiLayout::TileHorizontal(3, area);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(subs[i]->geometry(), bands[size_t(i)]) << i;
    EXPECT_FALSE(subs[1]->isMaximized());

    main->mnuWindowTileVertical->trigger();
    auto columns = MdiLayout::TileVertical(3, area);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(subs[i]->geometry(), columns[size_t(i)]) << i;

    main->mnuWindowCascade->trigger();
    // Cascading is only checked to offset each window from the next one.
    EXPECT_NE(subs[0]->pos(), subs[1]->pos());
    EXPECT_NE(subs[1]->pos(), subs[2]->pos());
}

TEST_F(MainWindowTest, WindowMenuListsTheChildWindowsAndActivatesTheChosenOne)
{
    main->show();
    main->AddChild(new FakeDataForm("D", "Rower's panel"));
    QMdiSubWindow* second = main->AddChild(new FakeDataForm("", "Data & view"));
    QMdiSubWindow* first = main->mdiArea->subWindowList(QMdiArea::CreationOrder).first();
    for (int pass = 0; pass < 2; ++pass) { // the list is rebuilt, not appended to, each time
        // The Window menu's list is rebuilt on aboutToShow; emitting the signal by hand runs that
        // rebuild without opening the menu.
        emit main->mnuWindow->aboutToShow();
        QStringList texts;
        // The fixed items have object names, so the window entries are the unnamed actions that
        // are not separators.
        for (QAction* a : main->mnuWindow->actions())
            if (!a->isSeparator() && a->objectName().isEmpty())
                texts << a->text();
        // Entries are numbered with access keys "&1" and "&2". An "&" in a title is doubled so it
        // shows as itself rather than marking an access key.
        EXPECT_EQ(texts, (QStringList{QStringLiteral("&1 Rower's panel"), QStringLiteral("&2 Data && view")}));
    }
    // The last window added is the active one until an entry is chosen.
    EXPECT_EQ(main->mdiArea->activeSubWindow(), second);
    QAction* firstItem = nullptr;
    for (QAction* a : main->mnuWindow->actions())
        if (a->text() == u"&1 Rower's panel")
            firstItem = a;
    ASSERT_NE(firstItem, nullptr);
    // Triggering an entry activates the window it names.
    firstItem->trigger();
    EXPECT_EQ(main->mdiArea->activeSubWindow(), first);
    emit main->mnuWindow->aboutToShow(); // the tick moves to the active window
    for (QAction* a : main->mnuWindow->actions()) {
        if (a->text() == u"&1 Rower's panel") {
            EXPECT_TRUE(a->isChecked());
        }
        if (a->text() == u"&2 Data && view") {
            EXPECT_FALSE(a->isChecked());
        }
    }
}

// ---------------------------------------------------------------------------
// Help menu

TEST_F(MainWindowTest, HelpCommandsSayThereIsNoHelp)
{
    // Two OK answers are queued, one for each help message.
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    main->mnuHelpContents->trigger();
    main->mnuHelpSearchForHelpOn->trigger();
    ASSERT_EQ(Dialogs::History().size(), 2u);
    for (const auto& d : Dialogs::History()) {
        EXPECT_EQ(d.kind, Kind::Message);
        EXPECT_EQ(d.text,
                  QStringLiteral("Unable to display Help Contents. There is no Help associated with this project."));
        // The messages carry the main window's caption as their title.
        EXPECT_EQ(d.title, QStringLiteral("Quorvel System v. 5.5"));
        EXPECT_EQ(d.buttons, Dialogs::Buttons::OK);
    }
}

TEST_F(MainWindowTest, AboutShowsTheSharedBoxModallyOwnedByTheMainWindow)
{
    main->show();
    bool seen = false;
    // The modal box blocks inside trigger, so the checks run from a zero-delay timer inside its
    // loop, and the OK click ends that loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = true;
        EXPECT_EQ(box, frmAbout::Default());
        // The box is parented to the main window while it is shown.
        EXPECT_EQ(box->parentWidget(), main.get());
        EXPECT_TRUE(box->isModal());
        box->cmdOK->click();
    });
    main->mnuHelpAbout->trigger();
    EXPECT_TRUE(seen);
    QApplication::processEvents();
    // Delivers the deferred deletion OK scheduled, so HasDefault() sees the box gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmAbout::HasDefault());
}

// ---------------------------------------------------------------------------
// Public services

TEST_F(MainWindowTest, CloseDFormsClosesExactlyTheWindowsTaggedD)
{
    main->show();
    int closesA = 0, closesE = 0, closesF = 0;
    addForm("D", "A")->closes = &closesA;
    // Tag matching is exact: lower-case "d", "D " with a blank, and a plain widget with no tag all
    // stay open.
    addForm("d", "lower-case d");
    auto* plain = new QWidget;
    plain->setWindowTitle(QStringLiteral("plain"));
    main->AddChild(plain);
    addForm("D ", "D and a blank");
    FakeDataForm* e = addForm("D", "E");
    e->closes = &closesE;
    // Closing this one closes E, which the walk has not reached yet.
    QPointer<QWidget> ep(e);
    // This window's close hook closes E's sub-window before the walk reaches E. E still counts one
    // close, so a window closed mid-walk is not closed again.
    addForm("D", "closer")->onClose = [ep] {
        if (ep)
            ep->parentWidget()->close();
    };
    // Closing this one opens a new data window, which the walk leaves open.
    FakeDataForm* f = addForm("D", "opener");
    f->closes = &closesF;
    // A "D" window added during the walk stays open: the walk covers only the windows that existed
    // when it began.
    f->onClose = [this] { addForm("D", "opened while closing"); };

    main->CloseDForms();
    EXPECT_EQ(closesA, 1);
    EXPECT_EQ(closesE, 1);
    EXPECT_EQ(closesF, 1);
    EXPECT_EQ(openTitles(), (QStringList{QStringLiteral("lower-case d"), QStringLiteral("plain"),
                                         QStringLiteral("D and a blank"), QStringLiteral("opened while closing")}));
}

TEST_F(MainWindowTest, DrawDataReachesOnlyTheWindowsTaggedD)
{
    main->show();
    FakeDataForm* live = addForm("D", "live");
    FakeDataForm* idle = addForm("", "idle");
    // Each call redraws every "D" window once; windows with other tags are skipped.
    main->DrawDataForms();
    main->DrawDataForms();
    EXPECT_EQ(live->draws, 2);
    EXPECT_EQ(idle->draws, 0);
    // The tag is read again on each call, so a window that starts taking data is drawn from then
    // on.
    idle->Tag = QStringLiteral("D"); // a window starts taking data
    gMainForm->DrawDataForms();
    EXPECT_EQ(idle->draws, 1);
}

TEST_F(MainWindowTest, ExecComDlgFiltersModesAndCancel)
{
    struct Case {
        const char* ext;
        const char* mode;
        const char* start;
        Kind kind;
        const char* filter;
    } cases[] = {
        {"txt", "In", "/data/S1/", Kind::FileOpen, "All Files (*.txt)"},
        {"*", "In", "", Kind::FileOpen, "All Files (*.*)"},
        {"1*", "In", "/data/", Kind::FileOpen, "All Files (*.1*)"},
        {"xcl", "Out", "", Kind::FileSave, "All Files (*.xcl)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        // Each case expects a History of exactly one entry, which holds because SetScripted(true)
        // is called again before each case.
        Dialogs::SetScripted(true);
        Dialogs::Queue(Dialogs::Pick(c.kind, QStringLiteral("/data/chosen")));
        // Mode "In" shows an open dialog and "Out" a save dialog. The filter is built from the
        // extension as given, so "*" gives *.* and "1*" gives *.1*. The start folder becomes the
        // dialog's value.
        EXPECT_EQ(gMainForm->ExecComDlg(QStringLiteral("Title"), QString::fromLatin1(c.ext),
                                        QString::fromLatin1(c.mode), QString::fromLatin1(c.start)),
                  QStringLiteral("/data/chosen"));
        ASSERT_EQ(Dialogs::History().size(), 1u);
        const auto& d = Dialogs::History()[0];
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.title, QStringLiteral("Title"));
        EXPECT_EQ(d.filter, QString::fromLatin1(c.filter));
        EXPECT_EQ(d.value, QString::fromLatin1(c.start));
    }
    // What the filters let through.
    EXPECT_TRUE(Dialogs::FilterMatches(QStringLiteral("All Files (*.*)"), QStringLiteral("README")));
    // Matches because the extension "12" begins with "1".
    EXPECT_TRUE(Dialogs::FilterMatches(QStringLiteral("All Files (*.1*)"), QStringLiteral("S1_001.12")));
    // Extensions match regardless of case.
    EXPECT_TRUE(Dialogs::FilterMatches(QStringLiteral("All Files (*.txt)"), QStringLiteral("S1.TXT")));
    EXPECT_FALSE(Dialogs::FilterMatches(QStringLiteral("All Files (*.1*)"), QStringLiteral("S1.zqr")));

    // Cancelled: empty.
    Dialogs::SetScripted(true);
    Dialogs::Queue(Dialogs::Pick(Kind::FileSave, QString()));
    EXPECT_EQ(main->ExecComDlg(QStringLiteral("Save"), QStringLiteral("zqr"), QStringLiteral("Out"), QString()),
              QString());
    // Other modes, "Dir" and a lower-case "in" among them, show nothing.
    for (const char* mode : {"Dir", "in", "", "OUT"})
        EXPECT_EQ(main->ExecComDlg(QStringLiteral("T"), QStringLiteral("txt"), QString::fromLatin1(mode), QString()),
                  QString())
            << mode;
    EXPECT_EQ(Dialogs::History().size(), 1u);
}

TEST_F(MainWindowTest, TheFileChooserShowsItsFilterAsGiven)
{
    // The real chooser, closed as soon as its filter has been read.
    Dialogs::SetScripted(false);
    const QString start = TestEnv::ScratchFolder();
    TestEnv::WriteFile(start + QStringLiteral("/S1.TXT"), "Main\r\n");
    TestEnv::WriteFile(start + QStringLiteral("/S1_001.zqr"), "");
    QStringList shown, listed;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        auto* types = dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* view = dlg->findChild<QListView*>(QStringLiteral("listView"));
        // If the dialog's own widgets are not found, it is rejected at once so the test cannot
        // hang, and the empty lists then fail the checks.
        if (!types || !view || !view->model()) {
            dlg->reject();
            return;
        }
        // Polling continues until the folder listing fills, for up to 60 seconds.
        if (view->model()->rowCount(view->rootIndex()) == 0 && clock.elapsed() < 60000)
            return; // the folder is still being read
        for (int i = 0; i < types->count(); ++i)
            shown << types->itemText(i);
        for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
            listed << view->model()->index(r, 0, view->rootIndex()).data().toString();
        // Rejecting cancels the dialog, so ExecComDlg returns an empty path.
        dlg->reject();
    });
    poll.start(10);
    EXPECT_EQ(main->ExecComDlg(QStringLiteral("Load Settings from..."), QStringLiteral("txt"), QStringLiteral("In"),
                               start),
              QString());
    // Scripted mode is restored for the tests that follow.
    Dialogs::SetScripted(true);
    EXPECT_EQ(shown, QStringList{QStringLiteral("All Files (*.txt)")});
    // Extensions match whatever their case.
    EXPECT_EQ(listed, QStringList{QStringLiteral("S1.TXT")});
}

TEST_F(MainWindowTest, StatusAndProgress)
{
    main->show();
    const QString text = QStringLiteral("Writing File /data/S1/S1_001.txt");
    // UpdateStatus writes panel 2, which is the label named sbPanel_2.
    gMainForm->UpdateStatus(text);
    EXPECT_EQ(main->PanelText(2), text);
    EXPECT_EQ(main->findChild<QLabel*>(QStringLiteral("sbPanel_2"))->text(), text);

    SetStatusPanel(1, QStringLiteral("S1"));
    SetStatusPanel(3, QStringLiteral("45%"));
    EXPECT_EQ(main->PanelText(1), QStringLiteral("S1"));
    EXPECT_EQ(main->PanelText(3), QStringLiteral("45%"));
    // Panels never set, and numbers past the last panel, read as empty.
    EXPECT_EQ(main->PanelText(0), QString());
    EXPECT_EQ(main->PanelText(5), QString());

    struct Case {
        int16_t value;
        bool taken;
        int shown;
    } cases[] = {{50, true, 50}, {100, true, 100}, {0, true, 0}, {101, false, 0}, {-1, false, 0}, {73, true, 73}};
    for (const Case& c : cases) {
        EXPECT_EQ(gMainForm->UpdateProgress(c.value), c.taken) << c.value;
        EXPECT_EQ(main->ProgressBar1->value(), c.shown) << c.value;
    }
    // Setting the value does not show the bar.
    EXPECT_FALSE(main->ProgressBar1->isVisible());
}

TEST_F(MainWindowTest, OpenGridFormRecordsTheRequestAndOpensMaximisedEditors)
{
    main->show();
    TestEnv::OpenSession(QStringLiteral("S"));
    // An editor that does not come up leaves the request recorded.
    frmMain::GridFormFactory = [] { return static_cast<QWidget*>(nullptr); };
    gGridIsSource = 1;
    main->OpenGridForm(QStringLiteral("Crew"), 0);
    EXPECT_EQ(gGridID, QStringLiteral("Crew"));
    EXPECT_EQ(gGridIsSource, 0);
    EXPECT_TRUE(openTitles().isEmpty());

    frmMain::GridFormFactory = [] {
        auto* w = new QWidget;
        w->setWindowTitle(gGridID); // the editor reads gGridID as it loads
        return w;
    };
    // Each opens maximised (as in any multiple-document host, the one behind is restored).
    for (const char* table : {"Calibr", "Boat"}) {
        main->OpenGridForm(QString::fromLatin1(table), 0);
        // Each editor opens maximised as the newest sub-window.
        EXPECT_TRUE(main->mdiArea->subWindowList(QMdiArea::CreationOrder).last()->isMaximized()) << table;
    }
    EXPECT_EQ(openTitles(), (QStringList{QStringLiteral("Calibr"), QStringLiteral("Boat")}));

    // ImpExGrid sets gGridIsSource to 1. Its editor is tiled instead of maximised, taking the
    // third of three columns.
    main->ImpExGrid(QStringLiteral("Desc"));
    EXPECT_EQ(gGridIsSource, 1);
    const auto subs = main->mdiArea->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(subs.size(), 3);
    EXPECT_FALSE(subs[2]->isMaximized()); // tiled in columns
    EXPECT_EQ(subs[2]->geometry(), MdiLayout::TileVertical(3, main->mdiArea->viewport()->rect())[2]);
}

TEST_F(MainWindowTest, GeometryInTwipsRoundTrips)
{
    const double dx = main->screen()->logicalDotsPerInchX(), dy = main->screen()->logicalDotsPerInchY();
    // The arguments are left, top, width and height in twips, each converted with its own axis's
    // DPI.
    main->SetWindowTwips(1500, 750, 15000, 9000);
    EXPECT_EQ(main->pos(), QPoint(MdiLayout::TwipsToPixels(1500, dx), MdiLayout::TwipsToPixels(750, dy)));
    EXPECT_EQ(main->size(), QSize(MdiLayout::TwipsToPixels(15000, dx), MdiLayout::TwipsToPixels(9000, dy)));
    double l = 0, t = 0, w = 0, h = 0;
    gMainForm->GetWindowTwips(l, t, w, h);
    // An exact round trip is expected only at 96 dpi, where, for example, 1500 twips is exactly
    // 100 pixels; other DPIs may lose it to rounding.
    if (dx == 96 && dy == 96) {
        EXPECT_DOUBLE_EQ(l, 1500);
        EXPECT_DOUBLE_EQ(t, 750);
        EXPECT_DOUBLE_EQ(w, 15000);
        EXPECT_DOUBLE_EQ(h, 9000);
    }
    // An empty size (no stored geometry) keeps the window's size.
    const QSize before = main->size();
    // A zero width and height keep the current size, but the position is still applied.
    main->SetWindowTwips(0, 0, 0, 0);
    EXPECT_EQ(main->size(), before);
    EXPECT_EQ(main->pos(), QPoint(0, 0));
}

TEST_F(MainWindowTest, AStoredPlaceOffTheDesktopOpensTheWindowOnIt)
{
    // Stored on a second monitor that is gone, or far beyond this desktop.
    QRect desktop;
    for (const QScreen* s : QGuiApplication::screens())
        desktop |= s->availableGeometry();
    ASSERT_FALSE(desktop.isEmpty());
    const double dx = main->screen()->logicalDotsPerInchX(), dy = main->screen()->logicalDotsPerInchY();
    auto twipsX = [&](int px) { return MdiLayout::PixelsToTwips(px, dx); };
    auto twipsY = [&](int px) { return MdiLayout::PixelsToTwips(px, dy); };
    // Half the desktop's size, so the window can always fit on it.
    const QSize size(desktop.width() / 2, desktop.height() / 2);
    // Stored places beyond the right edge, below the bottom, and far above and left of the
    // desktop.
    for (const QPoint far : {QPoint(desktop.right() + 500, desktop.top() + 10),
                             QPoint(desktop.left() + 10, desktop.bottom() + 300),
                             QPoint(desktop.left() - 3 * size.width(), desktop.top() - 2 * size.height())}) {
        SCOPED_TRACE(testing::Message() << "stored at " << far.x() << ", " << far.y());
        main->SetWindowTwips(twipsX(far.x()), twipsY(far.y()), twipsX(size.width()), twipsY(size.height()));
        // The window is moved wholly onto the desktop, and its stored size is kept.
        EXPECT_TRUE(desktop.contains(QRect(main->pos(), main->size()))) << main->pos().x() << ", " << main->pos().y();
        EXPECT_EQ(main->size(), size);
    }
    // Partly beyond the edge, its top in reach: where it was stored.
    const QPoint partly(desktop.right() - size.width() / 2, desktop.top() + 20);
    main->SetWindowTwips(twipsX(partly.x()), twipsY(partly.y()), twipsX(size.width()), twipsY(size.height()));
    // A place only partly off the desktop, with its top still reachable, is kept as stored.
    EXPECT_EQ(main->pos(), partly);
}

TEST_F(MainWindowTest, AChildWindowThatClosesItselfLeavesNoEmptyFrame)
{
    main->show();
    int closes = 0;
    FakeDataForm* f = addForm("D", "self");
    f->closes = &closes;
    // A child that closes itself takes its sub-window frame with it.
    f->close();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(openTitles().isEmpty());
}
