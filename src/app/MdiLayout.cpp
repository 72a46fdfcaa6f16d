#include "app/MdiLayout.h"

#include <cmath>

namespace MdiLayout {

namespace {

// Splits [start, start + length) into count runs; run i spans [start + i*length/count, start + (i+1)*length/count).
int cut(int start, int length, int count, int i)
{
    return start + int((long long)length * i / count);
}

} // namespace

std::vector<QRect> TileHorizontal(int count, const QRect& area)
{
    std::vector<QRect> out;
    if (count <= 0)
        return out;
    const int h = area.height() > 0 ? area.height() : 0;
    for (int i = 0; i < count; ++i) {
        const int top = cut(area.top(), h, count, i);
        const int bottom = cut(area.top(), h, count, i + 1);
        out.emplace_back(area.left(), top, area.width(), bottom - top);
    }
    return out;
}

std::vector<QRect> TileVertical(int count, const QRect& area)
{
    std::vector<QRect> out;
    if (count <= 0)
        return out;
    const int w = area.width() > 0 ? area.width() : 0;
    for (int i = 0; i < count; ++i) {
        const int left = cut(area.left(), w, count, i);
        const int right = cut(area.left(), w, count, i + 1);
        out.emplace_back(left, area.top(), right - left, area.height());
    }
    return out;
}

int TwipsToPixels(double twips, double dpi)
{
    if (dpi <= 0)
        dpi = 96;
    return int(std::lround(twips * dpi / 1440.0));
}

double PixelsToTwips(int pixels, double dpi)
{
    if (dpi <= 0)
        dpi = 96;
    return double(pixels) * 1440.0 / dpi;
}

} // namespace MdiLayout
