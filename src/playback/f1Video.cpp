/*
 * Shows a film's frames in a child window, playing on its own timer or moved frame by frame by its
 * buttons, slider, keys and the control panel. Positions are frame numbers 0 to mFrameN: each
 * below mFrameN is the start of that frame, mFrameN the film's end, and stepAt and stepTime
 * convert between them and seconds. SetMPos publishes the window's own position (mStep, mPos) to
 * gCurTime and gStepN; GoCurTime and DoStep take it from them. Every step needs a film opened by
 * VideoFileOpen first.
 */
#include "playback/f1Video.h"

#include "core/MainFormLink.h"
#include "core/PlayClock.h"
#include "core/mGlobFunc.h"
#include "live/PanelPlace.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "playback/VideoPicture.h"
#include "playback/fVidDigit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const char* const kTransport[] = {"To Start", "Prev.", "Play", "Pause", "Next", "To End", "Close"};
const char* const kSizes[] = {"50%", "100%", "200%"};
const char* const kSizeTips[] = {"Half Speed", "Normal Speed", "Double Speed"};
// Scale i belongs to size option i and to key i + 1.
const double kScales[] = {0.5, 1, 2};
const char* const kDigIt[] = {"Dig. Angle", "Dig. Body", "Play+ Body"};

// Room between the picture and the control strip, and under the strip at the least.
constexpr int kStripGap = 4;
// The window's least height is the strip plus this much for the picture.
constexpr int kMinRoomUnderStrip = 36;

QPushButton* button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    // As narrow as the caption allows, so the transport fits one row.
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(caption) + 16);
    b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    return b;
}

int scaleIndex(double scale)
{
    for (int i = 0; i < 3; ++i)
        if (scale == kScales[i])
            return i;
    return 1;
}

} // namespace

f1Video::f1Video(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("f1Video"));
    setWindowTitle(QStringLiteral("No Video File"));
    Tag = QStringLiteral("V");

    picVideoWindow = new VideoPicture(this, false);
    picVideoWindow->setObjectName(QStringLiteral("picVideoWindow"));
    picVideoWindow->setMouseTracking(true);
    picVideoWindow->setFocusPolicy(Qt::ClickFocus);
    // Mouse presses, moves, releases and keys over the picture reach eventFilter.
    picVideoWindow->installEventFilter(this);
    picVideoWindow->overlay = [this](QPainter& p) { DrawDigitMarks(p); };

    picControl = new QWidget(this);
    picControl->setObjectName(QStringLiteral("picControl"));
    auto* rows = new QVBoxLayout(picControl);
    rows->setContentsMargins(4, 0, 4, 4);
    rows->setSpacing(3);

    Slider1 = new QSlider(Qt::Horizontal, picControl);
    Slider1->setObjectName(QStringLiteral("Slider1"));
    Slider1->setRange(0, 0);
    connect(Slider1, &QSlider::valueChanged, this, [this] {
        // Set by setSlider, so moving the slider from code does not seek again through
        // Slider1_Change.
        if (!mSettingSlider)
            Slider1_Change();
    });
    rows->addWidget(Slider1);

    auto* transport = new QHBoxLayout;
    transport->setSpacing(3);
    for (int i = 0; i < int(cmdVidContr.size()); ++i) {
        QPushButton* b = button(QString::fromLatin1(kTransport[i]), QStringLiteral("cmdVidContr_%1").arg(i), picControl);
        connect(b, &QPushButton::clicked, this, [this, i] { cmdVidContr_Click(i); });
        cmdVidContr[size_t(i)] = b;
        transport->addWidget(b);
    }
    rows->addLayout(transport);

    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(4);
    lblElapsed = new QLabel(QStringLiteral("Elapsed Time (s):"), picControl);
    lblElapsed->setObjectName(QStringLiteral("lblElapsed"));
    lblElapsed->setToolTip(QStringLiteral("Elapsed Time (Seconds)"));
    txtElapsed = new QLineEdit(picControl);
    txtElapsed->setObjectName(QStringLiteral("txtElapsed"));
    txtElapsed->setReadOnly(true);
    txtElapsed->setFixedWidth(txtElapsed->fontMetrics().horizontalAdvance(QStringLiteral("00000.000")) + 12);
    cmdChangeFile = button(QStringLiteral("File..."), QStringLiteral("cmdChangeFile"), picControl);
    connect(cmdChangeFile, &QPushButton::clicked, this, &f1Video::cmdChangeFile_Click);
    chAspect = new QCheckBox(QStringLiteral("Lock Aspect Ratio"), picControl);
    chAspect->setObjectName(QStringLiteral("chAspect"));
    chAspect->setChecked(true);
    connect(chAspect, &QCheckBox::toggled, this, [this] {
        // Toggling the lock hands the picture to fitting, so it refits to the window at once.
        mFitted = true;
        layoutChildren();
    });
    timeRow->addWidget(lblElapsed);
    timeRow->addWidget(txtElapsed);
    timeRow->addSpacing(8);
    timeRow->addWidget(cmdChangeFile);
    timeRow->addSpacing(8);
    timeRow->addWidget(chAspect);
    timeRow->addStretch(1);
    rows->addLayout(timeRow);

    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(3);
    frSize = new QGroupBox(QStringLiteral("Size"), picControl);
    frSize->setObjectName(QStringLiteral("frSize"));
    auto* options = new QHBoxLayout(frSize);
    options->setContentsMargins(6, 2, 6, 2);
    for (int i = 0; i < 3; ++i) {
        auto* o = new QRadioButton(QString::fromLatin1(kSizes[i]), frSize);
        o->setObjectName(QStringLiteral("optSize_%1").arg(i));
        o->setToolTip(QString::fromLatin1(kSizeTips[i]));
        connect(o, &QRadioButton::clicked, this, [this, i] { optSize_Click(i); });
        optSize[size_t(i)] = o;
        options->addWidget(o);
    }
    optSize[1]->setChecked(true);
    sizeRow->addWidget(frSize);
    sizeRow->addStretch(1);
    for (int i = 0; i < int(cmdDigIt.size()); ++i) {
        QPushButton* b = button(QString::fromLatin1(kDigIt[i]), QStringLiteral("cmdDigIt_%1").arg(i), picControl);
        connect(b, &QPushButton::clicked, this, [this, i] { cmdDigIt_Click(i); });
        cmdDigIt[size_t(i)] = b;
        sizeRow->addWidget(b, 0, Qt::AlignBottom);
    }
    rows->addLayout(sizeRow);

    mPlayTimer = new QTimer(this);
    mPlayTimer->setObjectName(QStringLiteral("PlayTimer"));
    connect(mPlayTimer, &QTimer::timeout, this, &f1Video::playTick);

    setMinimumSize(minInnerWidth(), stripHeight() + kMinRoomUnderStrip);
    // A window without a film: a picture of nothing over the controls.
    mSetInner = QSize(minInnerWidth(), 240 + kStripGap + stripHeight());
    resize(mSetInner);
}

f1Video::~f1Video() = default;

// ---------------------------------------------------------------- opening

bool f1Video::VideoFileOpen(const QString& FN)
{
    // A file that does not open leaves the one shown (VideoFile keeps it).
    if (!mFile.Open(FN)) {
        Dialogs::MsgBox(QStringLiteral("Can't open file: ") + FN);
        return false;
    }
    stopPlaying();
    mFileName = FN;
    setWindowTitle(FN);
    mVidWidth = mFile.Width();
    mVidHeight = mFile.Height();
    // Aspect is height over width, used when fitting the picture with the lock on.
    mAspect = mGlobFunc::SafeDiv(mVidHeight, mVidWidth);
    // The scale carries over from the previous film; its option is marked to match.
    optSize[size_t(scaleIndex(mScale))]->setChecked(true);
    SetWinSize();

    // Duration is rounded to hundredths of a second: 12.3456 s becomes 12.35.
    mDuration = NumText::RoundHalfEven(mFile.Duration() * 100) / 100;
    // The shared step the control panel adds to gCurTime on each tick becomes this film's frame
    // time.
    gTimeStep = mFile.FrameTime();
    // The frames the film holds, whatever their timing; a still has its one
    // frame at the end as well as at the start.
    mFrameN = mFile.IsStill() ? 0 : NumText::ToInt32(double(mFile.FrameCount()));
    // Reset through the guard before the range changes, so no seek runs on the old range.
    setSlider(0);
    Slider1->setMaximum(mFrameN);
    Slider1->setToolTip(NumText::Format(mDuration, QStringLiteral("0.00")));
    mStartPos = 0;
    mShortFN = mGlobFunc::GetFileName(FN);
    DoAction(kToStart);
    return true;
}

void f1Video::JPGOpen(const QString& FN)
{
    if (!VideoFileOpen(FN))
        return;
    // Digitising is entered only when the file opened; a failure leaves the mode as it was.
    IsInDigit = true;
}

// ---------------------------------------------------------------- size

int f1Video::stripHeight() const { return picControl->sizeHint().height(); }

// Converts the least width from twips at 1440 to the inch: 4800 twips at 96 dpi would be 320
// pixels. The control strip's own least width wins when larger.
int f1Video::minInnerWidth() const
{
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    const int twipsWidth = int(std::ceil(VideoLayout::kMinWidthTwips * dpi / 1440.0));
    return std::max(twipsWidth, picControl->minimumSizeHint().width());
}

void f1Video::optSize_Click(int Index)
{
    if (Index < 0 || Index > 2)
        return;
    mScale = kScales[Index];
    SetWinSize();
}

void f1Video::SetWinSize()
{
    // A maximised or minimised child is restored first, so the size set below applies to a normal
    // window.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && (sub->isMaximized() || sub->isMinimized()))
        sub->showNormal();
    const QSize picture(int(std::lround(mVidWidth * mScale)), int(std::lround(mVidHeight * mScale)));
    // For a 640×480 film at 50% the picture is 320×240 and the inner size is the larger of the
    // least width and 320, by 240 + 4 + the strip's height.
    mSetInner = QSize(std::max(minInnerWidth(), picture.width()), picture.height() + kStripGap + stripHeight());
    // Cleared before resizing: resizeEvent finds the size equal to mSetInner and keeps the film at
    // its scale; if keepInRoom shrinks it afterwards, fitting turns on.
    mFitted = false;
    fitFrameToPicture();
    keepInRoom();
    layoutChildren();
    // The digitising data window beside the film stays in sight.
    if (auto* w = qobject_cast<fVidDigit*>(mVidDigit.data()))
        w->GiveWayToVideo();
}

void f1Video::keepInRoom()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    // Only for a child in an MDI area, and only after the first show has placed it.
    if (!area || !mPlaced)
        return;
    QRect room = area->viewport()->rect();
    const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
    // The control panel stands in front: the window keeps above it, where it fits there.
    if (auto* panel = qobject_cast<QWidget*>(gPlayControl.data())) {
        const QWidget* frame = panel->parentWidget();
        // The panel's frame limits the room only when it is a sibling, shown, and leaves at least
        // the window's least height above it.
        if (frame && frame->parentWidget() == sub->parentWidget() && frame->isVisible()
            && frame->y() - room.top() >= least.height())
            room.setBottom(frame->y() - 1);
    }
    const QRect kept = VideoLayout::KeepInRoom(sub->geometry(), room, least);
    if (kept != sub->geometry())
        sub->setGeometry(kept);
}

void f1Video::fitFrameToPicture()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->resize(mSetInner + (sub->size() - size()));
    else
        resize(mSetInner);
}

void f1Video::layoutChildren()
{
    const int strip = stripHeight();
    QSize picture;
    // Fitted: the picture takes what FitPicture allows in the room above the strip, keeping the
    // aspect when locked.
    if (mFitted) {
        const QSize room(width(), std::max(0, height() - strip - kStripGap));
        picture = VideoLayout::FitPicture(room, mAspect, chAspect->isChecked());
    } else {
        picture = QSize(int(std::lround(mVidWidth * mScale)), int(std::lround(mVidHeight * mScale)));
        if (picture.isEmpty())
            picture = QSize(width(), std::max(0, height() - strip - kStripGap));
    }
    // The picture is centred across the width; the strip spans the full width below it and the
    // gap.
    picVideoWindow->setGeometry((width() - picture.width()) / 2, 0, picture.width(), picture.height());
    picControl->setGeometry(0, picture.height() + kStripGap, width(), strip);
}

void f1Video::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The size SetWinSize made keeps the film at its scale; any other is the user's.
    if (size() != mSetInner)
        mFitted = true;
    layoutChildren();
}

void f1Video::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (mPlaced)
        return;
    mPlaced = true;
    // The place is the one kept; the size is the picture's.
    PanelPlace::RestoreOwnSize(this, QString::fromLatin1(kSection));
    fitFrameToPicture();
    // A film larger than the client area opens fitted into it.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (QMdiArea* area = sub ? sub->mdiArea() : nullptr) {
        const QSize room = area->viewport()->size();
        if (sub->width() > room.width() || sub->height() > room.height()) {
            sub->resize(sub->size().boundedTo(room));
            // After the shrink the child is no larger than the room, so both clamp ranges are
            // valid; it is pulled inside the viewport.
            sub->move(std::clamp(sub->x(), 0, room.width() - sub->width()),
                      std::clamp(sub->y(), 0, room.height() - sub->height()));
        }
    }
    layoutChildren();
}

// ---------------------------------------------------------------- clock

double f1Video::frameTolerance() const { return mFile.FrameTime() / 1000; }

void f1Video::CheckEnd(double& LPos)
{
    // A time before the start wraps to the end and step mFrameN; one past the end wraps to the
    // start and step 0.
    if (LPos < mStartPos - frameTolerance()) {
        LPos = mDuration;
        gStepN = mFrameN;
    } else if (LPos > mDuration + frameTolerance()) {
        LPos = mStartPos;
        gStepN = 0;
    }
}

// Returns -1 before the start and mFrameN + 1 past the end so callers can wrap, mFrameN once t
// reaches the end past the last frame's start, else the frame holding t. The added tolerance makes
// a time a hair short of a frame start count as that frame: with regular 25 fps frames, 0.07999 s
// gives frame 2.
int32_t f1Video::stepAt(double t) const
{
    const double tolerance = frameTolerance();
    if (!(t >= mStartPos - tolerance))
        return -1;
    const double end = filmEnd();
    if (t > end + tolerance)
        return mFrameN + 1;
    const int64_t last = std::max<int64_t>(0, mFile.FrameCount() - 1);
    if (t >= end - tolerance && t > mFile.FrameStart(last) + tolerance)
        return mFrameN;
    return NumText::ToInt32(double(std::min<int64_t>(mFile.FrameIndexAt(t + tolerance), mFrameN)));
}

double f1Video::stepTime(int32_t n) const { return n >= mFrameN ? filmEnd() : mFile.FrameStart(std::max(n, 0)); }

// The larger of the rounded and the file's duration, so rounding down never cuts the last moment
// off.
double f1Video::filmEnd() const { return std::max(mDuration, mFile.Duration()); }

void f1Video::goToStep(int32_t n, double seconds)
{
    stopPlaying();
    mStep = n;
    mPos = seconds;
    // The end shows the last frame.
    picVideoWindow->SetPicture(mFile.FrameAtIndex(n));
}

void f1Video::showVideo()
{
    // The pointer is hidden over a film that shows; digitising sets its own.
    picVideoWindow->setCursor(Qt::BlankCursor);
    mRunning = true;
}

void f1Video::DoStep(int Step)
{
    if (!mFile.IsOpen())
        return;
    // Digitising, the points of the frame being left are saved before the move.
    if (IsInDigit)
        SaveFrame();
    // Steps go from frame to frame of the film, whatever its timing, from the
    // frame the clock shows in it.
    int32_t n = 0;
    // Step 1 and -1 move from the frame the clock shows, 0 goes to the start, 2 to the end; other
    // values do nothing.
    switch (Step) {
    case 1:
    case -1:
        n = stepAt(gCurTime) + Step;
        break;
    case 0:
        n = 0;
        break;
    case 2:
        n = mFrameN;
        break;
    default:
        return;
    }
    // A step before the start shows the end, one past the end the start.
    if (n < 0)
        n = mFrameN;
    else if (n > mFrameN)
        n = 0;
    // With mFrameN 250, Next at step 250 gives 251, stored as 0; Prev at 0 gives -1, stored as
    // 250.
    gStepN = n;
    gCurTime = stepTime(n);
    goToStep(n, gCurTime);
    if (IsInDigit)
        ShowDigitFrame();
    else
        showVideo();
}

void f1Video::GoCurTime()
{
    if (!mFile.IsOpen())
        return;
    // The counter is the film's frame number; before its first frame it shows
    // the end, past its last the start.
    if (gStepN < 0) {
        gStepN = mFrameN;
        gCurTime = filmEnd();
    } else if (gStepN >= mFrameN) {
        gStepN = 0;
        gCurTime = mStartPos;
    } else {
        // One millisecond past the frame start keeps the time inside the frame when compared
        // later.
        gCurTime = mFile.FrameStart(gStepN) + 0.001;
    }
    goToStep(gStepN, gCurTime);
    if (IsInDigit)
        ShowDigitFrame();
    else
        showVideo();
    showElapsed(NumText::Format(gCurTime, QStringLiteral("0.000")), gStepN);
}

// Publishes this window's own position to the shared clock and brings the picture above its
// siblings.
void f1Video::SetMPos()
{
    gCurTime = mPos;
    gStepN = mStep;
    showElapsed(NumText::Format(gCurTime, QStringLiteral("0.00")), gStepN);
    picVideoWindow->raise();
}

void f1Video::showElapsed(const QString& text, int32_t frame)
{
    txtElapsed->setText(text);
    txtElapsed->setCursorPosition(0);
    Slider1->setToolTip(text);
    setSlider(frame);
}

void f1Video::setSlider(int32_t value)
{
    mSettingSlider = true;
    Slider1->setValue(value);
    mSettingSlider = false;
}

void f1Video::Slider1_Change()
{
    if (!mFile.IsOpen())
        return;
    // The slider's value is a frame number. Digitising, it picks the frame
    // whose points are shown and stored.
    const int32_t n = std::clamp(Slider1->value(), 0, mFrameN);
    // Only while digitising does the slider move the shared frame counter; the time always follows
    // it.
    if (IsInDigit)
        gStepN = n;
    gCurTime = stepTime(n);
    const QString text = NumText::Format(gCurTime, QStringLiteral("0.00"));
    txtElapsed->setText(text);
    txtElapsed->setCursorPosition(0);
    Slider1->setToolTip(text);
    goToStep(n, gCurTime);
    if (IsInDigit)
        ShowDigitFrame();
    else
        showVideo();
    mRunning = true;
}

// ---------------------------------------------------------------- buttons

void f1Video::cmdVidContr_Click(int Index) { DoAction(Index); }

void f1Video::DoAction(int Index)
{
    // Every action needs an open film; each except Close ends by publishing the position through
    // SetMPos.
    if (!mFile.IsOpen())
        return;
    switch (Index) {
    case kToStart:
        DoStep(0);
        break;
    case kPrev:
        DoStep(-1);
        break;
    case kNext:
        DoStep(1);
        break;
    case kToEnd:
        DoStep(2);
        break;
    case kPlay: {
        IsInDigit = false;
        // From the start when the picture stands before it or at the end.
        const double at = NumText::RoundHalfEven(mPos);
        if (at < NumText::RoundHalfEven(mStartPos) || at == NumText::RoundHalfEven(mDuration))
            goToStep(0, mStartPos);
        // Playback measures real time from here; mPlayFrom is where it starts, possibly just reset
        // to the start.
        mPlayFrom = mPos;
        mPlayClock.start();
        const double frameMs = mFile.FrameTime() * 1000 / (mRate > 0 ? mRate : 1);
        // Ticks twice per frame at the current rate, at least every 5 ms: 40 ms frames at rate 1
        // tick every 20 ms, at rate 2 every 10 ms.
        mPlayTimer->start(std::max(5, int(std::lround(frameMs / 2))));
        showVideo();
        break;
    }
    case kPause:
        // A final tick brings the shown frame up to the moment of pausing before the timer stops.
        if (mPlayTimer->isActive())
            playTick();
        stopPlaying();
        // The clock takes the frame shown, from its start.
        mPos = stepTime(mStep);
        mRunning = false;
        break;
    case kClose:
        stopPlaying();
        mRunning = false;
        close();
        return;
    default:
        return;
    }
    SetMPos();
}

bool f1Video::IsPlaying() const { return mPlayTimer->isActive(); }

void f1Video::stopPlaying() { mPlayTimer->stop(); }

void f1Video::playTick()
{
    // Position is where play began plus real seconds elapsed times the rate: from 2.0 s after 1500
    // ms at rate 2, 5.0 s.
    double at = mPlayFrom + mPlayClock.elapsed() / 1000.0 * mRate;
    // Reaching the duration holds the position there and stops after showing it.
    const bool end = at >= mDuration;
    if (end)
        at = mDuration;
    mPos = at;
    // The step is clamped so a time past the end still shows a frame.
    mStep = std::clamp(stepAt(at), 0, mFrameN);
    picVideoWindow->SetPicture(mFile.FrameAtIndex(mStep));
    showElapsed(NumText::Format(at, QStringLiteral("0.00")), mStep);
    if (end)
        stopPlaying();
}

void f1Video::SetPlaybackRate(double Rate)
{
    // A rate that is zero, negative, NaN or infinite is ignored.
    if (!mFile.IsOpen() || !(Rate > 0) || !std::isfinite(Rate))
        return;
    // While playing, the time already played is settled at the old rate and the clock restarts
    // from it, so the new rate applies only from now.
    if (IsPlaying()) {
        playTick();
        mPlayFrom = mPos;
        mPlayClock.start();
    }
    mRate = Rate;
}

void f1Video::DrawData()
{
    // Acts only once a film was shown or the slider moved, and not after Pause or Close.
    if (!mRunning || !mFile.IsOpen())
        return;
    if (mPos >= mDuration)
        goToStep(0, mStartPos);
    SetMPos();
}

void f1Video::cmdChangeFile_Click()
{
    // The new film opens where the old one stood; a cancelled choice or a file
    // that does not open leaves the clock alone.
    const double at = mPos;
    const QString path = gMainForm ? gMainForm->ExecVideoDlg(QStringLiteral("Video Files"), QString()) : QString();
    if (path.isEmpty() || !VideoFileOpen(path))
        return;
    gCurTime = at;
    // A time outside the new film wraps to its end or start before a frame is picked.
    CheckEnd(gCurTime);
    // From the start of the frame the time falls in.
    const int32_t n = std::clamp(stepAt(gCurTime), 0, mFrameN);
    goToStep(n, stepTime(n));
    showVideo();
    SetMPos();
}

// ---------------------------------------------------------------- keys and mouse

void f1Video::keyPressEvent(QKeyEvent* e)
{
    // The scale keys set the scale without marking the option.
    const int k = e->key() - Qt::Key_1;
    // Keys 1, 2 and 3, from the main row or the keypad with no other modifier, pick 50%, 100% and
    // 200%; any other key goes on to QWidget.
    if (k >= 0 && k <= 2 && !(e->modifiers() & ~Qt::KeypadModifier)) {
        optSize_Click(k);
        return;
    }
    QWidget::keyPressEvent(e);
}

bool f1Video::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != picVideoWindow)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    // Mouse events over the picture are consumed here and passed on with their position as float.
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        picVideoWindow_MouseDown(m->button(), m->modifiers(), float(m->position().x()), float(m->position().y()));
        return true;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        picVideoWindow_MouseMove(m->buttons(), m->modifiers(), float(m->position().x()), float(m->position().y()));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(event);
        picVideoWindow_MouseUp(m->button(), m->modifiers(), float(m->position().x()), float(m->position().y()));
        return true;
    }
    case QEvent::KeyPress: {
        // Space and Backspace step a frame, digitising or not.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Backspace) {
            DoAction(key == Qt::Key_Space ? kNext : kPrev);
            return true;
        }
        return false;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// ---------------------------------------------------------------- closing

void f1Video::closeEvent(QCloseEvent* e)
{
    // The place is saved only if the window was ever shown and placed.
    if (mPlaced)
        PanelPlace::Save(this, QString::fromLatin1(kSection));
    mRunning = false;
    stopPlaying();
    // Points placed since digitising ended are asked about too.
    if (DigitDataChanged()
        && Dialogs::MsgBox(QStringLiteral("Save data?"), Dialogs::Buttons::YesNo, QStringLiteral("Warning"))
               == Dialogs::Answer::Yes)
        SaveRower();
    e->accept();
}
