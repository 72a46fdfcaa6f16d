// Geometry of the catch-training panel as pure functions, in twips: the
// label column on the left with its three factor bars, and the graph area that
// takes the rest of the window. The bars are laid out again when the panel
// opens, so that each bar's middle box (the green zone) is one part in
// 2 * margin + 1 of the bar and the three bars share the catch bar's boxes.
#pragma once

#include <array>

namespace CatchLayout {

struct Rect {
    double Left = 0, Top = 0, Width = 0, Height = 0;
    constexpr double Right() const { return Left + Width; }
    constexpr double Bottom() const { return Top + Height; }
};

// The controls as stored with the window (left, top, width, height).
inline constexpr Rect kTime{0, 120, 966, 366};
// "min" and "sec" are wider than stored, so that "мин" and "сек" fit.
inline constexpr Rect kMin{2400, 240, 660, 246};
inline constexpr Rect kSec{4680, 240, 660, 246};
inline constexpr std::array<Rect, 2> kData{{{960, 0, 1332, 486}, {3120, 0, 1572, 486}}};
inline constexpr Rect kStrokes{0, 600, 1086, 372};
inline constexpr Rect kStrokeN{1080, 480, 1086, 486};
inline constexpr Rect kLastStr{2040, 600, 1812, 372};
inline constexpr Rect kAverage{4080, 600, 1332, 372};
inline constexpr Rect kStrRate{120, 1080, 1812, 372};
inline constexpr std::array<Rect, 2> kRate{{{2040, 960, 1812, 486}, {3960, 960, 1452, 486}}};
inline constexpr Rect kCF{120, 1560, 1812, 612};
inline constexpr std::array<Rect, 2> kCatch{{{2160, 1440, 1566, 732}, {3960, 1560, 1452, 612}}};
inline constexpr Rect kLRSF{120, 2880, 1926, 612};
inline constexpr std::array<Rect, 2> kRSF{{{2160, 2760, 1566, 732}, {3960, 2880, 1452, 612}}};
inline constexpr Rect kFinish{120, 4200, 1926, 612};
inline constexpr std::array<Rect, 2> kFF{{{2160, 4080, 1566, 732}, {3960, 4200, 1452, 612}}};
inline constexpr Rect kSeat{2280, 5400, 1692, 492};
inline constexpr Rect kHandle{3960, 5400, 1452, 492};
inline constexpr Rect kTravel{120, 5880, 2172, 606};
inline constexpr Rect kMaxV{120, 6480, 2172, 726};
inline constexpr Rect kSeatTravel{2280, 5880, 1692, 612};
inline constexpr Rect kStrokeLength{3960, 5880, 1452, 612};
inline constexpr Rect kMaxSeatVel{2280, 6480, 1692, 732};
inline constexpr Rect kMaxHandleVel{3960, 6480, 1452, 732};

// Bars as stored: boxes 0, 1, 2 side by side, and the marks.
inline constexpr double kBoxHeight = 612;
inline constexpr std::array<double, 3> kBoxLeft{120, 2400, 3120};
inline constexpr std::array<double, 3> kBoxWidth{2340, 780, 2340};
inline constexpr double kCatchBarTop = 2160, kStyleBarTop = 3480, kFinishBarTop = 4800;
inline constexpr double kMarkSize = 372;
inline constexpr Rect kCFmark{2640, 2280, kMarkSize, kMarkSize};
inline constexpr Rect kRSFmark{2520, 3600, kMarkSize, kMarkSize};
inline constexpr Rect kFFmark{2520, 4920, kMarkSize, kMarkSize};

// The graph area as stored (it is placed again when the window opens).
inline constexpr Rect kPB{5712, 0, 12252, 10524};

// Where the label column ends: the right edge of the average catch factor.
inline constexpr double ColumnRight() { return kCatch[1].Right(); }

struct Bar {
    std::array<Rect, 3> Boxes;
    double Width = 0;  // right edge of box 2 less left edge of box 0
    double Origin = 0; // left edge of box 0 less 0.3 bar heights: a mark's left for the bar's left end
};
struct Bars {
    Bar Catch, Style, Finish;
};

// The bars for the catch margin marg (gCFmarg): the catch bar spans box 0's
// left edge to ColumnRight, its boxes marg, 1 and marg parts of 2 * marg + 1;
// boxes 1 and 2 of the other bars take the catch boxes' places, box 0 keeps its
// own left edge; all take the catch boxes' widths.
Bars LayOutBars(double marg);

// The graph area in a window whose inner size is width x height: docked on
// the right, from the label column to the right edge, the whole height.
Rect GraphArea(double width, double height);

} // namespace CatchLayout
