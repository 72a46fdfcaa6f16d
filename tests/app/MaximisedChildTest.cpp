// Windows opened while another child window is maximised open maximised too,
// like the windows around them, with the place they were given kept as their
// normal one. Given a place on the maximised frame instead, a window stood at
// that place without its title bar or close box and filled nothing.
#include "app/frmMain.h"
#include "core/PlayClock.h"
#include "playback/f1Control.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class MaximisedChildTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<frmMain>();
        main->resize(1200, 800);
        main->show();
        QApplication::processEvents();
    }

    QRect client() const { return main->mdiArea->viewport()->rect(); }

    std::unique_ptr<frmMain> main;
};

TEST_F(MaximisedChildTest, WindowsOpenedOverAMaximisedOneOpenMaximisedAndRestoreToTheirPlace)
{
    struct Case {
        const char* what;
        std::function<void(frmMain&)> open;
        // The normal place expected, from the client area and the normal place the frame had.
        std::function<QRect(const QRect& client, const QRect& normal)> expected;
    };
    const Case cases[] = {
        {"SetUp > Athlete Data", [](frmMain& m) { m.mnuSetAthlete->trigger(); },
         [](const QRect&, const QRect& normal) { return QRect(QPoint(0, 0), normal.size()); }},
        {"a window another window opens",
         [](frmMain& m) {
             auto* w = new QWidget;
             w->resize(300, 200);
             m.AddChildWindow(w);
         },
         [](const QRect& area, const QRect& normal) { return normal.intersected(area) == normal ? normal : QRect(); }},
        {"the playback control panel", [](frmMain& m) { m.NewPlayControl(); },
         [](const QRect& area, const QRect& normal) {
             return QRect(QPoint(0, area.height() - normal.height()), normal.size());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMdiSubWindow* other = main->mdiArea->addSubWindow(new QWidget);
        other->showMaximized();
        QApplication::processEvents();

        const qsizetype before = main->mdiArea->subWindowList().size();
        c.open(*main);
        QApplication::processEvents();
        ASSERT_EQ(main->mdiArea->subWindowList().size(), before + 1);
        QMdiSubWindow* frame = main->mdiArea->subWindowList(QMdiArea::CreationOrder).last();

        EXPECT_TRUE(frame->isMaximized());
        EXPECT_EQ(frame->geometry(), client());

        frame->showNormal();
        QApplication::processEvents();
        const QRect normal = frame->geometry();
        EXPECT_GT(normal.height(), frame->style()->pixelMetric(QStyle::PM_TitleBarHeight));
        EXPECT_EQ(normal, c.expected(client(), normal));

        for (QMdiSubWindow* s : main->mdiArea->subWindowList())
            s->close();
        QApplication::processEvents();
        gPlayControl = nullptr;
    }
}

} // namespace
