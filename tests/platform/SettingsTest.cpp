/*
 * Tests the settings store, a text file of sections and key lines under the config folder, read
 * and written through Settings' typed getters and savers. Each test gets its own empty store and
 * program folder, so tests write without clearing first. A hand-edited file is read without regard
 * to case or surrounding spaces, and a save rewrites only its own line, keeping comments, order
 * and duplicate lines. A failed write leaves the file as it was and is reported through Dialogs,
 * whose queued answers and History let the tests answer and count the messages.
 */
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// The path is built under XDG_CONFIG_HOME and ends in a fixed folder and file name.
TEST(Settings, StoreLivesUnderTheConfigFolderAndRoundTrips)
{
    EXPECT_TRUE(Settings::StorePath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    EXPECT_TRUE(Settings::StorePath().endsWith(QStringLiteral("/Kestane/Kestane.ini")));

    // A missing key returns the default given.
    EXPECT_EQ(Settings::GetSetting("General", "gTCPaddress", "none"), QStringLiteral("none"));
    Settings::SaveSetting("General", "gTCPaddress", "127.0.0.1");
    // Backslashes, spaces and a comma come back unchanged.
    Settings::SaveSetting("Options", "Path", "C:\\a b\\c,d.txt");
    Settings::SaveDouble("Options", "StdFilter", 0.1 + 0.2);
    Settings::SaveSingle("RGBArr", "W", 1.5f);
    Settings::SaveBool("Options", "gAutoCalibr", true);
    Settings::SaveInt("General", "gDataFreq", 50);

    EXPECT_EQ(Settings::GetSetting("General", "gTCPaddress"), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Settings::GetSetting("Options", "Path"), QStringLiteral("C:\\a b\\c,d.txt"));
    // The double 0.1+0.2 is stored as its short text "0.3" and the boolean as "True", so raw reads
    // return those texts.
    EXPECT_EQ(Settings::GetSetting("Options", "StdFilter"), QStringLiteral("0.3"));
    EXPECT_EQ(Settings::GetSetting("Options", "gAutoCalibr"), QStringLiteral("True"));
    EXPECT_DOUBLE_EQ(Settings::GetDouble("Options", "StdFilter", 9), 0.3);
    EXPECT_FLOAT_EQ(Settings::GetSingle("RGBArr", "W", 9), 1.5f);
    EXPECT_TRUE(Settings::GetBool("Options", "gAutoCalibr", false));
    EXPECT_EQ(Settings::GetInt("General", "gDataFreq", 25), 50);
    EXPECT_TRUE(QFile::exists(Settings::StorePath()));
}

namespace {

// Reads the whole file so that tests can compare the exact text the store wrote.
QString StoreText()
{
    return QString::fromUtf8(TestEnv::ReadFile(Settings::StorePath()));
}

void WriteStore(const QByteArray& text)
{
    // The folder is made first so that a test can lay down a file before any save has created one.
    QDir().mkpath(QFileInfo(Settings::StorePath()).absolutePath());
    TestEnv::WriteFile(Settings::StorePath(), text);
}

} // namespace

// Keys are written in the order first saved under a [Section] header, a new section goes at the
// end, and a blank line separates sections.
TEST(Settings, EachSectionIsWrittenUnderItsOwnName)
{
    Settings::SaveInt("General", "gLanguage", 1);
    Settings::SaveDouble("Options", "gDataFreq", 50);
    Settings::SaveSetting("General", "gTCPaddress", "10.0.0.7");
    Settings::SaveBool("Calibration", "gAutoCalibr", true);
    EXPECT_EQ(StoreText(), "[General]\ngLanguage=1\ngTCPaddress=10.0.0.7\n\n"
                           "[Options]\ngDataFreq=50\n\n"
                           "[Calibration]\ngAutoCalibr=True\n");
}

TEST(Settings, AStoreEditedByHandIsHonouredAndKept)
{
    // The file holds a comment line, a lower-case section name, a key in another case padded with
    // spaces, a quoted value and a repeated key.
    WriteStore("; set up for the club's laptop\n"
               "[general]\n"
               "  GLANGUAGE = 1  \n"
               "gTCPaddress=\"192.168.1.20\"\n"
               "\n"
               "[Options]\n"
               "gDataFreq=100\n"
               "gDataFreq=50\n");
    // Section and key match without regard to case, surrounding spaces are trimmed, and the quotes
    // around a value are removed.
    EXPECT_EQ(Settings::GetInt("General", "gLanguage", 0), 1);
    EXPECT_EQ(Settings::GetSetting("General", "gTCPaddress"), QStringLiteral("192.168.1.20"));
    EXPECT_DOUBLE_EQ(Settings::GetDouble("Options", "gDataFreq", 25), 50); // the last line wins
    EXPECT_TRUE(Settings::HasSetting("GENERAL", "gTCPaddress"));

    // A save changes its own line and adds to its own section; the rest stays as it was written.
    Settings::SaveInt("General", "gLanguage", 0);
    Settings::SaveInt("General", "gErgoMode", 1);
    Settings::SaveInt("Models", "gSeatChan", 6);
    // The saved line is rewritten as key=value while the header keeps its hand-typed case. The new
    // key goes after the last line of its section, before the blank line.
    EXPECT_EQ(StoreText(), "; set up for the club's laptop\n"
                           "[general]\n"
                           "gLanguage=0\n"
                           "gTCPaddress=\"192.168.1.20\"\n"
                           "gErgoMode=1\n"
                           "\n"
                           "[Options]\n"
                           "gDataFreq=100\n"
                           "gDataFreq=50\n"
                           "\n"
                           "[Models]\n"
                           "gSeatChan=6\n");
    // Deleting removes both gDataFreq lines and leaves the header and its blank line.
    Settings::DeleteSetting("Options", "gDataFreq");
    EXPECT_FALSE(Settings::HasSetting("Options", "gDataFreq"));
    EXPECT_TRUE(StoreText().contains("[Options]\n\n[Models]"));
}

TEST(Settings, AStoreOfAnEarlierVersionKeepsItsGeneralSection)
{
    // A "[%General]" header is read as General and rewritten as "[General]" on the next save.
    WriteStore("[%General]\ngLanguage=1\n\n[Options]\ngDataFreq=50\n");
    EXPECT_EQ(Settings::GetInt("General", "gLanguage", 0), 1);
    Settings::SaveInt("General", "gErgoMode", 1);
    EXPECT_EQ(StoreText(), "[General]\ngLanguage=1\ngErgoMode=1\n\n[Options]\ngDataFreq=50\n");
}

TEST(Settings, TextsThatAPlainLineCannotHoldAreQuoted)
{
    const QString texts[] = {QStringLiteral(" leading and trailing "), QStringLiteral("\"quoted\""),
                             QStringLiteral("two\nlines\tand a tab\\"), QStringLiteral("a=b; c,d # e [f]"),
                             QStringLiteral("Гребля"), QString()};
    for (const QString& t : texts) {
        Settings::SaveSetting("S", "k", t);
        EXPECT_EQ(Settings::GetSetting("S", "k", "<none>"), t) << StoreText().toStdString();
    }
    // A newline is escaped as \n inside quotes, while '=', ';' and ',' stay on a plain line.
    Settings::SaveSetting("S", "k", "two\nlines");
    EXPECT_TRUE(StoreText().contains("k=\"two\\nlines\"\n"));
    Settings::SaveSetting("S", "k", "a=b; c,d");
    EXPECT_TRUE(StoreText().contains("k=a=b; c,d\n"));
}

TEST(Settings, ASaveThatDoesNotFitKeepsTheStoreWhole)
{
    Settings::SaveSetting("General", "gTCPaddress", "10.0.0.7");
    // Under a 60-byte size limit the 100-character value cannot be written. The helper is given
    // the save and the message that must be shown.
    ExpectFailedWriteKeepsFile(
        Settings::StorePath(), 60,
        [] { return Settings::SaveSetting("General", "gRowersDBFN", QString(100, u'x')); },
        QStringLiteral("Can't open file: ") + Settings::StorePath());
    // The earlier key still reads and the new one is absent, so the failed save left the file as
    // it was.
    EXPECT_EQ(Settings::GetSetting("General", "gTCPaddress"), QStringLiteral("10.0.0.7"));
    EXPECT_FALSE(Settings::HasSetting("General", "gRowersDBFN"));
}

TEST(Settings, AStoreThatCannotBeWrittenIsToldOnceUntilASaveGoesThroughAgain)
{
    Settings::SaveSetting("General", "gTCPaddress", "10.0.0.7");
    const QString cantOpen = QStringLiteral("Can't open file: ") + Settings::StorePath();
    auto saveOnFullDisk = [](int keys) {
        // The limit is held for the whole loop, so every save in it fails and returns false.
        FileSizeLimit full(40);
        for (int i = 0; i < keys; ++i)
            EXPECT_FALSE(Settings::SaveInt("Models", QStringLiteral("Key%1").arg(i), i));
    };
    // A run of failed saves (a shut-down saves a dozen keys) is one message.
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    // Only one answer is queued, so a second message would be recorded as a failure for an
    // unqueued dialog.
    saveOnFullDisk(12);
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, cantOpen);
    // More failures still add no message while no save has gone through.
    saveOnFullDisk(3);
    EXPECT_EQ(Dialogs::History().size(), 1u);
    // Once a save has gone through, the next failure is told again.
    EXPECT_TRUE(Settings::SaveInt("Models", "gSeatChan", 6));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    saveOnFullDisk(2);
    ASSERT_EQ(Dialogs::History().size(), 2u);
    EXPECT_EQ(Dialogs::History()[1].text, cantOpen);
    EXPECT_EQ(Settings::GetSetting("General", "gTCPaddress"), QStringLiteral("10.0.0.7"));
    // No failed save reached the file.
    EXPECT_FALSE(Settings::HasSetting("Models", "Key0"));
}

TEST(Settings, TypedReadersConvertOrFallBack)
{
    Settings::SaveSetting("S", "half", "2.5");
    Settings::SaveSetting("S", "odd", "3.5");
    Settings::SaveSetting("S", "text", "abc");
    Settings::SaveSetting("S", "big", "70000");
    Settings::SaveSetting("S", "bool", "False");
    Settings::SaveSetting("S", "num", "-1");
    // GetInt rounds halves to even (2.5 gives 2, 3.5 gives 4). It falls back for non-numeric text
    // and for 70000, which is beyond its range, though GetLong reads 70000. "False" reads as 0.
    EXPECT_EQ(Settings::GetInt("S", "half", 9), 2);
    EXPECT_EQ(Settings::GetInt("S", "odd", 9), 4);
    EXPECT_EQ(Settings::GetInt("S", "text", 9), 9);
    EXPECT_EQ(Settings::GetInt("S", "big", 9), 9);
    EXPECT_EQ(Settings::GetLong("S", "big", 9), 70000);
    EXPECT_EQ(Settings::GetInt("S", "bool", 9), 0);
    EXPECT_EQ(Settings::GetInt("S", "missing", 7), 7);
    EXPECT_FALSE(Settings::GetBool("S", "bool", true));
    EXPECT_TRUE(Settings::GetBool("S", "num", false));
    EXPECT_TRUE(Settings::GetBool("S", "text", true));
    EXPECT_DOUBLE_EQ(Settings::GetDouble("S", "text", 1.25), 1.25);

    // Texts the program never writes for a number do not convert: every reader takes its default.
    for (const char* bad : {"1,000", "1,5", "nan", "inf", "-inf", "1e400", "25x", ""}) {
        Settings::SaveSetting("S", "bad", bad);
        EXPECT_DOUBLE_EQ(Settings::GetDouble("S", "bad", 25), 25) << bad;
        EXPECT_FLOAT_EQ(Settings::GetSingle("S", "bad", 2.5f), 2.5f) << bad;
        EXPECT_EQ(Settings::GetInt("S", "bad", 9), 9) << bad;
        EXPECT_EQ(Settings::GetLong("S", "bad", 9), 9) << bad;
        EXPECT_TRUE(Settings::GetBool("S", "bad", true)) << bad;
        EXPECT_FALSE(Settings::GetBool("S", "bad", false)) << bad;
    }
}

TEST(Settings, EachTestHasItsOwnStoreAndProgramFolder)
{
    // A key saved by earlier tests is absent here.
    EXPECT_EQ(Settings::GetSetting("General", "gTCPaddress", "fresh"), QStringLiteral("fresh"));
    EXPECT_EQ(ProgramFolder::Path(), TestEnv::ProgramFolder());
    EXPECT_EQ(ProgramFolder::File("Quorvel.ini"), TestEnv::ProgramFolder() + QStringLiteral("/Quorvel.ini"));
}

TEST(ProgramFolder, FallsBackToTheExecutablesFolder)
{
    const QByteArray saved = qgetenv("KESTANE_HOME");
    qunsetenv("KESTANE_HOME");
    // Without the variable the executable's folder is used. With it, trailing slashes are dropped.
    EXPECT_EQ(ProgramFolder::Path(), QCoreApplication::applicationDirPath());
    qputenv("KESTANE_HOME", "/tmp/kestane-home//");
    EXPECT_EQ(ProgramFolder::Path(), QStringLiteral("/tmp/kestane-home"));
    // Restores the variable for later tests.
    qputenv("KESTANE_HOME", saved);
}
