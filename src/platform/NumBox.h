// Text boxes and value fields that hold numbers. A number wider than its box
// must never read as another number: a plain text box shows the end of a text
// the program has just put in it (its cursor goes there), and a right-aligned
// field shows the tail of a text too wide for it, so "-1234.5678" can read as
// "1234.5678" or "34.5678". These show a number from its start instead: the
// sign and the leading digits are always in view.
#pragma once

#include <QLabel>
#include <QLineEdit>

// A text box. Text the program puts in shows from its start; what the user
// types behaves as in any text box, and shows from its start again once the
// box loses the focus.
class NumBox : public QLineEdit {
    Q_OBJECT
public:
    explicit NumBox(QWidget* parent = nullptr);
    explicit NumBox(const QString& text, QWidget* parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool mTyped = false; // the change under way comes from the keyboard
};

// A read-only value field. A value that fits is aligned as set; one wider than
// the field is drawn from its left edge, so its tail is what is cut off.
class NumLabel : public QLabel {
    Q_OBJECT
public:
    explicit NumLabel(QWidget* parent = nullptr);
    // True when the text is wider than the room the field gives it.
    bool TooWide() const;

protected:
    void paintEvent(QPaintEvent* e) override;
};
