// Where the letters of a caption fall when it is drawn into a room as labels
// and buttons draw it: the lines broken at the room's width when the text
// wraps, the block placed by the vertical alignment. A caption fits when no
// line is wider than the room and its ink (not the font's full line height,
// whose top and bottom are mostly empty) lies inside the room. Windows use it
// to pick a caption's font size; tests use it to find captions that are cut.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

namespace TextFit {

struct Measure {
    int Widest = 0;    // the widest line, in pixels
    QRect Ink;         // where the letters fall (empty for a blank text)
};

Measure MeasureText(const QFont& font, const QString& text, const QRect& room, Qt::Alignment align, bool wrap);
bool Fits(const QFont& font, const QString& text, const QRect& room, Qt::Alignment align, bool wrap);

} // namespace TextFit
