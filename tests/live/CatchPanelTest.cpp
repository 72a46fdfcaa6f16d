// The catch-training panel: a whole run of steady strokes through its
// per-sample entry (factors, labels, colours, bar marks, graphs), its bar
// layout, captions in both languages, the elapsed time and the style factor's
// limits, the target curve, its keys, and its opening and closing in the main
// window with and without a recording.
#include "live/CatchRower.h"

#include "acquisition/mBinIO.h"
#include "acquisition/mComFast.h"
#include "app/fOpts.h"
#include "app/frmMain.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "core/mTextIO.h"
#include "live/cData01real.h"
#include "live/fData01Catch.h"
#include "live/mLiveStroke.h"
#include "live/mTargets.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/PictureBox.h"
#include "platform/Settings.h"
#include "platform/TextFit.h"
#include "platform/VbColor.h"
#include "support/TestEnv.h"
#include "support/UnitLink.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using CatchRower::Rower;
using Dialogs::Kind;

namespace {

constexpr uint32_t kBlue = RGB(0, 0, 255);
constexpr uint32_t kRed = RGB(255, 0, 0);
constexpr uint32_t kGreen = RGB(0, 200, 0);

uint32_t colourOf(const QLabel* l) { return FromQColor(l->palette().color(QPalette::WindowText)); }

int pixelsNear(const QImage& img, uint32_t packed)
{
    const QColor w = ToQColor(packed);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += std::abs(c.red() - w.red()) < 30 && std::abs(c.green() - w.green()) < 30 &&
                 std::abs(c.blue() - w.blue()) < 30;
        }
    return n;
}

void press(QWidget* w, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QApplication::sendEvent(w, &down);
}

class CatchPanelTest : public ::testing::Test {
protected:
    void SetUp() override { CatchRower::SetUpSession(); }

    std::unique_ptr<fData01Catch> Open()
    {
        auto p = std::make_unique<fData01Catch>();
        p->resize(1200, 720);
        return p;
    }
    // The rower at 50 samples a second from..to (unit time), through the panel's per-sample entry.
    static void Row(fData01Catch& panel, const Rower& r, double from, double to)
    {
        for (double t = from; t <= to + 1e-9; t += 0.02) {
            r.ToRawRow(t);
            panel.DrawData();
        }
    }
    static int Whole(const QLabel* l) { return l->text().toInt(); }
    static double Number(const QLabel* l) { return l->text().toDouble(); }
};

// Five handle catches (key mode 2) at 2, 4, 6, 8 and 10 s: the first arms,
// four strokes are counted; seat catches lag 30 ms, trunks reverse 50 ms early.
TEST_F(CatchPanelTest, FullFactorRunShowsValuesColoursMarksAndGraphs)
{
    auto panel = Open();
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Rower's Panel"));
    EXPECT_EQ(panel->Tag, QStringLiteral("D"));
    EXPECT_EQ(panel->mPlayMode, 2);
    EXPECT_FALSE(panel->Factors().Strokes.Started);
    for (QLabel* l : {panel->lbStrokeN, panel->lbRate[0], panel->lbCatch[0], panel->lbRSF[1], panel->lbFF[0],
                      panel->lbSeatTravel, panel->lbMaxHandleVel})
        EXPECT_EQ(l->text(), QStringLiteral("00"));

    const Rower r;
    Row(*panel, r, 0.5, 10.5);
    const mFactors::CatchFactors& f = panel->Factors();

    EXPECT_EQ(panel->lbData[0]->text(), QStringLiteral("0"));
    EXPECT_EQ(panel->lbData[1]->text(), QStringLiteral("10"));
    EXPECT_EQ(panel->lbStrokeN->text(), QStringLiteral("004"));
    EXPECT_EQ(panel->lbRate[0]->text(), QStringLiteral("30.0"));
    EXPECT_EQ(panel->lbRate[1]->text(), QStringLiteral("30.0"));
    EXPECT_EQ(panel->lbStrokeLength->text(), QStringLiteral("1.50"));
    EXPECT_EQ(panel->lbSeatTravel->text(), QStringLiteral("0.45"));
    EXPECT_NEAR(Number(panel->lbMaxHandleVel), 2.36, 0.02);
    EXPECT_NEAR(Number(panel->lbMaxSeatVel), 0.71, 0.02);
    EXPECT_EQ(mComFast::gSourceStrokes.Count, 4);
    EXPECT_DOUBLE_EQ(mComFast::gSourceStrokes.Rate, f.Strokes.Rate);

    // Catch factor about +30 ms: late seat, red at rate 30 (zone -34..6); the
    // catch at 2 s came before the first counted stroke.
    EXPECT_EQ(f.CatchCount, 4);
    EXPECT_NEAR(Whole(panel->lbCatch[0]), 30, 3);
    EXPECT_NEAR(Number(panel->lbCatch[1]), 30, 3);
    EXPECT_EQ(colourOf(panel->lbCatch[0]), kRed);
    EXPECT_EQ(colourOf(panel->lbCatch[1]), kRed);
    // Finish factor about -50 ms, green (zone -86..-6); every finish is paired.
    EXPECT_EQ(f.FinishCount, 5);
    EXPECT_NEAR(Whole(panel->lbFF[0]), -50, 3);
    EXPECT_EQ(colourOf(panel->lbFF[0]), kGreen);
    // Style factor: seat travel over the first 0.3 m of handle travel, about 24.5 %: below 80, red.
    EXPECT_NEAR(Number(panel->lbRSF[0]), 24.5, 1.5);
    EXPECT_EQ(panel->lbRSF[0]->text(), QString::number(f.StyleFactor, 'f', 1));
    EXPECT_EQ(colourOf(panel->lbRSF[0]), kRed);
    EXPECT_NEAR(Number(panel->lbRSF[1]), f.StyleSum / f.StyleCount, 0.05);

    // Marks: each sits on the box that stands for its label's colour (left blue,
    // middle green, right red); the style bar runs the other way.
    const CatchLayout::Bars& b = panel->BarLayout();
    const double half = CatchLayout::kMarkSize / 2;
    EXPECT_DOUBLE_EQ(panel->CFmarkLeft(), f.Shown.CFmark);
    EXPECT_GE(panel->CFmarkLeft() + half, b.Catch.Boxes[2].Left);
    EXPECT_DOUBLE_EQ(panel->FFmarkLeft(), f.Shown.FFmark);
    EXPECT_GT(panel->FFmarkLeft() + half, b.Finish.Boxes[1].Left);
    EXPECT_LT(panel->FFmarkLeft() + half, b.Finish.Boxes[1].Right());
    EXPECT_GE(panel->RSFmarkLeft() + half, b.Style.Boxes[2].Left);
    const double twipsPerPixel = 1440.0 / panel->logicalDpiX();
    EXPECT_NEAR(panel->CFmark->x(), panel->CFmarkLeft() / twipsPerPixel, 1);
    EXPECT_NEAR(panel->FFmark->x(), panel->FFmarkLeft() / twipsPerPixel, 1);
    // 24.5 % lies beyond the style bar's low end (40): its mark waits whole at that end.
    EXPECT_LT(f.StyleFactor, f.StyleBar.Min);
    EXPECT_NEAR(panel->RSFmark->x(), (b.Style.Boxes[2].Right() - CatchLayout::kMarkSize) / twipsPerPixel, 1);

    // Graphs: both drew, and the time graph restarted at the last stroke event,
    // two samples after the catch at 10 s (the velocity's sign must hold).
    const auto& views = panel->Views();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_GT(pixelsNear(panel->PB->Image(), uint32_t(gRGBArr[1])), 200);
    EXPECT_GT(pixelsNear(panel->PB->Image(), uint32_t(gRGBArr[2])), 50);
    EXPECT_EQ(views[1]->cSampleN, 23);
    EXPECT_NEAR(views[1]->cXScale, views[1]->cWidth / 100, 1e-9); // the stroke before had 100 samples
    EXPECT_EQ(panel->mCurP, 24);
    // The graphs' own per-stroke values stay off.
    EXPECT_TRUE(views[0]->cFuncVals.empty() || views[0]->cFuncVals[0] == 0);
}

TEST_F(CatchPanelTest, BarsShareTheCatchBarsBoxesAndMarksCentreOnTheirValue)
{
    struct Case {
        double marg;
        std::array<double, 3> widths;
    };
    // The label column ends at 5412 twips; box 0 starts at 120.
    const Case cases[] = {{2, {2116.8, 1058.4, 2116.8}}, {1, {1764, 1764, 1764}}, {0, {0, 5292, 0}}, {-0.5, {0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marg);
        const CatchLayout::Bars b = CatchLayout::LayOutBars(c.marg);
        for (const CatchLayout::Bar* bar : {&b.Catch, &b.Style, &b.Finish}) {
            double left = 120;
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(bar->Boxes[size_t(i)].Left, left, 1e-9);
                EXPECT_NEAR(bar->Boxes[size_t(i)].Width, c.widths[size_t(i)], 1e-9);
                left += c.widths[size_t(i)];
            }
            EXPECT_NEAR(bar->Origin, 120 - 0.3 * 612, 1e-9);
        }
        EXPECT_EQ(b.Catch.Boxes[0].Top, 2160);
        EXPECT_EQ(b.Style.Boxes[0].Top, 3480);
        EXPECT_EQ(b.Finish.Boxes[0].Top, 4800);
    }

    // In the window: margins 2 of the settings store place the boxes; a value at
    // the green zone's low edge centres its mark on box 1's left edge.
    auto panel = Open();
    const double tpp = 1440.0 / panel->logicalDpiX();
    const CatchLayout::Bars& b = panel->BarLayout();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(panel->CFbox[size_t(i)]->x(), b.Catch.Boxes[size_t(i)].Left / tpp, 1);
        EXPECT_NEAR(panel->RSFbox[size_t(i)]->width(), b.Style.Boxes[size_t(i)].Width / tpp, 1);
        EXPECT_NEAR(panel->FFbox[size_t(i)]->x(), b.Finish.Boxes[size_t(i)].Left / tpp, 1);
    }
    EXPECT_EQ(panel->CFbox[1]->FillColor, RGB(0, 192, 0));
    EXPECT_EQ(panel->CFbox[2]->FillColor, RGB(255, 128, 128));
    const mFactors::CatchFactors& f = panel->Factors();
    EXPECT_NEAR(f.CatchBar.MarkLeft(-40) + 0.3 * 612, b.Catch.Boxes[1].Left, 1e-9);
    EXPECT_NEAR(f.FinishBar.MarkLeft(0) + 0.3 * 612, b.Finish.Boxes[2].Left, 1e-9);
    EXPECT_NEAR(f.StyleBar.MarkLeftReversed(100) + 0.3 * 612, b.Style.Boxes[1].Left, 1e-9);
}

TEST_F(CatchPanelTest, CaptionsFollowTheLanguage)
{
    struct Caption {
        QLabel* fData01Catch::*label;
        const char* english;
        const char* russian;
    };
    const Caption captions[] = {
        {&fData01Catch::lbTime, "Time", "Время"},
        {&fData01Catch::lbMin, "min", "мин"},
        {&fData01Catch::lbSec, "sec", "сек"},
        {&fData01Catch::lbStrokes, "Strokes", "Гребков"},
        {&fData01Catch::lbLastStr, "Last Stroke", "Последний"},
        {&fData01Catch::lbAverage, "Average", "Среднее"},
        {&fData01Catch::lbStrRate, "Stroke Rate", "Темп Гребли"},
        {&fData01Catch::lbCF, "Catch Factor (ms)", "Фактор Захвата (мс)"},
        {&fData01Catch::lbLRSF, "Rowing Style Factor (%)", "Фактор Стиля Гребли (%)"},
        {&fData01Catch::lbFinish, "Finish Factor (ms)", "Фактор Конца Гребка (мс)"},
        {&fData01Catch::lbSeat, "Seat", "Банка"},
        {&fData01Catch::lbHandle, "Handle", "Рукоятка"},
        {&fData01Catch::lbTravel, "Travel (m)", "Перемещение (м)"},
        {&fData01Catch::lbMaxV, "Max.Velocity (m/s)", "Макс.Скорость (м/с)"},
    };
    for (int16_t language : {0, 1, 2}) {
        gLanguage = language;
        auto panel = Open();
        for (const Caption& c : captions) {
            const QLabel* l = panel.get()->*c.label;
            const char* want = language == 1 ? c.russian : c.english;
            // Any other language keeps the captions stored with the window.
            if (language == 2 && c.label == &fData01Catch::lbMaxV)
                want = "Max. velocity (m/s)";
            EXPECT_EQ(l->text(), QString::fromUtf8(want)) << language << " " << l->objectName().toStdString();
        }
        EXPECT_EQ(panel->windowTitle(), QStringLiteral("Rower's Panel"));
    }
}

TEST_F(CatchPanelTest, ElapsedTimeAndStyleFactorLimits)
{
    auto panel = Open();
    struct Tick {
        double t;
        const char* min;
        const char* sec;
    };
    // The first sample starts the clock; whole seconds after rounding (halves to even).
    for (const Tick& k : {Tick{100.0, "0", "0"}, Tick{159.6, "1", "0"}, Tick{102.5, "0", "2"}, Tick{103.5, "0", "4"},
                          Tick{225.0, "2", "5"}}) {
        mComFast::gRawRow[0] = k.t;
        panel->DrawData();
        EXPECT_EQ(panel->lbData[0]->text(), QLatin1String(k.min)) << k.t;
        EXPECT_EQ(panel->lbData[1]->text(), QLatin1String(k.sec)) << k.t;
    }

    struct Style {
        double value;
        bool shown;
        uint32_t colour;
    };
    const Style styles[] = {{20, false, 0}, {150, false, 0}, {20.1, true, kRed},
                            {149.9, true, kBlue}, {90, true, kGreen}, {80, true, kGreen}};
    for (const Style& s : styles) {
        SCOPED_TRACE(s.value);
        auto p = Open();
        mFactors::CatchFactors& f = p->Factors();
        f.Strokes.Count = 3;
        f.StyleFactor = s.value;
        f.StyleNew = true;
        f.StyleSum = 100;
        f.StyleCount = 1;
        mComFast::gRawRow[0] = 1;
        p->DrawData(); // a still sample: no event, so the factor stays as set
        EXPECT_EQ(p->lbRSF[0]->text(), s.shown ? NumText::Format(s.value, QStringLiteral("0.0")) : QStringLiteral("00"));
        EXPECT_EQ(f.StyleNew, !s.shown);
        if (s.shown) {
            EXPECT_EQ(colourOf(p->lbRSF[0]), s.colour);
            // The average is the mean of the factors shown, whatever the stroke count.
            EXPECT_EQ(p->lbRSF[1]->text(), NumText::Format((100 + s.value) / 2, QStringLiteral("0.0")));
            EXPECT_DOUBLE_EQ(p->RSFmarkLeft(), f.StyleBar.MarkLeftReversed(s.value));
        }
    }
}

// Values of more digits than the labels were drawn for (a style factor above
// 100, a finish factor of -200 and more) take a smaller size rather than
// losing their first and last digits; short ones keep the designed size.
TEST_F(CatchPanelTest, LongValuesTakeASmallerSizeRatherThanBeingCut)
{
    auto p = Open();
    p->show();
    mFactors::CatchFactors& f = p->Factors();
    f.Strokes.Count = 1;
    f.StyleFactor = 149.9;
    f.StyleNew = true;
    f.Shown.FF = {QStringLiteral("-281"), QStringLiteral("-281.4")};
    f.Shown.MaxSeatVel = QStringLiteral("175.00");
    f.Shown.Rate[0] = QStringLiteral("20.0");
    mComFast::gRawRow[0] = 1;
    p->DrawData();
    for (const QLabel* l : {p->lbRSF[0], p->lbRSF[1], p->lbFF[0], p->lbFF[1], p->lbMaxSeatVel, p->lbRate[0]}) {
        SCOPED_TRACE(l->objectName().toStdString() + " " + l->text().toStdString());
        EXPECT_TRUE(TextFit::Fits(l->font(), l->text(), l->contentsRect(), l->alignment(), l->wordWrap()));
    }
    EXPECT_LT(p->lbRSF[0]->font().pointSizeF(), 36);
    EXPECT_EQ(p->lbRate[0]->font().pointSizeF(), 24);
}

TEST_F(CatchPanelTest, TargetCurveOnTheGraphAreaOnlyWithBothSwitches)
{
    mTargets::gCurTarget.Values = {-55.0, 32.0, 88.0, 4.9, 700.0};
    mTargets::gTargCurves = {{QStringLiteral("A"), 4, {0, 0.25, 0.5, 0.75, 1}},
                             {QStringLiteral("F"), 4, {0, 0.8, 1, 0.6, 0}}};
    gSess.View1[0].MinXPar = -60, gSess.View1[0].MaxXPar = 40;
    gSess.View1[0].MinYPar = -100, gSess.View1[0].MaxYPar = 900;
    gRGBArr[0] = int32_t(RGB(255, 255, 255));
    gIsCurves = false; // only the target on the surface

    gIsTargVals = 1;
    gIsTargCurves = 0;
    auto off = Open();
    off->show();
    EXPECT_TRUE(off->TargetPoints().empty());
    EXPECT_EQ(pixelsNear(off->PB->Image(), RGB(0, 0, 0)), 0);

    gIsTargCurves = 1;
    auto on = Open();
    on->show();
    QApplication::processEvents();
    const PictureBox& pb = *on->PB;
    EXPECT_EQ(on->TargetPoints(), mLiveStroke::TargetCurve(pb.ScaleWidth(), pb.ScaleHeight()));
    ASSERT_EQ(on->TargetPoints().size(), 5u);
    EXPECT_GT(pixelsNear(pb.Image(), RGB(0, 0, 0)), 400);
    // A stroke clears the area and draws the target again.
    const Rower r;
    for (double t = 0.5; t < 2.2; t += 0.02) {
        r.ToRawRow(t);
        on->DrawData();
    }
    const QPoint mid = on->TargetPoints()[2];
    EXPECT_EQ(pb.Image().pixelColor(mid), QColor(Qt::black));
    EXPECT_EQ(pb.DrawWidth, gDrawWidth); // the curves keep their own width
}

TEST_F(CatchPanelTest, SpacePausesOnlyAReplayAndEscapeClosesFromTheGraphArea)
{
    frmMain main;
    UnitLink::MakeSession(TestEnv::ScratchFolder(), QStringLiteral("Keys"), 61);
    CatchRower::SetUpSession();
    auto* panel = new fData01Catch;
    QMdiSubWindow* sub = main.AddChild(panel);

    press(panel, Qt::Key_Space); // no replay: nothing to pause
    EXPECT_FALSE(gReplayOn);
    const QString log = TestEnv::ScratchFolder() + QStringLiteral("/one.zqr");
    TestEnv::WriteFile(log, UnitSimulator::MasterPacket(Rower().Packet(1)));
    mBinIO::OpenLogForReplay(log);
    ASSERT_TRUE(gReplayOn);
    press(panel->PB, Qt::Key_Space);
    EXPECT_FALSE(gReplayOn);
    press(panel, Qt::Key_Space);
    EXPECT_TRUE(gReplayOn);

    QPointer<QMdiSubWindow> watch(sub);
    press(panel->PB, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(watch.isNull());
    EXPECT_TRUE(main.mdiArea->subWindowList().isEmpty());
    mBinIO::CloseLogFiles();
}

// ---------------------------------------------------------------------------
// In the main window

class CatchPanelMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The unit the recordings take their link to.
        unit.BeComPort1();
        main = std::make_unique<frmMain>();
        main->show();
        session = UnitLink::MakeSession(TestEnv::ScratchFolder(), QStringLiteral("Catch"), 61, 0, 0, 3);
        CatchRower::SetUpSession();
        gDT = 0.04;
    }
    void TearDown() override { main.reset(); }

    fData01Catch* OnlyPanel()
    {
        const auto subs = main->mdiArea->subWindowList();
        return subs.size() == 1 ? qobject_cast<fData01Catch*>(subs[0]->widget()) : nullptr;
    }

    UnitLink::PtyUnit unit;
    std::unique_ptr<frmMain> main;
    QString session;
};

TEST_F(CatchPanelMainTest, CatchTrainingCommandOpensALivePanel)
{
    EXPECT_TRUE(main->mnuSampleCatch->isEnabled());
    EXPECT_TRUE(main->mnuPlayRawRower->isEnabled());
    mComFast::gPacketCount = 12;
    main->mnuSampleCatch->trigger();
    fData01Catch* panel = OnlyPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(gSelSample, 3);
    EXPECT_EQ(panel->Tag, QStringLiteral("D"));
    EXPECT_EQ(mComFast::gPacketCount, 0);
    // Play mode 2 whatever the command asks: the session's sample period.
    EXPECT_DOUBLE_EQ(gDT, 0.02);
    EXPECT_DOUBLE_EQ(gDTcur, 0.02);
    // The client area's size at first.
    EXPECT_EQ(panel->parentWidget()->size(), main->mdiArea->viewport()->size());
}

// A session made with File > New has no sample period: the panel keeps the
// link's, so that the live graphs' differences, the report and the player go
// on with it, and SetUp > Settings' Apply stores it rather than 0.
TEST_F(CatchPanelMainTest, SessionWithoutASamplePeriodKeepsTheLinksPeriod)
{
    gSess.Main.SamplePeriod = 0;
    // A unit at 100 Hz, its rate in the settings store as SetUp > Quorvel keeps it.
    Settings::SaveDouble(QStringLiteral("Options"), QStringLiteral("gDataFreq"), 100);
    gDataFreq = 100;
    gDT = gDTcur = 0.01;
    main->mnuSampleCatch->trigger();
    ASSERT_NE(OnlyPanel(), nullptr);
    EXPECT_DOUBLE_EQ(gDT, 0.01);
    EXPECT_DOUBLE_EQ(gDTcur, 0.01);
    OnlyPanel()->parentWidget()->close();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(gDTcur, 0.01);
    // The replay's panel, which the command does not start in a mode, keeps it too.
    const QString log = TestEnv::ScratchFolder() + QStringLiteral("/played.zqr");
    TestEnv::WriteFile(log, UnitSimulator::MasterPacket(Rower().Packet(1)));
    Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, log));
    main->Timer1->stop();
    main->mnuPlayRawRower->trigger();
    ASSERT_NE(OnlyPanel(), nullptr);
    EXPECT_DOUBLE_EQ(gDTcur, 0.01);
    mBinIO::CloseLogFiles();
    OnlyPanel()->parentWidget()->close();
    QApplication::processEvents();

    // Apply takes only a usable SD filter factor, as start-up reads it from an empty store.
    gStdFilter = 1;
    main->mnuSetGlobals->trigger();
    auto* apply = fOpts::Default()->findChild<QAbstractButton*>(QStringLiteral("cmdApply"));
    ASSERT_NE(apply, nullptr);
    apply->click();
    EXPECT_DOUBLE_EQ(gSess.Main.SamplePeriod, 0.01);
    SessionRec back;
    ASSERT_TRUE(mTextIO::ReadSessionFile(session, back, QStringLiteral("Any")));
    EXPECT_DOUBLE_EQ(back.Main.SamplePeriod, 0.01);
    fOpts::Default()->close();
    QApplication::processEvents();
}

TEST_F(CatchPanelMainTest, PlayCatchAsksForALogAndReplaysIntoANewPanel)
{
    Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, QString()));
    main->mnuPlayRawRower->trigger();
    EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
    const Dialogs::Shown& d = Dialogs::History().back();
    EXPECT_EQ(d.title, QStringLiteral("Raw File to Play"));
    EXPECT_EQ(d.filter, QStringLiteral("All Files (*.*)"));
    EXPECT_EQ(d.value, gSessionFolder);

    const QString log = TestEnv::ScratchFolder() + QStringLiteral("/played.zqr");
    TestEnv::WriteFile(log, UnitSimulator::MasterPacket(Rower().Packet(1)));
    Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, log));
    main->mnuPlayRawRower->trigger();
    fData01Catch* panel = OnlyPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget()->windowTitle(), QStringLiteral("Playing Sample from file ") + log);
    EXPECT_TRUE(gReplayOn);
    mBinIO::CloseLogFiles();
}

// The commands that replay a raw log take nothing else: a session file picked
// there did nothing, or replayed nothing into a panel that closed again.
// A log that is merely empty is a log, but holds nothing to replay: it is
// refused too, before its end would close the windows that take data.
TEST_F(CatchPanelMainTest, ReplayCommandsRefuseAFileThatIsNoRawLog)
{
    const QString text = session;
    const QString expected = u'"' + text +
                             QStringLiteral("\" is not a raw log: it does not begin with a telemetry packet.\n\n"
                                            "It was not opened.");
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"Play > Catch", [this] { main->mnuPlayRawRower->trigger(); }},
        {"Play > Simple", [this] { main->mnuPlayRawCoach->trigger(); }},
        {"Play Data", [this] { main->cmdToolBar[5]->click(); }},
    };
    for (const auto& [name, run] : commands) {
        SCOPED_TRACE(name);
        Dialogs::SetScripted(true);
        Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, text));
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        run();
        ASSERT_EQ(Dialogs::History().size(), 2u);
        EXPECT_EQ(Dialogs::History()[1].text, expected);
        EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
        EXPECT_FALSE(gReplayOn);
        EXPECT_FALSE(mBinIO::ReplayFileOpen());
        EXPECT_EQ(main->cmdToolBar[5]->text(), QStringLiteral("Play Data"));
    }

    const QString empty = TestEnv::ScratchFolder() + QStringLiteral("/empty.zqr");
    TestEnv::WriteFile(empty, QByteArray());
    Dialogs::Queue(Dialogs::Pick(Kind::FileOpen, empty));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    main->mnuPlayRawCoach->trigger();
    EXPECT_EQ(Dialogs::History().back().text,
              u'"' + empty +
                  QStringLiteral("\" holds no whole telemetry packet: there is nothing to replay.\n\nIt was not opened."));
    EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
    EXPECT_FALSE(gReplayOn);
    EXPECT_FALSE(mBinIO::ReplayFileOpen());
}

TEST_F(CatchPanelMainTest, ClosingEndsARecordingWholeAndOpensNoDataView)
{
    // Without a recording: the place is kept, the sample period restored, nothing else opens.
    main->mnuSampleCatch->trigger();
    ASSERT_NE(OnlyPanel(), nullptr);
    gDT = 0.04;
    OnlyPanel()->parentWidget()->setGeometry(10, 20, 700, 500);
    OnlyPanel()->parentWidget()->close();
    QApplication::processEvents();
    EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
    EXPECT_DOUBLE_EQ(gDTcur, 0.04);
    const SettingsKeys::WindowPlace p = SettingsKeys::ReadWindowPlace(QStringLiteral("fData01Catch"), QString(), {});
    EXPECT_NEAR(p.Left, 10 * 15, 1);
    EXPECT_NEAR(p.Width, 700 * 15, 1);
    // ... and the next panel opens there.
    main->mnuSampleCatch->trigger();
    ASSERT_NE(OnlyPanel(), nullptr);
    EXPECT_EQ(OnlyPanel()->parentWidget()->geometry(), QRect(10, 20, 700, 500));
    OnlyPanel()->parentWidget()->close();
    QApplication::processEvents();

    // A recording running when the panel opens goes on into it...
    ASSERT_TRUE(mBinIO::StartLog());
    const QString first = mBinIO::gLogFileName;
    ASSERT_TRUE(mBinIO::AppendPacket(UnitSimulator::MasterPacket(Rower().Packet(1))));
    main->mnuSampleCatch->trigger();
    EXPECT_TRUE(gLogOn);
    ASSERT_TRUE(mBinIO::AppendPacket(UnitSimulator::MasterPacket(Rower().Packet(1.04))));
    // ... and ends when it closes; no data view.
    OnlyPanel()->parentWidget()->close();
    QApplication::processEvents();
    EXPECT_FALSE(gLogOn);
    EXPECT_FALSE(mBinIO::LogFileOpen());
    EXPECT_EQ(TestEnv::ReadFile(first), UnitSimulator::MasterPacket(Rower().Packet(1)) +
                                            UnitSimulator::MasterPacket(Rower().Packet(1.04)));
    EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());

    // So does one started while it is open (the tool bar's logging).
    main->mnuSampleCatch->trigger();
    main->cmdToolBar_Click(6);
    ASSERT_TRUE(gLogOn);
    OnlyPanel()->parentWidget()->close();
    QApplication::processEvents();
    EXPECT_FALSE(gLogOn);
    EXPECT_FALSE(mBinIO::LogFileOpen());
    EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
}

} // namespace
