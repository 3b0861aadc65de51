#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace korva::report {

// A group of radio buttons laid out in columns, read and set by item index (-1: none). The
// buttons are named after the group: "<group>_0", "<group>_1", ...
class RadioGroup : public QGroupBox {
    Q_OBJECT

public:
    RadioGroup(const QString &name, const QString &caption, const QStringList &items, int columns,
               QWidget *parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);
    int count() const { return int(m_items.size()); }
    QString itemText(int index) const { return m_items.value(index); }

private:
    QStringList m_items;
    QButtonGroup *m_buttons;
};

} // namespace korva::report
