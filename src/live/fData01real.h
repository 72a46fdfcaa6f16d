// The rower's panel: one live graph per row of the session's acquisition
// display table ("View1"), drawn on the window's own surface in pixels, with
// the elapsed time, the rate of the last stroke and the stroke count, and the
// target force-angle curve when both target switches are on. It detects
// strokes on the key channel by the key mode and tells every graph when a
// stroke begins; the surface is cleared and the frames redrawn at each stroke.
//
// It takes every sample while open (Tag "D"). Space pauses and resumes a
// replay (or, in play mode 1, starts a recording); Esc closes it. It keeps its
// place under "fData01real". A recording that runs when it opens goes on;
// closing it during a recording ends that recording and opens a data view on
// the new raw log.
#pragma once

#include "live/LiveForm.h"
#include "live/cData01real.h"
#include "live/mLiveStroke.h"
#include "platform/PictureBox.h"

#include <QImage>
#include <QPoint>
#include <array>
#include <memory>
#include <vector>

class QLabel;

class fData01real : public PictureBox, public LiveForm {
    Q_OBJECT
public:
    explicit fData01real(QWidget* parent = nullptr);
    ~fData01real() override;

    // Point ring of the graphs: previous, current and next index.
    int32_t mPrevP = 0, mCurP = 0, mNextP = 0;
    // 2 as loaded; 1 would make Space start a recording; 10 and above draw no
    // stroke redraw; 16 and above open no data view on closing.
    int16_t mPlayMode = 2;

    // Target curve in surface pixels, points 0 to mTargN.
    void InitTargCurves();
    void DrawTargets();
    // Starts the panel: chooses by mPlayMode (LMode is not used); FN names a
    // primary data file in mode 4.
    void InitMode(int16_t LMode, const QString& FN);
    void DrawData() override;
    // Samples from another source (a replay started): stroke detection, the
    // stroke count and rate, and the graphs start again, as in a panel just
    // opened, whatever other panels counted.
    void NewSource() override;
    void NewTables() override;
    // True when a stroke starts at this sample.
    bool CheckCycle();
    bool CheckCatch2();
    // Rowing style factor from handle and seat travel since an armed catch; nothing arms it here.
    bool CheckRSF();
    // 6 closes the window; 0 to 2, 4 and 5 move the play row to the play clock and draw it.
    void DoAction(int16_t Index);

    // Graphs, one per "View1" row.
    std::vector<std::unique_ptr<cData01real>> mViews;
    // Stroke detection (level, key calibration, previous key values).
    mLiveStroke::RowerStroke mStroke;
    double mSeatQ1 = 0, mSeatQ0 = 0;
    bool mSeatBad = true;
    TakenRows mSeatRows;
    double mRSFLevel = 0;
    std::vector<QPoint> mTargPts;
    int16_t mTargN = -1;

    // lbLabs(0) "Time (s)", (2) "Stroke rate", (3) "Strokes" and the values beside them; index 1 does not exist.
    std::array<QLabel*, 4> lbLabs{};
    std::array<QLabel*, 4> lbData{};
    // Says why no stroke is counted when the panel has no key channel; hidden otherwise.
    QLabel* lbKeyNote = nullptr;

    // The rowing style factor CheckRSF took last.
    double mRSF = 0;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_KeyDown(int KeyCode);
    void Form_Resize();
    // Clears the surface to the background colour and the background picture.
    void clearSurface();
    // The key channel looked up again, and the stroke detection started on it.
    void openStroke();
    void placeLabels();
    // One graph per "View1" row, as the panel opens (makeViews) or for comparing.
    std::vector<std::unique_ptr<cData01real>> newViews();
    void makeViews();
    // The seat channel: the first row of the channel table but the last whose ID begins with "S".
    void findSeat();
    // The seat channel's linear calibration, when the session has it; true
    // when its row (or the channel) is not the one taken before.
    bool takeSeat();

    QImage mPicture;
    bool mPlaced = false;
    // Catch positions of CheckRSF and whether a catch is armed.
    bool mRSFArmed = false;
    double mHandleAtCatch = 0, mSeatAtCatch = 0;
};
