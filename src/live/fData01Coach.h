// The coach's panel: a table of stroke variables for a crew on the water, one
// row per seat (or per scull), one column per target value of the current
// target row, each cell coloured by how it compares with its target; with the
// elapsed time, the stroke count and the last and average stroke rates, and a
// button that starts and ends a recording, its caption saying which it will do
// whichever window started or ended the recording. Every oar has its own cOarVars.
//
// It takes every sample while open (Tag "D"). Space starts or ends a
// recording, Esc closes it. It keeps its place, display mode and sculling mode
// under "fData01Coach". A recording that runs when it opens goes on; closing
// it during a recording ends that recording, stores the session (the oars'
// corrected force offsets) and opens a data view on the new raw log.
#pragma once

#include "core/TakenRows.h"
#include "live/LiveForm.h"
#include "live/cOarVars.h"
#include "live/mLiveStroke.h"

#include <QWidget>
#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class fData01Coach : public QWidget, public LiveForm {
    Q_OBJECT
public:
    explicit fData01Coach(QWidget* parent = nullptr);
    ~fData01Coach() override;

    void InitNameLabs();
    void InitDataLabs();
    void DrawData() override;
    // Samples from another source (a replay started): time, strokes, rates and
    // the oars' values start again, as in a panel just opened.
    void NewSource() override;
    // The logging button's caption follows the recording: start or stop.
    void RecordingChanged() override;
    void NewTables() override;
    // True when a stroke was detected at this sample.
    bool CheckCycle();
    void AdjustTargets();

    // 0 each oar's last stroke, 1 its averages.
    int16_t mDisplayMode = 0;
    // 0 "Right + Left": one row per seat; 1 "Separate": one row per scull.
    int16_t mScullMode = 0;
    QString mBoatType;
    int16_t mSeatN = 0;
    // What the boat type and the number of seats were taken from.
    TakenRows mLayout;
    bool mIsScull = false;
    std::vector<std::unique_ptr<cOarVars>> mOars;
    int16_t mOarN = 0;
    int16_t mVarN = 0;
    double mColW = 0, mRowH = 0;
    // Time, strokes and rates.
    mLiveStroke::CoachStroke mStroke;
    // The panel's own targets: the current target row, halved per scull where
    // rows are sculls. Column i has a target when i is below its size.
    std::vector<double> mTargets;

    // Rows of the table: oars in "Separate" sculling, seats otherwise.
    int Rows() const;
    QLabel* Cell(int row, int column) const;

    // Controls, named as the rest of the program refers to them.
    std::vector<QLabel*> lbLabs;   // 0 "Time (s)", 1 "Strokes", 3 "Rate this stroke", 4 "Rate average"; 2 none
    std::vector<QLabel*> lbData;   // 0 elapsed time, 1 strokes, 2 rate of the last stroke, 3 average rate
    QLabel* Label1 = nullptr;
    QLabel* lbTargGroup = nullptr;
    std::vector<QLabel*> lbSeatName;
    std::vector<QLabel*> lbVarName;
    std::vector<QLineEdit*> txtTargets;
    std::vector<QLabel*> lbV;
    QGroupBox* frDisplay = nullptr;
    std::vector<QRadioButton*> opDisplay;
    QGroupBox* frScull = nullptr;
    std::vector<QRadioButton*> opScull;
    QPushButton* cmdStart = nullptr;
    QPushButton* cmdExit = nullptr;
    // At the top: why no stroke is counted when the panel has no key channel; hidden otherwise.
    QLabel* lbKeyNote = nullptr;

public slots:
    void cmdStart_Click();
    void cmdExit_Click();
    void opDisplay_Click(int Index);
    void opScull_Click(int Index);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void SetupOars();
    // Another boat type or number of seats: the rows, their names and cells
    // laid out again, every oar anew.
    void relayOut();
    void showValues(int row, const cOarVars& a, const cOarVars* b);
    void placeCommands();
    void placeKeyNote();
    // The key channel looked up again, and the stroke detection started afresh.
    void openStroke();
    QLabel* newLabel(const QString& name, const QString& caption, const QRect& at);

    bool mPlaced = false;
};
