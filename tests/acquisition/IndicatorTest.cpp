// Channel indicator windows: their layout as pure functions, what DrawData
// leaves on the canvas for given samples, the dispatch tag, the keys and the
// closing steps.
#include "acquisition/IndicatorLayout.h"
#include "acquisition/fCheckChans.h"
#include "acquisition/fTrackChans.h"
#include "acquisition/mBinIO.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "app/frmMain.h"
#include "core/mGlobData.h"
#include "platform/Dialogs.h"
#include "platform/VbColor.h"
#include "support/TestEnv.h"
#include "support/UnitLink.h"
#include "support/UnitSimulator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSerialPort>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

using namespace IndicatorLayout;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr uint32_t kWhite = 0xFFFFFF;

// Eight distinct curve colours, none white, none of the frame, profile or cursor colours.
void SetCurveColours()
{
    const uint32_t c[9] = {0xFFFFFF, RGB(255, 0, 0), RGB(0, 160, 0), RGB(255, 0, 255), RGB(0, 160, 160),
                           RGB(160, 80, 0), RGB(80, 0, 160), RGB(200, 200, 0), RGB(0, 0, 0)};
    for (int i = 0; i < 9; ++i)
        gRGBArr[size_t(i)] = int32_t(c[i]);
}

uint32_t PixelAt(const PictureBox& box, int x, int y)
{
    return FromQColor(box.Image().pixelColor(x, y));
}

void Key(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

// ---------------------------------------------------------------------------
// Layout

TEST(IndicatorLayout, ProfileBandsAndScaleByWindowSize)
{
    struct Case {
        int w, h, chans;
        int left, top, bands;
        std::vector<int> rowY; // y(0), y(1), y(last)
        int plotW;
    };
    const Case cases[] = {
        {600, 400, 16, 36, 8, 16, {8, 32, 392}, 528},
        {100, 100, 7, 6, 2, 7, {2, 15, 98}, 88},      // 6 % of 100 is 6; band edges from exact thirds of 96/7
        {333, 251, 3, 19, 5, 3, {5, 85, 246}, 295},
        {600, 400, 0, 36, 8, 0, {8, 8, 8}, 528},      // no channels: no bands
        {600, 400, 90, 36, 8, 90, {8, 12, 392}, 528},  // more channels than a sample holds: a band each
        {600, 400, 200, 36, 8, 127, {8, 11, 392}, 528}, // at most 127 bands, as many as the line holds
        {0, 0, 16, 0, 0, 16, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " channels " << c.chans);
        const CheckLayout l = CheckChansLayout(c.w, c.h, c.chans);
        EXPECT_EQ(l.LeftMargin, c.left);
        EXPECT_EQ(l.TopMargin, c.top);
        EXPECT_EQ(l.Channels, c.bands);
        EXPECT_EQ(l.PlotWidth(), c.plotW);
        ASSERT_EQ(l.RowY.size(), size_t(c.bands) + 1);
        EXPECT_EQ(l.RowY.front(), c.rowY[0]);
        if (c.bands > 0) {
            EXPECT_EQ(l.RowY[1], c.rowY[1]);
        }
        EXPECT_EQ(l.RowY.back(), c.rowY[2]);
        EXPECT_DOUBLE_EQ(l.XScale, c.plotW / 16384.0);
        // Band edges never go down and the last closes the plot.
        for (size_t i = 1; i < l.RowY.size(); ++i)
            EXPECT_LE(l.RowY[i - 1], l.RowY[i]);
        if (c.bands > 0) {
            EXPECT_EQ(l.RowY.back(), c.h - c.top);
        }
    }
}

TEST(IndicatorLayout, ProfileValuePositions)
{
    const CheckLayout l = CheckChansLayout(600, 400, 4); // plot 36 .. 564
    EXPECT_EQ(CheckValueX(l, 0), 36);                    // 0 at the left margin
    EXPECT_EQ(CheckValueX(l, 8192), 36 + 264);           // the middle
    EXPECT_EQ(CheckValueX(l, 16384), 564);
    EXPECT_EQ(CheckValueX(l, 1000), 36 + 32);            // 1000 * 528 / 16384 = 32.2
    EXPECT_EQ(CheckValueX(l, -5), 35);                   // outside the plot, to the left
    EXPECT_EQ(CheckValueX(l, 20000), 36 + 644);          // outside the plot, to the right
    EXPECT_EQ(CheckValueX(l, 268435455), 36 + kFarPixel); // a 28-bit GPS value runs off the window
    EXPECT_EQ(CheckValueX(l, -1e300), 36 - kFarPixel);
    EXPECT_FALSE(CheckValueX(l, kNaN));
    EXPECT_FALSE(CheckValueX(l, std::numeric_limits<double>::infinity()));
}

TEST(IndicatorLayout, ProfilePointsJoinTheBandsAndKeepThePreviousXForAValueWithoutPosition)
{
    const CheckLayout l = CheckChansLayout(600, 400, 4); // bands of 96 from y 8
    std::vector<QPoint> pts;
    SetProfileY(l, pts);
    ASSERT_EQ(pts.size(), 9u);
    std::array<double, 85> row{};
    row[1] = kNaN;   // first channel without position: left margin
    row[2] = 8192;
    row[3] = kNaN;   // keeps channel 2's x
    row[4] = 16384;
    SetProfileX(l, row, pts);
    const std::vector<QPoint> want = {{36, 8},   {36, 8},   {36, 104},  {300, 104}, {300, 200},
                                      {300, 200}, {300, 296}, {564, 296}, {564, 392}};
    EXPECT_EQ(pts, want);
}

TEST(IndicatorLayout, ScaleTicksAtTenthsOfTheRawSpan)
{
    const CheckLayout l = CheckChansLayout(600, 400, 4);
    const auto ticks = CheckScaleTicks(l);
    const int values[10] = {0, 1638, 3276, 4915, 6553, 8192, 9830, 11468, 13107, 14745};
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(ticks[size_t(k)].Value, values[k]);
        EXPECT_EQ(ticks[size_t(k)].X, 528 * k / 10 + 36 - 1);
    }
}

TEST(IndicatorLayout, ScaleLabelsThatWouldRunIntoEachOtherAreLeftOut)
{
    // Five-digit labels 30 pixels wide, "0" 7, three pixels apart at least.
    std::array<int, 10> widths;
    widths.fill(30);
    widths[0] = 7;
    auto shown = [&](int width) {
        const CheckLayout l = CheckChansLayout(width, 400, 4);
        const auto flags = CheckScaleLabelsShown(l, CheckScaleTicks(l), widths, 3);
        std::vector<int> values;
        for (size_t k = 0; k < flags.size(); ++k)
            if (flags[k])
                values.push_back(CheckScaleTicks(l)[k].Value);
        return values;
    };
    // Wide enough: every label (ticks 52 pixels apart).
    EXPECT_EQ(shown(600), (std::vector<int>{0, 1638, 3276, 4915, 6553, 8192, 9830, 11468, 13107, 14745}));
    // Ticks 17 or 18 pixels apart: every other label.
    EXPECT_EQ(shown(200), (std::vector<int>{0, 1638, 4915, 8192, 11468, 14745}));
    // The last label would run past the right edge (its tick at 161 of 190).
    EXPECT_EQ(shown(190), (std::vector<int>{0, 1638, 4915, 8192, 11468}));
    // Too narrow for more than the origin.
    EXPECT_EQ(shown(20), (std::vector<int>{0}));
}

TEST(IndicatorLayout, TraceColumnsAndHeights)
{
    struct Case {
        int w, h, chans;
        int left, top, base, lastX, chansShown;
    };
    const Case cases[] = {
        {600, 400, 36, 12, 8, 392, 588, 36},
        {300, 200, 8, 6, 4, 196, 294, 8},
        {1000, 50, 100, 20, 1, 49, 980, 84}, // at most 84 channel slots
        {0, 0, 8, 0, 0, 0, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const TrackLayout l = TrackChansLayout(c.w, c.h, c.chans);
        EXPECT_EQ(l.LeftMargin, c.left);
        EXPECT_EQ(l.TopMargin, c.top);
        EXPECT_EQ(l.BaseLine, c.base);
        EXPECT_EQ(l.Channels, c.chansShown);
        EXPECT_EQ(l.X1(0), c.left);
        EXPECT_EQ(l.X2(kTrackColumns - 1), c.lastX);
        EXPECT_DOUBLE_EQ(l.Step, (c.w - 2 * c.left) / 255.0);
        for (int col = 0; col < kTrackColumns; ++col) {
            EXPECT_EQ(l.X1(col), int(std::floor(col * l.Step + 1e-9)) + c.left);
            EXPECT_LE(l.X1(col), l.X2(col));
        }
    }
    const TrackLayout l = TrackChansLayout(600, 400, 4); // plot height 384
    EXPECT_EQ(TrackValueY(l, 0), 392);                   // on the base line
    EXPECT_EQ(TrackValueY(l, 8192), 200);                // the middle
    EXPECT_EQ(TrackValueY(l, 16384), 8);
    EXPECT_EQ(TrackValueY(l, 100), 392 - 2);             // 100 * 384 / 16384 = 2.3
    EXPECT_EQ(TrackValueY(l, 1e12), 392 - kFarPixel);
    EXPECT_FALSE(TrackValueY(l, kNaN));
}

TEST(IndicatorLayout, LabelsAndColours)
{
    SetCurveColours();
    std::vector<ChannelRec> calibr(4); // rows 1 to 3
    calibr[1].ParamID = QStringLiteral("G1");
    calibr[2].ParamID = QStringLiteral("A1");
    calibr[3].ParamID = QStringLiteral("H1");
    EXPECT_EQ(ChannelLabel(1, calibr), QStringLiteral("1 G1"));
    EXPECT_EQ(ChannelLabel(3, calibr), QStringLiteral("3 H1"));
    EXPECT_EQ(ChannelLabel(4, calibr), QStringLiteral("4"));  // beyond the table: the number alone
    EXPECT_EQ(ChannelLabel(2, {}), QStringLiteral("2"));

    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(ChannelColor(i), uint32_t(gRGBArr[size_t(i)]));
    EXPECT_EQ(ChannelColor(9), uint32_t(gRGBArr[1]));
    EXPECT_EQ(ChannelColor(16), uint32_t(gRGBArr[8]));
    EXPECT_EQ(ChannelColor(84), uint32_t(gRGBArr[4]));
}

// ---------------------------------------------------------------------------
// Value profile window

class IndicatorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCurveColours();
        gSess.Main.ChanCount = 4;
        gSess.Calibr.resize(3);
        gSess.Calibr[1].ParamID = QStringLiteral("G1");
        gSess.Calibr[2].ParamID = QStringLiteral("A1");
    }

    template <class W>
    std::unique_ptr<W> Open(int w = 600, int h = 400)
    {
        auto win = std::make_unique<W>();
        win->resize(w, h);
        win->show();
        QApplication::processEvents();
        return win;
    }
};

TEST_F(IndicatorWindowTest, CheckChansDrawsFrameLabelsAndBandLines)
{
    auto win = Open<fCheckChans>();
    EXPECT_EQ(win->windowTitle(), QStringLiteral("Channels Indicator"));
    EXPECT_EQ(win->Tag, QStringLiteral("D"));
    EXPECT_EQ(win->ChannelCount(), 4);
    const CheckLayout& l = win->Layout();
    ASSERT_EQ(l.Width, 600);
    ASSERT_EQ(l.Height, 400);

    // Frame top edge between two scale ticks; frame right edge.
    EXPECT_EQ(PixelAt(*win, 60, l.TopMargin - 1), fCheckChans::kFrameColor);
    EXPECT_EQ(PixelAt(*win, 600 - 36 + 1, 150), fCheckChans::kFrameColor);
    // Band lines one pixel under each band's lower edge, in the channel's colour.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(PixelAt(*win, 60, l.RowY[size_t(i)] + 1), ChannelColor(i)) << "band " << i;
    // Scale lines in the last band's colour.
    for (const ScaleTick& t : CheckScaleTicks(l))
        EXPECT_EQ(PixelAt(*win, t.X, 50), ChannelColor(4)) << "tick " << t.Value;
    // Labels: ink of each band's colour left of the plot, in its band (the
    // text is smoothed: count pixels near the colour).
    for (int i = 1; i <= 4; ++i) {
        const QColor want = ToQColor(ChannelColor(i));
        int hits = 0;
        for (int x = 0; x < l.LeftMargin - 1; ++x)
            for (int y = l.RowY[size_t(i - 1)]; y < l.RowY[size_t(i)]; ++y) {
                const QColor c = win->Image().pixelColor(x, y);
                hits += std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                            std::abs(c.blue() - want.blue()) < 120;
            }
        EXPECT_GT(hits, 5) << "label " << i;
    }
}

TEST_F(IndicatorWindowTest, CheckChansLabelsTheRowsBeyondTheChannelTableWithTheirNumberOnly)
{
    auto win = Open<fCheckChans>();
    // Row 3 is beyond the channel table: its label "3" is far narrower than "2 A1".
    const CheckLayout& l = win->Layout();
    auto rightmostInk = [&](int i) {
        int right = -1;
        for (int x = 0; x < l.LeftMargin - 1; ++x)
            for (int y = l.RowY[size_t(i - 1)]; y < l.RowY[size_t(i)]; ++y)
                if (PixelAt(*win, x, y) != kWhite)
                    right = std::max(right, x);
        return right;
    };
    EXPECT_GT(rightmostInk(3), 0);
    EXPECT_GT(rightmostInk(2), rightmostInk(3) + 10);
}

TEST_F(IndicatorWindowTest, CheckChansDrawsEachValueAsAStrokeInItsBand)
{
    auto win = Open<fCheckChans>();
    const CheckLayout& l = win->Layout();
    auto& row = mComFast::gRawRow;
    row[1] = 0;
    row[2] = 8192;
    row[3] = 16384;
    row[4] = 4096;
    win->DrawData();
    const int xs[5] = {0, 36, 300, 564, 36 + 132};
    for (int j = 1; j <= 4; ++j) {
        const int mid = (l.RowY[size_t(j - 1)] + l.RowY[size_t(j)]) / 2;
        EXPECT_EQ(PixelAt(*win, xs[j], mid), fCheckChans::kProfileColor) << "channel " << j;
        EXPECT_EQ(win->ProfilePoints()[size_t(2 * j)], QPoint(xs[j], l.RowY[size_t(j)]));
    }
    // The step joining channels 1 and 2 runs along band edge y(1).
    EXPECT_EQ(PixelAt(*win, 150, l.RowY[1]), fCheckChans::kProfileColor);

    // The next sample moves the strokes; the old ones are gone and the band lines they crossed are whole.
    row[2] = 2048;
    win->DrawData();
    const int mid2 = (l.RowY[1] + l.RowY[2]) / 2;
    EXPECT_EQ(PixelAt(*win, 300, mid2), kWhite);
    EXPECT_EQ(PixelAt(*win, 36 + 66, mid2), fCheckChans::kProfileColor);
    EXPECT_EQ(PixelAt(*win, 300, l.RowY[1] + 1), ChannelColor(1));
    EXPECT_EQ(PixelAt(*win, 300, l.RowY[2] + 1), ChannelColor(2));
}

TEST_F(IndicatorWindowTest, CheckChansDrawsBadValuesWithoutFailing)
{
    auto win = Open<fCheckChans>();
    const CheckLayout& l = win->Layout();
    auto& row = mComFast::gRawRow;
    row[1] = 8192;
    row[2] = kNaN;                                     // keeps channel 1's x
    row[3] = std::numeric_limits<double>::infinity();  // likewise
    row[4] = 268435455;                                // far off to the right
    win->DrawData();
    EXPECT_EQ(win->ProfilePoints()[4].x(), 300);
    EXPECT_EQ(win->ProfilePoints()[6].x(), 300);
    EXPECT_EQ(win->ProfilePoints()[8].x(), 36 + kFarPixel);
    // Band 4's step runs off the right edge of the window.
    EXPECT_EQ(PixelAt(*win, 599, l.RowY[3]), fCheckChans::kProfileColor);
}

TEST_F(IndicatorWindowTest, CheckChansResizeRedrawsTheFrameForTheNewSize)
{
    auto win = Open<fCheckChans>();
    mComFast::gRawRow[1] = 8192;
    win->DrawData();
    win->resize(300, 200);
    QApplication::processEvents();
    const CheckLayout& l = win->Layout();
    EXPECT_EQ(l.Width, 300);
    EXPECT_EQ(l.LeftMargin, 18);
    EXPECT_EQ(PixelAt(*win, 30, l.TopMargin - 1), fCheckChans::kFrameColor);
    EXPECT_EQ(PixelAt(*win, 30, l.RowY[4] + 1), ChannelColor(4));
    win->DrawData();
    EXPECT_EQ(PixelAt(*win, 18 + 132, (l.RowY[0] + l.RowY[1]) / 2), fCheckChans::kProfileColor);
}

TEST_F(IndicatorWindowTest, CheckChansDrawChansLineJoinsTheLowerEndsOfTheBands)
{
    auto win = Open<fCheckChans>();
    const CheckLayout& l = win->Layout();
    mComFast::gRawRow[1] = 8192;
    mComFast::gRawRow[2] = 8192;
    win->DrawChansLine();
    // From (36, y0) slanting to (300, y1), then straight down to (300, y2).
    EXPECT_EQ(PixelAt(*win, 300, (l.RowY[1] + l.RowY[2]) / 2), fCheckChans::kProfileColor);
    EXPECT_EQ(PixelAt(*win, 168, (l.RowY[0] + l.RowY[1]) / 2), fCheckChans::kProfileColor);
    EXPECT_EQ(PixelAt(*win, 36, (l.RowY[0] + l.RowY[1]) / 2), kWhite);
}

TEST_F(IndicatorWindowTest, CheckChansBandsPastTheSampleKeepTheStrokeAbove)
{
    gSess.Main.ChanCount = 90;
    auto win = Open<fCheckChans>();
    EXPECT_EQ(win->ChannelCount(), 90);
    for (int j = 1; j <= 84; ++j)
        mComFast::gRawRow[size_t(j)] = 200.0 * j;
    win->DrawData();
    ASSERT_EQ(win->ProfilePoints().size(), 181u);
    const int x84 = *CheckValueX(win->Layout(), 16800);
    EXPECT_EQ(win->ProfilePoints()[168], QPoint(x84, win->Layout().RowY[84]));
    // Channels 85 to 90 have no element in the sample: their strokes stand under channel 84's.
    for (int k = 169; k <= 180; ++k)
        EXPECT_EQ(win->ProfilePoints()[size_t(k)].x(), x84) << k;
    EXPECT_EQ(win->ProfilePoints()[180].y(), 392);

    gSess.Main.ChanCount = 200;
    auto wide = Open<fCheckChans>();
    EXPECT_EQ(wide->ChannelCount(), 127);
    wide->DrawData();
    EXPECT_EQ(wide->ProfilePoints().size(), 255u);
}

// ---------------------------------------------------------------------------
// Trace window

TEST_F(IndicatorWindowTest, TrackChansDrawsASegmentPerChannelAndACursor)
{
    gSess.Main.ChanCount = 2;
    auto win = Open<fTrackChans>();
    EXPECT_EQ(win->windowTitle(), QStringLiteral("Channels Indicator"));
    EXPECT_EQ(win->Tag, QStringLiteral("D"));
    const TrackLayout& l = win->Layout();
    ASSERT_EQ(l.Width, 600);
    auto& row = mComFast::gRawRow;

    row[1] = 0;
    row[2] = 8192;
    win->DrawData();
    // A channel's first segment starts at its own value, not at the top of the window.
    EXPECT_EQ(win->SegmentY1(0, 1), 392);
    EXPECT_EQ(win->SegmentY2(0, 1), 392);
    EXPECT_EQ(win->SegmentY1(0, 2), 200);
    EXPECT_EQ(PixelAt(*win, l.X1(0) + 1, 20), kWhite);
    EXPECT_EQ(win->SegmentY2(0, 2), 200);
    EXPECT_EQ(win->Column(), 1);
    EXPECT_EQ(PixelAt(*win, l.X2(0), 100), fTrackChans::kCursorColor);

    win->DrawData();
    // Column 1: flat segments on the base line and at the middle; the cursor moved on.
    EXPECT_EQ(win->SegmentY1(1, 1), 392);
    EXPECT_EQ(win->SegmentY2(1, 1), 392);
    const int xm = (l.X1(1) + l.X2(1)) / 2;
    EXPECT_EQ(PixelAt(*win, xm, 392), ChannelColor(1));
    EXPECT_EQ(PixelAt(*win, xm, 200), ChannelColor(2));
    EXPECT_EQ(PixelAt(*win, l.X2(1), 100), fTrackChans::kCursorColor);
    EXPECT_EQ(PixelAt(*win, l.X2(0), 100), kWhite); // the old cursor is erased
    EXPECT_EQ(win->Column(), 2);
}

TEST_F(IndicatorWindowTest, TrackChansWrapsAfter255SamplesAndErasesTheOldestSegments)
{
    gSess.Main.ChanCount = 2;
    auto win = Open<fTrackChans>();
    const TrackLayout& l = win->Layout();
    auto& row = mComFast::gRawRow;
    row[1] = 4096;
    row[2] = 12288;
    for (int n = 0; n < 255; ++n)
        win->DrawData();
    EXPECT_EQ(win->Column(), 0);
    const int xm = (l.X1(3) + l.X2(3)) / 2;
    const int y1 = *TrackValueY(l, 4096), y2 = *TrackValueY(l, 12288);
    EXPECT_EQ(PixelAt(*win, xm, y1), ChannelColor(1));

    // Second sweep, new levels: column 3's old segments go, the new ones stand.
    row[1] = 8192;
    row[2] = 8192;
    for (int n = 0; n < 4; ++n)
        win->DrawData();
    EXPECT_EQ(PixelAt(*win, xm, y1), kWhite);
    EXPECT_EQ(PixelAt(*win, xm, y2), kWhite);
    EXPECT_EQ(PixelAt(*win, xm, 200), ChannelColor(2)); // both on one level: the later channel on top
    // The cursor left at the right end by the first sweep's last sample is gone.
    EXPECT_EQ(PixelAt(*win, l.X2(kTrackColumns - 1), 100), kWhite);
    EXPECT_EQ(PixelAt(*win, l.X2(3), 100), fTrackChans::kCursorColor);
    // Column 10 still shows the first sweep.
    const int xk = (l.X1(10) + l.X2(10)) / 2;
    EXPECT_EQ(PixelAt(*win, xk, y1), ChannelColor(1));
    EXPECT_EQ(PixelAt(*win, xk, y2), ChannelColor(2));
}

TEST_F(IndicatorWindowTest, TrackChansOneChannelsErasingLeavesAnothersNewSegment)
{
    gSess.Main.ChanCount = 2;
    auto win = Open<fTrackChans>();
    const TrackLayout& l = win->Layout();
    auto& row = mComFast::gRawRow;
    // First sweep: channel 2 at the level channel 1 takes in the second.
    row[1] = 2000;
    row[2] = 8192;
    for (int n = 0; n < 255 + 6; ++n) {
        if (n == 255) {
            row[1] = 8192;
            row[2] = 14000;
        }
        win->DrawData();
    }
    const int xm = (l.X1(3) + l.X2(3)) / 2;
    EXPECT_EQ(PixelAt(*win, xm, 200), ChannelColor(1));
}

TEST_F(IndicatorWindowTest, TrackChansResizeClearsTheTracesAndRestartsTheSweep)
{
    gSess.Main.ChanCount = 2;
    auto win = Open<fTrackChans>();
    mComFast::gRawRow[1] = 8192;
    for (int n = 0; n < 20; ++n)
        win->DrawData();
    win->resize(400, 300);
    QApplication::processEvents();
    EXPECT_EQ(win->Column(), 0);
    EXPECT_EQ(win->Layout().Width, 400);
    EXPECT_EQ(win->Layout().BaseLine, 300 - 6);
    const QImage img = win->Image();
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7)
            ASSERT_EQ(img.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
    win->DrawData();
    EXPECT_EQ(win->Column(), 1);
    EXPECT_EQ(win->SegmentY2(0, 1), 150);
}

TEST_F(IndicatorWindowTest, TrackChansKeepsTheTraceLevelForAValueWithoutPosition)
{
    gSess.Main.ChanCount = 1;
    auto win = Open<fTrackChans>();
    auto& row = mComFast::gRawRow;
    row[1] = kNaN; // no level yet: nothing to draw
    win->DrawData();
    EXPECT_EQ(win->LastY(1), fTrackChans::kNoY);
    for (int y = 0; y < 400; ++y)
        ASSERT_NE(PixelAt(*win, 13, y), ChannelColor(1)) << y;
    win->SetUpPoly();
    row[1] = 8192;
    win->DrawData();
    row[1] = kNaN;
    win->DrawData();
    EXPECT_EQ(win->SegmentY1(1, 1), 200);
    EXPECT_EQ(win->SegmentY2(1, 1), 200);
    row[1] = -std::numeric_limits<double>::infinity();
    win->DrawData();
    EXPECT_EQ(win->LastY(1), 200);
    row[1] = 1e30;
    win->DrawData();
    EXPECT_EQ(win->LastY(1), 392 - kFarPixel);
}

TEST_F(IndicatorWindowTest, TrackChansHasAtMost84ChannelSlots)
{
    gSess.Main.ChanCount = 120;
    auto win = Open<fTrackChans>();
    EXPECT_EQ(win->ChannelCount(), 84);
    mComFast::gRawRow.fill(16384);
    win->DrawData();
    EXPECT_EQ(win->SegmentY2(0, 84), 8);
}

// ---------------------------------------------------------------------------
// In the main window

TEST_F(IndicatorWindowTest, BothTakeEverySampleWhileOpenAndLeaveTheDispatchWhenClosed)
{
    frmMain main;
    auto* check = new fCheckChans;
    auto* track = new fTrackChans;
    QMdiSubWindow* subCheck = main.AddChild(check);
    main.AddChild(track);
    main.Arrange(2);
    QApplication::processEvents();
    EXPECT_EQ(frmMain::AsDataForm(subCheck), static_cast<DataForm*>(check));
    EXPECT_EQ(check->Tag, QStringLiteral("D"));
    EXPECT_EQ(track->Tag, QStringLiteral("D"));

    mComFast::gRawRow[1] = 8192;
    main.DrawDataForms();
    EXPECT_EQ(track->Column(), 1);
    EXPECT_EQ(check->ProfilePoints()[2].x(), *CheckValueX(check->Layout(), 8192));

    subCheck->close();
    QApplication::processEvents();
    EXPECT_EQ(main.mdiArea->subWindowList().size(), 1);
    main.DrawDataForms();
    EXPECT_EQ(track->Column(), 2);
}

// ---------------------------------------------------------------------------
// Keys and closing steps

class IndicatorKeysTest : public IndicatorWindowTest {
protected:
    void SetUp() override
    {
        IndicatorWindowTest::SetUp();
        main = std::make_unique<frmMain>();
        UnitLink::MakeSession(TestEnv::ScratchFolder(), QStringLiteral("Sess"), 61);
        gSess.Main.ChanCount = 4;
    }
    void TearDown() override { main.reset(); }

    void OpenSerial()
    {
        ASSERT_TRUE(pty.IsOpen());
        qputenv("KESTANE_SERIAL_PORTS", pty.SlavePath().toLocal8Bit());
        ASSERT_TRUE(mComFast::OpenDataPort(*main->MSComm1));
        ASSERT_TRUE(main->MSComm1->isOpen());
    }

    QStringList OpenWindows() const
    {
        QApplication::processEvents(); // closed windows go on the next turn of the loop
        QStringList names;
        for (QMdiSubWindow* s : main->mdiArea->subWindowList(QMdiArea::CreationOrder))
            names << s->widget()->objectName();
        return names;
    }

    std::unique_ptr<frmMain> main;
    UnitLink::PtyUnit pty;
};

TEST_F(IndicatorKeysTest, EscInTheProfileEndsTheLinkAndClosesEveryDataWindow)
{
    OpenSerial();
    auto* other = new QWidget;
    other->setObjectName(QStringLiteral("plain"));
    main->AddChild(other);
    auto* check = new fCheckChans;
    main->AddChild(check);
    main->AddChild(new fTrackChans);
    auto* counting = new UnitLink::CountingForm;
    counting->setObjectName(QStringLiteral("counting"));
    main->AddChild(counting);
    mComFast::gSlaveWireless = true;

    Key(check, Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_FALSE(main->MSComm1->isOpen());
    EXPECT_TRUE(gSess.Main.Wireless);
    EXPECT_EQ(OpenWindows(), QStringList{QStringLiteral("plain")});
}

// Esc in the traces closes that window alone; the link closes with the last
// window that holds it, never under the others.
TEST_F(IndicatorKeysTest, EscInTheTracesClosesThatWindowOnlyAndTheLinkWithTheLast)
{
    OpenSerial();
    auto* check = new fCheckChans;
    main->AddChild(check);
    auto* track = new fTrackChans;
    main->AddChild(track);
    auto* other = new fTrackChans;
    main->AddChild(other);
    Key(track, Qt::Key_Escape);
    EXPECT_TRUE(main->MSComm1->isOpen());
    EXPECT_EQ(OpenWindows(), (QStringList{QStringLiteral("fCheckChans"), QStringLiteral("fTrackChans")}));
    check->close();
    EXPECT_TRUE(main->MSComm1->isOpen());
    Key(other, Qt::Key_Escape);
    EXPECT_FALSE(main->MSComm1->isOpen());
    EXPECT_TRUE(OpenWindows().isEmpty());
}

TEST_F(IndicatorKeysTest, SpaceClosesAndReopensTheSerialPort)
{
    OpenSerial();
    auto* check = new fCheckChans;
    main->AddChild(check);
    Key(check, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_FALSE(main->MSComm1->isOpen());
    Key(check, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_TRUE(main->MSComm1->isOpen());
    // Live data flows again through the reopened port.
    main->AddChild(new fTrackChans);
    auto* track = qobject_cast<fTrackChans*>(main->mdiArea->subWindowList().last()->widget());
    ASSERT_NE(track, nullptr);
    UnitSimulator::MasterSample s;
    s.TimeMs = 5000;
    s.Chans[1] = 8192;
    for (int n = 0; n < 3; ++n) {
        s.TimeMs += 40;
        ASSERT_TRUE(pty.Send(UnitSimulator::MasterPacket(s)));
    }
    EXPECT_TRUE(UnitLink::WaitFor([&] { return track->Column() > 0; }));
    EXPECT_EQ(mComFast::gRawRow[1], 8192);
    EXPECT_EQ(track->LastY(1), TrackValueY(track->Layout(), 8192));
}

TEST_F(IndicatorKeysTest, SpaceForgetsThePacketHalfReceivedBeforeThePause)
{
    OpenSerial();
    auto* check = new fCheckChans;
    main->AddChild(check);
    auto* f = new UnitLink::CountingForm;
    main->AddChild(f);
    auto packet = [](int64_t ms) {
        UnitSimulator::MasterSample s;
        s.TimeMs = ms;
        return UnitSimulator::MasterPacket(s);
    };
    const QByteArray p1 = packet(1000), p2 = packet(1040), p3 = packet(1080), p4 = packet(1120);
    // The pause comes while the second packet is half received.
    ASSERT_TRUE(pty.Send(p1 + p2.left(20)));
    ASSERT_TRUE(UnitLink::WaitFor([&] { return f->Draws() == 1 && mComFast::gSerialFramer.Buffered() == 20; }));
    Key(check, Qt::Key_Space, QStringLiteral(" "));
    Key(check, Qt::Key_Space, QStringLiteral(" "));
    ASSERT_TRUE(main->MSComm1->isOpen());
    // After the pause the next packets arrive whole; none is eaten by the stale half.
    ASSERT_TRUE(pty.Send(p3 + p4));
    ASSERT_TRUE(UnitLink::WaitFor([&] { return f->Draws() == 3; }));
    EXPECT_DOUBLE_EQ(f->Samples[1][0], 1.08);
    EXPECT_DOUBLE_EQ(f->Samples[2][0], 1.12);
}

TEST_F(IndicatorKeysTest, SpaceDoesNothingWhenTheSerialPortCannotOpen)
{
    // The TCP link is in use: the serial port was never set up.
    auto* check = new fCheckChans;
    main->AddChild(check);
    Key(check, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_FALSE(main->MSComm1->isOpen());
    // The unit was unplugged after the port was closed.
    main->MSComm1->setPortName(QStringLiteral("/nonexistent/ttyUSB9"));
    Key(check, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_FALSE(main->MSComm1->isOpen());
    EXPECT_TRUE(Dialogs::History().empty());
    EXPECT_EQ(check->Tag, QStringLiteral("D"));
}

TEST_F(IndicatorKeysTest, EnterInTheTracesStartsARecordingAndClosingEndsIt)
{
    pty.BeComPort1();
    auto* track = new fTrackChans;
    QMdiSubWindow* sub = main->AddChild(track);
    Key(track, Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_TRUE(gLogOn);
    EXPECT_EQ(gSess.Main.SampleCount, 1);
    EXPECT_TRUE(QFile::exists(mBinIO::gLogFileName));
    EXPECT_TRUE(mBinIO::gLogFileName.endsWith(QStringLiteral("Sess_000.zqr")));
    sub->close();
    EXPECT_FALSE(gLogOn);
    EXPECT_FALSE(mBinIO::LogFileOpen());
}

// An indicator's closing ends the recording or the replay it was opened for
// (the commands that open it say which), and no other.
TEST_F(IndicatorKeysTest, ClosingTheProfileEndsOnlyWhatItWasOpenedFor)
{
    pty.BeComPort1();
    const QString log = TestEnv::ScratchFolder() + QStringLiteral("/old.zqr");
    UnitSimulator::MasterSample s;
    TestEnv::WriteFile(log, UnitSimulator::MasterPacket(s));
    const auto open = [&](int ownRecording, int ownReplay) {
        auto* check = new fCheckChans;
        check->OwnRecording = ownRecording;
        check->OwnReplay = ownReplay;
        return main->AddChild(check);
    };
    const auto close = [](QMdiSubWindow* sub) {
        sub->close();
        QApplication::processEvents();
    };
    ASSERT_TRUE(mBinIO::StartLog());
    close(open(0, 0));
    EXPECT_TRUE(gLogOn);
    const int recording = mBinIO::RecordingNumber();
    close(open(recording + 1, 0));
    EXPECT_TRUE(gLogOn);
    close(open(recording, 0));
    EXPECT_FALSE(gLogOn);
    EXPECT_FALSE(mBinIO::LogFileOpen());

    mBinIO::OpenLogForReplay(log);
    ASSERT_TRUE(gReplayOn);
    const int replay = mBinIO::ReplayNumber();
    close(open(recording, 0));
    close(open(0, replay - 1));
    EXPECT_TRUE(gReplayOn);
    close(open(0, replay));
    EXPECT_FALSE(gReplayOn);
    EXPECT_FALSE(mBinIO::ReplayFileOpen());
}

namespace {

// A trace window that counts the samples it drew into a counter that outlives it.
class CountingTrack : public fTrackChans {
public:
    explicit CountingTrack(int* draws) : mDraws(draws) {}
    void DrawData() override
    {
        fTrackChans::DrawData();
        ++*mDraws;
    }

private:
    int* mDraws;
};

} // namespace

TEST_F(IndicatorKeysTest, AReplayedLogIsDrawnAndItsEndClosesBothWindows)
{
    const QString log = TestEnv::ScratchFolder() + QStringLiteral("/Sess_000.zqr");
    QByteArray bytes;
    UnitSimulator::MasterSample s;
    for (int n = 0; n < 5; ++n) {
        s.TimeMs = 1000 + 40 * n;
        s.Chans[1] = 1000 * (n + 1);
        bytes += UnitSimulator::MasterPacket(s);
    }
    TestEnv::WriteFile(log, bytes);
    int draws = 0;
    QPointer<fCheckChans> check = new fCheckChans;
    QPointer<fTrackChans> track = new CountingTrack(&draws);
    main->AddChild(check);
    main->AddChild(track);
    main->Arrange(1);
    mBinIO::OpenLogForReplay(log);
    ASSERT_TRUE(gReplayOn);
    EXPECT_TRUE(UnitLink::WaitFor([&] { return !check && !track; }));
    EXPECT_EQ(draws, 5);
    EXPECT_EQ(mComFast::gRawRow[1], 5000);
    EXPECT_FALSE(gReplayOn);
    EXPECT_FALSE(mBinIO::ReplayFileOpen());
}

// ---------------------------------------------------------------------------
// Screenshots: KESTANE_SCREENSHOTS names a folder to write them to.

TEST_F(IndicatorWindowTest, Screenshots)
{
    const QString dir = qEnvironmentVariable("KESTANE_SCREENSHOTS");
    if (dir.isEmpty())
        GTEST_SKIP() << "KESTANE_SCREENSHOTS not set";
    QDir().mkpath(dir);
    gRGBArr = {0xFFFFFF, 0x0000FF, 0xFF8000, 0x00FF00, 0x8F8F8F, 0xFF00FF, 0xFFFF00, 0x408000, 0x000000};
    // Master and two slaves of 8 channels with heart rate: 36 channels.
    gSess.Main.SysMode = 61;
    gSess.Main.ChanCount = 36;
    gSess.Calibr.assign(13, ChannelRec{});
    const char* ids[] = {"", "G1", "A1", "G2", "A2", "H1", "H2", "S1", "T1", "X", "Y", "GPS", "GPS"};
    for (int i = 1; i < 13; ++i)
        gSess.Calibr[size_t(i)].ParamID = QString::fromLatin1(ids[i]);

    auto check = Open<fCheckChans>(640, 480);
    auto track = Open<fTrackChans>(640, 480);
    gDataFreq = 25;
    for (int n = 0; n < 60; ++n) {
        UnitSimulator::MasterSample s;
        s.TimeMs = 1000 + 40 * n;
        const double ph = n * 2 * std::numbers::pi / 40;
        for (int ch = 1; ch <= 4; ++ch)
            s.Chans[size_t(ch)] = int32_t(8192 + 6000 * std::sin(ph + ch));
        for (int ch = 5; ch <= 10; ++ch)
            s.Chans[size_t(ch)] = UnitSimulator::OffsetCoded(int32_t(3000 * std::cos(ph * ch / 4)));
        s.Chans[11] = 100 + n;
        s.Chans[12] = 12000;
        for (int k = 0; k < 2; ++k) {
            UnitSimulator::SlaveRecord r;
            r.Channels = 8;
            r.Extra = true;
            for (int i = 0; i < 8; ++i)
                r.Values.push_back(int32_t(2000 + 1500 * i + 1000 * std::sin(ph * (k + 1) + i)));
            r.Extra1 = 70 + n % 5;
            r.Extra2 = 0;
            s.Slaves.push_back(r);
        }
        ASSERT_TRUE(mComFast::DecodeMasterPacket(UnitSimulator::MasterPayload(s)));
        check->DrawData();
        track->DrawData();
    }
    EXPECT_TRUE(check->grab().save(dir + QStringLiteral("/fCheckChans.png")));
    EXPECT_TRUE(track->grab().save(dir + QStringLiteral("/fTrackChans.png")));

    frmMain main;
    main.resize(1100, 700);
    main.show();
    auto* c2 = new fCheckChans;
    auto* t2 = new fTrackChans;
    main.AddChild(c2);
    main.AddChild(t2);
    main.Arrange(2);
    QApplication::processEvents();
    main.DrawDataForms();
    for (int n = 0; n < 300; ++n) {
        mComFast::gRawRow[1] = 8192 + 7000 * std::sin(n / 9.0);
        mComFast::gRawRow[17] = 3000 + 2000 * std::sin(n / 5.0);
        main.DrawDataForms();
    }
    QApplication::processEvents();
    EXPECT_TRUE(main.grab().save(dir + QStringLiteral("/IndicatorsInMain.png")));
}

TEST_F(IndicatorWindowTest, CheckChansScaleLabelsStayApartInANarrowWindow)
{
    // As narrow as it opens beside the calibration window: its scale numbers
    // must not print over each other.
    auto win = Open<fCheckChans>(200, 400);
    const CheckLayout& l = win->Layout();
    const auto ticks = CheckScaleTicks(l);
    const int textTop = l.Height - l.TopMargin + 2;
    auto inkIn = [&](int x0, int x1) {
        for (int x = std::max(x0, 0); x <= x1 && x < l.Width; ++x)
            for (int y = textTop; y < l.Height; ++y)
                if (PixelAt(*win, x, y) != kWhite)
                    return true;
        return false;
    };
    std::array<int, 10> widths{};
    for (size_t k = 0; k < ticks.size(); ++k)
        widths[k] = int(std::ceil(win->TextWidth(QString::number(ticks[k].Value))));
    // Labels a blank apart, as the window spaces them.
    const auto shown =
        CheckScaleLabelsShown(l, ticks, widths, int(std::ceil(win->TextWidth(QStringLiteral(" ")))));
    const auto count = std::count(shown.begin(), shown.end(), true);
    EXPECT_GE(count, 3);
    EXPECT_LT(count, 10) << "ten labels do not fit in 200 pixels";
    for (size_t k = 0; k < ticks.size(); ++k) {
        if (!shown[k])
            continue;
        const int x = ticks[k].X;
        EXPECT_TRUE(inkIn(x, x + widths[k])) << "label " << ticks[k].Value << " is written";
        // Nothing written just before it: the label before it ended in time.
        if (k > 0) {
            EXPECT_FALSE(inkIn(x - 2, x - 1)) << "a label runs into " << ticks[k].Value;
        }
    }
}
