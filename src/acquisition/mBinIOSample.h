// The sample matrix gData and its files: reading a primary data file (an
// 800-byte header, then the samples as little-endian doubles), moving the time
// origin, filtering spikes out of every channel, and exporting a range of
// samples as TAB-separated text.
#pragma once

#include "core/SampleMatrix.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace mBinIO {

// Size of the primary data file's header; the samples follow it.
inline constexpr qint64 kSampleFileHeader = 800;

// Replaces gData with the samples of a primary data file (a new matrix:
// gData.Fresh) and sets gDistReal and gTimeReal from its header. The time row
// is taken through LogClock, so stored samples of a log whose unit's clock
// started again go on rising, and so does the unit's distance (row 16,
// LogCounter); the matrix marks where the samples break (the clock started
// again, or jumped on over a gap longer than a stroke: LogClock), and
// `restarts` (when given) receives the times where the clock started again.
// A sample holds the time and channels 1 to gSess.Main.ChanCount (the file does not say how many channels it has, so it
// reads right only with its own session). The matrix holds the samples the
// header announces, but never more than the file holds: a file cut short gives
// the samples it has, the last one completed with zeros (at least one sample).
// A file that cannot be opened is reported ("Can't open file: ") and leaves
// gData as it was; the result is then false.
bool ReadSampleFile(const QString& path, std::vector<double>* restarts = nullptr);

// True when the file at `path` may be a primary data file. One shorter than
// the header, or whose header is a run of telemetry packets (a raw log), is
// not: that is said, as is a file that cannot be read ("Can't open file: "),
// and the result is false, so the command that was to open it opens nothing.
bool CheckSampleFile(const QString& path);

// Moves the time origin of `data` (a window's own samples, or those a reader
// just loaded into gData) to the first positive time among samples 0 to the
// last but one: that time is subtracted from the sample that has it and from
// every later one. False (nothing changes) for fewer than four samples.
bool RebaseTime(SampleMatrix& data);

// Replaces spikes on every channel row 1 up of `data` (the time row is not touched):
// an interior value outside its channel's Min..Max, or whose differences to
// both neighbours exceed mean |difference| + gStdFilter * SD(difference), takes
// the mean of its neighbours (the previous one as already replaced). Rows
// beyond the channel table are left alone. False (nothing changes) for fewer
// than four samples.
bool ComputeDiffStats(SampleMatrix& data);

// Writes samples first to last (last lowered to the last sample) of gData as
// TAB-separated text with CR LF line ends: a header "N", "T" and the channel
// table's parameter IDs, then per sample its index, time ("0.000") and every
// channel row ("0.000000000"), each field followed by a TAB. Nothing is written
// unless 0 <= first < last sample index and last >= 0. The file is replaced in
// one step; a file that cannot be written is reported ("Can't open file: ")
// and the old one stays. True when the file was written.
bool ExportSamplesText(const QString& path, int32_t first, int32_t last);

} // namespace mBinIO
