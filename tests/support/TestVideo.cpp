/*
 * Writes small synthetic films with FFmpeg and tells which frame a decoded picture is. Each frame
 * carries its index as a 12-bit bar code of light and dark blocks in its top two thirds, above a
 * plain colour or a moving busy texture; FrameIndex reads those blocks back. Write builds the
 * container and encoder from a FilmShape and, if asked, rewrites the MPEG-4 header to state a
 * colour matrix. It then encodes at a fixed rate or at given times and removes the file on any
 * failure. PhoneTimes supplies uneven frame times for variable-rate films.
 */
#include "support/TestVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <QFile>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace TestVideo {

namespace {

// Two rows of six blocks give 12 bits, so frame indices repeat every 4096 frames.
constexpr int kRows = 2;
constexpr int kColumns = 6;
// Bar levels; FrameIndex counts a block with a mean above 150 as light and below 100 as dark.
constexpr int kLight = 210;
constexpr int kDark = 40;
// PlainColour in studio-range BT.601 YUV.
constexpr int kPlainY = 91;
constexpr int kPlainU = 104;
constexpr int kPlainV = 198;

const AVCodec* Encoder(Codec codec)
{
    if (codec == Codec::H264) {
        // Only an encoder that honours the B-frame and GOP settings will do.
        return avcodec_find_encoder_by_name("libx264");
    }
    // For MPEG-4, any registered encoder for the codec is used.
    return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

QString AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// Luma of the pixel (x, y) of frame `index`: the bar code on top, below it
// the plain colour or a texture that moves from frame to frame.
int Luma(const FilmShape& shape, int index, int x, int y)
{
    // Example, 120x90 frame: barsHeight 60; pixel (50, 35) is in row 35*2/60 = 1 and column
    // 50*6/120 = 2, so bit 8, light for frame 256 and dark for frame 255.
    const int barsHeight = shape.height * kRows / 3;
    int value = kPlainY;
    if (y < barsHeight) {
        const int row = y * kRows / barsHeight;
        const int column = x * kColumns / shape.width;
        const int bit = row * kColumns + column;
        value = (index >> bit) & 1 ? kLight : kDark;
    }
    // Busy frames keep the bars readable by moving them only 12 either way, while below the bars
    // the picture is 128 ± 70 of texture plus noise.
    if (shape.busy) {
        const double wave = std::sin((x + 3.0 * index) / 7.0) * std::cos((y - 2.0 * index) / 5.0);
        // A fixed hash of the position and frame stands in for sensor noise.
        uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(index) * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        // h % 21 - 10 gives noise from -10 to 10.
        const int noise = int(h % 21) - 10;
        if (y < barsHeight)
            value += int(std::lround(12.0 * wave));
        else
            value = 128 + int(std::lround(70.0 * wave)) + noise;
    }
    // Kept within studio-range luma, 16 to 235.
    return std::clamp(value, 16, 235);
}

// Blue-difference (blue = true) or red-difference chroma at the luma pixel (x, y).
int Chroma(const FilmShape& shape, int index, int x, int y, bool blue)
{
    // The bar area has neutral chroma, so bars are grey and carried by luma alone.
    if (y < shape.height * kRows / 3)
        return 128;
    if (!shape.busy)
        return blue ? kPlainU : kPlainV;
    const double phase = blue ? (x + index) / 11.0 : (y - index) / 13.0;
    return 128 + int(std::lround(40.0 * std::sin(phase)));
}

void FillFrame(AVFrame* frame, const FilmShape& shape, int index)
{
    for (int y = 0; y < shape.height; ++y) {
        uint8_t* line = frame->data[0] + std::ptrdiff_t(y) * frame->linesize[0];
        for (int x = 0; x < shape.width; ++x)
            line[x] = uint8_t(Luma(shape, index, x, y));
    }
    // Odd sizes round the chroma planes up.
    for (int y = 0; y < (shape.height + 1) / 2; ++y) {
        uint8_t* u = frame->data[1] + std::ptrdiff_t(y) * frame->linesize[1];
        uint8_t* v = frame->data[2] + std::ptrdiff_t(y) * frame->linesize[2];
        for (int x = 0; x < (shape.width + 1) / 2; ++x) {
            u[x] = uint8_t(Chroma(shape, index, x * 2, y * 2, true));
            v[x] = uint8_t(Chroma(shape, index, x * 2, y * 2, false));
        }
    }
}

// Deleters for the unique_ptrs below, so every early return through fail frees what has been made
// so far.
struct FormatCloser {
    void operator()(AVFormatContext* f) const
    {
        // The output file is closed only when the container has one open and owns a file at all.
        if (f && f->pb && !(f->oformat->flags & AVFMT_NOFILE))
            avio_closep(&f->pb);
        avformat_free_context(f);
    }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Rewrites the visual object header in an MPEG-4 encoder's global header so
// that it describes the video signal with the given colour matrix (primaries
// and transfer unspecified). The encoder writes that header saying nothing of
// the signal; the decoder takes the matrix as it stands, valid or not.
bool StateColourMatrix(AVCodecContext* enc, int matrix)
{
    const QByteArray header(reinterpret_cast<const char*>(enc->extradata), enc->extradata_size);
    // Finds the first start marker in the extradata; without one nothing changes and false is
    // returned.
    const qsizetype at = header.indexOf(QByteArray("\x00\x00\x01\xB5", 4));
    if (at < 0)
        return false;
    const qsizetype bodyAt = at + 4;
    // The body runs to the next start code, or to the end of the extradata when there is none.
    qsizetype next = header.indexOf(QByteArray("\x00\x00\x01", 3), bodyAt);
    if (next < 0)
        next = header.size();

    std::vector<int> bits;
    auto bitAt = [&](qsizetype i) { return (uint8_t(header[bodyAt + i / 8]) >> (7 - i % 8)) & 1; };
    auto put = [&](int value, int width) {
        for (int b = width - 1; b >= 0; --b)
            bits.push_back((value >> b) & 1);
    };
    // The leading flag bit decides how many bits are kept: 1 + 4 when clear, 1 + 7 + 4 when set.
    // Everything after them, up to the next start code, is replaced.
    qsizetype read = 0;
    const int identified = bitAt(read++);
    bits.push_back(identified);
    for (int i = 0; i < (identified ? 7 : 0) + 4; ++i)
        bits.push_back(bitAt(read++));
    put(1, 1);      // video signal type follows
    put(5, 3);      // video format: unspecified
    put(0, 1);      // video range: limited
    put(1, 1);      // colour description follows
    put(2, 8);      // primaries: unspecified
    put(2, 8);      // transfer: unspecified
    put(matrix, 8); // the matrix
    // Stuffing: a 0, then 1s up to the byte's end.
    put(0, 1);
    // Example with the flag clear: 5 kept bits, 30 written ones and the 0 make 36, padded with
    // four 1s to 40 bits, 5 bytes; with it set, 43 become 48 bits, 6 bytes.
    while (bits.size() % 8 != 0)
        bits.push_back(1);

    QByteArray rewritten = header.left(bodyAt);
    for (std::size_t i = 0; i < bits.size(); i += 8) {
        int byte = 0;
        for (std::size_t b = 0; b < 8; ++b)
            byte = byte << 1 | bits[i + b];
        rewritten.append(char(byte));
    }
    rewritten.append(header.mid(next));

    // The new buffer ends in zero padding as FFmpeg requires for extradata, and replaces the old
    // one only once filled.
    auto* extradata = static_cast<uint8_t*>(av_mallocz(size_t(rewritten.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!extradata)
        return false;
    std::memcpy(extradata, rewritten.constData(), size_t(rewritten.size()));
    av_free(enc->extradata);
    enc->extradata = extradata;
    enc->extradata_size = int(rewritten.size());
    return true;
}

} // namespace

bool HasEncoder(Codec codec) { return Encoder(codec) != nullptr; }

std::vector<double> PhoneTimes()
{
    std::vector<double> times;
    const struct {
        int frames;
        int ms;
    } parts[] = {{50, 40}, {50, 20}, {10, 100}};
    // Example: the first times are 0, 0.042, 0.079, 0.120 s; the second part starts at 2.000 s and
    // the third at 3.000 s, 110 times in all.
    int at = 0;
    for (const auto& part : parts)
        for (int i = 0; i < part.frames; ++i, at += part.ms)
            times.push_back((at + (i % 3 == 1 ? 2 : i % 3 == 2 ? -1 : 0)) / 1000.0);
    return times;
}

bool Write(const QString& path, const FilmShape& shape, QString* error)
{
    // Every failure removes any partly written file and, if asked, reports why.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        QFile::remove(path);
        return false;
    };
    // The encoders' reports on every film made would bury the test output.
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* codec = Encoder(shape.codec);
    if (!codec)
        return fail(QStringLiteral("no encoder"));
    const QByteArray file = path.toUtf8();

    AVFormatContext* rawFormat = nullptr;
    int r = avformat_alloc_output_context2(&rawFormat, nullptr, nullptr, file.constData());
    std::unique_ptr<AVFormatContext, FormatCloser> format(rawFormat);
    if (r < 0 || !format)
        return fail(QStringLiteral("no container for ") + path + QStringLiteral(": ") + AvError(r));

    // A non-empty times list overrides frames and rate: timestamps then count milliseconds.
    const bool variable = !shape.times.empty();
    const int frames = variable ? int(shape.times.size()) : shape.frames;
    std::unique_ptr<AVCodecContext, CodecCloser> enc(avcodec_alloc_context3(codec));
    enc->width = shape.width;
    enc->height = shape.height;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->framerate = AVRational{shape.rateNum, shape.rateDen};
    enc->time_base = variable ? AVRational{1, 1000} : AVRational{shape.rateDen, shape.rateNum};
    enc->gop_size = shape.gop;
    enc->max_b_frames = shape.bFrames;
    enc->thread_count = 1;
    if (shape.codec == Codec::H264) {
        av_opt_set(enc->priv_data, "preset", "veryfast", 0);
        av_opt_set(enc->priv_data, "crf", "20", 0);
        // A fixed pattern of key frames and B-frames, whatever the pictures show.
        av_opt_set(enc->priv_data, "x264-params", shape.openGop ? "scenecut=0:b-adapt=0:open-gop=1" : "scenecut=0:b-adapt=0", 0);
    } else {
        // MPEG-4 encodes at a fixed quantiser of 3; each frame below also gets this quality, which
        // is where this mode reads it.
        enc->flags |= AV_CODEC_FLAG_QSCALE;
        enc->global_quality = FF_QP2LAMBDA * 3;
    }
    // The flag must be set before avcodec_open2, which writes the global header into extradata.
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((r = avcodec_open2(enc.get(), codec, nullptr)) < 0)
        return fail(QStringLiteral("encoder: ") + AvError(r));

    // The rewrite comes after opening, when extradata exists, and before the stream parameters are
    // copied from the encoder, so the file carries the rewritten header.
    if (shape.statedColourMatrix >= 0 && !StateColourMatrix(enc.get(), shape.statedColourMatrix))
        return fail(QStringLiteral("no visual object header to state a colour matrix in"));

    AVStream* stream = avformat_new_stream(format.get(), nullptr);
    if (!stream)
        return fail(QStringLiteral("no stream"));
    // The muxer may change the stream's time base when writing the header, which is why drain
    // rescales each packet.
    stream->time_base = enc->time_base;
    stream->avg_frame_rate = enc->framerate;
    avcodec_parameters_from_context(stream->codecpar, enc.get());
    if (!(format->oformat->flags & AVFMT_NOFILE) && (r = avio_open(&format->pb, file.constData(), AVIO_FLAG_WRITE)) < 0)
        return fail(QStringLiteral("cannot write: ") + AvError(r));
    if ((r = avformat_write_header(format.get(), nullptr)) < 0)
        return fail(QStringLiteral("header: ") + AvError(r));

    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    // Takes every packet the encoder has ready; EAGAIN (wants more frames) and EOF (fully flushed)
    // both end the loop with success.
    auto drain = [&]() -> int {
        for (;;) {
            int got = avcodec_receive_packet(enc.get(), packet.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return 0;
            if (got < 0)
                return got;
            av_packet_rescale_ts(packet.get(), enc->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if ((got = av_interleaved_write_frame(format.get(), packet.get())) < 0)
                return got;
        }
    };

    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    frame->format = enc->pix_fmt;
    frame->width = enc->width;
    frame->height = enc->height;
    if ((r = av_frame_get_buffer(frame.get(), 0)) < 0)
        return fail(QStringLiteral("frame: ") + AvError(r));
    const double tick = av_q2d(enc->time_base);
    // Example: rate 25/1 gives a tick of 0.04 s, so startSeconds 2 starts at pts 50.
    const int64_t start = std::llround(shape.startSeconds / tick);
    for (int i = 0; i < frames; ++i) {
        // The encoder may still hold the last buffer, so the frame is made writable before each
        // fill.
        if ((r = av_frame_make_writable(frame.get())) < 0)
            return fail(QStringLiteral("frame: ") + AvError(r));
        FillFrame(frame.get(), shape, i);
        // With times, 0.042 s at a 1 ms tick becomes pts 42.
        frame->pts = variable ? std::llround(shape.times[std::size_t(i)] / tick) : start + i;
        if (shape.codec == Codec::Mpeg4)
            frame->quality = enc->global_quality;
        if ((r = avcodec_send_frame(enc.get(), frame.get())) < 0 || (r = drain()) < 0)
            return fail(QStringLiteral("encoding: ") + AvError(r));
    }
    // A null frame flushes the encoder, and this last drain writes the frames it held back,
    // B-frames included.
    if ((r = avcodec_send_frame(enc.get(), nullptr)) < 0 || (r = drain()) < 0)
        return fail(QStringLiteral("encoding: ") + AvError(r));
    if ((r = av_write_trailer(format.get())) < 0)
        return fail(QStringLiteral("trailer: ") + AvError(r));
    return true;
}

int FrameIndex(const QImage& image)
{
    // A null image gives -1, the same as an unreadable one.
    if (image.isNull())
        return -1;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int barsHeight = rgb.height() * kRows / 3;
    int index = 0;
    for (int bit = 0; bit < kRows * kColumns; ++bit) {
        const int row = bit / kColumns;
        const int column = bit % kColumns;
        // The middle third of the bar, away from edges that coding smears.
        const int x0 = (3 * column + 1) * rgb.width() / (3 * kColumns);
        const int x1 = (3 * column + 2) * rgb.width() / (3 * kColumns);
        const int y0 = (3 * row + 1) * barsHeight / (3 * kRows);
        const int y1 = (3 * row + 2) * barsHeight / (3 * kRows);
        int64_t sum = 0;
        int64_t count = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const QRgb p = rgb.pixel(x, y);
                sum += qRed(p) + qGreen(p) + qBlue(p);
                count += 3;
            }
        }
        // A block's brightness is the mean over R, G and B of its samples; above 150 is a 1, below
        // 100 a 0, and anything between makes the whole picture unreadable, -1.
        const int64_t mean = count ? sum / count : 0;
        if (mean > 150)
            index |= 1 << bit;
        else if (mean >= 100)
            return -1;
    }
    return index;
}

} // namespace TestVideo
