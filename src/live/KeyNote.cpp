#include "live/KeyNote.h"

#include "live/mLiveStroke.h"

#include <QFont>
#include <QLabel>
#include <QPalette>

#include <algorithm>

namespace KeyNote {

QLabel* Make(QWidget* parent, const QFont& font)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("lbKeyNote"));
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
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

void Show(QLabel* note, bool keyMissing)
{
    const QString text = keyMissing ? mLiveStroke::KeyChannelNote() : QString();
    note->setText(text);
    note->setVisible(!text.isEmpty());
    note->resize(note->width(), note->heightForWidth(note->width()));
}

void Place(QLabel* note, int x, int y, int width)
{
    width = std::max(width, 0);
    note->setGeometry(x, y, width, note->heightForWidth(width));
}

} // namespace KeyNote
