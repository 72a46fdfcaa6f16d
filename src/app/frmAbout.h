// The About box: the program's title and version, and a button that starts the
// system's information program. One shared instance, shown modally; OK closes
// and forgets it, so the next showing loads it anew.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>

class QFrame;
class QLabel;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    // The shared instance, created and loaded on first use with the owner as parent.
    static frmAbout* Default(QWidget* owner = nullptr);
    // True while the shared instance exists.
    static bool HasDefault();
    // Shows the shared instance modally, owned by the owner window.
    static int ShowModal(QWidget* owner);

    // Finds and starts the system-information program; says so when there is none.
    void StartSysInfo();

    // Registry root of the machine-wide keys.
    static constexpr uint32_t HKEY_LOCAL_MACHINE = 0x80000002u;
    // Reads a text value of the system registry into KeyVal. There is no
    // registry here: it finds nothing, leaves KeyVal empty and returns false.
    static bool GetKeyValue(uint32_t KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal);

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    std::array<QFrame*, 2> Line1{};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

public slots:
    void cmdOK_Click();
    void cmdSysInfo_Click();

private:
    explicit frmAbout(QWidget* owner);
    void Form_Load();
};
