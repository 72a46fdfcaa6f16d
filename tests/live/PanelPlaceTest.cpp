// Where a child window stands, as the windows that keep their place store it:
// a frame maximised or minimised when its window saves keeps the place and
// size it had as a normal window, as last seen since its place was restored.
#include "live/PanelPlace.h"

#include "platform/Settings.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Left, top, width and height as stored, in pixels.
std::vector<int> stored(const QWidget* w, const QString& section, const QString& prefix)
{
    const double tx = 1440.0 / w->logicalDpiX(), ty = 1440.0 / w->logicalDpiY();
    auto px = [&](const char* key, double perPixel) {
        return int(std::lround(Settings::GetSingle(section, prefix + QString::fromLatin1(key), -1) / perPixel));
    };
    return {px("Left", tx), px("Top", ty), px("Width", tx), px("Height", ty)};
}

} // namespace

TEST(PanelPlace, AMaximisedOrMinimisedFrameSavesItsPlaceAsANormalWindow)
{
    struct Case {
        const char* what;
        std::function<void(QMdiSubWindow*)> act;
        std::vector<int> place;
    } cases[] = {
        {"normal", [](QMdiSubWindow*) {}, {30, 20, 400, 300}},
        {"maximised", [](QMdiSubWindow* s) { s->showMaximized(); }, {30, 20, 400, 300}},
        {"minimised", [](QMdiSubWindow* s) { s->showMinimized(); }, {30, 20, 400, 300}},
        {"moved, maximised, restored, resized and maximised again",
         [](QMdiSubWindow* s) {
             s->showMaximized();
             s->showNormal();
             s->setGeometry(50, 60, 350, 250);
             s->showMaximized();
         },
         {50, 60, 350, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMdiArea area;
        area.resize(900, 700);
        area.show();
        auto* panel = new QWidget;
        QMdiSubWindow* sub = area.addSubWindow(panel);
        sub->show();
        const QString section = QStringLiteral("PlaceTest");
        PanelPlace::Restore(panel, section);
        sub->setGeometry(30, 20, 400, 300);
        c.act(sub);
        QApplication::processEvents();
        PanelPlace::Save(panel, section, QStringLiteral("_"));
        EXPECT_EQ(stored(panel, section, QStringLiteral("_")), c.place);
    }
}

TEST(PanelPlace, AStoredPlaceReachingOutOfTheClientAreaOpensInsideIt)
{
    // Places stored under a larger main window (or as the lower half of a tiling).
    struct Case {
        const char* what;
        QRect stored, opened;
    } cases[] = {
        {"inside", {30, 20, 400, 300}, {30, 20, 400, 300}},
        {"lower half of a taller area", {0, 500, 1000, 500}, {0, 200, 900, 500}},
        {"right of a wider area", {800, 100, 300, 200}, {600, 100, 300, 200}},
        {"larger than the area", {-50, -40, 2000, 1500}, {0, 0, 900, 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMdiArea area;
        area.setFrameShape(QFrame::NoFrame);
        area.resize(900, 700);
        area.show();
        QApplication::processEvents();
        auto* panel = new QWidget;
        QMdiSubWindow* sub = area.addSubWindow(panel);
        sub->show();
        const QString section = QStringLiteral("FitTest");
        const double tx = 1440.0 / panel->logicalDpiX(), ty = 1440.0 / panel->logicalDpiY();
        Settings::SaveSingle(section, QStringLiteral("Left"), float(c.stored.left() * tx));
        Settings::SaveSingle(section, QStringLiteral("Top"), float(c.stored.top() * ty));
        Settings::SaveSingle(section, QStringLiteral("Width"), float(c.stored.width() * tx));
        Settings::SaveSingle(section, QStringLiteral("Height"), float(c.stored.height() * ty));
        const QSize client = area.viewport()->size();
        PanelPlace::Restore(panel, section);
        // The expected rectangles are for a 900 x 700 client area.
        ASSERT_EQ(client, QSize(900, 700));
        EXPECT_EQ(sub->geometry(), c.opened);
    }
}
