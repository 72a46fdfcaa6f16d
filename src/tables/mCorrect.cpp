/*
 * Carries out the corrections on a SessionRec in memory, starting every table walk at row 1.
 * forEachSample walks the descriptors from row 1 and finds each given variable's row for that
 * sample's ID through GetVarPos. It skips a sample lacking any of them and passes the found
 * columns to a callback. OffScale, Replace and Average build on it, so their counts are samples
 * handled. SwapSeats and Rename walk the channel table and the curve rows directly.
 */
#include "tables/mCorrect.h"

#include <algorithm>

namespace mCorrect {

namespace {

// At most kPoints points, fewer for a shorter curve, so no loop indexes past Values.
size_t pointsOf(const ColumnRec& c)
{
    return std::min(kPoints, c.Values.size());
}

// Calls f with the curve rows of what (and of the other names) in each sample that holds them all.
template <typename F, typename... Names>
int forEachSample(SessionRec& rec, F f, const Names&... names)
{
    int count = 0;
    for (size_t s = 1; s < rec.Desc.size(); ++s) {
        const QString& id = rec.Desc[s].SampleID;
        // One lookup per name: Average passes three names and gets three rows.
        const int rows[] = {GetVarPos(rec, id, names)...};
        if (std::any_of(std::begin(rows), std::end(rows), [](int r) { return r < 0; }))
            continue;
        // The callback always gets three columns: the first name's, the second's (the first again
        // when only one name is given), and the last's. With one name all three are the same
        // column.
        f(rec.DataCols[size_t(rows[0])], rec.DataCols[size_t(rows[sizeof...(Names) > 1 ? 1 : 0])],
          rec.DataCols[size_t(rows[sizeof...(Names) - 1])]);
        // A sample is counted once its columns are found, even when the callback changes nothing.
        ++count;
    }
    return count;
}

} // namespace

int GetVarPos(const SessionRec& rec, const QString& TestID, const QString& VarID)
{
    // The first matching row wins, so a later duplicate is never found.
    for (size_t r = 1; r < rec.DataCols.size(); ++r)
        if (rec.DataCols[r].ParamID == VarID && rec.DataCols[r].SampleID == TestID)
            return int(r);
    return -1;
}

int OffScale(SessionRec& rec, const QString& what, double number, QChar mode)
{
    const bool offset = mode == u'O';
    return forEachSample(
        rec,
        [&](ColumnRec& c, ColumnRec&, ColumnRec&) {
            // With number 2, a point of 10 becomes 12 when offset and 20 when scaled.
            for (size_t i = 0; i < pointsOf(c); ++i)
                c.Values[i] = offset ? number + c.Values[i] : number * c.Values[i];
        },
        what);
}

int SwapSeats(SessionRec& rec, int16_t a, int16_t b)
{
    int count = 0;
    // With a = 3 and b = 5, seat 3 becomes 5, seat 5 becomes 3, and every other seat is untouched.
    // When a equals b, matching seats stay as they are but are still counted.
    auto swap = [&](int16_t& seat) {
        if (seat == a) {
            seat = b;
            ++count;
        } else if (seat == b) {
            seat = a;
            ++count;
        }
    };
    for (size_t r = 1; r < rec.Calibr.size(); ++r)
        swap(rec.Calibr[r].Seat);
    for (size_t r = 1; r < rec.DataCols.size(); ++r)
        swap(rec.DataCols[r].Seat);
    return count;
}

int Rename(SessionRec& rec, const QString& what, const QString& with)
{
    // Channel numbers are the rows, and row 0 carries no channel.
    for (size_t r = 1; r < rec.Calibr.size(); ++r) {
        // Only the first channel bearing the name is renamed.
        if (rec.Calibr[r].ParamID == what) {
            rec.Calibr[r].ParamID = with;
            break;
        }
    }
    int count = 0;
    for (size_t r = 1; r < rec.DataCols.size(); ++r) {
        if (rec.DataCols[r].ParamID == what) {
            rec.DataCols[r].ParamID = with;
            ++count;
        }
    }
    return count;
}

int Replace(SessionRec& rec, const QString& what, const QString& with)
{
    return forEachSample(
        rec,
        [](ColumnRec& to, ColumnRec& from, ColumnRec&) {
            // What and with name the same row, so there is nothing to copy.
            if (&to == &from)
                return;
            // Copies over the shorter length; any further points of the target keep their values.
            const size_t n = std::min(pointsOf(to), pointsOf(from));
            std::copy_n(from.Values.begin(), n, to.Values.begin());
        },
        what, with);
}

int Average(SessionRec& rec, const QString& what, const QString& with, const QString& target)
{
    return forEachSample(
        rec,
        [](ColumnRec& x, ColumnRec& y, ColumnRec& to) {
            const size_t n = std::min({pointsOf(x), pointsOf(y), pointsOf(to)});
            for (size_t i = 0; i < n; ++i)
                to.Values[i] = (x.Values[i] + y.Values[i]) / 2;
        },
        what, with, target);
}

} // namespace mCorrect
