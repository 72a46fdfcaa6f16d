#include "app/frmMain.h"

#include "acquisition/DataLink.h"
#include "acquisition/PacketFramer.h"
#include "acquisition/fADCsetup.h"
#include "acquisition/fCheckChans.h"
#include "acquisition/fDoCalibr.h"
#include "acquisition/fDoReZero.h"
#include "acquisition/fTrackChans.h"
#include "acquisition/mBinIO.h"
#include "acquisition/mBinIOSample.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "acquisition/mZQRRaw.h"
#include "analysis/fData02view.h"
#include "core/DataForm.h"
#include "app/MdiLayout.h"
#include "app/fOpts.h"
#include "app/frmAbout.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mTextIO.h"
#include "live/fData01Coach.h"
#include "live/fData01real.h"
#include "live/fData01Catch.h"
#include "live/fTargets.h"
#include "core/PlayClock.h"
#include "playback/f1Control.h"
#include "playback/fData04play.h"
#include "playback/f1Video.h"
#include "playback/f2Video.h"
#include "playback/VideoPicture.h"
#include "core/mVidDigit.h"
#include "analysis/dSamples.h"
#include "platform/Dialogs.h"
#include "platform/FramePlace.h"
#include "platform/NumText.h"
#include "platform/RepaintPace.h"
#include "platform/Settings.h"
#include "platform/TextFit.h"
#include "platform/VbColor.h"
#include "platform/VideoFile.h"
#include "tables/fAthleteInp.h"
#include "tables/fDataGrid.h"
#include "tables/fSession.h"
#include "tables/fSwap.h"
#include "tables/mSessFiles.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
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
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTcpSocket>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

const QString kCaption = QStringLiteral("Quorvel System v. 5.5");

// Tool-bar button backgrounds: idle and pressed toggles.
constexpr uint32_t kIdleColor = 0xFFC0C0;
constexpr uint32_t kPressedColor = 0x8080FF;

using Slot = void (frmMain::*)();

struct MenuItem {
    QAction* frmMain::*member;
    const char* name;
    const char* caption; // "-" is a separator
    const char* shortcut;
    Slot slot;
};

struct MenuDef {
    QMenu* frmMain::*member;
    const char* name;
    const char* caption;
    std::vector<MenuItem> items;
};

const std::vector<MenuDef>& menuTree()
{
    static const std::vector<MenuDef> tree = {
        {&frmMain::mnuFile, "mnuFile", "&File",
         {
             {&frmMain::mnuFileNew, "mnuFileNew", "&New", "Shift+F2", &frmMain::mnuFileNew_Click},
             {&frmMain::mnuFileOpen, "mnuFileOpen", "&Open...", "F3", &frmMain::mnuFileOpen_Click},
             {&frmMain::mnuFileBar0, "mnuFileBar0", "-", "", nullptr},
             {&frmMain::mnuFileSave, "mnuFileSave", "&Save", "", &frmMain::mnuFileSave_Click},
             {&frmMain::mnuFileSaveAs, "mnuFileSaveAs", "Save A&s...", "F2", &frmMain::mnuFileSaveAs_Click},
             {&frmMain::mnuFileBar2, "mnuFileBar2", "-", "", nullptr},
             {&frmMain::mnuFileExit, "mnuFileExit", "E&xit", "", &frmMain::mnuFileExit_Click},
         }},
        {&frmMain::mnuSetUp, "mnuSetUp", "&SetUp",
         {
             {&frmMain::mnuSetGlobals, "mnuSetGlobals", "&Settings", "Ctrl+G", &frmMain::mnuSetGlobals_Click},
             {&frmMain::mnuSetQuorvel, "mnuSetQuorvel", "Quorvel", "Ctrl+F7", &frmMain::mnuSetQuorvel_Click},
             {&frmMain::mnuSetSession, "mnuSetSession", "S&ession...", "Ctrl+F2", &frmMain::mnuSetSession_Click},
             {&frmMain::mnuSetBar0, "mnuSetBar0", "-", "", nullptr},
             {&frmMain::mnuSetAthlete, "mnuSetAthlete", "Athlete Data", "", &frmMain::mnuSetAthlete_Click},
             {&frmMain::mnuSetCrew, "mnuSetCrew", "&Crew...", "Shift+F3", &frmMain::mnuSetCrew_Click},
             {&frmMain::mnuSetBar1, "mnuSetBar1", "-", "", nullptr},
             {&frmMain::mnuSetCalibr, "mnuSetCalibr", "C&alibration...", "F7", &frmMain::mnuSetCalibr_Click},
             {&frmMain::mnuSetBoat, "mnuSetBoat", "&Boat SetUp...", "Shift+F7", &frmMain::mnuSetBoat_Click},
             {&frmMain::mnuSetBar2, "mnuSetBar2", "-", "", nullptr},
             {&frmMain::mnuSetView1, "mnuSetView1", "A&quisition View...", "Ctrl+A", &frmMain::mnuSetView1_Click},
             {&frmMain::mnuSetView3, "mnuSetView3", "&Report View...", "Ctrl+C", &frmMain::mnuSetView3_Click},
             {&frmMain::mnuSetView4, "mnuSetView4", "&Play View...", "Ctrl+D", &frmMain::mnuSetView4_Click},
             {&frmMain::mnuSetTargets, "mnuSetTargets", "&Targets", "Ctrl+T", &frmMain::mnuSetTargets_Click},
         }},
        {&frmMain::mnuCalibrate, "mnuCalibrate", "&Calibrate",
         {
             {&frmMain::mnuCalibrCheck, "mnuCalibrCheck", "&Check Channels", "F8", &frmMain::mnuCalibrCheck_Click},
             {&frmMain::mnuCalibrDo, "mnuCalibrDo", "&Do Calibration", "F5", &frmMain::mnuCalibrDo_Click},
             {&frmMain::mnuCalibrReZero, "mnuCalibrReZero", "Re&Zero Channels...", "F6",
              &frmMain::mnuCalibrReZero_Click},
             {&frmMain::mnuCalibrZeroCal, "mnuCalibrZeroCal", "Set Calib&Rator...", "Ctrl+F6",
              &frmMain::mnuCalibrZeroCal_Click},
             {&frmMain::mnuViewBar0, "mnuViewBar0", "-", "", nullptr},
             {&frmMain::mnuCalibrAnthro, "mnuCalibrAnthro", "Anthropometry", "Ctrl+N",
              &frmMain::mnuCalibrAnthro_Click},
             {&frmMain::mnuCalibrLog, "mnuCalibrLog", "&Log Channels", "", &frmMain::mnuCalibrLog_Click},
             {&frmMain::mnuCalibrReadLog, "mnuCalibrReadLog", "&Read Log", "", &frmMain::mnuCalibrReadLog_Click},
         }},
        {&frmMain::mnuSample, "mnuSample", "S&Ample",
         {
             {&frmMain::mnuSampleRower, "mnuSampleRower", "&Rower's Panel", "Shift+F4",
              &frmMain::mnuSampleRower_Click},
             {&frmMain::mnuSampleCatch, "mnuSampleCatch", "&Catch Training", "", &frmMain::mnuSampleCatch_Click},
             {&frmMain::mnuSampleCoach, "mnuSampleCoach", "C&oach's Panel", "Ctrl+F4",
              &frmMain::mnuSampleCoach_Click},
             {&frmMain::mnuSampleTwoPanels, "mnuSampleTwoPanels", "&All Panels", "F4",
              &frmMain::mnuSampleTwoPanels_Click},
         }},
        {&frmMain::mnuView, "mnuView", "&View",
         {
             {&frmMain::mnuViewZQR, "mnuViewZQR", "Read Quorvel file", "F11", &frmMain::mnuViewZQR_Click},
             {&frmMain::mnuViewScanZQR, "mnuViewScanZQR", "Scan Quorvel file", "F12", &frmMain::mnuViewScanZQR_Click},
             {&frmMain::mnuViewBar1, "mnuViewBar1", "-", "", nullptr},
             {&frmMain::mnuViewRaw, "mnuViewRaw", "&Raw...", "Ctrl+F11", &frmMain::mnuViewRaw_Click},
             {&frmMain::mnuViewPrim, "mnuViewPrim", "&Primary...", "Ctrl+F12", &frmMain::mnuViewPrim_Click},
             {&frmMain::mnuViewTyp, "mnuViewTyp", "&Typical", "", &frmMain::mnuViewTyp_Click},
             {&frmMain::mnuViewSwap, "mnuViewSwap", "Correct Vars", "Shift+F11", &frmMain::mnuViewSwap_Click},
         }},
        {&frmMain::mnuPlay, "mnuPlay", "&Play",
         {
             {&frmMain::mnuPlayRawRower, "mnuPlayRawRower", "&Catch", "Shift+F9", &frmMain::mnuPlayRawRower_Click},
             {&frmMain::mnuPlayRawCoach, "mnuPlayRawCoach", "Simple", "Ctrl+R", &frmMain::mnuPlayRawCoach_Click},
             {&frmMain::mnuPlayTypical, "mnuPlayTypical", "Normalised", "", &frmMain::mnuPlayTypical_Click},
             {&frmMain::mnuPlayNorm, "mnuPlayNorm", "Typical Data + &Video", "Ctrl+F9", &frmMain::mnuPlayNorm_Click},
             {&frmMain::mnuPlayLoad, "mnuPlayLoad", "&Load and Play...", "F9", &frmMain::mnuPlayLoad_Click},
             {&frmMain::mnuPlayBar1, "mnuPlayBar1", "-", "", nullptr},
             {&frmMain::mnuVidPlay, "mnuVidPlay", "&Video", "", &frmMain::mnuVidPlay_Click},
             {&frmMain::mnuVidDigit, "mnuVidDigit", "&Digitise Video", "", &frmMain::mnuVidDigit_Click},
             {&frmMain::mnuSetDots, "mnuSetDots", "Setup Points", "", &frmMain::mnuSetDots_Click},
             {&frmMain::mnuSetSegs, "mnuSetSegs", "SetUp Segments", "", &frmMain::mnuSetSegs_Click},
             {&frmMain::mnuPlayBar2, "mnuPlayBar2", "-", "", nullptr},
             {&frmMain::mnuPlayAnim, "mnuPlayAnim", "Animation", "", &frmMain::mnuPlayAnim_Click},
             // Complex Data and Sound have no action.
             {&frmMain::mnyPlayComp, "mnyPlayComp", "Complex Data...", "", nullptr},
             {&frmMain::mnuPlayMPEG, "mnuPlayMPEG", "MPEG video", "Ctrl+M", &frmMain::mnuPlayMPEG_Click},
             {&frmMain::mnuPlaySound, "mnuPlaySound", "Sound", "", nullptr},
         }},
        {&frmMain::mnuWindow, "mnuWindow", "&Window",
         {
             // The two switches follow their check state (see buildMenus).
             {&frmMain::mnuWinToolbar, "mnuWinToolbar", "&Toolbar", "", nullptr},
             {&frmMain::mnuWinStatusBar, "mnuWinStatusBar", "Status &Bar", "", nullptr},
             {&frmMain::mnuWindowBar0, "mnuWindowBar0", "-", "", nullptr},
             {&frmMain::mnuWindowCascade, "mnuWindowCascade", "&Cascade", "", &frmMain::mnuWindowCascade_Click},
             {&frmMain::mnuWindowTileHorizontal, "mnuWindowTileHorizontal", "Tile &Horizontal", "",
              &frmMain::mnuWindowTileHorizontal_Click},
             {&frmMain::mnuWindowTileVertical, "mnuWindowTileVertical", "Tile &Vertical", "",
              &frmMain::mnuWindowTileVertical_Click},
         }},
        {&frmMain::mnuHelp, "mnuHelp", "&Help",
         {
             {&frmMain::mnuHelpContents, "mnuHelpContents", "&Contents", "", &frmMain::mnuHelpContents_Click},
             {&frmMain::mnuHelpSearchForHelpOn, "mnuHelpSearchForHelpOn", "&Search For Help On...", "",
              &frmMain::mnuHelpSearchForHelpOn_Click},
             {&frmMain::mnuHelpBar0, "mnuHelpBar0", "-", "", nullptr},
             {&frmMain::mnuHelpAbout, "mnuHelpAbout", "&About ", "", &frmMain::mnuHelpAbout_Click},
         }},
    };
    return tree;
}

struct ToolButtonDef {
    const char* caption;
    const char* russian;
    int left, width; // twips
    int pointSize;
    bool toggle;     // a toggle: starts with the idle background
};

const std::array<ToolButtonDef, 8> kToolButtons = {{
    {"Open Session", "Открыть файл", 0, 1320, 12, false},
    {"New Session", "Новый файл", 1320, 1320, 12, false},
    {"Check", "Каналы", 2640, 954, 12, false},
    {"Boat Works", "Обнулить", 3600, 1800, 16, false},
    {"Start Rowing", "Гребля", 3720, 3000, 16, true},
    {"Play Data", "Воспроизв.", 8400, 1560, 12, true},
    {"Log Data", "Запись", 6840, 1440, 12, true},
    {"Analise", "Закрыть", 10080, 1320, 12, false},
}};

// A child window that closes itself takes its frame with it: the frame closes
// too, and the window's own closing steps run once, whichever of the two the
// close began with.
class ChildCloser : public QObject {
public:
    explicit ChildCloser(QMdiSubWindow* sub)
        : QObject(sub), mSub(sub)
    {
    }
    // Runs once the window has agreed to close, however it was closed.
    std::function<void()> Closed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close || mDispatching)
            return false;
        // Let the window decide first, then close the frame; the frame's own
        // request to close the window finds it closing already and passes.
        QCloseEvent own;
        mDispatching = true;
        QCoreApplication::sendEvent(watched, &own);
        mDispatching = false;
        event->setAccepted(own.isAccepted());
        if (own.isAccepted() && mSub)
            mSub->close();
        if (own.isAccepted() && Closed)
            std::exchange(Closed, nullptr)();
        return true;
    }

private:
    QPointer<QMdiSubWindow> mSub;
    bool mDispatching = false;
};

// A tool-bar button whose caption wraps onto a second line when it is wider
// than the button, as the captions of these narrow buttons need. A caption
// that does not fit even so, as some do in Russian or where the screen's font
// runs wider than the designed one, takes a smaller size of its font.
class WrappingButton : public QPushButton {
public:
    WrappingButton(const QString& caption, int pointSize, QWidget* parent)
        : QPushButton(caption, parent), mPointSize(pointSize)
    {
        setFont(QFont(QStringLiteral("Arial"), pointSize, QFont::Bold));
    }

    void SetCaption(const QString& caption)
    {
        setText(caption);
        FitCaption();
    }

    // The designed size of the font, or the largest smaller one at which the caption fits.
    void FitCaption()
    {
        QFont f = font();
        for (int pt = mPointSize; pt >= kSmallest; --pt) {
            f.setPointSize(pt);
            if (fits(f))
                break;
        }
        if (f != font())
            setFont(f);
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QPushButton::resizeEvent(e);
        FitCaption();
    }

    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        const QString caption = opt.text;
        opt.text.clear();
        p.drawControl(QStyle::CE_PushButton, opt);
        style()->drawItemText(&p, face(), Qt::AlignCenter | Qt::TextWordWrap, opt.palette, isEnabled(), caption,
                              QPalette::ButtonText);
    }

private:
    // The whole face but a thin border: these captions are wide for their buttons.
    QRect face() const { return rect().adjusted(2, 2, -2, -2); }

    bool fits(const QFont& f) const { return TextFit::Fits(f, text(), face(), Qt::AlignCenter, true); }

    static constexpr int kSmallest = 7;
    int mPointSize;
};

// Holds status panel 2 and keeps the panel filling the room the status bar
// gives it. The panel's text changes with every sample: placed by the bar's
// own layout, each new text would have the bar, and the window around it,
// laid out and painted again. The room asked for is one line of the panel.
class PanelHolder : public QWidget {
public:
    PanelHolder(QLabel* panel, QWidget* parent) : QWidget(parent), mPanel(panel)
    {
        panel->setParent(this);
        // Opaque: its repaints leave the bar beneath it alone.
        panel->setAutoFillBackground(true);
        const QString text = panel->text();
        panel->setText(QStringLiteral("X"));
        mHeight = panel->sizeHint().height();
        panel->setText(text);
    }
    QSize sizeHint() const override { return {mPanel->minimumWidth(), mHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // A fixed size: the panel's new texts do not even ask its holder to lay it out.
    void resizeEvent(QResizeEvent*) override { mPanel->setFixedSize(size()); }

private:
    QLabel* mPanel;
    int mHeight = 0;
};

constexpr int kToolBarHeight = 630; // twips
constexpr int kButtonHeight = 615;
constexpr int kLinkLeft = 11520;
constexpr int kLinkWidth = 1800;

} // namespace

// ---------------------------------------------------------------------------
// Construction

frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kCaption);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tbToolBar = new QWidget(central);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    mdiArea = new QMdiArea(central);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    // Each window opens, and comes forward, at its own place and size: by
    // default a window shown or activated while the active one is maximised
    // is maximised too, and covers the windows it was placed beside.
    mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    layout->addWidget(tbToolBar);
    layout->addWidget(mdiArea, 1);
    setCentralWidget(central);

    buildMenus();
    buildToolBar();
    buildStatusBar();

    MSComm1 = new QSerialPort(this);
    MSComm1->setObjectName(QStringLiteral("MSComm1"));
    tcpServer = new QTcpSocket(this);
    tcpServer->setObjectName(QStringLiteral("tcpServer"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(40);
    connect(MSComm1, &QSerialPort::readyRead, this, &frmMain::MSComm1_OnComm);
    connect(tcpServer, &QTcpSocket::connected, this, [] { DataLink::TcpConnected(); });
    connect(tcpServer, &QTcpSocket::readyRead, this, &frmMain::tcpServer_DataArrival);
    connect(tcpServer, &QTcpSocket::disconnected, this, &frmMain::tcpServer_Close);
    // A connection that fails says so where the link is named; the unit
    // closing its end is told by the disconnection that follows. A time-out
    // is the system giving up a connection nothing came on for the link's dead time.
    connect(tcpServer, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::SocketTimeoutError)
            DataLink::TcpTimedOut();
        else if (e != QAbstractSocket::RemoteHostClosedError)
            DataLink::TcpFailed(tcpServer->errorString());
    });
    // A device that goes (a USB adapter pulled out) leaves a port that reads nothing more.
    connect(MSComm1, &QSerialPort::errorOccurred, this, [](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError)
            DataLink::SerialFailed(e == QSerialPort::ResourceError);
    });
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);

    mPace = new RepaintPace(this);

    disableUnbuiltCommands();
    SyncLinkButtons();
    resize(1024, 720);
    gMainForm = this;
    // What the link's events say stands over this window, whatever dialog is open meanwhile.
    Dialogs::SetMainWindow(this);
}

frmMain::~frmMain()
{
    // The link controls go with the window's children, after this part of it:
    // a socket closing on its way out must not call back into it.
    MSComm1->disconnect(this);
    tcpServer->disconnect(this);
    Timer1->disconnect(this);
    if (gMainForm == this) {
        gMainForm = nullptr;
        // Its port and socket go with it: the link has nothing left to hold.
        DataLink::Reset();
    }
}

QStringList frmMain::UnbuiltCommands() { return {}; }

void frmMain::disableUnbuiltCommands()
{
    for (const QString& name : UnbuiltCommands()) {
        if (auto* a = findChild<QAction*>(name))
            a->setEnabled(false);
        else if (auto* w = findChild<QWidget*>(name))
            w->setEnabled(false);
    }
}

void frmMain::buildMenus()
{
    for (const MenuDef& md : menuTree()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(md.caption));
        menu->setObjectName(QString::fromLatin1(md.name));
        this->*md.member = menu;
        for (const MenuItem& it : md.items) {
            QAction* a;
            if (qstrcmp(it.caption, "-") == 0) {
                a = menu->addSeparator();
            } else {
                a = menu->addAction(QString::fromUtf8(it.caption));
                if (*it.shortcut)
                    a->setShortcut(QKeySequence(QString::fromLatin1(it.shortcut)));
                if (it.slot)
                    connect(a, &QAction::triggered, this, it.slot);
            }
            a->setObjectName(QString::fromLatin1(it.name));
            this->*it.member = a;
        }
    }

    mnuWinToolbar->setCheckable(true);
    mnuWinToolbar->setChecked(true);
    mnuWinStatusBar->setCheckable(true);
    mnuWinStatusBar->setChecked(true);
    // The bars follow their items, whether ticked by a click or by the start-up.
    connect(mnuWinToolbar, &QAction::toggled, this, &frmMain::ApplyBarSwitches);
    connect(mnuWinStatusBar, &QAction::toggled, this, &frmMain::ApplyBarSwitches);

    connect(mnuWindow, &QMenu::aboutToShow, this, &frmMain::fillWindowList);
}

void frmMain::buildToolBar()
{
    const double dx = dpiX(), dy = dpiY();
    tbToolBar->setFixedHeight(MdiLayout::TwipsToPixels(kToolBarHeight, dy));
    for (int i = 0; i < 8; ++i) {
        const ToolButtonDef& d = kToolButtons[size_t(i)];
        auto* b = new WrappingButton(QString::fromUtf8(d.caption), d.pointSize, tbToolBar);
        b->setObjectName(QStringLiteral("cmdToolBar_%1").arg(i));
        b->setGeometry(MdiLayout::TwipsToPixels(d.left, dx), 0, MdiLayout::TwipsToPixels(d.width, dx),
                       MdiLayout::TwipsToPixels(kButtonHeight, dy));
        b->FitCaption(); // a hidden button gets its resize event only when shown
        b->setFocusPolicy(Qt::TabFocus);
        cmdToolBar[size_t(i)] = b;
        connect(b, &QPushButton::clicked, this, [this, i] { cmdToolBar_Click(i); });
        if (d.toggle)
            setToolBarButton(i, b->text(), kIdleColor);
    }
    // Nothing shows button 3: its command is reached by no click.
    cmdToolBar[3]->setVisible(false);

    auto* group = new QButtonGroup(tbToolBar);
    const char* captions[2] = {"USB-COM", "Wi-Fi TCP/IP"};
    const int half = MdiLayout::TwipsToPixels(kToolBarHeight, dy) / 2;
    for (int i = 0; i < 2; ++i) {
        auto* r = new QRadioButton(QString::fromLatin1(captions[i]), tbToolBar);
        r->setObjectName(QStringLiteral("opConnection_%1").arg(i));
        r->setGeometry(MdiLayout::TwipsToPixels(kLinkLeft, dx), i * half, MdiLayout::TwipsToPixels(kLinkWidth, dx),
                       half);
        group->addButton(r, i);
        opConnection[size_t(i)] = r;
        connect(r, &QRadioButton::clicked, this, [this, i] { opConnection_Click(i); });
    }
}

void frmMain::buildStatusBar()
{
    sbStatusBar = statusBar();
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    sbStatusBar->setSizeGripEnabled(true);
    const int widths[4] = {160, 0, 90, 90};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(sbStatusBar);
        l->setObjectName(QStringLiteral("sbPanel_%1").arg(i + 1));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setMinimumWidth(widths[i]);
        if (i == 1)
            sbStatusBar->addWidget(new PanelHolder(l, sbStatusBar), 1);
        else
            sbStatusBar->addWidget(l, 0);
        sbPanels[size_t(i)] = l;
    }
    ProgressBar1 = new QProgressBar(sbStatusBar);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setMaximumWidth(160);
    sbStatusBar->addPermanentWidget(ProgressBar1);
    ProgressBar1->hide();
}

double frmMain::dpiX() const
{
    const QScreen* s = screen();
    return s ? s->logicalDotsPerInchX() : 96.0;
}

double frmMain::dpiY() const
{
    const QScreen* s = screen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}

// ---------------------------------------------------------------------------
// Child windows

QMdiSubWindow* frmMain::AddChild(QWidget* window)
{
    QMdiSubWindow* sub = adopt(window);
    sub->show();
    return sub;
}

QMdiSubWindow* frmMain::adopt(QWidget* window)
{
    QMdiSubWindow* sub = mdiArea->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    window->installEventFilter(new ChildCloser(sub));
    // A window without an icon of its own shows none rather than the toolkit's.
    if (!window->testAttribute(Qt::WA_SetWindowIcon)) {
        QPixmap blank(16, 16);
        blank.fill(Qt::transparent);
        sub->setWindowIcon(QIcon(blank));
    }
    return sub;
}

DataForm* frmMain::AsDataForm(QMdiSubWindow* sub)
{
    if (!sub)
        return nullptr;
    if (auto* f = dynamic_cast<DataForm*>(sub->widget()))
        return f;
    return dynamic_cast<DataForm*>(sub);
}

void frmMain::Arrange(int code)
{
    if (code < 0 || code > 2)
        return;
    QList<QMdiSubWindow*> wins;
    // Cascade lays the windows as they lie, the active one on top; tiles go by age.
    const auto order = code == 0 ? QMdiArea::StackingOrder : QMdiArea::CreationOrder;
    for (QMdiSubWindow* s : mdiArea->subWindowList(order))
        if (!s->isHidden() && !s->isMinimized())
            wins << s;
    for (QMdiSubWindow* s : wins)
        if (s->isMaximized())
            s->showNormal();
    // What each window needs to show its controls: a window laid out at its
    // designed places asks for its designed size, one that any size suits for little.
    std::vector<QSize> needs;
    for (QMdiSubWindow* s : wins)
        needs.push_back(s->minimumSizeHint().expandedTo(s->minimumSize()));
    const QRect area = mdiArea->viewport()->rect();
    std::vector<QRect> rects;
    if (code == 0) {
        std::vector<QSize> sizes;
        for (QMdiSubWindow* s : wins)
            sizes.push_back(s->size());
        // One title bar further down each time, so every caption shows.
        int step = 1;
        if (!wins.isEmpty()) {
            const QWidget* inner = wins.first()->widget();
            step = inner && inner->y() > 0 ? inner->y()
                                            : style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, wins.first());
        }
        rects = MdiLayout::Cascade(sizes, needs, area, step);
    } else {
        std::vector<int> lengths;
        for (const QSize& n : needs)
            lengths.push_back(code == 1 ? n.height() : n.width());
        rects = code == 1 ? MdiLayout::TileHorizontal(lengths, area) : MdiLayout::TileVertical(lengths, area);
    }
    for (qsizetype i = 0; i < wins.size(); ++i) {
        wins[i]->setGeometry(rects[size_t(i)]);
        if (code == 0)
            wins[i]->raise();
    }
}

void frmMain::fillWindowList()
{
    for (QAction* a : mWindowListActions) {
        mnuWindow->removeAction(a);
        delete a;
    }
    mWindowListActions.clear();
    const auto subs = mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (subs.isEmpty())
        return;
    mWindowListActions << mnuWindow->addSeparator();
    QMdiSubWindow* active = mdiArea->activeSubWindow();
    int n = 0;
    for (QMdiSubWindow* s : subs) {
        ++n;
        QString title = s->windowTitle();
        title.replace(u'&', QStringLiteral("&&"));
        QAction* a = mnuWindow->addAction(n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(title)
                                                 : QStringLiteral("%1 %2").arg(n).arg(title));
        // Only the active window carries a tick.
        a->setCheckable(s == active);
        a->setChecked(s == active);
        QPointer<QMdiSubWindow> target(s);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target)
                mdiArea->setActiveSubWindow(target);
        });
        mWindowListActions << a;
    }
}

// ---------------------------------------------------------------------------
// Public services

QString frmMain::ExecComDlg(const QString& LTitle, const QString& LExt, const QString& LMode, const QString& LPath)
{
    // A single entry. Dialogs matches extensions without regard to case and lets
    // "*.*" list files with no dot, so files named on other systems still show.
    const QString filter = QStringLiteral("All Files (*.") + LExt + u')';
    if (LMode == u"In")
        return Dialogs::OpenFile(LTitle, filter, LPath);
    if (LMode == u"Out")
        return Dialogs::SaveFile(LTitle, filter, LPath);
    // "Dir" is recognised but offers no dialog; so does anything else.
    return QString();
}

QString frmMain::ExecVideoDlg(const QString& LTitle, const QString& LPath)
{
    return Dialogs::OpenFile(LTitle, VideoFile::FilmFilter(), LPath);
}

void frmMain::CloseDForms()
{
    // Walk a snapshot from the last window down: a window's closing steps may
    // close other windows (skipped below) or open new ones (not in the snapshot,
    // so left open).
    const QList<QMdiSubWindow*> list = mdiArea->subWindowList(QMdiArea::CreationOrder);
    QList<QPointer<QMdiSubWindow>> snapshot(list.begin(), list.end());
    for (qsizetype i = snapshot.size() - 1; i >= 0; --i) {
        QMdiSubWindow* s = snapshot[i];
        if (!s || !mdiArea->subWindowList().contains(s))
            continue;
        const DataForm* f = AsDataForm(s);
        if (f && f->Tag == u"D")
            s->close();
    }
}

bool frmMain::HasDForms() const
{
    for (QMdiSubWindow* s : mdiArea->subWindowList()) {
        const DataForm* f = AsDataForm(s);
        if (f && f->Tag == u"D")
            return true;
    }
    return false;
}

void frmMain::DrawDataForms()
{
    drawDataForms(-1);
}

void frmMain::drawDataForms(int source)
{
    const QList<QMdiSubWindow*> list = mdiArea->subWindowList(QMdiArea::CreationOrder);
    QList<QPointer<QMdiSubWindow>> snapshot(list.begin(), list.end());
    for (const QPointer<QMdiSubWindow>& p : snapshot) {
        QMdiSubWindow* s = p;
        if (!s || !mdiArea->subWindowList().contains(s))
            continue;
        DataForm* f = AsDataForm(s);
        if (!f || f->Tag != u"D")
            continue;
        // One failing window must not starve the others of samples.
        try {
            if (source >= 0)
                f->FollowSource(source);
            f->DrawData();
        } catch (...) {
        }
    }
}

void frmMain::DispatchSample(bool replay)
{
    mPace->Busy();
    drawDataForms(mComFast::gSource);
    SetPanelText(2, replay ? mComFast::ReplayStatusText() : mComFast::LiveStatusText());
}

void frmMain::UpdateStatus(const QString& NewText)
{
    SetPanelText(2, NewText);
    // Painted now: the caller may not return to the event loop for a while.
    mPace->RepaintNow(sbStatusBar);
}

void frmMain::RefreshStatusBar()
{
    mPace->RepaintNow(sbStatusBar);
}

bool frmMain::UpdateProgress(int16_t value)
{
    // The bar refuses values outside its range and keeps the old one.
    if (value < ProgressBar1->minimum() || value > ProgressBar1->maximum())
        return false;
    ProgressBar1->setValue(value);
    return true;
}

void frmMain::OpenGridForm(const QString& LGridID, int16_t LIsSource)
{
    // Every table it edits is one of the session's.
    if (!mGlobData::RequireSession())
        return;
    gGridID = LGridID;
    gGridIsSource = LIsSource;
    // The table editor reads gGridID as it loads.
    QWidget* grid = GridFormFactory ? GridFormFactory() : new fDataGrid;
    if (!grid)
        return;
    QMdiSubWindow* sub = adopt(grid);
    // Its stored place is the one it comes back to from maximised.
    if (auto* editor = qobject_cast<fDataGrid*>(grid))
        editor->LoadGridLayout();
    sub->showMaximized();
}

void frmMain::ImpExGrid(const QString& LGridID)
{
    OpenGridForm(LGridID, 1);
    Arrange(2);
}

void frmMain::AutoReZero()
{
    // The zeros go into the session: without one, each group would wait for
    // samples only to be refused, and its window would then ask to discard them.
    if (!mGlobData::RequireSession(QStringLiteral("The channels were not re-zeroed.")))
        return;
    mComFast::OpenDataPort(*MSComm1); // without a link no sample comes, and nothing is re-zeroed
    bool noData = false;
    for (int16_t group : {int16_t(0), int16_t(2)}) {
        auto* window = new fDoReZero;
        window->setCalibrator(false);
        const QPointer<QMdiSubWindow> sub = AddChild(window);
        window->opParGr_Click(group);
        window->StartData();
        const int32_t before = mComFast::gPacketCount;
        mGlobFunc::WaitSeconds(1);
        // Closed during the wait (by the user, or with the data windows at the
        // end of a replay): the re-zeroing ends there.
        if (!sub || sub->isHidden())
            break;
        // Zeros taken without a sample would be zero for every channel and
        // wipe out its offset.
        if (mComFast::gPacketCount == before) {
            noData = true;
        } else {
            window->ReZero();
            window->SaveData();
        }
        window->close();
    }
    if (noData)
        Dialogs::MsgBox(QStringLiteral("No data from the unit: the channels were not re-zeroed."));
}

void frmMain::SetPanelText(int panel, const QString& text)
{
    if (panel >= 1 && panel <= 4)
        sbPanels[size_t(panel - 1)]->setText(text);
}

QString frmMain::PanelText(int panel) const
{
    if (panel >= 1 && panel <= 4)
        return sbPanels[size_t(panel - 1)]->text();
    return QString();
}

void frmMain::GetWindowTwips(double& left, double& top, double& width, double& height) const
{
    // Position of the frame, size of the window inside it; SetWindowTwips takes
    // the same, so a stored geometry comes back unchanged.
    const QPoint p = pos();
    left = MdiLayout::PixelsToTwips(p.x(), dpiX());
    top = MdiLayout::PixelsToTwips(p.y(), dpiY());
    width = MdiLayout::PixelsToTwips(this->width(), dpiX());
    height = MdiLayout::PixelsToTwips(this->height(), dpiY());
}

void frmMain::SetWindowTwips(double left, double top, double width, double height)
{
    QRect place(MdiLayout::TwipsToPixels(left, dpiX()), MdiLayout::TwipsToPixels(top, dpiY()), this->width(),
                this->height());
    // An empty size would leave no window to see; such a size keeps the current one.
    const int w = MdiLayout::TwipsToPixels(width, dpiX());
    const int h = MdiLayout::TwipsToPixels(height, dpiY());
    if (w > 0 && h > 0)
        place.setSize(QSize(w, h));
    // A place stored on a screen that is no longer there (a second monitor, a
    // larger desktop) would open the window out of sight: when too little of
    // its top edge, where it is grabbed, lies on the desktop, it comes inside.
    QRect desktop;
    for (const QScreen* s : QGuiApplication::screens())
        desktop |= s->availableGeometry();
    constexpr int kGrip = 100, kTitle = 30;
    const QRect grip = QRect(place.topLeft(), QSize(place.width(), kTitle)).intersected(desktop);
    if (!desktop.isEmpty() && grip.width() < std::min(kGrip, place.width()))
        place = FramePlace::Inside(place, desktop);
    move(place.topLeft());
    if (w > 0 && h > 0)
        resize(place.size());
}

// ---------------------------------------------------------------------------
// Load pieces

void frmMain::SyncLinkButtons()
{
    auto* group = opConnection[0]->group();
    group->setExclusive(false);
    for (int i = 0; i < 2; ++i)
        opConnection[size_t(i)]->setChecked(gConnection == i);
    group->setExclusive(true);
    // A link that runs goes on; panel 3 says which follows it.
    DataLink::ChoiceChanged();
}

void frmMain::SetToolBarLanguage(int16_t language)
{
    for (int i = 0; i < 8; ++i) {
        const ToolButtonDef& d = kToolButtons[size_t(i)];
        static_cast<WrappingButton*>(cmdToolBar[size_t(i)])
            ->SetCaption(QString::fromUtf8(language == 1 ? d.russian : d.caption));
    }
}

void frmMain::ApplyBarSwitches()
{
    tbToolBar->setVisible(mnuWinToolbar->isChecked());
    sbStatusBar->setVisible(mnuWinStatusBar->isChecked());
}

uint32_t frmMain::ToolBarBackColor(int Index) const
{
    return FromQColor(cmdToolBar[size_t(Index)]->palette().color(QPalette::Button));
}

void frmMain::setToolBarButton(int Index, const QString& caption, uint32_t backColor)
{
    QPushButton* b = cmdToolBar[size_t(Index)];
    static_cast<WrappingButton*>(b)->SetCaption(caption);
    QPalette pal = b->palette();
    pal.setColor(QPalette::Button, ToQColor(backColor));
    b->setPalette(pal);
}

// ---------------------------------------------------------------------------
// Closing

bool frmMain::closeChildren()
{
    // A panel that ends a recording as it closes opens no data view on the
    // way out: the log is on disk.
    mUnloading = true;
    mdiArea->closeAllSubWindows();
    for (QMdiSubWindow* s : mdiArea->subWindowList()) {
        if (!s->isHidden()) {
            mUnloading = false;
            return false;
        }
    }
    return true;
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // Child windows close first; one that refuses keeps the program running.
    if (!closeChildren()) {
        event->ignore();
        return;
    }
    emit Unloading();
    event->accept();
}

// ---------------------------------------------------------------------------
// File menu

void frmMain::mnuFileNew_Click()
{
    // A recording belongs to the session it runs in: asked first, it ends as the new session is made.
    int stops = 0;
    if (!mSessFiles::MayEndRecording(stops))
        return;
    auto* session = new fSession;
    session->InitMode(0);
    session->RecordingStops = stops;
    AddChild(session);
}

void frmMain::mnuFileOpen_Click()
{
    // Asked before a file is: the program closes on the chosen session, a
    // cancel leaves the recording running.
    int stops = 0;
    if (!mBinIO::MayEndRecording(QStringLiteral("A recording is running. Stop it to open another session?"), stops))
        return;
    const QString path = ExecComDlg(QStringLiteral("Load Settings from..."), QStringLiteral("txt"),
                                    QStringLiteral("In"), gSessionFolder);
    if (path.isEmpty())
        return;
    // Only a session data file may become current: a save would write a
    // session over any other file.
    if (!mTextIO::CheckSessionFile(path))
        return;
    // The child windows close while the loaded session is still the current
    // one: what they save on the way out (digitised points, the oars' force
    // offsets of a recording) goes to its own file, never over the chosen one.
    if (!closeChildren())
        return;
    // A recording no live panel carried (Log Data) ends whole too.
    mBinIO::EndRecording(stops);
    // The file is not read here: the shut-down stores it as the current file
    // and the next start loads it.
    const QString previous = gCurrentFile;
    mGlobData::SetCurrentFile(path);
    // A child window that refuses to close keeps the program running with the
    // session it has loaded: it must not be saved over the chosen file.
    if (!close())
        mGlobData::SetCurrentFile(previous);
}

void frmMain::mnuFileSave_Click()
{
    if (!mGlobData::RequireSession())
        return;
    mTextIO::WriteSessionFile(gCurrentFile, gSess, QStringLiteral("Any"));
}

void frmMain::mnuFileSaveAs_Click()
{
    int stops = 0;
    if (!mSessFiles::MayEndRecording(stops))
        return;
    if (gErgoMode != 0) {
        auto* athlete = new fAthleteInp;
        athlete->RecordingStops = stops;
        AddChild(athlete);
        return;
    }
    auto* session = new fSession;
    session->InitMode(1);
    session->RecordingStops = stops;
    AddChild(session);
}

void frmMain::mnuFileExit_Click()
{
    close();
}

// ---------------------------------------------------------------------------
// SetUp menu

void frmMain::mnuSetGlobals_Click()
{
    // One shared options dialog: the command brings an open one forward rather than loading it again.
    if (fOpts::HasDefault()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(fOpts::Default()->parentWidget())) {
            mdiArea->setActiveSubWindow(sub);
            return;
        }
    }
    AddChild(fOpts::Default());
}

void frmMain::mnuSetQuorvel_Click()
{
    auto* setup = new fADCsetup;
    // A set-up that cannot reach the unit has said why and what to do; its window would only stand in the way.
    if (setup->Refused()) {
        delete setup;
        return;
    }
    AddChild(setup);
}
void frmMain::mnuSetSession_Click()
{
    // Changes the current session: there must be one.
    if (!mGlobData::RequireSession())
        return;
    auto* session = new fSession;
    session->InitMode(2);
    AddChild(session);
}
void frmMain::mnuSetAthlete_Click()
{
    // Its OK makes a new session.
    int stops = 0;
    if (!mSessFiles::MayEndRecording(stops))
        return;
    auto* athlete = new fAthleteInp;
    athlete->RecordingStops = stops;
    AddChild(athlete);
}
void frmMain::mnuSetCrew_Click() { OpenGridForm(QStringLiteral("Crew"), 0); }
void frmMain::mnuSetCalibr_Click() { OpenGridForm(QStringLiteral("Calibr"), 0); }
void frmMain::mnuSetBoat_Click() { OpenGridForm(QStringLiteral("Boat"), 0); }
void frmMain::mnuSetView1_Click() { OpenGridForm(QStringLiteral("View1"), 0); }
void frmMain::mnuSetView3_Click() { OpenGridForm(QStringLiteral("View3"), 0); }
void frmMain::mnuSetView4_Click() { OpenGridForm(QStringLiteral("View4"), 0); }
void frmMain::mnuSetTargets_Click() { AddChild(new fTargets); }

// ---------------------------------------------------------------------------
// Calibrate, Sample, View and Play menus: filled in with the windows they open.

void frmMain::mnuCalibrCheck_Click()
{
    mComFast::OpenDataPort(*MSComm1); // without a link the windows simply show no data
    AddChild(new fCheckChans);
    AddChild(new fTrackChans);
    Arrange(2);
    // The unit's run command goes only to an open serial port, never over TCP.
    if (MSComm1->isOpen()) {
        MSComm1->write("#RUN\r");
        // Out at once: the next opening of the link would drop what is still queued.
        MSComm1->flush();
    }
}
void frmMain::mnuCalibrDo_Click()
{
    mComFast::OpenDataPort(*MSComm1); // without a link the windows simply show no data
    AddChild(new fCheckChans);
    auto* calibr = new fDoCalibr;
    AddChild(calibr);
    calibr->TBoxArr[0]->setFocus();
    Arrange(2);
}
void frmMain::mnuCalibrReZero_Click()
{
    mComFast::OpenDataPort(*MSComm1); // without a link the windows simply show no data
    AddChild(new fCheckChans);
    auto* rezero = new fDoReZero;
    rezero->setCalibrator(false);
    AddChild(rezero);
    Arrange(2);
}

void frmMain::mnuCalibrZeroCal_Click()
{
    // No link is opened: the windows show values while another command's link runs.
    AddChild(new fCheckChans(nullptr, false));
    auto* rezero = new fDoReZero;
    rezero->setCalibrator(true);
    rezero->setWindowTitle(QStringLiteral("Setting Calibrator"));
    AddChild(rezero);
    Arrange(2);
}
namespace {

// A new video window on the file, digitising from its first frame; a file that
// does not open has said so and opens nothing.
void openDigitising(frmMain& main, const QString& path, int index)
{
    auto* video = new f1Video;
    if (!video->VideoFileOpen(path)) {
        delete video;
        return;
    }
    main.AddChild(video);
    video->cmdDigIt_Click(index);
}

} // namespace

void frmMain::mnuCalibrAnthro_Click()
{
    // Said before anything is asked for, and no window is left behind.
    if (!f1Video::HasBodyPoints())
        return;
    const QString path =
        ExecComDlg(QStringLiteral("JPG File to Open"), QStringLiteral("jpg"), QStringLiteral("In"), QString());
    if (!path.isEmpty())
        openDigitising(*this, path, 3);
}
void frmMain::mnuCalibrLog_Click()
{
    // The recording takes the link (or says why it cannot). The indicators
    // are its windows: the closing of either ends it. A recording that waits
    // for the unit is joined, not given up: it is the one asked for, and the
    // command that asked for it ends it.
    const bool joins = mBinIO::RecordingWaits();
    const int recording = !joins && mBinIO::StartLog() ? mBinIO::RecordingNumber() : 0;
    auto* profile = new fCheckChans;
    auto* traces = new fTrackChans;
    profile->OwnRecording = traces->OwnRecording = recording;
    AddChild(profile);
    AddChild(traces);
    Arrange(2);
}
void frmMain::mnuCalibrReadLog_Click()
{
    // A missing log is left to the replay, which plays nothing; another kind of file, or a
    // log with no packet to play, is refused.
    const bool exists = mGlobFunc::FileExists(mBinIO::gLogFileName);
    int stops = 0;
    if (exists && (!mZQR::CheckReplayLog(mBinIO::gLogFileName) || !mBinIO::MayReplay(stops)))
        return;
    // The replay sets the link aside before its windows take it: they do not open it for nothing.
    mBinIO::OpenLogForReplay(mBinIO::gLogFileName, stops);
    auto* profile = new fCheckChans;
    auto* traces = new fTrackChans;
    AddChild(profile);
    AddChild(traces);
    Arrange(1);
    // The replay's windows: the closing of either ends it.
    if (mBinIO::ReplayFileOpen())
        profile->OwnReplay = traces->OwnReplay = mBinIO::ReplayNumber();
}

void frmMain::mnuSampleRower_Click()
{
    // During a recording the panel shows that recording's sample; the counter already names the next.
    const int recording = mBinIO::RecordingSample();
    gSampleTitle = QStringLiteral("Sample # ") + QString::number(recording >= 0 ? recording : gSess.Main.SampleCount);
    gSelSample = gSess.Main.SampleCount;
    mComFast::OpenDataPort(*MSComm1); // without a link the panel simply shows no data
    auto* panel = new fData01real;
    panel->InitMode(1, QString());
    panel->setWindowTitle(gSampleTitle);
    AddChild(panel);
}
void frmMain::mnuSampleCatch_Click()
{
    gSelSample = gSess.Main.SampleCount;
    mComFast::OpenDataPort(*MSComm1); // without a link the panel simply shows no data
    auto* panel = new fData01Catch;
    AddChild(panel);
    panel->InitMode(1, QString());
}
void frmMain::mnuSampleCoach_Click()
{
    mComFast::OpenDataPort(*MSComm1); // without a link the panel simply shows no data
    AddChild(new fData01Coach);
}
void frmMain::mnuSampleTwoPanels_Click()
{
    mComFast::OpenDataPort(*MSComm1); // without a link the panels simply show no data
    // The rower's panel keeps the play mode it loads with.
    AddChild(new fData01real);
    AddChild(new fData01Coach);
}

void frmMain::OpenDataView(const QString& path, int16_t mode, const QString& comment)
{
    if (mUnloading)
        return;
    auto* view = new fData02view;
    view->InitData(path, mode);
    view->txtComments->setText(comment);
    QMdiSubWindow* sub = AddChild(view);
    // A view of a sample wants the room of the client area.
    FramePlace::Place(sub, QRect(QPoint(0, 0), mdiArea->viewport()->size()));
    // Its lanes are the channels of the session's channel table: the file is
    // read without a session, or with no channel to show, but an empty view
    // alone would not say why.
    if (view->mVisCount == 0 && !mGlobData::SessionOpen())
        mGlobData::RequireSession(QStringLiteral("The file was opened, but a data view shows the channels of the "
                                                 "session's channel table: it shows none."));
    else if (view->mVisCount == 0)
        Dialogs::MsgBox(view->NoLanesText(), Dialogs::Buttons::OK, QStringLiteral("Warning!"),
                        Dialogs::Icon::Exclamation);
}

f1Control* frmMain::NewPlayControl(int roomAbove)
{
    auto* panel = new f1Control;
    gPlayControl = panel;
    QMdiSubWindow* sub = AddChild(panel);
    FramePlace::Track(sub);
    const int bottom = mdiArea->viewport()->height();
    // A kept height that leaves the windows it steps too little room (a panel
    // tiled, then closed, kept the client area's) gives way to the panel's own,
    // measured on the frame as a normal window, with its title bar.
    FramePlace::Place(sub, [sub, bottom, roomAbove](const QRect& g) {
        int h = g.height();
        if (roomAbove > 0 && h > bottom - roomAbove) {
            const int least = sub->minimumSizeHint().expandedTo(sub->minimumSize()).height();
            h = std::max(least, std::min(std::max(least, sub->sizeHint().height()), bottom - roomAbove));
        }
        return QRect(QPoint(0, bottom - h), QSize(g.width(), h));
    });
    return panel;
}

bool frmMain::AddChildWindow(QWidget* window)
{
    QMdiSubWindow* sub = AddChild(window);
    // Wholly inside the client area, however far the cascade has gone.
    const QRect area = mdiArea->viewport()->rect();
    FramePlace::Place(sub, [&area](const QRect& g) { return FramePlace::Inside(g, area); });
    return true;
}

void frmMain::mnuViewZQR_Click()
{
    mBinIO::gLogFileName = ExecComDlg(QStringLiteral("Quorvel Data Files"), QStringLiteral("zqr"),
                                      QStringLiteral("In"), gSessionFolder);
    if (!mBinIO::gLogFileName.isEmpty() && mZQR::CheckRawLog(mBinIO::gLogFileName))
        OpenDataView(mBinIO::gLogFileName, 61, QString());
}

void frmMain::mnuViewScanZQR_Click()
{
    mBinIO::gLogFileName = ExecComDlg(QStringLiteral("Quorvel Data Files"), QStringLiteral("zqr"),
                                      QStringLiteral("In"), gSessionFolder);
    if (!mBinIO::gLogFileName.isEmpty() && mZQR::CheckRawLog(mBinIO::gLogFileName))
        OpenDataView(mBinIO::gLogFileName, 62, QString());
}

void frmMain::mnuViewRaw_Click()
{
    mBinIO::gLogFileName = ExecComDlg(QStringLiteral("Raw Files to Load"), QStringLiteral("zqr"),
                                      QStringLiteral("In"), gSessionFolder);
    if (!mBinIO::gLogFileName.isEmpty() && mZQR::CheckRawLog(mBinIO::gLogFileName))
        OpenDataView(mBinIO::gLogFileName, 0, QString());
}

void frmMain::mnuViewPrim_Click()
{
    const QString path = ExecComDlg(QStringLiteral("Primary Files to Load"), QStringLiteral("1*"),
                                    QStringLiteral("In"), gSessionFolder);
    if (!path.isEmpty() && mBinIO::CheckSampleFile(path))
        OpenDataView(path, 1, QString());
}
void frmMain::mnuViewTyp_Click() { OpenGridForm(QStringLiteral("Desc"), 0); }
void frmMain::mnuViewSwap_Click()
{
    AddChild(new fSwap);
}

void frmMain::mnuPlayRawRower_Click()
{
    // Asked before a file is: a replay never goes into a recording. The
    // recording ends only as the replay starts: a cancel leaves it running.
    int stops = 0;
    if (!mBinIO::MayReplay(stops))
        return;
    const QString path = ExecComDlg(QStringLiteral("Raw File to Play"), QStringLiteral("*"), QStringLiteral("In"),
                                    gSessionFolder);
    if (path.isEmpty() || !mZQR::CheckReplayLog(path))
        return;
    // The replay sets the link aside before its panel takes it: the panel does not open it for nothing.
    mBinIO::OpenLogForReplay(path, stops);
    auto* panel = new fData01Catch;
    AddChild(panel);
    panel->setWindowTitle(QStringLiteral("Playing Sample from file ") + path);
    // The replay's panel: its closing ends the replay.
    if (mBinIO::ReplayFileOpen())
        panel->OwnReplay = mBinIO::ReplayNumber();
}
void frmMain::mnuPlayRawCoach_Click()
{
    int stops = 0;
    if (!mBinIO::MayReplay(stops))
        return;
    const QString path = ExecComDlg(QStringLiteral("Raw File to Play"), QStringLiteral("zqr"), QStringLiteral("In"),
                                    gSessionFolder);
    if (path.isEmpty() || !mZQR::CheckReplayLog(path))
        return;
    mBinIO::OpenLogForReplay(path, stops);
    // Shown as it loads: the replay's samples reach it without InitMode. Its closing ends the replay.
    auto* panel = new fData01real;
    if (mBinIO::ReplayFileOpen())
        panel->OwnReplay = mBinIO::ReplayNumber();
    AddChild(panel);
}
bool frmMain::ChooseSample()
{
    dSamples chooser(this);
    chooser.exec();
    return gSelSample >= 0;
}

namespace {

// The samples played are the session's: without a session there is none,
// and an empty sample chooser would not say why.
bool sessionToPlay()
{
    return gSess.Desc.size() > 1 || mGlobData::RequireSession(QStringLiteral("Nothing was played."));
}

// Seconds of one stroke of the chosen sample: 60 over its rate (0 for none).
double chosenStrokeTime()
{
    const double rate = gSelSample < int(gSess.Desc.size()) ? gSess.Desc[std::size_t(gSelSample)].Rate : 0;
    return mGlobFunc::SafeDiv(60, rate);
}

} // namespace

void frmMain::mnuPlayTypical_Click()
{
    if (!sessionToPlay() || !ChooseSample())
        return;
    const double strokeTime = chosenStrokeTime();
    auto* player = new fData04play;
    // A player that could not be set up has said so and closed itself.
    if (!player->InitData(fData04play::kNormalised, QString(), strokeTime, 1, 50))
        return;
    player->setWindowTitle(QStringLiteral("Playing Typical Data"));
    QMdiSubWindow* sub = AddChild(player);
    FramePlace::Place(sub, QRect(QPoint(0, 0), mdiArea->viewport()->size()));
}
void frmMain::mnuPlayNorm_Click()
{
    // A sample without curves is said before a film is asked for.
    if (!sessionToPlay() || !ChooseSample() || !fData04play::HasCurvesToPlay(gSelSample))
        return;
    gVideoFN = ExecVideoDlg(QStringLiteral("Video File to Play"), QStringLiteral("Video"));
    if (gVideoFN.isEmpty())
        return;
    gVideoStrN = mVidDigit::AskVideoStrokeCount(2);
    // A film shows a whole number of strokes, at least one.
    if (gVideoStrN <= 0) {
        Dialogs::MsgBox(QStringLiteral("Can not play without known Number of Strokes in the Video File"),
                        Dialogs::Buttons::OK, QStringLiteral("Warning"));
        return;
    }
    PlayVideoWithData();
}

void frmMain::mnuPlayLoad_Click()
{
    mnuFileOpen_Click();
    // A session chosen there is played after the restart that loads it.
    if (mUnloading)
        return;
    gVideoStrN = 0;
    for (std::size_t i = 1; i < gSess.Desc.size(); ++i) {
        if (gSess.Desc[i].VideoStrN > 0) {
            gSelSample = int32_t(i);
            gVideoFN = gSess.Desc[i].VideoFN;
            gVideoStrN = gSess.Desc[i].VideoStrN;
        }
    }
    // A video kept without a folder lies in the session's.
    if (!gVideoFN.isEmpty() && !gVideoFN.contains(u'/') && !gVideoFN.contains(u'\\'))
        gVideoFN = gSessionFolder + gVideoFN;
    if (gVideoStrN == 0) {
        if (!sessionToPlay())
            return;
        Dialogs::MsgBox(QStringLiteral("No sample of the session has a film bound to it: nothing was played.\n\n"
                                       "Play > Typical Data + Video plays a sample over a film; \"Bound and Save\" "
                                       "on its control panel binds the film to the sample."),
                        Dialogs::Buttons::OK, QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
        return;
    }
    PlayVideoWithData();
}

void frmMain::PlayVideoWithData()
{
    // Nothing opens for a sample whose curves are not there to play.
    if (!fData04play::HasCurvesToPlay(gSelSample))
        return;
    auto* video = new f2Video;
    if (!video->VideoFileOpen(gVideoFN)) {
        delete video;
        return;
    }
    QMdiSubWindow* videoSub = AddChild(video);
    auto* player = new fData04play;
    // A player that could not be set up has said so and closed itself.
    if (!player->InitData(fData04play::kTypical, QString(), video->mDuration / 1000, gVideoStrN, 0)) {
        videoSub->close();
        return;
    }
    QMdiSubWindow* playerSub = AddChild(player);
    const auto least = [](const QMdiSubWindow* w) { return w->minimumSizeHint().expandedTo(w->minimumSize()); };
    f1Control* panel = NewPlayControl(std::max(least(videoSub).height(), least(playerSub).height()));
    QMdiSubWindow* panelSub = qobject_cast<QMdiSubWindow*>(panel->parentWidget());
    panel->AddVideo(video);
    panel->SetDatForm(player);
    // Each in sight and whole, none over another's buttons: the film as high
    // as the client area less the panel, above the panel; the player where it
    // was kept, or beside the film where that would cover it (it may have
    // filled the client area); the panel at the bottom.
    const QRect client = mdiArea->viewport()->rect();
    const QRect room(client.topLeft(),
                     QSize(client.width(), std::max(1, client.height() - FramePlace::Normal(panelSub).height())));
    const auto normal = [](const QMdiSubWindow* w) {
        const QRect g = FramePlace::Normal(w);
        return g.isEmpty() ? w->geometry() : g;
    };
    const QRect filmKept = normal(videoSub);
    const QRect film = FramePlace::Inside(QRect(filmKept.topLeft(), QSize(filmKept.width(), room.height())), room);
    const QRect playerKept = normal(playerSub);
    // Beside the film it takes the room right of it, as far as its own size goes.
    const QSize besideSize =
        playerKept.size().boundedTo(QSize(room.right() - film.right(), room.height())).expandedTo(least(playerSub));
    const VideoLayout::Beside place =
        VideoLayout::GiveWay(room, film, least(videoSub), playerKept, least(playerSub), besideSize);
    FramePlace::Place(videoSub, place.video);
    FramePlace::Place(playerSub, place.other);
    panelSub->raise();
}

void frmMain::mnuVidPlay_Click()
{
    const QString path = ExecVideoDlg(QStringLiteral("Video File to Open"), QString());
    if (path.isEmpty())
        return;
    int n = 0;
    for (QMdiSubWindow* s : mdiArea->subWindowList())
        if (const DataForm* f = AsDataForm(s); f && f->Tag == u"V" && !s->isHidden())
            ++n;
    auto* video = new f1Video;
    if (!video->VideoFileOpen(path)) {
        delete video;
        return;
    }
    QMdiSubWindow* sub = AddChild(video);
    // The first four fill a two-by-two grid.
    if (n < 4)
        FramePlace::Place(sub, [n](const QRect& g) {
            return QRect(QPoint(n % 2 * g.width(), n / 2 * g.height()), g.size());
        });
    const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
    auto* panel = qobject_cast<f1Control*>(gPlayControl.data());
    if (!mPlayViews::IsOpen(panel))
        panel = NewPlayControl(least.height());
    panel->AddVideo(video);
    // The panel that steps them all stays in sight, in front: the film keeps
    // to the client area above it, so the panel covers none of its buttons.
    auto* panelFrame = qobject_cast<QMdiSubWindow*>(panel->parentWidget());
    const QRect client = mdiArea->viewport()->rect();
    const QRect room(client.topLeft(), QSize(client.width(), FramePlace::Normal(panelFrame).y()));
    if (room.height() >= least.height())
        FramePlace::Place(sub, [&room, least](const QRect& g) { return VideoLayout::KeepInRoom(g, room, least); });
    panelFrame->raise();
}
void frmMain::mnuVidDigit_Click()
{
    // Said before anything is asked for, and no window is left behind.
    if (!f1Video::HasBodyPoints())
        return;
    const QString path = ExecVideoDlg(QStringLiteral("Video File to Open"), QString());
    if (path.isEmpty())
        return;
    // The chosen sample stays in gSelSample; digitising goes on whatever was chosen.
    ChooseSample();
    openDigitising(*this, path, 2);
}
void frmMain::mnuSetDots_Click() { OpenGridForm(QStringLiteral("Dots"), 0); }
void frmMain::mnuSetSegs_Click() { OpenGridForm(QStringLiteral("Segs"), 0); }
void frmMain::mnuPlayAnim_Click()
{
    if (!sessionToPlay() || !ChooseSample())
        return;
    auto* player = new fData04play;
    // A player that could not be set up has said so and closed itself: nothing to animate.
    if (!player->InitData(fData04play::kTypical, QString(), chosenStrokeTime(), 1, 0))
        return;
    player->setWindowTitle(QStringLiteral("Data Animation"));
    QMdiSubWindow* sub = AddChild(player);
    // The panel plays the animation on the clock's own frame time, with no video.
    f1Control* panel = NewPlayControl(sub->minimumSizeHint().expandedTo(sub->minimumSize()).height());
    panel->SetDatForm(player);
    const QSize client = mdiArea->viewport()->size();
    const int panelHeight = FramePlace::Normal(qobject_cast<QMdiSubWindow*>(panel->parentWidget())).height();
    FramePlace::Place(sub, QRect(0, 0, client.width(), client.height() - panelHeight));
}
void frmMain::mnuPlayMPEG_Click()
{
    const QString path = ExecVideoDlg(QStringLiteral("Video File to Open"), QString());
    if (path.isEmpty())
        return;
    auto* video = new f2Video;
    if (!video->VideoFileOpen(path)) {
        delete video;
        return;
    }
    QMdiSubWindow* sub = AddChild(video);
    const QSize client = mdiArea->viewport()->size();
    FramePlace::Place(sub, QRect(0, 0, int(NumText::RoundHalfEven(0.66 * client.width())), client.height()));
}

// ---------------------------------------------------------------------------
// Window menu

void frmMain::mnuWinToolbar_Click()
{
    mnuWinToolbar->setChecked(!mnuWinToolbar->isChecked());
}

void frmMain::mnuWinStatusBar_Click()
{
    mnuWinStatusBar->setChecked(!mnuWinStatusBar->isChecked());
}

void frmMain::mnuWindowCascade_Click() { Arrange(0); }
void frmMain::mnuWindowTileHorizontal_Click() { Arrange(1); }
void frmMain::mnuWindowTileVertical_Click() { Arrange(2); }

// ---------------------------------------------------------------------------
// Help menu

void frmMain::mnuHelpContents_Click()
{
    // The program has no help file.
    Dialogs::MsgBox(QStringLiteral("Unable to display Help Contents. There is no Help associated with this project."),
                    Dialogs::Buttons::OK, windowTitle(), Dialogs::Icon::Information);
}

void frmMain::mnuHelpSearchForHelpOn_Click()
{
    mnuHelpContents_Click();
}

void frmMain::mnuHelpAbout_Click()
{
    frmAbout::ShowModal(this);
}

// ---------------------------------------------------------------------------
// Tool bar and link choice

void frmMain::cmdToolBar_Click(int Index)
{
    switch (Index) {
    case 0: mnuFileOpen_Click(); break;
    case 1: mnuFileSaveAs_Click(); break;
    case 2: mnuCalibrCheck_Click(); break;
    case 3: mnuSampleRower_Click(); break;
    case 4: // rowing toggle
        if (gIsRowing) {
            // Its own panel only: a panel opened otherwise, and the recording it carries, stay.
            if (QMdiSubWindow* own = RowingPanel())
                own->close();
            rowingEnded();
        } else {
            mnuSampleCatch_Click();
            mRowingPanel = nullptr;
            const auto subs = mdiArea->subWindowList(QMdiArea::CreationOrder);
            for (qsizetype i = subs.size() - 1; i >= 0 && !mRowingPanel; --i)
                if (qobject_cast<fData01Catch*>(subs[i]->widget()))
                    mRowingPanel = subs[i];
            // However its panel closes (Esc, its close box, the end of a replay),
            // the rowing state ends with it and the toggle says so.
            for (QObject* o : mRowingPanel ? mRowingPanel->children() : QObjectList())
                if (auto* closer = dynamic_cast<ChildCloser*>(o))
                    closer->Closed = [this, own = mRowingPanel.data()] {
                        if (gIsRowing && mRowingPanel == own)
                            rowingEnded();
                    };
            setToolBarButton(4, QStringLiteral("Stop rowing"), kPressedColor);
            gIsRowing = true;
        }
        break;
    case 5: // replay toggle: pauses and resumes the one player opened per rowing state
        // Only a replay that runs pauses: Space in a live panel raises the flag with none.
        if (gReplayOn && mBinIO::ReplayFileOpen()) {
            setToolBarButton(5, QStringLiteral("Play Data"), kIdleColor);
            gReplayOn = false;
        } else {
            // The caption and state follow only a replay that really runs: a
            // paused replay resumes while a window shows it; with none open, or
            // none left to show it (the rowing toggle closed them), a player is
            // asked for, and a cancelled file dialog changes nothing.
            if (!mBinIO::ReplayFileOpen() || !HasDForms()) {
                mnuPlayRawRower_Click();
                if (!mBinIO::ReplayFileOpen() || !HasDForms())
                    break;
                mRawPlayerOpen = true;
            }
            setToolBarButton(5, QStringLiteral("Stop Playing"), kPressedColor);
            gReplayOn = true;
        }
        break;
    case 6: // logging toggle: the caption shows whether a recording runs or waits, whatever the press achieved
        if (gLogOn)
            mBinIO::CloseLog();
        else
            mBinIO::StartLog(); // a recording waiting for the unit is given up
        RecordingChanged();
        break;
    case 7: mnuViewScanZQR_Click(); break;
    default: break;
    }
}

QMdiSubWindow* frmMain::RowingPanel() const
{
    // A closed panel leaves its frame hidden until it is deleted.
    return mRowingPanel && !mRowingPanel->isHidden() ? mRowingPanel.data() : nullptr;
}

void frmMain::rowingEnded()
{
    setToolBarButton(4, QStringLiteral("Start rowing"), kIdleColor);
    gIsRowing = false;
    mRawPlayerOpen = false;
    mRowingPanel = nullptr;
}

bool frmMain::RecordingCarriedOn(const DataForm* closing) const
{
    const int recording = mBinIO::RecordingNumber();
    if (recording == 0)
        return false;
    for (QMdiSubWindow* s : mdiArea->subWindowList()) {
        const DataForm* f = AsDataForm(s);
        if (!f || f == closing || s->isHidden())
            continue;
        if (f->CarriesRecording() || f->OwnRecording == recording)
            return true;
    }
    return false;
}

void frmMain::RecordingChanged()
{
    if (gLogOn)
        setToolBarButton(6, QStringLiteral("Stop Log"), kPressedColor);
    else if (mBinIO::RecordingWaits())
        setToolBarButton(6, QStringLiteral("Waiting for unit"), kPressedColor);
    else
        setToolBarButton(6, QStringLiteral("Start Log"), kIdleColor);
    for (QMdiSubWindow* s : mdiArea->subWindowList())
        if (DataForm* f = AsDataForm(s))
            f->RecordingChanged();
}

void frmMain::ReplayEnded()
{
    setToolBarButton(5, QStringLiteral("Play Data"), kIdleColor);
}

void frmMain::TablesChanged()
{
    const QList<QMdiSubWindow*> list = mdiArea->subWindowList(QMdiArea::CreationOrder);
    QList<QPointer<QMdiSubWindow>> snapshot(list.begin(), list.end());
    for (const QPointer<QMdiSubWindow>& p : snapshot) {
        if (DataForm* f = p ? AsDataForm(p) : nullptr)
            f->NewTables();
    }
}

void frmMain::opConnection_Click(int Index)
{
    // Applies at the next opening of the link: a link that runs goes on
    // until its last holder lets go, so one link feeds the windows and a
    // recording at a time.
    gConnection = int16_t(Index);
    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gConnection"), Index);
    DataLink::ChoiceChanged();
}

// ---------------------------------------------------------------------------
// Telemetry link: live reception and replay

void frmMain::MSComm1_OnComm()
{
    PacketFramer& framer = mComFast::gSerialFramer;
    // Only the link that runs, while no replay sets it aside, feeds the
    // windows: a panel follows one source.
    if (!DataLink::Takes(DataLink::Kind::Serial)) {
        MSComm1->readAll();
        framer.Clear();
        return;
    }
    if (MSComm1->bytesAvailable() > 0)
        DataLink::Heard();
    // The receive threshold: act once a packet length of unread bytes is there.
    if (MSComm1->bytesAvailable() + framer.Buffered() < mComFast::gPacketLen)
        return;
    framer.Feed(MSComm1->readAll());
    // Every whole packet is decoded and drawn on its own; a packet still
    // arriving waits in the framer for the next event.
    takePackets(framer, true);
}

void frmMain::tcpServer_DataArrival()
{
    PacketFramer& framer = mComFast::gTcpFramer;
    // While a log is replayed (or paused) the unit's packets are set aside, as
    // live serial data stop with the port: mixed in, they would garble the
    // replayed strokes and a recording made beside the replay.
    if (!DataLink::Takes(DataLink::Kind::Tcp)) {
        tcpServer->readAll();
        framer.Clear();
        return;
    }
    const QByteArray bytes = tcpServer->readAll();
    if (!bytes.isEmpty())
        DataLink::Heard();
    framer.Feed(bytes);
    // Take packets while more than a packet length waits (more than, not at
    // least: the last packet waits for the next event, or for the link's
    // closing, which takes it). One read often brings several (over Wi-Fi, at
    // 100 Hz): each is drawn, as the serial handler does, for the panels'
    // strokes and factors need every sample; the repaints keep the screen's
    // pace however many come.
    takePackets(framer, false);
}

void frmMain::takePackets(PacketFramer& framer, bool all, bool ended)
{
    const bool outer = !mTaking;
    mTaking = true;
    Packet packet;
    while (all || framer.Buffered() > mComFast::gPacketLen) {
        if (!framer.Next(packet, ended))
            break; // a packet still arriving, or no sync byte among the waiting bytes
        if (mComFast::TakePacket(packet))
            DispatchSample(false);
    }
    if (outer)
        mTaking = false;
}

void frmMain::TakeWaitingPackets()
{
    // From inside a receive handler (a window's drawing ended the recording)
    // the handler takes what is left itself.
    if (mTaking)
        return;
    if (DataLink::Takes(DataLink::Kind::Serial)) {
        mComFast::gSerialFramer.Feed(MSComm1->readAll());
        takePackets(mComFast::gSerialFramer, true, true);
    } else if (DataLink::Takes(DataLink::Kind::Tcp)) {
        mComFast::gTcpFramer.Feed(tcpServer->readAll());
        takePackets(mComFast::gTcpFramer, true, true);
    }
}

void frmMain::tcpServer_Close()
{
    DataLink::TcpDisconnected();
}

void frmMain::Timer1_Timer()
{
    // The timer stays enabled after a replay; with nothing to replay a tick does nothing.
    if (!gReplayOn || !mBinIO::ReplayFileOpen())
        return;
    if (mBinIO::ReplayPastEnd()) {
        // The replay ends, and its windows with the others that take data; a
        // recording never runs beside a replay.
        mBinIO::CloseReplay();
        CloseDForms();
        return;
    }
    Packet packet;
    if (!mBinIO::ReadReplayPacket(packet))
        return; // the end of the file: the next tick ends the replay
    if (mComFast::TakePacket(packet, mBinIO::ReplayNumber()))
        DispatchSample(true);
    else
        mBinIO::ReplayStepsOver(packet);
}
