// Channel indicator, value profile: one horizontal band per channel of the
// current sample, the channel's raw value marked as a vertical stroke in its
// band, all strokes joined into one step line. Takes every sample while open
// (Tag "D") and holds the main window's serial port while open. Esc closes
// it and, unless a recording runs, every data window; Space pauses it (it
// lets go of the port, which closes unless another holds it) and resumes it;
// closing ends the recording or the replay it was opened for, no other.
#pragma once

#include "acquisition/IndicatorLayout.h"
#include "core/DataForm.h"
#include "platform/PictureBox.h"

#include <QImage>
#include <QPoint>
#include <vector>

class fCheckChans : public PictureBox, public DataForm {
    Q_OBJECT
public:
    // `holdsLink`: it takes the unit's data through the link it holds (which
    // opens the link); without, it shows the samples of a link others hold
    // and never opens or keeps one (Set Calibrator's indicator).
    explicit fCheckChans(QWidget* parent = nullptr, bool holdsLink = true);

    // Lays out bands, scale and the profile's y for the current inner size.
    void SetUpPoly();
    // Draws the current sample's profile over the frame.
    void DrawData() override;
    // Frame, channel labels and band lines, and the value scale.
    void DrawGrid();
    // The current sample as a line through the lower end of each band, one
    // line call per channel, in place of the step profile.
    void DrawChansLine();

    int ChannelCount() const { return mChanCount; }
    const IndicatorLayout::CheckLayout& Layout() const { return mLayout; }
    // Points 0 to 2 * channel count of the profile last drawn.
    const std::vector<QPoint>& ProfilePoints() const { return mPts; }

    static constexpr uint32_t kFrameColor = 50 * 65536 + 50 * 256 + 50;
    static constexpr uint32_t kProfileColor = 200 * 65536;   // RGB(0, 0, 200)

protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Resize();
    void Form_KeyPress(int KeyAscii);
    // Puts the frame back where the last profile was; lays out anew when the
    // window's size changed without a resize event (a hidden window).
    void eraseProfile();

    int mChanCount = 0;
    IndicatorLayout::CheckLayout mLayout;
    std::vector<QPoint> mPts;
    // Space paused it: it holds no port and draws no sample.
    bool mPaused = false;
    bool mHoldsLink = true;
    // The canvas as DrawGrid left it: restoring it erases the profile without
    // punching holes into the band and scale lines it crossed.
    QImage mGrid;
};
