// The main window: the one multiple-document parent of the program. It carries
// the menus, the tool bar with the choice of data link, the status bar and the
// progress bar, owns the telemetry link controls (serial port, TCP socket,
// replay timer) and offers the shared services of MainFormLink. Every other
// window, except the About box and the sample chooser, lives inside it as a
// child window. Closing it ends the program.
#pragma once

#include "core/MainFormLink.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>

class DataForm;
class f1Control;
class QAction;
class QButtonGroup;
class QLabel;
class PacketFramer;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class RepaintPace;

class frmMain : public QMainWindow, public MainFormLink {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Menu commands and tool-bar buttons whose windows are not part of the
    // program yet, by object name. They stay disabled; whoever builds such a
    // window removes its commands from this list and fills their handlers.
    static QStringList UnbuiltCommands();

    // ---- child windows ----

    // Puts a window into the client area as a child window and shows it.
    QMdiSubWindow* AddChild(QWidget* window);
    // The window's DataForm side, or null.
    static DataForm* AsDataForm(QMdiSubWindow* sub);
    // 0 cascade, 1 tile horizontally (bands), 2 tile vertically (columns).
    void Arrange(int code);

    // ---- public services ----

    QString ExecComDlg(const QString& LTitle, const QString& LExt, const QString& LMode,
                       const QString& LPath) override;
    QString ExecVideoDlg(const QString& LTitle, const QString& LPath) override;
    void CloseDForms() override;
    void DrawDataForms() override;
    // Whether a window tagged "D" is open to take the samples.
    bool HasDForms() const;
    // The per-sample dispatch after a packet decoded: DrawData on every window
    // tagged "D" (a window whose samples came from another source, the unit,
    // a replay or the unit after its clock went back, starts afresh first),
    // then the acquisition text of live reception or of the replay in status
    // panel 2.
    void DispatchSample(bool replay);
    void UpdateStatus(const QString& NewText) override;
    void RefreshStatusBar() override;
    bool UpdateProgress(int16_t value) override;
    // A new data view on a file in a load mode, with a comment, over the client area.
    void OpenDataView(const QString& path, int16_t mode, const QString& comment) override;
    bool AddChildWindow(QWidget* window) override;
    // A new playback control panel, kept in gPlayControl, shown at the bottom
    // left of the client area at its kept size, but no higher than leaves
    // roomAbove pixels above it for the windows it steps.
    f1Control* NewPlayControl(int roomAbove = 0);
    // Shows the sample chooser; true when a sample was chosen (gSelSample).
    bool ChooseSample();
    // Opens gVideoFN in a plain video window and plays the typical stroke of
    // gSelSample over its gVideoStrN strokes, both on a new control panel.
    void PlayVideoWithData();
    // Opens a maximised table editor on one of the session's tables (gGridID).
    void OpenGridForm(const QString& LGridID, int16_t LIsSource);
    // Opens a table editor as a source and tiles the child windows vertically.
    void ImpExGrid(const QString& LGridID);
    // Re-zeroes the horizontal angles, then the handle forces, without the
    // user: a re-zeroing window for each group takes data for a second,
    // re-zeroes, saves into the session and closes. A group that received no
    // sample in that second is left as it was, and the user is told.
    void AutoReZero();
    // Creates the table editor window in place of fDataGrid when set (tests);
    // one that returns null leaves the request recorded in gGridID and gGridIsSource.
    static inline std::function<QWidget*()> GridFormFactory;

    void SetPanelText(int panel, const QString& text) override;
    QString PanelText(int panel) const override;

    void GetWindowTwips(double& left, double& top, double& width, double& height) const override;
    void SetWindowTwips(double left, double top, double width, double height) override;

    // The Log Data button says whether a recording runs ("Stop Log"), waits
    // for the unit ("Waiting for unit": a press gives it up) or does not ("Start Log").
    void RecordingChanged() override;
    void TakeWaitingPackets() override;
    void ReplayEnded() override;
    bool RecordingCarriedOn(const DataForm* closing) const override;
    // Every child window that takes samples takes its channels anew.
    void TablesChanged() override;

    QSerialPort* SerialPort() override { return MSComm1; }
    QTcpSocket* TcpSocket() override { return tcpServer; }
    QTimer* ReplayTimer() override { return Timer1; }

    // ---- pieces of the load ----

    // Selects the link option button of gConnection (none for another value).
    // The options dialog calls it after changing gConnection.
    void SyncLinkButtons();
    // The tool-bar captions of a language: Russian for 1, English otherwise.
    void SetToolBarLanguage(int16_t language);
    // Shows the tool bar and the status bar as their Window menu items are ticked.
    void ApplyBarSwitches();

    // The rowing toggle has opened a raw-log player during the current rowing state.
    bool RawPlayerOpen() const { return mRawPlayerOpen; }
    // The catch-training panel the rowing toggle opened, while it is open.
    QMdiSubWindow* RowingPanel() const;
    // A tool-bar button's background as a packed colour (blue * 65536 + green * 256 + red).
    uint32_t ToolBarBackColor(int Index) const;

    // ---- controls, named as the rest of the program refers to them ----

    QMdiArea* mdiArea = nullptr;

    QMenu* mnuFile = nullptr;
    QAction *mnuFileNew = nullptr, *mnuFileOpen = nullptr, *mnuFileBar0 = nullptr, *mnuFileSave = nullptr,
            *mnuFileSaveAs = nullptr, *mnuFileBar2 = nullptr, *mnuFileExit = nullptr;

    QMenu* mnuSetUp = nullptr;
    QAction *mnuSetGlobals = nullptr, *mnuSetQuorvel = nullptr, *mnuSetSession = nullptr, *mnuSetBar0 = nullptr,
            *mnuSetAthlete = nullptr, *mnuSetCrew = nullptr, *mnuSetBar1 = nullptr, *mnuSetCalibr = nullptr,
            *mnuSetBoat = nullptr, *mnuSetBar2 = nullptr, *mnuSetView1 = nullptr, *mnuSetView3 = nullptr,
            *mnuSetView4 = nullptr, *mnuSetTargets = nullptr;

    QMenu* mnuCalibrate = nullptr;
    QAction *mnuCalibrCheck = nullptr, *mnuCalibrDo = nullptr, *mnuCalibrReZero = nullptr,
            *mnuCalibrZeroCal = nullptr, *mnuViewBar0 = nullptr, *mnuCalibrAnthro = nullptr, *mnuCalibrLog = nullptr,
            *mnuCalibrReadLog = nullptr;

    QMenu* mnuSample = nullptr;
    QAction *mnuSampleRower = nullptr, *mnuSampleCatch = nullptr, *mnuSampleCoach = nullptr,
            *mnuSampleTwoPanels = nullptr;

    QMenu* mnuView = nullptr;
    QAction *mnuViewZQR = nullptr, *mnuViewScanZQR = nullptr, *mnuViewBar1 = nullptr, *mnuViewRaw = nullptr,
            *mnuViewPrim = nullptr, *mnuViewTyp = nullptr, *mnuViewSwap = nullptr;

    QMenu* mnuPlay = nullptr;
    QAction *mnuPlayRawRower = nullptr, *mnuPlayRawCoach = nullptr, *mnuPlayTypical = nullptr,
            *mnuPlayNorm = nullptr, *mnuPlayLoad = nullptr, *mnuPlayBar1 = nullptr, *mnuVidPlay = nullptr,
            *mnuVidDigit = nullptr, *mnuSetDots = nullptr, *mnuSetSegs = nullptr, *mnuPlayBar2 = nullptr,
            *mnuPlayAnim = nullptr, *mnyPlayComp = nullptr, *mnuPlayMPEG = nullptr, *mnuPlaySound = nullptr;

    QMenu* mnuWindow = nullptr;
    QAction *mnuWinToolbar = nullptr, *mnuWinStatusBar = nullptr, *mnuWindowBar0 = nullptr,
            *mnuWindowCascade = nullptr, *mnuWindowTileHorizontal = nullptr, *mnuWindowTileVertical = nullptr;

    QMenu* mnuHelp = nullptr;
    QAction *mnuHelpContents = nullptr, *mnuHelpSearchForHelpOn = nullptr, *mnuHelpBar0 = nullptr,
            *mnuHelpAbout = nullptr;

    QWidget* tbToolBar = nullptr;
    std::array<QPushButton*, 8> cmdToolBar{};
    std::array<QRadioButton*, 2> opConnection{};
    QStatusBar* sbStatusBar = nullptr;
    std::array<QLabel*, 4> sbPanels{};
    QProgressBar* ProgressBar1 = nullptr;
    QSerialPort* MSComm1 = nullptr;
    QTcpSocket* tcpServer = nullptr;
    QTimer* Timer1 = nullptr;
    // The unit's TCP port; the address is a setting.
    static constexpr quint16 kTcpRemotePort = 6000;

signals:
    // The window is closing: every child window has closed; the shut-down runs here.
    void Unloading();

public slots:
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    void mnuFileExit_Click();

    void mnuSetGlobals_Click();
    void mnuSetQuorvel_Click();
    void mnuSetSession_Click();
    void mnuSetAthlete_Click();
    void mnuSetCrew_Click();
    void mnuSetCalibr_Click();
    void mnuSetBoat_Click();
    void mnuSetView1_Click();
    void mnuSetView3_Click();
    void mnuSetView4_Click();
    void mnuSetTargets_Click();

    void mnuCalibrCheck_Click();
    void mnuCalibrDo_Click();
    void mnuCalibrReZero_Click();
    void mnuCalibrZeroCal_Click();
    void mnuCalibrAnthro_Click();
    void mnuCalibrLog_Click();
    void mnuCalibrReadLog_Click();

    void mnuSampleRower_Click();
    void mnuSampleCatch_Click();
    void mnuSampleCoach_Click();
    void mnuSampleTwoPanels_Click();

    void mnuViewZQR_Click();
    void mnuViewScanZQR_Click();
    void mnuViewRaw_Click();
    void mnuViewPrim_Click();
    void mnuViewTyp_Click();
    void mnuViewSwap_Click();

    void mnuPlayRawRower_Click();
    void mnuPlayRawCoach_Click();
    void mnuPlayTypical_Click();
    void mnuPlayNorm_Click();
    void mnuPlayLoad_Click();
    void mnuVidPlay_Click();
    void mnuVidDigit_Click();
    void mnuSetDots_Click();
    void mnuSetSegs_Click();
    void mnuPlayAnim_Click();
    void mnuPlayMPEG_Click();

    void mnuWinToolbar_Click();
    void mnuWinStatusBar_Click();
    void mnuWindowCascade_Click();
    void mnuWindowTileHorizontal_Click();
    void mnuWindowTileVertical_Click();

    void mnuHelpContents_Click();
    void mnuHelpSearchForHelpOn_Click();
    void mnuHelpAbout_Click();

    void cmdToolBar_Click(int Index);
    void opConnection_Click(int Index);

    // Telemetry link events: bytes on the serial port, bytes on the TCP
    // socket, the socket closed by the unit, and a tick of the replay timer
    // (one packet of the replayed raw log per tick).
    void MSComm1_OnComm();
    void tcpServer_DataArrival();
    void tcpServer_Close();
    void Timer1_Timer();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    QMdiSubWindow* adopt(QWidget* window);
    void disableUnbuiltCommands();
    void fillWindowList();
    void setToolBarButton(int Index, const QString& caption, uint32_t backColor);
    // Closes every child window, each running its own closing steps; false
    // when one refuses (the others are closed).
    bool closeChildren();
    // DrawData on every window tagged "D"; a source number (0 or above,
    // mComFast::gSource) first tells each window whose samples came from another.
    void drawDataForms(int source);
    // Tells every data window that a recording started or ended.
    // Decodes and dispatches the whole packets a framer holds: all of them, or
    // while more than a packet length waits (the TCP handler's rule). `ended`:
    // no byte follows those held (see PacketFramer::Next).
    void takePackets(PacketFramer& framer, bool all, bool ended = false);
    // Inside a receive handler: the packets it takes are not taken again from inside it.
    bool mTaking = false;
    double dpiX() const;
    double dpiY() const;

    // The rowing state ends: the toggle offers to start rowing again.
    void rowingEnded();

    bool mRawPlayerOpen = false;
    // The panel the rowing toggle opened.
    QPointer<QMdiSubWindow> mRowingPanel;
    // Samples shown many times a second repaint the window at the screen's pace.
    RepaintPace* mPace = nullptr;
    // The window is closing its child windows on its way out.
    bool mUnloading = false;
    QList<QAction*> mWindowListActions;
};
