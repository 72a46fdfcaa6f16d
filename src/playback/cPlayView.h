// Windows that show the time of the shared play clock (core/PlayClock.h) and
// are stepped together by the playback control panel (f1Control): the data
// player and the video windows. A play view is a widget beside this interface;
// the panel holds guarded references to its views and passes over one that is
// closed, so a window the user closed is never called.
//
// The panel's Play and Pause also reach the one media device that answers to
// the name "movie": the video window that opened a file last and offers
// cMovieDevice, whether or not a panel steps it.
#pragma once

class QWidget;

class cPlayView {
public:
    virtual ~cPlayView() = default;
    // Shows the play clock's time. The panel calls every video window first, then
    // the data player. A video window shows the frame of the frame counter
    // gStepN, after wrapping it past either end of its video, and sets gCurTime
    // a millisecond into that frame; the player shows gCurTime as the video
    // windows left it.
    virtual void GoCurTime() = 0;
};

// The media device behind the name "movie".
class cMovieDevice {
public:
    virtual ~cMovieDevice() = default;
    // The device plays on by itself, or pauses; the clock is not touched.
    virtual void PlayMovie() = 0;
    virtual void PauseMovie() = 0;
};

namespace mPlayViews {

// False for a window that is gone or closed: a closed child window is hidden at
// once and deleted a little later, and must not be called in between.
bool IsOpen(const QWidget* window);
// The widget side of a play view or media device; null when it has none.
QWidget* WidgetOf(cPlayView* view);
QWidget* WidgetOf(cMovieDevice* device);

// A video window that opened a file becomes the device named "movie" (null: none).
void SetMovieDevice(cMovieDevice* device);
// The device, or null when none opened a file or it was closed since.
cMovieDevice* MovieDevice();

} // namespace mPlayViews
