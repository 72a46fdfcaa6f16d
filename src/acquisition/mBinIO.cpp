#include "acquisition/mBinIO.h"

#include "acquisition/PacketFramer.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "core/MainFormLink.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <QFile>
#include <QSerialPort>
#include <QTimer>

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

// Replays opened so far.
int sReplays = 0;

struct Replay {
    QFile File;
    PacketFramer Framer;
    bool PastEnd = false;
};

Replay& replay()
{
    static Replay r;
    return r;
}

void closeReplay()
{
    Replay& r = replay();
    mComFast::gTcpHeld = false;
    r.File.close();
    r.Framer.Clear();
    r.PastEnd = false;
}

} // namespace

bool StartLog()
{
    // A recording belongs beside its session's file: with none open it would
    // land wherever the program was started.
    if (!mGlobData::RequireSession(QStringLiteral("No recording was started.")))
        return false;
    // A new recording never leaves the previous one open behind it.
    CloseLog();

    const int16_t counter = gSess.Main.SampleCount;
    gSampleTitle = QStringLiteral("Sample ") + NumText::Format(counter, QStringLiteral("00"));
    const QString fileName = gSessionName + u'_' + NumText::Format(counter, QStringLiteral("000")) +
                             QStringLiteral(".zqr");
    gLogFileName = gSessionFolder + fileName;

    if (mGlobFunc::FileExists(gLogFileName) && !gInBoatMode) {
        if (Dialogs::MsgBox(QStringLiteral("Are you sure to replace file ") + fileName + u'?', Dialogs::Buttons::YesNo,
                            QStringLiteral("Warning!")) != Dialogs::Answer::Yes)
            return false;
    }

    // The new counter is stored before any packet arrives. A session file that cannot
    // take it (its writer says why) starts no recording: the next one would take this
    // log's name again and replace it.
    gSess.Main.SampleCount = int16_t(counter + 1);
    if (!mGlobFunc::BackupFile(gCurrentFile) || !mTextIO::WriteSessionFile(gCurrentFile, gSess, QStringLiteral("Any"))) {
        gSess.Main.SampleCount = counter;
        return false;
    }

    QFile& f = logFile();
    f.setFileName(gLogFileName);
    sLogWhole = 0;
    // Unbuffered: a packet the disk cannot take is seen at once, not at a later flush.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        gLogOn = false;
        Dialogs::MsgBox(QStringLiteral("Can't open Log file: ") + gLogFileName);
        return false;
    }
    gLogOn = true;
    // Started from a live panel as well as from the tool bar: the tool bar shows it runs.
    if (gMainForm)
        gMainForm->RecordingStarted();
    return true;
}

void CloseLog()
{
    const bool recording = logFile().isOpen();
    if (recording)
        logFile().close();
    gLogOn = false;
    // However it ended (a live panel closing, the end of a replay), the
    // command that starts and stops a recording shows that none runs: else its next
    // press would start another recording when the user means to stop.
    if (recording && gMainForm)
        gMainForm->RecordingStopped();
}

void CloseLogFiles()
{
    CloseLog();
    // A paused replay (file open, gReplayOn lowered) ends here too.
    closeReplay();
    gReplayOn = false;
}

void OpenLogForReplay(const QString& path)
{
    if (!mGlobFunc::FileExists(path))
        return;
    closeReplay();
    Replay& r = replay();
    r.File.setFileName(path);
    if (!r.File.open(QIODevice::ReadOnly)) {
        gReplayOn = false;
        Dialogs::MsgBox(QStringLiteral("Can't open file: ") + path);
        return;
    }

    // Live serial data stops while a log is replayed; the TCP socket stays
    // connected, its packets set aside until the replay ends.
    if (gMainForm) {
        if (QSerialPort* port = gMainForm->SerialPort(); port && port->isOpen())
            port->close();
    }
    mComFast::gTcpHeld = true;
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
        gMainForm->RecordingStopped();
    Dialogs::MsgBox(QStringLiteral("Can't open Log file: ") + gLogFileName);
    return false;
}

bool LogFileOpen() { return logFile().isOpen(); }
QString RecordingPath() { return logFile().isOpen() ? logFile().fileName() : QString(); }
bool ReplayFileOpen() { return replay().File.isOpen(); }
bool ReplayRuns() { return gReplayOn && ReplayFileOpen(); }
int ReplayNumber() { return sReplays; }
bool ReplayPastEnd() { return replay().PastEnd; }

bool ReadReplayPacket(Packet& out)
{
    Replay& r = replay();
    if (!r.File.isOpen())
        return false;
    for (;;) {
        if (r.Framer.Next(out))
            return true;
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
