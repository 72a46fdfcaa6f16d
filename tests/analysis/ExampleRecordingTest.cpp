// The example recording in examples/: the committed files are exactly what
// the generator makes (KESTANE_WRITE_EXAMPLES=1 rewrites them), and they read
// back as a session whose log holds forty rowing strokes at three rates.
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

QString committedFolder() { return QStringLiteral(KESTANE_EXAMPLES "/") + QLatin1String(ExampleRecording::kSessionName); }

QString file(const QString& folder, const char* suffix)
{
    return folder + u'/' + QLatin1String(ExampleRecording::kSessionName) + QLatin1String(suffix);
}

} // namespace

TEST(ExampleRecording, CommittedFilesAreWhatTheGeneratorMakes)
{
    if (!qEnvironmentVariableIsEmpty("KESTANE_WRITE_EXAMPLES")) {
        ASSERT_TRUE(ExampleRecording::Write(committedFolder()));
    }
    const QString fresh = TestEnv::ScratchFolder() + QStringLiteral("/fresh");
    ASSERT_TRUE(ExampleRecording::Write(fresh));
    for (const QString& name : {file(QString(), ".txt"), file(QString(), "_000.zqr"), QStringLiteral("/Targets.ini")}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray made = TestEnv::ReadFile(fresh + name);
        ASSERT_FALSE(made.isEmpty());
        EXPECT_TRUE(made == TestEnv::ReadFile(committedFolder() + name))
            << "run the test with KESTANE_WRITE_EXAMPLES=1 to rewrite examples/";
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
    // Entry 0, then the 40 catches; the first, at the log's first sample, is found
    // against the scan's starting zeros.
    ASSERT_EQ(gStrokeTab.size(), 41u);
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
