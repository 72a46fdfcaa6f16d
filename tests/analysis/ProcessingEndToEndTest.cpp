// The road from a recording to a report, as a user takes it in the main
// window: the example's raw log in a data view, Proc All stores a sample whose
// descriptor and curves reach the session file on disk, Plot Proc and the
// report of the stored sample show them. With KESTANE_SCREENSHOTS set,
// pictures of the reports are saved there.
#include "analysis/fData02view.h"
#include "analysis/fData03report.h"
#include "analysis/mProcess.h"
#include "app/frmMain.h"
#include "app/mMain.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/PictureBox.h"
#include "platform/Settings.h"
#include "platform/VbColor.h"
#include "support/ExampleRecording.h"
#include "support/TestEnv.h"
#include "support/UnitSimulator.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QAction>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

class ProcessingEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = TestEnv::ScratchFolder() + QStringLiteral("/Single_Scull");
        ASSERT_TRUE(ExampleRecording::Write(folder));
        log = folder + QStringLiteral("/Single_Scull_000.zqr");
        session = folder + QStringLiteral("/Single_Scull.txt");
        main = std::make_unique<frmMain>();
        mGlobData::SetCurrentFile(session);
        mMain::LoadCurrentFile();
        SettingsKeys::LoadProgramSettings();
        main->resize(1200, 800);
        main->show();
    }
    void TearDown() override { main.reset(); }

    template <typename W>
    QList<W*> windows() const
    {
        QApplication::processEvents();
        QList<W*> out;
        for (QMdiSubWindow* s : main->mdiArea->subWindowList(QMdiArea::CreationOrder))
            if (auto* w = qobject_cast<W*>(s->widget()))
                out << w;
        return out;
    }

    // A session of its own in folder dir: the example's rowing from `unit`,
    // its strokes found in key mode keyMode, opened in a new main window. The
    // raw log's path.
    QString openSessionOfStrokes(const QString& dir, const ExampleRecording::Unit& unit, int16_t keyMode)
    {
        const QString name = ExampleRecording::SessionName(unit);
        QDir().mkpath(dir);
        SessionRec rec = ExampleRecording::Session(unit);
        rec.Main.KeyMode = keyMode;
        const QString file = dir + u'/' + name + QStringLiteral(".txt");
        const QString raw = dir + u'/' + name + QStringLiteral("_000.zqr");
        EXPECT_TRUE(mTextIO::WriteSessionFile(file, rec, QStringLiteral("Any")));
        TestEnv::WriteFile(raw, ExampleRecording::RawLogOfStrokes(ExampleRecording::HundredHzStrokes(), unit));
        main = std::make_unique<frmMain>();
        main->resize(1200, 800);
        main->show();
        mGlobData::SetCurrentFile(file);
        mMain::LoadCurrentFile();
        gKeyMode = keyMode;
        return raw;
    }

    QString folder, log, session;
    std::unique_ptr<frmMain> main;
};

} // namespace

TEST_F(ProcessingEndToEnd, ReadProcAllAndTheReportsOfTheStoredSampleAndOfTheSelection)
{
    // View > Read Quorvel file on the example's raw log.
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, log));
    main->mnuViewZQR->trigger();
    fData02view* view = windows<fData02view>().value(0);
    ASSERT_NE(view, nullptr);

    // Proc All: one sample with its comment, the session file rewritten.
    Dialogs::Queue(Dialogs::Type(QStringLiteral("Whole log")));
    view->CmdArr[11]->click();
    EXPECT_EQ(Dialogs::Pending(), 0);
    SessionRec disk;
    ASSERT_TRUE(mTextIO::ReadSessionFile(session, disk, QStringLiteral("Any")));
    ASSERT_EQ(UBound(disk.Desc), 1);
    EXPECT_EQ(disk.Desc[1].SampleID, "S01");
    EXPECT_EQ(disk.Desc[1].Comment, "Whole log");
    EXPECT_EQ(disk.Desc[1].DataCount, 50);
    EXPECT_GT(disk.Desc[1].Rate, 20);
    EXPECT_LT(disk.Desc[1].Rate, 32);
    const int h1 = mGlobData::FindColumn(disk.DataCols, QStringLiteral("S01"), QStringLiteral("H1"));
    const int vs = mGlobData::FindColumn(disk.DataCols, QStringLiteral("S01"), QStringLiteral("Vs"));
    ASSERT_GT(h1, 0);
    ASSERT_GT(vs, 0);
    const std::vector<double>& force = disk.DataCols[std::size_t(h1)].Values;
    ASSERT_EQ(force.size(), 51u);
    // A drive and a recovery: the handle force peaks well above its minimum.
    EXPECT_GT(*std::max_element(force.begin(), force.end()), 300);
    EXPECT_LT(*std::min_element(force.begin(), force.end()), 50);

    // The report of the stored sample, as the table editor will open it, on
    // the session as the file holds it (as at the program's next start).
    mMain::LoadCurrentFile();
    fData03report* stored = fData03report::OpenSampleID(QStringLiteral("S01"));
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(windows<fData03report>().size(), 1);
    EXPECT_EQ(stored->windowTitle(), "Data View");
    ASSERT_EQ(stored->mTypGraphs.size(), 2u);
    const std::vector<double>& speed = disk.DataCols[std::size_t(vs)].Values;
    for (int i = 0; i < 50; ++i) {
        EXPECT_NEAR(stored->mTypGraphs[0]->ys[std::size_t(i)], (force[std::size_t(i)] + force[std::size_t(i) + 1]) / 2,
                    1e-9);
        EXPECT_NEAR(stored->mTypGraphs[1]->ys[std::size_t(i)], (speed[std::size_t(i)] + speed[std::size_t(i) + 1]) / 2,
                    1e-9);
    }
    const double peak = cData03report::fMax(stored->mTypGraphs[0]->ys);
    ASSERT_EQ(stored->txtR1.size(), 6u);
    EXPECT_EQ(stored->txtR1[0]->text(), QStringLiteral("Force MaxY ") + mGlobFunc::FormatAuto(peak));
    EXPECT_TRUE(stored->txtR1[5]->text().startsWith(QStringLiteral("Speed DelY ")));
    // The graph area shows the force loop in colour 1.
    const QImage pic = stored->picGraph->Image();
    const QPoint top = stored->mTypGraphs[0]->Points[std::size_t(
        std::max_element(stored->mTypGraphs[0]->ys.begin(), stored->mTypGraphs[0]->ys.end()) -
        stored->mTypGraphs[0]->ys.begin())];
    EXPECT_EQ(pic.pixelColor(top), ToQColor(uint32_t(gRGBArr[1])));

    // Plot Proc: the same strokes, processed again but not stored, beside their samples.
    view->cmdPlotProc->click();
    const QList<fData03report*> reports = windows<fData03report>();
    ASSERT_EQ(reports.size(), 2);
    fData03report* plot = reports[1];
    EXPECT_EQ(plot->windowTitle(), QStringLiteral("Processing and Plotting ") + log);
    EXPECT_EQ(plot->mPrimGraphs[0]->xs.size(), std::size_t(view->mData.LastSample()));
    for (int i = 0; i <= 50; ++i)
        EXPECT_NEAR(plot->mTypGraphs[0]->ys[std::size_t(i)], stored->mTypGraphs[0]->ys[std::size_t(i)], 1e-3);
    EXPECT_EQ(UBound(gSess.Desc), 1); // nothing more stored

    // Reports take part in the per-sample dispatch and close with the live windows; the data view stays.
    const QImage before = plot->picGraph->Image();
    main->DrawDataForms();
    EXPECT_EQ(plot->picGraph->Image(), before);
    main->CloseDForms();
    EXPECT_TRUE(windows<fData03report>().isEmpty());
    EXPECT_EQ(windows<fData02view>().size(), 1);
}

// A derivative row in the report (the boat's acceleration from its speed):
// Plot Proc on the example's 25 Hz samples steps the samples by their own time
// row and the typical stroke by its own rate, and the stored sample's report
// by that sample's rate, whatever the link last measured (a 100 Hz unit's
// 0.01 s) and whatever rate a live panel shows, which the report leaves alone.
TEST_F(ProcessingEndToEnd, ReportDerivativesStepByTheSamplesOwnTime)
{
    ViewRec acc = gSess.View3[1];
    acc.ID = QStringLiteral("Acc");
    acc.Oper = 6;
    acc.MinYPar = -5;
    acc.MaxYPar = 5;
    gSess.View3.push_back(acc);
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, log));
    main->mnuViewZQR->trigger();
    fData02view* view = windows<fData02view>().value(0);
    ASSERT_NE(view, nullptr);
    Dialogs::Queue(Dialogs::Type(QStringLiteral("Whole log")));
    view->CmdArr[11]->click();
    ASSERT_EQ(UBound(gSess.Desc), 1);
    const double rate = gSess.Desc[1].Rate;
    ASSERT_GT(rate, 20);

    gDTcur = 0.01;
    view->cmdPlotProc->click();
    fData03report* plot = windows<fData03report>().value(0);
    ASSERT_NE(plot, nullptr);
    ASSERT_EQ(plot->mPrimGraphs.size(), 3u);
    const SampleMatrix& m = view->mData;
    const int vs = mGlobData::FindChannel(gSess.Calibr, QStringLiteral("Vs"));
    const cData03report& prim = *plot->mPrimGraphs[2];
    for (int j : {10, 200, 700}) {
        const double expected = (m(vs, j + 1) - m(vs, j)) / (m(0, j + 1) - m(0, j));
        EXPECT_NEAR(prim.ys[std::size_t(j)], expected, 1e-9) << j;
    }
    EXPECT_NEAR(prim.cDispTime, 0.04, 1e-9);
    const cData03report& typ = *plot->mTypGraphs[2];
    EXPECT_DOUBLE_EQ(typ.cDispTime, 60 / rate / 50);
    // The boat's acceleration over the stroke stays within a few m/s2.
    EXPECT_LT(cData03report::fMax(typ.ys), 5);
    EXPECT_GT(cData03report::fMax(typ.ys), 0.5);

    gStrokeRate = 45;
    fData03report* stored = fData03report::OpenSampleID(QStringLiteral("S01"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(gStrokeRate, 45);
    EXPECT_DOUBLE_EQ(stored->mTypGraphs[2]->cDispTime, 60 / rate / 50);
    for (int i = 0; i <= 50; ++i)
        EXPECT_NEAR(stored->mTypGraphs[2]->ys[std::size_t(i)], typ.ys[std::size_t(i)], 1e-3) << i;
}

// The example's rowing from a unit sampling 25 and 100 times a second, and
// from one counting the oar angle in tenths of a degree (at 100 Hz its turns
// stand still for three samples or more), with strokes at the catches (the
// example's key mode) or at the finishes: View > Scan Quorvel file finds the
// same strokes at the same rates, and View > Read Quorvel file with Proc All
// stores the same typical stroke, as from the 25 Hz unit.
TEST_F(ProcessingEndToEnd, TheSameStrokesAtEverySamplingRate)
{
    using ExampleRecording::Unit;
    struct Found {
        std::vector<StrokeRec> tab;
        SampleRec stored;
    };
    const auto run = [&](const Unit& unit, int16_t keyMode) {
        Found f;
        // The unit's rate, as SetUp > Quorvel keeps it (or the user for a TCP link);
        // a filter that keeps every stroke of the three rates in the typical one.
        Settings::SaveDouble(QStringLiteral("Options"), QStringLiteral("gDataFreq"), unit.Hz);
        Settings::SaveDouble(QStringLiteral("Options"), QStringLiteral("StdFilter"), 3);
        const QString raw = openSessionOfStrokes(TestEnv::ScratchFolder() + QStringLiteral("/%1_%2_%3")
                                                     .arg(ExampleRecording::SessionName(unit))
                                                     .arg(keyMode)
                                                     .arg(unit.AngleStep * 100),
                                                 unit, keyMode);
        gStdFilter = 3;

        Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, raw));
        main->mnuViewScanZQR->trigger();
        fData02view* scan = windows<fData02view>().value(0);
        if (!scan)
            return f;
        f.tab = scan->mStrokeTab;
        Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, raw));
        main->mnuViewZQR->trigger();
        fData02view* read = windows<fData02view>().value(1);
        if (!read)
            return f;
        Dialogs::Queue(Dialogs::Type(QStringLiteral("Whole log")));
        read->CmdArr[11]->click();
        if (UBound(gSess.Desc) >= 1)
            f.stored = gSess.Desc.back();
        main.reset();
        return f;
    };
    for (int16_t keyMode : {int16_t(2), int16_t(3)}) {
        const Found ref = run(Unit{}, keyMode);
        // Row 0, then one stroke each catch or finish of the fifteen, but the
        // catch at the log's first sample, which has nothing before it.
        ASSERT_EQ(ref.tab.size(), keyMode == 2 ? 15u : 16u) << keyMode;
        // The periods between the events found: the catch at the log's first sample has none before it.
        EXPECT_EQ(ref.stored.StrokeCount, keyMode == 2 ? 13 : 14) << keyMode;
        for (const Unit& unit : {Unit{100, 0.02}, Unit{25, 0.1}, Unit{100, 0.1}}) {
            SCOPED_TRACE(testing::Message() << "key mode " << keyMode << ", " << unit.Hz << " Hz, "
                                            << unit.AngleStep << " degree a count");
            const Found f = run(unit, keyMode);
            EXPECT_EQ(f.tab.size(), ref.tab.size());
            for (std::size_t i = 2; i < std::min(f.tab.size(), ref.tab.size()); ++i) {
                EXPECT_NEAR(f.tab[i].Rate, ref.tab[i].Rate, 0.3) << i;
                // Found within a sample of the 25 Hz unit (the distance counts whole metres).
                EXPECT_NEAR(f.tab[i].Time, ref.tab[i].Time, 0.1) << i;
                EXPECT_NEAR(f.tab[i].Distance, ref.tab[i].Distance, 1.01) << i;
            }
            EXPECT_EQ(f.stored.StrokeCount, ref.stored.StrokeCount);
            EXPECT_NEAR(f.stored.Rate, ref.stored.Rate, 0.1);
        }
    }
}

// Proc Strokes on the example's rowing (drives of 1.05, 0.98 and 0.91 s from
// -60 to 35 degrees at 20, 26 and 32 strokes a minute), from a unit sampling
// 25 and one sampling 100 times a second, in each key mode (the threshold
// -40 degrees: on the recovery falling, on the drive rising): every line
// describes its stroke's drive from its catch, and a stroke's line holds the
// same drive in every key mode.
TEST_F(ProcessingEndToEnd, ProcStrokesDescribesEachDriveFromItsCatchInEveryKeyMode)
{
    using ExampleRecording::Unit;
    struct Line {
        double driveT, maxFT, length, maxForce, averForce, impulse, wps;
    };
    const auto export_ = [&](const Unit& unit, int16_t keyMode) {
        std::vector<Line> lines;
        const QString name = ExampleRecording::SessionName(unit);
        const QString dir = TestEnv::ScratchFolder() + QStringLiteral("/%1_%2").arg(name).arg(keyMode);
        const QString raw = openSessionOfStrokes(dir, unit, keyMode);
        Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, raw));
        main->mnuViewZQR->trigger();
        fData02view* view = windows<fData02view>().value(0);
        if (!view)
            return lines;
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        view->CmdArr[10]->click(); // Proc Strokes
        const QList<QByteArray> text = TestEnv::ReadFile(dir + u'/' + name + QStringLiteral("_str.csv")).split('\n');
        for (qsizetype i = 1; i < text.size(); ++i) {
            const QList<QByteArray> f = text[i].trimmed().split('\t');
            if (f.size() == 11)
                lines.push_back({f[2].toDouble(), f[3].toDouble(), f[5].toDouble(), f[6].toDouble(), f[7].toDouble(),
                                 f[8].toDouble(), f[9].toDouble()});
        }
        main.reset();
        return lines;
    };
    for (const Unit& unit : {Unit{}, Unit{100}}) {
        const double dt = 1.0 / unit.Hz;
        // Key mode 0 finds each stroke's catch, then its finish, after its event.
        const std::vector<Line> ref = export_(unit, 0);
        ASSERT_GE(ref.size(), 12u) << unit.Hz;
        for (int16_t keyMode : {int16_t(0), int16_t(1), int16_t(2), int16_t(3)}) {
            SCOPED_TRACE(testing::Message() << "key mode " << keyMode << ", " << unit.Hz << " Hz");
            const std::vector<Line> lines = keyMode == 0 ? ref : export_(unit, keyMode);
            EXPECT_GE(lines.size() + 1, ref.size());
            // Lines of the same strokes follow each other alike: the offset at
            // which the peak forces agree lines them up with key mode 0's.
            int offset = 0;
            std::size_t matched = 0;
            for (int o = -2; o <= 2; ++o) {
                std::size_t m = 0;
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    const int k = int(i) + o;
                    m += k >= 0 && k < int(ref.size()) && ref[std::size_t(k)].maxForce == lines[i].maxForce;
                }
                if (m > matched) {
                    matched = m;
                    offset = o;
                }
            }
            EXPECT_GE(matched + 2, ref.size());
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const Line& l = lines[i];
                // A drive of one of the three rates, to within a sample, over its 95 degrees.
                double off = 1;
                for (double drive : {1.05, 1.05 - 0.012 * 6, 1.05 - 0.012 * 12})
                    off = std::min(off, std::abs(l.driveT - drive));
                EXPECT_LE(off, 1.5 * dt) << l.driveT;
                EXPECT_NEAR(l.length, 95, 0.1);
                EXPECT_NEAR(l.averForce, l.impulse / l.driveT, 0.01);
                EXPECT_GT(l.maxFT, 0.3 * l.driveT);
                EXPECT_LT(l.maxFT, 0.7 * l.driveT);
                // The same stroke's line in key mode 0: the same drive, the same sums.
                const int k = int(i) + offset;
                if (k < 0 || k >= int(ref.size()))
                    continue;
                const Line& r = ref[std::size_t(k)];
                EXPECT_EQ(l.maxForce, r.maxForce) << i;
                EXPECT_EQ(l.driveT, r.driveT) << i;
                EXPECT_EQ(l.maxFT, r.maxFT) << i;
                EXPECT_EQ(l.length, r.length) << i;
                EXPECT_EQ(l.impulse, r.impulse) << i;
                EXPECT_EQ(l.wps, r.wps) << i;
                EXPECT_EQ(l.averForce, r.averForce) << i;
            }
        }
    }
}

// A unit sampling 100 times a second and counting the oar angle in tenths of
// a degree holds the finish at 35.0 degrees for several samples, after 34.9 on
// the way up. With the threshold at 34.95, falling (key mode 0), every finish
// is crossed by two equal samples above the threshold and two below: View >
// Scan Quorvel file counts a stroke at each, and Proc All finds the same
// crossings and stores their typical stroke, not "Could not find any cycle!".
TEST_F(ProcessingEndToEnd, TwoEqualSamplesBeforeACrossingAreTwoSamplesForProcAll)
{
    const ExampleRecording::Unit unit{100, 0.1};
    const QString name = ExampleRecording::SessionName(unit);
    const QString dir = TestEnv::ScratchFolder() + QStringLiteral("/held_top");
    QDir().mkpath(dir);
    SessionRec rec = ExampleRecording::Session(unit);
    rec.Main.KeyMode = 0;
    rec.Main.Threshold = 34.95f;
    const QString file = dir + u'/' + name + QStringLiteral(".txt");
    const QString raw = dir + u'/' + name + QStringLiteral("_000.zqr");
    ASSERT_TRUE(mTextIO::WriteSessionFile(file, rec, QStringLiteral("Any")));
    TestEnv::WriteFile(raw, ExampleRecording::RawLogOfStrokes(ExampleRecording::HundredHzStrokes(), unit));
    Settings::SaveDouble(QStringLiteral("Options"), QStringLiteral("gDataFreq"), unit.Hz);
    Settings::SaveDouble(QStringLiteral("Options"), QStringLiteral("StdFilter"), 3);
    mGlobData::SetCurrentFile(file);
    mMain::LoadCurrentFile();
    SettingsKeys::LoadProgramSettings();
    ASSERT_EQ(gKeyMode, 0);

    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, raw));
    main->mnuViewScanZQR->trigger();
    fData02view* scan = windows<fData02view>().value(0);
    ASSERT_NE(scan, nullptr);
    // Row 0, then a stroke at each of the fifteen finishes.
    ASSERT_EQ(scan->mStrokeTab.size(), 16u);

    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, raw));
    main->mnuViewZQR->trigger();
    fData02view* read = windows<fData02view>().value(1);
    ASSERT_NE(read, nullptr);
    const std::size_t shown = Dialogs::History().size();
    Dialogs::Queue(Dialogs::Type(QStringLiteral("Finishes")));
    read->CmdArr[11]->click();
    ASSERT_EQ(Dialogs::History().size(), shown + 1);
    EXPECT_EQ(Dialogs::History().back().text, "Input a Comment for the sample:");
    ASSERT_EQ(UBound(gSess.Desc), 1);
    // The periods between the fifteen crossings.
    EXPECT_EQ(gSess.Desc[1].StrokeCount, 14);
    EXPECT_GT(gSess.Desc[1].Rate, 20);
    EXPECT_LT(gSess.Desc[1].Rate, 32);
}

// Four strokes of exactly 220 ms (eleven samples each) timed by a unit of 50
// samples a second, its clock near the top of 32 bits of milliseconds (49.7
// days), and the same on a young clock: the time row gives the periods of the
// old clock 1e-9 s apart, equal all the same; Proc All keeps every one, and so
// does the SD filter of the boxes. (With the old clock, their SD rounded to
// 0, and a band of a billionth of a period kept none: "Could not find any
// cycle!".)
TEST_F(ProcessingEndToEnd, EqualStrokesAreKeptWhateverTheUnitsClockReads)
{
    const ExampleRecording::Unit unit{50};
    for (const int64_t firstCatchMs : {int64_t{600000}, int64_t{4294967052}}) {
        SCOPED_TRACE(firstCatchMs);
        const QString name = ExampleRecording::SessionName(unit);
        const QString dir = TestEnv::ScratchFolder() + QStringLiteral("/equal_%1").arg(firstCatchMs);
        QDir().mkpath(dir);
        const QString file = dir + u'/' + name + QStringLiteral(".txt");
        const QString raw = dir + u'/' + name + QStringLiteral("_000.zqr");
        ASSERT_TRUE(mTextIO::WriteSessionFile(file, ExampleRecording::Session(unit), QStringLiteral("Any")));
        // The oar angle A1 at its lowest (a catch) at samples 5, 16, 27, 38 and 49.
        QByteArray log;
        UnitSimulator::MasterSample m;
        for (int n = 0; n < 60; ++n) {
            m.TimeMs = firstCatchMs + (n - 5) * 20;
            m.Chans[1] = 1000 + 100 * std::abs(n % 11 - 5);
            log += UnitSimulator::MasterPacket(m);
        }
        TestEnv::WriteFile(raw, log);
        main = std::make_unique<frmMain>();
        main->resize(1200, 800);
        main->show();
        mGlobData::SetCurrentFile(file);
        mMain::LoadCurrentFile();
        Settings::SaveDouble(QStringLiteral("Options"), QStringLiteral("StdFilter"), 1);
        ASSERT_EQ(gKeyMode, 2);

        Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, raw));
        main->mnuViewZQR->trigger();
        fData02view* view = windows<fData02view>().value(0);
        ASSERT_NE(view, nullptr);
        // The boxes of the whole sample: four strokes, all kept.
        gXScale = 1;
        view->SetUpPoly();
        view->mViewStart = 0;
        view->PicB_MouseUp(view->mGeom.LeftMargin + 0.5 * view->mGeom.XStep);
        view->CmdArr[8]->click();
        view->PicB_MouseUp(view->mGeom.LeftMargin + (view->mData.LastSample() + 0.5) * view->mGeom.XStep);
        view->CmdArr[9]->click();
        EXPECT_EQ(view->txtSel[4]->text(), QStringLiteral("4"));
        EXPECT_EQ(view->txtSel[5]->text(), QStringLiteral("272.7"));
        EXPECT_EQ(view->txtSel[9]->text(), QStringLiteral("4"));
        EXPECT_EQ(view->txtSel[11]->text(), QStringLiteral("272.7"));

        const std::size_t shown = Dialogs::History().size();
        Dialogs::Queue(Dialogs::Type(QStringLiteral("Equal")));
        view->CmdArr[11]->click();
        ASSERT_EQ(Dialogs::History().size(), shown + 1);
        EXPECT_EQ(Dialogs::History().back().text, "Input a Comment for the sample:");
        ASSERT_EQ(UBound(gSess.Desc), 1);
        EXPECT_EQ(gSess.Desc[1].StrokeCount, 4);
        EXPECT_EQ(gSess.Desc[1].BadStrokes, 0);
        EXPECT_NEAR(gSess.Desc[1].Rate, 60 / 0.22, 1e-6);
        EXPECT_NEAR(gSess.Desc[1].TestTime, 0.88, 1e-6);
    }
}

// A race of 5 min 56 s at 100 samples a second (35,628 packets): View > Read
// Quorvel file loads all of it, and Proc All stores the typical stroke, rate
// and time of the whole race.
TEST_F(ProcessingEndToEnd, ARaceAt100HzIsReadAndProcessedWhole)
{
    const ExampleRecording::Unit unit{100};
    const QString dir = TestEnv::ScratchFolder() + QStringLiteral("/race");
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/Race.txt");
    const QString raw = dir + QStringLiteral("/Race_000.zqr");
    const int packets = 35628;
    ASSERT_TRUE(mTextIO::WriteSessionFile(file, ExampleRecording::Session(unit), QStringLiteral("Any")));
    TestEnv::WriteFile(raw, ExampleRecording::RawLogOfPackets(packets, unit));
    mGlobData::SetCurrentFile(file);
    mMain::LoadCurrentFile();
    // A filter that keeps every stroke of the three rates in the typical one.
    Settings::SaveDouble(QStringLiteral("Options"), QStringLiteral("StdFilter"), 3);

    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, raw));
    main->mnuViewZQR->trigger();
    fData02view* view = windows<fData02view>().value(0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Dialogs::History().size(), 1u); // the file chooser alone: nothing was left out
    ASSERT_EQ(view->mData.LastSample() + 1, packets);
    EXPECT_NEAR(view->mData(0, packets - 1), (packets - 3) * 0.01, 1e-6);

    Dialogs::Queue(Dialogs::Type(QStringLiteral("Race")));
    view->CmdArr[11]->click();
    EXPECT_EQ(view->mSelStop, packets - 1);
    ASSERT_EQ(UBound(gSess.Desc), 1);
    const SampleRec& d = gSess.Desc[1];
    // From the first stroke found to the last: all but the ends of the race.
    EXPECT_GT(d.TestTime, 350);
    EXPECT_LT(d.TestTime, 356.3);
    gData = view->mData;
    ASSERT_TRUE(mProcess::CycleStats(0, packets - 1));
    EXPECT_EQ(d.StrokeCount, gStrokeCount);
    EXPECT_GT(d.StrokeCount, 140);
    EXPECT_EQ(d.Start, 0);
    EXPECT_EQ(d.Finish, 0);
}

TEST_F(ProcessingEndToEnd, ReportsOpenWhollyInsideTheClientArea)
{
    main->OpenDataView(log, 61, QString());
    fData02view* view = windows<fData02view>().value(0);
    ASSERT_NE(view, nullptr);
    Dialogs::Queue(Dialogs::Type(QString()));
    view->CmdArr[11]->click();
    view->cmdPlotProc->click();
    for (int i = 0; i < 3; ++i)
        fData03report::OpenSampleID(QStringLiteral("S01"));
    const QRect area = main->mdiArea->viewport()->rect();
    const QList<fData03report*> reports = windows<fData03report>();
    ASSERT_EQ(reports.size(), 4);
    for (fData03report* r : reports)
        EXPECT_TRUE(area.contains(r->parentWidget()->geometry())) << r->parentWidget()->geometry().y();
}

TEST_F(ProcessingEndToEnd, Screenshots)
{
    const QString dir = qEnvironmentVariable("KESTANE_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "KESTANE_SCREENSHOTS not set";
    QDir().mkpath(dir);
    main->OpenDataView(log, 61, QString());
    fData02view* view = windows<fData02view>().value(0);
    ASSERT_NE(view, nullptr);
    Dialogs::Queue(Dialogs::Type(QStringLiteral("Whole log")));
    view->CmdArr[11]->click();
    QApplication::processEvents();
    EXPECT_TRUE(main->grab().save(dir + QStringLiteral("/proc_all_view.png")));
    view->cmdPlotProc->click();
    QApplication::processEvents();
    EXPECT_TRUE(main->grab().save(dir + QStringLiteral("/report_plotproc.png")));
    fData03report::OpenSampleID(QStringLiteral("S01"));
    QApplication::processEvents();
    EXPECT_TRUE(main->grab().save(dir + QStringLiteral("/report_stored.png")));
}
