/*
 * Exercises the settings round trip of mMain: WriteIniFile turns the shared globals and a window
 * geometry into a fixed-order CRLF text file in the program folder, and ReadIniFile parses it back
 * into the same globals, returning the geometry with one set flag per field. The tests share state
 * only through these globals, so each one fills or resets the globals it checks before calling.
 * TestEnv::ResetGlobals clears them between a write and a read. The golden text pins the exact
 * byte layout, including the tab-separated CalibrSens block that ends with End and booleans stored
 * as -1 and 0. Other tests cover lenient parsing, missing files, encodings, failed writes, the
 * geometry source and SelectAutoCalSensor.
 */
#include "core/mGlobData.h"
#include "core/mMainIni.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "support/TestEnv.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Every test reads and writes the same settings file through this path, built by
// ProgramFolder::File.
QString iniPath() { return ProgramFolder::File(QStringLiteral("Quorvel.ini")); }

// Writes raw bytes so a test can supply line endings, encodings and malformed lines that
// WriteIniFile itself would not produce.
void writeIni(const QByteArray& bytes) { TestEnv::WriteFile(iniPath(), bytes); }

// Globals and sensors with values that show rounding, flags both ways and awkward names.
void fillGlobals()
{
    gSysID = QStringLiteral("Q-17");
    gCurrentFile = QStringLiteral("/data/2024_05_01_1_MH2x/2024_05_01_1_MH2x.txt");
    gBaseFolder = QStringLiteral("/data");
    gCOMport = 3;
    gBackground = QStringLiteral("/pics/lake bg.jpg");
    gModelsFN = QStringLiteral("/opt/targets.ini");
    gAutoCalCh = 5;
    // Has nine decimals, but the file keeps eight, so -12.345678905 is written as -12.34567891 and
    // reads back as that rounded value.
    gAutoCalQ0 = -12.345678905;
    gAutoCalQ1 = 0.5;
    gCalibrSens[0] = {true, QStringLiteral("Ref A"), 5, 1.25, 0.001, 2};
    // A tab, CR and LF inside the name would break the tab-separated, line-based block, so each is
    // written as a space, giving "Tab Name  X". Q0 of -0.000000006 rounds to -0.00000001 at eight
    // decimals.
    gCalibrSens[1] = {false, QStringLiteral("Tab\tName\r\nX"), 6, -0.000000006, 123.456, 3};
    gIsCurves = true;
    gIsValue = false;
    gIsScore = true;
    gIsInd = false;
    gIsSound = true;
    gIsGrid = false;
}

// Fractional floats show that geometry is written without padding (1200.5, 9000.25), unlike the
// doubles, which always get eight decimals.
mMain::WindowTwips geometry()
{
    mMain::WindowTwips w;
    w.Left = 1200.5f;
    w.Top = 600;
    w.Width = 12000;
    w.Height = 9000.25f;
    return w;
}

// Expected bytes: keys in fixed order, CRLF endings, doubles with eight decimals, true as -1 and
// false as 0, and five sensor lines that each end in a tab. Elements 2 to 4 are not set by
// fillGlobals, so they are expected at their zero values.
const char* const kGolden = "SysID=Q-17\r\n"
                            "Left=1200.5\r\n"
                            "Top=600\r\n"
                            "Width=12000\r\n"
                            "Height=9000.25\r\n"
                            "Current File=/data/2024_05_01_1_MH2x/2024_05_01_1_MH2x.txt\r\n"
                            "Base Folder=/data\r\n"
                            "COM port=3\r\n"
                            "Background=/pics/lake bg.jpg\r\n"
                            "Models=/opt/targets.ini\r\n"
                            "AutoCalCh=5\r\n"
                            "AutoCalQ0=-12.34567891\r\n"
                            "AutoCalQ1=0.50000000\r\n"
                            "CalibrSens=\r\n"
                            "-1\tRef A\t5\t1.25000000\t0.00100000\t2\t\r\n"
                            "0\tTab Name  X\t6\t-0.00000001\t123.45600000\t3\t\r\n"
                            "0\t\t0\t0.00000000\t0.00000000\t0\t\r\n"
                            "0\t\t0\t0.00000000\t0.00000000\t0\t\r\n"
                            "0\t\t0\t0.00000000\t0.00000000\t0\t\r\n"
                            "End\r\n"
                            "IsCurves=-1\r\n"
                            "IsValue=0\r\n"
                            "IsScore=-1\r\n"
                            "IsInd=0\r\n"
                            "IsSound=-1\r\n"
                            "IsGrid=0\r\n";

} // namespace

TEST(SettingsFile, WritesEveryLineInOrderAndReadsItBack)
{
    fillGlobals();
    ASSERT_TRUE(mMain::WriteIniFile(geometry()));
    // Compared byte for byte, so any change in key order, number format or line ending fails here.
    EXPECT_EQ(TestEnv::ReadFile(iniPath()), QByteArray(kGolden));

    // Clearing the globals first proves that the values checked below come from the file and not
    // from fillGlobals.
    TestEnv::ResetGlobals();
    const mMain::WindowTwips w = mMain::ReadIniFile();
    // All four geometry keys are in the file, so every set flag must be true.
    for (bool s : w.set)
        EXPECT_TRUE(s);
    EXPECT_FLOAT_EQ(w.Left, 1200.5f);
    EXPECT_FLOAT_EQ(w.Top, 600);
    EXPECT_FLOAT_EQ(w.Width, 12000);
    EXPECT_FLOAT_EQ(w.Height, 9000.25f);
    EXPECT_EQ(gSysID, QStringLiteral("Q-17"));
    EXPECT_EQ(gCurrentFile, QStringLiteral("/data/2024_05_01_1_MH2x/2024_05_01_1_MH2x.txt"));
    EXPECT_EQ(gBaseFolder, QStringLiteral("/data"));
    EXPECT_EQ(gCOMport, 3);
    EXPECT_EQ(gBackground, QStringLiteral("/pics/lake bg.jpg"));
    EXPECT_EQ(gModelsFN, QStringLiteral("/opt/targets.ini"));
    EXPECT_EQ(gAutoCalCh, 5);
    EXPECT_DOUBLE_EQ(gAutoCalQ0, -12.34567891); // eight decimals
    EXPECT_DOUBLE_EQ(gAutoCalQ1, 0.5);
    EXPECT_TRUE(gCalibrSens[0].IsActive);
    EXPECT_EQ(gCalibrSens[0].Name, QStringLiteral("Ref A"));
    EXPECT_EQ(gCalibrSens[0].Chan, 5);
    EXPECT_DOUBLE_EQ(gCalibrSens[0].Q0, 1.25);
    EXPECT_DOUBLE_EQ(gCalibrSens[0].Q1, 0.001);
    EXPECT_EQ(gCalibrSens[0].ChToCal, 2);
    EXPECT_FALSE(gCalibrSens[1].IsActive);
    // The name reads back in its replaced form, because the tab and line breaks were lost when it
    // was written.
    EXPECT_EQ(gCalibrSens[1].Name, QStringLiteral("Tab Name  X"));
    EXPECT_DOUBLE_EQ(gCalibrSens[1].Q0, -0.00000001);
    EXPECT_DOUBLE_EQ(gCalibrSens[1].Q1, 123.456);
    EXPECT_EQ(gCalibrSens[1].ChToCal, 3);
    // Element 4 was written as an all-zero line, so its name reads back empty.
    EXPECT_EQ(gCalibrSens[4].Name, QString());
    EXPECT_TRUE(gIsCurves);
    EXPECT_FALSE(gIsValue);
    EXPECT_TRUE(gIsScore);
    EXPECT_FALSE(gIsInd);
    EXPECT_TRUE(gIsSound);
    EXPECT_FALSE(gIsGrid);

    // A second write from what was read gives the same file.
    ASSERT_TRUE(mMain::WriteIniFile(w));
    // Writing the returned geometry and the reread globals reproduces the golden bytes, so a
    // read-write cycle is stable once values have been rounded.
    EXPECT_EQ(TestEnv::ReadFile(iniPath()), QByteArray(kGolden));
}

TEST(SettingsFile, KeysInAnyOrderLaterLinesWinOthersSkipped)
{
    // LF-only line endings are accepted. Left appears twice, and the later 250.75 is the one kept.
    writeIni("IsGrid=1\n"
             "Left=100\n"
             "Colour=blue\n"             // unknown key
             "just a comment line\n"     // no "="
             "sysid=lower case\n"        // keys are compared exactly
             "Top =5\n"                  // no trimming either
             "COM port= 3x\n"            // leading number after a blank
             "AutoCalCh=\n"              // empty value
             "AutoCalQ1=2.5e-1junk\n"
             "Current File=/a=b/c.txt\n" // the value is everything after the first "="
             "Left=250.75\n"
             "IsValue=0.0\n"
             "IsScore=abc\n"
             "IsInd=-1\n");
    // Nonzero and true presets show that an empty value, "0.0" and "abc" actively set 0 and false
    // rather than leave the globals as they were.
    gAutoCalCh = 9;
    gIsValue = true;
    gIsScore = true;
    const mMain::WindowTwips w = mMain::ReadIniFile();
    EXPECT_TRUE(w.set[0]);
    EXPECT_FLOAT_EQ(w.Left, 250.75f);
    // The key "Top " with its trailing space matches nothing, and Width and Height are absent, so
    // these flags stay false.
    EXPECT_FALSE(w.set[1]);
    EXPECT_FALSE(w.set[2]);
    EXPECT_FALSE(w.set[3]);
    // "sysid" does not match "SysID", so gSysID keeps its empty value.
    EXPECT_EQ(gSysID, QString());
    // The value " 3x" yields 3: the leading number is taken after a blank and the rest is ignored.
    EXPECT_EQ(gCOMport, 3);
    EXPECT_EQ(gAutoCalCh, 0);
    // "2.5e-1junk" yields 0.25, so the leading number may include an exponent.
    EXPECT_DOUBLE_EQ(gAutoCalQ1, 0.25);
    EXPECT_EQ(gCurrentFile, QStringLiteral("/a=b/c.txt"));
    EXPECT_TRUE(gIsGrid);
    EXPECT_FALSE(gIsValue);
    EXPECT_FALSE(gIsScore);
    // Both "1" and "-1" read as true.
    EXPECT_TRUE(gIsInd);
}

TEST(SettingsFile, MissingFileStartsEmptyAndIsWrittenLater)
{
    gCOMport = 0;
    // No file exists yet, so every set flag is false and the globals keep the values they had.
    const mMain::WindowTwips w = mMain::ReadIniFile();
    for (bool s : w.set)
        EXPECT_FALSE(s);
    EXPECT_EQ(gCurrentFile, QString());
    EXPECT_EQ(gCOMport, 0);
    EXPECT_EQ(gCalibrSens[0].Name, QString());

    // An empty file is the same.
    writeIni("");
    // An empty file behaves exactly like a missing one.
    mMain::ReadIniFile();
    EXPECT_EQ(gCurrentFile, QString());

    gCurrentFile = QStringLiteral("/s/x.txt");
    // The write creates the file that was absent.
    ASSERT_TRUE(mMain::WriteIniFile(geometry()));
    TestEnv::ResetGlobals();
    mMain::ReadIniFile();
    EXPECT_EQ(gCurrentFile, QStringLiteral("/s/x.txt"));
}

TEST(SettingsFile, SensorBlock)
{
    // Every element starts as sensor "old" so that untouched ones show.
    auto reset = [] {
        // Every element becomes "old" with all numbers set to 1, so any field the reader skips
        // still shows "old" or 1.
        for (auto& s : gCalibrSens)
            s = {true, QStringLiteral("old"), 1, 1, 1, 1};
    };

    // Three lines: elements 0 to 2 read, 3 and 4 keep their values; the keys after "End" are read again.
    reset();
    // Block lines fill elements in order until End, and key lines after End are parsed again.
    writeIni("CalibrSens=\r\n0\tA\t10\t0.5\t2\t11\t\r\n-1\tB\t12\t0\t3\t13\t\r\n0\tC\t14\t0\t4\t15\t\r\nEnd\r\n"
             "COM port=4\r\n");
    mMain::ReadIniFile();
    EXPECT_FALSE(gCalibrSens[0].IsActive);
    EXPECT_EQ(gCalibrSens[0].Name, QStringLiteral("A"));
    EXPECT_EQ(gCalibrSens[0].Chan, 10);
    EXPECT_DOUBLE_EQ(gCalibrSens[0].Q0, 0.5);
    EXPECT_DOUBLE_EQ(gCalibrSens[0].Q1, 2);
    EXPECT_EQ(gCalibrSens[0].ChToCal, 11);
    EXPECT_TRUE(gCalibrSens[1].IsActive);
    EXPECT_EQ(gCalibrSens[2].Name, QStringLiteral("C"));
    EXPECT_EQ(gCalibrSens[3].Name, QStringLiteral("old"));
    EXPECT_EQ(gCalibrSens[4].Name, QStringLiteral("old"));
    EXPECT_EQ(gCOMport, 4);

    // Seven lines: five read, the sixth and seventh skipped, the line after "End" is a key line again.
    reset();
    // Lines past the fifth are dropped even when they look like keys, so "COM port=9" inside the
    // block is ignored and the 6 after End wins.
    writeIni("CalibrSens=\n0\tS0\t0\t0\t0\t0\t\n0\tS1\t0\t0\t0\t0\t\n0\tS2\t0\t0\t0\t0\t\n0\tS3\t0\t0\t0\t0\t\n"
             "0\tS4\t0\t0\t0\t0\t\n0\tS5\t0\t0\t0\t0\t\nCOM port=9\nEnd\nCOM port=6\n");
    mMain::ReadIniFile();
    EXPECT_EQ(gCalibrSens[0].Name, QStringLiteral("S0"));
    EXPECT_EQ(gCalibrSens[4].Name, QStringLiteral("S4"));
    EXPECT_EQ(gCOMport, 6);

    // Four fields: Q1 and ChToCal unchanged; an empty line changes nothing.
    reset();
    // A line with fewer fields sets only the fields it has. The empty line before End uses up no
    // element, so element 1 stays "old".
    writeIni("CalibrSens=\r\n0\tShort\t7\t0.25\r\n\r\nEnd\r\n");
    mMain::ReadIniFile();
    EXPECT_EQ(gCalibrSens[0].Name, QStringLiteral("Short"));
    EXPECT_EQ(gCalibrSens[0].Chan, 7);
    EXPECT_DOUBLE_EQ(gCalibrSens[0].Q0, 0.25);
    EXPECT_DOUBLE_EQ(gCalibrSens[0].Q1, 1);
    EXPECT_EQ(gCalibrSens[0].ChToCal, 1);
    EXPECT_EQ(gCalibrSens[1].Name, QStringLiteral("old"));
    EXPECT_TRUE(gCalibrSens[1].IsActive);

    // A file whose last line is a sensor line: that line is not taken.
    reset();
    // Without End, the final line is not stored, so only element 0 is read.
    writeIni("CalibrSens=\r\n0\tFirst\t2\t0\t0\t0\t\r\n0\tLast\t3\t0\t0\t0\t\r\n");
    mMain::ReadIniFile();
    EXPECT_EQ(gCalibrSens[0].Name, QStringLiteral("First"));
    EXPECT_EQ(gCalibrSens[1].Name, QStringLiteral("old"));

    // "CalibrSens=" as the very last line reads nothing and does not fail.
    reset();
    // A CalibrSens= with nothing after it leaves the sensors unchanged and keeps the key read
    // before it.
    writeIni("COM port=2\r\nCalibrSens=\r\n");
    mMain::ReadIniFile();
    EXPECT_EQ(gCOMport, 2);
    EXPECT_EQ(gCalibrSens[0].Name, QStringLiteral("old"));
}

TEST(SettingsFile, ReadsWindows1252AndUtf8)
{
    // These bytes are not valid UTF-8, and the expected string shows them read as Windows-1252
    // characters.
    writeIni("Current File=C:\\Daten\\M\xfcller \x80.txt\r\n");
    mMain::ReadIniFile();
    EXPECT_EQ(gCurrentFile, QStringLiteral("C:\\Daten\\M\u00fcller \u20ac.txt"));

    gCurrentFile = QStringLiteral("/Daten/\u00c5se/\u0416.txt");
    ASSERT_TRUE(mMain::WriteIniFile(geometry()));
    // The writer emits the non-ASCII characters as multi-byte UTF-8 sequences, and the reader
    // takes them back unchanged.
    EXPECT_TRUE(TestEnv::ReadFile(iniPath()).contains("Current File=/Daten/\xc3\x85se/\xd0\x96.txt\r\n"));
    gCurrentFile.clear();
    mMain::ReadIniFile();
    EXPECT_EQ(gCurrentFile, QStringLiteral("/Daten/\u00c5se/\u0416.txt"));
}

TEST(SettingsFile, FailedWriteIsReportedAndKeepsNothingHalfWritten)
{
    // A folder in the file's place cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(iniPath()));
    // Supplies the answer for the message box the failed write shows. History then records its
    // text.
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    EXPECT_FALSE(mMain::WriteIniFile(geometry()));
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Can't open file: ") + iniPath());
    EXPECT_TRUE(QDir(iniPath()).exists());
    // No file at all remains in the program folder, so nothing partly written is left behind.
    EXPECT_TRUE(QDir(TestEnv::ProgramFolder()).entryList(QDir::Files).isEmpty());
}

TEST(SettingsFile, WriteWithoutWindowKeepsTheGeometry)
{
    // Callers other than the main window rewrite the file without knowing its geometry.
    writeIni("Left=10\r\nTop=20\r\nWidth=300\r\nHeight=400\r\nCOM port=1\r\n");
    mMain::ReadIniFile();
    gCOMport = 7;
    // Without an argument and with no source registered, the write reuses the geometry last read
    // from the file.
    ASSERT_TRUE(mMain::WriteIniFile());
    QByteArray f = TestEnv::ReadFile(iniPath());
    EXPECT_TRUE(f.contains("Left=10\r\nTop=20\r\nWidth=300\r\nHeight=400\r\n"));
    EXPECT_TRUE(f.contains("COM port=7\r\n"));

    // Once the window registers, its current geometry is written.
    mMain::SetWindowTwipsSource([] { return geometry(); });
    ASSERT_TRUE(mMain::WriteIniFile());
    f = TestEnv::ReadFile(iniPath());
    EXPECT_TRUE(f.contains("Left=1200.5\r\nTop=600\r\nWidth=12000\r\nHeight=9000.25\r\n"));
}

TEST(SettingsFile, SelectAutoCalSensor)
{
    gCalibrSens[0] = {true, QStringLiteral("S0"), 2, 0.1, 1.1, 5};
    gCalibrSens[1] = {true, QStringLiteral("S1"), 9, 0.2, 1.2, 4};
    gCalibrSens[2] = {true, QStringLiteral("S2"), 3, 0.3, 1.3, 6};
    gCalibrSens[3] = {false, QStringLiteral("S3"), 11, 0.4, 1.4, 4}; // inactive, still taken
    gCalibrSens[4] = {true, QStringLiteral("S4"), 12, 0.5, 1.5, 0};

    // Elements 1 and 3 both have ChToCal 4, and the result comes from element 3. The last match
    // wins, inactive or not, and it sets the channel, Q0 and Q1.
    mMain::SelectAutoCalSensor(4);
    EXPECT_EQ(gAutoCalCh, 11);
    EXPECT_DOUBLE_EQ(gAutoCalQ0, 0.4);
    EXPECT_DOUBLE_EQ(gAutoCalQ1, 1.4);

    mMain::SelectAutoCalSensor(5);
    EXPECT_EQ(gAutoCalCh, 2);

    // No sensor calibrates channel 8: the reference stays.
    mMain::SelectAutoCalSensor(8);
    // When no sensor matches, the previously selected channel and factors stay.
    EXPECT_EQ(gAutoCalCh, 2);
    EXPECT_DOUBLE_EQ(gAutoCalQ0, 0.1);
    EXPECT_DOUBLE_EQ(gAutoCalQ1, 1.1);
}
