/*
 * Checks a laid-out window for text or widgets that would be cut off: each visible child must lie
 * inside its parent, and push buttons, check and radio boxes, plain-text labels, group-box titles
 * and tab bars must be as large as their text or tabs need, measured with the widget's own font
 * and style metrics. visit walks the tree depth first, skipping separate windows, hidden widgets
 * and what scroll areas hold, and appends one readable line per problem. ProblemsOnEveryTab shows
 * each other tab page in turn so hidden pages are laid out and checked too, then restores the
 * shown tab.
 */
#include "support/WindowFit.h"

#include "platform/TextFit.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>

#include <algorithm>

namespace WindowFit {

namespace {

// For example "QPushButton (unnamed)" when no object name is set.
QString describe(const QWidget* w)
{
    QString name = w->objectName();
    if (name.isEmpty())
        name = QStringLiteral("(unnamed)");
    return QString::fromLatin1(w->metaObject()->className()) + u' ' + name;
}

// For example " needs 120 px, has 96".
QString sizeText(int need, int have)
{
    return QStringLiteral(" needs %1 px, has %2").arg(need).arg(have);
}

// Width of the widest line of a text that may hold line breaks.
int widestLine(const QFontMetrics& fm, const QString& text)
{
    int w = 0;
    for (const QString& line : text.split(u'\n'))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// Wrapping buttons (those in Wrapping) are measured as laid-out wrapped text in the face inset by
// 2 px a side, so an 80 x 30 button leaves 76 x 26. Others need the widest line plus the button
// margin and two frame widths, and one font height per line.
void checkPushButton(const QPushButton* b, bool wraps, QStringList& out)
{
    const QString text = DrawnText(b->text());
    if (text.isEmpty())
        return;
    const QFontMetrics fm = b->fontMetrics();
    const QStyle* s = b->style();
    if (wraps) {
        // The face less a thin border, as the wrapping buttons draw it.
        const QRect room = b->rect().adjusted(2, 2, -2, -2);
        if (!TextFit::Fits(b->font(), text, room, Qt::AlignCenter, true)) {
            const TextFit::Measure m = TextFit::MeasureText(b->font(), text, room, Qt::AlignCenter, true);
            out << describe(b) + QStringLiteral(": \"") + text + QStringLiteral("\" wrapped") +
                       QStringLiteral(" needs %1 x %2 px, has %3 x %4")
                           .arg(m.Widest)
                           .arg(m.Ink.height())
                           .arg(room.width())
                           .arg(room.height());
        }
        return;
    }
    const int margin = s->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                       2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    const int needW = widestLine(fm, text) + margin;
    if (needW > b->width())
        out << describe(b) + QStringLiteral(": \"") + text + u'"' + sizeText(needW, b->width());
    const int needH = fm.height() * int(text.count(u'\n') + 1);
    if (needH > b->height())
        out << describe(b) + QStringLiteral(": \"") + text + QStringLiteral("\" in height") +
                   sizeText(needH, b->height());
}

// exclusive picks the radio-button indicator and spacing metrics, otherwise the check-box ones;
// the height check is for a single line.
void checkIndicatorButton(const QAbstractButton* b, bool exclusive, QStringList& out)
{
    const QString text = DrawnText(b->text());
    if (text.isEmpty())
        return;
    const QStyle* s = b->style();
    const int indicator = s->pixelMetric(exclusive ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth,
                                         nullptr, b);
    const int spacing = s->pixelMetric(
        exclusive ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
    const QFontMetrics fm = b->fontMetrics();
    const int needW = indicator + spacing + fm.horizontalAdvance(text);
    if (needW > b->width())
        out << describe(b) + QStringLiteral(": \"") + text + u'"' + sizeText(needW, b->width());
    if (fm.height() > b->height())
        out << describe(b) + QStringLiteral(": \"") + text + QStringLiteral("\" in height") +
                   sizeText(fm.height(), b->height());
}

// Rich text, declared or detected, is skipped; mnemonics are stripped only when the label has a
// buddy.
void checkLabel(const QLabel* l, QStringList& out)
{
    QString text = l->text();
    if (text.isEmpty() || l->textFormat() == Qt::RichText ||
        (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return;
    if (l->buddy())
        text = DrawnText(text);
    const QFontMetrics fm = l->fontMetrics();
    int indent = l->indent();
    // A negative indent counts as half the width of "x" on a framed label and 0 otherwise, as
    // QLabel itself does.
    if (indent < 0)
        indent = l->frameWidth() > 0 ? fm.horizontalAdvance(u'x') / 2 : 0;
    QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    // The indent narrows the room unless the text is centred horizontally.
    if (!(l->alignment() & Qt::AlignHCenter))
        room.setWidth(room.width() - indent);
    const TextFit::Measure m = TextFit::MeasureText(l->font(), text, room, l->alignment(), l->wordWrap());
    // At most one report per label: the height one is made only when the width fits.
    if (m.Widest > room.width())
        out << describe(l) + QStringLiteral(": \"") + text + u'"' + sizeText(m.Widest, room.width());
    // Letters cut off at the top or the bottom; the room above and below the
    // letters that the font keeps free may go.
    if (!TextFit::Fits(l->font(), text, room, l->alignment(), l->wordWrap()) && m.Widest <= room.width())
        out << describe(l) + QStringLiteral(": \"") + text + QStringLiteral("\" in height") +
                   sizeText(m.Ink.height(), room.height());
}

void checkGroupBox(const QGroupBox* g, QStringList& out)
{
    const QString text = DrawnText(g->title());
    if (text.isEmpty())
        return;
    // Title width plus two frame widths; a checkable box also needs room for its indicator and
    // spacing.
    int needW = g->fontMetrics().horizontalAdvance(text) + 2 * g->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    if (g->isCheckable())
        needW += g->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, g) +
                 g->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, g);
    if (needW > g->width())
        out << describe(g) + QStringLiteral(": title \"") + text + u'"' + sizeText(needW, g->width());
}

void checkTabBar(const QTabBar* t, QStringList& out)
{
    // Tabs that do not all fit are elided or scrolled.
    const QWidget* room = t->parentWidget();
    // Inside a QTabWidget the bar is measured against the tab widget's width; the size hint is the
    // width every tab needs at once.
    const int have = qobject_cast<const QTabWidget*>(room) ? room->width() : t->width();
    const int need = t->sizeHint().width();
    if (need > have)
        out << describe(t) + QStringLiteral(": the tabs") + sizeText(need, have);
}

// window stays fixed through the recursion, so isVisibleTo asks whether a child would show within
// that window, even when the window itself is not shown.
void visit(const QWidget* window, const QWidget* w, const Wrapping& wrapping, QStringList& out)
{
    for (const QObject* o : w->children()) {
        const auto* c = qobject_cast<const QWidget*>(o);
        if (!c || c->isWindow() || !c->isVisibleTo(window))
            continue;
        const QRect inParent = c->geometry();
        // geometry is in the parent's coordinates, so it is compared with the parent's own rect.
        if (!w->rect().contains(inParent))
            out << describe(c) + QStringLiteral(" at (%1, %2) %3 x %4 lies outside ")
                                     .arg(inParent.x())
                                     .arg(inParent.y())
                                     .arg(inParent.width())
                                     .arg(inParent.height()) +
                       describe(w) + QStringLiteral(" of %1 x %2").arg(w->width()).arg(w->height());
        // The first matching type decides the check; a widget of none of these types only has its
        // bounds checked.
        if (const auto* b = qobject_cast<const QPushButton*>(c))
            checkPushButton(b, wrapping.contains(c), out);
        else if (const auto* cb = qobject_cast<const QCheckBox*>(c))
            checkIndicatorButton(cb, false, out);
        else if (const auto* rb = qobject_cast<const QRadioButton*>(c))
            checkIndicatorButton(rb, true, out);
        else if (const auto* l = qobject_cast<const QLabel*>(c))
            checkLabel(l, out);
        else if (const auto* g = qobject_cast<const QGroupBox*>(c))
            checkGroupBox(g, out);
        else if (const auto* t = qobject_cast<const QTabBar*>(c))
            checkTabBar(t, out);
        // What a scrolled view holds is its own business.
        if (qobject_cast<const QAbstractScrollArea*>(c))
            continue;
        visit(window, c, wrapping, out);
    }
}

} // namespace

// "&&" becomes "&", any other "&" is dropped, including a final one: "Save &As && Close" gives
// "Save As & Close".
QString DrawnText(const QString& caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

// The window itself is not checked, only the widgets inside it.
QStringList Problems(const QWidget* window, const Wrapping& wrapping)
{
    QStringList out;
    visit(window, window, wrapping, out);
    return out;
}

// The shown page of each tab widget is already covered by the first call; problems on the others
// are prefixed with their tab's text.
QStringList ProblemsOnEveryTab(QWidget* window, const Wrapping& wrapping)
{
    QStringList out = Problems(window, wrapping);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        const int keep = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == keep)
                continue;
            tabs->setCurrentIndex(i);
            QApplication::processEvents(); // the page lays itself out as it shows
            for (const QString& p : Problems(tabs->widget(i), wrapping))
                out << tabs->tabText(i) + QStringLiteral(": ") + p;
        }
        // The kept page is restored and its layout run, so the window is left showing what it
        // showed before.
        tabs->setCurrentIndex(keep);
        QApplication::processEvents();
    }
    return out;
}

} // namespace WindowFit
