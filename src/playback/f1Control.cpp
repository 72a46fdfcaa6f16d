/*
 * Runs the shared play clock and passes each move of it to the registered windows. The timer and
 * the step buttons change gCurTime and gStepN, then synchronise calls every open video window and
 * then the data player, each through a guarded View that yields null once its window is gone or
 * hidden. Play and Pause also reach the device named "movie" when one is open. The speed box and
 * table set only the timer's interval; each tick still adds gTimeStep.
 */
#include "playback/f1Control.h"

#include "core/PlayClock.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mTextIO.h"
#include "live/PanelPlace.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <exception>
#include <limits>

namespace {

const QString kSection = QStringLiteral("f1Control");

// Captions in button order: entry i belongs to the button whose click passes index i, matching
// kToStart to kBoundSave.
const char* const kCaptions[] = {"To Start", "Prev.", "Play", "Pause", "Next", "To End", "Close All",
                                 "&Bound and Save"};

// A failing window is passed over; the others are still stepped.
void showTime(cPlayView* view)
{
    try {
        view->GoCurTime();
    } catch (const std::exception&) {
    }
}

} // namespace

f1Control::f1Control(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("f1Control"));
    setWindowTitle(QStringLiteral("Animation Control"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 6);
    row->setSpacing(4);
    for (int i = 0; i < int(cmdVidContr.size()); ++i) {
        auto* b = new QPushButton(QString::fromLatin1(kCaptions[i]), this);
        b->setObjectName(QStringLiteral("cmdVidContr_%1").arg(i));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { cmdVidContr_Click(i); });
        cmdVidContr[size_t(i)] = b;
        row->addWidget(b, 0, Qt::AlignBottom);
    }

    frSpeed = new QGroupBox(QStringLiteral("Speed (fps)"), this);
    frSpeed->setObjectName(QStringLiteral("frSpeed"));
    auto* speedRow = new QHBoxLayout(frSpeed);
    speedRow->setContentsMargins(6, 2, 6, 4);
    txtSpeed = new QLineEdit(QStringLiteral("25"), frSpeed);
    txtSpeed->setObjectName(QStringLiteral("txtSpeed"));
    txtSpeed->setFixedWidth(txtSpeed->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    speedRow->addWidget(txtSpeed);
    row->addWidget(frSpeed);

    chSync = new QCheckBox(QStringLiteral("Sync Mode"), this);
    chSync->setObjectName(QStringLiteral("chSync"));
    row->addWidget(chSync, 0, Qt::AlignBottom);
    row->addStretch(1);

    // Entry i is i frame times, so the table runs from 0 to 10 × gTimeStep as gTimeStep stood when
    // the panel was made; SpeedDown and SpeedUp pick from it.
    for (size_t i = 0; i < mSpeedTab.size(); ++i)
        mSpeedTab[i] = double(i) * gTimeStep;
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Before any frame step is known the timer keeps a real-time frame of 40 ms.
    Timer1->setInterval(TimerInterval(gFrameStepMs, 1, 40));
    connect(Timer1, &QTimer::timeout, this, &f1Control::Timer1_Timer);
    connect(txtSpeed, &QLineEdit::textChanged, this, &f1Control::txtSpeed_Change);

    resize(sizeHint());
}

// ---------------------------------------------------------------- registration

f1Control::View f1Control::viewOf(cPlayView* v)
{
    View r;
    r.window = mPlayViews::WidgetOf(v);
    // A view with no widget side is stored as null, so Open() never returns a view whose closing
    // cannot be checked.
    r.view = r.window ? v : nullptr;
    return r;
}

void f1Control::SetDatForm(cPlayView* player)
{
    mDatForm = viewOf(player);
    // Descriptor rows count from 1; an index outside them leaves the sample ID empty, which makes
    // BaundAndSave do nothing.
    const bool listed = gSelSample >= 1 && gSelSample < int(gSess.Desc.size());
    mPlayed = {gSelSample, listed ? gSess.Desc[size_t(gSelSample)].SampleID : QString(), gVideoFN, gVideoStrN};
}

cPlayView* f1Control::DatForm() const { return mDatForm.Open(); }

void f1Control::AddVideo(cPlayView* video)
{
    View v = viewOf(video);
    if (v.view)
        mVideos.push_back(v);
}

void f1Control::synchronise()
{
    // By index: a window may register another while it is called.
    for (size_t i = 0; i < mVideos.size(); ++i)
        if (cPlayView* v = mVideos[i].Open())
            showTime(v);
    if (cPlayView* p = mDatForm.Open())
        showTime(p);
}

// ---------------------------------------------------------------- clock and buttons

int32_t f1Control::StepFrames(int32_t n, int32_t d)
{
    // Adding as unsigned and casting back wraps without signed overflow: INT32_MAX plus 1 gives
    // INT32_MIN, 0 minus 1 gives -1.
    return int32_t(uint32_t(n) + uint32_t(d));
}

int f1Control::TimerInterval(int32_t frameStepMs, double speed, int current)
{
    if (frameStepMs <= 0 || !(speed > 0))
        return current;
    // A 40 ms step at speed 2 gives 20 ms, at speed 0.5 gives 80 ms; speed 100000 gives 0.0004,
    // rounded to 0 and raised to 1. A non-positive step or a zero, negative or NaN speed returned
    // `current` above.
    const double ms = NumText::RoundHalfEven(double(frameStepMs) / speed);
    if (!std::isfinite(ms) || ms > std::numeric_limits<int>::max())
        return current;
    // A speed too high for the timer plays as fast as it can tick.
    return ms < 1 ? 1 : int(ms);
}

void f1Control::Timer1_Timer()
{
    // Both halves of the clock move one frame; the video windows then reset gCurTime from gStepN,
    // so the player shows their time.
    gCurTime += gTimeStep;
    gStepN = StepFrames(gStepN, 1);
    synchronise();
}

void f1Control::cmdVidContr_Click(int Index)
{
    switch (Index) {
    case kToStart:
        gCurTime = 0;
        gStepN = 0;
        break;
    case kPrev:
        // Prev and Next move only the frame counter; the views derive the time from it in
        // synchronise.
        gStepN = StepFrames(gStepN, -1);
        break;
    case kPlay:
        if (cMovieDevice* movie = mPlayViews::MovieDevice())
            movie->PlayMovie();
        Timer1->start();
        break;
    case kPause:
        if (cMovieDevice* movie = mPlayViews::MovieDevice())
            movie->PauseMovie();
        Timer1->stop();
        break;
    case kNext:
        gStepN = StepFrames(gStepN, 1);
        break;
    // To End changes no clock value; it only has the views show the current time again.
    case kToEnd:
        break;
    case kCloseAll: {
        // Closing the other windows may delete this panel; the guarded pointer tells whether
        // close() may still be called on it.
        const QPointer<f1Control> self(this);
        for (size_t i = 0; i < mVideos.size(); ++i)
            if (mVideos[i].Open())
                mVideos[i].window->close();
        if (mDatForm.Open())
            mDatForm.window->close();
        if (self)
            close();
        // Returns before synchronise so no window that was just closed is called.
        return;
    }
    case kBoundSave:
        BaundAndSave();
        break;
    default:
        return;
    }
    synchronise();
}

// ---------------------------------------------------------------- speed

void f1Control::txtSpeed_Change()
{
    // The box over 25: 50 gives speed 2, halving the interval; 0 gives a speed TimerInterval
    // refuses, so the interval stays.
    mSpeed = NumText::Val(txtSpeed->text()) / 25;
    SetFormsSpeed();
}

void f1Control::SetFormsSpeed() { Timer1->setInterval(TimerInterval(gFrameStepMs, mSpeed, Timer1->interval())); }

void f1Control::SpeedDown()
{
    // The index is clamped to the table's 11 entries; at index 0 the speed is 0, which
    // TimerInterval refuses, so the interval stays.
    --mSpeedN;
    mGlobFunc::LimitValue(mSpeedN, 0, 10);
    mSpeed = mSpeedTab[size_t(mSpeedN)];
    SetFormsSpeed();
}

void f1Control::SpeedUp()
{
    ++mSpeedN;
    mGlobFunc::LimitValue(mSpeedN, 0, 10);
    mSpeed = mSpeedTab[size_t(mSpeedN)];
    SetFormsSpeed();
}

// ---------------------------------------------------------------- binding the video

void f1Control::BaundAndSave()
{
    if (!mGlobData::RequireSession(QStringLiteral("The video was not bound to the sample.")))
        return;
    // No film played with a sample here: there is nothing to bind, and a binding
    // stored before stays. The film last played elsewhere (still in gVideoFN)
    // belongs to its own sample, not to this panel's.
    if (!mDatForm.view || mVideos.empty() || mPlayed.VideoFN.isEmpty())
        return;
    // A film played without a listed sample has no row to bind to.
    if (mPlayed.SampleID.isEmpty())
        return;
    // The row it was played from while that row still holds it, else wherever the editor left it.
    int32_t n = mPlayed.Sample;
    if (n < 1 || n >= int(gSess.Desc.size()) || gSess.Desc[size_t(n)].SampleID != mPlayed.SampleID)
        n = mGlobData::FindSample(gSess, mPlayed.SampleID, QStringLiteral("TestID"));
    if (n < 1) {
        Dialogs::MsgBox(QStringLiteral("The video was not bound to the sample: ") + mPlayed.SampleID +
                        QStringLiteral(" is no longer in the session."));
        return;
    }
    SampleRec& row = gSess.Desc[size_t(n)];
    row.VideoFN = mPlayed.VideoFN;
    row.VideoStrN = NumText::ToInt16(mPlayed.VideoStrN);
    mTextIO::WriteSessionFile(gCurrentFile, gSess, QStringLiteral("Any"));
}

// ---------------------------------------------------------------- place

void f1Control::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (mPlaced)
        return;
    mPlaced = true;
    PanelPlace::RestoreOwnSize(this, kSection);
}

void f1Control::closeEvent(QCloseEvent* e)
{
    // The timer stops so no tick steps the views after the panel closes; the place is saved only
    // if the panel was ever shown.
    Timer1->stop();
    if (mPlaced)
        PanelPlace::Save(this, kSection);
    e->accept();
}
