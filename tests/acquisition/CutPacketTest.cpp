// A unit switched off mid-packet: the packet it was sending loses only
// itself. The serial and TCP receive paths take and record every whole packet
// after it; the raw-log readers (read, scan, copy, replay) read a log that an
// older recording wrote with such a packet's record running on over the
// packets after it whole, and say what they stepped over. The unit's packets
// are the example rowing at 25 and at 100 samples a second.
#include "acquisition/mBinIO.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "acquisition/mZQRRaw.h"
#include "app/frmMain.h"
#include "app/mMain.h"
#include "core/MainFormLink.h"
#include "core/SampleMatrix.h"
#include "core/mGlobData.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "support/CutLog.h"
#include "support/ExampleRecording.h"
#include "support/TestEnv.h"
#include "support/UnitLink.h"
#include "support/UnitSimulator.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using UnitLink::CountingForm;
using UnitLink::WaitFor;

namespace {

// The unit's clock in seconds, as the decoders read it from a packet.
double TimeOf(const QByteArray& framed)
{
    double ms = 0, scale = 1;
    for (int i = 0; i < 5; ++i, scale *= 128)
        ms += uint8_t(framed[4 + i]) * scale;
    return ms / 1000;
}

std::vector<double> TimesOf(const std::vector<QByteArray>& packets)
{
    std::vector<double> t;
    for (const QByteArray& p : packets)
        t.push_back(TimeOf(p));
    return t;
}

class StatusMain : public MainFormLink {
public:
    void SetPanelText(int panel, const QString& text) override
    {
        if (panel == 3)
            panel3 = text;
    }
    QString PanelText(int) const override { return {}; }
    QString panel3;
};

// The example at a unit's rate written to a folder of its own, its session
// open; its packets, a log written with two cut packets, and the log of the
// packets that stand whole in it.
struct Example {
    explicit Example(int hz)
        : unit{hz}
    {
        const QString name = ExampleRecording::SessionName(unit);
        folder = TestEnv::ScratchFolder() + u'/' + name;
        EXPECT_TRUE(hz == 25 ? ExampleRecording::Write(folder) : ExampleRecording::WriteHundredHz(folder));
        mGlobData::SetCurrentFile(folder + u'/' + name + QStringLiteral(".txt"));
        mMain::LoadCurrentFile();
        packets = CutLog::Split(TestEnv::ReadFile(folder + u'/' + name + QStringLiteral("_000.zqr")));
        const auto cuts = CutLog::TwoCuts(packets.size());
        whole = CutLog::WholeIn(packets, cuts);
        cutLog = folder + QStringLiteral("/cut.zqr");
        wholeLog = folder + QStringLiteral("/whole.zqr");
        TestEnv::WriteFile(cutLog, CutLog::Written(packets, cuts));
        TestEnv::WriteFile(wholeLog, CutLog::Join(whole));
    }
    qint64 SkippedBytes() const { return TestEnv::ReadFile(cutLog).size() - TestEnv::ReadFile(wholeLog).size(); }

    ExampleRecording::Unit unit;
    QString folder, cutLog, wholeLog;
    std::vector<QByteArray> packets, whole;
};

} // namespace

// ---------------------------------------------------------------------------
// Logs written with a cut packet's record running on

// The log's records as written: a 7-byte piece that took 44 bytes of the next
// packet, and a 2-byte piece, read as 133 bytes, that took the two whole
// packets after it. Every whole packet is read, scanned and copied, as if the
// log held only those; the reader says what it stepped over. (The read and
// the scan stopped at the first such record, "53%": the strip and the
// samples ended there, and the re-zeroing took its zeros from the packet
// before it.)
TEST(CutLogReaders, ReadScanAndCopyTakeEveryWholePacketAfterACutOne)
{
    for (const int hz : {25, 100}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        const Example ex(hz);
        const std::size_t n = ex.packets.size();
        ASSERT_EQ(ex.packets.size() - ex.whole.size(), 4u) << "two cut, two others only partly written";
        const QByteArray written = TestEnv::ReadFile(ex.cutLog);
        // The records as an older recording wrote them.
        const std::size_t first = n * 53 / 100;
        const qsizetype at = CutLog::Join({ex.packets.begin(), ex.packets.begin() + qsizetype(first)}).size();
        EXPECT_EQ(written.mid(at, 51), ex.packets[first].left(7) + ex.packets[first + 1].left(44));
        StatusMain status;
        gMainForm = &status;
        const QString told = QStringLiteral("Stepped over ") + QString::number(ex.SkippedBytes()) +
                             QStringLiteral(" bytes of damaged packets");

        int32_t from = 0, to = 0;
        ASSERT_TRUE(mZQR::ReadRawRange(ex.wholeLog, from, to));
        const SampleMatrix expected = gData;
        status.panel3.clear();
        from = to = 0;
        mZQR::RangeRead read;
        ASSERT_TRUE(mZQR::ReadRawRange(ex.cutLog, from, to, &read));
        EXPECT_EQ(read.Packets, int64_t(ex.whole.size()));
        EXPECT_EQ(read.Skipped, ex.SkippedBytes());
        ASSERT_EQ(gData.LastSample(), expected.LastSample());
        for (int r = 0; r <= expected.LastRow(); ++r)
            ASSERT_EQ(gData.Row(r), expected.Row(r)) << "row " << r;
        EXPECT_EQ(status.panel3, told);

        ASSERT_TRUE(mZQR::ScanRawStrokes(ex.wholeLog));
        const std::vector<StrokeRec> strokes = gStrokeTab;
        ASSERT_GT(strokes.size(), 14u);
        status.panel3.clear();
        ASSERT_TRUE(mZQR::ScanRawStrokes(ex.cutLog));
        ASSERT_EQ(gStrokeTab.size(), strokes.size());
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            EXPECT_DOUBLE_EQ(gStrokeTab[i].Time, strokes[i].Time) << i;
            EXPECT_DOUBLE_EQ(gStrokeTab[i].Rate, strokes[i].Rate) << i;
            EXPECT_DOUBLE_EQ(gStrokeTab[i].Speed, strokes[i].Speed) << i;
            EXPECT_DOUBLE_EQ(gStrokeTab[i].Distance, strokes[i].Distance) << i;
        }
        EXPECT_EQ(status.panel3, told);

        // A copy holds the whole packets only.
        gRawInFileName = ex.cutLog;
        const QString copy = ex.folder + QStringLiteral("/copy.zqr");
        status.panel3.clear();
        from = to = 0;
        ASSERT_TRUE(mZQR::CopyRawRange(copy, from, to));
        EXPECT_TRUE(TestEnv::ReadFile(copy) == CutLog::Join(ex.whole));
        EXPECT_EQ(status.panel3, told);
        gMainForm = nullptr;
    }
}

// A recording that began with a packet cut short (a port opened mid-stream)
// is a raw log all the same: it opens, replays and reads from the packet
// after it. A file that only looks like one, a byte with bit 7 and then no
// whole packet, is still refused.
TEST(CutLogReaders, ALogThatBeginsWithACutPacketOpens)
{
    const Example ex(25);
    for (const int keep : {1, 2, 7, 30}) {
        SCOPED_TRACE(keep);
        const QString path = ex.folder + QStringLiteral("/begins_cut.zqr");
        const std::vector<CutLog::Cut> cuts{{0, keep}};
        TestEnv::WriteFile(path, CutLog::Written(ex.packets, cuts));
        EXPECT_EQ(mZQR::ReadLogStart(path), mZQR::LogStart::Packets);
        EXPECT_TRUE(mZQR::CheckRawLog(path));
        EXPECT_TRUE(mZQR::CheckReplayLog(path));
        int32_t from = 0, to = 0;
        mZQR::RangeRead read;
        ASSERT_TRUE(mZQR::ReadRawRange(path, from, to, &read));
        EXPECT_EQ(read.Packets, int64_t(CutLog::WholeIn(ex.packets, cuts).size()));
    }
    EXPECT_TRUE(Dialogs::History().empty());
    const QString other = ex.folder + QStringLiteral("/other.bin");
    const QByteArray notALog[] = {QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11),
                                  ex.packets[0].left(2) + QByteArray("\x85\x00\x00\x00\x01", 5) +
                                      QByteArray(300, '\x11')};
    for (const QByteArray& bytes : notALog) {
        TestEnv::WriteFile(other, bytes);
        EXPECT_EQ(mZQR::ReadLogStart(other), mZQR::LogStart::NoPackets) << bytes.left(12).toHex().toStdString();
    }
}

// ---------------------------------------------------------------------------
// The replay

class CutPacketReplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<frmMain>();
        form = new CountingForm;
        form->OnDraw = [this] { times.push_back(mComFast::gRawRow[0]); };
        main->AddChild(form);
    }
    void TearDown() override { main.reset(); }
    // Plays the log to its end, tick by tick; the times of the samples drawn.
    std::vector<double> Replay(const QString& path)
    {
        times.clear();
        mBinIO::OpenLogForReplay(path);
        main->Timer1->stop(); // ticks driven here
        for (int ticks = 0; mBinIO::ReplayFileOpen() && ticks < 100000; ++ticks)
            main->Timer1_Timer();
        return times;
    }
    std::unique_ptr<frmMain> main;
    CountingForm* form = nullptr;
    std::vector<double> times;
};

// A replay plays every whole packet, those a cut packet's record ran over among
// them, and says what it stepped over as the readers do. (The 2-byte piece's
// record swallowed the two whole packets after it: the replay never drew them.)
TEST_F(CutPacketReplay, EveryWholePacketIsPlayed)
{
    for (const int hz : {25, 100}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        const Example ex(hz);
        main->SetPanelText(3, QString());
        QString said;
        form->OnDraw = [&] {
            times.push_back(mComFast::gRawRow[0]);
            said = main->PanelText(3);
        };
        EXPECT_EQ(Replay(ex.cutLog), TimesOf(ex.whole));
        EXPECT_EQ(said, mZQR::SkippedText(ex.SkippedBytes()));
        // The replay's end closed the data window.
        main->AddChild(form = new CountingForm);
    }
}

// A packet that frames whole but does not decode is stepped over too, and said.
TEST_F(CutPacketReplay, APacketThatDoesNotDecodeIsSaid)
{
    const Example ex(25);
    UnitSimulator::MasterSample s;
    s.TimeMs = int64_t(TimeOf(ex.packets[3]) * 1000);
    s.Units = 3; // announces slave records the payload does not carry
    const QByteArray bad = UnitSimulator::MasterPacket(s);
    const QString path = ex.folder + QStringLiteral("/bad.zqr");
    TestEnv::WriteFile(path, CutLog::Join({ex.packets[0], ex.packets[1], ex.packets[2], bad, ex.packets[4]}));
    main->SetPanelText(3, QString());
    QString said;
    form->OnDraw = [&] {
        times.push_back(mComFast::gRawRow[0]);
        said = main->PanelText(3);
    };
    EXPECT_EQ(Replay(path), TimesOf({ex.packets[0], ex.packets[1], ex.packets[2], ex.packets[4]}));
    EXPECT_EQ(said, QStringLiteral("Stepped over 39 bytes of damaged packets"));
}

// ---------------------------------------------------------------------------
// The receive paths

class CutPacketLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<frmMain>();
        UnitLink::MakeSession(TestEnv::ScratchFolder(), QStringLiteral("Sess"), 61);
        form = new CountingForm;
        main->AddChild(form);
    }
    void TearDown() override { main.reset(); }

    // A unit switched off in the middle of a packet at each of the given bytes
    // and on again: each time the packets of its rowing from its clock's start
    // up to the one cut, and at last a run of whole ones. `send` delivers the
    // bytes; after each cut the unit is off for a while. The recording and
    // the windows get every whole packet, the last one before each cut among
    // them (the TCP handler's threshold keeps a packet no longer than the
    // session's packet length waiting for the next bytes).
    void SwitchedOffMidPacket(const ExampleRecording::Unit& unit, const std::vector<int>& keeps,
                              const std::function<bool(const QByteArray&)>& send)
    {
        ASSERT_TRUE(mBinIO::StartLog());
        const std::vector<QByteArray> run = CutLog::Split(ExampleRecording::RawLogOfPackets(8, unit));
        std::vector<QByteArray> whole;
        for (const int keep : keeps) {
            SCOPED_TRACE("cut after " + std::to_string(keep) + " bytes");
            ASSERT_LT(keep, run.back().size());
            whole.insert(whole.end(), run.begin(), run.end() - 1);
            ASSERT_TRUE(send(CutLog::Join({run.begin(), run.end() - 1}) + run.back().left(keep)));
            ASSERT_TRUE(WaitFor([&] { return form->Draws() == int(whole.size()); })) << form->Draws();
            UnitLink::RunEventsFor(20); // switched off
        }
        whole.insert(whole.end(), run.begin(), run.end());
        ASSERT_TRUE(send(CutLog::Join(run)));
        ASSERT_TRUE(WaitFor([&] { return form->Draws() >= int(whole.size()) - 1; }));
        // The last packet may wait for more bytes: the recording's end takes it.
        mBinIO::CloseLogFiles();
        std::vector<double> drawn;
        for (const auto& sample : form->Samples)
            drawn.push_back(sample[0]);
        EXPECT_EQ(drawn, TimesOf(whole));
        EXPECT_TRUE(TestEnv::ReadFile(mBinIO::gLogFileName) == CutLog::Join(whole));
    }

    std::unique_ptr<frmMain> main;
    CountingForm* form = nullptr;
};

// Through the serial port: a packet the unit was sending as it was switched
// off, cut in its header or its payload or one byte short, takes no byte of
// the packets after it. (The cut packet's header took the next packet's bytes
// for its own: one packet lost with it, and a cut in the header, whose length
// byte was then the next sync byte, three.)
TEST_F(CutPacketLink, SerialTakesEveryPacketAfterOneCutMidWay)
{
    UnitLink::PtyUnit pty;
    pty.BeComPort1();
    ASSERT_TRUE(mComFast::OpenDataPort(*main->MSComm1));
    ASSERT_TRUE(main->MSComm1->isOpen());
    QObject holder; // a window that takes data, holding the link across the recordings
    mComFast::HoldDataPort(&holder);
    for (const int hz : {25, 100}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        ExampleRecording::Unit unit{hz};
        unit.Format = hz == 25 ? 38 : 26;
        const int length = hz == 25 ? 51 : 39;
        form->Samples.clear();
        ASSERT_NO_FATAL_FAILURE(SwitchedOffMidPacket(unit, {1, 2, 3, 7, 30, length - 1},
                                                     [&](const QByteArray& b) { return pty.Send(b); }));
    }
}

// Through a TCP bridge that stays connected while the unit behind it is
// switched off and on, the bytes after the cut delivered late and in pieces.
TEST_F(CutPacketLink, TcpTakesEveryPacketAfterOneCutMidWay)
{
    UnitLink::TcpUnit unit;
    ASSERT_TRUE(unit.IsListening());
    main->opConnection_Click(1);
    Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
    Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), unit.Port());
    ASSERT_TRUE(mComFast::OpenDataPort(*main->MSComm1));
    ASSERT_TRUE(unit.WaitForClient());
    QObject holder; // a window that takes data, holding the link across the recordings
    mComFast::HoldDataPort(&holder);
    const auto send = [&](const QByteArray& b) {
        for (qsizetype at = 0; at < b.size(); at += 17) {
            if (!unit.Send(b.mid(at, 17)))
                return false;
            UnitLink::RunEventsFor(1);
        }
        return true;
    };
    for (const int hz : {25, 100}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        ExampleRecording::Unit rowing{hz};
        // Packets of the session's packet length, which the handler keeps waiting, and longer ones.
        rowing.Format = hz == 25 ? 26 : 38;
        const int length = hz == 25 ? 39 : 51;
        ASSERT_EQ(mComFast::gPacketLen, 39);
        form->Samples.clear();
        ASSERT_NO_FATAL_FAILURE(SwitchedOffMidPacket(rowing, {1, 2, 3, 7, 30, length - 1}, send));
    }
}
