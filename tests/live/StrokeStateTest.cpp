// The live panels keep their own stroke counts: a panel counts from zero when
// it opens, whatever panels before it (or processing) counted, and panels
// open together on one source show the same strokes. The key channel is found
// again when the channel table changes, and a panel without one says so.
#include "live/LivePanelFixture.h"

#include "acquisition/mComFast.h"
#include "live/fData01Catch.h"
#include "live/fData01Coach.h"
#include "live/fData01RP3.h"
#include "live/fData01real.h"
#include "platform/Dialogs.h"
#include "support/ExampleRecording.h"
#include "tables/fDataGrid.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class StrokeStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LivePanel::UseExampleSession();
        main = std::make_unique<frmMain>();
        main->resize(1280, 800);
        main->show();
    }
    void TearDown() override { main.reset(); }

    std::unique_ptr<frmMain> main;
};

// The example's rowing (key mode 2, the oar angle's minimum at each catch)
// into a rower's and a catch-training panel at once, after another panel left
// its count behind: both count the same strokes, from zero. The catch the log
// begins with has nothing before it; the next starts the count.
TEST_F(StrokeStateTest, PanelsOpenTogetherShowTheSameStrokesFromZero)
{
    mComFast::gSourceStrokes = {mComFast::gSource, 35, 31};
    fData01real rower;
    rower.resize(900, 600);
    fData01Catch catchPanel;
    catchPanel.resize(1200, 720);
    LivePanel::PlayPackets(ExampleRecording::RawLog(10), [&] {
        rower.DrawData();
        catchPanel.DrawData();
    });
    EXPECT_EQ(rower.lbData[3]->text(), QStringLiteral("008"));
    EXPECT_EQ(catchPanel.lbStrokeN->text(), QStringLiteral("008"));
    EXPECT_NEAR(rower.lbData[2]->text().toDouble(), 20, 0.7);
    EXPECT_NEAR(catchPanel.lbRate[0]->text().toDouble(), 20, 0.7);
    // What the replay's status shows: the count both panels left.
    EXPECT_EQ(mComFast::gSourceStrokes.Count, 8);
}

// The catch-training panel's first stroke starts the figures the replay's
// status shows afresh: no rate another panel left stays beside its count of 0.
TEST_F(StrokeStateTest, TheCatchPanelsFirstStrokeLeavesNoOtherPanelsRate)
{
    mComFast::gSourceStrokes = {mComFast::gSource, 35, 31};
    fData01Catch catchPanel;
    catchPanel.resize(1200, 720);
    bool seen = false;
    LivePanel::PlayPackets(ExampleRecording::RawLog(10), [&] {
        catchPanel.DrawData();
        if (!seen && catchPanel.Factors().Strokes.Started) {
            seen = true;
            EXPECT_EQ(mComFast::gSourceStrokes.Count, 0);
            EXPECT_EQ(mComFast::gSourceStrokes.Rate, 0);
        }
    });
    EXPECT_TRUE(seen);
}

// A rower's panel opened for a replay after another counted a whole log:
// 10 s of rowing show two strokes, not the other panel's count and more.
TEST_F(StrokeStateTest, APanelOpenedLaterCountsFromZero)
{
    {
        fData01real before;
        LivePanel::PlayPackets(ExampleRecording::RawLog(12), [&] { before.DrawData(); });
        ASSERT_EQ(before.lbData[3]->text(), QStringLiteral("010"));
    }
    fData01real rower;
    LivePanel::PlayPackets(ExampleRecording::RawLogOfPackets(250), [&] { rower.DrawData(); });
    // Catches at 3.00, 6.04 and 9.00 s: the first starts the count.
    EXPECT_EQ(rower.lbData[3]->text(), QStringLiteral("002"));
}

// A session made the README's way: the key channel "A1" set in SetUp >
// Settings while the channel table is still empty, then the channels read in
// SetUp > Calibration. The key channel is found at OK, and the panels count.
TEST_F(StrokeStateTest, KeyChannelFoundWhenTheChannelsAreReadAfterTheSettings)
{
    const QString channels = gCurrentFile; // the example session's file holds the channels
    const QString dir = TestEnv::ScratchFolder() + QStringLiteral("/New");
    QDir().mkpath(dir);
    gSess.Calibr.assign(1, ChannelRec{});
    gSess.Main.ChanCount = 0;
    TestEnv::OpenSession(QStringLiteral("New"), dir);
    mGlobData::ResolveKeyChannels();
    ASSERT_EQ(gKeyChan, -1);

    main->OpenGridForm(QStringLiteral("Calibr"), 0);
    QApplication::processEvents();
    fDataGrid* grid = LivePanel::Child<fDataGrid>(*main);
    ASSERT_NE(grid, nullptr);
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, channels));
    grid->cmdRead->click();
    grid->cmdOK->click();
    QApplication::processEvents();
    EXPECT_EQ(gKeyChan, 1);
    EXPECT_EQ(gKeyCoef1, gSess.Calibr[1].Q1);

    fData01real rower;
    EXPECT_TRUE(rower.lbKeyNote->isHidden());
    LivePanel::PlayPackets(ExampleRecording::RawLog(4), [&] { rower.DrawData(); });
    EXPECT_EQ(rower.lbData[3]->text(), QStringLiteral("002"));
}

// A panel that has no key channel says why it counts no stroke; each panel
// finds the key channel again as it opens.
TEST_F(StrokeStateTest, APanelWithoutAKeyChannelSaysSo)
{
    struct Case {
        QString id;
        QString note;
    } cases[] = {
        {QStringLiteral("X9"), QStringLiteral("No strokes are counted: the key channel \"X9\" is not in the channel "
                                              "table (SetUp > Calibration).")},
        {QString(), QStringLiteral("No strokes are counted: the session names no key channel (SetUp > Settings, "
                                   "\"Channal ID\").")},
        {QStringLiteral("A1"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        gSess.Main.KeyChanID = c.id;
        gKeyChan = 1; // as the start-up found it before the name changed
        auto* rower = new fData01real;
        auto* coach = new fData01Coach;
        auto* catchPanel = new fData01Catch;
        for (QWidget* w : std::initializer_list<QWidget*>{rower, coach, catchPanel})
            main->AddChild(w);
        main->mnuWindowTileHorizontal_Click();
        QApplication::processEvents();
        for (QLabel* note : {rower->lbKeyNote, coach->lbKeyNote, catchPanel->lbKeyNote}) {
            EXPECT_EQ(note->text(), c.note);
            EXPECT_EQ(note->isVisible(), !c.note.isEmpty());
        }
        if (!c.note.isEmpty()) {
            // Nothing is counted, and the panels go on drawing.
            LivePanel::PlayPackets(ExampleRecording::RawLog(3), [&] {
                rower->DrawData();
                coach->DrawData();
                catchPanel->DrawData();
            });
            EXPECT_TRUE(rower->lbData[3]->text().isEmpty());
            EXPECT_TRUE(coach->lbData[1]->text().isEmpty());
            EXPECT_EQ(catchPanel->lbStrokeN->text(), QStringLiteral("00"));
        }
        if (c.id == u"X9")
            LivePanel::Shot(main->grab().toImage(), QStringLiteral("panels_without_key_channel.png"));
        main->CloseDForms();
        QApplication::processEvents();

        // The ergometer panel, on a port of its own.
        qputenv("KESTANE_SERIAL_PORTS", "/nonexistent/kestane-port");
        auto* erg = new fData01RP3(0);
        main->AddChild(erg);
        QApplication::processEvents();
        EXPECT_EQ(erg->lbKeyNote->text(), c.note);
        EXPECT_EQ(erg->lbKeyNote->isVisible(), !c.note.isEmpty());
        if (c.id == u"X9")
            LivePanel::Shot(erg->grab().toImage(), QStringLiteral("ergometer_panel_without_key_channel.png"));
        erg->close();
        QApplication::processEvents();
        qunsetenv("KESTANE_SERIAL_PORTS");
    }
}

// The note that says why a panel counts no stroke stands where it is seen:
// inside the panel's window, over what the panel draws, whether the panel
// opens without a key channel or loses it while open (a new session's empty
// channel table), at its own size and made small. (The coach's stood under
// its commands, below the window's edge unless the panel was maximised; the
// others' shrank to nothing in a small window.)
TEST_F(StrokeStateTest, TheKeyChannelNoteIsSeenAtAnySize)
{
    qputenv("KESTANE_SERIAL_PORTS", "/nonexistent/kestane-port");
    struct Panel {
        const char* name;
        std::function<QWidget*()> make;
        std::function<QLabel*(QWidget*)> note;
    } panels[] = {
        {"rower", [] { return new fData01real; }, [](QWidget* w) { return static_cast<fData01real*>(w)->lbKeyNote; }},
        {"coach", [] { return new fData01Coach; },
         [](QWidget* w) { return static_cast<fData01Coach*>(w)->lbKeyNote; }},
        {"catch", [] { return new fData01Catch; },
         [](QWidget* w) { return static_cast<fData01Catch*>(w)->lbKeyNote; }},
        {"ergometer", [] { return new fData01RP3(0); },
         [](QWidget* w) { return static_cast<fData01RP3*>(w)->lbKeyNote; }},
    };
    const auto keyChannel = [](const char* id) {
        gSess.Main.KeyChanID = QString::fromLatin1(id);
        mGlobData::TablesChanged();
        QApplication::processEvents();
    };
    const QRect area = main->mdiArea->viewport()->rect();
    // As small as its frame lets the user make it, or about a screen's quarter.
    const auto makeSmall = [](QMdiSubWindow* frame) {
        frame->resize(frame->minimumSizeHint().expandedTo(QSize(300, 220)));
        QApplication::processEvents();
    };
    for (const Panel& p : panels) {
        SCOPED_TRACE(p.name);
        const auto expectSeen = [&](QWidget* panel, const QString& shot) {
            SCOPED_TRACE(shot.toStdString());
            auto* frame = qobject_cast<QMdiSubWindow*>(panel->parentWidget());
            QLabel* note = p.note(panel);
            ASSERT_TRUE(note->isVisible());
            // Wholly inside the panel's frame (a panel larger than its frame is
            // cut off at the frame's edge), and the frame inside the client area.
            const QRect at(note->mapTo(panel, QPoint(0, 0)), note->size());
            const QRect inFrame(note->mapTo(frame, QPoint(0, 0)), note->size());
            EXPECT_TRUE(frame->rect().contains(inFrame))
                << inFrame.x() << "," << inFrame.y() << " " << inFrame.width() << "x" << inFrame.height() << " in "
                << frame->width() << "x" << frame->height();
            EXPECT_TRUE(area.contains(frame->geometry()));
            // Wide enough to read, and drawn over the panel: its white and its red are on the picture.
            EXPECT_GE(at.width(), 150);
            const QImage image = panel->grab().toImage();
            const QRect drawn = at.intersected(image.rect());
            int red = 0;
            for (int y = drawn.top(); y <= drawn.bottom(); ++y)
                for (int x = drawn.left(); x <= drawn.right(); ++x)
                    red += image.pixelColor(x, y) == QColor(Qt::red) ? 1 : 0;
            EXPECT_GT(red, 50);
            EXPECT_EQ(image.pixelColor(at.topLeft() + QPoint(1, 1)), QColor(Qt::white));
            LivePanel::Shot(main->grab().toImage(),
                            QStringLiteral("key_note_%1_%2.png").arg(QString::fromLatin1(p.name), shot));
        };

        // Lost while the panel stands small, then the panel made large.
        keyChannel("A1");
        QWidget* panel = p.make();
        QMdiSubWindow* frame = main->AddChild(panel);
        QApplication::processEvents();
        ASSERT_TRUE(p.note(panel)->isHidden());
        makeSmall(frame);
        keyChannel("X9");
        expectSeen(panel, QStringLiteral("lost_small"));
        frame->setGeometry(area);
        QApplication::processEvents();
        expectSeen(panel, QStringLiteral("large"));
        frame->close();
        QApplication::processEvents();

        // Missing as the panel opens at its own size, then the panel made small.
        panel = p.make();
        frame = main->AddChild(panel);
        QApplication::processEvents();
        expectSeen(panel, QStringLiteral("opened"));
        makeSmall(frame);
        expectSeen(panel, QStringLiteral("small"));
        frame->close();
        QApplication::processEvents();
    }
    qunsetenv("KESTANE_SERIAL_PORTS");
}

} // namespace
