// Test support: does a window show all it holds? Finds the visible controls
// that lie outside the visible area of the widget they sit in, and the
// captions (buttons, check boxes, options, labels, frame titles, tabs) that
// are wider or higher than the room their control gives them, measured with
// the control's own font metrics. Each problem comes back as a line of text
// naming the control, so a failing test says what to mend.
#pragma once

#include <QSet>
#include <QStringList>

class QWidget;

namespace WindowFit {

// Controls whose caption may wrap onto further lines inside their face (the
// main window's tool-bar buttons draw theirs so).
using Wrapping = QSet<const QWidget*>;

// The problems of a window as it is now laid out. Controls inside scrolled
// views (lists, text views) are the view's business and are not visited;
// hidden controls, and those on tab pages not shown, are skipped.
QStringList Problems(const QWidget* window, const Wrapping& wrapping = {});

// The problems of every page of every tab widget in the window, each page
// brought to the front in turn (the current page is restored).
QStringList ProblemsOnEveryTab(QWidget* window, const Wrapping& wrapping = {});

// The caption of a control as drawn: mnemonic "&" marks removed, "&&" kept as "&".
QString DrawnText(const QString& caption);

} // namespace WindowFit
