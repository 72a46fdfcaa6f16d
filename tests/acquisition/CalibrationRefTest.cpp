// Reference tables built from calibration points: the proposed range, the
// table entries (windows, cubic fits, outliers, unfitted entries), the
// smoothing the window applies, and the points of the linear range.
#include "acquisition/mCalibRef.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mCalibRef;

namespace {

// A sensor whose raw value follows a cubic of the load.
double Sensor(double p) { return 2000 + 30 * p + 0.05 * p * p - 0.0002 * p * p * p; }

std::vector<CalPointRec> SweepPoints(double from, double to, double step)
{
    std::vector<CalPointRec> pts;
    for (double p = from; p <= to + 1e-9; p += step)
        pts.push_back({Sensor(p), p});
    return pts;
}

} // namespace

TEST(CalibrationRef, FindLimitsTakesTheLowestAndHighestPointsInBothValues)
{
    double lo = 0, hi = 0;
    // Logical and physical values rising together, physical 0 to 100.
    std::vector<CalPointRec> rising;
    for (int p = 0; p <= 100; p += 5)
        rising.push_back({1000 + 80.0 * p, double(p)});
    FindLimits(rising, lo, hi);
    EXPECT_EQ(lo, 4);
    EXPECT_EQ(hi, 96);

    // A point lower in one value only does not become the lower reference;
    // the walk is in list order.
    FindLimits({{5000, 50}, {4000, 60}, {6000, 40}, {3000, 30}, {7000, 70}, {8000, 65}}, lo, hi);
    EXPECT_EQ(lo, 30 + 4);
    EXPECT_EQ(hi, 70 - 4);

    // No points: the start values show through.
    FindLimits({}, lo, hi);
    EXPECT_EQ(lo, 2147483647.0 + 4);
    EXPECT_EQ(hi, -2147483647.0 - 4);
}

TEST(CalibrationRef, EntriesFollowTheCubicOfTheNearbyPoints)
{
    const std::vector<CalPointRec> pts = SweepPoints(-10, 110, 0.5);
    const RefTableRec t = BuildRefTable(pts, 0, 100, QStringLiteral("S7"));
    EXPECT_EQ(t.N, 255);
    EXPECT_EQ(t.Name, QStringLiteral("S7"));
    for (int k : {0, 1, 100, 200, 255}) {
        SCOPED_TRACE(k);
        const double y = 100.0 * k / 255;
        EXPECT_DOUBLE_EQ(t.Y[size_t(k)], y);
        EXPECT_NEAR(t.X[size_t(k)], Sensor(y), 1e-6);
        EXPECT_GE(t.Cnt[size_t(k)], 4);
    }
    // The window around Y = 0 holds the 21 points from -5 to 5, limits included.
    EXPECT_LE(t.Cnt[0], 21);
    // Smoothing a cubic by local cubics changes nothing.
    const RefTableRec s = BuildSmoothedRefTable(pts, 0, 100, QStringLiteral("S7"));
    for (int k = 0; k <= 255; ++k)
        EXPECT_NEAR(s.X[size_t(k)], t.X[size_t(k)], 1e-5) << k;
}

TEST(CalibrationRef, SparseWindowsAndTheListEndsStayOut)
{
    // Points at 0, 1, 2, 3 (four) and 50, 51, 52 (three), plus the first and
    // last entries far away in logical value: the ends never enter a window.
    std::vector<CalPointRec> pts = {{99999, 1}};
    for (double p : {0.0, 1.0, 2.0, 3.0, 50.0, 51.0, 52.0})
        pts.push_back({Sensor(p), p});
    pts.push_back({-99999, 2});
    const RefTableRec t = BuildRefTable(pts, 0, 51, QStringLiteral("S"));
    // Entry 0 (Y = 0) sees the four points 0 to 3: fitted exactly.
    EXPECT_NEAR(t.X[0], Sensor(0), 1e-6);
    EXPECT_EQ(t.Cnt[0], 4);
    // Entry 255 (Y = 51) sees only three points: X and Cnt stay 0.
    EXPECT_EQ(t.X[255], 0);
    EXPECT_EQ(t.Cnt[255], 0);
    // In between nothing at all.
    EXPECT_EQ(t.X[128], 0);
    EXPECT_EQ(t.Cnt[128], 0);

    // The window includes its limits: four points at Y - 5, Y - 3, Y + 3 and Y + 5 fit.
    const std::vector<CalPointRec> edge = {{0, 10}, {Sensor(5), 5}, {Sensor(7), 7}, {Sensor(13), 13},
                                           {Sensor(15), 15}, {0, 10}};
    const RefTableRec e = BuildRefTable(edge, 10, 10, QStringLiteral("S"));
    EXPECT_EQ(e.Cnt[0], 4);
    EXPECT_NEAR(e.X[0], Sensor(10), 1e-6);
}

TEST(CalibrationRef, AnOutlierIsDroppedByTheRefit)
{
    // Points 0 to 10 step 1 around Y = 5, one of them far off.
    std::vector<CalPointRec> pts = {{0, -100}};
    for (int p = 0; p <= 10; ++p)
        pts.push_back({Sensor(p) + (p == 6 ? 400 : (p % 2 ? 0.5 : -0.5)), double(p)});
    pts.push_back({0, 200});
    const RefTableRec t = BuildRefTable(pts, 5, 5, QStringLiteral("S")); // every entry at Y = 5
    // 11 points in the window; those within one deviation of the first cubic are refitted.
    EXPECT_GT(t.Cnt[0], 3);
    EXPECT_LT(t.Cnt[0], 11);
    EXPECT_NEAR(t.X[0], Sensor(5), 2.0);
    // Without the refit the outlier would pull the value by tens of units.
    for (int k = 1; k <= 255; ++k)
        EXPECT_EQ(t.X[size_t(k)], t.X[0]);
}

TEST(CalibrationRef, PointsThatDetermineNoCubicLeaveTheEntryUnfitted)
{
    // Eight points on two loads only: more than three, yet no cubic through them.
    std::vector<CalPointRec> pts = {{0, 0}};
    for (int i = 0; i < 4; ++i) {
        pts.push_back({Sensor(10) + i, 10});
        pts.push_back({Sensor(12) + i, 12});
    }
    pts.push_back({0, 0});
    const RefTableRec t = BuildRefTable(pts, 11, 11, QStringLiteral("S"));
    EXPECT_EQ(t.X[0], 0);
    EXPECT_EQ(t.Cnt[0], 0);
}

TEST(CalibrationRef, LinearRangeKeepsItsLimits)
{
    const std::vector<CalPointRec> pts = {{1, -31}, {2, -30}, {3, 0}, {4, 30}, {5, 30.5}, {6, 10}};
    const std::vector<CalPointRec> kept = KeepRange(pts, -30, 30);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].Logical, 2);
    EXPECT_EQ(kept[1].Logical, 3);
    EXPECT_EQ(kept[2].Logical, 4);
    EXPECT_EQ(kept[3].Logical, 6);
    EXPECT_TRUE(KeepRange(pts, 40, 50).empty());
}
