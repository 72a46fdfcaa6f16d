// Program-wide state shared by every window and module, and the lookups over
// the session record's tables. Everything lives for the whole run and is
// touched only from the user-interface thread.
#pragma once

#include "core/SampleMatrix.h"
#include "core/SessionTypes.h"

#include <QString>
#include <array>
#include <cstdint>

struct CalibrSensRec {
    bool IsActive = false;
    QString Name;
    int16_t Chan = 0;
    double Q0 = 0;
    double Q1 = 0;
    int16_t ChToCal = 0;
};

// Session and samples.
inline SessionRec gSess;
// The samples the modules read: those a reader loaded last, or, while a data
// view's command runs, that view's own (its matrix, read only, not copied).
inline SampleSlot gData;
inline double gDT = 0;
inline double gDTcur = 0;
inline int32_t gMissed = 0;

// Key channel and handle force (ResolveKeyChannels).
inline int16_t gKeyChan = 0;
inline double gKeyCoef0 = 0;
inline double gKeyCoef1 = 0;
inline int16_t gH1Chan = 0;
inline double gH1Coef0 = 0;
inline double gH1Coef1 = 0;

// Live-feedback settings, section "Models" (keys and defaults: SettingsKeys).
inline int16_t gIsTargVals = 0;
inline int16_t gIsTargCurves = 0;
inline int16_t gDoReZero = 0;
inline int16_t gSeatChan = 0;
inline int16_t gTrunkChan = 0;
inline int16_t gRSFmode = 0;
inline double gRSFval0 = 0, gRSFval1 = 0;
inline double gCFLow = 0, gCFHigh = 0, gCFmarg = 0, gCFslope = 0;
inline double gRSFLow = 0, gRSFHigh = 0, gRSFmarg = 0;
inline double gFFLow = 0, gFFHigh = 0, gFFmarg = 0, gFFslope = 0;

// Current file and folders. gSessionFolder ends with a folder separator.
inline QString gCurrentFile;
// The file gSess was last read from or written to (mTextIO), empty until then.
inline QString gSessionFile;
inline QString gSessionName;
inline QString gSessionFolder;
inline QString gBaseFolder;
inline QString gSampleTitle;
inline QString gVideoFN;
inline int32_t gVideoStrN = 0;

// Shared flags and selections.
inline bool gLogOn = false;
inline bool gReplayOn = false;
inline bool gIsRowing = false;
inline QString gGridID;
inline int16_t gGridIsSource = 0;
inline int32_t gSelSample = 0;
inline QString gSelSampleID;
inline int32_t gSelSeat = 0;
inline std::array<CalibrSensRec, 5> gCalibrSens{};

// Results of the last stroke processing, written and read by processing
// alone (a live panel keeps its own count and rates, and leaves for the
// replay's status only mComFast::gSourceStrokes). The stroke row values
// after them are also the ergometer panel's, each read just after it wrote.
inline double gProcDuration = 0, gCycPeriod = 0, gCycPeriodSD = 0, gStrokeRate = 0, gStrokeRateSD = 0;
inline int16_t gStrokeCount = 0;
inline int32_t gBadStrokes = 0;
inline double gDriveT = 0, gRecovT = 0, gStrLength = 0, gImpulse = 0, gMaxForce = 0, gMaxFT = 0, gAverForce = 0,
              gWPS = 0, gPower = 0;
inline double gDistReal = 0, gTimeReal = 0;
inline double gSelStartT = 0, gSelFinishT = 0;
inline int16_t gXScale = 0;

// Settings globals, named after their settings keys.
inline int16_t gLanguage = 0;
inline int16_t gErgoMode = 0;
inline int16_t gInBoatMode = 0;
inline int16_t gKeyMode = 0;
inline int16_t gExpSTD = 0;
inline int16_t gProcRuns = 0;
inline int16_t gConnection = 0;
inline int16_t gCOMport = 0;
inline QString gTCPaddress;
inline int32_t gTCPport = 0; // 1 to 65535
inline QString gRowersDBFN;
inline double gDataFreq = 0;
inline double gStdFilter = 0;
inline int16_t gUseNonLinear = 0;
inline int32_t gZQRbauds = 0;
inline int16_t gZQR_RTS = 0, gZQR_GPS = 0, gZQR_BT = 0, gZQR_BLE = 0;
inline std::array<int32_t, 9> gRGBArr{};
inline int16_t gDrawWidth = 0;
inline int16_t gSplitPar = 0, gVChan = 0;
inline double gVQ0 = 0, gVQ1 = 0;
inline int16_t gSplitsCnt = 0;
inline std::vector<float> gSplitsArr; // 1 to gSplitsCnt
inline bool gAutoCalibr = false, gAutoSwitchCal = false;
inline int32_t gSessCnt = 0;
inline QString gSysID;
inline QString gBackground;
inline QString gModelsFN;
inline int16_t gAutoCalCh = 0;
inline double gAutoCalQ0 = 0, gAutoCalQ1 = 0;
inline bool gIsCurves = false, gIsValue = false, gIsScore = false, gIsInd = false, gIsGrid = false, gIsSound = false;

namespace mGlobData {

// Makes the path the current session data file; shows the session name in status panel 1.
void SetCurrentFile(const QString& path);
// A session is open when there is a current file and the session record
// belongs to it: the file is there, or the record was read from it or saved
// as it (a file removed since is written anew). Until then (a first start,
// or a current file missing at start-up) recordings, calibrations and the
// session's values have nowhere to go and must not be written anywhere.
bool SessionOpen();
// True when a session is open; otherwise tells the user that none is and how
// to make or open one (with `consequence`, when given, as a second paragraph)
// and returns false. Every command that writes into the session or records
// asks this first.
bool RequireSession(const QString& consequence = QString());
// The Q0 and Q1 of channel row chan when the table holds that row; otherwise
// both keep their values.
void ChannelCoefs(int16_t chan, double& q0, double& q1);
// Looks up the key channel the session header names and the handle force "H1"
// in the channel table: gKeyChan, gKeyCoef0, gKeyCoef1, gH1Chan, gH1Coef0,
// gH1Coef1 (a channel the table lacks is -1). Called at start-up, by
// TablesChanged and by every live panel as it starts.
void ResolveKeyChannels();
// A table of the session or a value the live windows read changed (OK in
// the table editor, in SetUp > Calibration or SetUp > Settings, a new or
// edited session, the corrections, a calibration or re-zeroing saved, the
// link's channel count): the key channels are looked up again and every open
// window that takes samples compares what it took with the tables as they
// are now, through the main window (DataForm::NewTables).
void TablesChanged();
// Stamps a new file title into a session record's name and the Source of its rows.
void RenameSession(const QString& path, SessionRec& rec);
// Channel number of the row with that parameter ID, -1 when absent.
int16_t FindChannel(const std::vector<ChannelRec>& table, const QString& paramID);
// Row of the curve with that sample and parameter ID, -1 when absent.
int FindColumn(const std::vector<ColumnRec>& table, const QString& sampleID, const QString& paramID);
// Row of the sample descriptor whose "TestID", "RawFN" or "PrimFN" equals the value, -1 when absent.
int FindSample(const SessionRec& rec, const QString& value, const QString& kind);

} // namespace mGlobData
