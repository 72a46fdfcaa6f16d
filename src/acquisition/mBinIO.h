// Raw telemetry logs: recording every framed packet (sync byte, three header
// bytes, payload, nothing between packets) into "<session>_<nnn>.zqr" beside
// the session data file, and replaying one through the main window's timer.
// The log being recorded and the log being replayed stay open across events;
// the flags gLogOn and gReplayOn (global data) say whether packets are
// appended and whether the replay runs. A paused replay keeps its file open
// with gReplayOn lowered.
#pragma once

#include <QByteArray>
#include <QString>

struct Packet;

namespace mBinIO {

// Path of the raw log last started, or last chosen by the user.
inline QString gLogFileName;

// A recording holds the unit's packets only, so a recording and a replay never
// run at once: each asks the user before it ends the other.

// Starts a recording: the next sample number, the session file rewritten with
// it (after a ".bak" backup), and a new raw log opened empty. An existing log
// of that name is replaced only after the user agrees (always in in-boat
// mode). With a replay open (running or paused) the user is asked first
// whether to stop it, and with a recording open whether to stop it and start
// a new one: No starts nothing. The recording takes the data link as any
// holder does (DataLink::TakeForRecording): it starts once the link runs, at
// once or once the unit answers; meanwhile it waits (RecordingWaits) through
// every attempt that fails, until a second StartLog (or a command that
// replaces the session or replays a log) gives it up. When no link can be
// had at all (nothing to wait for) the user is told why at once, and no
// sample number is used. The replay the
// user agreed to stop ends as the recording takes the link; the recording
// the user agreed to stop ends only as the new log opens, and gLogFileName
// and gSampleTitle name the new log only then, so a later failure leaves it
// running as it was. True when a new recording started or waits for the
// unit; it holds the link until it ends. When the session file cannot be
// backed up or rewritten, the counter stays as it was and no recording
// starts. With no session open nothing is recorded or written: the user is
// told so.
bool StartLog();

// Ends a recording and a replay, paused or running. Nothing open: nothing changes.
void CloseLogFiles();
// Ends a recording only, the log closed whole (the last packet the link holds
// taken first), and lets go of its hold on the data link; a recording waiting
// for the unit is given up. A replay goes on.
void CloseLog();
// Ends a replay only, running or paused, and gives the unit's link back to the
// windows that hold it (DataLink::GiveBack).
void CloseReplay();

// The number of the recording open or waiting for the unit (1 for the
// program's first asked for), 0 when there is none.
int RecordingNumber();
// A recording the user asked for waits for the unit to answer.
bool RecordingWaits();
// The sample number the open recording's log is named after (3 for "_003"), -1 when none is open.
int RecordingSample();
// The open recording's title as it started ("Sample 03"), empty when none is open.
QString RecordingTitle();
// Ends the recording of that number, when it is the one open or waiting (a
// window ends the recording it started, never another). False when nothing was ended.
bool EndRecording(int number);
// Ends the replay of that number (ReplayNumber) when it is the one open,
// running or paused. False when nothing was ended.
bool EndReplay(int number);

// A replay may start: true when no recording runs, or the user agreed to stop
// the one that runs (asked "A recording is running. Stop it to replay a log?");
// a recording waiting for the unit is given up, as MayEndRecording does.
// `stops` is the number of the recording that runs (0 for none). Nothing ends
// here: OpenLogForReplay ends it as the replay starts, so a file dialog
// cancelled after the Yes leaves the recording running.
bool MayReplay(int& stops);

// The session may be replaced under a recording (a new session made, another
// opened): a recording waiting for the unit is given up at once (it has
// recorded nothing, and must not start under what replaces the session). True
// when no recording runs, when the user agreed before to stop the one that
// runs (its number is `stops`), or agrees now (asked `question`, Yes/No).
// `stops` becomes the number of the recording that runs (0 for none). Nothing
// that runs ends here: the caller ends it (EndRecording) once the session is
// really replaced, so a cancel after the Yes leaves it running.
bool MayEndRecording(const QString& question, int& stops);

// Replays the raw log at path from its start, one packet per tick of the main
// window's timer: ends the recording `stops` (the one the user agreed to stop
// for it), sets the data link aside (DataLink::SetAside), clears the current
// sample, starts the timer and raises gReplayOn. A replay already open is
// closed first. A missing file does nothing, nor does a recording that runs
// and is not `stops`; a file that will not open ends nothing.
void OpenLogForReplay(const QString& path, int stops = 0);

// Appends a framed packet to the log being recorded, while gLogOn. False when
// nothing was written: logging is off, or the log could not take the packet, which
// ends the recording with "Can't open Log file: " and the path, the log cut back to
// its last whole packet.
bool AppendPacket(const QByteArray& framed);

// True while a raw log is open for recording; a replayed log is not counted (ReplayFileOpen).
bool LogFileOpen();
// The path of the raw log open for recording; empty when none is.
QString RecordingPath();
bool ReplayFileOpen();
// A replay runs: its file is open and it is not paused.
bool ReplayRuns();
// The number of the replay open last (1 for the program's first): the
// packets of one replay come from one origin, those of the next from another.
int ReplayNumber();

// The next whole packet of the replayed log. False when none is left: the
// replay has then run past the end of its file (ReplayPastEnd), and so has a
// truncated last packet, which is never returned.
// Packets cut short within the log are stepped over, and said on the status
// bar's panel 3 as the raw-log readers say them (mZQR::SkippedText).
bool ReadReplayPacket(Packet& out);
bool ReplayPastEnd();
// The packet the replay read last does not decode: it is stepped over and said with those.
void ReplayStepsOver(const Packet& packet);

} // namespace mBinIO
