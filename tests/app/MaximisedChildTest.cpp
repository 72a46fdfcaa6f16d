// Windows opened while another child window is maximised open at their own
// place and size, not maximised: a maximised table editor (the editors open
// so) or a window the user maximised stays as it is behind them. They opened
// maximised, like the window before them, and covered what they were placed
// beside (the film under the control panel, live panels under a data view).
#include "app/frmMain.h"
#include "core/PlayClock.h"
#include "core/mGlobData.h"
#include "playback/f1Control.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDir>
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
        TestEnv::OpenSession(QStringLiteral("maximised"));
        main = std::make_unique<frmMain>();
        main->resize(1200, 800);
        main->show();
        QApplication::processEvents();
    }

    QRect client() const { return main->mdiArea->viewport()->rect(); }
    QMdiSubWindow* newest() const { return main->mdiArea->subWindowList(QMdiArea::CreationOrder).last(); }

    std::unique_ptr<frmMain> main;
};

TEST_F(MaximisedChildTest, WindowsOpenedOverAMaximisedOneOpenAtTheirOwnPlace)
{
    struct Case {
        const char* what;
        std::function<void(frmMain&)> open;
        // The place expected, from the client area and the place the frame has.
        std::function<QRect(const QRect& client, const QRect& placed)> expected;
    };
    const Case cases[] = {
        {"SetUp > Athlete Data", [](frmMain& m) { m.mnuSetAthlete->trigger(); },
         [](const QRect&, const QRect& placed) { return QRect(QPoint(0, 0), placed.size()); }},
        {"a window another window opens",
         [](frmMain& m) {
             auto* w = new QWidget;
             w->resize(300, 200);
             m.AddChildWindow(w);
         },
         [](const QRect& area, const QRect& placed) { return placed.intersected(area) == placed ? placed : QRect(); }},
        {"the playback control panel", [](frmMain& m) { m.NewPlayControl(); },
         [](const QRect& area, const QRect& placed) {
             return QRect(QPoint(0, area.height() - placed.height()), placed.size());
         }},
    };
    // Maximised by the user, or a table editor, which opens maximised.
    const std::function<QMdiSubWindow*(frmMain&)> maximised[] = {
        [](frmMain& m) {
            QMdiSubWindow* s = m.mdiArea->addSubWindow(new QWidget);
            s->showMaximized();
            return s;
        },
        [](frmMain& m) {
            m.mnuSetCrew->trigger();
            return m.mdiArea->subWindowList(QMdiArea::CreationOrder).last();
        },
    };
    for (const auto& under : maximised) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            QMdiSubWindow* other = under(*main);
            QApplication::processEvents();
            ASSERT_TRUE(other->isMaximized());

            const qsizetype before = main->mdiArea->subWindowList().size();
            c.open(*main);
            QApplication::processEvents();
            ASSERT_EQ(main->mdiArea->subWindowList().size(), before + 1);
            QMdiSubWindow* frame = newest();

            EXPECT_FALSE(frame->isMaximized());
            EXPECT_EQ(main->mdiArea->activeSubWindow(), frame);
            const QRect placed = frame->geometry();
            EXPECT_GT(placed.height(), frame->style()->pixelMetric(QStyle::PM_TitleBarHeight));
            EXPECT_NE(placed, client());
            EXPECT_EQ(placed, c.expected(client(), placed));
            // The maximised one stays so, behind it.
            EXPECT_TRUE(other->isMaximized());
            if (const QString dir = qEnvironmentVariable("KESTANE_SCREENSHOTS"); !dir.isEmpty()) {
                QDir().mkpath(dir);
                main->grab().save(dir + QStringLiteral("/MaximisedChild_%1_%2.png").arg(int(&under - maximised)).arg(int(&c - cases)));
            }

            // Brought forward from the Window menu, each keeps its state.
            main->mdiArea->setActiveSubWindow(other);
            QApplication::processEvents();
            main->mdiArea->setActiveSubWindow(frame);
            QApplication::processEvents();
            EXPECT_FALSE(frame->isMaximized());
            EXPECT_EQ(frame->geometry(), placed);

            for (QMdiSubWindow* s : main->mdiArea->subWindowList())
                s->close();
            QApplication::processEvents();
            gPlayControl = nullptr;
        }
    }
}

} // namespace
