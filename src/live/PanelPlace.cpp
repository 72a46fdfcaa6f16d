#include "live/PanelPlace.h"

#include "core/SettingsKeys.h"
#include "platform/FramePlace.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include <cmath>

namespace PanelPlace {

namespace {

double twipsPerPixel(const QWidget* w, bool x)
{
    const double dpi = x ? w->logicalDpiX() : w->logicalDpiY();
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

int toPixels(double twips, double perPixel) { return int(std::lround(twips / perPixel)); }

void restore(QWidget* window, const QString& section, const QString& prefix, bool ownSize)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (!sub)
        return;
    const double tx = twipsPerPixel(window, true), ty = twipsPerPixel(window, false);
    const QRect known = FramePlace::Normal(sub);
    FramePlace::Track(sub);
    // Worked out while the frame is a normal window: a frame that opened
    // maximised (the windows follow a maximised one) fills the client area,
    // and its size hint leaves out the title bar it has as a normal one.
    FramePlace::Place(sub, [&](const QRect&) {
        SettingsKeys::WindowPlace defaults;
        if (ownSize) {
            // Without a size of its own yet, the one its window asks for.
            const QRect own = known.isEmpty() ? QRect(QPoint(0, 0), sub->sizeHint()) : known;
            defaults.Left = float(own.x() * tx);
            defaults.Width = float(own.width() * tx);
            defaults.Height = float(own.height() * ty);
        } else if (QMdiArea* area = sub->mdiArea()) {
            const QSize client = area->viewport()->size();
            defaults.Width = float(client.width() * tx);
            defaults.Height = float(client.height() * ty);
        }
        const auto p = SettingsKeys::ReadWindowPlace(section, prefix, defaults);
        const int w = toPixels(p.Width, tx), h = toPixels(p.Height, ty);
        // A stored size of nothing would leave no window to find: it keeps the frame's size.
        QRect place(toPixels(p.Left, tx), toPixels(p.Top, ty), w, h);
        if (w <= 0 || h <= 0)
            place.setSize(known.isEmpty() ? sub->size() : known.size());
        // Within the client area as it is now, however large the main window was then.
        if (const QMdiArea* area = sub->mdiArea())
            place = FramePlace::Inside(place, area->viewport()->rect());
        return place;
    });
}

} // namespace

void Restore(QWidget* window, const QString& section) { restore(window, section, QString(), false); }

void RestoreOwnSize(QWidget* window, const QString& section, const QString& prefix)
{
    restore(window, section, prefix, true);
}

void Save(const QWidget* window, const QString& section, const QString& prefix)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (!sub)
        return;
    const QRect g = FramePlace::Normal(sub);
    // A frame never seen as a normal window has no place of its own to keep.
    if (g.isEmpty())
        return;
    const double tx = twipsPerPixel(window, true), ty = twipsPerPixel(window, false);
    SettingsKeys::SaveWindowPlace(section, prefix,
                                  {float(g.left() * tx), float(g.top() * ty), float(g.width() * tx),
                                   float(g.height() * ty)});
}

} // namespace PanelPlace
