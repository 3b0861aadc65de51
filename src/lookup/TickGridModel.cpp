/*
 * Lays a query out as a grid whose columns are tied to fields by name. fieldOf() looks the name up
 * on each use, so a binding outlives a reopened query. Sort values, ticks and the red of inactive
 * rows are read through it. A tick goes the other way: setData() moves the query to the clicked
 * row, tickCurrent() writes SEL there, and the query returns to where it stood.
 */
#include "lookup/TickGridModel.h"

#include "platform/core/Error.h"
#include "platform/db/Query.h"

#include <QBrush>

namespace korva::lookup {

TickGridModel::TickGridModel(db::Query &query, QObject *parent) : QueryModel(query, parent) {}

void TickGridModel::clearBindings() { m_bound.fill(QString()); }

void TickGridModel::bind(int column, const QString &fieldName)
{
    if (column < 0 || column >= kColumns)
        throw Error(QStringLiteral("Column index out of range: %1").arg(column));
    m_bound[size_t(column)] = fieldName;
}

int TickGridModel::fieldOf(int column) const
{
    // An unbound column and a closed query both give -1, the same answer as a name the query does
    // not have.
    if (column < 0 || column >= kColumns || m_bound[size_t(column)].isEmpty() || !query().isActive())
        return -1;
    const auto field = query().findField(m_bound[size_t(column)]);
    return field ? field->index() : -1;
}

int TickGridModel::columnCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() || !query().isActive() ? 0 : kColumns;
}

void TickGridModel::tickCurrent(qint64 value)
{
    db::Query &q = query();
    q.edit();
    q.fieldByName(QStringLiteral("SEL")).setValue(QVariant(qlonglong(value)));
    q.post();
}

void TickGridModel::refresh()
{
    // With no rows the last index would be row -1, which is no valid range.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1));
}

QVariant TickGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const bool tick = m_ticking && index.column() == kTickColumn;
    switch (role) {
    case Qt::DisplayRole:
        // The tick cell gives no text, or the 1 or 0 of SEL would stand beside its check box.
        return tick ? QVariant() : QueryModel::data(index, role);
    case Qt::UserRole: // the grid sorts by the values themselves
        return cellValue(index.row(), fieldOf(index.column()));
    case Qt::CheckStateRole:
        if (!tick)
            return {};
        return cellText(index.row(), fieldOf(kTickColumn)) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
    case Qt::ForegroundRole: {
        // With the filter on, "1" stays black; "0" or an empty flag turns the row red.
        const bool inactive = m_activeFilter && cellText(index.row(), fieldOf(kActiveColumn)) != QLatin1String("1");
        return QBrush(inactive ? Qt::red : Qt::black);
    }
    default:
        return {};
    }
}

bool TickGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !m_ticking || index.column() != kTickColumn)
        return false;
    db::Query &q = query();
    // tickCurrent() writes to the query's current row, so that position is kept here and restored
    // after the write.
    const qsizetype current = q.recNo();
    q.moveTo(index.row());
    tickCurrent(value.value<Qt::CheckState>() == Qt::Checked ? 1 : 0);
    q.moveTo(current);
    emit dataChanged(index, index.siblingAtColumn(kColumns - 1));
    return true;
}

Qt::ItemFlags TickGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QueryModel::flags(index);
    if (m_ticking && index.column() == kTickColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TickGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == kTickColumn && m_tickHeaderEmpty)
        return QString();
    return QueryModel::headerData(section, orientation, role);
}

} // namespace korva::lookup
