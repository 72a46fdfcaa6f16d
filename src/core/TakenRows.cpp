/*
 * Records every row and value a live window's set-up reads, in the order read, so two records
 * compare equal only when the same reads gave the same results. Each row accessor looks the row up
 * in the session table and appends its index, whether it was found, and a copy. It then returns a
 * pointer into the live table, not the copy. Rewritten refreshes the stored channel copies after
 * the window has changed that row itself.
 */
#include "core/TakenRows.h"

#include "core/mGlobData.h"

namespace {

template <typename Rec>
const Rec* rowOf(const std::vector<Rec>& table, int row, int first)
{
    // Rows below first count as missing, so row 0 of the channel, crew and boat tables is never
    // returned, while View1 starts at 0.
    return row >= first && std::size_t(row) < table.size() ? &table[std::size_t(row)] : nullptr;
}

template <typename Rec>
Rec withoutSource(Rec r)
{
    r.Source.clear();
    return r;
}

} // namespace

const ChannelRec* TakenRows::Channel(int row)
{
    const ChannelRec* r = rowOf(gSess.Calibr, row, 1);
    // A missing row is recorded with a default record, so a row that appears later makes the
    // records differ.
    mChannels.push_back({row, r != nullptr, r ? withoutSource(*r) : ChannelRec{}});
    return r;
}

const ViewRec* TakenRows::View1(int row)
{
    const ViewRec* r = rowOf(gSess.View1, row, 0);
    // View1 rows are copied as they are, with no field cleared.
    mViews.push_back({row, r != nullptr, r ? *r : ViewRec{}});
    return r;
}

const CrewRec* TakenRows::Crew(int row)
{
    const CrewRec* r = rowOf(gSess.Crew, row, 1);
    mCrew.push_back({row, r != nullptr, r ? withoutSource(*r) : CrewRec{}});
    return r;
}

const BoatRec* TakenRows::Boat(int row)
{
    const BoatRec* r = rowOf(gSess.Boat, row, 1);
    mBoats.push_back({row, r != nullptr, r ? withoutSource(*r) : BoatRec{}});
    return r;
}

double TakenRows::Value(double v)
{
    mValues.push_back(v);
    return v;
}

QString TakenRows::Text(const QString& v)
{
    mTexts.push_back(v);
    return v;
}

void TakenRows::Rewritten(int row)
{
    const ChannelRec* now = rowOf(gSess.Calibr, row, 1);
    // Updates only entries recorded as found, and only while the row still exists; every entry for
    // that row changes.
    for (Taken<ChannelRec>& t : mChannels)
        if (t.At == row && t.Found && now)
            t.Copy = withoutSource(*now);
}
