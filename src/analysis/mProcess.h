// Stroke processing of a recorded sample: stroke events on the key channel of
// gData, period statistics, typical strokes (every accepted cycle resampled to
// 51 points and averaged, in one or two passes) stored in gSess as a new
// processed sample, and the per-stroke parameter file. No widgets: the data
// view calls these and rewrites the session file itself.
// User-interface thread only; the detection window and the pass arrays allow
// one run at a time.
#pragma once

#include "core/KeyRuns.h"
#include "core/SampleMatrix.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace mProcess {

// The last five key values the stroke scan read (KeyRuns: in the peak modes a
// run of equal values is one value, in the threshold modes only a run on the
// threshold is), and the progress of a processing run.
struct CycleWindowRec {
    KeyRuns Keys;
    int16_t Percent = 0;
    int16_t LastPercent = 0;
};

inline CycleWindowRec gCycleWindow;

// Pass arrays, indexed (point 0..50, channel 0..ChanCount); channel 0 is never
// filled. While cycles are added: sums, counts and sums of squares; once a
// pass is finished the sum array holds the means and the square array the SDs.
// The report draws gCycSum2 and may widen it by channels.
using CycleMatrix = SampleMatrix;
inline CycleMatrix gCycSum1, gCycCnt1, gCycSq1;
inline CycleMatrix gCycSum2, gCycCnt2, gCycSq2;

// The stroke-parameter file while an export writes it: 1 while open, else 0.
inline int16_t gStrokeLogNo = 0;
inline QString gStrokeLogName;

constexpr int kCyclePoints = 50; // last point of a normalised cycle

// ---- stroke events and period statistics ----

// A stroke event: its time, and whether the cycle that ends at it spans a
// break of the samples (gData's breaks: the unit's clock started again, or
// jumped on over a gap longer than a stroke, after the scan's event before it
// or, for its first, after the sample the scan started from). Such a cycle is
// no stroke: every caller that counts, times, averages or writes strokes
// passes it over, as the live panels count no stroke across a break.
struct CycleEvent {
    double T = 0;
    bool SpansBreak = false;
};
// Scans forward from pos (at least 2) for the next stroke event by gKeyMode and
// the session's threshold, on the key values as KeyRuns gives them (a peak of
// equal values is taken at its last sample; a threshold crossing needs two
// samples on either side, equal or not, and one reached and held is taken at
// its first); true with the event in `event`, which is left as it was when
// none is found. pos ends past the samples read, so calling again with it
// finds the next event. The last two samples of gData are never read. A call
// with another pos than the last one left starts a new scan with no values.
// Within a scan an event at the sample of the one before it is the same
// crossing seen again (a key value equal to the threshold) and is passed
// over; every other event counts, whatever its time.
// Where the samples break (gData's breaks) the window starts afresh: no key
// value before a break is compared with one after it.
bool FindNextCycle(int32_t& pos, int32_t last, CycleEvent& event);
// The detector's look-back: how far before an event a scan must start to find
// it. The detector decides on five key values, the newest the one it reads
// when it finds the event. The threshold modes test the four before it (two on
// either side of the threshold) and take a crossing only once the sample after
// them is read; the peak modes test all five (two into the turn, the turn, two
// out of it). A scan holds a value once it has read one sample of it, so it
// finds the event from any start up to the last sample of the oldest of the
// five: kLookBackValues values before the one it was found at, the values
// counted as the detector takes them (KeyRuns: in the peak modes a run of
// equal values is one value, in the threshold modes every sample is one but a
// key held on the threshold). That is four samples in every key mode, more
// where the key rests at a turn or on the threshold (a unit sampling fast, a
// coarse angle count).
inline constexpr int kLookBackValues = 4;
// The last sample from which a scan still finds, while reading sample foundAt,
// the event a scan found there (foundAt: the position FindNextCycle left, less
// one): kLookBackValues values back. A mark placed before an event goes there,
// so that the statistics and the processing from the mark count the event.
// None when the samples a scan reads (from sample 2) hold fewer values before it.
std::optional<int32_t> ScanStartFor(int32_t foundAt);
// Statistics of the periods between successive events of a range: how many
// (the strokes), their mean and population SD in seconds, and the rate 60 / mean.
struct PeriodStats {
    int32_t Count = 0;
    double Period = 0, PeriodSD = 0, Rate = 0;
};
// The periods of first..last, as CycleStats counts them; none when the range
// holds fewer than two events. Writes no global: the live panels keep their
// own count and rate there, so a window shows what this returns.
std::optional<PeriodStats> RangeStats(int32_t first, int32_t last);
// The periods of first..last within all.Period +- gStdFilter * all.PeriodSD
// (bounds included, as finely as the time row holds its times: a period equal
// to the mean is never left out), all being the range's RangeStats; none when
// no period lies there. Writes no global.
std::optional<PeriodStats> FilteredRangeStats(int32_t first, int32_t last, const PeriodStats& all);
// RangeStats into gStrokeCount, gCycPeriod, gCycPeriodSD, gStrokeRate; true
// when at least one period was measured. A single event zeroes gCycPeriod and
// gCycPeriodSD; no event leaves all four.
bool CycleStats(int32_t first, int32_t last);

// ---- typical strokes ----

// Accepted cycles of first..last averaged into the arrays of pass 1 or 2
// (pass 2 drops point values far from the finished pass 1). last = 0 means the
// last sample and is written back. False, after a warning, when no cycle was
// found or none passed the period filter.
bool ProcessCycles(int32_t first, int32_t& last, int16_t pass);
// Adds the 51 points of one cycle, bounded by two events, to the sums of the pass.
void NormaliseCycle(int32_t startPos, int32_t endPos, double startT, double endT, int16_t pass);
// Clears the stroke totals and re-dimensions the arrays of the pass, all zero.
void ResetCycleSums(int16_t pass);
// Turns the totals into mean period, mean rate and rate SD, and the sums of the
// pass into means and SDs; pass 2 fills a point with no value from its neighbours.
void FinishCycleAverages(int16_t pass);
void CopyPass1ToPass2();
// "S" and the first two-digit number (S01, S02 ...) that no descriptor and no
// curve row of gSess uses, so a new sample never takes up the curves left by
// a deleted one.
QString NewSampleID();
// Appends a sample descriptor and one curve per channel (and SD curves when
// gExpSTD is on) from the arrays of the pass and the stroke totals the run
// left (as they stand when it is called); asks for the comment, whose default
// is label and the row number. Writes no file.
void StoreTypicalSample(int16_t pass, const QString& label);
// One stored sample per stroke for the first n strokes of start..last (to the
// last sample when none is given), then the statistics of that range; reports
// how many strokes it stored. The first stroke runs from start to the first
// event, or from that event when start is its look-back (ScanStartFor).
bool ProcessFirstStrokes(int32_t start, int16_t n, std::optional<int32_t> last = std::nullopt);
// Shows pos as a whole percent of gData on the progress bar when it changes.
void ReportProgress(int32_t pos);

// ---- stroke-parameter export ----

// One line of stroke parameters per stroke of first..last (per period between
// successive events, as ProcessCycles takes them) that has a finish into a new
// file beside the session file; when some stroke has none, says how many
// strokes it counted and how many lines it wrote. last = 0 means the last
// sample and is written back.
bool ExportStrokeTable(int32_t first, int32_t& last);
// Writes the line of the stroke between two events, at positions from and to
// (as FindNextCycle left them) and times startT and endT: its drive from its
// catch, which may lie before from, to its finish, the first top after startT,
// numbered one after the line before. A stroke without a finish up to endT has
// no line; one without a catch before it in the samples has a line of its
// number and rate, its drive columns empty. True when it wrote a line.
bool WriteStrokeRow(int32_t from, int32_t to, double startT, double endT);
// Chooses a free name (session name + "_str" [+ "_NN"] + ".csv"), opens it
// and writes the header line. False after a message when it cannot be opened
// or no session is open.
bool OpenStrokeLog();

// Program start state, for tests.
void ResetGlobals();

} // namespace mProcess
