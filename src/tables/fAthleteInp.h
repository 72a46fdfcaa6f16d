// The athlete dialog of ergometer testing: edits the athlete of crew row 1,
// the session date, erg type and age group, and saves the whole set-up as a
// new session data file without samples, directly in the folder chosen in its
// folder list (no session folder), named from the date, the running session
// counter and the rower ID. OK works on a copy of the session: the record,
// the current file and the counter change only once the file is on disk.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class fAthleteInp : public QWidget {
    Q_OBJECT
public:
    explicit fAthleteInp(QWidget* parent = nullptr);

    // Stores the dialog into a copy of the session, names the new file in the
    // chosen folder and, when the user lets it, writes it and makes it the
    // current file. False when nothing was written (refused input, the user's
    // No, or a failed write, each with its message).
    bool CreateDataFile();
    // How the last CreateDataFile ended: written, stopped at the user's No,
    // input refused (the dialog stays open), or the write failed (likewise).
    enum class Outcome { Written, Declined, Refused, Failed };
    Outcome LastOutcome = Outcome::Refused;
    // The recording the user agreed to stop for the new session (0 for none):
    // it ends once the new file is written.
    int RecordingStops = 0;

    // The folder chosen in the folder list; empty when none is.
    QString SelectedFolder() const;
    // Opens the folder list at the folder (its nearest existing parent when it is gone).
    void SetFolder(const QString& folder);

    std::array<QLineEdit*, 9> Text1{};
    std::array<QRadioButton*, 2> opGender{};
    std::array<QRadioButton*, 2> opWeght{};
    // Members 0 "Static" and 4 "Dinamic"; 1 to 3 do not exist.
    std::array<QRadioButton*, 5> optBoatType{};
    std::array<QRadioButton*, 3> optAge{};
    QGroupBox *fraGender = nullptr, *fraWeght = nullptr, *fraBoatType = nullptr, *fraAge = nullptr;
    QTreeWidget* DirLB = nullptr;
    QPushButton *cmdOK = nullptr, *cmdCancel = nullptr;

    static constexpr std::array<const char*, 2> kSexCodes{"M", "F"};
    static constexpr std::array<const char*, 2> kWeightCodes{"H", "L"};
    static constexpr std::array<const char*, 5> kBoatCodes{"1x", "", "", "", "4x"};
    static constexpr std::array<const char*, 3> kAgeCodes{"A", "B", "J"};

    // Settings-store section of the window's place and size.
    static constexpr const char* kSection = "fAthleteInp";

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void fillFolderItem(QTreeWidgetItem* item);
    Outcome createFile();

    // Dates as the boxes showed them at load: a box left as it was keeps its stored date.
    QString mBirthText, mStartText;
    bool mPlaced = false;
};
