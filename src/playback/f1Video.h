// The video window: one film (or one still picture) shown frame by frame in a
// child window, on the shared play clock (core/PlayClock.h) that the playback
// control panel and the data player also move. Opening a film sets the
// clock's frame time gTimeStep to the film's own (its average) and goes to its
// start. The transport buttons step a frame at a time, to the next or previous
// frame the film holds whatever its timing (phones film at a rate that
// follows the light), the counter gStepN being the frame's number in the film
// and gCurTime its time; past either end the film starts again at the other
// (frame -1 shows the end, a frame past the end the start). "Play" plays the
// film by itself without moving the clock, and "Pause" takes the clock from
// the frame where it stopped. The panel steps the window through GoCurTime,
// which shows the film's frame gStepN and sets the clock a millisecond into it.
//
// The picture is the film at 50, 100 or 200 % ("Size", or the keys 1, 2, 3),
// as far as the client area (above the control panel) holds the window; once
// the user resizes the window it fills the room above the controls, its shape
// kept while "Lock Aspect Ratio" is checked. The window is never
// narrower than 7500 twips and keeps its place under the settings section
// "1Video". It carries the Tag "V" (the main window counts video windows by
// it) and takes no live samples.
//
// Digitising draws body points on the frames shown (f1Video_digit.cpp): it
// starts with cmdDigIt_Click, marks IsInDigit, and from then on every step
// stores the frame's points first (SaveFrame) and, once the new frame is
// shown, has ShowDigitFrame put that frame's points on it; the marks are drawn
// over the picture by DrawDigitMarks, in the picture's pixels, and the mouse
// on the picture goes to the picVideoWindow_Mouse handlers. The frame shown
// is picVideoWindow->Picture(), kept in memory.
#pragma once

#include "core/DataForm.h"
#include "platform/VideoFile.h"
#include "playback/cPlayView.h"

#include <QElapsedTimer>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;
class VideoPicture;
struct VidTrackRec;

class f1Video : public QWidget, public DataForm, public cPlayView {
    Q_OBJECT
public:
    static constexpr const char* kSection = "1Video";

    explicit f1Video(QWidget* parent = nullptr);
    ~f1Video() override;

    // Opens a film or still picture, captions the window with its path, sizes
    // the window to the picture at the current scale and goes to the start.
    // A file that cannot be opened (missing, no picture, a codec this machine
    // lacks) shows "Can't open file: " and the path, and leaves the window, the
    // file it shows and the clock as they were: false.
    bool VideoFileOpen(const QString& FN);
    // The picture at the chosen scale; the window sized to hold it and the controls.
    void SetWinSize();
    // A position before the start becomes the end, with gStepN the frame
    // count; one past the end becomes the start, with gStepN 0.
    void CheckEnd(double& LPos);
    // The buttons: 0 "To Start", 1 "Prev.", 2 "Play", 3 "Pause", 4 "Next",
    // 5 "To End", 6 "Close". After the others the clock is taken from the
    // position shown (SetMPos). Nothing without a file.
    void cmdVidContr_Click(int Index);
    void DoAction(int Index);
    // One step on the clock: -1 and 1 a frame back and forward, 0 the start, 2 the end.
    void DoStep(int Step);
    // Shows the frame of the frame counter (the panel has set gStepN).
    void GoCurTime() override;
    // The clock from the position shown: gCurTime, and gStepN its frame.
    void SetMPos();
    // Speed of "Play" (1 real time).
    void SetPlaybackRate(double Rate);
    // While the film was started here: back to the start at its end, else the
    // clock from the position (not called by the main window: the Tag is "V").
    void DrawData() override;
    // Shows a still picture (or a film's first frame) for digitising.
    void JPGOpen(const QString& FN);
    double pDuration() const { return mDuration; }
    // The film plays by itself ("Play").
    bool IsPlaying() const;
    // Seconds into the film of the picture shown.
    double Position() const { return mPos; }
    // Film scale: 0.5, 1 or 2.
    double Scale() const { return mScale; }

    // Public variables.
    QString mFileName;       // full path of the open file
    QString mShortFN;        // its name without folder and extension
    double mStartPos = 0;    // seconds
    double mDuration = 0;    // seconds, to 2 decimals
    int32_t mFrameN = 0;     // frames the film holds (0 for a still); as gStepN, the end

    // Controls.
    VideoPicture* picVideoWindow = nullptr;
    QWidget* picControl = nullptr;
    QSlider* Slider1 = nullptr;
    QLineEdit* txtElapsed = nullptr;
    QLabel* lblElapsed = nullptr;
    std::array<QPushButton*, 7> cmdVidContr{};
    QPushButton* cmdChangeFile = nullptr;
    QGroupBox* frSize = nullptr;
    std::array<QRadioButton*, 3> optSize{};
    QCheckBox* chAspect = nullptr;
    std::array<QPushButton*, 3> cmdDigIt{};

    enum { kToStart, kPrev, kPlay, kPause, kNext, kToEnd, kClose };

    // ---- Digitising (f1Video_digit.cpp) ----

    // The digitising state: marks, tracks, the frame shown.
    struct Digitising;

    bool IsInDigit = false;   // digitising mode: steps store and draw the points
    int16_t mDigMode = 0;     // 0 none, 1 angle, 2 body
    // Last angle measured in angle mode, degrees; none when the middle point
    // lies on one of the others.
    std::optional<double> mAngle;
    QPointer<QWidget> mVidDigit;  // the digitising data window

    // Starts digitising the open file: 0 "Dig. Angle", 1 "Dig. Body",
    // 2 "Play+ Body" (on the sample's stored tracks), 3 a still picture.
    // Nothing while digitising already.
    void cmdDigIt_Click(int Index);
    // True when the session's points table holds body points to digitise;
    // otherwise says so (Play > Setup Points sets them up).
    static bool HasBodyPoints();
    // Stores the points of the frame shown when they changed since.
    void SaveFrame();
    // Copies this film's tracks to the session's tables and rewrites the
    // session file; without a session it says so, ending with `unsaved`.
    void SaveRower(const QString& unsaved = QStringLiteral("The digitised points were not saved."));
    // Points placed or stored that the session's tables do not hold yet.
    bool DigitDataChanged() const;
    // The data window closed: steps show the film again.
    void StopDigitising();
    // Body points: places the current point at (X, Y), film pixels, and moves
    // the current point on by Step (1 the next, wrapping; 0 stays).
    void SetDot(float X, float Y, int Step);
    // Body points: hides every mark; the next click places point 0.
    void EraseRower();
    // Body points: the stored points of a frame, where the tracks reach it.
    void DrawRower(int32_t FrameN);
    // Angle mode: the next of three points; from the fourth on the first is dropped.
    void DoAngles(float X, float Y);
    // What the marks show, for the data window and tests: point i's mark
    // (film pixels) and whether it is shown; the point the next click places
    // (angle mode: points placed); the film's tracks.
    QPointF DotPos(int i) const;
    bool DotShown(int i) const;
    int32_t CurPt() const;
    const std::vector<VidTrackRec>* Coords() const;
    const std::vector<VidTrackRec>* Angles() const;
    // The sample ID the film is digitised under.
    QString DigitSampleID() const;
    // Film pixels to the picture's widget pixels and back.
    QPointF FilmToPicture(QPointF film) const;
    QPointF PictureToFilm(QPointF picture) const;
    // The new frame (gStepN) is shown in digitising mode: clear the marks, tell
    // the data window, draw the frame's stored points.
    void ShowDigitFrame();
    // Marks and segment lines over the picture.
    void DrawDigitMarks(QPainter& p);
    // The mouse on the picture, in its pixels.
    void picVideoWindow_MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y);
    void picVideoWindow_MouseMove(Qt::MouseButtons Button, Qt::KeyboardModifiers Shift, float X, float Y);
    void picVideoWindow_MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y);

public slots:
    void Slider1_Change();
    void cmdChangeFile_Click();
    void optSize_Click(int Index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Positions go in whole frames of the film: step n is its frame n (the
    // frame count mFrameN is its end, where the last frame shows).
    // The step a time shows: the frame it falls in, a thousandth of a frame
    // before a frame's start counting as that frame (a clock summed from frame
    // times lands a hair off); -1 before the start, mFrameN + 1 past the end.
    int32_t stepAt(double t) const;
    double frameTolerance() const;
    // When step n starts: its frame's start, the film's length at the end.
    double stepTime(int32_t n) const;
    // The film's length as the end step's time: never short of the film (a
    // film at 240 frames a second is 0.104 s; shown, 0.10 would fall in its
    // last frame).
    double filmEnd() const;
    // Shows step n as the position `seconds`; a film playing by itself stops there.
    void goToStep(int32_t n, double seconds);
    void stopPlaying();
    // The film shows (not digitising): the pointer hidden over it.
    void showVideo();
    void playTick();
    // Shows the time in the elapsed box, the slider's tip and, for a frame,
    // the slider's position (the clock is not touched).
    void showElapsed(const QString& text, int32_t frame);
    void setSlider(int32_t value);
    // The picture and the control strip placed in the window.
    void layoutChildren();
    // The frame sized to hold the picture at its scale and the strip.
    void fitFrameToPicture();
    // A window in the main window keeps to the client area, above the control
    // panel when one stands there, however large its picture; the picture
    // then fits the window.
    void keepInRoom();
    int minInnerWidth() const;
    int stripHeight() const;

    VideoFile mFile;
    double mScale = 1;
    double mVidWidth = 0, mVidHeight = 0;
    double mAspect = 0;
    // The picture follows the window's room once the user resized the window;
    // until then it is the film at mScale, and the window was made mSetInner.
    bool mFitted = false;
    QSize mSetInner;
    bool mRunning = false;
    bool mPlaced = false;
    bool mSettingSlider = false;
    // The position shown and its step, and the film playing by itself.
    double mPos = 0;
    int32_t mStep = 0;
    double mRate = 1;
    QTimer* mPlayTimer = nullptr;
    QElapsedTimer mPlayClock;
    double mPlayFrom = 0;

    struct DigitisingDeleter {
        void operator()(Digitising* d) const;
    };
    std::unique_ptr<Digitising, DigitisingDeleter> mDigit;
};
