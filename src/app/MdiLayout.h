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

// Twips are 1/1440 inch; dpi is the screen's logical dots per inch (96 when not positive).
// Pixels are rounded to the nearest whole pixel.
int TwipsToPixels(double twips, double dpi);
double PixelsToTwips(int pixels, double dpi);

} // namespace MdiLayout
