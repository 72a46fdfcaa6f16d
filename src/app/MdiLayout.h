// Geometry of the main window's child windows, kept free of widgets so it can
// be checked directly: the two tilings (QMdiArea offers only a grid) and the
// twip conversions of stored window positions.
#pragma once

#include <QRect>
#include <vector>

namespace MdiLayout {

// Tile Horizontal: each window as wide as the area, stacked top to bottom in
// bands whose heights differ by at most one pixel and fill the area exactly.
std::vector<QRect> TileHorizontal(int count, const QRect& area);
// Tile Vertical: each window as high as the area, side by side in columns.
std::vector<QRect> TileVertical(int count, const QRect& area);

// The same with the least height (horizontal) or width (vertical) each window
// needs to show its controls, 0 for a window that any size suits. A window
// that needs more than an even share gets what it needs and the others share
// the rest evenly, as long as the area holds every need; otherwise the bands
// or columns are even, as above.
std::vector<QRect> TileHorizontal(const std::vector<int>& needs, const QRect& area);
std::vector<QRect> TileVertical(const std::vector<int>& needs, const QRect& area);

// Cascade: window i steps step pixels right and down from the one before,
// starting again at the top left (a step further right) when the next would
// leave less than half the area's height below its top. Each keeps its own
// size, grown to what it needs where it was smaller, and made smaller only
// where it would reach beyond the area, never below what it needs.
std::vector<QRect> Cascade(const std::vector<QSize>& sizes, const std::vector<QSize>& needs, const QRect& area,
                           int step);

// Twips are 1/1440 inch; dpi is the screen's logical dots per inch (96 when not positive).
// Pixels are rounded to the nearest whole pixel.
int TwipsToPixels(double twips, double dpi);
double PixelsToTwips(int pixels, double dpi);

} // namespace MdiLayout
