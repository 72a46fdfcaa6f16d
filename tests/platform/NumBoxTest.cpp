// Boxes and fields for numbers show a number from its start, so one wider
// than its box never reads as another number.
#include "platform/NumBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

void type(QWidget* w, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

// A field as drawn, without the parts of the window around it.
QImage picture(QLabel& l)
{
    return l.grab().toImage();
}

} // namespace

TEST(NumBox, TheProgramsNumbersShowFromTheirStartTheUsersTypingStaysWhereItIs)
{
    NumBox made(QStringLiteral("-1234567.891011"));
    EXPECT_EQ(made.cursorPosition(), 0);

    NumBox box;
    box.resize(50, 22);
    box.show();
    box.setText(QStringLiteral("-12345.6789012345")); // far wider than the box
    EXPECT_EQ(box.cursorPosition(), 0);

    // Typing goes on where the cursor is, as in any box.
    box.setFocus();
    box.end(false);
    type(&box, Qt::Key_7, QStringLiteral("7"));
    EXPECT_EQ(box.text(), QStringLiteral("-12345.67890123457"));
    EXPECT_EQ(box.cursorPosition(), box.text().size());
    type(&box, Qt::Key_Backspace, QString());
    EXPECT_EQ(box.cursorPosition(), box.text().size());

    // Once the user leaves the box it shows the number's start again.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&box, &out);
    EXPECT_EQ(box.cursorPosition(), 0);

    // A context menu takes the focus only for a moment: the cursor stays.
    box.setCursorPosition(4);
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(&box, &popup);
    EXPECT_EQ(box.cursorPosition(), 4);
}

TEST(NumLabel, ANumberTooWideIsCutAtItsTailNeverAtItsSign)
{
    // The field and a plain label drawn as each should look.
    auto field = [](const QString& text) {
        auto* l = new NumLabel;
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->resize(60, 22);
        l->setText(text);
        return l;
    };
    auto plain = [](const QString& text, Qt::Alignment a) {
        auto* l = new QLabel;
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAlignment(a);
        l->resize(60, 22);
        l->setText(text);
        return l;
    };

    const QString wide = QStringLiteral("-20660.0000123");
    std::unique_ptr<NumLabel> tooWide(field(wide));
    ASSERT_TRUE(tooWide->TooWide());
    std::unique_ptr<QLabel> fromStart(plain(wide, Qt::AlignLeft | Qt::AlignVCenter));
    std::unique_ptr<QLabel> fromEnd(plain(wide, Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(picture(*tooWide), picture(*fromStart));
    EXPECT_NE(picture(*tooWide), picture(*fromEnd));

    // A number that fits keeps the field's alignment.
    std::unique_ptr<NumLabel> fits(field(QStringLiteral("-2.5")));
    EXPECT_FALSE(fits->TooWide());
    std::unique_ptr<QLabel> right(plain(QStringLiteral("-2.5"), Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(picture(*fits), picture(*right));
}
