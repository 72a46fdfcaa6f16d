// Stand-ins for the windows the playback control panel steps: a data player
// that notes the clock it was shown, and a video window of a given number of
// frames that takes its time from the frame counter and wraps it at the ends,
// as the video windows do. Each call is written to a shared log.
#pragma once

#include "core/PlayClock.h"
#include "playback/cPlayView.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <stdexcept>
#include <vector>

struct ClockSeen {
    double time = 0;
    int32_t step = 0;
};

class FakePlayer : public QWidget, public cPlayView {
public:
    FakePlayer(QString name, QStringList* log)
        : mName(std::move(name)), mLog(log)
    {
        setWindowTitle(mName);
        resize(200, 120);
    }
    void GoCurTime() override
    {
        if (mLog)
            *mLog << mName;
        seen.push_back({gCurTime, gStepN});
        if (fails)
            throw std::runtime_error("no position");
    }
    std::vector<ClockSeen> seen;
    bool fails = false;

private:
    QString mName;
    QStringList* mLog;
};

class FakeVideo : public FakePlayer, public cMovieDevice {
public:
    FakeVideo(QString name, QStringList* log, int32_t frames)
        : FakePlayer(std::move(name), log), mFrames(frames)
    {
    }
    void GoCurTime() override
    {
        if (gStepN < 0)
            gStepN = mFrames;
        else if (gStepN > mFrames)
            gStepN = 0;
        gCurTime = gStepN * gTimeStep + 0.001;
        FakePlayer::GoCurTime();
    }
    void PlayMovie() override { ++plays; }
    void PauseMovie() override { ++pauses; }
    int plays = 0;
    int pauses = 0;

private:
    int32_t mFrames;
};
