/*
 * Lays radio buttons out in a grid and gives each one its item index as its id in the button
 * group. Reading and setting the choice are therefore lookups by id, with no separate record of
 * the selection.
 */
#include "report/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace korva::report {

RadioGroup::RadioGroup(const QString &name, const QString &caption, const QStringList &items, int columns,
                       QWidget *parent)
    : QGroupBox(caption, parent), m_items(items), m_buttons(new QButtonGroup(this))
{
    setObjectName(name);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, caption.isEmpty() ? 0 : 4, 4, 0);
    for (int i = 0; i < int(items.size()); ++i) {
        auto *button = new QRadioButton(items[i], this);
        button->setObjectName(name + QLatin1Char('_') + QString::number(i));
        m_buttons->addButton(button, i);
        // Fills row by row: with 2 columns, item 3 lands in row 1, column 1. `columns` must not be
        // zero.
        grid->addWidget(button, i / columns, i % columns);
    }
}

int RadioGroup::itemIndex() const { return m_buttons->checkedId(); }

void RadioGroup::setItemIndex(int index)
{
    // An index without a button, such as -1, falls through and clears the choice.
    if (QAbstractButton *button = m_buttons->button(index)) {
        button->setChecked(true);
        return;
    }
    // Unchecking needs the group to let go of its exclusive hold for a moment.
    m_buttons->setExclusive(false);
    for (QAbstractButton *button : m_buttons->buttons())
        button->setChecked(false);
    m_buttons->setExclusive(true);
}

} // namespace korva::report
