// Channel indicator, scrolling traces: every channel of the current sample
// drawn as a line over the last 255 samples, a sweep whose newest column
// overwrites the oldest, a grey cursor just ahead of it. Takes every sample
// while open (Tag "D") and holds the main window's serial port. Enter starts
// a recording; Esc closes this window; closing lets go of the port (which
// closes unless another holds it) and ends the recording it started or was
// opened with, and the replay it was opened for.
#pragma once

#include "acquisition/IndicatorLayout.h"
#include "core/DataForm.h"
#include "platform/PictureBox.h"

#include <array>
#include <limits>
#include <vector>

class fTrackChans : public PictureBox, public DataForm {
    Q_OBJECT
public:
    explicit fTrackChans(QWidget* parent = nullptr);

    // Lays out the columns for the current inner size; the sweep restarts at column 0.
    void SetUpPoly();
    // Draws the current sample into the current column and moves the sweep on.
    void DrawData() override;
    // The traces have no frame: nothing to draw.
    void DrawGrid() {}

    int ChannelCount() const { return mChanCount; }
    const IndicatorLayout::TrackLayout& Layout() const { return mLayout; }
    // The column the next sample goes to, 0 to 254.
    int Column() const { return mColumn; }
    // The segment of channel i (1 to 84) in a column, as last drawn, and the
    // y the channel's next segment starts from; kNoY where there is none yet.
    int SegmentY1(int column, int i) const { return mY1[size_t(column)][size_t(i)]; }
    int SegmentY2(int column, int i) const { return mY2[size_t(column)][size_t(i)]; }
    int LastY(int i) const { return mLastY[size_t(i)]; }

    static constexpr int kNoY = std::numeric_limits<int>::min();
    static constexpr uint32_t kCursorColor = 127 * 65536 + 127 * 256 + 127;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    using Slots = std::array<int, IndicatorLayout::kMaxChannels + 1>;

    void Form_Resize();
    void Form_KeyDown(int KeyCode);

    int mChanCount = 0;
    IndicatorLayout::TrackLayout mLayout;
    // Per column 0 to 254 and channel slot 1 to 84.
    std::vector<Slots> mY1, mY2;
    Slots mLastY;
    int mColumn = 0;
};
