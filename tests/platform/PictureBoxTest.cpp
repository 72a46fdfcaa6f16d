#include "platform/PictureBox.h"
#include "platform/VbColor.h"

#include "support/UnitLink.h"

#include <QApplication>
#include <QPaintEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

TEST(PictureBox, DrawsIntoItsCanvasInTheUserScale)
{
    PictureBox pb;
    pb.resize(200, 100);
    ASSERT_EQ(pb.Image().size(), QSize(200, 100));

    // Default scale is twips.
    EXPECT_DOUBLE_EQ(pb.ScaleWidth(), 200 * pb.TwipsPerPixel());

    pb.BackColor = RGB(0, 0, 0);
    pb.Cls();
    EXPECT_EQ(pb.Image().pixelColor(10, 10), QColor(0, 0, 0));

    // Time runs 0..10 left to right, values -1..1 bottom to top.
    pb.Scale(0, 1, 10, -1);
    EXPECT_DOUBLE_EQ(pb.PixelX(5), 100);
    EXPECT_DOUBLE_EQ(pb.PixelY(0), 50);
    EXPECT_DOUBLE_EQ(pb.UserX(50), 2.5);
    EXPECT_DOUBLE_EQ(pb.UserY(25), 0.5);

    pb.Line(0, 0, 10, 0, RGB(255, 0, 0)); // horizontal axis
    EXPECT_EQ(pb.Image().pixelColor(100, 50), QColor(255, 0, 0));
    EXPECT_EQ(pb.Image().pixelColor(100, 40), QColor(0, 0, 0));
    EXPECT_DOUBLE_EQ(pb.CurrentX, 10);

    pb.ForeColor = RGB(0, 255, 0);
    pb.PSet(2.5, 0.5);
    EXPECT_EQ(pb.Image().pixelColor(50, 25), QColor(0, 255, 0));
    EXPECT_EQ(pb.Point(2.5, 0.5), RGB(0, 255, 0));

    pb.Line(1, 0.8, 2, 0.6, RGB(0, 0, 255), PictureBox::BoxFilled);
    EXPECT_EQ(pb.Image().pixelColor(30, 15), QColor(0, 0, 255));

    // Text in the fore colour lands below and right of the current point.
    pb.ForeColor = RGB(255, 255, 255);
    pb.CurrentX = 6;
    pb.CurrentY = -0.2;
    pb.Print(QStringLiteral("HHH"));
    bool found = false;
    for (int x = 120; x < 160 && !found; ++x)
        for (int y = 60; y < 80 && !found; ++y)
            found = pb.Image().pixelColor(x, y).red() > 128;
    EXPECT_TRUE(found);
    EXPECT_DOUBLE_EQ(pb.CurrentX, 0); // back to the left edge of the scale
    EXPECT_LT(pb.CurrentY, -0.2);
}

TEST(PictureBox, KeepsItsDrawingWhenResizedAndConvertsColours)
{
    PictureBox pb;
    pb.SetScaleMode(PictureBox::Pixels);
    pb.resize(50, 50);
    pb.Cls();
    pb.PSet(10, 10, RGB(1, 2, 3));
    pb.resize(80, 60);
    EXPECT_EQ(pb.Image().size(), QSize(80, 60));
    EXPECT_EQ(pb.Image().pixelColor(10, 10), QColor(1, 2, 3));
    EXPECT_DOUBLE_EQ(pb.ScaleWidth(), 80);

    EXPECT_EQ(RGB(255, 0, 0), 255u);
    EXPECT_EQ(RGB(0, 0, 255), 255u * 65536u);
    EXPECT_EQ(ToQColor(RGB(10, 20, 30)), QColor(10, 20, 30));
    EXPECT_EQ(FromQColor(QColor(10, 20, 30)), RGB(10, 20, 30));

    // A box outline covers its corners exactly.
    pb.Cls();
    pb.Line(10, 10, 20, 15, RGB(200, 0, 0), PictureBox::Box);
    EXPECT_EQ(pb.Image().pixelColor(10, 10), QColor(200, 0, 0));
    EXPECT_EQ(pb.Image().pixelColor(20, 15), QColor(200, 0, 0));
    EXPECT_NE(pb.Image().pixelColor(21, 15), QColor(200, 0, 0));
    EXPECT_NE(pb.Image().pixelColor(20, 16), QColor(200, 0, 0));
    EXPECT_NE(pb.Image().pixelColor(15, 12), QColor(200, 0, 0));

    pb.ForeColor = RGB(9, 9, 9);
    pb.Polyline({QPoint(0, 30), QPoint(79, 30)});
    EXPECT_EQ(pb.Image().pixelColor(40, 30), QColor(9, 9, 9));
}

namespace {

// Records the parts of itself it is asked to repaint.
class PaintRecorder : public PictureBox {
public:
    QRegion Painted;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        Painted += e->region();
        PictureBox::paintEvent(e);
    }
};

} // namespace

// A live graph adds a few pixels a sample to a canvas as large as its window:
// only what a drawing call changed is repainted, and the screen shows the canvas.
TEST(PictureBox, RepaintsWhatADrawingCallChanged)
{
    PaintRecorder pb;
    pb.SetScaleMode(PictureBox::Pixels);
    pb.resize(400, 300);
    pb.show();
    ASSERT_TRUE(UnitLink::WaitFor([&] { return pb.windowHandle() && pb.windowHandle()->isExposed(); }));
    QApplication::processEvents();

    struct Case {
        const char* what;
        std::function<void()> draw;
        QRect drawn; // pixels the call may change
    } cases[] = {
        {"line", [&] { pb.Line(100, 100, 120, 110, RGB(255, 0, 0)); }, QRect(100, 100, 21, 11)},
        {"thick line", [&] { pb.DrawWidth = 3; pb.Line(200, 50, 230, 50, RGB(0, 0, 255)); pb.DrawWidth = 1; },
         QRect(200, 48, 31, 5)},
        {"point", [&] { pb.PSet(300, 200, RGB(0, 255, 0)); }, QRect(300, 200, 1, 1)},
        {"circle", [&] { pb.Circle(50, 250, 10, RGB(0, 0, 0)); }, QRect(39, 239, 23, 23)},
        {"polyline", [&] { pb.Polyline({QPoint(10, 10), QPoint(30, 40), QPoint(20, 60)}); }, QRect(10, 10, 21, 51)},
        {"text", [&] { pb.TextOut(150, 150, QStringLiteral("Force")); }, QRect(150, 150, 30, 10)},
    };
    for (const Case& c : cases) {
        pb.Painted = QRegion();
        c.draw();
        QApplication::processEvents();
        EXPECT_TRUE(pb.Painted.contains(c.drawn)) << c.what;
        const QRect around = c.drawn.adjusted(-8, -8, 8, 8);
        EXPECT_TRUE(around.contains(pb.Painted.boundingRect())) << c.what;
        // What is on the screen is what was drawn.
        EXPECT_EQ(pb.grab().toImage().convertToFormat(QImage::Format_RGB32), pb.Image()) << c.what;
    }
    // Clearing changes all of it.
    pb.Painted = QRegion();
    pb.Cls();
    QApplication::processEvents();
    EXPECT_EQ(pb.Painted, QRegion(pb.rect()));
}
