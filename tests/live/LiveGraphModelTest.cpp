// The stroke-curve model of a live graph: the drive form's timing fractions and
// scores, the rise form, where the evaluation stops, and what it draws.
#include "live/LiveGraphFixture.h"

#include "core/mGlobData.h"
#include "live/StrokeTally.h"
#include "live/cData01real.h"
#include "platform/PictureBox.h"
#include "platform/VbColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace LiveGraph;

namespace {

constexpr uint32_t kGreen = RGB(0, 255, 0);
constexpr uint32_t kOrange = RGB(255, 127, 0);
constexpr uint32_t kRed = RGB(255, 0, 0);
constexpr uint32_t kBlack = RGB(0, 0, 0);

// A model row with the given functions, criteria and deviations.
void BindModel(cData01real& g, const char* funcs, const char* crit, const char* std,
               const char* display = "10,8,300,40")
{
    SetChannels({Chan(1, "X"), Chan(2, "F")});
    ViewRec row = Row("X,F", 0, 1, funcs);
    row.Criteria = QLatin1String(crit);
    row.CritSTD = QLatin1String(std);
    row.DiamFontXY = QLatin1String(display);
    Bind(g, row);
}

// Fills the model buffers with n samples of x(i) and y(i).
void FillStroke(cData01real& g, int n, const std::function<double(int)>& x, const std::function<double(int)>& y)
{
    for (int i = 0; i < n && i < 256; ++i) {
        g.cModelXBuf[std::size_t(i)] = x(i);
        g.cModelYBuf[std::size_t(i)] = y(i);
    }
    g.cModelN = int16_t(n);
}

// The x of a drive: falling to a minimum at 4, rising by 1 a sample to a maximum at 24, falling after.
double DriveX(int i) { return i <= 4 ? 4 - i : i <= 24 ? i - 4 : 20 - (i - 24); }

// A symmetric triangle over the drive peaking at 100 in its middle, 0 elsewhere.
double TriangleY(int i)
{
    if (i < 4 || i > 24)
        return 0;
    return 100 * (1 - std::fabs((i - 4) - 10.0) / 10);
}

} // namespace

TEST(LiveGraphModel, BindingReadsTheModelDisplay)
{
    cData01real g;
    BindModel(g, "Mod,U1,U2", "0.3,0.4", "0.05,0.06", "11,9,250,35");
    EXPECT_TRUE(g.cIsModel);
    EXPECT_EQ(g.cDotR, 6); // 11 / 2 rounded half to even
    EXPECT_EQ(g.cFontSize, 9);
    EXPECT_EQ(g.cModelX, 250);
    EXPECT_EQ(g.cModelY, 35);
    EXPECT_EQ(g.cCriteria, (std::vector<double>{0.3, 0.4}));
    EXPECT_EQ(g.cCritSTD, (std::vector<double>{0.05, 0.06}));

    cData01real h;
    BindModel(h, "MaxY,Mod", "", "", "10,8");
    EXPECT_FALSE(h.cIsModel); // "Mod" makes a model only as the first function
    EXPECT_EQ(h.cDotR, 5);
    EXPECT_EQ(h.cFontSize, 8);
    EXPECT_EQ(h.cModelX, 0); // missing display numbers stay 0
}

TEST(LiveGraphModel, TriangleOverTheDriveGivesItsTimingFractions)
{
    cData01real g;
    BindModel(g, "Mod,U1,U2,D3", "0.35,0.3,0.35", "0.1,0.1,0.1");
    FillStroke(g, 30, DriveX, TriangleY);
    const auto e = g.EvaluateModel();
    ASSERT_TRUE(e.Evaluated);
    EXPECT_FALSE(e.RiseForm);
    EXPECT_EQ(e.iStart, 4);
    EXPECT_EQ(e.iEnd, 24);
    EXPECT_EQ(e.N, 20);
    EXPECT_DOUBLE_EQ(e.Ymax, 100);
    EXPECT_NEAR(e.T1, 0.35, 1e-9);
    EXPECT_NEAR(e.T3, 0.35, 1e-9);
    EXPECT_NEAR(e.T2, 0.30, 1e-9);
    EXPECT_DOUBLE_EQ(e.A, 20);
    // Each on its criterion: 3 deviations up the scale, "5" in orange.
    ASSERT_EQ(e.Entries.size(), 3u);
    for (const auto& m : e.Entries) {
        EXPECT_NEAR(m.Score, 5.001, 1e-6) << m.Keyword.toStdString();
        EXPECT_EQ(m.Text, "5");
        EXPECT_EQ(m.Colour, kOrange);
    }
}

TEST(LiveGraphModel, DeviationDirectionOfEachKeyword)
{
    // T1 = 0.35, T2 = 0.3, T3 = 0.35, A = 20; one deviation of 0.1 (or 2) each way.
    cData01real g;
    BindModel(g, "Mod,U1,U2,D3,At", "0.45,0.2,0.25,18", "0.1,0.1,0.1,2");
    FillStroke(g, 30, DriveX, TriangleY);
    const auto e = g.EvaluateModel();
    ASSERT_EQ(e.Entries.size(), 4u);
    EXPECT_NEAR(e.Entries[0].Score, 6.668, 1e-6); // U1: criterion - T1
    EXPECT_NEAR(e.Entries[1].Score, 6.668, 1e-6); // U2: T2 - criterion
    EXPECT_NEAR(e.Entries[2].Score, 3.334, 1e-6); // D3: criterion - T3
    EXPECT_NEAR(e.Entries[3].Score, 6.668, 1e-6); // At: A - criterion
    EXPECT_EQ(e.Entries[2].Colour, kRed);
}

TEST(LiveGraphModel, ScoresTextsAndColours)
{
    // A = 20 with a deviation of 2: criteria at 0, +1.4, +1.5, -3, -5 and +3.5 deviations, then St and an unknown.
    cData01real g;
    BindModel(g, "Mod,At,At,At,At,At,At,St,Zz", "20,17.2,17,26,30,13,0,0", "2,2,2,2,2,2,1,1");
    FillStroke(g, 30, DriveX, TriangleY);
    const auto e = g.EvaluateModel();
    ASSERT_EQ(e.Entries.size(), 8u);
    const struct {
        double score;
        const char* text;
        uint32_t colour;
    } expect[] = {
        {5.001, "5", kOrange}, {7.3348, "7", kOrange}, {7.5015, "8", kGreen}, {1, "1", kRed},
        {1, "1", kRed},        {10, "10", kGreen},    {1, "1", kRed},       {-1, "1", kRed}, // the marker repeats
    };
    for (std::size_t i = 0; i < e.Entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(e.Entries[i].Score, expect[i].score, 1e-9);
        EXPECT_EQ(e.Entries[i].Text, expect[i].text);
        EXPECT_EQ(e.Entries[i].Colour, expect[i].colour);
    }

    // A marker before any score shows an empty text in black.
    cData01real h;
    BindModel(h, "Mod,Zz,At", "0,20", "1,2");
    FillStroke(h, 30, DriveX, TriangleY);
    const auto f = h.EvaluateModel();
    ASSERT_EQ(f.Entries.size(), 2u);
    EXPECT_EQ(f.Entries[0].Score, -1);
    EXPECT_EQ(f.Entries[0].Text, "");
    EXPECT_EQ(f.Entries[0].Colour, kBlack);
}

TEST(LiveGraphModel, EvaluationStopsAtEntriesItCannotScore)
{
    struct Case {
        const char* name;
        const char* funcs;
        const char* crit;
        const char* std;
        std::size_t entries;
    };
    const Case cases[] = {
        {"zero deviation stops at its entry", "Mod,U1,U2,D3", "0.35,0.3,0.35", "0.1,0,0.1", 1},
        {"zero deviation of St is never divided by", "Mod,St,U1", "0,0.35", "0,0.1", 2},
        {"fewer criteria than keywords", "Mod,U1,U2,D3", "0.35", "0.1,0.1,0.1", 1},
        {"fewer deviations than keywords", "Mod,U1,U2,D3", "0.35,0.3,0.35", "0.1,0.1", 2},
        {"no criteria at all", "Mod,St", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cData01real g;
        BindModel(g, c.funcs, c.crit, c.std);
        FillStroke(g, 30, DriveX, TriangleY);
        const auto e = g.EvaluateModel();
        EXPECT_TRUE(e.Evaluated);
        EXPECT_EQ(e.Entries.size(), c.entries);
    }
}

TEST(LiveGraphModel, StrokesThatAreNotEvaluated)
{
    struct Case {
        const char* name;
        int n;
        std::function<double(int)> x, y;
    };
    const Case cases[] = {
        {"fewer than 10 samples", 9, DriveX, TriangleY},
        {"x without a minimum", 30, [](int i) { return double(i); }, TriangleY},
        {"x without a maximum after its minimum", 30, [](int i) { return i <= 4 ? 4.0 - i : i - 4.0; }, TriangleY},
        // The peak lies in the recovery: within the drive y stays below 70 % of it.
        {"y below the level during the drive", 30, DriveX, [](int i) { return i == 26 ? 100.0 : 10.0; }},
        {"more samples than the buffers hold", 257, DriveX, TriangleY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cData01real g;
        BindModel(g, "Mod,St", "0", "1");
        FillStroke(g, c.n, c.x, c.y);
        const auto e = g.EvaluateModel();
        EXPECT_FALSE(e.Evaluated);
        EXPECT_TRUE(e.Entries.empty());
    }
    // Rows that are not model rows are never evaluated.
    cData01real g;
    BindModel(g, "MaxY,St", "0", "1");
    FillStroke(g, 30, DriveX, TriangleY);
    EXPECT_FALSE(g.EvaluateModel().Evaluated);
}

TEST(LiveGraphModel, ResultStillAboveTheLevelAtTheDrivesEndLeavesNothingAfterIt)
{
    // y climbs by 5 a sample through the drive to 100 at its end: it reaches 70 at 14/20 of the drive and
    // never falls below again, so T3 is 0 (not a fraction measured from the stroke's first samples).
    cData01real g;
    BindModel(g, "Mod,D3,U2", "0,0.3", "0.1,0.1");
    FillStroke(g, 30, DriveX, [](int i) { return i < 4 || i > 24 ? 0.0 : 5.0 * (i - 4); });
    auto e = g.EvaluateModel();
    ASSERT_TRUE(e.Evaluated);
    EXPECT_NEAR(e.T1, 0.7, 1e-9);
    EXPECT_EQ(e.T3, 0);
    EXPECT_NEAR(e.T2, 0.3, 1e-9);
    ASSERT_EQ(e.Entries.size(), 2u);
    EXPECT_NEAR(e.Entries[0].Score, 5.001, 1e-9);
    EXPECT_NEAR(e.Entries[1].Score, 5.001, 1e-9);

    // The same with distinct first samples: still 0.
    g.cModelYBuf[0] = 3;
    g.cModelYBuf[1] = 7;
    e = g.EvaluateModel();
    EXPECT_EQ(e.T3, 0);
}

TEST(LiveGraphModel, RiseFormMeasuresTheClimbAfterTheMinimum)
{
    // Rate 30 at 50 Hz: a cycle of 100 samples; 7.5 % and 12.5 % of it are 7.5 and 12.5 samples,
    // rounded half to even to 8 and 12. The rate is the owning panel's, whatever another left in
    // the shared one.
    StrokeTally panel;
    panel.Rate = 30;
    gStrokeRate = 99;
    const double step = 43.3 / 12;
    auto y = [step](int i) { return i < 10 ? 10.0 : -3.1 + (i - 10) * step; };
    cData01real g;
    g.Strokes = &panel;
    BindModel(g, "Mod,As", "0", "1");
    g.cStep = 0.02;
    FillStroke(g, 60, [](int) { return 0.0; }, y);
    auto e = g.EvaluateModel();
    ASSERT_TRUE(e.Evaluated);
    EXPECT_TRUE(e.RiseForm);
    EXPECT_EQ(e.iMin, 10);
    EXPECT_DOUBLE_EQ(e.Ymin, -3.1);
    EXPECT_DOUBLE_EQ(e.Ypeak, y(22));
    EXPECT_NEAR(e.DA, 43.3, 1e-9);
    ASSERT_EQ(e.Entries.size(), 1u);
    EXPECT_NEAR(e.Entries[0].Score, 324.9, 1e-9);
    EXPECT_EQ(e.Entries[0].AsText, "F=324.9, Min=-3.1, Max=40.2, DA=43.3");
    EXPECT_EQ(e.Entries[0].Colour, kBlack);

    // The climb ends at the first sample that does not rise.
    g.cModelYBuf[20] = g.cModelYBuf[19];
    e = g.EvaluateModel();
    EXPECT_DOUBLE_EQ(e.Ypeak, y(19));

    // No stroke rate: only the minimum itself is looked at.
    panel.Rate = 0;
    e = g.EvaluateModel();
    EXPECT_EQ(e.DA, 0);
    EXPECT_EQ(e.Entries[0].AsText, "F=76.0, Min=-3.1, Max=-3.1, DA=0.0");
}

TEST(LiveGraphModel, RiseSearchEndsWithTheStrokesSamples)
{
    // A slow rate reaches past the stroke's last sample; samples left from an earlier stroke are not read.
    StrokeTally panel;
    panel.Rate = 10;
    cData01real g;
    g.Strokes = &panel;
    BindModel(g, "Mod,As", "0", "1");
    g.cStep = 0.02; // 12.5 % of a 6 s cycle is 37.5 samples
    for (int i = 0; i < 256; ++i)
        g.cModelYBuf[std::size_t(i)] = 1000; // an earlier, longer stroke
    FillStroke(g, 30, [](int) { return 0.0; }, [](int i) { return i < 5 ? 10.0 : double(i - 5); });
    const auto e = g.EvaluateModel();
    ASSERT_TRUE(e.Evaluated);
    EXPECT_EQ(e.iMin, 5);
    EXPECT_DOUBLE_EQ(e.Ypeak, 24); // the stroke's last sample, not the 1000 behind it
}

// ---------------------------------------------------------------- drawing

TEST(LiveGraphModel, CheckModelDrawsStackedDotsAndTheLastTexts)
{
    PictureBox pb;
    pb.SetScaleMode(PictureBox::Pixels);
    pb.resize(400, 300);
    pb.Cls();
    cData01real g;
    g.Parent = &pb;
    BindModel(g, "Mod,At,St,At", "20,0,14", "2,1,2", "20,10,300,60");
    FillStroke(g, 30, DriveX, TriangleY);
    pb.FillStyle = 0;

    gIsInd = true;
    int16_t result = 7;
    g.CheckModel(result);
    EXPECT_EQ(result, 0);
    // One dot per entry below the other: orange 5, red 1, green 10.
    EXPECT_EQ(pb.Point(300, 60), kOrange);
    EXPECT_EQ(pb.Point(300, 120), kRed);
    EXPECT_EQ(pb.Point(300, 180), kGreen);
    EXPECT_EQ(pb.FontSize(), 10);
    // No texts while values and scores are off.
    // Text is smoothed: look for clearly green ink.
    auto greenIn = [&pb](QRect r) {
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const QColor c = ToQColor(pb.Point(x, y));
                if (c.green() > 150 && c.red() < 120 && c.blue() < 120)
                    return true;
            }
        return false;
    };
    EXPECT_FALSE(greenIn(QRect(150, 60, 30, 25)));

    // Values on: every entry writes at (150, 60); the last entry's green "10" covers it.
    gIsValue = true;
    g.CheckModel(result);
    EXPECT_TRUE(greenIn(QRect(150, 60, 30, 25)));
}

TEST(LiveGraphModel, RiseFormWritesOnlyItsLine)
{
    PictureBox pb;
    pb.SetScaleMode(PictureBox::Pixels);
    pb.resize(500, 200);
    pb.Cls();
    StrokeTally panel;
    panel.Rate = 30;
    gIsInd = gIsValue = gIsScore = true;
    cData01real g;
    g.Parent = &pb;
    g.Strokes = &panel;
    BindModel(g, "Mod,As", "0", "1", "10,9,40,50");
    g.cStep = 0.02;
    FillStroke(g, 60, [](int) { return 0.0; }, [](int i) { return i < 10 ? 10.0 : -3.1 + (i - 10) * 3.0; });
    int16_t result = 0;
    g.CheckModel(result);
    // Black text right of (40, 50), no dot at (40, 50) and nothing at (20, 50).
    int black = 0;
    for (int x = 40; x < 300; ++x)
        for (int y = 50; y < 70; ++y)
            black += ToQColor(pb.Point(x, y)).lightness() < 100;
    EXPECT_GT(black, 50);
    for (int x = 0; x < 40; ++x)
        for (int y = 40; y < 70; ++y)
            ASSERT_EQ(pb.Point(x, y), RGB(255, 255, 255)) << x << "," << y;
}

TEST(LiveGraphModel, DrawDataFillsTheBuffersAndEvaluatesAtTheStroke)
{
    PictureBox pb;
    pb.SetScaleMode(PictureBox::Pixels);
    pb.resize(400, 300);
    pb.Cls();
    gIsInd = true;
    cData01real g;
    g.Parent = &pb;
    BindModel(g, "Mod,At", "20", "2", "20,10,300,60");
    // 30 samples of the drive through the per-sample entry, then the stroke sample.
    for (int i = 0; i < 30; ++i)
        Feed(g, 0.02 * i, {{1, DriveX(i)}, {2, TriangleY(i)}});
    EXPECT_EQ(g.cModelN, 30);
    EXPECT_EQ(g.cModelXBuf[24], 20);
    EXPECT_EQ(g.cModelYBuf[14], 100);

    // With values off the stroke evaluates nothing, but the buffers start again.
    gIsValue = false;
    Feed(g, 0.6, {{1, 15}, {2, 0}}, true);
    EXPECT_EQ(g.cModelN, 0);
    EXPECT_EQ(pb.Point(300, 60), RGB(255, 255, 255));

    for (int i = 0; i < 30; ++i)
        Feed(g, 0.62 + 0.02 * i, {{1, DriveX(i)}, {2, TriangleY(i)}});
    gIsValue = true;
    Feed(g, 1.22, {{1, 15}, {2, 0}}, true);
    EXPECT_EQ(g.cModelN, 0);
    EXPECT_EQ(pb.Point(300, 60), kOrange); // score 5.001
}

TEST(LiveGraphModel, LongStrokeKeepsItsFirst256Samples)
{
    cData01real g;
    BindModel(g, "Mod,St", "0", "1");
    for (int i = 0; i < 300; ++i)
        Feed(g, 0.01 * i, {{1, double(i)}, {2, double(i)}});
    EXPECT_EQ(g.cModelN, 300);
    EXPECT_EQ(g.cModelXBuf[255], 255);
    EXPECT_FALSE(g.EvaluateModel().Evaluated);
}
