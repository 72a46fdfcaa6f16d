// The data view: one recorded sample for inspection and analysis. The plot
// draws the sample as lanes of channel curves over time (the channels whose
// Visible is set), with the time row and the rate and distance rows below
// them; the stroke strip below the plot shows the rate and speed of every
// stroke of a scanned raw log. The user pages and zooms through the sample,
// clicks a cursor, sets start and stop marks on the plot or on the strip, and
// reads the statistics of the selection; the commands cut, trim, load the
// samples of selected strokes, save them as a new raw log, export them as
// text, filter spikes and derive distance, stroke rate and velocity.
//
// A view keeps what it shows: its samples (with each sample's byte position
// in its raw log), its raw log and its stroke table are its own, so loading a
// file in another view changes nothing here. The shared modules work on the
// globals gData, gStrokeTab, gRawInFileName, gSelStartT and gSelFinishT; a
// command binds gData to the view's samples (the one matrix, never a copy,
// read only: the view writes its samples through its own handle), places the
// view's other values in their globals (Bound) and takes back what the
// command left there, and the globals other than gData keep them after. The
// view owns its samples: they go when it closes.
//
// Processing (Proc Sel, Proc All, Proc Splits, Proc Start and Plot Proc, the
// report of a selection) is a separate front end: its operations are declared
// here and defined in fData02view_proc.cpp; their buttons call them inside Bind.
#pragma once

#include "acquisition/mZQRRaw.h"
#include "analysis/DataViewEdit.h"
#include "analysis/DataViewLayout.h"
#include "core/SampleMatrix.h"
#include "platform/VbColor.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class PictureBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

class fData02view : public QWidget {
    Q_OBJECT
public:
    // The design caption, until a file is loaded.
    static constexpr const char* kDesignCaption = "DataView01";

    explicit fData02view(QWidget* parent = nullptr);
    ~fData02view() override;

    // Loads a file by mode and captions the view; shows nothing itself.
    //   0  raw log, read whole              "Raw Data in " & FN
    //   1  primary data file                "Primary Data in " & FN
    //   2  nothing loaded                   "Typical Patterns"
    //   61 raw log, read whole              "Quorvel Data in " & FN
    //   62 raw log scanned for strokes,     "Quorvel Data in " & FN
    //      the stroke table file written
    // Other modes load nothing. A file that cannot be read is reported and
    // leaves the view empty under its old caption.
    void InitData(const QString& FN, int16_t DType);
    // Why the view shows no channel lane while a session is open (its lanes
    // are the visible rows of the session's channel table); empty when it shows some.
    QString NoLanesText() const;

    // Commands not offered yet, by object name; their buttons stay disabled.
    static QStringList UnbuiltCommands();

    // ---- drawing and view ----

    // Lays the plot and the strip out over the window and draws them.
    void Form_Resize();
    void SetUpPoly();
    void DrawData();
    void DrawRawData();
    void DrawStrokeData();
    void DrawGrid();
    void DrawSelection();
    void DrawNumbers(int RowN);
    void ZoomOut();
    void ZoomIn();
    void MoveView(double LStep);
    int32_t RawXtoLog(double X) const;
    void PicRect(uint32_t LColor);

    // ---- cursor and selection ----

    void PicB_MouseUp(double X);
    void DataNav_MouseUp(double X);
    // Page Down, Page Up, Down, Up and Delete on the plot.
    bool PicB_KeyDown(int key);
    void fSetStartSel();
    void fSetStopSel();
    void SelAllStrokes();

    // ---- editing and export ----

    void fDelete();
    void cmdTrim_Click();
    void cmdGetRawData_Click();
    void cmdSaveStrokes_Click();
    void fSaveData();
    void fExport();
    void fWriteData();
    void Filter();
    void ShowDist();
    void ShowRate();
    void cmdAccVel_Click();
    // "Plot Proc": fPlotProc inside Bind.
    void cmdPlotProc_Click();

    // ---- processing front end (fData02view_proc.cpp) ----

    void fProcSel();
    void fProcAll();
    void fProcSplits();
    bool FillSplits(std::vector<int32_t>& Splits);
    void fProcStart();
    void fPlotProc();

    // ---- event handlers ----

    void CmdArr_Click(int Index);
    void HScroll1_Change();
    void txtFilter_Change();
    void txtInps_Change();
    // A key as the window previews it, bound for the plot or another control;
    // true when the window took it.
    bool Form_KeyDown(int key, const QString& text, bool toPlot);

    // Binds gData to the view's samples, read only, and places its raw log,
    // stroke table and stroke times in the globals; on leaving the scope gData
    // holds again what it held before, and the view takes back the stroke
    // table and times. A command that only reads takes nothing back
    // (takeBack false).
    class Bound {
    public:
        explicit Bound(fData02view& view, bool takeBack = true);
        ~Bound();
        Bound(const Bound&) = delete;
        Bound& operator=(const Bound&) = delete;
        // The binding of the view's samples (the outermost scope's), through
        // which the view takes the samples a reader loaded meanwhile.
        SampleBinding& Samples() { return *mView.mBinding; }

    private:
        fData02view& mView;
        bool mTakeBack;
        std::optional<SampleBinding> mSamples;
    };

    // ---- what the view shows (its own) ----

    SharedMatrix mData;
    std::vector<int32_t> mDataPos;
    std::vector<StrokeRec> mStrokeTab;
    QString mRawInFN;
    double mSelStartT = 0, mSelFinishT = 0;
    // The running distance built by Dist, 0 to the last sample.
    std::vector<double> mDistCurve;

    // ---- window state ----

    QString mRawFN;
    QString mPrimFN;
    int16_t mDType = 0;
    int mSampleRow = -1;
    int mVisCount = 0;
    std::vector<int> mVisChan;
    int mExtraRows = 0;
    bool mInpsChanged = false;
    int32_t mViewStart = 0;
    double mClickX = 0;
    int32_t mCursor = 0;
    // The sample selection's marks. Without a stop mark the selection runs
    // from the start mark to the last sample; a stop mark on sample 0 is a mark.
    int32_t mSelStart = 0;
    std::optional<int32_t> mSelStop;
    double mSelX1 = 0, mSelX2 = 0;
    double mRectY1 = 0, mRectY2 = 0;
    double mSelDur = 0, mSelDist = 0;
    bool mRawSel = false, mStrokeSel = false;
    double mStrokeXStep = 0; // pixels of one stroke-table entry's place on the strip; 0 while none is shown
    double mNavCurX = 0, mNavSelX1 = 0, mNavSelX2 = 0;
    int32_t mSelStroke1 = 0, mSelStroke2 = 0;
    double mSelTime1 = 0, mSelTime2 = 0;
    std::vector<DataViewEdit::RatePointRec> mRateList;
    DataViewLayout::PlotGeometry mGeom;

    // ---- controls ----

    std::array<QPushButton*, 15> CmdArr{}; // 7 (the Delete key) has no button
    QPushButton* cmdTrim = nullptr;
    QPushButton* cmdGetRawData = nullptr;
    QPushButton* cmdSaveStrokes = nullptr;
    QPushButton* cmdAccVel = nullptr;
    QPushButton* cmdPlotProc = nullptr;
    PictureBox* PicB = nullptr;
    QScrollBar* HScroll1 = nullptr;
    PictureBox* DataNav = nullptr;
    std::array<QLineEdit*, 2> txtInps{};
    QLineEdit* txtComments = nullptr;
    QLineEdit* txtFilter = nullptr;
    std::array<QLineEdit*, 2> txtCur{};
    std::array<QLineEdit*, 13> txtSel{}; // 1 to 12
    QLabel* lbCurTime = nullptr;
    QLabel* lbCurDist = nullptr;
    QLabel* lbDurationT = nullptr;
    QLabel* lbStrokes = nullptr;
    QLabel* lbDist = nullptr;
    QLabel* lbSpeed = nullptr;
    QLabel* lbRate = nullptr;
    QGroupBox* frCurrent = nullptr;
    QGroupBox* frSample = nullptr;

    QSize sizeHint() const override;

    static constexpr uint32_t kGrey = RGB(127, 127, 127);
    static constexpr uint32_t kGreen = RGB(0, 255, 0);
    static constexpr uint32_t kRed = RGB(255, 0, 0);
    static constexpr uint32_t kBlue = RGB(0, 0, 255);
    static constexpr uint32_t kBlack = RGB(0, 0, 0);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildControls();
    void Form_Load();
    // The statistics of the sample selection (stop mark, Get Data).
    void selectionStats();
    // After Get Data: the distance and rate rows and the cursor's boxes
    // follow the new samples.
    void followNewSamples();
    // A stroke selection whose start lies on or after its stop holds no
    // stroke: says so, naming what was not done ("loaded", "saved"); true
    // then. Without emptyToo an unmarked selection (both 0) is let through.
    bool refuseStrokeSelection(const QString& what, bool emptyToo);
    // A command that reads the samples, with none loaded: says why nothing was
    // done (after a scan: the strokes' samples come with Get Data). True when refused.
    bool refuseWithoutSamples();
    // A filter box that holds no positive number gets the factor in use back,
    // with a message saying why; true when it was so refused.
    bool refuseFilterBox();
    // Distance of samples start .. stop of the view on the speed channel "Vs",
    // as the distance row puts it between two marks; nullopt without that channel.
    std::optional<double> selectionDistance(int32_t start, int32_t stop) const;
    // The samples the marks select: those between them, whichever was set
    // first; without a stop mark, from the start mark to the last sample.
    std::pair<int32_t, int32_t> markedSamples() const
    {
        if (!mSelStop)
            return {mSelStart, lastSample()};
        return std::minmax(mSelStart, *mSelStop);
    }
    // The samples a processing command takes: markedSamples, a missing stop
    // mark first set on the last sample.
    std::pair<int32_t, int32_t> processedSamples();
    // Whether a sample index lies in the view's matrix.
    bool hasSample(int64_t s) const { return s >= 0 && s <= mData.LastSample(); }
    bool hasStroke(int64_t k) const { return k >= 0 && k < int64_t(mStrokeTab.size()); }
    // After a reader filled gData while the view's samples were bound: the
    // view owns and shows the samples read, and those of a raw log (raw) with
    // their byte positions.
    void takeLoaded(SampleBinding& samples, bool raw);
    // Time of the last sample held, from the first: how much of a log the view holds.
    double heldSpan() const;
    // Says that only the first part of `what` (whose samples were counted in
    // `read`) fits in the view, and how to reach the rest.
    void tellCut(const mZQR::RangeRead& read, const QString& what, const QString& whose, const QString& rest);
    // Says once, as a log is opened, where the unit's clock started again
    // (the times of the time row at which it did), when it did.
    void tellRestarts(const std::vector<double>& at);
    // Sets a text box without it counting as the user's edit.
    static void fill(QLineEdit* box, const QString& text);
    int lastSample() const { return mData.LastSample(); }
    void setXScale(int xScale);
    uint32_t laneColor(int lane) const;

    DataViewLayout::StripScales mStrip;
    int mBindDepth = 0;
    SampleBinding* mBinding = nullptr;
};
