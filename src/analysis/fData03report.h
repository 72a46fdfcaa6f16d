// The report window: one processed sample as a set of graphs laid out by the
// session's report display table ("View3"), one cData03report per row, each
// with a name label; in a table area on the left one statistics line per
// function a row asks for. It shows primary data (a range of gData), the
// typical stroke last computed (mProcess::gCycSum2) or a stored sample, whose
// curves it first copies into the typical-stroke matrix.
//
// Each graph computes its curve when the report is filled and keeps it, so the
// report goes on showing what it was opened on whatever is loaded or
// processed afterwards. It carries the Tag "D": the main window redraws it
// after every sample received and closes it with the live windows.
#pragma once

#include "analysis/cData03report.h"
#include "core/DataForm.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class PictureBox;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;

class fData03report : public QWidget, public DataForm {
    Q_OBJECT
public:
    static constexpr const char* kDesignCaption = "Data View";
    // Mode flags of InitData.
    static constexpr int16_t kPrimary = cData03report::kPrimary;
    static constexpr int16_t kTypical = cData03report::kTypical;
    static constexpr int16_t kStored = 32;

    explicit fData03report(QWidget* parent = nullptr);
    ~fData03report() override;

    // Fills the report by the mode flags: 8 samples first..last of gData, 16
    // the typical stroke, whose rate (strokes a minute) is rate, 32 the stored
    // sample of descriptor row first (turned into 16, at the sample's own
    // rate). Builds the graphs, lays them out, draws them and writes the
    // statistics. The caller shows the window.
    void InitData(int16_t LMode, int32_t first, int32_t last, double rate);

    // A new report on the stored sample of descriptor row `row` (from 1), shown
    // as a child window of the main window (a window of its own without one).
    static fData03report* OpenStoredSample(int row);
    // The same by sample ID; nullptr when no descriptor row has that ID.
    static fData03report* OpenSampleID(const QString& sampleID);
    // Shows a report made by a lower window, as a child window of the main window when there is one.
    static void ShowReport(fData03report* report);

    void SetDrawScale();
    void DrawData() override;
    void DrawPlot();
    void DrawNorm();
    void PrintReport();

    // Table area (a quarter of the width while "Table" is checked) and graph
    // area under the menu; the graphs rescaled and drawn anew.
    void Form_Resize();
    // Toggles "Table" and lays the window out again.
    void mnuReportIsTable_Click();

    int16_t mPlayMode = 0;
    // Rate of the typical stroke shown, strokes a minute: its points lie a
    // fiftieth of its period apart.
    double mRate = 0;
    // One graph per "View3" row for each mode shown; empty lists for a mode not shown.
    std::vector<std::unique_ptr<cData03report>> mPrimGraphs;
    std::vector<std::unique_ptr<cData03report>> mTypGraphs;

    QMenuBar* menuBar = nullptr;
    QMenu* mnuReportOpts = nullptr;
    QAction* mnuReportIsTable = nullptr;
    PictureBox* picGraph = nullptr;
    PictureBox* picTable = nullptr;
    std::vector<QLabel*> lParName; // one per "View3" row
    std::vector<QLabel*> txtR1;    // statistics lines; 0 is the designed "Report"

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Form_Load();
    // Stored sample of descriptor row `row`: its curves into the typical-stroke
    // matrix, its rate into mRate.
    void loadStoredSample(int row);
    // Label tops of the load, in 70ths of the graph area's height.
    std::vector<int> mLabelTop;
    // The curves are on the canvas since it was last cleared.
    bool mDrawn = false;
    int innerTop() const;
};
