// What a live window's set-up took from the session's tables, copied as it
// took it: the channel rows of its key, seat, trunk or oar channels, the
// acquisition display rows ("View1") of its graphs, crew and boat rows, and
// the other values it read once (the session's threshold and channel count,
// a colour of the settings). The set-up reads them through this record, so
// nothing it uses is left out of it.
//
// When a table changes (mGlobData::TablesChanged) each open window builds its
// set-up afresh and compares the two records: a set-up whose record differs
// in anything (a field of a row, another row, a row now missing or found)
// starts again as one opened now would; one whose record is the same keeps
// what it has measured. One comparison serves every window, whatever fields
// the rows come to have.
#pragma once

#include "core/SessionTypes.h"

#include <QString>
#include <vector>

class TakenRows {
public:
    // Row `row` of the channel table (1 on), of "View1" (0 on), of the crew or
    // of the boat table (1 on) as the session has it now, or null when the
    // table has no such row; either way the record keeps it. The copy leaves
    // out the session name stamped into a row (Source), which no set-up reads
    // and a Save As changes.
    const ChannelRec* Channel(int row);
    const ViewRec* View1(int row);
    const CrewRec* Crew(int row);
    const BoatRec* Boat(int row);
    // A value the set-up read elsewhere, returned as given.
    double Value(double v);
    QString Text(const QString& v);

    // The window wrote channel row `row` itself (an oar corrects its force
    // channel's offset on every recovery): the copy follows, for its own
    // write is nothing to take anew.
    void Rewritten(int row);

    bool operator==(const TakenRows&) const = default;

private:
    template <typename Rec>
    struct Taken {
        int At = 0;
        bool Found = false;
        Rec Copy{};
        bool operator==(const Taken&) const = default;
    };
    std::vector<Taken<ChannelRec>> mChannels;
    std::vector<Taken<ViewRec>> mViews;
    std::vector<Taken<CrewRec>> mCrew;
    std::vector<Taken<BoatRec>> mBoats;
    std::vector<double> mValues;
    std::vector<QString> mTexts;
};
