/*
 * Shows one film in a window and drives it through a small command set that answers with result
 * codes, as a media device does. The window in gMovie holds the device: each command, whichever
 * window sends it, finds the holder through Movie(), acts on its film and keeps the result in the
 * sender's mMciRet. Playing runs on a timer that reads an elapsed clock. Stepping, from the
 * buttons or from the play clock's gStepN, seeks a frame back, plays to the target and writes the
 * reply into the labels.
 */
#include "playback/f2Video.h"

#include "core/PlayClock.h"
#include "live/PanelPlace.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "playback/VideoPicture.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// One frame in two units: 0.04 s for the play clock's gTimeStep and 40 ms for device positions.
// Opening a film writes both into the globals, so a clock set for another rate is reset to this
// one.
constexpr double kFrameTime = 0.04;
constexpr int32_t kFrameStepMs = 40;

QPushButton* button(const char* caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QLabel* label(const char* name, QWidget* parent)
{
    auto* l = new QLabel(QStringLiteral("Label1"), parent);
    l->setObjectName(QString::fromLatin1(name));
    // Room for a position of a long film, so the row does not jump as it steps.
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("RetPos=0000000")));
    return l;
}

QString number(int32_t v) { return NumText::Format(v, QStringLiteral("0")); }

} // namespace

f2Video::f2Video(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("f2Video"));
    setWindowTitle(QStringLiteral("Video Window"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 4);
    column->setSpacing(4);
    VideoBox = new VideoPicture(this, true);
    VideoBox->setObjectName(QStringLiteral("VideoBox"));
    column->addWidget(VideoBox, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    cmdPrev = button("Prev", "cmdPrev", this);
    cmdNext = button("Next", "cmdNext", this);
    cmdPlay = button("Play", "cmdPlay", this);
    cmdPause = button("Pause", "cmdPause", this);
    for (QPushButton* b : {cmdPrev, cmdNext, cmdPlay, cmdPause})
        buttons->addWidget(b);
    buttons->addStretch(1);
    column->addLayout(buttons);

    auto* labels = new QHBoxLayout;
    labels->setSpacing(12);
    lbSetPos = label("lbSetPos", this);
    lbRetPos = label("lbRetPos", this);
    lbRetVal = label("lbRetVal", this);
    for (QLabel* l : {lbSetPos, lbRetPos, lbRetVal})
        labels->addWidget(l);
    labels->addStretch(1);
    column->addLayout(labels);

    connect(cmdPrev, &QPushButton::clicked, this, &f2Video::cmdPrev_Click);
    connect(cmdNext, &QPushButton::clicked, this, &f2Video::cmdNext_Click);
    connect(cmdPlay, &QPushButton::clicked, this, &f2Video::cmdPlay_Click);
    connect(cmdPause, &QPushButton::clicked, this, &f2Video::cmdPause_Click);

    mPlayTimer = new QTimer(this);
    mPlayTimer->setObjectName(QStringLiteral("PlayTimer"));
    // A tick only redraws. The position comes from mPlayClock each time, so ticks that come late
    // lose no time.
    mPlayTimer->setInterval(20);
    connect(mPlayTimer, &QTimer::timeout, this, &f2Video::playTick);

    VideoBox->setMinimumSize(160, 120);
    resize(sizeHint());
}

QSize f2Video::sizeHint() const { return {480, 420}; }

f2Video::~f2Video() = default;

// ---------------------------------------------------------------- the device

namespace {

// The window holding the device. It holds it from the opening, before it is
// shown, until it is closed.
QPointer<f2Video> gMovie;

} // namespace

// A closed window stays in gMovie until it is destroyed, so mClosed is checked as well; a
// destroyed window clears the QPointer itself. Either way the caller gets null and its command
// answers kNoMovie.
f2Video* f2Video::Movie() { return gMovie && !gMovie->mClosed ? gMovie.data() : nullptr; }

// VideoFile gives seconds, rounded here to whole milliseconds: a 10.0004 s film is 10000 ms. It is
// the upper bound movieSeek accepts and where playing stops.
int32_t f2Video::filmLength() const { return int32_t(std::lround(mFilm->Duration() * 1000)); }

// Paused, the position is the last frame shown. Playing, it is the start position plus the time
// since play began, capped at the end: started at 1000 ms, it is 1350 ms after 350 ms.
int32_t f2Video::MoviePosition() const
{
    if (!mPlayTimer->isActive())
        return mFilmPos;
    return std::min(filmLength(), mPlayFrom + int32_t(mPlayClock.elapsed()));
}

bool f2Video::MoviePlaying() const { return mPlayTimer->isActive(); }

void f2Video::showFilmAt(int32_t ms)
{
    mFilmPos = ms;
    VideoBox->SetPicture(mFilm->FrameAt(ms / 1000.0));
}

void f2Video::closeFilm()
{
    mPlayTimer->stop();
    mFilm->Close();
    mFilmPos = 0;
    VideoBox->SetPicture(QImage());
}

void f2Video::playTick()
{
    const int32_t at = MoviePosition();
    showFilmAt(at);
    // The device stops at the film's end.
    if (at >= filmLength())
        mPlayTimer->stop();
}

// Acts on the holder, while the result lands in this window's mMciRet. Both ends are accepted: 0
// and the film's length seek, while -1 or length + 1 leave the film as it was with kOutOfRange.
void f2Video::movieSeek(int32_t ms)
{
    f2Video* m = Movie();
    if (!m) {
        mMciRet = kNoMovie;
        return;
    }
    if (ms < 0 || ms > m->filmLength()) {
        mMciRet = kOutOfRange;
        return;
    }
    m->mPlayTimer->stop();
    m->showFilmAt(ms);
    mMciRet = kDone;
}

void f2Video::moviePlayTo(int32_t ms)
{
    // A step of one frame ends where it was asked to, shown and stopped.
    movieSeek(ms);
}

void f2Video::moviePlay()
{
    f2Video* m = Movie();
    if (!m) {
        mMciRet = kNoMovie;
        return;
    }
    if (!m->mPlayTimer->isActive()) {
        m->mPlayFrom = m->mFilmPos;
        m->mPlayClock.start();
        m->mPlayTimer->start();
    }
    mMciRet = kDone;
}

void f2Video::moviePause()
{
    f2Video* m = Movie();
    if (!m) {
        mMciRet = kNoMovie;
        return;
    }
    if (m->mPlayTimer->isActive()) {
        // The frame is shown before the timer stops, because a stopped MoviePosition reads
        // mFilmPos instead of the clock.
        m->showFilmAt(m->MoviePosition());
        m->mPlayTimer->stop();
    }
    mMciRet = kDone;
}

QString f2Video::movieStatusPosition()
{
    f2Video* m = Movie();
    mMciRet = m ? kDone : kNoMovie;
    return m ? number(m->MoviePosition()) : QString();
}

void f2Video::PlayMovie() { moviePlay(); }

void f2Video::PauseMovie() { moviePause(); }

// ---------------------------------------------------------------- opening

bool f2Video::VideoFileOpen(const QString& FN)
{
    auto film = std::make_unique<VideoFile>();
    if (!film->Open(FN) || film->IsStill()) {
        Dialogs::MsgBox(QStringLiteral("Can't open file: ") + FN);
        return false;
    }
    // The device is closed wherever it was open, then opened here.
    if (f2Video* m = Movie())
        m->closeFilm();
    mFilm = std::move(film);
    mMovieFN = u'"' + FN + u'"';
    gMovie = this;
    mPlayViews::SetMovieDevice(this);
    // Opened paused at its start.
    moviePlay();
    moviePause();
    showFilmAt(0);
    // Both come from the rounded length: a 10030 ms film gives mDuration 10030 and mFrameN 10030 /
    // 40 = 250, the integer division dropping the last 30 ms.
    mDuration = NumText::Val(number(filmLength()));
    gTimeStep = kFrameTime;
    gFrameStepMs = kFrameStepMs;
    mFrameN = NumText::ToInt32(NumText::RoundHalfEven(mDuration)) / gFrameStepMs;
    lbRetVal->setText(QStringLiteral("RetVal=") + number(mMciRet));
    return true;
}

// ---------------------------------------------------------------- stepping

void f2Video::CheckEnd(int32_t& LPos)
{
    // With a 10000 ms film and mFrameN 250, 10000 or 10040 wraps to 0 at step 1, and 0 or -40
    // wraps to 10000 at step 250. Setting gStepN lets the play clock carry on from the wrapped
    // place.
    if (LPos > 0 && LPos >= mDuration) {
        LPos = 0;
        gStepN = 1;
    } else if (LPos <= 0) {
        LPos = NumText::ToInt32(NumText::RoundHalfEven(mDuration));
        gStepN = mFrameN;
    }
}

void f2Video::showReply()
{
    lbRetPos->setText(QStringLiteral("RetPos=") + movieStatusPosition());
    lbRetVal->setText(QStringLiteral("RetVal=") + number(mMciRet));
}

void f2Video::GoCurTime()
{
    // gStepN 3 gives 0.121 s and mSetPos 121, one millisecond past the frame's start. The device
    // then seeks to 81 and plays to 121.
    gCurTime = gStepN * gTimeStep + 0.001;
    mSetPos = NumText::ToInt32(NumText::RoundHalfEven(gCurTime * 1000));
    CheckEnd(mSetPos);
    lbSetPos->setText(QStringLiteral("SetPos=") + number(mSetPos));
    // Below 40 ms, as at 0 after a wrap, this seek is out of range. moviePlayTo still shows the
    // target, and its kDone replaces the seek's result.
    movieSeek(mSetPos - gFrameStepMs);
    moviePlayTo(mSetPos);
    showReply();
}

void f2Video::cmdNext_Click()
{
    const double p = NumText::Val(movieStatusPosition());
    // One frame on from the device's own position, not from mSetPos: at 9980 ms of a 10000 ms film
    // it asks for 10020 and wraps to 0.
    mSetPos = NumText::ToInt32(NumText::RoundHalfEven(p + gFrameStepMs));
    if (mSetPos >= mDuration)
        mSetPos = 0;
    lbSetPos->setText(QStringLiteral("SetPos=") + number(mSetPos));
    moviePlayTo(mSetPos);
    showReply();
}

void f2Video::cmdPrev_Click()
{
    const double p = NumText::Val(movieStatusPosition());
    mSetPos = NumText::ToInt32(NumText::RoundHalfEven(p - gFrameStepMs));
    // Before the start it wraps to the last whole frame: from 20 ms, -20 becomes 10000 - 40 =
    // 9960.
    if (mSetPos < 0)
        mSetPos = NumText::ToInt32(NumText::RoundHalfEven(mDuration - gFrameStepMs));
    lbSetPos->setText(QStringLiteral("SetPos=") + number(mSetPos));
    // Back a frame before the target, then the one frame up to it.
    movieSeek(mSetPos - gFrameStepMs);
    moviePlayTo(mSetPos);
    showReply();
}

void f2Video::cmdPlay_Click()
{
    moviePlay();
    lbRetVal->setText(QStringLiteral("RetVal=") + number(mMciRet));
}

void f2Video::cmdPause_Click()
{
    moviePause();
    lbRetVal->setText(movieStatusPosition());
}

// ---------------------------------------------------------------- place

void f2Video::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (mPlaced)
        return;
    mPlaced = true;
    PanelPlace::RestoreOwnSize(this, QString::fromLatin1(kSection));
}

void f2Video::closeEvent(QCloseEvent* e)
{
    // From now on Movie() no longer answers with this window, though gMovie still points to it.
    mClosed = true;
    mPlayTimer->stop();
    if (mPlaced)
        PanelPlace::Save(this, QString::fromLatin1(kSection));
    e->accept();
}
