/*
 * Keeps its picture in an off-screen RGB32 image and draws onto it commands given in a user
 * coordinate system. Each drawing or measuring call first runs syncCanvas, which fits the image to
 * the widget while keeping what was drawn; user coordinates then map to pixels through four scale
 * fields that follow the scale mode. Drawing calls move CurrentX and CurrentY and mark only the
 * touched pixels through changed; paintEvent copies those pixels from the image. Mouse events go
 * back to user coordinates with bit masks for buttons and modifier keys.
 */
#include "platform/PictureBox.h"

#include "platform/VbColor.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    // The image covers every exposed pixel on each paint, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    mFont = font();
    mFont.setPointSizeF(8.25);
    // The image is at least 1x1, so dividing by its width or height never divides by zero.
    mImage = QImage(qMax(1, width()), qMax(1, height()), QImage::Format_RGB32);
    mImage.fill(ToQColor(BackColor));
    resetScaleToMode();
}

double PictureBox::TwipsPerPixel() const
{
    const int dpi = logicalDpiX();
    // 1440 twips to the inch: at 96 dpi one pixel is 15 twips; a non-positive dpi falls back to
    // 15.
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

void PictureBox::resetScaleToMode() const
{
    // A user scale is left as set, even across resizes.
    if (mScaleMode == UserScale)
        return;
    const double f = mScaleMode == Twips ? TwipsPerPixel() : 1.0;
    mScaleLeft = 0;
    mScaleTop = 0;
    // In Pixels mode the scale spans the image's pixel size, in Twips mode that size times
    // TwipsPerPixel: 200 pixels at 96 dpi give a scale width of 3000.
    mScaleWidth = mImage.width() * f;
    mScaleHeight = mImage.height() * f;
}

void PictureBox::syncCanvas() const
{
    const int w = qMax(1, width()), h = qMax(1, height());
    if (w == mImage.width() && h == mImage.height())
        return;
    QImage next(w, h, QImage::Format_RGB32);
    next.fill(ToQColor(BackColor));
    {
        QPainter p(&next);
        // The old picture stays at the top-left; new area takes the back colour, and a shrink
        // crops the rest.
        p.drawImage(0, 0, mImage);
    }
    mImage = next;
    resetScaleToMode();
}

void PictureBox::Scale(double x1, double y1, double x2, double y2)
{
    mScaleMode = UserScale;
    mScaleLeft = x1;
    mScaleTop = y1;
    // Widths may be negative: Scale(0, 100, 10, 0) puts y 0 at the bottom of the image.
    mScaleWidth = x2 - x1;
    mScaleHeight = y2 - y1;
}

void PictureBox::SetScaleMode(int mode)
{
    syncCanvas();
    // Any other mode value becomes UserScale, which keeps the current scale values.
    mScaleMode = (mode == Pixels || mode == Twips) ? mode : UserScale;
    resetScaleToMode();
}

// Setting any one scale value switches to a user scale and keeps the other three as they were.
void PictureBox::SetScaleLeft(double v) { mScaleMode = UserScale; mScaleLeft = v; }
void PictureBox::SetScaleTop(double v) { mScaleMode = UserScale; mScaleTop = v; }
void PictureBox::SetScaleWidth(double v) { mScaleMode = UserScale; mScaleWidth = v; }
void PictureBox::SetScaleHeight(double v) { mScaleMode = UserScale; mScaleHeight = v; }

double PictureBox::PixelX(double x) const
{
    syncCanvas();
    // E.g. left 0 and width 3000 over a 200-pixel image map x 1500 to pixel 100; a zero width maps
    // every x to 0.
    return mScaleWidth == 0 ? 0 : (x - mScaleLeft) * mImage.width() / mScaleWidth;
}

double PictureBox::PixelY(double y) const
{
    syncCanvas();
    return mScaleHeight == 0 ? 0 : (y - mScaleTop) * mImage.height() / mScaleHeight;
}

double PictureBox::UserX(double px) const
{
    syncCanvas();
    return mScaleLeft + px * mScaleWidth / mImage.width();
}

double PictureBox::UserY(double py) const
{
    syncCanvas();
    return mScaleTop + py * mScaleHeight / mImage.height();
}

void PictureBox::SetFontSize(double points)
{
    if (points > 0)
        mFont.setPointSizeF(points);
}

double PictureBox::FontSize() const { return mFont.pointSizeF(); }
void PictureBox::SetFontBold(bool bold) { mFont.setBold(bold); }

QColor PictureBox::colorOf(int64_t c) const
{
    // A negative colour means the current ForeColor; any other value is passed to ToQColor.
    return ToQColor(c < 0 ? ForeColor : uint32_t(c));
}

void PictureBox::Cls()
{
    syncCanvas();
    mImage.fill(ToQColor(BackColor));
    // The current point returns to the scale origin, where Print starts its next line.
    CurrentX = mScaleLeft;
    CurrentY = mScaleTop;
    update();
}

void PictureBox::Line(double x1, double y1, double x2, double y2, int64_t color, BoxKind box)
{
    syncCanvas();
    QPainter p(&mImage);
    const QColor col = colorOf(color);
    QPen pen(col, qMax(1, DrawWidth));
    pen.setCapStyle(Qt::FlatCap);
    const QPointF a(PixelX(x1), PixelY(y1)), b(PixelX(x2), PixelY(y2));
    if (box == NoBox) {
        // Thin lines have their ends floored to whole pixels, the same pixels PSet and Point use
        // for those coordinates.
        if (DrawWidth <= 1) {
            pen.setWidth(0); // cosmetic one-pixel pen, ends included
            p.setPen(pen);
            p.drawLine(QPoint(int(std::floor(a.x())), int(std::floor(a.y()))),
                       QPoint(int(std::floor(b.x())), int(std::floor(b.y()))));
        } else {
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(pen);
            p.drawLine(a, b);
        }
    } else {
        // Normalised, so the two corners may be given in any order.
        const QRectF r = QRectF(a, b).normalized();
        if (box == BoxFilled) {
            // The fill includes both corner pixels: corners on pixels 2 and 5 fill 4 pixels.
            p.fillRect(QRectF(std::floor(r.left()), std::floor(r.top()), std::floor(r.width()) + 1,
                              std::floor(r.height()) + 1),
                       col);
        } else {
            pen.setWidth(DrawWidth <= 1 ? 0 : DrawWidth);
            p.setPen(pen);
            // A stroked QRect covers one pixel more than its size: give it the span, not the count.
            const int l = int(std::floor(r.left())), t = int(std::floor(r.top()));
            p.drawRect(QRect(l, t, int(std::floor(r.right())) - l, int(std::floor(r.bottom())) - t));
        }
    }
    // The current point ends at the second corner in user units, so LineTo continues from there.
    CurrentX = x2;
    CurrentY = y2;
    changed(QRectF(a, b).normalized(), DrawWidth);
}

void PictureBox::LineTo(double x2, double y2, int64_t color)
{
    Line(CurrentX, CurrentY, x2, y2, color);
}

void PictureBox::Circle(double x, double y, double radius, int64_t color)
{
    syncCanvas();
    QPainter p(&mImage);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(colorOf(color), DrawWidth <= 1 ? 1 : DrawWidth));
    // FillStyle 0 fills with FillColor; any other value leaves the circle unfilled.
    if (FillStyle == 0)
        p.setBrush(ToQColor(FillColor));
    // The radius is measured along the x axis of the scale; the circle is
    // round in pixels whatever the y scale.
    const double rx = std::fabs(radius * mImage.width() / (mScaleWidth == 0 ? 1 : mScaleWidth));
    const QPointF c(PixelX(x), PixelY(y));
    p.drawEllipse(c, rx, rx);
    CurrentX = x;
    CurrentY = y;
    changed(QRectF(c.x() - rx, c.y() - rx, 2 * rx, 2 * rx), DrawWidth);
}

void PictureBox::PSet(double x, double y, int64_t color)
{
    syncCanvas();
    const int px = int(std::floor(PixelX(x))), py = int(std::floor(PixelY(y)));
    const QColor c = colorOf(color);
    // A one-pixel point off the image is skipped; a wider one is a DrawWidth square centred on the
    // point, clipped by the painter.
    if (DrawWidth <= 1) {
        if (mImage.rect().contains(px, py))
            mImage.setPixelColor(px, py, c);
    } else {
        QPainter p(&mImage);
        p.fillRect(QRect(px - DrawWidth / 2, py - DrawWidth / 2, DrawWidth, DrawWidth), c);
    }
    CurrentX = x;
    CurrentY = y;
    changed(QRectF(px, py, 1, 1), DrawWidth);
}

uint32_t PictureBox::Point(double x, double y) const
{
    syncCanvas();
    const int px = int(std::floor(PixelX(x))), py = int(std::floor(PixelY(y)));
    // Off the image, the result has all bits set rather than a pixel colour.
    if (!mImage.rect().contains(px, py))
        return 0xFFFFFFFFu;
    return FromQColor(mImage.pixelColor(px, py));
}

void PictureBox::Print(const QString& text, bool newline)
{
    syncCanvas();
    QPainter p(&mImage);
    p.setFont(mFont);
    p.setPen(ToQColor(ForeColor));
    const QFontMetrics fm(mFont);
    const QPointF at(PixelX(CurrentX), PixelY(CurrentY));
    // The current point is the text's top-left, so the baseline sits one ascent below it.
    p.drawText(QPointF(at.x(), at.y() + fm.ascent()), text);
    changed(QRectF(at, QSizeF(fm.horizontalAdvance(text), fm.height())), 2);
    // After a newline the point returns to the scale left and one font height down, converted back
    // to user units; otherwise it moves right by the text's advance.
    if (newline) {
        CurrentX = mScaleLeft;
        CurrentY = UserY(at.y() + fm.height());
    } else {
        CurrentX = UserX(at.x() + fm.horizontalAdvance(text));
    }
}

double PictureBox::TextWidth(const QString& text) const
{
    syncCanvas();
    const QFontMetrics fm(mFont);
    // E.g. a 100-pixel advance over a 200-pixel image with scale width 3000 gives 1500.
    return fm.horizontalAdvance(text) * mScaleWidth / mImage.width();
}

double PictureBox::TextHeight(const QString& text) const
{
    syncCanvas();
    const QFontMetrics fm(mFont);
    // Lines are counted by newlines, so a text with one newline measures two font heights.
    const int lines = int(text.count(u'\n')) + 1;
    return fm.height() * lines * mScaleHeight / mImage.height();
}

void PictureBox::PaintPicture(const QImage& img, double x, double y, double w, double h)
{
    syncCanvas();
    QPainter p(&mImage);
    const QRectF target(QPointF(PixelX(x), PixelY(y)), QPointF(PixelX(x + w), PixelY(y + h)));
    // Normalised so the target keeps a positive size when w or h is negative or the scale is
    // flipped.
    p.drawImage(target.normalized(), img);
    changed(target.normalized(), 1);
}

void PictureBox::Polyline(const std::vector<QPoint>& pts)
{
    syncCanvas();
    // Fewer than two points draw nothing, though the canvas is still synced.
    if (pts.size() < 2)
        return;
    QPainter p(&mImage);
    p.setPen(QPen(ToQColor(ForeColor), DrawWidth <= 1 ? 0 : DrawWidth));
    p.drawPolyline(pts.data(), int(pts.size()));
    // The points are already pixels, so the repaint box is taken from them directly.
    QRect box(pts[0], pts[0]);
    for (const QPoint& q : pts)
        box |= QRect(q, q);
    changed(box, DrawWidth);
}

void PictureBox::TextOut(int x, int y, const QString& text)
{
    syncCanvas();
    QPainter p(&mImage);
    p.setFont(mFont);
    p.setPen(ToQColor(ForeColor));
    const QFontMetrics fm(mFont);
    // x and y are pixel positions, not user units, and the current point does not move.
    p.drawText(QPoint(x, y + fm.ascent()), text);
    changed(QRectF(x, y, fm.horizontalAdvance(text), fm.height()), 2);
}

void PictureBox::changed(const QRectF& drawn, int pen)
{
    // Only what changed is repainted: a live graph adds a few pixels a sample
    // to a canvas as large as its window.
    const int pad = qMax(1, pen) + 1;
    update(drawn.toAlignedRect().adjusted(-pad, -pad, pad, pad));
}

void PictureBox::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    const QRect r = e->rect();
    // Only the exposed rectangle is copied, at the same place in image and widget.
    p.drawImage(r, mImage, r);
}

void PictureBox::resizeEvent(QResizeEvent* e)
{
    Q_UNUSED(e);
    // The image takes the new size before Resized is emitted, so a handler that redraws works on
    // the right scale.
    syncCanvas();
    emit Resized();
}

static int buttonsOf(Qt::MouseButtons b)
{
    // Left, right and middle buttons become bits 1, 2 and 4.
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

static int shiftOf(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

void PictureBox::emitMouse(QMouseEvent* e, int which)
{
    const double x = UserX(e->position().x()), y = UserY(e->position().y());
    const int shift = shiftOf(e->modifiers());
    // Press and release report the one button that changed; a move reports every button held.
    if (which == 0)
        emit MouseDown(buttonsOf(e->button()), shift, x, y);
    else if (which == 1)
        emit MouseMove(buttonsOf(e->buttons()), shift, x, y);
    else
        emit MouseUp(buttonsOf(e->button()), shift, x, y);
}

void PictureBox::mousePressEvent(QMouseEvent* e) { emitMouse(e, 0); }
void PictureBox::mouseMoveEvent(QMouseEvent* e) { emitMouse(e, 1); }
void PictureBox::mouseReleaseEvent(QMouseEvent* e) { emitMouse(e, 2); }
