/*
 * Builds the framed option groups the dialogs use, putting each radio button into the caller's
 * array at its own index, so indices a group skips stay null.
 */
#include "tables/OptionButtons.h"

#include <QGridLayout>
#include <QGroupBox>

namespace OptionButtons {

QGroupBox* MakeGroup(QWidget* parent, const QString& title, const QString& frameName, const QString& optName,
                     std::span<QRadioButton*> opts, std::initializer_list<std::pair<int, const char*>> members,
                     int columns)
{
    auto* frame = new QGroupBox(title, parent);
    frame->setObjectName(frameName);
    auto* grid = new QGridLayout(frame);
    grid->setVerticalSpacing(2);
    const int count = int(members.size());
    // Rows are count over columns rounded up: 5 options in 2 columns make 3 rows, and the fourth
    // option (k = 3) goes to row 0 of column 1.
    const int rows = (count + columns - 1) / columns;
    int k = 0;
    for (const auto& [index, caption] : members) {
        QRadioButton* b = new QRadioButton(QString::fromUtf8(caption), frame);
        b->setObjectName(optName + u'_' + QString::number(index));
        // The index must lie inside opts; the span is not checked.
        opts[size_t(index)] = b;
        // Filled column by column, as the options read top to bottom.
        grid->addWidget(b, k % rows, k / rows);
        ++k;
    }
    // A stretch row below the buttons keeps them at the top of the frame.
    grid->setRowStretch(rows, 1);
    return frame;
}

} // namespace OptionButtons
