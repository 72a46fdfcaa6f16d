// The session dialog: edits the session information of the open session and
// turns it into a session data file in one of three modes. Mode 0 makes a new
// blank file (no channels, no crew), mode 1 saves the current set-up as a new
// file without samples, both in a folder of their own named after the session
// under the base data folder; mode 2 rewrites the current file whole. The
// session name is always built from the date, number and codes of the dialog.
// Apply works on a copy of the session: the record and the current file
// change only once the new file is on disk.
#pragma once

#include "core/SessionTypes.h"

#include <QWidget>
#include <array>
#include <cstdint>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class fSession : public QWidget {
    Q_OBJECT
public:
    explicit fSession(QWidget* parent = nullptr);

    // What Apply did: wrote the file, stopped at the user's No, refused the
    // dialog's input (the dialog stays open), failed to write, or nothing (no mode).
    enum class ApplyResult { Written, Declined, Refused, Failed, Nothing };

    // 0 new blank file, 1 save as a new file, 2 change the current session.
    void InitMode(int16_t LMode);
    // Fills the dialog from the open session and the base folder.
    void LoadSession();
    // Stores the dialog into the session information and builds the session
    // name. False after a message when a box holds what cannot be stored.
    bool SaveSession(SessInfoRec& info) const;
    ApplyResult Apply();

    int16_t fMode = 0;
    // The recording the user agreed to stop for the new session of modes 0
    // and 1 (0 for none): it ends once the new file is written.
    int RecordingStops = 0;

    QLineEdit *txtDate = nullptr, *txtSessNum = nullptr, *txtPlace = nullptr, *txtCoach = nullptr,
              *txtComment = nullptr, *DirLtxt = nullptr;
    std::array<QLineEdit*, 7> txtPars{};
    std::array<QRadioButton*, 2> optSex{};
    std::array<QRadioButton*, 3> optWeight{};
    std::array<QRadioButton*, 9> optBoatType{};
    std::array<QRadioButton*, 4> optAge{};
    QGroupBox *fraSex = nullptr, *fraWeight = nullptr, *fraBoatType = nullptr, *fraAge = nullptr;
    QPushButton *cmdBrowse = nullptr, *cmdApply = nullptr, *cmdOK = nullptr, *cmdCancel = nullptr;

    // Codes stored by the option groups, in option order.
    static constexpr std::array<const char*, 2> kSexCodes{"M", "W"};
    static constexpr std::array<const char*, 3> kWeightCodes{"H", "L", "A"};
    static constexpr std::array<const char*, 9> kBoatCodes{"1x", "2-", "2x", "4-", "4x", "8+", "2+", "4+", "Erg"};
    static constexpr std::array<const char*, 4> kAgeCodes{"A", "B", "J", "M"};

public slots:
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdBrowse_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ApplyResult applyNewFile(bool keepSetup);
    ApplyResult applyCurrent();
};
