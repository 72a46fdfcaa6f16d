// The key handler of the session and athlete dialogs: Enter runs OK and Esc
// cancels, whichever of the dialog's controls has the focus, except that a
// focused button takes Enter as a press of its own (Cancel must not store).
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

// True when the key was Enter or Esc and its action ran.
template <typename Ok, typename Cancel>
bool HandleDialogKeys(QKeyEvent* event, Ok ok, Cancel cancel)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget()))
            button->click();
        else
            ok();
        return true;
    case Qt::Key_Escape:
        cancel();
        return true;
    default:
        return false;
    }
}
