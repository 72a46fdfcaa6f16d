// The targets editor: the target table of "Targets.ini" in a grid, one row per
// target group, its columns named by the table's header row (six text columns,
// then one number column per target value). The grid is an editing copy read
// from the file when the window opens: OK makes it the table in memory and on
// disk (the old file kept as ".bak"); Cancel or closing the window drops it.
// The current target of the live panels is chosen again at the next start.
// The window keeps its place, size and column widths under "TargGrid".
#pragma once

#include <QWidget>
#include <cstdint>

class DataGrid;
class QPushButton;
class RecordSet;

class fTargets : public QWidget {
    Q_OBJECT
public:
    explicit fTargets(QWidget* parent = nullptr);

    // Builds the empty editing copy from the table's header row.
    void InitFields();
    QSize sizeHint() const override;

    DataGrid* DataGrid1 = nullptr;
    QPushButton *cmdOK = nullptr, *cmdCancel = nullptr, *cmdAdd = nullptr, *cmdDelete = nullptr;

    RecordSet* mRecSet = nullptr;
    int16_t mColCount = 0;  // grid columns
    int16_t mLastValue = -1; // last value index of the header row

public slots:
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void copyIn();
    void copyOut();
    void placeControls();

    bool mPlaced = false;
};
