#include "lookup/QueryModel.h"

#include "platform/db/Query.h"

#include <QFont>

namespace korva::lookup {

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
    return parent.isValid() || !m_query->isActive() ? 0 : int(m_query->recordCount());
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_query->isActive() ? 0 : m_query->fieldCount();
}

QString QueryModel::cellText(int row, int field) const
{
    if (field < 0 || field >= m_query->fieldCount())
        return {};
    const qsizetype current = m_query->recNo();
    m_query->moveTo(row);
    const QString text = m_query->field(field).displayText();
    m_query->moveTo(current);
    return text;
}

QVariant QueryModel::cellValue(int row, int field) const
{
    if (field < 0 || field >= m_query->fieldCount())
        return {};
    const qsizetype current = m_query->recNo();
    m_query->moveTo(row);
    const QVariant value = m_query->field(field).value();
    m_query->moveTo(current);
    return value;
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return cellText(index.row(), fieldOf(index.column()));
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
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
