#include "platform/VideoFile.h"
#include "support/TestEnv.h"
#include "support/TestVideo.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

using TestVideo::Codec;

struct Film {
    const char* name; // file name: its extension picks the container
    Codec codec;
    int frames;
    int rateNum;
    int rateDen;
    int gop;
    int bFrames;
    double startSeconds;
    bool openGop;
};

// Constant-rate films: every codec and container the windows are likely to
// meet, with B-frames, groups of several frames and first frames not at 0.
const Film kFilms[] = {
    {"h264.mp4", Codec::H264, 60, 25, 1, 12, 2, 0, false},
    {"h264_open_gop.mp4", Codec::H264, 60, 25, 1, 12, 3, 0, true},
    {"h264_ntsc.mp4", Codec::H264, 45, 30000, 1001, 15, 2, 0, false},
    {"h264_from_5s.mkv", Codec::H264, 60, 25, 1, 10, 2, 5.0, false},
    {"h264_from_3s.mp4", Codec::H264, 40, 25, 1, 10, 2, 3.0, false},
    {"h264.ts", Codec::H264, 60, 25, 1, 12, 2, 0, false},
    {"mpeg4.mp4", Codec::Mpeg4, 60, 25, 1, 12, 2, 0, false},
    {"mpeg4.avi", Codec::Mpeg4, 60, 25, 1, 12, 2, 0, false},
    {"mpeg4_from_2s.mkv", Codec::Mpeg4, 50, 25, 1, 8, 1, 2.0, false},
};

// The films are made on first use, once for all tests of this file.
class VideoFiles : public ::testing::Test {
protected:
    static void TearDownTestSuite() { sDir.reset(); }

    static QString Path(const char* name)
    {
        if (!sDir)
            sDir = std::make_unique<QTemporaryDir>();
        const QString path = sDir->filePath(QString::fromUtf8(name));
        if (QFile::exists(path))
            return path;
        for (const Film& f : kFilms) {
            if (QByteArray(f.name) != name)
                continue;
            TestVideo::FilmShape shape;
            shape.codec = f.codec;
            shape.frames = f.frames;
            shape.rateNum = f.rateNum;
            shape.rateDen = f.rateDen;
            shape.gop = f.gop;
            shape.bFrames = f.bFrames;
            shape.startSeconds = f.startSeconds;
            shape.openGop = f.openGop;
            QString error;
            EXPECT_TRUE(TestVideo::Write(path, shape, &error)) << name << ": " << error.toStdString();
        }
        return path;
    }

    // A film whose frames are shown at these times, in the scratch folder;
    // empty (and the reason reported) when it cannot be made.
    static QString VariableFilm(Codec codec, const char* name, const std::vector<double>& times, int gop)
    {
        TestVideo::FilmShape shape;
        shape.codec = codec;
        shape.times = times;
        shape.gop = gop;
        const QString path = TestEnv::ScratchFolder() + QLatin1Char('/') + QString::fromUtf8(name);
        QString error;
        if (TestVideo::Write(path, shape, &error))
            return path;
        ADD_FAILURE() << name << ": " << error.toStdString();
        return QString();
    }

    static std::unique_ptr<QTemporaryDir> sDir;
};
std::unique_ptr<QTemporaryDir> VideoFiles::sDir;

int IndexAt(VideoFile& video, double seconds) { return TestVideo::FrameIndex(video.FrameAt(seconds)); }

} // namespace

class EveryFilm : public VideoFiles, public ::testing::WithParamInterface<Film> {};

TEST_P(EveryFilm, FramesAreExactInEveryOrder)
{
    const Film& f = GetParam();
    if (!TestVideo::HasEncoder(f.codec))
        GTEST_SKIP() << "this libavcodec has no encoder for " << f.name;
    VideoFile video;
    ASSERT_TRUE(video.Open(Path(f.name)));
    const double rate = double(f.rateNum) / f.rateDen;
    EXPECT_FALSE(video.IsStill());
    EXPECT_EQ(video.Size(), QSize(96, 64));
    EXPECT_NEAR(video.FrameRate(), rate, 1e-6);
    EXPECT_NEAR(video.FrameTime(), 1.0 / rate, 1e-9);
    EXPECT_EQ(video.FrameCount(), f.frames);
    EXPECT_NEAR(video.Duration(), f.frames / rate, 1e-3);
    const double ft = video.FrameTime();

    // Opening leaves the first frame ready, whatever the stream's start time,
    // in its own colours.
    const QImage first = video.FrameAt(0);
    EXPECT_EQ(TestVideo::FrameIndex(first), 0);
    EXPECT_DOUBLE_EQ(video.Position(), 0.0);
    const QColor plain = first.pixelColor(48, 56);
    EXPECT_NEAR(plain.red(), TestVideo::PlainColour.red(), 10);
    EXPECT_NEAR(plain.green(), TestVideo::PlainColour.green(), 10);
    EXPECT_NEAR(plain.blue(), TestVideo::PlainColour.blue(), 10);

    // Stepping forward, as the play clock does (a millisecond into each
    // frame), decodes every frame once: no step seeks back and decodes a
    // group again, not even onto or just before a key frame.
    const int64_t packetsBefore = video.PacketsDecoded();
    for (int i = 0; i < f.frames; ++i) {
        ASSERT_EQ(IndexAt(video, i * ft + 0.001), i) << "stepping forward";
        ASSERT_NEAR(video.Position(), i * ft, 1e-3);
        // Each frame's number and start, the frame's own whatever the container.
        ASSERT_NEAR(video.FrameStart(i), i * ft, 1e-6);
        ASSERT_EQ(video.FrameIndexAt(i * ft), i);
        ASSERT_EQ(video.FrameIndexAt((i + 1) * ft - 0.0005), i);
    }
    EXPECT_LE(video.PacketsDecoded() - packetsBefore, f.frames) << "stepping forward";
    // So do short jumps forward, onto and around key frames, whose decode
    // times lie before the frames they show.
    for (int jump = 2; jump <= 10; ++jump) {
        for (int from = 0; from + jump < f.frames; from += jump + 1) {
            video.FrameAtIndex(from);
            const int64_t before = video.PacketsDecoded();
            ASSERT_EQ(TestVideo::FrameIndex(video.FrameAtIndex(from + jump)), from + jump);
            ASSERT_LE(video.PacketsDecoded() - before, jump) << "from " << from << " on by " << jump;
        }
    }
    // Stepping back, across key frames and B-frames.
    for (int i = f.frames - 1; i >= 0; --i)
        ASSERT_EQ(TestVideo::FrameIndex(video.FrameAtIndex(i)), i) << "stepping back";
    // Random seeks, forwards and backwards, near and far; the last
    // millisecond of a frame still shows it.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, f.frames - 1);
    for (int n = 0; n < 60; ++n) {
        const int i = pick(random);
        ASSERT_EQ(TestVideo::FrameIndex(video.FrameAtIndex(i)), i) << "seek " << n;
        ASSERT_EQ(IndexAt(video, (i + 1) * ft - 0.001), i) << "end of frame " << i;
    }
    // Outside the film: its first and last frames.
    EXPECT_EQ(IndexAt(video, -3), 0);
    EXPECT_EQ(IndexAt(video, video.Duration()), f.frames - 1);
    EXPECT_EQ(IndexAt(video, video.Duration() + 60), f.frames - 1);
    EXPECT_EQ(TestVideo::FrameIndex(video.FrameAtIndex(f.frames + 5)), f.frames - 1);
    EXPECT_EQ(TestVideo::FrameIndex(video.FrameAtIndex(-1)), 0);
    // Back from the end to the start and on from there.
    EXPECT_EQ(IndexAt(video, 0), 0);
    EXPECT_EQ(IndexAt(video, ft + 0.001), 1);
}

INSTANTIATE_TEST_SUITE_P(Films, EveryFilm, ::testing::ValuesIn(kFilms), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
});

TEST_F(VideoFiles, PicturesOfAnySizeComeOutWholeToTheirLastColumnAndRow)
{
    // The colour converter works on vectors of 8 and 16 pixels. Rows that
    // are no multiple of them (854 x 480 is a common size) must neither be
    // written past, which corrupts the heap in the optimised build, nor lose
    // their last pixels. The bottom third of every frame is one flat colour:
    // it must reach the last column and the last row.
    struct Size {
        Codec codec;
        int width;
        int height;
    };
    const Size sizes[] = {
        {Codec::H264, 854, 480}, {Codec::H264, 120, 68}, {Codec::H264, 136, 76}, {Codec::Mpeg4, 120, 68},
        {Codec::Mpeg4, 100, 72}, {Codec::Mpeg4, 130, 71}, {Codec::Mpeg4, 33, 49},
    };
    for (const Size& size : sizes) {
        if (!TestVideo::HasEncoder(size.codec))
            continue;
        const QString name = QStringLiteral("%1_%2x%3.mp4")
                                 .arg(size.codec == Codec::H264 ? "h264" : "mpeg4")
                                 .arg(size.width)
                                 .arg(size.height);
        SCOPED_TRACE(name.toStdString());
        TestVideo::FilmShape shape;
        shape.codec = size.codec;
        shape.width = size.width;
        shape.height = size.height;
        shape.frames = 3;
        const QString path = TestEnv::ScratchFolder() + QLatin1Char('/') + name;
        QString error;
        ASSERT_TRUE(TestVideo::Write(path, shape, &error)) << error.toStdString();

        VideoFile video;
        ASSERT_TRUE(video.Open(path));
        EXPECT_EQ(video.Size(), QSize(size.width, size.height));
        // The flat rows: below the macroblock row that holds the bars' edge.
        const int flatFrom = (size.height * 2 / 3 + 16) / 16 * 16;
        ASSERT_LT(flatFrom, size.height);
        for (int i = 0; i < 3; ++i) {
            const QImage frame = video.FrameAtIndex(i);
            ASSERT_EQ(frame.size(), QSize(size.width, size.height)) << "frame " << i;
            if (size.width >= 96) {
                EXPECT_EQ(TestVideo::FrameIndex(frame), i);
            }
            int wrong = 0;
            for (int y = flatFrom; y < size.height; ++y) {
                for (int x = 0; x < size.width; ++x) {
                    const QColor c = frame.pixelColor(x, y);
                    if (std::abs(c.red() - TestVideo::PlainColour.red()) > 12
                        || std::abs(c.green() - TestVideo::PlainColour.green()) > 12
                        || std::abs(c.blue() - TestVideo::PlainColour.blue()) > 12)
                        ++wrong;
                }
            }
            EXPECT_EQ(wrong, 0) << "frame " << i << ": pixels of the flat rows not in its colour";
        }
    }
}

TEST_F(VideoFiles, VariableFrameTimesGiveTheFrameOnShow)
{
    // Frames 40 ms apart with gaps and bursts, the first at 1 s.
    std::vector<double> times;
    double t = 1.0;
    for (int i = 0; i < 40; ++i) {
        times.push_back(t);
        t += i % 7 == 3 ? 0.12 : (i % 5 == 1 ? 0.02 : 0.04);
    }
    for (const auto& [codec, name] : {std::pair{Codec::H264, "variable_h264.mkv"}, std::pair{Codec::H264, "variable_h264.mp4"},
             std::pair{Codec::Mpeg4, "variable_mpeg4.mkv"}}) {
        if (!TestVideo::HasEncoder(codec))
            continue;
        SCOPED_TRACE(name);
        const QString path = VariableFilm(codec, name, times, 9);
        ASSERT_FALSE(path.isEmpty());

        VideoFile video;
        ASSERT_TRUE(video.Open(path));
        const double start = times.front();
        EXPECT_GE(video.Duration(), times.back() - start);
        EXPECT_LT(video.Duration(), times.back() - start + 0.1);
        // Each frame from its first to its last millisecond, backwards then forwards.
        auto check = [&](int i) {
            const double from = times[std::size_t(i)] - start;
            const double to = i + 1 < int(times.size()) ? times[std::size_t(i) + 1] - start : video.Duration();
            for (double at : {from, from + 0.001, (from + to) / 2, to - 0.001})
                ASSERT_EQ(IndexAt(video, at), i) << "at " << at;
            EXPECT_NEAR(video.Position(), from, 1e-3);
        };
        for (int i = int(times.size()) - 1; i >= 0; --i)
            check(i);
        for (int i = 0; i < int(times.size()); ++i)
            check(i);
    }
}

// A phone's film changes its rate with the light: its frames are found by
// their number in the film, each once, whatever the timing; an average frame
// time would show every other frame where it films at 50 a second and the
// same frame several times where it films at 10.
TEST_F(VideoFiles, EveryFrameOfAVariableRateFilmIsFoundByItsNumber)
{
    const std::vector<double> times = TestVideo::PhoneTimes();
    const int n = int(times.size());
    for (const auto& [codec, name] : {std::pair{Codec::H264, "phone.mp4"}, std::pair{Codec::H264, "phone.mov"},
             std::pair{Codec::H264, "phone.mkv"}, std::pair{Codec::Mpeg4, "phone_mpeg4.mkv"}}) {
        if (!TestVideo::HasEncoder(codec))
            continue;
        SCOPED_TRACE(name);
        const QString path = VariableFilm(codec, name, times, 30);
        ASSERT_FALSE(path.isEmpty());

        VideoFile video;
        ASSERT_TRUE(video.Open(path));
        EXPECT_EQ(video.FrameCount(), n);
        // Each frame's own time, and the frame shown from its start to the next one's.
        for (int i = 0; i < n; ++i) {
            const double from = times[std::size_t(i)];
            const double to = i + 1 < n ? times[std::size_t(i) + 1] : video.Duration();
            ASSERT_NEAR(video.FrameStart(i), from, 1e-3) << i;
            for (double at : {from, (from + to) / 2, to - 0.0005})
                ASSERT_EQ(video.FrameIndexAt(at), i) << "at " << at;
        }
        EXPECT_EQ(video.FrameIndexAt(-1), 0);
        EXPECT_EQ(video.FrameIndexAt(video.Duration() + 1), n - 1);
        EXPECT_EQ(video.FrameStart(n + 3), video.FrameStart(n - 1));

        // Frame by frame forwards, each packet decoded once, then backwards.
        const int64_t before = video.PacketsDecoded();
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(TestVideo::FrameIndex(video.FrameAtIndex(i)), i) << "forwards";
            ASSERT_NEAR(video.Position(), times[std::size_t(i)], 1e-3);
        }
        EXPECT_LE(video.PacketsDecoded() - before, n);
        for (int i = n - 1; i >= 0; --i)
            ASSERT_EQ(TestVideo::FrameIndex(video.FrameAtIndex(i)), i) << "backwards";
    }
}

TEST_F(VideoFiles, FilesThatAreNoFilmAreRefusedAndTheOpenFilmStays)
{
    const QString scratch = TestEnv::ScratchFolder();
    const QString good = Path("mpeg4.mp4");
    QByteArray goodBytes = TestEnv::ReadFile(good);
    ASSERT_FALSE(goodBytes.isEmpty());

    // A WAV file: sound, no picture.
    QByteArray wav("RIFF");
    const QByteArray samples(8000, '\0');
    auto le32 = [](QByteArray& b, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    auto le16 = [](QByteArray& b, uint16_t v) {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8));
    };
    le32(wav, uint32_t(36 + samples.size()));
    wav += "WAVEfmt ";
    le32(wav, 16);
    le16(wav, 1);
    le16(wav, 1);
    le32(wav, 8000);
    le32(wav, 8000);
    le16(wav, 1);
    le16(wav, 8);
    wav += "data";
    le32(wav, uint32_t(samples.size()));
    wav += samples;

    // A film whose codec no decoder knows: the Matroska codec name made up.
    QByteArray unknownCodec;
    if (TestVideo::HasEncoder(Codec::H264)) {
        unknownCodec = TestEnv::ReadFile(Path("h264_from_5s.mkv"));
        const qsizetype at = unknownCodec.indexOf("V_MPEG4/ISO/AVC");
        ASSERT_GE(at, 0);
        unknownCodec.replace(at, 15, "V_NOSUCH/CODEC!");
    }
    // A film whose packets are noise: the codec and picture size are known
    // (H.264 keeps them outside the packets) but nothing decodes.
    QByteArray noise = TestVideo::HasEncoder(Codec::H264) ? TestEnv::ReadFile(Path("h264.mp4")) : goodBytes;
    {
        const qsizetype mdat = noise.indexOf("mdat");
        ASSERT_GE(mdat, 0);
        const qsizetype moov = noise.indexOf("moov");
        const qsizetype end = moov > mdat ? moov - 4 : noise.size();
        uint32_t x = 12345;
        for (qsizetype i = mdat + 4; i < end; ++i) {
            x = x * 1103515245u + 12345u;
            noise[i] = char(x >> 24);
        }
    }

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"notes.txt", "Just some text, no film here.\r\n"},
        {"empty.avi", ""},
        {"sound.wav", wav},
        {"cut_short.mp4", goodBytes.left(goodBytes.size() / 3)},
        {"noise.mp4", noise},
        {"unknown_codec.mkv", unknownCodec},
        {"broken_picture.png", "\x89PNG\r\n\x1a\n garbage"},
    };

    VideoFile video;
    ASSERT_TRUE(video.Open(good));
    const QImage frame5 = video.FrameAtIndex(5);
    ASSERT_EQ(TestVideo::FrameIndex(frame5), 5);

    EXPECT_FALSE(video.Open(scratch + QStringLiteral("/missing.mp4")));
    EXPECT_FALSE(video.Open(scratch));
    for (const Case& c : cases) {
        if (c.bytes.isNull() && QByteArray(c.name) == "unknown_codec.mkv")
            continue;
        SCOPED_TRACE(c.name);
        const QString path = scratch + QLatin1Char('/') + QString::fromUtf8(c.name);
        TestEnv::WriteFile(path, c.bytes);
        EXPECT_FALSE(video.Open(path));
        VideoFile fresh;
        EXPECT_FALSE(fresh.Open(path));
        EXPECT_FALSE(fresh.IsOpen());
        EXPECT_TRUE(fresh.FrameAt(0).isNull());
        EXPECT_EQ(fresh.FrameCount(), 0);
    }

    // The film opened before is still open, where it was.
    EXPECT_TRUE(video.IsOpen());
    EXPECT_EQ(video.FileName(), good);
    EXPECT_EQ(video.FrameCount(), 60);
    EXPECT_EQ(video.FrameAtIndex(5), frame5);
    EXPECT_EQ(TestVideo::FrameIndex(video.FrameAtIndex(6)), 6);
}

TEST_F(VideoFiles, DamagedHeadersClaimingHugePicturesAreNotDecoded)
{
    // A transport stream of five 32 x 24 MPEG-4 frames, each a key frame with
    // its own sequence header. Damage makes every header after the first
    // claim 8000 x 6000: the decoder's threads would allocate and conceal a
    // picture of 48 million pixels for each of those few bytes (seconds a
    // frame and half a gigabyte). Such frames are refused before they are
    // decoded; the film opens with its one sound frame.
    TestVideo::FilmShape shape;
    shape.width = 32;
    shape.height = 24;
    shape.frames = 5;
    shape.gop = 1;
    shape.bFrames = 0;
    shape.busy = true;
    const QString path = TestEnv::ScratchFolder() + QStringLiteral("/damaged.ts");
    QString error;
    ASSERT_TRUE(TestVideo::Write(path, shape, &error)) << error.toStdString();
    QByteArray bytes = TestEnv::ReadFile(path);
    // The header's width and height are 13-bit fields, 48 and 62 bits after
    // its start code, as this encoder writes it.
    auto setBits = [&](qsizetype at, int bit, int count, int value) {
        for (int k = 0; k < count; ++k, ++bit) {
            char& byte = bytes[at + bit / 8];
            const char mask = char(0x80 >> (bit % 8));
            byte = (value >> (count - 1 - k)) & 1 ? char(byte | mask) : char(byte & ~mask);
        }
    };
    const QByteArray header("\x00\x00\x01\x20", 4);
    int headers = 0;
    for (qsizetype at = bytes.indexOf(header); at >= 0; at = bytes.indexOf(header, at + 4)) {
        if (headers++ == 0)
            continue;
        setBits(at + 4, 48, 13, 8000);
        setBits(at + 4, 62, 13, 6000);
    }
    ASSERT_EQ(headers, shape.frames);
    TestEnv::WriteFile(path, bytes);

    VideoFile video;
    ASSERT_TRUE(video.Open(path));
    EXPECT_EQ(video.Size(), QSize(32, 24));
    for (int i = 0; i < shape.frames; ++i) {
        const QImage frame = video.FrameAtIndex(i);
        EXPECT_EQ(frame.size(), QSize(32, 24)) << "frame " << i << ": " << frame.width() << " x " << frame.height();
    }
}

// A film's header may state any colour matrix, and a damaged one states
// matrices that do not exist (126): such a film is shown in the colours of
// one that states none, and so is a film that states a real one.
TEST_F(VideoFiles, AColourMatrixTheFilmStatesWronglyIsTakenAsUnstated)
{
    if (!TestVideo::HasEncoder(Codec::Mpeg4))
        GTEST_SKIP() << "this libavcodec has no MPEG-4 encoder";
    for (const int matrix : {126, 255, 15, 5}) {
        SCOPED_TRACE(matrix);
        const QString path = TestEnv::ScratchFolder() + QStringLiteral("/matrix_%1.mp4").arg(matrix);
        TestVideo::FilmShape shape;
        shape.frames = 12;
        shape.statedColourMatrix = matrix;
        QString error;
        ASSERT_TRUE(TestVideo::Write(path, shape, &error)) << error.toStdString();
        VideoFile video;
        ASSERT_TRUE(video.Open(path));
        for (const int i : {0, 5, 11}) {
            const QImage frame = video.FrameAtIndex(i);
            ASSERT_EQ(TestVideo::FrameIndex(frame), i);
            const QColor plain = frame.pixelColor(48, 56);
            EXPECT_NEAR(plain.red(), TestVideo::PlainColour.red(), 10);
            EXPECT_NEAR(plain.green(), TestVideo::PlainColour.green(), 10);
            EXPECT_NEAR(plain.blue(), TestVideo::PlainColour.blue(), 10);
        }
    }
}

TEST_F(VideoFiles, AStillIsAFilmOfOneFrame)
{
    const QString scratch = TestEnv::ScratchFolder();
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 60));
    const QString png = scratch + QStringLiteral("/rower.png");
    ASSERT_TRUE(picture.save(png));
    const QString jpg = scratch + QStringLiteral("/rower.JPG");
    ASSERT_TRUE(picture.save(jpg, "JPG"));

    VideoFile video;
    ASSERT_TRUE(video.Open(Path("mpeg4.mp4")));
    for (const QString& path : {png, jpg}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(video.Open(path));
        EXPECT_TRUE(video.IsOpen());
        EXPECT_TRUE(video.IsStill());
        EXPECT_EQ(video.FileName(), path);
        EXPECT_EQ(video.Size(), QSize(120, 80));
        EXPECT_EQ(video.FrameCount(), 1);
        EXPECT_EQ(video.Duration(), 0.0);
        EXPECT_DOUBLE_EQ(video.FrameTime(), 0.04);
        for (double at : {0.0, 0.5, 100.0}) {
            const QImage frame = video.FrameAt(at);
            ASSERT_EQ(frame.size(), QSize(120, 80));
            const QColor c = frame.pixelColor(60, 40);
            EXPECT_NEAR(c.red(), 200, 4);
            EXPECT_NEAR(c.green(), 30, 4);
            EXPECT_NEAR(c.blue(), 60, 4);
        }
        EXPECT_EQ(video.FrameAtIndex(3).size(), QSize(120, 80));
        EXPECT_EQ(video.Position(), 0.0);
    }

    // A film named like a picture is still a film; a film after a still is a film again.
    const QString disguised = scratch + QStringLiteral("/film.png");
    ASSERT_TRUE(QFile::copy(Path("mpeg4.mp4"), disguised));
    ASSERT_TRUE(video.Open(disguised));
    EXPECT_FALSE(video.IsStill());
    EXPECT_EQ(video.FrameCount(), 60);
    EXPECT_EQ(TestVideo::FrameIndex(video.FrameAtIndex(17)), 17);

    video.Close();
    EXPECT_FALSE(video.IsOpen());
    EXPECT_TRUE(video.FileName().isEmpty());
    EXPECT_TRUE(video.FrameAt(0).isNull());
    EXPECT_EQ(video.Duration(), 0.0);
}

TEST(TestVideo, FrameIndexReadsScaledFramesAndRejectsPicturesWithoutBars)
{
    // The helper the window tests rely on: the bar code survives scaling, and
    // a picture that is not one of its frames reads as -1.
    TestVideo::FilmShape shape;
    shape.frames = 3;
    const QString path = TestEnv::ScratchFolder() + QStringLiteral("/three.mp4");
    ASSERT_TRUE(TestVideo::Write(path, shape));
    VideoFile video;
    ASSERT_TRUE(video.Open(path));
    const QImage frame = video.FrameAtIndex(2);
    EXPECT_EQ(TestVideo::FrameIndex(frame.scaled(300, 200)), 2);
    EXPECT_EQ(TestVideo::FrameIndex(frame.scaled(48, 32)), 2);
    QImage grey(96, 64, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    EXPECT_EQ(TestVideo::FrameIndex(grey), -1);
    EXPECT_EQ(TestVideo::FrameIndex(QImage()), -1);
}
