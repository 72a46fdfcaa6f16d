#include "app/MdiLayout.h"

#include <algorithm>
#include <cmath>

namespace MdiLayout {

namespace {

// Splits [start, start + length) into count runs; run i spans [start + i*length/count, start + (i+1)*length/count).
int cut(int start, int length, int count, int i)
{
    return start + int((long long)length * i / count);
}

// Lengths of runs, one a need, that fill length: a need above an even share
// of what the other runs leave is met; the other runs split the rest evenly.
// Even runs when the needs do not all fit.
std::vector<int> shares(const std::vector<int>& needs, int length)
{
    const int n = int(needs.size());
    std::vector<int> out(size_t(n), 0);
    if (n == 0)
        return out;
    length = std::max(length, 0);
    std::vector<bool> met(size_t(n), false);
    long long taken = 0;
    int open = n;
    for (bool changed = true; changed && open > 0;) {
        changed = false;
        const long long share = (length - taken) / open;
        for (int i = 0; i < n; ++i) {
            if (!met[size_t(i)] && needs[size_t(i)] > share) {
                met[size_t(i)] = true;
                taken += needs[size_t(i)];
                --open;
                changed = true;
            }
        }
    }
    // A need is met only when it is above what an even share would give, so
    // meeting every need always takes more than the length: some run is open
    // whenever the needs fit.
    if (taken > length) {
        // More is needed than there is: even runs.
        for (int i = 0; i < n; ++i)
            out[size_t(i)] = cut(0, length, n, i + 1) - cut(0, length, n, i);
        return out;
    }
    const int rest = int(length - taken);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (met[size_t(i)]) {
            out[size_t(i)] = needs[size_t(i)];
        } else {
            out[size_t(i)] = cut(0, rest, open, k + 1) - cut(0, rest, open, k);
            ++k;
        }
    }
    return out;
}

} // namespace

std::vector<QRect> TileHorizontal(const std::vector<int>& needs, const QRect& area)
{
    std::vector<QRect> out;
    int top = area.top();
    for (int h : shares(needs, area.height())) {
        out.emplace_back(area.left(), top, area.width(), h);
        top += h;
    }
    return out;
}

std::vector<QRect> TileVertical(const std::vector<int>& needs, const QRect& area)
{
    std::vector<QRect> out;
    int left = area.left();
    for (int w : shares(needs, area.width())) {
        out.emplace_back(left, area.top(), w, area.height());
        left += w;
    }
    return out;
}

std::vector<QRect> TileHorizontal(int count, const QRect& area)
{
    return TileHorizontal(std::vector<int>(size_t(std::max(count, 0)), 0), area);
}

std::vector<QRect> TileVertical(int count, const QRect& area)
{
    return TileVertical(std::vector<int>(size_t(std::max(count, 0)), 0), area);
}

std::vector<QRect> Cascade(const std::vector<QSize>& sizes, const std::vector<QSize>& needs, const QRect& area,
                           int step)
{
    std::vector<QRect> out;
    step = std::max(step, 1);
    // Steps before starting again at the top.
    const int perRun = std::max(1, area.height() / 2 / step);
    for (size_t i = 0; i < sizes.size(); ++i) {
        const int k = int(i) % perRun, run = int(i) / perRun;
        const QPoint at(area.left() + (k + run) * step, area.top() + k * step);
        const QSize need = i < needs.size() ? needs[i] : QSize();
        QSize size = sizes[i].expandedTo(need);
        // Within the area where it can be, never below its need.
        size = size.boundedTo(QSize(area.right() + 1 - at.x(), area.bottom() + 1 - at.y())).expandedTo(need);
        out.emplace_back(at, size.expandedTo(QSize(1, 1)));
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
