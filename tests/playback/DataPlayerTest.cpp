// The data player window: setting up for typical data (type 64 playing as
// 16) and primary data, "Wrong Play View parameter" for what cannot be
// played, the play time folded into one stroke (negative times too), the
// correction, its step buttons, timer and slider, the per-sample redraw and
// closing with the data windows, and its place kept under "Data04Play".
#include "app/frmMain.h"
#include "core/PlayClock.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mProcFuncs.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/PictureBox.h"
#include "platform/Settings.h"
#include "playback/f1Control.h"
#include "playback/fData04play.h"
#include "support/TestEnv.h"

#include "PlayerFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <utility>

using namespace PlayerFixture;

namespace {

// A primary data file: the 800-byte header with the last sample index, then
// each sample's time and channels 1 to 4 as little-endian doubles. Times start
// at 10 s (from sample restartAt on, the unit's clock started again at 0.2 s);
// channel X holds the sample index.
QByteArray primaryFile(int samples, int restartAt = -1)
{
    QByteArray b(800, 0);
    const int32_t last = samples - 1;
    for (int i = 0; i < 4; ++i)
        b[12 + i] = char((last >> (8 * i)) & 0xFF);
    for (int s = 0; s < samples; ++s) {
        const double t = restartAt >= 0 && s >= restartAt ? 0.2 + (s - restartAt) * 0.04 : 10 + s * 0.04;
        const double v[5] = {t, 0, 100.0 + s % 5, double(s), 0};
        for (double x : v) {
            const uint64_t u = std::bit_cast<uint64_t>(x);
            for (int i = 0; i < 8; ++i)
                b += char((u >> (8 * i)) & 0xFF);
        }
    }
    return b;
}

class DataPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeSession();
        gSess.View4 = {Row("Force", 0, "A1,H1", 0, 0, 1), Row("Angle", 0, "H1,A1", 0, 1, 2)};
        gSess.View4[0].Y2 = 50;
        gSess.View4[1].Y1 = 50;
        gSess.View4[1].MinYPar = -1;
        gSess.View4[1].MaxYPar = 1;
        gSelSample = 1;
    }

    // A new player set up with the arguments; null (after checking the message) when it refused.
    fData04play* open(int16_t type, const QString& fn, double vidTime, int32_t strokes, int32_t frames)
    {
        auto* p = new fData04play;
        if (!p->InitData(type, fn, vidTime, strokes, frames))
            return nullptr;
        owned.reset(p);
        return p;
    }

    void expectRefused(const char* why, int16_t type, const QString& fn, double vidTime, int32_t strokes,
                       int extraMessages = 0)
    {
        SCOPED_TRACE(why);
        const std::size_t before = Dialogs::History().size();
        for (int i = 0; i < extraMessages + 1; ++i)
            Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        QPointer<fData04play> p = new fData04play;
        EXPECT_FALSE(p->InitData(type, fn, vidTime, strokes, 0));
        ASSERT_EQ(Dialogs::History().size(), before + std::size_t(extraMessages) + 1);
        const Dialogs::Shown& s = Dialogs::History().back();
        EXPECT_EQ(s.text, "Wrong Play View parameter");
        EXPECT_EQ(s.title, "Error");
        EXPECT_EQ(s.buttons, Dialogs::Buttons::OK);
        // The player is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(p.isNull());
    }

    std::unique_ptr<fData04play> owned;
};

TEST_F(DataPlayerTest, WhatCannotBePlayedIsRefused)
{
    gSess.View4.clear();
    expectRefused("no View4 rows", 64, QString(), 2, 1);
    expectRefused("no View4 rows, typical", 16, QString(), 2, 1);
    SetUp();
    gSess.View4[1].Arguments.clear();
    expectRefused("a row without arguments", 16, QString(), 2, 1);
    SetUp();
    gSelSample = 2;
    expectRefused("no such sample", 16, QString(), 2, 1);
    gSelSample = 0;
    expectRefused("no sample chosen", 16, QString(), 2, 1);
    gSelSample = 1;
    expectRefused("no strokes in the stretch", 16, QString(), 2, 0);
    const QString missing = TestEnv::ScratchFolder() + QStringLiteral("/none.1");
    expectRefused("no primary data file", 4, missing, 0, 0, 1);
    EXPECT_EQ(Dialogs::History()[Dialogs::History().size() - 2].text, QStringLiteral("Can't open file: ") + missing);
}

TEST_F(DataPlayerTest, NormalisedPlaysTheTypicalStroke)
{
    fData04play* p = open(64, QString(), 60 / kRate, 1, 50);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mDType, 16);
    EXPECT_EQ(p->mSampleID, "S01");
    EXPECT_DOUBLE_EQ(p->mVidStrokeTime, 2);
    EXPECT_DOUBLE_EQ(p->mFramesInStroke, 2 / 25.0);
    EXPECT_EQ(p->windowTitle(), "Typical Data at Stroke Rate 30.0");
    EXPECT_EQ(p->Tag, "D");
    ASSERT_EQ(p->mViews.size(), 2u);
    for (const auto& v : p->mViews) {
        EXPECT_EQ(v->cPointN, 50);
        EXPECT_TRUE(v->mFilled);
        // Drawn at the stroke start.
        EXPECT_DOUBLE_EQ(v->mCurVal, v->cVals[50]);
    }
    EXPECT_EQ(p->txtCycle[0]->text(), "0.00");
    EXPECT_EQ(p->txtCycle[1]->text(), "0%");
    EXPECT_EQ(p->Slider1->value(), 0);
    // The curve shows on the surface in the rows' colours.
    const QImage img = p->picData->Image();
    int force = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            force += img.pixelColor(x, y) == ToQColor(uint32_t(gRGBArr[1]));
    EXPECT_GT(force, 300);
}

TEST_F(DataPlayerTest, PlayTimeFoldsIntoOneStroke)
{
    // Two strokes in 4 s: a stroke of 2 s.
    fData04play* p = open(16, QString(), 4, 2, 0);
    ASSERT_NE(p, nullptr);
    cData04play& force = *p->mViews[0];
    const struct {
        double clock;
        double corr;
        double cycle;
        const char* time;
        const char* frac;
        int slider;
    } cases[] = {
        {0.5, 0, 0.5, "0.50", "25%", 2},  // 2.5 tenths, halves to even
        {5.3, 0, 1.3, "1.30", "65%", 6},  // 6.5 tenths
        {-0.5, 0, 1.5, "1.50", "75%", 8}, // before the start: the end of the stroke before
        {-4.2, 0, 1.8, "1.80", "90%", 9},
        {0.5, 0.01, 0.51, "0.51", "26%", 3},
        {0, -0.01, 1.99, "1.99", "100%", 10},
    };
    for (const auto& c : cases) {
        gCurTime = c.clock;
        p->mCorrT = c.corr;
        p->GoCurTime();
        EXPECT_NEAR(p->mCycleTime, c.cycle, 1e-9) << c.clock;
        EXPECT_NEAR(p->mCycleFrac, c.cycle / 2, 1e-9) << c.clock;
        EXPECT_EQ(p->txtCycle[0]->text(), c.time) << c.clock;
        EXPECT_EQ(p->txtCycle[1]->text(), c.frac) << c.clock;
        EXPECT_EQ(p->Slider1->value(), c.slider) << c.clock;
        EXPECT_DOUBLE_EQ(gCurTime, c.clock) << "the correction leaves the clock alone";
        // The panel stands at that point of the stroke.
        cData04play probe = force;
        probe.CalcNorm(p->mCycleFrac);
        EXPECT_DOUBLE_EQ(force.mCurVal, probe.mCurVal) << c.clock;
        EXPECT_EQ(force.cPts, probe.cPts) << c.clock;
    }
}

TEST_F(DataPlayerTest, CorrectionButtonsAndBox)
{
    fData04play* p = open(16, QString(), 2, 1, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->txtCorr->text(), "0.0");
    EXPECT_EQ(p->Label1->text(), "Correction");
    gCurTime = 0.5;
    p->cmdCorr[1]->click();
    EXPECT_EQ(p->txtCorr->text(), "0.01");
    EXPECT_DOUBLE_EQ(p->mCorrT, 0.01);
    EXPECT_EQ(p->txtCycle[0]->text(), "0.51");
    for (int i = 0; i < 3; ++i)
        p->cmdCorr[0]->click();
    EXPECT_EQ(p->txtCorr->text(), "-0.02");
    EXPECT_DOUBLE_EQ(p->mCorrT, -0.02);
    EXPECT_EQ(p->txtCycle[0]->text(), "0.48");
    // Typed: its leading number, 0 when none.
    p->txtCorr->setText(QStringLiteral("0.25 s"));
    EXPECT_DOUBLE_EQ(p->mCorrT, 0.25);
    EXPECT_EQ(p->txtCycle[0]->text(), "0.75");
    // Corrections far beyond any stroke still show a point of it.
    for (const char* typed : {"1e300", "-1e300", "1e400", "-5e-324"}) {
        p->txtCorr->setText(QString::fromLatin1(typed));
        for (const auto& v : p->mViews) {
            EXPECT_GE(v->mCurVal, -1e6) << typed;
            EXPECT_LE(v->mCurVal, 1e6) << typed;
        }
        EXPECT_GE(p->Slider1->value(), 0) << typed;
        EXPECT_LE(p->Slider1->value(), 10) << typed;
    }
    p->txtCorr->setText(QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(p->mCorrT, 0);
    EXPECT_DOUBLE_EQ(gCurTime, 0.5);
}

TEST_F(DataPlayerTest, StepButtonsTimerAndSlider)
{
    fData04play* p = open(16, QString(), 2, 1, 0);
    ASSERT_NE(p, nullptr);
    const char* captions[3] = {"<<=", "Play/ Pause", "=>>"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p->cmdPlay[std::size_t(i)]->text(), captions[i]);
    EXPECT_EQ(p->lblCycle[0]->text(), "Cur.Time (s):");
    EXPECT_EQ(p->lblCycle[1]->text(), "Cycle (%):");
    EXPECT_EQ(p->lblCycle[0]->toolTip(), "Elapsed Time (Seconds)");
    EXPECT_EQ(p->chShowVals->text(), "Show Values");

    // Without a video the clock steps 0.04 s a frame.
    p->cmdPlay[2]->click();
    p->cmdPlay[2]->click();
    EXPECT_NEAR(gCurTime, 0.08, 1e-12);
    EXPECT_EQ(gStepN, 2);
    EXPECT_EQ(p->txtCycle[0]->text(), "0.08");
    p->cmdPlay[0]->click();
    p->cmdPlay[0]->click();
    p->cmdPlay[0]->click();
    EXPECT_NEAR(gCurTime, -0.04, 1e-12);
    EXPECT_EQ(gStepN, -1);
    EXPECT_EQ(p->txtCycle[0]->text(), "1.96");

    // Play/ Pause runs the player's own timer, 40 ms a tick; a tick moves the
    // time but not the frame counter.
    EXPECT_FALSE(p->Timer1->isActive());
    p->cmdPlay[1]->click();
    EXPECT_TRUE(p->Timer1->isActive());
    EXPECT_EQ(p->Timer1->interval(), 40);
    p->Timer1_Timer();
    EXPECT_NEAR(gCurTime, 0, 1e-12);
    EXPECT_EQ(gStepN, -1);
    p->cmdPlay[1]->click();
    EXPECT_FALSE(p->Timer1->isActive());

    // The slider: the cycle box shows its fraction, the panels the stroke there.
    gCurTime = 1.1;
    p->GoCurTime();
    mProcFuncs::gPlayRow = 7;
    p->Slider1->setValue(3);
    EXPECT_EQ(mProcFuncs::gPlayRow, 0);
    EXPECT_EQ(p->txtCycle[1]->text(), "30%");
    const double atSlider = p->mViews[0]->mCurVal;
    EXPECT_NE(atSlider, p->mViews[0]->cVals[50]);
    p->mViews[0]->DrawDataArr(0.3);
    EXPECT_DOUBLE_EQ(p->mViews[0]->mCurVal, atSlider);
    EXPECT_DOUBLE_EQ(gCurTime, 1.1);
}

TEST_F(DataPlayerTest, PrimaryDataScrollsAlongTheClock)
{
    // The file's samples are 0.04 s apart; the link last measured a 100 Hz unit.
    gDTcur = 0.01;
    const QString path = TestEnv::ScratchFolder() + QStringLiteral("/S.1");
    TestEnv::WriteFile(path, primaryFile(500));
    // X rises by one a sample: its differential is 25 a second.
    gSess.View4 = {Row("Idx", 0, "A1,X"), Row("dIdx", 6, "A1,X")};
    fData04play* p = open(4, path, 0, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Primary Data in ") + path);
    EXPECT_EQ(p->mLastRow, 499);
    // The times start at 0 once rebased.
    EXPECT_NEAR(p->mEndTime, 499 * 0.04, 1e-9);
    // Half the 101-sample window at the file's own step.
    EXPECT_NEAR(p->mHalfWin, 2, 1e-9);
    cData04play& v = *p->mViews[0];
    EXPECT_EQ(v.cPointN, 100);
    cData04play& d = *p->mViews[1];

    const struct {
        double clock;
        int row;
    } cases[] = {{6.01, 150}, {6.5, 162}, {9.02, 225}, {-3, 0}, {30, 499}, {12.01, 300}};
    for (const auto& c : cases) {
        gCurTime = c.clock;
        p->GoCurTime();
        EXPECT_EQ(mProcFuncs::gPlayRow, c.row) << c.clock;
        EXPECT_EQ(p->txtCycle[0]->text(), NumText::Format(c.clock, QStringLiteral("0.00"))) << c.clock;
        EXPECT_NEAR(p->mCycleFrac, c.clock / (499 * 0.04), 1e-9) << c.clock;
        // The window's middle is the play row (samples inside the data).
        if (c.row > 0 && c.row < 499) {
            EXPECT_DOUBLE_EQ(v.mCurVal, c.row + 0.5) << c.clock;
            EXPECT_NEAR(d.mCurVal, 25, 1e-9) << c.clock;
        }
    }
    // The slider moves the row; the time box shows the row's time less half the window.
    p->Slider1->setValue(5);
    EXPECT_EQ(mProcFuncs::gPlayRow, 250);
    EXPECT_EQ(p->txtCycle[0]->text(), "8.00");
    EXPECT_EQ(p->txtCycle[1]->text(), "50%");
}

TEST_F(DataPlayerTest, PrimaryDataOfAUnitWhoseClockStartedAgainPlaysWhole)
{
    // The clock started again at sample 300: the times go on rising from there.
    const QString path = TestEnv::ScratchFolder() + QStringLiteral("/R.1");
    TestEnv::WriteFile(path, primaryFile(500, 300));
    gSess.View4 = {Row("Idx", 0, "A1,X")};
    fData04play* p = open(4, path, 0, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->mEndTime, 499 * 0.04, 1e-9);
    EXPECT_NEAR(p->mHalfWin, 2, 1e-9);
    for (const auto& [clock, row] : {std::pair{6.01, 150}, std::pair{15.01, 375}, std::pair{19.97, 499}}) {
        gCurTime = clock;
        p->GoCurTime();
        EXPECT_EQ(mProcFuncs::gPlayRow, row) << clock;
        if (row < 499) {
            EXPECT_DOUBLE_EQ(p->mViews[0]->mCurVal, row + 0.5) << clock;
        }
    }
}

TEST_F(DataPlayerTest, ClosesWithTheDataWindowsAndKeepsItsPlace)
{
    frmMain main;
    main.resize(1100, 800);
    main.show();
    {
        auto* p = new fData04play;
        ASSERT_TRUE(p->InitData(64, QString(), 2, 1, 50));
        QMdiSubWindow* sub = main.AddChild(p);
        sub->setGeometry(30, 40, 700, 450);
        QApplication::processEvents();
        // Redrawn with every sample the main window hands out, where the clock put it.
        gCurTime = 1;
        p->GoCurTime();
        const double atClock = p->mViews[0]->mCurVal;
        main.DrawDataForms();
        EXPECT_EQ(p->txtCycle[1]->text(), "50%");
        EXPECT_DOUBLE_EQ(p->mViews[0]->mCurVal, atClock);
        const QPointer<fData04play> guard(p);
        main.CloseDForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
    }
    const double tw = 1440.0 / main.logicalDpiX();
    EXPECT_NEAR(Settings::GetDouble(QStringLiteral("Data04Play"), QStringLiteral("Left"), -1), 30 * tw, 1);
    EXPECT_NEAR(Settings::GetDouble(QStringLiteral("Data04Play"), QStringLiteral("Width"), -1), 700 * tw, 1);

    // The next player opens there.
    auto* p = new fData04play;
    ASSERT_TRUE(p->InitData(64, QString(), 2, 1, 50));
    QMdiSubWindow* sub = main.AddChild(p);
    QApplication::processEvents();
    EXPECT_EQ(sub->geometry(), QRect(30, 40, 700, 450));
    // The surface fills the window above the control strip.
    EXPECT_EQ(p->picData->geometry(), QRect(0, 0, p->width(), p->height() - p->picControl->height()));
    EXPECT_EQ(p->picControl->geometry().bottom(), p->height() - 1);
}

TEST_F(DataPlayerTest, SteppedByTheControlPanel)
{
    frmMain main;
    main.show();
    auto* p = new fData04play;
    ASSERT_TRUE(p->InitData(16, QString(), 2, 1, 0));
    main.AddChild(p);
    f1Control* panel = main.NewPlayControl();
    panel->SetDatForm(p);
    // Each tick moves the clock a frame and the player with it.
    for (int i = 0; i < 30; ++i)
        panel->Timer1_Timer();
    EXPECT_EQ(p->txtCycle[0]->text(), "1.20");
    EXPECT_EQ(p->txtCycle[1]->text(), "60%");
    panel->cmdVidContr_Click(f1Control::kToStart);
    EXPECT_EQ(p->txtCycle[0]->text(), "0.00");
    // Closed, the player is passed over.
    p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    panel->Timer1_Timer();
    EXPECT_NEAR(gCurTime, 0.04, 1e-12);
}

} // namespace
