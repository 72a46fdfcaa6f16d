// Keeps a top-level window's repaints to the screen's pace while a stream of
// changes runs through it. The toolkit repaints a window after every event
// that changed it, so a telemetry unit sending 100 packets a second has it
// painted 100 times a second, far more than the eye takes in and at a cost
// that grows with every window open. While Busy() has been called within the
// last second, a repaint asked for within a frame (40 ms) of the last one
// waits for the frame's end and takes everything changed meanwhile with it.
// The widgets' state (texts, canvases) changes at once; only the painting waits.
#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

class QWidget;

class RepaintPace : public QObject {
    Q_OBJECT
public:
    static constexpr int64_t kFrameMs = 40;
    // How long after the last Busy() the pace still holds.
    static constexpr int64_t kBusyMs = 1000;

    // Paces `window`'s repaints; lives as its child.
    explicit RepaintPace(QWidget* window);

    // A change that comes many times a second (a sample shown) was made now.
    void Busy();
    // Paints `widget` (a part of the window) at once, pace or not: for a long
    // operation that does not return to the event loop.
    void RepaintNow(QWidget* widget);

    // Milliseconds of a steady clock; tests put a clock of their own here.
    static inline std::function<int64_t()> Clock;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int64_t now() const;
    void release();

    QWidget* mWindow;
    QTimer mFrameEnd;
    int64_t mLastPaint = 0, mLastBusy = 0;
    bool mPaced = false; // Busy() has been called: the two times above mean something
    bool mNow = false;
};
