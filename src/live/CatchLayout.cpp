#include "live/CatchLayout.h"

#include "core/mGlobFunc.h"

#include <algorithm>

namespace CatchLayout {

Bars LayOutBars(double marg)
{
    const double w = ColumnRight() - kBoxLeft[0];
    // A margin that leaves no bar (2 * marg + 1 of 0) gives boxes of no width rather than a division by zero.
    const double part = mGlobFunc::SafeDiv(w, 2 * marg + 1);
    const std::array<double, 3> widths{marg * part, part, marg * part};

    auto bar = [&](double top) {
        Bar b;
        b.Boxes[0] = {kBoxLeft[0], top, widths[0], kBoxHeight};
        const double left1 = kBoxLeft[0] + widths[0];
        b.Boxes[1] = {left1, top, widths[1], kBoxHeight};
        b.Boxes[2] = {left1 + widths[1], top, widths[2], kBoxHeight};
        b.Width = b.Boxes[2].Right() - b.Boxes[0].Left;
        b.Origin = b.Boxes[0].Left - 0.3 * kBoxHeight;
        return b;
    };
    return {bar(kCatchBarTop), bar(kStyleBarTop), bar(kFinishBarTop)};
}

Rect GraphArea(double width, double height)
{
    const double left = ColumnRight();
    return {left, 0, std::max(0.0, width - left), std::max(0.0, height)};
}

} // namespace CatchLayout
