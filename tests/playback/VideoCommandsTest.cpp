// The main window's video commands: Play > Video lays the first four video
// windows out two by two and steps them all on one control panel; MPEG video
// opens a plain video window on two thirds of the client area; Typical Data +
// Video and Load and Play play the chosen (or the last bound) sample's typical
// stroke over a plain video window's strokes, both on a new control panel.
// Files that do not open, a cancelled choice and a stroke count of 0 create
// nothing. With KESTANE_SCREENSHOTS set, pictures of the main window playing.
#include "app/frmMain.h"
#include "core/PlayClock.h"
#include "core/mGlobData.h"
#include "core/mTextIO.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "playback/VideoPicture.h"
#include "playback/f1Control.h"
#include "playback/f1Video.h"
#include "playback/f2Video.h"
#include "playback/fData04play.h"
#include "support/ChooserAnswer.h"
#include "support/TestEnv.h"
#include "support/WindowFit.h"

#include "PlayerFixture.h"
#include "VideoFixture.h"

#include <QAction>
#include <QKeyEvent>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Films::Shown;

class VideoCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Five samples with typical curves; the player shows their force.
        PlayerFixture::MakeSession();
        for (const char* id : {"S02", "S03", "S04", "S05"}) {
            SampleRec d = gSess.Desc[1];
            d.SampleID = QString::fromLatin1(id);
            gSess.Desc.push_back(d);
            PlayerFixture::AddCurve("A1", PlayerFixture::angle, id);
            PlayerFixture::AddCurve("H1", PlayerFixture::force, id);
        }
        gSess.View4 = {PlayerFixture::Row("Force", 0, "A1,H1", 0, 0, 1)};
        main = std::make_unique<frmMain>();
        main->resize(1200, 900);
        main->show();
        QApplication::processEvents();
    }
    void TearDown() override { main.reset(); }

    template <typename W>
    QList<W*> windows() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<W*> out;
        for (QMdiSubWindow* s : main->mdiArea->subWindowList(QMdiArea::CreationOrder))
            if (auto* w = qobject_cast<W*>(s->widget()); w && !s->isHidden())
                out << w;
        return out;
    }
    static QMdiSubWindow* frame(const QWidget* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); }
    QSize client() const { return main->mdiArea->viewport()->size(); }

    // The sample chooser, once it shows, takes row `row` (from 0) or is cancelled (-1).
    void choose(int row) { ChooserAnswer::Queue(row); }
    void video(const QString& path)
    {
        Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, path));
        main->mnuVidPlay->trigger();
        QApplication::processEvents();
    }
    // Typical Data + Video on sample row `row`, the film and the stroke count answered.
    void typicalAndVideo(int row, const QString& film, const QString& strokes)
    {
        choose(row);
        Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, film));
        Dialogs::Queue(Dialogs::Type(strokes));
        main->mnuPlayNorm->trigger();
        QApplication::processEvents();
    }

    std::unique_ptr<frmMain> main;
};

TEST_F(VideoCommandsTest, TheVideoCommandsAreEnabled)
{
    for (QAction* a : {main->mnuPlayNorm, main->mnuPlayLoad, main->mnuVidPlay, main->mnuPlayMPEG}) {
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_FALSE(frmMain::UnbuiltCommands().contains(a->objectName()));
    }
}

TEST_F(VideoCommandsTest, VideoLaysOutFourWindowsTwoByTwoOnOnePanel)
{
    for (int i = 0; i < 5; ++i)
        video(Films::Path(i % 2 ? Films::kShort : Films::kBusy));
    const Dialogs::Shown& asked = Dialogs::History().front();
    EXPECT_EQ(asked.kind, Dialogs::Kind::FileOpen);
    EXPECT_EQ(asked.title, QStringLiteral("Video File to Open"));
    Films::ExpectFilmChooser(asked);

    const QList<f1Video*> videos = windows<f1Video>();
    ASSERT_EQ(videos.size(), 5);
    const QList<f1Control*> panels = windows<f1Control>();
    ASSERT_EQ(panels.size(), 1);
    // Each by its own width and height as it opened (those of the same film in
    // the first row), and each ends above the panel, which covers none of its buttons.
    for (int i = 0; i < 4; ++i) {
        const QSize opened = frame(videos[i % 2])->size();
        EXPECT_EQ(frame(videos[i])->pos(), QPoint(i % 2 * opened.width(), i / 2 * opened.height())) << i;
        EXPECT_LT(frame(videos[i])->geometry().bottom(), frame(panels[0])->y()) << i;
    }

    // Only the first command made a control panel, and it steps them all.
    EXPECT_EQ(gPlayControl, panels[0]);
    EXPECT_EQ(panels[0]->VideoCount(), 5);
    EXPECT_EQ(frame(panels[0])->geometry().bottom(), client().height() - 1);
    gStepN = 6;
    panels[0]->cmdVidContr[f1Control::kNext]->click();
    for (f1Video* v : videos)
        EXPECT_EQ(Shown(v->picVideoWindow->Picture()), 7);
    QApplication::processEvents();
    Films::Screenshot(main.get(), QStringLiteral("VideoTwoByTwo"));

    // With that panel closed the next video window gets a new one; the closed
    // window no longer counts for the place.
    frame(videos[1])->close();
    frame(panels[0])->close();
    QApplication::processEvents();
    video(Films::Path(Films::kShort));
    const QList<f1Control*> now = windows<f1Control>();
    ASSERT_EQ(now.size(), 1);
    EXPECT_NE(now[0], panels[0]);
    EXPECT_EQ(now[0]->VideoCount(), 1);
    EXPECT_EQ(windows<f1Video>().size(), 5);
}

// In the main window as it first opens, the control panel in front covers no
// button of a film it steps: the film's window keeps to the room above it.
TEST_F(VideoCommandsTest, InTheDefaultMainWindowThePanelCoversNoButtonOfTheFilm)
{
    main->resize(1024, 720);
    QApplication::processEvents();
    for (Films::Kind film : {Films::kLarge, Films::kBusy}) {
        SCOPED_TRACE(Films::Path(film).toStdString());
        video(Films::Path(film));
        const QList<f1Video*> videos = windows<f1Video>();
        const QList<f1Control*> panels = windows<f1Control>();
        ASSERT_EQ(videos.size(), 1);
        ASSERT_EQ(panels.size(), 1);
        const QRect panel = frame(panels[0])->geometry();
        EXPECT_LT(frame(videos[0])->geometry().bottom(), panel.top());
        EXPECT_TRUE(main->mdiArea->viewport()->rect().contains(frame(videos[0])->geometry()));
        for (QPushButton* b : videos[0]->findChildren<QPushButton*>()) {
            const QRect at(b->mapTo(main->mdiArea->viewport(), QPoint(0, 0)), b->size());
            EXPECT_FALSE(at.intersects(panel)) << b->text().toStdString();
        }
        EXPECT_TRUE(WindowFit::Problems(videos[0]).isEmpty())
            << WindowFit::Problems(videos[0]).join(u'\n').toStdString();
        Films::Screenshot(main.get(), QStringLiteral("VideoDefaultWindow_%1").arg(int(film)));
        frame(videos[0])->close();
        frame(panels[0])->close();
        QApplication::processEvents();
    }
}

TEST_F(VideoCommandsTest, VideoOpensNothingForAFileThatIsNoFilmOrNoChoice)
{
    video(QString());
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, Films::Path(Films::kNoFilm)));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    main->mnuVidPlay->trigger();
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("Can't open file: ") + Films::Path(Films::kNoFilm));
    EXPECT_TRUE(windows<f1Video>().isEmpty());
    EXPECT_TRUE(windows<f1Control>().isEmpty());
    EXPECT_EQ(gPlayControl, nullptr);
}

TEST_F(VideoCommandsTest, MpegVideoTakesTwoThirdsOfTheClientAreaWithoutAPanel)
{
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, Films::Path(Films::kTenSeconds)));
    main->mnuPlayMPEG->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Dialogs::History().back().title, QStringLiteral("Video File to Open"));
    Films::ExpectFilmChooser(Dialogs::History().back());
    const QList<f2Video*> videos = windows<f2Video>();
    ASSERT_EQ(videos.size(), 1);
    EXPECT_EQ(frame(videos[0])->geometry(),
              QRect(0, 0, int(std::lround(0.66 * client().width())), client().height()));
    EXPECT_EQ(videos[0]->mFrameN, 250);
    EXPECT_TRUE(windows<f1Control>().isEmpty());
    QApplication::processEvents();
    Films::Screenshot(main.get(), QStringLiteral("MpegVideo"));

    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, Films::Path(Films::kStill)));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    main->mnuPlayMPEG->trigger();
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("Can't open file: ") + Films::Path(Films::kStill));
    EXPECT_EQ(windows<f2Video>().size(), 1);
}

TEST_F(VideoCommandsTest, TypicalDataAndVideoPlaysTheSampleOverTheFilmsStrokes)
{
    TestEnv::OpenSession(QStringLiteral("typical"));
    typicalAndVideo(2, Films::Path(Films::kTenSeconds), QStringLiteral("4"));
    ASSERT_EQ(Dialogs::History().size(), 2u);
    EXPECT_EQ(Dialogs::History()[0].title, QStringLiteral("Video File to Play"));
    Films::ExpectFilmChooser(Dialogs::History()[0]);
    EXPECT_EQ(Dialogs::History()[0].value, QStringLiteral("Video"));
    EXPECT_EQ(Dialogs::History()[1].text, QStringLiteral("Number of strokes in the video file"));
    EXPECT_EQ(Dialogs::History()[1].value, QStringLiteral("2"));
    EXPECT_EQ(gSelSample, 3);
    EXPECT_EQ(gVideoFN, Films::Path(Films::kTenSeconds));
    EXPECT_EQ(gVideoStrN, 4);

    const QList<f2Video*> videos = windows<f2Video>();
    const QList<fData04play*> players = windows<fData04play>();
    const QList<f1Control*> panels = windows<f1Control>();
    ASSERT_EQ(videos.size(), 1);
    ASSERT_EQ(players.size(), 1);
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(gPlayControl, panels[0]);
    // The player plays sample S03 over the film's 10 s of four strokes.
    EXPECT_EQ(players[0]->mSampleID, QStringLiteral("S03"));
    EXPECT_DOUBLE_EQ(players[0]->mVidDuration, 10.0);
    EXPECT_EQ(players[0]->mVidStrokeN, 4);
    EXPECT_DOUBLE_EQ(players[0]->mVidStrokeTime, 2.5);
    // The video stands above the panel.
    EXPECT_EQ(frame(videos[0])->height(), client().height() - frame(panels[0])->height());
    EXPECT_EQ(panels[0]->VideoCount(), 1);
    EXPECT_EQ(panels[0]->DatForm(), players[0]);

    // The panel steps the film and then the player.
    for (int i = 0; i < 30; ++i)
        panels[0]->Timer1_Timer();
    EXPECT_EQ(Shown(videos[0]->VideoBox->Picture()), 30);
    EXPECT_DOUBLE_EQ(gCurTime, 1.201);
    EXPECT_EQ(players[0]->txtCycle[0]->text(), QStringLiteral("1.20"));

    // "Bound and Save" keeps the film and its strokes with the sample.
    panels[0]->cmdVidContr[f1Control::kBoundSave]->click();
    EXPECT_EQ(gSess.Desc[3].VideoFN, Films::Path(Films::kTenSeconds));
    EXPECT_EQ(gSess.Desc[3].VideoStrN, 4);

    if (Films::Screenshot(main.get(), QStringLiteral("TypicalDataAndVideo"))) {
        typicalAndVideo(0, Films::Path(Films::kBusy), QStringLiteral("1"));
        for (int i = 0; i < 20; ++i)
            windows<f1Control>().back()->Timer1_Timer();
        QApplication::processEvents();
        Films::Screenshot(main.get(), QStringLiteral("TypicalDataAndVideoBusy"));
    }
}

// Typical Data + Video opens the film, its data player and the control panel
// each in sight and whole: none over another, so every button is reachable,
// in the main window as it first opens and as the test's, from places of
// their own or kept ones (the player's after Play > Normalised filled the
// client area, a film window kept low). The film is as high as the client
// area less the panel.
TEST_F(VideoCommandsTest, TypicalDataAndVideoShowsEveryWindowWholeAndNoneOverAnother)
{
    TestEnv::OpenSession(QStringLiteral("typical"));
    struct Case {
        const char* name;
        QSize main;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"places of their own", QSize(1200, 900), [] {}},
        {"the main window as it first opens", QSize(1024, 720), [] {}},
        {"the player kept filling the client area", QSize(1024, 720),
         [this] {
             choose(0);
             main->mnuPlayTypical->trigger();
             QApplication::processEvents();
             ASSERT_EQ(windows<fData04play>().size(), 1);
             frame(windows<fData04play>()[0])->close();
             QApplication::processEvents();
         }},
        {"a film window kept low and wide", QSize(1024, 720),
         [] {
             Settings::SaveSetting(QStringLiteral("f2Video"), QStringLiteral("Top"), QStringLiteral("4500"));
             Settings::SaveSetting(QStringLiteral("f2Video"), QStringLiteral("Left"), QStringLiteral("3000"));
             Settings::SaveSetting(QStringLiteral("f2Video"), QStringLiteral("Width"), QStringLiteral("12000"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main->resize(c.main);
        QApplication::processEvents();
        c.before();
        typicalAndVideo(0, Films::Path(Films::kFullHd), QStringLiteral("1"));
        ASSERT_EQ(windows<f2Video>().size(), 1);
        ASSERT_EQ(windows<fData04play>().size(), 1);
        ASSERT_EQ(windows<f1Control>().size(), 1);
        QMdiSubWindow* video = frame(windows<f2Video>()[0]);
        QMdiSubWindow* player = frame(windows<fData04play>()[0]);
        QMdiSubWindow* panel = frame(windows<f1Control>()[0]);
        const QRect area = main->mdiArea->viewport()->rect();
        for (QMdiSubWindow* w : {video, player, panel}) {
            SCOPED_TRACE(w->windowTitle().toStdString());
            EXPECT_TRUE(area.contains(w->geometry())) << w->x() << "," << w->y() << " " << w->width() << " x "
                                                      << w->height();
            EXPECT_EQ(WindowFit::Problems(w->widget()).join(u'\n').toStdString(), "");
            for (QMdiSubWindow* other : {video, player, panel}) {
                if (other != w) {
                    EXPECT_FALSE(w->geometry().intersects(other->geometry())) << other->windowTitle().toStdString();
                }
            }
        }
        EXPECT_EQ(video->height(), area.height() - panel->height());
        EXPECT_EQ(panel->geometry().bottom(), area.bottom());
        EXPECT_EQ(panel->x(), 0);
        QApplication::processEvents();
        Films::Screenshot(main.get(), QStringLiteral("TypicalDataAndVideo_%1").arg(int(&c - cases)));
        panel->widget()->findChild<QPushButton*>(QStringLiteral("cmdVidContr_6"))->click();
        QApplication::processEvents();
        for (const char* key : {"Top", "Left", "Width", "Height"})
            Settings::DeleteSetting(QStringLiteral("f2Video"), QString::fromLatin1(key));
    }
}

// The panel keeps its size, but never the room of the windows it steps: kept
// as high as the client area (Window > Tile, then closed), it opens at its own
// height, and they keep what they need above it.
TEST_F(VideoCommandsTest, APanelKeptTallLeavesTheWindowsItStepsTheirRoomAboveIt)
{
    TestEnv::OpenSession(QStringLiteral("typical"));
    main->resize(1024, 720);
    QApplication::processEvents();
    const double ty = 1440.0 / main->logicalDpiY();
    struct Command {
        const char* name;
        std::function<void()> run;
    };
    const Command commands[] = {
        {"Typical Data + Video", [this] { typicalAndVideo(0, Films::Path(Films::kShort), QStringLiteral("1")); }},
        {"Video", [this] { video(Films::Path(Films::kShort)); }},
        {"Animation",
         [this] {
             choose(0);
             main->mnuPlayAnim->trigger();
             QApplication::processEvents();
         }},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        Settings::SaveDouble(QStringLiteral("f1Control"), QStringLiteral("Top"), 0);
        Settings::SaveDouble(QStringLiteral("f1Control"), QStringLiteral("Height"), client().height() * ty);
        c.run();
        ASSERT_EQ(windows<f1Control>().size(), 1);
        QMdiSubWindow* panel = frame(windows<f1Control>()[0]);
        EXPECT_EQ(panel->geometry().bottom(), client().height() - 1);
        // Its kept height does not fit: it takes its own, the rest is theirs.
        EXPECT_LE(panel->height(), panel->sizeHint().expandedTo(panel->minimumSizeHint()).height());
        int above = 0;
        for (QMdiSubWindow* s : main->mdiArea->subWindowList()) {
            if (s == panel || s->isHidden())
                continue;
            ++above;
            SCOPED_TRACE(s->windowTitle().toStdString());
            EXPECT_GE(s->height(), s->minimumSizeHint().expandedTo(s->minimumSize()).height());
            EXPECT_FALSE(s->geometry().intersects(panel->geometry()))
                << s->y() << " + " << s->height() << " over the panel at " << panel->y();
        }
        EXPECT_GE(above, 1);
        panel->widget()->findChild<QPushButton*>(QStringLiteral("cmdVidContr_6"))->click();
        QApplication::processEvents();
        ASSERT_TRUE(windows<QWidget>().isEmpty());
    }
}

// A panel, film or player that opens while another window is maximised opens
// at its own place and size, not maximised: each is whole beside the others,
// and again the next time they open. So does a panel kept as high as the
// client area. (They opened maximised, the panel over the film and the player.)
TEST_F(VideoCommandsTest, WindowsOpenedAmongMaximisedOnesKeepTheirOwnSize)
{
    TestEnv::OpenSession(QStringLiteral("typical"));
    main->resize(1024, 720);
    QApplication::processEvents();
    const double ty = 1440.0 / main->logicalDpiY();
    struct Case {
        const char* name;
        double keptPanelHeight; // twips; 0 for none kept
    };
    const Case cases[] = {{"nothing kept", 0}, {"the panel kept as high as the client area", client().height() * ty}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* section : {"f1Control", "f2Video", "Data04Play"})
            for (const char* key : {"Top", "Left", "Width", "Height"})
                Settings::DeleteSetting(QString::fromLatin1(section), QString::fromLatin1(key));
        if (c.keptPanelHeight > 0)
            Settings::SaveDouble(QStringLiteral("f1Control"), QStringLiteral("Height"), c.keptPanelHeight);
        // The typical stroke of Play > Normalised, maximised by hand.
        choose(0);
        main->mnuPlayTypical->trigger();
        QApplication::processEvents();
        ASSERT_EQ(windows<fData04play>().size(), 1);
        QMdiSubWindow* maximised = frame(windows<fData04play>()[0]);
        maximised->showMaximized();
        QApplication::processEvents();

        typicalAndVideo(0, Films::Path(Films::kShort), QStringLiteral("1"));
        ASSERT_EQ(windows<f2Video>().size(), 1);
        ASSERT_EQ(windows<f1Control>().size(), 1);
        QMdiSubWindow* video = frame(windows<f2Video>()[0]);
        QMdiSubWindow* panel = frame(windows<f1Control>()[0]);
        QMdiSubWindow* player = nullptr;
        for (fData04play* p : windows<fData04play>())
            if (frame(p) != maximised)
                player = frame(p);
        ASSERT_NE(player, nullptr);
        for (QMdiSubWindow* w : {video, player, panel})
            EXPECT_FALSE(w->isMaximized()) << w->windowTitle().toStdString();
        EXPECT_TRUE(maximised->isMaximized());
        maximised->close();
        QApplication::processEvents();
        const auto whole = [&] {
            for (QMdiSubWindow* w : {video, player, panel}) {
                SCOPED_TRACE(w->windowTitle().toStdString());
                EXPECT_TRUE(main->mdiArea->viewport()->rect().contains(w->geometry()));
                EXPECT_GE(w->height(), w->minimumSizeHint().expandedTo(w->minimumSize()).height());
                for (QMdiSubWindow* other : {video, player, panel}) {
                    if (other != w) {
                        EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                            << other->windowTitle().toStdString();
                    }
                }
            }
            EXPECT_LT(panel->height(), client().height() / 2);
            EXPECT_EQ(WindowFit::Problems(panel->widget()).join(u'\n').toStdString(), "");
        };
        {
            SCOPED_TRACE("opened over the maximised one");
            whole();
        }
        panel->widget()->findChild<QPushButton*>(QStringLiteral("cmdVidContr_6"))->click();
        QApplication::processEvents();
        ASSERT_TRUE(windows<QWidget>().isEmpty());

        typicalAndVideo(0, Films::Path(Films::kShort), QStringLiteral("1"));
        ASSERT_EQ(windows<f2Video>().size(), 1);
        ASSERT_EQ(windows<fData04play>().size(), 1);
        ASSERT_EQ(windows<f1Control>().size(), 1);
        video = frame(windows<f2Video>()[0]);
        player = frame(windows<fData04play>()[0]);
        panel = frame(windows<f1Control>()[0]);
        {
            SCOPED_TRACE("opened again");
            whole();
        }
        panel->widget()->findChild<QPushButton*>(QStringLiteral("cmdVidContr_6"))->click();
        QApplication::processEvents();
        ASSERT_TRUE(windows<QWidget>().isEmpty());
    }
}

// "100%" and "200%" on a full-HD film keep its window in the client area and
// off the control panel: the picture fits what room there is, and every
// button of the film and the panel stays in sight.
TEST_F(VideoCommandsTest, AFullHdFilmsScaleKeepsItsWindowInTheRoomOverThePanel)
{
    main->resize(1024, 720);
    QApplication::processEvents();
    video(Films::Path(Films::kFullHd));
    ASSERT_EQ(windows<f1Video>().size(), 1);
    ASSERT_EQ(windows<f1Control>().size(), 1);
    f1Video* v = windows<f1Video>()[0];
    QMdiSubWindow* panel = frame(windows<f1Control>()[0]);
    const QRect area = main->mdiArea->viewport()->rect();
    struct Step {
        const char* name;
        std::function<void()> act;
    } steps[] = {
        {"100%", [v] { v->optSize[1]->click(); }},
        {"200%", [v] { v->optSize[2]->click(); }},
        {"key 2", [v] {
             QKeyEvent two(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
             QApplication::sendEvent(v, &two);
         }},
        {"50%", [v] { v->optSize[0]->click(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        QApplication::processEvents();
        const QRect film = frame(v)->geometry();
        EXPECT_TRUE(area.contains(film)) << film.x() << "," << film.y() << " " << film.width() << " x "
                                         << film.height();
        EXPECT_LT(film.bottom(), panel->y());
        EXPECT_EQ(WindowFit::Problems(v).join(u'\n').toStdString(), "");
        // The picture keeps the film's shape, as large as the window holds.
        const QSize picture = v->picVideoWindow->size();
        EXPECT_NEAR(picture.height() * 16.0 / 9, picture.width(), 2);
        EXPECT_LE(picture.width(), 1920 * v->Scale());
    }
    QApplication::processEvents();
    Films::Screenshot(main.get(), QStringLiteral("VideoFullHd"));
}

TEST_F(VideoCommandsTest, TypicalDataAndVideoCreatesNothingWithoutAllItNeeds)
{
    struct Case {
        const char* why;
        int row;
        QString film;
        const char* strokes;  // null: not asked
        const char* message;  // the last message, null for none
    };
    const QString noFilm = Films::Path(Films::kNoFilm);
    const Case cases[] = {
        {"chooser cancelled", -1, QString(), nullptr, nullptr},
        {"no file chosen", 0, QString(), nullptr, nullptr},
        {"a stroke count that is no number", 0, Films::Path(Films::kShort), "abc",
         "Can not play without known Number of Strokes in the Video File"},
        {"no stroke count", 0, Films::Path(Films::kShort), "", "Can not play without known Number of Strokes in the Video File"},
        // A negative count played the stroke backwards in time (a negative time within the stroke).
        {"a negative stroke count", 0, Films::Path(Films::kShort), "-2",
         "Can not play without known Number of Strokes in the Video File"},
        {"a file that is no film", 0, noFilm, "2", "Can't open file: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Dialogs::SetScripted(true);
        choose(c.row);
        if (c.row >= 0)
            Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, c.film));
        if (c.strokes)
            Dialogs::Queue(Dialogs::Type(QString::fromLatin1(c.strokes)));
        if (c.message)
            Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        main->mnuPlayNorm->trigger();
        QApplication::processEvents();
        if (c.message) {
            ASSERT_FALSE(Dialogs::History().empty());
            EXPECT_TRUE(Dialogs::History().back().text.startsWith(QString::fromLatin1(c.message)));
            if (QByteArray(c.message).startsWith("Can not")) {
                EXPECT_EQ(Dialogs::History().back().title, QStringLiteral("Warning"));
            }
        }
        if (c.row >= 0 && c.film.isEmpty()) {
            EXPECT_TRUE(gVideoFN.isEmpty());
        }
        EXPECT_TRUE(windows<f2Video>().isEmpty());
        EXPECT_TRUE(windows<fData04play>().isEmpty());
        EXPECT_TRUE(windows<f1Control>().isEmpty());
    }
}

TEST_F(VideoCommandsTest, ThePlayerThatCannotPlayTakesItsVideoWindowAlong)
{
    gSess.View4.clear();
    choose(0);
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, Films::Path(Films::kShort)));
    Dialogs::Queue(Dialogs::Type(QStringLiteral("2")));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    main->mnuPlayNorm->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("Wrong Play View parameter"));
    EXPECT_TRUE(windows<f2Video>().isEmpty());
    EXPECT_TRUE(windows<fData04play>().isEmpty());
    EXPECT_TRUE(windows<f1Control>().isEmpty());
}

// A sample whose curves left the session (S02 renamed S09 in View > Typical:
// the curves stay under S02) is not played, and that is said before a film is
// asked for: Typical Data + Video opened an empty player at its stroke rate,
// Load and Play too, Play > Normalised and Animation an empty player.
TEST_F(VideoCommandsTest, ASampleWithoutCurvesIsNotPlayedAndThatIsSaid)
{
    TestEnv::OpenSession(QStringLiteral("renamed"));
    gSess.Desc[2].SampleID = QStringLiteral("S09");
    gSess.Desc[2].VideoFN = Films::Path(Films::kShort);
    gSess.Desc[2].VideoStrN = 2;
    const QString said = QStringLiteral("The sample S09 has no typical-stroke curves in the session: nothing was played.");
    struct Command {
        const char* name;
        std::function<void()> run;
    } commands[] = {
        {"Typical Data + Video", [&] { choose(1); main->mnuPlayNorm->trigger(); }},
        {"Normalised", [&] { choose(1); main->mnuPlayTypical->trigger(); }},
        {"Animation", [&] { choose(1); main->mnuPlayAnim->trigger(); }},
        {"Load and Play", [&] { main->mnuPlayLoad->trigger(); }},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        Dialogs::SetScripted(true);
        // Load and Play offers File > Open first: cancelled.
        if (c.name == std::string("Load and Play"))
            Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, QString()));
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        c.run();
        QApplication::processEvents();
        EXPECT_EQ(Dialogs::Pending(), 0);
        ASSERT_FALSE(Dialogs::History().empty());
        EXPECT_EQ(Dialogs::History().back().text, said);
        EXPECT_EQ(Dialogs::History().back().title, QStringLiteral("Warning!"));
        // No film was asked for, and nothing opened.
        for (const Dialogs::Shown& d : Dialogs::History())
            EXPECT_NE(d.title, QStringLiteral("Video File to Play"));
        EXPECT_TRUE(windows<QWidget>().isEmpty());
        gPlayControl = nullptr;
    }
    // The other samples play.
    typicalAndVideo(0, Films::Path(Films::kShort), QStringLiteral("1"));
    EXPECT_EQ(windows<fData04play>().size(), 1);
}

TEST_F(VideoCommandsTest, LoadAndPlayPlaysTheLastSampleWithAVideo)
{
    // Samples 2 and 5 have videos; 5's is kept without its folder, beside the session.
    const QString folder = TestEnv::ScratchFolder() + u'/';
    QFile::copy(Films::Path(Films::kShort), folder + QStringLiteral("clip.mp4"));
    gSessionFolder = folder;
    gSess.Desc[2].VideoFN = Films::Path(Films::kTenSeconds);
    gSess.Desc[2].VideoStrN = 3;
    gSess.Desc[5].VideoFN = QStringLiteral("clip.mp4");
    gSess.Desc[5].VideoStrN = 2;

    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, QString()));
    main->mnuPlayLoad->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Dialogs::History().front().title, QStringLiteral("Load Settings from..."));
    EXPECT_EQ(gSelSample, 5);
    EXPECT_EQ(gVideoFN, folder + QStringLiteral("clip.mp4"));
    EXPECT_EQ(gVideoStrN, 2);
    const QList<f2Video*> videos = windows<f2Video>();
    const QList<fData04play*> players = windows<fData04play>();
    ASSERT_EQ(videos.size(), 1);
    ASSERT_EQ(players.size(), 1);
    EXPECT_EQ(videos[0]->mFrameN, 20);
    EXPECT_EQ(players[0]->mSampleID, QStringLiteral("S05"));
    EXPECT_EQ(players[0]->mVidStrokeN, 2);
    EXPECT_EQ(windows<f1Control>().size(), 1);

    // Without a sample that has a video nothing more happens, and that is said.
    // (Nothing was.)
    for (SampleRec& d : gSess.Desc)
        d.VideoStrN = 0;
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, QString()));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    main->mnuPlayLoad->trigger();
    EXPECT_EQ(Dialogs::Pending(), 0);
    ASSERT_EQ(Dialogs::History().size(), 3u);
    EXPECT_EQ(Dialogs::History().back().text,
              QStringLiteral("No sample of the session has a film bound to it: nothing was played.\n\nPlay > Typical "
                             "Data + Video plays a sample over a film; \"Bound and Save\" on its control panel binds "
                             "the film to the sample."));
    EXPECT_EQ(windows<f2Video>().size(), 1);
}

TEST_F(VideoCommandsTest, LoadAndPlayWithASessionChosenEndsForTheRestart)
{
    gSess.Desc[2].VideoFN = Films::Path(Films::kTenSeconds);
    gSess.Desc[2].VideoStrN = 3;
    const QString chosen = TestEnv::OpenSession(QStringLiteral("other"));
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, chosen));
    main->mnuPlayLoad->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(main->isHidden());
    EXPECT_EQ(gCurrentFile, chosen);
    EXPECT_TRUE(windows<f2Video>().isEmpty());
    EXPECT_TRUE(windows<fData04play>().isEmpty());
}

} // namespace
