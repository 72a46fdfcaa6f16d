// Digitising on the video window: body points placed, dragged and stored frame
// by frame, and the three-point angle.
//
// Points live in the film's own pixels, so the marks stay on the body at any
// scale or window size. The window keeps its own marks (a mark per point of
// gVidDots, a line per segment of gVidSegs; three marks and two lines in the
// angle mode) and writes the point and segment tables' current positions as
// it places points. A point stored at (0, 0) was never placed on that frame:
// it is not drawn, and the next click places the first point not shown.
// Stepping to another frame stores the points of the frame shown, all of them
// (a point not placed there keeps where it stood last), into this film's
// tracks; "Save Data", or closing the window answering "Save data?", copies
// the tracks into the session's tables (under the film's sample ID, other
// films' tracks left alone) and rewrites the session file.
#include "playback/f1Video.h"

#include "core/MainFormLink.h"
#include "core/PlayClock.h"
#include "core/mGlobData.h"
#include "core/mGlobFunc.h"
#include "core/mTextIO.h"
#include "core/mVidDigit.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "playback/DigitTables.h"
#include "playback/VideoPicture.h"
#include "playback/fVidDigit.h"

#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr double kDegrees = 180 / 3.14159265358979;
// A mark is a square of this many pixels around its point; the pointer is on
// it strictly inside.
constexpr double kMarkSize = 7;

// None where an arm has no length: a point on the vertex gives no direction.
std::optional<double> angleDegrees(QPointF a, QPointF v, QPointF b)
{
    const std::optional<double> r = mGlobFunc::AngleAtVertex(a, v, b);
    return r ? std::optional<double>(*r * kDegrees) : std::nullopt;
}

// The angle box: the angle, or empty for none.
QString angleText(std::optional<double> a) { return a ? NumText::Format(*a, QStringLiteral("0.0")) : QString(); }

} // namespace

struct f1Video::Digitising {
    struct Mark {
        QPointF pos;      // film pixels
        bool shown = false;
        float angle = 0;  // degrees, body points
    };
    struct Line {
        QPointF from, to;
        bool shown = false;
    };
    // The film digitised, as it was when digitising started.
    QString fileName, shortFN, sampleID;
    int32_t frames = 0;
    bool body = false;
    std::vector<Mark> dots;
    std::vector<Line> segs;
    int32_t curPt = 0;
    bool overPt = false;
    int32_t hitPt = -1;
    bool dragging = false;
    bool frameDirty = false;
    bool dataChanged = false;
    std::array<QPointF, 3> anglePts{};
    std::vector<VidTrackRec> coords, angles;
    // The frame whose points the marks show.
    int32_t shownFrame = -1;

    size_t points() const { return std::min(dots.size(), gVidDots.size()); }
    bool holds(int32_t frame) const { return frame >= 0 && frame <= frames; }
};

void f1Video::DigitisingDeleter::operator()(Digitising* d) const { delete d; }

namespace {

fVidDigit* dataWindow(const QPointer<QWidget>& w) { return qobject_cast<fVidDigit*>(w.data()); }

} // namespace

// ---------------------------------------------------------------- starting and ending

bool f1Video::HasBodyPoints()
{
    if (!gVidDots.empty())
        return true;
    Dialogs::MsgBox(QStringLiteral("There are no points to digitise. Set them up with Play > Setup Points first."),
                    Dialogs::Buttons::OK, QStringLiteral("Warning!"));
    return false;
}

void f1Video::cmdDigIt_Click(int Index)
{
    if (IsInDigit || Index < 0 || Index > 3 || !mFile.IsOpen())
        return;
    const bool body = Index != 0;
    if (body && !HasBodyPoints())
        return;
    // What an earlier digitising in this window left unsaved is not dropped unasked.
    if (DigitDataChanged()
        && Dialogs::MsgBox(QStringLiteral("Save data?"), Dialogs::Buttons::YesNo, QStringLiteral("Warning"))
               == Dialogs::Answer::Yes)
        SaveRower();
    if (QPointer<QWidget> old = mVidDigit) {
        mVidDigit = nullptr;
        old->close();
    }

    mVidDigit::LinkSegsToDots();
    // "Dig. Angle" and "Play+ Body" digitise for the chosen sample and take its
    // stored tracks; "Dig. Body" and a still picture start empty.
    const bool onStored = Index == 0 || Index == 2;
    const DigitTables::VideoKey key = DigitTables::FindVideo(mShortFN, onStored ? gSelSampleID : QString());
    if (onStored)
        gSelSampleID = key.SampleID;

    auto* d = new Digitising;
    d->fileName = mFileName;
    d->shortFN = mShortFN;
    d->sampleID = key.SampleID;
    d->frames = mFrameN;
    d->body = body;
    d->dots.assign(body ? gVidDots.size() : 3, {});
    d->segs.assign(body ? gVidSegs.size() : 2, {});
    DigitTables::EmptyTracks(key.SampleID, mFrameN, d->coords, d->angles);
    if (onStored && key.Found)
        DigitTables::LoadTracks(d->coords, d->angles);
    mDigit.reset(d);
    mDigMode = body ? 2 : 1;

    auto* w = new fVidDigit;
    w->mVideo = this;
    w->mVidFN = mShortFN;
    w->mDuration = mDuration;
    w->mFrameN = mFrameN;
    w->mSampleID = key.SampleID;
    // The angle mode stores nothing, so it leaves the session's tables alone.
    if (body)
        DigitTables::ResetVideo(key.SampleID, mShortFN, mFrameN, mDuration, d->coords, d->angles);
    w->InitControls(body ? 2 : 1);
    // The readout goes with its video.
    connect(this, &QObject::destroyed, w, [w] {
        w->mVideo = nullptr;
        w->close();
    });
    mVidDigit = w;
    if (!gMainForm || !gMainForm->AddChildWindow(w)) {
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
    }

    IsInDigit = true;
    picVideoWindow->setCursor(Qt::CrossCursor);
    DoStep(0);
}

void f1Video::StopDigitising()
{
    IsInDigit = false;
    if (mDigit)
        mDigit->dragging = false;
    picVideoWindow->unsetCursor();
    picVideoWindow->update();
}

bool f1Video::DigitDataChanged() const { return mDigit && (mDigit->frameDirty || mDigit->dataChanged); }

QString f1Video::DigitSampleID() const { return mDigit ? mDigit->sampleID : QString(); }

// ---------------------------------------------------------------- frames

void f1Video::ShowDigitFrame()
{
    if (!mDigit)
        return;
    Digitising& d = *mDigit;
    SaveFrame();
    // Another film was opened: these points are not its points.
    if (mFileName != d.fileName) {
        StopDigitising();
        return;
    }
    EraseRower();
    if (fVidDigit* w = dataWindow(mVidDigit))
        w->SetNewFrame(gStepN);
    DrawRower(gStepN);
    d.shownFrame = gStepN;
    picVideoWindow->update();
}

void f1Video::SaveFrame()
{
    if (!mDigit || !mDigit->frameDirty)
        return;
    Digitising& d = *mDigit;
    const int32_t f = d.shownFrame;
    if (d.body && d.holds(f))
        for (size_t i = 0; i < d.dots.size() && i < d.coords.size() && i < d.angles.size(); ++i) {
            VidTrackRec& c = d.coords[i];
            VidTrackRec& a = d.angles[i];
            c.Points[size_t(f)] = {float(d.dots[i].pos.x()), float(d.dots[i].pos.y())};
            a.Points[size_t(f)] = {d.dots[i].angle, 0};
            c.LastFrame = std::max(c.LastFrame, f);
            a.LastFrame = std::max(a.LastFrame, f);
        }
    d.frameDirty = false;
    d.dataChanged = true;
}

void f1Video::SaveRower(const QString& unsaved)
{
    if (!mDigit)
        return;
    SaveFrame();
    Digitising& d = *mDigit;
    DigitTables::StoreTracks(d.sampleID, d.coords, d.angles);
    if (!mGlobData::RequireSession(unsaved))
        return;
    if (mTextIO::WriteSessionFile(gCurrentFile, gSess, QStringLiteral("Any")))
        d.dataChanged = false;
}

void f1Video::EraseRower()
{
    if (!mDigit || !mDigit->body)
        return;
    for (auto& m : mDigit->dots)
        m.shown = false;
    for (auto& l : mDigit->segs)
        l.shown = false;
    mDigit->curPt = 0;
}

void f1Video::DrawRower(int32_t FrameN)
{
    if (!mDigit || !mDigit->body)
        return;
    Digitising& d = *mDigit;
    if (!d.holds(FrameN))
        return;
    for (size_t i = 0; i < d.points() && i < d.coords.size(); ++i) {
        const VidTrackRec& t = d.coords[i];
        if (t.LastFrame < FrameN || size_t(FrameN) >= t.Points.size())
            continue;
        const VidPoint p = t.Points[size_t(FrameN)];
        if (p.X == 0 && p.Y == 0) {
            // Not placed on that frame.
            d.dots[i].pos = QPointF(0, 0);
            continue;
        }
        d.curPt = int32_t(i);
        SetDot(p.X, p.Y, 1);
    }
    // The next click places the first point that is not shown.
    d.curPt = 0;
    for (size_t i = 0; i < d.points(); ++i)
        if (!d.dots[i].shown) {
            d.curPt = int32_t(i);
            break;
        }
}

// ---------------------------------------------------------------- body points

namespace {

// The angle at body point j between its first incoming and first outgoing
// segment; none for a point that measures no angle, and none where a segment
// is missing (its end would be the point itself) or ends on the point.
std::optional<double> bodyAngle(const std::vector<f1Video::Digitising::Mark>& dots,
                                const std::vector<f1Video::Digitising::Line>& segs, size_t j)
{
    const VidDotRec& p = gVidDots[j];
    if (p.IsAngle < 1)
        return std::nullopt;
    const QPointF v = dots[j].pos;
    QPointF a = v, b = v;
    if (!p.EndSegs.empty() && size_t(p.EndSegs[0]) < segs.size())
        a = segs[size_t(p.EndSegs[0])].from;
    if (!p.StartSegs.empty() && size_t(p.StartSegs[0]) < segs.size())
        b = segs[size_t(p.StartSegs[0])].to;
    return angleDegrees(a, v, b);
}

} // namespace

void f1Video::SetDot(float X, float Y, int Step)
{
    if (!mDigit || !mDigit->body)
        return;
    Digitising& d = *mDigit;
    const size_t n = d.points();
    if (n == 0)
        return;
    if (d.curPt < 0 || size_t(d.curPt) >= n)
        d.curPt = 0;
    const size_t k = size_t(d.curPt);
    const QPointF pos(X, Y);
    VidDotRec& dot = gVidDots[k];
    for (int16_t s : dot.StartSegs)
        if (s >= 0 && size_t(s) < d.segs.size()) {
            d.segs[size_t(s)].from = pos;
            if (size_t(s) < gVidSegs.size())
                gVidSegs[size_t(s)].X1 = X, gVidSegs[size_t(s)].Y1 = Y;
        }
    for (int16_t s : dot.EndSegs)
        if (s >= 0 && size_t(s) < d.segs.size()) {
            d.segs[size_t(s)].to = pos;
            d.segs[size_t(s)].shown = true;
            if (size_t(s) < gVidSegs.size())
                gVidSegs[size_t(s)].X2 = X, gVidSegs[size_t(s)].Y2 = Y;
        }
    dot.X = X;
    dot.Y = Y;
    d.dots[k].pos = pos;
    d.dots[k].shown = true;

    // Moving a point turns the angles at its neighbours too: every angle point
    // is measured again, so what is stored matches the points. No angle is
    // stored as 0, as for a point that measures none.
    fVidDigit* w = dataWindow(mVidDigit);
    std::optional<double> own;
    for (size_t j = 0; j < n; ++j) {
        // A point not placed on this frame measures no angle: its mark lies at
        // the corner, which would give it 90 degrees.
        const std::optional<double> a = d.dots[j].shown ? bodyAngle(d.dots, d.segs, j) : std::nullopt;
        d.dots[j].angle = a ? float(*a) : 0.0f;
        gVidDots[j].Angle = d.dots[j].angle;
        if (j == k)
            own = a;
        else if (w && d.dots[j].shown && gVidDots[j].IsAngle >= 1)
            w->ShowPointAngle(int32_t(j), a);
    }
    if (w)
        w->AddData(int32_t(k), X, Y, own);

    d.curPt = int32_t(k) + Step;
    if (size_t(d.curPt) >= n)
        d.curPt = 0;
    picVideoWindow->update();
}

// ---------------------------------------------------------------- the angle mode

void f1Video::DoAngles(float X, float Y)
{
    if (!mDigit || mDigit->body)
        return;
    Digitising& d = *mDigit;
    auto& dots = d.dots;
    auto& segs = d.segs;
    ++d.curPt;
    if (d.curPt > 3) {
        d.curPt = 3;
        d.anglePts[0] = d.anglePts[1];
        d.anglePts[1] = d.anglePts[2];
        dots[0] = dots[1];
        dots[1] = dots[2];
        dots[2].shown = false;
        segs[0] = segs[1];
        segs[1].from = segs[1].to;
        segs[1].shown = false;
    }
    const QPointF p(X, Y);
    fVidDigit* w = dataWindow(mVidDigit);
    switch (d.curPt) {
    case 1:
        d.anglePts[0] = p;
        dots[0] = {p, true, 0};
        segs[0].from = p;
        break;
    case 2:
        d.anglePts[1] = p;
        dots[1] = {p, true, 0};
        segs[0].to = p;
        segs[1].from = p;
        segs[0].shown = true;
        break;
    default:
        d.anglePts[2] = p;
        dots[2] = {p, true, 0};
        segs[1].to = p;
        segs[1].shown = true;
        mAngle = angleDegrees(d.anglePts[0], d.anglePts[1], d.anglePts[2]);
        if (w)
            w->txtCoords[2]->setText(angleText(mAngle));
        break;
    }
    if (w) {
        w->txtCoords[0]->setText(NumText::Format(X, QStringLiteral("0")));
        w->txtCoords[1]->setText(NumText::Format(Y, QStringLiteral("0")));
    }
    picVideoWindow->update();
}

namespace {

// Moves angle point j (a drag) with the lines that meet there.
void moveAnglePoint(f1Video::Digitising& d, size_t j, QPointF p)
{
    d.anglePts[j] = p;
    d.dots[j].pos = p;
    if (j == 0)
        d.segs[0].from = p;
    if (j == 1)
        d.segs[0].to = d.segs[1].from = p;
    if (j == 2)
        d.segs[1].to = p;
}

} // namespace

// ---------------------------------------------------------------- mouse

QPointF f1Video::FilmToPicture(QPointF film) const
{
    const QRect r = picVideoWindow->PictureRect();
    if (!(mVidWidth > 0) || !(mVidHeight > 0))
        return film;
    return {r.x() + film.x() * r.width() / mVidWidth, r.y() + film.y() * r.height() / mVidHeight};
}

QPointF f1Video::PictureToFilm(QPointF picture) const
{
    const QRect r = picVideoWindow->PictureRect();
    if (!(mVidWidth > 0) || !(mVidHeight > 0) || r.isEmpty())
        return picture;
    // Dragged past the edge, a point stays on the picture.
    const double x = std::clamp((picture.x() - r.x()) * mVidWidth / r.width(), 0.0, mVidWidth - 1);
    const double y = std::clamp((picture.y() - r.y()) * mVidHeight / r.height(), 0.0, mVidHeight - 1);
    return {x, y};
}

namespace {

// The first shown mark the pointer is on (picture pixels), -1 for none.
int32_t hitMark(const f1Video& v, const f1Video::Digitising& d, QPointF at)
{
    for (size_t i = 0; i < d.dots.size(); ++i) {
        if (!d.dots[i].shown)
            continue;
        const QPointF c = v.FilmToPicture(d.dots[i].pos);
        if (std::abs(at.x() - c.x()) < kMarkSize / 2 && std::abs(at.y() - c.y()) < kMarkSize / 2)
            return int32_t(i);
    }
    return -1;
}

} // namespace

void f1Video::picVideoWindow_MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y)
{
    (void)Shift;
    if (!IsInDigit || !mDigit || mDigMode == 0 || Button != Qt::LeftButton)
        return;
    Digitising& d = *mDigit;
    const QPointF at(X, Y);
    d.hitPt = hitMark(*this, d, at);
    d.overPt = d.hitPt >= 0;
    const QPointF film = PictureToFilm(at);
    if (d.overPt) {
        d.dragging = true;
        if (d.body)
            d.curPt = d.hitPt;
    } else if (d.body) {
        SetDot(float(film.x()), float(film.y()), 1);
        d.frameDirty = true;
    } else {
        DoAngles(float(film.x()), float(film.y()));
    }
}

void f1Video::picVideoWindow_MouseMove(Qt::MouseButtons Button, Qt::KeyboardModifiers Shift, float X, float Y)
{
    (void)Button, (void)Shift;
    if (!IsInDigit || !mDigit || mDigMode == 0)
        return;
    Digitising& d = *mDigit;
    const QPointF at(X, Y);
    if (!d.dragging) {
        d.hitPt = hitMark(*this, d, at);
        d.overPt = d.hitPt >= 0;
        picVideoWindow->setCursor(d.overPt ? Qt::ArrowCursor : Qt::CrossCursor);
        return;
    }
    const QPointF film = PictureToFilm(at);
    if (d.body) {
        SetDot(float(film.x()), float(film.y()), 0);
        d.frameDirty = true;
        return;
    }
    if (d.hitPt >= 0 && d.hitPt < 3) {
        moveAnglePoint(d, size_t(d.hitPt), film);
        if (fVidDigit* w = dataWindow(mVidDigit)) {
            w->txtCoords[0]->setText(NumText::Format(float(film.x()), QStringLiteral("0")));
            w->txtCoords[1]->setText(NumText::Format(float(film.y()), QStringLiteral("0")));
        }
        picVideoWindow->update();
    }
}

void f1Video::picVideoWindow_MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y)
{
    (void)Button, (void)Shift, (void)X, (void)Y;
    if (!mDigit)
        return;
    Digitising& d = *mDigit;
    d.dragging = false;
    // The angle at the middle of the last three points, once there are three.
    if (IsInDigit && !d.body && d.curPt >= 3) {
        mAngle = angleDegrees(d.anglePts[0], d.anglePts[1], d.anglePts[2]);
        if (fVidDigit* w = dataWindow(mVidDigit))
            w->txtCoords[2]->setText(angleText(mAngle));
    }
}

// ---------------------------------------------------------------- drawing

void f1Video::DrawDigitMarks(QPainter& p)
{
    if (!IsInDigit || !mDigit)
        return;
    const Digitising& d = *mDigit;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 255, 120), 2));
    for (const auto& l : d.segs)
        if (l.shown)
            p.drawLine(FilmToPicture(l.from), FilmToPicture(l.to));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(255, 230, 0));
    const double half = kMarkSize / 2;
    for (const auto& m : d.dots)
        if (m.shown) {
            const QPointF c = FilmToPicture(m.pos);
            p.drawRect(QRectF(c.x() - half, c.y() - half, kMarkSize - 1, kMarkSize - 1));
        }
    p.restore();
}

// ---------------------------------------------------------------- reading back

QPointF f1Video::DotPos(int i) const
{
    return mDigit && i >= 0 && size_t(i) < mDigit->dots.size() ? mDigit->dots[size_t(i)].pos : QPointF();
}

bool f1Video::DotShown(int i) const
{
    return mDigit && i >= 0 && size_t(i) < mDigit->dots.size() && mDigit->dots[size_t(i)].shown;
}

int32_t f1Video::CurPt() const { return mDigit ? mDigit->curPt : 0; }

const std::vector<VidTrackRec>* f1Video::Coords() const { return mDigit ? &mDigit->coords : nullptr; }

const std::vector<VidTrackRec>* f1Video::Angles() const { return mDigit ? &mDigit->angles : nullptr; }
