/*
 * Keeps, for each MDI child frame, the last rectangle it had while neither maximised nor
 * minimised, and places frames without losing a maximised state. Track attaches a Watcher child
 * that filters the frame's own move and resize events. Normal reads the live geometry, or else the
 * Watcher's stored one, which watcherOf finds again by object name. Inside clamps a rectangle into
 * an area, and Place sets a geometry through the normal state when the frame is maximised.
 */
#include "platform/FramePlace.h"

#include <QEvent>
#include <QMdiSubWindow>

namespace FramePlace {

namespace {

// Object name by which watcherOf finds the watcher among the frame's direct children.
const char* const kWatcher = "FramePlaceWatcher";

bool isNormal(const QWidget* frame) { return !(frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)); }

class Watcher : public QObject {
public:
    explicit Watcher(QMdiSubWindow* frame) : QObject(frame)
    {
        setObjectName(QString::fromLatin1(kWatcher));
        // Seeds the stored rectangle at once, so a frame tracked while already normal has a place
        // before its first move.
        if (isNormal(frame))
            Normal = frame->geometry();
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Move || e->type() == QEvent::Resize) {
            auto* frame = static_cast<QWidget*>(watched);
            if (isNormal(frame))
                Normal = frame->geometry();
        }
        // Returning false lets the frame handle every event as usual.
        return false;
    }
    QRect Normal;
};

Watcher* watcherOf(const QMdiSubWindow* frame)
{
    return dynamic_cast<Watcher*>(
        frame->findChild<QObject*>(QString::fromLatin1(kWatcher), Qt::FindDirectChildrenOnly));
}

} // namespace

void Track(QMdiSubWindow* frame)
{
    // A frame that already has a watcher keeps it, so a frame never gets two filters.
    if (!frame || watcherOf(frame))
        return;
    frame->installEventFilter(new Watcher(frame));
}

QRect Normal(const QMdiSubWindow* frame)
{
    if (!frame)
        return QRect();
    if (isNormal(frame))
        return frame->geometry();
    const Watcher* w = watcherOf(frame);
    return w ? w->Normal : QRect();
}

QRect Inside(QRect frame, const QRect& area)
{
    if (area.isEmpty())
        return frame;
    // Size is cut first so the moves below always fit; right and bottom are handled before left
    // and top. E.g. frame (900,0,300,200) in area (0,0,1000,800) has right 1199, moves right to
    // 999 and ends with left 700.
    frame.setSize(frame.size().boundedTo(area.size()));
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    return frame;
}

void Place(QMdiSubWindow* frame, const std::function<QRect(const QRect& normal)>& where)
{
    if (!frame)
        return;
    const bool maximised = frame->isMaximized();
    if (maximised)
        frame->showNormal();
    frame->setGeometry(where(frame->geometry()));
    if (maximised)
        frame->showMaximized();
}

void Place(QMdiSubWindow* frame, const QRect& place)
{
    Place(frame, [&place](const QRect&) { return place; });
}

} // namespace FramePlace
