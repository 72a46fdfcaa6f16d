/*
 * Computes video window geometry and draws a video frame. The VideoLayout functions are pure
 * rectangle arithmetic: FitPicture gives a shape-kept size, Letterbox centres it, KeepInRoom trims
 * a frame to a room, and PlaceBeside searches the four sides of the video for a companion window,
 * with GiveWay calling it only when a kept place overlaps the video. VideoPicture holds one image
 * and paints it over black at PictureRect, which uses Letterbox when so constructed; it then calls
 * the overlay callback on the same painter.
 */
#include "playback/VideoPicture.h"

#include "platform/FramePlace.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace VideoLayout {

QSize FitPicture(QSize room, double aspect, bool lockAspect)
{
    if (!lockAspect || !(aspect > 0) || room.width() <= 0 || room.height() <= 0)
        return room;
    const double w = room.width(), h = room.height();
    // A room relatively taller than the picture's shape keeps its full width: room 400x300 with
    // aspect 0.5 gives 400x200, while aspect 1 lets the height win and gives 300x300.
    if (h / w > aspect)
        return {room.width(), int(std::lround(w * aspect))};
    return {int(std::lround(h / aspect)), room.height()};
}

QRect Letterbox(QSize box, QSize picture)
{
    if (picture.isEmpty() || box.isEmpty())
        return QRect(QPoint(0, 0), box);
    // The aspect is height over width: a 640x480 picture gives 0.75, so in a 400x300 box the fit
    // is 400x300 at (0, 0), and in an 800x300 box it is 400x300 at (200, 0).
    const QSize fit = FitPicture(box, double(picture.height()) / picture.width(), true);
    return QRect(QPoint((box.width() - fit.width()) / 2, (box.height() - fit.height()) / 2), fit);
}

Beside PlaceBeside(const QRect& area, QRect video, QSize videoLeast, QSize other, QSize otherLeast)
{
    // Each side's room, and the window there at its own size as far as the
    // room allows (none when that is below its least): level with the video, against it.
    const auto onSide = [&](int side) -> std::optional<QRect> {
        QRect room;
        // Sides are 0 right, 1 below, 2 left, 3 above; each room runs from the video's edge to the
        // area's far edge and spans the whole area in the other direction.
        switch (side) {
        case 0: room = QRect(QPoint(video.right() + 1, area.top()), area.bottomRight()); break;
        case 1: room = QRect(QPoint(area.left(), video.bottom() + 1), area.bottomRight()); break;
        case 2: room = QRect(area.topLeft(), QPoint(video.left() - 1, area.bottom())); break;
        default: room = QRect(area.topLeft(), QPoint(area.right(), video.top() - 1)); break;
        }
        // boundedTo shrinks the size only as far as the room allows; a room that cannot hold the
        // least size in either direction rules the side out.
        const QSize size = other.boundedTo(room.size());
        if (room.isEmpty() || size.width() < otherLeast.width() || size.height() < otherLeast.height())
            return std::nullopt;
        QPoint at;
        // The window's top (right, left) or left edge (below, above) lines up with the video's; on
        // the left and above it is measured back from the video so its edge touches the video.
        switch (side) {
        case 0: at = QPoint(room.left(), video.top()); break;
        case 1: at = QPoint(video.left(), room.top()); break;
        case 2: at = QPoint(room.right() + 1 - size.width(), video.top()); break;
        default: at = QPoint(video.left(), room.bottom() + 1 - size.height()); break;
        }
        return FramePlace::Inside(QRect(at, size), room);
    };
    // The first pass accepts a side only where the window keeps its full requested size.
    const auto ownSize = [&other](const std::optional<QRect>& place) { return place && place->size() == other; };
    for (int side = 0; side < 4; ++side)
        if (const auto place = onSide(side); ownSize(place))
            return {video, *place};
    // On the right, with what it lacks of its own width taken from the video's, down to the video's least.
    const QRect wide = video;
    // Example: area right 999, video right 599 and width 600, least width 400, other width 500:
    // lacking is 100, clamped to at most 200, so the video narrows to 500 and the right-hand room
    // becomes exactly 500 wide.
    const int lacking = video.right() + other.width() - area.right();
    video.setWidth(video.width() - std::clamp(lacking, 0, std::max(0, video.width() - videoLeast.width())));
    if (const auto place = onSide(0))
        return {video, *place};
    // The narrowing did not help, so the video gets its width back before any side is tried at a
    // smaller size.
    video = wide;
    for (int side = 0; side < 4; ++side)
        if (const auto place = onSide(side))
            return {video, *place};
    return {video, FramePlace::Inside(QRect(QPoint(area.right() + 1 - other.width(), area.top()), other), area)};
}

Beside GiveWay(const QRect& area, QRect video, QSize videoLeast, const QRect& other, QSize otherLeast,
               QSize besideSize)
{
    // Overlap is judged on the place after KeepInRoom has trimmed and moved it, not on the one
    // passed in.
    const QRect kept = KeepInRoom(other, area, otherLeast);
    if (!kept.intersects(video))
        return {video, kept};
    return PlaceBeside(area, video, videoLeast, besideSize.isEmpty() ? other.size() : besideSize, otherLeast);
}

QRect KeepInRoom(QRect frame, const QRect& room, QSize least)
{
    if (room.isEmpty())
        return frame;
    // Cutting never leaves less than the least size: with top 100 and room bottom 399, least
    // height 200 gives bottom 399 (height 300), but least height 400 gives bottom 499 and
    // FramePlace::Inside deals with the rest.
    if (frame.bottom() > room.bottom())
        frame.setBottom(std::max(room.bottom(), frame.top() + least.height() - 1));
    if (frame.right() > room.right())
        frame.setRight(std::max(room.right(), frame.left() + least.width() - 1));
    return FramePlace::Inside(frame, room);
}

} // namespace VideoLayout

VideoPicture::VideoPicture(QWidget* parent, bool letterbox)
    : QWidget(parent), mLetterbox(letterbox)
{
    // paintEvent covers every pixel with black first, so Qt need not clear the widget before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoPicture::SetPicture(const QImage& image)
{
    mImage = image;
    update();
}

QRect VideoPicture::PictureRect() const
{
    return mLetterbox ? VideoLayout::Letterbox(size(), mImage.size()) : rect();
}

void VideoPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!mImage.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The image is scaled into PictureRect with smooth filtering; the overlay is called after
        // it, so its marks lie over the frame.
        p.drawImage(PictureRect(), mImage);
    }
    if (overlay)
        overlay(p);
}
