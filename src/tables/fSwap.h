// The corrections window: repairs a variable across every processed sample of
// the open session at once (offset, scale, seat swap, rename, replace, average)
// and shows what each command did. The changes stay in memory until Save backs
// up and rewrites the session data file.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class fSwap : public QWidget {
    Q_OBJECT
public:
    explicit fSwap(QWidget* parent = nullptr);

    // Row of the curve of that sample and variable in the open session; -1 when none.
    int GetVarPos(const QString& TestID, const QString& VarID) const;
    // Offset ("O") or scale ("S") the What variable by the number in the offset box.
    void OffScale(const QString& mode);

    QLineEdit *txtWhat = nullptr, *txtWith = nullptr, *txtAverTo = nullptr, *txtOffset = nullptr;
    QListWidget* lstFiles = nullptr;
    QLabel* lbOutput = nullptr;
    QPushButton *cmdOffset = nullptr, *cmdScale = nullptr, *cmdSwap = nullptr, *cmdRename = nullptr,
                *cmdReplace = nullptr, *cmdAverage = nullptr, *cmdSave = nullptr;

    // The names the last command read and the rows it changed.
    QString mWhat, mWith;
    int mCount = 0;

public slots:
    void cmdOffset_Click();
    void cmdScale_Click();
    void cmdSwap_Click();
    void cmdRename_Click();
    void cmdReplace_Click();
    void cmdAverage_Click();
    void cmdSave_Click();

private:
    void readNames();
};
