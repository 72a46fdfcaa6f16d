#include "acquisition/fTrackChans.h"

#include "acquisition/mBinIO.h"
#include "acquisition/mComFast.h"
#include "acquisition/mComLink.h"
#include "core/mGlobData.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QResizeEvent>

using namespace IndicatorLayout;

fTrackChans::fTrackChans(QWidget* parent)
    : PictureBox(parent)
{
    Slots none;
    none.fill(kNoY);
    mY1.assign(kTrackColumns, none);
    mY2.assign(kTrackColumns, none);
    mLastY = none;
    setWindowTitle(QStringLiteral("Channels Indicator"));
    setObjectName(QStringLiteral("fTrackChans"));
    setFocusPolicy(Qt::StrongFocus);
    resize(600, 400);
    mChanCount = ChannelsShown(gSess.Main.ChanCount);
    SetScaleMode(Pixels);
    Tag = QStringLiteral("D");
    // It takes the unit's data: the main window's port stays open while it is.
    mComFast::HoldDataPort(this);
    SetUpPoly();
}

void fTrackChans::SetUpPoly()
{
    const QImage& canvas = Image();
    mLayout = TrackChansLayout(canvas.width(), canvas.height(), mChanCount);
    mColumn = 0;
}

void fTrackChans::DrawData()
{
    // A window resized while hidden gets its resize event only when shown.
    if (Image().size() != QSize(mLayout.Width, mLayout.Height))
        Form_Resize();

    const int c = mColumn;
    const int x1 = mLayout.X1(c), x2 = mLayout.X2(c);
    const int bottom = mLayout.Height;
    Slots& y1 = mY1[size_t(c)];
    Slots& y2 = mY2[size_t(c)];

    // Erase the previous sample's cursor: where this column starts, or after
    // a wrap at the right end of the sweep, where it would otherwise stay.
    const int cursorX = c == 0 ? mLayout.X2(kTrackColumns - 1) : x1;
    Line(cursorX, 0, cursorX, bottom, BackColor);

    // Erase the whole column before drawing into it, so that one channel's
    // erasing does not cut into another's fresh segment.
    for (int i = 1; i <= mLayout.Channels; ++i)
        if (y1[size_t(i)] != kNoY)
            Line(x1, y1[size_t(i)], x2, y2[size_t(i)], BackColor);

    for (int i = 1; i <= mLayout.Channels; ++i) {
        int& last = mLastY[size_t(i)];
        // A value without a position (NaN) continues the trace level; a
        // channel's first value starts its trace where it stands, not at the
        // top of the window.
        if (const auto y = TrackValueY(mLayout, mComFast::gRawRow[size_t(i)])) {
            if (last == kNoY)
                last = *y;
            y1[size_t(i)] = last;
            last = *y;
        } else {
            y1[size_t(i)] = last;
        }
        y2[size_t(i)] = last;
        if (last != kNoY)
            Line(x1, y1[size_t(i)], x2, y2[size_t(i)], ChannelColor(i));
    }

    Line(x2, 0, x2, bottom, kCursorColor);
    mColumn = (c + 1) % kTrackColumns;
}

void fTrackChans::Form_Resize()
{
    Cls();
    SetUpPoly();
}

void fTrackChans::resizeEvent(QResizeEvent* e)
{
    PictureBox::resizeEvent(e);
    Form_Resize();
}

void fTrackChans::Form_KeyDown(int KeyCode)
{
    if (KeyCode == 13) {
        // The recording is this window's: its closing ends it. One that waits
        // for the unit goes on waiting (a second Enter does not give it up).
        if (!mBinIO::RecordingWaits() && mBinIO::StartLog())
            OwnRecording = mBinIO::RecordingNumber();
    } else if (KeyCode == 27) {
        // Its closing lets go of the port, which closes unless another holds it.
        close();
    }
}

void fTrackChans::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        Form_KeyDown(13);
    else if (e->key() == Qt::Key_Escape)
        Form_KeyDown(27);
    else
        PictureBox::keyPressEvent(e);
}

void fTrackChans::closeEvent(QCloseEvent* e)
{
    // Closing the window ends the recording or the replay it was opened for
    // (or started), no other.
    if (!Tag.isEmpty()) {
        Tag.clear();
        mBinIO::EndRecording(OwnRecording);
        mComFast::ReleaseDataPort(this);
        mBinIO::EndReplay(OwnReplay);
    }
    e->accept();
}
