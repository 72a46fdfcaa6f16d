// Opening a data view on a raw log of 32,201 packets (5 min 22 s at 100 Hz):
// read and decode every packet, convert its 16 channels, keep its byte
// position, and draw the plot for the first time (seven lanes of 401 points,
// grid, labels, the time row). The log is the example recording's rowing,
// made longer; bench_long_log opens logs of hours.
//
// BM_OpenDataView creates the view on its own, without a main window.
// BM_OpenDataViewInMainWindow opens it the way View > Read Quorvel file does,
// as a child window of a shown main window (offscreen), so the status bar
// painted at every percent of the read is in the figure too.
#include "acquisition/mZQRRaw.h"
#include "analysis/fData02view.h"
#include "app/frmMain.h"
#include "core/SettingsKeys.h"
#include "core/mGlobData.h"
#include "support/ExampleRecording.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A log of 5 min 22 s at 100 samples a second (21 min at 25).
constexpr int kPackets = 32201;

struct Fixture {
    QTemporaryDir dir;
    QString log;

    Fixture()
    {
        gSess = ExampleRecording::Session();
        gKeyChan = mGlobData::FindChannel(gSess.Calibr, gSess.Main.KeyChanID);
        gKeyMode = gSess.Main.KeyMode;
        for (int i = 0; i <= 8; ++i)
            gRGBArr[std::size_t(i)] = SettingsKeys::DefaultColor(i);
        log = dir.path() + QStringLiteral("/long.zqr");
        QFile f(log);
        if (f.open(QIODevice::WriteOnly))
            f.write(ExampleRecording::RawLogOfPackets(kPackets));
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_OpenDataView(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        fData02view view;
        view.resize(1000, 600);
        view.InitData(f.log, 61);
        view.Form_Resize();
        benchmark::DoNotOptimize(view.PicB);
        if (view.mData.LastSample() + 1 != kPackets)
            state.SkipWithError("the log did not load whole");
    }
    state.counters["packets"] = kPackets;
}
BENCHMARK(BM_OpenDataView)->Unit(benchmark::kMillisecond);

void BM_OpenDataViewInMainWindow(benchmark::State& state)
{
    Fixture& f = fixture();
    frmMain main;
    main.resize(1200, 800);
    main.show();
    QApplication::processEvents();
    for (auto _ : state) {
        main.OpenDataView(f.log, 61, QString());
        QApplication::processEvents();
        state.PauseTiming();
        main.mdiArea->closeAllSubWindows();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenDataViewInMainWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
