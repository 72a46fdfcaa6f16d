// The video windows' hot paths: showing the next frame (the play clock steps
// one frame at a time) and jumping to a frame anywhere in the film (slider,
// "To Start", "To End", stepping back). The film is 30 s of 640 x 480 at 25
// frames a second, textured and moving so that it costs what real film costs
// to decode, H.264 with two B-frames (MPEG-4 part 2 when this machine has no
// H.264 encoder; the name of each figure says which). It is made once, with a
// key frame every second as cameras write them, and again with x264's default
// of one every 10 s, the worst case for a seek.
//
// Stepping forward reports its slowest single step against the mean (a step
// that decodes a group of frames again shows as a hitch in play). Stepping
// through the whole film, and a random frame, are set against libavcodec
// alone decoding and converting them, measured in the same run.
#include "platform/VideoFile.h"
#include "support/TestVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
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
    TestVideo::FilmShape shape;
    shape.codec = BestCodec();
    shape.width = 640;
    shape.height = 480;
    shape.frames = kFrames;
    shape.gop = gop;
    shape.bFrames = 2;
    shape.busy = true;
    const QString path = dir.filePath(QStringLiteral("film_%1.mp4").arg(gop));
    QString error;
    if (!TestVideo::Write(path, shape, &error))
        std::fprintf(stderr, "cannot make the film: %s\n", qPrintable(error));
    return films.emplace(gop, path).first->second;
}

void Open(benchmark::State& state, VideoFile& video, int gop)
{
    if (!video.Open(Film(gop)))
        state.SkipWithError("the film does not open");
}

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Five times through the film. A step that decodes a group again does so on
// every pass, where a step the machine's load delays seldom comes twice: the
// slowest step is taken over each frame's quickest pass.
constexpr int kStepPasses = 5;

void BM_StepForward(benchmark::State& state)
{
    VideoFile video;
    Open(state, video, int(state.range(0)));
    std::vector<double> quickest(kFrames, 1e9);
    int64_t i = 0;
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(video.FrameAtIndex(i).constBits());
        const double took = SecondsSince(start);
        state.SetIterationTime(took);
        total += took;
        quickest[std::size_t(i)] = std::min(quickest[std::size_t(i)], took);
        // Round the end back to the start, as the play clock does.
        i = (i + 1) % kFrames;
    }
    // The wrap from the end to the start seeks by nature; it is no step forward.
    const double slowest = *std::max_element(quickest.begin() + 1, quickest.end());
    const double mean = total / double(std::max<int64_t>(1, state.iterations()));
    state.counters["slowest_ms"] = slowest * 1e3;
    state.counters["slowest_per_mean"] = mean > 0 ? slowest / mean : 0;
}

// libavcodec alone, with the reader's threads, converting to the reader's
// RGB32 into one buffer: the whole film from its start, or one frame reached
// the shortest way, decoding from the last key frame shown before it (it
// knows every frame's time and every key frame from a first reading).
class PlainDecoder {
public:
    explicit PlainDecoder(const QString& path)
    {
        const QByteArray file = path.toUtf8();
        if (avformat_open_input(&mFormat, file.constData(), nullptr, nullptr) < 0
            || avformat_find_stream_info(mFormat, nullptr) < 0)
            return;
        mStream = av_find_best_stream(mFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (mStream < 0)
            return;
        const AVCodecParameters* par = mFormat->streams[mStream]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        mDecoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(mDecoder, par);
        mDecoder->thread_count = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
        if (avcodec_open2(mDecoder, codec, nullptr) < 0)
            return;
        mStride = (par->width * 4 + 63) / 64 * 64;
        mPixels = static_cast<uint8_t*>(av_malloc(size_t(mStride) * size_t(par->height)));
        mPacket = av_packet_alloc();
        mFrame = av_frame_alloc();
        while (av_read_frame(mFormat, mPacket) >= 0) {
            if (mPacket->stream_index == mStream) {
                mShown.push_back(mPacket->pts);
                if (mPacket->flags & AV_PKT_FLAG_KEY)
                    mKeys.push_back(mPacket->pts);
            }
            av_packet_unref(mPacket);
        }
        std::sort(mShown.begin(), mShown.end());
        std::sort(mKeys.begin(), mKeys.end());
        mReady = !mKeys.empty();
    }
    ~PlainDecoder()
    {
        sws_freeContext(mScaler);
        av_frame_free(&mFrame);
        av_packet_free(&mPacket);
        av_free(mPixels);
        avcodec_free_context(&mDecoder);
        avformat_close_input(&mFormat);
    }
    bool Ready() const { return mReady; }

    // Decodes and converts the whole film from its start; the frames it gave.
    int Run() { return Decode(mKeys.front(), AV_NOPTS_VALUE); }

    // Frame `index` in presentation order, converted; false when it did not come.
    bool FrameAt(int64_t index)
    {
        const int64_t pts = mShown[std::size_t(index)];
        const auto key = std::upper_bound(mKeys.begin(), mKeys.end(), pts);
        return key != mKeys.begin() && Decode(*std::prev(key), pts) == 1;
    }

private:
    // From the key frame shown at `from` (the demuxer seeks by presentation
    // time): every frame, or only the one shown at `only`.
    int Decode(int64_t from, int64_t only)
    {
        av_seek_frame(mFormat, mStream, from, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(mDecoder);
        int frames = 0;
        bool ended = false;
        for (;;) {
            const int got = avcodec_receive_frame(mDecoder, mFrame);
            if (got == 0) {
                const bool wanted = only == AV_NOPTS_VALUE || mFrame->pts == only;
                if (wanted) {
                    Convert();
                    ++frames;
                }
                av_frame_unref(mFrame);
                if (wanted && only != AV_NOPTS_VALUE)
                    return frames;
                continue;
            }
            if (got != AVERROR(EAGAIN) || ended)
                return frames;
            if (av_read_frame(mFormat, mPacket) < 0) {
                ended = true;
                avcodec_send_packet(mDecoder, nullptr);
                continue;
            }
            if (mPacket->stream_index == mStream)
                avcodec_send_packet(mDecoder, mPacket);
            av_packet_unref(mPacket);
        }
    }

    void Convert()
    {
        mScaler = sws_getCachedContext(mScaler, mFrame->width, mFrame->height, AVPixelFormat(mFrame->format),
            mFrame->width, mFrame->height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
        uint8_t* dst[4] = {mPixels, nullptr, nullptr, nullptr};
        int dstStride[4] = {mStride, 0, 0, 0};
        sws_scale(mScaler, mFrame->data, mFrame->linesize, 0, mFrame->height, dst, dstStride);
    }

    AVFormatContext* mFormat = nullptr;
    AVCodecContext* mDecoder = nullptr;
    SwsContext* mScaler = nullptr;
    AVPacket* mPacket = nullptr;
    AVFrame* mFrame = nullptr;
    uint8_t* mPixels = nullptr;
    int mStride = 0;
    int mStream = -1;
    // Presentation times of every frame and of every key frame, in order.
    std::vector<int64_t> mShown;
    std::vector<int64_t> mKeys;
    bool mReady = false;
};

// Each iteration steps the reader through the whole film and has libavcodec
// alone decode and convert it; the figure is the reader's time.
void BM_StepWholeFilm(benchmark::State& state)
{
    const QString& path = Film(int(state.range(0)));
    VideoFile video;
    Open(state, video, int(state.range(0)));
    PlainDecoder plain(path);
    if (!plain.Ready())
        state.SkipWithError("libavcodec does not open the film");
    double reader = 0;
    double alone = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        if (const int frames = plain.Run(); frames != kFrames) {
            std::fprintf(stderr, "libavcodec gave %d frames\n", frames);
            state.SkipWithError("libavcodec did not give every frame");
        }
        alone += SecondsSince(start);
        video.FrameAtIndex(0);
        start = Clock::now();
        for (int64_t i = 0; i < kFrames; ++i)
            benchmark::DoNotOptimize(video.FrameAtIndex(i).constBits());
        const double took = SecondsSince(start);
        reader += took;
        state.SetIterationTime(took);
    }
    state.counters["libav_ms"] = benchmark::Counter(alone * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["reader_per_libav"] = alone > 0 ? reader / alone : 0;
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
    PlainDecoder plain(Film(int(state.range(0))));
    if (!plain.Ready())
        state.SkipWithError("libavcodec does not open the film");
    std::size_t n = 0;
    double reader = 0;
    double alone = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(video.FrameAtIndex(targets[n]).constBits());
        const double took = SecondsSince(start);
        reader += took;
        state.SetIterationTime(took);
        start = Clock::now();
        if (!plain.FrameAt(targets[n]))
            state.SkipWithError("libavcodec did not give the frame");
        alone += SecondsSince(start);
        n = (n + 1) % targets.size();
    }
    state.counters["libav_ms"] = benchmark::Counter(alone * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["reader_per_libav"] = alone > 0 ? reader / alone : 0;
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

benchmark::internal::Benchmark* Register(const char* what, void (*fn)(benchmark::State&))
{
    return benchmark::RegisterBenchmark((std::string(what) + "/" + kCodecName + "_640x480_gop").c_str(), fn)
        ->Arg(25)
        ->Arg(250)
        ->Unit(benchmark::kMillisecond);
}

const int kRegistered = [] {
    Register("StepForward", BM_StepForward)->UseManualTime()->Iterations(kStepPasses * kFrames);
    Register("StepWholeFilm", BM_StepWholeFilm)->UseManualTime();
    Register("StepBack", BM_StepBack);
    Register("RandomSeek", BM_RandomSeek)->UseManualTime();
    Register("Open", BM_Open);
    return 0;
}();

} // namespace

BENCHMARK_MAIN();
