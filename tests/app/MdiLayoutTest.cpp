// Geometry of the child windows: tiles that give a window the room it needs
// to show its controls, and a cascade that keeps each window's own size.
#include "app/MdiLayout.h"

#include <gtest/gtest.h>

TEST(MdiLayout, TilesGiveEachWindowWhatItNeedsWhenTheAreaHoldsIt)
{
    const QRect area(0, 0, 1000, 600);
    struct Case {
        const char* what;
        std::vector<int> needs;
        std::vector<int> widths;
    } cases[] = {
        {"needs within an even share: even columns", {100, 0, 300}, {333, 333, 334}},
        {"one needs more: it gets it, the others share the rest", {0, 800}, {200, 800}},
        {"two need more than a third", {0, 400, 450}, {150, 400, 450}},
        {"a need met leaves less for the others, so a second is met too", {0, 420, 380}, {200, 420, 380}},
        {"more is needed than there is: even columns", {700, 0, 600}, {333, 333, 334}},
        {"every window needs more than the area: even columns", {1200, 1100}, {500, 500}},
        {"a single window fills the area", {1500}, {1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto cols = MdiLayout::TileVertical(c.needs, area);
        ASSERT_EQ(cols.size(), c.widths.size());
        int left = 0;
        for (size_t i = 0; i < cols.size(); ++i) {
            EXPECT_EQ(cols[i], QRect(left, 0, c.widths[i], 600)) << i;
            left += c.widths[i];
        }
        // The same rule in bands.
        const auto bands = MdiLayout::TileHorizontal(c.needs, QRect(0, 0, 600, 1000));
        for (size_t i = 0; i < bands.size(); ++i)
            EXPECT_EQ(bands[i].height(), c.widths[i]) << i;
    }
    EXPECT_TRUE(MdiLayout::TileVertical(std::vector<int>{}, area).empty());
    // An area with no room: empty columns, never negative ones.
    for (const QRect& r : MdiLayout::TileVertical(std::vector<int>{50, 0}, QRect(0, 0, -5, 10)))
        EXPECT_GE(r.width(), 0);
}

TEST(MdiLayout, CascadeKeepsEachWindowsSize)
{
    const QRect area(0, 0, 1000, 600);
    const std::vector<QSize> sizes = {{600, 400}, {808, 608}, {300, 28}, {500, 300}};
    const std::vector<QSize> needs = {{100, 50}, {808, 608}, {200, 150}, {100, 50}};
    const auto r = MdiLayout::Cascade(sizes, needs, area, 24);
    ASSERT_EQ(r.size(), 4u);
    // One title bar further right and down each time.
    EXPECT_EQ(r[0], QRect(0, 0, 600, 400));
    EXPECT_EQ(r[1].topLeft(), QPoint(24, 24));
    EXPECT_EQ(r[2].topLeft(), QPoint(48, 48));
    EXPECT_EQ(r[3], QRect(72, 72, 500, 300));
    // A window that needs more than the area keeps what it needs; one squeezed
    // to its title bar gets back the room it needs.
    EXPECT_EQ(r[1].size(), QSize(808, 608));
    EXPECT_EQ(r[2].size(), QSize(300, 150));

    // A window that would reach beyond the area is made smaller to fit.
    const auto big = MdiLayout::Cascade({{990, 590}, {990, 590}}, {{100, 50}, {100, 50}}, area, 24);
    EXPECT_EQ(big[0], QRect(0, 0, 990, 590));
    EXPECT_EQ(big[1], QRect(24, 24, 976, 576));

    // Down to half the area's height, then again from the top, a step to the right.
    const auto many = MdiLayout::Cascade(std::vector<QSize>(15, QSize(200, 100)), {}, area, 24);
    EXPECT_EQ(many[11].topLeft(), QPoint(264, 264)); // 300 / 24 = 12 steps a run
    EXPECT_EQ(many[12].topLeft(), QPoint(24, 0));
    EXPECT_EQ(many[13].topLeft(), QPoint(48, 24));
}
