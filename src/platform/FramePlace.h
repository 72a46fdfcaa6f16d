// The place and size a child window's frame has as a normal window, for the
// windows that store where they stand. Qt keeps no normal geometry for a
// child widget (it is empty for anything that is not a top-level window), so
// a frame that is maximised or minimised when its window saves would store
// place 0 and size 0. A watcher on the frame keeps instead the last geometry
// it had while neither maximised nor minimised.
#pragma once

#include <QRect>

#include <functional>

class QMdiSubWindow;

namespace FramePlace {

// Starts watching the frame (once; later calls do nothing).
void Track(QMdiSubWindow* frame);
// The frame's place and size as a normal window: its geometry while normal,
// else the last one watched; an empty rectangle when neither is known.
QRect Normal(const QMdiSubWindow* frame);
// The frame's rectangle moved, and cut down where it is larger, so that it
// lies wholly inside the area (a place stored under a larger main window, or
// far down a cascade, must not open the window partly out of reach); an
// empty area leaves it as it is.
QRect Inside(QRect frame, const QRect& area);
// Gives the frame a place. A maximised frame that took a place would keep
// its maximised state without title bar or close box, filling nothing: there
// the place becomes its normal one and it stays maximised.
void Place(QMdiSubWindow* frame, const QRect& place);
// The same with the place worked out from the frame's normal place and size.
void Place(QMdiSubWindow* frame, const std::function<QRect(const QRect& normal)>& where);

} // namespace FramePlace
