// The shared play clock: the data players and the video windows all show the
// time it holds, and the playback control panel steps it one frame per tick.
// Until a video sets its own frame time the clock steps 0.04 s a frame every
// 40 ms, so data and animation play without any video. User-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>

// Play time in seconds.
inline double gCurTime = 0;
// Frame counter.
inline int32_t gStepN = 0;
// Seconds per frame.
inline double gTimeStep = 0.04;
// Milliseconds per frame: the control panel's timer interval at normal speed.
inline int32_t gFrameStepMs = 40;
// The playback control panel the main window made last; null once it is closed.
inline QPointer<QObject> gPlayControl;

// The clock as the program starts.
inline void ResetPlayClock()
{
    gCurTime = 0;
    gStepN = 0;
    gTimeStep = 0.04;
    gFrameStepMs = 40;
    gPlayControl = nullptr;
}
