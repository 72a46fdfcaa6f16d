// The ergometer panel: a live panel for rowing on an ergometer that takes the
// telemetry unit on a serial port of its own rather than through the main
// window. It draws one graph per row of the acquisition display table
// ("View1"), detects strokes on the key channel with the handle force "H1"
// (mErgoStroke), times the catch from the handle and seat velocities, shows
// the time, stroke rate and count, drive time, stroke length and catch factor,
// and records a raw log (Enter), an empty damp log and the monitor comparison
// log. No menu command opens it and the main window's dispatch does not reach
// it (it is not tagged "D"): its own receive handler takes every new packet,
// its timer repaints and takes a sample that came through the main window's
// link (the TCP connection) in the meantime. A recording that runs when it
// opens goes on; closing it during a recording ends that recording and opens
// a data view on the raw log. The main window tells it when the channel table
// changes; it sees for itself when its samples come from a new source.
#pragma once

#include "acquisition/PacketFramer.h"
#include "live/LiveForm.h"
#include "live/mErgoStroke.h"

#include <QFile>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class PictureBox;
class QLabel;
class QPushButton;
class QSerialPort;
class QTimer;
class cData01real;

class fData01RP3 : public QWidget, public LiveForm {
    Q_OBJECT
public:
    // The play mode is the creator's to give before the panel loads: below 10
    // a stroke shows its values and restarts the graphs, below 16 closing
    // during a recording opens a data view on it.
    explicit fData01RP3(int16_t playMode = 0, QWidget* parent = nullptr);
    ~fData01RP3() override;

    int16_t mPlayMode = 0;
    // Point ring of the graphs: previous, current and next index.
    int32_t mPrevP = 0, mCurP = 0, mNextP = 1;

    // One new sample of gRawRow: strokes, labels, graphs, catch.
    void DrawData() override;
    // The key channel as the table has it now, and the graphs' channels; the count goes on.
    void NewTables() override;
    // Samples of another source (the unit after its clock went back): the
    // strokes, the catch timing and the graphs start again, the count with them.
    void NewSource() override;
    bool CheckCycle();
    bool CheckCatch();
    void DrawModels() {}
    // 6 closes; 0 to 2, 4, 5 move the play row to gCurTime and draw; others nothing.
    void DoAction(int16_t Index);

    // ---- controls ----
    PictureBox* Picture1 = nullptr;
    // On the graph area: why no stroke is counted when the panel has no key channel; hidden otherwise.
    QLabel* lbKeyNote = nullptr;
    // Captions: 0 "Time (s)", 1 "Strokes", 2 "Stroke Rate", 3 "Average", 4 "Drive Time (s)",
    // 5 the prompt line, 6 "Last Stroke", 7 "Stroke Length", 8 "Seat Travel (m)",
    // 9 "Max.Handle Speed (m/s)", 10 "Catch Factor (ms)", 11 "Rowing Style Factor (%)",
    // 12 "Max.Seat Speed (m/s)".
    std::array<QLabel*, 13> lbLabs{};
    // Values under "Last Stroke": 0 time, 1 catch factor, 2 stroke rate, 3 stroke
    // count, 4 drive time, 7 stroke length (5, 6, 8, 9: nothing computes them).
    std::array<QLabel*, 10> lbData{};
    // The column under "Average": nothing writes it.
    std::array<QLabel*, 10> lbPMI{};
    QPushButton *cmdDamp = nullptr, *cmdLog = nullptr;
    QTimer* Timer1 = nullptr;
    QSerialPort* MSComm1 = nullptr;

    // ---- state, for the tests ----
    const mErgoStroke::ErgStroke& Stroke() const { return mStroke; }
    const mErgoStroke::ErgCatch& Catch() const { return mCatch; }
    double CatchFactor() const { return mCatchFactor; }
    const std::vector<std::unique_ptr<cData01real>>& Views() const { return mViews; }
    bool DampLogOn() const { return mDampOn; }

public slots:
    // Bytes on the panel's own port: every whole packet is decoded, logged and drawn.
    void MSComm1_OnComm();
    // Every 40 ms: a sample that reached gRawRow another way is taken; otherwise only a repaint.
    void Timer1_Timer();
    void cmdDamp_Click();
    void cmdLog_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildControls();
    void Form_Load();
    // Clears the graph area, redraws the frames and sets the prompt by the logging state.
    void Form_Paint();
    void Form_Resize();
    void setPrompt();
    // One graph per "View1" row, as the panel opens (makeViews) or for comparing.
    std::vector<std::unique_ptr<cData01real>> newViews();
    void makeViews();

    std::vector<std::unique_ptr<cData01real>> mViews;
    mErgoStroke::ErgStroke mStroke;
    mErgoStroke::ErgCatch mCatch;
    // The rows the stroke and catch detection stand on.
    TakenRows mRows;
    double mCatchFactor = 0;
    PacketFramer mFramer;
    int32_t mSeenPackets = 0;
    QFile mDamp;
    bool mDampOn = false;
    bool mPlaced = false;
};
