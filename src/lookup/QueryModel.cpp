/*
 * Serves grid cells straight from the query without caching them. Each read goes through readAt,
 * which moves the query to the asked row, takes the value and moves back, so the cursor is shared
 * with whoever else uses the query. Columns reach fields through fieldOf, which a subclass can
 * override.
 */
#include "lookup/QueryModel.h"

#include "platform/db/Query.h"

#include <QFont>

namespace korva::lookup {

namespace {

// What `read` gives for a field at a row, or nothing for no field; the query goes back to the
// row it stood on.
template <class Read>
auto readAt(db::Query &query, int row, int field, Read read)
{
    using Result = decltype(read(query.field(field)));
    // decltype does not evaluate its operand, so no field is touched before this check. A default
    // Result is an empty string or a null QVariant.
    if (field < 0 || field >= query.fieldCount())
        return Result();
    const qsizetype current = query.recNo();
    query.moveTo(row);
    // Taken before moving back, because the field shows the row the query stands on.
    const Result result = read(query.field(field));
    query.moveTo(current);
    return result;
}

} // namespace

QueryModel::QueryModel(db::Query &query, QObject *parent) : QAbstractTableModel(parent), m_query(&query) {}

int QueryModel::fieldOf(int column) const { return column; }

QString QueryModel::fieldName(int column) const
{
    const int field = fieldOf(column);
    if (field < 0 || !m_query->isActive() || field >= m_query->fieldCount())
        return {};
    return m_query->field(field).name();
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a cell, and cells have no children in a table.
    return parent.isValid() || !m_query->isActive() ? 0 : int(m_query->recordCount());
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_query->isActive() ? 0 : m_query->fieldCount();
}

QString QueryModel::cellText(int row, int field) const
{
    return readAt(*m_query, row, field, [](const db::Field &cell) { return cell.displayText(); });
}

QVariant QueryModel::cellValue(int row, int field) const
{
    return readAt(*m_query, row, field, [](const db::Field &cell) { return cell.value(); });
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return cellText(index.row(), fieldOf(index.column()));
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row titles are blank strings, as the default would be row numbers.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    if (role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role == Qt::DisplayRole)
        return fieldName(section);
    return {};
}

} // namespace korva::lookup
