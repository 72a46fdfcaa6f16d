// The link to the ergometer's performance monitor through its vendor library
// (platform/PMDevice): set-up and discovery, one CSAFE poll command and the
// decoding of its reply, the number and time texts of the poll lines, and the
// opening of the monitor comparison log "PMlog<nnn>.csv" for the ergometer panel.
// All state is module-level and lives for the whole run, so the poll values
// survive closing and reopening the monitor window.
#pragma once

#include <QFile>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace mPMI {

// One decoded poll reply; each reply word holds one byte, several-byte
// values low byte first.
struct PMPollRec {
    int64_t Pace = 0;       // s per 1000 m; half of it is the pace per 500 m
    int64_t Rate = 0;       // strokes per minute
    int64_t Power = 0;      // watts
    int16_t StrokeState = 0;
    double WorkTime = 0;    // s
    double WorkDist = 0;    // m
    double StrokeDist = 0;
    double DriveTime = 0;   // s
    double RecovTime = 0;   // s
    double StrokeLen = 0;
    int64_t DriveCount = 0;
};

inline constexpr int kCmdWords = 64;
inline constexpr int kRspWords = 129;

inline int16_t gPMError = 0;       // status of the last set-up call; 999 after a reply-buffer reset
inline int16_t gPMUnit = 0;        // unit address: always 0
inline int16_t gPMCount = 0;       // monitors discovery reported
inline QString gPMProductPM4;      // product name as discovery left it
inline QString gPMReplyBuf;        // text buffer of the version and serial calls
inline int16_t gPMReplyLen = 0;
inline QString gPMFirmware, gPMHardware, gPMSerial;
inline std::array<int32_t, kCmdWords> gPMCmd{};
inline int16_t gPMCmdLen = 0;
inline std::array<int32_t, kRspWords> gPMRsp{};
inline int16_t gPMRspLen = 0;
inline int16_t gPMCmdError = 0;
inline PMPollRec gPMPoll;          // the last decoded values
inline PMPollRec gPMPrev;          // previous stroke state and stroke statistics
inline std::unique_ptr<QFile> gPMLogNo; // the comparison log while open
inline QString gPMLogFileName;          // path of the comparison log last opened (or tried)
inline bool gPMLogOn = false;

// Sets up the library, discovers the monitors, reads the first one's
// firmware, hardware and serial number, and sets up the CSAFE protocol.
// gPMError ends as the CSAFE set-up status; gPMCount holds the monitors found.
void PMInit();
// Sends the first n words of gPMCmd (reply words 0 to 63 cleared first).
// "OK!", or "CSAFE Command Error.  Command = " and the first word.
QString PMCommand(int16_t n);
void ResetReplyBuffer();
// The characters before the first NUL; all of s when it has none.
QString StripNulls(const QString& s);

// Opens the comparison log named after the sample counter in the session
// folder, stores the next counter in the session file and writes the header
// line; the file stays open (gPMLogNo, gPMLogOn) for the ergometer panel.
// A log that cannot be created, or cannot take its header line (a full disk),
// shows "Can't open Log file: " and the path and changes nothing else; with
// no session open nothing is written and the user is told so.
void OpenPMLog();

// One poll: the command, then the decoded line and whether it goes to the
// stroke-state box, the stroke-statistics box, or neither.
struct PollResult {
    bool Ok = false;        // false: the command failed; nothing else was done
    QString Line;
    bool StateChanged = false;
    bool StatsChanged = false;
};
PollResult Poll();
// The values the poll command's reply words hold.
PMPollRec DecodeReply(const std::array<int32_t, kRspWords>& rsp);
// The poll line: pace per 500 m, rate, power, stroke state, work time, work
// distance, stroke distance, drive time, recovery time, stroke length, drive count.
QString PollLine(const PMPollRec& v);

// Number and time texts. The text of a number is its plain decimal text
// (15 significant digits, no exponent, "." as decimal point).
// x rounded down (towards minus infinity) to n decimals.
double RoundTo(double x, int16_t n);
QString IntegerText(double x);
QString FractionDigits(double x);
// "." and exactly n decimals of x rounded down; empty when n < 1.
QString FractionText(double x, int16_t n);
// [-][h:mm|m]:ss; "Secs Value out of range" above 360000000 s.
QString SecondsToHMS(int32_t s);
QString FormatTime(double x, int16_t n);
QString FormatNumber(double x, int16_t n);

// Everything back to its start value, the comparison log closed.
void ResetState();

} // namespace mPMI
