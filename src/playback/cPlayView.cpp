/*
 * Keeps the device named "movie" behind a guarded widget pointer, so MovieDevice yields null once
 * that window is deleted or hidden, and tells whether a window is still open.
 */
#include "playback/cPlayView.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace mPlayViews {

namespace {

QPointer<QWidget> gMovieWindow;
cMovieDevice* gMovie = nullptr;

} // namespace

bool IsOpen(const QWidget* window)
{
    if (!window)
        return false;
    // A child window closes through its frame; a minimised frame stays shown.
    if (auto* sub = qobject_cast<const QMdiSubWindow*>(window->parentWidget()))
        return !sub->isHidden();
    return !window->window()->isHidden();
}

QWidget* WidgetOf(cPlayView* view) { return dynamic_cast<QWidget*>(view); }
QWidget* WidgetOf(cMovieDevice* device) { return dynamic_cast<QWidget*>(device); }

void SetMovieDevice(cMovieDevice* device)
{
    gMovieWindow = WidgetOf(device);
    // A device with no widget side clears the name rather than being kept unguarded.
    gMovie = gMovieWindow ? device : nullptr;
}

cMovieDevice* MovieDevice() { return IsOpen(gMovieWindow) ? gMovie : nullptr; }

} // namespace mPlayViews
