/*
 * Breaks each paragraph of the caption into lines with QTextLayout, records where each line's top
 * and ascent fall, then shifts the block by the vertical alignment and joins the tight boxes of
 * the non-blank lines into the ink rectangle. Fits checks that result against the room: the widest
 * line against its width, the ink against its top and bottom.
 */
#include "platform/TextFit.h"

#include <QFontMetrics>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace TextFit {

Measure MeasureText(const QFont& font, const QString& text, const QRect& room, Qt::Alignment align, bool wrap)
{
    const QFontMetrics fm(font);
    struct Line {
        QString text;
        double top, ascent;
    };
    std::vector<Line> lines;
    Measure m;
    double height = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Without wrapping, a width of a million pixels keeps each paragraph on one line.
            line.setLineWidth(wrap ? std::max(room.width(), 1) : 1e6);
            // Lines follow one another at the font's line spacing, as the painter sets them.
            if (!lines.empty())
                height += fm.leading();
            line.setPosition(QPointF(0, height));
            // The trimmed text is what is measured for ink below, where an empty one is skipped.
            lines.push_back({paragraph.mid(line.textStart(), line.textLength()).trimmed(), height, line.ascent()});
            m.Widest = std::max(m.Widest, int(std::ceil(line.naturalTextWidth())));
            height += line.height();
        }
        layout.endLayout();
    }
    double offset = 0;
    // For example, a room 30 high holding a block 20 high starts the block 10 lower at the bottom,
    // or 5 lower when centred.
    if (align & Qt::AlignBottom)
        offset = room.height() - height;
    else if (align & Qt::AlignVCenter)
        offset = (room.height() - height) / 2;
    int top = 0, bottom = -1;
    bool any = false;
    for (const Line& line : lines) {
        if (line.text.isEmpty())
            continue;
        const QRect tight = fm.tightBoundingRect(line.text);
        const double baseline = room.top() + offset + line.top + line.ascent;
        // Floor and ceiling round the ink outward to whole pixels.
        const int t = int(std::floor(baseline + tight.top())), b = int(std::ceil(baseline + tight.bottom()));
        top = any ? std::min(top, t) : t;
        bottom = any ? std::max(bottom, b) : b;
        any = true;
    }
    if (any)
        m.Ink = QRect(QPoint(room.left(), top), QPoint(room.left() + m.Widest - 1, bottom));
    return m;
}

bool Fits(const QFont& font, const QString& text, const QRect& room, Qt::Alignment align, bool wrap)
{
    const Measure m = MeasureText(font, text, room, align, wrap);
    if (m.Widest > room.width())
        return false;
    // A caption with no ink fits on width alone; the ink may end one pixel past room.bottom(),
    // which is top + height − 1.
    return m.Ink.isNull() || (m.Ink.top() >= room.top() && m.Ink.bottom() <= room.bottom() + 1);
}

} // namespace TextFit
