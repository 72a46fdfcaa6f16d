/*
 * Make builds the note hidden. Place records the rectangle a panel asks for in a widget property,
 * then fits the label to its text there or across the panel's top. Show changes the text and
 * places it again from that record, since a new text may need the other place.
 */
#include "live/KeyNote.h"

#include "live/mLiveStroke.h"

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QRect>
#include <QVariant>

#include <algorithm>

namespace KeyNote {

QLabel* Make(QWidget* parent, const QFont& font)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("lbKeyNote"));
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Clicks pass through to the panel's controls beneath the note.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->setMargin(4);
    l->setAutoFillBackground(true);
    QFont f = font;
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    p.setColor(QPalette::Window, Qt::white);
    l->setPalette(p);
    l->hide();
    return l;
}

namespace {

// Where the panel wants the note, kept for a new text, which may need another place.
const char* const kWanted = "keyNoteWanted";

} // namespace

void Show(QLabel* note, bool keyMissing)
{
    const QString text = keyMissing ? mLiveStroke::KeyChannelNote() : QString();
    note->setText(text);
    note->setVisible(!text.isEmpty());
    // Before any Place the property holds no rectangle and gives a width of 0, so the note falls
    // back to the panel's top.
    const QRect wanted = note->property(kWanted).toRect();
    Place(note, wanted.x(), wanted.y(), wanted.width(), wanted.height());
}

void Place(QLabel* note, int x, int y, int width, int height)
{
    note->setProperty(kWanted, QRect(x, y, width, height));
    // The height for a width: what the wrapped text needs there, never less than the height asked
    // for.
    const auto needs = [&](int w) { return std::max(height, note->heightForWidth(w)); };
    const QWidget* panel = note->parentWidget();
    // About 24 characters a line: narrower, the note would be a column of words.
    const int least = note->fontMetrics().averageCharWidth() * 24;
    if (panel && (width < least || y + needs(width) > panel->height())) {
        x = y = 4;
        width = panel->width() - 8;
    }
    width = std::max(width, 0);
    note->setGeometry(x, y, width, needs(width));
    note->raise();
}

} // namespace KeyNote
