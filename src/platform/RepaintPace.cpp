#include "platform/RepaintPace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

RepaintPace::RepaintPace(QWidget* window) : QObject(window), mWindow(window)
{
    mFrameEnd.setSingleShot(true);
    mFrameEnd.setTimerType(Qt::PreciseTimer);
    connect(&mFrameEnd, &QTimer::timeout, this, &RepaintPace::release);
    window->installEventFilter(this);
}

int64_t RepaintPace::now() const
{
    if (Clock)
        return Clock();
    static QElapsedTimer steady;
    if (!steady.isValid())
        steady.start();
    return steady.elapsed();
}

void RepaintPace::release()
{
    // The repaint held back goes through as the window's own repaints do.
    mFrameEnd.stop();
    QCoreApplication::postEvent(mWindow, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

void RepaintPace::Busy()
{
    mLastBusy = now();
    if (!mPaced) {
        mPaced = true;
        mLastPaint = mLastBusy - kFrameMs; // the first change shows at once
    }
    // A frame over: what it held back shows with this change, not a timer's tick later.
    if (mFrameEnd.isActive() && mLastBusy - mLastPaint >= kFrameMs)
        release();
}

void RepaintPace::RepaintNow(QWidget* widget)
{
    mNow = true;
    widget->repaint();
    mNow = false;
}

bool RepaintPace::eventFilter(QObject* watched, QEvent* event)
{
    // The toolkit asks a top-level window to repaint what changed in it with
    // one UpdateRequest, and asks no more until that one has painted.
    if (watched != mWindow || event->type() != QEvent::UpdateRequest || mNow || !mPaced)
        return false;
    const int64_t t = now();
    const int64_t sincePaint = t - mLastPaint;
    if (t - mLastBusy < kBusyMs && sincePaint >= 0 && sincePaint < kFrameMs) {
        if (!mFrameEnd.isActive())
            mFrameEnd.start(int(kFrameMs - sincePaint));
        return true;
    }
    mLastPaint = t;
    return false;
}
