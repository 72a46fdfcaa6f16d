// What live reception costs the program as a whole: the program started as a
// user starts it (settings, the example session, its targets), its main window
// shown (offscreen) and its event loop running, and the unit's packets coming
// in over the TCP link. The unit rows the example single scull at 100 samples
// a second (the example's 25 Hz rowing, interpolated), first with no panel
// open, then with the rower's, catch-training and coach's panels open and
// tiled as Window > Tile Horizontal lays them out.
//
// The unit sends from a thread of its own; the figures are the CPU time of the
// program's thread (everything the program does runs on it). BM_LiveTcp sends
// one packet every 10 ms of wall time, as the unit does: cpu_us_per_packet is
// what a packet costs at 100 Hz, repaints and waking up included, and
// core_share_pc that as a share of one core (goal: under 5 % with all three
// panels open). Over Wi-Fi packets often arrive bunched: its second argument
// sends them 2 or 8 at a time in one write (every 20 or 80 ms), still 100 a
// second, so that one read brings several. BM_LiveTcpBurst sends the next packet as soon as the program
// has taken the one before, so its figure is the handling alone: the
// repaints, which follow the screen's pace rather than the packets', fall
// mostly outside it.
#include "acquisition/PacketFramer.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "app/frmMain.h"
#include "app/mMain.h"
#include "platform/Settings.h"
#include "support/ExampleRecording.h"
#include "support/UnitSimulator.h"

#include "QtBenchMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kHz = 100;
constexpr int kPacketsPerRun = 8 * kHz; // 8 s of rowing

// The example's rowing as framed packets at 100 Hz: its 25 Hz samples decoded,
// each step between two of them cut in four, the time 10 ms apart.
std::vector<QByteArray> RowingAt100Hz()
{
    std::vector<std::array<double, 17>> samples;
    const QByteArray log = ExampleRecording::RawLog(ExampleRecording::kStrokes);
    PacketFramer framer;
    framer.Feed(log);
    Packet p;
    while (framer.Next(p)) {
        if (mComFast::DecodeMasterPacket(p.Payload())) {
            std::array<double, 17> s{};
            for (int ch = 1; ch <= 16; ++ch)
                s[size_t(ch)] = mComFast::gRawRow[size_t(ch)];
            samples.push_back(s);
        }
    }
    std::vector<QByteArray> out;
    int64_t ms = 50000;
    for (size_t i = 0; i + 1 < samples.size(); ++i) {
        for (int k = 0; k < 4; ++k) {
            UnitSimulator::MasterSample m;
            m.TimeMs = ms;
            ms += 1000 / kHz;
            for (int ch = 1; ch <= 12; ++ch)
                m.Chans[size_t(ch)] =
                    int32_t(std::lround(samples[i][size_t(ch)] + (samples[i + 1][size_t(ch)] - samples[i][size_t(ch)]) * k / 4));
            out.push_back(UnitSimulator::MasterPacket(m));
        }
    }
    return out;
}

// The program, started on the example session with the TCP link chosen, and
// the unit's end of that link.
struct Program {
    QTemporaryDir home, config, data;
    std::unique_ptr<frmMain> main;
    int listener = -1, unit = -1;
    std::vector<QByteArray> packets;
    size_t next = 0;

    bool Start()
    {
        qputenv("KESTANE_HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        if (!ExampleRecording::Write(data.path()))
            return false;
        QFile::copy(data.path() + QStringLiteral("/Targets.ini"), home.path() + QStringLiteral("/Targets.ini"));
        QFile ini(home.path() + QStringLiteral("/Quorvel.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write(("Current File=" + data.path() + "/Single_Scull.txt\r\nIsCurves=-1\r\n").toLocal8Bit());
        ini.close();

        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return false;
        ::fcntl(listener, F_SETFL, O_NONBLOCK);

        Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gConnection"), 1);
        Settings::SaveSetting(QStringLiteral("General"), QStringLiteral("gTCPaddress"), QStringLiteral("127.0.0.1"));
        Settings::SaveInt(QStringLiteral("General"), QStringLiteral("gTCPport"), ntohs(a.sin_port));
        Settings::SaveInt(QStringLiteral("Options"), QStringLiteral("gDataFreq"), kHz);
        Settings::SaveInt(QStringLiteral("Models"), QStringLiteral("gIsTargVals"), 1);

        packets = RowingAt100Hz();
        main.reset(mMain::Main());
        main->resize(1600, 1000);
        main->show();
        // The link, as a Sample command opens it.
        mComFast::OpenDataPort(*main->MSComm1);
        QElapsedTimer waited;
        waited.start();
        while (unit < 0 && waited.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            unit = ::accept(listener, nullptr, nullptr);
        }
        if (unit < 0)
            return false;
        const int one = 1;
        ::setsockopt(unit, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // The TCP handler takes a packet once the next one starts arriving: one goes ahead.
        return Send();
    }

    // The next `n` packets in one write.
    bool Send(int n = 1)
    {
        QByteArray bytes;
        for (int k = 0; k < n; ++k) {
            bytes += packets[next];
            next = (next + 1) % packets.size();
        }
        return ::write(unit, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    void Panels(bool open)
    {
        main->CloseDForms();
        if (open) {
            main->mnuSampleRower_Click();
            main->mnuSampleCatch_Click();
            main->mnuSampleCoach_Click();
            main->mnuWindowTileHorizontal_Click();
        }
        QCoreApplication::processEvents();
    }

    ~Program()
    {
        main.reset();
        if (unit >= 0)
            ::close(unit);
        if (listener >= 0)
            ::close(listener);
    }
};

// Made once, for every run, and ended before the application.
std::unique_ptr<Program> gProgram;

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The run: the unit sends from a thread of its own (its cost is not the
// program's), paced at 100 Hz (`bunch` packets a write) or each packet once
// the one before was taken; the program's thread runs its event loop and
// takes them.
void Run(benchmark::State& state, bool paced, int bunch = 1)
{
    if (!gProgram)
        gProgram = std::make_unique<Program>();
    Program& p = *gProgram;
    if (!p.main && !p.Start()) {
        state.SkipWithError("the program or its TCP link did not start");
        return;
    }
    p.Panels(state.range(0) != 0);
    state.SetLabel(QStringLiteral("%1, %2 a read")
                       .arg(state.range(0) != 0 ? QStringLiteral("rower's, catch-training and coach's panels")
                                                : QStringLiteral("no panel"))
                       .arg(bunch)
                       .toStdString());

    const int64_t count = state.max_iterations;
    std::atomic<int64_t> taken{0};
    std::atomic<bool> failed{false};
    std::thread unit([&] {
        const auto t0 = std::chrono::steady_clock::now();
        // A bunch goes when its last packet is due.
        for (int64_t k = bunch; k <= count; k += bunch) {
            if (paced) {
                std::this_thread::sleep_until(t0 + std::chrono::milliseconds(k * 1000 / kHz));
            } else {
                for (int64_t seen = taken.load(); seen < k - 1; seen = taken.load())
                    taken.wait(seen);
            }
            if (failed || !p.Send(bunch)) {
                failed = true;
                return;
            }
        }
    });

    // Wakes the loop below now and then, should the packets stop coming.
    QTimer heartbeat;
    heartbeat.start(1000);
    const int32_t base = mComFast::gPacketCount;
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = ThreadCpuSeconds();
    int64_t i = 0;
    for (auto _ : state) {
        ++i;
        while (mComFast::gPacketCount - base < i && !failed) {
            if (clock.elapsed() > 600000)
                failed = true;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        taken = i;
        taken.notify_one();
        if (failed)
            break;
    }
    const double cpu = ThreadCpuSeconds() - cpu0, wall = double(clock.nsecsElapsed()) / 1e9;
    unit.join();
    if (failed) {
        state.SkipWithError("the unit's packets did not get through");
        return;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["cpu_us_per_packet"] = 1e6 * cpu / double(state.iterations());
    // CPU time over wall time: the share of one core.
    state.counters["core_share_pc"] = 100 * cpu / wall;
}

void BM_LiveTcp(benchmark::State& state)
{
    Run(state, true, int(state.range(1)));
}

void BM_LiveTcpBurst(benchmark::State& state)
{
    Run(state, false);
}

// No panel, then the three panels with 1, 2 and 8 packets a read.
BENCHMARK(BM_LiveTcp)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({1, 8})
    ->Iterations(kPacketsPerRun)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiveTcpBurst)->Arg(0)->Arg(1)->Iterations(4 * kPacketsPerRun)->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv, [] { gProgram.reset(); });
}
