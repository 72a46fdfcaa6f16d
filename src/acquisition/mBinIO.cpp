#include "acquisition/mBinIO.h"

#include "acquisition/DataLink.h"
#include "acquisition/PacketFramer.h"
#include "acquisition/mComFast.h"
#include "acquisition/mZQRRaw.h"
#include "core/MainFormLink.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <QFile>
#include <QTimer>

#include <optional>

namespace mBinIO {

namespace {

// Made on first use, so no file object outlives the application's teardown order.
QFile& logFile()
{
    static QFile f;
    return f;
}

// Bytes of the log being recorded that hold whole packets.
qint64 sLogWhole = 0;

// Recordings asked for and replays opened so far.
int sRecordings = 0;
int sReplays = 0;
// The open recording's number.
int sRecordingNumber = 0;

// The open recording's sample number and title, as it started.
int sRecordingSample = -1;
QString sRecordingTitle;

struct Replay {
    QFile File;
    PacketFramer Framer;
    bool PastEnd = false;
    // Packets that did not decode, and the bytes stepped over last said.
    qint64 Undecoded = 0;
    qint64 Told = 0;
};

Replay& replay()
{
    static Replay r;
    return r;
}

// Says what the replay has stepped over so far, as the raw-log readers do.
void tellSkipped(Replay& r)
{
    const qint64 skipped = r.Framer.Skipped() + r.Undecoded;
    if (skipped == r.Told)
        return;
    r.Told = skipped;
    SetStatusPanel(3, mZQR::SkippedText(skipped));
}

// Closes the replayed file. Handing the link back gives it to those that
// still hold it; a replay that takes over from another keeps it aside.
void closeReplay(bool handBack)
{
    Replay& r = replay();
    r.File.close();
    r.Framer.Clear();
    r.PastEnd = false;
    r.Undecoded = r.Told = 0;
    if (handBack)
        DataLink::GiveBack();
}

bool recordingRuns() { return gLogOn || logFile().isOpen(); }

// Closes the recorded log whole, the link's hold kept; true when one was open.
bool closeLogFile()
{
    const bool recording = logFile().isOpen();
    // The packet the link still holds is the recording's last.
    if (recording && gLogOn && gMainForm)
        gMainForm->TakeWaitingPackets();
    if (recording)
        logFile().close();
    gLogOn = false;
    // However it ended (a live panel closing, a replay the user chose over it), the
    // command that starts and stops a recording shows that none runs: else its next
    // press would start another recording when the user means to stop.
    if (recording && gMainForm)
        gMainForm->RecordingChanged();
    return recording;
}

// A recording the user asked for, waiting for the unit to answer: what its
// start will take, as the questions left it.
struct Starting {
    int Number = 0;
    int16_t Counter = 0;
    QString Title;
    QString Path;
    bool EndsRecording = false;
};
std::optional<Starting> sStarting;

// The link runs: the recording asked for starts. The new counter is stored
// before any packet arrives, and the new log is made before the recording
// that runs ends: one that cannot be made leaves it running. False when
// nothing started.
bool startWaiting()
{
    if (!sStarting)
        return false;
    // Run by the unit's answer as well as by a click: what fails is said
    // without waiting (Notify), so no command runs inside the socket's event meanwhile.
    const Starting s = *sStarting;
    sStarting.reset();
    // A session file that cannot take the new counter (its writer says why)
    // starts no recording: the next one would take this log's name again and replace it.
    gSess.Main.SampleCount = int16_t(s.Counter + 1);
    QString failure;
    if (!mGlobFunc::BackupFile(gCurrentFile, failure) ||
        !mTextIO::WriteSessionFile(gCurrentFile, gSess, QStringLiteral("Any"), failure)) {
        gSess.Main.SampleCount = s.Counter;
        if (gMainForm)
            gMainForm->RecordingChanged();
        Dialogs::Notify(failure);
        return false;
    }
    {
        QFile made(s.Path);
        if (!made.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            if (gMainForm)
                gMainForm->RecordingChanged();
            Dialogs::Notify(QStringLiteral("Can't open Log file: ") + s.Path);
            return false;
        }
    }
    gSampleTitle = s.Title;
    gLogFileName = s.Path;
    if (s.EndsRecording)
        closeLogFile();

    QFile& f = logFile();
    f.setFileName(s.Path);
    sLogWhole = 0;
    // Unbuffered: a packet the disk cannot take is seen at once, not at a later flush.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        gLogOn = false;
        if (gMainForm)
            gMainForm->RecordingChanged();
        Dialogs::Notify(QStringLiteral("Can't open Log file: ") + s.Path);
        return false;
    }
    sRecordingSample = s.Counter;
    sRecordingTitle = s.Title;
    sRecordingNumber = s.Number;
    gLogOn = true;
    // Started from a live panel as well as from the tool bar: the tool bar shows it runs.
    if (gMainForm)
        gMainForm->RecordingChanged();
    return true;
}

// The link cannot be had: the recording asked for never starts, and the user is told why.
void refuseWaiting(const QString& why)
{
    sStarting.reset();
    if (gMainForm)
        gMainForm->RecordingChanged();
    Dialogs::Notify(QStringLiteral("No recording was started: the link to the unit cannot be opened (") + why +
                        QStringLiteral(")."),
                    QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
}

// Gives up the recording that waits for the unit; true when one waited.
bool giveUpWaiting()
{
    if (!sStarting)
        return false;
    sStarting.reset();
    DataLink::ReleaseRecording();
    if (gMainForm)
        gMainForm->RecordingChanged();
    return true;
}

} // namespace

bool StartLog()
{
    // Asked again while the recording asked for waits for the unit: it is given up.
    if (giveUpWaiting())
        return false;
    // A recording belongs beside its session's file: with none open it would
    // land wherever the program was started.
    if (!mGlobData::RequireSession(QStringLiteral("No recording was started.")))
        return false;
    // A recording takes the unit's packets, which a replay holds back from the
    // windows: the replay is to end first, if the user will.
    const bool endsReplay = ReplayFileOpen();
    if (endsReplay &&
        Dialogs::MsgBox(QStringLiteral("A log is being replayed. Stop the replay to start a recording?"),
                        Dialogs::Buttons::YesNo, QStringLiteral("Warning!")) != Dialogs::Answer::Yes)
        return false;
    // A new recording never leaves the previous one open behind it, nor ends
    // it unasked (Enter in the traces or Log Channels while Log Data records).
    const bool endsRecording = recordingRuns();
    if (endsRecording &&
        Dialogs::MsgBox(QStringLiteral("A recording is running. Stop it and start a new one?"),
                        Dialogs::Buttons::YesNo, QStringLiteral("Warning!")) != Dialogs::Answer::Yes)
        return false;
    // What the answers agreed to end ends only as the new recording starts,
    // and nothing shared changes before the new log is made: a No or a
    // failure below leaves everything as it was, the running recording's name
    // and title among it.
    Starting s;
    s.Counter = gSess.Main.SampleCount;
    s.Title = QStringLiteral("Sample ") + NumText::Format(s.Counter, QStringLiteral("00"));
    const QString fileName = gSessionName + u'_' + NumText::Format(s.Counter, QStringLiteral("000")) +
                             QStringLiteral(".zqr");
    s.Path = gSessionFolder + fileName;
    s.EndsRecording = endsRecording;

    if (mGlobFunc::FileExists(s.Path) && !gInBoatMode) {
        if (Dialogs::MsgBox(QStringLiteral("Are you sure to replace file ") + fileName + u'?', Dialogs::Buttons::YesNo,
                            QStringLiteral("Warning!")) != Dialogs::Answer::Yes)
            return false;
    }

    // The replay the user agreed to stop ends as the recording takes the link:
    // the link cannot come back while a replay sets it aside.
    if (endsReplay)
        CloseReplay();
    // The recording takes the link as any holder does. It starts once the link
    // runs: at once, or once the unit answers (the commands that start it then
    // show that it waits, through every attempt that fails, and a second press
    // gives it up). With no link to take it is refused with the reason, and no
    // sample number is used.
    s.Number = ++sRecordings;
    sStarting = s;
    const DataLink::Take take = DataLink::TakeForRecording(startWaiting, refuseWaiting);
    if (take == DataLink::Take::Waiting && gMainForm)
        gMainForm->RecordingChanged();
    return take != DataLink::Take::Refused;
}

void CloseLog()
{
    giveUpWaiting();
    closeLogFile();
    // The recording lets go of the link: it closes unless a window holds it.
    DataLink::ReleaseRecording();
}

void CloseLogFiles()
{
    CloseLog();
    CloseReplay();
}

void CloseReplay()
{
    const bool open = ReplayFileOpen();
    // A paused replay (file open, gReplayOn lowered) ends here too.
    closeReplay(true);
    gReplayOn = false;
    // Nothing plays now: the replay button offers a new replay.
    if (open && gMainForm)
        gMainForm->ReplayEnded();
}

int RecordingNumber()
{
    if (sStarting)
        return sStarting->Number;
    return logFile().isOpen() ? sRecordingNumber : 0;
}
bool RecordingWaits() { return sStarting.has_value(); }
int RecordingSample() { return logFile().isOpen() ? sRecordingSample : -1; }
QString RecordingTitle() { return logFile().isOpen() ? sRecordingTitle : QString(); }

bool EndRecording(int number)
{
    if (number <= 0 || number != RecordingNumber())
        return false;
    CloseLog();
    return true;
}

bool EndReplay(int number)
{
    if (number <= 0 || number != sReplays || !ReplayFileOpen())
        return false;
    CloseReplay();
    return true;
}

bool MayReplay(int& stops)
{
    // Replayed packets are not the unit's: they never go into a recording.
    stops = 0;
    return MayEndRecording(QStringLiteral("A recording is running. Stop it to replay a log?"), stops);
}

bool MayEndRecording(const QString& question, int& stops)
{
    // A recording still waiting for the unit has recorded nothing: it is given
    // up here, so that it never starts under what replaces it.
    giveUpWaiting();
    const int runs = RecordingNumber();
    const bool agreed = runs > 0 && runs == stops;
    if (recordingRuns() && !agreed &&
        Dialogs::MsgBox(question, Dialogs::Buttons::YesNo, QStringLiteral("Warning!")) != Dialogs::Answer::Yes)
        return false;
    stops = runs;
    return true;
}

void OpenLogForReplay(const QString& path, int stops)
{
    if (!mGlobFunc::FileExists(path))
        return;
    // A recording is never fed a log: it ends first, and only the one the user agreed to stop.
    if (recordingRuns() && (stops <= 0 || stops != RecordingNumber()))
        return;
    closeReplay(false);
    Replay& r = replay();
    r.File.setFileName(path);
    if (!r.File.open(QIODevice::ReadOnly)) {
        closeReplay(true); // a port the replay before took goes back
        gReplayOn = false;
        Dialogs::MsgBox(QStringLiteral("Can't open file: ") + path);
        return;
    }
    // The replay starts: the recording the user agreed to stop ends now, whole.
    CloseLog();

    // Live data stop while a log is replayed: the serial port closes, the TCP
    // socket stays connected, its packets set aside until the replay ends.
    DataLink::SetAside();
    ++sReplays;
    mComFast::ClearRawRow();
    if (gMainForm) {
        if (QTimer* t = gMainForm->ReplayTimer())
            t->start();
    }
    gReplayOn = true;
}

bool AppendPacket(const QByteArray& framed)
{
    QFile& f = logFile();
    if (!gLogOn || !f.isOpen())
        return false;
    // Handed to the system at once: a crash loses no more than the packet in hand.
    if (f.write(framed) == framed.size() && f.flush()) {
        sLogWhole += framed.size();
        return true;
    }
    // The disk is full (or gone): the part of the packet that got in is cut off, so
    // the log ends on a whole packet, and the recording stops before the next one.
    f.resize(sLogWhole);
    f.close();
    gLogOn = false;
    // Else the button would go on offering to stop, and its press would start a new recording.
    if (gMainForm)
        gMainForm->RecordingChanged();
    DataLink::ReleaseRecording();
    // Said from the packet's event: it does not wait there for the answer.
    Dialogs::Notify(QStringLiteral("Can't open Log file: ") + gLogFileName);
    return false;
}

bool LogFileOpen() { return logFile().isOpen(); }
QString RecordingPath() { return logFile().isOpen() ? logFile().fileName() : QString(); }
bool ReplayFileOpen() { return replay().File.isOpen(); }
bool ReplayRuns() { return gReplayOn && ReplayFileOpen(); }
int ReplayNumber() { return sReplays; }
bool ReplayPastEnd() { return replay().PastEnd; }

void ReplayStepsOver(const Packet& packet)
{
    Replay& r = replay();
    if (!r.File.isOpen())
        return;
    r.Undecoded += packet.Framed.size();
    tellSkipped(r);
}

bool ReadReplayPacket(Packet& out)
{
    Replay& r = replay();
    if (!r.File.isOpen())
        return false;
    for (;;) {
        if (r.Framer.Next(out, r.File.atEnd())) {
            tellSkipped(r);
            return true;
        }
        if (r.File.atEnd()) {
            // What is left is a packet cut short: it is not replayed.
            r.PastEnd = true;
            return false;
        }
        char chunk[4096];
        const qint64 n = r.File.read(chunk, sizeof chunk);
        if (n <= 0) {
            r.PastEnd = true;
            return false;
        }
        r.Framer.Feed(chunk, n);
    }
}

} // namespace mBinIO
