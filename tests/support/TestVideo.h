// Small video files made for the tests with libavcodec and libavformat. Every
// frame shows its own index as a bar code: two rows of six bars across the top
// two thirds of the picture, bar b (row b / 6, column b % 6) light when bit b of
// the index is set, dark otherwise. The bars are wide and flat, so the index
// survives lossy coding and scaling, and a test reads back which frame a
// picture shows (FrameIndex). The bottom third is PlainColour, or carries a
// moving texture (busy = true) so that decoding costs what a real film costs.
// The container follows the file's extension (.mp4, .mkv, .avi, .ts ...).
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <vector>

namespace TestVideo {

enum class Codec { H264, Mpeg4 };

struct FilmShape {
    Codec codec = Codec::Mpeg4;
    int width = 96;
    int height = 64;
    int frames = 50;
    // Frame rate as a fraction (25/1, 30000/1001 ...).
    int rateNum = 25;
    int rateDen = 1;
    // Frames from one key frame to the next, and B-frames between reference frames.
    int gop = 12;
    int bFrames = 2;
    // H.264 only: B-frames before a key frame may refer to the group before it.
    bool openGop = false;
    // Presentation time of the first frame in seconds.
    double startSeconds = 0;
    // When not empty: each frame's presentation time in seconds, for a film
    // with a variable frame rate (frames is then the number of times given).
    std::vector<double> times;
    bool busy = false;
    // MPEG-4 in a container with a global header (.mp4, .mkv) only: when 0 or
    // more, the film's header states this colour matrix, as a damaged or odd
    // film may (values above 14 name no matrix).
    int statedColourMatrix = -1;
};

// The colour of the bottom third of a film that is not busy.
inline const QColor PlainColour{200, 40, 40};

// Frame times of a film as a phone makes it, its rate following the light:
// 2 s at 25 frames a second, then 1 s at 50 and 1 s at 10, each frame a
// millisecond or two off the even beat as a phone's clock puts it (110 frames
// from 0 to 4 s). For FilmShape::times.
std::vector<double> PhoneTimes();

// Whether this machine's libavcodec can encode the codec.
bool HasEncoder(Codec codec);
// Writes the video; false (and the reason in *error) when it cannot.
bool Write(const QString& path, const FilmShape& shape, QString* error = nullptr);
// The index shown by a frame the writer made (at any size), or -1 when a bar
// is neither clearly light nor clearly dark.
int FrameIndex(const QImage& image);

} // namespace TestVideo
