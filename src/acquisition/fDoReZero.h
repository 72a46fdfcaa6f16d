// Re-zeroing of sensor channels while the unit streams samples. Each row shows
// one channel's live logical (raw) and physical value; "Re&Zero" takes every
// row's current logical value as its new logical zero and computes the offset
// that makes it read 0 (Q0 = -Q1 * logical), and "&Save Data" stores them in
// the channel table and rewrites the session data file. Reference-table
// channels are re-zeroed by shifting their table. Rows come by channel group
// (the "&Groups" options) or one parameter ID at a time ("Add Channel"), nine
// at most.
//
// With the Calibrator property set (by the opener, right after creating the
// window) row 0 is the auto-calibration reference sensor (gAutoCalCh,
// gAutoCalQ0, gAutoCalQ1), and saving stores its offset in the settings file
// instead.
//
// Takes samples (Tag "D") between StartData and StopData, and holds the main
// window's serial port meanwhile (its closing lets go too). Sees key strokes
// before its controls: a, o, s, Space and Esc act on the window and never
// reach the focused box.
#pragma once

#include "acquisition/mReZero.h"
#include "core/DataForm.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class fDoReZero : public QWidget, public DataForm {
    Q_OBJECT
    Q_PROPERTY(bool Calibrator READ IsCalibrator WRITE setCalibrator)
public:
    explicit fDoReZero(QWidget* parent = nullptr);

    // False: channels of the session; True: the calibrator. The window loads
    // again in the mode set; once rows have been added it keeps its mode.
    bool IsCalibrator() const { return mCalibrator; }
    void setCalibrator(bool on);

    // ---- operations, in the order of the window's interface ----

    // Asks for a parameter ID and adds its row.
    void AddNewContr();
    // Adds rows: with ArrN 1 to 5 the channels of that group, with ArrN 0 or
    // less the one parameter ID Index. IDs that name no channel are passed over.
    void CreateControls(int16_t ArrN, const QString& Index);
    void DrawData() override;
    // Fills the rows from the channel table (or the calibrator's settings),
    // holds the data link (mComFast::HoldDataPort) and tags the window "D".
    void StartData();
    // Adds the rows of group Index (0 to 4), after asking when a re-zero is unsaved.
    void opParGr_Click(int16_t Index);
    // Takes the current logical values as the new zeros.
    void ReZero();
    // Stores the zeros: into the session, or for the calibrator into the settings file.
    void SaveData();
    // Untags the window and lets go of the main window's serial port, which
    // closes unless another holds it.
    void StopData();
    // Takes the zeros from the last packet read of a raw log instead.
    void GetFromLoggerFile();

    // ---- event handlers ----

    void cmdArr_Click(int Index);
    // The user changed a Q1 box: the row's channel takes the gain at once
    // (the calibrator's boxes only show its gain).
    void txtQ1_Change(int Index);
    // A key seen before the controls; true when the window took it.
    bool Form_KeyPress(int KeyAscii);
    // False when the user keeps the window open rather than discard a re-zero.
    bool Form_Unload();

    // ---- state ----

    std::array<int16_t, mReZero::kMaxRows> mRows{};
    int16_t mRowCount = 0;
    std::array<int32_t, mReZero::kMaxRows> mLogVal{};
    std::array<double, mReZero::kMaxRows> mPhysVal{};
    std::array<double, mReZero::kMaxRows> mNewQ0{};
    std::array<double, mReZero::kMaxRows> mLogZero{};
    bool mModified = false;
    float mRowHeight = 0;
    // Rows 1 to 5 (the groups) by columns 1 to 8; row and column 0 unused.
    std::array<std::array<QString, mReZero::kGroupSize + 1>, mReZero::kGroups + 1> mParamIDs;

    // ---- controls ----

    std::array<QPushButton*, 7> cmdArr{};
    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 5> opParGr{};
    // Column captions: "Name(s)", "Channel", "Logical Value", "Physical Value",
    // "Old Q0", "New Q0", "Q1", "Logical Zero".
    std::array<QLabel*, 8> Label1{};
    // Row arrays: element 0 is always there, the others are made with their row.
    std::array<QLineEdit*, mReZero::kMaxRows> txtNames{};
    std::array<QLineEdit*, mReZero::kMaxRows> txtChans{};
    std::array<QLabel*, mReZero::kMaxRows> LogVals{};
    std::array<QLabel*, mReZero::kMaxRows> PhysVals{};
    std::array<QLabel*, mReZero::kMaxRows> txtOldQ0{};
    std::array<QLabel*, mReZero::kMaxRows> txtNewQ0{};
    std::array<QLineEdit*, mReZero::kMaxRows> txtQ1{};
    std::array<QLabel*, mReZero::kMaxRows> txtLZero{};

    // The designed size: the child window's frame opens around it.
    QSize sizeHint() const override;

    static constexpr uint32_t kRed = 255;          // RGB(255, 0, 0)
    static constexpr uint32_t kBlue = 255 * 65536; // RGB(0, 0, 255)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildControls();
    void Form_Load();
    // Makes element r of the eight row arrays below element 0, styled as it.
    void makeRow(int r);
    // Row i's channel, shown as its channel table row says.
    void fillRowFromChannel(int i, int16_t ch);

    bool mCalibrator = false;
    // Rows have been added by a group or by parameter ID.
    bool mRowsAdded = false;
};
