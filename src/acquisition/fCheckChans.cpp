#include "acquisition/fCheckChans.h"

#include "acquisition/mBinIO.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "core/MainFormLink.h"
#include "core/mGlobData.h"
#include "platform/VbColor.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QResizeEvent>

#include <cmath>

using namespace IndicatorLayout;

fCheckChans::fCheckChans(QWidget* parent, bool holdsLink) : PictureBox(parent), mHoldsLink(holdsLink)
{
    setWindowTitle(QStringLiteral("Channels Indicator"));
    setObjectName(QStringLiteral("fCheckChans"));
    setFocusPolicy(Qt::StrongFocus);
    resize(600, 400);
    mChanCount = ProfileChannelsShown(gSess.Main.ChanCount);
    SetScaleMode(Pixels);
    Tag = QStringLiteral("D");
    // It takes the unit's data: the main window's port stays open while it is.
    if (mHoldsLink)
        mComFast::HoldDataPort(this);
    SetUpPoly();
    DrawGrid();
}

void fCheckChans::SetUpPoly()
{
    const QImage& canvas = Image();
    mLayout = CheckChansLayout(canvas.width(), canvas.height(), mChanCount);
    SetProfileY(mLayout, mPts);
    // Until a sample comes every stroke stands at the left margin.
    for (size_t k = 1; k < mPts.size(); ++k)
        mPts[k].setX(mLayout.LeftMargin);
}

void fCheckChans::DrawGrid()
{
    const CheckLayout& l = mLayout;
    const int right = l.Width - l.LeftMargin + 1;
    const int top = l.TopMargin - 1, bottom = l.Height - l.TopMargin + 1;

    // The frame's four sides, corners included.
    ForeColor = kFrameColor;
    const int left = l.LeftMargin - 1;
    Line(left, top, right, top);
    Line(right, top, right, bottom);
    Line(right, bottom, left, bottom);
    Line(left, bottom, left, top);

    for (int i = 1; i <= l.Channels; ++i) {
        ForeColor = ChannelColor(i);
        CurrentX = 1;
        CurrentY = l.RowY[size_t(i - 1)];
        Print(ChannelLabel(i, gSess.Calibr));
        const int y = l.RowY[size_t(i)] + 1;
        Line(l.LeftMargin - 1, y, right, y);
    }

    // The scale keeps the colour of the last band.
    const auto ticks = CheckScaleTicks(l);
    std::array<int, 10> widths{};
    for (size_t k = 0; k < ticks.size(); ++k)
        widths[k] = int(std::ceil(TextWidth(QString::number(ticks[k].Value))));
    const auto labelled = CheckScaleLabelsShown(l, ticks, widths, int(std::ceil(TextWidth(QStringLiteral(" ")))));
    for (size_t k = 0; k < ticks.size(); ++k) {
        Line(ticks[k].X, top, ticks[k].X, bottom);
        if (labelled[k])
            Print(QString::number(ticks[k].Value));
    }
    mGrid = Image().copy();
}

void fCheckChans::eraseProfile()
{
    if (mGrid.size() != Image().size()) {
        Form_Resize();
        return;
    }
    PaintPicture(mGrid, 0, 0, mGrid.width(), mGrid.height());
}

void fCheckChans::DrawData()
{
    // Paused: the profile last drawn stays.
    if (mPaused)
        return;
    eraseProfile();
    SetProfileX(mLayout, mComFast::gRawRow, mPts);
    ForeColor = kProfileColor;
    Polyline(mPts);
}

void fCheckChans::DrawChansLine()
{
    eraseProfile();
    SetProfileX(mLayout, mComFast::gRawRow, mPts);
    for (int j = 1; j <= mLayout.Channels; ++j) {
        const QPoint& a = mPts[size_t(2 * j - 2)];
        const QPoint& b = mPts[size_t(2 * j)];
        Line(a.x(), a.y(), b.x(), b.y(), kProfileColor);
    }
}

void fCheckChans::Form_Resize()
{
    Cls();
    SetUpPoly();
    DrawGrid();
}

void fCheckChans::resizeEvent(QResizeEvent* e)
{
    PictureBox::resizeEvent(e);
    Form_Resize();
}

void fCheckChans::Form_KeyPress(int KeyAscii)
{
    if (KeyAscii == 27) {
        // The window closes, ending what it was opened for, and with it every
        // window that takes data; each lets go of the port as it closes. A
        // recording that still runs keeps the windows that carry it on.
        close();
        if (!mBinIO::LogFileOpen() && gMainForm)
            gMainForm->CloseDForms();
    } else if (KeyAscii == 32) {
        // The user's pause: the profile lets go of the link, which closes
        // unless another holds it (a recording, a live panel), and shows no
        // new sample until the next Space takes it again, as any holder does:
        // the link opens again unless a replay, paused or running, sets it
        // aside. A link that will not open (the unit is unplugged) says so in
        // the status bar only.
        mPaused = !mPaused;
        if (!mHoldsLink)
            return;
        if (mPaused)
            mComFast::ReleaseDataPort(this);
        else
            mComFast::HoldDataPort(this);
    }
}

void fCheckChans::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape)
        Form_KeyPress(27);
    else if (e->key() == Qt::Key_Space)
        Form_KeyPress(32);
    else
        PictureBox::keyPressEvent(e);
}

void fCheckChans::closeEvent(QCloseEvent* e)
{
    // Closing the window ends the recording or the replay it was opened for, no other.
    if (!Tag.isEmpty()) {
        Tag.clear();
        mBinIO::EndRecording(OwnRecording);
        mComFast::ReleaseDataPort(this);
        mBinIO::EndReplay(OwnReplay);
    }
    e->accept();
}
