/*
 * Answers a modal chooser by queuing a zero-delay timer, which fires inside the chooser's own
 * event loop once it shows.
 */
#include "support/ChooserAnswer.h"

#include "analysis/dSamples.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace ChooserAnswer {

void Queue(int row, bool* seen)
{
    QTimer::singleShot(0, [row, seen] {
        auto* dlg = qobject_cast<dSamples*>(QApplication::activeModalWidget());
        // ASSERT_NE on failure returns only from this lambda, so nothing is clicked.
        ASSERT_NE(dlg, nullptr) << "the sample chooser was not shown";
        if (seen)
            *seen = true;
        if (row < 0) {
            dlg->CancelButton->click();
            return;
        }
        dlg->lstTests->setCurrentRow(row);
        dlg->OKButton->click();
    });
}

} // namespace ChooserAnswer
