// The performance monitor link: number and time texts, the CSAFE command
// frames sent through the vendor library's stand-in, the decoding of the poll
// reply, the monitor window with no monitor and with a scripted one, and the
// comparison log.
#include "acquisition/fPMI.h"
#include "acquisition/mBinIO.h"
#include "acquisition/mPMI.h"
#include "core/mGlobData.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/PMDevice.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnv.h"
#include "support/UnitLink.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace mPMI;

namespace {

// The window's status texts; each is written with CR LF after it, and the newest text goes above
// the older ones in a box.
const QString kNoPMs = QStringLiteral("No PMs detected.....");
const QString kInitialised = QStringLiteral("Initialised.....");
const QString kShutdown = QStringLiteral("Shutdown Complete.....");
const QString kNoShutdown = QStringLiteral("No SDK Shutdown!.....");
// The boxes' own text uses CR LF, while the plain text the edit control shows has a bare line feed
// instead.
const QString kCRLF = QStringLiteral("\r\n");

// The poll command as the monitor gets it: get pace, cadence, power, then the
// monitor's wrapper of 5 bytes with stroke state, work time, work distance and
// stroke statistics (its parameter byte 0).
const std::vector<int32_t> kPollFrame{0xA6, 0xA7, 0xB4, 0x1A, 0x05, 0xBF, 0xA0, 0xA3, 0x6E, 0x00};

// What the monitor reports in one poll reply.
struct Monitored {
    // Each field holds the raw integer the monitor sends; the scaling to seconds, metres or
    // hundredths happens in DecodeReply and PollLine.
    int32_t Pace = 0, Rate = 0, Power = 0, State = 0;
    int64_t WorkTime = 0; // hundredths, bytes 22 to 25
    int32_t WorkTimeFrac = 0;
    int64_t WorkDist = 0; // tenths, bytes 29 to 32
    int32_t WorkDistFrac = 0;
    int32_t StrokeDist = 0, DriveTime = 0, RecovTime = 0, StrokeLen = 0, DriveCount = 0;
};

// A poll reply laid out as the monitor answers the poll command: each answer
// is its command byte, its byte count and its bytes, low byte first.
std::vector<int32_t> PollReply(const Monitored& m)
{
    // 44 words cover the whole poll reply: the first answer's command byte is at 0 and the last
    // statistic ends at 43.
    std::vector<int32_t> w(44, 0);
    // Writes v into `bytes` words starting at `at`, low byte first. For example, put(2, 300, 2)
    // writes 0x2C then 0x01.
    auto put = [&w](int at, int64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            w[size_t(at + i)] = int32_t((v >> (8 * i)) & 0xFF);
    };
    // The three direct answers each take five words: command byte, the count 3, a 2-byte value and
    // one constant trailing word. The trailing constants are copied as given and are not computed
    // from the value.
    w[0] = 0xA6, w[1] = 3, put(2, m.Pace, 2), w[4] = 0x56;
    w[5] = 0xA7, w[6] = 3, put(7, m.Rate, 2), w[9] = 0x54;
    w[10] = 0xB4, w[11] = 3, put(12, m.Power, 2), w[14] = 0x58;
    // The wrapper's count of 27 spans words 17 to 43: the 3-word state answer, two 7-word counters
    // and the 10-word statistics answer.
    w[15] = 0x1A, w[16] = 27;
    w[17] = 0xBF, w[18] = 1, w[19] = m.State;
    // A 4-byte counter is followed by one extra word. DecodeReply adds that word to the counter's
    // last unit, as the edge cases below show.
    w[20] = 0xA0, w[21] = 5, put(22, m.WorkTime, 4), w[26] = m.WorkTimeFrac;
    w[27] = 0xA3, w[28] = 5, put(29, m.WorkDist, 4), w[33] = m.WorkDistFrac;
    w[34] = 0x6E, w[35] = 8, put(36, m.StrokeDist, 2), w[38] = m.DriveTime, put(39, m.RecovTime, 2);
    w[41] = m.StrokeLen, put(42, m.DriveCount, 2);
    return w;
}

// Pads the reply into the full response table. Words after the reply stay zero, so DecodeReply
// sees what gPMRsp would hold after PMCommand has cleared it.
std::array<int32_t, kRspWords> AsRsp(const std::vector<int32_t>& words)
{
    std::array<int32_t, kRspWords> r{};
    std::copy(words.begin(), words.end(), r.begin());
    return r;
}

// Switches the device layer to its script and resets nothing else. Each test sets only the fields
// it needs on the returned monitor and relies on the rest as the script leaves them.
PMDevice::Monitor& ScriptedMonitor(uint16_t units)
{
    PMDevice::SetScripted(true);
    PMDevice::Monitor& m = PMDevice::Script();
    m.Units = units;
    return m;
}

// Queues one successful poll answer. Each PMCommand consumes the front reply, so the order of
// QueueReply calls is the order of the polls.
void QueueReply(const Monitored& v) { PMDevice::Script().Replies.push_back({PMDevice::Ok, PollReply(v)}); }

// Reads the session file back from disk rather than gSess, so the tests can check that the new
// counter was written and not only held in memory.
int16_t StoredCounter(const QString& path)
{
    SessionRec rec;
    EXPECT_TRUE(mTextIO::ReadSessionFile(path, rec, QStringLiteral("Any")));
    return rec.Main.SampleCount;
}

} // namespace

// ---------------------------------------------------------------------------
// Number and time texts

TEST(PMTexts, RoundToRoundsDownToTheDecimals)
{
    struct Case {
        double x;
        int16_t n;
        double want;
    };
    // RoundTo moves toward minus infinity: -2.51 gives -2.6, and -2.5 with no decimals gives -3.
    // An exact product such as 4.05 * 100 still counts as 405, not 404.
    const Case cases[] = {
        {2.57, 1, 2.5},    {-2.51, 1, -2.6}, {-2.5, 1, -2.5}, {2.5, 0, 2},        {-2.5, 0, -3},
        {-2, 0, -2},       {0, 2, 0},        {1234.56789, 3, 1234.567},           {-0.001, 2, -0.01},
        // Binary noise in the product does not take a hundredth off: 4.05 * 100 is 404.99999999999994.
        {4.05, 2, 4.05},   {-4.05, 2, -4.05}, {1.15, 2, 1.15}, {0.29, 2, 0.29},   {0.1 + 0.2, 1, 0.3},
        {-(0.1 + 0.2), 1, -0.3},
    };
    // The message names both inputs, because the same x appears more than once with different
    // decimals.
    for (const Case& c : cases)
        EXPECT_EQ(RoundTo(c.x, c.n), c.want) << c.x << " with " << c.n;
}

TEST(PMTexts, IntegerAndFractionDigitsOfThePlainText)
{
    struct Case {
        double x;
        const char* integer;
        const char* fraction;
    };
    // The integer text keeps the sign even when its digits are zero (-0.25 gives "-0"). A whole
    // number has an empty fraction.
    const Case cases[] = {
        {2.5, "2", "5"},      {3, "3", ""},     {-0.25, "-0", "25"},  {1234.125, "1234", "125"},
        // Plain decimal text, never an exponent.
        {1e-5, "0", "00001"}, {1.5e20, "150000000000000000000", ""}, {0, "0", ""},
        {-65.5, "-65", "5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntegerText(c.x), QLatin1String(c.integer)) << c.x;
        EXPECT_EQ(FractionDigits(c.x), QLatin1String(c.fraction)) << c.x;
    }
}

TEST(PMTexts, FractionTextHasExactlyTheDecimalsAsked)
{
    // Zero or negative decimals give an empty text, not a lone point. Extra digits are cut off,
    // not rounded: 2.5678 with two decimals gives ".56".
    EXPECT_EQ(FractionText(2.5, 0), QString());
    EXPECT_EQ(FractionText(2.5, -1), QString());
    EXPECT_EQ(FractionText(2.5, 3), QStringLiteral(".500"));
    EXPECT_EQ(FractionText(7, 2), QStringLiteral(".00"));
    EXPECT_EQ(FractionText(2.5678, 2), QStringLiteral(".56"));
    EXPECT_EQ(FractionText(4.05, 2), QStringLiteral(".05"));
}

TEST(PMTexts, SecondsToHMS)
{
    struct Case {
        int32_t s;
        const char* want;
    };
    // Hours and minutes are dropped while they are zero, so 5 s gives ":05". The accepted range is
    // plus or minus 360000000 s, which is 100000 hours; one second more on either side gives the
    // message.
    const Case cases[] = {
        {0, ":00"},          {5, ":05"},        {59, ":59"},         {60, "1:00"},
        {65, "1:05"},        {600, "10:00"},    {3599, "59:59"},     {3600, "1:00:00"},
        {3605, "1:00:05"},   {-65, "-1:05"},    {-5, "-:05"},        {360000000, "100000:00:00"},
        {360000001, "Secs Value out of range"}, {-360000001, "Secs Value out of range"},
        {INT32_MAX, "Secs Value out of range"}, {INT32_MIN, "Secs Value out of range"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SecondsToHMS(c.s), QLatin1String(c.want)) << c.s;
}

TEST(PMTexts, FormatTimeAndFormatNumber)
{
    struct Case {
        double x;
        int16_t n;
        const char* time;
        const char* number;
    };
    // Both texts round down before formatting. For example, 105.27 with one decimal is 105.2,
    // which is 1 min 45.2 s. -65.25 rounds down to -65.3, hence "-1:05.3".
    const Case cases[] = {
        {105.27, 1, "1:45.2", "105.2"},
        {105, 1, "1:45.0", "105.0"},
        {65.5, 2, "1:05.50", "65.50"},
        {9.5, 2, ":09.50", "9.50"},
        {12.56, 1, ":12.5", "12.5"},
        {4.05, 2, ":04.05", "4.05"},
        {3605.99, 0, "1:00:05", "3605"},
        {-65.25, 1, "-1:05.3", "-65.3"},
        // Less than a second below zero keeps its sign.
        {-0.3, 1, "-:00.3", "-0.3"},
        {0.05, 1, ":00.0", "0.0"},
        {360000000.5, 1, "100000:00:00.5", "360000000.5"},
        // Out of range: no fraction after the message, even past the 32-bit range.
        {360000001.25, 2, "Secs Value out of range", "360000001.25"},
        {1e12, 1, "Secs Value out of range", "1000000000000.0"},
        {-1e12, 1, "Secs Value out of range", "-1000000000000.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatTime(c.x, c.n), QLatin1String(c.time)) << c.x << " with " << c.n;
        EXPECT_EQ(FormatNumber(c.x, c.n), QLatin1String(c.number)) << c.x << " with " << c.n;
    }
}

TEST(PMTexts, StripNullsAndReplyBuffer)
{
    // The text ends at the first NUL, so whatever follows it is dropped.
    EXPECT_EQ(StripNulls(QStringLiteral("abc") + QChar(0) + QStringLiteral("def")), QStringLiteral("abc"));
    EXPECT_EQ(StripNulls(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(StripNulls(QString(QChar(0))), QString());
    EXPECT_EQ(StripNulls(QString()), QString());

    // The reply buffer is reset to 32 blanks, with error 999 as the value meaning that no call has
    // reported yet.
    ResetReplyBuffer();
    EXPECT_EQ(gPMReplyLen, 32);
    EXPECT_EQ(gPMError, 999);
    EXPECT_EQ(gPMReplyBuf, QString(32, u' '));
}

// ---------------------------------------------------------------------------
// Set-up and CSAFE frames

TEST(PMLink, InitCallsTheLibraryInOrderAndKeepsWhatComesBack)
{
    // The script reports one monitor unit. Its out fields are what the library calls hand back to
    // PMInit.
    PMDevice::Monitor& m = ScriptedMonitor(1);
    m.Firmware = "PM4 fw 172";
    m.Hardware = "HW 3";
    m.Serial = "430123456";
    m.ProductNameOut = "PM3"; // written over the start of the name, with its NUL
    PMInit();

    const std::vector<QString> calls{"DDI_init",       "DDI_discover_pm3s", "DDI_fw_version",
                                     "DDI_hw_version", "DDI_serial_number", "CSAFE_init_protocol"};
    EXPECT_EQ(m.Calls, calls);
    // PMInit passes this product name in and keeps what comes back in its place, so bytes the
    // library does not overwrite survive after the NUL.
    EXPECT_EQ(m.ProductNameIn, QByteArray("Concept2 Performance Monitor 4 (PM4)"));
    EXPECT_EQ(m.StartAddress, 0);
    // Three calls each go to address 0 with the 32-word buffer size set by ResetReplyBuffer.
    EXPECT_EQ(m.Addresses, (std::vector<uint16_t>{0, 0, 0}));
    EXPECT_EQ(m.BufferLens, (std::vector<uint16_t>{32, 32, 32}));
    EXPECT_EQ(gPMCount, 1);
    EXPECT_EQ(gPMProductPM4, QStringLiteral("PM3") + QChar(0) + QStringLiteral("ept2 Performance Monitor 4 (PM4)"));
    EXPECT_EQ(gPMFirmware, QStringLiteral("PM4 fw 172"));
    EXPECT_EQ(gPMHardware, QStringLiteral("HW 3"));
    EXPECT_EQ(gPMSerial, QStringLiteral("430123456"));
    // The reply buffer was reset after the serial number: 32 blanks.
    EXPECT_EQ(gPMReplyBuf, QString(32, u' '));
    EXPECT_EQ(gPMError, 0);
}

TEST(PMLink, InitEndsWithTheCsafeStatusWhateverTheEarlierCallsSaid)
{
    PMDevice::Monitor& m = ScriptedMonitor(2);
    // 40 bytes overflow the 32-word buffer, so 31 are kept and the NUL is the last word.
    m.Firmware = QByteArray(40, 'F'); // longer than the buffer: cut to 31 before the NUL
    m.HwStatus = 7;
    m.Serial = "S1";
    m.InitStatus = 5;
    // Only the discovery status is nonzero here, so gPMCount must keep the 3 set below. The
    // nonzero hardware status likewise leaves gPMHardware as it was.
    m.DiscoverStatus = 6; // the count is not written: it stays as it was
    gPMCount = 3;
    gPMHardware = QStringLiteral("earlier");
    PMInit();
    // gPMError is zero although three earlier calls failed, because it holds only the last status,
    // the CSAFE set-up one.
    EXPECT_EQ(gPMError, 0);
    EXPECT_EQ(gPMCount, 3);
    EXPECT_EQ(gPMFirmware, QString(31, u'F'));
    EXPECT_EQ(gPMHardware, QStringLiteral("earlier"));
    EXPECT_EQ(gPMSerial, QStringLiteral("S1"));

    // With discovery succeeding again, the count comes from the script's Units, which is 2. The
    // CSAFE failure status 9 becomes gPMError.
    m.DiscoverStatus.reset();
    m.CsafeInitStatus = 9;
    PMInit();
    EXPECT_EQ(gPMCount, 2);
    EXPECT_EQ(gPMError, 9);
}

TEST(PMLink, CommandFramesAreSentWordForWord)
{
    PMDevice::Monitor& m = ScriptedMonitor(1);
    struct Case {
        std::vector<int32_t> words;
        int16_t n;
        std::vector<int32_t> sent;
    };
    // PMCommand sends the first n words of gPMCmd unchanged, and records n in gPMCmdLen.
    const Case cases[] = {
        {kPollFrame, 10, kPollFrame},
        // Only the first n words go, whatever else the table holds.
        {kPollFrame, 3, {0xA6, 0xA7, 0xB4}},
        {{0x91}, 1, {0x91}},
        {{0x1A, 0x01, 0xBF}, 3, {0x1A, 0x01, 0xBF}},
    };
    for (const Case& c : cases) {
        gPMCmd = {};
        std::copy(c.words.begin(), c.words.end(), gPMCmd.begin());
        // gPMRspLen goes in as the reply room offered (100 words) and comes back as the number of
        // words the monitor returned.
        gPMRspLen = 100;
        m.Replies.push_back({PMDevice::Ok, {0x81}});
        EXPECT_EQ(PMCommand(c.n), QStringLiteral("OK!"));
        EXPECT_EQ(gPMCmdLen, c.n);
        ASSERT_FALSE(m.Frames.empty());
        EXPECT_EQ(m.Frames.back(), c.sent);
        EXPECT_EQ(m.ReplySizesIn.back(), 100);
        EXPECT_EQ(m.Addresses.back(), 0);
        EXPECT_EQ(gPMRspLen, 1); // the reply size comes back
    }
}

TEST(PMLink, CommandClearsTheFirst64ReplyWordsAndReportsFailures)
{
    PMDevice::Monitor& m = ScriptedMonitor(1);
    // Fills the whole response table with 7 so the test can see exactly which words PMCommand
    // clears.
    gPMRsp.fill(7);
    gPMCmd[0] = 0xA6;
    gPMRspLen = 100;
    m.Replies.push_back({PMDevice::Ok, {1, 2}});
    EXPECT_EQ(PMCommand(1), QStringLiteral("OK!"));
    EXPECT_EQ(gPMRsp[0], 1);
    EXPECT_EQ(gPMRsp[1], 2);
    // Only the first 64 words are cleared before each command; words 64 and up keep their 7s.
    for (int i = 2; i < 64; ++i)
        EXPECT_EQ(gPMRsp[size_t(i)], 0) << i;
    for (int i = 64; i < kRspWords; ++i)
        EXPECT_EQ(gPMRsp[size_t(i)], 7) << i;

    // A nonzero status turns into an error text that names the first command word in decimal (0xA6
    // is 166), and the status is kept in gPMCmdError.
    m.Replies.push_back({5, {}});
    EXPECT_EQ(PMCommand(1), QStringLiteral("CSAFE Command Error.  Command = 166"));
    EXPECT_EQ(gPMCmdError, 5);

    // More words than the table holds never reach the library's reading.
    EXPECT_EQ(PMCommand(kCmdWords + 1), QStringLiteral("CSAFE Command Error.  Command = 166"));
    // A negative count is refused the same way as one past kCmdWords, with the same text naming
    // gPMCmd[0].
    EXPECT_EQ(PMCommand(-1), QStringLiteral("CSAFE Command Error.  Command = 166"));
    // A reply size beyond the table is held to it.
    gPMRspLen = 1000;
    // The 200-word reply tests clamping: a requested size of 1000 is held to kRspWords, both in
    // what is passed to the library and in what comes back in gPMRspLen.
    m.Replies.push_back({PMDevice::Ok, std::vector<int32_t>(200, 3)});
    EXPECT_EQ(PMCommand(1), QStringLiteral("OK!"));
    EXPECT_EQ(m.ReplySizesIn.back(), kRspWords);
    EXPECT_EQ(gPMRspLen, kRspWords);
}

// ---------------------------------------------------------------------------
// The poll reply

TEST(PMPoll, ReplyWordsDecodeIntoTheLine)
{
    // A whole reply as exact words.
    const std::vector<int32_t> words{
        0xA6, 3,    210, 0,    0x56, 0xA7, 3, 28,   0,    0x54, 0xB4, 3,    0x2C, 0x01, 0x58,
        0x1A, 27,   0xBF, 1,   1,    0xA0, 5, 0x96, 0x19, 0,    0,    0,    0xA3, 5,    0x39,
        0x30, 0,    0,    0,   0x6E, 8,    0xFF, 0x03, 85, 150,  0,    140,  0x2C, 0x01};
    // The 2-byte and 4-byte values are assembled low byte first. For example, power 0x2C +
    // 0x01*256 = 300; work time 0x1996 = 6550 hundredths = 65.5 s; work distance 0x3039 = 12345
    // tenths = 1234.5.
    const PMPollRec v = DecodeReply(AsRsp(words));
    EXPECT_EQ(v.Pace, 210);
    EXPECT_EQ(v.Rate, 28);
    EXPECT_EQ(v.Power, 300);
    EXPECT_EQ(v.StrokeState, 1);
    EXPECT_EQ(v.WorkTime, 65.5);
    EXPECT_EQ(v.WorkDist, 1234.5);
    EXPECT_EQ(v.StrokeDist, 10.23);
    EXPECT_EQ(v.DriveTime, 0.85);
    EXPECT_EQ(v.RecovTime, 1.5);
    EXPECT_EQ(v.StrokeLen, 1.4);
    EXPECT_EQ(v.DriveCount, 300);
    // PollLine halves the pace before writing it as a time, so 210 becomes 105 s, written
    // "1:45.0". Work time keeps two decimals and work distance keeps one.
    EXPECT_EQ(PollLine(v), QStringLiteral("1:45.0, 28, 300, 1, 1:05.50, 1234.5, 10.23, 0.85, 1.5, 1.4, 300"));
}

TEST(PMPoll, LinesOfEdgeReplies)
{
    struct Case {
        const char* what;
        Monitored m;
        const char* line;
    };
    // Builds a Monitored from defaults plus one lambda's changes, so each case states only the
    // fields it varies.
    auto with = [](auto f) {
        Monitored m;
        f(m);
        return m;
    };
    const Case cases[] = {
        {"all zero", Monitored{}, ":00.0, 0, 0, 0, :00.00, 0.0, 0, 0, 0, 0, 0"},
        {"work time under ten seconds", with([](Monitored& m) { m.WorkTime = 950; }),
         ":00.0, 0, 0, 0, :09.50, 0.0, 0, 0, 0, 0, 0"},
        {"odd pace and every byte of time and distance",
         with([](Monitored& m) {
             // With an odd pace the line shows half seconds: 211 / 2 = 105.5, written "1:45.5".
             m.Pace = 211;
             // 16777266 + 3 = 16777269 hundredths, which is 167772.69 s, written 46:36:12.69. The
             // distance 65541 + 7 = 65548 tenths, written 6554.8.
             m.WorkTime = 0x01000032; // 16777266 hundredths
             m.WorkTimeFrac = 3;      // added to the hundredths
             m.WorkDist = 0x00010005;
             m.WorkDistFrac = 7;      // added to the tenths
         }),
         "1:45.5, 0, 0, 0, 46:36:12.69, 6554.8, 0, 0, 0, 0, 0"},
        {"top bytes", with([](Monitored& m) {
             // 65535 halved is 32767.5 s, written 9:06:07.5. The 1-byte statistics give 255 / 100
             // = 2.55.
             m.Pace = 0xFFFF;
             m.Rate = 0xFFFF;
             m.Power = 0xFFFF;
             m.State = 255;
             m.StrokeDist = 0xFFFF;
             m.DriveTime = 255;
             m.RecovTime = 0xFFFF;
             m.StrokeLen = 255;
             m.DriveCount = 0xFFFF;
         }),
         "9:06:07.5, 65535, 65535, 255, :00.00, 0.0, 655.35, 2.55, 655.35, 2.55, 65535"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PollLine(DecodeReply(AsRsp(PollReply(c.m)))), QLatin1String(c.line)) << c.what;

    // Words wider than a byte assemble without overflow; the stroke state is held to 16 bits.
    std::array<int32_t, kRspWords> wide{};
    // With every word at INT32_MAX, each 2-byte value is MAX + MAX*256 = MAX*257. 551903297279 is
    // that number as rate; the pace, halved, is past the time range.
    wide.fill(INT32_MAX);
    const PMPollRec v = DecodeReply(wide);
    EXPECT_EQ(v.Pace, int64_t(INT32_MAX) * 257);
    EXPECT_EQ(v.StrokeState, INT16_MAX);
    EXPECT_TRUE(PollLine(v).startsWith(QStringLiteral("Secs Value out of range, 551903297279, ")));
    wide.fill(INT32_MIN);
    EXPECT_EQ(DecodeReply(wide).StrokeState, INT16_MIN);
}

// ---------------------------------------------------------------------------
// The monitor window

TEST(PMWindow, LoadsWithPollingOffAndDisabled)
{
    // A new window starts with polling off. The poll button stays disabled until an initialise
    // succeeds.
    fPMI w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Form1"));
    EXPECT_EQ(w.Command1->text(), QStringLiteral("Initialise"));
    EXPECT_EQ(w.Command2->text(), QStringLiteral("Start Polling"));
    EXPECT_EQ(w.Command3->text(), QStringLiteral("Shutdown"));
    EXPECT_FALSE(w.Command2->isEnabled());
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 20);
}

// Without a monitor driver the library finds nothing: the window says so and
// polling stays unavailable; a poll (had it run) fails silently.
TEST(PMWindow, NoMonitorOnThisPlatform)
{
    // This test needs the unscripted device layer, where no monitor driver exists and discovery
    // finds no unit.
    ASSERT_FALSE(PMDevice::IsScripted());
    fPMI w;
    w.Command1->click();
    EXPECT_EQ(gPMError, 0);
    EXPECT_EQ(gPMCount, 0);
    EXPECT_EQ(gPMFirmware, QString());
    EXPECT_EQ(gPMSerial, QString());
    EXPECT_EQ(w.Text1Text(), kNoPMs + kCRLF);
    EXPECT_EQ(w.Text2Text(), kNoPMs + kCRLF);
    // The edit control shows a line feed where Text1Text keeps the CR LF.
    EXPECT_EQ(w.Text1->toPlainText(), kNoPMs + u'\n');
    EXPECT_FALSE(w.Command2->isEnabled());

    // A poll is called directly even though the button is disabled. It fails with NoUnit and adds
    // nothing to either box.
    w.Timer1_Timer();
    EXPECT_EQ(w.Text1Text(), kNoPMs + kCRLF);
    EXPECT_EQ(gPMCmdError, PMDevice::NoUnit);
    EXPECT_FALSE(Poll().Ok);

    w.Command3->click();
    // Shutdown puts its text above the earlier one in both boxes.
    EXPECT_EQ(w.Text1Text(), kShutdown + kCRLF + kNoPMs + kCRLF);
    EXPECT_EQ(w.Text2Text(), kShutdown + kCRLF + kNoPMs + kCRLF);
}

TEST(PMWindow, InitialiseShowsTheOutcomeInBothBoxes)
{
    // Only the CSAFE set-up fails; every other library call still succeeds.
    PMDevice::Monitor& m = ScriptedMonitor(1);
    m.CsafeInitStatus = 4;
    fPMI w;
    w.Command1->click();
    // A failed CSAFE set-up shows nothing and leaves polling unavailable.
    EXPECT_EQ(w.Text1Text(), QString());
    EXPECT_EQ(w.Text2Text(), QString());
    EXPECT_FALSE(w.Command2->isEnabled());

    m.CsafeInitStatus.reset();
    w.Command1->click();
    EXPECT_EQ(w.Text1Text(), kInitialised + kCRLF);
    EXPECT_EQ(w.Text2Text(), kInitialised + kCRLF);
    EXPECT_TRUE(w.Command2->isEnabled());

    w.Command2->click();
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Command2->text(), QStringLiteral("Stop Polling"));
    w.Command2->click();
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(w.Command2->text(), QStringLiteral("Start Polling"));
}

TEST(PMWindow, PollLinesGoOnTopOfTheBoxWhoseValuesChanged)
{
    // Text1 gets a line when the stroke state changes, Text2 when the stroke statistics or drive
    // count change. New lines go on top, above "Initialised".
    PMDevice::Monitor& m = ScriptedMonitor(1);
    fPMI w;
    w.Command1->click();
    const QString top = kInitialised + kCRLF;

    Monitored v;
    v.Pace = 210;
    v.Rate = 28;
    v.Power = 300;
    v.State = 1;
    v.WorkTime = 6550;
    v.WorkDist = 12345;
    v.StrokeDist = 1023, v.DriveTime = 85, v.RecovTime = 150, v.StrokeLen = 140, v.DriveCount = 1;
    const QString line1 = QStringLiteral("1:45.0, 28, 300, 1, 1:05.50, 1234.5, 10.23, 0.85, 1.5, 1.4, 1");

    // The first poll compares with zeros: both boxes.
    QueueReply(v);
    // Each timer tick sends kPollFrame with 100 words of reply room and decodes the front queued
    // reply.
    w.Timer1_Timer();
    EXPECT_EQ(m.Frames.back(), kPollFrame);
    EXPECT_EQ(m.ReplySizesIn.back(), 100);
    // 999 is the value ResetReplyBuffer leaves, and the successful poll does not overwrite it.
    EXPECT_EQ(gPMError, 999);
    EXPECT_EQ(w.Text1Text(), line1 + kCRLF + top);
    EXPECT_EQ(w.Text2Text(), line1 + kCRLF + top);

    // Same state and statistics (other values moved on): no line.
    v.WorkTime = 6600;
    v.Power = 310;
    QueueReply(v);
    // Work time and power are not compared, so this reply shows nothing. Line2 later carries the
    // 310 and 1:06.00 from here.
    w.Timer1_Timer();
    EXPECT_EQ(w.Text1Text(), line1 + kCRLF + top);
    EXPECT_EQ(w.Text2Text(), line1 + kCRLF + top);

    // A new stroke state alone: the state box only.
    v.State = 2;
    QueueReply(v);
    w.Timer1_Timer();
    const QString line2 = QStringLiteral("1:45.0, 28, 310, 2, 1:06.00, 1234.5, 10.23, 0.85, 1.5, 1.4, 1");
    EXPECT_EQ(w.Text1Text(), line2 + kCRLF + line1 + kCRLF + top);
    EXPECT_EQ(w.Text2Text(), line1 + kCRLF + top);

    // A failed command is skipped: nothing shown, previous values kept.
    m.Replies.push_back({PMDevice::NoReply, {}});
    // The failed reply leaves the stored values unchanged, so the next reply is compared against
    // line2's values.
    w.Timer1_Timer();
    // A new drive count alone: the statistics box only.
    v.DriveCount = 2;
    QueueReply(v);
    w.Timer1_Timer();
    const QString line3 = QStringLiteral("1:45.0, 28, 310, 2, 1:06.00, 1234.5, 10.23, 0.85, 1.5, 1.4, 2");
    EXPECT_EQ(w.Text1Text(), line2 + kCRLF + line1 + kCRLF + top);
    EXPECT_EQ(w.Text2Text(), line3 + kCRLF + line1 + kCRLF + top);

    // Each statistic on its own counts as a change.
    for (int which = 0; which < 4; ++which) {
        // Each statistic is raised by one and then put back. Both steps change Text2 but never
        // touch the stroke state box, which the check after the loop relies on.
        Monitored u = v;
        (which == 0 ? u.StrokeDist : which == 1 ? u.DriveTime : which == 2 ? u.RecovTime : u.StrokeLen) += 1;
        QueueReply(u);
        const QString before = w.Text2Text();
        w.Timer1_Timer();
        EXPECT_NE(w.Text2Text(), before) << which;
        QueueReply(v);
        w.Timer1_Timer();
    }
    EXPECT_EQ(w.Text1Text(), line2 + kCRLF + line1 + kCRLF + top);
}

TEST(PMWindow, PollingRunsOnTheTimerAndValuesOutliveTheWindow)
{
    PMDevice::Monitor& m = ScriptedMonitor(1);
    Monitored v;
    v.State = 3;
    v.DriveCount = 9;
    {
        fPMI w;
        w.Command1->click();
        for (int i = 0; i < 3; ++i)
            QueueReply(v);
        w.Command2->click();
        // Polling runs on the real 20 ms timer here. WaitFor spins until all three queued replies
        // have been used.
        EXPECT_TRUE(UnitLink::WaitFor([&m] { return m.Replies.empty(); }));
        w.Command2->click();
        // Only the first of the three identical replies changes anything; the other two match the
        // stored values.
        EXPECT_EQ(w.Text1Text().count(kCRLF), 2); // one poll line and "Initialised....."
        // Closing the window stops the timer and shuts the library down.
        w.close();
        EXPECT_FALSE(w.Timer1->isActive());
        EXPECT_EQ(m.Calls.back(), QStringLiteral("DDI_shutdown"));
    }
    // Reopened: the previous values are still there, so the same reply adds nothing.
    fPMI again;
    // The stored values belong to the module, not the window, so a new window compares against the
    // last reply. It shows nothing, even without an initialise.
    QueueReply(v);
    again.Timer1_Timer();
    EXPECT_EQ(again.Text1Text(), QString());
    EXPECT_EQ(again.Text2Text(), QString());
}

TEST(PMWindow, ShutdownStopsPollingAndReportsItsStatus)
{
    PMDevice::Monitor& m = ScriptedMonitor(1);
    fPMI w;
    w.Command1->click();
    w.Command2->click();
    ASSERT_TRUE(w.Timer1->isActive());

    // A nonzero shutdown status gives kNoShutdown and becomes gPMError. Polling is still stopped
    // and its button reset.
    m.ShutdownStatus = 3;
    w.Command3->click();
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_FALSE(w.Command2->isEnabled());
    EXPECT_EQ(w.Command2->text(), QStringLiteral("Start Polling"));
    EXPECT_EQ(gPMError, 3);
    EXPECT_EQ(w.Text1Text(), kNoShutdown + kCRLF + kInitialised + kCRLF);
    EXPECT_EQ(w.Text2Text(), kNoShutdown + kCRLF + kInitialised + kCRLF);

    // The window stays usable.
    m.ShutdownStatus.reset();
    w.Command1->click();
    EXPECT_TRUE(w.Command2->isEnabled());
    w.Command3->click();
    // The second shutdown succeeds, and its text sits above the earlier history.
    EXPECT_TRUE(w.Text1Text().startsWith(kShutdown + kCRLF + kInitialised + kCRLF + kNoShutdown));
}

// ---------------------------------------------------------------------------
// The comparison log

class PMLogTest : public ::testing::Test {
protected:
    // Each test gets a fresh folder and a session file whose sample count starts at 7.
    void SetUp() override
    {
        folder = TestEnv::ScratchFolder();
        sessionFile = UnitLink::MakeSession(folder, QStringLiteral("Erg"), 61, 0, 0, 7);
    }
    QString folder, sessionFile;
};

TEST_F(PMLogTest, OpensPMlogAfterTheCounterWithTheHeaderLine)
{
    // The name of the raw log is set here only to show that OpenPMLog leaves it alone.
    mBinIO::gLogFileName = folder + QStringLiteral("/Erg_006.zqr");
    OpenPMLog();
    // The comparison log takes the session's counter before the increment (7), padded to three
    // digits, in the session folder.
    const QString path = folder + QStringLiteral("/PMlog007.csv");
    EXPECT_EQ(gPMLogFileName, path);
    // The raw log's name is not the comparison log's.
    EXPECT_EQ(mBinIO::gLogFileName, folder + QStringLiteral("/Erg_006.zqr"));
    EXPECT_TRUE(gPMLogOn);
    ASSERT_TRUE(gPMLogNo);
    EXPECT_TRUE(gPMLogNo->isOpen());
    // The counter goes up by one in memory and in the session file once the log is open.
    EXPECT_EQ(gSess.Main.SampleCount, 8);
    EXPECT_EQ(StoredCounter(sessionFile), 8);
    EXPECT_EQ(TestEnv::ReadFile(path),
              QByteArray("ZQR N\tPMI N\tZQR Rate\tPMI Rate\tZQR Drive\tPMI Drive\tZQR Recov\tPMI Recov\t"
                         "ZQR Length\tPMI Length\tZQR Power\tPMI Power\tZQR PeakForce\tPMI PeakForce\t"
                         "ZQR Impulse\tPMI Impulse\tZQR AverForce\tPMI AverForce\tZQR WPS\tPMI WPS\t"
                         "PMI Pace/500\tZQR MaxForceT\r\n"));
    EXPECT_TRUE(Dialogs::History().empty());
}

TEST_F(PMLogTest, ReplacesAFileOfThatNameAndClosesTheLogBeforeIt)
{
    const QString p7 = folder + QStringLiteral("/PMlog007.csv"), p8 = folder + QStringLiteral("/PMlog008.csv");
    // A 5000-byte file already under that name is truncated. Afterwards the file holds only the
    // header line.
    TestEnv::WriteFile(p7, QByteArray(5000, 'x'));
    OpenPMLog();
    QFile* first = gPMLogNo.get();
    const QByteArray header = TestEnv::ReadFile(p7);
    EXPECT_TRUE(header.startsWith("ZQR N\t"));
    EXPECT_EQ(header.size(), header.indexOf("\r\n") + 2);

    // A second open closes the first log and replaces the file pointer. It takes the next name
    // from the now stored counter 8.
    OpenPMLog();
    EXPECT_EQ(gPMLogFileName, p8);
    EXPECT_NE(gPMLogNo.get(), first);
    EXPECT_EQ(TestEnv::ReadFile(p8), header);
    EXPECT_EQ(StoredCounter(sessionFile), 9);
}

TEST_F(PMLogTest, ALogThatCannotBeCreatedChangesNothing)
{
    const QString path = folder + QStringLiteral("/PMlog007.csv");
    // A directory at the log's path makes the open fail. The dialog is queued with an OK answer so
    // the message box returns.
    ASSERT_TRUE(QDir().mkpath(path)); // a folder stands where the log would go
    const QByteArray sessionBefore = TestEnv::ReadFile(sessionFile);
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    OpenPMLog();
    ASSERT_EQ(Dialogs::History().size(), 1u);
    EXPECT_EQ(Dialogs::History()[0].text, QStringLiteral("Can't open Log file: ") + path);
    EXPECT_EQ(Dialogs::History()[0].buttons, Dialogs::Buttons::OK);
    EXPECT_FALSE(gPMLogOn);
    EXPECT_FALSE(gPMLogNo);
    EXPECT_EQ(gSess.Main.SampleCount, 7);
    // A failed open neither raises nor saves the counter, but gPMLogFileName still names the path
    // it tried.
    EXPECT_EQ(TestEnv::ReadFile(sessionFile), sessionBefore);
    EXPECT_EQ(gPMLogFileName, path);
}

TEST_F(PMLogTest, ALogWithoutRoomForItsHeaderChangesNothing)
{
    const QString path = folder + QStringLiteral("/PMlog007.csv");
    // The write limit of 64 bytes is shorter than the header line. The failing header write must
    // leave the session file and counter unchanged and remove the half-made log.
    ExpectFailedWriteKeepsFile(
        sessionFile, 64,
        [] {
            OpenPMLog();
            return gPMLogOn;
        },
        QStringLiteral("Can't open Log file: ") + path);
    EXPECT_FALSE(gPMLogNo);
    EXPECT_EQ(gSess.Main.SampleCount, 7);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(PMLogTest, ASessionFileThatCannotTakeTheNewCounterStartsNoLog)
{
    // The header fits, the rewritten session file does not: without the new counter
    // on disk the next log would take this one's name and replace it.
    const QString path = folder + QStringLiteral("/PMlog007.csv");
    // A channel table makes the session longer than the header line.
    gSess.Calibr.resize(9);
    // Eight channel names make the rewritten session file longer than the 400-byte limit that the
    // header line still fits under.
    for (size_t r = 1; r < gSess.Calibr.size(); ++r)
        gSess.Calibr[r].ParamID = QStringLiteral("A%1").arg(r);
    ExpectFailedWriteKeepsFile(
        sessionFile, 400,
        [] {
            OpenPMLog();
            return gPMLogOn;
        },
        QStringLiteral("Can't open file: ") + sessionFile);
    EXPECT_FALSE(gPMLogNo);
    EXPECT_EQ(gSess.Main.SampleCount, 7);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(PMLogTest, AFailedOpenLeavesTheLogAlreadyOpenInUse)
{
    // This first open uses the name PMlog007 and raises the counter to 8.
    OpenPMLog(); // PMlog007, counter 8
    QFile* open = gPMLogNo.get();
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/PMlog008.csv")));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    // When the next open fails, the log already open stays in place, and so does the stored
    // counter.
    OpenPMLog();
    EXPECT_TRUE(gPMLogOn);
    EXPECT_EQ(gPMLogNo.get(), open);
    EXPECT_TRUE(gPMLogNo->isOpen());
    EXPECT_EQ(StoredCounter(sessionFile), 8);
}

TEST_F(PMLogTest, CounterZeroAndThreeDigitsAndMore)
{
    // The padding gives 000 and 099, while 1234 keeps all four digits. Each open raises the stored
    // counter by one from the value set in gSess.
    for (int16_t c : {int16_t(0), int16_t(99), int16_t(1234)}) {
        gSess.Main.SampleCount = c;
        OpenPMLog();
        EXPECT_EQ(gPMLogFileName,
                  folder + QStringLiteral("/PMlog") + QString::number(c).rightJustified(3, u'0') +
                      QStringLiteral(".csv"));
        EXPECT_EQ(StoredCounter(sessionFile), c + 1);
    }
}
