// The sample chooser: a modal dialog that lists the processed samples of the
// open session and the seats of its crew. The caller shows it with exec() and
// then reads gSelSample (the chosen descriptor row, from 1; -1 when nothing
// was chosen) and gSelSeat (the chosen seat option, from 1).
#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

class dSamples : public QDialog {
    Q_OBJECT
public:
    explicit dSamples(QWidget* parent = nullptr);

    // Lists the "Sample ID" of every descriptor row in row order.
    void FillTestList();
    // One seat option per crew row, captioned with the rower's name.
    void FillSeats();

    QLabel* lblID = nullptr;
    QListWidget* lstTests = nullptr;
    QGroupBox* Frame1 = nullptr;
    std::vector<QRadioButton*> obSeat; // element 0 is the designed option
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // Number of seat options shown, at least 1.
    int16_t mSeatCount = 1;

public slots:
    void lstTests_Click();
    void OKButton_Click();
    void CancelButton_Click();

private:
    void Form_Load();
    void PlaceSeats();
};
