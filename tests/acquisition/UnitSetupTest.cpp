// The unit set-up window against a pseudo-terminal that answers like the unit:
// what each control writes on the wire, what it stores, the scans and the
// slot tables.
#include "acquisition/fADCsetup.h"
#include "acquisition/mComLink.h"
#include "acquisition/mUnitCmd.h"
#include "app/frmMain.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "support/TestEnv.h"
#include "support/UnitLink.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Settings section that every test writes with Settings::SaveSetting and reads back through
// stored(), so both sides name the same place.
const QString kOptions = QStringLiteral("Options");

// The unit: records every byte the program writes and answers the scripted
// command lines it has received whenever it is polled. The program's waits
// poll it, so it answers every command within the wait that follows, however
// slow the machine (bytes written to a pseudo-terminal are readable at once).
class ScriptedUnit {
public:
    // The program opens this pair's slave path as its serial port, and the test works the other
    // end: Received takes what the program wrote and Send puts bytes where the program will read
    // them.
    UnitLink::PtyUnit Pty;
    // Command line (without its carriage return) -> the unit's answer.
    std::map<QByteArray, QByteArray> Answers;

    // Each poll adds the new bytes to two buffers: mWire, which Take hands back, and mPending,
    // which holds lines not yet answered. The unit answers only complete lines that end in a
    // carriage return, so "#SN?\r#MO" answers "#SN?" if it is scripted and keeps "#MO" until its
    // carriage return arrives. A line with no scripted answer is consumed without a reply.
    void Poll()
    {
        const QByteArray got = Pty.Received();
        mWire += got;
        mPending += got;
        qsizetype cr;
        // Each pass removes one line and its carriage return. If two commands arrive in one read,
        // both are answered, in the order they were sent.
        while ((cr = mPending.indexOf('\r')) >= 0) {
            const QByteArray line = mPending.left(cr);
            mPending.remove(0, cr + 1);
            // The lookup key is the line without its carriage return. The set-up line "#SETUP<CR>"
            // gets a reply only if that exact text is a key.
            if (const auto it = Answers.find(line); it != Answers.end())
                Pty.Send(it->second);
        }
    }
    // Everything written since the last Take.
    QByteArray Take()
    {
        // Polling first counts and answers bytes written since the last poll, so the returned
        // record is complete.
        Poll();
        QByteArray w = mWire;
        mWire.clear();
        return w;
    }

private:
    // Take clears mWire but never mPending. A command split across two Takes is still answered
    // once its carriage return comes.
    QByteArray mWire, mPending;
};

// Each test gets a new scripted unit, a new scratch session file and a wait driver that polls the
// unit instead of sleeping.
class UnitSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If the pseudo-terminal did not open, nothing the program writes could be seen. The fatal
        // assertion here stops the test before its body runs.
        ASSERT_TRUE(unit.Pty.IsOpen());
        // The program picks its serial port from this list. With only the unit's slave path in it,
        // the unit is COM port 1. The list is colon-separated, as one test below shows with two
        // paths.
        qputenv("KESTANE_SERIAL_PORTS", unit.Pty.SlavePath().toLocal8Bit());
        // Every wait of the protocol lasts until the unit has answered; what a
        // test does during a wait runs then, once.
        mGlobFunc::SetWaitDriver([this](double seconds) {
            // Recording each wait's length lets a test check which wait ran, and how many.
            waits.push_back(seconds);
            unit.Poll();
            // std::exchange clears the hook before calling it. The action therefore runs once,
            // even if it starts further waits, for example by clicking a button that reads.
            if (DuringWait)
                std::exchange(DuringWait, nullptr)();
            // Running events here lets the port's reads and posted events happen during the wait,
            // which returns at once instead of sleeping.
            QCoreApplication::processEvents();
        });
        // Creates the session file in the scratch folder as "Sess". The Set Slave tests rewrite
        // this file, and this path is how they read it back.
        session = UnitLink::MakeSession(TestEnv::ScratchFolder(), QStringLiteral("Sess"), 61, 2, 8);
    }
    // Destroys the window first, so its port closes while the unit and the fixture captured by the
    // wait driver still exist.
    void TearDown() override { dlg.reset(); }

    // Opens the window and takes the set-up command off the wire.
    void Open()
    {
        // Constructing the window opens its port and writes the set-up command. The assertions
        // below check both.
        dlg = std::make_unique<fADCsetup>();
        dlg->show();
        ASSERT_TRUE(dlg->MSComm1->isOpen());
        // The literal text "<CR>" is followed by a real carriage return. Taking the record here
        // means each test's later Take sees only what its own controls wrote.
        ASSERT_EQ(unit.Take(), QByteArray("#SETUP<CR>\r"));
    }
    // The unit answers what it has received, and the program's events run.
    void Settle()
    {
        // Used after the test itself calls Pty.Send or scripts a reply: it makes those bytes
        // readable by the program before the next click, without going through a wait.
        unit.Poll();
        QCoreApplication::processEvents();
    }

    // Returns the item texts in row order, for comparison with a QStringList.
    static QStringList items(const QListWidget* l)
    {
        QStringList s;
        for (int i = 0; i < l->count(); ++i)
            s << l->item(i)->text();
        return s;
    }
    // Reads the saved text, so choices compare as strings such as "100".
    static QString stored(const char* key) { return Settings::GetSetting(kOptions, QString::fromLatin1(key)); }

    // Eight Bluetooth slots as the unit reports them.
    static QByteArray btSlots(const QStringList& addr, const QList<int>& on)
    {
        QByteArray r;
        for (int i = 0; i < addr.size(); ++i)
            r += "#WLDEVCFG:" + QByteArray::number(i) + ',' + QByteArray::number(on[i]) + ',' + addr[i].toLatin1() +
                 "\r\n";
        return r;
    }
    static QStringList eightAddresses()
    {
        QStringList a;
        for (int i = 0; i < 8; ++i)
            a << QStringLiteral("A00%1,B00%1,C00%1").arg(i);
        return a;
    }
    // Fills the Bluetooth slots from the unit: addresses A00i..., slot 2 and 5 on.
    void readEightBTSlots()
    {
        // Scripts the slot reply, reads it through the button, and takes the query off the record.
        // Tests that call this start with a clean wire.
        unit.Answers["#WLDEVCFG?"] = btSlots(eightAddresses(), {0, 0, 1, 0, 0, 1, 0, 0});
        dlg->cmdReadBT->click();
        ASSERT_EQ(dlg->lstBTreg->count(), 8);
        unit.Take();
    }
    // Snapshots the check state of the eight Bluetooth boxes, so tests can compare them before and
    // after a move.
    std::array<bool, 8> btBoxes() const
    {
        std::array<bool, 8> b{};
        for (size_t i = 0; i < 8; ++i)
            b[i] = dlg->chBTList[i]->isChecked();
        return b;
    }

    // Declared before dlg, so it is destroyed after the window.
    ScriptedUnit unit;
    QString session;
    std::unique_ptr<fADCsetup> dlg;
    // The seconds of every wait the program made, and what to do during the next one.
    std::vector<double> waits;
    std::function<void()> DuringWait;
};

} // namespace

// Looks each control up by object name with findChild, so renaming a control in the form, or
// changing its caption, fails here.
TEST_F(UnitSetupTest, ControlsAreNamedAndCaptioned)
{
    Open();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Quorvel Setup"));
    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {
        {"cmdAppFreq", "Apply &Frequency"}, {"cmdAppBaud", "Apply &Baud Rate"}, {"cmdAppGPS", "Apply &GPS"},
        {"cmdSetChannels", "Set Slave"},    {"cmdSetBT", "Set BlueTooth"},      {"cmdBTFind", "Find BlueTooth"},
        {"cmdSelBT", "=>"},                 {"cmdDelBT", "<="},                 {"cmdBTUp", "Up"},
        {"cmdBTDown", "Down"},              {"cmdReadBT", "Read BlueTooth"},    {"cmdRegBT", "Register BlueTooth"},
        {"cmdSetBLE", "Set BLE"},           {"cmdBLEFind", "Find BLE sensors"}, {"cmdSelBLE", "=>"},
        {"cmdDelBLE", "<="},                {"cmdBLEUp", "Up"},                 {"cmdBLEDown", "Down"},
        {"cmdReadBLE", "Read BLE"},         {"cmdRegBLE", "Register BLE"},      {"cmdTime", "Real Time"},
        {"cmdZeroAcc", "&Zero Acc,Gyro"},   {"cmdADC", "&ADC"},                 {"cmdSN", "Serial Number"},
        {"cmdSend", "Send"},                {"cmdRead", "Rea&d Master"},        {"cmdResponce", "Read Responce"},
        {"cmdSave", "&Save to Master"},     {"cmdReset", "R&eset"},             {"cmdRun", "&Run and Exit"},
        {"cmdExit", "&Cancel"},
    };
    for (const auto& b : buttons) {
        auto* w = dlg->findChild<QPushButton*>(QString::fromLatin1(b.name));
        // Stops the test at the first missing button, because the next line would dereference a
        // null pointer.
        ASSERT_NE(w, nullptr) << b.name;
        EXPECT_EQ(w->text(), QString::fromLatin1(b.caption)) << b.name;
    }
    const struct {
        const char* name;
        const char* caption;
    } options[] = {{"op25", "25 Hz"},           {"op50", "50 Hz"},          {"op100", "100 Hz"},
                   {"opBaud57", "57 600"},      {"opBaud115", "115 200"},   {"opBaud256", "256 000"},
                   {"opUseGPS", "Use GPS"},     {"opNoGPS", "NO GPS"},      {"opChanSlave_0", "4"},
                   {"opChanSlave_1", "8 normal"}, {"opChanSlave_2", "8 wireless"}, {"opChanSlave_3", "16 (old)"},
                   {"opNoBT", "NO BT"},         {"opManBT", "Manual BT"},   {"opAutoBT", "Auto BT"},
                   {"opNoBLE", "NO BLE"},       {"opManBLE", "Manual BLE"}, {"opAutoBLE", "Auto BLE"}};
    for (const auto& o : options) {
        auto* w = dlg->findChild<QRadioButton*>(QString::fromLatin1(o.name));
        ASSERT_NE(w, nullptr) << o.name;
        EXPECT_EQ(w->text(), QString::fromLatin1(o.caption)) << o.name;
    }
    // For each kind, the eight boxes are named with their slot index as a suffix, and the index is
    // also their caption.
    for (int i = 0; i < 8; ++i) {
        for (const char* kind : {"chBTList_", "chBLEList_"}) {
            auto* box = dlg->findChild<QCheckBox*>(QString::fromLatin1(kind) + QString::number(i));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), QString::number(i));
        }
    }
    EXPECT_EQ(dlg->opHR->text(), QStringLiteral("Heart Rate"));
    EXPECT_EQ(dlg->Label2->text(), QStringLiteral("ON/OFF  Registered"));
    EXPECT_EQ(dlg->Label3->text(), QStringLiteral("Input a command to send"));
    // The four lists, the command edit, the response box and the serial port are found by object
    // name only; their captions are not checked.
    for (const char* n : {"lstBTfound", "lstBTreg", "lstBLEfound", "lstBLEreg"})
        EXPECT_NE(dlg->findChild<QListWidget*>(QString::fromLatin1(n)), nullptr) << n;
    EXPECT_NE(dlg->findChild<QLineEdit*>(QStringLiteral("txtSend")), nullptr);
    EXPECT_NE(dlg->findChild<QPlainTextEdit*>(QStringLiteral("txtResp")), nullptr);
    EXPECT_NE(dlg->findChild<QSerialPort*>(QStringLiteral("MSComm1")), nullptr);
    // Lists and slot tables start empty of the unit's data.
    EXPECT_EQ(dlg->lstBTreg->count() + dlg->lstBTfound->count() + dlg->lstBLEreg->count() + dlg->lstBLEfound->count(), 0);
}

// Each case writes five settings, or deletes a setting where its value is null. It then sets the
// session's slave channels and wireless flag, opens the window and checks which radio in each
// group is checked. For example, the first case deletes everything and uses 8 channels, not
// wireless, which gives 25 Hz, 57 600, Use GPS, NO BT, NO BLE and slave option 1. A stored
// frequency of "30" matches no radio, so that group has nothing checked.
TEST_F(UnitSetupTest, OpeningSelectsTheStoredSettings)
{
    const struct {
        const char *freq, *bauds, *gps, *bt, *ble;
        int slaveChans;
        bool wireless;
        // Member pointers name the radio expected in each group. A null pointer means every radio
        // in that group is unchecked.
        QRadioButton* fADCsetup::*freqOp; // nullptr: none selected
        QRadioButton* fADCsetup::*baudOp;
        QRadioButton* fADCsetup::*gpsOp;
        QRadioButton* fADCsetup::*btOp;
        QRadioButton* fADCsetup::*bleOp;
        // Index into opChanSlave. In the table, 6 channels give option 0 with Heart Rate, 10
        // wireless give option 2 with Heart Rate, 18 give option 3 with Heart Rate, and 12 give no
        // option.
        int slaveOp; // -1 none
        bool hr;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, nullptr, 8, false, &fADCsetup::op25, &fADCsetup::opBaud57,
         &fADCsetup::opUseGPS, &fADCsetup::opNoBT, &fADCsetup::opNoBLE, 1, false},
        {"30", "256000", "0", "2", "1", 10, true, nullptr, &fADCsetup::opBaud256, &fADCsetup::opNoGPS,
         &fADCsetup::opAutoBT, &fADCsetup::opManBLE, 2, true},
        {"100", "115200", "1", "1", "2", 12, false, &fADCsetup::op100, &fADCsetup::opBaud115, &fADCsetup::opUseGPS,
         &fADCsetup::opManBT, &fADCsetup::opAutoBLE, -1, false},
        {"50", "9600", "3", "5", "-1", 6, false, &fADCsetup::op50, nullptr, nullptr, nullptr, nullptr, 0, true},
        {"25", "57600", "1", "0", "0", 18, true, &fADCsetup::op25, &fADCsetup::opBaud57, &fADCsetup::opUseGPS,
         &fADCsetup::opNoBT, &fADCsetup::opNoBLE, 3, true},
    };
    // Numbers the cases for SCOPED_TRACE, so a failure names its row.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n++);
        const std::pair<const char*, const char*> keys[] = {
            {"gDataFreq", c.freq}, {"gZQRbauds", c.bauds}, {"gZQR_GPS", c.gps}, {"gZQR_BT", c.bt}, {"gZQR_BLE", c.ble}};
        for (const auto& [key, value] : keys) {
            if (value)
                Settings::SaveSetting(kOptions, QString::fromLatin1(key), QString::fromLatin1(value));
            else
                Settings::DeleteSetting(kOptions, QString::fromLatin1(key));
        }
        // The slave option and the Heart Rate box come from the global session, not from the
        // stored settings.
        gSess.Main.SlaveChans = int16_t(c.slaveChans);
        gSess.Main.Wireless = c.wireless;
        Open();
        // For each radio in the group, expects it checked exactly when it is the wanted one. The
        // object name is printed so a failure says which radio.
        const auto check = [&](std::initializer_list<QRadioButton* fADCsetup::*> group, QRadioButton* fADCsetup::*want) {
            for (QRadioButton* fADCsetup::*op : group)
                EXPECT_EQ((dlg.get()->*op)->isChecked(), op == want) << (dlg.get()->*op)->objectName().toStdString();
        };
        check({&fADCsetup::op25, &fADCsetup::op50, &fADCsetup::op100}, c.freqOp);
        check({&fADCsetup::opBaud57, &fADCsetup::opBaud115, &fADCsetup::opBaud256}, c.baudOp);
        check({&fADCsetup::opUseGPS, &fADCsetup::opNoGPS}, c.gpsOp);
        check({&fADCsetup::opNoBT, &fADCsetup::opManBT, &fADCsetup::opAutoBT}, c.btOp);
        check({&fADCsetup::opNoBLE, &fADCsetup::opManBLE, &fADCsetup::opAutoBLE}, c.bleOp);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(dlg->opChanSlave[size_t(i)]->isChecked(), i == c.slaveOp) << i;
        EXPECT_EQ(dlg->opHR->isChecked(), c.hr);
        // Closes the window and its port, so the next Open builds a fresh window whose set-up line
        // is the only thing on the wire.
        dlg.reset();
    }
}

TEST_F(UnitSetupTest, UnitSettingButtonsSendTheirLinesAndStoreTheChoice)
{
    // GPS is stored as on, so the first apply with NO GPS is a change. The later clicks then show
    // what an unchanged choice sends.
    Settings::SaveSetting(kOptions, QStringLiteral("gZQR_GPS"), QStringLiteral("1"));
    Open();

    dlg->op100->setChecked(true);
    dlg->cmdAppFreq->click();
    // The apply writes the set line, then the query. It also updates the global frequency and the
    // stored setting.
    EXPECT_EQ(unit.Take(), QByteArray("#MODE=2,10,0\r#MODE?\r"));
    EXPECT_EQ(gDataFreq, 100);
    EXPECT_EQ(stored("gDataFreq"), QStringLiteral("100"));

    dlg->opNoGPS->setChecked(true);
    dlg->cmdAppGPS->click();
    EXPECT_EQ(unit.Take(), QByteArray("#GPSCFG=0,0,0\r#GPSCFG?\r"));
    EXPECT_EQ(stored("gZQR_GPS"), QStringLiteral("0"));
    dlg->cmdAppGPS->click(); // unchanged: only the query
    EXPECT_EQ(unit.Take(), QByteArray("#GPSCFG?\r"));
    dlg->opUseGPS->setChecked(true);
    dlg->cmdAppGPS->click();
    EXPECT_EQ(unit.Take(), QByteArray("#GPSCFG=2,0,1\r#GPSCFG?\r"));
    EXPECT_EQ(stored("gZQR_GPS"), QStringLiteral("1"));

    // Unlike GPS, the Bluetooth and BLE buttons send the set line on every click.
    dlg->opManBT->setChecked(true);
    dlg->cmdSetBT->click();
    dlg->cmdSetBT->click(); // sent again although unchanged
    EXPECT_EQ(unit.Take(), QByteArray("#WLCFG=1,FF,0\r#WLCFG?\r#WLCFG=1,FF,0\r#WLCFG?\r"));
    EXPECT_EQ(stored("gZQR_BT"), QStringLiteral("1"));
    dlg->opAutoBLE->setChecked(true);
    dlg->cmdSetBLE->click();
    EXPECT_EQ(unit.Take(), QByteArray("#BLCFG=2,FF,15\r#BLCFG?\r"));
    EXPECT_EQ(stored("gZQR_BLE"), QStringLiteral("2"));
    EXPECT_EQ(gZQR_BLE, 2);

    // Zeroing sends two set lines but queries only the gyro.
    dlg->cmdZeroAcc->click();
    EXPECT_EQ(unit.Take(), QByteArray("#ACCLCFG=0,4000,0,4000,0,4000\r#GYROCFG=8100,1,8100,1,8100,1\r#GYROCFG?\r"));
    // The ADC button sends only the query. It leaves the start of a set line in the edit box for
    // the user to finish.
    dlg->cmdADC->click();
    EXPECT_EQ(unit.Take(), QByteArray("#ADCHWCFG?\r"));
    EXPECT_EQ(dlg->txtSend->text(), QStringLiteral("#ADCHWCFG=1,"));
    dlg->txtSend->setText(QStringLiteral("#ADCHWCFG=1,2,3"));
    // Send writes the box's text followed by a carriage return.
    dlg->cmdSend->click();
    dlg->txtSend->clear();
    dlg->cmdSend->click(); // an empty box sends a lone carriage return
    EXPECT_EQ(unit.Take(), QByteArray("#ADCHWCFG=1,2,3\r\r"));
    // These three buttons each write one line and no query.
    dlg->cmdSN->click();
    dlg->cmdSave->click();
    dlg->cmdReset->click();
    EXPECT_EQ(unit.Take(), QByteArray("#SN?\r#SAVE\r#RST\r"));
}

// A stored 30 Hz matches no radio, so Open checks none. The apply then sends no MODE set line and
// leaves the frequency and the stored value at 30.
TEST_F(UnitSetupTest, FrequencyWithNoOptionSelectedSendsOnlyTheQuery)
{
    Settings::SaveSetting(kOptions, QStringLiteral("gDataFreq"), QStringLiteral("30"));
    Open();
    dlg->cmdAppFreq->click();
    EXPECT_EQ(unit.Take(), QByteArray("#MODE?\r"));
    EXPECT_EQ(gDataFreq, 30);
    EXPECT_EQ(stored("gDataFreq"), QStringLiteral("30"));
}

TEST_F(UnitSetupTest, BaudRateChangeReopensThePort)
{
    // The RTS setting is stored before opening. With no stored rate, the port opens at 57 600.
    Settings::SaveSetting(kOptions, QStringLiteral("gZQR_RTS"), QStringLiteral("1"));
    Open();
    EXPECT_EQ(dlg->MSComm1->baudRate(), 57600);
    dlg->opBaud115->setChecked(true);
    dlg->cmdAppBaud->click();
    EXPECT_EQ(unit.Take(), QByteArray("#PORTCFG=0,1\r#PORTCFG?\r"));
    EXPECT_EQ(stored("gZQRbauds"), QStringLiteral("115200"));
    ASSERT_TRUE(dlg->MSComm1->isOpen());
    EXPECT_EQ(dlg->MSComm1->baudRate(), 115200); // reopened at the stored rate

    // The same rate again: no PORTCFG line, but the port is reopened and queried.
    unit.Pty.Send("#stale\r");
    Settle();
    dlg->cmdAppBaud->click();
    EXPECT_EQ(unit.Take(), QByteArray("#PORTCFG?\r"));
    EXPECT_TRUE(dlg->MSComm1->isOpen());
    EXPECT_EQ(dlg->ReadResp(), QString()); // the reopening dropped what was waiting

    // The new rate is stored, and the global rate changes with it.
    dlg->opBaud256->setChecked(true);
    dlg->cmdAppBaud->click();
    EXPECT_EQ(unit.Take(), QByteArray("#PORTCFG=1,1\r#PORTCFG?\r"));
    EXPECT_EQ(gZQRbauds, 256000);
}

TEST_F(UnitSetupTest, ClockIsTheComputersLocalTime)
{
    Open();
    // One second is taken off because the stamp holds whole seconds. A click at 12:00:00.900 is
    // stamped 12:00:00, which is before the exact moment it was sent.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    dlg->cmdTime->click();
    const QDateTime after = QDateTime::currentDateTime();
    const QByteArray wire = unit.Take();
    ASSERT_TRUE(wire.endsWith("\r#UTC?\r")) << wire.toStdString();
    ASSERT_TRUE(wire.startsWith("#UTC=")) << wire.toStdString();
    // Skips the five characters of "#UTC=" and takes the 19 characters of the yyyy/MM/dd-HH:mm:ss
    // stamp.
    const QString stamp = QString::fromLatin1(wire.mid(5, 19));
    const QDateTime sent = QDateTime::fromString(stamp, QStringLiteral("yyyy/MM/dd-HH:mm:ss"));
    ASSERT_TRUE(sent.isValid()) << stamp.toStdString();
    EXPECT_GE(sent, before);
    EXPECT_LE(sent, after);
    // Five for the prefix, 19 for the stamp, one carriage return, and six for "#UTC?\r": 31 bytes,
    // so nothing else was written.
    EXPECT_EQ(wire.size(), 5 + 19 + 1 + 6);
}

TEST_F(UnitSetupTest, RepliesAreReadAsTheyAreWaiting)
{
    // The scripted answer arrives only when the unit is polled, which here means the Settle below.
    unit.Answers["#SN?"] = "#SN:QV-0042\r\n";
    Open();
    // Read at once: the answer is not there yet and the box shows what was waiting (nothing).
    dlg->txtResp->setPlainText(QStringLiteral("old"));
    dlg->cmdSN->click();
    // The serial-number button reads at once. The box is replaced by what was waiting, which is
    // nothing, so "old" disappears.
    EXPECT_EQ(dlg->txtResp->toPlainText(), QString());
    Settle();
    dlg->cmdResponce->click();
    // CR LF from the unit shows as a single newline in the box.
    EXPECT_EQ(dlg->txtResp->toPlainText(), QStringLiteral("#SN:QV-0042\n"));
    // ReadResp drains what is waiting and also rewrites the box, which is why the box is empty
    // afterwards.
    EXPECT_EQ(dlg->ReadResp(), QString());
    EXPECT_EQ(dlg->txtResp->toPlainText(), QString());

    // A reply that arrives in two parts shows as far as it came; the rest comes with the next read.
    unit.Pty.Send("#MODE:2,");
    Settle();
    dlg->cmdRead->click();
    EXPECT_EQ(dlg->txtResp->toPlainText(), QStringLiteral("#MODE:2,"));
    // The byte 0xE9 is read as Latin-1 é. ReadResp keeps the bare carriage returns, while the box
    // shows them as newlines.
    unit.Pty.Send("40,0\r#GPSCFG:\xe9\r");
    Settle();
    EXPECT_EQ(dlg->ReadResp(), QStringLiteral("40,0\r#GPSCFG:\u00e9\r"));
    EXPECT_EQ(dlg->txtResp->toPlainText(), QStringLiteral("40,0\n#GPSCFG:\u00e9\n"));
}

TEST_F(UnitSetupTest, SetSlaveRewritesTheSessionHeaderAndSendsTheMask)
{
    const struct {
        int option; // -1 none
        bool hr;
        bool wirelessBefore;
        int slaveChans;
        bool wireless;
        const char* mask;
    } cases[] = {
        {2, true, false, 10, true, "#CHMSK=<0>,<1A>,<1C>,<1C>,<1C>,<1C>,<1C>,<1C>,<1C>"},
        {1, false, true, 8, false, "#CHMSK=<0>,<1A>,<1A>,<1A>,<1A>,<1A>,<1A>,<1A>,<1A>"},
        {0, false, true, 4, true, "#CHMSK=<0>,<1E>,<1E>,<1E>,<1E>,<1E>,<1E>,<1E>,<1E>"},
        {0, true, false, 6, false, "#CHMSK=<0>,<1E>,<1E>,<1E>,<1E>,<1E>,<1E>,<1E>,<1E>"},
        {3, true, true, 18, true, "#CHMSK=<0>,<10>,<10>,<10>,<10>,<10>,<10>,<10>,<10>"},
        {-1, false, false, 16, false, "#CHMSK=<0>,<10>,<10>,<10>,<10>,<10>,<10>,<10>,<10>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        // Twelve channels match no option, so only the radio the case checks is selected.
        gSess.Main.SlaveChans = 12; // selects no slave option
        gSess.Main.Wireless = c.wirelessBefore;
        Open();
        if (c.option >= 0)
            dlg->opChanSlave[size_t(c.option)]->setChecked(true);
        dlg->opHR->setChecked(c.hr);
        dlg->cmdSetChannels->click();
        EXPECT_EQ(unit.Take(), QByteArray(c.mask) + "\r#CHMSK?\r");
        EXPECT_EQ(gSess.Main.SlaveChans, c.slaveChans);
        EXPECT_EQ(gSess.Main.ChanCount, c.slaveChans * 2 + 16);
        EXPECT_EQ(gSess.Main.Wireless, c.wireless);
        SessionRec back;
        // Reading the file back shows the header was rewritten on disk, not only in the globals.
        ASSERT_TRUE(mTextIO::ReadSessionFile(session, back, QStringLiteral("Any")));
        EXPECT_EQ(back.Main.SlaveChans, c.slaveChans);
        EXPECT_EQ(back.Main.ChanCount, c.slaveChans * 2 + 16);
        // The slave count written by MakeSession is kept.
        EXPECT_EQ(back.Main.Slaves, 2);
        EXPECT_EQ(back.Main.Wireless, c.wireless);
        dlg.reset();
    }
    // Rewritten in place, without a backup.
    EXPECT_FALSE(QFileInfo::exists(TestEnv::ScratchFolder() + QStringLiteral("/Sess.bak")));
}

TEST_F(UnitSetupTest, WithoutAPortNothingIsSentButSettingsAndSessionChange)
{
    // Replaces SetUp's port list before the window is built. Open is not used because it expects
    // the set-up line.
    qputenv("KESTANE_SERIAL_PORTS", QByteArray("/nonexistent/tty0"));
    dlg = std::make_unique<fADCsetup>();
    EXPECT_FALSE(dlg->MSComm1->isOpen());
    dlg->txtResp->setPlainText(QStringLiteral("kept"));
    dlg->op50->setChecked(true);
    dlg->cmdAppFreq->click();
    // Even without a port, each apply still stores its choice.
    EXPECT_EQ(stored("gDataFreq"), QStringLiteral("50"));
    dlg->opBaud256->setChecked(true);
    dlg->cmdAppBaud->click();
    EXPECT_EQ(stored("gZQRbauds"), QStringLiteral("256000"));
    dlg->opChanSlave[2]->setChecked(true);
    dlg->cmdSetChannels->click();
    SessionRec back;
    ASSERT_TRUE(mTextIO::ReadSessionFile(session, back, QStringLiteral("Any")));
    // Option 2 gives 8 wireless slave channels, as in the Set Slave table.
    EXPECT_EQ(back.Main.SlaveChans, 8);
    EXPECT_TRUE(back.Main.Wireless);
    // Every one of these must neither write nor read. The response box keeps its text and the wire
    // stays empty.
    for (QPushButton* b : {dlg->cmdTime, dlg->cmdSN, dlg->cmdRead, dlg->cmdResponce, dlg->cmdSave, dlg->cmdReset,
                           dlg->cmdBTFind, dlg->cmdBLEFind, dlg->cmdReadBT, dlg->cmdRegBLE, dlg->cmdSend})
        b->click();
    EXPECT_EQ(dlg->txtResp->toPlainText(), QStringLiteral("kept"));
    EXPECT_TRUE(dlg->ReadResp().isEmpty());
    EXPECT_EQ(unit.Take(), QByteArray());
    dlg->cmdRun->click();
    EXPECT_EQ(unit.Take(), QByteArray());
}

TEST_F(UnitSetupTest, WithTheTcpLinkChosenTheMainWindowsLinkIsLeftAlone)
{
    frmMain main;
    UnitLink::TcpUnit tcp;
    // Sets the connection setting to 1, the TCP link, aimed at the local test TCP unit's port.
    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gConnection"), 1);
    Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), tcp.Port());
    // Not connected: the set-up does not connect it, and says why it cannot reach the unit.
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    dlg = std::make_unique<fADCsetup>();
    EXPECT_FALSE(dlg->MSComm1->isOpen());
    EXPECT_EQ(main.tcpServer->state(), QAbstractSocket::UnconnectedState);
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_TRUE(Dialogs::History()[0].text.contains(QStringLiteral("\"USB-COM\"")));
    EXPECT_EQ(Dialogs::History()[0].title, QStringLiteral("Quorvel Setup"));
    dlg.reset();

    // Running with the packets of one slave: the set-up neither opens a port nor re-sizes it.
    gSess.Main.Slaves = 1;
    // Opening the data link with one slave connects the TCP unit and sets the packet length. The
    // slave count then changes to 2, so if the set-up re-sized the packets, the length would
    // differ.
    ASSERT_TRUE(mComFast::OpenDataPort(*main.MSComm1));
    ASSERT_TRUE(tcp.WaitForClient());
    const int16_t packetLen = mComFast::gPacketLen;
    gSess.Main.Slaves = 2;
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    dlg = std::make_unique<fADCsetup>();
    EXPECT_FALSE(dlg->MSComm1->isOpen());
    EXPECT_EQ(mComFast::gPacketLen, packetLen);
    EXPECT_EQ(main.tcpServer->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(unit.Take(), QByteArray());
    // The second construction showed one more message.
    EXPECT_EQ(Dialogs::History().size(), 2u);
}

TEST_F(UnitSetupTest, APortTheMainWindowHoldsIsNeitherReplacedNorSaved)
{
    frmMain main;
    // COM port 1 is the unit, held by the live link; COM port 2 is another device.
    UnitLink::PtyUnit other;
    // The first path is COM port 1 and the second is COM port 2.
    qputenv("KESTANE_SERIAL_PORTS", (unit.Pty.SlavePath() + u':' + other.SlavePath()).toLocal8Bit());
    ASSERT_TRUE(mComFast::OpenDataPort(*main.MSComm1));
    ASSERT_EQ(gCOMport, 1);
    // Snapshot of the settings file. The set-up must not save another port into it.
    const QByteArray ini = TestEnv::ReadFile(ProgramFolder::File(QStringLiteral("Quorvel.ini")));

    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    dlg = std::make_unique<fADCsetup>();
    EXPECT_FALSE(dlg->MSComm1->isOpen());
    EXPECT_EQ(gCOMport, 1);
    EXPECT_EQ(TestEnv::ReadFile(ProgramFolder::File(QStringLiteral("Quorvel.ini"))), ini);
    // Status panel 3 still shows the live link's port.
    EXPECT_EQ(main.PanelText(3), QStringLiteral("COM port 1"));
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_TRUE(Dialogs::History()[0].text.startsWith(QStringLiteral("COM port 1 is in use by the live data link")));
    EXPECT_EQ(Dialogs::History()[0].title, QStringLiteral("Quorvel Setup"));
    QCoreApplication::processEvents(); // anything written to a terminal is there at once
    // Another device gets nothing: the set-up did not fall back to COM port 2.
    EXPECT_EQ(other.Received(), QByteArray());

    // Once the live link lets the port go, the set-up takes it.
    mComFast::CloseDataPort();
    // No answer is queued because no message is expected once the port is free.
    dlg = std::make_unique<fADCsetup>();
    EXPECT_TRUE(dlg->MSComm1->isOpen());
    EXPECT_EQ(unit.Take(), QByteArray("#SETUP<CR>\r"));
}

// SetUp > Quorvel refused (the TCP link chosen, or the unit's port held by
// the live link) says why and leaves no window: the set-up used to open
// anyway after its message, later and maximised.
TEST_F(UnitSetupTest, TheCommandLeavesNoWindowWhenTheSetUpCannotReachTheUnit)
{
    frmMain main;
    main.show();
    // Runs events first, so a sub-window added by a queued step is counted.
    const auto windows = [&main] {
        QCoreApplication::processEvents();
        return main.mdiArea->subWindowList().size();
    };

    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gConnection"), 1);
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    main.mnuSetQuorvel->trigger();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_TRUE(Dialogs::History()[0].text.contains(QStringLiteral("\"USB-COM\"")));
    EXPECT_EQ(windows(), 0);

    // Connection 0 selects the serial link. The live link then takes COM port 1.
    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gConnection"), 0);
    ASSERT_TRUE(mComFast::OpenDataPort(*main.MSComm1));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    main.mnuSetQuorvel->trigger();
    ASSERT_EQ(Dialogs::History().size(), 2u);
    EXPECT_TRUE(Dialogs::History()[1].text.startsWith(QStringLiteral("COM port 1 is in use by the live data link")));
    EXPECT_EQ(windows(), 0);
    EXPECT_TRUE(main.MSComm1->isOpen());

    // With the port free the set-up opens on it.
    mComFast::CloseDataPort();
    // No message is expected, so the history stays at two entries.
    main.mnuSetQuorvel->trigger();
    ASSERT_EQ(windows(), 1);
    auto* setup = qobject_cast<fADCsetup*>(main.mdiArea->subWindowList()[0]->widget());
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->MSComm1->isOpen());
    EXPECT_EQ(unit.Take(), QByteArray("#SETUP<CR>\r"));
    EXPECT_EQ(Dialogs::History().size(), 2u);
}

TEST_F(UnitSetupTest, BluetoothScanDrainsFirstAndListsEveryDeviceFound)
{
    // The second line has a space after its colon, and the test expects it listed without it.
    // "#OK" is not a device.
    unit.Answers["#WLDEVFND=10"] = "#WLDEVFND:0001,0002,0003\r\n#WLDEVFND: 0004,0005,0006\r\n#OK\r\n"
                                   "#WLDEVFND:0007,0008,0009"; // no carriage return: not listed
    Open();
    // Left over from before the scan: read and dropped by the drain.
    unit.Pty.Send("#WLDEVFND:DEAD,BEEF,0000\r");
    Settle();
    dlg->cmdBTFind->click();
    EXPECT_EQ(unit.Take(), QByteArray("#WLDEVFND=10\r"));
    // The stale DEAD line is absent, so the set-up read and dropped waiting input before sending
    // the scan.
    EXPECT_EQ(items(dlg->lstBTfound), (QStringList{"0001,0002,0003", "0004,0005,0006"}));
    // A second scan lists every device again.
    dlg->cmdBTFind->click();
    EXPECT_EQ(items(dlg->lstBTfound),
              (QStringList{"0001,0002,0003", "0004,0005,0006", "0001,0002,0003", "0004,0005,0006"}));
}

TEST_F(UnitSetupTest, BLEScanListsEachEmPowerSensorOnce)
{
    // Five lines: the address is before the dash and the name after it. The HRM line and the line
    // with a space after the dash stay out. The last line repeats the first exactly and is listed
    // once, while the lower-case copy of the address counts as a different entry.
    unit.Answers["#BLSCAN=1"] = "#BLSCAN:C1,D2,E3,F4,05,16-EmPower 1\r#BLSCAN:01,02,03,04,05,06-HRM\r"
                                "#BLSCAN:01,02,03,04,05,07- EmPower\r#BLSCAN:c1,d2,e3,f4,05,16-EmPower\r"
                                "#BLSCAN:C1,D2,E3,F4,05,16-EmPower 1\r";
    Open();
    dlg->cmdBLEFind->click();
    EXPECT_EQ(unit.Take(), QByteArray("#BLSCAN=1\r"));
    const QStringList once{"C1,D2,E3,F4,05,16", "c1,d2,e3,f4,05,16"};
    EXPECT_EQ(items(dlg->lstBLEfound), once);
    dlg->cmdBLEFind->click();
    EXPECT_EQ(items(dlg->lstBLEfound), once);
    // NotInList compares whole texts, so a prefix of a listed address is not in the list.
    EXPECT_TRUE(fADCsetup::NotInList(QStringLiteral("C1,D2,E3,F4,05,1"), dlg->lstBLEfound));
    EXPECT_FALSE(fADCsetup::NotInList(QStringLiteral("c1,d2,e3,f4,05,16"), dlg->lstBLEfound));
}

TEST_F(UnitSetupTest, ReadingSlotsShowsExactlyTheReplysSlots)
{
    Open();
    // The line with a space before its colon and the line for slot 9 are not shown. The list shows
    // the two read slots in reply order, slot 3 before slot 0.
    unit.Answers["#WLDEVCFG?"] = "#WLDEVCFG:3,1,AAAA,BBBB,CCCC\r\n#WLDEVCFG :4,1,DDDD,EEEE,FFFF\r\n"
                                 "#WLDEVCFG:9,1,1111,2222,3333\r\n#WLDEVCFG:0,0,0000,0000,0000\r\n";
    // The second read replaces the list rather than adding to it.
    for (int pass = 0; pass < 2; ++pass) {
        dlg->cmdReadBT->click();
        EXPECT_EQ(unit.Take(), QByteArray("#WLDEVCFG?\r"));
        EXPECT_EQ(items(dlg->lstBTreg), (QStringList{"AAAA,BBBB,CCCC", "0000,0000,0000"}));
    }
    EXPECT_EQ(dlg->BTAddr()[3], QStringLiteral("AAAA,BBBB,CCCC"));
    EXPECT_EQ(dlg->BTOn()[3], QStringLiteral("1"));
    EXPECT_TRUE(dlg->chBTList[3]->isChecked());
    EXPECT_FALSE(dlg->chBTList[0]->isChecked());
    // A slot missing from the reply keeps the zero address that marks it as empty.
    EXPECT_EQ(dlg->BTAddr()[4], QStringLiteral("0000,0000,0000")); // not in the reply: still empty

    // Lines end in a bare carriage return here. Slot 2's three-part address is not listed.
    unit.Answers["#BLDEVCFG?"] = "#BLDEVCFG:1,1,C1,D2,E3,F4,05,16\r#BLDEVCFG:2,1,01,02,03\r";
    dlg->cmdReadBLE->click();
    EXPECT_EQ(unit.Take(), QByteArray("#BLDEVCFG?\r"));
    EXPECT_EQ(items(dlg->lstBLEreg), (QStringList{"C1,D2,E3,F4,05,16"}));
    EXPECT_EQ(dlg->BLEAddr()[1], QStringLiteral("C1,D2,E3,F4,05,16"));
    EXPECT_TRUE(dlg->chBLEList[1]->isChecked());
}

TEST_F(UnitSetupTest, RegisterSendsEightSlotLinesThenReads)
{
    Open();
    readEightBTSlots();
    // Each click toggles the box and the matching BTOn entry, so slot 0 is now on and slot 2 off,
    // while slot 5 stays on.
    dlg->chBTList[0]->click(); // on
    dlg->chBTList[2]->click(); // off
    EXPECT_EQ(dlg->BTOn()[0], QStringLiteral("1"));
    EXPECT_EQ(dlg->BTOn()[2], QStringLiteral("0"));
    dlg->cmdRegBT->click();
    QByteArray want;
    const QStringList a = eightAddresses();
    const char on[8] = {'1', '0', '0', '0', '0', '1', '0', '0'};
    for (int i = 0; i < 8; ++i)
        want += "#WLDEVCFG=" + QByteArray::number(i) + ',' + on[i] + ',' + a[i].toLatin1() + '\r';
    want += "#WLDEVCFG?\r";
    EXPECT_EQ(unit.Take(), want);
    // The read that follows shows what the unit (still scripted with its old slots) reports.
    EXPECT_EQ(items(dlg->lstBTreg), a);
    EXPECT_EQ(dlg->BTOn()[2], QStringLiteral("1"));

    // BLE slots before any read count as empty and off.
    dlg->cmdRegBLE->click();
    want.clear();
    for (int i = 0; i < 8; ++i)
        want += "#BLDEVCFG=" + QByteArray::number(i) + ",0,00,00,00,00,00,00\r";
    EXPECT_EQ(unit.Take(), want + "#BLDEVCFG?\r");
}

TEST_F(UnitSetupTest, DeleteMovesTheLaterSlotsUp)
{
    Open();
    readEightBTSlots();
    const QStringList a = eightAddresses();

    dlg->lstBTreg->setCurrentRow(0); // the first slot is not deleted this way
    dlg->cmdDelBT->click();
    EXPECT_EQ(dlg->lstBTreg->currentRow(), 0);
    EXPECT_EQ(items(dlg->lstBTreg), a);

    dlg->lstBTreg->setCurrentRow(3);
    dlg->cmdDelBT->click();
    // Slot 3 is removed, the later slots move up one, and the last slot gets the empty address.
    EXPECT_EQ(items(dlg->lstBTreg), (QStringList{a[0], a[1], a[2], a[4], a[5], a[6], a[7], "0000,0000,0000"}));
    // On states move with their addresses: slot 5's on moves to slot 4, and the freed last slot is
    // off.
    EXPECT_EQ(btBoxes(), (std::array<bool, 8>{false, false, true, false, true, false, false, false}));
    EXPECT_EQ(dlg->BTOn()[7], QStringLiteral("0"));
    EXPECT_EQ(unit.Take(), QByteArray()); // editing slots writes nothing

    dlg->lstBTreg->clearSelection();
    dlg->lstBTreg->setCurrentRow(-1);
    dlg->cmdDelBT->click(); // nothing selected
    EXPECT_EQ(dlg->lstBTreg->count(), 8);
    // With nothing selected, the list and slots are unchanged, and slot 3 still holds the address
    // moved up by the earlier delete.
    EXPECT_EQ(dlg->BTAddr()[3], a[4]);
}

TEST_F(UnitSetupTest, UpAndDownExchangeAddressesButNotBoxes)
{
    Open();
    readEightBTSlots();
    const QStringList a = eightAddresses();
    // The box states before the moves. Up and Down must leave them where they are.
    const std::array<bool, 8> boxes = btBoxes();

    dlg->lstBTreg->setCurrentRow(2);
    dlg->cmdBTUp->click();
    EXPECT_EQ(items(dlg->lstBTreg), (QStringList{a[0], a[2], a[1], a[3], a[4], a[5], a[6], a[7]}));
    EXPECT_EQ(btBoxes(), boxes);
    // The selection follows the moved item.
    EXPECT_EQ(dlg->lstBTreg->currentRow(), 1);

    dlg->cmdBTDown->click(); // back down from 1 to 2
    EXPECT_EQ(items(dlg->lstBTreg), a);
    EXPECT_EQ(dlg->lstBTreg->currentRow(), 2);

    dlg->lstBTreg->setCurrentRow(0); // the first slot moves neither way
    dlg->cmdBTUp->click();
    dlg->cmdBTDown->click();
    dlg->lstBTreg->setCurrentRow(7); // the last cannot move down
    dlg->cmdBTDown->click();
    EXPECT_EQ(items(dlg->lstBTreg), a);
    dlg->cmdBTUp->click();
    // From the last row, Up swaps slots 6 and 7.
    EXPECT_EQ(dlg->BTAddr()[6], a[7]);
    EXPECT_EQ(dlg->BTAddr()[7], a[6]);
}

TEST_F(UnitSetupTest, SelectFillsTheFirstEmptySlot)
{
    unit.Answers["#WLDEVFND=10"] = "#WLDEVFND:1234,5678,9ABC\r";
    // Slot 0 is taken and slot 1 holds the empty address, so slot 1 is the first empty slot.
    unit.Answers["#WLDEVCFG?"] = "#WLDEVCFG:0,1,AAAA,BBBB,CCCC\r#WLDEVCFG:1,0,0000,0000,0000\r";
    Open();
    dlg->cmdReadBT->click();
    dlg->cmdBTFind->click();
    dlg->lstBTfound->setCurrentRow(0);
    dlg->cmdSelBT->click();
    EXPECT_EQ(dlg->BTAddr()[1], QStringLiteral("1234,5678,9ABC"));
    EXPECT_EQ(dlg->BTOn()[1], QStringLiteral("0")); // the on/off entry stays
    EXPECT_EQ(dlg->lstBTreg->count(), 8);
    EXPECT_EQ(dlg->lstBTreg->item(1)->text(), QStringLiteral("1234,5678,9ABC"));

    // No found item selected: an empty text goes into the first empty slot.
    dlg->lstBTfound->setCurrentRow(-1);
    dlg->cmdSelBT->click();
    EXPECT_EQ(dlg->BTAddr()[2], QString());
    EXPECT_EQ(dlg->BTAddr()[3], QStringLiteral("0000,0000,0000"));

    // Every slot filled: nothing changes.
    for (int i = 3; i < 8; ++i) {
        // The empty text put into slot 2 does not count as empty: these five clicks fill slots 3
        // to 7. After that, one more click finds no empty slot.
        dlg->lstBTfound->setCurrentRow(0);
        dlg->cmdSelBT->click();
    }
    const std::array<QString, 8> full = dlg->BTAddr();
    dlg->cmdSelBT->click();
    EXPECT_EQ(dlg->BTAddr(), full);
}

TEST_F(UnitSetupTest, OnOffValuesOtherThanZeroAndOneShowGreyed)
{
    // Slots 0 and 1 report the on values 2 and 5.
    unit.Answers["#BLDEVCFG?"] = "#BLDEVCFG:0,2,01,02,03,04,05,06\r#BLDEVCFG:1,5,01,02,03,04,05,07\r";
    Open();
    dlg->cmdReadBLE->click();
    EXPECT_EQ(dlg->chBLEList[0]->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(dlg->chBLEList[1]->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(dlg->BLEOn()[1], QStringLiteral("5"));
    dlg->cmdSelBLE->click(); // shows the slots again: still greyed
    EXPECT_EQ(dlg->chBLEList[1]->checkState(), Qt::PartiallyChecked);
    // Clicking takes the box out of tristate, and its slot gets 1 or 0 to match.
    dlg->chBLEList[0]->click();
    EXPECT_FALSE(dlg->chBLEList[0]->isTristate());
    EXPECT_EQ(dlg->BLEOn()[0], dlg->chBLEList[0]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    unit.Take();
    dlg->cmdRegBLE->click();
    const QByteArray wire = unit.Take();
    EXPECT_TRUE(wire.contains("#BLDEVCFG=1,5,01,02,03,04,05,07\r")) << wire.toStdString(); // kept as the unit sent it
}

TEST_F(UnitSetupTest, RunAndExitSendsBLConAndRunThenCloses)
{
    Open();
    dlg->cmdRun->click();
    EXPECT_EQ(unit.Take(), QByteArray("#BLCON\r#RUN\r"));
    EXPECT_FALSE(dlg->MSComm1->isOpen());
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(UnitSetupTest, CancelEscAndTheTitleBarCloseWithoutSending)
{
    Open();
    dlg->cmdExit->click();
    EXPECT_FALSE(dlg->MSComm1->isOpen());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(unit.Take(), QByteArray());

    Open();
    // The Esc key goes to the edit box, which passes it on to the window. The window closes and
    // the port closes with it.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    QCoreApplication::sendEvent(dlg->txtSend, &esc); // passed on by the box
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(dlg->MSComm1->isOpen());
    EXPECT_EQ(unit.Take(), QByteArray());
    dlg.reset();

    // As a child of the main window, closed by its frame.
    frmMain main;
    // AddChild places the window in a sub-window of the main window, which then owns it. That is
    // why it is created with a bare new.
    auto* w = new fADCsetup;
    QMdiSubWindow* sub = main.AddChild(w);
    ASSERT_EQ(unit.Take(), QByteArray("#SETUP<CR>\r"));
    // QPointer goes null if closing the frame deletes the window and its port.
    QPointer<QSerialPort> port = w->MSComm1;
    ASSERT_TRUE(port->isOpen());
    sub->close();
    EXPECT_TRUE(port.isNull() || !port->isOpen());
    EXPECT_EQ(unit.Take(), QByteArray());
}

TEST_F(UnitSetupTest, ClosingDuringAScanEndsItQuietly)
{
    unit.Answers["#WLDEVFND=10"] = "#WLDEVFND:0001,0002,0003\r";
    auto* w = new fADCsetup;
    // Closing the window then posts its deletion, and the QPointer below sees it.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    QPointer<fADCsetup> alive(w);
    // Closes the window during the scan's single wait.
    DuringWait = [w] { w->close(); };
    w->cmdBTFind->click();
    // Exactly one wait ran, of the scan's length, so the scan did not wait again after the close.
    EXPECT_EQ(waits, std::vector<double>{mUnitCmd::kBTFindWait});
    // Delivers the posted deletion, so the window is actually gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    // Open was not used, so the set-up line is still on the record. After the scan line, nothing
    // more was written.
    EXPECT_EQ(unit.Take(), QByteArray("#SETUP<CR>\r#WLDEVFND=10\r"));
}

TEST_F(UnitSetupTest, OtherButtonsWorkDuringAScanAndShareItsReply)
{
    unit.Answers["#WLDEVFND=10"] = "#WLDEVFND:0001,0002,0003\r";
    Open();
    // A read made during the wait takes the scan's reply; the scan's own read gets nothing.
    DuringWait = [this] {
        dlg->cmdRead->click();
        EXPECT_EQ(dlg->txtResp->toPlainText(), QStringLiteral("#WLDEVFND:0001,0002,0003\n"));
    };
    dlg->cmdBTFind->click();
    // The scan's own read found nothing, so no device is listed, and by the end the box is empty
    // again.
    EXPECT_EQ(dlg->lstBTfound->count(), 0);
    EXPECT_EQ(dlg->txtResp->toPlainText(), QString());
    EXPECT_EQ(unit.Take(), QByteArray("#WLDEVFND=10\r"));
}
