// The coach's panel: rows by boat type and sculling mode, the columns of the
// target row, values of the last stroke or their averages coloured against
// the panel's own targets, the stroke labels, the recording button, and the
// end of a recording when it closes.
#include "live/LiveGraphFixture.h"
#include "live/LivePanelFixture.h"

#include "acquisition/mBinIO.h"
#include "analysis/fData02view.h"
#include "app/frmMain.h"
#include "core/SettingsKeys.h"
#include "core/mTextIO.h"
#include "live/fData01Coach.h"
#include "live/mTargets.h"
#include "platform/Settings.h"
#include "platform/VbColor.h"
#include "support/TestEnv.h"
#include "support/UnitLink.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

using LiveGraph::Chan;

namespace {

const QString kSection = QStringLiteral("fData01Coach");

ChannelRec OarChan(int n, const char* id, int seat, int side, double q0 = 0)
{
    ChannelRec c = Chan(n, id, 1, q0);
    c.Seat = int16_t(seat);
    c.Side = int16_t(side);
    return c;
}

// A double scull: seat s has angle and handle force of both sculls (port side 3, starboard side 4),
// channel 9 the key channel; targets for catch, finish, total, average and maximum force, work and power.
void DoubleScull(const char* boat = "2x")
{
    const QString folder = TestEnv::ScratchFolder() + QStringLiteral("/Double");
    QDir().mkpath(folder);
    gSess = SessionRec{};
    gSess.Main.SysMode = 61;
    gSess.Sess.BoatType = QLatin1String(boat);
    CrewRec a, b;
    a.Seat = 1;
    a.Name = QStringLiteral("Anna");
    b.Seat = 2;
    b.Name = QStringLiteral("Bea");
    gSess.Crew = {CrewRec{}, a, b};
    gSess.Calibr = {ChannelRec{},        OarChan(1, "A1", 1, 3), OarChan(2, "H1", 1, 3),
                    OarChan(3, "A2", 1, 4), OarChan(4, "H2", 1, 4), OarChan(5, "A3", 2, 3),
                    OarChan(6, "H3", 2, 3), OarChan(7, "A4", 2, 4), OarChan(8, "H4", 2, 4),
                    Chan(9, "K")};
    gSess.Main.ChanCount = 9;
    // Shown in a data view, as a session's channels are.
    for (ChannelRec& r : gSess.Calibr)
        r.Visible = 1;
    gSess.Main.KeyChanID = QStringLiteral("K");
    BoatRec b1, b2;
    b1.Seat = 1;
    b2.Seat = 2;
    b1.OarInboard = b2.OarInboard = 0.88f;
    b1.OarLength = b2.OarLength = 2.89f;
    gSess.Boat = {BoatRec{}, b1, b2};
    const QString path = folder + QStringLiteral("/Double.txt");
    mTextIO::WriteSessionFile(path, gSess, QStringLiteral("Any"));
    mGlobData::SetCurrentFile(path);
    gKeyChan = 9;
    gKeyCoef1 = 1;
    for (int i = 0; i <= 8; ++i)
        gRGBArr[std::size_t(i)] = SettingsKeys::DefaultColor(i);

    gIsTargVals = 1;
    TargetRec header;
    header.Values = {QStringLiteral("Catch"), QStringLiteral("Finish"), QStringLiteral("Total"),
                     QStringLiteral("AvF"),   QStringLiteral("MaxF"),   QStringLiteral("WpS"),
                     QStringLiteral("Power")};
    mTargets::gTargets = {header};
    mTargets::gCurTarget.GroupName = QStringLiteral("Men H small boats");
    mTargets::gCurTarget.Values = {-60, 35, 95, 300, 800, 600, 300};
}

void Scull(int mode) { Settings::SaveInt(kSection, QStringLiteral("mScullMode"), mode); }

// One sample: the unit's time, the angle and force of each scull of seat 1 (port, starboard), the key value.
void Sample(fData01Coach& p, double t, double aP, double fP, double aS, double fS, double key = 0)
{
    auto& r = mComFast::gRawRow;
    r[0] = t;
    r[1] = aP;
    r[2] = fP;
    r[3] = aS;
    r[4] = fS;
    r[9] = key;
    p.DrawData();
}

// A stroke of seat 1: recovery, catch (port -60, starboard -58), drive, finish; forces 10 on the recovery.
void Stroke(fData01Coach& p, double t0, double peakP = 400, double peakS = 380)
{
    Sample(p, t0, -50, 10, -50, 10);
    Sample(p, t0 + 0.1, -61, 10, -59, 10);
    Sample(p, t0 + 0.2, -60, peakP, -58, peakS); // catch: the first rising sample
    Sample(p, t0 + 0.3, 0, peakP, 0, peakS);
    Sample(p, t0 + 0.4, 30, peakP, 30, peakS);
    Sample(p, t0 + 0.5, 29, 10, 29, 10); // finish
}

QStringList Texts(const std::vector<QLabel*>& labels, int n)
{
    QStringList t;
    for (int i = 0; i < n; ++i)
        t << labels[std::size_t(i)]->text();
    return t;
}

uint32_t Colour(const QLabel* l) { return FromQColor(l->palette().color(QPalette::WindowText)); }

class CoachPanelTest : public ::testing::Test {
protected:
    void SetUp() override { DoubleScull(); }
    void TearDown() override { main.reset(); }

    fData01Coach* OpenInMain()
    {
        // The unit the recordings take their link to.
        unit.BeComPort1();
        main = std::make_unique<frmMain>();
        main->show();
        auto* p = new fData01Coach;
        main->AddChild(p);
        return p;
    }

    QList<fData02view*> DataViews() const { return LivePanel::DataViews(*main); }

    UnitLink::PtyUnit unit;
    std::unique_ptr<frmMain> main;
};

} // namespace

TEST_F(CoachPanelTest, RowsByBoatTypeAndSculling)
{
    Scull(1);
    {
        fData01Coach p;
        EXPECT_EQ(p.windowTitle(), QStringLiteral("Coach's panel"));
        EXPECT_EQ(p.Tag, QStringLiteral("D"));
        EXPECT_TRUE(p.mIsScull);
        EXPECT_EQ(p.mOarN, 4);
        ASSERT_EQ(p.mOars.size(), 4u);
        EXPECT_EQ(p.mOars[0]->AngleCh, 1);
        EXPECT_EQ(p.mOars[1]->AngleCh, 3);
        EXPECT_EQ(p.mOars[3]->ForceCh, 8);
        EXPECT_EQ(p.Rows(), 4);
        EXPECT_EQ(Texts(p.lbSeatName, 4),
                  QStringList({"Anna Right", "Anna Left", "Bea Right", "Bea Left"}));
        EXPECT_EQ(Colour(p.lbSeatName[1]), uint32_t(gRGBArr[2]));
        EXPECT_TRUE(p.opScull[1]->isChecked());
        EXPECT_EQ(p.lbV.size(), 7u * 4);
    }
    Scull(0);
    {
        fData01Coach p;
        EXPECT_EQ(p.Rows(), 2);
        EXPECT_EQ(Texts(p.lbSeatName, 2), QStringList({"Anna", "Bea"}));
        EXPECT_EQ(Colour(p.lbSeatName[1]), uint32_t(gRGBArr[2]));
        EXPECT_EQ(p.lbV.size(), 7u * 2);
        // Cell of row r and column n is n x rows + r.
        EXPECT_EQ(p.Cell(1, 3), p.lbV[7]);
        EXPECT_GT(p.Cell(1, 3)->y(), p.Cell(0, 3)->y());
        EXPECT_GT(p.Cell(0, 4)->x(), p.Cell(0, 3)->x());
    }
    DoubleScull("2-");
    {
        fData01Coach p;
        EXPECT_FALSE(p.mIsScull);
        EXPECT_EQ(p.mOarN, 2);
        EXPECT_EQ(p.Rows(), 2);
    }
    DoubleScull("4+");
    {
        fData01Coach p;
        EXPECT_EQ(p.mOarN, 0);
        EXPECT_TRUE(p.mOars.empty());
        EXPECT_EQ(Texts(p.lbSeatName, 2), QStringList({"Anna", "Bea"}));
        EXPECT_TRUE(p.lbSeatName[0]->isVisibleTo(&p));
        mComFast::gRawRow[0] = 1;
        p.DrawData(); // no oars to ask
    }
}

TEST_F(CoachPanelTest, RightPlusLeftAddsForcesAndAveragesAngles)
{
    fData01Coach p;
    EXPECT_EQ(p.lbTargGroup->text(), QStringLiteral("Men H small boats"));
    EXPECT_EQ(p.mVarN, 7);
    EXPECT_EQ(p.lbVarName[4]->text(), QStringLiteral("MaxF"));
    EXPECT_EQ(p.txtTargets[4]->text(), QStringLiteral("800.0"));
    // The oars' first finish only starts their strokes: nothing is shown of the stroke it ends.
    Stroke(p, 0, 500, 500);
    EXPECT_TRUE(p.Cell(0, 0)->text().isEmpty());
    Stroke(p, 1);
    EXPECT_EQ(p.Cell(0, 0)->text(), QStringLiteral("-59.0"));
    EXPECT_EQ(p.Cell(0, 1)->text(), QStringLiteral("29.0"));
    EXPECT_EQ(p.Cell(0, 4)->text(), QStringLiteral("780.0"));
    // Against the targets: -59 within 3 % of -60 (blue), 780 within 3 % of 800 (blue), 29 short of 35 (red).
    EXPECT_EQ(Colour(p.Cell(0, 0)), RGB(0, 0, 255));
    EXPECT_EQ(Colour(p.Cell(0, 4)), RGB(0, 0, 255));
    EXPECT_EQ(Colour(p.Cell(0, 1)), RGB(255, 0, 0));
    // The second seat rowed nothing: its cells stay empty.
    EXPECT_TRUE(p.Cell(1, 0)->text().isEmpty());
}

TEST_F(CoachPanelTest, LastStrokeOrAverage)
{
    Scull(1);
    fData01Coach p;
    Stroke(p, 0, 100, 100); // the oars' first finish only starts their strokes
    Stroke(p, 1, 400, 380);
    Stroke(p, 2, 800, 760);
    EXPECT_EQ(p.Cell(0, 4)->text(), QStringLiteral("800.0"));
    EXPECT_EQ(p.Cell(1, 4)->text(), QStringLiteral("760.0"));
    p.opDisplay[1]->click();
    EXPECT_EQ(p.mDisplayMode, 1);
    Stroke(p, 3, 600, 570);
    EXPECT_EQ(p.Cell(0, 4)->text(), QStringLiteral("600.0"));
    EXPECT_EQ(p.Cell(1, 4)->text(), QStringLiteral("570.0"));
    // Per scull the force targets are halved: 600 reaches 400.
    EXPECT_EQ(Colour(p.Cell(0, 4)), RGB(0, 255, 0));
}

TEST_F(CoachPanelTest, SeparateScullingHalvesACopyOfTheTargets)
{
    Scull(1);
    for (int opening = 0; opening < 2; ++opening) {
        fData01Coach p;
        EXPECT_EQ(p.txtTargets[0]->text(), QStringLiteral("-60.0"));
        EXPECT_EQ(p.txtTargets[3]->text(), QStringLiteral("150.0"));
        EXPECT_EQ(p.txtTargets[4]->text(), QStringLiteral("400.0"));
        EXPECT_EQ(p.txtTargets[6]->text(), QStringLiteral("150.0"));
    }
    EXPECT_EQ(mTargets::gCurTarget.Value(4), 800);
}

TEST_F(CoachPanelTest, AShortTargetRowShowsBlankTargets)
{
    mTargets::gCurTarget.Values = {-60, 35, 95, 300};
    fData01Coach p;
    EXPECT_EQ(p.mVarN, 7);
    EXPECT_EQ(p.txtTargets[3]->text(), QStringLiteral("300.0"));
    EXPECT_TRUE(p.txtTargets[4]->text().isEmpty());
    Stroke(p, 0);
    Stroke(p, 1);
    EXPECT_EQ(p.Cell(0, 4)->text(), QStringLiteral("780.0"));
    EXPECT_EQ(Colour(p.Cell(0, 4)), FromQColor(p.palette().color(QPalette::WindowText)));
}

TEST_F(CoachPanelTest, WithoutTargetValuesThereAreNoColumns)
{
    gIsTargVals = 0;
    fData01Coach p;
    EXPECT_EQ(p.lbTargGroup->text(), QStringLiteral("No Targets available"));
    EXPECT_EQ(p.mVarN, 0);
    EXPECT_FALSE(p.lbVarName[0]->isVisibleTo(&p));
    EXPECT_FALSE(p.lbV[0]->isVisibleTo(&p));
    Stroke(p, 1);
    EXPECT_TRUE(p.lbV[0]->text().isEmpty());
}

TEST_F(CoachPanelTest, StrokeLabelsFromTheKeyChannel)
{
    // Key mode 3: a stroke at each maximum of the key value, found at the value after it.
    gKeyMode = 3;
    fData01Coach p;
    const double keys[] = {1, 2, 3, 2, 1, 2, 3, 3, 2, 1, 2, 4, 3};
    QStringList shown;
    for (int i = 0; i < 13; ++i) {
        Sample(p, 100 + 0.5 * i, 0, 0, 0, 0, keys[i]);
        shown << p.lbData[1]->text() + u'/' + p.lbData[2]->text();
    }
    EXPECT_EQ(p.lbData[0]->text(), QStringLiteral("05.5")); // shown before this sample's time is taken
    // Strokes at the elapsed times 1.5, 4 (after a flat top) and 6: the first starts the count and
    // shows no rate; then rates 24 and 30, their mean the average.
    EXPECT_EQ(shown[2], QStringLiteral("/"));
    EXPECT_EQ(shown[3], QStringLiteral("0/"));
    EXPECT_EQ(shown[8], QStringLiteral("1/24.0"));
    EXPECT_EQ(p.lbData[1]->text(), QStringLiteral("2"));
    EXPECT_EQ(p.lbData[2]->text(), QStringLiteral("30.0"));
    EXPECT_EQ(p.lbData[3]->text(), QStringLiteral("27.0"));
}

TEST_F(CoachPanelTest, SpaceAndTheButtonStartAndEndARecording)
{
    fData01Coach p;
    const QString start = QStringLiteral("St&art logging (Space)");
    EXPECT_EQ(p.cmdStart->text(), start);
    EXPECT_EQ(p.cmdExit->text(), QStringLiteral("Exit (ESC)"));
    p.cmdStart->click();
    EXPECT_TRUE(gLogOn);
    EXPECT_EQ(p.cmdStart->text(), QStringLiteral("St&op logging (Space)"));
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&p, &space);
    EXPECT_FALSE(gLogOn);
    EXPECT_FALSE(mBinIO::LogFileOpen());
    EXPECT_EQ(p.cmdStart->text(), start);
}

TEST_F(CoachPanelTest, ScullingModeChangeWaitsForTheNextOpening)
{
    fData01Coach p;
    p.opScull[1]->click();
    EXPECT_EQ(Settings::GetInt(kSection, QStringLiteral("mScullMode"), -1), 1);
    EXPECT_EQ(p.Rows(), 2);
    fData01Coach next;
    EXPECT_EQ(next.Rows(), 4);
}

TEST_F(CoachPanelTest, ClosingWithoutARecordingKeepsPlaceAndDisplayMode)
{
    fData01Coach* p = OpenInMain();
    p->opDisplay[1]->click();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(p, &esc);
    QApplication::processEvents();
    EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
    EXPECT_EQ(Settings::GetInt(kSection, QStringLiteral("mDisplayMode"), -1), 1);
    EXPECT_GT(Settings::GetSingle(kSection, QStringLiteral("Width"), -1), 0);
    EXPECT_TRUE(DataViews().isEmpty());
    fData01Coach again;
    EXPECT_TRUE(again.opDisplay[1]->isChecked());
}

TEST_F(CoachPanelTest, ClosingDuringARecordingStoresTheSessionAndOpensTheDataView)
{
    gDoReZero = 1;
    fData01Coach* p = OpenInMain();
    p->cmdStart->click();
    ASSERT_TRUE(gLogOn);
    const QString log = mBinIO::gLogFileName;
    // Recovery forces of 4 on the port scull: its offset rises by 6 at the next catch.
    Sample(*p, 1, -50, 4, -50, 10);
    Sample(*p, 1.1, -52, 4, -52, 10);
    Sample(*p, 1.2, -51, 4, -51, 10);
    EXPECT_EQ(gSess.Calibr[2].Q0, 6);
    p->close();
    QApplication::processEvents();
    EXPECT_FALSE(gLogOn);
    SessionRec stored;
    mTextIO::ReadSessionFile(gCurrentFile, stored, QStringLiteral("Any"));
    EXPECT_EQ(stored.Calibr[2].Q0, 6);
    EXPECT_EQ(stored.Main.SampleCount, 1);
    const auto views = DataViews();
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views[0]->mRawFN, log);
    EXPECT_EQ(views[0]->txtComments->text(), QStringLiteral("Sample 00"));
}

TEST_F(CoachPanelTest, OpeningCarriesOnARunningRecording)
{
    ASSERT_TRUE(mBinIO::StartLog());
    const QString path = mBinIO::RecordingPath();
    fData01Coach p;
    EXPECT_TRUE(gLogOn);
    EXPECT_EQ(mBinIO::RecordingPath(), path);
    mBinIO::CloseLogFiles();
}
