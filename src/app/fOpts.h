// The options dialog "The Main Options": the program-wide settings (data link,
// stroke detection, processing, splits, colours and line width, calibration
// sensors, live-feedback zones and targets, language) and part of the current
// session's header. One shared instance, shown modeless as a child window of
// the main window; closing it forgets it, so the next showing loads it anew
// from the globals and the settings store.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class fOpts : public QWidget {
    Q_OBJECT
public:
    // The shared instance, created and loaded on first use.
    static fOpts* Default();
    // True while the shared instance exists.
    static bool HasDefault();

    // Writes every control back to the globals, the session header and the
    // settings store, then rewrites the settings file and the session data
    // file. A whole-number box outside its range (or a piece count outside 0 to
    // 10, or a "Processing Runs" text that is not a number) is refused with a
    // message before anything is stored; the result is then false.
    bool SaveMain();

    // Handles Enter (13: OK) and Esc (27: close) for every control of the
    // dialog; true when the key was taken.
    bool Form_KeyPress(int KeyAscii);

    // The colour the colour dialog starts on: the last one chosen in it since
    // the dialog was loaded, black before the first.
    uint32_t CommonDialog1Color() const { return mDlgColor; }

    // ---- controls, named as the rest of the program refers to them ----

    QTabWidget* SSTab1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Tab 0 "Current File".
    std::array<QRadioButton*, 4> opMode{};
    QLineEdit* txtSlavesNum = nullptr;
    std::array<QLineEdit*, 7> txtPage1{}; // 4 key channel ID, 5 threshold, 6 sample counter
    std::array<QLabel*, 5> lbInfo1{};     // 0 channel count, 2 sampling frequency, 4 key channel number

    // Tab 1 "Splits".
    std::array<QRadioButton*, 4> obSplitPar{};
    QLineEdit* txtVChan = nullptr;
    QLineEdit* txtVQ0 = nullptr;
    QLineEdit* txtVQ1 = nullptr;
    QLineEdit* txtPieceNum = nullptr;
    std::array<QLineEdit*, 10> txtPieceLen{};
    std::array<QLabel*, 10> lPieceLen{};

    // Tab 2 "Colors".
    std::array<QLabel*, 9> lbColorInp{};
    std::array<QLabel*, 15> lbColors{};
    std::array<QFrame*, 5> LineWd{};
    std::array<QLabel*, 5> lbLineWd{};
    QLineEdit* txtBkPicFN = nullptr;

    // Tab 3 "General".
    std::array<QRadioButton*, 2> opConnection{};
    QLineEdit* txtCOMport = nullptr;
    QLineEdit* txtTCPaddress = nullptr;
    QLineEdit* txtTCPport = nullptr;
    std::array<QRadioButton*, 4> opKeyMode{};
    QCheckBox* chkErgoMode = nullptr;
    QCheckBox* chkInBoatMode = nullptr;
    std::array<QLineEdit*, 5> txtGeneral{}; // 2 std. filter, 4 rowers' database
    QLineEdit* txtProcRuns = nullptr;
    QCheckBox* chkExpSTD = nullptr;

    // Tab 4 "Calibr".
    QCheckBox* chCalibr = nullptr;
    QCheckBox* chAutoSwitch = nullptr;
    std::array<QLineEdit*, 3> txtCalibr{};
    std::array<QLabel*, 6> lbCalibr{};
    std::array<QRadioButton*, 5> obIsActive{};
    std::array<QLineEdit*, 5> txtCalName{};
    std::array<QLineEdit*, 5> txtCalCh{};
    std::array<QLineEdit*, 5> txtQ0{};
    std::array<QLineEdit*, 5> txtQ1{};
    std::array<QLineEdit*, 5> txtChToCal{};

    // Tab 5 "Feedback".
    QLineEdit *txtCFLow = nullptr, *txtCFHigh = nullptr, *txtCFmarg = nullptr, *txtCFslope = nullptr;
    QLineEdit *txtRSFLow = nullptr, *txtRSFHigh = nullptr, *txtRSFmarg = nullptr;
    QLineEdit *txtFFLow = nullptr, *txtFFHigh = nullptr, *txtFFmarg = nullptr, *txtFFslope = nullptr;
    QLineEdit* txtSeatChan = nullptr;
    QLineEdit* txtTrunkChan = nullptr;
    std::array<QRadioButton*, 2> opRSF{};
    std::array<QLineEdit*, 2> txtRSFmode{};
    QCheckBox *chIsTargVals = nullptr, *chIsTargCurves = nullptr, *chDoReZero = nullptr;
    QCheckBox *chIsCurves = nullptr, *chIsValue = nullptr, *chIsSound = nullptr;
    QLineEdit* txtModelsFN = nullptr;

    // Browse buttons: 0 rowers' database, 1 background picture, 2 targets file.
    std::array<QPushButton*, 3> cmdBrowse{};

    // Tab 6 "Language".
    std::array<QRadioButton*, 2> opLang{};

public slots:
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void lbColorInp_DblClick(int Index);
    void lbLineWd_Click(int Index);
    void cmdBrowse_Click(int Index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    fOpts();
    void Form_Load();
    void buildCurrentFileTab();
    void buildSplitsTab();
    void buildColorsTab();
    void buildGeneralTab();
    void buildCalibrTab();
    void buildFeedbackTab();
    void buildLanguageTab();
    // False, after a message naming the box, when a box holds a value its global cannot take.
    bool checkBoxes();
    // "Samples Count" as last shown: a box left so keeps the session's counter,
    // which a recording started meanwhile has moved on.
    QString mShownSampleCount;
    void setLineWidthBorder(int Index, bool on);

    uint32_t mDlgColor = 0;
};
