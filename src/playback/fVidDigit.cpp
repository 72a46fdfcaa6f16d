/*
 * Builds and runs the readout beside a digitising video. The constructor lays out a left column
 * (frame number, the "Current" group with X, Y and angle boxes, the buttons) and a hidden "Rower's
 * Body" group with a scrolling grid. InitControls picks the mode, makes one name/X/Y/A row per
 * gVidDots entry the first time body mode is chosen, and sizes the window through fitToMode.
 * SetNewFrame, AddData and ShowPointAngle then write into the label vectors by point index, with
 * mAnglePt tying the angle box to one point. The first show restores the kept place and moves the
 * window off the film; closing saves the place and ends digitising on the video.
 */
#include "playback/fVidDigit.h"

#include "core/mGlobData.h"
#include "core/mTextIO.h"
#include "core/mVidDigit.h"
#include "live/PanelPlace.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/Settings.h"
#include "playback/DigitTables.h"
#include "playback/VideoPicture.h"
#include "playback/f1Video.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The window's size by mode, in twips.
constexpr double kAngleWidth = 3600, kAngleHeight = 2460;
// Body mode is larger to hold the point rows: at 96 dpi 8000 × 4800 twips come to about 533 × 320
// pixels before fitToMode raises them to the layout's minimum.
constexpr double kBodyWidth = 8000, kBodyHeight = 4800;

// Each caption gets an object name, the same naming scheme the buttons and boxes below use.
QLabel* label(const QString& caption, const QString& name, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

QPushButton* button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Turned off so that a focused button does not become the default one that Enter presses.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* box(const QString& name, QWidget* parent)
{
    auto* t = new QLineEdit(parent);
    t->setObjectName(name);
    // The boxes only display values: the user never types into them.
    t->setReadOnly(true);
    // Wide enough for a sign, four digits, a point and one decimal ("-0000.0"), plus 12 pixels for
    // the frame and margins.
    t->setFixedWidth(t->fontMetrics().horizontalAdvance(QStringLiteral("-0000.0")) + 12);
    return t;
}

// Coordinates are shown with no decimal places, in the point rows and the X and Y boxes alike.
QString whole(float v) { return NumText::Format(v, QStringLiteral("0")); }

} // namespace

fVidDigit::fVidDigit(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fVidDigit"));
    setWindowTitle(QStringLiteral("Video Digitising Data"));

    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(6, 6, 6, 6);
    columns->setSpacing(8);

    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    auto* frameRow = new QHBoxLayout;
    Label2 = label(QStringLiteral("Frame Number"), QStringLiteral("Label2"), this);
    txtFrameN = box(QStringLiteral("txtFrameN"), this);
    frameRow->addWidget(Label2);
    frameRow->addWidget(txtFrameN);
    frameRow->addStretch(1);
    left->addLayout(frameRow);

    frAngle = new QGroupBox(QStringLiteral("Current"), this);
    frAngle->setObjectName(QStringLiteral("frAngle"));
    auto* current = new QGridLayout(frAngle);
    current->setContentsMargins(6, 4, 6, 6);
    current->setHorizontalSpacing(6);
    current->setVerticalSpacing(2);
    lbCurPt = label(QStringLiteral("Point"), QStringLiteral("lbCurPt"), frAngle);
    // The point's name spans all three columns; the headings sit on row 1 with their boxes on row
    // 2 beneath them.
    current->addWidget(lbCurPt, 0, 0, 1, 3);
    const char* const heads[] = {"X", "Y", "Angle (deg)"};
    for (int i = 0; i < 3; ++i) {
        // Index 0 is X and 1 is Y (written by AddData); index 2 is the angle, written only by
        // ShowPointAngle.
        Label1[size_t(i)] = label(QString::fromLatin1(heads[i]), QStringLiteral("Label1_%1").arg(i), frAngle);
        txtCoords[size_t(i)] = box(QStringLiteral("txtCoords_%1").arg(i), frAngle);
        current->addWidget(Label1[size_t(i)], 1, i);
        current->addWidget(txtCoords[size_t(i)], 2, i);
    }
    left->addWidget(frAngle);
    left->addStretch(1);

    auto* buttons = new QGridLayout;
    buttons->setSpacing(4);
    cmdSave = button(QStringLiteral("&Save Data"), QStringLiteral("cmdSave"), this);
    connect(cmdSave, &QPushButton::clicked, this, &fVidDigit::cmdSave_Click);
    // Deleting a frame and exporting do nothing yet.
    cmdDelFrame = button(QStringLiteral("&Delete Frame"), QStringLiteral("cmdDelFrame"), this);
    cmdExport = button(QStringLiteral("&Export"), QStringLiteral("cmdExport"), this);
    buttons->addWidget(cmdSave, 0, 0);
    buttons->addWidget(cmdDelFrame, 0, 1);
    buttons->addWidget(cmdExport, 1, 0);
    left->addLayout(buttons);
    columns->addLayout(left);

    frBody = new QGroupBox(QStringLiteral("Rower's Body"), this);
    frBody->setObjectName(QStringLiteral("frBody"));
    auto* body = new QVBoxLayout(frBody);
    body->setContentsMargins(4, 4, 4, 4);
    // The rows scroll inside the group, so a long points table does not stretch the window past
    // its body-mode size.
    mRows = new QScrollArea(frBody);
    mRows->setObjectName(QStringLiteral("rows"));
    mRows->setFrameShape(QFrame::NoFrame);
    mRows->setWidgetResizable(true);
    auto* grid = new QWidget;
    mRowGrid = new QGridLayout(grid);
    mRowGrid->setContentsMargins(2, 0, 2, 0);
    mRowGrid->setHorizontalSpacing(10);
    mRowGrid->setVerticalSpacing(1);
    Label3 = label(QStringLiteral("X"), QStringLiteral("Label3"), grid);
    Label4 = label(QStringLiteral("Y"), QStringLiteral("Label4"), grid);
    Label5 = label(QStringLiteral("A"), QStringLiteral("Label5"), grid);
    // Headings take columns 1 to 3 over X, Y and A; column 0 holds the point names and has no
    // heading.
    int col = 1;
    for (QLabel* h : {Label3, Label4, Label5}) {
        h->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        mRowGrid->addWidget(h, 0, col++);
    }
    // The name column takes the spare width, keeping the number columns packed on the right.
    mRowGrid->setColumnStretch(0, 1);
    // A far row takes the spare height, so the point rows stay packed at the top whatever their
    // count.
    mRowGrid->setRowStretch(1000, 1);
    mRows->setWidget(grid);
    body->addWidget(mRows);
    columns->addWidget(frBody, 1);
    // Stays hidden until InitControls is called with mode 2.
    frBody->hide();
}

// Point i goes on grid row i + 1, under the headings, and its four labels are appended to
// lDotName, lbX, lbY and lbA, so index i means point i in every vector as long as rows are added
// in order from 0.
void fVidDigit::addRow(int i, const QString& name)
{
    QWidget* grid = mRowGrid->parentWidget();
    // A minimum width of "-00000" keeps the columns from shifting as values of different lengths
    // are written.
    const int numberWidth = fontMetrics().horizontalAdvance(QStringLiteral("-00000"));
    lDotName.push_back(label(name, QStringLiteral("lDotName_%1").arg(i), grid));
    mRowGrid->addWidget(lDotName.back(), i + 1, 0);
    int col = 1;
    for (auto* column : {&lbX, &lbY, &lbA}) {
        // The column is told apart by the vector's address, giving object names lbX_i, lbY_i and
        // lbA_i.
        const char* prefix = column == &lbX ? "lbX" : column == &lbY ? "lbY" : "lbA";
        QLabel* l = label(QString(), QStringLiteral("%1_%2").arg(QString::fromLatin1(prefix)).arg(i), grid);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(numberWidth);
        column->push_back(l);
        mRowGrid->addWidget(l, i + 1, col++);
    }
}

void fVidDigit::InitControls(int16_t Mode)
{
    mMode = Mode;
    // Leaving body mode only hides the rows; they are kept for a return to it, not rebuilt.
    if (Mode == 2) {
        // One row per point; names as the points table holds them now.
        if (lDotName.empty())
            for (size_t i = 0; i < gVidDots.size(); ++i)
                addRow(int(i), gVidDots[i].PointName);
        frBody->show();
    } else {
        frBody->hide();
    }
    fitToMode();
}

void fVidDigit::fitToMode()
{
    // Twips per pixel, assuming 96 dpi when the screen reports none: at 96 dpi that is 15, so 3600
    // twips make 240 pixels.
    const double tx = 1440.0 / (logicalDpiX() > 0 ? logicalDpiX() : 96);
    const double ty = 1440.0 / (logicalDpiY() > 0 ? logicalDpiY() : 96);
    const bool body = mMode == 2;
    QSize outer(int(std::lround((body ? kBodyWidth : kAngleWidth) / tx)),
                int(std::lround((body ? kBodyHeight : kAngleHeight) / ty)));
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    // The size of the subwindow's title bar and borders, so the twips sizes apply to the outer
    // frame.
    const QSize frame = sub ? sub->size() - size() : QSize();
    // Never smaller than what the controls need.
    layout()->activate();
    outer = outer.expandedTo(minimumSizeHint() + frame);
    if (sub)
        sub->resize(outer);
    else
        resize(outer - frame);
}

void fVidDigit::SetNewFrame(int32_t FrameN)
{
    txtFrameN->setText(NumText::Format(FrameN, QStringLiteral("0")));
    lbCurPt->setText(QStringLiteral("Point"));
    for (QLineEdit* t : txtCoords)
        t->clear();
    // No point's angle is shown in the box until an angle point is placed on this frame.
    mAnglePt = -1;
    if (mMode == 2)
        for (size_t i = 0; i < lbX.size(); ++i) {
            lbX[i]->clear();
            lbY[i]->clear();
        }
}

void fVidDigit::AddData(int32_t CurPt, float X, float Y, std::optional<double> angle)
{
    // In angle mode lbX may be empty, so only the current point's boxes are filled.
    const bool row = CurPt >= 0 && size_t(CurPt) < lbX.size();
    if (row) {
        lbX[size_t(CurPt)]->setText(whole(X));
        lbY[size_t(CurPt)]->setText(whole(Y));
    }
    // An index outside gVidDots leaves the previous point name in place.
    if (CurPt >= 0 && size_t(CurPt) < gVidDots.size())
        lbCurPt->setText(gVidDots[size_t(CurPt)].PointName);
    txtCoords[0]->setText(whole(X));
    txtCoords[1]->setText(whole(Y));
    // Non-angle points and indices outside gVidDots stop here, leaving the A cell and angle box as
    // they were.
    if (CurPt < 0 || size_t(CurPt) >= gVidDots.size() || gVidDots[size_t(CurPt)].IsAngle < 1)
        return;
    // This point now owns the angle box, e.g. placing point 3 with IsAngle 1 fills row 3's X, Y
    // and A and the angle box.
    mAnglePt = CurPt;
    ShowPointAngle(CurPt, angle);
}

// The A cell shows whole degrees and the box one decimal; an empty optional clears both.
void fVidDigit::ShowPointAngle(int32_t Pt, std::optional<double> angle)
{
    if (Pt >= 0 && size_t(Pt) < lbA.size())
        lbA[size_t(Pt)]->setText(angle ? NumText::Format(*angle, QStringLiteral("0")) : QString());
    // A neighbour's changed angle updates its own row but reaches the box only when that neighbour
    // is the point last placed.
    if (Pt == mAnglePt)
        txtCoords[2]->setText(angle ? NumText::Format(*angle, QStringLiteral("0.0")) : QString());
}

// Passes the sample ID, short file name, frame count and duration to the video table's row store.
bool fVidDigit::SaveVidID() { return DigitTables::StoreVideoRow(mSampleID, mVidFN, mFrameN, mDuration); }

void fVidDigit::cmdSave_Click()
{
    // A refused store warns but does not stop the session file from being written below; the
    // OK/Cancel answer is not read.
    const bool stored = SaveVidID();
    if (!stored)
        Dialogs::MsgBox(QStringLiteral("Video ID data was not saved!"), Dialogs::Buttons::OKCancel,
                        QStringLiteral("Warning!"));
    // A row marked saved takes the body points digitised so far into the file
    // with it, the frame shown included.
    const QString unsaved = QStringLiteral("The video data were not saved.");
    // Only in body mode, with the video window still open and still linked to this readout, does
    // the video write the file with its rower points; the plain session write below is then
    // skipped.
    if (stored && mMode == 2 && mVideo && mVideo->mVidDigit == this) {
        mVideo->SaveRower(unsaved);
        return;
    }
    // Otherwise the whole session is written to gCurrentFile, provided a session is open.
    if (mGlobData::RequireSession(unsaved))
        mTextIO::WriteSessionFile(gCurrentFile, gSess, QStringLiteral("Any"));
}

void fVidDigit::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (mPlaced)
        return;
    // Set at once, so later shows (after minimising, say) leave the window where the user put it.
    mPlaced = true;
    // A "Left" key in this section means a place was saved before; only then is it restored.
    const bool kept = Settings::HasSetting(QString::fromLatin1(kSection), QStringLiteral("Left"));
    if (kept)
        PanelPlace::RestoreOwnSize(this, QString::fromLatin1(kSection));
    // The size then follows the mode, never below what the layout needs.
    fitToMode();
    // First time beside the film; later where it was kept, unless that is
    // over the film and the points placed on it.
    GiveWayToVideo(!kept);
}

void fVidDigit::GiveWayToVideo(bool beside)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    auto* video = mVideo ? qobject_cast<QMdiSubWindow*>(mVideo->parentWidget()) : nullptr;
    // Both windows must be subwindows of an MDI area; otherwise nothing moves.
    if (!sub || !sub->mdiArea() || !video)
        return;
    const QRect area = sub->mdiArea()->viewport()->rect();
    // The film's least size is the larger of its size hint and any minimum set on it.
    const QSize videoLeast = video->minimumSizeHint().expandedTo(video->minimumSize());
    // This window's least outer size: the layout's minimum plus the subwindow frame.
    const QSize least = minimumSizeHint() + (sub->size() - size());
    const VideoLayout::Beside place =
        beside ? VideoLayout::PlaceBeside(area, video->geometry(), videoLeast, sub->size(), least)
               : VideoLayout::GiveWay(area, video->geometry(), videoLeast, sub->geometry(), least);
    // Geometry is set only when it changed, sparing needless moves and resizes.
    if (place.video != video->geometry())
        video->setGeometry(place.video);
    if (place.other != sub->geometry())
        sub->setGeometry(place.other);
}

void fVidDigit::closeEvent(QCloseEvent* e)
{
    // A place is saved only after the first show, and never from a minimised frame, so the kept
    // place stays a usable one.
    if (mPlaced) {
        auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
        if (!sub || !sub->isMinimized())
            PanelPlace::Save(this, QString::fromLatin1(kSection));
    }
    // The QPointer is null once the video window is gone, and a video now linked to another
    // readout is left alone.
    if (mVideo && mVideo->mVidDigit == this)
        mVideo->StopDigitising();
    e->accept();
}
