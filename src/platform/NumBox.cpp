#include "platform/NumBox.h"

#include <QFocusEvent>
#include <QPainter>
#include <QStyle>

NumBox::NumBox(QWidget* parent) : NumBox(QString(), parent) {}

NumBox::NumBox(const QString& text, QWidget* parent) : QLineEdit(text, parent)
{
    setCursorPosition(0);
    // A keyboard edit announces itself (textEdited) before the change is
    // reported; any other change was made by the program.
    connect(this, &QLineEdit::textEdited, this, [this] { mTyped = true; });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!mTyped)
            setCursorPosition(0);
        mTyped = false;
    });
}

void NumBox::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // A context menu takes the focus for a moment only.
    if (e->reason() != Qt::PopupFocusReason)
        setCursorPosition(0);
}

NumLabel::NumLabel(QWidget* parent) : QLabel(parent) {}

namespace {

// The indent QLabel keeps from the edge its text is aligned to.
int indentOf(const QLabel* l)
{
    if (l->indent() >= 0)
        return l->indent();
    return l->frameWidth() > 0 ? l->fontMetrics().horizontalAdvance(u'x') / 2 : 0;
}

// The room QLabel gives a text aligned as given.
QRect textRoom(const QLabel* l, Qt::Alignment a)
{
    QRect r = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    if (a & Qt::AlignLeft)
        r.setLeft(r.left() + indentOf(l));
    else if (a & Qt::AlignRight)
        r.setRight(r.right() - indentOf(l));
    return r;
}

} // namespace

bool NumLabel::TooWide() const
{
    return fontMetrics().horizontalAdvance(text()) > textRoom(this, alignment()).width();
}

void NumLabel::paintEvent(QPaintEvent* e)
{
    if (!TooWide()) {
        QLabel::paintEvent(e);
        return;
    }
    // Drawn as a left-aligned label would draw it.
    const Qt::Alignment a = Qt::AlignLeft | (alignment() & Qt::AlignVertical_Mask);
    QPainter p(this);
    drawFrame(&p);
    style()->drawItemText(&p, textRoom(this, a), int(a), palette(), isEnabled(), text(), foregroundRole());
}
