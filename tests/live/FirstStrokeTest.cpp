// The first strokes of the live panels a user opens on a unit that rows
// (the example's first ten strokes, at about 20 a minute), at 25 and 100
// samples a second: no panel takes a rate from before its first stroke (a
// period from its opening or from the unit's clock's zero), and panels on
// one feed show one count. The coach's panel measured its first rate from its
// opening and kept it in its average (23.4, 18.5 and 18.1 at 20 a minute
// after waits of 0, 10 and 60 s), counting one stroke more than the rower's
// panel; the catch-training panel opened mid-rowing showed a first rate of
// 00.1, a period from the unit's clock's zero, and kept it in its average.
#include "live/LivePanelFixture.h"

#include "acquisition/mComFast.h"
#include "live/fData01Catch.h"
#include "live/fData01Coach.h"
#include "live/fData01real.h"
#include "live/mTargets.h"
#include "platform/NumText.h"
#include "platform/Settings.h"
#include "support/UnitLink.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using ExampleRecording::Unit;
using UnitLink::WaitFor;

namespace {

// The rates of the rowing's first ten strokes (catch to catch).
const double kStarts[] = {0, 3.00, 6.04, 9.00, 12.00, 15.08, 18.04, 21.08, 24.08, 27.12, 30.08};

double RateOf(int stroke) { return 60 / (kStarts[stroke + 1] - kStarts[stroke]); }

// A label's number, -1 while it is empty.
int Count(const QLabel* l) { return l->text().isEmpty() ? -1 : l->text().toInt(); }

// Every number a label showed, once each time it changed.
struct Shown {
    std::vector<double> values;
    QString last;
    void Take(const QLabel* l, const QString& none = QString())
    {
        if (l->text() == last)
            return;
        last = l->text();
        if (last != none && !last.isEmpty())
            values.push_back(NumText::Val(last));
    }
};

class FirstStrokeTest : public ::testing::Test {
protected:
    void TearDown() override { main.reset(); }

    // The example session of a unit of that rate, the TCP link to it open
    // and a window that counts the samples handed on.
    void Start(int hz)
    {
        main.reset();
        unit.reset();
        TestEnv::ResetGlobals();
        mUnit = Unit{hz};
        LivePanel::UseExampleSession(mUnit);
        Settings::SaveDouble(QStringLiteral("Options"), QStringLiteral("gDataFreq"), hz);
        // The coach's columns: every oar value against a target.
        gIsTargVals = 1;
        TargetRec header;
        for (const char* n : {"Catch", "Finish", "Total", "AvF", "MaxF", "WpS", "Power"})
            header.Values.emplace_back(QString::fromLatin1(n));
        mTargets::gTargets = {header};
        mTargets::gCurTarget.Values = {-60, 35, 95, 250, 500, 400, 250};
        main = std::make_unique<frmMain>();
        main->resize(1280, 900);
        main->show();
        unit = std::make_unique<UnitLink::TcpUnit>();
        ASSERT_TRUE(unit->IsListening());
        main->opConnection_Click(1);
        Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
        Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), unit->Port());
        ASSERT_TRUE(mComFast::OpenDataPort(*main->MSComm1));
        ASSERT_TRUE(unit->WaitForClient());
        seen = new UnitLink::CountingForm(QStringLiteral("samples"));
        main->AddChild(seen);
    }

    // The crew sits still at the catch for `waitS` seconds, then rows to 28.9 s
    // after its first catch: the packets, the unit's clock from 600 s.
    std::vector<QByteArray> Packets(double waitS) const
    {
        std::vector<QByteArray> rowing;
        PacketFramer framer;
        framer.Feed(ExampleRecording::RawLogOfPackets(int(NumText::RoundHalfEven(28.9 * mUnit.Hz)) + 1, mUnit));
        for (Packet p; framer.Next(p);)
            rowing.push_back(p.Framed);
        std::vector<QByteArray> all(std::size_t(NumText::RoundHalfEven(waitS * mUnit.Hz)), rowing.front());
        all.insert(all.end(), rowing.begin(), rowing.end());
        const int64_t stepMs = 1000 / mUnit.Hz;
        for (std::size_t k = 0; k < all.size(); ++k) {
            const int64_t ms = 600000 + stepMs * int64_t(k);
            for (int i = 0; i < 5; ++i)
                all[k][4 + i] = char((ms >> (7 * i)) & 0x7F);
        }
        return all;
    }

    // Sends packets [from, to) as the unit's network module would, several to
    // a read, and waits until every one was handed on: the example's packets
    // carry a GPS position, longer than the link's packet length, so a read's
    // last is taken as it arrives.
    void Send(const std::vector<QByteArray>& packets, std::size_t from, std::size_t to)
    {
        for (std::size_t i = from; i < to;) {
            const std::size_t end = std::min(i + 16, to);
            QByteArray bytes;
            for (std::size_t k = i; k < end; ++k)
                bytes += packets[k];
            ASSERT_FALSE(UnitLink::WaitsForMore(packets[end - 1]));
            const int target = seen->Draws() + int(end - i);
            ASSERT_TRUE(unit->Send(bytes));
            ASSERT_TRUE(WaitFor([&] { return seen->Draws() == target; })) << i;
            i = end;
        }
    }

    template <typename T>
    T* Panel() const
    {
        return LivePanel::Child<T>(*main);
    }

    Unit mUnit;
    std::unique_ptr<frmMain> main;
    std::unique_ptr<UnitLink::TcpUnit> unit;
    UnitLink::CountingForm* seen = nullptr;
};

} // namespace

// Sample > All Panels: the rower's and coach's panels on one feed, opened
// before the rowing (after the crew sat still for a while) or in the middle
// of a drive or a recovery. At every sample they show one count; every rate
// either shows is a stroke's own, and the coach's average is the rowing's. The
// coach's oars show every stroke's own values: none of a stroke whose catch
// came before the panel opened, no power over a cycle from the unit's clock's
// zero.
TEST_F(FirstStrokeTest, AllPanelsShowOneCountAndNoRateFromBeforeTheirFirstStroke)
{
    struct Case {
        int hz;
        double waitS;  // the crew sits still this long before rowing
        double openS;  // the panels open this long after the first packet
    };
    const Case cases[] = {
        {25, 0, 0}, {25, 10, 0}, {25, 60, 0}, {25, 0, 4.5}, {25, 0, 7.0}, {100, 0, 4.5}, {100, 0, 7.0}, {100, 10, 0},
    };
    double rest = 0; // the mean rate of strokes 1 to 8, the ones the panels time
    for (int k = 1; k <= 8; ++k)
        rest += RateOf(k) / 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz, still " << c.waitS << " s, opened at " << c.openS << " s");
        ASSERT_NO_FATAL_FAILURE(Start(c.hz));
        const std::vector<QByteArray> packets = Packets(c.waitS);
        const auto open = std::size_t(NumText::RoundHalfEven(c.openS * c.hz));
        ASSERT_NO_FATAL_FAILURE(Send(packets, 0, open));
        main->mnuSampleTwoPanels_Click();
        main->mnuWindowTileHorizontal_Click();
        fData01real* rower = Panel<fData01real>();
        fData01Coach* coach = Panel<fData01Coach>();
        ASSERT_TRUE(rower && coach);

        int mismatches = 0;
        QString firstMismatch;
        Shown rowerRates, coachRates, catchAngles, powers;
        auto* watch = new UnitLink::CountingForm(QStringLiteral("watch"));
        watch->OnDraw = [&] {
            const int r = Count(rower->lbData[3]), k = Count(coach->lbData[1]);
            if (r != k && mismatches++ == 0)
                firstMismatch = QStringLiteral("at %1 s: rower %2, coach %3")
                                    .arg(mComFast::gRawRow[0] - 600, 0, 'f', 2)
                                    .arg(r)
                                    .arg(k);
            rowerRates.Take(rower->lbData[2]);
            coachRates.Take(coach->lbData[2]);
            catchAngles.Take(coach->Cell(0, 0));
            powers.Take(coach->Cell(0, 6));
        };
        main->AddChild(watch);
        ASSERT_NO_FATAL_FAILURE(Send(packets, open, packets.size()));

        EXPECT_EQ(mismatches, 0) << firstMismatch.toStdString();
        EXPECT_EQ(Count(rower->lbData[3]), Count(coach->lbData[1]));
        EXPECT_GE(Count(coach->lbData[1]), 5);
        for (const std::vector<double>* rates : {&rowerRates.values, &coachRates.values}) {
            ASSERT_FALSE(rates->empty());
            for (double r : *rates)
                EXPECT_NEAR(r, 20, 0.8);
        }
        // Strokes 1 to 8, or those of them after the panels' first catch.
        EXPECT_NEAR(NumText::Val(coach->lbData[3]->text()), rest, 0.3);
        // Both sculls of the seat: catch angles -60 and -58.8, their mean.
        ASSERT_FALSE(catchAngles.values.empty());
        for (double a : catchAngles.values)
            EXPECT_NEAR(a, -59.4, 1.5);
        ASSERT_FALSE(powers.values.empty());
        std::vector<double> sorted = powers.values;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];
        for (double p : powers.values)
            EXPECT_NEAR(p, median, 0.15 * median);
        if (c.hz == 25 && c.openS == 7.0)
            LivePanel::Shot(main->grab().toImage(), QStringLiteral("all_panels_opened_mid_drive.png"));
        main.reset();
    }
}

// Sample > Rower's Panel and Sample > Catch Training opened together while the
// crew rows, in the example's key mode (the catch, the oar angle's lowest
// point) and in key mode 0 (the oar angle falling through -40 degrees): the
// catch-training panel's first rate is a stroke's, its average the rowing's,
// and its count the rower's panel's.
TEST_F(FirstStrokeTest, TheCatchPanelOpenedMidRowingTakesNoRateFromBeforeItsFirstStroke)
{
    struct Case {
        int hz;
        int16_t keyMode;
        double openS;
    };
    const Case cases[] = {
        {25, 2, 4.5}, {25, 2, 7.0}, {25, 0, 6.0}, {25, 0, 1.0}, {100, 2, 4.5}, {100, 0, 6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz, key mode " << c.keyMode << ", opened at " << c.openS
                                        << " s");
        ASSERT_NO_FATAL_FAILURE(Start(c.hz));
        gKeyMode = gSess.Main.KeyMode = c.keyMode;
        const std::vector<QByteArray> packets = Packets(0);
        const auto open = std::size_t(NumText::RoundHalfEven(c.openS * c.hz));
        ASSERT_NO_FATAL_FAILURE(Send(packets, 0, open));
        main->mnuSampleRower_Click();
        main->mnuSampleCatch_Click();
        main->mnuWindowTileHorizontal_Click();
        fData01real* rower = Panel<fData01real>();
        fData01Catch* catchPanel = Panel<fData01Catch>();
        ASSERT_TRUE(rower && catchPanel);

        Shown rates;
        auto* watch = new UnitLink::CountingForm(QStringLiteral("watch"));
        watch->OnDraw = [&] { rates.Take(catchPanel->lbRate[0], QStringLiteral("00")); };
        main->AddChild(watch);
        ASSERT_NO_FATAL_FAILURE(Send(packets, open, packets.size()));

        ASSERT_FALSE(rates.values.empty());
        for (double r : rates.values)
            EXPECT_NEAR(r, 20, 1.0);
        EXPECT_NEAR(NumText::Val(catchPanel->lbRate[1]->text()), 20, 0.3);
        EXPECT_EQ(catchPanel->lbStrokeN->text(), rower->lbData[3]->text());
        if (c.hz == 25 && c.keyMode == 2 && c.openS == 4.5)
            LivePanel::Shot(catchPanel->grab().toImage(), QStringLiteral("catch_panel_opened_mid_recovery.png"));
        main.reset();
    }
}
