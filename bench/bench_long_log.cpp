// A data view on a long log: the example's rowing at 100 samples a second,
// 16 channels, one hour (360,000 packets) and five hours (1,800,000 packets).
//
// BM_OpenLongLog opens the log as View > Read Quorvel file does (a child
// window of a shown main window, offscreen): read, convert, first draw; then
// closes it. BM_MarkOnLongLog presses "&2 Stop" on a minute of the open log:
// the command binds the view's samples for the stroke statistics of the
// selection, then draws.
//
// Memory, in MiB above what the program held before any view was opened:
// peak_MiB the most resident at any time during the benchmark (VmHWM, reset
// when the benchmark starts), held_MiB resident while the view shows the log,
// closed_MiB resident once every window is closed. The logs are made in a
// temporary folder before the first benchmark runs.
#include "QtBenchMain.h"

#include "analysis/fData02view.h"
#include "app/frmMain.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "support/ExampleRecording.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kHz = 100;
constexpr int kPacketsPerHour = 3600 * kHz;

// A value of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when not there.
long statusKiB(const char* key)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long v = -1;
    const std::size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, n) == 0 && line[n] == ':') {
            v = std::atol(line + n + 1);
            break;
        }
    }
    std::fclose(f);
    return v;
}

long residentKiB() { return statusKiB("VmRSS"); }

// The peak so far; VmHWM, or the process's maximum when that is missing.
long peakKiB()
{
    const long hwm = statusKiB("VmHWM");
    if (hwm >= 0)
        return hwm;
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Starts the peak afresh from what is resident now (Linux 4.0 on).
void resetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

double mib(long kib) { return double(kib) / 1024.0; }

struct Fixture {
    QTemporaryDir dir;
    QString logs[6]; // by hours
    long baseKiB = 0;
    std::unique_ptr<frmMain> main;

    Fixture()
    {
        const ExampleRecording::Unit unit{kHz};
        gSess = ExampleRecording::Session(unit);
        gKeyChan = mGlobData::FindChannel(gSess.Calibr, gSess.Main.KeyChanID);
        gKeyMode = gSess.Main.KeyMode;
        gDT = gDTcur = 1.0 / kHz;
        for (int i = 0; i <= 8; ++i)
            gRGBArr[std::size_t(i)] = SettingsKeys::DefaultColor(i);
        for (int hours : {1, 5}) {
            logs[hours] = dir.path() + QStringLiteral("/long_%1h.zqr").arg(hours);
            QFile f(logs[hours]);
            if (f.open(QIODevice::WriteOnly))
                f.write(ExampleRecording::RawLogOfPackets(hours * kPacketsPerHour, unit));
        }
        main = std::make_unique<frmMain>();
        main->resize(1200, 800);
        main->show();
        QApplication::processEvents();
        baseKiB = residentKiB();
    }

    fData02view* open(int hours)
    {
        main->OpenDataView(logs[hours], 61, QString());
        QApplication::processEvents();
        QMdiSubWindow* sub = main->mdiArea->activeSubWindow();
        return sub ? qobject_cast<fData02view*>(sub->widget()) : nullptr;
    }

    void closeAll()
    {
        main->mdiArea->closeAllSubWindows();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

std::unique_ptr<Fixture> gFixture;

Fixture& fixture()
{
    if (!gFixture)
        gFixture = std::make_unique<Fixture>();
    return *gFixture;
}

void setCounters(benchmark::State& state, const Fixture& f, long heldKiB, int packets)
{
    state.counters["packets"] = packets;
    state.counters["peak_MiB"] = mib(peakKiB() - f.baseKiB);
    state.counters["held_MiB"] = mib(heldKiB - f.baseKiB);
    state.counters["closed_MiB"] = mib(residentKiB() - f.baseKiB);
}

void BM_OpenLongLog(benchmark::State& state)
{
    Fixture& f = fixture();
    const int hours = int(state.range(0));
    const int packets = hours * kPacketsPerHour;
    f.closeAll();
    resetPeak();
    long held = 0;
    for (auto _ : state) {
        fData02view* view = f.open(hours);
        state.PauseTiming();
        if (!view || view->mData.LastSample() + 1 != packets) {
            state.SkipWithError("the log did not load whole");
            break;
        }
        held = residentKiB();
        f.closeAll();
        state.ResumeTiming();
    }
    setCounters(state, f, held, packets);
}
BENCHMARK(BM_OpenLongLog)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MarkOnLongLog(benchmark::State& state)
{
    Fixture& f = fixture();
    const int hours = int(state.range(0));
    const int packets = hours * kPacketsPerHour;
    f.closeAll();
    fData02view* view = f.open(hours);
    if (!view || view->mData.LastSample() + 1 != packets) {
        state.SkipWithError("the log did not load whole");
        return;
    }
    // Zoomed out, one screen shows 256 s: a start mark at 10 s, the stop a minute later.
    gXScale = 64;
    view->SetUpPoly();
    const auto xOf = [view](int32_t s) {
        const double j = double(s - view->mViewStart) / gXScale;
        return view->mGeom.LeftMargin + (j + 0.5) * view->mGeom.XStep;
    };
    view->PicB_MouseUp(xOf(10 * kHz));
    view->CmdArr[8]->click();
    const double stopX = xOf(70 * kHz);
    resetPeak();
    for (auto _ : state) {
        view->PicB_MouseUp(stopX);
        view->CmdArr[9]->click();
    }
    if (view->mSelStop <= view->mSelStart || view->txtSel[4]->text().isEmpty())
        state.SkipWithError("no selection statistics");
    const long held = residentKiB();
    f.closeAll();
    setCounters(state, f, held, packets);
}
BENCHMARK(BM_MarkOnLongLog)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv, [] { gFixture.reset(); });
}
