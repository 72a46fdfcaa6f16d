// Video digitising tables of the session: video rows, digitised tracks,
// points and segments, with their sections of the session data file. The
// tables live in the session record (gSess); the names below reach them.
#pragma once

#include "core/SessionTypes.h"
#include "core/mGlobData.h"
#include "core/mTextIO.h"

#include <cstdint>
#include <vector>

inline VidDigitRec& gVidDigit = gSess.VidDigit;
inline std::vector<VidDotRec>& gVidDots = gSess.VidDots;
inline std::vector<VidSegRec>& gVidSegs = gSess.VidSegs;
// Upper bounds of gVidDots and gVidSegs.
inline int16_t gVidDotsN = 0;
inline int16_t gVidSegsN = 0;

namespace mVidDigit {

// Readers start at the line after the section name and read through its "End"
// line. An empty section leaves the table as it was; a non-empty one replaces it
// from row 0 (tracks are appended). Reading into gVidDots or gVidSegs also sets
// gVidDotsN or gVidSegsN.
void ReadVidDotsSection(mTextIO::LineReader& in, std::vector<VidDotRec>& dots);
void ReadVidSegsSection(mTextIO::LineReader& in, std::vector<VidSegRec>& segs);
void ReadVideoIDSection(mTextIO::LineReader& in, std::vector<VideoIDRec>& videoID);
void ReadVidTrackSection(mTextIO::LineReader& in, std::vector<VidTrackRec>& tracks);

// Points and segments write nothing when the table holds no row; the video rows
// always write their name line and "End".
void WriteVidDotsSection(mTextIO::LineWriter& out, const std::vector<VidDotRec>& dots);
void WriteVidSegsSection(mTextIO::LineWriter& out, const std::vector<VidSegRec>& segs);
void WriteVideoIDSection(mTextIO::LineWriter& out, const std::vector<VideoIDRec>& videoID);
// A track section ("VidCoords" or "VidAngles"), nothing when it holds no track:
// two lines a track, as ReadVidTrackSection reads them: sample ID, point ID,
// frame count, last frame, three unused fields, then "X" and the x values of
// frames 0 to the frame count, and a "Y" line likewise.
void WriteVidTrackSection(mTextIO::LineWriter& out, const QString& name, const std::vector<VidTrackRec>& tracks);

// Links every segment of gVidSegs to its end points in gVidDots and lists at each
// point the segments that start and end there.
void LinkSegsToDots();

// Asks for the number of strokes in a video file, proposing `proposed`; 0 when the
// answer is empty, not a number or out of range.
int16_t AskVideoStrokeCount(int32_t proposed);

} // namespace mVidDigit
