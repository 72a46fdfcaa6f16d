#include "playback/VideoPicture.h"

#include <QPainter>

#include <cmath>

namespace VideoLayout {

QSize FitPicture(QSize room, double aspect, bool lockAspect)
{
    if (!lockAspect || !(aspect > 0) || room.width() <= 0 || room.height() <= 0)
        return room;
    const double w = room.width(), h = room.height();
    if (h / w > aspect)
        return {room.width(), int(std::lround(w * aspect))};
    return {int(std::lround(h / aspect)), room.height()};
}

QRect Letterbox(QSize box, QSize picture)
{
    if (picture.isEmpty() || box.isEmpty())
        return QRect(QPoint(0, 0), box);
    const QSize fit = FitPicture(box, double(picture.height()) / picture.width(), true);
    return QRect(QPoint((box.width() - fit.width()) / 2, (box.height() - fit.height()) / 2), fit);
}

} // namespace VideoLayout

VideoPicture::VideoPicture(QWidget* parent, bool letterbox)
    : QWidget(parent), mLetterbox(letterbox)
{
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
        p.drawImage(PictureRect(), mImage);
    }
    if (overlay)
        overlay(p);
}
