#include "acquisition/mUnitCmd.h"
#include "support/TestEnv.h"
#include "support/UnitLink.h"

#include <QSerialPort>

#include <gtest/gtest.h>

using namespace mUnitCmd;

namespace {

QString L1(const char* s) { return QString::fromLatin1(s); }

} // namespace

// Every command the program sends, as the bytes that go on the wire.
TEST(UnitProtocol, EveryCommandLineIsItsTextAndOneCarriageReturn)
{
    const struct {
        QString text;
        QByteArray wire;
    } cases[] = {
        {L1(kSetup), "#SETUP<CR>\r"},
        {UtcSet(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))), "#UTC=2024/03/05-07:08:09\r"},
        {UtcSet(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))), "#UTC=1999/12/31-23:59:59\r"},
        {L1(kUtcQuery), "#UTC?\r"},
        {PortCfgSet(57600, 0), "#PORTCFG=4,0\r"},
        {PortCfgSet(115200, 0), "#PORTCFG=0,0\r"},
        {PortCfgSet(256000, 1), "#PORTCFG=1,1\r"},
        {L1(kPortCfgQuery), "#PORTCFG?\r"},
        {ModeSet(25), "#MODE=2,40,0\r"},
        {ModeSet(50), "#MODE=2,20,0\r"},
        {ModeSet(100), "#MODE=2,10,0\r"},
        {L1(kModeQuery), "#MODE?\r"},
        {L1(kGpsOn), "#GPSCFG=2,0,1\r"},
        {L1(kGpsOff), "#GPSCFG=0,0,0\r"},
        {L1(kGpsCfgQuery), "#GPSCFG?\r"},
        {L1(kBTFind), "#WLDEVFND=10\r"},
        {L1(kBLEScan), "#BLSCAN=1\r"},
        {L1(kBTSlotsQuery), "#WLDEVCFG?\r"},
        {SlotSet(false, 3, QStringLiteral("1"), QStringLiteral("00A1,B2C3,D4E5")), "#WLDEVCFG=3,1,00A1,B2C3,D4E5\r"},
        {SlotSet(false, 0, QString(), L1(kEmptyBTAddr)), "#WLDEVCFG=0,0,0000,0000,0000\r"},
        {L1(kBLESlotsQuery), "#BLDEVCFG?\r"},
        {SlotSet(true, 7, QStringLiteral("0"), L1(kEmptyBLEAddr)), "#BLDEVCFG=7,0,00,00,00,00,00,00\r"},
        {WlCfgSet(0), "#WLCFG=0\r"},
        {WlCfgSet(1), "#WLCFG=1,FF,0\r"},
        {WlCfgSet(2), "#WLCFG=2,FF,0\r"},
        {L1(kWlCfgQuery), "#WLCFG?\r"},
        {BlCfgSet(0), "#BLCFG=0,FF,15\r"},
        {BlCfgSet(1), "#BLCFG=1,FF,15\r"},
        {BlCfgSet(2), "#BLCFG=2,FF,15\r"},
        {L1(kBlCfgQuery), "#BLCFG?\r"},
        {L1(kAcclCfg), "#ACCLCFG=0,4000,0,4000,0,4000\r"},
        {L1(kGyroCfg), "#GYROCFG=8100,1,8100,1,8100,1\r"},
        {L1(kGyroCfgQuery), "#GYROCFG?\r"},
        {L1(kAdcQuery), "#ADCHWCFG?\r"},
        {L1(kSNQuery), "#SN?\r"},
        {ChMskSet(0), "#CHMSK=<0>,<1E>,<1E>,<1E>,<1E>,<1E>,<1E>,<1E>,<1E>\r"},
        {ChMskSet(1), "#CHMSK=<0>,<1A>,<1A>,<1A>,<1A>,<1A>,<1A>,<1A>,<1A>\r"},
        {ChMskSet(2), "#CHMSK=<0>,<1A>,<1C>,<1C>,<1C>,<1C>,<1C>,<1C>,<1C>\r"},
        {ChMskSet(3), "#CHMSK=<0>,<10>,<10>,<10>,<10>,<10>,<10>,<10>,<10>\r"},
        {ChMskSet(-1), "#CHMSK=<0>,<10>,<10>,<10>,<10>,<10>,<10>,<10>,<10>\r"},
        {L1(kChMskQuery), "#CHMSK?\r"},
        {L1(kSave), "#SAVE\r"},
        {L1(kBLCon), "#BLCON\r"},
        {L1(kRun), "#RUN\r"},
        {L1(kReset), "#RST\r"},
        {QString(), "\r"}, // an empty free command is a lone carriage return
    };
    for (const auto& c : cases)
        EXPECT_EQ(Line(c.text), c.wire) << c.text.toStdString();
    EXPECT_EQ(Line(L1(kSetup)).size(), 11); // ten characters and byte 13
    EXPECT_EQ(QString::fromLatin1(kAdcSetStart), QStringLiteral("#ADCHWCFG=1,"));
}

TEST(UnitProtocol, ValuesOutsideTheirTablesGiveNoCommand)
{
    EXPECT_EQ(PortCfgCode(9600), -1);
    EXPECT_TRUE(PortCfgSet(9600, 0).isEmpty());
    EXPECT_TRUE(ModeSet(30).isEmpty());
    EXPECT_TRUE(WlCfgSet(3).isEmpty());
    EXPECT_TRUE(BlCfgSet(-1).isEmpty());
}

// The clock command's separators are "/" and ":" in every locale.
TEST(UnitProtocol, ClockCommandIgnoresTheLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = UtcSet(QDateTime(QDate(2023, 11, 2), QTime(14, 5, 0)));
    QLocale::setDefault(saved);
    EXPECT_EQ(text, QStringLiteral("#UTC=2023/11/02-14:05:00"));
}

TEST(UnitProtocol, ReplyLinesEndAtCarriageReturns)
{
    EXPECT_TRUE(ReplyLines(QString()).isEmpty());
    EXPECT_TRUE(ReplyLines(QStringLiteral("#SN:123")).isEmpty());
    EXPECT_EQ(ReplyLines(QStringLiteral("#A:1\r#B:2\r#C")), (QStringList{QStringLiteral("#A:1"), QStringLiteral("#B:2")}));
    EXPECT_EQ(ReplyLines(QStringLiteral("#A:1\r\n#B:2\r\n")),
              (QStringList{QStringLiteral("#A:1"), QStringLiteral("\n#B:2")}));
}

TEST(UnitProtocol, FoundBluetoothDevices)
{
    const struct {
        const char* reply;
        QStringList found;
    } cases[] = {
        {"", {}},
        {"#WLDEVFND:0001,0002,0003\r#WLDEVFND: 0004,0005,0006 \r", {"0001,0002,0003", "0004,0005,0006"}},
        // CR LF lines parse as CR lines; the line feed falls before the next "#".
        {"#WLDEVFND:0001,0002,0003\r\n#WLDEVFND:0004,0005,0006\r\n", {"0001,0002,0003", "0004,0005,0006"}},
        // The last line has no carriage return yet.
        {"#WLDEVFND:0001,0002,0003\r#WLDEVFND:0004,0005,0006", {"0001,0002,0003"}},
        // Duplicates stay; the name may be padded.
        {"#WLDEVFND:AAAA,BBBB,CCCC\r# WLDEVFND :AAAA,BBBB,CCCC\r", {"AAAA,BBBB,CCCC", "AAAA,BBBB,CCCC"}},
        // Not list lines: no "#", no ":", another name, "#" only after the colon.
        {"WLDEVFND:1111,1111,1111\r#WLDEVFND 2222\r#WLDEVFNDX:3333\rOK:#WLDEVFND\r#WLDEVFND:4444,4444,4444:x\r",
         {"4444,4444,4444"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseFoundBT(QString::fromLatin1(c.reply)), c.found) << c.reply;
}

TEST(UnitProtocol, FoundBLESensorsAreEmPowerOnly)
{
    const struct {
        const char* reply;
        QStringList found;
    } cases[] = {
        {"#BLSCAN:C1,D2,E3,F4,05,16-EmPower 123\r", {"C1,D2,E3,F4,05,16"}},
        {"#BLSCAN: C1,D2,E3,F4,05,16 -EmPower\r\n#BLSCAN:01,02,03,04,05,06-EmPowerX\r\n",
         {"C1,D2,E3,F4,05,16", "01,02,03,04,05,06"}},
        // Duplicates within one reply are the caller's to drop.
        {"#BLSCAN:01,02,03,04,05,06-EmPower\r#BLSCAN:01,02,03,04,05,06-EmPower\r",
         {"01,02,03,04,05,06", "01,02,03,04,05,06"}},
        // A space after "-", another sensor, a short name, no "-", another command, no carriage return.
        {"#BLSCAN:01,02,03,04,05,06- EmPower\r#BLSCAN:01,02,03,04,05,07-HeartRate\r#BLSCAN:01,02,03,04,05,08-EmPow\r"
         "#BLSCAN:01,02,03,04,05,09 EmPower\r#WLDEVFND:01,02,03,04,05,10-EmPower\r#BLSCAN:01,02,03,04,05,11-EmPower",
         {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseFoundBLE(QString::fromLatin1(c.reply)), c.found) << c.reply;
}

TEST(UnitProtocol, RegisteredSlotLines)
{
    struct Want {
        int slot;
        int on;
        const char* address;
    };
    const struct {
        bool ble;
        const char* reply;
        std::vector<Want> want;
    } cases[] = {
        {false, "#WLDEVCFG:0,1,00A1,B2C3,D4E5\r#WLDEVCFG:1,0,0000,0000,0000\r",
         {{0, 1, "00A1,B2C3,D4E5"}, {1, 0, "0000,0000,0000"}}},
        // Leading spaces before the numbers; fields beyond the address ignored; CR LF.
        {false, "#WLDEVCFG: 5, 1,AAAA,BBBB,CCCC,extra\r\n#WLDEVCFG:6,2,1111, 2222,3333\r\n",
         {{5, 1, "AAAA,BBBB,CCCC"}, {6, 2, "1111, 2222,3333"}}},
        // A space before the colon, too few fields, slots 8 and -1, a BLE line, no "#", no carriage return.
        {false,
         "#WLDEVCFG :0,1,AAAA,BBBB,CCCC\r#WLDEVCFG:1,1,AAAA,BBBB\r#WLDEVCFG:8,1,AAAA,BBBB,CCCC\r"
         "#WLDEVCFG:-1,1,AAAA,BBBB,CCCC\r#BLDEVCFG:2,1,AAAA,BBBB,CCCC\rWLDEVCFG:3,1,AAAA,BBBB,CCCC\r"
         "#WLDEVCFG:4,1,AAAA,BBBB,CCCC",
         {}},
        {true, "#BLDEVCFG:7,1,C1,D2,E3,F4,05,16\r#BLDEVCFG:2,0,01,02,03,04,05\r#WLDEVCFG:3,1,01,02,03,04,05,06\r",
         {{7, 1, "C1,D2,E3,F4,05,16"}}},
        // The value is read as far as it is a number, rounded half to even.
        {true, "#BLDEVCFG:2.5,1x,01,02,03,04,05,06\r#BLDEVCFG:abc,,01,02,03,04,05,07\r",
         {{2, 1, "01,02,03,04,05,06"}, {0, 0, "01,02,03,04,05,07"}}},
    };
    for (const auto& c : cases) {
        const std::vector<SlotLine> got = ParseSlots(QString::fromLatin1(c.reply), c.ble);
        ASSERT_EQ(got.size(), c.want.size()) << c.reply;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Slot, c.want[i].slot) << c.reply;
            EXPECT_EQ(got[i].On, c.want[i].on) << c.reply;
            EXPECT_EQ(got[i].Address, QString::fromLatin1(c.want[i].address)) << c.reply;
        }
    }
}

// Writing and reading on a real port: a pseudo-terminal stands for the unit.
TEST(UnitProtocol, SendAndReadOverAPort)
{
    UnitLink::PtyUnit unit;
    ASSERT_TRUE(unit.IsOpen());
    QSerialPort port;
    port.setPortName(unit.SlavePath());

    // Closed: nothing written, nothing read.
    EXPECT_FALSE(Send(port, L1(kRun)));
    EXPECT_TRUE(ReadWaiting(port).isEmpty());

    ASSERT_TRUE(port.open(QIODevice::ReadWrite));
    EXPECT_TRUE(ReadWaiting(port).isEmpty()); // nothing waits: an empty text at once
    ASSERT_TRUE(Send(port, L1(kSetup)));
    ASSERT_TRUE(Send(port, QStringLiteral("#X=\u00e9")));
    QByteArray wire;
    UnitLink::WaitFor([&] {
        wire += unit.Received();
        return wire.size() >= 16;
    });
    EXPECT_EQ(wire, QByteArray("#SETUP<CR>\r#X=\xe9\r"));

    // Each byte is one character; what arrives later waits for the next read.
    ASSERT_TRUE(unit.Send(QByteArray("#SN:\xb5" "42\r")));
    QString got;
    UnitLink::WaitFor([&] {
        got += ReadWaiting(port);
        return got.size() >= 7;
    });
    EXPECT_EQ(got, QStringLiteral("#SN:\u00b542\r"));
    EXPECT_TRUE(ReadWaiting(port).isEmpty());
    ASSERT_TRUE(unit.Send("#MODE:2,40,0\r"));
    QString mode;
    UnitLink::WaitFor([&] {
        mode += ReadWaiting(port);
        return mode.size() >= 13;
    });
    EXPECT_EQ(mode, QStringLiteral("#MODE:2,40,0\r"));
    EXPECT_EQ(port.error(), QSerialPort::NoError);
}
