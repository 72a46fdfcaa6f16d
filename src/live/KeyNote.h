// The note a live panel shows when it can count no stroke for want of a key
// channel (mLiveStroke::KeyChannelNote says why): red, over the panel, hidden
// while the key channel is there. One for the rower's, coach's,
// catch-training and ergometer panels; its parent is the panel's window, so
// that it can always stand inside it.
#pragma once

class QFont;
class QLabel;
class QWidget;

namespace KeyNote {

// A hidden note label on `parent`, in `font` made bold, on white so that it
// reads over the graphs.
QLabel* Make(QWidget* parent, const QFont& font);
// Shows why no stroke is counted when `keyMissing`, else hides the note.
void Show(QLabel* note, bool keyMissing);
// Places the note at x, y of its panel, `width` wide and as high as its text
// needs (at least `height`), over the panel's other controls. Where that
// leaves it too narrow to read or reaching below the panel's bottom (a panel
// made small), it lies across the panel's top instead, where it is seen
// whatever the panel's size.
void Place(QLabel* note, int x, int y, int width, int height = 0);

} // namespace KeyNote
