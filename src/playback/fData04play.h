// The data player ("Data View"): plays recorded data as a set of panels, one
// cData04play per row of the session's animation display table ("View4"), that
// follow the shared play clock (core/PlayClock.h). Primary data (play type 4)
// is a primary data file read into gData, each panel showing 101 samples
// around the current one; typical data (16) are the stored typical-stroke
// curves of the chosen sample (gSelSample), played round and round, the clock
// folded into one stroke period (the played stretch over its strokes). Type 64
// plays as 16.
//
// The player steps the clock itself with its buttons and timer, or follows the
// playback control panel, which calls GoCurTime. A time correction is added
// to the clock before it is mapped to the data. The window carries the Tag
// "D": the main window redraws it after every sample received and closes it
// with the live windows. Its place is kept under "Data04Play". A window too
// narrow for the controls in one row (beside a film) shows them in two.
#pragma once

#include "core/DataForm.h"
#include "playback/cData04play.h"
#include "playback/cPlayView.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class PictureBox;
class SampleMatrix;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;

class fData04play : public QWidget, public DataForm, public cPlayView {
    Q_OBJECT
public:
    static constexpr const char* kSection = "Data04Play";
    static constexpr int16_t kPrimary = cData04play::kPrimary;
    static constexpr int16_t kTypical = cData04play::kTypical;
    static constexpr int16_t kComplex = cData04play::kComplex;
    // What the main window passes to play the typical stroke without a video.
    static constexpr int16_t kNormalised = 64;

    explicit fData04play(QWidget* parent = nullptr);
    ~fData04play() override;

    // Sets the player up for a play type: 4 the primary data file FN; 16 the
    // typical stroke of gSelSample over a stretch of VidTime seconds holding
    // Strokes strokes; 32 complex data over Frames frames. Builds one panel per
    // "View4" row, scales and draws them. On any failure it shows "Wrong Play
    // View parameter", closes itself (it is deleted soon after) and returns false.
    bool InitData(int16_t DType, const QString& FN, double VidTime, int32_t Strokes, int32_t Frames);
    // True when the session holds typical-stroke curves of the sample of
    // descriptor row sampleRow. Otherwise (curves are kept under the sample's
    // ID: a sample renamed in View > Typical has none under its new one) it
    // says so, and that nothing was played, and returns false.
    static bool HasCurvesToPlay(int32_t sampleRow);

    // Every panel redrawn where it stands; the boxes and slider follow.
    void DrawData() override;
    void SetDrawScale();
    // Reads the "Show Values" box and does nothing more.
    void ShowValues();
    void MovePrim(double LTargT);
    void MoveNorm(double LTargT);
    void MoveComplex();
    // Moves every panel to the play clock (gCurTime) plus the correction.
    void GoCurTime() override;
    void DoAction(int16_t Index);

    // Public members.
    int32_t mVidStrokeN = 0;
    double mVidDuration = 0;
    double mVidStrokeTime = 0;
    double mFramesInStroke = 0;
    double mCorrT = 0;

    // Read by tests.
    int16_t mDType = 0;
    QString mPlayFN;
    int32_t mSampleN = 0;
    QString mSampleID;
    double mRate = 0;
    std::vector<std::unique_ptr<cData04play>> mViews;
    double mCycleFrac = 0;
    double mCycleTime = 0;
    int32_t mLastRow = 0;
    double mEndTime = 0;
    double mHalfWin = 0;

    // Controls.
    PictureBox* picData = nullptr;
    QWidget* picControl = nullptr;
    QSlider* Slider1 = nullptr;
    QTimer* Timer1 = nullptr;
    std::array<QPushButton*, 3> cmdPlay{};
    QLineEdit* txtCorr = nullptr;
    QLabel* Label1 = nullptr;
    std::array<QToolButton*, 2> cmdCorr{};
    std::array<QLineEdit*, 2> txtCycle{};
    std::array<QLabel*, 2> lblCycle{};
    QCheckBox* chShowVals = nullptr;

    QSize sizeHint() const override;

public slots:
    void cmdPlay_Click(int Index);
    void Timer1_Timer();
    void Slider1_Scroll();
    void cmdCorr_Click(int Index);
    void txtCorr_Change();
    void Form_Resize();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    // Closes a player that could not be set up.
    void unload();
    // Runs f on every panel; a panel that fails is passed over.
    void forEachPanel(const std::function<void(cData04play&)>& f);
    // Time box, cycle box and slider.
    void showPosition(double time);
    // The strip's controls in one row, or in two (the time boxes under the buttons).
    void arrangeRows(bool oneRow);
    QWidget* mPlayGroup = nullptr;
    QWidget* mTimeGroup = nullptr;
    QGridLayout* mRows = nullptr;
    int mOneRowWidth = 0;
    int mOneRowHeight = 0;
    int mTwoRowHeight = 0;
    bool mPlaced = false;
    bool mSettingSlider = false;
    // The primary data read into gData for this window, while gData holds them.
    std::weak_ptr<const SampleMatrix> mPrimary;
};
