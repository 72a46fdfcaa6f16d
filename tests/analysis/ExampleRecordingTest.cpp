// The example recordings in examples/: the committed files are exactly what
// the generator makes (KESTANE_WRITE_EXAMPLES=1 rewrites them), and they read
// back as a session whose log holds forty rowing strokes at three rates, and
// one of fifteen of them from a unit sampling 100 times a second.
#include "acquisition/mZQRRaw.h"
#include "analysis/mProcess.h"
#include "app/mMain.h"
#include "core/mGlobData.h"
#include "live/mTargets.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "support/ExampleRecording.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using ExampleRecording::Unit;

QString committedFolder(const Unit& unit = {})
{
    return QStringLiteral(KESTANE_EXAMPLES "/") + ExampleRecording::SessionName(unit);
}

QString file(const QString& folder, const char* suffix, const Unit& unit = {})
{
    return folder + u'/' + ExampleRecording::SessionName(unit) + QLatin1String(suffix);
}

} // namespace

TEST(ExampleRecording, CommittedFilesAreWhatTheGeneratorMakes)
{
    struct Example {
        Unit unit;
        bool (*write)(const QString&);
    };
    for (const Example& e : {Example{Unit{}, &ExampleRecording::Write}, Example{Unit{100}, &ExampleRecording::WriteHundredHz}}) {
        SCOPED_TRACE(e.unit.Hz);
        if (!qEnvironmentVariableIsEmpty("KESTANE_WRITE_EXAMPLES")) {
            ASSERT_TRUE(e.write(committedFolder(e.unit)));
        }
        const QString fresh = TestEnv::ScratchFolder() + QStringLiteral("/fresh%1").arg(e.unit.Hz);
        ASSERT_TRUE(e.write(fresh));
        for (const QString& name :
             {file(QString(), ".txt", e.unit), file(QString(), "_000.zqr", e.unit), QStringLiteral("/Targets.ini")}) {
            SCOPED_TRACE(name.toStdString());
            const QByteArray made = TestEnv::ReadFile(fresh + name);
            ASSERT_FALSE(made.isEmpty());
            EXPECT_TRUE(made == TestEnv::ReadFile(committedFolder(e.unit) + name))
                << "run the test with KESTANE_WRITE_EXAMPLES=1 to rewrite examples/";
        }
    }
}

TEST(ExampleRecording, ReadsBackAsASingleScullerRowingFortyStrokes)
{
    const QString folder = TestEnv::ScratchFolder() + QStringLiteral("/ex");
    ASSERT_TRUE(ExampleRecording::Write(folder));
    mGlobData::SetCurrentFile(file(folder, ".txt"));
    mMain::LoadCurrentFile();
    EXPECT_EQ(gSess.Main.ChanCount, 16);
    EXPECT_EQ(gSess.Sess.BoatType, QStringLiteral("1x"));
    EXPECT_EQ(gKeyChan, 1);
    EXPECT_EQ(gKeyMode, 2);
    ASSERT_EQ(gSess.Crew.size(), 2u);
    EXPECT_EQ(gSess.View1.size(), 4u);

    // Its target file, copied to the program folder, has the row of the session's category.
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("/Targets.ini"), ProgramFolder::File(QStringLiteral("Targets.ini"))));
    Settings::SaveInt(QStringLiteral("Models"), QStringLiteral("gIsTargVals"), 1);
    mTargets::InitTargets();
    EXPECT_EQ(gIsTargVals, 1);
    EXPECT_EQ(mTargets::gCurTarget.GroupName, QStringLiteral("Men heavyweight scullers"));
    EXPECT_EQ(mTargets::gCurTarget.Values.size(), 7u);
    EXPECT_EQ(mTargets::gCurTarget.Value(0), -60);

    // The scan finds a stroke at every catch after the first.
    ASSERT_TRUE(mZQR::ScanRawStrokes(file(folder, "_000.zqr")));
    // Entry 0, then the 39 catches after the one at the log's first sample,
    // which has nothing before it.
    ASSERT_EQ(gStrokeTab.size(), 40u);
    // About 20, 26 and 32 strokes a minute, a stroke a sample longer or shorter now and then.
    EXPECT_NEAR(gStrokeTab[5].Rate, 20, 0.6);
    EXPECT_NEAR(gStrokeTab[20].Rate, 26, 1.1);
    EXPECT_NEAR(gStrokeTab[35].Rate, 32, 1.5);
    for (std::size_t i = 2; i < gStrokeTab.size(); ++i) {
        EXPECT_GT(gStrokeTab[i].Speed, 3.2) << i;
        EXPECT_LT(gStrokeTab[i].Speed, 4.6) << i;
        EXPECT_GT(gStrokeTab[i].Distance, gStrokeTab[i - 1].Distance) << i;
    }

    // Loaded whole: oar angles from the catch to the finish, forces only on the drive.
    int32_t first = 0, end = 0;
    ASSERT_TRUE(mZQR::ReadRawRange(file(folder, "_000.zqr"), first, end));
    const auto& a1 = gData.Row(1);
    EXPECT_NEAR(*std::min_element(a1.begin(), a1.end()), -60, 0.05);
    EXPECT_NEAR(*std::max_element(a1.begin(), a1.end()), 35, 0.05);
    const auto& h1 = gData.Row(3);
    EXPECT_GT(*std::max_element(h1.begin(), h1.end()), 500);
    EXPECT_EQ(*std::min_element(h1.begin(), h1.end()), 0);
    EXPECT_EQ(int(gDataPos.size()), gData.LastSample() + 1);
    ASSERT_TRUE(mProcess::CycleStats(0, gData.LastSample()));
    EXPECT_EQ(gStrokeCount, 38); // periods between the 39 catches after the first
}

// The 100 Hz example: the same session at a sample period of 0.01 s, and a log
// of the 25 Hz one's strokes 1 to 5, 11 to 15 and 27 to 31, found by the scan
// (with the unit's rate in the settings, as SetUp > Quorvel keeps it) at the
// same rates.
TEST(ExampleRecording, HundredHzExampleRowsFifteenOfTheSameStrokes)
{
    const Unit unit{100};
    const QString folder = TestEnv::ScratchFolder() + QStringLiteral("/ex100");
    ASSERT_TRUE(ExampleRecording::WriteHundredHz(folder));
    mGlobData::SetCurrentFile(file(folder, ".txt", unit));
    mMain::LoadCurrentFile();
    EXPECT_EQ(gSessionName, QStringLiteral("Single_Scull_100Hz"));
    EXPECT_EQ(gSess.Main.SamplePeriod, 0.01);
    EXPECT_EQ(gKeyMode, 2);

    Settings::SaveDouble(QStringLiteral("Options"), QStringLiteral("gDataFreq"), 100);
    ASSERT_TRUE(mZQR::ScanRawStrokes(file(folder, "_000.zqr", unit)));
    EXPECT_EQ(gDT, 0.01);
    ASSERT_EQ(gStrokeTab.size(), 15u);
    const std::vector<StrokeRec> tab100 = gStrokeTab;
    // The same strokes of the 25 Hz log.
    const QString folder25 = TestEnv::ScratchFolder() + QStringLiteral("/ex25");
    ASSERT_TRUE(ExampleRecording::Write(folder25));
    Settings::SaveDouble(QStringLiteral("Options"), QStringLiteral("gDataFreq"), 25);
    ASSERT_TRUE(mZQR::ScanRawStrokes(file(folder25, "_000.zqr")));
    const std::vector<int> strokes = ExampleRecording::HundredHzStrokes();
    // Row r of a table ends stroke r - 1 of its log, and gives its rate and
    // mean speed (row 1's rate runs from the unit's time 0).
    for (std::size_t i = 1; i + 1 < tab100.size(); ++i) {
        const int k = strokes[i];
        SCOPED_TRACE(k);
        EXPECT_NEAR(tab100[i + 1].Rate, gStrokeTab[std::size_t(k) + 1].Rate, 0.2);
        EXPECT_NEAR(tab100[i + 1].Speed, gStrokeTab[std::size_t(k) + 1].Speed, 0.03);
    }
    EXPECT_NEAR(tab100[2].Rate, 20, 0.6);
    EXPECT_NEAR(tab100[7].Rate, 26, 1.1);
    EXPECT_NEAR(tab100[12].Rate, 32, 1.5);

    // Loaded whole, four times the samples of the same stretch at 25 Hz.
    int32_t first = 0, end = 0;
    ASSERT_TRUE(mZQR::ReadRawRange(file(folder, "_000.zqr", unit), first, end));
    EXPECT_NEAR(gData(0, gData.LastSample()) / gData.LastSample(), 0.01, 1e-4);
    const auto& a1 = gData.Row(1);
    EXPECT_NEAR(*std::min_element(a1.begin(), a1.end()), -60, 0.05);
    EXPECT_NEAR(*std::max_element(a1.begin(), a1.end()), 35, 0.05);
}
