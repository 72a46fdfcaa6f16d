// The live path of one packet, as the main window's receive handlers run it:
// frame the bytes, decode the packet, append it to the raw log being recorded
// (a file in a temporary folder), and dispatch the sample (no data window
// open, status panel 2 written). Master packets without slaves (39 bytes) and
// with two slaves of 8 channels and heart rate (87 bytes).
//
// BM_LivePath runs the handler's steps in process; BM_LivePathOverPty sends
// each packet through a pseudo-terminal to the main window's serial port and
// waits for the real handler to take it, so system calls and the event loop
// are in the figure too. At 100 Hz the path must stay under 100 us a packet
// (1 % of one core).
#include "acquisition/PacketFramer.h"
#include "acquisition/mBinIO.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "app/frmMain.h"
#include "core/mGlobData.h"
#include "core/mTextIO.h"

#include "QtBenchMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

void Put7(QByteArray& b, int v) { b.append(static_cast<char>(v & 0x7F)); }
void Put14(QByteArray& b, int v)
{
    Put7(b, v);
    Put7(b, v >> 7);
}

// Framed master packet, format 26, `slaves` sub-records of 8 channels with heart rate.
QByteArray MasterPacket(int64_t ms, int slaves)
{
    QByteArray p;
    for (int i = 0; i < 5; ++i)
        Put7(p, static_cast<int>(ms >> (7 * i)));
    Put7(p, slaves + 1);
    Put14(p, 26);
    Put7(p, 0);
    Put7(p, 0);
    for (int ch = 1; ch <= 12; ++ch)
        Put14(p, static_cast<int>((ms * 7 + ch * 1000) & 0x3FFF));
    for (int s = 0; s < slaves; ++s) {
        Put14(p, 1);
        Put7(p, 0);
        Put7(p, 10);
        for (int ch = 0; ch < 10; ++ch)
            Put14(p, static_cast<int>((ms + s * 100 + ch) & 0x3FFF));
    }
    Put7(p, 0);
    const qsizetype n = p.size() - 1;
    QByteArray framed;
    framed.append('\x80');
    framed.append('\0');
    framed.append(static_cast<char>(n & 0x7F));
    framed.append(static_cast<char>((n >> 7) & 0x7F));
    return framed + p;
}

constexpr int kRing = 1024;            // packets 10 ms apart, then the clock starts over
constexpr int64_t kLogRestart = 1 << 16; // packets per raw log before it is started afresh

struct Session {
    QTemporaryDir dir;
    std::unique_ptr<frmMain> main;

    explicit Session(int slaves)
    {
        gSess = SessionRec{};
        gSess.Main.SysMode = 61;
        gSess.Main.Slaves = int16_t(slaves);
        gSess.Main.SlaveChans = 10;
        gDataFreq = 100;
        gCurrentFile = dir.path() + QStringLiteral("/Bench.txt");
        gSessionFolder = dir.path() + u'/';
        gSessionName = QStringLiteral("Bench");
        mTextIO::WriteSessionFile(gCurrentFile, gSess, QStringLiteral("Any"));
        main = std::make_unique<frmMain>();
        mComFast::ClearRawRow();
        RestartLog();
    }
    ~Session()
    {
        mBinIO::CloseLogFiles();
        main.reset();
    }

    static void RestartLog()
    {
        mBinIO::CloseLogFiles();
        if (!mBinIO::gLogFileName.isEmpty())
            QFile::remove(mBinIO::gLogFileName);
        gSess.Main.SampleCount = 0;
        mBinIO::StartLog();
    }
};

std::vector<QByteArray> Ring(int slaves)
{
    std::vector<QByteArray> ring;
    for (int i = 0; i < kRing; ++i)
        ring.push_back(MasterPacket(100000 + 10 * i, slaves));
    return ring;
}

void BM_LivePath(benchmark::State& state)
{
    const int slaves = static_cast<int>(state.range(0));
    Session session(slaves);
    if (!gLogOn) {
        state.SkipWithError("raw log could not be opened");
        return;
    }
    const std::vector<QByteArray> ring = Ring(slaves);
    state.SetLabel(std::to_string(ring[0].size()) + "-byte packet");
    PacketFramer& framer = mComFast::gSerialFramer;
    framer.Clear();

    size_t i = 0;
    int64_t n = 0;
    Packet packet;
    for (auto _ : state) {
        framer.Feed(ring[i]);
        while (framer.Next(packet)) {
            if (mComFast::TakePacket(packet))
                session.main->DispatchSample(false);
        }
        if (++i == ring.size())
            i = 0;
        if (++n % kLogRestart == 0) {
            state.PauseTiming();
            Session::RestartLog();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * ring[0].size());
}
BENCHMARK(BM_LivePath)->Arg(0)->Arg(2);

void BM_LivePathOverPty(benchmark::State& state)
{
    const int slaves = static_cast<int>(state.range(0));
    int master = -1, slave = -1;
    termios raw{};
    cfmakeraw(&raw);
    char name[256] = {};
    if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    qputenv("KESTANE_SERIAL_PORTS", name);
    {
        Session session(slaves);
        if (!mComFast::OpenDataPort(*session.main->MSComm1) || !gLogOn) {
            state.SkipWithError("link or raw log could not be opened");
        } else {
            const std::vector<QByteArray> ring = Ring(slaves);
            state.SetLabel(std::to_string(ring[0].size()) + "-byte packet");
            size_t i = 0;
            int64_t n = 0;
            for (auto _ : state) {
                const int32_t before = mComFast::gPacketCount;
                if (::write(master, ring[i].constData(), size_t(ring[i].size())) != ring[i].size()) {
                    state.SkipWithError("write failed");
                    break;
                }
                while (mComFast::gPacketCount == before)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                if (++i == ring.size())
                    i = 0;
                if (++n % kLogRestart == 0) {
                    state.PauseTiming();
                    Session::RestartLog();
                    state.ResumeTiming();
                }
            }
            state.SetItemsProcessed(state.iterations());
        }
    }
    qunsetenv("KESTANE_SERIAL_PORTS");
    ::close(slave);
    ::close(master);
}
BENCHMARK(BM_LivePathOverPty)->Arg(0)->Arg(2)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
