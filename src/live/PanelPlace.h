// Where a live panel stands among the main window's child windows: its frame's
// place and size kept in twips under the panel's own section of the settings
// store ("Left", "Top", "Width", "Height", or with a prefix before each: the
// grid editors keep "_Left" ...), by default at the client area's top left
// corner and as large as the client area.
#pragma once

#include <QString>

class QWidget;

namespace PanelPlace {

// Puts the window's frame where the section says, and from then on keeps
// track of its place as a normal window; nothing for a window outside the main window.
void Restore(QWidget* window, const QString& section);
// The same for a window with a designed size: what the section lacks keeps the
// frame's left, width and height (the top 0).
void RestoreOwnSize(QWidget* window, const QString& section, const QString& prefix = QString());
// Stores the frame's place and size (the normal ones of a maximised or
// minimised frame, as last seen since it was restored).
void Save(const QWidget* window, const QString& section, const QString& prefix = QString());

} // namespace PanelPlace
