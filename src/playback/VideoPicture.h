// The picture of a video window: the frame it shows, drawn to fill the widget
// (the window sizes the widget to the film's shape) or letterboxed inside it,
// on black; a window whose film is closed shows black. Marks drawn over the
// frame (the digitised points) come from the window through `overlay`, in
// the widget's own pixels. The geometry is pure arithmetic below, so the
// windows' layouts are tested without a window.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>

class QPainter;

namespace VideoLayout {

// The narrowest a video window may be, in twips.
constexpr double kMinWidthTwips = 7500;

// The picture that fits a room: the whole room, or with the aspect locked the
// largest part of it of height / width = aspect, taking the room's full
// width or full height. Without a shape (aspect 0) or room, the room itself.
QSize FitPicture(QSize room, double aspect, bool lockAspect);
// Where a picture of the given size stands in a box, as large as fits with its
// shape kept, centred. An empty picture gives the whole box.
QRect Letterbox(QSize box, QSize picture);

// Where a window that goes with a video window (its digitising data) stands,
// and where the video window then stands, wholly inside the client area with
// neither over the other: right of the video, else below it, else left of it,
// else above it, at its own size. Where no side has room for that, the video
// window gives up width, not below its least, for it to stand on the right;
// then it takes the first side with room for it at its least size or more.
// In a client area too small even for that, it stands at the area's right
// edge at its own size, over the video.
struct Beside {
    QRect video;
    QRect other;
};
Beside PlaceBeside(const QRect& area, QRect video, QSize videoLeast, QSize other, QSize otherLeast);

// The same for a window that already has a place of its own (one kept from
// before): where it covers the video it gives way to the place PlaceBeside
// finds for it at the size it takes beside the video (its own when empty);
// elsewhere it stays where it is, kept in the area.
Beside GiveWay(const QRect& area, QRect video, QSize videoLeast, const QRect& other, QSize otherLeast,
               QSize besideSize = QSize());

// A video window's frame kept in its room (the client area over the control
// panel, which stays in front of it): cut at the room's right and bottom
// edges, not below its least size, then moved inside the room where it is
// still too large.
QRect KeepInRoom(QRect frame, const QRect& room, QSize least);

} // namespace VideoLayout

class VideoPicture : public QWidget {
public:
    // letterbox: keep the frame's shape inside the widget; otherwise fill it.
    VideoPicture(QWidget* parent, bool letterbox);

    // The frame to show; a null image shows black.
    void SetPicture(const QImage& image);
    const QImage& Picture() const { return mImage; }
    // Where the frame is drawn, in the widget's pixels.
    QRect PictureRect() const;

    // Drawn over the frame after it, when set.
    std::function<void(QPainter&)> overlay;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage mImage;
    bool mLetterbox;
};
