#include "live/fData01RP3.h"

#include "acquisition/DataLink.h"
#include "acquisition/mBinIO.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "acquisition/mPMI.h"
#include "core/PlayClock.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mProcFuncs.h"
#include "live/KeyNote.h"
#include "live/cData01real.h"
#include "live/mLiveStroke.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/PictureBox.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSerialPort>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kSideWidth = 320; // the value table right of the graphs
constexpr int kPromptHeight = 26;
// Views draw the current sample of the panel's own link.
constexpr int16_t kLiveViews = 1;

const char* const kCaptions[13] = {"Time (s)",
                                   "Strokes",
                                   "Stroke Rate",
                                   "Average",
                                   "Drive Time (s)",
                                   "Press ENTER to start data sampling",
                                   "Last Stroke",
                                   "Stroke Length",
                                   "Seat Travel (m)",
                                   "Max.Handle Speed (m/s)",
                                   "Catch Factor (ms)",
                                   "Rowing Style Factor (%)",
                                   "Max.Seat Speed (m/s)"};

// Rows of the value table: caption, then its value under "Last Stroke".
struct TableRow {
    int caption, value;
};
constexpr TableRow kRows[] = {{0, 0}, {1, 3}, {2, 2}, {4, 4}, {7, 7}, {8, 8}, {9, 9}, {10, 1}, {11, 5}, {12, 6}};

} // namespace

fData01RP3::fData01RP3(int16_t playMode, QWidget* parent) : QWidget(parent), mPlayMode(playMode)
{
    setObjectName(QStringLiteral("fData01RP3"));
    setWindowTitle(QStringLiteral("Marlune Erg data"));
    setFocusPolicy(Qt::StrongFocus);
    buildControls();
    resize(1000, 640);
    Form_Load();
}

fData01RP3::~fData01RP3()
{
    Timer1->stop();
    MSComm1->disconnect(this);
}

void fData01RP3::buildControls()
{
    Picture1 = new PictureBox(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFocusPolicy(Qt::NoFocus);
    lbKeyNote = KeyNote::Make(this, font());

    auto* side = new QWidget(this);
    side->setObjectName(QStringLiteral("side"));
    auto* grid = new QGridLayout(side);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    for (int i = 0; i < 13; ++i) {
        auto* l = new QLabel(QString::fromLatin1(kCaptions[i]), i == 5 ? this : side);
        l->setObjectName(QStringLiteral("lbLabs_%1").arg(i));
        if (i != 5) {
            l->setWordWrap(true);
            l->setAlignment(i == 3 || i == 6 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
        }
        lbLabs[size_t(i)] = l;
    }
    QFont value = font();
    value.setBold(true);
    value.setPointSizeF(value.pointSizeF() * 1.5);
    for (int i = 0; i < 10; ++i) {
        for (auto* arr : {&lbData, &lbPMI}) {
            auto* l = new QLabel(side);
            l->setObjectName(QStringLiteral("%1_%2").arg(arr == &lbData ? "lbData" : "lbPMI").arg(i));
            l->setAlignment(Qt::AlignCenter);
            l->setFont(value);
            (*arr)[size_t(i)] = l;
        }
    }
    grid->addWidget(lbLabs[6], 0, 1);
    grid->addWidget(lbLabs[3], 0, 2);
    int r = 1;
    for (const TableRow& row : kRows) {
        grid->addWidget(lbLabs[size_t(row.caption)], r, 0);
        grid->addWidget(lbData[size_t(row.value)], r, 1);
        grid->addWidget(lbPMI[size_t(row.value)], r, 2);
        ++r;
    }
    cmdDamp = new QPushButton(QStringLiteral("Start Damp"), side);
    cmdDamp->setObjectName(QStringLiteral("cmdDamp"));
    cmdLog = new QPushButton(QStringLiteral("Start Log"), side);
    cmdLog->setObjectName(QStringLiteral("cmdLog"));
    for (QPushButton* b : {cmdDamp, cmdLog})
        b->setFocusPolicy(Qt::NoFocus); // Space and Enter belong to the panel
    grid->setRowStretch(r, 1);
    grid->addWidget(cmdDamp, r + 1, 0, 1, 3);
    grid->addWidget(cmdLog, r + 2, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    connect(cmdDamp, &QPushButton::clicked, this, &fData01RP3::cmdDamp_Click);
    connect(cmdLog, &QPushButton::clicked, this, &fData01RP3::cmdLog_Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(40);
    connect(Timer1, &QTimer::timeout, this, &fData01RP3::Timer1_Timer);

    MSComm1 = new QSerialPort(this);
    MSComm1->setObjectName(QStringLiteral("MSComm1"));
    connect(MSComm1, &QSerialPort::readyRead, this, &fData01RP3::MSComm1_OnComm);
}

void fData01RP3::Form_Load()
{
    // 1. The graph area.
    Picture1->SetScaleMode(PictureBox::Pixels);
    Picture1->BackColor = uint32_t(gRGBArr[0]) & 0xFFFFFF;
    Picture1->DrawWidth = 2;

    // 2. The monitor log off. A recording that runs goes on into the panel: it ends at the user's word.
    mPMI::gPMLogOn = false;
    mPMI::gPMLogNo.reset(); // a comparison log left open is closed, not just forgotten
    setPrompt();

    // 3, 4. The graphs.
    Form_Resize();
    makeViews();

    // 5, 6. The sample period and the panel's own link. The key channel is
    // looked up again.
    gDTcur = gDT;
    mGlobData::ResolveKeyChannels();
    mRows = mErgoStroke::TakenChannels();
    KeyNote::Show(lbKeyNote, gKeyChan < 1 || gKeyChan > gSess.Main.ChanCount);
    // Its own port takes the unit over the serial link. Over TCP, or when the
    // main window's link already holds the unit's port, the samples come
    // through the main window's link (its timer takes them): the panel holds
    // that link then, and opening it beside its own port would take another device.
    if (mComFast::OpenDataPort(*MSComm1))
        DataLink::OwnPortOpened(this, QStringLiteral("the ergometer panel"), true);
    else
        mComFast::HoldDataPort(this);
    mSeenPackets = mComFast::gPacketCount;
    Timer1->start();

    // 7.
    mDampOn = false;
    Form_Paint();
}

std::vector<std::unique_ptr<cData01real>> fData01RP3::newViews()
{
    std::vector<std::unique_ptr<cData01real>> views;
    for (std::size_t r = 0; r < gSess.View1.size(); ++r) {
        auto v = std::make_unique<cData01real>();
        v->Parent = Picture1;
        v->Strokes = &mStroke.Strokes;
        v->InitViewID(int16_t(r), kLiveViews);
        views.push_back(std::move(v));
    }
    return views;
}

void fData01RP3::makeViews()
{
    mViews = newViews();
}

void fData01RP3::NewTables()
{
    KeyNote::Show(lbKeyNote, gKeyChan < 1 || gKeyChan > gSess.Main.ChanCount);
    // Key values and drive sums of other rows (another channel, calibration
    // or channel count) are not compared with the new ones; the count and the
    // time of the last finish stay.
    TakenRows rows = mErgoStroke::TakenChannels();
    if (rows != mRows) {
        mRows = std::move(rows);
        const StrokeTally strokes = mStroke.Strokes;
        mStroke = {};
        mStroke.Strokes = strokes;
        mCatch = {};
    }
    auto views = newViews();
    if (cData01real::SameRows(mViews, views))
        return;
    mViews = std::move(views);
    mPrevP = mCurP = 0;
    mNextP = 1;
    Form_Paint();
}

void fData01RP3::NewSource()
{
    // Nothing is timed from the old source's clock to the new one's.
    mStroke = {};
    mCatch = {};
    mCatchFactor = 0;
    for (int i : {1, 2, 3, 4, 7})
        lbData[std::size_t(i)]->clear();
    makeViews();
    mPrevP = mCurP = 0;
    mNextP = 1;
    Form_Paint();
}

// ---------------------------------------------------------------------------
// Samples

void fData01RP3::MSComm1_OnComm()
{
    // The receive threshold: act once a packet length of unread bytes is there.
    if (MSComm1->bytesAvailable() + mFramer.Buffered() < mComFast::gPacketLen)
        return;
    // Nothing longer than the link's packet is a packet of this unit.
    mFramer.SetMaxPayload(mComFast::gPacketLen > PacketFramer::kHeaderBytes
                              ? mComFast::gPacketLen - PacketFramer::kHeaderBytes
                              : 0);
    mFramer.Feed(MSComm1->readAll());
    Packet packet;
    while (mFramer.Next(packet)) {
        const bool decoded = mComFast::DecodeMasterPacket(packet.Payload());
        if (gLogOn)
            mBinIO::AppendPacket(packet.Framed);
        // A packet that does not decode leaves the sample as it was: nothing new to draw.
        if (decoded)
            DrawData();
    }
}

void fData01RP3::Timer1_Timer()
{
    if (mClosed)
        return;
    if (mComFast::gPacketCount != mSeenPackets) {
        DrawData();
        return;
    }
    // The same sample again: the time and the prompt, no stroke detection.
    lbData[0]->setText(NumText::Format(mComFast::gSampleTime, QStringLiteral("00.0")));
    setPrompt();
    update();
}

void fData01RP3::DrawData()
{
    mSeenPackets = mComFast::gPacketCount;
    // The dispatch does not reach this panel: it follows its samples' source itself.
    FollowSource(mComFast::gSource);
    const bool isStroke = CheckCycle();
    lbData[0]->setText(NumText::Format(mComFast::gSampleTime, QStringLiteral("00.0")));
    if (isStroke && mPlayMode < 10) {
        // The first finish starts the count and has no rate; a drive whose
        // catch came before the panel's first samples has no time or length.
        if (mStroke.Strokes.Count > 0)
            lbData[2]->setText(NumText::Format(mStroke.Strokes.Rate, QStringLiteral("00.0")));
        lbData[3]->setText(NumText::Format(mStroke.Strokes.Count, QStringLiteral("000")));
        if (mStroke.CatchSeen) {
            lbData[4]->setText(NumText::Format(gDriveT, QStringLiteral("0.00")));
            lbData[7]->setText(NumText::Format(gStrLength, QStringLiteral("0.00")));
        }
        Picture1->Cls();
        mLiveStroke::RestartRing(mCurP, mNextP);
        for (auto& v : mViews)
            v->DrawScales();
    }
    for (auto& v : mViews)
        v->DrawData(mPrevP, mCurP, mNextP, isStroke);
    mLiveStroke::AdvanceRing(mPrevP, mCurP, mNextP);
    if (CheckCatch())
        lbData[1]->setText(NumText::Format(mCatchFactor, QStringLiteral("0")));
}

bool fData01RP3::CheckCycle() { return mStroke.CheckCycle(); }

bool fData01RP3::CheckCatch()
{
    if (!mCatch.CheckCatch())
        return false;
    mCatchFactor = mCatch.Factor;
    return true;
}

void fData01RP3::DoAction(int16_t Index)
{
    if (Index > 6 || Index == 3)
        return;
    if (Index == 6) {
        close();
        return;
    }
    mProcFuncs::SeekTimeRow(gCurTime);
    DrawData();
}

// ---------------------------------------------------------------------------
// Logs

void fData01RP3::cmdDamp_Click()
{
    if (mDampOn) {
        cmdDamp->setText(QStringLiteral("Start Damp"));
        mDamp.close();
        mDampOn = false;
        return;
    }
    // The damp log is the session's: with none open there is nowhere to put it.
    if (!mGlobData::RequireSession(QStringLiteral("No damp log was started.")))
        return;
    const QString path = gSessionFolder + gSessionName + QStringLiteral(".log");
    if (mGlobFunc::FileExists(path) &&
        Dialogs::MsgBox(QStringLiteral("Are you sure to replace file ") + path + u'?', Dialogs::Buttons::YesNo,
                        QStringLiteral("Warning!")) != Dialogs::Answer::Yes)
        return;
    mDamp.setFileName(path);
    if (!mDamp.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Dialogs::MsgBox(QStringLiteral("Can't open file: ") + path);
        return;
    }
    cmdDamp->setText(QStringLiteral("Stop Damp"));
    mDampOn = true;
}

void fData01RP3::cmdLog_Click()
{
    if (mPMI::gPMLogOn) {
        mPMI::gPMLogOn = false;
        mPMI::gPMLogNo.reset();
        cmdLog->setText(QStringLiteral("Start Log"));
        return;
    }
    mPMI::OpenPMLog();
    if (mPMI::gPMLogOn)
        cmdLog->setText(QStringLiteral("Stop Log"));
}

// ---------------------------------------------------------------------------
// Window events

void fData01RP3::setPrompt()
{
    lbLabs[5]->setText(gLogOn ? QStringLiteral("Press ESC to finish sampling")
                              : QStringLiteral("Press ENTER to start data sampling"));
}

void fData01RP3::Form_Paint()
{
    Picture1->Cls();
    if (!gBackground.isEmpty() && mGlobFunc::FileExists(gBackground)) {
        const QImage picture(gBackground);
        if (!picture.isNull())
            Picture1->PaintPicture(picture, 0, 0, Picture1->ScaleWidth(), Picture1->ScaleHeight());
    }
    for (auto& v : mViews)
        v->SetScales();
    setPrompt();
}

void fData01RP3::Form_Resize()
{
    const int w = width(), h = height();
    const int graphW = std::max(0, w - kSideWidth);
    Picture1->setGeometry(0, 0, graphW, std::max(0, h - kPromptHeight));
    KeyNote::Place(lbKeyNote, 8, 4, graphW - 16);
    if (QWidget* side = findChild<QWidget*>(QStringLiteral("side")))
        side->setGeometry(graphW, 0, w - graphW, std::max(0, h - kPromptHeight));
    lbLabs[5]->setGeometry(8, h - kPromptHeight, std::max(0, w - 16), kPromptHeight);
}

void fData01RP3::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
    Form_Paint();
}

void fData01RP3::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (mPlaced)
        return;
    mPlaced = true;
    // As large as the main window's client area.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (sub && sub->mdiArea())
        sub->setGeometry(QRect(QPoint(0, 0), sub->mdiArea()->viewport()->size()));
}

void fData01RP3::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        mBinIO::StartLog();
        Form_Paint();
        return;
    case Qt::Key_Escape:
        // Its closing lets go of the main window's port: the port closes unless another holds it.
        close();
        return;
    case Qt::Key_Space:
        // A pause needs a replay: with none open the key does nothing.
        if (mBinIO::ReplayFileOpen())
            gReplayOn = !gReplayOn;
        return;
    default: QWidget::keyPressEvent(e);
    }
}

void fData01RP3::closeEvent(QCloseEvent* e)
{
    e->accept();
    if (!StartClosing())
        return;
    Timer1->stop();
    if (MSComm1->isOpen())
        MSComm1->close();
    DataLink::OwnPortClosed(this);
    // The panel's logs close with it.
    if (mDampOn) {
        mDamp.close();
        mDampOn = false;
    }
    if (mPMI::gPMLogOn) {
        mPMI::gPMLogOn = false;
        mPMI::gPMLogNo.reset();
    }
    CloseLive(this, {.OpensView = mPlayMode < 16});
}
