// The catch-training panel's rowing style factor in every key mode, on the
// example's rowing replayed by Play > Catch from a unit sampling 25 and 100
// times a second. The example's session crosses its threshold of -40 degrees
// early in the drive, where 20 % of the stroke length also lies: in key mode 1
// (threshold increasing) the stroke event and the style factor fall on one
// sample. Each drive's style factor must be shown, and averaged, whatever the
// key mode; a stroke event that came before the panel found a catch and a
// finish has no stroke length to set the style factor's handle travel from.
#include "live/LivePanelFixture.h"

#include "acquisition/mBinIO.h"
#include "app/frmMain.h"
#include "live/fData01Catch.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using ExampleRecording::Unit;

namespace {

double Number(const QLabel* l) { return NumText::Val(l->text()); }

// The example rows with a seat that leads the handle a little: its style
// factor is 90 to 95 % at any of its rates, from either unit.
constexpr double kLow = 89, kHigh = 96;

TEST(CatchStyleFactor, EveryKeyModeShowsEachDrivesStyleFactor)
{
    for (const int hz : {25, 100}) {
        for (const int16_t mode : {0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << hz << " Hz, key mode " << mode);
            const Unit unit{hz};
            TestEnv::ResetGlobals();
            LivePanel::UseExampleSession(unit);
            gKeyMode = gSess.Main.KeyMode = mode;
            auto main = std::make_unique<frmMain>();
            main->resize(1280, 800);
            main->show();
            const QString log = gSessionFolder + QStringLiteral("Single_Scull_played.zqr");
            const QByteArray rowing = ExampleRecording::RawLog(hz == 25 ? 40 : 14, unit);
            TestEnv::WriteFile(log, rowing);
            Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, log));
            main->mnuPlayRawRower->trigger();
            fData01Catch* panel = LivePanel::Child<fData01Catch>(*main);
            ASSERT_NE(panel, nullptr);
            const mFactors::CatchFactors& f = panel->Factors();
            // The replay's ticks are driven here, one packet each; the log's
            // end closes the panel, so it is read before its last packet.
            main->Timer1->stop();
            PacketFramer framer;
            framer.Feed(rowing);
            int packets = 0;
            for (Packet p; framer.Next(p);)
                ++packets;
            QString shown = panel->lbRSF[0]->text();
            // The strokes counted, the style factors averaged (each a change of
            // the panel's sum) and their sum, and the strokes after the first
            // counted one that came with no style factor since the stroke before.
            int32_t strokes = 0;
            int averaged = 0, averagedAtStroke = 0, strokesWithout = 0;
            double sum = 0;
            for (int tick = 1; tick < packets; ++tick) {
                main->Timer1_Timer();
                // Every style factor the panel shows is one the example rowed.
                if (panel->lbRSF[0]->text() != shown) {
                    shown = panel->lbRSF[0]->text();
                    EXPECT_GT(Number(panel->lbRSF[0]), kLow) << mComFast::gRawRow[0];
                    EXPECT_LT(Number(panel->lbRSF[0]), kHigh) << mComFast::gRawRow[0];
                }
                if (f.StyleSum != sum) {
                    sum = f.StyleSum;
                    ++averaged;
                }
                if (f.Strokes.Count != strokes) {
                    if (strokes > 0 && averaged == averagedAtStroke)
                        ++strokesWithout;
                    strokes = f.Strokes.Count;
                    averagedAtStroke = averaged;
                }
            }
            ASSERT_NE(LivePanel::Child<fData01Catch>(*main), nullptr);
            EXPECT_GE(strokes, hz == 25 ? 37 : 11);
            EXPECT_EQ(strokesWithout, 0);
            // One per drive from the first counted stroke on.
            EXPECT_GE(averaged, strokes - 1);
            EXPECT_LE(averaged, strokes + 1);
            // The average is their mean, and the mark stands on the bar at the last one.
            EXPECT_GT(Number(panel->lbRSF[1]), kLow);
            EXPECT_LT(Number(panel->lbRSF[1]), kHigh);
            EXPECT_EQ(panel->lbRSF[1]->text(), NumText::Format(sum / averaged, QStringLiteral("0.0")));
            EXPECT_DOUBLE_EQ(panel->RSFmarkLeft(), f.StyleBar.MarkLeftReversed(f.StyleFactor));
            EXPECT_GT(panel->RSFmarkLeft(), panel->BarLayout().Style.Boxes[0].Left);
            mBinIO::CloseLogFiles();
            main.reset();
        }
    }
}

} // namespace
