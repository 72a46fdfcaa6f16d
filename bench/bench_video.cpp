// The video windows' hot paths: showing the next frame (the play clock steps
// one frame at a time) and jumping to a frame anywhere in the film (slider,
// "To Start", "To End", stepping back). The film is 30 s of 640 x 480 at 25
// frames a second, textured and moving so that it costs what real film costs
// to decode, H.264 with two B-frames (MPEG-4 part 2 when this machine has no
// H.264 encoder; the name of each figure says which). It is made once, with a
// key frame every second as cameras write them, and again with x264's default
// of one every 10 s, the worst case for a seek.
#include "platform/VideoFile.h"
#include "support/TestVideo.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 750;

TestVideo::Codec BestCodec()
{
    return TestVideo::HasEncoder(TestVideo::Codec::H264) ? TestVideo::Codec::H264 : TestVideo::Codec::Mpeg4;
}

// Films by key-frame interval, made on first use.
const QString& Film(int gop)
{
    static QTemporaryDir dir;
    static std::map<int, QString> films;
    auto it = films.find(gop);
    if (it != films.end())
        return it->second;
    TestVideo::Spec spec;
    spec.codec = BestCodec();
    spec.width = 640;
    spec.height = 480;
    spec.frames = kFrames;
    spec.gop = gop;
    spec.bFrames = 2;
    spec.busy = true;
    const QString path = dir.filePath(QStringLiteral("film_%1.mp4").arg(gop));
    QString error;
    if (!TestVideo::Write(path, spec, &error))
        std::fprintf(stderr, "cannot make the film: %s\n", qPrintable(error));
    return films.emplace(gop, path).first->second;
}

void Open(benchmark::State& state, VideoFile& video, int gop)
{
    if (!video.Open(Film(gop)))
        state.SkipWithError("the film does not open");
}

void BM_StepForward(benchmark::State& state)
{
    VideoFile video;
    Open(state, video, int(state.range(0)));
    int64_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(video.FrameAtIndex(i).constBits());
        // Round the end back to the start, as the play clock does.
        i = (i + 1) % kFrames;
    }
}

void BM_StepBack(benchmark::State& state)
{
    VideoFile video;
    Open(state, video, int(state.range(0)));
    int64_t i = kFrames - 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(video.FrameAtIndex(i).constBits());
        i = i > 0 ? i - 1 : kFrames - 1;
    }
}

void BM_RandomSeek(benchmark::State& state)
{
    VideoFile video;
    Open(state, video, int(state.range(0)));
    std::mt19937 random(1);
    std::uniform_int_distribution<int64_t> pick(0, kFrames - 1);
    std::vector<int64_t> targets(4096);
    for (int64_t& t : targets)
        t = pick(random);
    std::size_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(video.FrameAtIndex(targets[n]).constBits());
        n = (n + 1) % targets.size();
    }
}

void BM_Open(benchmark::State& state)
{
    const QString& path = Film(int(state.range(0)));
    for (auto _ : state) {
        VideoFile video;
        benchmark::DoNotOptimize(video.Open(path));
    }
}

const std::string kCodecName = BestCodec() == TestVideo::Codec::H264 ? "H264" : "MPEG4";

void Register(const char* what, void (*fn)(benchmark::State&))
{
    benchmark::RegisterBenchmark((std::string(what) + "/" + kCodecName + "_640x480_gop").c_str(), fn)
        ->Arg(25)
        ->Arg(250)
        ->Unit(benchmark::kMillisecond);
}

const int kRegistered = [] {
    Register("StepForward", BM_StepForward);
    Register("StepBack", BM_StepBack);
    Register("RandomSeek", BM_RandomSeek);
    Register("Open", BM_Open);
    return 0;
}();

} // namespace

BENCHMARK_MAIN();
