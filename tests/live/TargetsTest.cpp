#include "core/mGlobData.h"
#include "live/mTargets.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>


#include <gtest/gtest.h>

using namespace mTargets;

namespace {

// A message box without a title of its own shows the program's title.
const QString kNoTitle = QLatin1String(Settings::kAppTitle);

QString targetsPath() { return ProgramFolder::File(QStringLiteral("Targets.ini")); }
QString curvesPath() { return ProgramFolder::File(QStringLiteral("Curves.ini")); }

// Header with five value names; two rows fit men heavyweight 2x of age group A, the second lower down.
const QByteArray kTargets = "Targets\r\n"
                            "Code\tGroup\tG\tC\tBoats\tAge\tAngOff\tRate\tAngScale\tSpeed\tForce\r\n"
                            "t1\tMen H small boats\tM\tH\t1x2x4x\tA\t-55.00\t32.00\t88.00\t4.90\t700.00\r\n"
                            "t2\tMen H doubles\tM\tH\t2X\tA\t-50.00\t34.00\t90.00\t5.10\t750.00\r\n"
                            "t3\tWomen L\tW\tL\t1x2x\tA\t-52.00\t30.00\t85.00\r\n"
                            "t4\tMen H juniors\tM\tH\t2x\tJ\t-48.00\t33.00\t86.00\t4.70\t650.00\r\n"
                            "End\r\n";

const QByteArray kCurves = "Curves\r\n"
                           "A\t0\t0.25\t0.5\t0.75\t1\r\n"
                           "F\t0\t0.8\t1\t0.6\t0\r\n"
                           "End\r\n";

void setSession(const char* gender, const char* category, const char* boat, const char* age)
{
    gSess.Sess.Gender = QLatin1String(gender);
    gSess.Sess.Category = QLatin1String(category);
    gSess.Sess.BoatType = QLatin1String(boat);
    gSess.Sess.AgeGroup = QLatin1String(age);
}

void switchOn(int vals, int curves)
{
    Settings::SaveInt(QStringLiteral("Models"), QStringLiteral("gIsTargVals"), vals);
    Settings::SaveInt(QStringLiteral("Models"), QStringLiteral("gIsTargCurves"), curves);
}

QString stored(const char* key) { return Settings::GetSetting(QStringLiteral("Models"), QLatin1String(key)); }

void expectMessages(const std::vector<std::pair<QString, QString>>& texts)
{
    const auto& h = Dialogs::History();
    ASSERT_EQ(h.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(h[i].text, texts[i].first);
        EXPECT_EQ(h[i].title, texts[i].second);
        EXPECT_EQ(h[i].buttons, Dialogs::Buttons::OK);
    }
}

void answerOK(int n)
{
    for (int i = 0; i < n; ++i)
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
}

} // namespace

TEST(Targets, StartUpChoosesTheLastFittingRow)
{
    TestEnv::WriteFile(targetsPath(), kTargets);
    TestEnv::WriteFile(curvesPath(), kCurves);
    switchOn(1, 1);
    setSession("M", "H", "2x", "A");
    InitTargets();

    EXPECT_TRUE(Dialogs::History().empty());
    EXPECT_EQ(gIsTargVals, 1);
    EXPECT_EQ(gIsTargCurves, 1);
    EXPECT_EQ(gCurTarget.GroupName, QStringLiteral("Men H doubles")); // "2X" fits "2x"; lower row wins
    EXPECT_EQ(gCurTarget.Col0, QStringLiteral("t2"));
    EXPECT_EQ(gCurTarget.BoatTypes, QStringLiteral("2x"));
    ASSERT_EQ(gCurTarget.Values.size(), 5u);
    EXPECT_DOUBLE_EQ(gCurTarget.Value(0), -50);
    EXPECT_DOUBLE_EQ(gCurTarget.Value(2), 90);
    EXPECT_DOUBLE_EQ(gCurTarget.Value(4), 750);
    EXPECT_EQ(stored("gIsTargVals"), QStringLiteral("1"));

    ASSERT_EQ(gTargCurves.size(), 2u);
    EXPECT_EQ(gTargCurves[0].Kind, QStringLiteral("A"));
    EXPECT_EQ(gTargCurves[0].Last, 4);
    EXPECT_DOUBLE_EQ(gTargCurves[0].Points[1], 0.25);
    EXPECT_EQ(gTargCurves[1].Kind, QStringLiteral("F"));
    EXPECT_DOUBLE_EQ(gTargCurves[1].Points[2], 1);

    // "1x2x4x" also serves a single scull, and the last row takes part like any other.
    gCurTarget = {};
    setSession("M", "H", "1X", "A");
    InitTargets();
    EXPECT_EQ(gCurTarget.GroupName, QStringLiteral("Men H small boats"));
    EXPECT_EQ(gCurTarget.BoatTypes, QStringLiteral("1X"));
    setSession("M", "H", "2x", "J");
    InitTargets();
    EXPECT_EQ(gCurTarget.GroupName, QStringLiteral("Men H juniors"));
}

TEST(Targets, NoFittingRowTurnsTargetValuesOff)
{
    TestEnv::WriteFile(targetsPath(), kTargets);
    switchOn(1, 0);
    setSession("m", "H", "2x", "A"); // gender compared with letter case
    answerOK(1);
    InitTargets();
    expectMessages({{QStringLiteral("No Targets were found for the category mH2xA"), QStringLiteral("Warninng")}});
    EXPECT_EQ(gIsTargVals, 0);
    EXPECT_EQ(stored("gIsTargVals"), QStringLiteral("0"));
    EXPECT_TRUE(gCurTarget.GroupName.isEmpty());
    EXPECT_EQ(gTargets.size(), 5u); // the table was read
}

TEST(Targets, MissingFilesGiveTwoMessagesEach)
{
    switchOn(2, 1);
    setSession("W", "L", "1x", "B");
    answerOK(4);
    InitTargets();
    expectMessages({{QStringLiteral("Can't open file: Targets.ini"), kNoTitle},
                    {QStringLiteral("No Targets were found for the category WL1xB"), QStringLiteral("Warninng")},
                    {QStringLiteral("Can't open file: Curves.ini"), kNoTitle},
                    {QStringLiteral("No Curves were loaded"), QStringLiteral("Warninng")}});
    EXPECT_EQ(gIsTargVals, 0);
    EXPECT_EQ(gIsTargCurves, 0);
    EXPECT_EQ(stored("gIsTargVals"), QStringLiteral("0"));
    EXPECT_EQ(stored("gIsTargCurves"), QStringLiteral("0"));
}

TEST(Targets, SwitchesOffReadNothing)
{
    // No files and no stored switches: no message, nothing stored.
    InitTargets();
    EXPECT_EQ(gIsTargVals, 0);
    EXPECT_FALSE(Settings::HasSetting(QStringLiteral("Models"), QStringLiteral("gIsTargVals")));

    // Curves are read whether or not target values are on.
    TestEnv::WriteFile(curvesPath(), kCurves);
    switchOn(0, 1);
    InitTargets();
    EXPECT_EQ(gTargCurves.size(), 2u);
    EXPECT_EQ(gIsTargCurves, 1);
}

TEST(Targets, TableWithoutRowsIsLikeNoFittingRow)
{
    TestEnv::WriteFile(targetsPath(), "Targets\r\nEnd\r\n");
    switchOn(1, 0);
    setSession("M", "H", "2x", "A");
    answerOK(1);
    InitTargets();
    expectMessages({{QStringLiteral("No Targets were found for the category MH2xA"), QStringLiteral("Warninng")}});
    EXPECT_EQ(gIsTargVals, 0);
}

TEST(Targets, ReadingTheTable)
{
    TestEnv::WriteFile(targetsPath(), kTargets);
    ASSERT_TRUE(ReadTargets());
    ASSERT_EQ(gTargets.size(), 5u);
    const TargetRec& h = gTargets[0];
    EXPECT_EQ(h.Col0, QStringLiteral("Code"));
    EXPECT_EQ(h.AgeGroup, QStringLiteral("Age"));
    ASSERT_EQ(h.Values.size(), 5u);
    EXPECT_EQ(h.Values[0].toString(), QStringLiteral("AngOff"));
    EXPECT_EQ(h.Values[4].toString(), QStringLiteral("Force"));
    EXPECT_EQ(gTargets[3].Values.size(), 3u); // each row keeps its own count
    EXPECT_DOUBLE_EQ(gTargets[3].Value(2), 85);
    EXPECT_DOUBLE_EQ(gTargets[3].Value(4), 0);

    // A shorter file leaves only its rows; a last row without "End" after it is lost;
    // spaces in text fields are kept and a field without a leading number reads 0.
    TestEnv::WriteFile(targetsPath(), "Targets extra\nC\tG\tG\tC\tB\tA\tV1\tV2\nx\t Crew \tM\tH\t8+\tA\tabc\t7.5kg\n"
                                      "y\tLost\tM\tH\t4-\tA\t1\t2\n");
    ASSERT_TRUE(ReadTargets());
    ASSERT_EQ(gTargets.size(), 2u);
    EXPECT_EQ(gTargets[1].GroupName, QStringLiteral(" Crew "));
    EXPECT_DOUBLE_EQ(gTargets[1].Value(0), 0);
    EXPECT_DOUBLE_EQ(gTargets[1].Value(1), 7.5);

    // A first line other than "Targets": true, table untouched.
    TestEnv::WriteFile(targetsPath(), "targets\r\nC\tG\tG\tC\tB\tA\r\nEnd\r\n");
    EXPECT_TRUE(ReadTargets());
    EXPECT_EQ(gTargets.size(), 2u);

    // Curves: only curve lines before "End"; other first lines read nothing.
    TestEnv::WriteFile(curvesPath(), "Curves\nA\t1\t2\nX\nEnd\nF\t9\n");
    ASSERT_TRUE(ReadCurves());
    ASSERT_EQ(gTargCurves.size(), 2u);
    EXPECT_EQ(gTargCurves[1].Kind, QStringLiteral("X"));
    EXPECT_EQ(gTargCurves[1].Last, -1);
    EXPECT_TRUE(gTargCurves[1].Points.empty());
    TestEnv::WriteFile(curvesPath(), "curves\nA\t1\nEnd\n");
    EXPECT_TRUE(ReadCurves());
    EXPECT_EQ(gTargCurves.size(), 2u);
}

TEST(Targets, WriteBacksUpAndReadsBackTheSameTable)
{
    TestEnv::WriteFile(targetsPath(), kTargets);
    ASSERT_TRUE(ReadTargets());
    gTargets[1].Values[1] = 32.456;  // rounded to two decimals
    gTargets[2].Values[1] = 34.125;  // halves away from zero on the decimal text
    gTargets[3].Values.clear();      // a row without values
    WriteTargets();

    EXPECT_EQ(TestEnv::ReadFile(targetsPath()),
              QByteArray("Targets\r\n"
                         "Code\tGroup\tG\tC\tBoats\tAge\tAngOff\tRate\tAngScale\tSpeed\tForce\r\n"
                         "t1\tMen H small boats\tM\tH\t1x2x4x\tA\t-55.00\t32.46\t88.00\t4.90\t700.00\r\n"
                         "t2\tMen H doubles\tM\tH\t2X\tA\t-50.00\t34.13\t90.00\t5.10\t750.00\r\n"
                         "t3\tWomen L\tW\tL\t1x2x\tA\t\r\n"
                         "t4\tMen H juniors\tM\tH\t2x\tJ\t-48.00\t33.00\t86.00\t4.70\t650.00\r\n"
                         "End\r\n"));
    EXPECT_EQ(TestEnv::ReadFile(ProgramFolder::File(QStringLiteral("Targets.bak"))), kTargets);

    const std::vector<TargetRec> written = gTargets;
    gTargets.clear();
    ASSERT_TRUE(ReadTargets());
    ASSERT_EQ(gTargets.size(), written.size());
    for (std::size_t r = 0; r < written.size(); ++r) {
        EXPECT_EQ(gTargets[r].GroupName, written[r].GroupName);
        EXPECT_EQ(gTargets[r].BoatTypes, written[r].BoatTypes);
        ASSERT_EQ(gTargets[r].Values.size(), written[r].Values.size()) << r;
        for (std::size_t i = 0; i < written[r].Values.size(); ++i) {
            if (r == 0)
                EXPECT_EQ(gTargets[r].Values[i].toString(), written[r].Values[i].toString());
            else
                EXPECT_NEAR(gTargets[r].Value(i), written[r].Value(i), 0.005 + 1e-12);
        }
    }
    EXPECT_DOUBLE_EQ(gTargets[1].Value(1), 32.46);
}

TEST(Targets, FailedWriteIsReportedAndKeepsTheOldFile)
{
    // A folder in the file's place cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(targetsPath()));
    gTargets.resize(2);
    answerOK(1);
    WriteTargets();
    expectMessages({{QStringLiteral("Can't open file: Targets.ini"), kNoTitle}});
    EXPECT_TRUE(QDir(targetsPath()).exists());
}

TEST(Targets, AFullDiskKeepsTheOldTableAndItsBackupWhole)
{
    TestEnv::WriteFile(targetsPath(), kTargets);
    ASSERT_TRUE(ReadTargets());
    gTargets[1].Values[1] = 12345.678; // the new table is longer than the old
    const QString bak = ProgramFolder::File(QStringLiteral("Targets.bak"));
    TestEnv::WriteFile(bak, "Targets\r\nEnd\r\n");

    // No room for the backup: the rewrite stops there, with both files as they were.
    ExpectFailedWriteKeepsFile(
        bak, 16, [] { return WriteTargets(); }, QStringLiteral("Can't open file: ") + bak);
    EXPECT_EQ(TestEnv::ReadFile(targetsPath()), kTargets);

    // Room for the backup but not for the new table: the old table stays.
    ExpectFailedWriteKeepsFile(
        targetsPath(), uint64_t(kTargets.size()), [] { return WriteTargets(); },
        QStringLiteral("Can't open file: Targets.ini"));
    EXPECT_EQ(TestEnv::ReadFile(bak), kTargets);
}
