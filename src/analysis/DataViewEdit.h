// The data view's work on a sample and its stroke table, kept free of widgets
// so it can be checked on small matrices: cutting samples out, trimming the
// stroke table to the chosen strokes, the byte range and times of a stroke
// selection, the running distance, the stroke rate between stroke events,
// integrating acceleration into velocity, and the duration text of a stroke
// selection.
#pragma once

#include "acquisition/mZQRRaw.h"
#include "core/SampleMatrix.h"
#include "core/SessionTypes.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace DataViewEdit {

// Fixed rows of the sample matrix, whatever the channel table says.
inline constexpr int kAccRow = 5;    // acceleration
inline constexpr int kVelRow = 15;   // velocity
inline constexpr int kDistRow = 16;  // distance

// A stroke rate placed at a sample position.
struct RatePointRec {
    float Pos = 0;
    float Rate = 0;
};

// Cuts samples start .. stop - 1 out of every row (start and stop first held
// within the matrix): the stop sample moves to the start index, and a break
// of the samples (SampleMatrix::Breaks) at a sample cut or at the stop sample
// now lies where the stop sample does (the samples either side of the cut
// stay apart); so does a cut whose times either side lie further apart than
// a stroke lasts (IsClockGap). pos, the samples' byte positions, loses the
// same entries when it runs in step with the matrix and is emptied
// otherwise. False, with nothing changed, unless start < stop.
bool DeleteSamples(SampleMatrix& m, std::vector<int32_t>& pos, int32_t& start, int32_t& stop);

// The number rows follow a cut of samples start .. stop - 1 out of a matrix
// whose last sample was lastBefore: the distance curve, when it runs in step
// with those samples, loses the same entries; rates placed in the cut go, and
// those after it move back with their samples.
void CutNumberRows(std::vector<double>& distCurve, std::vector<RatePointRec>& rates, int32_t lastBefore,
                   int32_t start, int32_t stop);

// Keeps the strokes of a stroke selection, those starting at entries first
// to last - 1: they move to entries 0 up, followed by entry last, which ends
// the last kept stroke. The number kept, or none (the table unchanged) when an
// entry is outside the table or first is not before last.
std::optional<int32_t> TrimStrokes(std::vector<StrokeRec>& tab, int32_t first, int32_t last);

// The strokes a stroke selection of entries first to last counts, as the
// "Sample" frame does: a row holds the stroke that ends at it, and only one
// with a rate is a stroke (the stretch before a scan's first stroke has none).
// The entries where the first counted stroke starts and the last one ends
// (never the table's last entry); none when the selection counts no stroke.
std::optional<std::pair<int32_t, int32_t>> CountedStrokes(const std::vector<StrokeRec>& tab, int32_t first,
                                                          int32_t last);
// Byte range of the samples of strokes first to last for reading them back,
// with the samples the stroke detection needs to find the catch at each end:
// from halfway through the stroke that ends at entry first (where none does,
// at entry 0 or a scan's first stroke start, half the stroke after it back
// from it) to halfway through the stroke after entry last, at least three
// bytes either side and never before byte 0. Entry last is at most the last
// entry but one. False when an entry is outside the table.
bool StrokeByteRange(const std::vector<StrokeRec>& tab, int32_t first, int32_t last, int32_t& from, int32_t& to);
// Times of entries first and last from entry 0. False when outside the table.
bool StrokeTimes(const std::vector<StrokeRec>& tab, int32_t first, int32_t last, double& startT, double& finishT);

// What a stroke selection of entries first to last takes from the raw log, the
// same for Get Data, which reads it, and Save Data, which copies it, so that a
// saved selection reads back as the strokes selected: the strokes it counts
// (CountedStrokes; entries first to last when it counts none), their bytes with
// the margins the stroke detection needs (StrokeByteRange) and their times from
// entry 0. None when an entry is outside the table.
struct SelectedSpan {
    int32_t First = 0, Last = 0; // entries where the first stroke taken starts and the last one ends
    int32_t From = 0, To = 0;    // byte range in the raw log
    double StartT = 0, FinishT = 0;
};
std::optional<SelectedSpan> SelectedStrokes(const std::vector<StrokeRec>& tab, int32_t first, int32_t last);

// Distance travelled from sample start on the speed row vRow: curve(j) is the
// distance up to sample j + 1, for j from start while j <= stop and j is
// before the last sample; the other entries are 0. Time steps that are not
// positive at the start are passed over (a raw log's first samples all read
// time 0); one after the distance has begun ends it. A stop of 0 means the
// last sample and is written back. False (curve untouched) when the row or
// start is not in the matrix.
bool DistanceCurve(const SampleMatrix& m, int vRow, int32_t start, int32_t& stop, std::vector<double>& curve);
// Distance of the selection start .. stop on the speed row vRow, as a
// distance curve built over it puts it between the marks: curve(stop) -
// curve(start), the last sample's entry taken as the distance up to it.
// Negative for a stop before the start; nullopt when the row or a mark is not
// in the matrix.
std::optional<double> SelectionDistance(const SampleMatrix& m, int vRow, int32_t start, int32_t stop);

// A stroke event: the sample position a scan left after it, its time, and
// whether the cycle ending there spans a break of the samples (no stroke:
// mProcess::CycleEvent).
struct StrokeEvent {
    int32_t Pos = 0;
    double T = 0;
    bool SpansBreak = false;
};
// Stroke events of gData by the stroke detection, from the first sample to the last.
std::vector<StrokeEvent> StrokeEvents();
// One rate per pair of successive events, 60 over their time apart, placed
// midway between their positions, but none for a pair whose cycle spans a
// break of the samples; a list of one empty entry when no rate is placed.
std::vector<RatePointRec> RatePoints(const std::vector<StrokeEvent>& events);

// Velocity row: from start + 1 to stop, the running trapezoidal integral of the
// acceleration row from start. False (nothing changed) when either row or the
// range is not in the matrix.
bool AccToVel(SampleMatrix& m, int32_t start, int32_t stop);

// "Duration=" whole minutes "m " and the remaining whole seconds as "0.0", "s",
// of a duration rounded to whole seconds.
QString DurationText(double seconds);

} // namespace DataViewEdit
