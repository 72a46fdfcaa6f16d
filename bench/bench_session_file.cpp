// Reading and rewriting a large session data file: 40 channels, 200 processed
// samples and their 51-point curves (8000 curve rows), as a long test day gives.
#include "core/mGlobData.h"
#include "core/mTextIO.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

constexpr int kChannels = 40;
constexpr int kSamples = 200;
// Curves have DataCount + 1 points, so each curve's Values is sized kPoints + 1 below.
constexpr int kPoints = 50; // DataCount: 51 values a curve

// Created in setUp and deleted at the end of main, after the benchmarks, so the files stay
// readable until both benchmarks have run.
QTemporaryDir* gDir = nullptr;
QString gInput;

// Returns an empty array when the file cannot be opened, so the comparisons below still run and
// simply see a difference.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixed seed (7) makes every run write the same session. Index 0 of Crew, Boat, Calibr, Desc
// and DataCols is left default; real entries start at 1.
SessionRec makeSession()
{
    SessionRec s;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1, 1);
    s.Main.SysMode = 61;
    s.Main.ChanCount = kChannels;
    s.Main.SampleCount = kSamples;
    s.Main.SamplePeriod = 0.02;
    s.Main.KeyMode = 0;
    s.Main.KeyChanID = QStringLiteral("A1");
    s.Sess.SessName = QStringLiteral("Bench");
    s.Sess.SessDate = QDate(2018, 3, 22);
    s.Crew.resize(9);
    s.Boat.resize(9);
    for (int r = 1; r <= 8; ++r) {
        s.Crew[size_t(r)].Seat = int16_t(r);
        s.Crew[size_t(r)].Name = QStringLiteral("Rower %1").arg(r);
        s.Crew[size_t(r)].Height = 1.9f;
        s.Boat[size_t(r)].Seat = int16_t(r);
        s.Boat[size_t(r)].OarInboard = 1.16f;
    }
    s.Calibr.resize(kChannels + 1);
    for (int c = 1; c <= kChannels; ++c) {
        ChannelRec& ch = s.Calibr[size_t(c)];
        ch.Chan = c;
        // The letter is picked by c % 4 from "AGHS": channel 1 gives "G1", channel 4 gives "A4".
        ch.ParamID = QStringLiteral("%1%2").arg(QChar(u"AGHS"[c % 4])).arg(c);
        // Five channels to a seat: channels 1 to 5 are seat 1 and 36 to 40 are seat 8. Odd
        // channels get side 2 and even ones side 1.
        ch.Seat = int16_t((c - 1) / 5 + 1);
        ch.Side = int16_t(c % 2 + 1);
        ch.Q0 = 100 * u(rng);
        ch.Q1 = 0.01 * u(rng);
        ch.Min = -100;
        ch.Max = 100;
        ch.Visible = 1;
    }
    s.View1.resize(8);
    s.View3.resize(8);
    s.View4.resize(4);
    s.Desc.resize(kSamples + 1);
    // Row 0 stays unused, so r runs from 1 to 8000: 200 samples times 40 channels.
    s.DataCols.resize(size_t(kSamples) * kChannels + 1);
    size_t r = 1;
    for (int k = 1; k <= kSamples; ++k) {
        SampleRec& d = s.Desc[size_t(k)];
        // Zero-padded to three digits: "S001" to "S200".
        d.SampleID = QStringLiteral("S%1").arg(k, 3, 10, QLatin1Char('0'));
        d.ParCount = kChannels;
        d.DataCount = kPoints;
        d.Rate = 30 + 5 * u(rng);
        for (int c = 1; c <= kChannels; ++c, ++r) {
            ColumnRec& col = s.DataCols[r];
            col.SampleID = d.SampleID;
            col.ParamID = s.Calibr[size_t(c)].ParamID;
            col.Seat = s.Calibr[size_t(c)].Seat;
            col.Side = s.Calibr[size_t(c)].Side;
            col.Values.resize(kPoints + 1);
            // Magnitudes from 0.01 to 2000, so every width of the format is used.
            const double scale = std::pow(10.0, (c % 6) - 2) * 2;
            for (int p = 0; p <= kPoints; ++p)
                col.Values[size_t(p)] = scale * u(rng);
        }
    }
    return s;
}

// The input is the writer's own output read back once, so a rewrite must give it unchanged.
void setUp()
{
    gDir = new QTemporaryDir;
    const QString first = gDir->path() + QStringLiteral("/first.txt");
    gInput = gDir->path() + QStringLiteral("/Bench.txt");
    SessionRec s = makeSession();
    if (!mTextIO::WriteSessionFile(first, s, QStringLiteral("Any")))
        std::abort();
    SessionRec back;
    if (!mTextIO::ReadSessionFile(first, back, QStringLiteral("Any")))
        std::abort();
    if (!mTextIO::WriteSessionFile(gInput, back, QStringLiteral("Any")))
        std::abort();
    // Byte-identical check of a read and rewrite of the input itself.
    if (!mTextIO::ReadSessionFile(gInput, gSess, QStringLiteral("Any")))
        std::abort();
    // The rewrite goes to a separate file so gInput is still there to compare against.
    const QString again = gDir->path() + QStringLiteral("/again.txt");
    if (!mTextIO::WriteSessionFile(again, gSess, QStringLiteral("Any")))
        std::abort();
    const QByteArray in = readAll(gInput), out = readAll(again);
    // The row count is reported as size() - 1 because row 0 is not a curve.
    std::printf("session file: %lld bytes, %zu curve rows, rewrite %s\n", static_cast<long long>(in.size()),
                gSess.DataCols.size() - 1, in == out ? "byte-identical" : "DIFFERS");
    if (in != out)
        std::abort();
}

void BM_ReadSessionFile(benchmark::State& state)
{
    for (auto _ : state) {
        // Each iteration overwrites gSess with the same contents, so the state left behind does
        // not depend on how many iterations ran.
        const bool ok = mTextIO::ReadSessionFile(gInput, gSess, QStringLiteral("Any"));
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(gInput).size());
}
BENCHMARK(BM_ReadSessionFile)->Unit(benchmark::kMillisecond);

void BM_WriteSessionFile(benchmark::State& state)
{
    // The file is loaded before the loop so gSess holds the input whichever benchmarks the filter
    // selected or in whatever order they ran.
    mTextIO::ReadSessionFile(gInput, gSess, QStringLiteral("Any"));
    const QString out = gDir->path() + QStringLiteral("/out.txt");
    for (auto _ : state) {
        const bool ok = mTextIO::WriteSessionFile(out, gSess, QStringLiteral("Any"));
        benchmark::DoNotOptimize(ok);
    }
    // The input's size stands in for the output's, since the two must be identical.
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(gInput).size());
    // Only the last iteration's output is compared, once timing is over, so the reads are not
    // counted in the figure.
    if (readAll(out) != readAll(gInput))
        state.SkipWithError("output differs from the input");
}
BENCHMARK(BM_WriteSessionFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // QCoreApplication is created before setUp so the Qt file classes have an application
    // instance; no GUI is needed.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // setUp runs after Initialize and before any benchmark, so the input exists whichever
    // benchmarks the command line selects.
    setUp();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Deleting the QTemporaryDir also removes every file the run wrote inside it.
    delete gDir;
    return 0;
}
