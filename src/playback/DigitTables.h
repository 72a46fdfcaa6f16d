// The session's video tables as video digitising changes them (core/mVidDigit
// holds the tables and their file sections). A video is digitised under a
// sample ID: its row in gVidDigit.VideoID pairs that ID with the video's short
// file name, and its tracks in gVidDigit.VidCoords and VidAngles (one per
// point, frames 0 to the video's frame count) carry the ID. Every change here
// touches only the one video's row and tracks, so the rows and tracks of other
// videos digitised in the same session stay as they are. No widgets: the video
// window and the digitising data window call these.
#pragma once

#include "core/SessionTypes.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace DigitTables {

struct VideoKey {
    QString SampleID;
    // The session holds a row for this video under that ID.
    bool Found = false;
};

// The sample ID to digitise a video under. A wanted ID that already has a row
// for this video is taken; otherwise the ID of the video's own row (the last
// one); otherwise the wanted ID when no other video uses it; otherwise a new
// ID, "V" and a number (the number of rows, raised past any ID in use), so an
// ID never names two videos.
VideoKey FindVideo(const QString& shortFN, const QString& wanted);

// One empty track per point of gVidDots, frames 0 to frames: SampleID, point
// ID and frame count set, everything else 0. Angle tracks carry the same
// identifiers.
void EmptyTracks(const QString& sampleID, int32_t frames, std::vector<VidTrackRec>& coords,
                 std::vector<VidTrackRec>& angles);
// Fills the tracks from the stored ones of the same sample and point IDs (the
// last stored one wins), fitted to the tracks' own frame count: frames past it
// are dropped, missing ones are 0, and the last frame is kept inside.
void LoadTracks(std::vector<VidTrackRec>& coords, std::vector<VidTrackRec>& angles);

// A fresh start: the video's row (sample ID and file name) becomes a new
// unsaved row with the frame count and duration, where the old one stood (at
// the end for a video without one), and the ID's tracks become the given ones.
void ResetVideo(const QString& sampleID, const QString& shortFN, int32_t frames, double duration,
                const std::vector<VidTrackRec>& coords, const std::vector<VidTrackRec>& angles);
// The ID's tracks in both tables become the given ones, where the old ones
// stood (at the end when there were none).
void StoreTracks(const QString& sampleID, const std::vector<VidTrackRec>& coords,
                 const std::vector<VidTrackRec>& angles);

// Marks the video's row saved (Saved 1, frame count, duration, the points'
// upper bound), making it when there is none. A row stored that way before is
// rewritten only when the user agrees; false when the user declined (nothing
// changed).
bool StoreVideoRow(const QString& sampleID, const QString& shortFN, int32_t frames, double duration);

} // namespace DigitTables
