#include "platform/VideoFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <QByteArray>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr double kStillFrameRate = 25.0;
// Without a key-frame index, a jump forward longer than this seeks rather than decodes.
constexpr double kDecodeAheadSeconds = 1.0;
// The most frames a decoder shows a frame after it decodes it.
constexpr int64_t kMaxReorderFrames = 16;
// Pixels of a full-HD frame, the least a frame may grow to over the stream's stated size.
constexpr int64_t kFullHdPixels = 1920 * 1088;
// Pixels of the smallest picture decoded by several threads: standard definition.
constexpr int64_t kThreadedPixels = 640 * 480;
// Bytes a row of the converted picture is padded to.
constexpr qsizetype kRowAlign = 64;

int64_t PacketTime(const AVPacket* p) { return p->pts != AV_NOPTS_VALUE ? p->pts : p->dts; }

// The number a frame's field of enum type holds. A damaged film leaves
// numbers there that no enumerator has, and reading those as the enum is
// undefined; so they are read as the integers they are.
template <typename Enum>
int RawEnum(const Enum& field)
{
    static_assert(sizeof(Enum) == sizeof(int));
    int value = 0;
    std::memcpy(&value, &field, sizeof value);
    return value;
}

} // namespace

// The decoding state of one open film. Timestamps are in the stream's time base.
struct VideoFile::Film {
    QByteArray path;
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVStream* stream = nullptr;
    int streamIndex = -1;
    AVRational timeBase{1, 1};
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int scalerColorspace = -1;
    bool scalerFullRange = false;

    // The frame shown and, once decoded, the one after it.
    AVFrame* current = nullptr;
    AVFrame* next = nullptr;
    bool hasCurrent = false;
    bool hasNext = false;
    int64_t currentPts = 0;
    int64_t nextPts = 0;
    // The demuxer has run out and the decoder was told so; past here no frame comes.
    bool inputEnded = false;
    bool decoderDrained = false;
    // After a seek: packets before the first key packet are skipped, and frames
    // presented before that key frame (leading frames of an open GOP, which
    // refer to pictures before the seek point) are dropped.
    bool awaitingKey = false;
    int64_t dropBefore = AV_NOPTS_VALUE;
    // Timestamp of the first packet of the file: seeking there rewinds. And
    // its presentation time, or its decode time when it has none.
    int64_t firstPacketTime = AV_NOPTS_VALUE;
    int64_t firstPacketShown = AV_NOPTS_VALUE;
    // Time of the frame decoded last since the seek, for a frame that comes without one.
    int64_t lastPts = AV_NOPTS_VALUE;
    // The latest time (decode or presentation) of a packet given to the
    // decoder since the seek: a key frame indexed at or before it is in the decoder.
    int64_t readUpTo = AV_NOPTS_VALUE;
    // How much later than its index time a key frame is shown, the most seen.
    // Most containers index key frames by decode time, which B-frames put
    // before the presentation time, and more so in open groups.
    int64_t keyLag = 0;
    int64_t packetsSent = 0;

    int64_t startPts = 0;
    int64_t endPts = 0;
    // When each frame is shown, in order, from startPts.
    std::vector<int64_t> frames;
    double frameRate = kStillFrameRate;
    int64_t frameCount = 0;
    int width = 0;
    int height = 0;

    QImage image;
    bool imageValid = false;

    ~Film()
    {
        sws_freeContext(scaler);
        av_frame_free(&current);
        av_frame_free(&next);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }

    double Seconds(int64_t ticks) const { return double(ticks) * av_q2d(timeBase); }
    int64_t Ticks(double seconds) const { return std::llround(seconds / av_q2d(timeBase)); }
    // The tick a moment falls in: a time a hair below a tick (decimal seconds
    // seldom convert exactly) counts as that tick, so a frame's own start time
    // finds that frame.
    int64_t TickAt(double seconds) const
    {
        return int64_t(std::floor(seconds / av_q2d(timeBase) + 1e-6));
    }

    bool OpenInput()
    {
        avformat_close_input(&format);
        if (avformat_open_input(&format, path.constData(), nullptr, nullptr) < 0)
            return false;
        if (avformat_find_stream_info(format, nullptr) < 0)
            return false;
        if (streamIndex < 0) {
            for (unsigned i = 0; i < format->nb_streams; ++i) {
                const AVStream* s = format->streams[i];
                if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
                    streamIndex = int(i);
                    break;
                }
            }
            if (streamIndex < 0)
                return false;
        }
        if (unsigned(streamIndex) >= format->nb_streams)
            return false;
        stream = format->streams[streamIndex];
        timeBase = stream->time_base;
        // Only the picture is wanted: the demuxer skips every other stream.
        for (unsigned i = 0; i < format->nb_streams; ++i)
            format->streams[i]->discard = int(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        return true;
    }

    bool OpenDecoder()
    {
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec)
            return false;
        decoder = avcodec_alloc_context3(codec);
        if (!decoder || avcodec_parameters_to_context(decoder, stream->codecpar) < 0)
            return false;
        decoder->pkt_timebase = timeBase;
        // Films come from outside: a damaged header may claim a picture far
        // larger than the stream's, which every decoding thread would
        // allocate and fill. A frame may have four times the pixels the
        // stream states (twice as wide and high), and a stream stated smaller
        // may grow to full HD.
        const int64_t stated = std::min<int64_t>(int64_t(stream->codecpar->width) * stream->codecpar->height,
            std::numeric_limits<int>::max());
        if (stated > 0)
            decoder->max_pixels = std::clamp<int64_t>(4 * stated, kFullHdPixels, std::numeric_limits<int>::max());
        // A few threads: enough to keep up with high-definition film, few
        // enough that the pipeline they add stays short for seeks. A picture
        // smaller than standard definition decodes fast enough on one; and
        // frame threads hand a damaged header's picture size on to each other,
        // each allocating for it before the size is checked.
        decoder->thread_count = stated <= 0 || stated >= kThreadedPixels
            ? int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u))
            : 1;
        return avcodec_open2(decoder, codec, nullptr) >= 0;
    }

    // After a seek into the film decoding starts at a key packet; from the
    // start of the file it takes every packet as it comes.
    void ResetDecoding(bool intoFilm)
    {
        avcodec_flush_buffers(decoder);
        hasCurrent = hasNext = false;
        inputEnded = decoderDrained = false;
        imageValid = false;
        awaitingKey = intoFilm;
        dropBefore = AV_NOPTS_VALUE;
        lastPts = AV_NOPTS_VALUE;
        readUpTo = AV_NOPTS_VALUE;
    }

    int64_t FrameTicks() const { return std::max<int64_t>(1, Ticks(1.0 / frameRate)); }

    // A frame without a timestamp (containers that store none, such as AVI,
    // leave the last frames the decoder gives up at the end without one)
    // follows the frame before it; the only one after a seek is the film's last.
    int64_t GuessTime() const
    {
        if (lastPts != AV_NOPTS_VALUE)
            return lastPts + FrameTicks();
        if (inputEnded && endPts > startPts)
            return endPts - FrameTicks();
        return startPts;
    }

    // Back to the first packet; a film that will not seek there is opened again.
    bool Rewind()
    {
        const bool sought = firstPacketTime != AV_NOPTS_VALUE
            && av_seek_frame(format, streamIndex, firstPacketTime, AVSEEK_FLAG_BACKWARD) >= 0;
        if (!sought && !OpenInput())
            return false;
        ResetDecoding(false);
        return true;
    }

    // The next frame in presentation order, or false at the end of the film.
    bool Decode(AVFrame* out, int64_t& pts)
    {
        // A damaged packet costs its frame, not the rest of the film; a decoder
        // that only ever reports errors ends it.
        int errors = 0;
        for (;;) {
            const int got = avcodec_receive_frame(decoder, out);
            if (got == 0) {
                pts = out->best_effort_timestamp;
                if (pts == AV_NOPTS_VALUE)
                    pts = out->pts != AV_NOPTS_VALUE ? out->pts : out->pkt_dts;
                if (pts == AV_NOPTS_VALUE)
                    pts = GuessTime();
                if (dropBefore != AV_NOPTS_VALUE && pts < dropBefore) {
                    av_frame_unref(out);
                    continue;
                }
                lastPts = pts;
                if (out->key_frame)
                    LearnKeyLag(pts);
                return true;
            }
            if (got == AVERROR_EOF || (got == AVERROR(EAGAIN) && inputEnded) || ++errors > 64) {
                decoderDrained = true;
                return false;
            }
            if (got != AVERROR(EAGAIN))
                continue;
            if (av_read_frame(format, packet) < 0) {
                inputEnded = true;
                avcodec_send_packet(decoder, nullptr);
                continue;
            }
            if (packet->stream_index == streamIndex) {
                if (firstPacketTime == AV_NOPTS_VALUE) {
                    firstPacketTime = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
                    firstPacketShown = PacketTime(packet);
                }
                if (awaitingKey && (packet->flags & AV_PKT_FLAG_KEY)) {
                    awaitingKey = false;
                    dropBefore = packet->pts;
                }
                if (!awaitingKey) {
                    for (int64_t t : {packet->pts, packet->dts}) {
                        if (t != AV_NOPTS_VALUE && (readUpTo == AV_NOPTS_VALUE || t > readUpTo))
                            readUpTo = t;
                    }
                    ++packetsSent;
                    if (avcodec_send_packet(decoder, packet) < 0)
                        ++errors;
                }
            }
            av_packet_unref(packet);
        }
    }

    // A key frame shown at `pts`: how far after its index entry. No frame is
    // shown more than 16 frames after it is decoded (H.264 reorders no more);
    // an entry further back belongs to an earlier key frame, as in the
    // transport streams' index that only seeks fill.
    void LearnKeyLag(int64_t pts)
    {
        const int i = av_index_search_timestamp(stream, pts, AVSEEK_FLAG_BACKWARD);
        const AVIndexEntry* key = i >= 0 ? avformat_index_get_entry(stream, i) : nullptr;
        if (key && pts - key->timestamp <= kMaxReorderFrames * FrameTicks())
            keyLag = std::max(keyLag, pts - key->timestamp);
    }

    // Reads the film's packets once, from its first: the time each frame is
    // shown, in order, and where the film ends (the end of the latest-shown
    // packet). Falls back on what the container says. A film's own timing,
    // whatever its rate or gaps, so frames are found by their number.
    void FindFrames()
    {
        const int64_t frameTicks = FrameTicks();
        int64_t stated = AV_NOPTS_VALUE;
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            stated = startPts + stream->duration;
        else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
            stated = startPts + av_rescale_q(format->duration, AVRational{1, AV_TIME_BASE}, timeBase);
        frames.clear();
        int64_t end = AV_NOPTS_VALUE;
        // Whether the packets are timed in decode order: the first has no
        // presentation time (AVI's key frames have none).
        bool decodeOrder = false;
        const bool fromFirst = (firstPacketTime != AV_NOPTS_VALUE
                                   && av_seek_frame(format, streamIndex, firstPacketTime, AVSEEK_FLAG_BACKWARD) >= 0)
            || OpenInput();
        while (fromFirst && av_read_frame(format, packet) >= 0) {
            // Packets an edit list cuts off are decoded but never shown.
            if (packet->stream_index == streamIndex && !(packet->flags & AV_PKT_FLAG_DISCARD)) {
                if (frames.empty())
                    decodeOrder = packet->pts == AV_NOPTS_VALUE;
                int64_t t = PacketTime(packet);
                if (t == AV_NOPTS_VALUE)
                    t = frames.empty() ? startPts : frames.back() + frameTicks;
                frames.push_back(t);
                end = std::max(end, t + (packet->duration > 0 ? packet->duration : frameTicks));
            }
            av_packet_unref(packet);
        }
        std::sort(frames.begin(), frames.end());
        frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
        // Where packets are timed in decode order (AVI), the decoder stamps its
        // frames later by its delay, the first frame included; the frames and
        // the end move with them. Frames shown before the first that decodes
        // are never shown.
        const int64_t delay
            = firstPacketShown != AV_NOPTS_VALUE ? std::max<int64_t>(0, startPts - firstPacketShown) : 0;
        if (end != AV_NOPTS_VALUE)
            end += delay;
        if (decodeOrder)
            for (int64_t& t : frames)
                t += delay;
        frames.erase(frames.begin(), std::lower_bound(frames.begin(), frames.end(), startPts));
        if (end == AV_NOPTS_VALUE || end <= startPts)
            end = stated != AV_NOPTS_VALUE ? stated : startPts + frameTicks;
        endPts = end;
    }

    // The frame shown at a tick: the last starting at or before it (0 before the first).
    int64_t IndexAt(int64_t ticks) const
    {
        const auto after = std::upper_bound(frames.begin(), frames.end(), ticks);
        return std::max<int64_t>(0, int64_t(after - frames.begin()) - 1);
    }

    // A moment within frame i: half way to the next frame (the end, for the
    // last), so that a decoder stamping its frames a tick off their packets
    // still shows it.
    int64_t Within(int64_t i) const
    {
        const int64_t from = frames[size_t(i)];
        const int64_t to = size_t(i) + 1 < frames.size() ? frames[size_t(i) + 1] : std::max(endPts, from + 1);
        return from + (to - from) / 2;
    }

    bool Open()
    {
        if (!OpenInput() || !OpenDecoder())
            return false;
        packet = av_packet_alloc();
        current = av_frame_alloc();
        next = av_frame_alloc();
        if (!packet || !current || !next)
            return false;
        width = decoder->width;
        height = decoder->height;
        for (AVRational r : {stream->avg_frame_rate, stream->r_frame_rate}) {
            if (r.num > 0 && r.den > 0) {
                frameRate = av_q2d(r);
                break;
            }
        }

        // The first frame must decode: it proves the codec and gives the start.
        ResetDecoding(false);
        if (!Decode(current, currentPts))
            return false;
        startPts = currentPts;
        if (current->width > 0 && current->height > 0) {
            width = current->width;
            height = current->height;
        }
        if (width <= 0 || height <= 0)
            return false;

        FindFrames();
        frameCount = !frames.empty() ? int64_t(frames.size())
            : stream->nb_frames > 0  ? stream->nb_frames
                                     : std::max<int64_t>(1, std::llround(Seconds(endPts - startPts) * frameRate));
        if (!Rewind() || !Decode(current, currentPts))
            return false;
        hasCurrent = true;
        return true;
    }

    // Decodes forward until the frame after `target` is known; the shown frame
    // is then the last one starting at or before it.
    void Advance(int64_t target)
    {
        while (hasCurrent) {
            if (!hasNext) {
                if (!Decode(next, nextPts))
                    return;
                hasNext = true;
            }
            if (nextPts > target)
                return;
            std::swap(current, next);
            currentPts = nextPts;
            hasNext = false;
            imageValid = false;
            av_frame_unref(next);
        }
    }

    // Seeks to the key frame at or before `target` and decodes up to it. A key
    // frame that turns out to be presented after the target (its decode time
    // lies before, its presentation after) sends the seek further back.
    bool SeekTo(int64_t target)
    {
        int64_t seekTs = target;
        int64_t back = std::max<int64_t>(1, Ticks(4.0 / frameRate));
        for (int attempt = 0;; ++attempt) {
            bool atStart = firstPacketTime == AV_NOPTS_VALUE || seekTs <= firstPacketTime || attempt >= 8;
            if (!atStart) {
                if (av_seek_frame(format, streamIndex, seekTs, AVSEEK_FLAG_BACKWARD) >= 0)
                    ResetDecoding(true);
                else
                    atStart = true;
            }
            if (atStart && !Rewind())
                return false;
            // No frame after the seek point means it lay past the last key frame.
            const bool decoded = Decode(current, currentPts);
            if (decoded && (currentPts <= target || atStart))
                break;
            if (!decoded && atStart)
                return false;
            seekTs = (decoded ? std::min(seekTs, currentPts) : seekTs) - back;
            back *= 2;
        }
        hasCurrent = true;
        Advance(target);
        return true;
    }

    bool Show(int64_t target)
    {
        if (hasCurrent && target >= currentPts) {
            if ((hasNext && target < nextPts) || (!hasNext && decoderDrained))
                return true;
            if (!SeekBeatsDecoding(target)) {
                Advance(target);
                return true;
            }
        }
        return SeekTo(target);
    }

    // Whether seeking decodes less than going forward: only when the last key
    // frame shown by the target has not yet been given to the decoder. A key
    // frame already read comes on its own, and one shown after the target
    // would send the seek back a whole group; so stepping forward never seeks.
    bool SeekBeatsDecoding(int64_t target) const
    {
        if (avformat_index_get_entries_count(stream) > 0) {
            const int i = av_index_search_timestamp(stream, target - keyLag, AVSEEK_FLAG_BACKWARD);
            const AVIndexEntry* key = i >= 0 ? avformat_index_get_entry(stream, i) : nullptr;
            return key && (readUpTo == AV_NOPTS_VALUE || key->timestamp > readUpTo)
                && key->timestamp + keyLag > currentPts;
        }
        return Seconds(target - currentPts) > kDecodeAheadSeconds;
    }

    QImage Image()
    {
        if (!hasCurrent)
            return {};
        if (imageValid)
            return image;
        const AVFrame* f = current;
        // The cached context is freed when it no longer fits, whether or not a new one comes.
        SwsContext* fresh = sws_getCachedContext(scaler, f->width, f->height, AVPixelFormat(f->format), f->width,
            f->height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
        const bool renewed = fresh != scaler;
        scaler = fresh;
        if (!scaler)
            return {};
        // Full-range YUV (JPEG-style formats, or flagged so) and the film's own
        // colour matrix; films that do not say get the standard-definition one.
        bool fullRange = RawEnum(f->color_range) == AVCOL_RANGE_JPEG;
        switch (f->format) {
        case AV_PIX_FMT_YUVJ420P:
        case AV_PIX_FMT_YUVJ422P:
        case AV_PIX_FMT_YUVJ444P:
        case AV_PIX_FMT_YUVJ440P:
        case AV_PIX_FMT_YUVJ411P:
            fullRange = true;
            break;
        default:
            break;
        }
        // A matrix the film does not name, or names wrongly (a damaged header
        // can state any byte), is taken as unstated.
        const int stated = RawEnum(f->colorspace);
        const bool named = stated > AVCOL_SPC_RGB && stated < AVCOL_SPC_NB && stated != AVCOL_SPC_UNSPECIFIED
            && stated != AVCOL_SPC_RESERVED;
        const int colorspace = named ? stated : SWS_CS_DEFAULT;
        if (renewed || colorspace != scalerColorspace || fullRange != scalerFullRange) {
            sws_setColorspaceDetails(scaler, sws_getCoefficients(colorspace), fullRange ? 1 : 0,
                sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
            scalerColorspace = colorspace;
            scalerFullRange = fullRange;
        }
        // The converters write whole vectors, up to 64 bytes at once: on rows
        // cut to the picture's width they write past each row (past the
        // picture, on the last) or leave its last pixels unconverted. So rows
        // are padded to a multiple of 64 bytes, and the image keeps the padding.
        const qsizetype stride = (qsizetype(f->width) * 4 + kRowAlign - 1) / kRowAlign * kRowAlign;
        auto* pixels = static_cast<uchar*>(av_malloc(size_t(stride) * size_t(f->height)));
        if (!pixels)
            return {};
        QImage out(pixels, f->width, f->height, stride, QImage::Format_RGB32, av_free, pixels);
        if (out.isNull()) {
            av_free(pixels);
            return {};
        }
        uint8_t* dst[4] = {pixels, nullptr, nullptr, nullptr};
        int dstStride[4] = {int(stride), 0, 0, 0};
        sws_scale(scaler, f->data, f->linesize, 0, f->height, dst, dstStride);
        image = std::move(out);
        imageValid = true;
        return image;
    }
};

VideoFile::VideoFile() = default;
VideoFile::~VideoFile() = default;

bool VideoFile::Open(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return false;

    // A picture the image reader knows by its suffix is a still; anything else,
    // or a "picture" the reader cannot read after all, is tried as a film.
    if (QImageReader::supportedImageFormats().contains(info.suffix().toLower().toUtf8())) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        QImage picture = reader.read();
        if (!picture.isNull()) {
            mFilm.reset();
            mStill = picture.convertToFormat(QImage::Format_RGB32);
            mFileName = path;
            return true;
        }
    }

    auto film = std::make_unique<Film>();
    film->path = QFile::encodeName(path);
    if (!film->Open())
        return false;
    mFilm = std::move(film);
    mStill = QImage();
    mFileName = path;
    return true;
}

void VideoFile::Close()
{
    mFilm.reset();
    mStill = QImage();
    mFileName.clear();
}

bool VideoFile::IsOpen() const { return mFilm || !mStill.isNull(); }
bool VideoFile::IsStill() const { return !mStill.isNull(); }
QString VideoFile::FileName() const { return mFileName; }

double VideoFile::Duration() const { return mFilm ? mFilm->Seconds(mFilm->endPts - mFilm->startPts) : 0.0; }
double VideoFile::FrameRate() const { return mFilm ? mFilm->frameRate : kStillFrameRate; }
double VideoFile::FrameTime() const { return 1.0 / FrameRate(); }

int64_t VideoFile::FrameCount() const
{
    if (mFilm)
        return mFilm->frameCount;
    return mStill.isNull() ? 0 : 1;
}

int VideoFile::Width() const { return mFilm ? mFilm->width : mStill.width(); }
int VideoFile::Height() const { return mFilm ? mFilm->height : mStill.height(); }

QImage VideoFile::FrameAt(double seconds)
{
    if (!mFilm)
        return mStill;
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = seconds > 0 ? Duration() : 0.0;
    seconds = std::min(seconds, Duration());
    if (!mFilm->Show(mFilm->startPts + mFilm->TickAt(seconds)))
        return {};
    return mFilm->Image();
}

QImage VideoFile::FrameAtIndex(int64_t index)
{
    if (!mFilm)
        return mStill;
    index = std::clamp<int64_t>(index, 0, std::max<int64_t>(0, FrameCount() - 1));
    if (mFilm->frames.empty())
        return FrameAt((double(index) + 0.5) * FrameTime());
    if (!mFilm->Show(mFilm->Within(index)))
        return {};
    return mFilm->Image();
}

double VideoFile::FrameStart(int64_t index) const
{
    if (!mFilm)
        return 0.0;
    index = std::clamp<int64_t>(index, 0, std::max<int64_t>(0, FrameCount() - 1));
    if (mFilm->frames.empty())
        return double(index) * FrameTime();
    return mFilm->Seconds(mFilm->frames[size_t(index)] - mFilm->startPts);
}

int64_t VideoFile::FrameIndexAt(double seconds) const
{
    if (!mFilm)
        return 0;
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = seconds > 0 ? Duration() : 0.0;
    seconds = std::min(seconds, Duration());
    if (mFilm->frames.empty())
        return std::clamp<int64_t>(int64_t(std::floor(seconds / FrameTime() + 1e-6)), 0, FrameCount() - 1);
    return mFilm->IndexAt(mFilm->startPts + mFilm->TickAt(seconds));
}

int64_t VideoFile::PacketsDecoded() const { return mFilm ? mFilm->packetsSent : 0; }

double VideoFile::Position() const
{
    return mFilm && mFilm->hasCurrent ? mFilm->Seconds(mFilm->currentPts - mFilm->startPts) : 0.0;
}
