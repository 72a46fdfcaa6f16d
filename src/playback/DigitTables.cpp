/*
 * Keeps the global digitising tables in step for one video: gVidDigit's video rows and its
 * coordinate and angle tracks. FindVideo picks the sample ID a video file goes under. EmptyTracks
 * builds blank tracks, one per gVidDots point, and LoadTracks fills them from stored ones.
 * StoreVideoRow, ResetVideo and StoreTracks write the results back. Video rows are keyed by sample
 * ID and short file name, tracks by sample ID and point ID. Writing puts a sample's rows where its
 * first old row stood, so the tables keep their order.
 */
#include "playback/DigitTables.h"

#include "core/mVidDigit.h"
#include "platform/Dialogs.h"

#include <algorithm>

namespace DigitTables {

namespace {

// An ID counts as taken when any video row, coordinate track or angle track carries it, so a new
// ID never meets leftover tracks.
bool idInUse(const QString& id)
{
    const auto& v = gVidDigit;
    return std::any_of(v.VideoID.begin(), v.VideoID.end(), [&](const VideoIDRec& r) { return r.SampleID == id; })
           || std::any_of(v.VidCoords.begin(), v.VidCoords.end(), [&](const VidTrackRec& t) { return t.SampleID == id; })
           || std::any_of(v.VidAngles.begin(), v.VidAngles.end(), [&](const VidTrackRec& t) { return t.SampleID == id; });
}

// Replaces the rows the predicate picks by the new ones, placed where the first
// picked row stood (at the end when none was picked).
template <class T, class Pred>
void replaceRows(std::vector<T>& table, Pred picked, const std::vector<T>& rows)
{
    // The index is taken before erasing, and rows ahead of the first picked one are never picked,
    // so it still marks the same place. E.g. [A, x, B, x] with x picked gives 1, then [A, B], then
    // [A, new, B]. When nothing is picked it equals the size and the rows go at the end.
    const auto first = std::find_if(table.begin(), table.end(), picked);
    size_t at = size_t(first - table.begin());
    table.erase(std::remove_if(table.begin(), table.end(), picked), table.end());
    at = std::min(at, table.size());
    table.insert(table.begin() + std::ptrdiff_t(at), rows.begin(), rows.end());
}

void replaceTracks(std::vector<VidTrackRec>& table, const QString& id, const std::vector<VidTrackRec>& tracks)
{
    replaceRows(table, [&](const VidTrackRec& t) { return t.SampleID == id; }, tracks);
}

// The stored track of the same IDs, the last one; null when there is none.
const VidTrackRec* stored(const std::vector<VidTrackRec>& table, const VidTrackRec& t)
{
    // Searching from the end makes the last of duplicate rows win.
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        if (it->SampleID == t.SampleID && it->PointID == t.PointID)
            return &*it;
    return nullptr;
}

void copyInto(VidTrackRec& t, const VidTrackRec& from)
{
    // The track keeps its own length, set by the video's frames; a stored track of 80 points
    // copied into one of 101 leaves the last 21 blank, and LastFrame is clamped to the track's
    // frames.
    const size_t n = t.Points.size();
    t.Points.assign(n, VidPoint{});
    std::copy_n(from.Points.begin(), std::min(n, from.Points.size()), t.Points.begin());
    t.LastFrame = std::clamp(from.LastFrame, int32_t(0), t.FrameCount);
}

} // namespace

VideoKey FindVideo(const QString& shortFN, const QString& wanted)
{
    const std::vector<VideoIDRec>& rows = gVidDigit.VideoID;
    // A row that already pairs the wanted ID with this file comes first; otherwise the newest row
    // for the file; true means a stored row was found.
    if (!wanted.isEmpty())
        for (const VideoIDRec& r : rows)
            if (r.SampleID == wanted && r.VideoFN == shortFN)
                return {wanted, true};
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (it->VideoFN == shortFN)
            return {it->SampleID, true};
    // A wanted ID that is another video's would mix the two videos' tracks.
    if (!wanted.isEmpty() && !idInUse(wanted))
        return {wanted, false};
    // Numbering starts at the count of video rows and climbs until an ID is free; the tables hold
    // finitely many IDs, so the loop ends.
    for (size_t n = rows.size();; ++n) {
        const QString id = QStringLiteral("V") + QString::number(n);
        if (!idInUse(id))
            return {id, false};
    }
}

void EmptyTracks(const QString& sampleID, int32_t frames, std::vector<VidTrackRec>& coords,
                 std::vector<VidTrackRec>& angles)
{
    VidTrackRec t;
    t.SampleID = sampleID;
    t.FrameCount = std::max(frames, int32_t(0));
    // Points run from frame 0 to FrameCount inclusive, hence one more than the frames; a negative
    // count gives one point.
    t.Points.assign(size_t(t.FrameCount) + 1, VidPoint{});
    coords.assign(gVidDots.size(), t);
    for (size_t i = 0; i < gVidDots.size(); ++i)
        coords[i].PointID = gVidDots[i].PointID;
    angles = coords;
}

void LoadTracks(std::vector<VidTrackRec>& coords, std::vector<VidTrackRec>& angles)
{
    // Both tables are searched with coords[i]'s IDs, which equal angles[i]'s when both come from
    // EmptyTracks; pairs past the shorter list stay blank.
    for (size_t i = 0; i < coords.size() && i < angles.size(); ++i) {
        if (const VidTrackRec* c = stored(gVidDigit.VidCoords, coords[i]))
            copyInto(coords[i], *c);
        if (const VidTrackRec* a = stored(gVidDigit.VidAngles, coords[i]))
            copyInto(angles[i], *a);
    }
}

void ResetVideo(const QString& sampleID, const QString& shortFN, int32_t frames, double duration,
                const std::vector<VidTrackRec>& coords, const std::vector<VidTrackRec>& angles)
{
    VideoIDRec row;
    row.SampleID = sampleID;
    row.VideoFN = shortFN;
    row.FrameCount = frames;
    row.Duration = float(duration);
    // The row is replaced whole, so fields not set here take VideoIDRec's defaults.
    replaceRows(
        gVidDigit.VideoID, [&](const VideoIDRec& r) { return r.SampleID == sampleID && r.VideoFN == shortFN; },
        std::vector<VideoIDRec>{row});
    StoreTracks(sampleID, coords, angles);
}

void StoreTracks(const QString& sampleID, const std::vector<VidTrackRec>& coords,
                 const std::vector<VidTrackRec>& angles)
{
    replaceTracks(gVidDigit.VidCoords, sampleID, coords);
    replaceTracks(gVidDigit.VidAngles, sampleID, angles);
}

bool StoreVideoRow(const QString& sampleID, const QString& shortFN, int32_t frames, double duration)
{
    std::vector<VideoIDRec>& rows = gVidDigit.VideoID;
    VideoIDRec* row = nullptr;
    for (VideoIDRec& r : rows)
        if (r.SampleID == sampleID && r.VideoFN == shortFN)
            row = &r;
    // A row already saved asks first; anything but OK returns false with the tables untouched.
    if (row && row->Saved != 0
        && Dialogs::MsgBox(QStringLiteral("Would you like to  rewrite/append the video data?"),
                           Dialogs::Buttons::OKCancel,
                           QStringLiteral("Video data for the sample ") + sampleID + QStringLiteral(" and video file ")
                               + shortFN + QStringLiteral(" already exists!"))
               != Dialogs::Answer::OK)
        return false;
    if (!row)
        row = &rows.emplace_back();
    row->SampleID = sampleID;
    row->VideoFN = shortFN;
    row->Reserved1 = 0;
    row->Saved = 1;
    row->FrameCount = frames;
    row->Duration = float(duration);
    row->PointsUBound = gVidDotsN;
    return true;
}

} // namespace DigitTables
