// The playback control panel ("Animation Control"): plays the data player and
// any number of video windows in step on the shared play clock. Its timer
// advances the clock one frame per tick (gCurTime by gTimeStep, gStepN by 1);
// after every tick and button it has each registered video window, in the
// order they were added, and then the data player show the clock's time
// (cPlayView::GoCurTime). A window that was closed is passed over, never
// called. "&Bound and Save" binds the played video and its stroke count to
// the played sample and saves the session file. The main window makes the
// panel, keeps it in gPlayControl and places it at the bottom left of its
// client area; the panel keeps its size under the settings section "f1Control".
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

#include "playback/cPlayView.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTimer;

class f1Control : public QWidget {
    Q_OBJECT
public:
    explicit f1Control(QWidget* parent = nullptr);

    // The data player to step; null, or a player since closed, is passed over.
    // A view without a widget side cannot be guarded and is not taken.
    void SetDatForm(cPlayView* player);
    cPlayView* DatForm() const;
    // Adds a video window to those stepped, after the others. Windows stay
    // registered when closed (and are passed over from then on).
    void AddVideo(cPlayView* video);
    int VideoCount() const { return int(mVideos.size()); }

    // The timer's interval from the frame step and the speed box.
    void SetFormsSpeed();
    // Stores the played video ("Video FN", the whole path) and its stroke count
    // ("Video Str N") in the played sample's descriptor row and rewrites the
    // session file. The sample and film are those of the play command that set
    // the panel up (gSelSample, gVideoFN, gVideoStrN when it was given its data
    // player), whatever later commands chose. Nothing without an open session,
    // or on a panel that plays no film with a sample (the animation alone, the videos alone).
    void BaundAndSave();
    // One step down or up the speed table (frame-time multiples 0 to 10, from 5).
    void SpeedDown();
    void SpeedUp();

    // Speed factor: the speed box over 25 frames a second.
    double Speed() const { return mSpeed; }

    // The timer's interval for a frame step of frameStepMs at a speed factor:
    // frameStepMs / speed, rounded, at least 1 ms; a step or speed that gives
    // no interval (zero, negative, empty box, too large) keeps `current`.
    static int TimerInterval(int32_t frameStepMs, double speed, int current);
    // The frame counter moved by d frames; it wraps at its 32-bit ends.
    static int32_t StepFrames(int32_t n, int32_t d);

    // Button indexes.
    enum { kToStart, kPrev, kPlay, kPause, kNext, kToEnd, kCloseAll, kBoundSave };

    std::array<QPushButton*, 8> cmdVidContr{};
    QTimer* Timer1 = nullptr;
    QGroupBox* frSpeed = nullptr;
    QLineEdit* txtSpeed = nullptr;
    QCheckBox* chSync = nullptr;

public slots:
    void cmdVidContr_Click(int Index);
    void Timer1_Timer();
    void txtSpeed_Change();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    struct View {
        QPointer<QWidget> window;
        cPlayView* view = nullptr;
        cPlayView* Open() const { return mPlayViews::IsOpen(window) ? view : nullptr; }
    };
    static View viewOf(cPlayView* v);
    // Every open video window, then the open data player, shows the clock's time.
    void synchronise();

    View mDatForm;
    std::vector<View> mVideos;
    // The sample and the film the play command set this panel up with.
    // The sample is found again by its ID: an editor's OK may move or delete
    // descriptor rows while the panel plays.
    struct Played {
        int32_t Sample = -1;
        QString SampleID;
        QString VideoFN;
        int32_t VideoStrN = 0;
    } mPlayed;
    double mSpeed = 1;
    int32_t mSpeedN = 5;
    std::array<double, 11> mSpeedTab{};
    bool mPlaced = false;
};
