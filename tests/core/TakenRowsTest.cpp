// What a live window's set-up took from the tables, compared with what it
// would take now: any field of a row taken, another row, a row gone or come,
// a value read, all count; the session name stamped into rows (Save As) and
// rows the set-up did not take do not; a window's own write into a row it
// took is no change.
#include "core/TakenRows.h"
#include "core/mGlobData.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

void twoRowsEach()
{
    gSess = SessionRec{};
    gSess.Calibr.assign(3, ChannelRec{});
    gSess.Crew.assign(3, CrewRec{});
    gSess.Boat.assign(3, BoatRec{});
    gSess.View1.assign(2, ViewRec{});
    for (std::size_t r = 1; r <= 2; ++r) {
        gSess.Calibr[r].Chan = int32_t(r);
        gSess.Calibr[r].ParamID = QStringLiteral("A%1").arg(r);
        gSess.Crew[r].Name = QStringLiteral("Rower %1").arg(r);
        gSess.Boat[r].Seat = int16_t(r);
    }
    gSess.View1[0].ID = QStringLiteral("Force");
    gSess.View1[1].ID = QStringLiteral("Angle");
    gSess.Main.Threshold = -40;
}

// A set-up that takes channel row 1, display row 0, crew and boat row 1 and the threshold.
TakenRows takeNow()
{
    TakenRows rows;
    rows.Channel(1);
    rows.View1(0);
    rows.Crew(1);
    rows.Boat(1);
    rows.Value(gSess.Main.Threshold);
    return rows;
}

} // namespace

TEST(TakenRows, EveryFieldOfARowTakenCountsAndNothingElse)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        bool changed;
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a channel's gain", [] { gSess.Calibr[1].Q1 = 2; }, true},
        {"a channel's reference table, a field read by no panel today", [] { gSess.Calibr[1].RefTabFN = QStringLiteral("T"); }, true},
        {"a channel not taken", [] { gSess.Calibr[2].Q1 = 2; }, false},
        {"the session name stamped into the rows (Save As)",
         [] {
             mGlobData::RenameSession(QStringLiteral("Other.txt"), gSess);
         },
         false},
        {"a display row's range", [] { gSess.View1[0].MaxYPar = 900; }, true},
        {"a display row not taken", [] { gSess.View1[1].MaxYPar = 900; }, false},
        {"a rower's name", [] { gSess.Crew[1].Name = QStringLiteral("Other"); }, true},
        {"the boat's inboard", [] { gSess.Boat[1].OarInboard = 0.9f; }, true},
        {"the threshold", [] { gSess.Main.Threshold = -30; }, true},
        {"the channel row gone", [] { gSess.Calibr.resize(1); }, true},
        {"the display table emptied", [] { gSess.View1.clear(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        twoRowsEach();
        const TakenRows before = takeNow();
        c.change();
        EXPECT_EQ(takeNow() != before, c.changed);
    }

    // A row the table lacks is taken as missing; its coming is a change.
    twoRowsEach();
    TakenRows missing;
    EXPECT_EQ(missing.Channel(5), nullptr);
    EXPECT_EQ(missing.Channel(0), nullptr);
    gSess.Calibr.resize(6);
    TakenRows found;
    EXPECT_NE(found.Channel(5), nullptr);
    found.Channel(0);
    EXPECT_NE(found, missing);
}

// An oar corrects its force channel's offset in the table on every recovery:
// its record follows its own write, and still sees anyone else's.
TEST(TakenRows, AWindowsOwnWriteIsNoChange)
{
    twoRowsEach();
    TakenRows oar;
    oar.Channel(2);
    gSess.Calibr[2].Q0 = 12.5;
    oar.Rewritten(2);
    TakenRows now;
    now.Channel(2);
    EXPECT_EQ(oar, now);
    gSess.Calibr[2].Q1 = 3;
    TakenRows later;
    later.Channel(2);
    EXPECT_NE(oar, later);
}
