// The plain video window ("Video Window"): one film shown in a box, counted
// at 25 frames a second whatever its own rate: opening it sets the clock's
// frame time to 0.04 s and the frame step to 40 ms, its length is taken in
// milliseconds (a 10.00 s film is 10000 ms, 250 frames) and every position
// moves in steps of 40 ms. The playback control panel moves it with the
// clock (GoCurTime), its own buttons a frame at a time.
//
// The film plays on one media device that the whole program calls "movie":
// the window that opened a film last holds it. Opening a film in any of these
// windows first closes the one open before (its window then shows nothing),
// and every window's buttons and GoCurTime, and the panel's "Play" and
// "Pause", work the film of the window that holds the device. The device
// counts in milliseconds: seeking or playing to a position outside the film
// fails and leaves it where it was; playing to a position shows that
// position's frame and stops; playing runs on by itself to the film's end.
// The three labels show the last position asked for, the device's position
// and the result of its last command (0 done). The window keeps its place
// under the settings section "f2Video".
#pragma once

#include "platform/VideoFile.h"
#include "playback/cPlayView.h"

#include <QElapsedTimer>
#include <QWidget>

#include <cstdint>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;
class VideoPicture;

class f2Video : public QWidget, public cPlayView, public cMovieDevice {
    Q_OBJECT
public:
    static constexpr const char* kSection = "f2Video";
    // Results of the device's commands.
    enum MovieResult : int32_t { kDone = 0, kNoMovie = 1, kOutOfRange = 2 };

    explicit f2Video(QWidget* parent = nullptr);
    ~f2Video() override;

    // Opens the film FN on the device in this window, shown paused at its
    // start; mDuration and mFrameN follow. A file that is no film (missing,
    // a still picture, not a video, a codec this machine lacks) shows "Can't
    // open file: " and the path and changes nothing, the film open before
    // staying open: false.
    bool VideoFileOpen(const QString& FN);
    // Shows the frame of the frame counter: the device seeks a frame before
    // gStepN * 40 ms + 1 ms and plays to it.
    void GoCurTime() override;
    // A position at or past the film's end becomes 0 with gStepN 1; one at or
    // before 0 becomes the end with gStepN the frame count.
    void CheckEnd(int32_t& LPos);
    // The panel's "Play" and "Pause" reach the device through these.
    void PlayMovie() override;
    void PauseMovie() override;

    // The film's length as the device gives it, milliseconds.
    double mDuration = 0;
    // Frames: the length over the 40 ms frame step, the remainder dropped.
    int32_t mFrameN = 0;

    // The window holding the device named "movie", null when none does.
    static f2Video* Movie();
    // The device's position in milliseconds, and whether it plays by itself
    // (this window's film, which is the device's only while it holds it).
    int32_t MoviePosition() const;
    bool MoviePlaying() const;

    VideoPicture* VideoBox = nullptr;
    QPushButton* cmdPrev = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdPlay = nullptr;
    QPushButton* cmdPause = nullptr;
    QLabel* lbRetPos = nullptr;
    QLabel* lbSetPos = nullptr;
    QLabel* lbRetVal = nullptr;

    QSize sizeHint() const override;

public slots:
    void cmdPlay_Click();
    void cmdPause_Click();
    void cmdNext_Click();
    void cmdPrev_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The device's commands, sent to the window that holds it; each result
    // is kept in mMciRet.
    void movieSeek(int32_t ms);
    void moviePlayTo(int32_t ms);
    void moviePlay();
    void moviePause();
    // The device's position as its reply text, "" without a device.
    QString movieStatusPosition();
    // After a step: the device's position and the last result in the labels.
    void showReply();

    // This window's side of the device.
    void closeFilm();
    int32_t filmLength() const;
    void showFilmAt(int32_t ms);
    void playTick();

    QString mMovieFN;
    int32_t mMciRet = 0;
    int32_t mSetPos = 0;
    bool mPlaced = false;
    bool mClosed = false;

    std::unique_ptr<VideoFile> mFilm = std::make_unique<VideoFile>();
    int32_t mFilmPos = 0;
    QTimer* mPlayTimer = nullptr;
    QElapsedTimer mPlayClock;
    int32_t mPlayFrom = 0;
};
