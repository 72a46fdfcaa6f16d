// The catch-training panel: a live panel for the rower that shows, stroke by
// stroke, the catch factor, the rowing style factor and the finish factor as
// coloured numbers and as marks on three-zone bars, with the elapsed time, the
// stroke count and rate, the stroke length, the seat travel and the maximal
// handle and seat velocities; beside them the graphs of the session's
// acquisition display table ("View1") and the target force-angle curve.
//
// The measuring is mFactors::CatchFactors; this window holds its state, lays
// out the label column (CatchLayout, in twips) and draws. It takes every
// sample while open (Tag "D"); the stroke events of the factors restart the
// graphs. Captions follow gLanguage (0 English, 1 Russian).
#pragma once

#include "live/CatchLayout.h"
#include "live/LiveForm.h"
#include "live/mFactors.h"

#include <QPoint>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class PictureBox;
class QLabel;
class cData01real;

// A filled rectangle or circle with a thin black border: the boxes and marks of the factor bars.
class CatchShape : public QWidget {
public:
    CatchShape(QWidget* parent, uint32_t fill, bool round);
    uint32_t FillColor = 0;
    bool Round = false;

protected:
    void paintEvent(QPaintEvent*) override;
};

class fData01Catch : public QWidget, public LiveForm {
    Q_OBJECT
public:
    explicit fData01Catch(QWidget* parent = nullptr);
    ~fData01Catch() override;

    // Play mode: 2 from the opening on (Space pauses a replay); 1 would make
    // Space start a recording, 4 would read a primary data file.
    int16_t mPlayMode = 0;
    // Point ring of the graphs: previous, current and next index.
    int32_t mPrevP = 0, mCurP = 0, mNextP = 1;

    // Sample period and tag by the panel's own play mode (not by LMode);
    // zeroes the packet count. A recording that runs goes on.
    void InitMode(int16_t LMode, const QString& FN);
    // Captions by gLanguage; another value keeps them as they are.
    void InitLabels();
    // One sample of gRawRow: time, factors, graphs, style factor.
    void DrawData() override;
    // Samples from another source (a replay started): time, factors, counts,
    // averages, marks and graphs start again, as in a panel just opened.
    void NewSource() override;
    void NewTables() override;
    void CheckFactors();
    // 6 closes; 0 to 2, 4, 5 move the play row to gCurTime and draw; others nothing.
    void DoAction(int16_t Index);
    // The target curve's points for the graph area's size (empty when there is none to draw).
    void InitTargCurves();
    void DrawTargets();
    void CFcorr(double& rate);
    void FFcorr(double& rate);

    // ---- controls ----
    PictureBox* PB = nullptr;
    QLabel *lbTime = nullptr, *lbMin = nullptr, *lbSec = nullptr;
    std::array<QLabel*, 2> lbData{};
    QLabel *lbStrokes = nullptr, *lbStrokeN = nullptr, *lbLastStr = nullptr, *lbAverage = nullptr;
    QLabel* lbStrRate = nullptr;
    std::array<QLabel*, 2> lbRate{};
    QLabel* lbCF = nullptr;
    std::array<QLabel*, 2> lbCatch{};
    std::array<CatchShape*, 3> CFbox{};
    CatchShape* CFmark = nullptr;
    QLabel* lbLRSF = nullptr;
    std::array<QLabel*, 2> lbRSF{};
    std::array<CatchShape*, 3> RSFbox{};
    CatchShape* RSFmark = nullptr;
    QLabel* lbFinish = nullptr;
    std::array<QLabel*, 2> lbFF{};
    std::array<CatchShape*, 3> FFbox{};
    CatchShape* FFmark = nullptr;
    QLabel *lbTravel = nullptr, *lbMaxV = nullptr;
    QLabel *lbHandle = nullptr, *lbStrokeLength = nullptr, *lbMaxHandleVel = nullptr;
    QLabel *lbSeat = nullptr, *lbSeatTravel = nullptr, *lbMaxSeatVel = nullptr;
    // On the graph area: why no stroke is counted when the panel has no key channel; hidden otherwise.
    QLabel* lbKeyNote = nullptr;

    // ---- state, for the tests ----
    const mFactors::CatchFactors& Factors() const { return mF; }
    mFactors::CatchFactors& Factors() { return mF; }
    const std::vector<std::unique_ptr<cData01real>>& Views() const { return mViews; }
    const std::vector<QPoint>& TargetPoints() const { return mTargPts; }
    const CatchLayout::Bars& BarLayout() const { return mBars; }
    // A mark's left edge in twips, as last placed.
    double CFmarkLeft() const { return mCFmarkLeft; }
    double RSFmarkLeft() const { return mRSFmarkLeft; }
    double FFmarkLeft() const { return mFFmarkLeft; }

    static constexpr const char* kSection = "fData01Catch";

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildControls();
    void Form_Load();
    // One graph per "View1" row on the graph area, as the panel opens
    // (makeViews, which scales them) or for comparing.
    std::vector<std::unique_ptr<cData01real>> newViews();
    void makeViews();
    // The measurement's state as the panel opens, on the bars as laid out.
    void openFactors();
    // Space and Esc; onWindow: the window itself rather than the graph area.
    bool Form_KeyDown(int key, bool onWindow);
    // The graph area placed again, the graphs' scales and the target curve.
    void Form_Resize();
    void placeGraphArea();
    void placeMark(CatchShape* mark, double leftTwips);
    void placeTwips(QWidget* w, const CatchLayout::Rect& r);
    int px(double twips) const;
    int py(double twips) const;

    mFactors::CatchFactors mF;
    CatchLayout::Bars mBars;
    std::vector<std::unique_ptr<cData01real>> mViews;
    std::vector<QPoint> mTargPts;
    bool mFirstSample = true;
    double mFirstT = 0;
    double mElapsed = 0;
    double mCFmarkLeft = CatchLayout::kCFmark.Left, mRSFmarkLeft = CatchLayout::kRSFmark.Left,
           mFFmarkLeft = CatchLayout::kFFmark.Left;
    bool mPlaced = false;
};
