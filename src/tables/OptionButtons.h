// Option groups of the session and athlete dialogs, whose choice may be
// "none": a stored code that matches no option selects nothing, and saving
// such a group leaves its field as it was.
#pragma once

#include <QRadioButton>
#include <initializer_list>
#include <span>
#include <utility>

class QGroupBox;

namespace OptionButtons {

// A framed group of options: member (index, caption) pairs fill opts[index],
// named optName_index, laid out top to bottom in the given number of columns.
QGroupBox* MakeGroup(QWidget* parent, const QString& title, const QString& frameName, const QString& optName,
                     std::span<QRadioButton*> opts, std::initializer_list<std::pair<int, const char*>> members,
                     int columns = 1);

// Index of the checked option, -1 when none. A group may have holes (null entries).
inline int Selected(std::span<QRadioButton* const> group)
{
    for (size_t k = 0; k < group.size(); ++k)
        if (group[k] && group[k]->isChecked())
            return int(k);
    return -1;
}

// Checks option i; an index outside the group (or a hole) clears the group.
inline void Select(std::span<QRadioButton* const> group, int i)
{
    for (size_t k = 0; k < group.size(); ++k) {
        QRadioButton* b = group[k];
        if (!b)
            continue;
        // Exclusive buttons cannot all be cleared while they stay exclusive.
        b->setAutoExclusive(false);
        b->setChecked(int(k) == i);
        b->setAutoExclusive(true);
    }
}

// The index of the code in the list, -1 when it is none of them.
template <typename Codes>
int IndexOf(const Codes& codes, const QString& code)
{
    int k = 0;
    for (const auto& c : codes) {
        if (code == QLatin1String(c))
            return k;
        ++k;
    }
    return -1;
}

// The field takes the code of the checked option; it stays as it was when none is checked.
template <typename Group, typename Codes>
void StoreCode(const Group& group, const Codes& codes, QString& field)
{
    const int k = Selected(group);
    if (k >= 0)
        field = QString::fromLatin1(codes[size_t(k)]);
}

} // namespace OptionButtons
