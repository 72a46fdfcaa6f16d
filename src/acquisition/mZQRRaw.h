// Reading raw telemetry logs (".zqr": framed packets one after another) after
// the recording: the next packet into the current sample, a byte range into
// the sample matrix with every channel converted, a byte range copied into a
// new log, and one pass over a whole log that finds the stroke starts on the
// key channel, with the stroke table file (".str") and stroke averages.
//
// Byte positions are 1-based, as the file's own positions: the first byte of
// a log is position 1. A log is open only inside one call.
#pragma once

#include "acquisition/mComFast.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// One stroke start of a scanned log.
struct StrokeRec {
    int32_t Pos = 0;      // byte where the search for the stroke's packet began (the byte after the
                          // previous packet); 0 for the first packet
    double Time = 0;      // seconds from the log's first packet to this one by the log's own clock
                          // (LogClock), and one of the log's sample periods: without a gap, the
                          // packets read so far, this one included, times their period
    double Rate = 0;      // 60 / unit time since the previous start (strokes per minute); 0 (no
                          // rate) for the first start of the log, and the first since the samples
                          // last broke (LogClock: the unit's clock started again, or jumped on over
                          // a gap longer than a stroke), which end no stroke
    double Speed = 0;     // mean converted speed since the previous start (or the break), this
                          // sample included
    double Distance = 0;  // element 16 of the sample at the start, as received; where the unit's
                          // clock started again, going on from before (LogCounter)
};

// Row 0 all zeros after a scan; the strokes are rows 1 upward. The data view may trim it.
inline std::vector<StrokeRec> gStrokeTab;
// The raw log the data view has open; CopyRawRange reads it.
inline QString gRawInFileName;
// The last sample the last read (ReadRawRange, ScanRawStrokes) decoded, raw:
// the reader's own current sample, apart from the link's (mComFast::gRawRow).
inline std::array<double, mComFast::kRawRowLast + 1> gReadRow{};
// Where each sample of gData came from: element s is the 1-based byte position
// of sample s's packet (its sync byte) in the log ReadRawRange read last.
// Every ReadRawRange rewrites it; other loaders of gData leave it alone, and a
// data view takes it for the samples it shows, so it belongs to gData only
// while both hold as many samples.
inline std::vector<int32_t> gDataPos;

namespace mZQR {

// Most values (time and channel rows times samples) ReadRawRange loads into
// gData: 256 MiB of doubles. A log of 16 channels sampled 100 times a second
// fits whole for 5 h 28 min, one of all 84 channels for 65 min (four times
// as long at 25 Hz). The tests lower it to show a longer log.
inline constexpr int64_t kMaxRawValues = int64_t(1) << 25;
inline int64_t gMaxRawValues = kMaxRawValues;

// What ReadRawRange took of its range.
struct RangeRead {
    int64_t Packets = 0; // whole packets in the range
    int32_t Loaded = 0;  // of them loaded into gData: all, unless the range holds more than gMaxRawValues
    int64_t Skipped = 0; // bytes stepped over: packets cut short, and packets that do not decode
    // Where the unit's clock started again among the samples loaded: the time
    // (row 0) of the first sample after each restart.
    std::vector<double> Restarts;
    bool Cut() const { return Loaded < Packets; }
};

// Every reader of a raw log steps over what holds no whole packet (a packet
// cut short by a unit switched off mid-packet, as PacketFramer finds it, or a
// packet that does not decode) and goes on with the next whole packet; the
// log never ends there. When a read is done, what it stepped over is said in
// status-bar panel 3, in this text: "Stepped over 51 bytes of damaged packets".
QString SkippedText(qint64 bytes);

// Reads and decodes the next packet of the log opened by the running read
// (ReadRawRange, ScanRawStrokes) into the current sample, stepping over those
// that do not decode (as the decoders leave them, the values such a packet
// held before its fault stay in the sample). A read decodes with
// a state of its own (mComFast::OwnDecodeState): when it ends, its last
// sample is in gReadRow, and the current sample and the link's counters are
// as it found them. False at the end of the log, or when no read runs.
// Payloads over 29 bytes go to the master decoder, others to the slave
// decoder; in system mode 66 every payload goes to the slave decoder, as in
// live reception and replay.
bool ReadRawPacket();

// Loads the packets from byte `first` up to byte `end` of the log into gData
// (a new matrix: gData.Fresh): row 0 the time, taken through LogClock so that
// a clock started again mid-log goes on rising (`read` lists where), and the
// unit's distance (row 16) with it; the matrix marks where the samples break
// (there, and where the clock jumped on over a gap longer than a stroke); counted
// from the first sample (from the third on) whose time is later than the one
// before it, earlier samples 0; rows 1 to ChanCount
// the channels converted by ConvertChannel (one previous value per channel for
// the whole read). A first position below 1 becomes 1 and an end below 1 the
// file's length, written back. Reading stops at the end of the log, or when
// the next packet would start within gPacketLen bytes of an `end` inside the
// log; what holds no whole packet is stepped over (SkippedText). gData then holds exactly the samples read (one
// sample of zeros when none was). A range of more samples than gMaxRawValues
// holds is loaded up to there and the rest only counted; `read` (when given)
// tells how many were in the range and how many loaded. Either way gReadRow
// ends with the range's last packet. A range whose end is not after its start
// loads nothing. gDataPos receives the position of every sample loaded.
// Progress: status-bar panel 3, "<percent>%", painted at once. False when the
// log cannot be opened (nothing changes).
bool ReadRawRange(const QString& path, int32_t& first, int32_t& end, RangeRead* read = nullptr);

// Copies the framed packets of gRawInFileName from byte `first` up to byte
// `end` (same defaults and stop rule as ReadRawRange) into a new file at
// `output`, replacing it in one step. A packet cut short at the end of the log
// is not copied, nor is one cut short within it (SkippedText). False, with no file written, when the log cannot be opened,
// the range is empty or the output cannot be written.
bool CopyRawRange(const QString& output, int32_t& first, int32_t& end);

// Copies the framed packets of gRawInFileName whose sync bytes stand at the
// given positions (ascending, as in gDataPos) into a new file at `output`,
// replacing it in one step; the packets between them are left out. False,
// with no file written, when the log cannot be opened, no whole packet begins
// at a given position or the output cannot be written.
bool CopyRawPackets(const QString& output, const std::vector<int32_t>& starts);

// Builds gStrokeTab from the whole log: a stroke starts where the key value
// (Q1 * raw + Q0 of row gKeyChan), as KeyRuns gives it, crosses the session's
// threshold or peaks, by gKeyMode; a peak of equal values counts once, at the
// sample leaving it, and the log's first sample is compared with nothing.
// Sets gDataFreq ("Options"/"gDataFreq") and gDT, and gVChan
// ("AutoSplit"/"gVChan"): when gVChan is below the channel table's last row
// its straight line gives the speed and element 16 the distance. A key
// channel that is not a row of the table or of the sample finds no strokes.
// The times and rates are the log's own, the unit's times through LogClock,
// whatever sampling rate is set for the unit attached now (gDataFreq, which
// they never take); the log's sample period is the step between its first
// two times that differ (a gap longer than a stroke is none). Where the
// samples break (LogClock: the unit's clock started again, or jumped on over
// a gap longer than a stroke) the scan starts afresh as at the log's first
// packet (no key value before it is compared, the stroke running then is no
// stroke: the first start after it has no rate, and its speed is that of the
// samples since); the distance goes on from before a restart (LogCounter) and
// as the unit counted it across a gap. `restarts` (when given) receives where
// its clock started again, in seconds from the log's first packet, when the
// scan ran.
// Progress: status-bar panel 3. False when the log cannot be opened.
bool ScanRawStrokes(const QString& path, std::vector<double>* restarts = nullptr);

// Writes gStrokeTab (all rows but the last) to gSessionFolder + gSessionName +
// ".str", replacing it in one step; `title` follows the session name on the
// first line. A file that cannot be written is reported ("Can't open file: ");
// with no session open nothing is written (the commands that save on the
// user's word tell him so).
bool SaveStrokeTable(const QString& title);

// How a file begins, read as a raw log.
enum class LogStart {
    Packets,   // telemetry packets, or nothing at all (a recording that got no packet)
    NoPackets, // something else: a text, a picture, a primary data file's header
    Unreadable,
};

// Whether the packets that begin within the first `span` bytes of the file at
// `path` stand one after another from its first byte, as a recording writes
// them: a sync byte, header bytes of 7 bits, then a payload of 7-bit groups
// (its last byte aside, which the decoders do not check). A packet cut short
// by the next one's sync byte counts when a whole packet follows it, no more
// than two such in a row. A span of 1 looks at the first packet only (and the
// packet after a cut one). The file may end inside a packet: a log cut short
// is still a log. Reads at most the span and three of the longest packets.
LogStart ReadLogStart(const QString& path, qint64 span = 1);

// True when the file at `path` is a raw log (ReadLogStart). Otherwise says so,
// "Can't open file: " and the path for one that cannot be read, and is false:
// the command that was to open it opens nothing.
bool CheckRawLog(const QString& path);

// CheckRawLog for a replay, which also needs a whole packet to play: a log
// that holds none (empty, or cut inside its first packet) is refused with a
// message that names it, before the replay would close the windows that take
// data at its end.
bool CheckReplayLog(const QString& path);

// Count and mean Rate and Speed of the strokes from the stroke start in row
// first to the one in row last, when 0 <= first < last < the last row of
// gStrokeTab; otherwise false and the outputs untouched. Each row holds the
// rate and speed of the stroke that ends at it, so rows first + 1 to last
// count; a row without a rate (the first stroke start, a unit clock that stood
// still) ends no measured stroke and is left out (none left: count and means 0).
// The rate is that of the strokes together, 60 over their mean period; the
// speed the mean of their speeds.
bool AverageStrokes(int32_t first, int32_t last, int32_t& count, double& rate, double& speed);

} // namespace mZQR
