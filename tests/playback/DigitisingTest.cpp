// Video digitising: body points placed by clicks on the video window's
// picture, dragged, measured as angles and stored frame by frame; the
// three-point angle mode; the video's row and tracks in the session file,
// other videos' rows and tracks left as they are; still pictures; the two
// commands that start digitising. Mouse events go to the picture as a user's
// would, in the film's pixels mapped onto the window.
#include "analysis/dSamples.h"
#include "app/frmMain.h"
#include "core/PlayClock.h"
#include "core/mGlobData.h"
#include "core/mTextIO.h"
#include "core/mVidDigit.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"
#include "playback/DigitTables.h"
#include "playback/VideoPicture.h"
#include "playback/f1Video.h"
#include "playback/fVidDigit.h"
#include "support/ChooserAnswer.h"
#include "support/TestEnv.h"
#include "support/WindowFit.h"

#include "VideoFixture.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Shoulder, hip, knee and ankle joined by trunk, thigh and shin; angles at the hip and knee.
void setBody()
{
    const char* const ids[] = {"P1", "P2", "P3", "P4"};
    const char* const names[] = {"Shoulder", "Hip", "Knee", "Ankle"};
    const int16_t angle[] = {0, 1, 1, 0};
    gVidDots.assign(4, VidDotRec{});
    for (size_t i = 0; i < 4; ++i) {
        gVidDots[i].PointID = QString::fromLatin1(ids[i]);
        gVidDots[i].PointName = QString::fromLatin1(names[i]);
        gVidDots[i].IsAngle = angle[i];
    }
    const char* const segs[][4] = {{"S1", "Trunk", "P1", "P2"}, {"S2", "Thigh", "P2", "P3"}, {"S3", "Shin", "P3", "P4"}};
    gVidSegs.assign(3, VidSegRec{});
    for (size_t s = 0; s < 3; ++s) {
        gVidSegs[s].SegmentID = QString::fromLatin1(segs[s][0]);
        gVidSegs[s].SegmentName = QString::fromLatin1(segs[s][1]);
        gVidSegs[s].StartPointID = QString::fromLatin1(segs[s][2]);
        gVidSegs[s].EndPointID = QString::fromLatin1(segs[s][3]);
    }
}

QString shortName(Films::Kind kind) { return QFileInfo(Films::Path(kind)).completeBaseName(); }

class Digitising : public ::testing::Test {
protected:
    void SetUp() override
    {
        setBody();
        gSess.Main.SysMode = 61;
        sessionPath = TestEnv::OpenSession(QStringLiteral("digit"));
        main = std::make_unique<frmMain>();
        main->resize(1300, 900);
        main->show();
    }
    void TearDown() override { main.reset(); }

    // A video window on the film, digitising as the button with that index starts it.
    f1Video* start(Films::Kind kind, int index)
    {
        auto* v = new f1Video;
        EXPECT_TRUE(v->VideoFileOpen(Films::Path(kind)));
        main->AddChild(v);
        QApplication::processEvents();
        v->cmdDigIt_Click(index);
        QApplication::processEvents();
        return v;
    }
    static fVidDigit* data(const f1Video* v) { return qobject_cast<fVidDigit*>(v->mVidDigit.data()); }
    static QMdiSubWindow* frame(const QWidget* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); }

    // Mouse events on the picture, at a point given in film pixels.
    static void mouse(f1Video* v, QEvent::Type type, QPointF film, Qt::MouseButtons held)
    {
        QWidget* w = v->picVideoWindow;
        const QPointF at = v->FilmToPicture(film);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static void click(f1Video* v, QPointF film)
    {
        mouse(v, QEvent::MouseMove, film, Qt::NoButton);
        mouse(v, QEvent::MouseButtonPress, film, Qt::LeftButton);
        mouse(v, QEvent::MouseButtonRelease, film, Qt::NoButton);
    }
    static void drag(f1Video* v, QPointF from, QPointF to)
    {
        mouse(v, QEvent::MouseMove, from, Qt::NoButton);
        mouse(v, QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(v, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        mouse(v, QEvent::MouseMove, to, Qt::LeftButton);
        mouse(v, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    static void key(f1Video* v, Qt::Key k)
    {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(v->picVideoWindow, &e);
    }
    static VidPoint stored(const f1Video* v, int point, int frame)
    {
        return (*v->Coords())[size_t(point)].Points[size_t(frame)];
    }
    // Closes the video window answering "Save data?" when it is asked.
    static void closeSaving(f1Video* v, Dialogs::Answer answer)
    {
        Dialogs::Queue(Dialogs::Say(answer));
        v->close();
        QApplication::processEvents();
        ASSERT_EQ(Dialogs::Pending(), 0);
        EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("Save data?"));
        EXPECT_EQ(Dialogs::History().back().title, QStringLiteral("Warning"));
    }
    // Closes the video window, which has nothing unsaved to ask about.
    static void closeSaved(f1Video* v)
    {
        const size_t shown = Dialogs::History().size();
        v->close();
        QApplication::processEvents();
        EXPECT_EQ(Dialogs::History().size(), shown);
    }
    // The video window a command opened last.
    f1Video* lastVideo() const
    {
        f1Video* v = nullptr;
        for (QMdiSubWindow* s : main->mdiArea->subWindowList())
            if (auto* f = qobject_cast<f1Video*>(s->widget()))
                v = f;
        return v;
    }
    SessionRec readBack() const
    {
        SessionRec r;
        EXPECT_TRUE(mTextIO::ReadSessionFile(sessionPath, r, QStringLiteral("Any")));
        return r;
    }

    QString sessionPath;
    std::unique_ptr<frmMain> main;
};

TEST_F(Digitising, ClicksPlaceThePointsInTurnAndStepsStoreAndShowThem)
{
    f1Video* v = start(Films::kBusy, 1);
    fVidDigit* w = data(v);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(v->IsInDigit);
    EXPECT_EQ(v->mDigMode, 2);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Video Digitising Data"));
    EXPECT_EQ(w->txtFrameN->text(), QStringLiteral("0"));
    ASSERT_EQ(w->lDotName.size(), 4u);
    EXPECT_EQ(w->lDotName[1]->text(), QStringLiteral("Hip"));
    // Nothing stored yet: no mark, and the first click places the first point.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(v->DotShown(i)) << i;

    // Five clicks with four points: 0, 1, 2, 3, then 0 again.
    const QPointF at[] = {{100, 40}, {110, 120}, {180, 130}, {170, 200}, {95, 45}};
    for (const QPointF& p : at)
        click(v, p);
    EXPECT_EQ(v->DotPos(0), at[4]);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(v->DotPos(i), at[i]) << i;
        EXPECT_TRUE(v->DotShown(i)) << i;
    }
    EXPECT_EQ(v->CurPt(), 1);
    EXPECT_EQ(w->lbX[3]->text(), QStringLiteral("170"));
    EXPECT_EQ(w->lbY[3]->text(), QStringLiteral("200"));
    EXPECT_EQ(w->lbCurPt->text(), QStringLiteral("Shoulder"));
    EXPECT_EQ(w->txtCoords[0]->text(), QStringLiteral("95"));
    EXPECT_TRUE(v->DigitDataChanged());

    // Space steps on: the frame is stored, the new one shows no marks and empty boxes.
    key(v, Qt::Key_Space);
    EXPECT_EQ(gStepN, 1);
    EXPECT_EQ(Films::Shown(v->picVideoWindow->Picture()), 1);
    EXPECT_EQ(w->txtFrameN->text(), QStringLiteral("1"));
    EXPECT_TRUE(w->lbX[3]->text().isEmpty());
    EXPECT_EQ(w->lbCurPt->text(), QStringLiteral("Point"));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(v->DotShown(i)) << i;
    EXPECT_FLOAT_EQ(stored(v, 2, 0).X, 180);
    EXPECT_FLOAT_EQ(stored(v, 2, 0).Y, 130);
    for (const VidTrackRec& t : *v->Coords())
        EXPECT_EQ(t.LastFrame, 0);

    // Back: the stored points come back, and the next click moves point 0.
    key(v, Qt::Key_Backspace);
    EXPECT_EQ(gStepN, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(v->DotShown(i)) << i;
    EXPECT_EQ(v->DotPos(1), at[1]);
    EXPECT_EQ(w->lbX[1]->text(), QStringLiteral("110"));
    EXPECT_EQ(v->CurPt(), 0);
    closeSaving(v, Dialogs::Answer::No);
}

TEST_F(Digitising, AnglePointsShowTheAngleBetweenTheirSegments)
{
    gVidDots[0].IsAngle = 1; // the shoulder has no segment coming in
    f1Video* v = start(Films::kBusy, 1);
    fVidDigit* w = data(v);
    ASSERT_NE(w, nullptr);
    click(v, {20, 30});
    // One segment makes no angle: none is shown.
    EXPECT_TRUE(w->lbA[0]->text().isEmpty());
    EXPECT_TRUE(w->txtCoords[2]->text().isEmpty());
    click(v, {20, 20});
    click(v, {30, 20});
    // The hip between the shoulder (20, 30) and the knee (30, 20), the knee
    // placed after it: the hip's angle follows its neighbour.
    EXPECT_EQ(w->lbA[1]->text(), QStringLiteral("90"));
    // The ankle measures no angle: its A label stays empty and the angle box
    // still shows the knee's angle, which turns with the ankle placed.
    EXPECT_EQ(w->lbCurPt->text(), QStringLiteral("Knee"));
    click(v, {60, 80});
    EXPECT_TRUE(w->lbA[3]->text().isEmpty());
    EXPECT_EQ(w->lbCurPt->text(), QStringLiteral("Ankle"));
    EXPECT_EQ(w->lbA[2]->text(), QStringLiteral("117"));
    EXPECT_EQ(w->txtCoords[2]->text(), QStringLiteral("116.6"));

    // The hip dragged back onto its place shows its angle in the box too.
    drag(v, {20, 20}, {20, 20});
    EXPECT_EQ(w->txtCoords[2]->text(), QStringLiteral("90.0"));
    drag(v, {20, 20}, {30, 30});
    // Between (20, 30) and (30, 20) from (30, 30): 90 again; the knee at (30, 20)
    // between the hip (30, 30) and the ankle (60, 80) changes with it.
    EXPECT_EQ(w->txtCoords[2]->text(), QStringLiteral("90.0"));
    EXPECT_EQ(w->lbA[2]->text(), QStringLiteral("27"));

    // The angles are stored with the points.
    key(v, Qt::Key_Space);
    const auto& angles = *v->Angles();
    EXPECT_NEAR(angles[1].Points[0].X, 90, 1e-4);
    EXPECT_NEAR(angles[2].Points[0].X, 26.5651, 1e-3);
    EXPECT_FLOAT_EQ(angles[3].Points[0].X, 0);
    EXPECT_EQ(angles[1].LastFrame, 0);
    closeSaving(v, Dialogs::Answer::No);
}

// An angle point not yet placed on the frame shows and stores no angle: it
// showed and stored 90 degrees, measured from its mark hidden at the corner.
TEST_F(Digitising, AnglePointsNotPlacedMeasureNoAngle)
{
    f1Video* v = start(Films::kBusy, 1);
    fVidDigit* w = data(v);
    ASSERT_NE(w, nullptr);
    click(v, {20, 30}); // the shoulder alone
    EXPECT_TRUE(w->lbA[1]->text().isEmpty());
    EXPECT_TRUE(w->lbA[2]->text().isEmpty());
    key(v, Qt::Key_Space);
    const auto& angles = *v->Angles();
    EXPECT_FLOAT_EQ(angles[1].Points[0].X, 0);
    EXPECT_FLOAT_EQ(angles[2].Points[0].X, 0);

    // On the next frame, placed between the shoulder and the knee, the hip measures.
    click(v, {20, 30});
    click(v, {20, 20});
    click(v, {30, 20});
    EXPECT_EQ(w->lbA[1]->text(), QStringLiteral("90"));
    key(v, Qt::Key_Space);
    EXPECT_NEAR(angles[1].Points[1].X, 90, 1e-4);
    closeSaving(v, Dialogs::Answer::No);
}

// An angle point without its segments measures no angle: it showed "A 90",
// the angle box 90.0, and stored 90 on every frame, the point itself standing
// in for both missing ends. None shows empty and is stored as 0, as for a
// point that measures no angle; a segment whose end lies on the point is
// none too.
TEST_F(Digitising, AnglePointsWithoutTheirSegmentsMeasureNoAngle)
{
    // Play > Setup Points: hip, knee (an angle point) and ankle; no segments.
    const char* const names[] = {"Hip", "Knee", "Ankle"};
    gVidDots.assign(3, VidDotRec{});
    for (size_t i = 0; i < 3; ++i) {
        gVidDots[i].PointID = QStringLiteral("P%1").arg(i + 1);
        gVidDots[i].PointName = QString::fromLatin1(names[i]);
    }
    gVidDots[1].IsAngle = 1;
    gVidSegs.clear();
    f1Video* v = start(Films::kBusy, 1);
    fVidDigit* w = data(v);
    ASSERT_NE(w, nullptr);
    for (int frame = 0; frame < 2; ++frame) {
        click(v, {40, 60});
        click(v, {70, 110});
        click(v, {60, 170});
        EXPECT_TRUE(w->lbA[1]->text().isEmpty()) << frame;
        EXPECT_EQ(w->lbCurPt->text(), QStringLiteral("Ankle"));
        EXPECT_TRUE(w->txtCoords[2]->text().isEmpty()) << frame;
        if (frame == 1)
            Films::Screenshot(main.get(), QStringLiteral("DigitisingAnglePointWithoutSegments"));
        key(v, Qt::Key_Space);
    }
    w->cmdSave->click();
    const SessionRec r = readBack();
    ASSERT_EQ(r.VidDigit.VidAngles.size(), 3u);
    const VidTrackRec& knee = r.VidDigit.VidAngles[1];
    EXPECT_EQ(knee.LastFrame, 1);
    EXPECT_FLOAT_EQ(knee.Points[0].X, 0);
    EXPECT_FLOAT_EQ(knee.Points[1].X, 0);

    // With the thigh and the shin the knee measures; the thigh's start dragged
    // onto the knee leaves the thigh no length, and no angle.
    gVidSegs.assign(2, VidSegRec{});
    gVidSegs[0].SegmentName = QStringLiteral("Thigh");
    gVidSegs[0].StartPointID = QStringLiteral("P1");
    gVidSegs[0].EndPointID = QStringLiteral("P2");
    gVidSegs[1].SegmentName = QStringLiteral("Shin");
    gVidSegs[1].StartPointID = QStringLiteral("P2");
    gVidSegs[1].EndPointID = QStringLiteral("P3");
    closeSaved(v);
    v = start(Films::kBusy, 1);
    w = data(v);
    ASSERT_NE(w, nullptr);
    click(v, {70, 60});
    click(v, {70, 110});
    click(v, {120, 110});
    EXPECT_EQ(w->lbA[1]->text(), QStringLiteral("90"));
    EXPECT_EQ(w->txtCoords[2]->text(), QStringLiteral("90.0"));
    drag(v, {70, 60}, {70, 110});
    EXPECT_TRUE(w->lbA[1]->text().isEmpty());
    EXPECT_TRUE(w->txtCoords[2]->text().isEmpty());
    key(v, Qt::Key_Space);
    EXPECT_FLOAT_EQ((*v->Angles())[1].Points[0].X, 0);
    closeSaving(v, Dialogs::Answer::No);
}

TEST_F(Digitising, DraggingMovesAShownMarkAndHiddenMarksAreNotHit)
{
    f1Video* v = start(Films::kBusy, 1);
    click(v, {100, 100});
    click(v, {150, 100});
    EXPECT_EQ(v->CurPt(), 2);
    // Points 2 and 3 are not shown: a press in the corner places point 2 there.
    click(v, {1, 1});
    EXPECT_TRUE(v->DotShown(2));
    EXPECT_EQ(v->DotPos(2), QPointF(1, 1));
    EXPECT_EQ(v->CurPt(), 3);

    // A press inside a mark drags that point, which the next click then places anew.
    mouse(v, QEvent::MouseMove, {102, 99}, Qt::NoButton);
    EXPECT_EQ(v->picVideoWindow->cursor().shape(), Qt::ArrowCursor);
    drag(v, {102, 99}, {120, 130});
    EXPECT_EQ(v->DotPos(0), QPointF(120, 130));
    EXPECT_EQ(v->DotPos(1), QPointF(150, 100));
    EXPECT_EQ(v->CurPt(), 0);
    mouse(v, QEvent::MouseMove, {250, 200}, Qt::NoButton);
    EXPECT_EQ(v->picVideoWindow->cursor().shape(), Qt::CrossCursor);
    // Just outside a mark's square is outside it.
    click(v, {154, 100});
    EXPECT_EQ(v->DotPos(1), QPointF(150, 100));
    EXPECT_EQ(v->DotPos(0), QPointF(154, 100));
    EXPECT_EQ(v->CurPt(), 1);

    // A point dragged past the picture's edge stays on it.
    drag(v, {154, 100}, {400, -20});
    EXPECT_EQ(v->DotPos(0), QPointF(319, 0));

    // At 200 % the marks are where the points are; film pixels do not change.
    v->optSize[2]->click();
    QApplication::processEvents();
    EXPECT_EQ(v->FilmToPicture({150, 100}), QPointF(300, 200));
    drag(v, {150, 100}, {160, 110});
    EXPECT_EQ(v->DotPos(1), QPointF(160, 110));
    closeSaving(v, Dialogs::Answer::No);
}

TEST_F(Digitising, SteppingAwayStoresEveryPointAndTheFrameTheyWerePlacedOn)
{
    f1Video* v = start(Films::kBusy, 1);
    for (int i = 0; i < 4; ++i)
        click(v, {50.0 + 20 * i, 60});
    for (int i = 0; i < 5; ++i)
        v->cmdVidContr[f1Video::kNext]->click();
    ASSERT_EQ(gStepN, 5);
    // Frames not placed show nothing; one point moved on frame 5 stores them all.
    EXPECT_FALSE(v->DotShown(0));
    click(v, {200, 200});
    v->cmdVidContr[f1Video::kNext]->click();
    for (const VidTrackRec& t : *v->Coords())
        EXPECT_EQ(t.LastFrame, 5) << t.PointID.toStdString();
    EXPECT_FLOAT_EQ(stored(v, 0, 5).X, 200);
    // The others stood where they were last placed.
    EXPECT_FLOAT_EQ(stored(v, 3, 5).X, 110);
    // Frames in between hold nothing and show nothing.
    v->Slider1->setValue(3);
    EXPECT_EQ(gStepN, 3);
    EXPECT_EQ(Films::Shown(v->picVideoWindow->Picture()), 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(v->DotShown(i)) << i;
    EXPECT_EQ(v->CurPt(), 0);

    // The control panel moves the clock: the points go to the frame they were placed on.
    click(v, {10, 10});
    gStepN = 9;
    v->GoCurTime();
    EXPECT_EQ(Films::Shown(v->picVideoWindow->Picture()), 9);
    EXPECT_FLOAT_EQ(stored(v, 0, 3).X, 10);
    EXPECT_FLOAT_EQ(stored(v, 0, 9).X, 0);
    EXPECT_FALSE(v->DotShown(0));
    closeSaving(v, Dialogs::Answer::No);
}

// A phone's film, filmed at 25, then 50, then 10 frames a second: stepping
// frame by frame puts the points on each frame the film holds, once, under
// the frame's own number.
TEST_F(Digitising, APhonesFilmIsDigitisedOnEveryFrameItHolds)
{
    f1Video* v = start(Films::kPhone, 1);
    EXPECT_EQ(data(v)->mFrameN, 110);
    for (int from : {47, 97}) {
        v->Slider1->setValue(from);
        for (int f = from + 1; f <= from + 6; ++f) {
            key(v, Qt::Key_Space);
            ASSERT_EQ(gStepN, f);
            ASSERT_EQ(Films::Shown(v->picVideoWindow->Picture()), f);
            EXPECT_EQ(data(v)->txtFrameN->text(), QString::number(f));
            click(v, {10.0 + f % 50, 30});
        }
        key(v, Qt::Key_Backspace);
        for (int f = from + 1; f <= from + 6; ++f)
            EXPECT_FLOAT_EQ(stored(v, 0, f).X, 10.0f + f % 50) << f;
        EXPECT_FLOAT_EQ(stored(v, 0, from).X, 0) << from;
    }
    closeSaving(v, Dialogs::Answer::No);
}

TEST_F(Digitising, TheAngleModeMeasuresAtTheMiddleOfTheLastThreePoints)
{
    const std::vector<VideoIDRec> rows = gVidDigit.VideoID;
    f1Video* v = start(Films::kBusy, 0);
    fVidDigit* w = data(v);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(v->mDigMode, 1);
    EXPECT_TRUE(w->frBody->isHidden());
    click(v, {10, 50});
    // One or two points measure nothing yet.
    EXPECT_TRUE(w->txtCoords[2]->text().isEmpty());
    click(v, {10, 10});
    EXPECT_TRUE(w->txtCoords[2]->text().isEmpty());
    click(v, {50, 10});
    EXPECT_EQ(w->txtCoords[2]->text(), QStringLiteral("90.0"));
    ASSERT_TRUE(v->mAngle.has_value());
    EXPECT_NEAR(*v->mAngle, 90, 1e-9);
    EXPECT_EQ(w->txtCoords[0]->text(), QStringLiteral("50"));
    // The fourth drops the first: now at (50, 10) between (10, 10) and (90, 50).
    click(v, {90, 50});
    EXPECT_EQ(w->txtCoords[2]->text(), QStringLiteral("135.0"));
    EXPECT_EQ(v->DotPos(0), QPointF(10, 10));
    EXPECT_EQ(v->DotPos(1), QPointF(50, 10));
    EXPECT_EQ(v->DotPos(2), QPointF(90, 50));
    // A mark dragged moves its point and the angle follows.
    drag(v, {90, 50}, {50, 50});
    EXPECT_EQ(w->txtCoords[2]->text(), QStringLiteral("90.0"));
    EXPECT_EQ(v->DotPos(2), QPointF(50, 50));
    // The last point dragged onto the middle one: an arm of no length, no angle.
    drag(v, {50, 50}, {50, 10});
    EXPECT_TRUE(w->txtCoords[2]->text().isEmpty());
    EXPECT_FALSE(v->mAngle.has_value());
    // The middle one dragged away: at (50, 90) between (10, 10) and (50, 10).
    drag(v, {50, 10}, {50, 90});
    EXPECT_EQ(v->DotPos(1), QPointF(50, 90));
    EXPECT_EQ(w->txtCoords[2]->text(), QStringLiteral("26.6"));
    // Steps keep the three points; nothing is stored and the session's tables stay.
    key(v, Qt::Key_Space);
    EXPECT_TRUE(v->DotShown(2));
    EXPECT_FALSE(v->DigitDataChanged());
    EXPECT_EQ(gVidDigit.VideoID.size(), rows.size());
    EXPECT_TRUE(gVidDigit.VidCoords.empty());
    v->close();
}

TEST_F(Digitising, RowsAndTracksGoThroughTheSessionFileAndComeBack)
{
    f1Video* v = start(Films::kBusy, 1);
    const QString id = v->DigitSampleID();
    EXPECT_EQ(id, QStringLiteral("V0"));
    // The video's fresh row is in the table at once.
    ASSERT_EQ(gVidDigit.VideoID.size(), 1u);
    EXPECT_EQ(gVidDigit.VideoID[0].VideoFN, shortName(Films::kBusy));
    EXPECT_EQ(gVidDigit.VideoID[0].Saved, 0);
    for (int f = 0; f < 3; ++f) {
        for (int i = 0; i < 4; ++i)
            click(v, {40.0 + 30 * i + f, 100.0 + 10 * i});
        key(v, Qt::Key_Space);
    }
    data(v)->cmdSave->click();
    closeSaved(v);

    const SessionRec r = readBack();
    ASSERT_EQ(r.VidDigit.VideoID.size(), 1u);
    const VideoIDRec& row = r.VidDigit.VideoID[0];
    EXPECT_EQ(row.SampleID, id);
    EXPECT_EQ(row.VideoFN, shortName(Films::kBusy));
    EXPECT_EQ(row.Saved, 1);
    EXPECT_EQ(row.FrameCount, 75);
    EXPECT_FLOAT_EQ(row.Duration, 3);
    EXPECT_EQ(row.PointsUBound, 3);
    ASSERT_EQ(r.VidDigit.VidCoords.size(), 4u);
    ASSERT_EQ(r.VidDigit.VidAngles.size(), 4u);
    const VidTrackRec& knee = r.VidDigit.VidCoords[2];
    EXPECT_EQ(knee.SampleID, id);
    EXPECT_EQ(knee.PointID, QStringLiteral("P3"));
    EXPECT_EQ(knee.FrameCount, 75);
    EXPECT_EQ(knee.LastFrame, 2);
    ASSERT_EQ(knee.Points.size(), 76u);
    EXPECT_FLOAT_EQ(knee.Points[2].X, 102);
    EXPECT_FLOAT_EQ(knee.Points[2].Y, 120);
    EXPECT_GT(r.VidDigit.VidAngles[1].Points[1].X, 0);
    EXPECT_EQ(r.VidDigit.VidAngles[1].PointID, QStringLiteral("P2"));

    // Read as the program reads it at start, "Play+ Body" shows the stored points.
    gSess = SessionRec{};
    ASSERT_TRUE(mTextIO::ReadSessionFile(sessionPath, gSess, QStringLiteral("Any")));
    gSelSampleID.clear();
    f1Video* again = start(Films::kBusy, 2);
    EXPECT_EQ(again->DigitSampleID(), id);
    EXPECT_EQ(gSelSampleID, id);
    EXPECT_TRUE(again->DotShown(3));
    EXPECT_EQ(again->DotPos(3), QPointF(130, 130));
    again->cmdVidContr[f1Video::kNext]->click();
    EXPECT_EQ(again->DotPos(2), QPointF(101, 120));
    again->cmdVidContr[f1Video::kNext]->click();
    again->cmdVidContr[f1Video::kNext]->click();
    EXPECT_FALSE(again->DotShown(0));
    // Nothing changed: closing asks nothing and the file keeps the tracks.
    again->close();
    QApplication::processEvents();
    EXPECT_EQ(readBack().VidDigit.VidCoords.size(), 4u);

    // "Dig. Body" starts the same video afresh.
    f1Video* fresh = start(Films::kBusy, 1);
    EXPECT_EQ(fresh->DigitSampleID(), id);
    EXPECT_FALSE(fresh->DotShown(0));
    EXPECT_EQ((*fresh->Coords())[0].LastFrame, 0);
    fresh->close();
}

TEST_F(Digitising, OtherVideosRowsAndTracksStay)
{
    // A video digitised earlier, with its row and tracks.
    const QString other = shortName(Films::kTenSeconds);
    gVidDigit.VideoID = {{QStringLiteral("V0"), other, 0, 1, 250, 10, 3, 0, 0}};
    std::vector<VidTrackRec> coords, angles;
    DigitTables::EmptyTracks(QStringLiteral("V0"), 250, coords, angles);
    coords[1].Points[7] = {33, 44};
    coords[1].LastFrame = 7;
    gVidDigit.VidCoords = coords;
    gVidDigit.VidAngles = angles;
    // The sample ID left by that digitising is not this video's.
    gSelSampleID = QStringLiteral("V0");

    f1Video* v = start(Films::kBusy, 2);
    EXPECT_EQ(v->DigitSampleID(), QStringLiteral("V1"));
    EXPECT_EQ(gSelSampleID, QStringLiteral("V1"));
    ASSERT_EQ(gVidDigit.VideoID.size(), 2u);
    EXPECT_EQ(gVidDigit.VideoID[0].VideoFN, other);
    EXPECT_EQ(gVidDigit.VideoID[0].Saved, 1);
    EXPECT_EQ(gVidDigit.VideoID[1].VideoFN, shortName(Films::kBusy));
    EXPECT_FALSE(v->DotShown(1));
    click(v, {5, 6});
    data(v)->cmdSave->click();
    closeSaved(v);

    const SessionRec r = readBack();
    ASSERT_EQ(r.VidDigit.VideoID.size(), 2u);
    EXPECT_EQ(r.VidDigit.VideoID[0].SampleID, QStringLiteral("V0"));
    EXPECT_EQ(r.VidDigit.VideoID[0].VideoFN, other);
    EXPECT_EQ(r.VidDigit.VideoID[1].SampleID, QStringLiteral("V1"));
    EXPECT_EQ(r.VidDigit.VideoID[1].Saved, 1);
    ASSERT_EQ(r.VidDigit.VidCoords.size(), 8u);
    EXPECT_EQ(r.VidDigit.VidCoords[1].SampleID, QStringLiteral("V0"));
    EXPECT_FLOAT_EQ(r.VidDigit.VidCoords[1].Points[7].X, 33);
    EXPECT_EQ(r.VidDigit.VidCoords[1].LastFrame, 7);
    EXPECT_EQ(r.VidDigit.VidCoords[4].SampleID, QStringLiteral("V1"));
    EXPECT_FLOAT_EQ(r.VidDigit.VidCoords[4].Points[0].X, 5);

    // Starting the other video again finds its own ID and tracks.
    f1Video* w = start(Films::kTenSeconds, 2);
    EXPECT_EQ(w->DigitSampleID(), QStringLiteral("V0"));
    EXPECT_EQ((*w->Coords())[1].LastFrame, 7);
    w->close();
}

TEST_F(Digitising, SaveDataAsksBeforeRewritingASavedRow)
{
    f1Video* v = start(Films::kBusy, 1);
    fVidDigit* w = data(v);
    ASSERT_NE(w, nullptr);
    w->cmdSave->click();
    ASSERT_EQ(gVidDigit.VideoID.size(), 1u);
    EXPECT_EQ(gVidDigit.VideoID[0].Saved, 1);
    EXPECT_EQ(readBack().VidDigit.VideoID[0].Saved, 1);

    // Once saved, a second save asks; Cancel keeps the row, says so and still writes the file.
    gVidDigit.VideoID[0].Duration = 99;
    TestEnv::WriteFile(sessionPath, "Main\r\nEnd\r\nEOF\r\n");
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::Cancel));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    w->cmdSave->click();
    const auto& h = Dialogs::History();
    ASSERT_GE(h.size(), 2u);
    const Dialogs::Shown& ask = h[h.size() - 2];
    EXPECT_EQ(ask.text, QStringLiteral("Would you like to  rewrite/append the video data?"));
    EXPECT_EQ(ask.title, QStringLiteral("Video data for the sample V0 and video file ") + shortName(Films::kBusy)
                             + QStringLiteral(" already exists!"));
    EXPECT_EQ(ask.buttons, Dialogs::Buttons::OKCancel);
    EXPECT_EQ(h.back().text, QStringLiteral("Video ID data was not saved!"));
    EXPECT_EQ(h.back().title, QStringLiteral("Warning!"));
    EXPECT_FLOAT_EQ(gVidDigit.VideoID[0].Duration, 99);
    EXPECT_FLOAT_EQ(readBack().VidDigit.VideoID[0].Duration, 99);

    // OK rewrites it.
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    w->cmdSave->click();
    EXPECT_FLOAT_EQ(gVidDigit.VideoID[0].Duration, 3);
    EXPECT_EQ(gVidDigit.VideoID.size(), 1u);
    v->close();
}

TEST_F(Digitising, SaveDataWritesThePointsWithTheRow)
{
    f1Video* v = start(Films::kBusy, 1);
    for (int i = 0; i < 4; ++i)
        click(v, {40.0 + 30 * i, 100.0 + 10 * i});
    key(v, Qt::Key_Space);
    // Points on the frame shown, not stored by a step yet.
    click(v, {45, 105});
    click(v, {75, 115});
    data(v)->cmdSave->click();

    // The file marks the row saved and holds the points it was saved with.
    const SessionRec r = readBack();
    ASSERT_EQ(r.VidDigit.VideoID.size(), 1u);
    EXPECT_EQ(r.VidDigit.VideoID[0].Saved, 1);
    ASSERT_EQ(r.VidDigit.VidCoords.size(), 4u);
    const VidTrackRec& hip = r.VidDigit.VidCoords[1];
    EXPECT_EQ(hip.LastFrame, 1);
    EXPECT_FLOAT_EQ(hip.Points[0].X, 70);
    EXPECT_FLOAT_EQ(hip.Points[0].Y, 110);
    EXPECT_FLOAT_EQ(hip.Points[1].X, 75);
    EXPECT_FLOAT_EQ(hip.Points[1].Y, 115);
    EXPECT_GT(r.VidDigit.VidAngles[1].Points[1].X, 0);
    EXPECT_FALSE(v->DigitDataChanged());

    // A point moved after the save is asked about again.
    click(v, {100, 125});
    EXPECT_TRUE(v->DigitDataChanged());
    closeSaving(v, Dialogs::Answer::Yes);
    EXPECT_FLOAT_EQ(readBack().VidDigit.VidCoords[2].Points[1].X, 100);
}

TEST_F(Digitising, OpeningAnotherSessionSavesThePointsInTheirOwn)
{
    const QByteArray other = "Main\r\nEnd\r\nEOF\r\n";
    const QString chosen = TestEnv::ScratchFolder() + QStringLiteral("/other.txt");
    TestEnv::WriteFile(chosen, other);
    f1Video* v = start(Films::kBusy, 1);
    click(v, {70, 80});

    // File > Open: the video window asks as it closes, while its session is still current.
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, chosen));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::Yes));
    main->mnuFileOpen->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Dialogs::Pending(), 0);
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("Save data?"));
    EXPECT_TRUE(main->isHidden());
    EXPECT_EQ(gCurrentFile, chosen);
    EXPECT_EQ(TestEnv::ReadFile(chosen), other);
    const SessionRec r = readBack();
    ASSERT_EQ(r.VidDigit.VidCoords.size(), 4u);
    EXPECT_FLOAT_EQ(r.VidDigit.VidCoords[0].Points[0].X, 70);
}

TEST_F(Digitising, WithoutASessionNothingIsWritten)
{
    gCurrentFile.clear();
    mGlobData::SetCurrentFile(QString());
    f1Video* v = start(Films::kBusy, 1);
    click(v, {30, 30});
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    data(v)->cmdSave->click();
    EXPECT_TRUE(Dialogs::History().back().text.contains(QStringLiteral("The video data were not saved.")));
    // The tracks still reach the session record.
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::Yes));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    v->close();
    QApplication::processEvents();
    EXPECT_EQ(Dialogs::Pending(), 0);
    EXPECT_TRUE(Dialogs::History().back().text.contains(QStringLiteral("The digitised points were not saved.")));
    ASSERT_EQ(gVidDigit.VidCoords.size(), 4u);
    EXPECT_FLOAT_EQ(gVidDigit.VidCoords[0].Points[0].X, 30);
}

TEST_F(Digitising, PointsPlacedAfterDigitisingEndedAreNotLost)
{
    f1Video* v = start(Films::kBusy, 1);
    click(v, {70, 80});
    // Closing the data window ends digitising; the video window still asks when it closes.
    data(v)->close();
    QApplication::processEvents();
    EXPECT_FALSE(v->IsInDigit);
    // Clicks no longer place anything.
    click(v, {10, 10});
    closeSaving(v, Dialogs::Answer::Yes);
    const SessionRec r = readBack();
    ASSERT_EQ(r.VidDigit.VidCoords.size(), 4u);
    EXPECT_FLOAT_EQ(r.VidDigit.VidCoords[0].Points[0].X, 70);
    EXPECT_EQ(r.VidDigit.VidCoords[1].Points[0].X, 0);
}

TEST_F(Digitising, AnotherFilmEndsDigitisingAndKeepsTheFirstFilmsPoints)
{
    f1Video* v = start(Films::kBusy, 1);
    click(v, {70, 80});
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, Films::Path(Films::kShort)));
    v->cmdChangeFile->click();
    EXPECT_EQ(v->mShortFN, shortName(Films::kShort));
    EXPECT_FALSE(v->IsInDigit);
    // The points belong to the first film and are saved as its own.
    closeSaving(v, Dialogs::Answer::Yes);
    const SessionRec r = readBack();
    ASSERT_EQ(r.VidDigit.VideoID.size(), 1u);
    EXPECT_EQ(r.VidDigit.VideoID[0].VideoFN, shortName(Films::kBusy));
    ASSERT_EQ(r.VidDigit.VidCoords.size(), 4u);
    EXPECT_EQ(r.VidDigit.VidCoords[0].FrameCount, 75);
    EXPECT_FLOAT_EQ(r.VidDigit.VidCoords[0].Points[0].X, 70);
}

TEST_F(Digitising, ThePointsTableChangedUnderwayBreaksNothing)
{
    f1Video* v = start(Films::kBusy, 1);
    click(v, {10, 10});
    // The table editor's OK leaves fewer points, unlinked.
    gVidDots.resize(2);
    for (VidDotRec& d : gVidDots)
        d.StartSegs.clear(), d.EndSegs.clear();
    gVidSegs.clear();
    for (int i = 0; i < 5; ++i)
        click(v, {20.0 + 10 * i, 30});
    key(v, Qt::Key_Space);
    key(v, Qt::Key_Backspace);
    EXPECT_EQ(v->DotPos(1), QPointF(60, 30));
    EXPECT_FALSE(v->DotShown(2));
    // More points than when digitising started: the new ones wait for the next start.
    gVidDots.resize(6);
    click(v, {90, 90});
    key(v, Qt::Key_Space);
    closeSaving(v, Dialogs::Answer::No);
}

TEST_F(Digitising, BodyPointsNeedAPointsTable)
{
    gVidDots.clear();
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    f1Video* v = start(Films::kBusy, 1);
    EXPECT_FALSE(v->IsInDigit);
    EXPECT_EQ(v->mVidDigit, nullptr);
    EXPECT_TRUE(Dialogs::History().back().text.startsWith(QStringLiteral("There are no points to digitise.")));
    // The angle mode needs none.
    v->cmdDigIt_Click(0);
    EXPECT_TRUE(v->IsInDigit);
    v->close();
}

// The commands that digitise body points say at once that there are none to
// digitise, before a file or a sample is asked for, and open no window: the
// video window they left open was opened again, a second copy, at the next try.
TEST_F(Digitising, WithoutPointsTheCommandsSaySoAndOpenNothing)
{
    gVidDots.clear();
    const std::pair<const char*, QAction*> commands[] = {
        {"Digitise Video", main->mnuVidDigit},
        {"Digitise Video again", main->mnuVidDigit},
        {"Anthropometry", main->mnuCalibrAnthro},
    };
    for (const auto& [name, action] : commands) {
        SCOPED_TRACE(name);
        Dialogs::SetScripted(true);
        Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
        action->trigger();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(Dialogs::History().size(), 1u);
        EXPECT_EQ(Dialogs::History()[0].kind, Dialogs::Kind::Message);
        EXPECT_TRUE(Dialogs::History()[0].text.startsWith(QStringLiteral("There are no points to digitise.")));
        EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
    }
}

TEST_F(Digitising, AStillPictureIsDigitisedFromAnthropometry)
{
    EXPECT_FALSE(frmMain::UnbuiltCommands().contains(QStringLiteral("mnuCalibrAnthro")));
    EXPECT_TRUE(main->mnuCalibrAnthro->isEnabled());
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, Films::Path(Films::kStill)));
    main->mnuCalibrAnthro->trigger();
    QApplication::processEvents();
    const Dialogs::Shown& asked = Dialogs::History().front();
    EXPECT_EQ(asked.title, QStringLiteral("JPG File to Open"));
    EXPECT_EQ(asked.filter, QStringLiteral("All Files (*.jpg)"));
    f1Video* v = lastVideo();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->IsInDigit);
    EXPECT_EQ(v->mDigMode, 2);
    ASSERT_NE(data(v), nullptr);
    EXPECT_EQ(v->mFrameN, 0);
    click(v, {40, 30});
    click(v, {10, 50});
    // A still is one frame: a step shows it again with its points.
    key(v, Qt::Key_Space);
    EXPECT_EQ(gStepN, 0);
    EXPECT_TRUE(v->DotShown(0));
    EXPECT_EQ(v->DotPos(1), QPointF(10, 50));
    EXPECT_FALSE(v->DotShown(2));
    data(v)->cmdSave->click();
    closeSaved(v);
    const SessionRec r = readBack();
    ASSERT_EQ(r.VidDigit.VideoID.size(), 1u);
    EXPECT_EQ(r.VidDigit.VideoID[0].VideoFN, QStringLiteral("still"));
    EXPECT_EQ(r.VidDigit.VideoID[0].FrameCount, 0);
    EXPECT_EQ(r.VidDigit.VidCoords[0].FrameCount, 0);
    EXPECT_FLOAT_EQ(r.VidDigit.VidCoords[0].Points[0].X, 40);

    // Cancelled, the command opens nothing.
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, QString()));
    main->mnuCalibrAnthro->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
}

TEST_F(Digitising, DigitiseVideoAsksTheFileThenTheSample)
{
    EXPECT_FALSE(frmMain::UnbuiltCommands().contains(QStringLiteral("mnuVidDigit")));
    EXPECT_TRUE(main->mnuVidDigit->isEnabled());
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, Films::Path(Films::kShort)));
    bool chooser = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<dSamples*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        chooser = true;
        dlg->CancelButton->click();
    });
    main->mnuVidDigit->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(chooser);
    EXPECT_EQ(Dialogs::History().front().title, QStringLiteral("Video File to Open"));
    Films::ExpectFilmChooser(Dialogs::History().front());
    f1Video* v = lastVideo();
    // Digitising body points on the stored data, whatever was chosen.
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->IsInDigit);
    EXPECT_EQ(gSelSampleID, QStringLiteral("V0"));
    v->close();

    // A file that does not open opens no window.
    Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, Films::Path(Films::kNoFilm)));
    Dialogs::Queue(Dialogs::Say(Dialogs::Answer::OK));
    QTimer::singleShot(0, [&] {
        if (auto* dlg = qobject_cast<dSamples*>(QApplication::activeModalWidget()))
            dlg->CancelButton->click();
    });
    main->mnuVidDigit->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Dialogs::History().back().text, QStringLiteral("Can't open file: ") + Films::Path(Films::kNoFilm));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main->mdiArea->subWindowList().isEmpty());
}

// Where the data window goes beside its film: the first side whose room takes
// it at its own size (right, below, left, above); else on the right with width
// taken from the film, down to the film's least; else the first side with room
// for its least size.
TEST(DigitisingLayout, TheDataWindowTakesTheFirstSideWithRoom)
{
    const QRect area(0, 0, 1000, 600);
    const QSize own(300, 200), least(250, 150);
    struct Case {
        const char* name;
        QRect area, video;
        QSize videoLeast;
        QRect expectedVideo, expectedOther;
    } cases[] = {
        {"right", area, {0, 0, 400, 300}, {500, 150}, {0, 0, 400, 300}, {400, 0, 300, 200}},
        {"right, kept in the area's height", area, {0, 500, 400, 100}, {300, 100}, {0, 500, 400, 100},
         {400, 400, 300, 200}},
        {"below", area, {0, 0, 800, 300}, {500, 150}, {0, 0, 800, 300}, {0, 300, 300, 200}},
        {"left", area, {500, 0, 500, 600}, {500, 150}, {500, 0, 500, 600}, {200, 0, 300, 200}},
        {"above", area, {0, 350, 1000, 250}, {1000, 150}, {0, 350, 1000, 250}, {0, 150, 300, 200}},
        {"right, the film narrowed for it", area, {0, 0, 800, 500}, {500, 150}, {0, 0, 700, 500},
         {700, 0, 300, 200}},
        {"right, the film narrowed to its least", area, {0, 0, 800, 600}, {720, 150}, {0, 0, 720, 600},
         {720, 0, 280, 200}},
        {"below at its least", {0, 0, 800, 600}, {0, 0, 700, 450}, {700, 150}, {0, 0, 700, 450},
         {0, 450, 300, 150}},
        {"no room at all: over the film", {0, 0, 600, 400}, {0, 0, 550, 400}, {500, 150}, {0, 0, 550, 400},
         {300, 0, 300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VideoLayout::Beside b = VideoLayout::PlaceBeside(c.area, c.video, c.videoLeast, own, least);
        EXPECT_EQ(b.video, c.expectedVideo);
        EXPECT_EQ(b.other, c.expectedOther);
    }
}

// A film's frame is kept in the room over the control panel: cut at its
// bottom and right edges, not below its least size, then moved inside.
TEST(DigitisingLayout, AFilmKeepsToTheRoomOverThePanel)
{
    const QRect room(0, 0, 1000, 500);
    const QSize least(500, 200);
    struct Case {
        QRect frame, expected;
    } cases[] = {
        {{0, 0, 600, 400}, {0, 0, 600, 400}},
        {{0, 300, 600, 400}, {0, 300, 600, 200}},
        {{0, 400, 600, 400}, {0, 300, 600, 200}},
        {{600, 0, 600, 300}, {500, 0, 500, 300}},
        {{0, 0, 1200, 900}, {0, 0, 1000, 500}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoLayout::KeepInRoom(c.frame, room, least), c.expected) << c.frame.x() << "," << c.frame.y();
}

// A window with a place of its own keeps it unless it covers the film; then
// it stands beside the film, at the size given for that.
TEST(DigitisingLayout, AKeptPlaceOverTheFilmGivesWay)
{
    const QRect area(0, 0, 1000, 600);
    const QRect video(0, 0, 400, 300);
    const QSize videoLeast(300, 150), least(250, 150);
    struct Case {
        const char* name;
        QRect kept;
        QSize beside;
        QRect expectedVideo, expectedOther;
    } cases[] = {
        {"off the film", {500, 100, 300, 200}, {}, video, {500, 100, 300, 200}},
        {"below the film", {0, 350, 300, 200}, {}, video, {0, 350, 300, 200}},
        {"over the film", {100, 100, 300, 200}, {}, video, {400, 0, 300, 200}},
        {"over the film at the size beside it", {0, 0, 1000, 600}, {600, 600}, video, {400, 0, 600, 600}},
        {"partly outside: cut to its least, moved in", {900, 400, 300, 200}, {}, video, {750, 400, 250, 200}},
        {"partly outside, moved in onto the film", {-200, 100, 300, 200}, {}, video, {400, 0, 300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VideoLayout::Beside b = VideoLayout::GiveWay(area, video, videoLeast, c.kept, least, c.beside);
        EXPECT_EQ(b.video, c.expectedVideo);
        EXPECT_EQ(b.other, c.expectedOther);
    }
}

// Play > Digitise Video in the main window as it first opens: the data window
// stands beside the film, inside the client area, never over the points
// placed on it; a large film is narrowed to make it room.
TEST_F(Digitising, InTheDefaultMainWindowTheDataWindowStandsBesideTheFilm)
{
    main->resize(1024, 720);
    QApplication::processEvents();
    const QRect client = main->mdiArea->viewport()->rect();
    for (Films::Kind film : {Films::kBusy, Films::kLarge}) {
        SCOPED_TRACE(Films::Path(film).toStdString());
        for (const char* key : {"Left", "Top", "Width", "Height"})
            Settings::DeleteSetting(QStringLiteral("VidDigit"), QString::fromLatin1(key));
        Dialogs::Queue(Dialogs::Pick(Dialogs::Kind::FileOpen, Films::Path(film)));
        ChooserAnswer::Queue(-1);
        main->mnuVidDigit->trigger();
        QApplication::processEvents();
        f1Video* v = lastVideo();
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(v->IsInDigit);
        fVidDigit* w = data(v);
        ASSERT_NE(w, nullptr);
        const QRect video = frame(v)->geometry(), other = frame(w)->geometry();
        EXPECT_FALSE(video.intersects(other)) << video.right() << " " << other.left();
        EXPECT_TRUE(client.contains(video));
        EXPECT_TRUE(client.contains(other));
        EXPECT_TRUE(WindowFit::Problems(w).isEmpty()) << WindowFit::Problems(w).join(u'\n').toStdString();
        EXPECT_TRUE(WindowFit::Problems(v).isEmpty()) << WindowFit::Problems(v).join(u'\n').toStdString();
        // The readout shows every column of the points: none is scrolled out of sight.
        for (QLabel* l : {w->Label3, w->Label4, w->Label5, w->lbA.front()})
            EXPECT_EQ(l->visibleRegion().boundingRect(), l->rect()) << l->objectName().toStdString();
        Films::Screenshot(main.get(), QStringLiteral("DigitisingDefaultWindow_%1").arg(int(film)));
        v->close();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The data window opens beside its film and keeps its place from then on,
// unless that place would cover the film: then it stands beside it again.
TEST_F(Digitising, TheDataWindowSitsBesideTheVideoAndKeepsAPlaceOffIt)
{
    f1Video* v = start(Films::kBusy, 1);
    fVidDigit* w = data(v);
    ASSERT_NE(w, nullptr);
    const QRect film = frame(v)->geometry();
    const QRect beside(QPoint(film.right() + 1, film.y()), frame(w)->size());
    EXPECT_EQ(frame(w)->geometry(), beside);
    EXPECT_TRUE(WindowFit::Problems(w).isEmpty()) << WindowFit::Problems(w).join(u'\n').toStdString();
    struct Case {
        const char* name;
        QPoint movedTo;
        QPoint expected;
    } cases[] = {
        {"off the film", {film.right() + 60, 40}, {film.right() + 60, 40}},
        {"over the film", {40, 300}, beside.topLeft()},
        {"over the film's corner", {film.right() - 30, film.bottom() - 30}, beside.topLeft()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Body points, then the angle mode's smaller window.
        for (int index : {1, 0}) {
            frame(data(v))->move(c.movedTo);
            data(v)->close();
            QApplication::processEvents();
            EXPECT_FALSE(v->IsInDigit);
            EXPECT_TRUE(Settings::HasSetting(QStringLiteral("VidDigit"), QStringLiteral("Left")));
            v->cmdDigIt_Click(index);
            QApplication::processEvents();
            ASSERT_NE(data(v), nullptr);
            EXPECT_EQ(frame(data(v))->pos(), c.expected) << "mode " << index;
            EXPECT_EQ(frame(v)->geometry(), film);
            EXPECT_EQ(WindowFit::Problems(data(v)).join(u'\n').toStdString(), "");
        }
        QApplication::processEvents();
        Films::Screenshot(main.get(), QStringLiteral("DigitisingKeptPlace_%1").arg(int(&c - cases)));
    }
    // The film grown by its scale does not cover the window either.
    v->optSize[2]->click();
    QApplication::processEvents();
    EXPECT_FALSE(frame(v)->geometry().intersects(frame(data(v))->geometry()));
    EXPECT_TRUE(main->mdiArea->viewport()->rect().contains(frame(v)->geometry()));
    EXPECT_TRUE(main->mdiArea->viewport()->rect().contains(frame(data(v))->geometry()));
    QApplication::processEvents();
    Films::Screenshot(main.get(), QStringLiteral("DigitisingAt200"));
    closeSaved(v);
}

TEST_F(Digitising, Screenshot)
{
    f1Video* v = start(Films::kBusy, 1);
    // A rower side on: shoulder, hip, knee, ankle.
    for (const QPointF& p : {QPointF(120, 50), QPointF(100, 140), QPointF(190, 110), QPointF(230, 190)})
        click(v, p);
    QApplication::processEvents();
    if (!Films::Screenshot(main.get(), QStringLiteral("digitising")))
        GTEST_SKIP() << "KESTANE_SCREENSHOTS not set";
    v->optSize[2]->click();
    QApplication::processEvents();
    Films::Screenshot(frame(v), QStringLiteral("digitising_200"));
    Films::Screenshot(frame(data(v)), QStringLiteral("fVidDigit_body"));
    closeSaving(v, Dialogs::Answer::No);

    f1Video* a = start(Films::kBusy, 0);
    for (const QPointF& p : {QPointF(60, 60), QPointF(160, 160), QPointF(260, 80)})
        click(a, p);
    QApplication::processEvents();
    Films::Screenshot(frame(a), QStringLiteral("digitising_angle"));
    Films::Screenshot(frame(data(a)), QStringLiteral("fVidDigit_angle"));
    a->close();

    // A long points table scrolls inside its frame.
    gVidDots.resize(18);
    for (size_t i = 4; i < gVidDots.size(); ++i) {
        gVidDots[i].PointID = QStringLiteral("Q%1").arg(i);
        gVidDots[i].PointName = QStringLiteral("Point number %1").arg(i);
    }
    f1Video* many = start(Films::kStill, 1);
    for (int i = 0; i < 18; ++i)
        click(many, QPointF(4 + 4 * i, 5 + 3 * i));
    QApplication::processEvents();
    EXPECT_TRUE(WindowFit::Problems(data(many)).isEmpty()) << WindowFit::Problems(data(many)).join(u'\n').toStdString();
    Films::Screenshot(frame(data(many)), QStringLiteral("fVidDigit_many"));
    closeSaving(many, Dialogs::Answer::No);
}

} // namespace
