/*
 * Answers a view's calls straight from the query, keeping no copy of the rows, so what it returns
 * depends on the query's present state.
 */
#include "forms/QueryTableModel.h"

#include "platform/db/Query.h"

namespace korva::forms {

QueryTableModel::QueryTableModel(db::Query &query, QObject *parent) : QAbstractTableModel(parent), m_query(&query) {}

QString QueryTableModel::fieldName(int column) const { return m_query->field(column).name(); }

int QueryTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent asks for the children of a cell, and a table has none.
    return parent.isValid() || !m_query->isActive() ? 0 : int(m_query->recordCount());
}

int QueryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_query->isActive() ? 0 : m_query->fieldCount();
}

QVariant QueryTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // Reading a cell moves the query itself: after a repaint it stands on the last row asked for.
    m_query->moveTo(index.row());
    return m_query->field(index.column()).displayText();
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    return fieldName(section);
}

} // namespace korva::forms
