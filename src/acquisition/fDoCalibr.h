// Calibration of one sensor channel. While the unit streams samples the window
// pairs the channel's raw (logical) value with a known physical value - typed
// by the user, or in automatic mode computed from an already calibrated
// reference sensor on every sample - and keeps each pair as a point. After
// every point it refits physical = Q0 + Q1 * logical and plots points and line.
// It analyses the points with quadratic curves, writes the result into the
// channel's row of the channel table and rewrites the session data file,
// stores and loads the points as a ".xcl" file, builds a reference table for a
// non-linear sensor, and can make the line the auto-calibration reference.
//
// Takes samples (Tag "D") between StartData and StopData, and holds the data
// link meanwhile (its closing lets go too). Sees key strokes
// before its controls: a, o, d, s, Space, Enter and Esc act on the window and
// never reach the focused box.
#pragma once

#include "acquisition/mCalibFit.h"
#include "core/DataForm.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

struct ChannelRec;
class PictureBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class fDoCalibr : public QWidget, public DataForm {
    Q_OBJECT
public:
    explicit fDoCalibr(QWidget* parent = nullptr);
    // The designed size: the child window's frame opens around it.
    QSize sizeHint() const override;

    // ---- operations, in the order of the window's interface ----

    // Asks before modified data are discarded; true to go on.
    bool CheckModified();
    // Proposes the reference table's range from the points (txtArrMin, txtArrMax).
    void FindLimits();
    // Makes the channel of box 0 with the line of boxes 3 and 4 the
    // auto-calibration reference and rewrites the settings file.
    void SetAutoCal();
    // Lays the controls out as fractions of the window's size (not used: the
    // window keeps its designed layout).
    void SetControls();
    // Clears the plot and sets its axes and scales.
    void SetCalGr();
    void StartData();
    void StopData();
    void DrawData() override;
    void PutDataPoint();
    void DelLastPoint();
    void DelAllPoints();
    // Adds the point just stored to the running fit.
    void Calculate();
    // Refits over the whole point list.
    void ReCalculate();
    // Writes the line (and an analysis) into the channel's row and rewrites
    // the session data file after a backup.
    void SaveData();
    // Writes the points as a ".xcl" file; an empty FN asks for the name and receives it.
    void SaveRawCalData(QString& FN);
    void LoadRawCalData();
    void AnalyseArr();
    void Analyse0();
    void Analyse1();
    void Analyse2();
    void Analyse3();
    void DrawRegLinear(double Q0, double Q1, uint32_t LCol);
    void DrawRegNonLinear(uint32_t LCol, const mCalibFit::Triple& LQ, const mCalibFit::Triple& LP);
    // Builds and saves the sensor's reference table, then keeps the points of the linear range.
    void CreateRefTable3();

    // ---- event handlers ----

    void cmdArr_Click(int Index);
    void chArr_Click(int Index);
    void opApply_Click(int Index);
    void TBoxArr_Change(int Index);
    // A key seen before the controls; true when the window took it.
    bool Form_KeyPress(int KeyAscii);
    // The repaint: grid, points and fit (nothing while the serial port is open).
    void Form_Paint();

    // The automatic ".xcl" name built at the last button click.
    QString AutoFileName() const { return mAutoFN; }
    // The plot's axes and scales as the drawing uses them.
    mCalibFit::PlotAxes Axes() const;

    // ---- state ----

    int16_t fChan = 0;
    QString fSensorID;
    double fLogVal = 0;
    double fPhysVal = 0;
    double fRefQ0 = 0, fRefQ1 = 0;
    double fLever = 0;
    // Exactly the points put or loaded.
    std::vector<CalPointRec> fPoints;
    int32_t fPntCnt = 0;
    double fSumX = 0, fSumY = 0, fSumXY = 0, fSumXX = 0, fSumYY = 0;
    double fPhysMin = mCalibFit::kPhysMinStart, fPhysMax = mCalibFit::kPhysMaxStart;
    double fChMin = 0, fChMax = 0;
    double fPhysAxMin = 0, fPhysAxMax = 0, fPhysSpan = 0;
    double fLogAxMin = 0, fLogAxMax = 0, fLogSpan = 0;
    float fXScale = 0, fYScale = 0;
    double fRadius = 0;
    double fQ0 = 0, fQ1 = 0, fR2 = 0;
    std::vector<CalPointRec> fUpPoints, fDnPoints;
    mCalibFit::Triple fUpCoef{}, fDnCoef{}, fUpInvCoef{}, fDnInvCoef{};
    double fRup = 0, fRdn = 0;
    double fThreshold = 0;
    bool fAnalysed = false;
    bool fModified = false;
    bool AutoPut = false;
    bool fTorque = false;
    bool fXisLog = true;
    bool fAutoAxes = true;
    int16_t fApproxMode = 1;
    double fCutOff = 0;

    // ---- controls ----

    PictureBox* CalGr = nullptr;
    std::array<QLabel*, 16> LabArr1{};
    std::array<QLineEdit*, 11> TBoxArr{};
    QLineEdit* txtSensID = nullptr;
    QLineEdit *txtArrMin = nullptr, *txtArrMax = nullptr;
    QLineEdit *txtLinMin = nullptr, *txtLinMax = nullptr;
    QPlainTextEdit* txtAnalys = nullptr;
    std::array<QCheckBox*, 4> chArr{};
    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 5> opApply{};
    std::array<QPushButton*, 12> cmdArr{};

    static constexpr uint32_t kGridColor = 50 * 65536 + 50 * 256 + 50; // RGB(50, 50, 50)
    static constexpr uint32_t kBlack = 0;
    static constexpr uint32_t kWhite = 0xFFFFFF;
    static constexpr uint32_t kRed = 255;                               // RGB(255, 0, 0)
    static constexpr uint32_t kBlue = 255 * 65536;                      // RGB(0, 0, 255)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildControls();
    void Form_Load();
    void Form_Unload();
    // The window takes the unit's samples over the serial port: it holds the
    // link (from Start Data to Stop Data), the serial link runs, and no
    // replay sets it aside.
    bool PortOpen() const;
    // "Put Point" and Space in manual mode: a point, or why none can be put.
    void putPointByHand();
    // Row fChan of the channel table, or null when the table has no such row.
    ChannelRec* channelRow();
    // Row fChan for an operation that needs it: shows a message and gives null
    // when the channel is not in the channel table or not in the sample.
    ChannelRec* requireChannel();
    void setCaptionAuto();
    // Least and greatest physical (into fPhysMin, fPhysMax) and logical values of the list.
    mCalibFit::PointsRange GetPointsRange();
    void DrawGrid();
    void DrawPoints(const std::vector<CalPointRec>& list, uint32_t colour);
    void drawCircle(double logical, double physical, uint32_t colour);
    double FitCorrelation(const std::vector<CalPointRec>& set, const mCalibFit::Triple& triple);
    bool PolyFit(const std::vector<CalPointRec>& set, bool yOnX, mCalibFit::Triple& triple);
    void showLine();
    void setSums(const mCalibFit::LineSums& s);
    mCalibFit::LineSums sums() const;
    void twoLineReport();
    bool fitFailed();
    // True when fSensorID can name a file in the session folder; otherwise says why.
    bool sensorIDUsable();

    QString mAutoFN;
};
