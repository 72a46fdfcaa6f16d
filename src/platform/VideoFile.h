// One video file (or one still picture) read frame by frame, for the video
// windows: its length, frame rate and size, and the picture shown at any time
// or frame index as a QImage. Video goes through FFmpeg; a still picture goes
// through Qt's image reader and counts as a video of one frame.
//
// Frames are exact whatever the order of the requests: a seek goes to the key
// frame before the wanted time and decodes forward to the frame whose
// presentation time covers it, so B-frames, variable frame timing and a first
// frame that is not at time 0 all come out right. The decoder keeps its place
// and the frame after the one shown, so stepping forward frame by frame never
// seeks. Times are seconds from the first frame's start.
//
// Opening reads the film's packets once (not decoding them) for the time of
// every frame: frames are also found by their number in the film, the next
// and the one before whatever the timing, as phones film at a rate that
// changes within one film.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

class VideoFile {
public:
    VideoFile();
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // The file chooser's filter for films: the containers the reader opens,
    // whatever the film was made with, then every file.
    static QString FilmFilter()
    {
        return QStringLiteral("Video Files (*.avi *.wmv *.asf *.mp4 *.m4v *.mov *.3gp *.mkv *.webm *.mpg *.mpeg *.vob "
                              "*.ts *.mts *.m2ts *.flv *.ogv *.dv);;All Files (*.*)");
    }

    // Opens a video or still picture. A missing file, a file that holds no
    // picture, a codec this machine cannot decode or a film whose first frame
    // will not decode gives false and leaves the file open before untouched.
    bool Open(const QString& path);
    void Close();
    bool IsOpen() const;
    bool IsStill() const;
    // The path given to Open, empty when nothing is open.
    QString FileName() const;

    // Seconds from the first frame's start to the last frame's end; 0 for a still.
    double Duration() const;
    // Frames a second: the film's average rate as the file states it (a still
    // reports 25, so that arithmetic on the frame time stays finite).
    double FrameRate() const;
    // Seconds a frame: 1 / FrameRate.
    double FrameTime() const;
    // Frames the film holds (each packet shown, counted); 1 for a still.
    int64_t FrameCount() const;
    // The picture's size in pixels as coded.
    int Width() const;
    int Height() const;
    QSize Size() const { return {Width(), Height()}; }

    // The frame shown at `seconds`: the last frame that starts at or before it.
    // Times before the start give the first frame and times past the end the
    // last one. A null image when nothing is open or the film cannot be decoded
    // there.
    QImage FrameAt(double seconds);
    // The film's frame `index`, counted from 0 in the order they are shown,
    // whatever their timing. Out-of-range indexes give the first or last frame.
    QImage FrameAtIndex(int64_t index);
    // When frame `index` starts (clamped as above); 0 for a still.
    double FrameStart(int64_t index) const;
    // The number of the frame FrameAt shows at `seconds`: the last that starts
    // at or before it; the first before the start, the last past the end.
    int64_t FrameIndexAt(double seconds) const;
    // Start time in seconds of the frame FrameAt or FrameAtIndex last gave (0 before any).
    double Position() const;
    // Packets given to the decoder since the film opened: what showing frames
    // has cost (a step forward costs one, a seek the frames from a key frame).
    int64_t PacketsDecoded() const;

private:
    struct Film;
    std::unique_ptr<Film> mFilm;
    QImage mStill;
    QString mFileName;
};
