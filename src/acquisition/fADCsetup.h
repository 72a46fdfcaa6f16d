// The unit set-up window: sampling frequency, serial rate, GPS, clock,
// accelerometer and gyroscope zero, the Bluetooth and BLE slots, the slave
// channel masks, serial number, reset, save, free commands and the start of
// the data stream. It talks to the unit through its own serial port, opened
// with the data link's settings, never through the main window's port. Each
// button acts at once; nothing is applied when the window closes.
#pragma once

#include <QString>
#include <QWidget>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSerialPort;

class fADCsetup : public QWidget {
    Q_OBJECT
public:
    explicit fADCsetup(QWidget* parent = nullptr);
    ~fADCsetup() override;

    // Everything waiting at the port, one character per byte, shown in the
    // reply box; never waits. Empty, with the box left alone, while the port is closed.
    QString ReadResp();
    // Shows the slot tables: each slot's box and address, slots 0 to 7.
    void SetBTrecs();
    void SetBLErecs();
    // True when no item of the list equals the text exactly.
    static bool NotInList(const QString& text, const QListWidget* list);

    // True when the window, as it opened, said that it cannot reach the unit
    // (the TCP link chosen, or the unit's port held by the live link): the
    // command that opened it then keeps no window.
    bool Refused() const { return mRefused; }

    // The slot tables (index = the unit's slot number).
    const std::array<QString, 8>& BTAddr() const { return mBTAddr; }
    const std::array<QString, 8>& BTOn() const { return mBTOn; }
    const std::array<QString, 8>& BLEAddr() const { return mBLEAddr; }
    const std::array<QString, 8>& BLEOn() const { return mBLEOn; }

    // Controls, named as their object names ("opChanSlave_0", "chBTList_3" for arrays).
    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr, *Frame3 = nullptr, *Frame4 = nullptr, *Frame5 = nullptr,
              *Frame6 = nullptr;
    QRadioButton *op25 = nullptr, *op50 = nullptr, *op100 = nullptr;
    QRadioButton *opBaud57 = nullptr, *opBaud115 = nullptr, *opBaud256 = nullptr;
    QRadioButton *opUseGPS = nullptr, *opNoGPS = nullptr;
    std::array<QRadioButton*, 4> opChanSlave{};
    QCheckBox* opHR = nullptr;
    QRadioButton *opNoBT = nullptr, *opManBT = nullptr, *opAutoBT = nullptr;
    QRadioButton *opNoBLE = nullptr, *opManBLE = nullptr, *opAutoBLE = nullptr;
    QPushButton *cmdAppFreq = nullptr, *cmdAppBaud = nullptr, *cmdAppGPS = nullptr, *cmdSetChannels = nullptr;
    QPushButton *cmdSetBT = nullptr, *cmdBTFind = nullptr, *cmdSelBT = nullptr, *cmdDelBT = nullptr;
    QPushButton *cmdBTUp = nullptr, *cmdBTDown = nullptr, *cmdReadBT = nullptr, *cmdRegBT = nullptr;
    QPushButton *cmdSetBLE = nullptr, *cmdBLEFind = nullptr, *cmdSelBLE = nullptr, *cmdDelBLE = nullptr;
    QPushButton *cmdBLEUp = nullptr, *cmdBLEDown = nullptr, *cmdReadBLE = nullptr, *cmdRegBLE = nullptr;
    QPushButton *cmdTime = nullptr, *cmdZeroAcc = nullptr, *cmdADC = nullptr, *cmdSN = nullptr;
    QPushButton *cmdSend = nullptr, *cmdRead = nullptr, *cmdResponce = nullptr, *cmdSave = nullptr;
    QPushButton *cmdReset = nullptr, *cmdRun = nullptr, *cmdExit = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    QListWidget *lstBTfound = nullptr, *lstBTreg = nullptr, *lstBLEfound = nullptr, *lstBLEreg = nullptr;
    std::array<QCheckBox*, 8> chBTList{}, chBLEList{};
    QLineEdit* txtSend = nullptr;
    QPlainTextEdit* txtResp = nullptr;
    QSerialPort* MSComm1 = nullptr;

public slots:
    void cmdAppFreq_Click();
    void cmdAppBaud_Click();
    void cmdAppGPS_Click();
    void cmdSetChannels_Click();
    void cmdSetBT_Click();
    void cmdSetBLE_Click();
    void cmdBTFind_Click();
    void cmdBLEFind_Click();
    void cmdReadBT_Click();
    void cmdReadBLE_Click();
    void cmdRegBT_Click();
    void cmdRegBLE_Click();
    void cmdSelBT_Click();
    void cmdSelBLE_Click();
    void cmdDelBT_Click();
    void cmdDelBLE_Click();
    void cmdBTUp_Click();
    void cmdBLEUp_Click();
    void cmdBTDown_Click();
    void cmdBLEDown_Click();
    void chBTList_Click(int Index);
    void chBLEList_Click(int Index);
    void cmdTime_Click();
    void cmdZeroAcc_Click();
    void cmdADC_Click();
    void cmdSN_Click();
    void cmdSend_Click();
    void cmdRead_Click();
    void cmdResponce_Click();
    void cmdSave_Click();
    void cmdReset_Click();
    void cmdRun_Click();
    void cmdExit_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // One kind of slot (Bluetooth or BLE): its tables and controls.
    struct SlotSide {
        bool Ble = false;
        std::array<QString, 8>* Addr = nullptr;
        std::array<QString, 8>* On = nullptr;
        QListWidget* Found = nullptr;
        QListWidget* Reg = nullptr;
        std::array<QCheckBox*, 8>* Boxes = nullptr;
    };
    SlotSide side(bool ble);

    void buildUi();
    void Form_Load();
    void Form_Unload();
    // Opens the window's own port on the unit's serial device; true when it opened.
    bool openOwnPort();
    // Writes a command line while the port is open.
    void send(const QString& text);
    // Sends and reads the reply at once.
    void sendAndRead(const QString& text);
    void find(bool ble);
    void readSlots(bool ble);
    void registerSlots(bool ble);
    void selectFound(bool ble);
    void deleteSlot(bool ble);
    void moveSlot(bool ble, int step);
    void boxClicked(bool ble, int index);
    void showSlots(bool ble);

    std::array<QString, 8> mBTAddr, mBTOn, mBLEAddr, mBLEOn;
    bool mRefused = false;
};
