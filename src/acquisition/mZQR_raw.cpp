#include "acquisition/mZQRRaw.h"

#include "acquisition/PacketFramer.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "acquisition/mZQR.h"
#include "core/KeyRuns.h"
#include "core/LogClock.h"
#include "core/MainFormLink.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mZQR {

namespace {

int32_t clampInt32(qint64 v)
{
    return int32_t(std::clamp<qint64>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A raw log read front to back from a starting byte, cut into packets by the
// one framer, keeping count of the file position.
class RawLog {
public:
    bool Open(const QString& path)
    {
        mFile.setFileName(path);
        if (!mFile.open(QIODevice::ReadOnly))
            return false;
        mLength = mFile.size();
        return true;
    }
    qint64 Length() const { return mLength; }

    // Moves to a 1-based position; a position past the end leaves nothing to read.
    void SeekTo(qint64 position)
    {
        mStart = std::clamp<qint64>(position - 1, 0, mLength);
        mFile.seek(mStart);
        mFed = 0;
        mFramer.Clear();
        mEof = false;
        mUndecoded = 0;
    }

    // The next whole packet; false when the log ends first (bytes without a
    // sync byte, or a packet cut short) or cannot be read. Packets cut short
    // within the log are stepped over (Skipped).
    bool Next(Packet& out)
    {
        for (;;) {
            if (mFramer.Next(out, mEof)) {
                mLastStart = Position() - out.Framed.size();
                return true;
            }
            if (mEof)
                return false;
            char chunk[1 << 16];
            const qint64 n = mFile.read(chunk, sizeof chunk);
            if (n <= 0) {
                mEof = true;
                mReadError = n < 0;
                continue;
            }
            mFramer.Feed(chunk, n);
            mFed += n;
        }
    }

    // 1-based position of the next byte not yet taken: the byte after the last packet.
    qint64 Position() const { return mStart + mFed - mFramer.Buffered() + 1; }
    // 1-based position of the sync byte of the last packet taken.
    qint64 LastStart() const { return mLastStart; }
    // Every byte of the log has been taken.
    bool Ended() const { return Position() > mLength; }
    bool ReadError() const { return mReadError; }
    // The last packet taken does not decode: it is stepped over as a cut one is.
    void StepOver(qint64 bytes) { mUndecoded += bytes; }
    // Bytes stepped over since the start: packets cut short, and packets that do not decode.
    qint64 Skipped() const { return mFramer.Skipped() + mUndecoded; }

private:
    QFile mFile;
    PacketFramer mFramer;
    qint64 mLength = 0;
    qint64 mStart = 0;
    qint64 mFed = 0;
    qint64 mLastStart = 0;
    qint64 mUndecoded = 0;
    bool mEof = false;
    bool mReadError = false;
};

// The log of the read in progress; ReadRawPacket works on it.
RawLog* gOpenLog = nullptr;

// A read decodes with a state of its own: the unit's link (or a replay) goes
// on after it with its own last sample, clock and missed count, and the
// read's last sample stays in gReadRow.
struct OpenLogScope {
    explicit OpenLogScope(RawLog& log) { gOpenLog = &log; }
    ~OpenLogScope()
    {
        gReadRow = mComFast::gRawRow;
        gOpenLog = nullptr;
    }
    OpenLogScope(const OpenLogScope&) = delete;
    OpenLogScope& operator=(const OpenLogScope&) = delete;
    mComFast::OwnDecodeState decoding;
};

// The position defaults of the range readers.
void applyRangeDefaults(int32_t& first, int32_t& end, qint64 length)
{
    if (first < 1)
        first = 1;
    if (end < 1)
        end = clampInt32(length);
}

void showProgress(const QString& text, qint64 percent)
{
    SetStatusPanel(3, text);
    if (gMainForm) {
        gMainForm->UpdateProgress(int16_t(std::clamp<qint64>(percent, 0, 100)));
        // The read keeps the event loop waiting: show its progress as it goes.
        gMainForm->RefreshStatusBar();
    }
}

bool isChannelOfSample(int ch) { return ch >= 0 && ch <= mComFast::kRawRowLast; }

// What one step through the open log found.
enum class Step {
    Sample,      // a packet, decoded into the current sample
    SteppedOver, // a packet that does not decode: no sample, and the read goes on
    End,         // no whole packet is left
};

Step readStep()
{
    if (!gOpenLog)
        return Step::End;
    Packet p;
    if (!gOpenLog->Next(p))
        return Step::End;
    const auto payload = p.Payload();
    // Mode 66 slave packets are longer than master ones; their length must not choose the decoder.
    const bool ok = gSess.Main.SysMode != 66 && payload.size() > 29 ? mComFast::DecodeMasterPacket(payload)
                                                                    : mComFast::DecodeSlavePacket(payload);
    if (ok)
        return Step::Sample;
    gOpenLog->StepOver(p.Framed.size());
    return Step::SteppedOver;
}

// Says on the readers' status panel what a read stepped over, once it is done.
void tellSkipped(qint64 bytes)
{
    if (bytes <= 0)
        return;
    SetStatusPanel(3, SkippedText(bytes));
    if (gMainForm)
        gMainForm->RefreshStatusBar();
}

} // namespace

QString SkippedText(qint64 bytes)
{
    return QStringLiteral("Stepped over ") + NumText::Format(static_cast<long long>(bytes), QStringLiteral("0")) +
           (bytes == 1 ? QStringLiteral(" byte of a damaged packet") : QStringLiteral(" bytes of damaged packets"));
}

bool ReadRawPacket()
{
    for (;;) {
        switch (readStep()) {
        case Step::Sample: return true;
        case Step::SteppedOver: continue;
        case Step::End: return false;
        }
    }
}

bool ReadRawRange(const QString& path, int32_t& first, int32_t& end, RangeRead* read)
{
    RawLog log;
    if (!log.Open(path))
        return false;
    OpenLogScope scope(log);
    applyRangeDefaults(first, end, log.Length());
    const qint64 packetLen = mComFast::gPacketLen;
    // A range that reaches the log's end takes every whole packet up to it; only
    // an end inside the log stops a packet length short of it.
    const bool toLogEnd = end >= log.Length();
    qint64 len = qint64(end) - first;
    if (len > packetLen - 10 && len < packetLen)
        len = packetLen;

    mComFast::ClearRawRow();
    const int chans = std::max<int>(gSess.Main.ChanCount, 0);
    // Channels with no row in the table or no element in the sample stay 0.
    const int converted = std::min({chans, int(gSess.Calibr.size()) - 1, mComFast::kRawRowLast});
    SampleMatrix& data = gData.Fresh(chans, 100);
    gDataPos.clear();
    std::vector<double> previous(std::size_t(chans) + 1, 0.0);
    log.SeekTo(first);
    // Samples the matrix takes: its rows are the time and the channels.
    const int64_t room =
        std::clamp<int64_t>(gMaxRawValues / (int64_t(chans) + 1), 1, std::numeric_limits<int32_t>::max() - 100);

    int s = 0;
    int64_t packets = 0;
    bool startPhase = true;
    double t0 = 0, t1 = 0;
    LogClock clock(gSess.Main.SamplePeriod);
    LogCounter distance;
    const bool distanceRow = HasUnitDistance(gSess.Main.SysMode) && kUnitDistance <= converted;
    std::vector<double> restarts;
    qint64 shown = 0;
    // An empty or reversed range holds no packet.
    while (end > first) {
        const Step step = readStep();
        const bool ok = step == Step::Sample;
        if (ok)
            ++packets;
        // Beyond what the matrix holds the packets are only counted (and the
        // last one left in the current sample).
        if (ok && s < room) {
            const double t = clock.Next(mComFast::gRawRow[0]);
            if (startPhase) {
                data(0, s) = 0;
                if (s <= 1) {
                    t0 = t;
                } else if (t > t0) {
                    t1 = t;
                    startPhase = false;
                } else {
                    t0 = t;
                }
            }
            if (!startPhase)
                data(0, s) = t - t1;
            if (clock.Restarted())
                restarts.push_back(data(0, s));
            if (clock.Broke())
                data.MarkBreak(s);
            for (int ch = 1; ch <= converted; ++ch) {
                double raw = mComFast::gRawRow[std::size_t(ch)];
                if (ch == kUnitDistance && distanceRow)
                    raw = distance.Next(raw, clock.Restarted());
                data(ch, s) = ConvertChannel(int16_t(ch), raw, previous[std::size_t(ch)]);
            }
            gDataPos.push_back(clampInt32(log.LastStart()));
            if (s == 0) {
                // The packets ahead, counted by the first one's length: the rows
                // take their room once instead of growing by copies, which
                // would leave the room they grew out of behind them.
                const qint64 framed = std::max<qint64>(log.Position() - log.LastStart(), 1);
                const qint64 ahead = std::clamp<qint64>((qint64(end) - log.LastStart()) / framed + 1, 1, room);
                data.Reserve(int(ahead) + 100);
                gDataPos.reserve(std::size_t(ahead));
            }
            ++s;
            if (s >= data.LastSample())
                data.RedimPreserve(s + 100);
        }
        const qint64 pos = log.Position();
        if (len > 0) {
            // A range shorter than its packet (one stroke mark, a few bytes) is
            // read whole in one packet: that is all of it, not 2550 %.
            const qint64 p = std::min<qint64>((pos - first) * 100 / len, 100);
            if (p > shown) {
                showProgress(NumText::Format(static_cast<long long>(p), QStringLiteral("0")) + u'%', p);
                shown = p;
            }
        }
        if (log.Ended() || (!toLogEnd && pos + packetLen >= end) || step == Step::End)
            break;
    }
    // The matrix ends with the last sample read, so no caller takes padding for samples.
    data.RedimPreserve(std::max(s - 1, 0));
    // Room well beyond the samples (shorter packets than the first, a read
    // that stopped early) goes back; a little is left rather than copied.
    for (int r = 0; r <= data.LastRow(); ++r) {
        std::vector<double>& row = data.Row(r);
        if (row.capacity() - row.size() > row.size() / 8 + 128)
            row.shrink_to_fit();
    }
    if (gDataPos.capacity() - gDataPos.size() > gDataPos.size() / 8 + 128)
        gDataPos.shrink_to_fit();
    if (read) {
        read->Packets = packets;
        read->Loaded = s;
        read->Restarts = std::move(restarts);
        read->Skipped = log.Skipped();
    }
    tellSkipped(log.Skipped());
    return true;
}

bool CopyRawRange(const QString& output, int32_t& first, int32_t& end)
{
    RawLog log;
    if (!log.Open(gRawInFileName))
        return false;
    applyRangeDefaults(first, end, log.Length());
    if (end <= first)
        return false;
    mGlobFunc::AtomicFile out(output);
    if (!out.Open())
        return false;

    const qint64 packetLen = mComFast::gPacketLen;
    const bool toLogEnd = end >= log.Length();
    log.SeekTo(first);
    Packet p;
    while (log.Next(p)) {
        if (!out.Write(p.Framed))
            return false;
        if (log.Ended() || (!toLogEnd && log.Position() + packetLen >= end))
            break;
    }
    if (log.ReadError() || !out.Commit())
        return false;
    tellSkipped(log.Skipped());
    return true;
}

bool CopyRawPackets(const QString& output, const std::vector<int32_t>& starts)
{
    RawLog log;
    if (!log.Open(gRawInFileName))
        return false;
    if (starts.empty() || starts.front() < 1 || !std::is_sorted(starts.begin(), starts.end()))
        return false;
    mGlobFunc::AtomicFile out(output);
    if (!out.Open())
        return false;
    log.SeekTo(starts.front());
    Packet p;
    std::size_t next = 0;
    bool any = false;
    while (next < starts.size() && log.Next(p)) {
        // Packets between the given ones (samples cut out of the view) are passed over.
        while (next < starts.size() && starts[next] < log.LastStart())
            ++next;
        if (next < starts.size() && starts[next] == log.LastStart()) {
            if (!out.Write(p.Framed))
                return false;
            any = true;
            ++next;
        }
    }
    if (!any || log.ReadError() || !out.Commit())
        return false;
    tellSkipped(log.Skipped());
    return true;
}

bool ScanRawStrokes(const QString& path, std::vector<double>* restarts)
{
    if (restarts)
        restarts->clear();
    RawLog log;
    if (!log.Open(path))
        return false;
    OpenLogScope scope(log);
    // The shared sample period follows the setting, for the commands that read
    // it; the log's own times never take it.
    SettingsKeys::Load(QStringLiteral("Options"), QStringLiteral("gDataFreq"));
    gDT = 1.0 / gDataFreq;
    gStrokeTab.assign(1, StrokeRec{});

    SettingsKeys::Load(QStringLiteral("AutoSplit"), QStringLiteral("gVChan"));

    const int lastRow = int(gSess.Calibr.size()) - 1;
    const int keyChan = gKeyChan;
    if (keyChan < 0 || keyChan > lastRow || !isChannelOfSample(keyChan))
        return true;
    const double keyQ0 = gSess.Calibr[std::size_t(keyChan)].Q0;
    const double keyQ1 = gSess.Calibr[std::size_t(keyChan)].Q1;

    const int vChan = gVChan;
    const bool speedInUse = vChan >= 0 && vChan < lastRow && isChannelOfSample(vChan);
    const double vQ0 = speedInUse ? gSess.Calibr[std::size_t(vChan)].Q0 : 0.0;
    const double vQ1 = speedInUse ? gSess.Calibr[std::size_t(vChan)].Q1 : 0.0;

    const double th = gSess.Main.Threshold;
    const qint64 length = log.Length();
    const qint64 packetLen = mComFast::gPacketLen;
    if (length < packetLen)
        return true;

    int64_t m = 0, k = 0;
    double speedSum = 0, previousStart = 0, t = 0, d = 0, firstT = 0, lastT = 0;
    // The log's own sample period: the step between its first two times that differ.
    double period = 0;
    LogClock clock(gSess.Main.SamplePeriod);
    LogCounter distance;
    const bool hasDistance = HasUnitDistance(gSess.Main.SysMode);
    // A stroke start since the log began or its clock last started again:
    // the next start ends a stroke, and has a rate.
    bool started = false;
    KeyRuns keys;
    qint64 posBefore = 0, shown = 0;
    // Whole hundredths of the log; a log of 50 bytes or less shows no progress.
    const qint64 hundredth = qint64(NumText::RoundHalfEven(double(length) / 100));

    mComFast::ClearRawRow();
    log.SeekTo(1);
    for (;;) {
        const Step step = readStep();
        if (step == Step::Sample) {
            const auto& row = mComFast::gRawRow;
            t = clock.Next(row[0]);
            if (m == 0)
                firstT = t;
            else if (!(period > 0) && t > lastT && !clock.Gapped())
                period = t - lastT;
            lastT = t;
            // Where the unit's clock started again, or jumped on over a gap
            // longer than a stroke, the scan starts afresh, as at the log's
            // first packet: the stroke running then is no stroke, and no key
            // value is compared with one before it.
            if (clock.Restarted() && restarts)
                restarts->push_back(t - firstT);
            if (clock.Broke()) {
                keys.Clear();
                started = false;
                speedSum = 0;
                k = 0;
            }
            const double unitD = row[kUnitDistance];
            const double dist = hasDistance ? distance.Next(unitD, clock.Restarted()) : unitD;
            if (speedInUse) {
                speedSum += vQ1 * row[std::size_t(vChan)] + vQ0;
                d = dist;
            }
            ++m;
            ++k;
            const double key = keyQ1 * row[std::size_t(keyChan)] + keyQ0;
            // A stroke starts only at a new key value, against the values before it.
            bool start = false;
            if (keys.Take(key, t)) {
                const int n = keys.Count();
                const double p1 = n > 1 ? keys.Key(1) : 0, p2 = n > 2 ? keys.Key(2) : 0;
                switch (gKeyMode) {
                case 0: start = n > 1 && p1 > th && key <= th; break;
                case 1: start = n > 1 && p1 < th && key >= th; break;
                case 2: start = n > 2 && key > p1 && p2 > p1 && p1 < th; break;
                case 3: start = n > 2 && key < p1 && p2 < p1 && p1 > th; break;
                default: break;
                }
            }
            if (start) {
                StrokeRec r;
                r.Pos = clampInt32(posBefore);
                // The log's own time from its first packet (the period that
                // packet stands for is added once the log has shown it).
                r.Time = t - firstT;
                // A unit clock that stands still gives no interval: rate 0. Nor
                // has the first stroke start, of the log or since its clock
                // started again, one: no stroke ends there.
                r.Rate = started ? mGlobFunc::SafeDiv(60, t - previousStart) : 0;
                previousStart = t;
                started = true;
                if (speedInUse) {
                    r.Speed = speedSum / double(k);
                    r.Distance = d;
                    speedSum = 0;
                    k = 0;
                }
                gStrokeTab.push_back(r);
            }
        }
        posBefore = log.Position();
        if (hundredth > 0) {
            // The hundredth is rounded: a short log would pass 100 %.
            const qint64 p = std::min<qint64>(posBefore / hundredth, 100);
            if (p > shown) {
                const double minutes = std::floor(t / 60);
                const double seconds = std::floor(t - minutes * 60);
                showProgress(NumText::Format(static_cast<long long>(p), QStringLiteral("0")) + QStringLiteral("%  ") +
                                 NumText::Format(minutes, QStringLiteral("0")) + QStringLiteral("m ") +
                                 NumText::Format(seconds, QStringLiteral("0")) + u's',
                             p);
                shown = p;
            }
        }
        // The log's last packet is scanned too: only its end stops the scan.
        if (log.Ended() || step == Step::End)
            break;
    }
    tellSkipped(log.Skipped());
    // Each time counts the packet the stroke starts at, as a count of packets
    // times their period would: without a gap, the packets read so far.
    for (std::size_t i = 1; i < gStrokeTab.size(); ++i)
        gStrokeTab[i].Time += period;
    return true;
}

bool SaveStrokeTable(const QString& title)
{
    // Named after the session, beside its file: without a session there is no
    // such place, and a scan that saves on its own says nothing of it.
    if (!mGlobData::SessionOpen())
        return false;
    const QString path = gSessionFolder + gSessionName + QStringLiteral(".str");
    const QString tab = QStringLiteral("\t");
    const QString crlf = QStringLiteral("\r\n");
    QString text = gSessionName + tab + title + crlf;
    text += QStringLiteral("N\tTime\tRate\tSpeed\tDistance") + crlf;
    const QString two = QStringLiteral("00.00");
    for (std::size_t i = 0; i + 1 < gStrokeTab.size(); ++i) {
        const StrokeRec& r = gStrokeTab[i];
        text += NumText::Format(int(i), QStringLiteral("00")) + tab +
                NumText::Format((r.Time - gStrokeTab[0].Time) / 60, two) + tab + NumText::Format(r.Rate, two) + tab +
                NumText::Format(r.Speed, two) + tab + NumText::Format(r.Distance, QStringLiteral("00.0")) + tab + crlf;
    }
    text += QStringLiteral("End") + crlf;
    if (!mGlobFunc::WriteAtomic(path, text.toUtf8())) {
        Dialogs::MsgBox(QStringLiteral("Can't open file: ") + path);
        return false;
    }
    return true;
}

bool AverageStrokes(int32_t first, int32_t last, int32_t& count, double& rate, double& speed)
{
    const int64_t upper = int64_t(gStrokeTab.size()) - 1;
    if (!(first >= 0 && first < last && last < upper))
        return false;
    double periodSum = 0, speedSum = 0;
    int32_t n = 0;
    // A row holds the stroke that ends there: the strokes from start first to
    // start last stand in rows first + 1 to last.
    for (int32_t i = first + 1; i <= last; ++i) {
        const StrokeRec& r = gStrokeTab[std::size_t(i)];
        if (!(r.Rate > 0))
            continue;
        periodSum += 60 / r.Rate;
        speedSum += r.Speed;
        ++n;
    }
    count = n;
    // The rate of the strokes together, as the data view's boxes give it for
    // their samples: 60 over their mean period, not the mean of their rates.
    rate = mGlobFunc::SafeDiv(60 * n, periodSum);
    speed = mGlobFunc::SafeDiv(speedSum, n);
    return true;
}

LogStart ReadLogStart(const QString& path, qint64 span)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return LogStart::Unreadable;
    // A packet cut short is believed only when whole packets follow it; two in
    // a row are the most a recording holds (a packet cut, and the one an older
    // framer swallowed part of).
    constexpr int kCutsInARow = 2;
    constexpr qint64 kLongestPacket = PacketFramer::kHeaderBytes + PacketFramer::kLongestPayload;
    const qint64 wanted = std::max<qint64>(span, 1) + (kCutsInARow + 1) * kLongestPacket;
    const QByteArray head = f.read(wanted);
    const bool ended = head.size() < wanted;
    const auto* b = reinterpret_cast<const uint8_t*>(head.constData());
    const qint64 size = head.size();
    qint64 at = 0;
    int cuts = 0;
    // The packet after a cut one is whole, and another begins where it ends.
    bool afterCut = false;
    while (at < size && (at < span || cuts > 0 || afterCut)) {
        if ((b[at] & 0x80) == 0)
            return LogStart::NoPackets;
        if (afterCut && at >= span)
            break;
        const auto look =
            PacketFramer::LookAt({b + at, static_cast<size_t>(size - at)}, PacketFramer::kLongestPayload, ended);
        if (look.Is == PacketFramer::Look::Short)
            // The file ends inside a packet (a log cut short), or the head read does.
            return cuts > 0 && ended ? LogStart::NoPackets : LogStart::Packets;
        if (look.Is == PacketFramer::Look::Cut) {
            if (++cuts > kCutsInARow)
                return LogStart::NoPackets;
            afterCut = false;
        } else {
            afterCut = cuts > 0;
            cuts = 0;
        }
        at += look.Length;
    }
    return LogStart::Packets;
}

bool CheckRawLog(const QString& path)
{
    switch (ReadLogStart(path)) {
    case LogStart::Packets: return true;
    case LogStart::Unreadable: Dialogs::MsgBox(QStringLiteral("Can't open file: ") + path); return false;
    case LogStart::NoPackets: break;
    }
    Dialogs::MsgBox(QStringLiteral("\"") + path +
                        QStringLiteral("\" is not a raw log: it does not begin with a telemetry packet.\n\n"
                                       "It was not opened."),
                    Dialogs::Buttons::OK, QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
    return false;
}

bool CheckReplayLog(const QString& path)
{
    if (!CheckRawLog(path))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Dialogs::MsgBox(QStringLiteral("Can't open file: ") + path);
        return false;
    }
    PacketFramer framer;
    framer.Feed(f.read(PacketFramer::kHeaderBytes + 128 * 128));
    if (Packet first; framer.Next(first, f.atEnd()))
        return true;
    Dialogs::MsgBox(QStringLiteral("\"") + path +
                        QStringLiteral("\" holds no whole telemetry packet: there is nothing to replay.\n\n"
                                       "It was not opened."),
                    Dialogs::Buttons::OK, QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
    return false;
}

} // namespace mZQR
