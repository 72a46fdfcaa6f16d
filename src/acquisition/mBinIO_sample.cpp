/*
 * Reads the primary data file into gData, checks whether a file may be one, and works on a sample
 * matrix in place by rebasing its time row and replacing spikes, then writes a range of gData out
 * as text. The reader decodes every field through le, so bytes missing at the file's end read as
 * 0. It passes each time through one LogClock and the distance row through one LogCounter in
 * sample order, because each sample's restart state depends on the samples before it. Failures to
 * open or write all give the message built by reportCantOpen.
 */
#include "acquisition/mBinIOSample.h"

#include "acquisition/mZQRRaw.h"
#include "core/LogClock.h"
#include "core/MainFormLink.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace mBinIO {

namespace {

// A little-endian field of a byte buffer; a field not wholly inside it reads
// as 0, as a read past the end of the file leaves its value at 0.
uint64_t le(const QByteArray& buf, qint64 at, int width)
{
    // Checking the whole field against the size means a field cut off by the end of the buffer
    // gives 0, not its first bytes.
    if (at < 0 || at + width > buf.size())
        return 0;
    uint64_t v = 0;
    for (int i = 0; i < width; ++i)
        v |= uint64_t(uint8_t(buf[qsizetype(at + i)])) << (8 * i);
    return v;
}

double leDouble(const QByteArray& buf, qint64 at) { return std::bit_cast<double>(le(buf, at, 8)); }

int32_t leInt32(const QByteArray& buf, qint64 at) { return std::bit_cast<int32_t>(uint32_t(le(buf, at, 4))); }

void reportCantOpen(const QString& path) { Dialogs::MsgBox(QStringLiteral("Can't open file: ") + path); }

} // namespace

bool ReadSampleFile(const QString& path, std::vector<double>* restarts)
{
    if (restarts)
        restarts->clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        reportCantOpen(path);
        return false;
    }
    const QByteArray header = f.read(kSampleFileHeader);
    // Offset 12 is taken as the last sample index (it becomes lastSample after clamping); offsets
    // 16 and 24 hold the real distance and time.
    const int32_t n = leInt32(header, 12);
    const double distReal = leDouble(header, 16);
    const double timeReal = leDouble(header, 24);

    const int channels = std::max<int>(gSess.Main.ChanCount, 0);
    const qint64 sampleBytes = qint64(channels + 1) * 8;
    // The header's count is only believed as far as the file bears it out, so
    // a damaged count can neither claim unbounded memory nor pad with zeros.
    const qint64 bodyBytes = std::max<qint64>(f.size() - kSampleFileHeader, 0);
    // This rounds up, so a partly stored last sample still counts. With 3 channels a sample is 32
    // bytes, and a 100-byte body gives 4 samples. The fourth is all zeros, since none of its
    // 8-byte fields is wholly stored.
    const qint64 present = (bodyBytes + sampleBytes - 1) / sampleBytes;
    // With n = 10 and 4 samples present, the matrix ends at sample 3; a negative n gives sample 0
    // alone.
    const qint64 lastSample = std::clamp<qint64>(n, 0, std::max<qint64>(present - 1, 0));

    // A header shorter than 800 bytes leaves the body empty, so every sample reads as zeros.
    const QByteArray body = header.size() == kSampleFileHeader ? f.read((lastSample + 1) * sampleBytes) : QByteArray();
    f.close();

    SampleMatrix& data = gData.Fresh(channels, int(lastSample));
    // One clock and one counter serve all samples, because their state carries from each sample to
    // the next.
    LogClock clock(gSess.Main.SamplePeriod);
    LogCounter distance;
    const bool distanceRow = HasUnitDistance(gSess.Main.SysMode) && kUnitDistance <= channels;
    for (int s = 0; s <= int(lastSample); ++s) {
        const qint64 base = qint64(s) * sampleBytes;
        for (int ch = 0; ch <= channels; ++ch)
            data(ch, s) = leDouble(body, base + qint64(ch) * 8);
        // Samples stored from a log whose unit's clock started again.
        data(0, s) = clock.Next(data(0, s));
        // Broke and Restarted describe the time just passed to Next, so they are asked only after
        // it.
        if (clock.Broke())
            data.MarkBreak(s);
        if (clock.Restarted() && restarts)
            restarts->push_back(data(0, s));
        // The counter is told whether the clock restarted at this very sample.
        if (distanceRow)
            data(kUnitDistance, s) = distance.Next(data(kUnitDistance, s), clock.Restarted());
    }
    // These are set only after the matrix is filled; an open failure returns before either
    // changes.
    gDistReal = distReal;
    gTimeReal = timeReal;
    return true;
}

bool CheckSampleFile(const QString& path)
{
    const mZQR::LogStart start = mZQR::ReadLogStart(path, kSampleFileHeader);
    // Unreadable is tested first, so a missing file gets the open message rather than the size
    // one.
    if (start == mZQR::LogStart::Unreadable) {
        reportCantOpen(path);
        return false;
    }
    QString why;
    if (QFileInfo(path).size() < kSampleFileHeader)
        why = QStringLiteral("it is shorter than the %1-byte header of one").arg(kSampleFileHeader);
    else if (start == mZQR::LogStart::Packets)
        why = QStringLiteral("it is a raw log");
    else
        return true;
    Dialogs::MsgBox(QStringLiteral("\"") + path + QStringLiteral("\" is not a primary data file: ") + why +
                        QStringLiteral(".\n\nIt was not opened."),
                    Dialogs::Buttons::OK, QStringLiteral("Warning!"), Dialogs::Icon::Exclamation);
    return false;
}

bool RebaseTime(SampleMatrix& data)
{
    const int u = data.LastSample();
    // u is the last index, so u - 1 <= 1 means three samples or fewer.
    if (u - 1 <= 1)
        return false;
    std::vector<double>& t = data.Row(0);
    int first = -1;
    // The last sample is not searched. Times 0, 0, 5, 6, 7 give first = 2 and become 0, 0, 0, 1,
    // 2; samples before first are kept as they are.
    for (int i = 0; i <= u - 1; ++i) {
        if (t[std::size_t(i)] > 0) {
            first = i;
            break;
        }
    }
    // When no time is positive nothing moves, yet the result is true.
    if (first < 0)
        return true;
    const double t0 = t[std::size_t(first)];
    // The last sample moves with the others, so the time row stays one clock.
    for (int i = first; i <= u; ++i)
        t[std::size_t(i)] -= t0;
    return true;
}

bool ComputeDiffStats(SampleMatrix& data)
{
    const int u = data.LastSample();
    const int m = u - 1;
    if (m <= 1)
        return false;
    // Clamped to the channel table, so Calibr[k] below is always in range.
    const int lastRow = std::min<int>(data.LastRow(), int(gSess.Calibr.size()) - 1);
    for (int k = 1; k <= lastRow; ++k) {
        std::vector<double>& x = data.Row(k);
        double sum = 0, sumSq = 0, sumAbs = 0;
        // The first pass gathers the sum, the square sum and the absolute sum of the neighbour
        // differences, for the mean and the spread.
        for (int s = 0; s <= m; ++s) {
            const double d = x[std::size_t(s + 1)] - x[std::size_t(s)];
            sum += d;
            sumSq += d * d;
            sumAbs += std::fabs(d);
        }
        const double mean = sum / m;
        // A channel that steps by an almost constant amount can leave the
        // variance a rounding error below 0: its spread is then 0.
        const double variance = sumSq / m - mean * mean;
        const double sd = variance > 0 ? std::sqrt(variance) : 0.0;
        // With mean |d| 2, SD 1 and gStdFilter 3 the limit is 5. A value 10 above both neighbours
        // is replaced; a single step of 10 is not, since only one of its differences is large.
        const double limit = sumAbs / m + gStdFilter * sd;

        const double lo = gSess.Calibr[std::size_t(k)].Min;
        const double hi = gSess.Calibr[std::size_t(k)].Max;
        // Replacement is in place and moves forward, so x[s - 1] is the value already replaced;
        // the first and last samples are never changed.
        for (int s = 1; s <= m; ++s) {
            const double v = x[std::size_t(s)];
            const double a = std::fabs(v - x[std::size_t(s - 1)]);
            const double b = std::fabs(x[std::size_t(s + 1)] - v);
            if (v > hi || v < lo || (a > limit && b > limit))
                x[std::size_t(s)] = (x[std::size_t(s - 1)] + x[std::size_t(s + 1)]) / 2;
        }
    }
    return true;
}

bool ExportSamplesText(const QString& path, int32_t first, int32_t last)
{
    const int u = gData.LastSample();
    // first must lie before the last sample; last is only lowered, never rejected for being too
    // large.
    if (!(first >= 0 && first < u && last >= 0))
        return false;
    last = std::min(last, u);

    if (gMainForm)
        gMainForm->UpdateStatus(QStringLiteral("Writing File ") + path);

    mGlobFunc::AtomicFile f(path);
    if (!f.Open()) {
        reportCantOpen(path);
        return false;
    }

    static const QString tab = QStringLiteral("\t");
    static const QByteArray crlf("\r\n");
    QString line = QStringLiteral("N\tT\t");
    for (std::size_t c = 1; c < gSess.Calibr.size(); ++c)
        line += gSess.Calibr[c].ParamID + tab;
    QByteArray out = line.toUtf8() + crlf;

    const int lastRow = gData.LastRow();
    const QString timePattern = QStringLiteral("0.000");
    const QString valuePattern = QStringLiteral("0.000000000");
    int shown = 0;
    for (int r = first; r <= last; ++r) {
        line = NumText::Format(r, QStringLiteral("0")) + tab + NumText::Format(gData(0, r), timePattern) + tab;
        for (int j = 1; j <= lastRow; ++j)
            line += NumText::Format(gData(j, r), valuePattern) + tab;
        out += line.toUtf8();
        out += crlf;
        // Text is flushed in chunks of about 64 KiB, so the whole export is never held at once.
        if (out.size() >= (1 << 16)) {
            // Nothing more is worth formatting once a write has failed.
            if (!f.Write(out))
                break;
            out.clear();
        }
        // The percentage is of the whole matrix, not of the range, and is sent only when it
        // changes.
        const int p = int(double(r) / u * 100);
        if (p != shown) {
            if (gMainForm)
                gMainForm->UpdateProgress(int16_t(p));
            shown = p;
        }
    }
    // This is also reached after a failed chunk write; the old file stays unless Commit succeeds.
    if (!f.Write(out) || !f.Commit()) {
        reportCantOpen(path);
        return false;
    }
    return true;
}

} // namespace mBinIO
