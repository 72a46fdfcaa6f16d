#include "acquisition/mPMI.h"

#include "core/mGlobData.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/PMDevice.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace mPMI {

namespace {

const QString kProductPM4 = QStringLiteral("Concept2 Performance Monitor 4 (PM4)");
const QString kOK = QStringLiteral("OK!");
const QString kOutOfRange = QStringLiteral("Secs Value out of range");
constexpr int kClearedRspWords = 64;
constexpr int16_t kPollRspLen = 100;

// get pace, get cadence, get power, then the monitor's own wrapper (5 bytes):
// get stroke state, get work time, get work distance, get stroke statistics (parameter 0).
constexpr std::array<int32_t, 10> kPollCmd{0xA6, 0xA7, 0xB4, 0x1A, 0x05, 0xBF, 0xA0, 0xA3, 0x6E, 0x00};

// v read back from its 15-significant-digit text: the decimal value the number
// texts stand for, free of binary noise such as 404.99999999999994 for 4.05 * 100.
double fifteenDigits(double v)
{
    if (!std::isfinite(v))
        return v;
    char buf[40];
    const auto w = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    double r = v;
    std::from_chars(buf, w.ptr, r);
    return r;
}

// Plain decimal text of a double: up to 15 significant digits, no exponent.
QString plainText(double x)
{
    if (!std::isfinite(x))
        return QString::number(x);
    if (x == 0)
        return QStringLiteral("0");
    char buf[40];
    const auto w = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
    const std::string s(buf, w.ptr);
    const size_t e = s.find('e');
    const bool negative = s[0] == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (s[i] != '.')
            digits += s[i];
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int exponent = std::atoi(s.c_str() + e + 1);
    const int before = exponent + 1; // digits before the point
    std::string out = negative ? "-" : "";
    if (before <= 0) {
        out += "0." + std::string(size_t(-before), '0') + digits;
    } else if (size_t(before) >= digits.size()) {
        out += digits + std::string(size_t(before) - digits.size(), '0');
    } else {
        out += digits.substr(0, size_t(before)) + '.' + digits.substr(size_t(before));
    }
    return QString::fromLatin1(out);
}

int64_t word(const std::array<int32_t, kRspWords>& rsp, int i) { return int64_t(rsp[size_t(i)]); }

// A version or serial call on the reply buffer: its text when the call succeeds.
template <typename Call>
void readText(Call call, QString& into)
{
    ResetReplyBuffer();
    QByteArray buf = gPMReplyBuf.toLatin1();
    const uint16_t len = uint16_t(std::max<int16_t>(gPMReplyLen, 0));
    if (buf.size() < len)
        buf.append(len - buf.size(), ' ');
    gPMError = call(uint16_t(gPMUnit), buf.data(), len);
    gPMReplyBuf = QString::fromLatin1(buf);
    if (gPMError == 0)
        into = StripNulls(gPMReplyBuf);
}

} // namespace

void ResetReplyBuffer()
{
    gPMReplyLen = 32;
    gPMError = 999;
    gPMReplyBuf = QString(32, u' ');
}

QString StripNulls(const QString& s)
{
    const qsizetype i = s.indexOf(QChar(0));
    return i < 0 ? s : s.left(i);
}

void PMInit()
{
    gPMUnit = 0;
    gPMError = PMDevice::DDI_init();

    gPMProductPM4 = kProductPM4;
    QByteArray name = gPMProductPM4.toLatin1();
    uint16_t count = uint16_t(gPMCount);
    gPMError = PMDevice::DDI_discover_pm3s(name, 0, count);
    gPMCount = int16_t(count);
    gPMProductPM4 = QString::fromLatin1(name);

    readText(PMDevice::DDI_fw_version, gPMFirmware);
    readText(PMDevice::DDI_hw_version, gPMHardware);
    readText(PMDevice::DDI_serial_number, gPMSerial);

    ResetReplyBuffer();
    gPMError = PMDevice::CSAFE_init_protocol(0);
}

QString PMCommand(int16_t n)
{
    std::fill_n(gPMRsp.begin(), kClearedRspWords, 0);
    gPMCmdLen = n;
    // Never more reply words than the table holds.
    uint16_t rspLen = uint16_t(std::clamp<int>(gPMRspLen, 0, kRspWords));
    gPMCmdError = PMDevice::CSAFE_command(0, uint16_t(n), gPMCmd, rspLen, gPMRsp);
    gPMRspLen = int16_t(rspLen);
    if (gPMCmdError == 0)
        return kOK;
    return QStringLiteral("CSAFE Command Error.  Command = ") + QString::number(gPMCmd[0]);
}

PMPollRec DecodeReply(const std::array<int32_t, kRspWords>& rsp)
{
    auto w = [&rsp](int i) { return word(rsp, i); };
    auto d = [&rsp](int i) { return double(word(rsp, i)); };
    PMPollRec v;
    v.Pace = w(3) * 256 + w(2);
    v.Rate = w(8) * 256 + w(7);
    v.Power = w(13) * 256 + w(12);
    v.StrokeState = NumText::ToInt16(d(19));
    v.WorkTime = (d(25) * 16777216.0 + d(24) * 65536.0 + d(23) * 256.0 + d(22) + d(26)) / 100.0;
    v.WorkDist = (d(32) * 16777216.0 + d(31) * 65536.0 + d(30) * 256.0 + d(29) + d(33)) / 10.0;
    v.StrokeDist = double(w(37) * 256 + w(36)) / 100.0;
    v.DriveTime = d(38) / 100.0;
    v.RecovTime = double(w(40) * 256 + w(39)) / 100.0;
    v.StrokeLen = d(41) / 100.0;
    v.DriveCount = w(43) * 256 + w(42);
    return v;
}

QString PollLine(const PMPollRec& v)
{
    const QString sep = QStringLiteral(", ");
    return FormatTime(double(v.Pace) / 2.0, 1) + sep + QString::number(v.Rate) + sep + QString::number(v.Power) +
           sep + QString::number(v.StrokeState) + sep + FormatTime(v.WorkTime, 2) + sep +
           FormatNumber(v.WorkDist, 1) + sep + NumText::ShortText(v.StrokeDist) + sep +
           NumText::ShortText(v.DriveTime) + sep + NumText::ShortText(v.RecovTime) + sep +
           NumText::ShortText(v.StrokeLen) + sep + QString::number(v.DriveCount);
}

PollResult Poll()
{
    ResetReplyBuffer();
    std::copy(kPollCmd.begin(), kPollCmd.end(), gPMCmd.begin());
    gPMRspLen = kPollRspLen;
    PollResult r;
    if (PMCommand(int16_t(kPollCmd.size())) != kOK)
        return r;
    r.Ok = true;
    gPMPoll = DecodeReply(gPMRsp);
    r.Line = PollLine(gPMPoll);

    r.StateChanged = gPMPoll.StrokeState != gPMPrev.StrokeState;
    gPMPrev.StrokeState = gPMPoll.StrokeState;

    r.StatsChanged = gPMPoll.StrokeDist != gPMPrev.StrokeDist || gPMPoll.DriveTime != gPMPrev.DriveTime ||
                     gPMPoll.RecovTime != gPMPrev.RecovTime || gPMPoll.StrokeLen != gPMPrev.StrokeLen ||
                     gPMPoll.DriveCount != gPMPrev.DriveCount;
    gPMPrev.StrokeDist = gPMPoll.StrokeDist;
    gPMPrev.DriveTime = gPMPoll.DriveTime;
    gPMPrev.RecovTime = gPMPoll.RecovTime;
    gPMPrev.StrokeLen = gPMPoll.StrokeLen;
    gPMPrev.DriveCount = gPMPoll.DriveCount;
    return r;
}

// ---------------------------------------------------------------------------
// The comparison log

void OpenPMLog()
{
    static const char* const kColumns[] = {
        "ZQR N", "PMI N", "ZQR Rate", "PMI Rate", "ZQR Drive", "PMI Drive", "ZQR Recov", "PMI Recov",
        "ZQR Length", "PMI Length", "ZQR Power", "PMI Power", "ZQR PeakForce", "PMI PeakForce",
        "ZQR Impulse", "PMI Impulse", "ZQR AverForce", "PMI AverForce", "ZQR WPS", "PMI WPS",
        "PMI Pace/500", "ZQR MaxForceT"};

    // The log and the counter it takes belong to the session.
    if (!mGlobData::RequireSession(QStringLiteral("No comparison log was started.")))
        return;
    const QString path = gSessionFolder + QStringLiteral("PMlog") +
                         NumText::Format(gSess.Main.SampleCount, QStringLiteral("000")) + QStringLiteral(".csv");
    // Its own name: the raw log's name stays for the data view of the recording.
    gPMLogFileName = path;

    QByteArray header;
    for (const char* c : kColumns) {
        if (!header.isEmpty())
            header += '\t';
        header += c;
    }
    header += "\r\n";

    auto f = std::make_unique<QFile>(path);
    // Unbuffered: a line that the disk cannot take fails at its own write, where it is seen.
    const bool opened = f->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    // A log that cannot take its first line (a full disk) counts as one that cannot be opened.
    if (!opened || f->write(header) != header.size() || !f->flush()) {
        if (opened) {
            f->close();
            f->remove();
        }
        // A log already open stays open and in use.
        Dialogs::MsgBox(QStringLiteral("Can't open Log file: ") + path);
        return;
    }
    // The new counter is stored before the log is used. A session file that cannot
    // take it (its writer says why) starts no log: the next one would take this
    // log's name again and replace it.
    const int16_t counter = gSess.Main.SampleCount;
    gSess.Main.SampleCount = int16_t(counter + 1);
    if (!mTextIO::WriteSessionFile(gCurrentFile, gSess, QStringLiteral("Any"))) {
        gSess.Main.SampleCount = counter;
        f->close();
        f->remove();
        return;
    }
    // A log opened earlier is not left open behind the new one.
    gPMLogNo = std::move(f);
    gPMLogOn = true;
}

// ---------------------------------------------------------------------------
// Number and time texts

double RoundTo(double x, int16_t n)
{
    const double m = std::fabs(x);
    const double s = x >= 0 ? 1.0 : -1.0;
    const double p = std::pow(10.0, double(n));
    // The product is taken at its 15 significant digits, so 4.05 stays 405
    // hundredths rather than falling to 404.99999999999994 and then 4.04.
    const double q = fifteenDigits(p * m);
    double v = std::trunc(q);
    if (s < 0 && v < q)
        v += 1;
    return s * v / p;
}

QString IntegerText(double x)
{
    const QString t = plainText(x);
    const qsizetype i = t.lastIndexOf(u'.');
    return i < 0 ? t : t.left(i);
}

QString FractionDigits(double x)
{
    const QString t = plainText(x);
    const qsizetype i = t.lastIndexOf(u'.');
    return i < 0 ? QString() : t.mid(i + 1);
}

QString FractionText(double x, int16_t n)
{
    if (n < 1)
        return QString();
    const QString f = FractionDigits(RoundTo(x, n));
    if (f.size() <= n)
        return u'.' + f + QString(n - f.size(), u'0');
    return u'.' + f.left(n);
}

QString SecondsToHMS(int32_t s)
{
    const QString sign = s < 0 ? QStringLiteral("-") : QString();
    const int64_t a = std::abs(int64_t(s));
    if (a > 360000000)
        return kOutOfRange;
    const int64_t h = a / 3600;
    const int64_t m = (a - 3600 * h) / 60;
    const int64_t c = a - 3600 * h - 60 * m;
    auto two = [](int64_t v) { return QString::number(v).rightJustified(2, u'0'); };
    QString hours, minutes;
    if (h == 0) {
        if (m != 0)
            minutes = QString::number(m);
    } else {
        hours = QString::number(h) + u':';
        minutes = two(m);
    }
    return sign + hours + minutes + u':' + two(c);
}

QString FormatTime(double x, int16_t n)
{
    const double r = RoundTo(x, n);
    const int32_t whole = NumText::ToInt32(NumText::Val(IntegerText(r)));
    QString t = SecondsToHMS(whole);
    if (t == kOutOfRange)
        return t;
    // Less than a second below zero: the whole part is 0 and carries no sign of its own.
    if (r < 0 && whole == 0)
        t = u'-' + t;
    return t + FractionText(r, n);
}

QString FormatNumber(double x, int16_t n)
{
    const double r = RoundTo(x, n);
    return IntegerText(r) + FractionText(r, n);
}

void ResetState()
{
    gPMError = gPMUnit = gPMCount = 0;
    gPMProductPM4.clear();
    gPMReplyBuf.clear();
    gPMReplyLen = 0;
    gPMFirmware.clear();
    gPMHardware.clear();
    gPMSerial.clear();
    gPMCmd = {};
    gPMCmdLen = 0;
    gPMRsp = {};
    gPMRspLen = 0;
    gPMCmdError = 0;
    gPMPoll = PMPollRec{};
    gPMPrev = PMPollRec{};
    gPMLogNo.reset();
    gPMLogOn = false;
    gPMLogFileName.clear();
}

} // namespace mPMI
